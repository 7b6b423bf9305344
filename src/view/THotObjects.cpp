/*
 * Turns whatever lies under the pointer in an editing view into an object that answers for it:
 * model lines, generator marks, manipulator handles and overlay labels. The factory picks the
 * class from the hit's kind, and retarget() moves an existing object to another hit instead of
 * building a new one. A move to a new target resets the press state and records a change, which
 * changed() hands out once and refresh() turns into redraws. Mouse events go to handleMouse(),
 * where lines run a small press, move and release state machine, while handles and labels pass the
 * decision to their target and carry out the answer.
 */
#include "view/THotObjects.h"

#include <cstdlib>

#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "edit/TGroupLayers.h"
#include "edit/TSelGroupSet.h"
#include "foundation/TMatrix.h"
#include "foundation/TString.h"
#include "gui/TMenuBarManager.h"
#include "ldraw/library/TLDrawColor.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDRefChain.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TGuiMouseEvent.h"
#include "view/TEditorView.h"
#include "view/TInfoLabels.h"
#include "view/TLinePathChain.h"
#include "view/TManipulatorBase.h"
#include "view/TMetaHotObjects.h"

namespace {

// Compares by content. Two null paths are equal, while a null and a non-null path differ even when
// the latter is empty.
bool samePath(const THotPath* a, const THotPath* b) {
    if (!a || !b)
        return a == b;
    return *a == *b;
}

}  // namespace

// ---------------------------------------------------------------- TLineHotObj

TLineHotObj::TLineHotObj(TEditManagerSession* session, TEditorView* view, std::unique_ptr<THotPath> path,
                         int subId)
    : THotIntObj(session), path_(std::move(path)), subId_(subId) {
    view_ = view;
    // path_ is non-null from here on, and retarget() keeps it so, because the other methods
    // dereference it unchecked. A missing path is stored as an empty one.
    if (!path_)
        path_ = std::make_unique<THotPath>();
}

// A null session means "keep the current one" in the comparison. Since path_ is non-null, a null
// path does not match it and is handled as a new target.
void TLineHotObj::retarget(const THotTarget& target, std::unique_ptr<THotPath> path, TEditManagerSession* session,
                           TEditorView* view) {
    TEditManagerSession* nextSession = session ? session : session_;
    if (target.subId == subId_.id() && nextSession == session_ && view == view_ &&
        samePath(path.get(), path_.get()))
        return;  // the same hit: the new path is dropped
    // Marks a change even when the id is equal, as when the pointer goes from one line with sub-id
    // 0 to another with sub-id 0.
    subId_.retarget(target.subId);
    bind(session, view);
    // A pending press belongs to the old line. Kept, it would let a release over the new line
    // clear the selection, or a move start a drag.
    clickState_ = csIdle;
    path_ = path ? std::move(path) : std::make_unique<THotPath>();
}

bool TLineHotObj::changed() { return subId_.takeChange(); }

namespace {
// A line is lit in every editing window that shows its session: all of them redraw.
void redrawAllViews(TEditorView* view) {
    // The manager's refresh covers the other windows. The object's own view is asked as well, so
    // it redraws even when there is no manager.
    if (TEditManager* manager = editManager())
        manager->refreshViews();
    if (view)
        view->requestRedraw();
}
}  // namespace

// Entering and leaving need the same redraw, so leaving is ignored.
void TLineHotObj::refresh(bool hotTracking, bool leaving) {
    (void)leaving;
    if (hotTracking)
        redrawAllViews(view_);
}

// Without a session, a selection or a path the line counts as not selected. handleMouse() relies
// on this to choose between selecting on the press and deciding on the release.
bool TLineHotObj::isSelected() const {
    TEditSelection* sel = session_ ? session_->selection() : nullptr;
    if (!sel || path_->empty())
        return false;
    return sel->indexOfPathItem(linePathChain(*path_), true) >= 0;
}

