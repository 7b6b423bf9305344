/*
 * Maps polygon vertices to image coordinates by flat distance, by angle and height around an axis,
 * or by two angles around a centre. The constructors reduce the three defining points to
 * directions and extents, and computeTexCoords measures each vertex against these. The curved
 * projections measure angles relative to the polygon's first vertex, so its vertices must come
 * together in one call, while nothing is kept between calls. Results are not clamped to 0..1;
 * extents of a full turn set the wrap flags that resolve passes on when it looks up the texture.
 */
#include "ldraw/meta/TTexmapProjection.h"

#include "ldraw/model/TLDServices.h"

namespace {

constexpr double texPi = 3.141592653589793;

double texmapProjectionRadians(double degrees) { return degrees * texPi / 180.0; }

// Takes the extent in degrees, before the conversion to radians can round it, and in either
// direction: 360 and -360 wrap, 359 does not.
bool wraps(double degrees) { return degrees >= 360.0 || degrees <= -360.0; }

TPoint3 unit(const TPoint3& v) { return v.normalized(); }

TPoint3 texTransformed(const TPoint3& p, const TMatrix& m) {
    TPoint3 out = p;
    out.transform(m);
    return out;
}

// For directions: applying the translation as well, as texTransformed does for points, would bend
// them.
TPoint3 texRotated(const TPoint3& p, const TMatrix& m) {
    TPoint3 out = p;
    out.rotateBy(m);
    return out;
}

// The unit direction from the line through c along the unit k to x; zero on the line.
TPoint3 radial(const TPoint3& x, const TPoint3& c, const TPoint3& k) {
    TPoint3 toLine;
    x.perpToLine(c, k, toLine, true);
    return -toLine;
}

// The angle from ref to w about k (both perpendicular to k), negative on the far side.
double signedAngle(const TPoint3& k, const TPoint3& w, const TPoint3& ref) { return k.angleAround(w, ref, true); }

// A coordinate from an angle: the middle of the image at angle 0; no extent, the middle.
float fromAngle(double angle, double extent) { return float(extent != 0 ? angle / extent + 0.5 : 0.5); }

TPoint3 vertexAt(const TVec3* const* vertices, int i) { return TPoint3(*vertices[i]); }

}  // namespace

// Clears the old texture first, so an empty path or an absent library leaves null. The wrap modes
// are virtual, so call this on a fully constructed object.
TLDTexture* TFileRefBase::resolve(const TString& path) {
    texture_ = nullptr;
    if (path.isEmpty())
        return nullptr;
    if (TLDLibraryLink* lib = ldservices::library())
        texture_ = lib->getTexture(path, repeatU(), repeatV());
    return texture_;
}

// ---- planar ----

TTexmapPlanarProjection::TTexmapPlanarProjection(const TPoint3& p1, const TPoint3& p2, const TPoint3& p3)
    : uAxis(unit(p2 - p1)), vAxis(unit(p3 - p1)), uLength((p2 - p1).length()), vLength((p3 - p1).length()) {
    origin = p1;
}

void TTexmapPlanarProjection::computeTexCoords(const TVec3* const* vertices, int count, TVec2* out) const {
    for (int i = 0; i < count; ++i) {
        const TPoint3 d = vertexAt(vertices, i) - origin;
        // The distance along each axis as a share of its length: 10 units along a uLength of 40
        // give u = 0.25. A zero length gives 0 instead of a division by zero.
        out[i] = TVec2(uLength != 0 ? float(d.dot(uAxis) / uLength) : 0.0f,
                       vLength != 0 ? float(d.dot(vAxis) / vLength) : 0.0f);
    }
}

std::unique_ptr<TTexmapProjection> TTexmapPlanarProjection::clone(const TMatrix& matrix) const {
    auto copy = std::make_unique<TTexmapPlanarProjection>(*this);
    copy->origin = texTransformed(origin, matrix);
    copy->uAxis = texRotated(uAxis, matrix);
    copy->vAxis = texRotated(vAxis, matrix);
    return copy;
}

// ---- cylindrical ----

TTexmapCylindricalProjection::TTexmapCylindricalProjection(const TPoint3& p1, const TPoint3& p2, const TPoint3& p3,
                                                           double angle1)
    : top(p2), axis(unit(p1 - p2)), height((p1 - p2).length()), sweep(texmapProjectionRadians(angle1)), fullWrap(wraps(angle1)) {
    origin = p1;
    refDir = radial(p3, top, axis);
}

