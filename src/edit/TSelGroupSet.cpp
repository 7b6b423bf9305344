/*
 * Keeps groups of lines in step with the model while lines are deleted, replaced, undone and
 * redone. A set holds its items and the definition lines bound to it; onNotify reads each change
 * group, takes out items whose lines went, and dissolves the set when too little is left. Each
 * such step is a mutation that is applied at once and then added to the change group, so undo and
 * redo replay it with the edit that caused it. Other methods rename a set, nest sets without
 * circles, stamp member lines for a pass, or match the items to a given list of lines.
 */
#include "edit/TSelGroupSet.h"

#include <algorithm>
#include <optional>

#include "app/TAppNotification.h"
#include "edit/TEditManagerSession.h"
#include "app/TNotifyHub.h"
#include "edit/TEditNotifications.h"
#include "edit/TGroupLayers.h"
#include "ldraw/meta/TGroupMetaLine.h"
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

// Indexed by the cap kind, 0 to 3; TCapGroupSet clamps the kind before it reads here.
const char* const capNames[] = {"Path start", "Path end", "Spring start", "Spring end"};

// Compares exactly, without a tolerance: a coordinate of 0.0001 already makes a point differ from
// the origin.
bool samePoint(const TPoint3& a, const TPoint3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

}  // namespace

TSelGroupSet::TSelGroupSet(TEditManagerSession* session, const TString& name, int kind, uint32_t layers)
    : TEditSelection(session, name, kind), layers_(layers) {}

bool TSelGroupSet::ownCenter(TPoint3& out) const {
    if (!hasCustomCenter_)
        return false;
    out = customCenter_;
    return true;
}

bool TSelGroupSet::setName(const TString& name) {
    if (name == name_)
        return false;
    // The old name is copied before it is overwritten because the notification carries it. The
    // definition lines are rebound after the new name is stored, so they find it when they ask the
    // set.
    const TString old = name_;
    name_ = name;
    bindDefLines(false);
    if (TNotifyHub* hub = notifyHub()) {
        TSelectionNotification msg(nkSelectionRenamed, TSelectionNotice{this, old, 1});
        hub->post(msg);
    }
    return true;
}

bool TSelGroupSet::setLayerMask(uint32_t mask) {
    if (mask == layers_)
        return false;
    layers_ = mask;
    bindDefLines(false);
    if (TNotifyHub* hub = notifyHub()) {
        // The mask travels as an int: with all 32 bits set it arrives as -1 and has to be cast
        // back to unsigned.
        TSelectionNotification msg(nkSelectionLayerMask, TSelectionNotice{this, TString(), int(mask)});
        hub->post(msg);
    }
    return true;
}

void TSelGroupSet::loadCustomCenter(const TPoint3& centre) {
    // The origin stands for "no own centre" and leaves the present state as it is; it does not
    // clear a centre loaded earlier.
    if (samePoint(centre, TPoint3{0, 0, 0}))
        return;
    customCenter_ = centre;
    hasCustomCenter_ = true;
    ++centerVersion_;
}

void TSelGroupSet::addDefLine(TGroupDefMetaLine* line) {
    if (!line)
        return;
    // A line met again only raises its use count. It is neither stored nor bound twice, so defs_
    // holds each line once.
    for (DefEntry& e : defs_)
        if (e.line == line) {
            ++e.uses;
            return;
        }
    defs_.push_back({line, 1});
    line->bindGroupSet(this, true);
}

void TSelGroupSet::bindDefLines(bool initial) {
    for (DefEntry& e : defs_)
        e.line->bindGroupSet(this, initial);
}

void TSelGroupSet::detachDefLines() {
    // Only lines still bound to this set are released; one that another set has taken over
    // meanwhile keeps its new binding.
    for (DefEntry& e : defs_)
        if (e.line->boundGroup == this)
            e.line->bindGroupSet(nullptr, true);
    defs_.clear();
}

// Walks the nested sets with a list of its own instead of recursion. A set may be put on the list
// twice, but seen keeps it from being expanded twice, so the walk ends even if sets contain each
// other.
bool TSelGroupSet::reaches(const TEditSelection* set) const {
    std::vector<const TEditSelection*> seen;
    std::vector<const TEditSelection*> todo{this};
    while (!todo.empty()) {
        const TEditSelection* s = todo.back();
        todo.pop_back();
        if (s == set)
            return true;
        if (std::find(seen.begin(), seen.end(), s) != seen.end())
            continue;
        seen.push_back(s);
        for (int i = 0; i < s->count(); ++i)
            if (const TEditSelection* n = s->itemAt(i)->nested)
                todo.push_back(n);
    }
    return false;
}

