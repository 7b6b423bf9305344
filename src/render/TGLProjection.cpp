/*
 * Carries points between space and the viewport with the stored matrices and viewport rectangle.
 * The way out transforms a point and then scales the range -1 to 1 to pixels; the way back undoes
 * that scaling first and then applies an inverted matrix. The single-precision overloads convert
 * to double and delegate, so they share its results and failures.
 */
#include "render/TGLProjection.h"

#include <algorithm>
#include <cmath>

bool TGLProjection::unproject(double x, double y, TPoint3& nearPoint, TPoint3& farPoint, bool withModelView) const {
    nearPoint = farPoint = TPoint3();
    if (viewportWidth_ <= 0 || viewportHeight_ <= 0)
        return false;
    // Points are row vectors, so the left factor, model-view, applies first.
    TMatrix inv = withModelView ? modelView_ * projection_ : projection_;
    const double det = inv.determinant();
    if (!std::isfinite(det) || std::fabs(det) < 1e-100)
        return false;
    inv.invert();
    // With the viewport at 0 and 800 wide, x = 400 gives 0 and x = 800 gives 1.
    const double nx = 2.0 * (x - viewportX_) / viewportWidth_ - 1.0;
    const double ny = 2.0 * (y - viewportY_) / viewportHeight_ - 1.0;
    nearPoint = TPoint3(nx, ny, -1.0);
    farPoint = TPoint3(nx, ny, 1.0);
    nearPoint.transform(inv);
    farPoint.transform(inv);
    // One infinite or NaN coordinate makes the sum non-finite, so a single test covers all six.
    return std::isfinite(nearPoint.x + nearPoint.y + nearPoint.z + farPoint.x + farPoint.y + farPoint.z);
}

bool TGLProjection::unproject(double x, double y, TVec3& nearPoint, TVec3& farPoint, bool withModelView) const {
    TPoint3 n, f;
    const bool ok = unproject(x, y, n, f, withModelView);
    nearPoint = TVec3(n);
    farPoint = TVec3(f);
    return ok;
}

void TGLProjection::screenPlaneNormal(bool useXAxis, double x, double y, TPoint3& point, TPoint3& normal) const {
    TPoint3 n, f;
    unproject(x, y, n, f, false);
    const TPoint3 axis = useXAxis ? TPoint3(1, 0, 0) : TPoint3(0, 1, 0);
    normal = axis.cross(f - n);
    // After an empty viewport or a singular projection both points are the origin and the cross
    // product is zero; the test avoids dividing by that length.
    if (normal.length() != 0)
        normal.normalize();
    point = n;
}

namespace {

bool finitePoint(const TPoint3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace

void TGLProjection::projectToWindow(TPoint3& point, bool flipY) const {
    point.transform(projection_);
    point.x = (point.x + 1.0) * viewportWidth_ * 0.5;
    point.y = (point.y + 1.0) * viewportHeight_ * 0.5;
    point.z = (point.z + 1.0) * 0.5;
    if (flipY)
        point.y = viewportHeight_ - point.y;
}

void TGLProjection::projectToWindowF(TVec3& point, bool flipY) const {
    TPoint3 p(point);
    projectToWindow(p, flipY);
    point = TVec3(p);
}

void TGLProjection::projectToPixel(const TPoint3& point, int32_t& x, int32_t& y, bool addOrigin) const {
    TPoint3 p = point;
    p.transform(modelView_ * projection_);
    // A point at the eye (w = 0) or beyond every number lands on the viewport's corner.
    const double px = std::isfinite(p.x) ? std::clamp(p.x, -1e6, 1e6) : -1.0;
    const double py = std::isfinite(p.y) ? std::clamp(p.y, -1e6, 1e6) : -1.0;
    // The cast drops the fraction before the halving: px = 0.5 at width 101 gives 151.5, then 151,
    // then 75.
    x = int32_t(int64_t((px + 1.0) * viewportWidth_) / 2);
    y = int32_t(int64_t((py + 1.0) * viewportHeight_) / 2);
    if (addOrigin) {
        x += viewportX_;
        y += viewportY_;
    }
}

bool TGLProjection::inverseMatrix(bool useModelView, TMatrix& out) const {
    out = useModelView ? modelView_ * projection_ : projection_;
    const double det = out.determinant();
    if (!std::isfinite(det) || std::fabs(det) < 1e-100) {
        out = TMatrix();
        return false;
    }
    out.invert();
    return true;
}

bool TGLProjection::unprojectPoint(TPoint3& point, bool useModelView, bool hasDepth) const {
    if (viewportWidth_ <= 0 || viewportHeight_ <= 0)
        return false;
    TMatrix inverse;
    if (!inverseMatrix(useModelView, inverse))
        return false;
    TPoint3 p((point.x - viewportX_) * 2.0 / viewportWidth_ - 1.0, (point.y - viewportY_) * 2.0 / viewportHeight_ - 1.0,
              hasDepth ? point.z * 2.0 - 1.0 : point.z);
    p.transform(inverse);
    // An invertible matrix can still send a point to infinity, where w is 0, so the result is
    // tested before the caller's point is overwritten.
    if (!finitePoint(p))
        return false;
    point = p;
    return true;
}

bool TGLProjection::unprojectPoint(TVec3& point, bool useModelView, bool hasDepth) const {
    TPoint3 p(point);
    if (!unprojectPoint(p, useModelView, hasDepth))
        return false;
    point = TVec3(p);
    return true;
}
