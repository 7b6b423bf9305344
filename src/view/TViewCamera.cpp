/*
 * Turns a look-at point, a visible width and an orientation into the projection of an edit view,
 * and turns mouse and key input back into changes of those three. Changes mark the camera dirty;
 * prepare() rebuilds projection_, and the pixel-to-world methods answer from that last prepared
 * state. In perspective the orientation comes from the rotation controller, in orthographic views
 * from a right-angled orientation kept for each edit plane and combined with the grid frame. While
 * an animation camera runs, an override record holds the camera to return to.
 */
#include "view/TViewCamera.h"

#include <algorithm>
#include <cmath>

#include "edit/TEditSettings.h"
#include "foundation/TPluckerRay.h"
#include "view/TCameraDef.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegToRad = kPi / 180.0;
constexpr double kCameraRadToDeg = 180.0 / kPi;

TMatrix rotationPart(const TMatrix& m) {
    TMatrix r;
    m.rotationOnly(r);
    return r;
}

// The z range of the eight corners of a box under a matrix.
void widenByBox(const TBoundVolume& box, const TMatrix& m, double margin, double& minZ, double& maxZ, bool& any) {
    for (const TVec3& c : box.corners) {
        const double z = TPoint3(c).projectedDepth(m);
        // The first point replaces the initial zeros instead of merging with them; otherwise z = 0
        // would always lie in the range, even for a model between -1500 and -900.
        minZ = any ? std::min(minZ, z - margin) : z - margin;
        maxZ = any ? std::max(maxZ, z + margin) : z + margin;
        any = true;
    }
}

void widenByPoint(const TPoint3& p, const TMatrix& m, double margin, double& minZ, double& maxZ, bool& any) {
    const double z = p.projectedDepth(m);
    minZ = any ? std::min(minZ, z - margin) : z - margin;
    maxZ = any ? std::max(maxZ, z + margin) : z + margin;
    any = true;
}

}  // namespace

// The camera to go back to when an override ends. Either controller carries the old rotation, or
// copied holds one taken later, which then wins. A negative fovOverride means the configured field
// of view.
struct TViewCamera::Override {
    std::unique_ptr<TRotationCtrl> controller;  // the view's own, kept while the override runs
    std::unique_ptr<TRotationCtrl> copied;      // the camera to keep when the override ends
    TPoint3 lookAt;
    double distance = -1;
    double fovOverride = -1;
    bool perspective = true;
};

TViewCamera::TViewCamera(TViewCameraOwner* owner, const TEditSettings* settings)
    : owner_(owner), settings_(settings), ctrl_(std::make_unique<TArcBall>()) {
    setDefaultOrientations(false);
}

TViewCamera::~TViewCamera() = default;

// Only the rotation of the frame is kept. The orthographic base depends on it and is recomputed,
// without choosing another side to look from.
void TViewCamera::setGridFrame(const TMatrix& frame) {
    gridFrame_ = rotationPart(frame);
    updateOrthoView(false);
}

double TViewCamera::horFovSetting() const {
    return settings_ ? settings_->horFov : 45.0;
}

// Zero or more in fovOverride_ replaces the setting; a negative value leaves the setting in force.
double TViewCamera::fieldOfView() const {
    return fovOverride_ >= 0 ? fovOverride_ : horFovSetting();
}

TMatrix TViewCamera::viewOrientation() {
    if (perspective_)
        return rotationPart(ctrl_->rotation());
    return orthoBase_;
}

// Row i of the result is grid axis i in eye space, so m[i][2] tells how far that axis points along
// the viewing axis.
TMatrix TViewCamera::gridInEye() {
    return gridFrame_ * viewOrientation();
}

// distance_ is the width seen at the look-at point, not the distance to the eye. A width of 1000
// at 90 degrees puts the eye 500 away, at 45 degrees about 1207. A width not yet set counts as
// kEmptyFitDistance.
double TViewCamera::eyeDistance() const {
    const double d = distance_ > 0 ? distance_ : kEmptyFitDistance;
    return 0.5 * d / std::tan(fieldOfView() * 0.5 * kDegToRad);
}

// Sizes below 1 are raised to 1 because width and height are used as divisors, as in
// zoomByWheel().
void TViewCamera::setViewport(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (width != viewW_ || height != viewH_) {
        viewW_ = width;
        viewH_ = height;
        dirty_ = true;
    }
}

// ---------------------------------------------------------------- prepare

