/*
 * Checks the colour wheel view by writing a small bin to disk, opening it in a window and driving
 * the view on top of that window's stack. Picking and mouse input depend on prepare(), which takes
 * the view size and brings the matrices up to date, so the tests that aim at a segment call it
 * after changing the page or angle. project() runs the forward transform that hitTest() has to
 * undo: a point taken from the view's own vertices becomes a pixel, and that pixel must lead back
 * to the same segment.
 */
#include <gtest/gtest.h>

#include "bins/ColorBinFixture.h"
#include "bins/TColorBinKinds.h"
#include "bins/TColorBinWheel.h"
#include "bins/TColorBinWindow.h"
#include "render/TGuiMouseEvent.h"

namespace {

using bintest::BinFixture;

// A window whose current view shows a static group of count colours (1, 2, ... count) below the
// root, the wheel on top.
struct WheelFixture : BinFixture {
    // The group files must exist before init(), which loads them. The casts below rely on this
    // layout: the stack opens on the bin's menu, the menu's first item links to the static group,
    // and pushing that group puts a wheel on top.
    explicit WheelFixture(int count, int segments = 8) {
        bin->setColorWheelSegCount(segments);
        std::string items;
        for (int i = 1; i <= count; ++i)
            items += std::to_string(i) + "\n";
        bintest::writeFile(binFile("sysRoot.cbg"), "[options]\nkind=sysRoot\n");
        bintest::writeFile(binFile("b/root.cbg"), "[options]\nkind=menu\n\n<items>\nmany\n");
        bintest::writeFile(binFile("b/many.cbg"), "[options]\nkind=static\n\n<items>\n" + items);
        bin->init();
        window = std::make_unique<TColorBinWindow>(true);
        window->setBounds(TRect(0, 0, 275, 300), true);
        TBinGroupList* top = window->currentStack().group();
        group = static_cast<TBinSortedGroupList*>(static_cast<TBinGroupLinkItem*>(top->itemAt(0))->child());
        window->pushGroup(group);
        wheel = static_cast<TColorWheelView*>(window->currentStack().top());
        wheel->prepare(200, 150);
    }
    ~WheelFixture() { window.reset(); }
    std::unique_ptr<TColorBinWindow> window;
    TBinSortedGroupList* group = nullptr;
    TColorWheelView* wheel = nullptr;
};

// The view position of a ring point (ring space), top-left origin.
void project(const TColorWheelView& w, const TVec3& p, int width, int height, int& x, int& y) {
    // Points are row vectors multiplied from the left, so row 3 of the model view matrix holds the
    // translation. The order is ring space, eye space, clip space.
    const TMatrix& mv = w.modelView();
    const TMatrix& pr = w.projection();
    double eye[4], clip[4];
    for (int c = 0; c < 4; ++c)
        eye[c] = p.x * mv.m[0][c] + p.y * mv.m[1][c] + p.z * mv.m[2][c] + mv.m[3][c];
    for (int c = 0; c < 4; ++c)
        clip[c] = eye[0] * pr.m[0][c] + eye[1] * pr.m[1][c] + eye[2] * pr.m[2][c] + eye[3] * pr.m[3][c];
    // After the division by w the visible range is -1 to 1, so 0 lands on pixel 100 of a 200 pixel
    // width. The y axis is flipped because clip space points up while the view counts from the
    // top.
    x = int((clip[0] / clip[3] + 1) * width / 2);
    y = int(height - (clip[1] / clip[3] + 1) * height / 2);
}

TEST(TColorWheelView, PagesWrapAndTheAngleAndTiltStayInRange) {
    WheelFixture f(20);
    TColorWheelView& w = *f.wheel;
    EXPECT_EQ(w.viewKind(), cbvWheel);
    // 20 colours on 8 segments fill pages of 8, 8 and 4, so the valid pages are 0 to 2 and -1
    // wraps to 2.
    EXPECT_EQ(w.getPageCount(), 3);
    EXPECT_TRUE(w.setPage(-1));
    EXPECT_EQ(w.page(), 2);
    EXPECT_TRUE(w.stepPage(true, false));  // past the last page: the first
    EXPECT_EQ(w.page(), 0);
    // With the second argument true the step jumps to the last or first page. Asking for the page
    // already shown returns false.
    EXPECT_TRUE(w.stepPage(true, true));
    EXPECT_EQ(w.page(), 2);
    EXPECT_FALSE(w.stepPage(true, true));
    EXPECT_TRUE(w.stepPage(false, true));
    EXPECT_EQ(w.page(), 0);

    EXPECT_TRUE(w.setAngle(-5));
    EXPECT_EQ(w.angle(), 355);
    // 360 itself is kept, while larger values are reduced: 725 - 2 * 360 = 5.
    EXPECT_TRUE(w.setAngle(360));
    EXPECT_EQ(w.angle(), 360);
    EXPECT_TRUE(w.setAngle(725));
    EXPECT_EQ(w.angle(), 5);
    EXPECT_TRUE(w.rotateStep(true));
    EXPECT_EQ(w.angle(), 320);  // 8 segments of 45 degrees

    EXPECT_EQ(w.tilt(), 35);
    // Twenty relative steps of 5 from 35 would reach 135, so the upper limit of 80 has to stop
    // them.
    for (int i = 0; i < 20; ++i)
        w.setTilt(5, true);
    EXPECT_EQ(w.tilt(), 80);
    EXPECT_EQ(f.bin->colorWheelTilt(), 80);  // the setting follows
    EXPECT_TRUE(w.setTilt(-500, true));
    EXPECT_EQ(w.tilt(), 10);
    // An absolute 3 is clamped to 10, which is the tilt already set, so the call reports no
    // change.
    EXPECT_FALSE(w.setTilt(3, false));
    EXPECT_EQ(f.bin->colorWheelTilt(), 10);
}

TEST(TColorWheelView, AGroupWithFewerColoursThanSegmentsHasOnePage) {
    WheelFixture few(3);
    EXPECT_EQ(few.wheel->getPageCount(), 1);
    EXPECT_FALSE(few.wheel->setPage(-1));
    EXPECT_FALSE(few.wheel->buttonVisible(1));
    EXPECT_TRUE(few.wheel->buttonVisible(0));  // below the bin's menu
    EXPECT_EQ(few.wheel->pageText().toUtf8(), "");
}

TEST(TColorWheelView, SegmentZeroUsesRimVertexNAndEachSegmentNineIndices) {
    WheelFixture f(20);
    const std::vector<int>& ix = f.wheel->indices();
    ASSERT_EQ(ix.size(), 72u);
    // Vertex 0 is shared by the segments, 1 to 8 form the rim and 9 to 16 the second ring, each 8
    // above its rim partner. A segment is one face triangle plus two for its outer side. Segment k
    // uses rim vertices k and k + 1, but for k = 0 vertex 8 takes the place of k and closes the
    // ring.
    EXPECT_EQ(std::vector<int>(ix.begin(), ix.begin() + 9), (std::vector<int>{0, 8, 1, 1, 8, 16, 1, 16, 9}));
    EXPECT_EQ(std::vector<int>(ix.begin() + 27, ix.begin() + 36), (std::vector<int>{0, 3, 4, 4, 3, 11, 4, 11, 12}));
    ASSERT_EQ(f.wheel->vertices().size(), 17u);
    EXPECT_FLOAT_EQ(f.wheel->vertices()[1].z, 150);
    EXPECT_FLOAT_EQ(f.wheel->vertices()[9].y, -10);
}

TEST(TColorWheelView, ARayThroughASegmentCentreHitsItsColourOnEveryPage) {
    WheelFixture f(20);
    TColorWheelView& w = *f.wheel;
    const int width = 200, height = 150;
    const int n = w.segmentCount();
    int checked = 0;
    for (int page = 0; page < 3; ++page) {
        w.setPage(page);
        for (double angle : {-60.0, 0.0, 100.0}) {
            w.setAngle(angle);
            // The matrices must match the new page and angle before project() and hitTest() use
            // them.
            w.prepare(width, height);
            for (int k = 0; k < n; ++k) {
                const std::vector<TVec3>& v = w.vertices();
                const int* t = &w.indices()[size_t(9 * k)];
                const TVec3 centre = (v[size_t(t[0])] + v[size_t(t[1])] + v[size_t(t[2])]) / 3.f;
                int x = 0, y = 0;
                project(w, centre, width, height, x, y);
                if (x < 30 || x > width - 30 || y < 30 || y >= height)
                    continue;  // behind the buttons or out of the view
                // The expected index is not cut off at the colour count: on page 2, k = 5 gives 5
                // + 16 = 21, although the last colour is item 19.
                EXPECT_EQ(w.hitTest(x, y), k + page * n) << "page " << page << " angle " << angle << " k " << k;
                ++checked;
            }
        }
    }
    // Of 3 * 3 * 8 = 72 candidates some are skipped above. This guards against a loop that passes
    // because it tested almost nothing.
    EXPECT_GT(checked, 20);
    EXPECT_EQ(w.hitTest(100, 0), -1);  // above the ring
}

TEST(TColorWheelView, ButtonsGiveTheirZonesOnlyWhileShown) {
    WheelFixture f(20);
    TColorWheelView& w = *f.wheel;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(w.buttonVisible(i));
        const TRect& r = w.buttonRect(i);
        // Zones below -1 are buttons: -2 goes up, -3 to the previous page and -4 to the next. -1
        // means nothing was hit.
        EXPECT_EQ(w.hitTest(r.x + 1, r.y + 1), -2 - i);
    }
    EXPECT_EQ(w.buttonRect(0).x, 5);
    EXPECT_EQ(w.buttonRect(2).x + w.buttonRect(2).w, 200 - 5);
    EXPECT_EQ(w.pageText().toUtf8(), "1/3");
    EXPECT_EQ(w.rangeText().toUtf8(), "1-8");
    EXPECT_EQ(w.zoneHint(-3).toUtf8(), "Go to the previous color wheel page.");
    EXPECT_EQ(w.zoneHint(-2).toUtf8(), "Navigate to the parent group.");
}

