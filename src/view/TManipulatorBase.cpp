/*
 * Pick geometry for the manipulators: a pixel is unprojected into a world line, which
 * pointerOnPlane cuts with a plane, while nearestOnLine works on two given lines.
 */
#include "view/TManipulatorBase.h"

#include <cmath>

bool manipPointerRay(const TGLProjection& projection, double x, double yUp, TPoint3& origin, TPoint3& direction) {
    TPoint3 nearPoint, farPoint;
    if (!projection.unproject(x, yUp, nearPoint, farPoint, true))
        return false;
    origin = nearPoint;
    direction = farPoint - nearPoint;
    return direction.length() > 0;
}

bool nearestOnLine(const TPoint3& origin, const TPoint3& direction, const TPoint3& rayOrigin,
                   const TPoint3& rayDirection, double& t) {
    t = 0;
    const double a = direction.dot(direction);
    const double b = direction.dot(rayDirection);
    const double c = rayDirection.dot(rayDirection);
    const TPoint3 w = origin - rayOrigin;
    const double d = direction.dot(w);
    const double e = rayDirection.dot(w);
    // Zero for parallel lines; the limit scales with a * c, so vector lengths don't matter. The x
    // axis against a line through (3, 5, 1) along y gives a = c = 1, b = 0, d = -3 and t = 3.
    const double denom = a * c - b * b;
    if (a <= 0 || c <= 0 || std::fabs(denom) <= 1e-12 * a * c)
        return false;
    t = (b * e - c * d) / denom;
    return true;
}

bool pointerOnPlane(const TGLProjection& projection, double x, double yUp, const TPoint3& point,
                    const TPoint3& normal, TPoint3& out) {
    TPoint3 o, d;
    if (!manipPointerRay(projection, x, yUp, o, d))
        return false;
    const double denom = d.dot(normal);
    if (std::fabs(denom) <= 1e-12 * d.length() * normal.length())
        return false;
    // From z 10 along z -20, the plane z = 0 gives t = -10 / -20 = 0.5.
    const double t = (point - o).dot(normal) / denom;
    out = o + d * t;
    return true;
}
