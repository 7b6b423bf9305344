#include "view/TViewCamera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "edit/TEditSettings.h"
#include "support/MatrixNear.h"
#include "view/TCameraDef.h"

using zarvo_test::matrixNear;

namespace {

class ViewCameraFakeOwner : public TViewCameraOwner {
public:
    int redraws = 0;
    std::vector<TViewChangeKind> posts;
    void cameraRedraw() override { ++redraws; }
    void cameraPostViewChanged(TViewChangeKind kind) override { posts.push_back(kind); }
};

TBoundBox viewCameraBox(const TVec3& lo, const TVec3& hi) {
    TBoundBox b;
    b.addPoint(lo);
    b.addPoint(hi);
    return b;
}

// Where a world point lands in the pane (pixels, y from the top; z the window depth).
TPoint3 toPane(const TViewCamera& cam, const TPoint3& p) {
    TPoint3 eye = p;
    eye.transform(cam.modelView());
    cam.projection().projectToWindow(eye, true);
    return eye;
}

TMatrix viewCameraRot(double degrees, double x, double y, double z) {
    TMatrix m;
    m.setRotation(degrees, x, y, z, true);
    return m;
}

TMatrix viewCameraPreset(int kind) {
    TMatrix m;
    presetViewRotation(kind, m);
    return m;
}

struct Fixture {
    TEditSettings settings;
    ViewCameraFakeOwner owner;
    TViewCamera cam{&owner, &settings};
    TBoundBox model = viewCameraBox({-40, -24, -20}, {40, 0, 20});
    Fixture() {
        cam.setViewport(800, 600);
        cam.fitToModel(model, false);
        cam.prepare(model);
    }
};

}  // namespace

TEST(ViewCamera, DistanceLimitsAndFits) {
    Fixture f;
    EXPECT_TRUE(f.cam.setDistance(5));
    EXPECT_EQ(f.cam.distance(), 20);
    const int redraws = f.owner.redraws;
    EXPECT_FALSE(f.cam.setDistance(20));
    EXPECT_EQ(f.owner.redraws, redraws);

    // An empty model fits to distance 400 about the origin.
    f.cam.setLookAt({5, 5, 5}, false);
    EXPECT_TRUE(f.cam.fitToModel(TBoundBox(), false));
    EXPECT_EQ(f.cam.distance(), 400);
    EXPECT_EQ(f.cam.lookAt(), TPoint3());

    // A fitted model lies wholly inside the pane, in both projections and at any aspect.
    for (bool perspective : {true, false}) {
        for (int height : {600, 200, 1000}) {
            f.cam.setPerspective(perspective, false);
            f.cam.setViewport(800, height);
            f.cam.fitToModel(f.model, false);
            f.cam.prepare(f.model);
            EXPECT_TRUE(f.cam.lookAt().sameAs(TPoint3(0, -12, 0), 1e-6));
            for (const TVec3& c : f.model.corners) {
                const TPoint3 p = toPane(f.cam, TPoint3(c));
                const double e = 0.01;  // a fit touches the pane's sides
                EXPECT_TRUE(p.x >= -e && p.x <= 800 + e && p.y >= -e && p.y <= height + e && p.z > 0 && p.z < 1)
                    << perspective << " " << height << ": " << p.toText().toUtf8();
            }
            // Fitting again when nothing moved changes nothing.
            EXPECT_FALSE(f.cam.fitToModel(f.model, true));
        }
    }
}

