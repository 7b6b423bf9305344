/*
 * Checks the 4x4 matrix against results worked out by hand, for the most part in tables of input,
 * operation and expected matrix. A point is a row vector multiplied from the left, so the
 * translation sits in row 3, and in a product the left matrix acts first. Helpers build small
 * start matrices and compare within a tolerance; exact comparison is used where an operation must
 * copy, reset or snap values without rounding.
 */
#include "foundation/TMatrix.h"

#include <gtest/gtest.h>

#include "support/MatrixNear.h"

#include "foundation/TString.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr double kMatrixPi = 3.14159265358979323846;

// Starts from the identity, so everything off the diagonal is zero. The default d keeps the matrix
// affine; diag(0, 0, 0, 0) gives the all-zero matrix.
TMatrix diag(double a, double b, double c, double d = 1) {
    TMatrix m;
    m.m[0][0] = a;
    m.m[1][1] = b;
    m.m[2][2] = c;
    m.m[3][3] = d;
    return m;
}

TMatrix withTranslation(double x, double y, double z) {
    TMatrix m;
    m.setPos({x, y, z});
    return m;
}

using zarvo_test::matrixNear;

::testing::AssertionResult pointNear(const TPoint3& a, const TPoint3& b, double tol = 1e-12) {
    if (a.sameAs(b, tol))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}

// Takes the point by value, so the caller's point stays as it was and a braced list can be passed.
TPoint3 applied(const TMatrix& m, TPoint3 p) {
    p.transform(m);
    return p;
}

}  // namespace

TEST(TMatrix, DefaultIsIdentityAndLdrawOrderIsTransposed) {
    EXPECT_TRUE(TMatrix().isIdentity(false));
    TMatrix m;
    // The position comes first, then the nine LDraw values row by row. Each LDraw row is stored as
    // a column, so 11, 12, 13 land in column 0.
    m.set(1, 2, 3, 11, 12, 13, 21, 22, 23, 31, 32, 33);
    EXPECT_EQ(m.row(0), TPoint3(11, 21, 31));  // (a, d, g)
    EXPECT_EQ(m.column(0), TPoint3(11, 12, 13));
    EXPECT_EQ(m.pos(), TPoint3(1, 2, 3));
    EXPECT_EQ(m.m[0][3], 0);
    EXPECT_EQ(m.m[3][3], 1);
    // An LDraw point maps as (a x + b y + c z + X, ...).
    EXPECT_TRUE(pointNear(applied(m, {1, 0, 0}), {12, 23, 34}));

    TMatrix t;
    // Same order as set but without a position, so 4, 5, 6 become column 1.
    t.set3x3(1, 2, 3, 4, 5, 6, 7, 8, 9);
    EXPECT_EQ(t.column(1), TPoint3(4, 5, 6));
    EXPECT_EQ(t.pos(), TPoint3(0, 0, 0));
}

TEST(TMatrix, RotationByAngleAndAxis) {
    struct Case {
        double angle;
        TPoint3 axis;
        bool degrees;
        TPoint3 in, out;
    };
    const double h = std::sqrt(0.5);
    // Positive angles turn counter-clockwise seen from the tip of the axis. The 120 degree turn
    // about the space diagonal moves each axis onto the next, X to Y, which catches errors in the
    // mixed terms that the main axes leave at zero.
    const std::vector<Case> cases = {
        {90, {0, 0, 1}, true, {1, 0, 0}, {0, 1, 0}},  // X towards Y about +Z
        {90, {1, 0, 0}, true, {0, 1, 0}, {0, 0, 1}},
        {90, {0, 1, 0}, true, {0, 0, 1}, {1, 0, 0}},
        {90, {0, 1, 0}, true, {1, 0, 0}, {0, 0, -1}},
        {kMatrixPi / 2, {0, 0, 1}, false, {1, 0, 0}, {0, 1, 0}},
        {180, {0, 0, 1}, true, {1, 2, 3}, {-1, -2, 3}},
        {-90, {0, 0, 1}, true, {1, 0, 0}, {0, -1, 0}},
        {45, {0, 1, 0}, true, {1, 0, 0}, {h, 0, -h}},
        {120, {1 / std::sqrt(3.0), 1 / std::sqrt(3.0), 1 / std::sqrt(3.0)}, true, {1, 0, 0}, {0, 1, 0}},
        {0, {0, 0, 1}, true, {4, 5, 6}, {4, 5, 6}},
    };
    for (const Case& c : cases) {
        TMatrix m;
        // A leftover position that setRotation has to wipe out, as it replaces the whole matrix
        // and not just the 3x3 part.
        m.setPos({9, 9, 9});
        m.setRotation(c.angle, c.axis.x, c.axis.y, c.axis.z, c.degrees);
        SCOPED_TRACE(c.angle);
        EXPECT_TRUE(pointNear(applied(m, c.in), c.out));
        EXPECT_EQ(m.pos(), TPoint3(0, 0, 0));
        // A determinant of 1 rules out scaling or mirroring that a single test point might not
        // show.
        EXPECT_NEAR(m.determinant(), 1, 1e-12);
    }
}

