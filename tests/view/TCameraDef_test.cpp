/*
 * Builds cameras in each of four modes, lets update() fill in the values that a mode derives, and
 * checks them against positions worked out by hand from an eye, a distance and an orientation.
 * Fields written after construction show up in the derived values only after another update(), so
 * the order is make, change, update, check. Further tests convert between modes, try indexed reads
 * and writes against tables of what each mode accepts, and carry a camera out of a view and back
 * into a second one.
 */
#include "view/TCameraDef.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/MatrixNear.h"
#include "view/TViewCamera.h"

using zarvo_test::matrixNear;

namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180;

// Turns the vector (0, 0, d) by the matrix, giving an offset of length d on its viewing axis. A
// positive d leads from the eye to the lookAt, a negative one from the lookAt back to the eye.
TPoint3 along(double d, const TMatrix& m) {
    TPoint3 p(0, 0, d);
    p.rotateBy(m);
    return p;
}

// The zero position is part of the test: a matrix that still carries a translation fails even when
// its axes are sound.
bool isRotation(const TMatrix& m) {
    return m.hasUnitDeterminant(false, 1e-9) && m.validity() == 0 && m.pos() == TPoint3();
}

}  // namespace

TEST(CameraDef, ModesDeriveTheirValues) {
    // First person: looks along the orientation's +Z from the eye.
    TCameraDef first = TCameraDef::makeFirstPerson({10, 0, 0}, 100, 30, 20, 10);
    first.update();
    EXPECT_TRUE(isRotation(first.orientation));
    EXPECT_TRUE(first.lookAt.sameAs(TPoint3(10, 0, 0) + along(100, first.orientation), 1e-9));

    // Third person: the eye behind the lookAt; distance 0 or below becomes 250.
    TCameraDef third = TCameraDef::makeThirdPerson({1, 2, 3}, 0, -45, 30, 0);
    third.update();
    EXPECT_EQ(third.distance, 250);
    EXPECT_TRUE(third.eye.sameAs(TPoint3(1, 2, 3) + along(-250, third.orientation), 1e-9));

    // Advanced: the orientation is kept as a pure rotation, the angles become 0.
    TMatrix placed;
    placed.setRotation(30, 0, 1, 0, true);
    // This offset is here to be dropped. If update() kept it in the orientation, isRotation()
    // below would fail.
    placed.setPos(TPoint3(7, 8, 9));
    TCameraDef advanced = TCameraDef::makeAdvanced({0, 0, -50}, placed, 50);
    // makeAdvanced() takes no angles, so a nonzero roll is planted to show that update() clears
    // it.
    advanced.roll = 5;
    advanced.update();
    EXPECT_TRUE(isRotation(advanced.orientation));
    EXPECT_EQ(advanced.roll, 0);
    EXPECT_TRUE(advanced.lookAt.sameAs(TPoint3(0, 0, -50) + along(50, advanced.orientation), 1e-9));

    // Two points: looking along +Z from (0, 0, -100) gives the identity.
    TCameraDef two = TCameraDef::makeTwoPoints({0, 0, -100}, {0, 0, 0}, 0);
    two.update();
    EXPECT_DOUBLE_EQ(two.distance, 100);
    EXPECT_TRUE(matrixNear(two.orientation, TMatrix(), 1e-12));
    // A roll turns about the viewing axis and keeps it.
    two.roll = 90;
    two.update();
    EXPECT_TRUE(two.orientation.row(2).sameAs(TPoint3(0, 0, 1), 1e-12));
    // Either sense of turning passes, so this test does not fix the sign of a roll.
    EXPECT_TRUE(two.orientation.row(0).sameAs(TPoint3(0, -1, 0), 1e-12) ||
                two.orientation.row(0).sameAs(TPoint3(0, 1, 0), 1e-12));
}

TEST(CameraDef, TwoPointsDegenerateCases) {
    // Eye straight above (LDraw's -Y) or below the lookAt: a proper rotation, no NaN.
    for (double y : {-100.0, 100.0}) {
        // The viewing direction is vertical here, so a vertical reference cannot give a sideways
        // axis. The roll of 15 must not disturb row 2 either.
        TCameraDef c = TCameraDef::makeTwoPoints({0, y, 0}, {0, 0, 0}, 15);
        c.update();
        EXPECT_TRUE(isRotation(c.orientation)) << y;
        // For y = -100 the eye looks from (0, -100, 0) to the origin, which is the direction (0,
        // 1, 0), and -y / 100 gives that 1.
        EXPECT_TRUE(c.orientation.row(2).sameAs(TPoint3(0, -y / 100, 0), 1e-12)) << y;
    }
    // Eye and lookAt in one place: distance 0, the orientation stays.
    TCameraDef same = TCameraDef::makeTwoPoints({5, 5, 5}, {5, 5, 5}, 0);
    same.update();
    EXPECT_EQ(same.distance, 0);
    // Two equal points give no direction to normalise, so the identity from before the update must
    // remain.
    EXPECT_TRUE(matrixNear(same.orientation, TMatrix()));
}

