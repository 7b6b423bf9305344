#include "view/TPinCross.h"

#include <gtest/gtest.h>

#include <cmath>

#include "foundation/TPluckerRay.h"

namespace {

TEST(TPinCross, BarsLieInTheirPlanesAndCatchRaysThroughThem) {
    TPinCross cross(3, 1);
    EXPECT_DOUBLE_EQ(cross.diameter(), 6);
    EXPECT_EQ(cross.minCorner(), TVec3(-3, -3, -3));
    // Bar 0 (xy): along x, width along y, z = 0; bar 5 (zy): along z, width along y.
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(cross.corner(0, k).z, 0);
        EXPECT_EQ(std::fabs(cross.corner(0, k).x), 3);
        EXPECT_EQ(std::fabs(cross.corner(0, k).y), 1);
        EXPECT_EQ(cross.corner(5, k).x, 0);
        EXPECT_EQ(std::fabs(cross.corner(5, k).z), 3);
    }
    // A ray along z through (2, 0.5) crosses the xy bar; through (2, 2) nothing.
    EXPECT_TRUE(cross.isHitBy(TPluckerRay(TPoint3(2, 0.5, 10), TPoint3(2, 0.5, -10))));
    EXPECT_FALSE(cross.isHitBy(TPluckerRay(TPoint3(2, 2, 10), TPoint3(2, 2, -10))));
    cross.setSize(5, 1);
    EXPECT_TRUE(cross.isHitBy(TPluckerRay(TPoint3(4, 0.5, 10), TPoint3(4, 0.5, -10)))) << "rebuilt after a resize";
}

}  // namespace
