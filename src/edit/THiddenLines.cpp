/*
 * Keeps the hide steps of a session and answers whether a line is hidden. Hiding moves copies of
 * selection items into a new group, and this list holds one item per step pointing to that group.
 * Nothing is ever unstamped: each change raises the shared counter, which makes all older stamps
 * stale, and the next isHidden call stamps the lines still in a group with the new value.
 */
#include "edit/THiddenLines.h"

#include <algorithm>
#include <climits>

#include "app/TAppNotification.h"
#include "foundation/TNotifyKinds.h"
#include "edit/TEditManagerSession.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

int32_t counter = 0;

// Goes down into nested groups; seen keeps a group reached twice from being walked again, which
// also ends a cycle.
void stampItems(const TEditSelection& set, int32_t value, std::vector<const TEditSelection*>& seen) {
    if (std::find(seen.begin(), seen.end(), &set) != seen.end())
        return;
    seen.push_back(&set);
    for (int i = 0; i < set.count(); ++i) {
        const TSelItem* item = set.itemAt(i);
        if (item->nested)
            stampItems(*item->nested, value, seen);
        else if (TLDLineBase* line = item->last())
            line->hideStamp = value;
    }
}

}  // namespace

int32_t visibilityCounter() { return counter; }
void bumpVisibility() { ++counter; }

// A group counts as soon as one direct member that is not itself a group can be hidden; groups
// inside it are not looked into.
bool isHideable(const TSelItem& item) {
    if (item.nested)
        return item.nested->anyItemTest([](const TSelItem& member) { return !member.nested && isHideable(member); });
    const TLDLineBase* line = item.last();
    if (!line || line->getTextState() != tsParsed || !line->hasPlacement())
        return false;
    const TLDSubFile* target = line->getRefSubFile();
    return !(target && target->session() && target->isPartType());
}

THiddenGroup::THiddenGroup(THideList* owner) : TEditSelection(owner->session(), TString(), skHiddenGroup), owner_(owner) {}

THideList::THideList(TEditManagerSession* session) : TEditSelection(session, TString(), skHideList) {
    bumpVisibility();
    subscribe(nkCurrentSession);
}

THideList::~THideList() {
    // The items point to the groups without owning them, so they go before the groups are
    // destroyed.
    removeItems(false);
    groups_.clear();
}

bool THideList::modeAllowed() const {
    return session_ && (session_->intMode() == imNormal || session_->intMode() == imNested);
}

void THideList::postVisibility() {
    bumpVisibility();
    if (TNotifyHub* hub = notifyHub()) {
        TAppNotification msg(nkHiddenLines);
        hub->post(msg);
    }
}

void THideList::updateVisibility() {
    // applied_ starts at INT32_MIN, so the first call stamps. Example: two lines carry 7 and one
    // is shown again; the counter becomes 8, only the other gets 8, and the first, still at 7, is
    // visible.
    if (applied_ == counter)
        return;
    std::vector<const TEditSelection*> seen;
    for (const auto& g : groups_)
        stampItems(*g, counter, seen);
    applied_ = counter;
}

bool THideList::isHidden(const TLDLineBase* line) {
    updateVisibility();
    return line && line->hideStamp == counter;
}

bool THideList::hideSelection() {
    TEditSelection* sel = session_ ? session_->selection() : nullptr;
    if (!modeAllowed() || !sel || sel->count() == 0)
        return false;
    auto group = std::make_unique<THiddenGroup>(this);
    std::vector<int> hidden;
    bool someStay = false;
    for (int i = 0; i < sel->count(); ++i) {
        const TSelItem* item = sel->itemAt(i);
        if (!isHideable(*item)) {
            someStay = true;
            continue;
        }
        // The step needs copies because the originals leave the selection below.
        auto copy = std::make_unique<TSelItem>(*item);
        group->appendItem(copy, false, false);
        hidden.push_back(i);
    }
    if (hidden.empty())
        return false;
    group->markDirty();
    sel->recount();
    // Noted before the removal, since afterChange needs the former main line to compare with.
    const TLDLineBase* oldMain = sel->mainItem() ? sel->mainItem()->line() : nullptr;
    if (someStay) {
        // From the back, so that the remaining indexes stay right: with 1 and 3, removing 1 first
        // would shift 3 to 2.
        for (auto it = hidden.rbegin(); it != hidden.rend(); ++it)
            sel->removeAt(*it, false);
        sel->markDirty();
        sel->afterChange(oldMain, srHidden, true);
    } else {
        sel->clear(srHidden);
    }
    auto step = std::make_unique<TSelItem>();
    step->nested = group.get();
    groups_.push_back(std::move(group));
    appendItem(step, false, true);
    postVisibility();
    return true;
}

bool THideList::showSelected() {
    TEditSelection* sel = session_ ? session_->selection() : nullptr;
    if (!sel)
        return false;
    bool removed = false;
    for (const auto& g : groups_)
        for (int i = 0; i < sel->count(); ++i)
            for (int k = g->count() - 1; k >= 0; --k)
                if (g->itemAt(k)->sameAs(*sel->itemAt(i)))
                    removed = g->removeAt(k, false) || removed;
    if (!removed)
        return false;
    for (const auto& g : groups_)
        g->markDirty();
    postContentChanged();
    postVisibility();
    return true;
}

bool THideList::undoLastHide(bool reselect) {
    if (groups_.empty())
        return false;
    TEditSelection* sel = session_ ? session_->selection() : nullptr;
    // Must come before the step is dropped, as the selection is filled from this list's items.
    if (reselect && sel && modeAllowed())
        sel->selectFromList(*this, false, srUnhidden);
    removeStep(stepCount() - 1, true, true);
    postVisibility();
    return true;
}

bool THideList::undoAllHides(bool reselect) {
    if (!modeAllowed() || groups_.empty())
        return false;
    TEditSelection* sel = session_ ? session_->selection() : nullptr;
    if (reselect && sel)
        sel->selectFromList(*this, true, srUnhidden);
    clearAll();
    postVisibility();
    return true;
}

// Without removeItem the group is only emptied and stays in place, so clearAll can go through the
// steps by index. With it, the list items pointing to the group go first, then the group itself.
void THideList::removeStep(int index, bool removeItem, bool notify) {
    if (index < 0 || index >= stepCount())
        return;
    THiddenGroup* g = groups_[size_t(index)].get();
    if (g->removeItems(false))
        g->markDirty();
    if (!removeItem)
        return;
    for (int i = count() - 1; i >= 0; --i)
        if (itemAt(i)->nested == g)
            removeAt(i, notify);
    groups_.erase(groups_.begin() + index);
}

void THideList::clearAll() {
    for (int i = 0; i < stepCount(); ++i)
        removeStep(i, false, false);
    if (count() > 0)
        removeItems(notifyHub() != nullptr);
    groups_.clear();
}

void THideList::onNotify(TAppNotification* msg) {
    const int kind = msg->kind();
    // These events can change which lines count, so the stamps are made stale and set anew at the
    // next query.
    if (kind == nkSelectionChanged || kind == nkCurrentSession || kind == nkChangeLinesReplaced)
        bumpVisibility();
    TEditSelection::onNotify(msg);
}