void TViewCamera::setDepthExtras(const TViewDepthExtras& extras) {
    TBoundBox box;
    if (extras.itemBox && extras.itemBox->valid)
        box = *extras.itemBox;
    // Two optionals match when both are empty or both hold equal values; the dereference happens
    // only when both are filled.
    auto same = [](const auto& a, const auto& b) {
        return a.has_value() == b.has_value() && (!a || *a == *b);
    };
    const bool boxSame = box.valid == extrasBox_.valid &&
                         (!box.valid || (TPoint3(box.extMin()) == TPoint3(extrasBox_.extMin()) &&
                                         TPoint3(box.extMax()) == TPoint3(extrasBox_.extMax())));
    if (boxSame && extras.itemMargin == extras_.itemMargin && same(extras.pinCentre, extras_.pinCentre) &&
        extras.pinHalfDepth == extras_.pinHalfDepth && same(extras.placement, extras_.placement) &&
        same(extras.handleCentre, extras_.handleCentre) && extras.handleHalfDepth == extras_.handleHalfDepth)
        return;
    extras_ = extras;
    extrasBox_ = box;
    // The caller's box may be gone by the next prepare(), so the pointer is turned to the member
    // copy.
    extras_.itemBox = extrasBox_.valid ? &extrasBox_ : nullptr;
    dirty_ = true;
}

void TViewCamera::prepare(const TBoundBox& model, const TViewDepthExtras& extras) {
    setDepthExtras(extras);
    prepare(model);
}

// Builds the model-view first, widens a z range by everything that has to be visible, and fits the
// clipping planes around it. Eye space looks down negative z, so minZ is the farthest point and
// maxZ the nearest.
void TViewCamera::prepare(const TBoundBox& model) {
    const TViewDepthExtras& extras = extras_;
    const double fov = fieldOfView();
    const double aspect = this->aspect();
    const double distance = distance_ > 0 ? distance_ : kEmptyFitDistance;
    TMatrix modelView;
    modelView.setPos(-lookAt_);
    modelView = modelView * viewOrientation();
    TMatrix projection;
    double minZ = 0, maxZ = 0;
    bool any = false;

    if (perspective_) {
        const double eye = eyeDistance();
        modelView.translate(0, 0, -eye);
        if (model.valid)
            widenByBox(model, modelView, 0, minZ, maxZ, any);
        if (extras.itemBox && extras.itemBox->valid)
            widenByBox(*extras.itemBox, modelView, extras.itemMargin, minZ, maxZ, any);
        if (extras.pinCentre)
            widenByPoint(*extras.pinCentre, modelView, extras.pinHalfDepth, minZ, maxZ, any);
        if (extras.handleCentre)
            widenByPoint(*extras.handleCentre, modelView, extras.handleHalfDepth, minZ, maxZ, any);
        // With nothing to show, the range collapses to the look-at depth, and the 200 unit margins
        // below still give a usable frustum.
        if (!any)
            minZ = maxZ = -eye;
        // Hysteresis: the planes stay while the depth range moves by less than 500.
        if (minZ < nearCache_ || nearCache_ < minZ - 500)
            nearCache_ = minZ - 200;
        else
            minZ = nearCache_;
        if (maxZ > farCache_ || farCache_ > maxZ + 500)
            farCache_ = maxZ + 200;
        else
            maxZ = farCache_;
        // The look-at plane keeps 200 units of depth on both sides, but zNear never falls below 1,
        // since a perspective projection needs a positive near plane.
        const double zNear = std::max(std::min(-maxZ - 5, eye - 200), 1.0);
        double zFar = std::max(eye + 200, 5 - minZ);
        if (zFar < zNear)
            zFar = zNear + 400;
        const double right = zNear * std::tan(fov * 0.5 * kDegToRad), top = right / aspect;
        frustum_ = TFrustum(float(-right), float(right), float(-top), float(top), float(zNear), float(zFar));
        frustum_.getPerspectiveMatrix(projection);
        // Edges farther than the configured multiple of the pane's width are dropped.
        const double t = std::tan(horFovSetting() * 0.5 * kDegToRad);
        // The result is negative or zero. A pane 800 wide with a multiplier of 10 at 90 degrees
        // gives -4000; a multiplier of 0 gives 0. The configured angle is used here even while an
        // override angle is active.
        edgeMaxVisDist_ = edgeWidthMul_ > 0 && t > 0 ? -int(std::trunc(viewW_ * edgeWidthMul_ * 0.5 / t)) : 0;
    } else {
        const double halfW = 0.5 * distance, halfH = halfW / aspect;
        if (model.valid)
            widenByBox(model, modelView, 0, minZ, maxZ, any);
        if (extras.itemBox && extras.itemBox->valid)
            widenByBox(*extras.itemBox, modelView, 20, minZ, maxZ, any);
        if (extras.placement)
            widenByPoint(*extras.placement, modelView, 0, minZ, maxZ, any);
        if (extras.handleCentre)
            widenByPoint(*extras.handleCentre, modelView, extras.handleHalfDepth, minZ, maxZ, any);
        // The shift below puts the nearest point at depth 5 and the farthest at the range plus 5,
        // which leaves room to both planes. A range from -50 to 150 moves by -155, has depths 5 to
        // 205, and gets the minimum far plane of 401.
        const double depth = std::max(401.0, maxZ - minZ + 11);
        frustum_ = TFrustum(float(-halfW), float(halfW), float(-halfH), float(halfH), 1, float(depth));
        modelView.translate(0, 0, -(maxZ + 5));
        frustum_.getOrthoMatrix(projection);
        edgeMaxVisDist_ = 0;
    }
    projection_.setModelView(modelView);
    projection_.setProjection(projection);
    projection_.setViewport(0, 0, viewW_, viewH_);
    projection_.setFrustum(frustum_.left, frustum_.right, frustum_.bottom, frustum_.top);
    projection_.setDepthRange(frustum_.zNear, frustum_.zFar);
    // Cleared last, when projection_ matches the camera again.
    dirty_ = false;
}

