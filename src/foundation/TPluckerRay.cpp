/*
 * Reduces a pick line to six numbers and decides triangle and quad hits from the signs of its side
 * values against the edges; the same values then weigh the corners to give the hit point. A line
 * has to be set before testing, since a default one yields 0 for every edge. Line and segment
 * distances share one closest-approach solver, and both angle tests share one step that unrolls
 * the arc. The hit and distance code widens TVec3 to TPoint3 for the arithmetic and narrows only
 * the results.
 */
#include "foundation/TPluckerRay.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTwoPi = 6.283185307179586;

TPoint3 wide(const TVec3& v) {
    return TPoint3(v);
}

// Barycentric point from the three side values (their sum must not be 0).
TVec3 barycentric(const TVec3& c0, const TVec3& c1, const TVec3& c2, double s1, double s2, double s3) {
    // Each side value weighs the corner opposite its edge, so s1 of c0-c1 goes with c2. For the
    // line (0,0,0) to (0,0,1) and corners (1,0,0), (0,1,0), (-1,-1,0) all three sides are -1, S is
    // -3, each weight is 1/3 and the point is (0,0,0).
    const double S = s1 + s2 + s3;
    const TPoint3 p = wide(c0) * (s2 / S) + wide(c1) * (s3 / S) + wide(c2) * (s1 / S);
    return TVec3(p);
}

// Closest approach of o + s d and p + t b; see lineSegmentParams.
void closestApproach(const TPoint3& o, const TPoint3& d, const TPoint3& p, const TPoint3& b, TPoint3& W, double& s,
                     double& t) {
    W = o - p;
    const double a = d.dot(d), c = b.dot(b), g = d.dot(b), w = d.dot(W), e = b.dot(W);
    const double den = a * c - g * g;
    // Nearly parallel lines have no unique closest pair and den would blow up the quotients, so s
    // is pinned to 0 and t alone is solved. The larger of g and c is the divisor; when both are 0,
    // as for a segment of no length, t is 1. The bound is absolute, so it also depends on the
    // lengths of d and b.
    if (den < 1e-6) {
        s = 0;
        const double denom = g > c ? g : c;
        t = denom == 0 ? 1 : (g > c ? w : e) / denom;
    } else {
        s = (g * e - c * w) / den;
        t = (a * e - g * w) / den;
    }
}