// The press records a state that the later move and release act on. csIdle means that neither does
// anything, csJustSelected allows a drag, and csWasSelected allows a drag or, failing that, a
// deselection on release. Without a line or a selection the event is left unhandled.
void TLineHotObj::handleMouse(TGuiMouseEvent& e) {
    TLDLineBase* line = targetLine();
    TEditSelection* sel = session_ ? session_->selection() : nullptr;
    if (!line || !sel)
        return;
    switch (e.kind) {
        case mouseLeftDown: {
            pressX_ = e.topX;
            pressY_ = e.topY;
            // Shift alone is tested before the selection state, so it hands over the working part
            // whether or not the line is selected, and leaves the selection as it is.
            if (e.shiftDown && !e.ctrlDown && !e.altDown) {
                if (TEditManager* manager = editManager())
                    manager->setWorkPartLine(line, true);
                clickState_ = csIdle;
            } else if (!isSelected()) {
                // After a plain press the line can be dragged at once, and the release leaves it
                // selected. A Ctrl press goes idle, otherwise the release with Ctrl still down
                // might take the line out again.
                clickState_ = e.ctrlDown ? csIdle : csJustSelected;
                // A grouped line selects its group.
                const TLDRefChain chain = linePathChain(*path_);
                sel->addItem(&chain, nullptr, e.ctrlDown, e.ctrlDown ? srAdded : srReplaced, false);
            } else if (e.ctrlDown && e.shiftDown) {
                // Reached only for a line already selected. Idle keeps the release, with Ctrl
                // still held, from removing the line that has just become the main one.
                clickState_ = csIdle;
                sel->setMainByLine(linePathChain(*path_));
            } else {
                // Nothing changes yet: the press may begin a drag of the whole selection, so
                // removing or clearing waits until the release shows that it did not.
                clickState_ = csWasSelected;
            }
            e.handled = true;
            break;
        }
        case mouseLeftUp:
            // Still csWasSelected here means no drag began. Ctrl is read at the release, not at
            // the press: with it only this line leaves the selection, without it the whole
            // selection is cleared.
            if (clickState_ == csWasSelected) {
                if (e.ctrlDown)
                    sel->removeItem(linePathChain(*path_), srRemoved);
                else
                    sel->clear(srRemovedFew);
                e.handled = true;
            }
            clickState_ = csIdle;
            break;
        case mouseMove:
            // Both non-idle states may drag, so a line can be selected and moved in one gesture.
            if (view_ && clickState_ > csIdle) {
                // Each axis is checked by itself and must exceed the slop: after a press at x =
                // 100, moves to 97 through 103 do not start a drag, while 96 or 104 does.
                if (std::abs(e.topX - pressX_) > kDragSlop || std::abs(e.topY - pressY_) > kDragSlop) {
                    // Goes idle before the drag starts, so further moves do not start a second one
                    // and the final release does not clear the selection being dragged.
                    clickState_ = csIdle;
                    e.handled = view_->startDragOp();
                } else {
                    e.handled = true;
                }
            }
            break;
        case mouseLeftDClick:
            // session_ is non-null here, because sel was obtained from it. With a tool active the
            // double click opens nothing, and a line that references no subfile is ignored.
            if (session_->toolMode() == tmNone) {
                TLDSubFile* sub = line->getRefSubFile();
                if (TEditManager* manager = editManager(); manager && sub)
                    manager->activateSessionOf(sub, sub->isEditable());
            }
            // The release that ends a double click must not be taken for a click on a selected
            // line.
            clickState_ = csIdle;
            break;
        default: break;
    }
}

// The hint is emptied first because describeLine() may append to what it is given. Its result is
// ignored, as the group and part forms both serve as a hint.
void TLineHotObj::getHintText(TGuiMouseEvent& e) {
    e.cursor = 6;
    e.hint = TString();
    describeLine(e.hint, true);
}

void TLineHotObj::appendColorInfo(const TLDLineBase& line, TString& text) {
    if (TLDrawColor* color = line.getColor()) {
        TString info;
        color->getInfoText(info);
        if (!text.isEmpty())
            text += " in ";
        text += info;
    }
}

// Works on a copy of the position, so the caller's matrix stays as it was. With relative set,
// session_ must be non-null; describeLine() checks that before calling.
void TLineHotObj::appendPosition(const TMatrix& m, TString& text, bool relative) const {
    TPoint3 pos = m.pos();
    if (relative)
        session_->editFrame().pointToLocal(pos);
    if (!text.isEmpty())
        text += " at ";
    text += pos.toText();
}

// False has two meanings: no line or session, with text untouched, or the group form, with text
// filled in. In the part form a line without a subfile leaves the caller's text in place and the
// colour and position are appended to it, so callers should pass an empty string.
bool TLineHotObj::describeLine(TString& text, bool relative) {
    TLDLineBase* line = targetLine();
    if (!line || !session_)
        return false;
    // A part of a group on the active layer stands for its group.
    TGroupManager* groups = session_->activeGroupLayer() > 0 ? groupManager() : nullptr;
    // The group manager is asked only when a group layer above 0 is active. Otherwise the hovered
    // line is described by itself.
    if (TSelGroupSet* group = groups ? groups->groupOf(session_, line) : nullptr) {
        text = TString("Group \"");
        text += group->name();
        text += "\"";
        TMatrix m;
        // A group that yields no matrix for its main item is described by its name alone.
        if (group->getMainItemMatrix(m)) {
            const TLDSubFile* home = group->getSubFile();
            const TLDSubFile* first = path_->empty() || !path_->front() ? nullptr : path_->front()->getSubFile();
            if (home && home != first) {
                TString caption;
                home->getStatusCaption(session_->subFile(), caption);
                text += " (";
                text += caption;
                text += ")";
                // The group's matrix is in its own subfile: placed as the hovered instance is.
                linePathChain(*path_).applyUpTo(m, home, false);
            }
            appendPosition(m, text, relative);
        }
        return false;
    }
    TMatrix m;
    // Fetched relative to the session's subfile. If the path gives no matrix, the text ends after
    // the colour, without a position.
    const bool hasMatrix = linePathChain(*path_).getMatrix(m, session_->subFile());
    if (TLDSubFile* sub = line->getRefSubFile())
        sub->getStatusCaption(session_->subFile(), text);
    appendColorInfo(*line, text);
    if (hasMatrix)
        appendPosition(m, text, relative);
    return true;
}

