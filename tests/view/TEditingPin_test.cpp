/*
 * Tests the editing pin, the handle at the selection centre for rotating, moving and re-centring a
 * selection, against a fake host. Points are given in pin space, where the head lies towards
 * negative y, and go through the host's projection to become pointer positions. prepGeometry()
 * takes camera distance and rotation step from the host and must run again after either changes.
 * Hit testing then yields handle ids, and the same ids drive hints, cursors, move axes, presses
 * and hover drawing.
 */
#include "view/TEditingPin.h"

#include <gtest/gtest.h>

#include <cmath>

#include "render/TGuiMouseEvent.h"
#include "render/THitTester.h"
#include "render/TRenderColors.h"
#include "support/MatrixNear.h"
#include "support/ShouldNotHappenWatch.h"
#include "view/ManipHost.h"

using zarvo_test::FakeManipHost;

namespace {

// Rounds to whole pixels, as mouse positions are integers. Values the pin works back from such an
// event are therefore slightly off, which is why the length test allows a tolerance.
TGuiMouseEvent pointerAt(const TPoint3& pane) {
    TGuiMouseEvent e;
    e.kind = mouseMove;
    e.localX = int(std::lround(pane.x));
    e.localY = int(std::lround(pane.y));
    return e;
}

// The handle under the pane position of a pin-space point (selection centre at the origin).
int handleAt(FakeManipHost& host, TEditingPin& pin, const TVec3& pinPoint) {
    const TPoint3 pane = host.toPane(TPoint3(pinPoint));
    THitTester tester(std::lround(pane.x), std::lround(pane.y), host.manipProjection());
    TGuiMouseEvent e = pointerAt(pane);
    pin.prepHotList(tester, e);
    // Returns 0 when nothing was hit or when the hit belongs to another kind of manipulator, so 0
    // stands for "no pin handle" in the tests below.
    return tester.hasHit() && tester.hitKind() == manipPinKind ? tester.hitSub() : 0;
}

TEST(TEditingPin, ScaleFollowsTheCameraDistanceWithinItsClamps) {
    FakeManipHost host;
    TEditingPin pin(&host);
    // The rows fit distance / 600 held between 1 and 5: 1800 gives 3, 300 would give 0.5 and is
    // raised to 1, and 6000 would give 10 and is cut to 5.
    struct { double distance, scale; } table[] = {{300, 1}, {600, 1}, {1800, 3}, {6000, 5}, {60000, 5}};
    for (const auto& row : table) {
        host.distance = row.distance;
        pin.prepGeometry();
        EXPECT_DOUBLE_EQ(pin.scale(), row.scale) << row.distance;
    }
    // Goes back to scale 1, because the last row left the geometry at scale 5 and the measurements
    // below are in unscaled units.
    host.distance = 300;
    pin.prepGeometry();
    // At scale 1 the cross reaches 30 LDU and the buttons are 6 LDU cubes.
    EXPECT_FLOAT_EQ(pin.crossPoint(8).x, 30);
    EXPECT_FLOAT_EQ(pin.crossPoint(1).z, 30);
    EXPECT_FLOAT_EQ(pin.headPoint(0).x - pin.headPoint(1).x, 6);
    EXPECT_FLOAT_EQ(pin.headPoint(4).y - pin.headPoint(0).y, 6);
    EXPECT_FLOAT_EQ(pin.headPoint(16).y, -76);  // the tip
    EXPECT_DOUBLE_EQ(pin.headBottom(), -54);
    EXPECT_DOUBLE_EQ(pin.getRadius(), 30);
}

TEST(TEditingPin, WheelSegmentsFollowTheRotationStep) {
    FakeManipHost host;
    TEditingPin pin(&host);
    // The rows fit a step split into equal parts of at most 2.5 degrees. A step of 7 needs 3 parts
    // of 7 / 3 degrees, and 360 divided by that is 154.3, cut to 154 segments. The colour block is
    // the number of parts times the frequency: 15 degrees makes 6 parts, and with frequency 3 a
    // block of 18.
    struct {
        double step;
        int frequency;
        int segments;
        double wheelStep;
        int block;
    } table[] = {
        {90, 1, 144, 2.5, 36},  {1, 1, 360, 1, 1},   {2.5, 1, 144, 2.5, 1}, {15, 3, 144, 2.5, 18},
        {5, 0, 144, 2.5, 2},    // a frequency of 0 counts as 1
        {7, 1, 154, 7.0 / 3, 3},
    };
    for (const auto& row : table) {
        host.rotStep = row.step;
        host.rotFrequency = row.frequency;
        pin.prepGeometry();
        EXPECT_TRUE(pin.wheelUsable()) << row.step;
        EXPECT_EQ(pin.segmentCount(), row.segments) << row.step;
        EXPECT_DOUBLE_EQ(pin.wheelStep(), row.wheelStep) << row.step;
        EXPECT_EQ(pin.colourBlock(), row.block) << row.step;
        // Whatever the segment count, index 0 lies on the positive z axis at the radius of 30. The
        // rotation test relies on this starting direction.
        EXPECT_NEAR(pin.rimPoint(0).z, 30, 1e-4);
    }
    // A tiny step does not ask for millions of segments.
    host.rotStep = 1e-6;
    pin.prepGeometry();
    // Uncapped, this step would ask for 360 million segments.
    EXPECT_EQ(pin.segmentCount(), 36000);
}

TEST(TEditingPin, ARotationStepOfZeroOrLessIsRefused) {
    FakeManipHost host;
    TEditingPin pin(&host);
    // NaN compares false with everything, so a test for step <= 0 would let it through. The step
    // has to be accepted on being greater than 0.
    for (double step : {0.0, -15.0, std::nan("")}) {
        host.rotStep = step;
        pin.prepGeometry();
        EXPECT_FALSE(pin.wheelUsable()) << step;
        EXPECT_EQ(pin.segmentCount(), 0) << step;
        // No wheel segment is offered and the angle never changes.
        const int hit = handleAt(host, pin, TVec3(20, -50, 5));
        // Another handle or none at all may answer here, so the check merely rules out the wheel's
        // id range.
        EXPECT_TRUE(hit < TEditingPin::idWheel) << hit;
        pin.beginRotation(0);
        // The pointer is well away from the direction of segment 0, so a usable wheel would have
        // turned.
        EXPECT_FALSE(pin.updateRotation(pointerAt(host.toPane(TPoint3(-10, -50, 20)))));
        EXPECT_EQ(pin.getRotation(), 0);
    }
}

TEST(TEditingPin, HandlesOfferedByKeyboardEditMode) {
    FakeManipHost host;
    TEditingPin pin(&host);
    pin.prepGeometry();
    // The 6 unit boxes around these middles fill -72 to -54 without a gap, from just below the tip
    // to headBottom(). The tip is probed at -74, between its end at -76 and the first box.
    const float buttonY[3] = {-69, -63, -57};  // the middle of each button box
    // The arrows are probed near the ends of the arms, 26 of 30 units out, and the octagon close
    // to the axis, so that the three targets stay clear of one another.
    const TVec3 onFirstArrow(26, -50, 0.5f), onSecondArrow(0.5f, -50, 26), onOctagon(2, -50, 2);
    const TVec3 onWheel(-15, -50, 15);  // between the cross arms in every mode

    for (TKbEditMode mode : {TKbEditMode::rotate, TKbEditMode::move, TKbEditMode::cenMode}) {
        host.mode = mode;
        SCOPED_TRACE(int(mode));
        // Always: the tip, the three buttons and the centre cross.
        EXPECT_EQ(handleAt(host, pin, TVec3(0, -74, 0)), TEditingPin::idTip);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(handleAt(host, pin, TVec3(0, buttonY[i], 0)), TEditingPin::idRotateButton + i);
        EXPECT_EQ(handleAt(host, pin, TVec3(0.5f, 0, 2.5f)), TEditingPin::idCentreCross);
    }
    host.mode = TKbEditMode::rotate;
    const int wheel = handleAt(host, pin, onWheel);
    EXPECT_GE(wheel, TEditingPin::idWheel);
    // Segment ids are idWheel plus the segment index, so the valid range depends on the current
    // segmentCount().
    EXPECT_LT(wheel, TEditingPin::idWheel + pin.segmentCount());
    // The spot of the first arrow belongs to the wheel in this mode, which shows that the move
    // handles are left out and not merely covered.
    EXPECT_GE(handleAt(host, pin, onFirstArrow), TEditingPin::idWheel) << "no move handles in rotate mode";

    host.mode = TKbEditMode::move;
    EXPECT_EQ(handleAt(host, pin, onFirstArrow), TEditingPin::idMoveFirst);
    EXPECT_EQ(handleAt(host, pin, onSecondArrow), TEditingPin::idMoveSecond);
    EXPECT_EQ(handleAt(host, pin, onOctagon), TEditingPin::idMovePlane);
    EXPECT_EQ(handleAt(host, pin, onWheel), 0) << "no wheel segments in move mode";

    host.mode = TKbEditMode::cenMode;
    EXPECT_EQ(handleAt(host, pin, onFirstArrow), TEditingPin::idCentreFirst);
    EXPECT_EQ(handleAt(host, pin, onSecondArrow), TEditingPin::idCentreSecond);
    EXPECT_EQ(handleAt(host, pin, onOctagon), TEditingPin::idCentrePlane);
}

TEST(TEditingPin, HintsCursorsAxesAndDialogModes) {
    FakeManipHost host;
    host.mode = TKbEditMode::move;
    TEditingPin pin(&host);
    pin.prepGeometry();
    // The axis flags run against the numbering: 3010 and 3020 set the second one alone, 3011 and
    // 3021 the first alone, and the plane handles and the centre cross set both. In the last
    // column the three buttons and the centre cross name their own mode, while wheel segments give
    // the move mode the host is in.
    struct {
        int id;
        const char* hint;
        bool first, second;
        TKbEditMode dialog;
    } table[] = {
        {3000, "Change pin length.", false, false, TKbEditMode::move},
        {3001, "Rotate selection mode.", false, false, TKbEditMode::rotate},
        {3002, "Move selection mode.", false, false, TKbEditMode::move},
        {3003, "Change selection center mode.", false, false, TKbEditMode::cenMode},
        {3010, "Move selection in one dimension.", false, true, TKbEditMode::move},
        {3011, "Move selection in one dimension.", true, false, TKbEditMode::move},
        {3012, "Move selection on current editing plane.", true, true, TKbEditMode::move},
        {3020, "Move selection center in one dimension.", false, true, TKbEditMode::move},
        {3021, "Move selection center in one dimension.", true, false, TKbEditMode::move},
        {3022, "Move selection center on current editing plane.", true, true, TKbEditMode::move},
        {3023, "Move selection center on current editing plane.", true, true, TKbEditMode::cenMode},
        {3100, "Rotate selection.", false, false, TKbEditMode::move},
        {3999, "Rotate selection.", false, false, TKbEditMode::move},
    };
    for (const auto& row : table) {
        // Starts from a value that no row expects, so a call that leaves its output untouched
        // would show up.
        TString text("keep");
        int cursor = 0;
        pin.getHintText(row.id, text);
        pin.getCursor(row.id, cursor);
        EXPECT_EQ(text.toUtf8(), row.hint) << row.id;
        EXPECT_EQ(cursor, 6) << row.id;
        bool first = false, second = false;
        pin.getMoveAxes(row.id, first, second);
        EXPECT_EQ(first, row.first) << row.id;
        EXPECT_EQ(second, row.second) << row.id;
        EXPECT_EQ(pin.editPropsMode(row.id), row.dialog) << row.id;
    }
    TString text("keep");
    int cursor = 3;
    // The ids just outside 3000 to 3999 must leave text and cursor as they were, so a caller can
    // keep its own defaults.
    pin.getHintText(4000, text);
    pin.getCursor(2999, cursor);
    EXPECT_EQ(text.toUtf8(), "keep");
    EXPECT_EQ(cursor, 3);
    // The drag plane lies at the foot of the head, except for the centre cross.
    EXPECT_DOUBLE_EQ(pin.dragPlaneOffset(3012), -54);
    // The centre cross lies at the origin of pin space, so its drag plane has no offset. The -54
    // above is the headBottom() value at scale 1.
    EXPECT_DOUBLE_EQ(pin.dragPlaneOffset(3023), 0);
}

TEST(TEditingPin, PressesSwitchModesAndStartDrags) {
    FakeManipHost host;
    TEditingPin pin(&host);
    pin.prepGeometry();
    TGuiMouseEvent e;
    EXPECT_EQ(pin.pressHandle(3000, e).action, TManipPress::resizePin);
    TManipPress p = pin.pressHandle(3002, e);
    EXPECT_EQ(p.action, TManipPress::setMode);
    EXPECT_EQ(host.mode, TKbEditMode::move);
    pin.pressHandle(3002, e);
    // The counter includes the press before this one, so 1 means that the first press posted and
    // the second did not.
    EXPECT_EQ(host.modePosts, 1) << "an unchanged mode posts nothing";
    EXPECT_EQ(pin.pressHandle(3011, e).toolMode, tmMoveDrag);
    EXPECT_EQ(pin.pressHandle(3023, e).toolMode, tmCentreDrag);
    p = pin.pressHandle(3105, e);
    EXPECT_EQ(p.toolMode, tmRotateDrag);
    // The start index is the id less 3100, the first wheel id. For 3999 that would be 899, beyond
    // the last segment, and 0 is used instead.
    EXPECT_EQ(pin.startIndex(), 5);
    EXPECT_EQ(pin.currentIndex(), 5);
    pin.pressHandle(3999, e);
    EXPECT_EQ(pin.startIndex(), 0) << "an id beyond the wheel starts at segment 0";
}

TEST(TEditingPin, LengthDragStopsAtFifty) {
    FakeManipHost host;
    TEditingPin pin(&host);
    pin.prepGeometry();
    // The pin extends along negative y, so a pointer at y = -100 asks for a length of 100.
    // Rounding to pixels explains the tolerance of 1.
    EXPECT_TRUE(pin.dragLength(pointerAt(host.toPane(TPoint3(0, -100, 0)))));
    EXPECT_NEAR(pin.length(), 100, 1);
    EXPECT_TRUE(pin.dirty());
    // The return value tells whether the length changed, not whether the request was met: 20 is
    // raised to 50, but going from 100 to 50 is still a change. The next drag asks for 0, stays at
    // 50 and returns false.
    EXPECT_TRUE(pin.dragLength(pointerAt(host.toPane(TPoint3(0, -20, 0)))));
    EXPECT_EQ(pin.length(), 50);
    EXPECT_FALSE(pin.dragLength(pointerAt(host.toPane(TPoint3(0, 0, 0)))));
    EXPECT_EQ(pin.length(), 50);
}

TEST(TEditingPin, RotationSnapsToTheStepAndDrawsTheSweptSector) {
    FakeManipHost host;
    host.rotStep = 15;
    TEditingPin pin(&host);
    pin.prepGeometry();
    ASSERT_EQ(pin.segmentCount(), 144);
    pin.beginRotation(0);
    // Segment 0 points along +z; -31 degrees lies 31 degrees towards -x.
    const double a = -31 * 3.14159265358979 / 180;
    EXPECT_TRUE(pin.updateRotation(pointerAt(host.toPane(TPoint3(25 * std::sin(a), -50, 25 * std::cos(a))))));
    // -31 degrees is nearest to -2 steps of 15. With segments of 2.5 degrees, -30 is 12 segments
    // back from index 0, which wraps round to 144 - 12 = 132.
    EXPECT_DOUBLE_EQ(pin.getRotation(), -30);
    EXPECT_EQ(pin.currentIndex(), 132);
    std::vector<int> sector;
    pin.sweptSector(sector);
    ASSERT_EQ(sector.size(), 12u);
    EXPECT_EQ(sector.front(), 132);
    EXPECT_EQ(sector.back(), 143) << "up to, not including, index 0";
    // The same pointer position snaps to the same angle, so there is no change to report.
    EXPECT_FALSE(pin.updateRotation(pointerAt(host.toPane(TPoint3(25 * std::sin(a), -50, 25 * std::cos(a))))));

    // A new rotation drops the old angle and puts start and current index on segment 3. The vector
    // still holds 12 entries, which sweptSector() has to replace.
    pin.beginRotation(3);
    pin.sweptSector(sector);
    EXPECT_EQ(sector, std::vector<int>{3}) << "no turn: a single line";
}

TEST(TEditingPin, RenderMarksTheHoveredHandleAndSeeThroughFoot) {
    FakeManipHost host;
    TEditingPin pin(&host);
    TManipDrawing d;
    host.hotSub = 3023;
    // No prepGeometry() call precedes this, so render() has to bring the geometry up to date
    // itself. A null offset leaves the drawing matrix at identity.
    pin.render(d, nullptr);
    ASSERT_FALSE(d.batches.empty());
    EXPECT_EQ(d.batches[1].colour, renderColors().color("editor_pinCenHot"));
    int wheelTriangles = 0, textured = 0;
    for (const auto& b : d.batches) {
        if (b.prim == TManipDrawing::triangles && b.colour == renderColors().color("editor_pinRotateWheelSegA"))
            wheelTriangles += b.count / 3;
        if (b.texture >= 0)
            ++textured;
    }
    EXPECT_GT(wheelTriangles, 0);
    EXPECT_EQ(textured, 3);
    EXPECT_TRUE(zarvo_test::matrixNear(d.matrix, TMatrix()));

    // A hovered move handle gets its outline; an offset moves the whole pin.
    host.mode = TKbEditMode::move;
    host.hotSub = 3011;
    const TVec3 offset(5, 0, 0);
    pin.render(d, &offset);
    EXPECT_EQ(d.matrix.pos(), TPoint3(5, 0, 0));
    // The outline is the last batch, so it is drawn after the handles it surrounds.
    EXPECT_EQ(d.batches.back().prim, TManipDrawing::lineLoop);
    EXPECT_EQ(d.batches.back().count, 18);
}

// "3DEditPinVisMode": "solid" never stipples the foot, "trans" always does, "auto" by the
// direction the pin points in.
TEST(TEditingPin, TheVisibilityModeDecidesTheSeeThroughFoot) {
    // Builds a fresh host and pin for each call, so no geometry or mode carries over from one
    // setting to the next.
    auto stippled = [](int visMode, TKbEditMode mode) {
        FakeManipHost host;
        host.visMode = visMode;
        host.mode = mode;
        TEditingPin pin(&host);
        TManipDrawing d;
        pin.render(d, nullptr);
        int n = 0;
        for (const auto& b : d.batches)
            n += b.stipple ? 1 : 0;
        return n;
    };
    for (TKbEditMode mode : {TKbEditMode::rotate, TKbEditMode::move}) {
        SCOPED_TRACE(int(mode));
        // Modes 0, 1 and 2 are "auto", "solid" and "trans". Automatic must agree with one of the
        // other two: it stipples as many batches as "trans" or none, but not some of them.
        const int automatic = stippled(0, mode);
        EXPECT_EQ(stippled(1, mode), 0);
        EXPECT_GT(stippled(2, mode), 0);
        EXPECT_TRUE(automatic == 0 || automatic == stippled(2, mode));
    }
}

TEST(TEditingPin, AnUnknownMoveHandleLogsAndGivesNoOutline) {
    FakeManipHost host;
    TEditingPin pin(&host);
    zarvo_test::ExpectShouldNotHappen expected;
    // The two old entries show that the outline is emptied even when the id is refused, so a
    // caller cannot draw a stale one.
    std::vector<int> outline{1, 2};
    pin.prepMoveHotList(3013, outline);
    EXPECT_TRUE(outline.empty());
    // The plane handle of the centre mode is accepted here too. Its outline has 28 points, against
    // 18 for the single arrow in the render test.
    pin.prepMoveHotList(3022, outline);
    EXPECT_EQ(outline.size(), 28u);
}

}  // namespace
