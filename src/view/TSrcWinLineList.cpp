/*
 * Connects the generic row view to one edit session. Clicks, drags and drops on rows are turned
 * into selection changes, insertions and step changes in the session, and the session's
 * notifications come back through onNotify, which marks rows or selection dirty, redraws and
 * scrolls. Lines are passed around as paths from the top-level line down, because the same line
 * can show up under several references and rows can be rebuilt at any change. Two remembered paths
 * link the steps: anchorPath_ is the start of a Shift range, and pendingPath_ is the place to
 * scroll to when the next selection notice arrives. Selected lines are recognised by a stamp,
 * which refreshStamps must bring up to date before lineSelected is asked.
 */
#include "view/TSrcWinLineList.h"

#include <algorithm>

#include "app/TAppNotification.h"
#include "app/TDragOp.h"
#include "app/TEnvironmentManager.h"
#include "edit/TEditClipboard.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "edit/THiddenLines.h"
#include "edit/THotIntObj.h"
#include "edit/TInsertTarget.h"
#include "gui/TGuiDrawHelpers.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TGuiMouseEvent.h"
#include "view/TLinePathChain.h"
#include "view/TSelectionDragOp.h"
#include "edit/TEditNotifications.h"

// Each kind that onNotify handles by number has to be subscribed here, or its branch there is
// never reached.
TSrcWinLineList::TSrcWinLineList(TSrcWinOwner* owner_, TEditManagerSession* session)
    : TSrcWinLineView(owner_), session_(session) {
    for (TNotifyKind kind : {nkSessionClosed, nkSessionIdle, nkToolMode, nkHotObject, nkCurrentSession, nkCurStep,
                     nkSelectionChangeReason, nkHiddenLines, nkSubFileRefresh, nkFileRenamed, nkSubFileFlags})
        subscribe(kind);
    subscribeGroup(19);
}

TSrcWinLineList::~TSrcWinLineList() = default;

// Null without a session, which showStep and scrollToShadow check for.
TLDSubFile* TSrcWinLineList::rootSubFile() { return session_ ? session_->subFile() : nullptr; }

bool TSrcWinLineList::hasInsertZones() { return session_ && isInsertionToolMode(session_->toolMode()); }

// Tells where an insertion at height y within the row would go: -1 before the line, 1 after it, 0
// into it. False means the row takes no insertion.
bool TSrcWinLineList::insertSide(TLDLineTree* node, int y, int& side) {
    if (!session_ || !node)
        return false;
    const double h = double(rowHeight);
    if (session_->intMode() != imNested) {
        // Outside nested mode insertions go to the session's own subfile, so lines inside an
        // expanded reference are refused.
        if (node->depth != 1)
            return false;
        side = y < h * 0.5 ? -1 : 1;
        return true;
    }
    TLDSubFile* ref = nullptr;
    // Only a reference to an editable subfile that isn't a part can receive lines itself.
    const bool takesLines = node->line && node->line->getEditableRef(ref) && ref->isEditable() && !ref->isPartType();
    if (takesLines)
        side = y < h * 0.33 ? -1 : (y > h * 0.66 ? 1 : 0);
    else
        side = y < h * 0.5 ? -1 : 1;
    return true;
}

// The gate for selecting by click: selectionClick tests the clicked row and each row of a range
// with it, so hidden lines within a range are skipped.
bool TSrcWinLineList::canTarget(TLDLineTree* node) {
    if (!session_ || !node || !node->line)
        return false;
    // Lines in use that are not hidden.
    if (node->line->getTextState() != tsParsed || node->isShownHidden(visibilityStamp(), session_->subFile()))
        return false;
    // In normal mode just the subfile's own lines can be chosen, in nested mode lines at any
    // depth, and in other modes none.
    switch (session_->intMode()) {
    case imNormal:
        return node->depth == 1;
    case imNested:
        return true;
    default:
        return false;
    }
}

TGuiSubMenu* TSrcWinLineList::getContextMenu(int row) {
    if (!session_ || row < 0 || !owner)
        return nullptr;
    return owner->editContextMenu(isRowSelected(row));
}

