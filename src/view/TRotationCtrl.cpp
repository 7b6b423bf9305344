/*
 * Turns pointer drags and matrices into the state of two rotation controllers, and builds the
 * fixed view orientations. drag, reset and setRotation change only a quaternion or a tilt and yaw
 * and set dirty_; the matrices follow in syncMatrix at the next read. beginDrag has to run before
 * drag because it stores the point to measure from. The ball then adds up steps between pointer
 * positions, while the orbit tracker measures from the press each time.
 */
#include "view/TRotationCtrl.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kRadToDeg = 180.0 / 3.14159265358979323846;

// Rx(a) then Ry(b) ... in the row-vector convention: each factor applies after the previous one.
TMatrix rotX(double degrees) {
    TMatrix m;
    m.setRotation(degrees, 1, 0, 0, true);
    return m;
}
TMatrix rotY(double degrees) {
    TMatrix m;
    m.setRotation(degrees, 0, 1, 0, true);
    return m;
}

// The z of a normalised pointer position on the virtual ball, with the hyperbolic sheet
// beyond r / sqrt(2).
double ballZ(double x, double y, double r) {
    // Both sheets give r / sqrt(2) where they meet, so the depth does not jump there. Farther out
    // the sphere has no real root: with r 0.5 and d 1 the hyperbola gives 0.125.
    const double d = std::sqrt(x * x + y * y);
    if (d < r * 0.7071067811865476)
        return std::sqrt(r * r - d * d);
    return r * r / (2 * d);
}

}  // namespace

double signedAngleAbout(const TPoint3& axis, const TPoint3& a, const TPoint3& b) {
    // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN.
    const double angle = std::acos(std::clamp(a.dot(b), -1.0, 1.0));
    // About y, going from x to z gives +pi/2 and from x to -z gives -pi/2.
    return axis.cross(b).dot(a) < 0 ? -angle : angle;
}

// ---------------------------------------------------------------- TRotationCtrl

void TRotationCtrl::finishSync() {
    output_ = rotation_;
    output_.transposeRot();
    dirty_ = false;
}

std::unique_ptr<TRotationCtrl> makeRotationCtrl(TRotCtrlKind kind) {
    if (kind == TRotCtrlKind::spin)
        return std::make_unique<TViewOrbitTracker>();
    return std::make_unique<TArcBall>();
}

// ---------------------------------------------------------------- TArcBall

void TArcBall::syncMatrix() {
    rotation_.setFromQuat(quaternion_);
    finishSync();
}

void TArcBall::reset() {
    dragCount_ = 0;
    quaternion_ = TQuaternion();
    dirty_ = true;
}

void TArcBall::beginDrag(int x, int y, const TRect& rect) {
    rect_ = rect;
    lastX_ = x - rect.x;
    lastY_ = y - rect.y;
}

void TArcBall::drag(int x, int y) {
    const int px = x - rect_.x, py = y - rect_.y;
    // Equal points have a zero cross product and so no axis to turn about.
    if (px == lastX_ && py == lastY_)
        return;
    // An empty pane gives no rotation instead of a division by zero.
    if (rect_.w <= 0 || rect_.h <= 0)
        return;
    const double w = rect_.w, h = rect_.h;
    // Maps pixels to -1..1 across the pane: at width 200, pixel 150 becomes 0.5.
    const double ux = (2.0 * lastX_ - w) / w, uy = (2.0 * lastY_ - h) / h;
    const double vx = (2.0 * px - w) / w, vy = (2.0 * py - h) / h;
    const TPoint3 u(ux, uy, ballZ(ux, uy, radius_));
    const TPoint3 v(vx, vy, ballZ(vx, vy, radius_));
    // The chord over the diameter is the sine of half the turn, which is what a quaternion holds:
    // a chord of 0.5 at radius 0.5 gives s 0.5, angle 30 degrees and a turn of 60. Points on the
    // hyperbolic sheet can lie more than a diameter apart, hence the clamp.
    const double s = std::clamp((u - v).length() / (2 * radius_), -1.0, 1.0);
    const double angle = std::asin(s);
    const TPoint3 axis = v.cross(u).normalized();
    const TQuaternion step(s * axis.x, s * axis.y, s * axis.z, std::cos(angle));
    TQuaternion next;
    next.setMul(step, quaternion_);  // quaternion x step
    quaternion_ = next;
    // Rounding in repeated products moves the quaternion away from unit length, so it is rescaled
    // every 25 steps.
    if (++dragCount_ >= 25) {
        const double len = std::sqrt(quaternion_.dot(quaternion_));
        if (len != 0)
            quaternion_ = TQuaternion(quaternion_.x / len, quaternion_.y / len, quaternion_.z / len,
                                      quaternion_.w / len);
        dragCount_ = 0;
    }
    dirty_ = true;
    lastX_ = px;
    lastY_ = py;
}

