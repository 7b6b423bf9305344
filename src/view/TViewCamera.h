// The camera and projection of an editing view: look-at point, distance (the visible width in
// LDU of the plane through the look-at point facing the eye), field of view, the rotation
// controller of perspective views and the orthographic orientation of each editing plane.
// prepare() turns that state into the model-view and projection matrices, the frustum box and
// the depth range; the camera operations (fit, zoom, pan, orbit, camera definitions and the
// temporary camera override, the speed test) and the projection modes and editing plane are
// here. No OpenGL: the drawing code loads the matrices it computes.
//
// Pointer positions are pane-local pixels, y from the top. What the camera needs of the edit
// session (the model's bounds, the selection, the grid frame) is handed in as plain values.
#pragma once

#include <cfloat>
#include <memory>
#include <optional>

#include "foundation/TBoundVolume.h"
#include "foundation/TMatrix.h"
#include "foundation/TVector.h"
#include "render/TGLProjection.h"
#include "view/TRotationCtrl.h"
#include "view/TViewSpeedTest.h"
#include "foundation/TNotifyKinds.h"

class TCameraDef;
struct TEditSettings;

// Editing planes by the index of their normal axis.
enum class TEditPlane : int { yz = 0, xz = 1, xy = 2 };

// Kinds of the view notification.
enum TViewChangeKind : int {
    vckProjection = nkViewProjection,
    vckEditPlane = nkEditPlane,
    vckKbEditMode = nkViewRefresh,
    vckPartSnapping = nkViewPartSnapping,
    vckStepRotation = nkViewStepRotation,
    vckRotCtrlKind = nkViewRotationControl,
    vckAutoEditPlane = nkViewAutoEditPlane,
    vckViewFlag = nkViewSelInfoFlag,
    vckExportFrame = nkViewExportFrame,
};

// The view that owns the camera: redraws, posts view notifications, and says whether the
// editing plane may follow the camera (the session's tool mode is 0).
class TViewCameraOwner {
public:
    virtual ~TViewCameraOwner() = default;
    virtual void cameraRedraw() {}
    virtual void cameraPostViewChanged(TViewChangeKind) {}
    virtual void cameraCompassDirty() {}
    // A camera definition was applied (a script's camera).
    virtual void cameraDefApplied() {}
    // The look-at point moved (setLookAt).
    virtual void lookAtChanged() { cameraRedraw(); }
    virtual bool cameraEditPlaneFollows() const { return true; }
};

// What prepare() widens the depth range by, besides the model.
struct TViewDepthExtras {
    // The working part's preview or the selection, world coordinates, with its margin.
    const TBoundBox* itemBox = nullptr;
    double itemMargin = 0;  // perspective; orthographic views use 20
    // The selection centre and the pin's half length along the view axis.
    std::optional<TPoint3> pinCentre;
    double pinHalfDepth = 0;
    // The placement position in world coordinates (orthographic views).
    std::optional<TPoint3> placement;
    // The visible handles of the edited path part: a point on the view axis at their middle
    // depth and half their depth range.
    std::optional<TPoint3> handleCentre;
    double handleHalfDepth = 0;
};

class TViewCamera {
public:
    static constexpr double kMinDistance = 20;
    static constexpr double kEmptyFitDistance = 400;

    explicit TViewCamera(TViewCameraOwner* owner = nullptr, const TEditSettings* settings = nullptr);
    ~TViewCamera();
    TViewCamera(const TViewCamera&) = delete;
    TViewCamera& operator=(const TViewCamera&) = delete;

    void setSettings(const TEditSettings* settings) { settings_ = settings; }
    void setOwner(TViewCameraOwner* owner) { owner_ = owner; }
    // The session's grid frame (its rotation part is used).
    void setGridFrame(const TMatrix& frame);
    const TMatrix& gridFrame() const { return gridFrame_; }

    // ---- state
    bool perspective() const { return perspective_; }
    const TPoint3& lookAt() const { return lookAt_; }
    double distance() const { return distance_; }
    double fovOverride() const { return fovOverride_; }
    void setFovOverride(double fov) { fovOverride_ = fov; dirty_ = true; }
    // The override when it is 0 or more, else the editing manager's "horFOV".
    double fieldOfView() const;
    double aspect() const { return double(viewW_) / viewH_; }
    int viewportWidth() const { return viewW_; }
    int viewportHeight() const { return viewH_; }
    bool dirty() const { return dirty_; }
    void setDirty() { dirty_ = true; }
    bool fitPending() const { return fitPending_; }
    void setFitPending(bool on) { fitPending_ = on; }
    TEditPlane editPlane() const { return editPlane_; }
    bool autoEditPlane() const { return autoEditPlane_; }
    TRotCtrlKind rotCtrlKind() const { return rotCtrlKind_; }
    // The controller of perspective views (none in orthographic ones).
    TRotationCtrl* rotationCtrl() { return perspective_ ? ctrl_.get() : nullptr; }
    TRotationCtrl* ownController() { return ctrl_.get(); }
    const TMatrix& orthoOrientation(TEditPlane plane) const { return orthoOri_[int(plane)]; }
    bool orthoOrientationIsDefault(TEditPlane plane) const { return orthoOriDefault_[int(plane)]; }
    // The plane keeps its orthographic orientation instead of deriving it from the perspective one.
    void keepOrthoOrientation(TEditPlane plane) { orthoOriDefault_[int(plane)] = false; }
    const TMatrix& orthoBase() const { return orthoBase_; }
    double savedDistance(bool perspective) const { return savedDistance_[perspective ? 1 : 0]; }
    // The orientation prepare uses: the controller's rotation or the orthographic base.
    TMatrix viewOrientation();