// Writes the selection's current stamp into the selected lines, unless that was already done for
// this stamp and the selection isn't dirty. Cheap to call repeatedly, so callers do so before each
// query.
void TSrcWinLineList::refreshStamps() {
    if (!session_)
        return;
    TEditSelection* sel = session_->selection();
    if (int32_t(sel->stamp()) != stampedFor_ || sel->isDirty()) {
        // Recounting comes first so that the stamping works on current items. The stamp is read
        // again afterwards, since it is the value after both calls that the lines are compared
        // with.
        sel->recount();
        sel->stampSelected();
        stampedFor_ = int32_t(sel->stamp());
    }
}

// Valid only after refreshStamps. A line still carrying an earlier stamp simply doesn't match and
// counts as unselected.
bool TSrcWinLineList::lineSelected(const TLDLineBase* line) const {
    return session_ && line && line->selectStamp == int32_t(session_->selection()->stamp());
}

bool TSrcWinLineList::isRowSelected(int row) {
    const TLDLineTree* node = getRow(row);
    if (!node || !session_)
        return false;
    refreshStamps();
    return lineSelected(node->line);
}

int TSrcWinLineList::visibilityStamp() {
    if (!session_)
        return -2;
    // The hide list must be brought up to date before the counter is read, or rows would be
    // checked against an old visibility state.
    if (THideList* hidden = session_->hideList())
        hidden->updateVisibility();
    return visibilityCounter();
}

bool TSrcWinLineList::isEditable() {
    if (!session_)
        return false;
    const TToolMode mode = session_->toolMode();
    return mode == tmNone || isInsertionToolMode(mode);
}

// Finds the row showing exactly this path among span rows from start, or -1. A span of 0 means up
// to the last row; with 12 rows, start 5 and span 10 the search covers rows 5 to 11.
int TSrcWinLineList::indexOfPath(const TLinePath& path, int start, int span) {
    if (path.empty() || start < 0 || span < 0)
        return -1;
    const int count = rowCount();
    const int end = span == 0 ? count : std::min(count, start + span);
    TLinePath nodePath;
    for (int i = start; i < end; ++i) {
        TLDLineTree* node = getRow(i);
        // Comparing the last line first avoids building a path for most rows. The full comparison
        // is still needed, as a subfile referenced twice shows the same line under two parents.
        if (!node || node->line != path.back())
            continue;
        nodePath.clear();
        node->getPath(nodePath, false);
        if (nodePath == path)
            return i;
    }
    return -1;
}

// ---- clicks

bool TSrcWinLineList::selectionClick(int row, TGuiMouseEvent& e) {
    // Ctrl adds or removes, Shift makes a range or moves the main item, and a plain click replaces
    // the selection or drops an already selected line. False means the row can't be targeted and
    // nothing was changed.
    TLDLineTree* node = getRow(row);
    if (!node || !canTarget(node))
        return false;
    TSrcWinRebuildHold hold(*this);
    refreshStamps();
    TEditSelection* sel = session_->selection();
    const bool add = e.ctrlDown;
    const bool range = e.shiftDown;
    const bool selected = lineSelected(node->line);
    TLinePath path;
    // Copied before the selection changes; the code after that works with the path and no longer
    // with the node.
    node->getPath(path, false);

    // The anchor is looked up again at each click because its row may have moved. It is -1 when
    // there is none or it isn't visible, and Shift then falls through to the single-row cases.
    const int anchorRow = anchorPath_ ? findVisibleRow(*anchorPath_) : -1;
    const bool anchorSelected = anchorRow >= 0 && isRowSelected(anchorRow);
    // Example: anchor on row 4, click on row 9. Shift alone replaces the selection with rows 4 to
    // 9, provided the anchor is selected and row 9 isn't. Ctrl and Shift add those rows, or remove
    // them when the anchor is unselected, so the range takes on the anchor's state.
    if (range && anchorRow >= 0 && (add || (!selected && anchorSelected))) {
        std::vector<TLinePath> paths;
        for (int r = std::min(anchorRow, row); r <= std::max(anchorRow, row); ++r) {
            TLDLineTree* n = getRow(r);
            if (n && canTarget(n)) {
                paths.emplace_back();
                n->getPath(paths.back(), false);
            }
        }
        if (!anchorSelected && add)
            removePaths(paths);
        else
            addPaths(paths, add, false);
    } else if (!selected) {
        addPaths({path}, add, range);
    } else if (range) {
        // Shift on a selected line, where no range applies, keeps the selection and just makes
        // this line the main one.
        sel->setMainByLine(linePathChain(path));
    } else {
        sel->removeItem(linePathChain(path), 0);
    }
    // followSelection prefers this path to the main item, so the view follows the clicked row.
    // onNotify clears it once the selection notice is handled.
    pendingPath_ = path;
    anchorPath_ = std::make_unique<TLinePath>(path);
    return true;
}

