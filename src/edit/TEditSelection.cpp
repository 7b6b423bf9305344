/*
 * Keeps an ordered list of selected items, each either a plain chain of lines or a chain leading
 * to a nested group that is itself a selection. Editing calls note the old main line and total,
 * change the items, then post a content message and a second one carrying the reason. Counts and
 * the main item are worked out lazily: a change raises a dirty flag and the next question settles
 * them. Change and group messages drop or swap items whose lines leave. The session's own
 * selection adds a centre in session coordinates and reacts to mode and layer changes.
 */
#include "edit/TEditSelection.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "app/TAppNotification.h"
#include "edit/TChangeItems.h"
#include "edit/TEditManagerSession.h"
#include "edit/TGroupLayers.h"
#include "edit/TSelGroupSet.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"
#include "edit/TEditNotifications.h"

namespace {
// One counter serves every selection, so two selections do not share a stamp until the 32 bits
// wrap. It is raised before use, so the first stamp is 1.
uint32_t stampCounter = 0;
}

uint32_t nextSelectionStamp() { return ++stampCounter; }

// ---------------------------------------------------------------- items

TLDLineBase* TSelItem::line() const {
    // A plain item stands for the end of its chain. A group item stands for the main line of its
    // group, found through as many nested levels as there are; an empty group gives null.
    if (!nested)
        return last();
    TSelItem* main = nested->mainItem();
    return main ? main->line() : nullptr;
}

// A group counts with its whole content, so one item can add many lines to the total.
int TSelItem::lineCount() const { return nested ? nested->totalLines() : 1; }

// ---------------------------------------------------------------- the set

TEditSelection::TEditSelection(TEditManagerSession* session, const TString& name, int kind)
    : session_(session), kind_(kind), name_(name), stamp_(nextSelectionStamp()) {
    for (TNotifyKind k : {nkSelectionChanged, nkSelectionDissolved, nkSelectionMerged, nkChangeLinesAdded, nkChangeNeverPosted,
                  nkChangeLinesDeleted, nkChangeLinesReplaced})
        subscribe(k);
}

TEditSelection::~TEditSelection() = default;

// Gate for the session-level operations: without a session, or in any interaction mode but these
// two, they refuse and change nothing.
bool TEditSelection::editable() const {
    return session_ && (session_->intMode() == imNormal || session_->intMode() == imNested);
}

void TEditSelection::postContentChanged() {
    // Raised before posting, so that a listener that asks for counts or the main item during the
    // message gets fresh ones.
    dirty_ = true;
    if (TNotifyHub* hub = notifyHub()) {
        TSelectionNotification msg(nkSelectionChanged, TSelectionNotice{this, TString(), 1});
        hub->post(msg);
    }
}

// The item is handed over by reference and the caller's pointer is empty afterwards, whether the
// item was taken or dropped as a duplicate. A caller that needs the object later must keep its raw
// address first, as addItem does.
bool TEditSelection::appendItem(std::unique_ptr<TSelItem>& item, bool unique, bool notify) {
    if (!item)
        return false;
    if (unique)
        for (const auto& have : items_)
            if (have->sameAs(*item)) {
                item.reset();
                return false;
            }
    items_.push_back(std::move(item));
    dirty_ = true;
    if (notify)
        postContentChanged();
    return true;
}

bool TEditSelection::addLine(TLDLineBase* line, bool unique, bool notify) {
    if (!line)
        return false;
    // Only one-line chains count as duplicates here: the same line reached through a longer chain
    // is a different placement and may stand beside it.
    if (unique)
        for (const auto& have : items_)
            if (!have->nested && have->count() == 1 && have->last() == line)
                return false;
    auto item = std::make_unique<TSelItem>(line);
    return appendItem(item, false, notify);
}

bool TEditSelection::addChainCopy(const TLDRefChain& chain, bool unique, bool notify) {
    auto item = std::make_unique<TSelItem>();
    // Assigns only the chain part of the item; nested keeps the state it was constructed with.
    static_cast<TLDRefChain&>(*item) = chain;
    return appendItem(item, unique, notify);
}

bool TEditSelection::removeAt(int index, bool notify) {
    // Accepts the -1 of a failed search and answers false, which removeItem relies on.
    if (index < 0 || index >= count())
        return false;
    // The list owns the items, so the main pointer has to be let go before the erase destroys its
    // target.
    if (main_ == items_[size_t(index)].get())
        main_ = nullptr;
    items_.erase(items_.begin() + index);
    dirty_ = true;
    if (notify)
        postContentChanged();
    return true;
}

