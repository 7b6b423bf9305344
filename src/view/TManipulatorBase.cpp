#include "view/TManipulatorBase.h"

#include <cmath>

void TManipDrawing::clear() {
    matrix.setIdentity();
    points.clear();
    normals.clear();
    uvs.clear();
    batches.clear();
}

TManipDrawing::Batch& TManipDrawing::begin(Prim prim, const TVec4& colour, float lineWidth, bool lit) {
    Batch b;
    b.prim = prim;
    b.colour = colour;
    b.lineWidth = lineWidth;
    b.lit = lit;
    b.first = vertexCount();
    batches.push_back(b);
    return batches.back();
}

void TManipDrawing::add(const TVec3& p, const TVec3& normal, const TVec2& uv) {
    points.push_back(p);
    normals.push_back(normal);
    uvs.push_back(uv);
    if (!batches.empty())
        ++batches.back().count;
}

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
    const double t = (point - o).dot(normal) / denom;
    out = o + d * t;
    return true;
}