TEST(TColorWheelView, AtTheTopOfAViewThereIsNoUpButton) {
    // One page at the top of the path (a single bin headed by a colour group): no buttons, no
    // texts, and the corner where the up button would be picks nothing.
    BinFixture g;
    bintest::writeFile(g.binFile("sysRoot.cbg"), "[options]\nkind=sysRoot\n");
    bintest::writeFile(g.binFile("only/root.cbg"), "[options]\nkind=static\n\n<items>\n4\n14\n");
    g.bin->init();
    TColorBinWindow window(true);
    window.setBounds(TRect(0, 0, 275, 300), true);
    ASSERT_EQ(window.currentStack().levelCount(), 1);
    auto* top = static_cast<TColorWheelView*>(window.currentStack().top());
    ASSERT_EQ(top->viewKind(), cbvWheel);
    top->prepare(200, 150);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(top->buttonVisible(i));
    EXPECT_EQ(top->pageText().toUtf8(), "");
    EXPECT_NE(top->hitTest(6, 6), -2);
    EXPECT_EQ(window.currentStack().getStateText().toUtf8(), "only");
}

TEST(TColorWheelView, ClicksPickWheelTurnsAndCtrlWheelTilts) {
    WheelFixture f(20);
    TColorWheelView& w = *f.wheel;
    const int width = 200, height = 150;
    w.setAngle(0);
    w.prepare(width, height);
    const std::vector<TVec3>& v = w.vertices();
    // The three vertices are the face triangle of segment 0, the first three entries of the index
    // list.
    const TVec3 centre = (v[0] + v[1] + v[8]) / 3.f;  // segment 0
    int x = 0, y = 0;
    project(w, centre, width, height, x, y);
    ASSERT_EQ(w.hitTest(x, y), 0);
    TGuiMouseEvent e;
    e.kind = mouseLeftDown;
    bool redraw = false;
    w.mouseEvent(x, y, e, redraw);
    EXPECT_TRUE(e.handled);
    EXPECT_EQ(f.workCode(), 1);
    EXPECT_EQ(e.cursor, 6);
    EXPECT_EQ(e.hint.toUtf8(), "Blue (1, P)");

    TGuiMouseEvent wheelEvent;
    wheelEvent.kind = mouseWheel;
    wheelEvent.wheel = 1;
    w.mouseEvent(x, y, wheelEvent, redraw);
    EXPECT_EQ(w.angle(), 5);
    wheelEvent.ctrlDown = true;
    wheelEvent.handled = false;
    w.mouseEvent(x, y, wheelEvent, redraw);  // needs a fresh preparation first
    w.prepare(width, height);
    w.mouseEvent(x, y, wheelEvent, redraw);
    // One notch tilts by 5, so 35 becomes 40. A result of 45 would mean that the event sent before
    // prepare() had counted as well.
    EXPECT_EQ(w.tilt(), 40);
}

}  // namespace
