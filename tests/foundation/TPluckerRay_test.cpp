/*
 * Checks lines against triangles, quads, planes, spheres and segments, along with angle arcs,
 * view-plane distances and rotated handle points. Several tests are table-driven: a local Case
 * holds the inputs and expected results, and a loop feeds each row to the functions under test.
 * The coordinates are small enough to work out by hand, and many rows sit exactly on a boundary,
 * where the strict and inclusive variants give different answers. A stub view near the end
 * replaces real mouse picking with a fixed plane.
 */
#include "foundation/TPluckerRay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double kPluckerRayPi = 3.14159265358979323846;

// The line runs toward +Z and meets the plane z = 0 at (x, y, 0), so a case's x and y also give
// its expected hit point.
TPluckerRay lineAlongZ(float x, float y) {
    TPluckerRay r;
    r.setLine(TVec3(x, y, -5), TVec3(x, y, 5));
    return r;
}

}  // namespace

TEST(TPluckerRay, TriangleCases) {
    const TVec3 c0(0, 0, 0), c1(3, 0, 0), c2(0, 3, 0);
    struct Case {
        const char* name;
        TPluckerRay ray;
        int crosses;  // -1: depends on the line's orientation (two or one side values are zero)
        bool hits, hitsInclusive;
        TVec3 hit;
    };
    // This line passes over the triangle's interior while lying in its plane, so there is no
    // single hit point: crossesTriangle accepts it, but both hit functions must refuse it.
    TPluckerRay inPlane;
    inPlane.setLine(TVec3(-1, 1, 0), TVec3(5, 1, 0));
    TPluckerRay slanted;
    slanted.setLine(TVec3(0, 0, -1), TVec3(2, 2, 1));  // meets the plane at (1, 1, 0)
    const std::vector<Case> cases = {
        {"through the centroid", lineAlongZ(1, 1), 1, true, true, {1, 1, 0}},
        {"through an inner point", lineAlongZ(2, 0.5f), 1, true, true, {2, 0.5f, 0}},
        {"slanted", slanted, 1, true, true, {1, 1, 0}},
        {"through a vertex", lineAlongZ(0, 0), -1, false, true, {0, 0, 0}},
        {"through an edge", lineAlongZ(1.5f, 0), -1, false, true, {1.5f, 0, 0}},
        {"outside", lineAlongZ(5, 5), 0, false, false, {}},
        {"in the plane", inPlane, 1, false, false, {}},  // all sides zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPluckerRay rev = c.ray;
        // Negating each coordinate in L describes the same line with the opposite direction.
        for (double& v : rev.L)
            v = -v;
        if (c.crosses >= 0) {
            EXPECT_EQ(c.ray.crossesTriangle(c0, c1, c2), c.crosses == 1);
            EXPECT_EQ(rev.crossesTriangle(c0, c1, c2), c.crosses == 1);  // reversing changes nothing
        } else {
            // Reversal leaves zero side values alone and flips the sign of the others, so exactly
            // one of the two directions reports a crossing.
            EXPECT_NE(c.ray.crossesTriangle(c0, c1, c2), rev.crossesTriangle(c0, c1, c2));
        }
        TVec3 hit(9, 9, 9);
        EXPECT_EQ(c.ray.hitTriangle(c0, c1, c2, hit), c.hits);
        if (c.hits) {
            EXPECT_TRUE(hit.sameAs(c.hit, 1e-6));
        }
        TVec3 inc;
        EXPECT_EQ(c.ray.hitTriangleInclusive(c0, c1, c2, inc), c.hitsInclusive);
        if (c.hitsInclusive) {
            EXPECT_TRUE(inc.sameAs(c.hit, 1e-6));
        }
        EXPECT_EQ(rev.hitTriangle(c0, c1, c2, hit), c.hits);
    }
}