// Needs a session. With keep false the old items go first, so an empty path list then clears the
// selection.
void TSrcWinLineList::addPaths(const std::vector<TLinePath>& paths, bool keep, bool makeMain) {
    TEditSelection* sel = session_->selection();
    sel->recount();
    TSelItem* main = sel->mainItem();
    // Taken before items are removed, because afterChange needs to know which line was the main
    // one.
    const TLDLineBase* oldMain = main ? main->line() : nullptr;
    if (!keep)
        sel->removeItems(false);
    // A grouped line stands for its group.
    for (size_t i = 0; i < paths.size(); ++i) {
        std::unique_ptr<TSelItem> item = sel->itemForPath(linePathChain(paths[i]));
        // The last argument is true for the final path alone, marking the end of the batch.
        sel->appendItem(item, true, i + 1 == paths.size());
    }
    if (makeMain && !paths.empty()) {
        sel->recount();
        sel->setMainByLine(linePathChain(paths.back()));
    }
    sel->afterChange(oldMain, keep ? srAdded : srReplaced, true);
}

void TSrcWinLineList::removePaths(const std::vector<TLinePath>& paths) {
    TEditSelection* sel = session_->selection();
    sel->recount();
    TSelItem* main = sel->mainItem();
    const TLDLineBase* oldMain = main ? main->line() : nullptr;
    bool removed = false;
    // The call stands left of || on purpose: with the operands swapped, the first success would
    // short-circuit the removal of all later paths.
    for (const TLinePath& p : paths)
        if (!p.empty())
            removed = sel->removeAt(sel->indexOfPathItem(linePathChain(p), false), true) || removed;
    // Without an actual removal no change is announced.
    if (removed)
        sel->afterChange(oldMain, srRemoved, true);
}

// Turns the owner's hot zone into an insertion target. Zones count from 1, three to a row: before,
// into, after. Zone 8 gives row 7 / 3 = 2 and side 7 % 3 - 1 = 0, so into row 2. With 5 rows, zone
// 16 and up lie past the end; 0 or less is no zone.
bool TSrcWinLineList::targetFromHotZone(TInsertTarget& target) {
    const int zone = owner ? owner->hotZone() : 0;
    if (zone <= 0)
        return false;
    const int count = rowCount();
    // Past the last row: after the subfile's last line shown.
    const bool pastEnd = zone >= 3 * count + 1;
    // Past the end the root's last child is used, not the last row, which may be a line nested in
    // an expanded reference.
    TLDLineTree* node = nullptr;
    if (!pastEnd)
        node = getRow((zone - 1) / 3);
    else if (rows.root && !rows.root->children.empty())
        node = rows.root->children.back();
    if (!node || !node->line)
        return false;
    auto path = std::make_unique<std::vector<TLDLineBase*>>();
    node->getPath(*path, false);
    target.setFromPath(std::move(path), pastEnd ? 1 : (zone - 1) % 3 - 1);
    return true;
}

