/*
 * Takes a newly added subfile out of its file on undo and puts it back on redo. A record captures
 * the main subfile's lines before the add; afterwards it compares them with their present state,
 * turns each difference in content into an item and hands these, with the subfile, to the
 * mutation. The mutation starts out as present, so a revert comes first and fills the withdrawal
 * data that the next apply uses. Both keep plain pointers to the file, which must still be alive
 * whenever they run.
 */
#include "edit/TSubFileAddChange.h"

#include <algorithm>
#include <vector>

#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditNotifications.h"
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"

TSubFileAddMutation::TSubFileAddMutation(TLDSubFile* subFile, bool single, bool gaveFileLine,
                                         std::vector<std::unique_ptr<THeaderLineItem>> mainLines)
    : subFile_(subFile),
      file_(subFile->file()),
      single_(single),
      gaveFileLine_(gaveFileLine),
      mainLines_(std::move(mainLines)) {
    TLDSubFile* main = file_->mainSubFile();
    // Stays null when the added subfile is itself the main one, so getTarget then names no line.
    if (gaveFileLine_ && main && main != subFile_)
        mainFileLine_ = main->fileLine();
}

void TSubFileAddMutation::refreshMainHeader() {
    if (!mainLines_.empty())
        if (TLDSubFile* main = file_->mainSubFile())
            main->refreshHeader();
}

void TSubFileAddMutation::apply() {
    if (present_)
        return;
    // Mirrors revert: the main subfile's lines were put back only if the withdrawal made the file
    // single, so only then do they need the add's text again.
    if (withdrawal_.madeSingle)
        for (auto& item : mainLines_)
            item->apply();
    {
        TLDChangeApplyScope quiet(*file_);
        present_ = file_->reinstateSubFile(subFile_, withdrawal_);
    }
    refreshMainHeader();
    // A session needs the subfile in its file, so none is opened when reinstating failed.
    if (TEditManager* manager = editManager(); manager && present_ && subFile_->wantsSession())
        manager->addSession(subFile_, true);
}

bool TSubFileAddMutation::revert() {
    std::vector<TLDSubFile*> subFiles;
    // A subfile that now stands first in the file, or is no longer in its list, is refused here,
    // before any session or line has been touched.
    file_->getSubFiles(subFiles);
    if (!present_ || subFiles.front() == subFile_ ||
        std::find(subFiles.begin(), subFiles.end(), subFile_) == subFiles.end())
        return false;
    // The session on the subfile closes; the others drop what they hold through it (this
    // group's own session keeps its history: what follows the add is undone already).
    if (TEditManager* manager = editManager()) {
        // Null when the item has no owning group; every session then counts as another one.
        const TEditManagerSession* own = owner() ? owner()->session() : nullptr;
        if (TEditManagerSession* on = manager->sessionOf(subFile_); on && on != own)
            manager->removeSession(on);
        for (int i = 0; i < manager->sessionCount(); ++i)
            if (TEditManagerSession* s = manager->sessionAt(i); s != own)
                s->forgetSubFile(subFile_);
        // No reference to it can be inserted while it is out.
        if (manager->workPart().isSubFile(subFile_))
            manager->setWorkPart(nullptr, false);
    }
    {
        TLDChangeApplyScope quiet(*file_);
        // withdrawSubFile answers true once the subfile is out, hence the negation; on failure
        // present_ stays true and revert returns false.
        present_ = !file_->withdrawSubFile(subFile_, single_, gaveFileLine_, withdrawal_);
    }
    // The main subfile's lines as they were, unless another subfile keeps the file multi-part.
    if (withdrawal_.madeSingle)
        for (auto it = mainLines_.rbegin(); it != mainLines_.rend(); ++it)
            (*it)->revert();
    refreshMainHeader();
    return !present_;
}

bool TSubFileAddMutation::refersToAny(const TLDFileList& files) const {
    return std::find(files.begin(), files.end(), file_) != files.end();
}

size_t TSubFileAddMutation::memoryBytes() const {
    size_t bytes = sizeof(*this) + withdrawal_.hidden.capacity() * sizeof(withdrawal_.hidden[0]);
    for (const auto& item : mainLines_)
        bytes += item->memoryBytes();
    return bytes;
}

TSubFileAddRecord::TSubFileAddRecord(TLDFile* file)
    : file_(file),
      wasMPD_(file && file->isMPD()),
      hadFileLine_(file && file->mainSubFile() && file->mainSubFile()->fileLine()) {
    // Only a single file's main subfile is rewritten by an add (it gets its "FILE" line).
    TLDSubFile* main = file && !wasMPD_ ? file->mainSubFile() : nullptr;
    // main is null for a missing or already multi-part file, so nothing is recorded and addItemTo
    // later makes no line items.
    for (int i = 0; main && i < main->lineCount(); ++i)
        mainBefore_.emplace_back(main->lineAt(i), headerLineState(*main->lineAt(i)));
}

void TSubFileAddRecord::addItemTo(TChangeList& group, TLDSubFile* added) const {
    if (!added || !file_ || added->file() != file_)
        return;
    std::vector<std::unique_ptr<THeaderLineItem>> mainLines;
    for (const auto& [line, before] : mainBefore_) {
        if (line->getSubFile() != file_->mainSubFile())
            continue;
        THeaderLineState now = headerLineState(*line);
        // With equal content only the change state can differ; it is set back at once and needs no
        // undo item.
        if (now.text == before.text && now.raw == before.raw && now.suppressed == before.suppressed) {
            if (now.state != before.state)
                line->restoreChangeState(before.state);
            continue;
        }
        mainLines.push_back(std::make_unique<THeaderLineItem>(line, before, std::move(now)));
    }
    if (TEditManagerSession* session = group.session())
        session->fillOutsideHistory(added);
    // The flags are inverted: a file that was not multi-part and had no "FILE" line gives single
    // and gaveFileLine both true.
    group.addItem(std::make_unique<TSubFileAddMutation>(added, !wasMPD_, !hadFileLine_, std::move(mainLines)));
}

void TSubFileAddRecord::pushTo(TEditManagerSession* session, TLDSubFile* added) const {
    if (!session || !added)
        return;
    auto group = std::make_unique<TChangeList>(session, nkChangeLinesAdded);
    addItemTo(*group, added);
    session->pushAppliedChange(std::move(group));
}
