// The path curve: sampling of its sections, resampling at the step, points at distances and
// the dashes of the uncovered rest.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "generated/path/TPath.h"

namespace {

// Checks the path curve against shapes whose lengths and points can be worked out by hand. Bezier
// sections go into a path, which resamples them by distance into one point list that the length
// and the point lookup are then checked against. Circle sections are only sampled on their own,
// and the dash lists are computed from two distances without a path.
constexpr double kPi = 3.14159265358979323846;

TBezierSection straight(double length) {
    TBezierSection s;
    // Controls at equal thirds make y linear in the curve parameter, so samples are evenly spaced
    // along the line.
    s.controls = {{0, 0, 0}, {0, length / 3, 0}, {0, 2 * length / 3, 0}, {0, length, 0}};
    return s;
}

TEST(PathCurve, BezierSamplingGivesStepCountPlusOnePoints) {
    TBezierSection s = straight(10);
    s.generate();
    ASSERT_EQ(s.points.size(), 101u);
    EXPECT_DOUBLE_EQ(s.points.front().y, 0);
    EXPECT_DOUBLE_EQ(s.points.back().y, 10);
    // A second generate() replaces the earlier samples: one step leaves 2 points, not 103.
    s.stepCount = 1;
    s.generate();
    EXPECT_EQ(s.points.size(), 2u);
}

TEST(PathCurve, StraightSectionResamplesAtTheStep) {
    struct Case {
        double step;
        std::vector<double> ys;
    };
    for (const Case& c : {Case{1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}, Case{3, {0, 3, 6, 9, 10}}}) {
        TPath path;
        path.step = c.step;
        TBezierSection s = straight(10);
        // The section is handed over without a generate() call; the path still gets its points.
        path.addSection(s, TMatrix());
        ASSERT_EQ(path.points.size(), c.ys.size()) << "step " << c.step;
        for (size_t i = 0; i < c.ys.size(); ++i)
            EXPECT_NEAR(path.points[i].y, c.ys[i], 1e-9);
        EXPECT_NEAR(path.length, 10, 1e-9);
        ASSERT_EQ(path.frameDistances.size(), 1u);
        EXPECT_NEAR(path.frameDistances[0], 10, 1e-9);
    }
}

TEST(PathCurve, TwoSectionsResampleAsOne) {
    TPath one, two;
    // A step of 3 does not divide the joint at 10, so the spacing must run on from 9 to 12 across
    // it. Restarting at the joint would give 9 points instead of 8.
    one.step = two.step = 3;
    TBezierSection whole = straight(20);
    one.addSection(whole, TMatrix());
    TBezierSection a = straight(10);
    TBezierSection b;
    // These controls are not at equal thirds, so matching points also show that spacing follows
    // distance, not the curve parameter.
    b.controls = {{0, 10, 0}, {0, 13, 0}, {0, 17, 0}, {0, 20, 0}};
    two.addSection(a, TMatrix());
    two.addSection(b, TMatrix());
    ASSERT_EQ(one.points.size(), two.points.size());
    for (size_t i = 0; i < one.points.size(); ++i)
        EXPECT_NEAR(one.points[i].y, two.points[i].y, 1e-6);
    EXPECT_NEAR(two.length, 20, 1e-9);
    EXPECT_EQ(two.frames.size(), 2u);
}

TEST(PathCurve, PointAtDistance) {
    TPath path;
    path.step = 3;
    TBezierSection s = straight(10);
    path.addSection(s, TMatrix());
    EXPECT_NEAR(path.getPointAt(-5).y, 0, 1e-12);
    EXPECT_NEAR(path.getPointAt(4.5).y, 4.5, 1e-9);
    EXPECT_NEAR(path.getPointAt(9.5).y, 9.5, 1e-9);  // the short last interval
    // Compared exactly: this close to the end, the last point itself is returned, not an
    // interpolated one.
    EXPECT_EQ(path.getPointAt(path.length - 0.005).y, path.points.back().y);
    EXPECT_EQ(TPath().getPointAt(3).y, 0);
}

TEST(PathCurve, CircleSampling) {
    TCircleSection full;
    full.radius = 10;
    // Equal angles mean a full turn, not an empty arc: 720 half-degree steps plus the first point.
    full.startAngle = full.endAngle = 1;
    full.generate();
    EXPECT_EQ(full.points.size(), 721u);

    TCircleSection quarter;
    quarter.radius = 10;
    quarter.startAngle = 0;
    quarter.endAngle = kPi / 2;
    quarter.generate();
    ASSERT_EQ(quarter.points.size(), 181u);
    EXPECT_NEAR(quarter.points.back().x, 0, 1e-9);
    EXPECT_NEAR(quarter.points.back().y, 10, 1e-9);

    TCircleSection tiny;
    tiny.startAngle = 0;
    // About 0.23 degrees, less than half a step, so only one point remains.
    tiny.endAngle = 0.004;
    tiny.generate();
    EXPECT_EQ(tiny.points.size(), 1u);

    TCircleSection back;
    back.radius = 1;
    back.reverse = true;
    back.startAngle = 0;
    back.endAngle = kPi / 2;  // runs the long way round, towards decreasing angles
    back.generate();
    // 270 degrees in half-degree steps give 540 intervals, hence 541 points.
    EXPECT_EQ(back.points.size(), 541u);
    EXPECT_NEAR(back.points[1].y, -std::sin(kPi / 360), 1e-9);
}

TEST(PathCurve, FallbackDashes) {
    const std::vector<double> d = TPath::dashDistances(2.5, 5.0);
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(d[0], 2.5);
    EXPECT_EQ(d[1], 3);
    EXPECT_EQ(d[2], 4);
    EXPECT_EQ(d[3], 5);
    // A whole-numbered start begins one unit on; an end just past a whole number is not listed apart.
    EXPECT_EQ(TPath::dashDistances(0, 3.05), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(TPath::dashDistances(1.2, 1.8), (std::vector<double>{1.2, 1.8}));

    // The budget: dashes beyond it are cut, an end that needs no dash more is not.
    struct Case {
        double from, to;
        // Counts the intervals between listed distances, so a budget of 2 from 2.5 keeps three
        // entries: 2.5, 3 and 4.
        int64_t maxDashes;
        std::vector<double> list;
        bool cut;
    };
    const double far = 9007199254740992.0;  // 2^53: adding 1 no longer moves on
    const Case cases[] = {
        {2.5, 5.0, 3, {2.5, 3, 4, 5}, false},
        {2.5, 5.0, 2, {2.5, 3, 4}, true},
        {0, 3.05, 2, {1, 2, 3}, false},
        {0, 1e18, 3, {1, 2, 3, 4}, true},
        {far, far * 4, 100, {far}, true},
        {0, std::numeric_limits<double>::infinity(), 5, {}, false},
        {std::nan(""), 10, 5, {}, false},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected value, so a call that never writes the flag
        // fails.
        bool cut = !c.cut;
        EXPECT_EQ(TPath::dashDistances(c.from, c.to, c.maxDashes, &cut), c.list) << c.from << " " << c.to;
        EXPECT_EQ(cut, c.cut) << c.from << " " << c.to;
    }
}

}  // namespace
