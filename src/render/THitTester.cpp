/*
 * Finds the nearest thing under a screen position by intersecting one view ray with triangles,
 * quads, lines and boxes. The constructor unprojects the position to a near and a far point, and
 * pushMatrix carries both into local coordinates, so that shapes can be tested in their own
 * coordinates. Intersections go to consider, which turns them into eye-space depths and keeps the
 * nearest. The stacks of rays, origins and directions move together and hold one level more than
 * the matrix stack. The slab tests only rule out boxes early and record nothing.
 */
#include "render/THitTester.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/TBoundVolume.h"
#include "render/TGLProjection.h"

namespace {

// The inverse of a placement; false for a singular one. Affine matrices (every placement of a
// reference) take the 3x3 inverse and the moved translation instead of the general 4x4 one.
bool inverseOf(const TMatrix& m, TMatrix& out) {
    const auto& a = m.m;
    // Points are row vectors here: the translation sits in row 3, and column 3 is 0, 0, 0, 1 for
    // an affine matrix. The comparison is exact, so a value off by rounding merely takes the
    // general path.
    if (a[0][3] != 0 || a[1][3] != 0 || a[2][3] != 0 || a[3][3] != 1) {
        const double det = m.determinant();
        if (!std::isfinite(det) || std::fabs(det) < 1e-100)
            return false;
        out = m;
        out.invert();
        return true;
    }
    const double c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1];
    const double c01 = a[1][2] * a[2][0] - a[1][0] * a[2][2];
    const double c02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
    const double det = a[0][0] * c00 + a[0][1] * c01 + a[0][2] * c02;
    // The limit is tiny so that very small scales still invert: a uniform scale of 1e-30 has
    // determinant 1e-90 and passes. On failure out is not written.
    if (!std::isfinite(det) || std::fabs(det) < 1e-100)
        return false;
    const double r = 1.0 / det;
    auto& o = out.m;
    o[0][0] = c00 * r;
    o[1][0] = c01 * r;
    o[2][0] = c02 * r;
    o[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) * r;
    o[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) * r;
    o[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) * r;
    o[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) * r;
    o[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) * r;
    o[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) * r;
    // The inverse translation is the old one, negated and sent through the inverse 3x3 part. Scale
    // 2 with x translation 10 gives 0.5 and -5: local 3 goes to 16, and 16 * 0.5 - 5 is 3 again.
    for (int c = 0; c < 3; ++c)
        o[3][c] = -(a[3][0] * o[0][c] + a[3][1] * o[1][c] + a[3][2] * o[2][c]);
    o[0][3] = o[1][3] = o[2][3] = 0;
    o[3][3] = 1;
    return true;
}

// The index lists of the batch tests, checked against the point count.
template <class Index>
bool indicesValid(const Index* indices, size_t from, size_t n, size_t pointCount) {
    // Only the index values are checked; the index array itself must hold at least from + n
    // entries.
    for (size_t i = from; i < from + n; ++i)
        if (size_t(indices[i]) >= pointCount || (std::is_signed<Index>::value && indices[i] < 0))
            return false;
    return true;
}

// Runs test(at) on count primitives of corners indices each from start, stopping at the first
// whose indices are out of range; true when any test hit.
template <class Index, class Test>
bool testIndexedPrimitives(const TVec3* points, size_t pointCount, const Index* indices, size_t start, size_t count,
                           size_t corners, const Test& test) {
    if (!points || !indices)
        return false;
    bool any = false;
    for (size_t k = 0; k < count; ++k) {
        // start counts indices, not primitives: quads from start 6 use the indices 6-9, then
        // 10-13.
        const size_t at = start + k * corners;
        if (!indicesValid(indices, at, corners, pointCount))
            break;
        // The test stands before || so that it runs even after a hit; the other way round, the
        // first hit would end the testing and a nearer primitive would be missed.
        any = test(at) || any;
    }
    return any;
}