TEST(TPluckerRay, QuadCases) {
    const TVec3 q0(0, 0, 0), q1(2, 0, 0), q2(2, 2, 0), q3(0, 2, 0);
    struct Case {
        float x, y;
        bool crosses, hits, hitsInclusive;
    };
    // The quad is split along q0-q2: (0.5, 1.5) falls in triangle q0 q2 q3 and (1.5, 0.5) in q0 q1
    // q2, so the first two rows exercise one half each.
    const std::vector<Case> cases = {
        {0.5f, 1.5f, true, true, true},
        {1.5f, 0.5f, true, true, true},
        {1, 1, true, false, true},      // exactly on the diagonal c0-c2: both triangles miss
        {0.5f, 0.5f, true, false, true},
        {2, 1, false, false, true},     // on the edge
        {3, 1, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        const TPluckerRay r = lineAlongZ(c.x, c.y);
        EXPECT_EQ(r.crossesQuad(q0, q1, q2, q3), c.crosses);
        TVec3 hit;
        EXPECT_EQ(r.hitQuad(q0, q1, q2, q3, hit), c.hits);
        if (c.hits) {
            EXPECT_TRUE(hit.sameAs(TVec3(c.x, c.y, 0), 1e-6));
        }
        EXPECT_EQ(r.hitQuadInclusive(q0, q1, q2, q3, hit), c.hitsInclusive);
    }
}

TEST(Geometry, LinesAndSegments) {
    // Skew lines: the X axis and the line through (0, 0, 3) along Y.
    EXPECT_NEAR(lineLineDistance({0, 0, 0}, {1, 0, 0}, {0, 0, 3}, {0, 1, 0}), 3, 1e-9);
    // These two lines meet at (5, 0, 0).
    EXPECT_NEAR(lineLineDistance({0, 0, 0}, {1, 0, 0}, {5, -2, 0}, {0, 1, 0}), 0, 1e-9);
    EXPECT_NEAR(lineLineDistance({0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {2, 0, 0}), 2, 1e-9);  // parallel

    TVec3 segVec;
    double t, s;
    // The closest points are (4, 0, 1) on the segment and (4, 0, 0) on the line. With y going from
    // -1 to 3, t = 1/4 is a fraction of the segment, while s = 4 is measured in multiples of the
    // line's direction.
    lineSegmentParams({0, 0, 0}, {1, 0, 0}, {4, -1, 1}, {4, 3, 1}, segVec, t, s);
    EXPECT_EQ(segVec, TVec3(0, 4, 0));
    EXPECT_NEAR(t, 0.25, 1e-12);
    EXPECT_NEAR(s, 4, 1e-12);

    struct Case {
        const char* name;
        TVec3 o, d, p, q;
        double maxDist;
        bool onSegment, near;
        TVec3 point;
        double t;
    };
    // With onSegment true the result point lies on the segment; with false it lies midway between
    // the segment and the line, as z = 0.25 for a gap of 0.5. In the last two rows the infinite
    // lines meet at (3, 0, 0), but the closest point is clamped to the end (2, 0, 0). The gap is
    // then 1, which passes a limit of 1.5 and fails 0.5. A gap equal to the limit still passes.
    const std::vector<Case> cases = {
        {"parallel at the limit", {0, 1, 0}, {1, 0, 0}, {0, 0, 0}, {2, 0, 0}, 1, false, true, {0, 0.5f, 0}, 0},
        {"parallel too far", {0, 1, 0}, {1, 0, 0}, {0, 0, 0}, {2, 0, 0}, 0.99, false, false, {}, 0},
        {"crossing, on segment", {1, -5, 0.5f}, {0, 1, 0}, {0, 0, 0}, {2, 0, 0}, 1, true, true, {1, 0, 0}, 0.5},
        {"crossing, midway", {1, -5, 0.5f}, {0, 1, 0}, {0, 0, 0}, {2, 0, 0}, 1, false, true, {1, 0, 0.25f}, 0.5},
        {"beyond the end clamps", {3, -5, 0}, {0, 1, 0}, {0, 0, 0}, {2, 0, 0}, 1.5, true, true, {2, 0, 0}, 1.5},
        {"beyond the end, too far", {3, -5, 0}, {0, 1, 0}, {0, 0, 0}, {2, 0, 0}, 0.5, true, false, {}, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TVec3 point(7, 7, 7), b;
        double param = -9;
        EXPECT_EQ(rayNearSegment(c.o, c.d, c.p, c.q, c.maxDist, c.onSegment, point, b, param), c.near);
        // The parameter and the segment vector are delivered on a miss too, and the parameter is
        // not clamped: x = 3 on a segment of length 2 gives 1.5.
        EXPECT_NEAR(param, c.t, 1e-9);
        EXPECT_EQ(b, c.q - c.p);
        if (c.near) {
            EXPECT_TRUE(point.sameAs(c.point, 1e-6));
        }
    }

    double dist, par;
    // The foot of the perpendicular is (0, 5, 0), so the offset (3, 0, 4) has length 5 and the
    // parameter is 5 as well.
    pointLineDistance({0, 0, 0}, {0, 1, 0}, {3, 5, 4}, dist, par);
    EXPECT_DOUBLE_EQ(dist, 5);
    EXPECT_DOUBLE_EQ(par, 5);
}

TEST(Geometry, RayAndPlane) {
    TPoint3 hit;
    // The parameter counts multiples of the direction vector, not units of length: a distance of 6
    // with a direction of length 2 gives 3.
    EXPECT_DOUBLE_EQ(rayPlaneParam({0, 0, 0}, {0, 0, 2}, {0, 0, 6}, {0, 0, 1}), 3);
    EXPECT_TRUE(rayPlaneIntersect({1, 1, 0}, {0, 0, 2}, {0, 0, 6}, {0, 0, -1}, hit));
    EXPECT_EQ(hit, TPoint3(1, 1, 6));
    EXPECT_FALSE(rayPlaneIntersect({1, 1, 0}, {0, 0, -2}, {0, 0, 6}, {0, 0, 1}, hit));  // behind
    EXPECT_EQ(hit, TPoint3(1, 1, 6));
    // For a direction parallel to the plane, hit receives the ray's origin although the call
    // returns false, so only the return value tells whether there is an intersection.
    EXPECT_FALSE(rayPlaneIntersect({1, 1, 0}, {1, 0, 0}, {0, 0, 6}, {0, 0, 1}, hit));  // parallel
    EXPECT_EQ(hit, TPoint3(1, 1, 0));
    EXPECT_FALSE(rayPlaneIntersect({1, 1, 6}, {1, 0, 0}, {0, 0, 6}, {0, 0, 1}, hit));  // in the plane
    EXPECT_EQ(hit, TPoint3(1, 1, 6));

    EXPECT_TRUE(linePassesSphere({0, 2, 0}, {1, 0, 0}, {5, 0, 0}, 2));  // tangent
    EXPECT_FALSE(linePassesSphere({0, 2.01f, 0}, {1, 0, 0}, {5, 0, 0}, 2));
    EXPECT_TRUE(linePassesSphere({0, 0, 0}, {0, 0, 3}, {0, 0, -9}, 0.1));  // behind counts: a line
}

// The sphere pre-test of picking: the infinite line, either direction, in single precision.
TEST(Geometry, LineAgainstBoundingSphere) {
    struct Case {
        const char* name;
        TVec3 origin, direction, centre;
        double radius;
        bool hit;
    };
    // In the last row the constant term is 1000² + 2.0001² - 2², about 1000000.0004. Neighbouring
    // floats near one million are 0.0625 apart, so the excess vanishes and the line counts as
    // touching. A zero direction reports a hit even from far outside the sphere, so this test does
    // not filter out degenerate rays.
    const Case cases[] = {
        {"through the centre, tiny radius", {-7, 3, 1}, {1, 0, 0}, {4, 3, 1}, 1e-6, true},
        {"through the centre, skew line", {0, 0, 0}, {2, 3, 4}, {4, 6, 8}, 0.5, true},
        {"touching (discriminant 0)", {0, 3, 0}, {0, 0, 1}, {0, 0, 9}, 3, true},
        {"just past the surface", {0, 3.001f, 0}, {0, 0, 1}, {0, 0, 9}, 3, false},
        {"sphere behind the origin", {0, 0, 50}, {0, 0, 1}, {0, 0, -50}, 1, true},
        {"zero direction always hits", {100, 100, 100}, {0, 0, 0}, {0, 0, 0}, 1, true},
        {"parallel and apart", {0, 10, 0}, {1, 0, 0}, {0, 0, 0}, 9.99, false},
        // The constant term is rounded to single precision: 1e-4 outside a sphere 1000 units
        // away is within its rounding and counts as touching.
        {"single-precision constant term", {0, 2.0001f, 0}, {1, 0, 0}, {1000, 0, 0}, 2, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(linePassesSphere(c.origin, c.direction, c.centre, c.radius), c.hit) << c.name;
}

TEST(Geometry, QuadChecksAndDuplicates) {
    const TVec3 s0(0, 0, 0), s1(1, 0, 0), s2(1, 1, 0), s3(0, 1, 0);
    struct Case {
        const char* name;
        TVec3 c[4];
        bool planar, flat, nonFlat;
    };
    // The return value of quadFlatness and its nonFlat output are separate answers: the bent quad
    // returns true and sets nonFlat, while the bow-tie, whose sides s0-s2 and s1-s3 cross, returns
    // false and clears it. The bow-tie also fails isQuadPlanar, although its corners share z = 0.
    const std::vector<Case> cases = {
        {"square", {s0, s1, s2, s3}, true, true, false},
        {"slightly bent", {s0, s1, {1, 1, 0.02f}, s3}, false, true, false},
        {"bent", {s0, s1, {1, 1, 0.5f}, s3}, false, true, true},
        {"bow-tie", {s0, s2, s1, s3}, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isQuadPlanar(c.c[0], c.c[1], c.c[2], c.c[3], 1e-6), c.planar);
        // Starting from the opposite of the expected value proves that quadFlatness writes the
        // flag in both cases.
        bool nonFlat = !c.nonFlat;
        EXPECT_EQ(quadFlatness(c.c[0], c.c[1], c.c[2], c.c[3], nonFlat), c.flat);
        EXPECT_EQ(nonFlat, c.nonFlat);
    }

    const TVec3 pts[] = {{0, 0, 0}, {0, 0, 0.00005f}, {1, 1, 1}, {0, 0, 0}};
    int pairs, first;
    // Points 0, 1 and 3 coincide within the tolerance, which gives the pairs 0-1, 0-3 and 1-3.
    findDuplicatePoints(pts, 4, pairs, first);
    EXPECT_EQ(pairs, 3);
    EXPECT_EQ(first, 0);
    findDuplicatePoints(pts + 1, 2, pairs, first);
    EXPECT_EQ(pairs, 0);
    EXPECT_EQ(first, -1);
    findDuplicatePoints(pts + 1, 3, pairs, first);
    EXPECT_EQ(pairs, 1);
    // The index is relative to the pointer passed in, so 0 here means pts[1].
    EXPECT_EQ(first, 0);
}

TEST(Geometry, AngleArcs) {
    struct Case {
        double x, from, to;
        bool clockwise, inRange;
        double fraction;
    };
    // When a counterclockwise end lies below its start, it is raised by a full turn: 6.0 to 1.0
    // becomes 6.0 to about 7.28, and 6.5 lies 0.5 past the start. Outside the arc the fraction is
    // -1 on the start side and 1 on the end side, for either direction of travel.
    const std::vector<Case> cases = {
        {6.5, 6.0, 1.0, false, true, 0.5 / (1.0 + 2 * kPluckerRayPi - 6.0)},
        {0.5, 6.0, 1.0, false, false, -1},  // x is compared unreduced
        {0, -0.5, 0.5, false, true, 0.5},   // a negative start shifts all three by 2 pi
        {kPluckerRayPi, 0, 2 * kPluckerRayPi, false, true, 0.5},
        {0, 0, 1, false, false, -1},        // bounds are exclusive; the start side gives -1
        {1, 0, 1, false, false, 1},
        {2, 0, 1, false, false, 1},
        {0.5, 1, 0, true, true, 0.5},
        {1.5, 1, 0, true, false, -1},
        {-0.5, 1, 0, true, false, 1},
        {0, 0.5, -0.5, true, true, 0.5},
        {0.25, 0.5, 0.5, false, false, -1},  // equal ends: a full turn starting at 0.5
        {1, 0.5, 0.5, false, true, 0.5 / (2 * kPluckerRayPi)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.from << " " << c.to << " " << c.clockwise);
        EXPECT_EQ(angleInRange(c.x, c.from, c.to, c.clockwise), c.inRange);
        EXPECT_NEAR(angleArcFraction(c.x, c.from, c.to, c.clockwise), c.fraction, 1e-12);
    }
    // Values far out or not finite answer at once.
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(angleInRange(0, -inf, 1, false));
    EXPECT_FALSE(angleInRange(std::nan(""), 0, 1, false));
    EXPECT_EQ(angleArcFraction(0, 1, -inf, true), -1);
    // Bringing -1e12 up to zero by adding one turn at a time would take about 1.6e11 steps.
    EXPECT_TRUE(angleInRange(-1e12 + 0.5, -1e12, -1e12 + 1, false));
}

namespace {
// Returns the same plane, x = 5 with its normal along X, for whatever screen position is asked,
// which makes the expected distances simple differences in x.
class FakeView : public TViewPickSource {
public:
    TMatrix mv;
    TPoint3 point{5, 0, 0}, normal{1, 0, 0};
    // Mutable because pickPlane is const yet has to record which axis choice the caller made.
    mutable bool usedXAxis = false;
    TMatrix modelViewMatrix() const override { return mv; }
    void pickPlane(int, int, bool useXAxis, TPoint3& p, TPoint3& n) const override {
        usedXAxis = useXAxis;
        p = point;
        n = normal;
    }
};
}  // namespace

TEST(Geometry, ViewPlanePointAndHandles) {
    FakeView view;
    TMatrix m;
    m.setPos({1, 0, 0});
    // The handle starts at x = 1 and the plane is at x = 5, hence 4.
    EXPECT_DOUBLE_EQ(viewPlanePoint(0, 0, m, {1, 0, 0}, view, true), 4);
    EXPECT_FALSE(view.usedXAxis);
    // With the last argument false, a plane lying behind the direction still yields its positive
    // distance; with true it yields 0.
    EXPECT_DOUBLE_EQ(viewPlanePoint(0, 0, m, {-1, 0, 0}, view, false), 4);
    EXPECT_DOUBLE_EQ(viewPlanePoint(0, 0, m, {-1, 0, 0}, view, true), 0);  // behind
    EXPECT_DOUBLE_EQ(viewPlanePoint(0, 0, m, {0, 1, 0}, view, false), 0);  // parallel to the plane
    EXPECT_TRUE(view.usedXAxis);
    view.mv.setPos({2, 0, 0});  // the model-view applies after m
    // The two translations add up to a start at x = 3, leaving 5 - 3 = 2.
    EXPECT_DOUBLE_EQ(viewPlanePoint(0, 0, m, {1, 0, 0}, view, true), 2);

    TVec3 pivot, tip;
    TMatrix outer;
    // Turning (1, 0, 0) by 90 degrees about Z gives (0, 1, 0); scaled by 2 and added to the pivot,
    // that is (10, 2, 0).
    rotatedHandlePoint({10, 0, 0}, {1, 0, 0}, {0, 0, 1}, 2, 90, TMatrix(), TMatrix(), pivot, tip);
    EXPECT_TRUE(tip.sameAs(TVec3(10, 2, 0), 1e-5));
    EXPECT_EQ(pivot, TVec3(10, 0, 0));
    outer.setPos({0, 0, 5});
    rotatedHandlePoint({10, 0, 0}, {1, 0, 0}, {0, 0, 1}, 2, 90, TMatrix(), outer, pivot, tip);
    EXPECT_TRUE(tip.sameAs(TVec3(10, 2, 5), 1e-5));
    EXPECT_EQ(pivot, TVec3(10, 0, 5));
}
