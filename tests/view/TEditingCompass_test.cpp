/*
 * Tests the compass drawn in a corner of the edit view against a fake host that supplies view
 * state and records what the compass does to it. The cases set the host's fields, call prepare()
 * with a pane size so that sizes, rectangles and projection follow them, then probe hitTest(),
 * mouseEvent() or render3D(). Label and button rectangles count y downwards inside the compass
 * square, while hit tests and mouse events count it upwards, so many expressions subtract from the
 * square's size. Mouse positions also carry the square's 10 pixel margin from the pane edge.
 */
#include "view/TEditingCompass.h"

#include <gtest/gtest.h>

#include <cstring>

#include "app/TAppNotification.h"
#include "app/TNotifyHub.h"
#include "render/TGuiMouseEvent.h"
#include "render/TRenderColors.h"

namespace {

// Answers the compass's queries from plain public fields, so a test can change the view between
// two calls. What the compass does in return is kept for the assertions: the look-at point, the
// actions run and the number of redraws.
class FakeCompassHost : public TCompassHost {
public:
    bool perspective = true;
    TEditPlane plane = TEditPlane::xz;
    TMatrix ortho, rotation, grid;
    TPoint3 lookAt{0, 0, 0};
    bool busy = false;
    bool hotTracking = true;
    // Held as std::string rather than the const char* passed in, so entries compare by content and
    // do not depend on the caller's pointer.
    std::vector<std::string> actions;
    int redraws = 0;