template <class Index>
bool testPolygons(THitTester& t, const TVec3* points, size_t pointCount, const Index* indices, size_t start,
                  size_t count, int corners, int kind, TLDLineBase* object, int sub) {
    return testIndexedPrimitives(points, pointCount, indices, start, count, size_t(corners), [&](size_t at) {
        const TVec3& a = points[indices[at]];
        const TVec3& b = points[indices[at + 1]];
        const TVec3& c = points[indices[at + 2]];
        return corners == 3 ? t.testTriangle(a, b, c, kind, object, sub)
                            : t.testQuad(a, b, c, points[indices[at + 3]], kind, object, sub) != 0;
    });
}

template <class Index>
bool testIndexedLines(THitTester& t, const TVec3* points, size_t pointCount, const Index* indices, size_t start,
                      size_t count, double maxDist, int kind, TLDLineBase* object, int sub) {
    return testIndexedPrimitives(points, pointCount, indices, start, count, 2, [&](size_t at) {
        return t.testLine(points[indices[at]], points[indices[at + 1]], maxDist, kind, object, sub);
    });
}

}  // namespace

THitTester::THitTester(double x, double y, const TGLProjection& projection)
    : projection_(projection), windowX_(x - projection.viewportX()), windowY_(y - projection.viewportY()) {
    rays_.reserve(16);
    matrices_.reserve(16);
    origins_.reserve(16);
    directions_.reserve(16);
    projection.unproject(x, y, nearPoint_, farPoint_, true);
    baseMatrix_ = currentMatrix_ = projection.modelView();
    // The negation swaps the limits: near 10 and far 1000 accept depths from -1000 to -10.
    minDepth_ = -double(projection.farDist());
    maxDepth_ = -double(projection.nearDist());
    TVec3 eye;
    eye.setTransformed(nearPoint_, baseMatrix_);
    nearDepth_ = eye.z;
    eye.setTransformed(farPoint_, baseMatrix_);
    farDepth_ = eye.z;
    // The base level has no matrix; from here on back() is valid on the ray, origin and direction
    // stacks.
    pushRay(nullptr);
}

void THitTester::pushRay(const TMatrix* inverse) {
    TVec3 n = nearPoint_, f = farPoint_;
    if (inverse) {
        n.setTransformed(nearPoint_, *inverse);
        f.setTransformed(farPoint_, *inverse);
    }
    rays_.emplace_back(TPoint3(n), TPoint3(f));
    origins_.push_back(n);
    // The direction is not normalised: the near point stays at parameter 0 and the far point at 1
    // on each level, which boxMayHoldNearerHit relies on when it turns ray parameters into depths.
    directions_.push_back(f - n);
}

void THitTester::pushMatrix(const TMatrix& matrix, bool combine) {
    // The new matrix stands on the left because local points go through it first, then through the
    // level below.
    const TMatrix m = combine && !matrices_.empty() ? matrix * matrices_.back() : matrix;
    matrices_.push_back(m);
    currentMatrix_ = m * baseMatrix_;
    TMatrix inverse;
    if (inverseOf(m, inverse)) {
        pushRay(&inverse);
    } else {
        // A flattened placement shows nothing that a ray could meet: a ray that misses all.
        rays_.emplace_back();
        // The zero direction is the mark noRay() looks for. The level is pushed all the same, so
        // that popMatrix can remove one entry from each stack.
        origins_.emplace_back(0.0f, 0.0f, 0.0f);
        directions_.emplace_back(0.0f, 0.0f, 0.0f);
    }
}

void THitTester::popMatrix() {
    if (matrices_.empty())
        return;  // the construction's level stays
    matrices_.pop_back();
    rays_.pop_back();
    origins_.pop_back();
    directions_.pop_back();
    // Recomputed from the level below rather than undone by an inverse, so it also works after a
    // singular matrix and collects no rounding.
    currentMatrix_ = matrices_.empty() ? baseMatrix_ : matrices_.back() * baseMatrix_;
}

