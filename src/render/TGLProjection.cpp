#include "render/TGLProjection.h"

#include <cmath>

bool TGLProjection::unproject(double x, double y, TPoint3& nearPoint, TPoint3& farPoint, bool withModelView) const {
    nearPoint = farPoint = TPoint3();
    if (viewportWidth_ <= 0 || viewportHeight_ <= 0)
        return false;
    TMatrix inv = withModelView ? modelView_ * projection_ : projection_;
    const double det = inv.determinant();
    if (!std::isfinite(det) || std::fabs(det) < 1e-100)
        return false;
    inv.invert();
    const double nx = 2.0 * (x - viewportX_) / viewportWidth_ - 1.0;
    const double ny = 2.0 * (y - viewportY_) / viewportHeight_ - 1.0;
    nearPoint = TPoint3(nx, ny, -1.0);
    farPoint = TPoint3(nx, ny, 1.0);
    nearPoint.transform(inv);
    farPoint.transform(inv);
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
    if (normal.length() != 0)
        normal.normalize();
    point = n;
}
