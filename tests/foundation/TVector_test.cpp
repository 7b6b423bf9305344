/*
 * Checks the vector, quaternion, quad, frustum and colour types against values worked out by hand.
 * Rotations are built as matrices, turned into quaternions by the small helpers, and turned back
 * before comparing, because q and -q are different numbers but the same rotation. Tables of cases
 * cover the branches and limits of one operation at a time. Exact comparison is used where the
 * result must come out without rounding or where the order of results is the point, and a
 * tolerance elsewhere.
 */
#include "foundation/TVector.h"

#include <gtest/gtest.h>

#include "support/MatrixNear.h"

#include <cmath>
#include <vector>

#include "foundation/TMatrix.h"
#include "foundation/TString.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

using zarvo_test::matrixNear;

// The axis is taken by value and normalised here, so callers can write any non-zero direction such
// as {1, 2, 3}.
TMatrix rotation(double deg, TPoint3 axis) {
    axis.normalize();
    TMatrix m;
    m.setRotation(deg, axis.x, axis.y, axis.z, true);
    return m;
}

TQuaternion quatOf(const TMatrix& m) {
    TQuaternion q;
    q.setFromMatrix(m);
    return q;
}

// Goes the opposite way to quatOf. The sign of q drops out here, so results compared as matrices
// do not depend on which of q and -q was produced.
TMatrix matrixOf(const TQuaternion& q) {
    TMatrix m;
    m.setFromQuat(q);
    return m;
}

}  // namespace