// The argument is used as a row number when no tool is active. The picking tools ignore it and
// take their place from the owner's hot zone.
bool TSrcWinLineList::clickRow(int zone, TGuiMouseEvent& e) {
    if (!session_)
        return false;
    const TToolMode mode = session_->toolMode();
    if (mode == tmNone)
        return selectionClick(zone, e);
    if (mode != tmInsertWorkPart && mode != tmPickDuplicatePoint && mode != tmPickPastePoint)
        return false;
    TInsertTarget target;
    // A click outside any insertion zone ends the tool instead of leaving it waiting.
    if (!targetFromHotZone(target)) {
        session_->cancelToolMode();
    } else if (mode == tmInsertWorkPart) {
        session_->insertWorkPartAt(target);
    } else if (mode == tmPickDuplicatePoint) {
        session_->duplicateSelectionAt(target);
    } else {
        TPasteTarget paste;
        if (editclip::pasteTargetOf(target, paste))
            session_->paste(false, &paste);
        else
            session_->cancelToolMode();
    }
    // The tool may have ended or the rows changed, so the zone under the mouse is worked out anew.
    if (owner)
        owner->refreshHotZone();
    return true;
}

// The tool mode decides what is inserted, and the drag kind may only veto it: a selection drag
// can't drop a working part, nor the reverse. dragNone, passed for a plain button release, fits
// both.
bool TSrcWinLineList::dropAtHotZone(int dragKind) {
    if (!session_)
        return false;
    const TToolMode mode = session_->toolMode();
    TInsertTarget target;
    bool done = false;
    if (mode == tmDropWorkPart && dragKind != dragSelection && targetFromHotZone(target))
        done = session_->insertWorkPartAt(target);
    else if (mode == tmPlaceSelection && dragKind != dragWorkPart && targetFromHotZone(target))
        done = session_->placePasteBuffer(false, &target);
    if (owner)
        owner->refreshHotZone();
    return done;
}

void TSrcWinLineList::releaseRow(TGuiMouseEvent& e, bool& handled) {
    if (e.kind != mouseLeftUp && e.kind != mouseRightUp)
        return;
    // The drop is attempted even if the event was already handled, and an earlier true is kept
    // when it fails.
    if (session_ && (session_->toolMode() == tmDropWorkPart || session_->toolMode() == tmPlaceSelection))
        handled = dropAtHotZone(dragNone) || handled;
}

// Requires an idle tool, permission to edit and a non-empty selection. True means the placing mode
// was entered, even if no drag operation could be started for lack of an environment or a widget.
bool TSrcWinLineList::startRowDrag(int direction) {
    (void)direction;
    if (!session_ || session_->toolMode() != tmNone || !session_->checkEditAllowed(false, true, true))
        return false;
    TEditSelection* sel = session_->selection();
    sel->recount();
    if (sel->totalLines() == 0)
        return false;
    // The start of the drag is recorded before the mode switches to placing.
    session_->takeDragStart();
    session_->enterToolMode(tmPlaceSelection);
    TEnvironmentManager* env = environmentManager();
    if (env && owner && owner->widget())
        env->beginDragOp(std::make_unique<TSelectionDragOp>(owner->widget(), session_));
    return true;
}

TLDLineTree* TSrcWinLineList::idleLineRow(int row) {
    if (!session_ || session_->toolMode() != tmNone)
        return nullptr;
    TLDLineTree* node = getRow(row);
    return node && node->line ? node : nullptr;
}

// Opens what the line stands for: a reference activates the session of its subfile, and a step
// line makes its step the current one. Other lines do nothing but still count as handled.
bool TSrcWinLineList::openRow(int row, TGuiMouseEvent& e) {
    (void)e;
    TLDLineTree* node = idleLineRow(row);
    if (!node)
        return false;
    TLDSubFile* ref = nullptr;
    if (node->line->getEditableRef(ref)) {
        if (TEditManager* manager = editManager())
            manager->activateSessionOf(ref, true);
        return true;
    }
    // Outside nested mode, a step line inside an expanded reference is ignored, since its number
    // isn't one of this session's steps.
    if (node->line->getMetaID() == metaStep && (session_->intMode() == imNested || node->depth == 1))
        session_->setCurStep(node->step, true);
    return true;
}

