#include "render/TGridDrawing.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Line {
    TVec3 p, q;
    TVec4 colour;
};

std::vector<Line> linesOf(const TManipDrawing& d) {
    std::vector<Line> out;
    for (const TManipDrawing::Batch& b : d.batches) {
        EXPECT_EQ(b.prim, TManipDrawing::lines);
        for (int i = b.first; i + 1 < b.first + b.count; i += 2)
            out.push_back({d.points[size_t(i)], d.points[size_t(i + 1)], b.colour});
    }
    return out;
}

const TVec4 kMouse(1, 1, 1, 1), kLarge(0.5f, 0.5f, 0.5f, 1), kSmall(0.3f, 0.3f, 0.3f, 1);
const TVec4 kX(1, 0, 0, 1), kY(0, 1, 0, 1), kZ(0, 0, 1, 1);

TGridColours colours() {
    TGridColours c;
    c.mousePos = kMouse;
    c.largeStep = kLarge;
    c.smallStep = kSmall;
    c.axis[0] = kX;
    c.axis[1] = kY;
    c.axis[2] = kZ;
    return c;
}

// Lines of the XY grid at x = value (vertical) or y = value (horizontal).
std::vector<Line> at(const std::vector<Line>& lines, bool vertical, float value) {
    std::vector<Line> out;
    for (const Line& l : lines) {
        const bool isVertical = l.p.x == l.q.x;
        if (isVertical == vertical && (vertical ? l.p.x : l.p.y) == value)
            out.push_back(l);
    }
    return out;
}

}  // namespace

TEST(TGridDrawing, PlaneAxes) {
    struct Case {
        int plane, a, b, n;
    } cases[] = {{0, 2, 1, 0}, {1, 0, 2, 1}, {2, 0, 1, 2}};
    for (const Case& c : cases) {
        int a, b, n;
        gridPlaneAxes(c.plane, a, b, n);
        EXPECT_EQ(a, c.a) << c.plane;
        EXPECT_EQ(b, c.b) << c.plane;
        EXPECT_EQ(n, c.n) << c.plane;
    }
}

TEST(TGridDrawing, IndicesAndCursor) {
    struct Case {
        double min, max, step, cursor;
        int lo, hi, idx;
    } cases[] = {
        {-45, 45, 10, 20, -5, 5, 2},        // on a line
        {-45, 45, 10, 20.005, -5, 5, 2},    // within 0.01
        {-45, 45, 10, 20.02, -5, 5, -6},    // off the line: none
        {-45, 45, 10, -20, -5, 5, -2},      // negative
        {-45, 45, 10, 0, -5, 5, 0},         // on the axis
        {5, 38, 10, 100, 0, 4, 10},         // outside the range
        {-2.5, 2.5, 0.5, -1.5, -5, 5, -3},  // fractional steps
    };
    for (const Case& c : cases) {
        TGridIndices r = gridIndices(c.min, c.max, c.step, c.cursor);
        EXPECT_EQ(r.lo, c.lo) << c.cursor;
        EXPECT_EQ(r.hi, c.hi) << c.cursor;
        EXPECT_EQ(r.cursor, c.idx) << c.cursor;
    }
}

TEST(TGridDrawing, PerspectiveExtentIsTenStepsAtLeastForty) {
    struct Case {
        double stepA, stepB, e;
    } cases[] = {{1, 1, 40}, {8, 2, 80}, {2, 20, 200}};
    for (const Case& c : cases) {
        TGridSpec spec;
        spec.plane = 1;  // XZ: a = X, b = Z
        spec.stepA = c.stepA;
        spec.stepB = c.stepB;
        spec.cursor = TPoint3(10, 99, -20);
        gridPerspectiveRange(spec);
        EXPECT_DOUBLE_EQ(spec.minA, 10 - c.e);
        EXPECT_DOUBLE_EQ(spec.maxA, 10 + c.e);
        EXPECT_DOUBLE_EQ(spec.minB, -20 - c.e);
        EXPECT_DOUBLE_EQ(spec.maxB, -20 + c.e);
    }
}

TEST(TGridDrawing, OrthoExtentIsTheViewBoxInGridFrame) {
    // glOrtho(-50, 50, -30, 30, ...) in the row-vector convention.
    TMatrix projection;
    projection.m[0][0] = 2.0 / 100;
    projection.m[1][1] = 2.0 / 60;
    projection.m[2][2] = -1.0 / 1000;
    TMatrix modelView;
    modelView.translate(-5, 0, -500);  // the eye looks at (5, 0, 0)
    TGridSpec spec;
    spec.plane = 2;
    TMatrix gridToWorld;
    gridOrthoRange(spec, projection, modelView, TPoint3(5, 0, 0), gridToWorld);
    EXPECT_NEAR(spec.minA, -45, 1e-9);
    EXPECT_NEAR(spec.maxA, 55, 1e-9);
    EXPECT_NEAR(spec.minB, -30, 1e-9);
    EXPECT_NEAR(spec.maxB, 30, 1e-9);
    // A grid frame moved by 10 along X and turned a quarter about Z: the box in its axes.
    gridToWorld.setRotation(90, 0, 0, 1, true);
    gridToWorld.setPos(TPoint3(10, 0, 0));
    gridOrthoRange(spec, projection, modelView, TPoint3(5, 0, 0), gridToWorld);
    EXPECT_NEAR(spec.maxA - spec.minA, 60, 1e-9);
    EXPECT_NEAR(spec.maxB - spec.minB, 100, 1e-9);
}

