// The window manager's editing-area overlay: drawn after the editing windows and before the
// floating ones, told of redraws of the windows under it and of reloaded colours, and asked
// about the mouse over the editing area before the window there.
#include "app/TEditAreaOverlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/EnvWindowsFixture.h"
#include "foundation/TNotifyKinds.h"

namespace {

class FakeOverlay : public TEditAreaOverlay {
public:
    explicit FakeOverlay(std::vector<std::string>& journal) : journal_(journal) {}
    void drawOverlay(TDrawList& list, const TRect& area, int w, int h) override {
        journal_.push_back("overlay:draw");
        drawnArea = area;
        canvasW = w, canvasH = h;
        (void)list;
    }
    void overlayMouse(TGuiMouseEvent& e, int x, int y, bool over) override {
        journal_.push_back("overlay:mouse" + std::to_string(e.kind) + (over ? "@" + std::to_string(x) + "," + std::to_string(y) : " outside"));
        if (over && takes) {
            e.handled = true;
            e.cursor = 6;
        }
    }
    void invalidateOverlay(const TRect& r) override { invalidated.push_back(r); }
    void flagOverlay(bool noRedraw) override { flags += noRedraw ? 1 : 100; }
    void refreshOverlay() override { ++refreshes; }

    bool takes = false;
    TRect drawnArea;
    int canvasW = 0, canvasH = 0, flags = 0, refreshes = 0;
    std::vector<TRect> invalidated;

private:
    std::vector<std::string>& journal_;
};

class Overlay : public envtest::EnvWindows {
protected:
    void SetUp() override {
        EnvWindows::SetUp();
        env.initLayouts();
        env.resize(1000, 700, false);  // edit area (275, 0) 725 x 700
        auto owned = std::make_unique<FakeOverlay>(journal);
        overlay = owned.get();
        env.setEditAreaOverlay(std::move(owned));
        edit = add("edit", layerEditWindow, TRect(275, 0, 725, 700));
        floating = add("float", layerFloating, TRect(600, 400, 100, 100));
        take();
    }
    FakeOverlay* overlay = nullptr;
    envtest::FakeWindow* edit = nullptr;
    envtest::FakeWindow* floating = nullptr;
};

}  // namespace

TEST_F(Overlay, DrawnBetweenTheEditingWindowsAndTheFloatingOnes) {
    TDrawList list;
    env.drawWindows(list);
    EXPECT_EQ(take(), (std::vector<std::string>{"edit:draw", "overlay:draw", "float:draw"}));
    EXPECT_EQ(overlay->drawnArea, TRect(275, 0, 725, 700));
    EXPECT_EQ(overlay->canvasW, 1000);
    EXPECT_EQ(overlay->canvasH, 700);
    // Without windows above the panels it comes last.
    env.deleteWindow(floating);
    take();
    TDrawList again;
    env.drawWindows(again);
    EXPECT_EQ(take(), (std::vector<std::string>{"edit:draw", "overlay:draw"}));
}

TEST_F(Overlay, HearsRedrawsOfTheWindowsUnderItAndReloadedColours) {
    const int before = overlay->flags;
    env.flagRedraw(-1);
    EXPECT_EQ(overlay->flags, before + 1);
    env.flagRedraw(layerFloating);  // above the panels: nothing for them
    EXPECT_EQ(overlay->flags, before + 1);
    edit->clearPending();
    edit->invalidate();
    ASSERT_EQ(overlay->invalidated.size(), 1u);
    EXPECT_EQ(overlay->invalidated[0], edit->bounds());
    floating->clearPending();
    floating->invalidate();
    EXPECT_EQ(overlay->invalidated.size(), 1u);
    env.onNotify(nkGuiTemplateLoaded);
    EXPECT_EQ(overlay->refreshes, 1);
}

