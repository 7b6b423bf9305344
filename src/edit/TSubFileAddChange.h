// A subfile added to an open file (TLDFile::addNewMPDSubFileCore) as a step of the edit
// history: undo takes it out again, turns a file the add made multi-part back into its single
// form and closes the session on the subfile; redo puts the subfile back with the lines it had
// and opens a session on it again.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "edit/TChangeList.h"
#include "edit/THeaderChange.h"
#include "ldraw/model/TLDFile.h"

class TEditManagerSession;

class TSubFileAddMutation : public TChangeItem {
public:
    // single: the file was no multi-part document before; gaveFileLine: the add gave the main
    // subfile its "FILE" line; mainLines: the items that put back what the add wrote to the
    // main subfile's lines (its "Name:" line following the new "FILE" line).
    TSubFileAddMutation(TLDSubFile* subFile, bool single, bool gaveFileLine,
                        std::vector<std::unique_ptr<THeaderLineItem>> mainLines);
    // Nothing while the subfile is in place (it was added before the item was made).
    void apply() override;
    bool revert() override;
    bool refersTo(const TLDSubFile* subFile) const override { return subFile == subFile_; }
    bool refersToAny(const TLDFileList& files) const override;
    // The main subfile's "FILE" line the add placed, when it made the file multi-part.
    TLDLineBase* getTarget() const override { return mainFileLine_; }
    size_t memoryBytes() const override;

private:
    void refreshMainHeader();

    TLDSubFile* subFile_;
    TLDFile* file_;
    bool single_;
    bool gaveFileLine_;
    bool present_ = true;
    TLDLineBase* mainFileLine_ = nullptr;
    TLDSubFileWithdrawal withdrawal_;
    std::vector<std::unique_ptr<THeaderLineItem>> mainLines_;
};

// Taken right before a subfile is added to file: what the add may rewrite of the lines there.
class TSubFileAddRecord {
public:
    explicit TSubFileAddRecord(TLDFile* file);
    // The item that undoes the add of subFile (nothing for null), to be added to group before
    // whatever uses the new subfile, so that it is reverted last. The lines the add placed are
    // left out of the session's undo check.
    void addItemTo(TChangeList& group, TLDSubFile* added) const;
    // The add as an entry of its own in the session's history (nothing for null).
    void pushTo(TEditManagerSession* session, TLDSubFile* added) const;

private:
    TLDFile* file_;
    bool wasMPD_;
    bool hadFileLine_;
    std::vector<std::pair<TLDLineBase*, THeaderLineState>> mainBefore_;
};