// ---------------------------------------------------------------- TOwnerMarkHotObj

TOwnerMarkHotObj::TOwnerMarkHotObj(int kind, TEditManagerSession* session, TEditorView* view,
                                   const THotTarget& target)
    : THotIntObj(session), kind_(kind), owner_(target.owner), subId_(target.subId) {
    view_ = view;
}

// The path is ignored because these marks are identified by owner and sub-id. Two owners can share
// a sub-id, so both are compared. The kind stays as constructed.
void TOwnerMarkHotObj::retarget(const THotTarget& target, std::unique_ptr<THotPath> path,
                                TEditManagerSession* session, TEditorView* view) {
    (void)path;
    if (target.subId == subId_.id() && target.owner == owner_ && view == view_)
        return;
    owner_ = target.owner;
    subId_.retarget(target.subId);
    bind(session, view);
}

bool TOwnerMarkHotObj::changed() { return subId_.takeChange(); }

void TOwnerMarkHotObj::refresh(bool hotTracking, bool leaving) {
    (void)leaving;
    if (hotTracking)
        redrawAllViews(view_);
}

void TOwnerMarkHotObj::getHintText(TGuiMouseEvent& e) {
    e.hint = kind_ == hkPathDeadSpace ? TString("Path death space (tweaking of skin/length parameters might resolve this)")
                                      : TString("Spring place holder");
}

// ---------------------------------------------------------------- TManipHotObj

namespace {
// Gives null for a null owner or one of another type. handleMouse() then finds no target and
// returns.
TManipulatorBase* manipulatorOf(THotOwner* owner) {
    auto* m = dynamic_cast<TEditorView::ManipOwner*>(owner);
    return m ? m->manipulator : nullptr;
}
}  // namespace

TManipHotObj::TManipHotObj(int kind, TEditManagerSession* session, TEditorView* view, const THotTarget& target)
    : THotIntObj(session), owner_(target.owner), handle_(manipulatorOf(target.owner), kind, target.subId) {
    view_ = view;
}

// Has no early return for an equal target: every call goes on to the handle, which does its own
// change tracking behind changed().
void TManipHotObj::retarget(const THotTarget& target, std::unique_ptr<THotPath> path, TEditManagerSession* session,
                            TEditorView* view) {
    (void)path;
    owner_ = target.owner;
    handle_.retarget(manipulatorOf(target.owner), target.subId);
    bind(session, view);
}

void TManipHotObj::refresh(bool hotTracking, bool leaving) {
    (void)leaving;
    if (hotTracking && view_)
        view_->requestRedraw();
}

// The handle interprets the event and returns a set of requests, carried out here in order because
// they need the view and the session. Several may be set for one event.
void TManipHotObj::handleMouse(TGuiMouseEvent& e) {
    TManipulatorBase* manipulator = handle_.target();
    if (!manipulator || !view_)
        return;
    const TManipHandle::Result r = handle_.handleMouse(e);
    // handled takes the view's answer, so a refused drag leaves the event unhandled.
    if (r.startDrag)
        e.handled = view_->beginManipDrag(*manipulator, handle_.id(), r.press.toolMode, e);
    if (r.capture && session_)
        session_->setCurrentHotObject(this);
    // Retires the current object only if it is still this one. A release must not drop another
    // object that has become current since the capture.
    if (r.release && session_ && session_->currentHotObject() == this)
        session_->retireCurrentHotObject();
    if (r.runDialog) {
        TEditorView::runKbEditDialog(view_, int(r.dialogMode));
        e.handled = true;
    }
    if (r.redraw || r.capture || r.release)
        view_->requestRedraw();
}

void TManipHotObj::getHintText(TGuiMouseEvent& e) {
    e.hint = TString();
    handle_.getHintText(e);
}

TGuiContextMenu* TManipHotObj::getContextMenu() {
    TMenuBarManager* menus = menuBarManager();
    return menus ? menus->popupMenu(pkManipHandles) : nullptr;
}

// ---------------------------------------------------------------- TBarItemHotObj