TEST(ViewCamera, PerspectiveMatricesAndDepthHysteresis) {
    Fixture f;
    const double eye = f.cam.eyeDistance();
    EXPECT_NEAR(eye, 0.5 * f.cam.distance() / std::tan(22.5 * 3.14159265358979323846 / 180), 1e-9);
    const TFrustum& fr = f.cam.frustum();
    EXPECT_NEAR(fr.right, fr.zNear * std::tan(22.5 * 3.14159265358979323846 / 180), 1e-4);
    EXPECT_NEAR(fr.top, fr.right * 600 / 800, 1e-4);
    TMatrix expected;
    fr.getPerspectiveMatrix(expected);
    EXPECT_TRUE(matrixNear(f.cam.projectionMatrix(), expected, 0));
    // The look-at point is straight ahead of the eye, eyeDistance away.
    TPoint3 lookAtEye = f.cam.lookAt();
    lookAtEye.transform(f.cam.modelView());
    EXPECT_TRUE(lookAtEye.sameAs(TPoint3(0, 0, -eye), 1e-9));

    // The first frame took the model's depth range, 200 wider each way; the model lies in
    // front of the eye, at negative depths.
    double minZ = 0, maxZ = -1e300;
    for (const TVec3& c : f.model.corners) {
        TPoint3 p(c);
        p.transform(f.cam.modelView());
        minZ = std::min(minZ, p.z);
        maxZ = std::max(maxZ, p.z);
    }
    ASSERT_LT(maxZ, 0);
    EXPECT_NEAR(f.cam.nearCache(), minZ - 200, 1e-9);
    EXPECT_NEAR(f.cam.farCache(), maxZ + 200, 1e-9);

    // A small zoom keeps the cached depth range; a move of more than 500 takes a new one.
    const double nearCache = f.cam.nearCache(), farCache = f.cam.farCache();
    f.cam.setDistance(f.cam.distance() * 1.05);
    f.cam.prepare(f.model);
    EXPECT_EQ(f.cam.nearCache(), nearCache);
    EXPECT_EQ(f.cam.farCache(), farCache);
    EXPECT_EQ(f.cam.frustum().zFar, float(std::max(f.cam.eyeDistance() + 200, 5 - nearCache)));
    f.cam.setDistance(f.cam.distance() + 2000);
    f.cam.prepare(f.model);
    EXPECT_LT(f.cam.nearCache(), nearCache - 500);
    EXPECT_LT(f.cam.farCache(), farCache - 500);
    EXPECT_EQ(f.cam.frustum().zNear, float(f.cam.eyeDistance() - 200));

    // A viewport of height 0 counts as 1: finite matrices.
    f.cam.setViewport(300, 0);
    f.cam.prepare(f.model);
    EXPECT_EQ(f.cam.viewportHeight(), 1);
    for (auto& row : f.cam.projectionMatrix().m)
        for (double v : row)
            EXPECT_TRUE(std::isfinite(v));
}

TEST(ViewCamera, WheelAndKeyZoom) {
    Fixture f;
    // Key zoom: 25 % a step, 10 % when slow, whatever the wheel direction setting says.
    for (bool inverse : {false, true}) {
        f.settings.inverseMouseWheel = inverse;
        f.cam.setDistance(400);
        f.cam.zoomByKey(true, false);
        EXPECT_DOUBLE_EQ(f.cam.distance(), 300);
        f.cam.zoomByKey(true, false);
        EXPECT_DOUBLE_EQ(f.cam.distance(), 225);
        f.cam.setDistance(400);
        f.cam.zoomByKey(true, true);
        EXPECT_DOUBLE_EQ(f.cam.distance(), 360);
        f.cam.zoomByKey(false, false);
        EXPECT_DOUBLE_EQ(f.cam.distance(), 450);
    }
    f.settings.inverseMouseWheel = false;

    // Zoom about the pointer: the point under the pointer stays under it.
    f.settings.zoomMode = 1;
    f.cam.setDistance(400);
    f.cam.prepare(f.model);
    TPoint3 before, after;
    ASSERT_TRUE(f.cam.screenToTargetPlane(650, 120, before));
    f.cam.zoomByWheel(1, false, false, 650, 120, false);  // a notch forward zooms in
    EXPECT_DOUBLE_EQ(f.cam.distance(), 300);
    f.cam.prepare(f.model);
    ASSERT_TRUE(f.cam.screenToTargetPlane(650, 120, after));
    EXPECT_TRUE(after.sameAs(before, 1e-3)) << before.toText().toUtf8() << " / " << after.toText().toUtf8();

    // Mode 3 without a selection zooms straight; with one, about the selection centre, which
    // then keeps its place on the screen.
    f.settings.zoomMode = 3;
    const TPoint3 lookAt = f.cam.lookAt();
    f.cam.zoomByWheel(-1, true, false, 10, 10, false);
    EXPECT_DOUBLE_EQ(f.cam.distance(), 330);
    EXPECT_EQ(f.cam.lookAt(), lookAt);
    f.cam.prepare(f.model);
    // A centre on the plane through the look-at point keeps its place exactly.
    TPoint3 offset(30, -10, 0);
    TMatrix back = f.cam.viewOrientation();
    back.transposeRot();
    offset.rotateBy(back);
    const TPoint3 centre = f.cam.lookAt() + offset;
    const TPoint3 onScreen = toPane(f.cam, centre);
    f.cam.zoomByWheel(2, true, true, 10, 10, false, centre);
    EXPECT_DOUBLE_EQ(f.cam.distance(), 20);  // 330 - 2 x 0.5 x 330, limited
    f.cam.prepare(f.model);
    const TPoint3 later = toPane(f.cam, centre);
    EXPECT_NEAR(later.x, onScreen.x, 1e-3);
    EXPECT_NEAR(later.y, onScreen.y, 1e-3);
    // keepTarget only changes the distance.
    f.cam.zoomByWheel(-1, false, false, 700, 500, true, centre);
    EXPECT_DOUBLE_EQ(f.cam.distance(), 25);
}