    // ---- matrices (valid after prepare)
    const TMatrix& modelView() const { return projection_.modelView(); }
    const TMatrix& projectionMatrix() const { return projection_.projection(); }
    const TGLProjection& projection() const { return projection_; }
    const TFrustum& frustum() const { return frustum_; }
    double nearCache() const { return nearCache_; }
    double farCache() const { return farCache_; }
    double eyeDistance() const;

    // The pane size; a height (or width) of 0 counts as 1.
    void setViewport(int width, int height);
    // Matrices, frustum box and depth range from the model's bounds (world coordinates; an
    // invalid box stands for an empty model) and the stored depth extras. Clears dirty.
    void prepare(const TBoundBox& model);
    // The same after storing the extras.
    void prepare(const TBoundBox& model, const TViewDepthExtras& extras);
    // Keeps a copy of the extras for every later prepare; dirty when they changed.
    void setDepthExtras(const TViewDepthExtras& extras);
    // The edge visibility distance of the last prepare (eye-space depth, negative; 0 in
    // orthographic views): edges of items beyond it are not drawn.
    int edgeMaxVisDist() const { return edgeMaxVisDist_; }
    // The library's "edgeMaxVisEditScrWidthMul" (0: edges at any distance).
    void setEdgeWidthMul(double mul) { edgeWidthMul_ = mul; }

    // ---- camera operations
    // max(value, 20); true when the distance changed.
    bool setDistance(double value);
    void setLookAt(const TPoint3& point, bool add);
    // The distance and look-at that show the whole box; an empty box gives 400 about the origin.
    // onlyIfNeeded: nothing changes when the model already fits around the same centre.
    bool fitToModel(const TBoundBox& model, bool onlyIfNeeded);
    // Looks at the selection's centre when there is a selection.
    bool lookAtSelection(const std::optional<TPoint3>& selCentre);
    // The axis and signed angle of a key rotation of the placement about grid axis axisIndex:
    // with "mapKeyRotate2Screen" the screen axis nearest to it, else the grid frame's axis.
    void getRotationAxis(int axisIndex, bool positive, double angle, TPoint3& axis, double& signedAngle);
    // The last pointer position in the pane (for key zooms).
    void setPointer(int x, int y) { pointerX_ = x; pointerY_ = y; }
    // rotation: wheel notches. control and shift: the modifier keys. selCentre: the selection's
    // centre when there is a selection.
    void zoomByWheel(double rotation, bool control, bool shift, int x, int y, bool keepTarget,
                     const std::optional<TPoint3>& selCentre = std::nullopt);
    void zoomByKey(bool zoomIn, bool slow, const std::optional<TPoint3>& selCentre = std::nullopt);
    // dx, dy in -1, 0, 1: 50 pixels in the plane through the look-at point facing the eye.
    void panBySteps(int dx, int dy);
    // The look-at moves so that point keeps its place under a pixel offset from the centre.
    void panKeepPoint(const TPoint3& point, int dx, int dy);
    // The point under pixel (x, y) on the plane through the look-at point facing the eye.
    bool screenToTargetPlane(double x, double y, TPoint3& out) const;
    // The point under pixel (x, y) on the editing plane through planePoint (world coordinates).
    bool screenToEditPlane(double x, double y, const TPoint3& planePoint, TPoint3& out) const;
    // Pointer panning: in the plane facing the eye (inWorld) or in the editing plane through
    // planePoint.
    void beginPanDrag(int x, int y, bool inWorld, const TPoint3& planePoint = TPoint3());
    void dragPan(int x, int y);
    // Takes a camera definition's camera; false when "aniCamsEnabled" is off.
    bool applyCamera(TCameraDef& camera, bool aniCamsEnabled, bool animationMode);
    // enter false leaves an active override and restores the camera exactly.
    void setCameraOverride(bool enter, bool keepCurrent);
    void endCameraOverride();
    // "Apply camera state": while the animation's camera drives the view (an override is
    // active and the current animation has a camera), the view keeps that camera when the
    // override ends. Answers whether it did.
    bool applyAnimationCamera(bool animationHasCamera);
    bool cameraOverrideActive() const { return override_ != nullptr; }