TBarItemHotObj::TBarItemHotObj(TEditManagerSession* session, TEditorView* view, const THotTarget& target)
    : THotIntObj(session), item_(dynamic_cast<TButtonBarItem*>(target.owner)) {
    view_ = view;
}

// The item pointer alone decides whether the target is new. An owner that is not a bar item is
// stored as null, which the methods below answer with id 0, pointer image 0 and no menu.
void TBarItemHotObj::retarget(const THotTarget& target, std::unique_ptr<THotPath> path,
                              TEditManagerSession* session, TEditorView* view) {
    (void)path;
    TButtonBarItem* item = dynamic_cast<TButtonBarItem*>(target.owner);
    if (item == item_)
        return;
    item_ = item;
    bind(session, view);
    changed_ = true;
}

bool TBarItemHotObj::changed() {
    const bool was = changed_;
    changed_ = false;
    return was;
}

void TBarItemHotObj::refresh(bool hotTracking, bool leaving) {
    (void)leaving;
    if (hotTracking && view_)
        view_->requestRedraw();
}

THotOwner* TBarItemHotObj::targetOwner() const { return item_; }

int TBarItemHotObj::subId() const { return item_ ? item_->getId() : 0; }

int TBarItemHotObj::pointerImage() const { return item_ && item_->canClick() ? 6 : 0; }

void TBarItemHotObj::handleMouse(TGuiMouseEvent& e) {
    // The checks run left to right, so click() is called only on an item that can be clicked, and
    // the event counts as handled only if click() returns true.
    if (e.kind == mouseLeftDown && item_ && item_->canClick() && item_->click())
        e.handled = true;
}

// Without an item the event is left as it came. With an item that has no hint, the hint is emptied
// so that an earlier text does not remain.
void TBarItemHotObj::getHintText(TGuiMouseEvent& e) {
    if (!item_)
        return;
    e.hint = TString();
    if (item_->hasHint())
        item_->getHint(e.hint);
    if (item_->canClick())
        e.cursor = 6;
}

TGuiContextMenu* TBarItemHotObj::getContextMenu() { return item_ ? item_->contextMenu() : nullptr; }

// ---------------------------------------------------------------- factory

std::unique_ptr<THotIntObj> TViewHotObjFactory::create(int kind, TEditManagerSession* session,
                                                       const THotTarget& target, TEditorView* view,
                                                       std::unique_ptr<THotPath>& path) {
    // Also guards the index into makers_, which has hkLast + 1 entries.
    if (kind < 0 || kind > hkLast)
        return nullptr;
    // A registered maker takes precedence over the built-in cases, and its result is returned even
    // when it is null.
    if (makers_[kind])
        return makers_[kind](session, target, view, path);
    // path is passed by reference and moved from only by the kinds that keep a path. For handles,
    // labels and owner marks the caller still holds it afterwards.
    switch (kind) {
        case hkRefLine: return std::make_unique<TRefLineHotObj>(session, view, std::move(path), target.subId);
        case hkSnapMeta: return std::make_unique<TSnapMetaHotObj>(session, view, std::move(path), target.subId);
        case hkPinHandle:
        case hkRectHandle:
            return target.owner ? std::make_unique<TManipHotObj>(kind, session, view, target) : nullptr;
        case hkOverlayItem:
            // The owner's type is checked before building, so an owner that is not a bar item
            // yields no object rather than one with a null item.
            return dynamic_cast<TButtonBarItem*>(target.owner) ? std::make_unique<TBarItemHotObj>(session, view, target)
                                                               : nullptr;
        case hkPathDeadSpace:
        case hkSpringHolder: return std::make_unique<TOwnerMarkHotObj>(kind, session, view, target);
        case hkMarker: return std::make_unique<TMarkerHotObj>(session, view, std::move(path), target.subId);
        default:
            if (TFlexMetaHotObj::handles(kind))
                return std::make_unique<TFlexMetaHotObj>(kind, session, view, std::move(path), target.subId);
            return nullptr;
    }
}

// Kinds out of range are ignored. Setting an empty maker brings back the built-in case for that
// kind, since create() tests the maker first.
void TViewHotObjFactory::setMaker(int kind, Maker maker) {
    if (kind >= 0 && kind <= hkLast)
        makers_[kind] = std::move(maker);
}

// If another factory has been set in the meantime, the next call puts this one back and registers
// the path point maker again.
TViewHotObjFactory& TViewHotObjFactory::installed() {
    static TViewHotObjFactory factory;
    if (hotObjFactory() != &factory) {
        setHotObjFactory(&factory);
        factory.setMaker(hkPathPoint, [](TEditManagerSession* session, const THotTarget& target, TEditorView* view,
                                         std::unique_ptr<THotPath>& path) -> std::unique_ptr<THotIntObj> {
            return std::make_unique<TPathPointHotObj>(session, view, std::move(path), target.subId);
        });
    }
    return factory;
}
