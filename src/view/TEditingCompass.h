// The editing compass in the lower left corner of a view's pane: collapsed it shows the grid's
// orientation; with the pointer on it, it expands into a panel of option labels, the three
// editing-plane selectors and four buttons that move the view's look-at point by dragging.
// The compass has its own viewport (compass pixels, origin at its lower left), projection and
// model-view. It reads the view through TCompassHost and never calls OpenGL.
#pragma once

#include <vector>

#include "app/TNotifyHub.h"
#include "foundation/TMatrix.h"
#include "foundation/TRect.h"
#include "foundation/TString.h"
#include "foundation/TVector.h"
#include "render/TGLProjection.h"
#include "render/TManipDrawing.h"
#include "view/TViewCamera.h"

struct TGuiMouseEvent;

// What the compass reads of its view and session.
class TGuiContextMenu;

class TCompassHost {
public:
    virtual ~TCompassHost() = default;
    virtual bool compassPerspective() = 0;
    virtual TEditPlane compassEditPlane() = 0;
    // The orthographic orientation of the current plane.
    virtual TMatrix compassOrthoOrientation() = 0;
    // The orientation of perspective views (the rotation controller's).
    virtual TMatrix compassViewRotation() = 0;
    // The grid frame's orientation.
    virtual TMatrix compassGridOrientation() = 0;
    virtual TPoint3 compassLookAt() = 0;
    virtual void compassSetLookAt(const TPoint3& point) = 0;
    // The text of label i (0..10), its visibility; the view supplies captions and steps.
    virtual TString compassLabelText(int label) = 0;
    // Pixel width of a text in the compass font and the font's height.
    virtual int compassTextWidth(const TString& text) = 0;
    virtual int compassFontHeight() = 0;
    // The size of a move-button image (orthographic buttons).
    virtual void compassButtonImageSize(int& width, int& height) = 0;
    // The view runs its own drag or the session has an active hot object.
    virtual bool compassViewBusy() = 0;
    virtual void compassRedraw() = 0;
    // What the expanded compass asks of the view; the defaults do nothing.
    virtual void compassWheel(int wheel) { (void)wheel; }
    // Runs an editing-window action by its id text when it is enabled.
    virtual bool compassRunAction(const char* actionId) { (void)actionId; return false; }
    // Opens the stepping popup menu at the pointer (labels 1-4) or the compass popup menu.
    virtual void compassSteppingMenu() {}
    virtual bool compassContextMenu() { return false; }
    // The compass turns the view (mode 4): begin, then one step per event.
    virtual void compassRotateBegin(int x, int y) { (void)x; (void)y; }
    virtual void compassRotateTo(int x, int y) { (void)x; (void)y; }
    // Perspective pans: the view's frustum extent and its pan that keeps a point.
    virtual double compassViewExtent() { return 0; }
    virtual void compassPanKeepPoint(const TPoint3& lookAt, int dx, int dy) { (void)lookAt; (void)dx; (void)dy; }
    // The editing manager's option that shows the world axes beside a relative grid.
    virtual bool compassShowAbsolute() { return false; }
    // The editing manager's "useHotTracking": without it no element lights up under the pointer.
    virtual bool compassHotTracking() { return true; }
    // The grid axes an orthographic view shows across and up the screen, and whether each runs
    // right (up) on the screen.
    virtual void compassScreenAxes(int& horizontal, bool& rightwards, int& vertical, bool& upwards) {
        horizontal = 0;
        rightwards = true;
        vertical = 1;
        upwards = true;
    }
};

class TEditingCompass : public TNotifyClient {
public:
    enum HotId : int {
        hotNone = 0,
        hotGridX = 1, hotGridY = 2, hotGridZ = 3, hotRotStep = 4,
        hotAutoPlane = 5, hotPartSnap = 6, hotStepRot = 7, hotRotCtrl = 8, hotGridAbs = 9, hotKbMode = 10,
        hotProjection = 11,
        hotPlaneYZ = 12, hotPlaneXZ = 13, hotPlaneXY = 14,
        hotMoveGrid0 = 15, hotMoveGrid1 = 16, hotMoveVertical = 17, hotMoveHorizontal = 18,
    };
    enum DragMode : int { dmNone = 0, dmGridPlane = 1, dmVertical = 2, dmHorizontal = 3, dmRotate = 4, dmPan = 5 };
    static constexpr int kLabelCount = 11;
    static constexpr int kQuadCount = 7;

