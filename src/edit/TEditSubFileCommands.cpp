// Duplicating, deleting and detaching a subfile of a multi-part file.
#include <algorithm>
#include <vector>

#include "app/TEnvironmentManager.h"
#include "edit/TEditFileCommands.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "edit/TSubFileAddChange.h"
#include "foundation/TStringList.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"

// Must run while the subfile still stands in its file, because the selection below is matched
// through the getSubFile() of its lines. A null subfile changes nothing.
void TEditManagerSession::forgetSubFile(const TLDSubFile* subFile) {
    if (!subFile)
        return;
    // A whole entry goes: undoing part of it would break what the rest restores.
    dropHistoryEntries([&](TChangeList& entry) { return entry.refersTo(subFile); });
    // Here the placement ends with false; cancelToolMode passes true, which takes the pasted lines
    // away again.
    if (pendingPlaceGroup_ && pendingPlaceGroup_->refersTo(subFile))
        finishPastePlacement(false);
    bool removed = false;
    // Runs backwards so that removing item i leaves the indexes still to be visited unchanged.
    for (int i = selection_->count() - 1; i >= 0; --i) {
        const TSelItem* item = selection_->itemAt(i);
        bool through = false;
        // The whole path is searched, not just its last line: an item of three lines goes even if
        // only the middle one stands in the subfile.
        for (int k = 0; k < item->count() && !through; ++k)
            through = item->at(k) && item->at(k)->getSubFile() == subFile;
        // removeAt stands left of the || on purpose; the other way round, the first success would
        // keep later items from being removed.
        if (through)
            removed = selection_->removeAt(i, false) || removed;
    }
    if (removed) {
        selection_->markDirty();
        selection_->afterChange(nullptr, srRemovedFew, true);
    }
    dropRemovedNestLines();
    // Nested mode falls back to the session's own subfile as destination, other modes to none. The
    // path is cleared with it, since it led to the subfile that goes.
    if (nestInsertSubFile_ == subFile) {
        nestInsertSubFile_ = intMode_ == imNested ? subFile_ : nullptr;
        nestInsertPath_.clear();
    }
}

namespace {

TEditManagerSession* orCurrent(TEditManager& manager, TEditManagerSession* session) {
    return session ? session : manager.currentSession();
}

// The subfile of the session (the current one when null) once its user agreed to the
// operation on it; null otherwise.
TLDSubFile* confirmedSubFileOp(TEditManager& manager, TEditManagerSession* session, const char* question) {
    session = orCurrent(manager, session);
    TLDSubFile* subFile = session ? session->subFile() : nullptr;
    // confirmMPDSubFileOp refuses a subfile without a file or with fewer than two subfiles, so
    // callers may use file() on a non-null result without testing it.
    return subFile && session->confirmMPDSubFileOp(TString(question)) ? subFile : nullptr;
}

}  // namespace

// The subfile's own session is removed first, so only the remaining ones have to forget it. A
// caller's session pointer may be gone afterwards.
void TEditFileCommands::releaseSubFile(TLDSubFile* subFile) {
    manager_.removeSession(manager_.sessionOf(subFile));
    for (int i = 0; i < manager_.sessionCount(); ++i)
        manager_.sessionAt(i)->forgetSubFile(subFile);
}

bool TEditFileCommands::duplicateSubFile(TEditManagerSession* session) {
    session = orCurrent(manager_, session);
    TLDSubFile* subFile = session ? session->subFile() : nullptr;
    // Part level content is only duplicated when it has a generator; files of the library are
    // refused.
    if (!subFile || !subFile->file() || (!subFile->generator() && subFile->isPartLevel()) ||
        isLibraryFile(subFile->file(), false))
        return false;
    TEnvironmentManager* env = environmentManager();
    if (!env)
        return false;
    TStringList items;
    items.add(TString("New subfile in the current file"));
    items.add(TString("New file."));
    // The answer is the index into items: 0 copies into this file, 1 into a new one, and a
    // negative value ends the command.
    const int choice = env->choice(TString("Duplicate subfile to"), TString(), items, nullptr, 0);
    if (choice < 0 || choice > 1)
        return false;
    // A copy in this file is an entry of the session's history.
    const TSubFileAddRecord record(choice == 0 ? subFile->file() : nullptr);
    TLDSubFile* copy = subFile->duplicate(choice == 1, true);
    if (!copy)
        return false;
    if (choice == 0)
        record.pushTo(session, copy);
    TEditManagerSession* added = manager_.addSession(copy, false);
    if (!added)
        return false;
    added->showHeaderDialog(true, false);
    return true;
}

bool TEditFileCommands::removeSubFile(TEditManagerSession* session) {
    TLDSubFile* subFile = confirmedSubFileOp(
        manager_, session, "Remove this subfile from the file? NOTE: There is no 'undo' for this action.");
    if (!subFile)
        return false;
    // Fetched before the release, as the file is still needed once the subfile has been let go.
    TLDFile* file = subFile->file();
    std::vector<TLDSubFile*> subFiles;
    file->getSubFiles(subFiles);
    // At least one other subfile has to remain in the file.
    if (subFiles.size() < 2 || std::find(subFiles.begin(), subFiles.end(), subFile) == subFiles.end())
        return false;
    releaseSubFile(subFile);
    return file->removeSubFile(subFile);
}

bool TEditFileCommands::detachSubFile(TEditManagerSession* session) {
    TLDSubFile* subFile = confirmedSubFileOp(
        manager_, session, "Detach this subfile from the file? NOTE: There is no 'undo' for this action.");
    if (!subFile)
        return false;
    TLDFile* file = subFile->file();
    if (!file->ready() || subFile->loadState() <= lsLoading)
        return false;
    // Noted before the detaching, which answers the subfile to go on with; the working part is
    // then set to that one.
    const bool wasWorkPart = manager_.workPart().subFile() == subFile;
    releaseSubFile(subFile);
    TLDSubFile* loose = file->detachSubFile(subFile, file->path());
    if (!loose)
        return false;
    TEditManagerSession* added = manager_.addSession(loose, false);
    if (!added)
        return false;
    added->showHeaderDialog(true, false);
    if (wasWorkPart)
        manager_.setWorkPart(loose, false);
    return true;
}