// With windows redrawn only when asked, a pane flagged again after its own draw (here by the
// pane drawn after it) paints over the panels next frame: the overlay hears of it after this
// frame's panels are drawn. One flagged before its own draw is drawn now, under the panels.
TEST_F(Overlay, PanesFlaggedAgainDuringAFrameHaveThePanelsDrawnAgain) {
    TEnvWindowLinks links;
    links.frameRenderMethod = [] { return int(frameMethodFBO); };
    env.setWindowLinks(links);
    env.deleteWindow(edit);
    envtest::FakeWindow* left = add("left", layerEditWindow, TRect(275, 0, 360, 700));
    envtest::FakeWindow* right = add("right", layerEditWindow, TRect(635, 0, 365, 700));
    envtest::FakeWindow* late = add("late", layerEditWindow, TRect(635, 600, 100, 100));
    left->onDraw = [&] { late->invalidate(); };
    right->onDraw = [&] { left->invalidate(); };
    take();
    overlay->invalidated.clear();
    TDrawList list;
    env.drawWindows(list);
    EXPECT_TRUE(left->redrawPending());
    EXPECT_FALSE(late->redrawPending());
    std::vector<TRect> after;
    for (const TRect& r : overlay->invalidated)
        if (r == left->bounds())
            after.push_back(r);
    EXPECT_EQ(after.size(), 2u) << "once when flagged, once after the overlay was drawn";
    // A frame without new flags tells the overlay nothing more.
    left->onDraw = nullptr;
    right->onDraw = nullptr;
    overlay->invalidated.clear();
    TDrawList next;
    env.drawWindows(next);
    EXPECT_TRUE(overlay->invalidated.empty());
}

// A zoomed editing area hides the docked panes: flagged, they are neither drawn nor make
// the panels ask for another frame (an idle zoomed view redrew itself without end).
TEST_F(Overlay, DockedPanesHiddenByTheZoomAskForNoFrames) {
    TEnvWindowLinks links;
    links.frameRenderMethod = [] { return int(frameMethodFBO); };
    env.setWindowLinks(links);
    envtest::FakeWindow* docked = add("docked", layerDocked, TRect(0, 0, 275, 700));
    env.setEditAreaZoomed(true, false);
    take();
    for (int frame = 0; frame < 2; ++frame) {
        overlay->invalidated.clear();
        TDrawList list;
        env.drawWindows(list);
        const std::vector<std::string> drawn = take();
        EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "docked:draw"), 0);
        EXPECT_TRUE(overlay->invalidated.empty()) << "frame " << frame;
    }
    env.setEditAreaZoomed(false, false);
    take();
    TDrawList list;
    env.drawWindows(list);
    const std::vector<std::string> drawn = take();
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "docked:draw"), 1);
    EXPECT_FALSE(docked->redrawPending());
}

TEST_F(Overlay, SeesTheMouseOverTheEditingAreaFirst) {
    const auto pos = [](const std::vector<std::string>& j, const std::string& what) {
        return size_t(std::find(j.begin(), j.end(), what) - j.begin());
    };
    // Canvas (300, 690) is editing-area point (25, 10), origin top-left. Not taken: the window
    // under it gets the event afterwards.
    send(mouse(mouseMove, 300, 690));
    std::vector<std::string> j = take();
    ASSERT_LT(pos(j, "overlay:mouse7@25,10"), j.size());
    ASSERT_LT(pos(j, "edit:mouse7@25,10"), j.size());
    EXPECT_LT(pos(j, "overlay:mouse7@25,10"), pos(j, "edit:mouse7@25,10"));

    // Taken by a panel: the window under it does not get it; the panel's cursor stays.
    overlay->takes = true;
    TGuiMouseEvent e = send(mouse(mouseLeftDown, 300, 690, true));
    EXPECT_EQ(take(), (std::vector<std::string>{"overlay:mouse1@25,10"}));
    EXPECT_EQ(e.cursor, 6);
    EXPECT_EQ(env.mouseMode(), mouseIdle);

    // Over a floating window, or outside the area: hover ends.
    send(mouse(mouseMove, 650, 450));
    j = take();
    EXPECT_LT(pos(j, "overlay:mouse7 outside"), j.size());
    EXPECT_EQ(pos(j, "edit:mouse7@375,250"), j.size());
    send(mouse(mouseMove, 100, 100));
    j = take();
    EXPECT_LT(pos(j, "overlay:mouse7 outside"), j.size());
}

TEST_F(Overlay, APressClosesOtherMenusBeforeAPanelMayOpenOne) {
    TEnvWindowLinks links = env.windowLinks();
    links.buttonPressed = [this](TGuiWidget*) { journal.push_back("pressed"); };
    env.setWindowLinks(links);
    send(mouse(mouseMove, 300, 690));
    take();
    overlay->takes = true;
    send(mouse(mouseLeftDown, 300, 690, true));
    EXPECT_EQ(take(), (std::vector<std::string>{"pressed", "overlay:mouse1@25,10"}));
    // A move is no press.
    send(mouse(mouseMove, 300, 690));
    EXPECT_EQ(take(), (std::vector<std::string>{"overlay:mouse7@25,10"}));
}