    struct Quad {
        TVec3 c[4];
        TVec3 normal;
    };

    explicit TEditingCompass(TCompassHost* host);
    // A change of the window rectangles collapses an expanded compass (its drag ends).
    void onNotify(TAppNotification* msg) override;

    // ---- layout of a pane width x height
    // Collapsed: round((W - 20) / 3.5) within [100, min(W - 20, H - 20, 175)]; expanded:
    // round((W - 20) / 2.5) within [200, min(.., 300)]. The lower bound wins over the upper.
    static int compassSize(int width, int height, bool expanded);
    void prepare(int width, int height);
    int size() const { return size_; }
    // Viewport in pane pixels, bottom-left origin.
    TRect viewport() const { return TRect(10, 10, size_, size_); }
    const TGLProjection& projection() const { return projection_; }
    const TRect& labelRect(int i) const { return labelRects_[i]; }
    bool labelVisible(int i) const { return labelVisible_[i]; }
    const TRect& buttonRect(int i) const { return buttonRects_[i]; }
    const Quad& quad3D(int i) const { return quads3D_[i]; }
    // Builds a quad (p0, q0, p1, q1) on axes (i, j) as the drawing and the hit test use it.
    static Quad makeQuad(double p0, double q0, double p1, double q1, int i, int j);

    // ---- drawing (compass space; the projection and model-view are the compass's own)
    // The grid drawing and, for perspective views, the plane selectors and (expanded) the move
    // buttons, or the orthographic cube when expanded. Texture indices: 0-5 the cube faces
    // ("editor_compass_cube" + Left, Right, Top, Bottom, Front, Back), 6-9 the move buttons.
    void render3D(TManipDrawing& out);
    // The face of the orthographic cube the view looks at (0 +X ... 5 +Z as the cube numbers them).
    int lookedAtFace() const;
    static const char* const kTextureNames[10];

    // ---- pointer
    // The hot id at (x, y) in compass pixels (y up).
    int hitTest(int x, int y);
    // Pointer handling (pane pixels, y up: the event's localX, localY); sets the event's handled
    // flag when it used the event; repaint: the compass must be drawn again.
    void mouseEvent(TGuiMouseEvent& e, bool& repaint);
    // The action id text a label or plane selector runs (ids 5-14); null for others.
    static const char* actionOf(int hotId);
    // The hint of a hot id; actions' hints come from the caller (empty here).
    static const char* hintOf(int hotId);

    bool expanded() const { return expanded_; }
    // The menu-bar manager's compass popup; null without the manager.
    static TGuiContextMenu* getContextMenu();
    void setExpanded(bool on);
    int hotId() const { return hotId_; }
    int dragMode() const { return dragMode_; }
    // Label rectangles are laid out as drawn: compass pixels from the top-left corner, y down.
    // The wanted state after an event: collapsed while the view is busy, expanded during a
    // compass drag, else by the pointer (inside: expanded; a collapsed compass also needs no
    // button held and a hit on its drawing).
    bool wantedExpanded(int x, int y, bool buttonHeld);
    // The orthographic move drag: the new look-at for a pointer offset (pixels) from the start.
    TPoint3 orthoDragLookAt(int dx, int dy, int paneWidth) const;

private:
    bool insideSquare(int x, int y) const { return x >= 10 && y >= 10 && x < 10 + size_ && y < 10 + size_; }
    void buildQuads();
    bool pickCollapsed(int cx, int cy);
    // The compass model-view: the view's orientation moved back by 25.5.
    TMatrix modelView();
    bool gridPlanePoint(int cx, int cy, TPoint3& out);
    void endDrag() { dragMode_ = dmNone; }
    void addAxes(TManipDrawing& out, double length, float brightness, float width, const TMatrix* turn);

    TCompassHost* host_;
    int paneW_ = 1, paneH_ = 1;
    int size_ = 100;
    bool expanded_ = false;
    int hotId_ = 0;
    int dragMode_ = dmNone;
    bool screenPan_ = false;
    TPoint3 dragStart_;
    TPoint3 dragLookAt_;
    TRect labelRects_[kLabelCount];
    bool labelVisible_[kLabelCount] = {};
    TRect buttonRects_[4];
    Quad quads3D_[kQuadCount];
    TGLProjection projection_;
};