TEST(TGridDrawing, LineColoursCursorAndAxisGap) {
    TGridSpec spec;
    spec.plane = 2;
    spec.stepA = spec.stepB = 10;
    spec.majorA = spec.majorB = 2;
    spec.cursor = TPoint3(20, 0, 5);
    spec.minA = spec.minB = -25;
    spec.maxA = spec.maxB = 25;
    TMatrix frame;
    frame.setPos(TPoint3(1, 2, 3));
    TManipDrawing d;
    buildGridDrawing(spec, colours(), frame, d);
    EXPECT_EQ(d.matrix.pos(), TPoint3(1, 2, 3));
    const std::vector<Line> lines = linesOf(d);
    for (const Line& l : lines) {
        EXPECT_EQ(l.p.z, 5);  // at the cursor's depth
        EXPECT_EQ(l.q.z, 5);
    }
    struct Case {
        bool vertical;
        float value;
        TVec4 colour;
    } cases[] = {
        {true, 20, kMouse}, {true, -20, kLarge}, {true, 10, kSmall},   {true, -30, kSmall},
        {true, 30, kSmall}, {false, 20, kLarge}, {false, -10, kSmall},
    };
    for (const Case& c : cases) {
        std::vector<Line> found = at(lines, c.vertical, c.value);
        ASSERT_EQ(found.size(), 1u) << c.vertical << " " << c.value;
        EXPECT_EQ(found[0].colour, c.colour) << c.vertical << " " << c.value;
        // Grid lines span the other axis's range.
        EXPECT_EQ(c.vertical ? found[0].p.y : found[0].p.x, -25);
        EXPECT_EQ(c.vertical ? found[0].q.y : found[0].q.x, 25);
    }
    // The Y axis line (x = 0) runs through whole; the X axis line (y = 0) carries the cursor,
    // so it leaves the range out and the cursor line fills it.
    std::vector<Line> yAxis = at(lines, true, 0);
    ASSERT_EQ(yAxis.size(), 1u);
    EXPECT_EQ(yAxis[0].colour, kY);
    EXPECT_EQ(yAxis[0].p.y, -100000);
    EXPECT_EQ(yAxis[0].q.y, 100000);
    std::vector<Line> xAxis = at(lines, false, 0);
    ASSERT_EQ(xAxis.size(), 3u);
    int axisParts = 0, cursorLines = 0;
    for (const Line& l : xAxis) {
        if (l.colour == kX) {
            ++axisParts;
            EXPECT_TRUE((l.p.x == -100000 && l.q.x == -25) || (l.p.x == 25 && l.q.x == 100000));
        } else {
            ++cursorLines;
            EXPECT_EQ(l.colour, kMouse);
            EXPECT_EQ(l.p.x, -25);
            EXPECT_EQ(l.q.x, 25);
        }
    }
    EXPECT_EQ(axisParts, 2);
    EXPECT_EQ(cursorLines, 1);
    // One batch per change of colour.
    for (size_t i = 1; i < d.batches.size(); ++i)
        EXPECT_NE(d.batches[i].colour, d.batches[i - 1].colour);
}

TEST(TGridDrawing, CursorOffTheLinesGetsItsOwnLines) {
    TGridSpec spec;
    spec.plane = 0;  // YZ: a = Z, b = Y
    spec.stepA = spec.stepB = 10;
    spec.cursor = TPoint3(7, 13, -4);
    gridPerspectiveRange(spec);
    TManipDrawing d;
    buildGridDrawing(spec, colours(), TMatrix(), d);
    const std::vector<Line> lines = linesOf(d);
    int mouse = 0;
    for (const Line& l : lines) {
        EXPECT_EQ(l.p.x, 7);
        if (l.colour != kMouse)
            continue;
        ++mouse;
        // Through the cursor: at z = -4 spanning Y, or at y = 13 spanning Z.
        EXPECT_TRUE((l.p.z == -4 && l.q.z == -4) || (l.p.y == 13 && l.q.y == 13));
    }
    EXPECT_EQ(mouse, 2);
    // Both axis lines run through whole, in the colours of the axes they follow.
    int axisLines = 0;
    for (const Line& l : lines)
        if (l.colour == kZ || l.colour == kY) {
            ++axisLines;
            EXPECT_EQ(std::max(std::abs(l.q.y - l.p.y), std::abs(l.q.z - l.p.z)), 200000);
        }
    EXPECT_EQ(axisLines, 2);
}