bool TEditSelection::removeLine(const TLDLineBase* line, bool notify) {
    bool removed = false;
    // Runs from the end, so that an erase does not shift the items still to be looked at. A match
    // anywhere in the chain is enough, because a chain with a lost step no longer leads to its
    // line.
    for (int i = count() - 1; i >= 0; --i) {
        const TSelItem& item = *items_[size_t(i)];
        if (std::find(item.lines.begin(), item.lines.end(), line) != item.lines.end()) {
            removeAt(i, false);
            removed = true;
        }
    }
    if (removed && notify)
        postContentChanged();
    return removed;
}

bool TEditSelection::removeLines(const std::vector<const TLDLineBase*>& lines, bool notify) {
    if (lines.empty() || items_.empty())
        return false;
    if (lines.size() == 1)
        return removeLine(lines.front(), notify);
    // A hash set and a single pass keep the removal of many lines from scanning and shifting the
    // list once per line.
    const std::unordered_set<const TLDLineBase*> gone(lines.begin(), lines.end());
    const size_t before = items_.size();
    items_.erase(std::remove_if(items_.begin(), items_.end(),
                                [&](const std::unique_ptr<TSelItem>& item) {
                                    for (const TLDLineBase* l : item->lines)
                                        if (gone.count(l)) {
                                            // Done while the item is still alive; once the list
                                            // has been compacted the pointer could no longer be
                                            // compared with it.
                                            if (main_ == item.get())
                                                main_ = nullptr;
                                            return true;
                                        }
                                    return false;
                                }),
                 items_.end());
    if (items_.size() == before)
        return false;
    dirty_ = true;
    if (notify)
        postContentChanged();
    return true;
}

bool TEditSelection::removeItems(bool notify) {
    if (items_.empty())
        return false;
    items_.clear();
    main_ = nullptr;
    dirty_ = true;
    if (notify)
        postContentChanged();
    return true;
}

bool TEditSelection::replaceLine(TLDLineBase* oldLine, TLDLineBase* newLine, bool notify) {
    // A swap across subfiles is refused, as the new line would not fit the chain position of the
    // old one. onNotify makes the same comparison and removes the item instead.
    if (!oldLine || !newLine || oldLine->getSubFile() != newLine->getSubFile())
        return false;
    bool changed = false;
    for (auto& item : items_)
        changed = item->replace(oldLine, newLine) || changed;
    if (changed) {
        dirty_ = true;
        if (notify)
            postContentChanged();
    }
    return changed;
}

void TEditSelection::recount() {
    if (!dirty_)
        return;
    // Cleared before the work, so that a call coming back here through an item's group returns at
    // once.
    dirty_ = false;
    // Compares addresses only, so a main pointer whose item has gone is never followed.
    auto owns = [&](const TSelItem* p) {
        return std::any_of(items_.begin(), items_.end(), [&](const auto& it) { return it.get() == p; });
    };
    if (main_ && !owns(main_))
        main_ = nullptr;
    // A movable main item stays. Otherwise the first movable item takes over; if there is none,
    // the present main item remains, or the first item steps in. With an unmovable line at 0, a
    // movable one at 1 and no main item, item 1 becomes main.
    bool keep = main_ && main_->line() && main_->line()->isMovable();
    if (!keep) {
        TSelItem* found = nullptr;
        for (const auto& item : items_) {
            TLDLineBase* l = item->line();
            if (l && l->isMovable()) {
                found = item.get();
                break;
            }
        }
        if (found)
            main_ = found;
        else if (!main_ && !items_.empty())
            main_ = items_[0].get();
    }
    // Two plain lines and a group of five give a plain count of 2, a group count of 1 and a total
    // of 7.
    plainCount_ = groupCount_ = totalLines_ = 0;
    for (const auto& item : items_) {
        if (item->nested)
            ++groupCount_;
        else
            ++plainCount_;
        totalLines_ += item->lineCount();
    }
}

int TEditSelection::plainCount() {
    recount();
    return plainCount_;
}

int TEditSelection::totalLines() {
    recount();
    return totalLines_;
}

// Asking may change the answer, since the recount can choose another main item. The pointer
// belongs to the list and is good only until that item is removed.
TSelItem* TEditSelection::mainItem() {
    recount();
    return main_;
}

bool TEditSelection::mainHasPlacement() {
    TSelItem* main = mainItem();
    TLDLineBase* line = main ? main->line() : nullptr;
    return line && line->hasPlacement();
}

bool TEditSelection::showProperties(TEditManagerSession* session, TSelItem& item) {
    if (!mainHasPlacement())
        return false;
    // The group's own dialog, registered by the dialogs that build it.
    TLDDocUi* ui = ldservices::ui();
    return ui && ui->runLineDialog("runGroupPropsDlg", item.line(), session, TString("Group properties"));
}

bool TEditSelection::getMainItemMatrix(TMatrix& out) {
    TSelItem* main = mainItem();
    if (!main)
        return false;
    if (!main->nested)
        return main->getMatrix(out);
    // The group's main item is placed within the group first and then carried out through the
    // chain that leads to the group. The recursion repeats this for each deeper level.
    TMatrix inner, chain;
    if (!main->nested->getMainItemMatrix(inner))
        return false;
    main->getMatrix(chain);
    out.mul(inner, chain);
    return true;
}