void TTexmapCylindricalProjection::computeTexCoords(const TVec3* const* vertices, int count, TVec2* out) const {
    TPoint3 first;
    double firstAngle = 0;
    for (int i = 0; i < count; ++i) {
        const TPoint3 x = vertexAt(vertices, i);
        const TPoint3 r = radial(x, top, axis);
        double angle;
        if (i == 0) {
            angle = signedAngle(axis, r, refDir);
            first = r;
            firstAngle = angle;
        } else {
            // Measured from the polygon's first vertex: one polygon never straddles the seam.
            angle = signedAngle(axis, r, first) + firstAngle;
        }
        // The height runs against the axis: v is 0 at origin and 1 at top.
        out[i] = TVec2(fromAngle(angle, sweep), height != 0 ? float((origin - x).dot(axis) / height) : 0.0f);
    }
}

std::unique_ptr<TTexmapProjection> TTexmapCylindricalProjection::clone(const TMatrix& matrix) const {
    auto copy = std::make_unique<TTexmapCylindricalProjection>(*this);
    copy->origin = texTransformed(origin, matrix);
    copy->top = texTransformed(top, matrix);
    copy->axis = texRotated(axis, matrix);
    copy->refDir = texRotated(refDir, matrix);
    return copy;
}

// ---- spherical ----

TTexmapSphericalProjection::TTexmapSphericalProjection(const TPoint3& p1, const TPoint3& p2, const TPoint3& p3,
                                                       double angle1, double angle2)
    : centreDir(unit(p2 - p1)),
      normal(unit((p2 - p1).cross(p3 - p1))),
      sweepU(texmapProjectionRadians(angle1)),
      sweepV(texmapProjectionRadians(angle2)),
      fullWrapU(wraps(angle1)),
      fullWrapV(wraps(angle2)) {
    origin = p1;
    // Needs normal and centreDir set. The result is perpendicular to both and points to the side
    // of p3.
    equator = normal.cross(centreDir);
}

void TTexmapSphericalProjection::computeTexCoords(const TVec3* const* vertices, int count, TVec2* out) const {
    // The direction of vertex i about the line through the centre along k; a vertex on that
    // line (a pole) takes the direction of the midpoint of its two neighbours.
    auto radialOf = [&](int i, const TPoint3& k) {
        TPoint3 r = radial(vertexAt(vertices, i), origin, k);
        // The neighbours wrap around the vertex list, so the first and last vertices have two as
        // well.
        if (r.length() == 0 && count > 1) {
            const TPoint3 mid = (vertexAt(vertices, (i + 1) % count) + vertexAt(vertices, (i + count - 1) % count)) * 0.5;
            r = radial(mid, origin, k);
        }
        return r;
    };
    TPoint3 firstRadial;
    double firstAngle = 0;
    // Call it once per vertex, beginning with vertex 0, which stores the reference for the later
    // ones. It also hands back the direction in r.
    auto chained = [&](int i, const TPoint3& k, const TPoint3& ref, TPoint3& r) {
        r = radialOf(i, k);
        if (i == 0) {
            firstRadial = r;
            firstAngle = signedAngle(k, r, ref);
            return firstAngle;
        }
        return signedAngle(k, r, firstRadial) + firstAngle;
    };
    for (int i = 0; i < count; ++i) {
        TPoint3 r;
        // The chained angle can go all the way round, the second one only 90 degrees to either
        // side. So v takes the second angle while its extent is at most 180 degrees (a pole then
        // lands on 0 or 1), and the chained one beyond that.
        if (sweepV <= texPi) {
            const double u = chained(i, normal, centreDir, r);
            const TPoint3 f = normal.cross(r);
            out[i] = TVec2(fromAngle(u, sweepU), fromAngle(signedAngle(f, radialOf(i, f), r), sweepV));
        } else {
            const double v = chained(i, equator, centreDir, r);
            // At the image middle r equals centreDir and this product equals normal, so u turns
            // the same way as in the other branch; swapping the operands would mirror it.
            const TPoint3 f = r.cross(equator);
            out[i] = TVec2(fromAngle(signedAngle(f, radialOf(i, f), r), sweepU), fromAngle(v, sweepV));
        }
    }
}

std::unique_ptr<TTexmapProjection> TTexmapSphericalProjection::clone(const TMatrix& matrix) const {
    auto copy = std::make_unique<TTexmapSphericalProjection>(*this);
    copy->origin = texTransformed(origin, matrix);
    copy->centreDir = texRotated(centreDir, matrix);
    copy->normal = texRotated(normal, matrix);
    copy->equator = texRotated(equator, matrix);
    return copy;
}
