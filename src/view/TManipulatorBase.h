// The manipulators an editing view draws over the selection: the pin of perspective views
// (TEditingPin) and the edit rectangle of orthographic ones (TEditManipulator). Both read the
// view through TManipulatorHost, offer their handles to a hit tester, answer the hint and
// cursor of a handle and say what a press on a handle starts; the view runs the drags
// (TManipulatorDrag) and commits them through the session. Neither calls OpenGL: render fills a
// TManipDrawing (3D, pin space) or a TDrawList (window pixels), which the GL side plays back.
//
// Hooks the owning view provides (TEditorView implements TManipulatorHost or hands an adapter):
//   - manipPlaneRotation: the editing plane's axes (first in-plane axis, normal, second
//     in-plane axis as rows), turned to face the eye;
//   - manipSelScreenRect: the render helper's projected selection bounds and their revision;
//   - manipHotSubId: the sub-id of the session's hot object while hot tracking is in effect
//     and the view's window is under the pointer;
//   - manipRotationDragShown: the session's tool mode is 6 and the window is the active one.
// Handle hits reach the hit tester under kind 3 (pin) or 4 (rectangle) with no line object: the
// view knows its one pin and rectangle. The hot objects of those kinds keep a TManipHandle and
// forward to it; the view runs a TManipulatorDrag for the tool modes 4-6 a press starts.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/TEditModes.h"
#include "foundation/TMatrix.h"
#include "foundation/TRect.h"
#include "foundation/TString.h"
#include "foundation/TVector.h"
#include "render/TGLProjection.h"
#include "render/TManipDrawing.h"
#include "view/TEditorViewState.h"

class TEditManagerSession;
class THitTester;
struct TGuiMouseEvent;

// Cursor kinds of manipulator handles (the main window's cursor table).
enum TManipCursor : int { mcHandle = 6, mcSizeHorizontal = 8, mcSizeVertical = 9, mcRotate = 10 };


// What a manipulator reads of its editing view. Pointer positions are view pixels with the
// origin at the bottom-left corner (the event's localX, localY); the view's projection has its
// viewport at (0, 0).
class TManipulatorHost {
public:
    virtual ~TManipulatorHost() = default;
    virtual TEditManagerSession* manipSession() = 0;
    // Model-view, projection and viewport of the view's last prepare.
    virtual const TGLProjection& manipProjection() = 0;
    virtual double manipCameraDistance() = 0;
    // Rows: first in-plane axis, plane normal, second in-plane axis (world); flipped: turned
    // to face the eye.
    virtual TMatrix manipPlaneRotation(bool& flipped) = 0;
    // The selection centre in world coordinates (no grid snapping); false without one.
    virtual bool manipSelectionCentre(TPoint3& out) = 0;
    // The selection has a centre of its own.
    virtual bool manipCustomCentre() = 0;
    // The session's rotation step in degrees and its preset's frequency.
    virtual void manipRotationStepping(double& step, int& frequency) = 0;
    virtual TKbEditMode manipKbEditMode() = 0;
    // Posts the view notification 79 when the mode changes.
    virtual void manipSetKbEditMode(TKbEditMode mode) = 0;
    virtual bool manipPlaneAxisFlat() = 0;
    // Projected selection bounds (window pixels, y up) and the revision of that computation.
    virtual bool manipSelScreenRect(TRect& out, int& revision) = 0;
    // The hovered handle id (0: none).
    virtual int manipHotSubId() = 0;
    // Tool mode 6 runs in this view's window (the swept angle is drawn).
    virtual bool manipRotationDragShown() = 0;
    virtual void manipRedraw() = 0;
    // The editing setting "3DEditPinVisMode": 0 see-through while the pin points at the eye,
    // 1 never, 2 always.
    virtual int manipPinVisMode() { return 0; }
};

// What a left-button press on a handle asks of the view.
struct TManipPress {
    enum Action : int {
        none = 0,
        resizePin = 1,   // captured: the pin length follows the pointer
        setMode = 2,     // the keyboard edit mode changed (mode)
        startDrag = 3,   // the view starts the drag of toolMode
    };
    Action action = none;
    int toolMode = tmNone;
    TKbEditMode mode = TKbEditMode::rotate;
    bool handled = false;
};

class TManipulatorBase {
public:
    explicit TManipulatorBase(TManipulatorHost* host) : host_(host) {}
    virtual ~TManipulatorBase() = default;
    TManipulatorBase(const TManipulatorBase&) = delete;
    TManipulatorBase& operator=(const TManipulatorBase&) = delete;

    // Geometry rebuilt before the next render.
    virtual void prepGeometry() = 0;
    virtual void releaseGL() { dirty_ = true; }
    virtual void render(TManipDrawing& out, const TVec3* offset) = 0;
    // Offers the handles at the event's pointer; true when the manipulator filled the tester's
    // result itself (the rectangle, whose test is in pixels).
    virtual bool prepHotList(THitTester& tester, const TGuiMouseEvent& e) = 0;
    virtual void getMoveAxes(int id, bool& first, bool& second) const = 0;
    virtual double getRotation() const = 0;
    // The rotation angle from the pointer; true when it changed.
    virtual bool updateRotation(const TGuiMouseEvent& e) = 0;
    virtual void getHintText(int id, TString& text) const = 0;
    virtual void getCursor(int id, int& cursor) const = 0;

    // A left-button press on handle id (rotation drags are set up here).
    virtual TManipPress pressHandle(int id, const TGuiMouseEvent& e) = 0;
    // The placement dialog a middle click on handle id opens: 0 rotation, 1 movement, 2 centre.
    virtual TKbEditMode editPropsMode(int id) const = 0;
    // The drag plane's offset along the plane normal for a move or centre drag from handle id.
    virtual double dragPlaneOffset(int id) const = 0;

    TManipulatorHost* host() const { return host_; }
    bool dirty() const { return dirty_; }
    void setDirty() { dirty_ = true; }

protected:
    TManipulatorHost* host_;  // not owned
    bool dirty_ = true;
};

// The pointer's pick line in world coordinates (view pixels, y up); false for a degenerate
// projection.
bool manipPointerRay(const TGLProjection& projection, double x, double yUp, TPoint3& origin, TPoint3& direction);
// The parameter t of the point origin + t direction nearest to the line through rayOrigin along
// rayDirection; false (t 0) when the two run parallel or a direction is zero.
bool nearestOnLine(const TPoint3& origin, const TPoint3& direction, const TPoint3& rayOrigin,
                   const TPoint3& rayDirection, double& t);
// Where the pick line meets the plane through point with the normal; false when parallel.
bool pointerOnPlane(const TGLProjection& projection, double x, double yUp, const TPoint3& point,
                    const TPoint3& normal, TPoint3& out);

// Ids of the hot-object kinds the manipulators register under.
constexpr int manipPinKind = 3;
constexpr int manipRectKind = 4;