// ---------------------------------------------------------------- camera operations

bool TViewCamera::setDistance(double value) {
    value = std::max(value, kMinDistance);
    if (value == distance_)
        return false;
    distance_ = value;
    dirty_ = true;
    redraw();
    return true;
}

// With add, point is an offset in world axes. The owner is told, but no redraw is requested here.
void TViewCamera::setLookAt(const TPoint3& point, bool add) {
    lookAt_ = add ? lookAt_ + point : point;
    dirty_ = true;
    if (owner_)
        owner_->lookAtChanged();
}

// Finds the width that shows the whole model from the present direction, centred on it. The
// pending fit counts as done even if nothing changes. With onlyIfNeeded the camera stays when it
// already looks at the centre from at least the needed width.
bool TViewCamera::fitToModel(const TBoundBox& model, bool onlyIfNeeded) {
    fitPending_ = false;
    TPoint3 centre;
    double distance = 0;
    if (model.valid) {
        centre = TPoint3(model.extCentre());
        const TMatrix orientation = viewOrientation();
        TBoundVolume box;
        for (int i = 0; i < 8; ++i) {
            // Corners are taken relative to the centre and turned into eye axes, so the box is
            // measured as it appears on screen.
            TPoint3 c = TPoint3(model.corners[i]) - centre;
            c.rotateBy(orientation);
            box.corners[i] = TVec3(c);
        }
        box.dirty = true;
        if (perspective_) {
            const double halfH = 0.5 * horFovSetting() * kDegToRad;
            // The vertical half angle follows from the horizontal one through the tangents;
            // dividing the angles themselves by the aspect would be wrong for wide views.
            const double halfV = std::atan(std::tan(halfH) / aspect());
            float width = 0;
            box.fitView(halfH, halfV, &width, nullptr, nullptr, aspect(), 1);
            distance = width;
        } else {
            const TVec3 lo = box.extMin(), hi = box.extMax();
            // The height is multiplied by the aspect because distance is a width. A box 200 by 150
            // in a pane of aspect 2 needs max(220, 330), so 330, including the ten percent margin.
            distance = std::max(1.1 * (double(hi.x) - lo.x), 1.1 * (double(hi.y) - lo.y) * aspect());
        }
    }
    // Written as a negated comparison so that NaN also ends up at the default, as do an invalid
    // model and a zero extent.
    if (!(distance > 0) || !std::isfinite(distance))
        distance = kEmptyFitDistance;
    else if (distance < kMinDistance)
        distance = kMinDistance;
    if (onlyIfNeeded && distance <= distance_ && centre.sameAs(lookAt_, 0.0001))
        return false;
    setDistance(distance);
    setLookAt(centre, false);
    // Needed because setDistance() requests no redraw when only the centre moved.
    redraw();
    return true;
}

bool TViewCamera::lookAtSelection(const std::optional<TPoint3>& selCentre) {
    if (!selCentre)
        return false;
    setLookAt(*selCentre, false);
    return true;
}

// Gives the axis and the signed angle for a key rotation. With mapKeyRotate2Screen the grid axis
// nearest to the screen axis is used, found by snapping the view to right angles; otherwise the
// grid's own axis.
void TViewCamera::getRotationAxis(int axisIndex, bool positive, double angle, TPoint3& axis, double& signedAngle) {
    axisIndex = std::clamp(axisIndex, 0, 2);
    if (settings_ && settings_->mapKeyRotate2Screen) {
        TMatrix m = viewOrientation() * gridFrame_;
        m.snapRotation();
        axis = m.column(axisIndex);
    } else {
        axis = gridFrame_.row(axisIndex);
    }
    // The middle axis turns the opposite way to the other two: positive with 15 degrees gives -15
    // for axes 0 and 2, and 15 for axis 1.
    const bool negate = axisIndex == 1 ? !positive : positive;
    signedAngle = negate ? -angle : angle;
}