bool TEditSelection::getMainPosition(TPoint3& out) {
    TMatrix m;
    if (!getMainItemMatrix(m)) {
        // The output is written on failure too, so callers may use it without testing the answer.
        out = TPoint3{0, 0, 0};
        return false;
    }
    out = m.pos();
    return true;
}

bool TEditSelection::getRefCenter(TPoint3& out) {
    // True means a custom centre only. False may still come with a usable point, the main item's
    // position, so it must not be read as having no centre; getCenterPoint answers true in both
    // cases.
    if (hasCustomCenter_ && getCustomCenter(out))
        return true;
    // Subfiles carry no reference point of their own: their origin, placed by the main path.
    TMatrix m;
    out = getMainItemMatrix(m) ? m.pos() : TPoint3{0, 0, 0};
    return false;
}

void TEditSelection::selectFromList(const TEditSelection& source, bool all, int reason) {
    recount();
    // Read before the items are removed, since the main item dies with them.
    const TLDLineBase* oldMain = mainItem() ? mainItem()->line() : nullptr;
    // This selection is emptied before source is read, so source has to be a different one.
    removeItems(false);
    // Takes the contents of every group in source, or of its last item alone. With three items and
    // all false, i starts at 2 and the loop ends after one pass; an empty source starts at -1 and
    // is not entered. Plain items are passed over.
    for (int i = all ? 0 : source.count() - 1; i >= 0 && i < source.count(); ++i) {
        const TEditSelection* set = source.itemAt(i)->nested;
        if (!set)
            continue;
        for (int k = 0; k < set->count(); ++k) {
            auto copy = std::make_unique<TSelItem>(*set->itemAt(k));
            appendItem(copy, false, false);
        }
    }
    markDirty();
    afterChange(oldMain, reason, true);
}

int TEditSelection::indexOfLine(const TLDLineBase* line, bool descend) {
    // Direct items are searched before any group, so a line selected on its own wins over a group
    // that also holds it. With descend the index is that of the outer group item, however deep the
    // line lies.
    for (int i = 0; i < count(); ++i)
        if (!items_[size_t(i)]->nested && items_[size_t(i)]->last() == line)
            return i;
    if (descend && line)
        for (int i = 0; i < count(); ++i)
            if (items_[size_t(i)]->nested && items_[size_t(i)]->nested->holdsLine(line))
                return i;
    return -1;
}

bool TEditSelection::holdsLine(const TLDLineBase* line) const {
    return line && anyItemTest([&](const TSelItem& item) { return item.last() == line; });
}

int TEditSelection::indexOfTarget(const TLDLineBase* line) const {
    if (!line)
        return -1;
    // Compares what each item stands for, so a group is found through its main line only, not
    // through its other members.
    for (int i = 0; i < count(); ++i)
        if (items_[size_t(i)]->line() == line)
            return i;
    return -1;
}

int TEditSelection::indexOfEqual(const TSelItem& item) const {
    for (int i = 0; i < count(); ++i)
        if (items_[size_t(i)]->line() == item.line() && items_[size_t(i)]->sameAs(item))
            return i;
    return -1;
}

TLDSubFile* TEditSelection::getSubFile() const { return session_ ? session_->subFile() : nullptr; }

bool TEditSelection::usesAnyFile(const std::vector<TLDFile*>& files, bool includeGroups) const {
    auto listed = [&](const TEditSelection* set) {
        const TLDSubFile* s = set ? set->getSubFile() : nullptr;
        return s && std::find(files.begin(), files.end(), s->file()) != files.end();
    };
    if (listed(this))
        return true;
    // An item that refers to this very set is not entered, which keeps the recursion from calling
    // itself on the same object.
    if (includeGroups)
        for (const auto& item : items_)
            if (item->nested && item->nested != this && item->nested->usesAnyFile(files, true))
                return true;
    return false;
}

bool TEditSelection::anyItemTest(const std::function<bool(const TSelItem&)>& test) const {
    for (const auto& item : items_) {
        // The test sees plain items, at any depth, and not the group items that lead to them. The
        // exception is an item that refers to this set itself: it is tested like a plain one. The
        // search ends at the first hit.
        if (item->nested && item->nested != this) {
            if (item->nested->anyItemTest(test))
                return true;
        } else if (test(*item)) {
            return true;
        }
    }
    return false;
}