TEST(TQuaternion, MatrixRoundTripInEveryBranch) {
    struct Case {
        const char* name;
        TMatrix m;
    };
    // The trace of the 3x3 part is 1 + 2cos(angle): 3 for identity, about 2.73 at 30 degrees, 0 at
    // -120 and -1 at 180. At 180 degrees w is 0, so nothing can be divided by it and the largest
    // of x, y and z has to lead. At -120 about the diagonal all four components have size 0.5, a
    // tie between the branches.
    const std::vector<Case> cases = {
        {"identity (positive trace)", TMatrix()},
        {"30 degrees about a skew axis", rotation(30, {1, 2, 3})},
        {"180 about X (x largest)", rotation(180, {1, 0, 0})},
        {"180 about Y (y largest)", rotation(180, {0, 1, 0})},
        {"180 about Z (z largest)", rotation(180, {0, 0, 1})},
        {"170 about a skew axis", rotation(170, {-1, 0.5, 0.2})},
        {"-120 about the diagonal", rotation(-120, {1, 1, 1})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TQuaternion q = quatOf(c.m);
        EXPECT_NEAR(q.dot(q), 1, 1e-6);
        // The radicand is rounded to single precision, so the round trip is good to about 1e-7.
        EXPECT_TRUE(matrixNear(matrixOf(q), c.m, 1e-6));
    }
    // Compared exactly: identity must give w = +1 and not the equivalent -1, with no rounding left
    // over.
    const TQuaternion id = quatOf(TMatrix());
    EXPECT_EQ(id, TQuaternion(0, 0, 0, 1));
    EXPECT_TRUE(matrixOf(id).isIdentity(false));
}

TEST(TQuaternion, ProductMatchesMatrixProduct) {
    // The axes differ, so the two rotations do not commute and swapped factors would give another
    // matrix.
    const TMatrix ma = rotation(40, {0, 0, 1}), mb = rotation(-65, {1, 1, 0});
    TQuaternion q;
    q.setMul(quatOf(ma), quatOf(mb));
    // The Hamilton product b * a turns as first mb, then ma in the row-vector convention.
    EXPECT_TRUE(matrixNear(matrixOf(q), mb * ma, 1e-6));

    // The destination is also the first factor, so setMul must finish reading it before storing a
    // component; otherwise the later components would be computed from new values.
    TQuaternion a = quatOf(ma);
    a.setMul(a, quatOf(mb));  // aliasing the destination
    EXPECT_TRUE(matrixNear(matrixOf(a), mb * ma, 1e-6));
}

TEST(TQuaternion, SlerpCases) {
    // Both turn about Y, so the expected angle is simply 20 + 80t: 60 degrees at 0.5 and 40 at
    // 0.25.
    const TQuaternion a = quatOf(rotation(20, {0, 1, 0})), b = quatOf(rotation(100, {0, 1, 0}));
    // The same rotation as a, but with a dot product of -1, where the usual division by the sine
    // of the angle between them would break down.
    const TQuaternion negA(-a.x, -a.y, -a.z, -a.w);
    struct Case {
        const char* name;
        TQuaternion from, to;
        double t;
        TMatrix expected;
    };
    // The threshold cases need the ends to be snapped to. At t = 0.00005 plain interpolation would
    // give 20.004 degrees, about 7e-5 radians off and well outside the 1e-6 tolerance.
    const std::vector<Case> cases = {
        {"start", a, b, 0.0, rotation(20, {0, 1, 0})},
        {"below start threshold", a, b, 0.00005, rotation(20, {0, 1, 0})},
        {"end", a, b, 1.0, rotation(100, {0, 1, 0})},
        {"above end threshold", a, b, 0.99995, rotation(100, {0, 1, 0})},
        {"middle", a, b, 0.5, rotation(60, {0, 1, 0})},
        {"quarter", a, b, 0.25, rotation(40, {0, 1, 0})},
        {"opposite sign takes the short path", a, TQuaternion(-b.x, -b.y, -b.z, -b.w), 0.5, rotation(60, {0, 1, 0})},
        {"a and -a answer a", a, negA, 0.5, rotation(20, {0, 1, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TQuaternion q;
        q.slerp(c.from, c.to, c.t);
        EXPECT_TRUE(matrixNear(matrixOf(q), c.expected, 1e-6));
    }
    // Nearly equal quaternions give their plain average whatever t is.
    const TQuaternion p = quatOf(rotation(10, {0, 0, 1})), r = quatOf(rotation(10.1, {0, 0, 1}));
    TQuaternion avg;
    // A t other than 0.5 tells the average from real interpolation: z would be about 0.08742 at
    // 0.3, while the average is about 0.08759.
    avg.slerp(p, r, 0.3);
    EXPECT_NEAR(avg.z, 0.5 * (p.z + r.z), 1e-12);
    EXPECT_NEAR(avg.w, 0.5 * (p.w + r.w), 1e-12);
}

TEST(TPoint3, ComparisonsAreStrict) {
    const TPoint3 a(1, 2, 3);
    // The difference equals the tolerance exactly, and that already counts as different. Both
    // numbers are exact in binary, so rounding plays no part.
    EXPECT_FALSE(a.sameAs(TPoint3(1.5, 2, 3), 0.5));
    EXPECT_TRUE(a.sameAs(TPoint3(1.25, 2, 3), 0.5));
    // A null point stands for the origin. The next check has a negative coordinate whose size
    // equals the tolerance, so it also shows that absolute values are compared.
    EXPECT_TRUE(TPoint3(0.1, -0.1, 0).sameAs(nullptr, 0.2));
    EXPECT_FALSE(TPoint3(0.1, -0.2, 0).sameAs(nullptr, 0.2));
    // With 0 digits nothing is rounded, and 0 and -0.0 differ even though == calls them equal.
    // With 3 digits, 1.2344 and 1.2341 both become 1234 thousandths, while 1.2346 becomes 1235.
    EXPECT_FALSE(TPoint3(0, 0, 0).equalsRounded(TPoint3(0, -0.0, 0), 0));
    EXPECT_TRUE(TPoint3(0, 0, 0).equalsRounded(TPoint3(0, -0.0, 0), 3));
    EXPECT_TRUE(TPoint3(1.2344, 0, 0).equalsRounded(TPoint3(1.2341, 0, 0), 3));
    EXPECT_FALSE(TPoint3(1.2346, 0, 0).equalsRounded(TPoint3(1.2341, 0, 0), 3));
}

TEST(TPoint3, TextUsesThreeDecimals) {
    // A value that rounds to zero loses its minus sign, and trailing zeros are dropped.
    EXPECT_EQ(TPoint3(1.5, -0.0004, 2).toText(), TString("1.5; 0; 2"));
    EXPECT_EQ(TPoint3(-12.3456, 0.1, 1e6).toText(), TString("-12.346; 0.1; 1000000"));
    EXPECT_EQ(TVec3(0.25f, -1, 0).toText(), TString("0.25; -1; 0"));
}

TEST(TPoint3, NormaliseLeavesZeroAndTransformsDivideByW) {
    TPoint3 z;
    z.normalize();
    EXPECT_EQ(z, TPoint3(0, 0, 0));
    EXPECT_EQ(TPoint3(0, 3, 4).normalized(), TPoint3(0, 0.6, 0.8));

    // Rotation comes before translation: (1, 0, 0) turns to (0, 1, 0) and then moves to (10, 1,
    // 0). rotateBy leaves the translation out.
    TMatrix m;
    m.setRotation(90, 0, 0, 1, true);
    m.setPos({10, 0, 0});
    TPoint3 p(1, 0, 0);
    p.transform(m);
    EXPECT_TRUE(p.sameAs(TPoint3(10, 1, 0), 1e-12));
    TPoint3 r(1, 0, 0);
    r.rotateBy(m);
    EXPECT_TRUE(r.sameAs(TPoint3(0, 1, 0), 1e-12));

    TMatrix proj;
    proj.m[2][3] = 1;  // w = z + 1
    // Here w = 1 + 1 = 2, so (2, 4, 1) becomes (1, 2, 0.5). The depth is asked for first because
    // transform overwrites the point.
    TPoint3 q(2, 4, 1);
    EXPECT_DOUBLE_EQ(q.projectedDepth(proj), 0.5);
    q.transform(proj);
    EXPECT_EQ(q, TPoint3(1, 2, 0.5));
    TVec3 v(2, 4, 1);
    double px, py;
    v.projectedXY(proj, px, py);
    EXPECT_EQ(px, 1);
    EXPECT_EQ(py, 2);
    EXPECT_EQ(v.projectedY(proj), 2);
    TVec3 pos;
    pos.setFromPos(m);
    EXPECT_EQ(pos, TVec3(10, 0, 0));
}

TEST(TPoint3, AnglesAndPerpendiculars) {
    struct AngleCase {
        TPoint3 a, b;
        double angle;
    };
    // The lengths 5, 2 and 3 show that the result depends on direction only.
    const std::vector<AngleCase> angles = {
        {{1, 0, 0}, {-1, 0, 0}, kPi},
        {{1, 0, 0}, {0, 5, 0}, kPi / 2},
        {{2, 0, 0}, {3, 0, 0}, 0},
        {{1, 1, 0}, {1, 0, 0}, kPi / 4},
    };
    for (const AngleCase& c : angles) {
        EXPECT_NEAR(c.a.angleTo(c.b), c.angle, 1e-12);
        EXPECT_NEAR(TVec3(c.a).angleTo(TVec3(c.b)), c.angle, 1e-6);
    }
    // A zero vector has no direction; the answer is NaN and not some angle, so callers must rule
    // out zero lengths themselves.
    EXPECT_TRUE(std::isnan(TPoint3(1, 0, 0).angleTo(TPoint3(0, 0, 0))));

    struct AroundCase {
        TPoint3 n, u, v;
        bool perpendicular;
        double angle;
    };
    // The flag says that u and v are already perpendicular to the axis n; with false their parts
    // along n are removed first, so (2, 0, 7) and (-3, 0, -1) about Z count as (2, 0, 0) and (-3,
    // 0, 0). The sign runs against the right-hand rule: X to Y about Z is -pi/2.
    const std::vector<AroundCase> around = {
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}, true, kPi / 2},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}, false, kPi / 2},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, true, -kPi / 2},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, false, -kPi / 2},
        {{0, 0, 1}, {2, 0, 7}, {-3, 0, -1}, false, kPi},   // components along the axis are ignored
        {{0, 0, 1}, {1, 0, 0}, {0, 0, 1}, false, kPi / 2},  // v along the axis becomes zero
    };
    for (const AroundCase& c : around)
        EXPECT_NEAR(c.n.angleAround(c.u, c.v, c.perpendicular), c.angle, 1e-12);

    // The result points from the point to the line: from (3, 4, 0) to its foot (3, 0, 0) is (0,
    // -4, 0). The last argument asks for unit length.
    TPoint3 out;
    TPoint3(3, 4, 0).perpToLine({0, 0, 0}, {1, 0, 0}, out, false);
    EXPECT_EQ(out, TPoint3(0, -4, 0));
    TPoint3(3, 4, 0).perpToLine({0, 0, 0}, {1, 0, 0}, out, true);
    EXPECT_EQ(out, TPoint3(0, -1, 0));
}