// Shifts the arc ends (and x) as the angle tests do; false for values that are not finite.
bool arcEnds(double& x, double& from, double to, bool clockwise, double& end) {
    if (!std::isfinite(x) || !std::isfinite(from) || !std::isfinite(to))
        return false;
    // All three values move together, which keeps x in the same place relative to the arc.
    auto shift = [&](double k) {
        from += k;
        end += k;
        x += k;
    };
    if (!clockwise) {
        // An arc that would run backwards gets one more turn: from 6 to 1 becomes 6 to about
        // 7.283, so 6.5 lies inside. Equal ends give a full turn.
        end = from < to ? to : to + kTwoPi;
        if (from < -1e4)  // far out: jump close first instead of looping for ever
            shift(std::floor(-from / kTwoPi) * kTwoPi);
        while (from < 0)
            shift(kTwoPi);
    } else {
        // Clockwise arcs run downwards, so end is the lower value and the one that is brought up
        // to 0 or more.
        end = from > to ? to : to - kTwoPi;
        if (end < -1e4)
            shift(std::floor(-end / kTwoPi) * kTwoPi);
        while (end < 0)
            shift(kTwoPi);
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------- TPluckerRay

void TPluckerRay::setLine(const TPoint3& P, const TPoint3& Q) {
    // The values are not normalized: they grow with the distance from P to Q, so only signs and
    // ratios of side values carry meaning. Their order and signs are matched term by term in side
    // and must change together with it.
    L[0] = P.x * Q.y - Q.x * P.y;
    L[1] = P.x * Q.z - Q.x * P.z;
    L[2] = P.x - Q.x;
    L[3] = P.y * Q.z - Q.y * P.z;
    L[4] = P.z - Q.z;
    L[5] = Q.y - P.y;
}

double TPluckerRay::side(const TVec3& va, const TVec3& vb) const {
    const TPoint3 a(va), b(vb);
    return L[0] * (a.z - b.z) + L[1] * (b.y - a.y) + L[2] * (a.y * b.z - a.z * b.y) + L[3] * (a.x - b.x) +
           L[4] * (a.x * b.y - a.y * b.x) + L[5] * (a.x * b.z - a.z * b.x);
}

bool TPluckerRay::crossesTriangle(const TVec3& c0, const TVec3& c1, const TVec3& c2) const {
    // Only flags are compared, so there is no division and no hit point; either winding of the
    // corners passes.
    const bool p1 = side(c0, c1) > 0, p2 = side(c1, c2) > 0, p3 = side(c2, c0) > 0;
    return p1 == p2 && p2 == p3;
}

bool TPluckerRay::crossesQuad(const TVec3& c0, const TVec3& c1, const TVec3& c2, const TVec3& c3) const {
    const double s0 = side(c0, c1);
    // Comparing with s0 by product accepts both windings, and a zero on any edge, s0 included,
    // fails the test.
    return side(c1, c2) * s0 > 0 && side(c2, c3) * s0 > 0 && side(c3, c0) * s0 > 0;
}

bool TPluckerRay::hitTriangle(const TVec3& c0, const TVec3& c1, const TVec3& c2, TVec3& hit) const {
    const double s1 = side(c0, c1), s2 = side(c1, c2), s3 = side(c2, c0);
    // Equal strict signs guarantee a non-zero sum for barycentric. The negated form also turns NaN
    // sides into a miss.
    if (!(s1 * s2 > 0 && s1 * s3 > 0))
        return false;
    hit = barycentric(c0, c1, c2, s1, s2, s3);
    return true;
}

bool TPluckerRay::hitQuad(const TVec3& c0, const TVec3& c1, const TVec3& c2, const TVec3& c3, TVec3& hit) const {
    // The split lets a bent quad yield a point on one of its two triangles; the first that is
    // crossed wins.
    return hitTriangle(c0, c1, c2, hit) || hitTriangle(c0, c2, c3, hit);
}

bool TPluckerRay::hitTriangleInclusive(const TVec3& c0, const TVec3& c1, const TVec3& c2, TVec3& hit) const {
    const double s1 = side(c0, c1), s2 = side(c1, c2), s3 = side(c2, c0);
    const bool allNonNeg = s1 >= 0 && s2 >= 0 && s3 >= 0, allNonPos = s1 <= 0 && s2 <= 0 && s3 <= 0;
    // With no mixed signs the sum is 0 only if all sides are 0, as when the line lies in the
    // triangle's plane; barycentric would then divide by 0.
    if (!(allNonNeg || allNonPos) || s1 + s2 + s3 == 0)
        return false;
    hit = barycentric(c0, c1, c2, s1, s2, s3);
    return true;
}

bool TPluckerRay::hitQuadInclusive(const TVec3& c0, const TVec3& c1, const TVec3& c2, const TVec3& c3,
                                   TVec3& hit) const {
    return hitTriangleInclusive(c0, c1, c2, hit) || hitTriangleInclusive(c0, c2, c3, hit);
}

// ---------------------------------------------------------------- free functions

bool linePassesSphere(const TVec3& vo, const TVec3& vd, const TVec3& vc, double r) {
    // The offset and the linear and constant terms are single precision, as the pick data is.
    const TVec3 oc = vo - vc;
    const double b = float(2 * oc.dot(vd));
    const double c = float(oc.dot(oc) - r * r);
    const double a = vd.dot(vd);
    // Discriminant of |oc + s vd|^2 = r^2. With vo (0,0,0), vd (0,0,1), vc (3,0,5) and r 2, b is
    // -10, c is 30 and a is 1, giving 100 - 120 = -20: the line passes 3 away and misses.
    return b * b - 4 * a * c >= 0;
}

double rayPlaneParam(const TPoint3& o, const TPoint3& d, const TPoint3& p, const TPoint3& n) {
    return n.dot(p - o) / n.dot(d);
}

bool rayPlaneIntersect(const TPoint3& o, const TPoint3& d, const TPoint3& p, const TPoint3& n, TPoint3& hit) {
    const double t = rayPlaneParam(o, d, p, n);
    if (!std::isfinite(t)) {
        hit = o;
        return false;
    }
    // hit is written for a negative t too, so a false result may still leave the crossing behind o
    // in it.
    hit = o + d * t;
    return t >= 0;
}

void pointLineDistance(const TPoint3& o, const TPoint3& d, const TPoint3& p, double& distance, double& param) {
    // The projection is not divided by d.dot(d), hence the need for a unit d.
    param = (p - o).dot(d);
    distance = (p - (o + d * param)).length();
}

double lineLineDistance(const TVec3& o1, const TVec3& d1, const TVec3& o2, const TVec3& d2) {
    TPoint3 W;
    double s, t;
    // The directions need not be unit vectors, as the solver divides their lengths out.
    closestApproach(wide(o1), wide(d1), wide(o2), wide(d2), W, s, t);
    return (W + wide(d1) * s - wide(d2) * t).length();
}

void lineSegmentParams(const TVec3& o, const TVec3& d, const TVec3& p, const TVec3& q, TVec3& segVec,
                       double& segParam, double& lineParam) {
    const TPoint3 b = wide(q) - wide(p);
    segVec = TVec3(b);
    TPoint3 W;
    // The solver hands back the line parameter first and the segment parameter second, the reverse
    // of this function's own order.
    closestApproach(wide(o), wide(d), wide(p), b, W, lineParam, segParam);
}

bool rayNearSegment(const TVec3& o, const TVec3& d, const TVec3& p, const TVec3& q, double maxDist, bool onSegment,
                    TVec3& point, TVec3& segVec, double& segParam) {
    const TPoint3 b = wide(q) - wide(p);
    segVec = TVec3(b);
    TPoint3 W;
    double s, t;
    closestApproach(wide(o), wide(d), wide(p), b, W, s, t);
    // segVec and the unclamped parameter are set even when the answer is false; point is set only
    // on success.
    segParam = t;
    const double tc = std::clamp(t, 0.0, 1.0);
    const TPoint3 gap = W + wide(d) * s - b * tc;
    if (gap.length() > maxDist)
        return false;
    TPoint3 at = wide(p) + b * tc;
    // gap leads from the segment point to the line point, so half of it reaches the midpoint.
    if (!onSegment)
        at += gap * 0.5;
    point = TVec3(at);
    return true;
}

namespace {
// Cosine of the fold along the diagonal c1-c3: 1 when flat, negative once the halves turn more
// than 90 degrees apart.
double quadNormalsDot(const TVec3& c0, const TVec3& c1, const TVec3& c2, const TVec3& c3) {
    const TPoint3 p0(c0), p1(c1), p2(c2), p3(c3);
    const TPoint3 na = (p1 - p0).cross(p3 - p0).normalize();
    const TPoint3 nb = (p2 - p1).cross(p3 - p1).normalize();
    return na.dot(nb);
}
}  // namespace

bool isQuadPlanar(const TVec3& c0, const TVec3& c1, const TVec3& c2, const TVec3& c3, double tol) {
    // tol is measured on the cosine, not as a length: 0.01 admits a fold of about 8 degrees.
    const double v = quadNormalsDot(c0, c1, c2, c3) - 1;
    return -tol <= v && v <= tol;
}

bool quadFlatness(const TVec3& c0, const TVec3& c1, const TVec3& c2, const TVec3& c3, bool& nonFlat) {
    const double c = quadNormalsDot(c0, c1, c2, c3);
    nonFlat = false;
    if (c >= 0.9984999999869615)
        return true;
    // A folded quad returns with nonFlat still false, so callers have to look at the result before
    // the flag.
    if (c < 0)
        return false;
    nonFlat = true;
    return true;
}

void findDuplicatePoints(const TVec3* points, int count, int& pairs, int& first) {
    pairs = 0;
    first = -1;
    if (!points)
        return;
    // Compares every pair, so the cost grows with the square of count. Three coincident points
    // count as three pairs.
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j)
            if (points[i].sameAs(points[j], 0.0001)) {
                if (first < 0)
                    first = i;
                ++pairs;
            }
}

bool angleInRange(double x, double from, double to, bool clockwise) {
    double end;
    if (!arcEnds(x, from, to, clockwise, end))
        return false;
    // Both ends are excluded, and clockwise the bounds swap because end lies below from.
    return clockwise ? end < x && x < from : from < x && x < end;
}

double angleArcFraction(double x, double from, double to, bool clockwise) {
    double end;
    if (!arcEnds(x, from, to, clockwise, end))
        return -1;
    const double len = std::fabs(end - from);
    if (!clockwise) {
        // The strict test comes before the division, so len cannot be 0 there. Values that are not
        // finite share the -1 of the start side.
        if (from < x && x < end)
            return (x - from) / len;
        return x <= from ? -1 : 1;
    }
    if (end < x && x < from)
        return (from - x) / len;
    return x >= from ? -1 : 1;
}

double viewPlanePoint(int x, int y, const TMatrix& msrc, const TPoint3& dir, const TViewPickSource& view,
                      bool forwardOnly) {
    const TMatrix m = msrc * view.modelViewMatrix();
    const TPoint3 o = m.pos();
    TPoint3 r = dir;
    r.rotateBy(m);
    TPoint3 planePoint, planeNormal;
    // A handle that runs mainly up the screen gets the plane holding the screen X axis, and
    // otherwise the Y axis one, so that the plane cuts across the handle instead of running along
    // it.
    view.pickPlane(x, y, std::fabs(r.y) > std::fabs(r.x), planePoint, planeNormal);
    const double t = rayPlaneParam(o, r, planePoint, planeNormal);
    if (!std::isfinite(t))
        return 0;  // the handle axis runs parallel to the pick plane
    if (t < 0 && forwardOnly)
        return 0;
    // A length has no sign: without forwardOnly, a hit behind the origin also comes back as a
    // positive distance.
    return (r * t).length();
}

void rotatedHandlePoint(const TPoint3& pivot, const TPoint3& offset, const TPoint3& axis, double length,
                        double angleDeg, const TMatrix& inner, const TMatrix& outer, TVec3& pivotOut, TVec3& tip) {
    TMatrix r;
    r.setRotation(angleDeg, axis.x, axis.y, axis.z, true);
    TMatrix m = r * inner;
    // The pivot is narrowed once and used for both outputs, so tip and pivotOut start from the
    // same rounded position.
    const TVec3 narrowPivot(pivot);
    m.translate(narrowPivot.x, narrowPivot.y, narrowPivot.z);
    m = m * outer;
    TPoint3 t = offset * length;
    t.transform(m);
    tip = TVec3(t);
    pivotOut.setTransformed(narrowPivot, outer);
}