void TEditSelection::forEachLine(const std::function<void(TLDLineBase*)>& visit) {
    // Each set is walked once, even when several items lead to it or groups refer to each other in
    // a ring. A set's plain lines come before the contents of its groups, and the last group found
    // is opened first, so use collectLines where item order matters. A line held by two sets is
    // visited twice.
    std::vector<const TEditSelection*> visited;
    std::vector<TEditSelection*> pending{this};
    while (!pending.empty()) {
        TEditSelection* s = pending.back();
        pending.pop_back();
        if (std::find(visited.begin(), visited.end(), s) != visited.end())
            continue;
        visited.push_back(s);
        for (int i = 0; i < s->count(); ++i) {
            const TSelItem* item = s->itemAt(i);
            if (item->nested)
                pending.push_back(item->nested);
            else if (TLDLineBase* line = item->last())
                visit(line);
        }
    }
}

void TEditSelection::setMainByLine(const TLDRefChain& path) {
    if (!editable())
        return;
    // Settles a pending change first; otherwise the next recount could replace the choice made
    // below.
    recount();
    const int i = indexOfLine(path.last());
    if (i < 0) {
        // A line of a group: its group item becomes the main item, quietly.
        const int g = indexOfLine(path.last(), true);
        if (g >= 0)
            main_ = items_[size_t(g)].get();
        return;
    }
    if (items_[size_t(i)].get() == main_)
        return;
    const TLDLineBase* oldMain = main_ ? main_->line() : nullptr;
    // The choice holds until the next recount after a change, which moves on to the first movable
    // item if this line cannot be moved.
    main_ = items_[size_t(i)].get();
    afterChange(oldMain, srMainChanged, true);
}

// ---------------------------------------------------------------- centre

bool TEditSelection::getCustomCenter(TPoint3& out) {
    // The custom centre is kept in the main item's own coordinates, so it travels with that item.
    // With an unrotated main item at (10,0,0) and a stored (0,5,0) the answer is (10,5,0). Without
    // a custom centre it is the item's origin.
    TMatrix m;
    if (!getMainItemMatrix(m))
        return false;
    TPoint3 p = hasCustomCenter_ ? customCenter_ : TPoint3{0, 0, 0};
    p.transform(m);
    out = p;
    return true;
}

bool TEditSelection::setCustomCenter(const TPoint3& point) {
    TMatrix m;
    if (!getMainItemMatrix(m))
        return false;
    // The reverse of getCustomCenter: for an unrotated main item at (10,0,0) the point (10,5,0) is
    // stored as (0,5,0). This does not raise hasCustomCenter_; the caller does.
    m.invert();
    TPoint3 p = point;
    p.transform(m);
    customCenter_ = p;
    return true;
}

bool TEditSelection::getCenterMatrix(TMatrix& out) {
    TMatrix m;
    if (!getMainItemMatrix(m)) {
        out.setIdentity();
        return false;
    }
    // Only the position gives way to the custom centre; the orientation stays that of the main
    // item.
    if (hasCustomCenter_) {
        TPoint3 c;
        getCustomCenter(c);
        m.setPos(c);
    }
    out = m;
    return true;
}

void TEditSelection::initFrameMatrix() {
    // A snapshot: later moves do not reach the frame until this runs again. Without a main item
    // matrix the frame is the identity and still counts as set.
    getCenterMatrix(frame_);
    frameInverse_ = frame_;
    frameInverse_.invert();
    hasFrame_ = true;
}

bool TEditSelection::getFrameMatrix(TMatrix& out) const {
    if (!hasFrame_) {
        out.setIdentity();
        return false;
    }
    out = frame_;
    return true;
}

bool TEditSelection::getCenterPoint(TPoint3& out) {
    if (hasCustomCenter_ && getCustomCenter(out))
        return true;
    return getMainPosition(out);
}

bool TEditSelection::getCenter(TPoint3& out) {
    TMatrix m;
    const bool ok = getCenterMatrix(m);
    out = m.pos();
    return ok;
}

bool TEditSelection::getCenterFrame(TPoint3& pos, TMatrix& matrix) {
    const bool ok = getCenterMatrix(matrix);
    pos = matrix.pos();
    // The position is handed out separately, so what remains in the matrix is the orientation
    // alone.
    matrix.setPos(TPoint3(0, 0, 0));
    return ok;
}

void TEditSelection::updateCustomCenter(const TPoint3& point) {
    // A static centre is stored even where it coincides with the main item, since it is not meant
    // to follow it.
    if (!isCenterDynamic()) {
        hasCustomCenter_ = true;
        setCustomCenter(point);
        return;
    }
    TPoint3 computed;
    if (!getMainPosition(computed)) {
        hasCustomCenter_ = false;
        return;
    }
    // A point within 0.0001 of the main position on each axis counts as no custom centre. With the
    // main item at (10,0,0), (10.00005,0,0) clears the flag and the centre follows the item again,
    // while (10.001,0,0) is stored.
    const bool equal = std::fabs(computed.x - point.x) <= 0.0001 && std::fabs(computed.y - point.y) <= 0.0001 &&
                       std::fabs(computed.z - point.z) <= 0.0001;
    if (equal) {
        hasCustomCenter_ = false;
    } else {
        hasCustomCenter_ = true;
        setCustomCenter(point);
    }
}