// viewShift is in eye axes and is turned back into the world by the inverse orientation, which for
// a pure rotation is the transpose.
void TViewCamera::zoomAbout(double delta, const TPoint3* viewShift) {
    if (viewShift) {
        TMatrix back = viewOrientation();
        back.transposeRot();
        TPoint3 shift = *viewShift;
        shift.rotateBy(back);
        setLookAt(shift, true);
    }
    setDistance(distance_ + delta);
}

void TViewCamera::zoomByWheel(double rotation, bool control, bool shift, int x, int y, bool keepTarget,
                              const std::optional<TPoint3>& selCentre) {
    // The share of the width changed per notch: a quarter normally, a tenth with control, half
    // with control and shift. Shift alone changes nothing.
    const double factor = control ? (shift ? 0.5 : 0.1) : 0.25;
    const bool inverse = settings_ && settings_->inverseMouseWheel;
    // Without the inverse setting a positive rotation zooms in: a width of 1000 becomes 750 after
    // one notch.
    const double steps = inverse ? rotation : -rotation;
    const double d = distance_;
    const double delta = steps * factor * d;
    const int mode = settings_ ? settings_->zoomMode : 1;
    enum { straight, pointer, selection } about = straight;
    if (!keepTarget) {
        // Modes 2 and 3 both prefer the selection and differ in the fallback without one: the
        // pointer for 2, the view centre for 3. keepTarget forces the centre.
        if (mode == 1)
            about = pointer;
        else if (mode == 2)
            about = selCentre ? selection : pointer;
        else if (mode == 3)
            about = selCentre ? selection : straight;
    }
    if (about == straight) {
        setDistance(d + delta);
        return;
    }
    // Clamped the same way as in setDistance(), so the shift matches the width really reached; at
    // the minimum there is no sideways drift.
    const double n = std::max(kMinDistance, d + delta);
    if (n == d)
        return;
    TPoint3 shiftView;
    if (about == pointer) {
        const double w = viewW_, h = viewH_;
        // Keeps the point under the pointer in place. Going from 1000 to 750 at the right edge
        // shifts by 250 * 0.5 = 125; the half width is then 375, and 375 + 125 is the old 500. The
        // y term has the opposite sign because pixels count downwards.
        shiftView = TPoint3((d - n) * (x / w - 0.5), (n - d) * (y / h - 0.5) * (h / w), 0);
    } else {
        TPoint3 c = *selCentre - lookAt_;
        c.rotateBy(viewOrientation());
        // Keeps the selection at the same relative place on screen. An offset of 200 at width 1000
        // shifts by 50 when going to 750, and the 150 left is again a fifth of the width.
        shiftView = TPoint3(c.x * (1 - n / d), c.y * (1 - n / d), 0);
    }
    zoomAbout(delta, &shiftView);
}

void TViewCamera::zoomByKey(bool zoomIn, bool slow, const std::optional<TPoint3>& selCentre) {
    const bool inverse = settings_ && settings_->inverseMouseWheel;
    // One notch whose sign reduces the distance for zoomIn whatever the wheel setting says.
    double rotation = inverse ? -1 : 1;
    if (!zoomIn)
        rotation = -rotation;
    // Uses the last known pointer position, so a key zoom follows the same target rules as the
    // wheel.
    zoomByWheel(rotation, slow, false, pointerX_, pointerY_, false, selCentre);
}

namespace {

// The pick line of pane pixel (x, y from the top) in the world.
bool pickLine(const TGLProjection& projection, double x, double y, TPoint3& nearPoint, TPoint3& farPoint) {
    return projection.unproject(x, projection.viewportHeight() - y, nearPoint, farPoint, true);
}

bool lineOnPlane(const TPoint3& nearPoint, const TPoint3& farPoint, const TPoint3& planePoint,
                 const TPoint3& normal, TPoint3& out) {
    // A line parallel to the plane gives no finite parameter and so no point. The parameter is not
    // limited to the segment, so hits beyond the near or far point count too.
    const double t = rayPlaneParam(nearPoint, farPoint - nearPoint, planePoint, normal);
    if (!std::isfinite(t))
        return false;
    out = nearPoint + (farPoint - nearPoint) * t;
    return true;
}

// The point under pixel (x, y) on the plane through lookAt facing the eye of the projection.
bool targetPlanePoint(const TGLProjection& projection, const TPoint3& lookAt, double x, double y, TPoint3& out) {
    TPoint3 nearPoint, farPoint;
    if (!pickLine(projection, x, y, nearPoint, farPoint))
        return false;
    // The viewing axis in the world: the eye's Z axis taken back through the orientation.
    const TMatrix& mv = projection.modelView();
    return lineOnPlane(nearPoint, farPoint, lookAt, TPoint3(mv.m[0][2], mv.m[1][2], mv.m[2][2]), out);
}

}  // namespace