TEST(ViewCamera, PanKeepsTheGrabbedPointUnderThePointer) {
    Fixture f;
    for (bool perspective : {true, false}) {
        f.cam.setPerspective(perspective, false);
        f.cam.fitToModel(f.model, false);
        f.cam.prepare(f.model);
        TPoint3 grabbed;
        ASSERT_TRUE(f.cam.screenToTargetPlane(300, 200, grabbed));
        f.cam.beginViewDrag(300, 200, true, false);
        EXPECT_EQ(f.cam.viewDrag(), TViewCamera::Drag::pan);
        f.cam.dragTo(340, 260);
        f.cam.prepare(f.model);
        f.cam.dragTo(380, 250);  // a second step from the same anchor
        f.cam.prepare(f.model);
        TPoint3 now;
        ASSERT_TRUE(f.cam.screenToTargetPlane(380, 250, now));
        EXPECT_TRUE(now.sameAs(grabbed, 1e-3)) << perspective;
        f.cam.endViewDrag();

        // A key pan moves the model by 50 pixels: the point at the centre goes 50 pixels right.
        TPoint3 centre, right;
        ASSERT_TRUE(f.cam.screenToTargetPlane(400, 300, centre));
        f.cam.panBySteps(1, 0);
        f.cam.prepare(f.model);
        ASSERT_TRUE(f.cam.screenToTargetPlane(450, 300, right));
        EXPECT_TRUE(right.sameAs(centre, 1e-3)) << perspective;
    }
}

TEST(ViewCamera, OrbitDragsAndTheirEnd) {
    Fixture f;
    f.cam.setRotCtrlKind(TRotCtrlKind::spin, true);
    auto* orbit = static_cast<TViewOrbitTracker*>(f.cam.rotationCtrl());
    ASSERT_EQ(orbit->kind(), TRotCtrlKind::spin);
    orbit->setRotation(viewCameraRot(0, 0, 1, 0) * viewCameraRot(15 + 180, 1, 0, 0));
    f.cam.beginViewDrag(400, 300, false, false);
    EXPECT_EQ(f.cam.viewDrag(), TViewCamera::Drag::orbit);
    f.cam.dragTo(300, 300);  // 100 pixels left at 0.45 degrees a pixel
    EXPECT_NEAR(orbit->yaw(), 45, 1e-4);
    EXPECT_TRUE(f.cam.dirty());
    f.cam.prepare(f.model);
    EXPECT_TRUE(matrixNear(f.cam.viewOrientation(), viewCameraRot(45, 0, 1, 0) * viewCameraRot(195, 1, 0, 0), 1e-6));
    f.cam.dragTo(300, -900);
    EXPECT_EQ(orbit->tilt(), 90);

    // Switching the projection ends the drag: later moves do nothing.
    f.cam.setPerspective(false, false);
    EXPECT_EQ(f.cam.viewDrag(), TViewCamera::Drag::none);
    EXPECT_EQ(f.cam.rotationCtrl(), nullptr);
    const TMatrix base = f.cam.orthoBase();
    f.cam.dragTo(200, 200);
    f.cam.rotateDrag(100, 100);
    EXPECT_TRUE(matrixNear(f.cam.orthoBase(), base, 0));
    // Orthographic views pan instead.
    f.cam.beginViewDrag(10, 10, false, false);
    EXPECT_EQ(f.cam.viewDrag(), TViewCamera::Drag::pan);
}