bool TSelGroupSet::addGroupItem(TSelGroupSet* nested, const TLDRefChain* prefix, bool notify) {
    // Asks the nested set whether it leads back here. If A holds B, adding A to B is refused
    // because A reaches B; adding a set to itself is refused too, as a set reaches itself.
    if (!nested || nested->reaches(this))
        return false;
    auto item = std::make_unique<TSelItem>();
    // Only the chain part of the new item is assigned, so the prefix says where the nested group
    // sits and the item's other fields keep their defaults.
    if (prefix)
        static_cast<TLDRefChain&>(*item) = *prefix;
    item->nested = nested;
    return appendItem(item, false, notify);
}

void TSelGroupSet::setMainIndex(int index) {
    if (index >= 0 && index < count())
        main_ = itemAt(index);
}

void TSelGroupSet::insertItemCopy(int index, const TSelItem& item, bool main) {
    auto copy = std::make_unique<TSelItem>(item);
    // The address is taken before the pointer moves into the vector. It stays valid for main_
    // because the vector holds pointers, and the item itself does not move. An index of 9 in a set
    // of 3 items appends at 3.
    TSelItem* raw = copy.get();
    items_.insert(items_.begin() + std::clamp(index, 0, count()), std::move(copy));
    if (main)
        main_ = raw;
    dirty_ = true;
}

// Membership numbers belong to a definition line, so the one in the member's own subfile is
// preferred.
TGroupDefMetaLine* TSelGroupSet::defFor(const TLDSubFile* subFile) const {
    for (const DefEntry& e : defs_)
        if (e.line->getSubFile() == subFile)
            return e.line;
    return defs_.empty() ? nullptr : defs_.back().line;
}

// ---------------------------------------------------------------- following the model

namespace {
bool present(const TLDLineBase* line) { return line && line->getTextState() == tsParsed; }
}  // namespace

// The order matters: the mutation copies the old lists when it is made, then the number goes, then
// a line without numbers is suppressed, and only then is the new state taken. Taken earlier, it
// would make a redo restore the number or the line. Nothing is recorded when the line is not a
// member of def. Neither line nor def may be null.
void removeGroupMembership(TChangeList& change, TLDLineBase* line, TGroupDefMetaLine* def) {
    auto* nxt = dynamic_cast<TGroupNxtMetaLine*>(line->getGroupNxtMeta());
    if (!nxt || !present(nxt) || nxt->ids.indexOf(def->localId) < 0)
        return;
    std::optional<TLDChangeApplyScope> quiet;
    if (nxt->getFile())
        quiet.emplace(*nxt->getFile());
    auto item = std::make_unique<TGroupRefMutation>(nxt, false);
    nxt->removeGroup(def->localId);
    if (nxt->ids.isEmpty())
        nxt->setSuppressed(true, true, false);
    item->takeNewState();
    change.addItem(std::move(item));
}

void TSelGroupSet::removeMember(int index, TChangeList& change) {
    if (index < 0 || index >= count())
        return;
    // The membership goes first, since finding the member line needs the item while it is still in
    // the set.
    if (TLDLineBase* member = memberLine(*itemAt(index)))
        if (TGroupDefMetaLine* def = defFor(member->getSubFile()))
            removeGroupMembership(change, member, def);
    auto item = std::make_unique<TSetMemberMutation>(this, index);
    item->apply();
    change.addItem(std::move(item));
}

void TSelGroupSet::dissolveInto(TChangeList& change) {
    // Definition lines already gone are skipped, so an undo does not bring back lines that this
    // step did not remove. defs_ itself is kept, so the set still knows its lines if it becomes
    // active again.
    for (const DefEntry& e : defs_)
        if (present(e.line)) {
            auto gone = std::make_unique<TLinePresenceMutation>(e.line, true);
            gone->apply();
            change.addItem(std::move(gone));
        }
    auto gone = std::make_unique<TGroupPresenceMutation>(this, true);
    gone->apply();
    change.addItem(std::move(gone));
    if (TNotifyHub* hub = notifyHub()) {
        // Posted after the set is inactive, and with the change, so that groups holding this one
        // can record their own removals in the same undo step.
        TSelectionNotification msg(nkSelectionDissolved, TSelectionNotice{this, name_, 1, &change});
        hub->post(msg);
    }
}