TEST(CameraDef, ResetAndModeChanges) {
    TCameraDef third = TCameraDef::makeThirdPerson({10, 20, 30}, 80, 0, 0, 0);
    third.reset(60);
    EXPECT_EQ(third.horFov, 60);
    EXPECT_EQ(third.lookAt, TPoint3(10, 20, 30));
    third.update();
    // The reset replaced the distance 80 with 250 and kept the lookAt, so with zero angles the eye
    // is at z = 30 - 250 = -220.
    EXPECT_TRUE(third.eye.sameAs(TPoint3(10, 20, -220), 1e-9));

    // Angles survive a trip through the orientation, in both person modes.
    TCameraDef first = TCameraDef::makeFirstPerson({0, 0, 0}, 100, 30, 20, 10);
    first.update();
    // Only the matrix is handed over, not the angles, so setMode() has to recover 30, 20 and 10
    // from it. That needs the update() above, which puts the angles into the orientation.
    TCameraDef advanced = TCameraDef::makeAdvanced({0, 0, 0}, first.orientation, 100);
    ASSERT_TRUE(advanced.setMode(TCameraMode::firstPerson));
    EXPECT_NEAR(advanced.yaw, 30, 1e-9);
    EXPECT_NEAR(advanced.tilt, 20, 1e-9);
    EXPECT_NEAR(advanced.roll, 10, 1e-9);
    TCameraDef fromThird = TCameraDef::makeThirdPerson({0, 0, 0}, 100, -25, 35, -5);
    fromThird.update();
    TCameraDef back = TCameraDef::makeAdvanced({0, 0, 0}, fromThird.orientation, 100);
    ASSERT_TRUE(back.setMode(TCameraMode::thirdPerson));
    EXPECT_NEAR(back.yaw, -25, 1e-9);
    EXPECT_NEAR(back.tilt, 35, 1e-9);
    EXPECT_NEAR(back.roll, -5, 1e-9);

    TCameraDef two = TCameraDef::makeTwoPoints({0, 0, -10}, {0, 0, 0}, 0);
    EXPECT_FALSE(two.setMode(TCameraMode::firstPerson));
    EXPECT_FALSE(two.setMode(TCameraMode::thirdPerson));
    EXPECT_TRUE(two.setMode(TCameraMode::twoPoints));
    // Leaving two points for advanced is one way, so this call has to come after the checks that
    // need a two-point camera.
    EXPECT_TRUE(two.setMode(TCameraMode::advanced));
    EXPECT_FALSE(two.setMode(TCameraMode::twoPoints));  // only its constructor makes one
    EXPECT_EQ(two.mode, TCameraMode::advanced);
}