// Combines the last prepared projection with the present look-at point; after a camera change the
// result only fits once prepare() has run.
bool TViewCamera::screenToTargetPlane(double x, double y, TPoint3& out) const {
    return targetPlanePoint(projection_, lookAt_, x, y, out);
}

bool TViewCamera::screenToEditPlane(double x, double y, const TPoint3& planePoint, TPoint3& out) const {
    TPoint3 nearPoint, farPoint;
    return pickLine(projection_, x, y, nearPoint, farPoint) &&
           lineOnPlane(nearPoint, farPoint, planePoint, planeNormal(false), out);
}

// inWorld selects the plane through the look-at point that faces the eye; otherwise the hit is on
// the edit plane through planePoint.
bool TViewCamera::panPoint(const TGLProjection& projection, const TPoint3& lookAt, int x, int y, bool inWorld,
                           const TPoint3& planePoint, TPoint3& out) const {
    if (inWorld)
        return targetPlanePoint(projection, lookAt, x, y, out);
    TPoint3 nearPoint, farPoint;
    return pickLine(projection, x, y, nearPoint, farPoint) &&
           lineOnPlane(nearPoint, farPoint, planePoint, planeNormal(false), out);
}

void TViewCamera::panBySteps(int dx, int dy) {
    const int cx = viewW_ / 2, cy = viewH_ / 2;
    TPoint3 centre, offset;
    if (!screenToTargetPlane(cx, cy, centre) || !screenToTargetPlane(cx + 50 * dx, cy + 50 * dy, offset))
        return;
    // One step is 50 pixels. The look-at point moves against the step, so with dx = 1 the picture
    // moves 50 pixels to the right.
    setLookAt(centre - offset, true);
}

void TViewCamera::panKeepPoint(const TPoint3& point, int dx, int dy) {
    const int cx = viewW_ / 2, cy = viewH_ / 2;
    TPoint3 centre, offset;
    if (!screenToTargetPlane(cx, cy, centre) || !screenToTargetPlane(cx + dx, cy + dy, offset))
        return;
    // Places the view so that point appears dx, dy pixels from the pane's centre: the look-at
    // point is put back from it by the world offset of those pixels.
    setLookAt(centre - offset + point, false);
}

void TViewCamera::beginPanDrag(int x, int y, bool inWorld, const TPoint3& planePoint) {
    panAnchor_.inWorld = inWorld;
    panAnchor_.planePoint = planePoint;
    panAnchor_.lookAt = lookAt_;
    // A copy is needed because prepare() rewrites projection_ as soon as the drag has moved the
    // view.
    panAnchor_.projection = projection_;
    panPoint(projection_, lookAt_, x, y, inWorld, planePoint, panAnchor_.point);
}

void TViewCamera::dragPan(int x, int y) {
    // Both points through the projection of the drag's start: the grabbed point stays under
    // the pointer however often the view is prepared in between.
    TPoint3 p;
    // The new position is computed from the start of the drag, not from the previous move, so
    // rounding does not add up.
    if (panPoint(panAnchor_.projection, panAnchor_.lookAt, x, y, panAnchor_.inWorld, panAnchor_.planePoint, p))
        setLookAt(panAnchor_.lookAt + panAnchor_.point - p, false);
}

// Takes over a camera definition. In animation mode the user's camera is recorded first, once per
// override, and must be recorded before the fields below are overwritten. Outside it nothing is
// kept to return to.
bool TViewCamera::applyCamera(TCameraDef& camera, bool aniCamsEnabled, bool animationMode) {
    if (!aniCamsEnabled)
        return false;
    if (!animationMode)
        setPerspective(true, false);
    else if (!override_)
        setCameraOverride(true, false);
    camera.updateIfDirty();
    lookAt_ = camera.lookAt;
    fovOverride_ = camera.horFov;
    // The inverse of eyeDistance(): a camera 500 away at 90 degrees gives a width of 1000, which
    // eyeDistance() turns back into 500 with the same angle.
    distance_ = std::tan(camera.horFov * 0.5 * kDegToRad) * 2 * camera.distance;
    TMatrix orientation;
    camera.getViewMatrix(orientation);
    ctrl_->setRotation(orientation);
    dirty_ = true;
    if (owner_) {
        owner_->cameraCompassDirty();
        owner_->cameraDefApplied();
    }
    return true;
}