void TSelGroupSet::dropGroupItemsOf(TEditSelection* sender, TChangeList* change) {
    if (!change || kind_ != skUserGroup || defs_.empty()) {
        TEditSelection::dropGroupItemsOf(sender, change);
        return;
    }
    bool removed = false;
    // Runs backwards because each removal shifts the items behind it.
    for (int i = count() - 1; i >= 0; --i)
        if (itemAt(i)->nested == sender) {
            removeMember(i, *change);
            removed = true;
        }
    if (!removed)
        return;
    // Losing its last item dissolves this group as well, which posts in turn, so a chain of groups
    // that held nothing else can go in one change.
    if (count() == 0)
        dissolveInto(*change);
    else
        postContentChanged();
}

void TSelGroupSet::onNotify(TAppNotification* msg) {
    const int kind = msg->kind();
    const bool lineKind = kind == nkChangeLinesAdded || kind == nkChangeNeverPosted || kind == nkChangeLinesDeleted ||
                          kind == nkChangeLinesReplaced;
    // Anything but a line change with a TChangeList, for an active user group that has definition
    // lines, is left to the base class.
    auto* note = lineKind ? notificationCast<TChangeNotification>(msg) : nullptr;
    auto* change = note ? dynamic_cast<TChangeList*>(note->payload().group) : nullptr;
    if (!active_ || kind_ != skUserGroup || defs_.empty() || !change) {
        TEditSelection::onNotify(msg);
        return;
    }
    const bool applied = note->payload().forward;
    const bool added = kind == nkChangeLinesAdded || kind == nkChangeNeverPosted;
    // Lines go when a deletion is applied or an addition undone; what follows from an undo is
    // kept apart, for the redo to take back before the lines come again.
    if ((added && applied) || (kind == nkChangeLinesDeleted && !applied))
        return;
    auto record = [&]() -> TChangeList& { return applied ? *change : change->undoFollowUps(); };
    // The lines that go, and for a replacement in the same subfile the line that comes.
    std::vector<std::pair<TLDLineBase*, TLDLineBase*>> swaps;
    // The pairs are gathered before anything is removed, because the removals below add items to
    // this same change when it is being applied.
    for (int i = 0; i < change->count(); ++i) {
        if (kind != nkChangeLinesReplaced) {
            if (TLDLineBase* target = change->itemAt(i)->getTarget())
                swaps.emplace_back(target, nullptr);
            continue;
        }
        TLDLineBase* gone = nullptr;
        TLDLineBase* came = nullptr;
        // A line that comes in another subfile cannot take the place of the old one in the group,
        // so it counts as none and the member is dropped.
        if (change->getSwapPair(applied, i, gone, came) && gone)
            swaps.emplace_back(gone, came && came->getSubFile() == gone->getSubFile() ? came : nullptr);
    }
    bool changed = false;
    bool dropped = false;
    for (const auto& [gone, came] : swaps) {
        if (came) {
            // The call stands before the "or" so that it runs even when changed is already true.
            changed = replaceLine(gone, came, false) || changed;
            continue;
        }
        for (int i = count() - 1; i >= 0; --i) {
            const TSelItem& item = *itemAt(i);
            // The whole chain is searched, not just its last line: a member reached through a
            // reference goes when that reference goes.
            if (!item.nested && std::find(item.lines.begin(), item.lines.end(), gone) != item.lines.end()) {
                removeMember(i, record());
                changed = dropped = true;
            }
        }
    }
    if (!changed)
        return;
    // An emptied group dissolves; so does a group left with one item by a replacement.
    if (count() == 0 || (kind == nkChangeLinesReplaced && dropped && count() == 1))
        dissolveInto(record());
    else
        postContentChanged();
}

void TSelGroupSet::stampGroupMembers(int32_t stamp, int layer, std::vector<TSelGroupSet*>& done, TSelGroupSet* top) {
    // Layer n is bit n - 1, so layer 3 tests mask 4. The range check comes first and keeps the
    // shift between 0 and 31. A nested set is tested against its own mask as well.
    if (layer < 1 || layer > 32 || !(layers_ & (1u << (layer - 1))))
        return;
    // Ends circles, and lets the first outermost set win for a group that is nested in several.
    if (std::find(done.begin(), done.end(), this) != done.end())
        return;
    done.push_back(this);
    if (!top)
        top = this;
    for (const auto& item : items_) {
        if (auto* nested = dynamic_cast<TSelGroupSet*>(item->nested)) {
            nested->stampGroupMembers(stamp, layer, done, top);
        } else if (TLDLineBase* line = item->last()) {
            line->groupMark = stamp;
            line->groupSet = top;
        }
    }
}

TLDLineBase* TSelGroupSet::memberLine(const TSelItem& item) {
    if (!item.nested)
        return item.last();
    auto* set = dynamic_cast<TSelGroupSet*>(item.nested);
    if (!set || set->kind() != skUserGroup || set->defCount() == 0)
        return nullptr;
    return set->defAt(0);
}