bool TSrcWinLineList::rowProperties(int row, TGuiMouseEvent& e) {
    (void)row;
    (void)e;
    // The session's properties command: the hot object's, else the main item's or the header's.
    if (!session_ || session_->toolMode() != tmNone)
        return false;
    return session_->editProperties();
}

// Ctrl is reserved for changing the selection, and only a row already selected can start a drag.
bool TSrcWinLineList::canDragRow(int row, TGuiMouseEvent& e) {
    if (e.ctrlDown)
        return false;
    return isRowSelected(row);
}

void TSrcWinLineList::dropOnView() {
    if (!session_)
        return;
    // A drag coming in: the working part is inserted here, the selection keeps its place.
    const int drag = owner ? owner->dragKind() : 0;
    if (drag == dragSelection) {
        session_->onDragTarget(owner ? owner->widget() : nullptr);
        return;
    }
    // Entering the drop mode has to precede the insertion mode test below: if editing is refused,
    // the mode remains idle and the method stops there.
    if (drag == dragWorkPart && session_->toolMode() == tmNone && session_->checkEditAllowed(false, false, true))
        session_->enterToolMode(tmDropWorkPart);
    // The selection centre goes to the insertion placement while a tool picks a place here.
    if ((drag != 0 && drag != dragWorkPart) || !isInsertionToolMode(session_->toolMode()))
        return;
    if (drag == dragWorkPart)
        refresh();
    TMatrix placement;
    session_->getInsertPlacement(placement);
    session_->setSelCenter(&placement, nullptr, nullptr, false);
}

// Ends just the mode that dropOnView starts. A tool chosen by command stays active when the drag
// leaves.
void TSrcWinLineList::cancelTool() {
    if (session_ && session_->toolMode() == tmDropWorkPart) {
        session_->cancelToolMode();
        refresh();
    }
}

void TSrcWinLineList::selectHotRow(int row) {
    if (!session_ || session_->toolMode() != tmNone)
        return;
    TLDLineTree* node = getRow(row);
    // A line can become hot if it has a hot kind of its own, or if it is a top-level line outside
    // nested mode. Other rows, and no row at all, clear the hot object.
    if (node && node->line &&
        (hotKindOfLine(node->line) != hkNone1 || (node->depth == 1 && session_->intMode() != imNested))) {
        THotPath path;
        node->getPath(path, false);
        session_->setHotFromPath(path);
        return;
    }
    session_->setActiveHotObject(nullptr);
}

// ---- drawing

bool TSrcWinLineList::drawStepBand(TDrawList& list, const TRect& textRect) {
    if (!session_ || !owner || !owner->showsCurrentStep())
        return false;
    // A current step of 0 or less is taken as the last step. A model with a single step gets no
    // band, as it would cover everything.
    int cur = session_->getCurStep();
    if (cur <= 0)
        cur = session_->getStepCount();
    if (cur <= 0 || session_->getStepCount() <= 1)
        return false;
    ensureRows();
    const int first = firstVisibleRow();
    const int n = visibleRowCount();
    int lo = -1;
    int hi = -1;
    for (int i = 0; i < n; ++i) {
        // Relies on step numbers not decreasing down the rows, hence the early break. With visible
        // steps 1, 1, 2, 2, 3 and current step 2, lo is 2 and hi is 3, giving a band two rows high
        // that starts two rows down.
        const int step = rows.items[size_t(first + i)]->step;
        if (step > cur)
            break;
        if (step == cur) {
            if (lo < 0)
                lo = i;
            hi = i;
        }
    }
    if (lo < 0)
        return false;
    list.addRect(TRect(textRect.x, textRect.y + lo * rowHeight, textRect.w, (hi - lo + 1) * rowHeight),
                 guiDrawColor("sourceWin_curStepBG"));
    return true;
}