void TEditSelection::dropCustomCenter() {
    hasCustomCenter_ = false;
    // Advances even if there was no custom centre, so a changed version does not prove that the
    // centre moved.
    ++centerVersion_;
}

// ---------------------------------------------------------------- session-level operations

int TEditSelection::reasonFor(int reason, int oldTotal, bool kept) const {
    // An explicit reason wins and 0 means work it out. Three lines kept give srAdded; with nothing
    // selected before, keep makes no difference and the answer is srReplaced.
    if (reason != 0)
        return reason;
    return oldTotal > 0 && kept ? srAdded : srReplaced;
}

bool TEditSelection::selectLine(TLDLineBase* line, bool keep, int reason) {
    if (!editable())
        return false;
    // Taken before the removal, which would lose both the old main line and the old total.
    const TBeforeChange before = countBeforeChange();
    if (!keep)
        removeItems(true);
    // Duplicates are not tested here, so with keep a line that is already selected is added a
    // second time.
    addLine(line, false, true);
    afterChange(before.mainLine, reasonFor(reason, before.total, keep), true);
    return true;
}

bool TEditSelection::selectLines(const std::vector<TLDLineBase*>& lines, bool keep, int reason) {
    if (!editable())
        return false;
    const TBeforeChange before = countBeforeChange();
    if (!keep)
        removeItems(true);
    bool added = false;
    // The duplicate test runs only when older items are kept; a fresh selection takes the list as
    // it comes, which avoids a scan for each line.
    for (TLDLineBase* line : lines)
        added = addLine(line, keep, false) || added;
    if (!added) {
        // Nothing came in, but the old items are already gone, so listeners still have to hear of
        // the change.
        if (!keep)
            afterChange(before.mainLine, srUnspecified, true);
        return false;
    }
    postContentChanged();
    afterChange(before.mainLine, reasonFor(reason, before.total, keep), true);
    return true;
}

bool TEditSelection::addLinePaths(const std::vector<TLDRefChain>& paths) {
    if (!editable() || paths.empty())
        return false;
    const TLDLineBase* oldMain = countBeforeChange().mainLine;
    // Plain one-line items by their line, so that thousands of paths stay linear.
    std::unordered_set<const TLDLineBase*> single;
    for (const auto& have : items_)
        if (!have->nested && have->count() == 1)
            single.insert(have->last());
    bool added = false;
    for (const TLDRefChain& path : paths) {
        if (!path.last())
            continue;
        std::unique_ptr<TSelItem> item = itemForPath(path);
        // Paths to several members of one group all turn into the same group item, and the unique
        // test lets only the first of them in.
        if (item->nested) {
            added = appendItem(item, true, false) || added;
        } else if (path.count() == 1) {
            // The insert succeeds once per line, which covers both the items present before and
            // repeats within paths, so addLine need not scan the list.
            if (single.insert(path.last()).second)
                added = addLine(path.last(), false, false) || added;
        } else {
            added = appendItem(item, true, false) || added;
        }
    }
    if (!added)
        return false;
    postContentChanged();
    afterChange(oldMain, srAdded, true);
    return true;
}

void TEditSelection::replaceFromSet(const std::vector<TLDRefChain>* paths) {
    // Takes the paths literally, without turning members into group items, without testing the
    // mode and without posting a message. A null list just empties the selection.
    items_.clear();
    main_ = nullptr;
    if (paths)
        for (const TLDRefChain& path : *paths)
            if (path.last()) {
                auto item = std::make_unique<TSelItem>();
                static_cast<TLDRefChain&>(*item) = path;
                items_.push_back(std::move(item));
            }
    dirty_ = true;
    stamp_ = nextSelectionStamp();
}

std::unique_ptr<TSelItem> TEditSelection::itemForPath(const TLDRefChain& path) const {
    auto item = std::make_unique<TSelItem>();
    TGroupManager* groups = groupManager();
    TSelGroupSet* group = groups && session_ ? groups->groupOf(session_, path.last()) : nullptr;
    const TLDSubFile* home = group ? group->getSubFile() : nullptr;
    int upTo = -1;
    // Looks for the first step of the path that lies in the group's subfile. For a path a, b, c
    // with b in that subfile, upTo becomes 1, and the item gets the chain a with the group behind
    // it. If a already lies there the chain stays empty.
    for (int i = 0; home && i < path.count() && upTo < 0; ++i)
        if (path.at(i) && path.at(i)->getSubFile() == home)
            upTo = i;
    // No group, or a group whose subfile the path does not cross: the path itself is the item.
    if (upTo < 0) {
        static_cast<TLDRefChain&>(*item) = path;
        return item;
    }
    for (int i = 0; i < upTo; ++i)
        item->add(path.at(i));
    item->nested = group;
    return item;
}