void TArcBall::setRotation(const TMatrix& matrix) {
    TQuaternion q;
    q.setFromMatrix(matrix);
    const double len = std::sqrt(q.dot(q));
    if (len != 0)
        q = TQuaternion(q.x / len, q.y / len, q.z / len, q.w / len);
    quaternion_ = q;
    dragCount_ = 0;
    dirty_ = true;
}

// ---------------------------------------------------------------- TViewOrbitTracker

void TViewOrbitTracker::syncMatrix() {
    rotation_.setRotation(yaw_, 0, 1, 0, true);
    // With tilt and yaw 0 only the half turn about x remains, which is the front preset.
    rotation_.rotateRot(double(tilt_) + 180, 1, 0, 0, true);
    finishSync();
}

void TViewOrbitTracker::reset() {
    tilt_ = defaultTilt_;
    yaw_ = 0;
    dirty_ = true;
}

void TViewOrbitTracker::beginDrag(int x, int y, const TRect& rect) {
    startTilt_ = tilt_;
    startYaw_ = yaw_;
    startX_ = x;
    startY_ = y;
    // A pane under 400 pixels turns 180 degrees over its full width, so 200 pixels give 0.9 per
    // pixel. From 400 up the rate stays at 0.45, which is 180 / 400, so the two cases join.
    perPixelX_ = rect.w < 400 ? 180.0 / std::max(rect.w, 1) : 0.45;
    perPixelY_ = rect.h < 400 ? 180.0 / std::max(rect.h, 1) : 0.45;
}

void TViewOrbitTracker::drag(int x, int y) {
    // Measuring from the press means overshoot at the limit is not stored: returning to the press
    // point restores the starting tilt.
    tilt_ = float(std::clamp(startTilt_ + (startY_ - y) * perPixelY_, -90.0, 90.0));
    yaw_ = float(startYaw_ + (startX_ - x) * perPixelX_);
    dirty_ = true;
}

void TViewOrbitTracker::setRotation(const TMatrix& matrix) {
    TPoint3 y(0, 1, 0), x(1, 0, 0);
    y.rotateBy(matrix);
    x.rotateBy(matrix);
    // Undoes the 180 that syncMatrix adds: a tilt of 15 is read back as -345 and wrapped to 15
    // below. Only tilt and yaw are kept, so a roll in the matrix is not reproduced.
    double tilt = -signedAngleAbout(TPoint3(1, 0, 0), TPoint3(0, 1, 0), y.normalized()) * kRadToDeg - 180;
    const double yaw = signedAngleAbout(TPoint3(0, 1, 0), TPoint3(1, 0, 0), x.normalized()) * kRadToDeg;
    while (tilt > 180)
        tilt -= 360;
    while (tilt < -180)
        tilt += 360;
    tilt_ = float(std::clamp(tilt, -90.0, 90.0));
    yaw_ = float(yaw);
    dirty_ = true;
}

// ---------------------------------------------------------------- presets

bool presetViewRotation(int kind, TMatrix& out) {
    // Back, left and right are the front view's half turn about x followed by a turn about y.
    switch (kind) {
    case 0: out = rotX(180) * rotY(-90); return true;
    case 1: out = rotX(180) * rotY(90); return true;
    case 2: out = rotX(-90); return true;
    case 3: out = rotX(90); return true;
    case 4: out = rotX(180); return true;
    case 5: out = rotX(180) * rotY(180); return true;
    default: return false;
    }
}

void tiltedViewRotation(bool right, TMatrix& out) {
    out = rotX(180) * rotY(right ? 60 : -60) * rotX(15);
}