TEST(ViewCamera, CameraOverrideRestoresTheCameraExactly) {
    for (bool perspective : {true, false}) {
        Fixture f;
        f.cam.setRotCtrlKind(TRotCtrlKind::spin, true);
        f.cam.setPerspective(perspective, false);
        f.cam.setDistance(321.5);
        f.cam.setLookAt({1.25, -7, 3.5}, false);
        f.cam.setFovOverride(33);
        const TMatrix orientation = f.cam.ownController()->rotation();
        const TMatrix base = f.cam.orthoBase();

        f.cam.setCameraOverride(true, false);
        EXPECT_TRUE(f.cam.perspective());
        TCameraDef animated = TCameraDef::makeTwoPoints({100, -100, -100}, {0, 0, 0}, 0);
        animated.horFov = 70;
        ASSERT_TRUE(f.cam.applyCamera(animated, true, true));
        EXPECT_EQ(f.cam.fovOverride(), 70);
        f.cam.endCameraOverride();

        EXPECT_FALSE(f.cam.cameraOverrideActive());
        EXPECT_EQ(f.cam.perspective(), perspective);
        EXPECT_EQ(f.cam.distance(), 321.5);
        EXPECT_EQ(f.cam.lookAt(), TPoint3(1.25, -7, 3.5));
        EXPECT_EQ(f.cam.fovOverride(), 33);
        EXPECT_EQ(f.cam.rotCtrlKind(), TRotCtrlKind::spin);
        EXPECT_TRUE(matrixNear(f.cam.ownController()->rotation(), orientation, 0));
        EXPECT_TRUE(matrixNear(f.cam.orthoBase(), base, 0));
    }

    // "Apply camera state" keeps the animation's camera when the override ends; without an
    // override or an animation camera it does nothing.
    Fixture f;
    EXPECT_FALSE(f.cam.applyAnimationCamera(true));
    f.cam.setCameraOverride(true, false);
    f.cam.applyOrientation(viewCameraRot(30, 0, 1, 0));
    f.cam.setDistance(777);
    EXPECT_FALSE(f.cam.applyAnimationCamera(false));
    ASSERT_TRUE(f.cam.applyAnimationCamera(true));
    f.cam.endCameraOverride();
    EXPECT_EQ(f.cam.distance(), 777);
    EXPECT_EQ(f.cam.rotCtrlKind(), TRotCtrlKind::ball);
    EXPECT_TRUE(matrixNear(f.cam.ownController()->rotation(), viewCameraRot(30, 0, 1, 0), 1e-6));
}

TEST(ViewCamera, ProjectionSwitchesKeepTheirDistances) {
    Fixture f;
    f.owner.posts.clear();
    f.cam.setDistance(300);
    f.cam.setPerspective(false, false);  // a new view has no orthographic distance yet
    EXPECT_TRUE(f.cam.fitPending());
    EXPECT_EQ(f.owner.posts, std::vector<TViewChangeKind>{vckProjection});
    f.cam.fitToModel(f.model, false);
    f.cam.setDistance(500);
    f.cam.setPerspective(true, false);
    EXPECT_EQ(f.cam.distance(), 300);
    f.cam.setPerspective(false, false);
    EXPECT_EQ(f.cam.distance(), 500);
    f.owner.posts.clear();
    f.cam.setPerspective(false, false);  // unchanged: nothing happens
    EXPECT_TRUE(f.owner.posts.empty());

    // Keeping the direction: the orthographic view snaps the perspective one to the nearest axis.
    f.cam.setPerspective(true, false);
    f.cam.applyOrientation(viewCameraRot(10, 0, 1, 0) * viewCameraRot(-80, 1, 0, 0));  // nearly from above
    f.cam.setPerspective(false, true);
    EXPECT_EQ(f.cam.editPlane(), TEditPlane::xz);
    TMatrix top;
    presetViewRotation(2, top);
    EXPECT_TRUE(matrixNear(f.cam.orthoBase(), top, 1e-12));
}