int TEditSelection::indexOfPathItem(const TLDRefChain& path, bool exact) const {
    if (!path.last())
        return -1;
    const std::unique_ptr<TSelItem> item = itemForPath(path);
    for (int i = 0; i < count(); ++i) {
        const TSelItem& have = *items_[size_t(i)];
        // Group items must match in full. A plain path matches by its last line alone unless exact
        // is asked for, so the same line reached by another route is also found.
        if ((item->nested || exact) ? have.sameAs(*item) : !have.nested && have.last() == path.last())
            return i;
    }
    return -1;
}

bool TEditSelection::addItem(const TLDRefChain* path, TEditSelection* set, bool keep, int reason, bool makeMain) {
    if (!editable() || (!set && (!path || !path->last())))
        return false;
    const TBeforeChange before = countBeforeChange();
    // Read after the count above, which may itself have chosen a main item.
    const bool hadMain = main_ != nullptr;
    std::unique_ptr<TSelItem> item;
    if (set) {
        item = std::make_unique<TSelItem>();
        if (path)
            item->copyUpTo(*path, set->getSubFile(), false);
        item->nested = set;
    } else {
        item = itemForPath(*path);
    }
    if (!keep)
        removeItems(false);
    // appendItem empties the pointer, so the address is kept for the main item below.
    TSelItem* raw = item.get();
    appendItem(item, false, false);
    if (makeMain) {
        recount();
        // The message below marks the set dirty again; the next recount keeps this item as main
        // unless its line is unmovable and a movable item exists.
        main_ = raw;
        if (hadMain && keep)
            reason = srMainChanged;
    }
    postContentChanged();
    afterChange(before.mainLine, reasonFor(reason, before.total, keep), true);
    return true;
}

bool TEditSelection::removeItem(const TLDRefChain& path, int reason) {
    if (!editable() || !path.last())
        return false;
    const TBeforeChange before = countBeforeChange();
    if (!removeAt(indexOfPathItem(path, false), true))
        return false;
    // The total counts lines, not items: removing a lone line gives srRemovedFew, while removing a
    // single group of five lines gives srRemoved although nothing is left.
    afterChange(before.mainLine, reason ? reason : (before.total < 2 ? srRemovedFew : srRemoved), true);
    return true;
}

bool TEditSelection::clear(int reason) {
    if (!editable())
        return false;
    const TLDLineBase* oldMain = countBeforeChange().mainLine;
    // An empty selection answers false and sends nothing, so repeated clearing stays silent.
    if (!removeItems(true))
        return false;
    afterChange(oldMain, reason, true);
    return true;
}

TEditSelection::TBeforeChange TEditSelection::countBeforeChange() {
    recount();
    return {main_ ? main_->line() : nullptr, totalLines_};
}

void TEditSelection::afterChange(const TLDLineBase* oldMainLine, int reason, bool renewStamp) {
    const bool staticCenter = !isCenterDynamic();
    // Decides whether a custom centre outlives the change. Reasons in the first list drop it in
    // any case, those in the second only if there was no main line before: reason 6 keeps the
    // centre when a main line existed. Reasons in neither list, such as 2 or 10, and those above
    // 24 leave it alone, as does a static centre.
    if (reason <= 24 && !staticCenter && hasCustomCenter_) {
        static constexpr int always[] = {0, 1, 4, 5, 8, 9, 19, 22, 23, 24};
        static constexpr int withoutMain[] = {6, 7, 11, 12, 13, 14, 15, 16, 17};
        const bool drop = std::find(std::begin(always), std::end(always), reason) != std::end(always) ||
                          (!oldMainLine && std::find(std::begin(withoutMain), std::end(withoutMain), reason) !=
                                               std::end(withoutMain));
        if (drop)
            dropCustomCenter();
    }
    // Renewed before the message goes out, so listeners already see the new stamp.
    if (renewStamp)
        stamp_ = nextSelectionStamp();
    if (TNotifyHub* hub = notifyHub()) {
        // The old main line is passed for comparison only: it may be gone.
        TSelectionChangeNotification msg(nkSelectionChangeReason, TSelectionChangeNotice{this, reason, const_cast<TLDLineBase*>(oldMainLine),
                                                                    session_});
        hub->post(msg);
    }
}

// ---------------------------------------------------------------- collection

void TEditSelection::collectPaths(std::vector<const TSelItem*>& out) {
    // Flattens groups in item order. Items from a group carry only their chain inside it, not the
    // chain that leads to the group. The pointers belong to the sets and end with the next removal
    // there.
    for (const auto& item : items_) {
        if (item->nested)
            item->nested->collectPaths(out);
        else
            out.push_back(item.get());
    }
}

