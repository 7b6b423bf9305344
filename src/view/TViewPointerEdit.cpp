// Pointer and keyboard editing of an editing view: the dispatch of pointer events by kind,
// drag state and tool mode, the hot object under the pointer, box selection, the selection's
// drag preview, key moves and key rotations by the grid stepping.
#include <algorithm>
#include <cmath>
#include <memory>

#include "app/TEnvironmentManager.h"
#include "app/TGuiWidget.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "edit/TEditSettings.h"
#include "edit/TGridAlign.h"
#include "foundation/TLogManager.h"
#include "foundation/TPluckerRay.h"
#include "ldraw/model/TGeneratorBase.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TGuiInputEvent.h"
#include "render/TGuiMouseEvent.h"
#include "render/THitTester.h"
#include "render/TRenderLists.h"
#include "view/TBoxSelectTool.h"
#include "view/TEditingCompass.h"
#include "view/TManipulatorDrag.h"
#include "view/TEditorView.h"
#include "view/THotObjects.h"
#include "view/TSelectionDragOp.h"
#include "view/TViewInfoLabels.h"

namespace {

// Returns a reference, so callers can write to a component picked at run time, as in comp(shift,
// n) = 0. An axis other than 0 or 1 selects z.
double& comp(TPoint3& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

TPoint3 unit(int axis) { return TPoint3(axis == 0 ? 1 : 0, axis == 1 ? 1 : 0, axis == 2 ? 1 : 0); }

}  // namespace

// ---------------------------------------------------------------- drag operation

void TSelectionDragOp::onCancel(TGuiWidget* underMouse) {
    (void)underMouse;
    // The mode is tested first, so a cancel does not end some other tool mode that the session has
    // entered since the drag began.
    if (session_ && session_->toolMode() == tmPlaceSelection)
        session_->enterToolMode(tmNone);
}

void TSelectionDragOp::onDrop(TGuiWidget* underMouse) {
    (void)underMouse;
    // startDragOp entered tmPlaceSelection for this drag. If that mode is over by the time of the
    // drop, nothing is moved or placed.
    if (!session_ || session_->toolMode() != tmPlaceSelection)
        return;
    // The drag's target (the editing view or line list it last entered) decides: a view moves
    // the selection by the preview; a line list has placed it already.
    if (target() && target()->getWindowType() == gwtEditWindow)
        session_->transformSelection(session_->centreMatrix(), true);
    else
        session_->placePasteBuffer(false, nullptr);
}

// ---------------------------------------------------------------- pointer dispatch

void TEditorView::onPointerEvent(TGuiMouseEvent& e) {
    // While the lines load, the event is dropped before any pointer state is stored and before
    // e.handled is touched. Without a current subfile the event goes on.
    TLDSubFile* sub = getCurSubFile();
    if (sub && sub->loadState() <= lsLoading)
        return;  // the lines are still arriving
    // The view answers each event afresh (a record may be handed in again).
    e.handled = false;
    // The local y counts from the bottom edge: in a viewport 600 high, a topY of 10 gives a localY
    // of 590.
    if (e.rectHeight == 0) {  // a record not localised by the window manager
        e.localX = e.topX;
        e.localY = camera().viewportHeight() - e.topY;
    }
    mouseX_ = e.topX;
    mouseY_ = e.topY;
    pointerInside_ = true;
    camera().setPointer(e.topX, e.topY);
    if (e.kind == mouseLeftDown || e.kind == mouseRightDown || e.kind == mouseMiddleDown)
        camera().clearSpeedTest();
    canvasX_ = e.x;
    canvasY_ = e.y;
    bool redrawNeeded = false;
    // The compass comes first (it also drops its hot state while another tool runs).
    compassTakes(e, redrawNeeded);
    // Read after the compass had its turn, so a mode change made there counts. dispatchPointer
    // reads the tool mode again, because the hot object's handler runs in between and may enter
    // another one.
    const TToolMode tool = session_ ? session_->toolMode() : tmNone;
    const TIntMode mode = session_ ? session_->intMode() : imNormal;
    // A press where no move was seen (the pointer arrived while a message box was up, or with
    // the press itself): what lies under it becomes hot first, as a move there would have made it.
    if (session_ && !e.handled && dragState_ == dsNone && tool == tmNone &&
        (e.kind == mouseLeftDown || e.kind == mouseRightDown) &&
        (!(session_->currentHotObject() || session_->activeHotObject()) ||
         (hoverX_ >= 0 && (hoverX_ != mouseX_ || hoverY_ != mouseY_))))
        onHover(e);
    // Hot objects get events only while no drag and no tool runs. A running drag therefore keeps
    // its moves and its release, even when the pointer crosses another object.
    if (session_ && !e.handled && dragState_ == dsNone && tool == tmNone) {
        THotIntObj* hot = session_->currentHotObject() ? session_->currentHotObject() : session_->activeHotObject();
        // Overlay labels take their clicks in every mode that shows them.
        const bool takes = mode == imNormal || mode == imNested || (hot && hot->kind() == hkOverlayItem && mode != imAnimation);
        if (hot && takes) {
            hot->handleMouse(e);
            // The object may have gone (a drag that ended, a selection change that dropped it).
            THotIntObj* still =
                session_->currentHotObject() ? session_->currentHotObject() : session_->activeHotObject();
            if (e.handled && still)
                still->getHintText(e);
        }
    }
    if (!e.handled)
        redrawNeeded = dispatchPointer(e);
    if (session_) {
        // Taken after the dispatch, so the text shows the centre as this event left it, whether or
        // not the event was handled.
        const TPoint3& point = session_->publishedCentre();
        e.gridPosText = point.toText();
        // The pointer the session asks for: the hot object's, or the selection's.
        if (e.cursor == 0)
            e.cursor = session_->getPointerImage();
    }
    if (redrawNeeded)
        redraw();
}

// Starts an orbit or a pan at the given point, which may be an earlier press rather than the
// event's own position. The camera picks the kind of drag from Shift and Ctrl, and dragState_ is
// derived from its choice so that the two agree. Following the model stops, since the user now
// steers the view.
void TEditorView::beginViewDrag(TGuiMouseEvent& e, int fromX, int fromY) {
    TViewCamera& cam = camera();
    orbitStart_ = cam.viewOrientation();
    cam.beginViewDrag(fromX, fromY, e.shiftDown, e.ctrlDown);
    dragState_ = cam.viewDrag() == TViewCamera::Drag::pan ? dsPan : dsOrbit;
    followModel_ = false;
}

// Handles what the compass and the hot object left over, as a state machine over dragState_ and
// the tool mode. A right press only records dsRightPressed; the next move decides between box
// selection and a view drag, and a release at the same spot opens the context menu. The result
// says whether to redraw, while e.handled separately says whether the event was used.
bool TEditorView::dispatchPointer(TGuiMouseEvent& e) {
    TViewCamera& cam = camera();
    const int x = e.topX, y = e.topY;
    const TToolMode tool = session_ ? session_->toolMode() : tmNone;
    bool redrawNeeded = false;
    switch (e.kind) {
        case mouseLeftDown:
            dragState_ = dsNone;
            // Without a tool the left button drags the view. In the insert, duplicate and paste
            // modes it is the click that puts the parts down, using the session's centre matrix.
            if (tool == tmNone) {
                beginViewDrag(e, x, y);
                e.handled = true;
            } else if (tool == tmInsertWorkPart) {
                previewWorkPart();  // the placement under the pointer, also without a move
                session_->insertWorkPart(&session_->centreMatrix(), nullptr);
                e.handled = true;
            } else if (tool == tmPlaceDuplicates) {
                session_->finishDuplicatePlacement(false, false, &session_->centreMatrix());
                e.handled = redrawNeeded = true;
            } else if (tool == tmPlacePasted) {
                // The pasted lines take the previewed (possibly snapped) placement.
                session_->finishDuplicatePlacement(false, true, &session_->centreMatrix());
                e.handled = redrawNeeded = true;
            }
            break;
        case mouseLeftUp:
            if (dragState_ == dsOrbit || dragState_ == dsPan) {
                finishViewDrag(x, y);
                e.handled = redrawNeeded = true;
            }
            dragState_ = dsNone;
            if (manipDrag_ && (tool == tmMoveDrag || tool == tmCentreDrag || tool == tmRotateDrag)) {
                // The drag object leaves the member before finish() runs, so code reached from
                // there finds no handle drag in progress. The local pointer keeps it alive to the
                // end of this block.
                std::unique_ptr<TManipulatorDrag> drag = std::move(manipDrag_);
                // A drag that changed nothing has to leave its tool mode here, but only if
                // finish() did not already switch to another one.
                const bool committed = drag->finish();
                if (!committed && session_->toolMode() == tool)
                    session_->enterToolMode(tmNone);
                logMessage(defaultLog(), logLevelProgress, "Handle drag in tool mode %d: %s (%s view).", tool,
                           committed ? "committed" : "nothing changed",
                           camera().perspective() ? "perspective" : "orthographic");
                // Switched off after a commit as well as after a drag without effect. Otherwise
                // the preview matrix would stay in force when the drag is over.
                previewSelMove(false, TMatrix());
                e.handled = redrawNeeded = true;
            } else if (tool == tmMoveDrag || tool == tmRotateDrag) {
                // Reached when no handle drag object exists: the release commits the session's
                // centre matrix. The second argument is true for a move and false for a rotation,
                // as in rotateSelectionBySteps.
                session_->transformSelection(session_->centreMatrix(), tool == tmMoveDrag);
                e.handled = redrawNeeded = true;
            } else if (tool == tmCentreDrag) {
                session_->commitPublishedCentre();
                e.handled = redrawNeeded = true;
            }
            break;
        case mouseRightDown:
            // The press point is kept because a box or view drag starts from there, not from the
            // first move that follows. A right press during another drag is ignored.
            if (dragState_ == dsNone) {
                dragState_ = dsRightPressed;
                pressX_ = x;
                pressY_ = y;
                e.handled = true;
            }
            break;
        case mouseRightUp:
            if (dragState_ == dsBoxSelect) {
                // Counted before finish() changes the selection, so that the log gets the
                // difference: 5 lines before and 12 after are logged as 7 added.
                const size_t before = session_ ? size_t(session_->selection()->count()) : 0;
                if (boxTool_ && boxTool_->finish())
                    logMessage(defaultLog(), logLevelProgress, "Box selection: %d lines added.",
                               int(size_t(session_->selection()->count()) - before));
                boxTool_.reset();
                dragState_ = dsNone;
                e.handled = redrawNeeded = true;
            } else if (dragState_ == dsRightPressed && (x != pressX_ || y != pressY_)) {
                // A busy frame merged every move into the release: the drag happened all the same.
                beginViewDrag(e, pressX_, pressY_);
                finishViewDrag(x, y);
                e.handled = redrawNeeded = true;
            } else if (dragState_ == dsRightPressed) {
                // A click without movement: the window's context menu at the pointer.
                dragState_ = dsNone;
                // The state is already back to dsNone here, so events that reach the view while
                // the menu is open do not find a pending right press.
                openContextMenu();
                e.handled = true;
            } else if (dragState_ != dsNone) {
                finishViewDrag(x, y);
                e.handled = redrawNeeded = true;
            }
            break;
        case mouseMove:
            if (dragState_ == dsNone) {
                if (tool == tmNone)
                    onHover(e);
                else if (tool == tmDropWorkPart || tool == tmInsertWorkPart)
                    redrawNeeded = updateToolPreview();
                else if (manipDrag_ && (tool == tmMoveDrag || tool == tmCentreDrag || tool == tmRotateDrag)) {
                    // The preview is renewed only when the handle reports a change. A centre drag
                    // moves no lines, so it redraws without giving the selection a preview matrix.
                    if (manipDrag_->update(e)) {
                        if (tool != tmCentreDrag)
                            previewSelMove(true, manipDrag_->transform());
                        redrawNeeded = true;
                    }
                    e.handled = true;
                } else if (tool == tmPlaceSelection || tool == tmMoveDrag || tool == tmPlaceDuplicates || tool == tmPlacePasted) {
                    redrawNeeded = updateToolPreview();
                    if (tool == tmPlaceSelection)
                        e.handled = true;
                }
            } else if (dragState_ == dsRightPressed) {
                // Ctrl alone draws a box. Ctrl with Shift goes on to beginViewDrag, where the
                // camera evaluates both keys.
                if (e.ctrlDown && !e.shiftDown) {
                    dragState_ = dsBoxSelect;
                    boxTool_ = std::make_unique<TBoxSelectTool>(*this);
                    boxTool_->begin(pressX_, pressY_);
                    redrawNeeded = boxTool_->move(x, y);
                } else {
                    // The position of this move is not lost: dragState_ is now dsOrbit or dsPan,
                    // so the block after this chain passes x and y to the camera.
                    beginViewDrag(e, pressX_, pressY_);
                }
            } else if (dragState_ == dsBoxSelect) {
                redrawNeeded = boxTool_ && boxTool_->move(x, y);
                e.handled = true;
            }
            // Deliberately no else branch, because the state may have changed just above in this
            // same event.
            if (dragState_ == dsOrbit || dragState_ == dsPan) {
                if (cam.viewDrag() == TViewCamera::Drag::none) {
                    dragState_ = dsNone;  // the camera ended it (projection switched)
                } else {
                    cam.dragTo(x, y);
                    redrawNeeded = true;
                    e.handled = true;
                }
            }
            break;
        case mouseWheel:
            // While a box is being drawn the wheel belongs to the box tool, so the view does not
            // zoom in the middle of a selection.
            if (dragState_ == dsBoxSelect) {
                redrawNeeded = boxTool_ && boxTool_->wheel(e.wheel);
                e.handled = true;
            } else if (e.wheel != 0) {
                // Like a view drag, a zoom by hand ends the following of the model.
                cam.zoomByWheel(e.wheel, e.ctrlDown, e.shiftDown, x, y, false, selectionCentre());
                followModel_ = false;
                redrawNeeded = true;
                e.handled = true;
            }
            break;
        case mouseMiddleDown:
            // The session's click routing: the hot object's properties, else the main item's.
            if (session_)
                e.handled = session_->handleClick();
            break;
        case mouseLeftDClick: dragState_ = dsNone; break;
        default: break;
    }
    return redrawNeeded;
}

// Ends an orbit or pan at the release point. The last position goes to the camera only if it still
// has a drag of its own, while endDrag() runs in either case. cancelInteraction calls endDrag()
// directly and so skips that last step.
void TEditorView::finishViewDrag(int x, int y) {
    // A busy frame may have merged the last moves into the release: no movement is lost.
    if ((dragState_ == dsOrbit || dragState_ == dsPan) && camera().viewDrag() != TViewCamera::Drag::none)
        camera().dragTo(x, y);
    endDrag();
}

// Recomputes where the selection or the copies would land and stores the result both in the
// session's centre and in the preview matrix. Snapping to parts is tried first; if it fails, the
// point on the editing plane is used. Returns false if the mode has no such preview or the pointer
// ray misses the plane, and the earlier preview then stays as it was.
bool TEditorView::updateToolPreview() {
    const TToolMode tool = session_ ? session_->toolMode() : tmNone;
    if (tool == tmDropWorkPart || tool == tmInsertWorkPart)
        return previewWorkPart();
    if (tool != tmPlaceSelection && tool != tmMoveDrag && tool != tmPlaceDuplicates && tool != tmPlacePasted)
        return false;
    if (tool == tmMoveDrag && manipDrag_)
        return false;  // a handle drag gives the preview itself
    bool previewed = false;
    // The selection (or the copies) follow the pointer on the editing plane,
    // or snap onto the placed parts along the pointer ray.
    TPoint3 p;
    bool snapped = false;
    // Here screenToPlane only tests that the pointer ray meets the plane. The snap works out its
    // own matrix and reference point, and p is computed again below if it finds nothing.
    if (session_ && state_.partSnapping() && screenToPlane(p, false, false, false)) {
        if (!selSnap_)
            selSnap_ = std::make_unique<TSelectionSnap>(*this);
        TMatrix move;
        TPoint3 reference;
        if (selSnap_->snapSelection(tool, move, reference)) {
            session_->setSelCenter(&move, nullptr, &reference, false);
            previewSelMove(true, move);
            snapped = previewed = true;
        }
    }
    // Written on failure too, so that a snap that was lost does not linger from the previous move.
    snapped_ = snapped;
    if (!snapped && session_ && screenToPlane(p, false, false, false)) {
        TPoint3 c;
        session_->getSelectionCenter(c, true);
        // All three points are in the frame's coordinates. With the centre at 20 and an offset of
        // -10 from the grab, a pointer at 50 gives 50 - 10 - 20 = 20, exactly the distance the
        // pointer went from 30.
        TPoint3 shift = p + getToolDragOffset() - c;
        int a, b, n;
        planeAxes(a, b, n);
        // Without this the selection could leave the editing plane.
        comp(shift, n) = 0;
        // The shift is snapped, not the target, so a centre off the grid keeps its distance from
        // it: a shift of 20 takes a centre from 3 to 23.
        if (session_->snapMode() != 0)
            session_->editFrame().snapToGrid(shift, n == 0 ? gpYZ : n == 1 ? gpXZ : gpXY);
        TEditFrame& frame = session_->editFrame();
        // A shift is a direction, so it is turned by the frame's orientation alone. The centre
        // below is a position and needs the full pointToWorld.
        shift.rotateBy(frame.orientation());
        TMatrix move;
        TMatrix turn;
        if (placementTurn(turn)) {
            // Turned about the selection centre, then the centre goes to the target.
            TPoint3 centre = c;
            frame.pointToWorld(centre);
            move.translate(-centre.x, -centre.y, -centre.z);
            move = move * turn;
            move.translate(centre.x + shift.x, centre.y + shift.y, centre.z + shift.z);
        } else {
            move.translate(shift.x, shift.y, shift.z);
        }
        session_->setSelCenter(&move, nullptr, &p, false);
        previewSelMove(true, move);
        previewed = true;
    }
    return previewed;
}

// Gives the turn between the stored base rotation and the current one, as the inverse of the first
// times the second: a base of 90 degrees and a current 120 about the same axis leave a turn of 30.
// On false, out is not written, and updateToolPreview falls back to a plain shift.
bool TEditorView::placementTurn(TMatrix& out) const {
    // Only once the placement keys (or a reset) set the placement rotation in this tool mode:
    // the turn from where it started to where it is now, without the scale it may carry.
    if (!session_ || !session_->insertOriSet())
        return false;
    auto unitAxes = [this](TMatrix& m) {
        m.setPos(TPoint3(0, 0, 0));
        session_->editFrame().toWorld(m);
        double lx = 0, ly = 0, lz = 0;
        m.getAxisLengths(lx, ly, lz);
        // An axis this short cannot be brought to unit length: the division below would give huge
        // or infinite factors.
        if (lx < 1e-12 || ly < 1e-12 || lz < 1e-12)
            return false;
        // Axes of length 2 are multiplied by 0.5, which leaves the directions as they are and
        // takes out the scale.
        m.scaleAxes(1 / lx, 1 / ly, 1 / lz);
        return true;
    };
    TMatrix from = session_->insertOriBase(), to = session_->insertOri();
    if (!unitAxes(from) || !unitAxes(to))
        return false;
    from.invert();
    out = from * to;
    return true;
}

// Keeps the view's own record and the helper's in step, so preview changes should go through here.
// When off, the view's matrix is the identity.
void TEditorView::previewSelMove(bool on, const TMatrix& move) {
    selPreviewOn_ = on;
    selPreview_ = on ? move : TMatrix();
    helper_->setPreviewSelMove(on, move);
}

// Gives up whatever the pointer has begun without committing it: the box, the handle drag with its
// tool mode and preview, and the view drag. The placing modes are left alone.
void TEditorView::cancelInteraction() {
    if (boxTool_)
        boxTool_->cancel();
    boxTool_.reset();
    if (manipDrag_) {
        manipDrag_.reset();
        // The range test depends on the order of the TToolMode values: a mode added between
        // tmMoveDrag and tmRotateDrag would be ended here as well.
        if (session_ && session_->toolMode() >= tmMoveDrag && session_->toolMode() <= tmRotateDrag)
            session_->enterToolMode(tmNone);
        previewSelMove(false, TMatrix());
    }
    if (dragState_ == dsOrbit || dragState_ == dsPan)
        endDrag();
    dragState_ = dsNone;
    redraw();
}

// Leaving the view ends only the work part drop among the tool modes. The other modes stay and go
// on when the pointer comes back.
void TEditorView::onPointerLeave() {
    pointerInside_ = false;
    if (compass_ && (compass_->expanded() || compass_->hotId() != 0))
        compass_->setExpanded(false);
    if (session_ && session_->toolMode() == tmDropWorkPart)
        session_->enterToolMode(tmNone);
    redraw();
}

// ---------------------------------------------------------------- hover

static_assert(kDeadSpaceHitKind == hkPathDeadSpace, "a dead space hit is its hot object's kind");

// Finds what lies under the pointer and makes it the session's hot object, which then gets the
// next events in onPointerEvent. It runs on moves without a tool, and before a press at a spot
// that was not examined yet. During an animation nothing becomes hot.
void TEditorView::onHover(TGuiMouseEvent& e) {
    if (!session_ || session_->intMode() == imAnimation)
        return;
    // onPointerEvent compares these with the pointer at a press to see whether a hover already ran
    // at this very spot.
    hoverX_ = mouseX_;
    hoverY_ = mouseY_;
    // An overlay label under the pointer comes before the model and the handles.
    if (TButtonBarItem* item = infoLabels_->itemAt(mouseX_, mouseY_)) {
        if (THotIntObj* hot = session_->setHotIntObj(THotTarget{nullptr, item, item->getId()}, hkOverlayItem, this, nullptr))
            hot->getHintText(e);
        return;
    }
    TViewCamera& cam = camera();
    // A changed camera must be prepared before its projection is read, or the hit test would work
    // with the previous view.
    if (cam.dirty())
        cam.prepare(modelBounds_);
    const TGLProjection& projection = cam.projection();
    // The tester counts y from the bottom, the mouse from the top: in a viewport 400 high, a
    // mouseY of 100 becomes 300.
    THitTester tester(mouseX_, projection.viewportHeight() - mouseY_, projection);
    std::vector<TLDLineBase*> path;
    int kind = hkNothing;
    THotTarget target;
    bool handle = false;
    // Orthographic views: the rectangle's handles before the model; perspective views: the
    // nearer of a part and a pin handle.
    if (!cam.perspective())
        handle = hoverManipulator(tester, e, kind, target);
    if (!handle) {
        if (helper_->pick(tester, path) && !path.empty()) {
            kind = hotKindOfLine(path.back());
            // The handles of a marker or a path point come back as the hit kind.
            const bool handles = kind == hkMarker || kind == hkPathPoint;
            // Only markers and path points pass on a hit kind, with negative values raised to 0.
            // For other lines it is 0.
            target = THotTarget{path.back(), nullptr, handles ? std::max(tester.hitKind(), 0) : 0};
        } else if (path.empty() && !tester.hitObject() && tester.hitKind() == kDeadSpaceHitKind) {
            kind = hkPathDeadSpace;  // the uncovered rest of a path part's curve
        }
        if (cam.perspective() && hoverManipulator(tester, e, kind, target)) {
            handle = true;
            path.clear();
        }
    }
    // Also called when nothing was hit, with an empty target, so the session learns that the
    // pointer has left the former object. A path goes along only for a hit on the model, not for a
    // handle.
    THotIntObj* hot = session_->setHotIntObj(target, kind, this,
                                             handle || kind == hkNothing ? nullptr : std::make_unique<THotPath>(path));
    if (hot)
        hot->getHintText(e);
}

// Turns the selection into a drag that follows the pointer and can be dropped on another window.
// It refuses if no lines are selected or editing is not allowed. If the pointer ray misses the
// editing plane, the drag still starts, but without a grab offset or a first preview.
bool TEditorView::startDragOp() {
    if (!session_ || session_->selection()->totalLines() == 0 || !session_->checkEditAllowed(true, false, true))
        return false;
    TEnvironmentManager* env = environmentManager();
    TPoint3 p;
    TPoint3 c;
    session_->getSelectionCenter(c, true);
    const bool grabbed = screenToPlane(p, false, false, false);
    session_->takeDragStart();
    // A new tool mode clears the offset: it is taken once the mode is in.
    session_->enterToolMode(tmPlaceSelection);
    if (grabbed) {
        // The distance from the grabbed point to the centre, which keeps the selection from
        // jumping to the pointer: a centre at 20 grabbed at 30 gives -10.
        TPoint3 offset = c - p;
        int a, b, n;
        planeAxes(a, b, n);
        comp(offset, n) = 0;
        toolDragOffset_ = offset;
        // Shows the preview at once instead of waiting for the first move.
        updateToolPreview();
    }
    if (env && owner_)
        env->beginDragOp(std::make_unique<TSelectionDragOp>(owner_, session_));
    return true;
}

// ---------------------------------------------------------------- plane and keys

void TEditorView::planeAxes(int& first, int& second, int& normal) const {
    // Gives axis numbers with 0 for x, 1 for y and 2 for z. The order of the first two matters to
    // the key moves: in the yz plane the first axis is z, so kind 0 steps along z there.
    switch (const_cast<TEditorView*>(this)->camera().editPlane()) {
        case TEditPlane::yz: first = 2, second = 1, normal = 0; break;
        case TEditPlane::xz: first = 0, second = 2, normal = 1; break;
        default: first = 0, second = 1, normal = 2; break;
    }
}

// Intersects the pointer ray with the editing plane through the insert position. The result is in
// the frame's coordinates, or in world ones if toWorld is set. On false, out keeps its old value.
bool TEditorView::screenToPlane(TPoint3& out, bool keepFirst, bool keepSecond, bool toWorld) {
    if (!session_)
        return false;
    TViewCamera& cam = camera();
    if (cam.dirty())
        cam.prepare(modelBounds_);
    const TGLProjection& projection = cam.projection();
    TPoint3 nearPoint, farPoint;
    if (!projection.unproject(mouseX_, projection.viewportHeight() - mouseY_, nearPoint, farPoint, true))
        return false;
    int a, b, n;
    planeAxes(a, b, n);
    TEditFrame& frame = session_->editFrame();
    TPoint3 normal = unit(n);
    // The normal is only turned, while the point on the plane goes through the whole frame,
    // because the ray is given in world coordinates.
    normal.rotateBy(frame.orientation());
    TPoint3 base = session_->insertPos();
    TPoint3 onPlane = base;
    frame.pointToWorld(onPlane);
    TPoint3 hit;
    if (!rayPlaneIntersect(nearPoint, farPoint - nearPoint, onPlane, normal, hit))
        return false;
    frame.pointToLocal(hit);
    const int snap = session_->snapMode();
    // Only snap modes 1 and 2 round the point here; updateToolPreview snaps its shift in every
    // mode but 0.
    if (snap == 1 || snap == 2)
        frame.snapToGrid(hit, n == 0 ? gpYZ : n == 1 ? gpXZ : gpXY);
    // The way to world coordinates and back, or the snapping, may move the point slightly off the
    // plane, so the exact height of the insert position is put back.
    comp(hit, n) = comp(base, n);
    // Holds an axis at the insert position: in the xz plane keepFirst fixes x, and only z follows
    // the pointer.
    if (keepFirst)
        comp(hit, a) = comp(base, a);
    if (keepSecond)
        comp(hit, b) = comp(base, b);
    if (toWorld)
        frame.pointToWorld(hit);
    out = hit;
    return true;
}

// Keeps a copy, so the caller's matrix need not live on. Null makes the key moves follow the
// camera's orientation again.
void TEditorView::setKeyMoveOrientation(const TMatrix* orientation) {
    keyMoveOrientation_ = orientation ? std::make_unique<TMatrix>(*orientation) : nullptr;
}

// Turns a key into step counts along the first, second and normal axis of the editing plane. Kind
// 1 with negative set gives 0, -1, 0. With raw set, or with the screen mapping off, the view's
// orientation plays no part.
void TEditorView::keyStepVector(int kind, bool negative, double& a, double& b, double& c, bool raw) {
    TEditManager* manager = editManager();
    const TEditSettings* settings = manager ? &manager->settings() : nullptr;
    if (!raw && settings && settings->mapKeyMove2Screen) {
        screenKeyStepVector(kind, negative, a, b, c);
        return;
    }
    const double s = negative ? -1 : 1;
    a = kind == 0 ? s : 0;
    b = kind == 1 ? s : 0;
    c = kind == 2 ? s : 0;
}

// Assigns the keys by how the plane's axes appear on the screen: kind 0 goes to the more
// horizontal one, kind 1 to the other, kind 2 to the normal. Another kind leaves all three counts
// at 0.
void TEditorView::screenKeyStepVector(int kind, bool negative, double& a, double& b, double& c) {
    a = b = c = 0;
    if (kind < 0 || kind > 2)
        return;
    int ia, ib, in;
    planeAxes(ia, ib, in);
    TMatrix m;
    const TMatrix view = keyMoveOrientation_ ? *keyMoveOrientation_ : camera().viewOrientation();
    const TMatrix frame = session_ ? session_->editFrame().orientation() : TMatrix();
    // Combines the frame's orientation with the view's, so the x, y and z of the turned axes can
    // be read as screen directions.
    m.mul(frame, view);
    TPoint3 A = unit(ia), B = unit(ib), N = unit(in);
    A.rotateBy(m);
    B.rotateBy(m);
    N.rotateBy(m);
    // Equal horizontal parts make the second axis the horizontal one.
    const bool firstHorizontal = std::fabs(A.x) > std::fabs(B.x);
    // With A.x at 0.2 and B.x at -0.9 the second axis is the horizontal one. Kind 0 then writes b,
    // and since B.x is negative, b becomes -1 for a key that is not negative. A component of
    // exactly 0 counts as negative.
    double& hOut = firstHorizontal ? a : b;
    double& vOut = firstHorizontal ? b : a;
    const TPoint3& H = firstHorizontal ? A : B;
    const TPoint3& V = firstHorizontal ? B : A;
    const double s = negative ? -1 : 1;
    if (kind == 0)
        hOut = (H.x > 0 ? 1 : -1) * s;
    else if (kind == 1)
        vOut = (V.y > 0 ? 1 : -1) * s;
    else
        c = (N.z > 0 ? 1 : -1) * s;
}

// With part snapping on in a placing mode the grab distance is ignored, so the plane fallback in
// updateToolPreview brings the centre to the pointer itself.
TPoint3 TEditorView::getToolDragOffset() const {
    const TToolMode tool = session_ ? session_->toolMode() : tmNone;
    if (state_.partSnapping() && isPlacingToolMode(tool))
        return TPoint3(0, 0, 0);
    return toolDragOffset_;
}

double TEditorView::getFov() const { return const_cast<TEditorView*>(this)->camera().fieldOfView(); }

// Adds up the grid steps along the plane's axes as one world vector. In the xz plane the counts 2,
// 0, -1 mean two steps along x and one back along y. It uses session_ unchecked, so callers must
// test it first.
TPoint3 TEditorView::planeStepsToWorld(double a, double b, double c) const {
    int ia, ib, in;
    planeAxes(ia, ib, in);
    TPoint3 total(0, 0, 0);
    const TEditFrame& frame = session_->editFrame();
    const double counts[3] = {a, b, c};
    const int axes[3] = {ia, ib, in};
    for (int i = 0; i < 3; ++i) {
        if (counts[i] == 0)
            continue;
        TPoint3 step;
        frame.gridStep(axes[i], counts[i], step, true);
        total += step;
    }
    return total;
}

bool TEditorView::moveByKeys(bool moveCentre, int kind, bool negative, bool raw) {
    double a = 0, b = 0, c = 0;
    keyStepVector(kind, negative, a, b, c, raw);
    return moveCentre ? moveSelCenterBy(a, b, c) : moveSelectionBy(a, b, c);
}

bool TEditorView::moveSelectionBy(double a, double b, double c) {
    if (!session_ || session_->selection()->totalLines() == 0)
        return false;
    return session_->moveSelectionBy(planeStepsToWorld(a, b, c));
}

// Unlike moveSelectionBy this needs no selected lines, because only the centre moves.
bool TEditorView::moveSelCenterBy(double a, double b, double c) {
    if (!session_ || !session_->checkEditAllowed(true, true, true))
        return false;
    session_->moveSelectionCenter(planeStepsToWorld(a, b, c), true);
    return true;
}

// Turns the selection about its centre, around the normal of the editing plane. A refusal returns
// false before anything has changed.
bool TEditorView::rotateSelectionBySteps(int count) {
    if (!session_ || session_->selection()->totalLines() == 0 || !session_->checkEditAllowed(true, true, true))
        return false;
    const double step = session_->getRotStep();
    // Written as a negation so that a step that is not a number is refused too.
    if (!(step > 0)) {
        session_->reportMessage("The rotation step must be greater than 0.");
        return false;
    }
    int ia, ib, in;
    planeAxes(ia, ib, in);
    TPoint3 axis = unit(in);
    axis.rotateBy(session_->editFrame().orientation());
    TPoint3 centre;
    session_->getSelectionCenter(centre);
    TMatrix m;
    m.translate(-centre.x, -centre.y, -centre.z);
    // The angle is in degrees: a count of -2 with a step of 15 turns by -30.
    m.preRotate(count * step, axis.x, axis.y, axis.z, true);
    m.translate(centre.x, centre.y, centre.z);
    session_->transformSelection(m, false);
    return true;
}

// Takes the positions of the first three selected items that yield a matrix and skips those that
// do not. With fewer than three the shorter list is passed on, and the aligning function's answer
// is returned.
bool TEditorView::gridFromSelection() {
    if (!session_)
        return false;
    std::vector<const TSelItem*> items;
    session_->selection()->collectPaths(items);
    std::vector<TPoint3> centres;
    for (const TSelItem* item : items) {
        TMatrix m;
        if (item->getMatrix(m, session_->subFile()))
            centres.push_back(m.pos());
        if (centres.size() == 3)
            break;
    }
    return ::alignGridFrameTo3Points(*session_, centres, int(camera().editPlane()));
}

// Key events carry their own pointer position, which is stored relative to the owner so that
// screenToPlane uses the current spot. The right and lower edges are outside: with x at 100 and a
// width of 50, a key at 149 is inside and one at 150 is not.
void TEditorView::trackKeyPointer(const TGuiInputEvent& key) {
    if (!owner_)
        return;
    const TRect& r = owner_->bounds();
    mouseX_ = key.x - r.x;
    mouseY_ = key.y - r.y;
    pointerInside_ = key.x >= r.x && key.y >= r.y && key.x < r.x + r.w && key.y < r.y + r.h;
}