// Returns whether there is a selection to show, but adds quads only while selectionDirty is set;
// otherwise the answer alone is given.
bool TSrcWinLineList::drawSelection(TDrawList& list, const TRect& textRect, int indentStep) {
    if (!session_)
        return false;
    refreshStamps();
    TEditSelection* sel = session_->selection();
    const bool any = sel->totalLines() > 0;
    if (!selectionDirty)
        return any;
    if (!any) {
        selectionDirty = false;
        return false;
    }
    ensureRows();
    // With no visible row the dirty flag stays set, so the quads are still added at a later draw.
    if (visibleRowCount() == 0)
        return false;
    return addSelectionQuads(list, textRect, indentStep, guiDrawColor("sourceWin_itemSel", true));
}

// ---- notifications

void TSrcWinLineList::followSelection(int reason) {
    if (!owner || owner->isInputWindow())
        return;
    const int mode = owner->followMode();
    if (mode == 0 || reason == srRemoved || reason == srRemovedFew)
        return;
    // Mode 1 follows just the reasons that bring in a new selection. Adding a line to an existing
    // one (srAdded) scrolls in mode 2 alone.
    if (mode == 1 && reason != srReplaced && reason != srDuplicate && reason != srPaste && reason != srInsertWorkPart)
        return;
    TLinePath path = pendingPath_;
    if (path.empty()) {
        TEditSelection* sel = session_->selection();
        TSelItem* main = sel->totalLines() > 0 ? sel->mainItem() : nullptr;
        if (main)
            for (int i = 0; i < main->count(); ++i)
                path.push_back(main->at(i));
    }
    if (path.empty())
        return;
    TLDLineTree* node = findRowForPath(path);
    // A line just inserted may not have a row yet, so the rows are rebuilt once and the search
    // repeated before giving up.
    if (!node) {
        rebuildRows();
        node = findRowForPath(path);
    }
    if (node)
        scrollToRows(node);
}