TLDLineBase* TEditSelection::findItemThrough(const TLDSubFile* subFile) const {
    if (!subFile)
        return nullptr;
    // For a group item the search goes into the group; the chain leading to it is not examined.
    for (const auto& item : items_) {
        TLDLineBase* line = item->nested ? item->nested->findItemThrough(subFile) : item->findInSubFile(subFile);
        if (line)
            return line;
    }
    return nullptr;
}

void TEditSelection::collectLines(std::vector<TLDLineBase*>& out) {
    std::vector<const TSelItem*> paths;
    collectPaths(paths);
    for (const TSelItem* p : paths)
        if (TLDLineBase* l = p->last())
            out.push_back(l);
}

void TEditSelection::collectRefSubFiles(std::vector<TLDSubFile*>& out) {
    std::vector<TLDLineBase*> lines;
    collectLines(lines);
    std::unordered_set<const TLDSubFile*> seen;
    for (TLDLineBase* line : lines) {
        // Only a parsed line is asked for its subfile; the set below then keeps each subfile once,
        // in the order first met.
        TLDSubFile* ref = line->getTextState() == tsParsed ? line->getRefSubFile() : nullptr;
        if (ref && seen.insert(ref).second)
            out.push_back(ref);
    }
}

void TEditSelection::collectLinesReferencing(const std::vector<TLDSubFile*>& subFiles,
                                             std::vector<TLDLineBase*>& out) {
    std::vector<TLDLineBase*> lines;
    collectLines(lines);
    for (TLDLineBase* line : lines)
        if (std::find(subFiles.begin(), subFiles.end(), line->getRefSubFile()) != subFiles.end())
            out.push_back(line);
}

void TEditSelection::stampSelected() {
    std::vector<TLDLineBase*> lines;
    collectLines(lines);
    // Marks left by an earlier call differ from a renewed stamp, so lines that left the selection
    // need no reset. After each renewal the marking has to be done again.
    for (TLDLineBase* l : lines)
        l->selectStamp = int32_t(stamp_);
}

// ---------------------------------------------------------------- notifications

void TEditSelection::onNotify(TAppNotification* msg) {
    if (!active_)
        return;
    const int kind = msg->kind();
    // The sender is not compared: a change in a nested group alters the totals and perhaps the
    // main line here too.
    if (kind == nkSelectionChanged) {
        dirty_ = true;
        return;
    }
    if (kind == nkSelectionDissolved || kind == nkSelectionMerged) {
        auto* gone = notificationCast<TSelectionNotification>(msg);
        if (gone && gone->payload().selection && gone->payload().selection != this)
            dropGroupItemsOf(gone->payload().selection, gone->payload().change);
        return;
    }
    auto* change = notificationCast<TChangeNotification>(msg);
    if (!change)
        return;
    auto* group = dynamic_cast<TChangeList*>(change->payload().group);
    if (!group)
        return;
    // forward tells doing from undoing, so one message kind can mean lines coming or going.
    const bool applied = change->payload().forward;
    bool changed = false;
    // The cases in which lines leave. Undoing the addition of three lines arrives as
    // nkChangeLinesAdded with forward false, and all three are dropped; redoing it leaves the
    // selection as it is.
    if (((kind == nkChangeLinesAdded || kind == nkChangeNeverPosted) && !applied) || (kind == nkChangeLinesDeleted && applied)) {
        std::vector<const TLDLineBase*> targets;
        targets.reserve(size_t(group->count()));
        for (int i = 0; i < group->count(); ++i)
            if (TLDLineBase* target = group->itemAt(i)->getTarget())
                targets.push_back(target);
        changed = removeLines(targets, false);
    } else if (kind == nkChangeLinesReplaced) {
        for (int i = 0; i < group->count(); ++i) {
            TLDLineBase* gone = nullptr;
            TLDLineBase* came = nullptr;
            // The pair follows the direction, so undoing a replacement puts the old line back in
            // the same item. Swapping in place keeps the item's position and its role as main
            // item.
            if (!group->getSwapPair(applied, i, gone, came))
                continue;
            if (gone && came && gone->getSubFile() == came->getSubFile())
                changed = replaceLine(gone, came, false) || changed;
            else if (gone)
                changed = removeLine(gone, false) || changed;
        }
    }
    if (changed)
        postContentChanged();
}

void TEditSelection::dropGroupItemsOf(TEditSelection* sender, TChangeList*) {
    // The sender must still be alive at this point, since the count may walk into its items.
    const TBeforeChange before = countBeforeChange();
    bool removed = false;
    for (int i = count() - 1; i >= 0; --i)
        if (items_[size_t(i)]->nested == sender)
            removed = removeAt(i, false) || removed;
    if (!removed)
        return;
    postContentChanged();
    // Groups only report that their content changed; the reason message is left to the session's
    // selection.
    if (kind_ == skSession)
        afterChange(before.mainLine, before.total < 2 ? srRemovedFew : srRemoved, true);
}

// ---------------------------------------------------------------- the session's selection