// Entering records the camera, leaving restores it. With keepCurrent the record is filled with the
// camera as it is now, so that leaving keeps this view; keepCurrent has no effect when leaving.
void TViewCamera::setCameraOverride(bool enter, bool keepCurrent) {
    if (enter) {
        if (!override_)
            override_ = std::make_unique<Override>();
        if (keepCurrent) {
            auto copy = std::make_unique<TArcBall>();
            copy->setRotation(ctrl_->rotation());
            override_->copied = std::move(copy);
            override_->perspective = true;
        } else {
            // The mode is noted before the switch to perspective, and the distance further down
            // after it, so the recorded distance is the perspective one.
            override_->perspective = perspective_;
            setPerspective(true, false);
            override_->controller = std::move(ctrl_);
            ctrl_ = std::make_unique<TArcBall>();
        }
        override_->distance = distance_;
        override_->lookAt = lookAt_;
        override_->fovOverride = fovOverride_;
        return;
    }
    if (!override_)
        return;
    std::unique_ptr<Override> record = std::move(override_);
    // Set before setPerspective() below, which files the present distance under the projection it
    // leaves. Going back to an orthographic view thus keeps the perspective width for later and
    // brings back the orthographic one.
    distance_ = record->distance;
    if (record->controller)
        ctrl_ = std::move(record->controller);
    else if (!ctrl_)
        ctrl_ = std::make_unique<TArcBall>();
    lookAt_ = record->lookAt;
    fovOverride_ = record->fovOverride;
    setPerspective(record->perspective, false);
    if (record->copied) {
        // The copied rotation replaces the controller restored above, and the view changes to the
        // ball kind.
        setRotCtrlKind(TRotCtrlKind::ball, true, std::move(record->copied));
    } else {
        dirty_ = true;
        if (owner_)
            owner_->cameraCompassDirty();
        redraw();
    }
}

// Lets the user keep the view the animation camera shows. The override goes on; only the camera it
// returns to changes.
bool TViewCamera::applyAnimationCamera(bool animationHasCamera) {
    if (!animationHasCamera || !override_)
        return false;
    setCameraOverride(true, true);
    return true;
}

void TViewCamera::endCameraOverride() {
    setCameraOverride(false, false);
    redraw();
}

// ---------------------------------------------------------------- view drags

void TViewCamera::beginViewDrag(int x, int y, bool shift, bool control, const TPoint3& planePoint) {
    if (!perspective_ || shift) {
        beginPanDrag(x, y, !control, planePoint);
        drag_ = Drag::pan;
    } else {
        ctrl_->beginDrag(x, y, TRect(0, 0, viewW_, viewH_));
        drag_ = Drag::orbit;
    }
}

void TViewCamera::dragTo(int x, int y) {
    if (drag_ == Drag::orbit)
        rotateDrag(x, y);
    else if (drag_ == Drag::pan)
        dragPan(x, y);
}

void TViewCamera::rotateDrag(int x, int y) {
    if (!perspective_)
        return;
    ctrl_->drag(x, y);
    orientationChanged();
    dirty_ = true;
}

// ---------------------------------------------------------------- orientation

bool TViewCamera::applyOrientation(const TMatrix& matrix) {
    if (!perspective_)
        return false;
    ctrl_->setRotation(matrix);
    dirty_ = true;
    orientationChanged();
    return true;
}

void TViewCamera::orientationChanged() {
    dirty_ = true;
    redraw();
    if (perspective_) {
        if (owner_)
            owner_->cameraCompassDirty();
        if (autoEditPlane_)
            chooseEditPlane();
    }
}

void TViewCamera::setDefaultOrientations(bool leftViewAngle) {
    TMatrix tilted;
    tiltedViewRotation(!leftViewAngle, tilted);
    ctrl_->setRotation(tilted);
    presetViewRotation(4, orthoOri_[int(TEditPlane::xy)]);
    presetViewRotation(2, orthoOri_[int(TEditPlane::xz)]);
    presetViewRotation(leftViewAngle ? 0 : 1, orthoOri_[int(TEditPlane::yz)]);
    // Marked as defaults, these orientations may be replaced once by the side nearer to the
    // perspective camera; see updateOrthoView().
    for (bool& d : orthoOriDefault_)
        d = true;
    updateOrthoView(false);
}

// ---------------------------------------------------------------- projection modes

void TViewCamera::setPerspective(bool on, bool keepDirection) {
    if (on == perspective_)
        return;
    // A drag of the old projection ends here: an orbit has no controller in orthographic views.
    drag_ = Drag::none;
    // Each projection has its own width: slot 1 for perspective, slot 0 for orthographic.
    savedDistance_[perspective_ ? 1 : 0] = distance_;
    const bool autoPlane = autoEditPlane_;
    autoEditPlane_ = false;
    if (on) {
        if (keepDirection)
            ctrl_->setRotation(orthoBase_);
        perspective_ = true;
    } else {
        TMatrix m;
        // Read before perspective_ changes, because viewOrientation() would otherwise return the
        // old orthographic base.
        if (keepDirection)
            m = gridInEye();
        perspective_ = false;
        if (keepDirection)
            setOrthoOrientation(m);
        else
            updateOrthoView(true);
    }
    // A negative saved width means this projection has none of its own, so a fit is requested.
    distance_ = savedDistance_[on ? 1 : 0];
    if (distance_ < 0)
        fitPending_ = true;
    dirty_ = true;
    // Restored before the change is posted, so listeners see the real setting.
    autoEditPlane_ = autoPlane;
    post(vckProjection);
}

