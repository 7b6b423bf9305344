/*
 * Checks how three points define a grid frame. The first test compares the computed axes with a
 * table, one row for each plane number and one for a turned frame. The second applies points to an
 * open session that already has a turned frame away from the origin, so a refused call can be told
 * from one that resets the frame.
 */
#include "edit/TGridAlign.h"

#include <gtest/gtest.h>

#include "edit/EditFixture.h"
#include "support/MatrixNear.h"

using zarvo_test::EditFixture;
using zarvo_test::matrixNear;

namespace {

TEST(TGridAlign, FramesFromThreePointsByPlane) {
    struct {
        int plane;
        TPoint3 p1, p2;
        TPoint3 x, y, z;  // the expected axes
    } table[] = {
        {1, {1, 0, 0}, {1, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},    // XZ: the world frame
        {2, {1, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, -1, 0}, {0, 0, -1}},  // XY
        {0, {0, 0, 1}, {0, 1, 1}, {-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},  // YZ: first axis Z
        {1, {0, 0, 2}, {-3, 0, 2}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},  // XZ turned by 90 degrees
    };
    for (const auto& row : table) {
        TPoint3 origin;
        TMatrix m;
        ASSERT_TRUE(gridFrameFrom3Points({TPoint3(0, 0, 0), row.p1, row.p2}, row.plane, origin, m)) << row.plane;
        TMatrix want;
        want.setAxes(row.x, row.y, row.z);
        EXPECT_TRUE(matrixNear(m, want, 1e-12)) << row.plane;
        // A mirrored frame would give -1. In the XY row both Y and Z are negated, so the product
        // is 1 * -1 * -1 = 1.
        EXPECT_NEAR(m.rotDeterminant(), 1, 1e-12) << "a proper rotation";
    }
}

TEST(TGridAlign, CollinearOrDuplicateCentresLeaveTheFrameUnchanged) {
    EditFixture fx;
    TEditManagerSession* s = fx.open("\\m\\a.ldr", "0 Model\r\n");
    TMatrix turned;
    turned.setRotation(30, 0, 1, 0, true);
    s->setGridFrame(TPoint3(1, 2, 3), turned);
    const std::vector<std::vector<TPoint3>> refused = {
        {{0, 0, 0}, {1, 0, 0}},                        // two points
        {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}},             // p1 = p0
        {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}},             // p2 = p1
        {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}},             // p2 = p0
        {{0, 0, 0}, {1, 1, 1}, {3, 3, 3}},             // one line
    };
    for (const auto& points : refused) {
        EXPECT_FALSE(alignGridFrameTo3Points(*s, points, 1)) << points.size();
        EXPECT_EQ(s->editFrame().origin(), TPoint3(1, 2, 3));
        EXPECT_TRUE(matrixNear(s->editFrame().orientation(), turned));
    }
    // Only the first three points count: the first becomes the origin, and the directions (10, 0,
    // 0) and (10, 0, 5) give the world axes. The frame still isn't the world frame, because its
    // origin is at x = 10.
    EXPECT_TRUE(alignGridFrameTo3Points(*s, {{10, 0, 0}, {20, 0, 0}, {20, 0, 5}, {0, 9, 9}}, 1));
    EXPECT_EQ(s->editFrame().origin(), TPoint3(10, 0, 0));
    EXPECT_TRUE(s->editFrame().isWorld() == false);
    EXPECT_TRUE(matrixNear(s->editFrame().orientation(), TMatrix()));
}

}  // namespace
