/*
 * Checks the handles drawn around a selection: geometry, hit ids, rotation angles, hints and
 * drawing. A fake host supplies the selection rectangle, and prepGeometry turns it into the frame,
 * corners and centre square that hit testing and drawing then read. That geometry is kept between
 * calls, so a changed host value shows only after prepGeometry runs again or the host's revision
 * moves on. Mouse events and corner points count y upwards while angles and the draw list count it
 * downwards, so rows are flipped at a height of 600 in between.
 */
#include "view/TEditManipulator.h"

#include <gtest/gtest.h>

#include <cmath>

#include "render/TDrawList.h"
#include "render/TRenderColors.h"
#include "render/TGuiMouseEvent.h"
#include "render/THitTester.h"
#include "view/ManipHost.h"

using zarvo_test::FakeManipHost;

namespace {

// A plain projection: world (0, 0, 0) lands on pixel (400, 300); the selection rectangle is
// given in pixels.
struct RectFixture {
    FakeManipHost host;
    TEditManipulator rect{&host};
    RectFixture(int w, int h) {
        host.usePlain = true;
        // Centres the rectangle on the projected origin, so 100 by 40 starts at (350, 280). It has
        // to be set before prepGeometry, which computes from what the host holds at that moment.
        host.selRect = TRect(400 - w / 2, 300 - h / 2, w, h);
        rect.prepGeometry();
    }
};

TEST(TEditManipulator, FrameLegsAndCentreSquareFromTheSelectionSize) {
    {
        RectFixture f(100, 40);
        // The frame is the selection grown by 5 pixels on each side: 100 x 40 at (350, 280)
        // becomes 110 x 50 at (345, 275). The leg of 25 is half the shorter side, whereas the 400
        // pixel frame below gets 64 and not 200.
        EXPECT_EQ(f.rect.frame(), TRect(345, 275, 110, 50));
        EXPECT_EQ(f.rect.cornerLeg(), 25);
        EXPECT_FALSE(f.rect.centreShown()) << "q = 7: no centre square";
        f.host.customCentre = true;
        f.rect.prepGeometry();
        EXPECT_TRUE(f.rect.centreShown());
        EXPECT_EQ(f.rect.centreSquare(), TRect(392, 292, 16, 16));
    }
    {
        RectFixture f(390, 390);
        EXPECT_EQ(f.rect.frame().w, 400);
        EXPECT_EQ(f.rect.cornerLeg(), 64);
        EXPECT_TRUE(f.rect.centreShown());
        EXPECT_EQ(f.rect.centreSquare(), TRect(384, 284, 32, 32));
        // Corner 0 (top left): the leg runs from (X + a, Y + H) to (X, Y + H - a).
        const TEditManipulator::Corner& c = f.rect.corner(0);
        // With y counted upwards the top edge is 100 + 400 = 500, so the leg joins (264, 500) and
        // (200, 436).
        EXPECT_EQ(c.p[0], TVec3(200 + 64, 100 + 400, 0));
        EXPECT_EQ(c.p[1], TVec3(200, 100 + 400 - 64, 0));
    }
}

TEST(TEditManipulator, HitTable) {
    RectFixture f(390, 390);  // frame x 200..600, y 100..500; centre square 384..416, 284..316
    struct {
        int x, y;
        bool control;
        int id;
    } table[] = {
        {603, 300, false, 4011},  // 3 pixels right of the right edge at mid height
        {604, 300, false, 0},     // 4 pixels right: nothing
        {300, 502, false, 4010},  // near the top edge
        {300, 98, false, 4010},
        {198, 250, false, 4011},  // 2 left of the left edge
        {300, 350, false, 4012},
        {205, 495, false, 4500},  // corners: top left, top right, bottom right, bottom left
        {595, 495, false, 4501},
        {595, 105, false, 4502},
        {205, 105, false, 4503},
        {400, 300, false, 4022},  // inside the centre square
        {400, 316, false, 4020},
        {384, 300, false, 4021},
        {418, 318, false, 0},     // in the square's area but on none of its parts
        {300, 350, true, 0},      // Control held: no handle
    };
    // The point (418, 318) lies 2 pixels beyond the square's corner but well inside the frame,
    // where (300, 350) gives 4012. Its 0 shows that the margin around the centre square blocks the
    // plane move too.
    for (const auto& row : table)
        EXPECT_EQ(f.rect.hitTest(row.x, row.y, row.control), row.id) << row.x << "," << row.y;

    TGuiMouseEvent e;
    e.localX = 603;
    e.localY = 300;
    THitTester tester(603, 300, f.host.manipProjection());
    EXPECT_TRUE(f.rect.prepHotList(tester, e));
    EXPECT_EQ(f.rect.lastHit(), 4011);
}

TEST(TEditManipulator, AnglesAroundTheProjectedCentre) {
    RectFixture f(100, 100);
    // y down: (400, 300) is the centre.
    struct { int x, y; double angle; } table[] = {
        {400, 350, 0}, {450, 300, 90}, {400, 250, 180}, {350, 300, 270}, {450, 350, 45}, {350, 250, 225},
    };
    // Angles start straight down and grow towards the right, so 50 right and 0 down is 90. The row
    // order matters: the check after the loop expects 225, the angle left by the last row.
    for (const auto& row : table)
        EXPECT_NEAR(f.rect.angleAt(row.x, row.y), row.angle, 1e-9) << row.x << "," << row.y;
    // On the centre the angle is undefined: the previous one stays.
    EXPECT_NEAR(f.rect.angleAt(400, 300), 225, 1e-9);
    // The radius comes from half the selection, 50 by 50 or about 70.7, not from the frame's 55 by
    // 55.
    EXPECT_NEAR(f.rect.pieRadius(), std::hypot(50, 50), 1e-9);
}

TEST(TEditManipulator, RotationDragSnapsToTheStep) {
    RectFixture f(100, 100);
    f.host.rotStep = 15;
    TGuiMouseEvent e;
    e.localX = 400;
    e.localY = 250;  // y up: below the centre, angle 0
    TManipPress p = f.rect.pressHandle(4501, e);
    EXPECT_EQ(p.toolMode, tmRotateDrag);
    EXPECT_DOUBLE_EQ(f.rect.startAngle(), 0);
    e.localX = 450;
    e.localY = 292;  // about 81 degrees
    // Row 292 counted upwards is 308 counted downwards, so the offset is 50 right and 8 down:
    // atan2(50, 8) is 80.9 degrees, which the step of 15 turns into 75. The same event again
    // leaves the rotation as it is and returns false.
    EXPECT_TRUE(f.rect.updateRotation(e));
    EXPECT_DOUBLE_EQ(f.rect.getRotation(), 75);
    EXPECT_FALSE(f.rect.updateRotation(e));
    e.localX = 350;
    e.localY = 300;  // 270 degrees: -90
    EXPECT_TRUE(f.rect.updateRotation(e));
    EXPECT_DOUBLE_EQ(f.rect.getRotation(), -90);
    f.host.rotStep = 0;
    // This position would be 90 degrees, far from the current -90, so the refusal comes from the
    // zero step and not from an unchanged angle.
    e.localX = 450;
    EXPECT_FALSE(f.rect.updateRotation(e)) << "no step: refused";
}

TEST(TEditManipulator, HintsCursorsAxesAndDialogModes) {
    RectFixture f(100, 100);
    struct {
        int id;
        const char* hint;
        int cursor;
        bool first, second;
        TKbEditMode dialog;
    } table[] = {
        {4010, "Move selection in one dimension.", 9, false, true, TKbEditMode::move},
        {4011, "Move selection in one dimension.", 8, true, false, TKbEditMode::move},
        {4012, "Move selection on current editing plane.", 6, true, true, TKbEditMode::move},
        {4020, "Move selection center in one dimension.", 9, false, true, TKbEditMode::cenMode},
        {4021, "Move selection center in one dimension.", 8, true, false, TKbEditMode::cenMode},
        {4022, "Move selection center on current editing plane.", 6, true, true, TKbEditMode::cenMode},
        {4502, "Rotate selection.", 10, false, false, TKbEditMode::rotate},
        {4100, "Rotate selection.", 10, false, false, TKbEditMode::rotate},
    };
    for (const auto& row : table) {
        TString text;
        int cursor = 0;
        f.rect.getHintText(row.id, text);
        f.rect.getCursor(row.id, cursor);
        EXPECT_EQ(text.toUtf8(), row.hint) << row.id;
        EXPECT_EQ(cursor, row.cursor) << row.id;
        bool first = false, second = false;
        f.rect.getMoveAxes(row.id, first, second);
        EXPECT_EQ(first, row.first) << row.id;
        EXPECT_EQ(second, row.second) << row.id;
        EXPECT_EQ(f.rect.editPropsMode(row.id), row.dialog) << row.id;
    }
    // A flat plane axis swaps the two.
    f.host.flat = true;
    bool first = false, second = false;
    f.rect.getMoveAxes(4011, first, second);
    EXPECT_FALSE(first);
    EXPECT_TRUE(second);
    TGuiMouseEvent e;
    EXPECT_EQ(f.rect.pressHandle(0, e).action, TManipPress::none);
}

TEST(TEditManipulator, FollowsTheSelectionRevisionAndDrawsIntoTheList) {
    RectFixture f(100, 40);
    // The rectangle changes but the revision does not, so the first render keeps the old frame.
    // Once the revision is 1 the frame is rebuilt from the new rectangle, again with 5 pixels on
    // each side.
    f.host.selRect = TRect(0, 0, 20, 20);
    TManipDrawing d;
    f.rect.render(d, nullptr);
    EXPECT_EQ(f.rect.frame(), TRect(345, 275, 110, 50)) << "same revision: kept";
    f.host.revision = 1;
    f.host.hotSub = 4012;
    f.rect.render(d, nullptr);
    EXPECT_EQ(f.rect.frame(), TRect(-5, -5, 30, 30));
    EXPECT_EQ(d.batches[0].colour, renderColors().color("editor_rectFrameHot"));

    TDrawList list;
    f.rect.renderToList(list, 600);
    ASSERT_FALSE(list.commands().empty());
    EXPECT_EQ(list.commands()[0].op, TDrawOp::lines);
}

TEST(TEditManipulator, TheHoveredCornerIsFilledAndTheLinesAreTwoPixelsWide) {
    RectFixture f(390, 390);  // the centre square is shown too
    const TDrawColor hotFill = [] {
        const TVec4 c = renderColors().color("editor_rectRotateBtnHot");
        auto byte = [](float v) { return uint8_t(std::lround(v * 255)); };
        return TDrawColor{byte(c.x), byte(c.y), byte(c.z), byte(c.w)};
    }();
    // hovered id, the corner filled (-1 none), the pie shown
    const struct {
        int hot;
        int corner;
        bool pie;
    } cases[] = {{0, -1, false}, {4012, -1, false}, {4502, 2, false}, {4500, 0, false}, {0, -1, true}};
    for (const auto& c : cases) {
        f.host.hotSub = c.hot;
        f.host.rotationShown = c.pie;
        TDrawList list;
        f.rect.renderToList(list, 600);
        int triangles = 0, lines = 0;
        for (const TDrawCommand& cmd : list.commands()) {
            if (cmd.op == TDrawOp::lines) {
                ++lines;
                EXPECT_EQ(cmd.lineWidth, 2.0f) << c.hot;
            } else if (cmd.op == TDrawOp::triangles) {
                ++triangles;
                ASSERT_EQ(cmd.indexCount, 3) << c.hot;
                // The corner's three points, flipped to y down, in any order.
                const TEditManipulator::Corner& corner = f.rect.corner(c.corner < 0 ? 0 : c.corner);
                // The corner point (264, 500) is looked for at (264, 100), as 600 is the height
                // passed to renderToList. Each point must match exactly one vertex, which rules
                // out a triangle with a repeated point while leaving the order open.
                for (const TVec3& p : corner.p) {
                    int found = 0;
                    for (int i = 0; i < 3; ++i) {
                        const TDrawVertex& v = list.vertices()[size_t(cmd.baseVertex) + list.index(cmd.firstIndex + i)];
                        EXPECT_EQ(v.color, hotFill);
                        found += v.x == p.x && v.y == 600 - p.y;
                    }
                    EXPECT_EQ(found, 1) << c.hot;
                }
            }
        }
        EXPECT_EQ(triangles, c.corner >= 0 ? 1 : 0) << c.hot;
        EXPECT_GT(lines, 0) << c.hot;
    }
}

}  // namespace
