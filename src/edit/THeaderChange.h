// The header of a subfile written from a header values record as one undoable change: the
// subfile writes its header lines itself (TLDSubFile::applyHeaderProps), and this records what
// that did to every line of the file (text, stored text, change state, presence, order, the
// subfile name) so that undo and redo put the same line objects back into either state. Older
// undo entries keep acting on the lines they know.
#pragma once

#include <memory>
#include <vector>

#include "edit/TChangeList.h"
#include "foundation/TString.h"
#include "ldraw/model/TLDLineStates.h"

class TLDFile;
class TLDLineBase;
class TLDSubFile;

// One line as a save and the source window see it.
struct THeaderLineState {
    TString text;  // the clipboard form, what the line is parsed from again
    TString raw;   // the stored text (written while unchanged)
    TLDChangeState state = csUnchanged;
    bool suppressed = false;
};

// The state of every line of one file, by subfile, in order.
struct THeaderFileSnapshot {
    struct SubFileLines {
        TLDSubFile* subFile = nullptr;
        TString name;
        bool autoName = false;
        std::vector<TLDLineBase*> order;
        std::vector<THeaderLineState> states;
    };
    std::vector<SubFileLines> subFiles;

    void take(TLDFile& file);
    // The state of line, or null when the snapshot does not hold it.
    const THeaderLineState* find(const TLDLineBase* line) const;
};

THeaderLineState headerLineState(const TLDLineBase& line);

// Puts one line into a recorded state (text parsed again, stored text and change state, presence).
class THeaderLineItem : public TChangeItem {
public:
    THeaderLineItem(TLDLineBase* line, THeaderLineState before, THeaderLineState after);
    void apply() override;
    bool revert() override;
    bool refersTo(const TLDSubFile* subFile) const override;
    bool refersToAny(const TLDFileList& files) const override;
    TLDLineBase* getTarget() const override { return line_; }
    size_t memoryBytes() const override;

private:
    TLDLineBase* line_;
    THeaderLineState before_, after_;
};

// The order of a subfile's lines and its name-follows flag; with first set, also the subfile
// name (applied first, reverted last, so that references follow the name as a rename makes them).
class THeaderSubFileItem : public TChangeItem {
public:
    THeaderSubFileItem(TLDSubFile* subFile, std::vector<TLDLineBase*> before, std::vector<TLDLineBase*> after,
                       bool autoBefore, bool autoAfter);
    // The rename step of the subfile (its "FILE" line included).
    static std::unique_ptr<TChangeItem> rename(TLDSubFile* subFile, const TString& before, const TString& after);
    void apply() override;
    bool revert() override;
    bool refersTo(const TLDSubFile* subFile) const override { return subFile == subFile_; }
    bool refersToAny(const TLDFileList& files) const override;
    size_t memoryBytes() const override;

private:
    void putOrder(const std::vector<TLDLineBase*>& order, bool autoName);

    TLDSubFile* subFile_;
    std::vector<TLDLineBase*> before_, after_;
    bool autoBefore_, autoAfter_;
};

// The items that take the file from before to its current state; none when nothing a save
// writes changed (lines only marked changed get their change state back). lines: the lines
// that were written and need no item, for the session's undo check.
void collectHeaderChange(TLDFile& file, const THeaderFileSnapshot& before, TChangeList& group,
                         std::vector<const TLDLineBase*>& settled);
