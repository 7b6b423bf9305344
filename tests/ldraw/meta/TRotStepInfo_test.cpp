#include <gtest/gtest.h>

#include "foundation/TString.h"
#include "ldraw/meta/TRotStepInfo.h"

namespace {

TMatrix rotation(double x, double y, double z) {
    TRotStepInfo info;
    info.x = x;
    info.y = y;
    info.z = z;
    TMatrix m;
    info.getMatrix(m);
    return m;
}

TRotStepInfo step(int kind, double x, double y, double z) {
    TRotStepInfo info;
    info.kind = kind;
    info.x = x;
    info.y = y;
    info.z = z;
    return info;
}

struct Angles {
    double x, y, z;
};

}  // namespace

TEST(TRotStepInfo, ParseAndClamp) {
    struct Case {
        const char* text;
        Angles parsed;   // as read
        Angles clamped;  // after clamp
    } cases[] = {
        {"90 0", {90, 0, 0}, {90, 0, 0}},
        {"a b c", {0, 0, 0}, {0, 0, 0}},
        {"", {0, 0, 0}, {0, 0, 0}},
        {"12.5 -7 1,5 ABS", {12.5, -7, 1.5}, {12.5, -7, 1.5}},
        {"  400\t-720   361 REL", {400, -720, 361}, {360, -360, 360}},
        {"x 5 -360.0001", {0, 5, -360.0001}, {0, 5, -360}},
        {"1e3 +4 7", {0, 0, 7}, {0, 0, 7}},  // no exponent, no "+"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TRotStepInfo info = step(rotStepAbs, 9, 9, 9);
        info.parse(TString(c.text, true));
        EXPECT_DOUBLE_EQ(info.x, c.parsed.x);
        EXPECT_DOUBLE_EQ(info.y, c.parsed.y);
        EXPECT_DOUBLE_EQ(info.z, c.parsed.z);
        EXPECT_EQ(info.kind, rotStepAbs);  // the kind is the line's business
        info.clamp();
        EXPECT_DOUBLE_EQ(info.x, c.clamped.x);
        EXPECT_DOUBLE_EQ(info.y, c.clamped.y);
        EXPECT_DOUBLE_EQ(info.z, c.clamped.z);
    }
}

TEST(TRotStepInfo, MatrixOfTheAngles) {
    const TMatrix m = rotation(90, 0, 0);
    const double expected[4][4] = {{1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}, {0, 0, 0, 1}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(m.m[r][c], expected[r][c], 1e-12) << r << "," << c;
    // Turned about Z first, then Y, then X (column vectors): the product of single-axis turns.
    const TMatrix combined = rotation(30, 40, 50);
    const TMatrix product = rotation(0, 0, 50) * rotation(0, 40, 0) * rotation(30, 0, 0);
    EXPECT_TRUE(combined.sameAs(&product, true, true, 1e-12));
}

TEST(TRotStepInfo, ApplyingStepsInFileOrder) {
    const TMatrix base = rotation(20, -30, 0);
    const TMatrix current = rotation(5, 10, 15);
    const TMatrix r = rotation(0, 90, 0);
    struct Case {
        TRotStepInfo info;
        TMatrix expected;
    } cases[] = {
        {step(rotStepAbs, 0, 90, 0), r},
        {step(rotStepRel, 0, 90, 0), r * base},
        {step(rotStepAdd, 0, 90, 0), current * r},
        {step(rotStepEnd, 0, 90, 0), base},
        {step(rotStepNone, 0, 90, 0), current},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.info.kind);
        TMatrix m = current;
        c.info.apply(m, base);
        EXPECT_TRUE(m.sameAs(&c.expected, true, true, 1e-12));
    }
    // REL does not depend on the current orientation.
    TMatrix fromCurrent = current;
    TMatrix fromBase = base;
    step(rotStepRel, 10, 20, 30).apply(fromCurrent, base);
    step(rotStepRel, 10, 20, 30).apply(fromBase, base);
    EXPECT_TRUE(fromCurrent.sameAs(&fromBase, true, true, 1e-12));

    // Starting from the identity, two ADD 0 90 0 equal one ABS 0 180 0, and END restores the base.
    const TMatrix identity;
    TMatrix twice = identity;
    step(rotStepAdd, 0, 90, 0).apply(twice, identity);
    step(rotStepAdd, 0, 90, 0).apply(twice, identity);
    TMatrix once = identity;
    step(rotStepAbs, 0, 180, 0).apply(once, identity);
    EXPECT_TRUE(twice.sameAs(&once, true, true, 1e-12));
    step(rotStepEnd, 0, 0, 0).apply(twice, identity);
    EXPECT_TRUE(twice.isIdentity(false));
}