TSessionSelection::TSessionSelection(TEditManagerSession* session) : TEditSelection(session, TString(), skSession) {
    for (TNotifyKind kind : {nkCurrentSession, nkSelectionLayerMask, nkIntMode})
        subscribe(kind);
}

bool TSessionSelection::getCustomCenter(TPoint3& out) {
    // Here a static or custom centre is held in session coordinates and answered as stored, so it
    // stays put when the main item moves. The main item is needed only to exist.
    if (staticCenter_ || hasCustomCenter_) {
        if (!mainItem())
            return false;
        out = customCenter_;
        return true;
    }
    return TEditSelection::getCustomCenter(out);
}

bool TSessionSelection::setCustomCenter(const TPoint3& point) {
    // The flags choose the coordinates: the point is stored as given only if one of them is
    // already set, otherwise it goes into the main item's space. A caller setting a custom centre
    // therefore raises the flag first.
    if (staticCenter_ || hasCustomCenter_) {
        if (!mainItem())
            return false;
        customCenter_ = point;
        return true;
    }
    return TEditSelection::setCustomCenter(point);
}

bool TSessionSelection::getCenterMatrix(TMatrix& out) {
    if (staticCenter_ || hasCustomCenter_) {
        TMatrix m;
        if (!getMainItemMatrix(m)) {
            out.setIdentity();
            return false;
        }
        // Orientation from the main item, position from the stored centre, with no transformation
        // in between.
        m.setPos(customCenter_);
        out = m;
        return true;
    }
    return TEditSelection::getCenterMatrix(out);
}

void TSessionSelection::onNotify(TAppNotification* msg) {
    const int kind = msg->kind();
    // Comes before the base class's active test, so the stamp is renewed even while this selection
    // is inactive.
    if (kind == nkSelectionChanged || kind == nkCurrentSession || kind == nkChangeLinesReplaced)
        stamp_ = nextSelectionStamp();
    if (kind == nkCurrentSession)
        return;
    if (kind == nkIntMode) {
        // Another interaction mode starts from an empty selection.
        auto* mode = notificationCast<TSessionNotification>(msg);
        // Modes beyond imAnimation leave the selection untouched, and clear itself does nothing
        // unless the new mode is editable.
        if (mode && session_ && mode->payload().session == session_ && session_->intMode() <= imAnimation)
            clear(srRemovedFew);
        return;
    }
    if (kind == nkSelectionLayerMask) {
        // A group that left the active grouping layer no longer acts as a group here.
        auto* layers = notificationCast<TSelectionNotification>(msg);
        if (layers && session_ && editable())
            dropGroupOutsideLayer(layers->payload().selection, uint32_t(layers->payload().code));
        return;
    }
    TEditSelection::onNotify(msg);
}

void TSessionSelection::dropGroupOutsideLayer(TEditSelection* group, uint32_t mask) {
    const int layer = session_->activeGroupLayer();
    // Layers 1 to 32 map to bits 0 to 31, and the range test also keeps the shift valid. On layer
    // 3 the tested bit is 4: a mask of 5 keeps the group, a mask of 3 drops it. With a layer
    // outside the range the group is dropped whatever its mask.
    if (!group || (layer >= 1 && layer <= 32 && (mask & (1u << (layer - 1))) != 0))
        return;
    const TBeforeChange before = countBeforeChange();
    bool removed = false;
    for (int i = count() - 1; i >= 0; --i)
        if (itemAt(i)->nested == group)
            removed = removeAt(i, true) || removed;
    if (removed)
        afterChange(before.mainLine, before.total < 2 ? srRemovedFew : srRemoved, true);
}

void transformLineSet(const TEditSelection& set, const TMatrix& m,
                      const std::function<void(const TSelItem& entry, const TMatrix& absolute)>& place) {
    for (int i = 0; i < set.count(); ++i) {
        const TSelItem* entry = set.itemAt(i);
        TMatrix a;
        // An entry without a matrix is skipped, and for a group that skips its whole content.
        if (!entry->getMatrix(a))
            continue;
        if (entry->nested && entry->nested != &set) {
            TMatrix inverse = a;
            inverse.invert();
            TMatrix conjugated;
            // Restates m in the group's own space as a, then m, then the inverse of a, so that the
            // content ends up where m would have carried it outside. If a scales by 2 and m moves
            // by 10 along x, the content moves by 5 inside. The chain's matrix must be invertible.
            conjugated.mul(a, m);
            // The result is also the first operand, so mul has to cope with writing over its own
            // input.
            conjugated.mul(conjugated, inverse);
            transformLineSet(*entry->nested, conjugated, place);
        } else {
            TMatrix absolute;
            absolute.mul(a, m);
            // The matrix is the entry's complete new one, not a step to add, and is expressed in
            // the space of the set that directly holds the entry.
            place(*entry, absolute);
        }
    }
}