TEST(ViewCamera, OrthographicPlaneOrientations) {
    // A plane whose orientation was never set takes the side the perspective camera looks
    // from, once.
    struct Case {
        TEditPlane plane;
        TMatrix perspective;
        int preset;
    };
    const Case cases[] = {
        {TEditPlane::xz, viewCameraRot(-80, 1, 0, 0), 2},        // from above: top
        {TEditPlane::xz, viewCameraRot(80, 1, 0, 0), 3},         // from below: bottom
        {TEditPlane::xy, viewCameraRot(170, 1, 0, 0), 4},        // from the front
        {TEditPlane::xy, viewCameraRot(170, 1, 0, 0) * viewCameraRot(180, 0, 1, 0), 5},
        {TEditPlane::yz, viewCameraRot(180, 1, 0, 0) * viewCameraRot(-80, 0, 1, 0), 0},
        {TEditPlane::yz, viewCameraRot(180, 1, 0, 0) * viewCameraRot(80, 0, 1, 0), 1},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.cam.setEditPlane(c.plane, false);
        f.cam.applyOrientation(c.perspective);
        f.cam.setPerspective(false, false);
        TMatrix want;
        presetViewRotation(c.preset, want);
        EXPECT_TRUE(matrixNear(f.cam.orthoBase(), want, 1e-12)) << c.preset;
        EXPECT_FALSE(f.cam.orthoOrientationIsDefault(c.plane));
        // Later perspective turns do not move it.
        f.cam.setPerspective(true, false);
        f.cam.applyOrientation(viewCameraRot(60, 0, 1, 0));
        f.cam.setPerspective(false, false);
        EXPECT_TRUE(matrixNear(f.cam.orthoBase(), want, 1e-12)) << c.preset;
    }

    // Presets in orthographic views choose the editing plane; a grid frame turns the base.
    Fixture f;
    f.cam.setPerspective(false, false);
    const std::pair<int, TEditPlane> presets[] = {{0, TEditPlane::yz}, {1, TEditPlane::yz}, {2, TEditPlane::xz},
                                                  {3, TEditPlane::xz}, {4, TEditPlane::xy}, {5, TEditPlane::xy}};
    for (const auto& [index, plane] : presets) {
        ASSERT_TRUE(f.cam.setViewAngle(index, false));
        EXPECT_EQ(f.cam.editPlane(), plane) << index;
    }
    EXPECT_FALSE(f.cam.setViewAngle(6, false));
    f.cam.setGridFrame(viewCameraRot(90, 0, 1, 0));
    TMatrix back;
    presetViewRotation(5, back);
    EXPECT_TRUE(matrixNear(f.cam.orthoBase(), viewCameraRot(-90, 0, 1, 0) * back, 1e-12));
    // The grid's X axis, turned to the world's -Z, now points away from the eye as X did.
    TPoint3 gridX(1, 0, 0);
    gridX.rotateBy(f.cam.gridFrame());
    gridX.rotateBy(f.cam.orthoBase());
    EXPECT_TRUE(gridX.sameAs(TPoint3(-1, 0, 0), 1e-12));
}

TEST(ViewCamera, AutomaticEditingPlaneAndControllerKinds) {
    Fixture f;
    f.owner.posts.clear();
    f.cam.setAutoEditPlane(true);
    EXPECT_EQ(f.owner.posts.back(), vckAutoEditPlane);
    struct Case {
        TMatrix orientation;
        TEditPlane plane;
    };
    TMatrix left, front, tiltedLeft;
    presetViewRotation(0, left);
    presetViewRotation(4, front);
    tiltedViewRotation(false, tiltedLeft);
    const Case cases[] = {
        {left, TEditPlane::yz},                          // exactly along X
        {front, TEditPlane::xy},                         // exactly along Z
        {viewCameraRot(-55, 1, 0, 0), TEditPlane::xz},             // Y 35 degrees off the viewing axis
        {viewCameraRot(180, 1, 0, 0) * viewCameraRot(-50, 0, 1, 0) * viewCameraRot(10, 1, 0, 0), TEditPlane::yz},
        {tiltedLeft, TEditPlane::yz},
        // No axis within 40 degrees: the nearest axis-aligned view decides.
        {viewCameraRot(180, 1, 0, 0) * viewCameraRot(-45, 0, 1, 0) * viewCameraRot(44, 1, 0, 0), TEditPlane::xz},
    };
    for (const Case& c : cases) {
        f.cam.applyOrientation(c.orientation);
        EXPECT_EQ(f.cam.editPlane(), c.plane) << &c - cases;
    }

    // Cycling the control kind keeps the orientation (one an orbit tracker can hold).
    const TMatrix held = viewCameraRot(30, 0, 1, 0) * viewCameraRot(200, 1, 0, 0);
    f.cam.applyOrientation(held);
    f.owner.posts.clear();
    f.cam.cycleRotCtrlKind(1);
    EXPECT_EQ(f.cam.rotCtrlKind(), TRotCtrlKind::spin);
    f.cam.cycleRotCtrlKind(-1);
    EXPECT_EQ(f.cam.rotCtrlKind(), TRotCtrlKind::ball);
    EXPECT_TRUE(matrixNear(f.cam.ownController()->rotation(), held, 1e-6));
    EXPECT_EQ(std::count(f.owner.posts.begin(), f.owner.posts.end(), vckRotCtrlKind), 2);
    EXPECT_FALSE(f.cam.setRotCtrlKind(TRotCtrlKind::ball, true));
}

