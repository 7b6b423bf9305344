// Rotation controllers of a perspective view: they turn pointer drags into a rotation, can be
// set from a matrix and give the matrix the view draws with. TArcBall is the free "ball"
// control, TViewOrbitTracker the "spin" control (yaw about the vertical axis, tilt clamped to
// [-90, 90]). Also the preset view orientations.
//
// rotation() is the controller's orientation in the form setRotation takes (a controller set
// from another's rotation() reproduces it); output() is its 3x3 part transposed, the matrix
// the view multiplies its model-view by. Both are rebuilt by syncMatrix when dirty.
#pragma once

#include <memory>

#include "foundation/TMatrix.h"
#include "foundation/TRect.h"
#include "foundation/TVector.h"

enum class TRotCtrlKind : int { ball = 0, spin = 1 };

class TRotationCtrl {
public:
    virtual ~TRotationCtrl() = default;

    virtual void syncMatrix() = 0;
    virtual void reset() = 0;
    // A pointer drag in the pane rect (window coordinates).
    virtual void beginDrag(int x, int y, const TRect& rect) = 0;
    virtual void drag(int x, int y) = 0;
    virtual void setRotation(const TMatrix& matrix) = 0;
    virtual TRotCtrlKind kind() const = 0;
    virtual std::unique_ptr<TRotationCtrl> clone() const = 0;

    bool dirty() const { return dirty_; }
    // Brought up to date first.
    const TMatrix& rotation() { update(); return rotation_; }
    const TMatrix& output() { update(); return output_; }

protected:
    void update() {
        if (dirty_)
            syncMatrix();
    }
    // output = rotation with its 3x3 part transposed; clears dirty.
    void finishSync();

    bool dirty_ = true;
    TMatrix rotation_;
    TMatrix output_;
};

class TArcBall : public TRotationCtrl {
public:
    void syncMatrix() override;
    void reset() override;
    void beginDrag(int x, int y, const TRect& rect) override;
    void drag(int x, int y) override;
    void setRotation(const TMatrix& matrix) override;
    TRotCtrlKind kind() const override { return TRotCtrlKind::ball; }
    std::unique_ptr<TRotationCtrl> clone() const override { return std::make_unique<TArcBall>(*this); }

    const TQuaternion& quaternion() const { return quaternion_; }
    int dragCount() const { return dragCount_; }

private:
    double radius_ = 0.5;  // in normalised pointer coordinates (the pane spans -1 to 1)
    int dragCount_ = 0;
    TQuaternion quaternion_;
    // The drag in progress.
    TRect rect_;
    int lastX_ = 0, lastY_ = 0;
};

class TViewOrbitTracker : public TRotationCtrl {
public:
    static constexpr float kDefaultTilt = 15;

    void syncMatrix() override;
    void reset() override;
    void beginDrag(int x, int y, const TRect& rect) override;
    void drag(int x, int y) override;
    void setRotation(const TMatrix& matrix) override;
    TRotCtrlKind kind() const override { return TRotCtrlKind::spin; }
    std::unique_ptr<TRotationCtrl> clone() const override { return std::make_unique<TViewOrbitTracker>(*this); }

    float tilt() const { return tilt_; }
    float yaw() const { return yaw_; }
    // Degrees per pixel of the drag in progress.
    double degreesPerPixelX() const { return perPixelX_; }
    double degreesPerPixelY() const { return perPixelY_; }

private:
    float defaultTilt_ = kDefaultTilt;
    float tilt_ = kDefaultTilt;
    float yaw_ = 0;
    // The drag in progress.
    float startTilt_ = 0, startYaw_ = 0;
    int startX_ = 0, startY_ = 0;
    double perPixelX_ = 0.45, perPixelY_ = 0.45;
};

// A new controller of the kind.
std::unique_ptr<TRotationCtrl> makeRotationCtrl(TRotCtrlKind kind);

// Orthographic presets: 0 left, 1 right, 2 top, 3 bottom, 4 front, 5 back; other kinds leave
// out unchanged (and answer false).
bool presetViewRotation(int kind, TMatrix& out);
// The tilted perspective views "Left 45 deg" (right false) and "Right 45 deg".
void tiltedViewRotation(bool right, TMatrix& out);

// Signed angle in radians about axis from a to b (unit vectors): acos(a . b), negative when
// (axis x b) . a < 0.
double signedAngleAbout(const TPoint3& axis, const TPoint3& a, const TPoint3& b);