    FakeCompassHost() {
        // Tilts the perspective view away from the axes. Looking straight down an axis would show
        // two of the three coordinate planes edge on, leaving their selectors no area for a
        // pointer to hit.
        rotation.preRotate(30, 1, 0, 0, true);
        rotation.preRotate(-35, 0, 1, 0, true);
    }
    bool compassPerspective() override { return perspective; }
    TEditPlane compassEditPlane() override { return plane; }
    TMatrix compassOrthoOrientation() override { return ortho; }
    TMatrix compassViewRotation() override { return rotation; }
    TMatrix compassGridOrientation() override { return grid; }
    TPoint3 compassLookAt() override { return lookAt; }
    void compassSetLookAt(const TPoint3& p) override { lookAt = p; }
    TString compassLabelText(int label) override { return TString("L") + TString(std::to_string(label).c_str()); }
    // Fixed metrics make the layout predictable: label 0 reads "L0" and is 2 * 8 = 16 wide, label
    // 10 reads "L10" and is 24 wide. The rectangles expected below rest on these widths and on the
    // height of 12.
    int compassTextWidth(const TString& text) override { return 8 * int(text.toUtf8().size()); }
    int compassFontHeight() override { return 12; }
    void compassButtonImageSize(int& w, int& h) override { w = h = 24; }
    bool compassViewBusy() override { return busy; }
    bool compassHotTracking() override { return hotTracking; }
    void compassRedraw() override { ++redraws; }
    bool compassRunAction(const char* id) override {
        actions.push_back(id);
        return true;
    }
};

// The compass pixel (y up) over a point of quad k (between its first two corners and its middle:
// the selectors share their middle).
void quadPixel(TEditingCompass& c, const TMatrix& grid, int k, int& x, int& y) {
    const TEditingCompass::Quad& q = c.quad3D(k);
    // The weights come to 0.4 for corners 0 and 1 and 0.1 for corners 2 and 3. They add up to 1,
    // so the point lies inside the quad, three fifths of the way from its middle to the edge
    // between the first two corners.
    TPoint3 p(TPoint3(q.c[0] + q.c[1]) * 0.3 + TPoint3(q.c[0] + q.c[1] + q.c[2] + q.c[3]) * 0.1);
    p.rotateBy(grid);
    // Needs an earlier prepare(), because the pixel depends on the compass's current projection.
    // The grid rotation has to come before the model view transform.
    p.transform(c.projection().modelView());
    c.projection().projectToWindow(p, false);
    x = int(std::lround(p.x));
    y = int(std::lround(p.y));
}

TEST(TEditingCompass, SizesByPane) {
    // The expanded sizes in these rows fit two fifths of the shorter side held between 200 and
    // 300: 700 gives 280, 800 gives 320 and is cut to 300, 300 gives 120 and is raised to 200. In
    // the last row the expanded square is taller than its pane.
    struct { int w, h, collapsed, expanded; } table[] = {
        {300, 300, 100, 200}, {1000, 800, 175, 300}, {720, 700, 175, 280}, {720, 150, 130, 200},  // the lower bound wins
    };
    for (const auto& row : table) {
        EXPECT_EQ(TEditingCompass::compassSize(row.w, row.h, false), row.collapsed) << row.w << "x" << row.h;
        EXPECT_EQ(TEditingCompass::compassSize(row.w, row.h, true), row.expanded) << row.w << "x" << row.h;
    }
}

TEST(TEditingCompass, LabelLayoutAndVisibility) {
    FakeCompassHost host;
    TEditingCompass c(&host);
    c.setExpanded(true);
    c.prepare(1000, 800);
    ASSERT_EQ(c.size(), 300);
    EXPECT_EQ(c.labelRect(0), TRect(10, 10, 16, 12));
    // Neighbours are 5 pixels apart: 10 + 16 + 5 = 31. The second row follows the same gap
    // downwards, 10 + 12 + 5 = 27.
    EXPECT_EQ(c.labelRect(1).x, 31);
    EXPECT_EQ(c.labelRect(3).x, 300 - 10 - 16);
    EXPECT_EQ(c.labelRect(8), TRect(10, 27, 16, 12));
    // Right-aligned labels are placed from the right edge inwards, so label 9 depends on the width
    // of label 10: 300 - 10 - 24 = 266, then 266 - 5 - 16 = 245.
    EXPECT_EQ(c.labelRect(10).x, 300 - 10 - 24);
    EXPECT_EQ(c.labelRect(9).x, c.labelRect(10).x - 5 - 16);
    EXPECT_EQ(c.labelRect(4).y, 300 - 10 - 12);
    // Labels are hit by their rectangles (pointer y up): label 0 answers id 1.
    EXPECT_EQ(c.hitTest(15, 300 - 15), TEditingCompass::hotGridX);
    const TRect& r7 = c.labelRect(7);
    EXPECT_EQ(c.hitTest(r7.x + 2, 300 - r7.y - 2), TEditingCompass::hotRotCtrl);

    host.perspective = false;
    // The projection is read from the host, so the layout is prepared again after the switch. The
    // caption's spot is then probed once more and must no longer answer.
    c.prepare(1000, 800);
    EXPECT_FALSE(c.labelVisible(7)) << "no rotation control caption in orthographic views";
    EXPECT_EQ(c.hitTest(r7.x + 2, 300 - r7.y - 2), TEditingCompass::hotNone);
    // The four move buttons: m = 30, n = 60 at size 300.
    EXPECT_EQ(c.buttonRect(0), TRect(30, 60, 24, 24));
    EXPECT_EQ(c.buttonRect(1), TRect(300 - 24 - 30, 300 - 24 - 60, 24, 24));
    // Pointer y 235 is 65 from the top, inside button 0's span of 60 to 84. For button 1, pointer
    // y 70 is 230 from the top, inside 216 to 240.
    EXPECT_EQ(c.hitTest(35, 300 - 65), TEditingCompass::hotMoveGrid0);
    EXPECT_EQ(c.hitTest(300 - 40, 70), TEditingCompass::hotMoveGrid1);
}

TEST(TEditingCompass, TheCurrentPlaneSelectorIsNeverHot) {
    FakeCompassHost host;
    TEditingCompass c(&host);
    c.setExpanded(true);
    for (TEditPlane plane : {TEditPlane::yz, TEditPlane::xz, TEditPlane::xy}) {
        host.plane = plane;
        c.prepare(1000, 800);
        // Quads 4 to 6 are the plane selectors in the order of the TEditPlane values, so k - 4
        // serves both as plane number and as offset from hotPlaneYZ.
        for (int k = 4; k < 7; ++k) {
            int x = 0, y = 0;
            quadPixel(c, host.grid, k, x, y);
            const int id = c.hitTest(x, y);
            if (k - 4 == int(plane))
                EXPECT_EQ(id, TEditingCompass::hotNone) << "plane " << int(plane);
            else
                EXPECT_EQ(id, TEditingCompass::hotPlaneYZ + k - 4) << "plane " << int(plane) << " selector " << k;
        }
    }
}

TEST(TEditingCompass, ActionsAndHints) {
    EXPECT_STREQ(TEditingCompass::actionOf(5), "editWin_flipAutoPlane");
    EXPECT_STREQ(TEditingCompass::actionOf(11), "editWin_flipPerspective");
    EXPECT_STREQ(TEditingCompass::actionOf(12), "editWin_planeSetSides");
    EXPECT_STREQ(TEditingCompass::actionOf(14), "editWin_planeSetFront");
    // Ids without an action give a null pointer, so a caller has to check before using the result
    // as a string.
    EXPECT_EQ(TEditingCompass::actionOf(4), nullptr);
    EXPECT_EQ(TEditingCompass::actionOf(15), nullptr);
    EXPECT_STREQ(TEditingCompass::hintOf(3), "Z axis grid stepping.");
    EXPECT_STREQ(TEditingCompass::hintOf(17), "Move look-at position vertically using grid plane.");
}

TEST(TEditingCompass, ExpandsOnItsDrawingAndStaysExpandedDuringADrag) {
    FakeCompassHost host;
    host.perspective = false;
    TEditingCompass c(&host);
    c.prepare(1000, 800);
    bool repaint = false;
    TGuiMouseEvent e;
    e.kind = mouseMove;
    e.localX = 10 + 87;  // the collapsed compass's centre: the grid axes cross there
    e.localY = 10 + 87;
    c.mouseEvent(e, repaint);
    EXPECT_TRUE(c.expanded());
    EXPECT_TRUE(repaint);
    EXPECT_TRUE(e.handled);

    // A press on a move button starts its drag; the pointer may leave the square.
    const TRect& b = c.buttonRect(2);  // the vertical one
    e = TGuiMouseEvent();
    e.kind = mouseLeftDown;
    e.localX = 10 + b.x + 2;
    // Turns the downward y of the rectangle into the upward y of the pane: 2 pixels below the
    // button's top edge, plus the margin. Both size() and the rectangle must already be those of
    // the expanded square, as prepare() is not called again after the expanding move.
    e.localY = 10 + (c.size() - b.y - 2);
    c.mouseEvent(e, repaint);
    EXPECT_EQ(c.dragMode(), TEditingCompass::dmVertical);
    e.kind = mouseMove;
    e.leftHeld = true;
    // Leaves the 300 pixel square far behind. The 600 pixels of y times the ratio of 3 give the
    // 1800 expected below, and the 500 of x must leave no trace.
    e.localX += 500;
    e.localY += 600;
    c.mouseEvent(e, repaint);
    EXPECT_TRUE(c.expanded()) << "a compass drag keeps it expanded";
    // Vertical: dx dropped; r = 1000 / 300 = 3; the identity orientation keeps (0, 3 dy, 0).
    EXPECT_EQ(host.lookAt, TPoint3(0, 1800, 0));
    e.kind = mouseLeftUp;
    c.mouseEvent(e, repaint);
    EXPECT_EQ(c.dragMode(), TEditingCompass::dmNone);
    // The reused event still has leftHeld set, so the collapse expected here has to follow from
    // the ended drag and not from the button flag.
    e.kind = mouseMove;
    c.mouseEvent(e, repaint);
    EXPECT_FALSE(c.expanded()) << "outside the square after the drag";

    // A busy view keeps it collapsed.
    host.busy = true;
    e.localX = e.localY = 97;
    c.mouseEvent(e, repaint);
    EXPECT_FALSE(c.expanded());
}

// A change of the window rectangles collapses an expanded compass and ends its drag; a
// collapsed compass stays as it is.
TEST(TEditingCompass, AWindowRectangleChangeCollapsesIt) {
    TNotifyHub hub;
    // Installed before the compass is built and removed after the inner block has destroyed it, so
    // the hub is there for the compass's whole life.
    setNotifyHub(&hub);
    {
        FakeCompassHost host;
        host.perspective = false;
        TEditingCompass c(&host);
        c.prepare(1000, 800);
        auto postRectangles = [&] {
            TEnvNotification msg(nkEditAreaRect, TEnvNotice{});
            hub.post(msg);
        };
        // Posting to a collapsed compass must not cost a redraw. The checks follow directly, so
        // the reaction has to be complete when post() returns.
        postRectangles();
        EXPECT_FALSE(c.expanded());
        EXPECT_EQ(host.redraws, 0);

        bool repaint = false;
        TGuiMouseEvent e;
        e.kind = mouseMove;
        e.localX = e.localY = 10 + 87;
        c.mouseEvent(e, repaint);
        ASSERT_TRUE(c.expanded());
        const TRect& b = c.buttonRect(2);
        e = TGuiMouseEvent();
        e.kind = mouseLeftDown;
        e.localX = 10 + b.x + 2;
        e.localY = 10 + (c.size() - b.y - 2);
        c.mouseEvent(e, repaint);
        ASSERT_EQ(c.dragMode(), TEditingCompass::dmVertical);

        postRectangles();
        EXPECT_FALSE(c.expanded());
        EXPECT_EQ(c.dragMode(), TEditingCompass::dmNone);
        EXPECT_EQ(c.size(), TEditingCompass::compassSize(1000, 800, false));
        // Counted from the start of the test, so one redraw covers the whole sequence. The mouse
        // events before it report their need to repaint through the repaint argument.
        EXPECT_EQ(host.redraws, 1);
    }
    setNotifyHub(nullptr);
}

TEST(TEditingCompass, LabelClicksRunTheirActions) {
    FakeCompassHost host;
    TEditingCompass c(&host);
    c.setExpanded(true);
    c.prepare(1000, 800);
    // Label ids are one above the label index, so label 10 is id 11, the one whose action flips
    // the perspective. The fake merely records the action, which leaves the label in place for the
    // second click.
    const TRect& r = c.labelRect(10);
    TGuiMouseEvent e;
    e.kind = mouseLeftDown;
    e.localX = 10 + r.x + 2;
    e.localY = 10 + c.size() - r.y - 2;
    bool repaint = false;
    c.mouseEvent(e, repaint);
    ASSERT_EQ(host.actions.size(), 1u);
    EXPECT_EQ(host.actions[0], "editWin_flipPerspective");
    EXPECT_EQ(c.hotId(), TEditingCompass::hotProjection);

    // Without hot tracking nothing lights up, and the click still runs the action.
    host.hotTracking = false;
    e.kind = mouseMove;
    c.mouseEvent(e, repaint);
    EXPECT_EQ(c.hotId(), TEditingCompass::hotNone);
    e.kind = mouseLeftDown;
    c.mouseEvent(e, repaint);
    EXPECT_EQ(host.actions.size(), 2u);
    EXPECT_EQ(c.hotId(), TEditingCompass::hotNone);
}

}  // namespace

