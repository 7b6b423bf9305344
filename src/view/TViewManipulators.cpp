// The editing view's pin and edit rectangle: their host answers, hovering their handles and
// the drags a press on a handle starts.
#include <algorithm>
#include <cmath>

#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "edit/TEditSettings.h"
#include "render/THitTester.h"
#include "render/TGuiMouseEvent.h"
#include "render/TRenderLists.h"
#include "view/TEditManipulator.h"
#include "view/TEditWindow.h"
#include "view/TEditingPin.h"
#include "view/TManipulatorDrag.h"
#include "view/TViewManipHost.h"

// ---------------------------------------------------------------- host

TEditManagerSession* TEditorView::ManipHost::manipSession() { return view_.session(); }

const TGLProjection& TEditorView::ManipHost::manipProjection() { return view_.camera().projection(); }

double TEditorView::ManipHost::manipCameraDistance() { return view_.camera().eyeDistance(); }

// Returns a default matrix without a session. Otherwise the edit plane's matrix, in its normal or
// flipped variant; flipped tells the caller which one it got.
TMatrix TEditorView::ManipHost::manipPlaneRotation(bool& flipped) {
    flipped = false;
    TMatrix m;
    TEditManagerSession* s = view_.session();
    if (!s)
        return m;
    const int plane = int(view_.camera().editPlane());
    s->editFrame().planeMatrix(plane, m, false);
    // The plane's own Y pointing at the eye: the flipped variant, so the pin rises towards it.
    TPoint3 y = m.row(1);
    // The row is turned by the model view into eye space, where the eye looks along negative z, so
    // a positive z means towards the viewer. A z of exactly 0 keeps the normal variant.
    y.rotateBy(manipProjection().modelView());
    if (y.z > 0) {
        s->editFrame().planeMatrix(plane, m, true);
        flipped = true;
    }
    return m;
}

// False when there is no session, nothing is selected or the session yields no centre; out is
// meaningful only on true. A centre at (10, 0, 0) with a drag that has moved (5, 0, 0) gives (15,
// 0, 0), while a rotation drag adds nothing.
bool TEditorView::ManipHost::manipSelectionCentre(TPoint3& out) {
    TEditManagerSession* s = view_.session();
    if (!s || s->selection()->totalLines() == 0 || !s->getSelectionCenter(out))
        return false;
    // A running move or centre drag carries the centre along: the pin and the centre square
    // stand where the drag puts it.
    if (const TManipulatorDrag* drag = view_.manipDrag();
        drag && drag->active() && (drag->toolMode() == tmMoveDrag || drag->toolMode() == tmCentreDrag))
        out += drag->moved();
    return true;
}

bool TEditorView::ManipHost::manipCustomCentre() {
    TEditManagerSession* s = view_.session();
    return s && s->selection()->hasCustomCenter();
}

void TEditorView::ManipHost::manipRotationStepping(double& step, int& frequency) {
    TEditManagerSession* s = view_.session();
    // Without a session the step is 15 and the kind 1, so both outputs are set in either case.
    step = s ? s->getRotStep() : 15;
    frequency = s ? s->getRotStepKind() : 1;
}

TKbEditMode TEditorView::ManipHost::manipKbEditMode() { return view_.state().kbEditMode(); }

void TEditorView::ManipHost::manipSetKbEditMode(TKbEditMode mode) { view_.state().setKbEditMode(mode); }

// The plane's first axis shows vertically: the edge handles swap their axes.
bool TEditorView::ManipHost::manipPlaneAxisFlat() { return view_.camera().isPlaneAxisFlat(); }

// The revision lets the caller notice a change without comparing rectangles: it rises by one when
// the rectangle, history count, tool mode or selection centre differs from the previous call.
// Several changes between two calls count once.
bool TEditorView::ManipHost::manipSelScreenRect(TRect& out, int& revision) {
    const TViewCamera& cam = view_.camera();
    int r[4] = {0, 0, 0, 0};
    // r is x, y from the top, width and height. In a viewport 600 high, y 50 with height 80
    // becomes 600 - 50 - 80 = 470, the lower edge measured from the bottom.
    view_.renderHelper().getScreenRect(cam.viewportWidth(), cam.viewportHeight(), r);
    // y from the top -> y up.
    const TRect rect(r[0], cam.viewportHeight() - r[1] - r[3], r[2], r[3]);
    TEditManagerSession* s = view_.session();
    const int history = s ? s->historyCount() : 0, tool = s ? s->toolMode() : 0;
    // The result of the lookup is ignored: with no session or an empty selection the centre stays
    // at the origin and compares equal from call to call.
    TPoint3 centre(0, 0, 0);
    manipSelectionCentre(centre);
    if (rect != lastRect_ || history != lastHistory_ || tool != lastToolMode_ || centre != lastCentre_) {
        lastRect_ = rect;
        lastHistory_ = history;
        lastToolMode_ = tool;
        lastCentre_ = centre;
        ++revision_;
    }
    out = rect;
    revision = revision_;
    // Tested last, so an empty rectangle is still stored and counted; when the selection shows
    // again, the revision rises once more.
    return rect.w > 0 && rect.h > 0;
}