bool TViewCamera::setEditPlane(TEditPlane plane, bool force) {
    if (plane != editPlane_) {
        editPlane_ = plane;
        if (!perspective_) {
            updateOrthoView(true);
            // The view was just updated, so the forced update below would only repeat it.
            force = false;
        }
        post(vckEditPlane);
    }
    if (force)
        updateOrthoView(true);
    return true;
}

void TViewCamera::setAutoEditPlane(bool on) {
    if (on == autoEditPlane_)
        return;
    autoEditPlane_ = on;
    if (on && perspective_)
        chooseEditPlane();
    post(vckAutoEditPlane);
}

void TViewCamera::updateOrthoView(bool fromPerspective) {
    const int plane = int(editPlane_);
    if (fromPerspective && orthoOriDefault_[plane]) {
        // The grid axes in eye space under the perspective camera: the side it looks from.
        const TMatrix m = gridFrame_ * rotationPart(ctrl_->rotation());
        int preset = 4;
        switch (editPlane_) {
        case TEditPlane::xy: preset = m.m[2][2] < 0 ? 4 : 5; break;
        case TEditPlane::yz: preset = m.m[0][2] < 0 ? 1 : 0; break;
        case TEditPlane::xz: preset = m.m[1][2] < 0 ? 2 : 3; break;
        }
        presetViewRotation(preset, orthoOri_[plane]);
        // The side is chosen once; later visits to this plane return to it until the defaults are
        // set again.
        orthoOriDefault_[plane] = false;
    }
    TMatrix inverse = gridFrame_;
    inverse.transposeRot();
    // With the grid's inverse in front, gridFrame_ * orthoBase_ is exactly the stored orientation,
    // so the grid stays square to the screen however it is turned.
    orthoBase_ = inverse * orthoOri_[plane];
    dirty_ = true;
}

void TViewCamera::setOrthoOrientation(const TMatrix& matrix) {
    TMatrix snapped = rotationPart(matrix);
    snapped.snapRotation();
    // A plane's number is the index of its normal axis, and each axis has two directions, so
    // direction 5 halves to plane 2.
    const int plane = zAxisDirIndex(snapped) / 2;
    orthoOri_[plane] = snapped;
    // Cleared before setEditPlane(), whose update would otherwise replace the orientation just
    // stored by a preset.
    orthoOriDefault_[plane] = false;
    if (!owner_ || owner_->cameraEditPlaneFollows())
        setEditPlane(TEditPlane(plane), true);
    else if (plane == int(editPlane_))
        updateOrthoView(false);
}

// Picks the plane whose normal is closest to the viewing axis. The owner can decline, and then the
// edit plane stays.
void TViewCamera::chooseEditPlane() {
    const TMatrix m = gridInEye();
    double angles[3];
    for (int i = 0; i < 3; ++i) {
        const double dot = m.m[i][2];
        double angle = 40;
        // Rounding can push the product slightly past 1, where acos() gives NaN; such an axis
        // keeps 40 and is passed over.
        if (std::fabs(dot) <= 1) {
            angle = std::acos(dot) * kCameraRadToDeg;
            // Both directions of an axis count alike: a product of -0.9 gives about 154 degrees,
            // folded to 26.
            if (angle > 90)
                angle = 180 - angle;
            if (angle < 1)
                angle = 40;
        }
        angles[i] = angle;
    }
    int plane = -1;
    // Ties prefer Y over X and Z, and Z over X.
    for (int axis : {1, 2, 0})
        if (angles[axis] < 40 && (plane < 0 || angles[axis] < angles[plane]))
            plane = axis;
    // Reached when no axis is between 1 and 40 degrees off, as in an even corner view with about
    // 55 degrees for each, or when looking straight along one.
    if (plane < 0) {
        TMatrix snapped = m;
        snapped.snapRotation();
        plane = zAxisDirIndex(snapped) / 2;
    }
    if (!owner_ || owner_->cameraEditPlaneFollows())
        setEditPlane(TEditPlane(plane), false);
}

