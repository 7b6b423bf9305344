#include "view/TFrustumStack.h"

#include <gtest/gtest.h>

#include "foundation/TBoundVolume.h"
#include "foundation/TString.h"

namespace {

// The cube from -1 to 1: c0-c3 the face at z = 1, c4-c7 the face at z = -1 in the same order.
TFrustumStack unitCube() {
    const TVec3 corners[8] = {{-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1},
                              {-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}};
    TFrustumStack stack;
    stack.setBase(corners);
    return stack;
}

TMatrix moved(double x, double y, double z) {
    TMatrix m;
    m.setPos(TPoint3(x, y, z));
    return m;
}

TBoundBox box(const TVec3& lo, const TVec3& hi) {
    TBoundBox b;
    b.addPoint(lo);
    b.addPoint(hi);
    return b;
}

}  // namespace

TEST(FrustumStack, PointsAndBoxesOfTheBaseVolume) {
    TFrustumStack stack = unitCube();
    // Every one of the six sides bounds the volume.
    const TVec3 outside[6] = {{0, 0, 1.01f}, {0, 0, -1.01f}, {0, -1.01f, 0}, {0, 1.01f, 0}, {-1.01f, 0, 0},
                              {1.01f, 0, 0}};
    for (const TVec3& p : outside)
        EXPECT_FALSE(stack.vecInside(p, 0)) << p.toText().toUtf8();
    EXPECT_TRUE(stack.vecInside({0.99f, -0.99f, 0.5f}, 0));
    EXPECT_TRUE(stack.vecInside({1.5f, 0, 0}, 0.6f));  // a threshold widens the volume

    // A point on a plane is outside (strict), a box corner on a plane counts as inside.
    EXPECT_FALSE(stack.vecInside({1, 0, 0}, 0));
    EXPECT_FALSE(stack.pointInside(TPoint3(0, 1, 0), 0));
    EXPECT_FALSE(stack.boxOutside(box({1, 0, 0}, {2, 0.5f, 0.5f}), false));
    EXPECT_TRUE(stack.boxOutside(box({1.01f, 0, 0}, {2, 0.5f, 0.5f}), false));
    // A box around the whole volume is not outside; one far off is, also by its sphere.
    EXPECT_FALSE(stack.boxOutside(box({-5, -5, -5}, {5, 5, 5}), true));
    EXPECT_TRUE(stack.boxOutside(box({10, 10, 10}, {11, 11, 11}), true));
}

TEST(FrustumStack, PointRunsIncludingStridedAndEmpty) {
    TFrustumStack stack = unitCube();
    const TVec3 run[3] = {{5, 0, 0}, {0, 5, 0}, {0, 0, 0.5f}};
    EXPECT_FALSE(stack.anyPointInside(run, 0, 0));
    EXPECT_FALSE(stack.anyPointInside(run, 2, 0));
    EXPECT_TRUE(stack.anyPointInside(run, 1, 2));
    struct Vertex {
        TVec3 p;
        float u, v;
    };
    const Vertex vertices[3] = {{{5, 0, 0}, 0, 0}, {{0, 0, 0}, 0, 0}, {{0, 5, 0}, 0, 0}};
    EXPECT_TRUE(stack.anyPointInsideStrided(vertices, sizeof(Vertex), 1, 1));
    EXPECT_FALSE(stack.anyPointInsideStrided(vertices, sizeof(Vertex), 2, 1));
    EXPECT_TRUE(stack.anyPointInsideStrided(run, 0, 2, 1));  // stride 0: consecutive points
}

TEST(FrustumStack, NestedTransformsApplyInnerFirst) {
    TFrustumStack stack = unitCube();
    TMatrix turn;
    turn.setRotation(90, 0, 0, 1, true);  // X to Y
    stack.push(moved(5, 0, 0));
    stack.push(turn);
    // A local point p lands at p x turn x move (X turns to Y, Y to -X): (0, 5, 0) lands on the
    // origin, (-5, 0, 0) on (5, -5, 0) and the origin on (5, 0, 0).
    EXPECT_TRUE(stack.vecInside({0, 5, 0}, 0));
    EXPECT_FALSE(stack.vecInside({-5, 0, 0}, 0));
    EXPECT_FALSE(stack.vecInside({0, 0, 0}, 0));
    stack.pop(false);
    EXPECT_TRUE(stack.vecInside({-5, 0, 0}, 0));
    EXPECT_FALSE(stack.vecInside({0, 0, 0}, 0));
    stack.pop(false);
    EXPECT_TRUE(stack.vecInside({0, 0, 0}, 0));
    EXPECT_EQ(stack.transformCount(), 0);
    EXPECT_EQ(stack.planeSetCount(), 1);
}

TEST(FrustumStack, PlaneSetsAreDerivedOnlyWhenTested) {
    TFrustumStack stack = unitCube();
    stack.push(moved(5, 0, 0));
    stack.pop(false);  // never tested: nothing was derived, nothing is removed
    EXPECT_EQ(stack.planeSetCount(), 1);

    stack.push(moved(5, 0, 0));
    EXPECT_TRUE(stack.vecInside({-5, 0, 0}, 0));
    EXPECT_EQ(stack.planeSetCount(), 2);
    stack.push(moved(0, 7, 0));  // untested push
    stack.pop(false);            // removes the transform only
    EXPECT_EQ(stack.planeSetCount(), 2);
    EXPECT_TRUE(stack.vecInside({-5, 0, 0}, 0));  // the first level's planes still hold
    stack.pop(false);
    EXPECT_EQ(stack.planeSetCount(), 1);
    EXPECT_TRUE(stack.vecInside({0, 0, 0}, 0));

    stack.pop(true);
    EXPECT_FALSE(stack.hasBase());
    EXPECT_FALSE(stack.vecInside({0, 0, 0}, 0));  // no volume: nothing is inside
    EXPECT_TRUE(stack.boxOutside(box({-1, -1, -1}, {1, 1, 1}), false));
}