namespace {

// Counts batches by resolved colour, not by key, so two keys with the same colour would be counted
// together.
int batchesIn(const TManipDrawing& d, const char* key) {
    int n = 0;
    for (const auto& b : d.batches)
        n += b.colour == renderColors().color(key) ? 1 : 0;
    return n;
}

TEST(TEditingCompass, DrawingByProjectionAndState) {
    FakeCompassHost host;
    TEditingCompass c(&host);
    c.prepare(1000, 800);
    TManipDrawing d;
    c.render3D(d);
    // Perspective, collapsed: three axes, the grid patch (12 lines) and the three selectors.
    EXPECT_EQ(batchesIn(d, "editor_compassPlaneSelCur"), 1);
    EXPECT_EQ(batchesIn(d, "editor_compassPlaneSelNor"), 2);
    // Line batches hold two vertices per line, hence the division by 2 when the patch is counted.
    int patchLines = 0, textured = 0;
    for (const auto& b : d.batches) {
        if (b.colour == renderColors().color("editor_compassGridAbs"))
            patchLines += b.count / 2;
        textured += b.texture >= 0 ? 1 : 0;
    }
    EXPECT_EQ(patchLines, 12);
    EXPECT_EQ(textured, 0) << "no move buttons while collapsed";
    c.setExpanded(true);
    c.render3D(d);
    // Texture numbers below 6 belong to the cube faces, so 6 and up picks out the move buttons.
    // The counter can be reused because it was just shown to be 0.
    for (const auto& b : d.batches)
        textured += b.texture >= 6 ? 1 : 0;
    EXPECT_EQ(textured, 4);

    // Orthographic and expanded: the cube, the looked-at face marked (third column (0, 0, -1): 4).
    host.perspective = false;
    // The third axis decides which face is looked at. The face number doubles as the texture
    // index, so 4 is expected from lookedAtFace(), in the marked batch and in the name table.
    host.ortho.setAxes(TPoint3(1, 0, 0), TPoint3(0, 1, 0), TPoint3(0, 0, -1));
    c.prepare(1000, 800);
    EXPECT_EQ(c.lookedAtFace(), 4);
    c.render3D(d);
    int cur = -1;
    for (const auto& b : d.batches)
        if (b.colour == renderColors().color("editor_compassOrthoCubeCur"))
            cur = b.texture;
    EXPECT_EQ(cur, 4);
    EXPECT_STREQ(TEditingCompass::kTextureNames[cur], "editor_compass_cubeFront.png");
}

}  // namespace
