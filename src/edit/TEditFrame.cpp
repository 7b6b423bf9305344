/*
 * Converts points and matrices between the world and a session's grid frame, and measures
 * snapping, grid steps and angles by the session's steps. Setting the frame only stores it and
 * marks it dirty; the inverse, the placement and the world test are then rebuilt together by the
 * first call that needs one of them. Steps are read from the session at the moment of use, so
 * nothing here has to be refreshed when they change. Setting posts no notification, which is a
 * separate call.
 */
#include "edit/TEditFrame.h"

#include <cmath>
#include <cstring>

#include "app/TAppNotification.h"
#include "app/TNotifyHub.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditNotifications.h"

double snapToStep(double value, double step) {
    // The negated comparison also catches a NaN step, so neither that nor a zero or negative step
    // reaches the division.
    if (!(step > 0))
        return value;
    // With a step of 10, 25 becomes round(2.5) * 10 = 30 and -25 becomes -30.
    return std::round(value / step) * step;
}

double normaliseAngle(double degrees) {
    if (!std::isfinite(degrees))
        return 0;
    double a = std::fmod(degrees, 360.0);  // (-360, 360)
    // One correction is enough after fmod: 270 becomes -90, and -180 becomes 180, the end that
    // belongs to the range.
    if (a > 180)
        a -= 360;
    else if (a <= -180)
        a += 360;
    return a;
}

void TEditFrame::set(const TPoint3& origin, const TMatrix& orientation) {
    origin_ = origin;
    orientation.rotationOnly(orientation_);
    dirty_ = true;
}

void TEditFrame::updateInverse() {
    inverseOrientation_ = orientation_;
    inverseOrientation_.invert();
    placement_ = orientation_;
    placement_.translate(origin_.x, origin_.y, origin_.z);
    const TMatrix identity;
    // A byte comparison: a rounding residue or a negative zero already makes the frame count as
    // not the world.
    isWorld_ = std::memcmp(placement_.m, identity.m, sizeof(identity.m)) == 0;
    dirty_ = false;
}

const TMatrix& TEditFrame::inverseOrientation() {
    ensure();
    return inverseOrientation_;
}

const TMatrix& TEditFrame::placement() {
    ensure();
    return placement_;
}

bool TEditFrame::isWorld() {
    ensure();
    return isWorld_;
}

void TEditFrame::toLocal(TMatrix& m) { m.mul(m, inverseOrientation()); }
void TEditFrame::toWorld(TMatrix& m) { m.mul(m, orientation_); }

void TEditFrame::pointToLocal(TPoint3& p) {
    p -= origin_;
    p.rotateBy(inverseOrientation());
}

void TEditFrame::pointToWorld(TPoint3& p) {
    p.rotateBy(orientation_);
    p += origin_;
}

void TEditFrame::matrixToLocal(TMatrix& m) {
    TPoint3 pos = m.pos();
    pointToLocal(pos);
    // The position is cleared before the rotation product, which would otherwise turn it a second
    // time.
    m.setPos(TPoint3(0, 0, 0));
    toLocal(m);
    m.setPos(pos);
}

void TEditFrame::matrixToWorld(TMatrix& m) {
    TPoint3 pos = m.pos();
    pointToWorld(pos);
    m.setPos(TPoint3(0, 0, 0));
    toWorld(m);
    m.setPos(pos);
}

void TEditFrame::planeMatrix(int plane, TMatrix& m, bool flip) {
    m.setIdentity();
    switch (plane) {
        case gpYZ:
            m.setRotation(90, 1, 0, 0, true);
            m.rotate(flip ? 90 : -90, 0, 1, 0, true);
            break;
        case gpXY: m.setRotation(flip ? -90 : 90, 1, 0, 0, true); break;
        default:
            if (flip)
                m.setRotation(180, 0, 0, 1, true);
            break;
    }
    m.mul(m, orientation_);
}

namespace {
// The session's move steps along X, Y and Z; one LDU each without a session.
TPoint3 frameMoveSteps(const TEditManagerSession* session) {
    if (!session)
        return TPoint3(1, 1, 1);
    return TPoint3(session->getMoveStep(0), session->getMoveStep(1), session->getMoveStep(2));
}
}  // namespace

void TEditFrame::snapToGrid(TPoint3& p, int plane) const {
    const TPoint3 s = frameMoveSteps(session_);
    // The axis left alone is the plane's normal; gpAll equals none of the three, so it snaps x, y
    // and z.
    if (plane != gpYZ)
        p.x = snapToStep(p.x, s.x);
    if (plane != gpXZ)
        p.y = snapToStep(p.y, s.y);
    if (plane != gpXY)
        p.z = snapToStep(p.z, s.z);
}

void TEditFrame::gridPoint(int plane, double u, double v, TPoint3& out, bool rotate, double w) const {
    const TPoint3 s = frameMoveSteps(session_);
    switch (plane) {
        // In this plane u counts along Z and v along Y; w counts along the normal.
        case gpYZ: out = TPoint3(w * s.x, v * s.y, u * s.z); break;
        case gpXZ: out = TPoint3(u * s.x, w * s.y, v * s.z); break;
        default: out = TPoint3(u * s.x, v * s.y, w * s.z); break;
    }
    if (rotate)
        out.rotateBy(orientation_);
}

void TEditFrame::gridStep(int axis, double count, TPoint3& out, bool rotate) const {
    const TPoint3 s = frameMoveSteps(session_);
    out = TPoint3(0, 0, 0);
    if (axis == 0)
        out.x = count * s.x;
    else if (axis == 1)
        out.y = count * s.y;
    else if (axis == 2)
        out.z = count * s.z;
    if (rotate)
        out.rotateBy(orientation_);
}

double TEditFrame::snapAngle(double degrees) const {
    const double step = session_ ? session_->getRotStep() : 1;
    // Normalising comes last because snapping can leave the range: 179 with a step of 90 snaps to
    // 180, but -179 snaps to -180 and must become 180.
    return normaliseAngle(snapToStep(degrees, step));
}

void TEditFrame::notifyChanged() {
    if (TNotifyHub* hub = notifyHub()) {
        TSessionNotice notice;
        notice.session = session_;
        TSessionNotification msg(nkEditFrameChanged, notice);
        hub->post(msg);
    }
}