TEST(TMatrix, CompositionOperations) {
    struct Case {
        const char* name;
        std::function<void(TMatrix&)> op;
        TMatrix expected;
    };
    // The start: scale 2 on X, translation (5, 0, 0).
    TMatrix start = diag(2, 1, 1);
    start.setPos({5, 0, 0});
    // Runs the builder on a fresh identity, so the table can write its expected matrices in place.
    auto expect = [](std::function<void(TMatrix&)> build) {
        TMatrix m;
        build(m);
        return m;
    };
    // The start maps x to 2x + 5. translate acts after that, 5 + 1 = 6, while the step of
    // preTranslate is scaled first, 5 + 2 * 1 = 7. scale multiplies the finished result, so 5
    // becomes 15, and preScale leaves it at 5. The prefix does not mean the same throughout:
    // preTranslate and preScale act before the matrix, preRotate acts after it.
    const std::vector<Case> cases = {
        {"translate moves in parent space", [](TMatrix& m) { m.translate(1, 2, 3); },
         expect([](TMatrix& m) { m = diag(2, 1, 1); m.setPos({6, 2, 3}); })},
        {"preTranslate moves along own axes", [](TMatrix& m) { m.preTranslate(1, 2, 3); },
         expect([](TMatrix& m) { m = diag(2, 1, 1); m.setPos({7, 2, 3}); })},
        {"rotate keeps the translation", [](TMatrix& m) { m.rotate(90, 0, 1, 0, true); },
         expect([](TMatrix& m) {
             // The turn comes before the start matrix: X goes to -Z and misses the X scale, while
             // Z goes to X and is doubled.
             m.setAxes({0, 0, -1}, {0, 1, 0}, {2, 0, 0});
             m.setPos({5, 0, 0});
         })},
        {"preRotate turns the translation", [](TMatrix& m) { m.preRotate(90, 0, 1, 0, true); },
         expect([](TMatrix& m) {
             // Here the start matrix acts first, so the doubled X row is turned to (0, 0, -2), and
             // the position (5, 0, 0) turns with it to (0, 0, -5).
             m.setAxes({0, 0, -2}, {0, 1, 0}, {1, 0, 0});
             m.setPos({0, 0, -5});
         })},
        {"rotateRot keeps the translation", [](TMatrix& m) { m.rotateRot(90, 0, 1, 0, true); },
         expect([](TMatrix& m) {
             // The same 3x3 part as after preRotate, but the position is left alone.
             m.setAxes({0, 0, -2}, {0, 1, 0}, {1, 0, 0});
             m.setPos({5, 0, 0});
         })},
        {"scale scales columns and translation", [](TMatrix& m) { m.scale(3, 4, 5); },
         expect([](TMatrix& m) { m = diag(6, 4, 5); m.setPos({15, 0, 0}); })},
        {"preScale scales rows only", [](TMatrix& m) { m.preScale(3, 4, 5); },
         expect([](TMatrix& m) { m = diag(6, 4, 5); m.setPos({5, 0, 0}); })},
        {"scaleAxes scales 3x3 rows only", [](TMatrix& m) { m.scaleAxes(-1, 1, 1); },
         expect([](TMatrix& m) { m = diag(-2, 1, 1); m.setPos({5, 0, 0}); })},
        {"resetRotation keeps the translation", [](TMatrix& m) { m.resetRotation(); },
         withTranslation(5, 0, 0)},
        {"setScale replaces everything", [](TMatrix& m) { m.setScale(1, 2, 3); }, diag(1, 2, 3)},
        {"withPos on itself", [](TMatrix& m) { m.withPos(m, {7, 8, 9}); },
         expect([](TMatrix& m) { m = diag(2, 1, 1); m.setPos({7, 8, 9}); })},
        {"transpose moves translation to column 3", [](TMatrix& m) { m.transpose(); },
         expect([](TMatrix& m) { m = diag(2, 1, 1); m.m[0][3] = 5; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case works on its own copy, so the order of the table does not matter.
        TMatrix m = start;
        c.op(m);
        EXPECT_TRUE(matrixNear(m, c.expected));
    }
}

TEST(TMatrix, MultiplyReadsLeftToRightAndAllowsAliasing) {
    TMatrix rot, move;
    rot.setRotation(90, 0, 0, 1, true);
    move = withTranslation(10, 0, 0);
    // First rotate, then move: (1, 0, 0) -> (0, 1, 0) -> (10, 1, 0).
    EXPECT_TRUE(pointNear(applied(rot * move, {1, 0, 0}), {10, 1, 0}));
    // First move, then rotate: (11, 0, 0) -> (0, 11, 0).
    EXPECT_TRUE(pointNear(applied(move * rot, {1, 0, 0}), {0, 11, 0}));

    const TMatrix expected = rot * move;
    TMatrix a = rot;
    // The target is also an operand. If the product were written into it while still being read,
    // later elements would use values already overwritten.
    a.mul(a, move);
    EXPECT_TRUE(matrixNear(a, expected));
    TMatrix b = move;
    b.mul(rot, b);
    EXPECT_TRUE(matrixNear(b, expected));
    TMatrix sq = rot;
    // Target and both operands are one matrix here; two quarter turns must give the half turn
    // built below.
    sq.mul(sq, sq);
    TMatrix half;
    half.setRotation(180, 0, 0, 1, true);
    EXPECT_TRUE(matrixNear(sq, half));
}

TEST(TMatrix, InvertCases) {
    TMatrix general;
    // The axis (0.6, 0.8, 0) has length 1. With the scale after it the determinant is 2 * 3 * -4 =
    // -24, so the inverse has to handle a mirror too.
    general.setRotation(33, 0.6, 0.8, 0, true);
    general.scale(2, 3, -4);
    general.translate(7, -8, 9);
    TMatrix projective = general;
    // A filled column 3 needs a full 4x4 inverse; a shortcut for affine matrices would fail on
    // this case.
    projective.m[0][3] = 0.25;
    projective.m[2][3] = -0.5;

    struct Case {
        const char* name;
        TMatrix m;
    };
    const std::vector<Case> invertible = {
        {"identity", TMatrix()},
        {"mirror", diag(-1, 1, 1)},
        {"translation", withTranslation(1, 2, 3)},
        {"rotation scale mirror translation", general},
        {"projective column", projective},
    };
    for (const Case& c : invertible) {
        SCOPED_TRACE(c.name);
        TMatrix inv = c.m;
        inv.invert();
        // The inverse is checked from both sides, with the original matrix first and then last.
        EXPECT_TRUE(matrixNear(c.m * inv, TMatrix(), 1e-12));
        EXPECT_TRUE(matrixNear(inv * c.m, TMatrix(), 1e-12));
    }
    TMatrix mirror = diag(-1, 1, 1);
    mirror.invert();
    EXPECT_TRUE(matrixNear(mirror, diag(-1, 1, 1), 0));

    // A matrix that cannot be inverted becomes the identity. The second row has a determinant of
    // 1e-110, which is not zero but is treated as if it were.
    const std::vector<Case> singular = {
        {"zeros", diag(0, 0, 0, 0)},
        {"tiny determinant", diag(1e-40, 1e-40, 1e-30)},
        {"flat", diag(1, 1, 0)},
    };
    for (const Case& c : singular) {
        SCOPED_TRACE(c.name);
        TMatrix inv = c.m;
        inv.invert();
        EXPECT_TRUE(inv.isIdentity(false));
    }
}

TEST(TMatrix, DeterminantsAndValidity) {
    TMatrix general;
    general.set(5, 6, 7, 2, 0, 1, 1, 3, 2, 1, 1, 4);
    // By hand along the first LDraw row: 2 * (3 * 4 - 2 * 1) + 1 * (1 * 1 - 3 * 1) = 20 - 2 = 18.
    EXPECT_NEAR(general.rotDeterminant(), 18, 1e-12);
    EXPECT_NEAR(general.determinant(), general.rotDeterminant(), 1e-12);
    TMatrix projective;
    projective.m[0][3] = 1;
    projective.m[3][0] = 1;
    EXPECT_NEAR(projective.determinant(), 0, 1e-12);  // rows 0 and 3 equal

    struct Case {
        TMatrix m;
        int code;
        const char* text;
    };
    TMatrix sheared;
    sheared.m[1][0] = 0.7;  // determinant still 1
    // The code depends on the determinant alone: 1 for a negative one, 2 for a size other than 1,
    // and 3 for both. That is why the sheared matrix passes with 0, and why a zero determinant
    // counts as 2 and not as negative.
    const std::vector<Case> cases = {
        {TMatrix(), 0, ""},
        {sheared, 0, ""},
        {diag(-1, 1, 1), 1, "Determinant is negative"},
        {diag(2, 2, 2), 2, "Matrix is non orthogonal"},
        {diag(0, 0, 0), 2, "Matrix is non orthogonal"},
        {diag(0.9, 1, 1), 2, "Matrix is non orthogonal"},
        {diag(1.1, 1, 1), 2, "Matrix is non orthogonal"},
        {diag(-0.5, 1, 1), 3, "Negative and non orthogonal"},
        {diag(-0.9, 1, 1), 3, "Negative and non orthogonal"},
        {diag(-2, 1, 1), 3, "Negative and non orthogonal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m.rotDeterminant());
        EXPECT_EQ(c.m.validity(), c.code);
        // Old content must be replaced in each case, also by the empty text of a valid matrix.
        TString text("junk");
        EXPECT_EQ(c.m.validityText(text), c.code == 0);
        EXPECT_EQ(text, TString(c.text));
    }

    // The first argument decides whether -1 is accepted as well as 1.
    EXPECT_TRUE(diag(-1, 1, 1).hasUnitDeterminant(true, 1e-6));
    EXPECT_FALSE(diag(-1, 1, 1).hasUnitDeterminant(false, 1e-6));
    // The distance from 1 is exactly 0.5 and must be below the bound, not equal to it.
    EXPECT_FALSE(diag(1.5, 1, 1).hasUnitDeterminant(false, 0.5));  // strict
    EXPECT_TRUE(diag(1.4, 1, 1).hasUnitDeterminant(false, 0.5));
}

TEST(TMatrix, OrthonormalizeAndRepair) {
    TMatrix skew;
    skew.setAxes({2, 0.3, 0}, {0.2, 3, 0.1}, {0, 0, 4});
    skew.setPos({1, 2, 3});
    skew.m[0][3] = 0.5;
    TMatrix o = skew;
    o.orthonormalize();
    EXPECT_TRUE(pointNear(o.row(2), {0, 0, 1}));  // row 2 keeps its direction
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(o.row(i).length(), 1, 1e-12);
        // Taking the next row modulo 3 covers all three pairs of rows.
        EXPECT_NEAR(o.row(i).dot(o.row((i + 1) % 3)), 0, 1e-12);
    }
    EXPECT_NEAR(o.rotDeterminant(), 1, 1e-12);
    EXPECT_GT(o.row(1).y, 0.99);  // row 1 only fixes the plane
    // Only the 3x3 part is rebuilt; the position and column 3 keep their values.
    EXPECT_EQ(o.pos(), TPoint3(1, 2, 3));
    EXPECT_EQ(o.m[0][3], 0.5);

    TMatrix mirrored = diag(-1, 1, 1);
    // A mirror is not a rotation, so the flipped row is turned back and the identity remains.
    mirrored.makeProperRotation();
    EXPECT_TRUE(mirrored.isIdentity(true));
    TMatrix zeroRow = skew;
    zeroRow.setAxes({0, 0, 0}, {0, 1, 0}, {0, 0, 0});
    zeroRow.orthonormalize();  // zero vectors stay zero, nothing blows up
    EXPECT_EQ(zeroRow.row(0), TPoint3(0, 0, 0));
    EXPECT_EQ(zeroRow.row(2), TPoint3(0, 0, 0));

    TMatrix r;
    r.setAxes({0, 0, 0}, {0, 1, 0}, {0, 0, 1});
    // The zero row is rebuilt from the other two: (0, 1, 0) x (0, 0, 1) = (1, 0, 0).
    r.repairRow(0);
    EXPECT_EQ(r.row(0), TPoint3(1, 0, 0));
    TMatrix c;
    c.setColumns({1, 0, 0}, {0, 5, 0}, {0, 0, 0});
    // The cross product of the other columns is (0, 0, 5), so the result must also be brought to
    // length 1.
    c.repairColumn(2);
    EXPECT_EQ(c.column(2), TPoint3(0, 0, 1));
    double lx, ly, lz;
    skew.getAxisLengths(lx, ly, lz);
    EXPECT_NEAR(lz, 4, 1e-15);
    // Lengths are taken along the rows: row 0 is (2, 0.3, 0), giving 4 + 0.09. Column 0 would give
    // 4.04 instead, and the 0.5 in column 3 is not counted.
    EXPECT_NEAR(lx, std::sqrt(4.09), 1e-15);
}

TEST(TMatrix, SnapRotationCases) {
    struct Case {
        const char* name;
        TPoint3 col0, col2;
        TPoint3 snapped0, snapped2;
    };
    // Column 2 snaps first, to the axis of its largest component with that component's sign, and
    // column 0 then has only the other two axes to choose from. In the last row the zero column 2
    // takes Y, so column 0 cannot have Y although it points along -Y, and ends on Z.
    const std::vector<Case> cases = {
        {"near identity", {0.9, 0.1, 0.1}, {0.1, -0.1, 0.95}, {1, 0, 0}, {0, 0, 1}},
        {"tie between X and Y goes to Y", {0.1, 0.1, 0.9}, {0.6, 0.6, 0.5}, {0, 0, 1}, {0, 1, 0}},
        {"negative Z", {0.2, 0.9, 0}, {-0.9, 0.1, 0.1}, {0, 1, 0}, {-1, 0, 0}},
        {"zero counts as positive", {0, -1, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMatrix m;
        // The middle column is passed as zero because snapRotation has to work it out from the
        // other two.
        m.setColumns(c.col0, {0, 0, 0}, c.col2);
        m.setPos({3, 4, 5});
        m.snapRotation();
        EXPECT_EQ(m.column(0), c.snapped0);
        EXPECT_EQ(m.column(2), c.snapped2);
        // Exact comparison is possible because a snapped matrix holds only 0, 1 and -1.
        EXPECT_EQ(m.rotDeterminant(), 1);
        EXPECT_EQ(m.pos(), TPoint3(3, 4, 5));
    }
}

TEST(TMatrix, FrameAroundDirection) {
    // Directions along the main axes are included because a frame built with a fixed helper axis
    // breaks down when the direction is parallel to it.
    const std::vector<TPoint3> dirs = {
        {0, 1, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}, TPoint3(1, 2, 3).normalized(), TPoint3(-3, 1, 0.5).normalized()};
    for (const TPoint3& d : dirs) {
        // Packs the three components into one number, so that a failure tells which direction was
        // in use.
        SCOPED_TRACE(d.x + 10 * d.y + 100 * d.z);
        TMatrix m;
        m.setPos({1, 1, 1});
        m.setFromDirection(d);
        // Compared exactly: the direction is stored in row 1 unchanged.
        EXPECT_EQ(m.row(1), d);
        EXPECT_NEAR(m.rotDeterminant(), 1, 1e-12);
        EXPECT_NEAR(m.row(0).dot(d), 0, 1e-12);
        EXPECT_EQ(m.pos(), TPoint3(0, 0, 0));
    }
    TMatrix up;
    up.setFromDirection({0, 1, 0});
    // The Y direction must give the identity without any rounding residue.
    EXPECT_TRUE(up.isIdentity(false));
}

TEST(TMatrix, ComparisonsAndQueries) {
    TMatrix off;
    off.m[1][2] = 1e-15;
    EXPECT_FALSE(off.isIdentity(false));
    EXPECT_TRUE(off.nearIdentity(false, 1e-9));
    TMatrix moved = withTranslation(0, 2, 0);
    // The argument true leaves the translation out of the test.
    EXPECT_TRUE(moved.isIdentity(true));
    EXPECT_FALSE(moved.nearIdentity(false, 1));
    // A bound of 0 accepts elements that match exactly, so this bound is inclusive, unlike the one
    // of sameAs.
    EXPECT_TRUE(moved.nearIdentity(true, 0));

    bool hasPos, hasRot;
    moved.getDeviation(hasPos, hasRot, false, 0);
    EXPECT_TRUE(hasPos);
    EXPECT_FALSE(hasRot);
    // Both flags are written on each call, so hasPos has to go back to false here.
    off.getDeviation(hasPos, hasRot, false, 0);
    EXPECT_FALSE(hasPos);
    EXPECT_TRUE(hasRot);
    // With true the given tolerance is used, and the 1e-15 no longer counts as a rotation.
    off.getDeviation(hasPos, hasRot, true, 1e-9);
    EXPECT_FALSE(hasRot);

    // sameAs: a null other is the identity; the bound is strict.
    const TMatrix half = withTranslation(0.5, 0, 0);
    EXPECT_FALSE(half.sameAs(nullptr, true, true, 0.5));
    EXPECT_TRUE(half.sameAs(nullptr, true, true, 0.5000001));
    // The first flag selects the position and the second the 3x3 part. Here the shift of 0.5 is
    // skipped, and in the next check the scale of 3 is.
    EXPECT_TRUE(half.sameAs(nullptr, false, true, 0.1));
    EXPECT_TRUE(diag(3, 3, 3).sameAs(nullptr, true, false, 0.1));
    EXPECT_FALSE(diag(3, 3, 3).sameAs(nullptr, true, true, 0.1));

    struct Case {
        double a, b;
        int digits;
        bool equal;
    };
    // With digits above 0 both values are rounded and then compared, so distance is not what
    // counts: 1.004 and 1.0049 both become 100 hundredths, while the closer pair 1.0049 and 1.0051
    // becomes 100 and 101.
    const std::vector<Case> rounded = {
        {0.0, -0.0, 0, false},  // bit for bit
        {0.1, 0.1, 0, true},
        {0.0, -0.0, 2, true},
        {1.004, 1.0049, 2, true},
        {1.0049, 1.0051, 2, false},
        {-2.5, -2.54, 1, true},
        {-0.25, -0.3, 1, true},  // halves away from zero: -2.5 -> -3
        {0.25, 0.2, 1, false},   // 2.5 -> 3
    };
    for (const Case& c : rounded) {
        SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.b) + " " + std::to_string(c.digits));
        TMatrix a, b;
        a.m[2][1] = c.a;
        b.m[2][1] = c.b;
        EXPECT_EQ(a.equalsRounded(b, c.digits), c.equal);
    }

    EXPECT_TRUE(diag(0, 0, 0).isZero(true));
    EXPECT_FALSE(diag(0, 0, 0).isZero(false));  // m[3][3] is 1
    EXPECT_FALSE(TMatrix().isZero(true));

    TMatrix ro = half;
    ro.m[1][3] = 2;
    TMatrix out;
    // Drops the shift of 0.5 as well as the value in column 3, which leaves the identity.
    ro.rotationOnly(out);
    EXPECT_TRUE(out.isIdentity(false));
}

TEST(TMatrix, ZAxisDirectionIndex) {
    struct Case {
        TPoint3 col2;
        int index;
    };
    // Y and Z have the negative direction first (2 and 4), X has the positive one first (0). 0 is
    // also the result when no direction fits, as for the zero column or -0.99, which falls just
    // short of -1. In (0.5, 2, -3) both Y and Z reach far enough, and Y wins.
    const std::vector<Case> cases = {
        {{0, 0, 1}, 5}, {{0, 0, -1}, 4}, {{1, 0, 0}, 0}, {{-1, 0, 0}, 1}, {{0, 1, 0}, 3},
        {{0, -1, 0}, 2}, {{0, -0.99, 0}, 0}, {{0.5, 2, -3}, 3}, {{0, 0, 0}, 0}, {{1e300, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        TMatrix m;
        m.setColumns({1, 0, 0}, {0, 1, 0}, c.col2);
        EXPECT_EQ(zAxisDirIndex(m), c.index) << c.col2.x << " " << c.col2.y << " " << c.col2.z;
    }
}
