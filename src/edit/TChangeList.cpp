/*
 * Holds the items of an undoable group and runs them: redo() applies them in order, undo() reverts
 * them backwards, and both then post the group's notification. While the items run, the session is
 * flagged as applying; the flag is cleared before the notification goes out. Changes that others
 * make in reply to an undo are collected through undoFollowUps() and reverted at the start of the
 * next redo().
 */
#include "edit/TChangeList.h"

#include <algorithm>

#include "app/TNotifyHub.h"
#include "edit/TChangeItems.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/model/TLDLineBase.h"
#include "edit/TEditNotifications.h"

TChangeList::~TChangeList() = default;

void TChangeList::addLineSwapItems(const std::vector<TLDLineBase*>& oldLines, std::vector<TLDLineBase*>& newLines,
                                   bool fill) {
    // Walks newLines, so surplus old lines are ignored. With old {A, B}, new {X, null} and fill
    // set, it adds one item for A and X and leaves newLines as {X, B}.
    for (size_t i = 0; i < newLines.size(); ++i) {
        TLDLineBase* old = i < oldLines.size() ? oldLines[i] : nullptr;
        if (old && newLines[i])
            addItem(std::make_unique<TLineReplaceMutation>(old, newLines[i]));
        else if (old && fill)
            newLines[i] = old;
    }
}

bool TChangeList::getSwapPair(bool applied, int index, TLDLineBase*& before, TLDLineBase*& after) const {
    before = after = nullptr;
    // An index out of range leaves both lines null.
    if (index < 0 || index >= count())
        return false;
    const auto* replace = dynamic_cast<const TLineReplaceMutation*>(itemAt(index));
    if (!replace)
        return false;
    before = applied ? replace->oldLine() : replace->newLine();
    after = applied ? replace->newLine() : replace->oldLine();
    return true;
}

void TChangeList::addItem(std::unique_ptr<TChangeItem> item) {
    if (!item)
        return;
    // Once an item targets a step line the flag stays set until clear().
    if (!touchesSteps_)
        if (TLDLineBase* line = item->getTarget())
            touchesSteps_ = line->getMetaID() == metaStep;
    item->owner_ = this;
    items_.push_back(std::move(item));
}

// An item that belongs to no group is applied without an announcement.
void TChangeItem::reapply() {
    apply();
    if (owner_)
        owner_->notifyChange(true);
}

void TChangeList::addColorItem(TLDLineBase* line, TLDrawColor* color) {
    addItem(std::make_unique<TLineColorMutation>(line, color));
}

void TChangeList::addSelCenterItem(const TPoint3& position) {
    if (!session_)
        return;
    TEditSelection* sel = session_->selection();
    // Without a custom centre the old one is the computed centre, which undo puts back as
    // "no custom centre".
    TPoint3 old{0, 0, 0};
    if (sel->hasCustomCenter())
        sel->getCustomCenter(old);
    else
        sel->getMainPosition(old);
    addItem(std::make_unique<TSelCenterMutation>(sel, old, position));
}

namespace {

// Marks the session's items as applying while the group's items run.
struct TItemsApplying {
    explicit TItemsApplying(TEditManagerSession* session) : session(session) {
        if (session)
            session->itemsApplying(true);
    }
    // Runs on leaving the block, also when an item throws.
    ~TItemsApplying() {
        if (session)
            session->itemsApplying(false);
    }
    TEditManagerSession* session;
};

}  // namespace

TChangeList& TChangeList::undoFollowUps() {
    // Made on first use with kind 0, so the set itself posts nothing when it is undone.
    if (!undoFollowUps_)
        undoFollowUps_ = std::make_unique<TChangeList>(session_, 0);
    return *undoFollowUps_;
}

void TChangeList::redo() {
    if (undoFollowUps_) {
        // Moved out first, so the member is already empty while the follow-ups revert, and the
        // next undo starts a fresh set.
        const std::unique_ptr<TChangeList> followUps = std::move(undoFollowUps_);
        followUps->undo();
    }
    {
        TItemsApplying applying(session_);
        for (auto& item : items_)
            item->apply();
    }
    notifyChange(true);
}

bool TChangeList::undo() {
    int changed = 0;
    {
        TItemsApplying applying(session_);
        for (auto it = items_.rbegin(); it != items_.rend(); ++it)
            if ((*it)->revert())
                ++changed;
    }
    // Announced even when no item reported a change.
    notifyChange(false);
    return changed > 0;
}

void TChangeList::notifyChange(bool applied) { postNotification(applied); }

void TChangeList::postNotification(bool applied) {
    if (kind_ == 0)
        return;
    if (TNotifyHub* hub = notifyHub()) {
        TChangeNotification msg(kind_, TChangeNotice{this, applied});
        hub->post(msg);
    }
}

bool TChangeList::refersTo(const TLDSubFile* subFile) const {
    return std::any_of(items_.begin(), items_.end(), [&](const auto& item) { return item->refersTo(subFile); }) ||
           (undoFollowUps_ && undoFollowUps_->refersTo(subFile));
}

bool TChangeList::refersToAny(const TLDFileList& files) const {
    return std::any_of(items_.begin(), items_.end(), [&](const auto& item) { return item->refersToAny(files); }) ||
           (undoFollowUps_ && undoFollowUps_->refersToAny(files));
}

bool TChangeList::purgeFiles(const TLDFileList& files) {
    if (undoFollowUps_ && undoFollowUps_->purgeFiles(files))
        undoFollowUps_.reset();
    items_.erase(std::remove_if(items_.begin(), items_.end(),
                                [&](const auto& item) { return item->refersToAny(files); }),
                 items_.end());
    // Follow-ups that remain do not count here: without items of its own the group is empty.
    return items_.empty();
}

bool TChangeList::touchesAnyTarget(const std::vector<const TLDLineBase*>& lines) const {
    for (const auto& item : items_) {
        // An item whose target is null never matches.
        const TLDLineBase* target = item->getTarget();
        if (target && std::find(lines.begin(), lines.end(), target) != lines.end())
            return true;
    }
    return false;
}

void TChangeList::clear() {
    items_.clear();
    undoFollowUps_.reset();
    touchesSteps_ = false;
}

size_t TChangeList::memoryBytes() const {
    // Counts reserved slots too, since capacity() rather than size() is what the vector holds.
    size_t bytes = sizeof(*this) + items_.capacity() * sizeof(items_[0]);
    for (const auto& item : items_)
        bytes += item->memoryBytes();
    if (undoFollowUps_)
        bytes += undoFollowUps_->memoryBytes();
    return bytes;
}
