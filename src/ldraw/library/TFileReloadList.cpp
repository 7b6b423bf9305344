/*
 * Copies the pending reactions into rows and lets the user tick them. Ticks stay local to the rows
 * until accept or discard writes them to the reactions as wanted flags. The monitor keeps the rows
 * in step through reactionScheduled and reactionDropped, and a row whose reaction cannot be found
 * is skipped.
 */
#include "ldraw/library/TFileReloadList.h"

#include <algorithm>

#include "ldraw/library/LibraryPaths.h"
#include "ldraw/library/TFileChangeList.h"
#include "ldraw/library/TFileMonitor.h"
#include "ldraw/library/TLibraryQuestions.h"

TFileReloadList::TFileReloadList(TFileMonitor& monitor, TLibraryQuestions* questions)
    : monitor_(monitor), questions_(questions) {
    std::vector<TFileChangeReaction*> pending;
    monitor_.copyPending(pending);
    for (const TFileChangeReaction* r : pending)
        rows_.push_back(makeRow(*r));
}

TString TFileReloadList::describe(const TString& path) {
    TString folder;
    TString name;
    path.splitPath(folder, name, false);
    // When the split yields no file name, the whole path stands in so that the row still tells
    // which one is meant.
    if (name.isEmpty())
        name = path;
    std::string text = "\"" + name.toUtf8() + "\" in \"" + ldlib::shownPath(folder) + "\"";
    return TString(text, true);
}

TFileReloadList::Row TFileReloadList::makeRow(const TFileChangeReaction& reaction) {
    return Row{reaction.id(), describe(reaction.path()), reaction.wanted()};
}

void TFileReloadList::setTicked(int row, bool ticked) {
    if (row >= 0 && row < count())
        rows_[static_cast<size_t>(row)].ticked = ticked;
}

void TFileReloadList::reactionScheduled(const TFileChangeReaction& reaction) {
    // The existing rows move down by one, so an index held by the caller is stale until it
    // refills.
    rows_.insert(rows_.begin(), makeRow(reaction));
    if (rowsChanged_)
        rowsChanged_();
}

void TFileReloadList::reactionDropped(int reactionId) {
    const auto gone =
        std::remove_if(rows_.begin(), rows_.end(), [&](const Row& r) { return r.reactionId == reactionId; });
    // An id without a row must not cause a refill.
    if (gone == rows_.end())
        return;
    rows_.erase(gone, rows_.end());
    if (rowsChanged_)
        rowsChanged_();
}

bool TFileReloadList::accept() {
    const bool anyTicked = std::any_of(rows_.begin(), rows_.end(), [](const Row& r) { return r.ticked; });
    // An empty list counts as nothing ticked. After a confirmed discard the loop below sets the
    // same false flags again.
    if (!anyTicked && !discard())
        return false;
    for (const Row& row : rows_)
        if (TFileChangeReaction* r = monitor_.findPendingById(row.reactionId))
            r->setWanted(row.ticked);
    return true;
}

bool TFileReloadList::discard() {
    // Without a questions object nothing can be confirmed, so the answer is false.
    if (!questions_ ||
        questions_->confirm(TString("Confirm"), TString("Reload nothing, are you sure?"), false) != caYes)
        return false;
    for (const Row& row : rows_)
        if (TFileChangeReaction* r = monitor_.findPendingById(row.reactionId))
            r->setWanted(false);
    return true;
}