TEST(CameraDef, RefusedScalarsAndPoints) {
    // Scalars 0 horFov, 1 distance, 2 roll, 3 tilt, 4 yaw: which writes each mode refuses.
    struct Case {
        TCameraMode mode;
        // True marks an accepted write, indexed by the scalar's number.
        bool write[5];
    };
    const Case cases[] = {
        {TCameraMode::advanced, {true, true, false, false, true}},
        {TCameraMode::firstPerson, {true, true, true, true, true}},
        {TCameraMode::twoPoints, {true, false, false, false, true}},
        {TCameraMode::thirdPerson, {true, true, true, true, true}},
    };
    for (const Case& c : cases) {
        TCameraDef cam;
        // The mode is set directly because setMode() does not lead from another mode into
        // twoPoints.
        cam.mode = c.mode;
        for (int i = 0; i < 5; ++i) {
            double v = 12;
            const bool rollOrTilt = i == 2 || i == 3;
            const bool readable = !(rollOrTilt && (c.mode == TCameraMode::advanced || c.mode == TCameraMode::twoPoints));
            EXPECT_EQ(cam.getSetScalar(i, v, true), readable) << int(c.mode) << " " << i;
            // Cleared before each write, so that the flag below reports this write alone: an
            // accepted one sets it, a refused one leaves it false.
            cam.dirty = false;
            EXPECT_EQ(cam.getSetScalar(i, v, false), c.write[i]) << int(c.mode) << " " << i;
            EXPECT_EQ(cam.dirty, c.write[i]);
        }
        double v = 0;
        EXPECT_FALSE(cam.getSetScalar(5, v, true));
    }

    // Points 0 lookAt, 1 eye, 2 the position: which writes each mode accepts.
    struct PointCase {
        TCameraMode mode;
        bool write[3];
    };
    const PointCase points[] = {
        {TCameraMode::advanced, {true, false, false}},
        {TCameraMode::firstPerson, {false, true, true}},
        {TCameraMode::twoPoints, {true, true, true}},
        {TCameraMode::thirdPerson, {true, false, true}},
    };
    for (const PointCase& c : points) {
        for (int i = 0; i < 3; ++i) {
            // A new camera for each point keeps one accepted write from influencing the next
            // check.
            TCameraDef cam;
            cam.mode = c.mode;
            TPoint3 p(1, 2, 3);
            EXPECT_TRUE(cam.getSetPoint(i, p, true));
            p = TPoint3(4, 5, 6);
            EXPECT_EQ(cam.getSetPoint(i, p, false), c.write[i]) << int(c.mode) << " " << i;
            if (c.write[i] && i == 2) {
                EXPECT_EQ(cam.position(), TPoint3(4, 5, 6));
            }
        }
    }
    TPoint3 p;
    TCameraDef cam;
    EXPECT_FALSE(cam.getSetPoint(3, p, true));

    // An advanced camera's lookAt is accepted and replaced at the next update.
    TCameraDef advanced = TCameraDef::makeAdvanced({0, 0, 0}, TMatrix(), 40);
    TPoint3 target(9, 9, 9);
    ASSERT_TRUE(advanced.getSetPoint(0, target, false));
    advanced.update();
    // The written (9, 9, 9) is gone: the eye at the origin plus 40 along the identity's +Z gives
    // (0, 0, 40).
    EXPECT_EQ(advanced.lookAt, TPoint3(0, 0, 40));
    EXPECT_FALSE(TCameraDef::makeTwoPoints({}, {0, 0, 1}, 0).setOrientation(TMatrix()));
}

TEST(CameraDef, ViewRoundTripAndUpVector) {
    TViewCamera view;
    view.setViewport(800, 600);
    view.setDistance(300);
    view.setLookAt({10, -20, 30}, false);
    TMatrix orientation;
    orientation.setRotation(25, 0, 1, 0, true);
    orientation.preRotate(200, 1, 0, 0, true);
    view.applyOrientation(orientation);

    TCameraDef cam;
    ASSERT_TRUE(cam.setFromView(view));
    EXPECT_EQ(cam.mode, TCameraMode::advanced);
    EXPECT_DOUBLE_EQ(cam.horFov, 45);
    // The view's distance of 300 acts as the full extent seen at the lookAt. Half of it, 150, lies
    // opposite half of the 45 degree angle, so the eye is 150 / tan(22.5°), about 362.13, away.
    EXPECT_NEAR(cam.distance, 150 / std::tan(22.5 * kDegToRad), 1e-9);
    EXPECT_TRUE(cam.eye.sameAs(cam.lookAt + along(-cam.distance, cam.orientation), 1e-9));
    TMatrix back;
    cam.getViewMatrix(back);
    EXPECT_TRUE(matrixNear(back, view.ownController()->rotation(), 1e-9));
    TPoint3 up;
    cam.getUpVector(up);
    // The up vector comes from a column of the view matrix, whereas the camera's orientation holds
    // its viewing axis in a row.
    EXPECT_EQ(up, back.column(1));

    // A view taking the camera back shows the same picture.
    TViewCamera other;
    other.setViewport(800, 600);
    ASSERT_TRUE(other.applyCamera(cam, true, false));
    // The conversion above runs backwards: 2 x 362.13 x tan(22.5°) is 300 again.
    EXPECT_NEAR(other.distance(), 300, 1e-9);
    EXPECT_TRUE(other.lookAt().sameAs(view.lookAt(), 1e-9));
    EXPECT_TRUE(matrixNear(other.ownController()->rotation(), view.ownController()->rotation(), 1e-9));
    EXPECT_FALSE(other.applyCamera(cam, false, false));  // animation cameras switched off

    view.setPerspective(false, false);
    EXPECT_FALSE(cam.setFromView(view));  // an orthographic view has no camera to take
}