TEST(ViewCamera, PlaneAxesRunAcrossTheScreen) {
    struct Case {
        TEditPlane plane;
        int first, second;
        bool flat;
    };
    // With the default orientations: XY front, XZ top and YZ the right view.
    const Case cases[] = {{TEditPlane::xy, 0, 1, false}, {TEditPlane::xz, 0, 2, false}, {TEditPlane::yz, 2, 1, false}};
    for (const Case& c : cases) {
        Fixture f;
        f.cam.setEditPlane(c.plane, false);
        TPoint3 first, second;
        int fi = -1, si = -1;
        f.cam.planeAxes(first, second, fi, si);
        EXPECT_EQ(fi, c.first);
        EXPECT_EQ(si, c.second);
        EXPECT_GE(std::fabs(first.x), 0.5);
        EXPECT_EQ(f.cam.isPlaneAxisFlat(), c.flat);
        EXPECT_EQ(f.cam.planeNormal(true),
                  TPoint3(c.plane == TEditPlane::yz, c.plane == TEditPlane::xz, c.plane == TEditPlane::xy));
    }
    // A side view turned a quarter about its viewing axis shows Z upright: the axes swap.
    Fixture f;
    f.cam.setPerspective(false, false);
    TMatrix left;
    presetViewRotation(0, left);
    f.cam.setOrthoOrientation(left * viewCameraRot(90, 0, 0, 1));
    EXPECT_EQ(f.cam.editPlane(), TEditPlane::yz);
    TPoint3 first, second;
    int fi = -1, si = -1;
    f.cam.planeAxes(first, second, fi, si);
    EXPECT_EQ(fi, 1);
    EXPECT_EQ(si, 2);
    EXPECT_TRUE(f.cam.isPlaneAxisFlat());
}

TEST(ViewCamera, SpeedTestTurnsOnceAndRestoresTheStart) {
    Fixture f;
    f.cam.setPerspective(false, false);
    EXPECT_FALSE(f.cam.startSpeedTest());
    f.cam.setPerspective(true, false);
    const TMatrix start = f.cam.ownController()->rotation();
    ASSERT_TRUE(f.cam.startSpeedTest());
    int frames = 0;
    for (;; ++frames) {
        if (!f.cam.endSpeedTestFrame())
            break;
        if (frames == 50) {  // the first draw starts the clock; after 50 timed frames: half a turn about Y
            EXPECT_TRUE(matrixNear(f.cam.ownController()->rotation(), start * viewCameraRot(180, 0, 1, 0), 1e-6));
        }
    }
    EXPECT_EQ(frames, TViewSpeedTest::kFrameCount);
    TViewSpeedTest* test = f.cam.speedTest();
    ASSERT_NE(test, nullptr);
    EXPECT_FALSE(test->active());
    EXPECT_TRUE(test->resultPending());
    EXPECT_LE(test->shortestMs(), test->sumOrAverageMs());
    EXPECT_LE(test->sumOrAverageMs(), test->longestMs());
    f.cam.takeSpeedTestResult();
    EXPECT_FALSE(test->resultPending());
    EXPECT_TRUE(matrixNear(f.cam.ownController()->rotation(), start, 1e-6));
    f.cam.clearSpeedTest();
    EXPECT_EQ(f.cam.speedTest(), nullptr);
}

TEST(ViewSpeedTest, ResultInFramesPerSecond) {
    TViewSpeedTest test(TMatrix{});
    for (int i = 0; i < TViewSpeedTest::kFrameCount; ++i)
        test.addFrameTime(i < 50 ? 10 : 20);
    EXPECT_FALSE(test.active());
    EXPECT_EQ(test.shortestMs(), 10);
    EXPECT_EQ(test.longestMs(), 20);
    EXPECT_EQ(test.sumOrAverageMs(), 15);
    EXPECT_EQ(test.resultText(), TString("MIN:50 AVG:67 MAX:100"));
    test.addFrameTime(1000);  // a finished test counts nothing more
    EXPECT_EQ(test.longestMs(), 20);
}