TEST(TVec3, SinglePrecisionOperations) {
    TVec3 n;
    n.setTriNormal({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    EXPECT_EQ(n, TVec3(0, 0, 1));
    // The corner order decides the side: (0, 0, 2) x (2, 0, 0) is (0, 4, 0), which normalises to
    // +Y. Swapping two corners would flip it.
    const TVec3 tri[3] = {{0, 0, 0}, {0, 0, 2}, {2, 0, 0}};
    n.setTriNormal(tri);
    EXPECT_EQ(n, TVec3(0, 1, 0));
    n.setTriNormal({1, 1, 1}, {1, 1, 1}, {2, 2, 2});  // degenerate: zero stays zero
    EXPECT_EQ(n, TVec3(0, 0, 0));

    TMatrix m;
    m.setRotation(90, 0, 1, 0, true);
    m.setPos({1, 2, 3});
    TVec3 t;
    t.setTransformed(TVec3(1, 0, 0), m);
    EXPECT_TRUE(t.sameAs(TVec3(1, 2, 2), 1e-6));
    EXPECT_FALSE(TVec3(1, 0, 0).sameAs(TVec3(1.5f, 0, 0), 0.5));
    EXPECT_TRUE(TVec3(0.001f, 0, 0).sameAs(nullptr, 0.01));
}

TEST(TVec4, ComparisonsAndSearch) {
    // A null vector stands for (0, 0, 0, 1). The flag decides whether w takes part, which is why w
    // = 0.5 fails with it and passes without.
    EXPECT_TRUE(TVec4(0.1f, 0, 0, 1).sameAs(nullptr, true, 0.2));
    EXPECT_FALSE(TVec4(0.1f, 0, 0, 0.5f).sameAs(nullptr, true, 0.2));
    EXPECT_TRUE(TVec4(0.1f, 0, 0, 0.5f).sameAs(nullptr, false, 0.2));
    EXPECT_TRUE(TVec2(1, 2).sameAs(TVec2(1.05f, 2), 0.1));
    EXPECT_FALSE(TVec2(1, 2).sameAs(TVec2(1, 2.25f), 0.25));

    const TVec4 e0(0.1f, 0.2f, 0.3f, 1), e1(0.501f, 0.2f, 0.3f, 1), e2(0.499f, 0.2f, 0.3f, 0.5f);
    const TVec4* items[] = {&e0, nullptr, &e1, &e2};
    struct Case {
        TVec4 value;
        int digits, index;
    };
    // The null entry at index 1 is skipped. At 2 digits 0.499 and 0.501 both become 50, so only w
    // separates e1 from e2; at 0 digits the values must match exactly.
    const std::vector<Case> cases = {
        {{0.499f, 0.2f, 0.3f, 1}, 2, 2},  // both round to 50
        {{0.499f, 0.2f, 0.3f, 0.5f}, 2, 3},
        {{0.499f, 0.2f, 0.3f, 0.5f}, 0, 3},
        {{0.4991f, 0.2f, 0.3f, 0.5f}, 0, -1},
        {{0.7f, 0.2f, 0.3f, 1}, 2, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(indexOfRounded(items, 4, c.value, c.digits), c.index) << c.value.x << " " << c.digits;

    const TPoint3 p0(1, 2, 3), p1(1.0004, 2, 3);
    const TPoint3* points[] = {&p0, &p1};
    EXPECT_EQ(indexOfRounded(points, 2, TPoint3(1.0004, 2, 3), 0), 1);
    // The lowest index wins: 1.0004 rounds to 1000 thousandths like p0, which is found before the
    // exact p1. 1.0006 rounds to 1001 and matches neither.
    EXPECT_EQ(indexOfRounded(points, 2, TPoint3(1.0004, 2, 3), 3), 0);
    EXPECT_EQ(indexOfRounded(points, 2, TPoint3(1.0006, 2, 3), 3), -1);
    EXPECT_EQ(indexOfRounded(points, 0, p0, 3), -1);
}

TEST(TQuad3, RectsCornersAndTransform) {
    TQuad3 q;
    q.setRect(0, 2, -1, -1, 1, 1);
    EXPECT_EQ(q.corners[0], TVec3(-1, 0, -1));
    EXPECT_EQ(q.corners[1], TVec3(-1, 0, 1));
    EXPECT_EQ(q.corners[2], TVec3(1, 0, 1));
    EXPECT_EQ(q.corners[3], TVec3(1, 0, -1));
    EXPECT_EQ(q.normal, TVec3(0, 1, 0));

    // The leading 0, 1 selects X and Y for the four coordinate pairs that follow, so the third
    // pair (1, 1) becomes corner 2 at (1, 1, 0).
    q.setCorners(0, 1, 0, 0, 1, 0, 1, 1, 0, 1);
    EXPECT_EQ(q.corners[2], TVec3(1, 1, 0));
    EXPECT_EQ(q.normal, TVec3(0, 0, 1));
    TMatrix m;
    m.setRotation(90, 1, 0, 0, true);
    m.setPos({0, 0, 5});
    // Corners are turned and moved, (1, 1, 0) to (1, 0, 1) to (1, 0, 6), but the normal is only
    // turned.
    q.transform(m);
    EXPECT_TRUE(q.corners[2].sameAs(TVec3(1, 0, 6), 1e-6));
    EXPECT_TRUE(q.normal.sameAs(TVec3(0, -1, 0), 1e-6));
}

TEST(TFrustumPlanes, BuildFromBoxCorners) {
    // Corners in the numbering of the bounding volume: 0 (X,Y,z) 1 (x,Y,z) 2 (x,y,z) 3 (X,y,z), 4..7 at Z.
    const TVec3 c[8] = {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1},
                        {1, 1, 1},  {-1, 1, 1},  {-1, -1, 1},  {1, -1, 1}};
    TFrustumPlanes f;
    f.build(c);
    // The planes come in opposite pairs: z = -1 and z = 1, y = 1 and y = -1, x = 1 and x = -1.
    // Code that indexes the planes depends on this order.
    const TVec3 expectedNormals[6] = {{0, 0, 1}, {0, 0, -1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(f.normals[i], expectedNormals[i]) << i;
        // Every normal points into the box: the centre lies on the positive side.
        EXPECT_GT(f.normals[i].dot(TVec3() - f.points[i]), 0) << i;
    }
    TFrustumPlanes g;
    g.copyFrom(f);
    TMatrix m;
    m.setScale(2, 2, 2);
    g.transform(m);
    // Point 1 is corner 4 of the box, (1, 1, 1) before scaling. After such a transform a dot
    // product with the normal still has the right sign but is no longer a plain distance.
    EXPECT_EQ(g.points[1], TVec3(2, 2, 2));
    EXPECT_EQ(g.normals[1], TVec3(0, 0, -2));  // not renormalised
}

TEST(THslColor, ConversionCases) {
    struct Case {
        THslColor rgb;
        float h, s, l;
    };
    // Channels are cut to whole 0..255 steps first: 0.5 gives 127, hence 127 / 255. For the last
    // case the channels are 102, 51 and 51, so s = (102 - 51) / (102 + 51) and l = (102 + 51) /
    // 510.
    const std::vector<Case> cases = {
        {{1, 1, 1}, 0, 0, 1},
        {{0, 0, 0}, 0, 0, 0},
        {{1, 0, 0}, 360, 1, 0.5f},  // pure red reads as 360
        {{0, 1, 0}, 120, 1, 0.5f},
        {{0, 0, 1}, 240, 1, 0.5f},
        {{0.5f, 0.5f, 0.5f}, 0, 0, 127.0f / 255},
        {{1, 1, 0}, 60, 1, 0.5f},
        {{1, 0, 1}, 300, 1, 0.5f},
        {{0.4f, 0.2f, 0.2f}, 360, 51.0f / 153, 153.0f / 510},
    };
    for (const Case& c : cases) {
        float h, s, l;
        c.rgb.toHsl(h, s, l);
        SCOPED_TRACE(testing::Message() << c.rgb.red << " " << c.rgb.green << " " << c.rgb.blue);
        EXPECT_NEAR(h, c.h, 1e-4);
        EXPECT_NEAR(s, c.s, 1e-6);
        EXPECT_NEAR(l, c.l, 1e-6);
    }

    struct Back {
        float h, s, l;
        THslColor rgb;
    };
    // Hues 0 and 360 both mean red, and with s = 0 the hue has no effect. For {60, 1, 0.75} the
    // channels run between 0.5 and 1, which gives (1, 1, 0.5).
    const std::vector<Back> back = {
        {360, 1, 0.5f, {1, 0, 0}}, {0, 1, 0.5f, {1, 0, 0}},    {120, 1, 0.5f, {0, 1, 0}},
        {240, 1, 0.5f, {0, 0, 1}}, {30, 0, 0.3f, {0.3f, 0.3f, 0.3f}}, {60, 1, 0.75f, {1, 1, 0.5f}},
    };
    for (const Back& b : back) {
        THslColor c;
        c.setFromHsl(b.h, b.s, b.l);
        EXPECT_NEAR(c.red, b.rgb.red, 1e-6) << b.h;
        EXPECT_NEAR(c.green, b.rgb.green, 1e-6) << b.h;
        EXPECT_NEAR(c.blue, b.rgb.blue, 1e-6) << b.h;
    }
}