int TEditorView::ManipHost::manipHotSubId() {
    // Without hot tracking no handle lights up under the pointer.
    if (TEditManager* manager = editManager(); manager && !manager->hotTrackEditors())
        return 0;
    TEditManagerSession* s = view_.session();
    THotIntObj* hot = s ? s->activeHotObject() : nullptr;
    // The hot object belongs to the session, which several panes can share, so the pointer must
    // also be inside this view. 0 means no handle is hot.
    return hot && (hot->kind() == hkPinHandle || hot->kind() == hkRectHandle) && view_.pointerInside() ? hot->subId()
                                                                                                       : 0;
}

bool TEditorView::ManipHost::manipRotationDragShown() {
    TEditManagerSession* s = view_.session();
    // Another pane of the same session keeps its handles: the drag runs in the active window.
    const TEditWindow* active = TEditWindow::active();
    // With no active editing window, any view of the session that is in a rotation drag answers
    // true.
    return s && s->toolMode() == tmRotateDrag && (!active || active->currentView() == &view_);
}

void TEditorView::ManipHost::manipRedraw() { view_.redraw(); }

int TEditorView::ManipHost::manipPinVisMode() {
    TEditManager* manager = editManager();
    return manager ? manager->settings().editPinVisMode : 0;
}

// ---------------------------------------------------------------- view side

template <class Manipulator>
Manipulator& TEditorView::lazyManipulator(std::unique_ptr<Manipulator>& slot, ManipOwner& owner) {
    if (!slot) {
        // The pin and the rectangle share one host, built by whichever is asked for first.
        // beginManipDrag relies on it existing by then.
        if (!manipHost_)
            manipHost_ = std::make_unique<ManipHost>(*this);
        slot = std::make_unique<Manipulator>(manipHost_.get());
        // The owner only borrows the pointer; the slot keeps ownership. Replacing the slot's
        // content elsewhere would leave the owner pointing at a deleted object.
        owner.manipulator = slot.get();
    }
    return *slot;
}

TEditingPin& TEditorView::pin() { return lazyManipulator(pin_, pinOwner_); }

TEditManipulator& TEditorView::editRect() { return lazyManipulator(rect_, rectOwner_); }

bool manipulatorMayShow(int intMode, int toolMode, bool mainItemHasProps) {
    const bool editing = intMode == imNormal || intMode == imNested;
    // The three drag modes have to count here: beginManipDrag puts the session into the drag's
    // tool mode, and without them the manipulator would disappear at the start of its own drag.
    const bool idleOrManipDrag =
        toolMode == tmNone || toolMode == tmMoveDrag || toolMode == tmCentreDrag || toolMode == tmRotateDrag;
    return editing && idleOrManipDrag && mainItemHasProps;
}

// Perspective views can show only the pin, orthographic ones only the rectangle. The chosen one is
// created here on first use, so a non-null result is always held by pin_ or rect_.
TManipulatorBase* TEditorView::shownManipulator() {
    if (!session_ || !manipulatorMayShow(session_->intMode(), session_->toolMode(), session_->mainItemHasProps()))
        return nullptr;
    // A box selection hides the pin (not the rectangle).
    if (camera().perspective())
        return session_->editPinWanted() && dragState_ != dsBoxSelect ? static_cast<TManipulatorBase*>(&pin())
                                                                      : nullptr;
    return session_->editRectWanted() ? &editRect() : nullptr;
}

// kind and target are written only when the result is true; on false the caller's values stay as
// they were.
bool TEditorView::hoverManipulator(THitTester& tester, const TGuiMouseEvent& e, int& kind, THotTarget& target) {
    TManipulatorBase* m = shownManipulator();
    if (!m)
        return false;
    // Comparing with pin_ is enough to tell the two apart, since shownManipulator returns either
    // the pin or the rectangle. If the pin was never created, pin_ is null and m is not.
    const bool isPin = m == pin_.get();
    const int handleKind = isPin ? hkPinHandle : hkRectHandle;
    // The rectangle tests in pixels; the pin's handles compete with the parts in depth.
    if (!isPin) {
        if (!rect_->prepHotList(tester, e) || rect_->lastHit() == 0)
            return false;
        kind = handleKind;
        target = THotTarget{nullptr, &rectOwner_, rect_->lastHit()};
        return true;
    }
    m->prepHotList(tester, e);
    // After the pin has added its handles the tester may still hold a part as its hit. Only a hit
    // of the handle kind that carries no object is taken as a handle.
    if (!tester.hasHit() || tester.hitKind() != handleKind || tester.hitObject() != nullptr)
        return false;
    kind = handleKind;
    target = THotTarget{nullptr, &pinOwner_, tester.hitSub()};
    return true;
}

bool TEditorView::beginManipDrag(TManipulatorBase& manipulator, int handleId, int toolMode, TGuiMouseEvent& e) {
    // The edit check comes before anything is created, so a refused edit leaves manipDrag_ and the
    // tool mode untouched.
    if (!session_ || !manipHost_ || !session_->checkEditAllowed(true, true, true))
        return false;
    manipDrag_ = std::make_unique<TManipulatorDrag>(*manipHost_, manipulator);
    if (!manipDrag_->begin(toolMode, handleId, e.localX, e.localY)) {
        // A drag that did not start is dropped at once, so manipDrag() does not hand out one that
        // never began.
        manipDrag_.reset();
        return false;
    }
    // Entered only after begin succeeded: a failed start must not leave the session in a drag mode
    // with no drag behind it.
    session_->enterToolMode(toolMode);
    return true;
}