// Works from the front: after step i the first i + 1 items are the first i + 1 lines, so what is
// left over gathers at the end and is cut off. Items A, B, C with lines C, D become C, B, A by a
// swap, then C, D, B, A by an insertion, then C, D. The lines must be distinct. Nested group items
// match no line and end up in the part cut off.
bool TSelGroupSet::syncToLines(const std::vector<TLDLineBase*>& lines, int32_t passStamp, bool& conflict) {
    conflict = false;
    bool changed = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        TLDLineBase* line = lines[i];
        int at = -1;
        for (int k = 0; k < count(); ++k)
            if (!itemAt(k)->nested && itemAt(k)->last() == line) {
                at = k;
                break;
            }
        if (at >= 0) {
            if (size_t(at) != i) {
                std::swap(items_[size_t(at)], items_[i]);
                changed = true;
            }
            continue;
        }
        // The mark counts only if it was written in this pass. Cap groups, groups of other
        // sessions and this set itself do not stand in the way of taking the line.
        if (line->groupMark == passStamp && line->groupSet) {
            auto* owner = static_cast<TSelGroupSet*>(line->groupSet);
            if (owner != this && owner->kind() != skCapGroup && owner->session() == session_) {
                conflict = true;
                return changed;
            }
        }
        auto item = std::make_unique<TSelItem>(line);
        const size_t pos = std::min(i, items_.size());
        items_.insert(items_.begin() + long(pos), std::move(item));
        changed = true;
    }
    while (items_.size() > lines.size()) {
        items_.pop_back();
        changed = true;
    }
    if (changed)
        postContentChanged();
    return changed;
}

TCapGroupSet::TCapGroupSet(TEditManagerSession* session, int capKind)
    : TSelGroupSet(session, TString(capNames[std::clamp(capKind, 0, 3)]), skCapGroup, 0xFFFFFFFFu),
      capKind_(std::clamp(capKind, 0, 3)) {}

// ---------------------------------------------------------------- change items

TSetMemberMutation::TSetMemberMutation(TSelGroupSet* set, int index)
    : TGroupSetItem(set), item_(*set->itemAt(index)), index_(index), wasMain_(set->mainItem() == set->itemAt(index)) {}

// Looks for an equal item instead of using the stored index, which may no longer fit when the step
// is redone.
void TSetMemberMutation::apply() {
    for (int i = 0; i < set_->count(); ++i)
        if (set_->itemAt(i)->sameAs(item_)) {
            set_->removeAt(i, false);
            return;
        }
}

bool TSetMemberMutation::revert() {
    set_->insertItemCopy(index_, item_, wasMain_);
    return true;
}

void TGroupPresenceMutation::apply() { setPresent(!removes_); }

bool TGroupPresenceMutation::revert() {
    setPresent(removes_);
    return true;
}

void TGroupPresenceMutation::setPresent(bool present) {
    if (TGroupManager* gm = groupManager())
        gm->setSetActive(set_, present);
    else
        set_->setActive(present);
}

bool TGroupPresenceMutation::refersToAny(const TLDFileList& files) const { return set_->usesAnyFile(files, false); }

// For a line made by this edit the old lists stay empty and the old presence is false, so an undo
// suppresses it.
TGroupRefMutation::TGroupRefMutation(TGroupRefMetaLineBase* line, bool madeNow)
    : TLineItem(line), oldPresent_(!madeNow && line->getTextState() == tsParsed) {
    if (!madeNow) {
        oldIds_ = line->ids;
        oldNrs_ = line->nrs;
    }
}

void TGroupRefMutation::takeNewState() {
    auto* meta = static_cast<TGroupRefMetaLineBase*>(line_);
    newIds_ = meta->ids;
    newNrs_ = meta->nrs;
    newPresent_ = meta->getTextState() == tsParsed;
}

// Writes lists and presence together, for both directions, while the file's change scope is open
// if the line has a file.
void TGroupRefMutation::setState(const TDynArray<int>& ids, const TDynArray<int>& nrs, bool present) {
    auto* meta = static_cast<TGroupRefMetaLineBase*>(line_);
    std::optional<TLDChangeApplyScope> quiet;
    if (line_->getFile())
        quiet.emplace(*line_->getFile());
    meta->ids = ids;
    meta->nrs = nrs;
    meta->markChanged();
    line_->setSuppressed(!present, true, false);
}

void TGroupRefMutation::apply() { setState(newIds_, newNrs_, newPresent_); }

bool TGroupRefMutation::revert() {
    setState(oldIds_, oldNrs_, oldPresent_);
    restoreState();
    return true;
}