// Angles -> matrix -> angles gives the angles back: the z angle uses cos a * m11 - sin a * m12
// (a formula with sin a * m11 - cos a * m12 turns (10, 20, 30) into z 132.4 and (0, 0, 0) into 180).
TEST(TRotStepInfo, AnglesFromAMatrixRoundTrip) {
    const Angles cases[] = {{10, 20, 30}, {45, -30, 60}, {-170, 60, 5}, {0, 0, 30}, {0, 0, 0},
                            {-90, 45, -135}, {33.25, -12.5, 71.75}};
    for (const Angles& a : cases) {
        SCOPED_TRACE(testing::Message() << a.x << " " << a.y << " " << a.z);
        TRotStepInfo info = step(rotStepAbs, 99, 99, 99);
        info.setFromMatrix(rotation(a.x, a.y, a.z), 0);
        EXPECT_NEAR(info.x, a.x, 1e-9);
        EXPECT_NEAR(info.y, a.y, 1e-9);
        EXPECT_NEAR(info.z, a.z, 1e-9);
        EXPECT_EQ(info.kind, rotStepAbs);
        // Sampling then applying gives the same orientation.
        TMatrix back;
        info.getMatrix(back);
        const TMatrix original = rotation(a.x, a.y, a.z);
        EXPECT_TRUE(back.sameAs(&original, true, true, 1e-12));
    }
    // The translation row plays no part.
    TMatrix moved = rotation(10, 20, 30);
    moved.m[3][0] = 100;
    moved.m[3][2] = -40;
    TRotStepInfo info;
    info.setFromMatrix(moved, 1);
    EXPECT_DOUBLE_EQ(info.x, 10);
    EXPECT_DOUBLE_EQ(info.y, 20);
    EXPECT_DOUBLE_EQ(info.z, 30);
}

TEST(TRotStepInfo, SnappingToAStep) {
    struct Case {
        double angle;
        double step;
        double snapped;
    } cases[] = {
        {37.4, 15, 30}, {37.5, 15, 45}, {-37.5, 15, -45}, {22.5, 45, 45}, {12.3456, 0, 12.3456},
        {12.3456, -5, 12.3456},  // no snapping without a positive step
        {12.5, 1, 13}, {-12.5, 1, -13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << " by " << c.step);
        TRotStepInfo info;
        info.setFromMatrix(rotation(c.angle, 0, 0), c.step);
        EXPECT_NEAR(info.x, c.snapped, 1e-9);
        EXPECT_NEAR(info.y, 0, 1e-9);
        EXPECT_NEAR(info.z, 0, 1e-9);
    }
}

TEST(TRotStepInfo, AnglesOfEachKindFromTheView) {
    const TMatrix base = rotation(20, -30, 0);    // second: the default the steps start from
    const TMatrix before = rotation(5, 10, 15);   // first: the orientation the steps before built
    const TMatrix wanted = rotation(10, 20, 30);  // the rotation the record should come to
    struct Case {
        int kind;
        TMatrix view;  // what the record, applied, must give
    } cases[] = {
        {rotStepAbs, wanted},
        {rotStepRel, wanted * base},    // view * inverse(base) is the rotation
        {rotStepAdd, before * wanted},  // inverse(before) * view is the rotation
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        TRotStepInfo info = step(c.kind, 0, 0, 0);
        ASSERT_TRUE(info.setFromMatrices(c.view, before, base, false, 0));
        EXPECT_EQ(info.kind, c.kind);
        EXPECT_DOUBLE_EQ(info.x, 10);
        EXPECT_DOUBLE_EQ(info.y, 20);
        EXPECT_DOUBLE_EQ(info.z, 30);
        TMatrix m = before;
        info.apply(m, base);
        EXPECT_TRUE(m.sameAs(&c.view, true, true, 1e-9));
    }

    // Angles from a matrix are whole degrees unless a step is asked for.
    const TMatrix view = rotation(33.4, -12.6, 71.2);
    TRotStepInfo abs = step(rotStepAbs, 0, 0, 0);
    ASSERT_TRUE(abs.setFromMatrices(view, before, base, false, 0));
    EXPECT_DOUBLE_EQ(abs.x, 33);
    EXPECT_DOUBLE_EQ(abs.y, -13);
    EXPECT_DOUBLE_EQ(abs.z, 71);
    abs.setFromMatrices(view, before, base, false, 0.1);
    EXPECT_NEAR(abs.x, 33.4, 1e-9);
    EXPECT_NEAR(abs.z, 71.2, 1e-9);
    abs.setFromMatrices(view, before, base, false, 5);
    EXPECT_DOUBLE_EQ(abs.x, 35);
    EXPECT_DOUBLE_EQ(abs.y, -15);
    EXPECT_DOUBLE_EQ(abs.z, 70);

    // A plain or END step takes the view only when it may become ABS; an unknown kind never.
    for (int kind : {int(rotStepNone), int(rotStepEnd), 5, -1}) {
        SCOPED_TRACE(kind);
        TRotStepInfo info = step(kind, 1, 2, 3);
        EXPECT_FALSE(info.setFromMatrices(view, before, base, false, 1));
        EXPECT_EQ(info.kind, kind);
        EXPECT_DOUBLE_EQ(info.x, 1);
        EXPECT_DOUBLE_EQ(info.z, 3);
        const bool known = kind == rotStepNone || kind == rotStepEnd;
        EXPECT_EQ(info.setFromMatrices(view, before, base, true, 1), known);
        EXPECT_EQ(info.kind, known ? int(rotStepAbs) : kind);
        EXPECT_DOUBLE_EQ(info.z, known ? 71 : 3);
    }
}