    // ---- view drags (orbit in perspective, pan in orthographic views or with Shift)
    enum class Drag { none, orbit, pan };
    // planePoint: the editing plane's point for a pan with Control held.
    void beginViewDrag(int x, int y, bool shift, bool control, const TPoint3& planePoint = TPoint3());
    void dragTo(int x, int y);
    void endViewDrag() { drag_ = Drag::none; }
    Drag viewDrag() const { return drag_; }
    // The controller turns the view to the pointer (orbit).
    void rotateDrag(int x, int y);

    // ---- orientation
    // The controller takes the matrix (perspective views only).
    bool applyOrientation(const TMatrix& matrix);
    void orientationChanged();

    // ---- projection modes and editing plane
    void setPerspective(bool on, bool keepDirection);
    bool setEditPlane(TEditPlane plane, bool force);
    void setAutoEditPlane(bool on);
    // Only stores the flag (a stored view state read back).
    void storeAutoEditPlane(bool on) { autoEditPlane_ = on; }
    void chooseEditPlane();
    void updateOrthoView(bool fromPerspective);
    void setOrthoOrientation(const TMatrix& matrix);
    // A new controller of the kind (or the given one for ball), carrying the orientation over.
    bool setRotCtrlKind(TRotCtrlKind kind, bool refresh, std::unique_ptr<TRotationCtrl> controller = nullptr);
    void cycleRotCtrlKind(int step);
    // The view angles 0 left, 1 right, 2 top, 3 bottom, 4 front, 5 back; tilted in perspective
    // views: the 45-degree left (0) or right (1) view. False for any other index.
    bool setViewAngle(int index, bool tilted);
    bool applyOrientationPerspective(const TMatrix& matrix, bool allowSwitch);
    // The initial orientations: the tilted view (right when leftViewAngle is off) for the
    // controller and "YZ", front for "XY", top for "XZ".
    void setDefaultOrientations(bool leftViewAngle);

    // ---- plane geometry
    // The plane's normal axis (turned by the grid frame unless local).
    TPoint3 planeNormal(bool local) const;
    // The two in-plane axes turned by the plane's orthographic orientation, the first one
    // running across the screen.
    void planeAxes(TPoint3& first, TPoint3& second, int& firstIndex, int& secondIndex) const;
    bool isPlaneAxisFlat() const;

    // ---- speed test (perspective views)
    bool startSpeedTest();
    TViewSpeedTest* speedTest() { return speedTest_.get(); }
    // After a draw: counts the frame and turns the view to the next orientation; true when the
    // owner must draw again at once.
    bool endSpeedTestFrame();
    // The draw after the last frame restores the start orientation.
    void takeSpeedTestResult();
    // A button press in the view frees the record.
    void clearSpeedTest() { speedTest_.reset(); }

private:
    struct Override;
    struct PanAnchor {
        TPoint3 point;
        TPoint3 lookAt;
        TPoint3 planePoint;
        TGLProjection projection;  // of the drag's start
        bool inWorld = true;
    };

    double horFovSetting() const;
    // The grid frame's rotation x the view orientation: grid axes in eye space.
    TMatrix gridInEye();
    void redraw() {
        if (owner_)
            owner_->cameraRedraw();
    }
    void post(TViewChangeKind kind) {
        if (owner_)
            owner_->cameraPostViewChanged(kind);
    }
    bool panPoint(const TGLProjection& projection, const TPoint3& lookAt, int x, int y, bool inWorld,
                  const TPoint3& planePoint, TPoint3& out) const;
    void zoomAbout(double delta, const TPoint3* viewShift);

    TViewCameraOwner* owner_;
    const TEditSettings* settings_;
    TGLProjection projection_;
    TFrustum frustum_{-1, 1, -1, 1, 1, 2};
    int viewW_ = 1, viewH_ = 1;
    bool dirty_ = true;
    TPoint3 lookAt_;
    double distance_ = -1;
    double fovOverride_ = -1;
    bool perspective_ = true;
    bool fitPending_ = false;
    // The first frame takes new values: eye-space depths in front of the eye are negative, so
    // the far cache starts at the lowest double (the smallest positive one would be kept).
    TViewDepthExtras extras_;
    TBoundBox extrasBox_;
    int edgeMaxVisDist_ = 0;
    double edgeWidthMul_ = 0;
    double nearCache_ = DBL_MAX;
    double farCache_ = -DBL_MAX;
    std::unique_ptr<TRotationCtrl> ctrl_;
    TRotCtrlKind rotCtrlKind_ = TRotCtrlKind::ball;
    TEditPlane editPlane_ = TEditPlane::xz;
    bool autoEditPlane_ = false;
    TMatrix gridFrame_;
    TMatrix orthoOri_[3];
    bool orthoOriDefault_[3] = {true, true, true};
    TMatrix orthoBase_;
    double savedDistance_[2] = {-1, -1};
    std::unique_ptr<Override> override_;
    std::unique_ptr<TViewSpeedTest> speedTest_;
    PanAnchor panAnchor_;
    Drag drag_ = Drag::none;
    int pointerX_ = 0, pointerY_ = 0;
};
