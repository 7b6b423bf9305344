// The change items: each records the old and the new state of one thing and puts either back
// through the target's own setter, so the line is marked changed and its subfile refreshed as
// by any write. A line item that puts back the state the line was read or saved with also
// puts back the line's unchanged state, so the file is written exactly as before.
#pragma once

#include <cstdint>
#include <memory>

#include "edit/TChangeList.h"
#include "foundation/TMatrix.h"
#include "foundation/TString.h"
#include "ldraw/model/TLDLineStates.h"

class TLDRefChain;
class TLDAuthorMetaLine;

// The common part of the items that act on one line.
class TLineItem : public TChangeItem {
public:
    explicit TLineItem(TLDLineBase* line);
    bool refersTo(const TLDSubFile* subFile) const override;
    bool refersToAny(const TLDFileList& files) const override;
    TLDLineBase* line() const { return line_; }

protected:
    // After the old value is back: the change state it had and, when a save wrote the line in
    // another form since, the text it had then.
    void restoreState();
    // The bytes the kept text holds.
    size_t textBytes() const {
        return textBefore_ ? sizeof(TString) + size_t(textBefore_->length()) * sizeof(char16_t) : 0;
    }

    TLDLineBase* line_;  // not owned
    uint32_t textHash_;
    TLDChangeState stateBefore_;
    std::unique_ptr<TString> textBefore_;  // only while the line was unchanged (items stay small)
};

// The placement of a line. A move (rotation kept) stores only the new position.
class TLineMatrixMutation : public TLineItem {
public:
    // newMatrix is the line's new own matrix.
    TLineMatrixMutation(TLDLineBase* line, const TMatrix& newMatrix);
    // From the reference chain that leads to the line (its last entry): absolute gives the new
    // matrix in the space of the chain's top subfile, else the change applied after the current
    // placement there. A chain of one line (and no script running) works on the own matrix.
    static std::unique_ptr<TChangeItem> fromChain(const TLDRefChain& chain, const TMatrix& matrix, bool absolute,
                                                  bool scriptRunning = false);
    // The compact form when only the position changes.
    static std::unique_ptr<TChangeItem> make(TLDLineBase* line, const TMatrix& newMatrix);

    void apply() override;
    bool revert() override;
    TLDLineBase* getTarget() const override { return line_; }
    size_t memoryBytes() const override { return sizeof(*this) + textBytes(); }

private:
    double old_[12];
    double new_[12];
};

class TLineMoveMutation : public TLineItem {
public:
    TLineMoveMutation(TLDLineBase* line, const TMatrix& newMatrix);
    void apply() override;
    bool revert() override;
    TLDLineBase* getTarget() const override { return line_; }
    size_t memoryBytes() const override { return sizeof(*this) + textBytes(); }

private:
    double old_[12];
    double newPos_[3];
};

class TLineColorMutation : public TLineItem {
public:
    TLineColorMutation(TLDLineBase* line, TLDrawColor* newColor);
    void apply() override;
    bool revert() override;
    size_t memoryBytes() const override { return sizeof(*this) + textBytes(); }

private:
    TLDrawColor* old_;
    TLDrawColor* new_;
};

// Adds (removes false) or deletes a line; a deleted line stays in the file, suppressed.
class TLinePresenceMutation : public TLineItem {
public:
    TLinePresenceMutation(TLDLineBase* line, bool removes);
    void apply() override;
    bool revert() override;
    TLDLineBase* getTarget() const override { return line_; }
    bool removes() const { return removes_; }
    size_t memoryBytes() const override { return sizeof(*this) + textBytes(); }

private:
    void setPresent(bool present);
    bool removes_;
};

// One line takes the place of another (either may be null).
class TLineReplaceMutation : public TChangeItem {
public:
    TLineReplaceMutation(TLDLineBase* oldLine, TLDLineBase* newLine);
    void apply() override;
    bool revert() override;
    bool refersTo(const TLDSubFile* subFile) const override;
    bool refersToAny(const TLDFileList& files) const override;
    TLDLineBase* getTarget() const override { return applied_ ? newLine_ : oldLine_; }
    TLDLineBase* oldLine() const { return oldLine_; }
    TLDLineBase* newLine() const { return newLine_; }
    size_t memoryBytes() const override { return sizeof(*this); }

private:
    TLDLineBase* oldLine_;
    TLDLineBase* newLine_;
    TLDChangeState oldState_;
    uint32_t oldHash_;
    bool applied_ = false;
};

// The subfile a reference line refers to.
class TRefTargetMutation : public TLineItem {
public:
    TRefTargetMutation(TLDLineBase* line, TLDSubFile* oldSubFile, TLDSubFile* newSubFile);
    void apply() override;
    bool revert() override;
    bool refersTo(const TLDSubFile* subFile) const override;
    bool refersToAny(const TLDFileList& files) const override;
    size_t memoryBytes() const override { return sizeof(*this) + textBytes(); }

private:
    TLDSubFile* old_;
    TLDSubFile* new_;
    TString oldName_;
};

// The colour code and points of a geometry line (types 2 to 5).
class TLinePointsMutation : public TLineItem {
public:
    TLinePointsMutation(TLDLineBase* line, uint32_t newCode, const TVec3* newPoints);
    void apply() override;
    bool revert() override;
    TLDLineBase* getTarget() const override { return line_; }
    size_t memoryBytes() const override { return sizeof(*this) + textBytes(); }

private:
    uint32_t oldCode_;
    uint32_t newCode_;
    int count_;
    TVec3 old_[4];
    TVec3 new_[4];
};

// The author, user name and user kind of an author meta line.
class TAuthorChangeItem : public TLineItem {
public:
    TAuthorChangeItem(TLDAuthorMetaLine* line, const TString& author, const TString& user, bool isLDraw);
    void apply() override;
    bool revert() override;
    TLDLineBase* getTarget() const override { return line_; }
    size_t memoryBytes() const override { return sizeof(*this) + textBytes(); }

private:
    TString oldAuthor_, oldUser_, newAuthor_, newUser_;
    bool oldIsLDraw_, newIsLDraw_;
};

class TEditSelection;

// The custom centre of the session's selection; inert once the centre was stored anew or
// dropped by something else.
class TSelCenterMutation : public TChangeItem {
public:
    TSelCenterMutation(TEditSelection* selection, const TPoint3& oldCenter, const TPoint3& newCenter);
    void apply() override;
    bool revert() override;
    bool refersTo(const TLDSubFile*) const override { return false; }
    bool refersToAny(const TLDFileList&) const override { return false; }
    size_t memoryBytes() const override { return sizeof(*this); }

private:
    TEditSelection* selection_;
    TPoint3 old_;
    TPoint3 new_;
    uint32_t version_;
};
