// What the meta line property dialogs change: one item per dialog, holding the line's values
// before (taken when the item is made) and after, put back through the line's own setters.
#pragma once

#include <memory>

#include "edit/TChangeItems.h"
#include "foundation/TString.h"
#include "ldraw/meta/TLDHintsMetaLine.h"
#include "ldraw/meta/TLDUserRefMetaLine.h"
#include "ldraw/meta/TMirrorInfoMetaLine.h"
#include "ldraw/meta/TRotStepInfo.h"
#include "ldraw/model/TLDAssignPartChange.h"

class TBufExchgMetaLine;
class TCommentMetaLine;
class TLDKeywordsMetaLine;
class TLDStepMetaLine;
class TLDTextMetaLine;

// Old and new value of one line; set writes a value into the line.
template <class Line, class Value>
class TMetaValueMutation : public TLineItem {
public:
    TMetaValueMutation(Line* line, const Value& oldValue, const Value& newValue)
        : TLineItem(line), old_(oldValue), new_(newValue) {}
    void apply() override { set(new_, false); }
    bool revert() override {
        set(old_, true);
        restoreState();
        return true;
    }
    TLDLineBase* getTarget() const override { return line_; }
    size_t memoryBytes() const override { return sizeof(*this) + textBytes(); }

protected:
    // undo: the value put back is the one the line had.
    virtual void set(const Value& value, bool undo) = 0;
    Line* typed() const { return static_cast<Line*>(line_); }

private:
    Value old_, new_;
};

// The text of a text-carrying meta, through its text setter (undo puts the exact text back).
class THeaderLineMutation : public TMetaValueMutation<TLDTextMetaLine, TString> {
public:
    THeaderLineMutation(TLDTextMetaLine* line, const TString& text);

protected:
    void set(const TString& value, bool undo) override;
};

struct TCommentValues {
    TString text;
    bool newStyle = false;
};

class TCommentPropsMutation : public TMetaValueMutation<TCommentMetaLine, TCommentValues> {
public:
    TCommentPropsMutation(TCommentMetaLine* line, const TString& text, bool newStyle);

protected:
    void set(const TCommentValues& value, bool undo) override;
};

// The keywords as one text, split at "," by the line.
class TKeywordsPropsMutation : public TMetaValueMutation<TLDKeywordsMetaLine, TString> {
public:
    TKeywordsPropsMutation(TLDKeywordsMetaLine* line, const TString& text);

protected:
    void set(const TString& value, bool undo) override;
};

class THistoryPropsMutation : public TMetaValueMutation<TLDHistoryMetaLine, THistoryRecord> {
public:
    THistoryPropsMutation(TLDHistoryMetaLine* line, const THistoryRecord& record);

protected:
    void set(const THistoryRecord& value, bool undo) override;
};

struct TBufExchgValues {
    bool isStore = true;
    char bufferName = 'A';
};

class TBufExchgPropsMutation : public TMetaValueMutation<TBufExchgMetaLine, TBufExchgValues> {
public:
    TBufExchgPropsMutation(TBufExchgMetaLine* line, bool isStore, char bufferName);

protected:
    void set(const TBufExchgValues& value, bool undo) override;
};

// The whole rotation record (kind and angles) of a STEP line.
class TStepPropsMutation : public TMetaValueMutation<TLDStepMetaLine, TRotStepInfo> {
public:
    TStepPropsMutation(TLDStepMetaLine* line, const TRotStepInfo& info);

protected:
    void set(const TRotStepInfo& value, bool undo) override;
};

class THintsPropsMutation : public TMetaValueMutation<TLDHintsMetaLine, TPartHints> {
public:
    THintsPropsMutation(TLDHintsMetaLine* line, const TPartHints& hints);

protected:
    void set(const TPartHints& value, bool undo) override;
};

class TMirrorInfoMutation : public TMetaValueMutation<TMirrorInfoMetaLine, TMirrorInfo> {
public:
    TMirrorInfoMutation(TMirrorInfoMetaLine* line, const TMirrorInfo& record);

protected:
    void set(const TMirrorInfo& value, bool undo) override;
};

// A part assigned to a line: the change the line made, put through undo and redo.
class TAssignPartMutation : public TLineItem {
public:
    explicit TAssignPartMutation(std::unique_ptr<TLDAssignPartChange> change);
    void apply() override;
    bool revert() override;
    TLDLineBase* getTarget() const override { return line_; }
    size_t memoryBytes() const override { return sizeof(*this) + textBytes(); }

private:
    std::unique_ptr<TLDAssignPartChange> change_;
};