TEST(ViewCamera, KeyRotationAxes) {
    Fixture f;
    // Without screen mapping: the grid axes; a positive turn about Y keeps the angle, about X
    // and Z it is negated.
    f.settings.mapKeyRotate2Screen = false;
    struct Case {
        int axis;
        bool positive;
        TPoint3 wantAxis;
        double wantAngle;
    };
    const Case cases[] = {{0, true, {1, 0, 0}, -90}, {0, false, {1, 0, 0}, 90}, {1, true, {0, 1, 0}, 90},
                          {1, false, {0, 1, 0}, -90}, {2, true, {0, 0, 1}, -90}};
    for (const Case& c : cases) {
        TPoint3 axis;
        double angle = 0;
        f.cam.getRotationAxis(c.axis, c.positive, 90, axis, angle);
        EXPECT_EQ(axis, c.wantAxis) << c.axis;
        EXPECT_EQ(angle, c.wantAngle) << c.axis << c.positive;
    }
    // With screen mapping in a view from the left, the screen's horizontal axis is world Z.
    f.settings.mapKeyRotate2Screen = true;
    f.cam.applyOrientation(viewCameraPreset(0));
    TPoint3 axis;
    double angle = 0;
    f.cam.getRotationAxis(0, true, 90, axis, angle);
    EXPECT_TRUE(axis.sameAs(TPoint3(0, 0, 1), 1e-12) || axis.sameAs(TPoint3(0, 0, -1), 1e-12));

    EXPECT_FALSE(f.cam.lookAtSelection(std::nullopt));
    EXPECT_TRUE(f.cam.lookAtSelection(TPoint3(3, 4, 5)));
    EXPECT_EQ(f.cam.lookAt(), TPoint3(3, 4, 5));
}

// Perspective views drop edges beyond a multiple of the pane's width (eye-space depth, so
// negative); orthographic views and a multiplier of 0 keep every edge.
TEST(ViewCamera, EdgeVisibilityDistanceFollowsTheWidthAndTheFieldOfView) {
    Fixture f;
    f.cam.setPerspective(true, false);
    f.cam.setEdgeWidthMul(3.5);
    f.cam.prepare(f.model);
    EXPECT_EQ(f.cam.edgeMaxVisDist(), -int(std::trunc(800 * 3.5 * 0.5 / std::tan(22.5 * M_PI / 180))));
    f.cam.setFovOverride(90);  // the library's rule reads the setting, not the override
    f.cam.prepare(f.model);
    EXPECT_EQ(f.cam.edgeMaxVisDist(), -int(std::trunc(800 * 3.5 * 0.5 / std::tan(22.5 * M_PI / 180))));
    f.cam.setEdgeWidthMul(0);
    f.cam.setDirty();
    f.cam.prepare(f.model);
    EXPECT_EQ(f.cam.edgeMaxVisDist(), 0);
    f.cam.setEdgeWidthMul(3.5);
    f.cam.setPerspective(false, false);
    f.cam.prepare(f.model);
    EXPECT_EQ(f.cam.edgeMaxVisDist(), 0);
}

// The depth extras stay for every later frame until new ones are set; a change makes the
// camera dirty.
TEST(ViewCamera, DepthExtrasAreKeptUntilReplaced) {
    Fixture f;
    f.cam.setPerspective(false, false);
    f.cam.prepare(f.model);
    const float farBefore = f.cam.frustum().zFar;
    TBoundBox deep = viewCameraBox({2990, 2990, 2990}, {3010, 3010, 3010});
    TViewDepthExtras extras;
    extras.itemBox = &deep;
    f.cam.setDepthExtras(extras);
    EXPECT_TRUE(f.cam.dirty());
    f.cam.prepare(f.model);
    const float farWith = f.cam.frustum().zFar;
    EXPECT_GT(farWith, farBefore + 2500);
    f.cam.setDirty();
    f.cam.prepare(f.model);  // the stored extras again
    EXPECT_EQ(f.cam.frustum().zFar, farWith);
    f.cam.setDepthExtras(extras);
    EXPECT_FALSE(f.cam.dirty()) << "the same extras change nothing";
    f.cam.setDepthExtras(TViewDepthExtras());
    f.cam.prepare(f.model);
    EXPECT_EQ(f.cam.frustum().zFar, farBefore);
}