bool THitTester::consider(const TVec3& local, int kind, TLDLineBase* object, int sub) {
    TVec3 eye;
    eye.setTransformed(local, currentMatrix_);
    const double depth = eye.z;
    // Stored before the checks, so that lastDepth() also reports rejected points.
    lastDepth_ = depth;
    if (!std::isfinite(depth) || depth < minDepth_ || depth > maxDepth_)
        return false;
    // Depths in front of the eye are negative and bestDepth_ starts at 0, so without noHitYet_ the
    // first hit would lose. Later, with a best of -50, a depth of -40 replaces it while -50 and
    // -60 do not.
    if (!noHitYet_ && depth <= bestDepth_)
        return false;
    noHitYet_ = false;
    bestDepth_ = depth;
    newHit_ = true;
    hitObject_ = object;
    hitKind_ = kind;
    hitSub_ = sub;
    hitPoint_ = eye;
    return true;
}

TVec3 THitTester::hitPointLocal() const {
    TMatrix toLocal = currentMatrix_;
    toLocal.invert();
    TVec3 local;
    local.setTransformed(hitPoint_, toLocal);
    return local;
}

void THitTester::saveHit() {
    // valid says that something was saved, noHitYet whether it was a hit: a save made before any
    // hit brings back the empty state. There is one slot, so a second save overwrites the first.
    saved_.valid = true;
    saved_.noHitYet = noHitYet_;
    saved_.depth = bestDepth_;
    saved_.point = hitPoint_;
    saved_.object = hitObject_;
    saved_.kind = hitKind_;
    saved_.sub = hitSub_;
}

bool THitTester::restoreSavedHit() {
    if (!saved_.valid)
        return false;
    noHitYet_ = saved_.noHitYet;
    bestDepth_ = saved_.depth;
    hitPoint_ = saved_.point;
    hitObject_ = saved_.object;
    hitKind_ = saved_.kind;
    hitSub_ = saved_.sub;
    // A save can be restored once. newHit_ is left alone, so a hit found in between still counts
    // as new.
    saved_.valid = false;
    return true;
}

bool THitTester::testTriangle(const TVec3& a, const TVec3& b, const TVec3& c, int kind, TLDLineBase* object, int sub) {
    if (noRay())
        return false;
    TVec3 hit;
    if (!rays_.back().hitTriangle(a, b, c, hit))
        return false;
    return consider(hit, kind, object, sub);
}

int THitTester::testQuad(const TVec3& a, const TVec3& b, const TVec3& c, const TVec3& d, int kind, TLDLineBase* object,
                         int sub) {
    if (noRay())
        return 0;
    TVec3 hit;
    if (!rays_.back().hitQuad(a, b, c, d, hit))
        return 0;
    return consider(hit, kind, object, sub) ? 1 : 0;
}

bool THitTester::testBox(const TBoundVolume& box, int kind, TLDLineBase* object, int sub) {
    // The volume's faces come back through the six-argument testQuad, which has no object
    // parameter, so the object waits in boxObject_ during the pick.
    boxObject_ = object;
    const int hit = box.pick(*this, kind, sub);
    boxObject_ = nullptr;
    return hit != 0;
}

// value serves as the kind and extra as the sub index; outside testBox the recorded object is
// null.
int THitTester::testQuad(const TVec3& c0, const TVec3& c1, const TVec3& c2, const TVec3& c3, int value, int extra) {
    return testQuad(c0, c1, c2, c3, value, boxObject_, extra);
}

bool THitTester::testTriangles(const TVec3* points, size_t pointCount, const uint8_t* indices, size_t start,
                               size_t triangles, int kind, TLDLineBase* object, int sub) {
    return testPolygons(*this, points, pointCount, indices, start, triangles, 3, kind, object, sub);
}

bool THitTester::testTrianglesIdx(const TVec3* points, size_t pointCount, const int32_t* indices, size_t start,
                                  size_t triangles, int kind, TLDLineBase* object, int sub) {
    return testPolygons(*this, points, pointCount, indices, start, triangles, 3, kind, object, sub);
}

