#include "view/TRotationCtrl.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/MatrixNear.h"

using zarvo_test::matrixNear;

namespace {

TMatrix rot(double degrees, double x, double y, double z) {
    TMatrix m;
    m.setRotation(degrees, x, y, z, true);
    return m;
}

}  // namespace

TEST(ArcBall, DragTurnsAboutTheScreenAxisAndSamePixelChangesNothing) {
    TArcBall ball;
    const TMatrix start = ball.rotation();
    ball.beginDrag(150, 150, TRect(50, 50, 200, 200));  // the pane's centre
    ball.drag(150, 150);
    EXPECT_FALSE(ball.dirty());
    EXPECT_EQ(ball.dragCount(), 0);

    // A horizontal drag turns about the screen's vertical axis only.
    ball.drag(170, 150);
    EXPECT_TRUE(ball.dirty());
    const TQuaternion q = ball.quaternion();
    EXPECT_NEAR(q.x, 0, 1e-12);
    EXPECT_NEAR(q.z, 0, 1e-12);
    EXPECT_GT(std::fabs(q.y), 0.05);
    EXPECT_TRUE(ball.rotation().hasUnitDeterminant(false, 1e-9));
    EXPECT_FALSE(matrixNear(ball.rotation(), start, 1e-3));
    // The output is the rotation with its 3x3 part transposed.
    TMatrix transposed = ball.rotation();
    transposed.transposeRot();
    EXPECT_TRUE(matrixNear(ball.output(), transposed));
}

TEST(ArcBall, LongDragsStayNormalisedAndSetRotationRoundTrips) {
    TArcBall ball;
    ball.beginDrag(0, 0, TRect(0, 0, 300, 300));
    for (int i = 1; i <= 60; ++i)
        ball.drag(5 * i, 3 * i + (i % 7));  // out to the hyperbolic sheet and beyond the pane
    EXPECT_EQ(ball.dragCount(), 60 % 25);
    EXPECT_TRUE(ball.rotation().hasUnitDeterminant(false, 1e-6));

    const TMatrix target = rot(35, 0, 1, 0) * rot(200, 1, 0, 0);
    ball.setRotation(target);
    EXPECT_EQ(ball.dragCount(), 0);
    EXPECT_TRUE(matrixNear(ball.rotation(), target, 1e-6));
    ball.reset();
    EXPECT_TRUE(ball.rotation().isIdentity(false));
}

TEST(ViewOrbitTracker, DragSpeedAndTiltClamp) {
    struct Case {
        int width, height;
        double perX, perY;
    };
    const Case cases[] = {{800, 600, 0.45, 0.45}, {400, 400, 0.45, 0.45}, {300, 200, 0.6, 0.9}};
    for (const Case& c : cases) {
        TViewOrbitTracker orbit;
        orbit.beginDrag(100, 100, TRect(0, 0, c.width, c.height));
        EXPECT_DOUBLE_EQ(orbit.degreesPerPixelX(), c.perX) << c.width;
        EXPECT_DOUBLE_EQ(orbit.degreesPerPixelY(), c.perY) << c.height;
        orbit.drag(80, 90);  // 20 pixels left, 10 up
        EXPECT_FLOAT_EQ(orbit.yaw(), float(20 * c.perX));
        EXPECT_FLOAT_EQ(orbit.tilt(), float(15 + 10 * c.perY));
        // Dragging by more than the pane height tilts at most to 90 degrees, either way.
        orbit.drag(100, 100 - 2 * c.height);
        EXPECT_EQ(orbit.tilt(), 90);
        orbit.drag(100, 100 + 2 * c.height);
        EXPECT_EQ(orbit.tilt(), -90);
    }
}

TEST(ViewOrbitTracker, SetRotationReproducesYawAndClampedTilt) {
    // Beyond 90 degrees of tilt the camera is upside down: the clamped form turns the other way.
    struct Case {
        double yaw, tilt, wantYaw, wantTilt;
    };
    const Case cases[] = {{0, 15, 0, 15},      {30, -40, 30, -40}, {-120, 80, -120, 80},
                          {170, 0, 170, 0},    {45, 120, -45, 90}, {10, -135, -10, -90}};
    for (const Case& c : cases) {
        TViewOrbitTracker orbit;
        orbit.setRotation(rot(c.yaw, 0, 1, 0) * rot(c.tilt + 180, 1, 0, 0));
        EXPECT_NEAR(orbit.yaw(), c.wantYaw, 1e-4) << c.yaw << " " << c.tilt;
        EXPECT_NEAR(orbit.tilt(), c.wantTilt, 1e-4) << c.yaw << " " << c.tilt;
        if (c.tilt == c.wantTilt) {
            EXPECT_TRUE(matrixNear(orbit.rotation(), rot(c.yaw, 0, 1, 0) * rot(c.tilt + 180, 1, 0, 0), 1e-6));
        }
    }
    TViewOrbitTracker orbit;
    orbit.setRotation(rot(50, 0, 1, 0));
    orbit.reset();
    EXPECT_EQ(orbit.tilt(), 15);
    EXPECT_EQ(orbit.yaw(), 0);
}

// What each preset shows, read from its columns: the world direction towards the eye
// (column 2), the screen's up (column 1) and right (column 0). LDraw's up is -Y, its front -Z.
TEST(PresetViews, OrthographicAndTiltedOrientations) {
    struct Case {
        int kind;
        TPoint3 toEye, up;
    };
    const Case cases[] = {
        {0, {1, 0, 0}, {0, -1, 0}},  {1, {-1, 0, 0}, {0, -1, 0}}, {2, {0, -1, 0}, {0, 0, 1}},
        {3, {0, 1, 0}, {0, 0, -1}},  {4, {0, 0, -1}, {0, -1, 0}}, {5, {0, 0, 1}, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        TMatrix m;
        ASSERT_TRUE(presetViewRotation(c.kind, m));
        EXPECT_TRUE(m.column(2).sameAs(c.toEye, 1e-12)) << c.kind;
        EXPECT_TRUE(m.column(1).sameAs(c.up, 1e-12)) << c.kind;
        EXPECT_TRUE(m.hasUnitDeterminant(false, 1e-12)) << c.kind;
    }
    TMatrix unchanged = rot(10, 1, 0, 0);
    EXPECT_FALSE(presetViewRotation(6, unchanged));
    EXPECT_TRUE(matrixNear(unchanged, rot(10, 1, 0, 0)));

    // The tilted views look down 15 degrees from the front quarter of either side, mirrored.
    TMatrix left, right;
    tiltedViewRotation(false, left);
    tiltedViewRotation(true, right);
    const double down = std::sin(15 * 3.14159265358979323846 / 180);
    EXPECT_NEAR(left.column(2).y, -down, 1e-12);
    EXPECT_NEAR(right.column(2).y, -down, 1e-12);
    EXPECT_LT(left.column(2).z, 0);
    EXPECT_NEAR(left.column(2).x, -right.column(2).x, 1e-12);
    EXPECT_GT(left.column(2).x, 0);
    EXPECT_LT(left.column(1).y, -0.9);  // up stays up
}