bool TViewCamera::setRotCtrlKind(TRotCtrlKind kind, bool refresh, std::unique_ptr<TRotationCtrl> controller) {
    if (ctrl_ && kind == rotCtrlKind_ && !controller)
        return false;
    // Read before the controller is replaced, so changing the kind does not turn the view. A ball
    // controller passed in keeps its own rotation instead.
    const TMatrix carried = ctrl_ ? ctrl_->rotation() : TMatrix();
    const bool given = controller != nullptr && kind == TRotCtrlKind::ball;
    if (kind == TRotCtrlKind::spin)
        ctrl_ = std::make_unique<TViewOrbitTracker>();
    else
        ctrl_ = given ? std::move(controller) : std::make_unique<TArcBall>();
    rotCtrlKind_ = kind;
    if (!given)
        ctrl_->setRotation(carried);
    if (refresh && perspective_)
        orientationChanged();
    post(vckRotCtrlKind);
    return true;
}

void TViewCamera::cycleRotCtrlKind(int step) {
    // The second modulo handles negative steps: kind 0 with step -1 gives -1, then 1.
    const int kind = ((int(rotCtrlKind_) + step) % 2 + 2) % 2;
    setRotCtrlKind(TRotCtrlKind(kind), true);
}

bool TViewCamera::setViewAngle(int index, bool tilted) {
    TMatrix m;
    // Tilted views exist only in perspective and only for index 0 and 1; an orthographic view
    // ignores tilted and takes the preset. An invalid index returns false and changes nothing.
    if (perspective_ && tilted) {
        if (index != 0 && index != 1)
            return false;
        tiltedViewRotation(index == 1, m);
        applyOrientation(m);
    } else {
        if (!presetViewRotation(index, m))
            return false;
        if (perspective_)
            applyOrientation(m);
        else
            setOrthoOrientation(m);
    }
    redraw();
    return true;
}

bool TViewCamera::applyOrientationPerspective(const TMatrix& matrix, bool allowSwitch) {
    if (!perspective_) {
        if (!allowSwitch)
            return false;
        // Must come first, since applyOrientation() refuses in an orthographic view. The old
        // direction need not be kept because it is replaced next.
        setPerspective(true, false);
    }
    applyOrientation(matrix);
    redraw();
    return true;
}

// ---------------------------------------------------------------- plane geometry

TPoint3 TViewCamera::planeNormal(bool local) const {
    const int axis = int(editPlane_);
    TPoint3 n(axis == 0, axis == 1, axis == 2);
    if (!local)
        n.rotateBy(gridFrame_);
    return n;
}

// Gives the plane's two axes as they lie on screen in its orthographic view, with first along the
// screen's horizontal. The indices name the grid axes and are swapped together with the vectors.
void TViewCamera::planeAxes(TPoint3& first, TPoint3& second, int& firstIndex, int& secondIndex) const {
    static const int kAxes[3][2] = {{2, 1}, {0, 2}, {0, 1}};
    firstIndex = kAxes[int(editPlane_)][0];
    secondIndex = kAxes[int(editPlane_)][1];
    auto unit = [](int i) { return TPoint3(i == 0, i == 1, i == 2); };
    first = unit(firstIndex);
    second = unit(secondIndex);
    first.rotateBy(orthoOri_[int(editPlane_)]);
    second.rotateBy(orthoOri_[int(editPlane_)]);
    // The stored orientations are right-angled, so x is near 0 or near 1 in size and 0.5 separates
    // the two cases.
    if (std::fabs(first.x) < 0.5) {
        std::swap(first, second);
        std::swap(firstIndex, secondIndex);
    }
}

// True exactly when planeAxes() swaps its pair, that is, when the plane's first listed axis runs
// vertically on screen.
bool TViewCamera::isPlaneAxisFlat() const {
    TPoint3 first(editPlane_ == TEditPlane::yz ? TPoint3(0, 0, 1) : TPoint3(1, 0, 0));
    first.rotateBy(orthoOri_[int(editPlane_)]);
    return std::fabs(first.x) < 0.5;
}

// ---------------------------------------------------------------- speed test

bool TViewCamera::startSpeedTest() {
    if (!perspective_)
        return false;
    speedTest_ = std::make_unique<TViewSpeedTest>(ctrl_->rotation());
    redraw();
    return true;
}

// Called after each drawn frame. True means another orientation was applied and a redraw
// requested, which keeps the test running; false means no test is active or it has just ended.
bool TViewCamera::endSpeedTestFrame() {
    if (!speedTest_ || !speedTest_->active())
        return false;
    speedTest_->endFrame();
    if (!speedTest_->active())
        return false;
    applyOrientation(speedTest_->frameOrientation());
    return true;
}

void TViewCamera::takeSpeedTestResult() {
    if (!speedTest_ || !speedTest_->resultPending())
        return;
    speedTest_->takeResult();
    // Puts the view back to the orientation it had when the test began.
    applyOrientation(speedTest_->startOrientation());
}