bool THitTester::testQuadsBytes(const TVec3* points, size_t pointCount, const uint8_t* indices, size_t start,
                                size_t quads, int kind, TLDLineBase* object, int sub) {
    return testPolygons(*this, points, pointCount, indices, start, quads, 4, kind, object, sub);
}

bool THitTester::testQuadsIdx(const TVec3* points, size_t pointCount, const int32_t* indices, size_t start,
                              size_t quads, int kind, TLDLineBase* object, int sub) {
    return testPolygons(*this, points, pointCount, indices, start, quads, 4, kind, object, sub);
}

bool THitTester::testLine(const TVec3& a, const TVec3& b, double maxDist, int kind, TLDLineBase* object, int sub) {
    if (noRay())
        return false;
    TVec3 point, segVec;
    double segParam = 0;
    // maxDist is in the units of the current level, as ray and segment are both local: under a
    // placement that scales by 2, 0.5 here spans 1 outside.
    if (!rayNearSegment(origins_.back(), directions_.back(), a, b, maxDist, true, point, segVec, segParam))
        return false;
    return consider(point, kind, object, sub);
}

bool THitTester::testLines(const TVec3* points, size_t pointCount, const uint8_t* indices, size_t start, size_t lines,
                           double maxDist, int kind, TLDLineBase* object, int sub) {
    return testIndexedLines(*this, points, pointCount, indices, start, lines, maxDist, kind, object, sub);
}

bool THitTester::testLinesIdx(const TVec3* points, size_t pointCount, const int32_t* indices, size_t start,
                              size_t lines, double maxDist, int kind, TLDLineBase* object, int sub) {
    return testIndexedLines(*this, points, pointCount, indices, start, lines, maxDist, kind, object, sub);
}

bool THitTester::testLineList(const TVec3* points, size_t pointCount, size_t first, size_t lines, double maxDist,
                              int kind, TLDLineBase* object, int sub) {
    if (!points)
        return false;
    bool any = false;
    for (size_t k = 0; k < lines; ++k) {
        const size_t at = 2 * (first + k);
        if (at + 1 >= pointCount)
            break;
        any = testLine(points[at], points[at + 1], maxDist, kind, object, sub) || any;
    }
    return any;
}

bool THitTester::testLineListPixels(const TVec3* points, size_t pointCount, size_t first, size_t lines,
                                    double pixels, int kind, TLDLineBase* object, int sub) {
    if (!points || noRay())
        return false;
    const double nearLimit = -double(projection_.nearDist());
    bool any = false;
    for (size_t k = 0; k < lines; ++k) {
        const size_t at = 2 * (first + k);
        if (at + 1 >= pointCount)
            break;
        const TVec3 &a = points[at], &b = points[at + 1];
        TPoint3 ea(a), eb(b);
        ea.transform(currentMatrix_);
        eb.transform(currentMatrix_);
        // A depth above the limit lies on the eye's side of the near plane, and a point at or
        // behind the eye has no usable window position. One such end skips the whole line.
        if (ea.z > nearLimit || eb.z > nearLimit)
            continue;
        projection_.projectToWindow(ea, false);
        projection_.projectToWindow(eb, false);
        // The nearest point of the screen segment to the pick position.
        const double dx = eb.x - ea.x, dy = eb.y - ea.y, len2 = dx * dx + dy * dy;
        // For the line (10, 10)-(30, 10) and the pick (15, 13), t is 5 * 20 / 400 = 0.25, the
        // nearest point (15, 10) and the distance 3. A line seen end on has length 0 and uses its
        // first end.
        double t = len2 > 0 ? ((windowX_ - ea.x) * dx + (windowY_ - ea.y) * dy) / len2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        const double gx = ea.x + t * dx - windowX_, gy = ea.y + t * dy - windowY_;
        // The negated <= makes a NaN distance skip the line too.
        if (!(gx * gx + gy * gy <= pixels * pixels))
            continue;
        // ea and eb hold window coordinates by now, so the hit is taken from the local ends, as
        // consider expects.
        any = consider(a + (b - a) * float(t), kind, object, sub) || any;
    }
    return any;
}