// Content changes come first, then the kinds that need no session data, and last those that are
// checked against this list's own session.
void TSrcWinLineList::onNotify(TAppNotification* msg) {
    const int kind = msg->kind();
    if (auto* change = notificationCast<TChangeNotification>(msg)) {
        if (session_ && change->getSession() == session_) {
            rowsDirty = true;
            refresh();
        }
        return;
    }
    switch (kind) {
    case nkSubFileFlags:
        // The visibility bits changed without a new hide revision: cached answers go too.
        if (!rowsDirty)
            for (TLDLineTree* node : rows.items) {
                node->textWidth = -1;
                node->hiddenKey = -2;
            }
        refresh();
        return;
    case nkHiddenLines:
        refresh();
        return;
    case nkFileRenamed:
    case nkSubFileRefresh:
    case nkCurrentSession:
    case nkSessionClosed:
        rowsDirty = true;
        refresh();
        return;
    case nkSessionIdle:
        rowsDirty = true;
        refresh();
        // The counter is raised at each idle notice, whatever the setting says. The scroll can
        // thus happen at the first one alone, and switching the option on later doesn't make the
        // view jump.
        if (shadowScrollDone_++ == 0 && owner && owner->scrollsToShadow())
            scrollToShadow();
        return;
    default:
        break;
    }
    if (!session_)
        return;
    if (auto* sc = notificationCast<TSelectionChangeNotification>(msg)) {
        if (kind != nkSelectionChangeReason || sc->getSession() != session_)
            return;
        TEditSelection* sel = session_->selection();
        sel->recount();
        TSelItem* main = sel->mainItem();
        TLinePath mainPath;
        if (main)
            for (int i = 0; i < main->count(); ++i)
                mainPath.push_back(main->at(i));
        // The Shift anchor follows the main item, so a range can start from a line selected
        // elsewhere. If that line has no visible row, the anchor is dropped.
        if (!mainPath.empty() && findVisibleRow(mainPath) >= 0)
            anchorPath_ = std::make_unique<TLinePath>(mainPath);
        else
            anchorPath_.reset();
        const int reason = sc->payload().reason;
        // Hiding leaves the selection itself as it was, so a redraw is enough and the view isn't
        // scrolled.
        if (reason == srHidden || reason == srUnhidden) {
            refresh();
            return;
        }
        selectionDirty = true;
        refresh();
        // Must run before pendingPath_ is cleared, because that path is its first choice of
        // target.
        followSelection(reason);
        pendingPath_.clear();
        return;
    }
    auto* sn = notificationCast<TSessionNotification>(msg);
    if (!sn || sn->payload().session != session_)
        return;
    const TSessionNotice& p = sn->payload();
    if (kind == nkCurStep) {
        stepRowsVisible(p.values[0], p.values[1]);
        if (owner && owner->followsSteps() && p.flag)
            showStep(p.values[0]);
    } else if (kind == nkToolMode) {
        const int oldMode = p.values[0];
        const int newMode = p.values[1];
        // Compares by enum order, so the placing and picking modes must stay contiguous. Their
        // start rebuilds the rows at once, whereas leaving a placing mode just marks them dirty.
        if (newMode >= tmPlaceDuplicates && newMode <= tmPickPastePoint) {
            rebuildRows();
        } else {
            if (oldMode == tmPlaceDuplicates || oldMode == tmPlacePasted) {
                rowsDirty = true;
                refresh();
            }
            // Restores the selection centre after an insertion tool. The focus test keeps this to
            // the active window when several source windows show the same session.
            if ((oldMode == tmDropWorkPart || oldMode == tmInsertWorkPart) && owner && owner->hasEditFocus()) {
                TMatrix placement;
                session_->getInsertPlacement(placement);
                session_->setSelCenter(&placement, nullptr, nullptr, false);
            }
        }
        if (owner)
            owner->refreshHotZone();
    } else if (kind == nkHotObject) {
        if (!owner || !(owner->syncsHotLines() || owner->followMode() != 0))
            return;
        // The path is kept even if hot lines aren't synced, as following the selection uses it
        // too. Without a hot object it stays empty, and the hot row is set to -1.
        pendingPath_.clear();
        THotIntObj* hot = session_->activeHotObject();
        if (const THotPath* path = hot ? hot->targetPath() : nullptr)
            pendingPath_ = *path;
        if (owner->syncsHotLines())
            owner->setHotRow(pendingPath_.empty() ? -1 : findVisibleRow(pendingPath_));
    }
}

// Scrolls so that the step's first row, and its last if it has two or more lines, come into view.
void TSrcWinLineList::showStep(int step) {
    TLDSubFile* sub = rootSubFile();
    if (!sub)
        return;
    int start = 0;
    int count = 0;
    bool open = false;
    sub->getStepRange(step, start, count, &open);
    ensureRows();
    auto rowOfIndex = [&](int index) -> TLDLineTree* {
        // A line may have no row of its own, so the search walks back to the nearest earlier line
        // that has one. For start 10 and count 4 the last row is sought from index 13 downwards.
        for (int i = index; i >= 0; --i)
            if (TLDLineTree* n = childFor(rows.root.get(), sub->lineAt(i)))
                return n;
        return nullptr;
    };
    // An empty step at the end starts beyond the last line; the last row stands in for it.
    TLDLineTree* first = start >= sub->lineCount() ? getRow(rowCount() - 1) : rowOfIndex(start);
    TLDLineTree* last = count >= 2 ? rowOfIndex(start + count - 1) : nullptr;
    if (first)
        scrollToRows(first, last);
}

void TSrcWinLineList::scrollToShadow() {
    TLDSubFile* sub = rootSubFile();
    if (!sub || sub->countShadowLines() == 0)
        return;
    TLDLineBase* line = sub->getShadowLine(0);
    // The shadow line must belong to this very subfile, because it is looked up among the root's
    // direct children.
    if (!line || line->getSubFile() != sub)
        return;
    ensureRows();
    const int row = rowIndexOf(childFor(rows.root.get(), line));
    if (row >= 0)
        scrollToRow(row);
}