bool THitTester::testLinesStrided(const unsigned char* base, size_t bytes, size_t stride, size_t first, size_t lines,
                                  double maxDist, int kind, TLDLineBase* object, int sub) {
    if (!base || stride < sizeof(TVec3))
        return false;
    const unsigned char* p = base;
    bool any = false;
    for (size_t k = 0; k < lines; ++k) {
        const size_t at = (first + k) * 2 * stride;
        if (at + stride + sizeof(TVec3) > bytes)
            break;
        TVec3 a, b;
        std::memcpy(&a, p + at, sizeof(TVec3));
        std::memcpy(&b, p + at + stride, sizeof(TVec3));
        any = testLine(a, b, maxDist, kind, object, sub) || any;
    }
    return any;
}

bool THitTester::passesSphere(const TVec3& centre, double radius) const {
    if (noRay())
        return false;
    return linePassesSphere(origins_.back(), directions_.back(), centre, radius);
}

bool THitTester::rayMeetsBox(const TBoundBox& box, double margin) const {
    // The line has no ends here, so a box behind the eye also counts as met.
    double entry = 0, exit = 0;
    return slab(box, margin, entry, exit);
}

bool THitTester::boxMayHoldNearerHit(const TBoundBox& box, double margin) const {
    // Without a ray (a rectangle or volume test) nothing can be ruled out here.
    if (noRay())
        return true;
    double entry = 0, exit = 0;
    if (!slab(box, margin, entry, exit))
        return false;
    if (noHitYet_ || !std::isfinite(entry) || !std::isfinite(exit))
        return true;
    // The parameter along the ray is the same at every level (near point 0, far point 1) and
    // the eye-space depth follows it linearly: the nearest depth inside the box is at one of
    // the two crossings. The tolerance covers the rounding of the local rays.
    const double step = farDepth_ - nearDepth_;
    // With near depth -10 and far depth -1010, crossings at 0.2 and 0.3 lie at -210 and -310, so
    // the nearest is -210. A best hit at -100 rules the box out, one at -250 does not; the
    // tolerance is about 0.1.
    const double nearest = std::max(nearDepth_ + entry * step, nearDepth_ + exit * step);
    return nearest >= bestDepth_ - 1e-4 * std::fabs(step) - 1e-3;
}

bool THitTester::slab(const TBoundBox& box, double margin, double& entry, double& exit) const {
    if (!box.valid)
        return false;
    const TVec3& o = origins_.back();
    const TVec3& d = directions_.back();
    if (noRay())
        return false;
    const TVec3 lo = box.extMin(), hi = box.extMax();
    // Slabs of the infinite line; the margin keeps primitives lying on the box's faces inside.
    const double grow = margin + 1e-4 * std::max(1.0, double((hi - lo).length()));
    // Starts with the whole line, and each axis narrows it. Origin -5 and direction 10 against
    // faces at 0 and 5 give 0.5 to 1; another axis with 0.2 to 0.7 leaves 0.5 to 0.7.
    double tMin = -INFINITY, tMax = INFINITY;
    const double oo[3] = {o.x, o.y, o.z}, dd[3] = {d.x, d.y, d.z};
    const double l[3] = {lo.x - grow, lo.y - grow, lo.z - grow}, h[3] = {hi.x + grow, hi.y + grow, hi.z + grow};
    for (int i = 0; i < 3; ++i) {
        // A line parallel to the two faces either runs between them or misses the box. Dividing
        // would give 0 / 0 for an origin exactly on a face.
        if (dd[i] == 0) {
            if (oo[i] < l[i] || oo[i] > h[i])
                return false;
            continue;
        }
        double t0 = (l[i] - oo[i]) / dd[i], t1 = (h[i] - oo[i]) / dd[i];
        // With a negative direction the upper face is crossed first, so the two are put in order.
        if (t0 > t1)
            std::swap(t0, t1);
        tMin = std::max(tMin, t0);
        tMax = std::min(tMax, t1);
        if (tMin > tMax)
            return false;
    }
    entry = tMin;
    exit = tMax;
    return true;
}
