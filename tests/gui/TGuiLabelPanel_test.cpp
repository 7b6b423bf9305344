// The panels over the editing area, headless with fixed text metrics: the anchor table, the
// screen rectangle, the label layout, visibility and re-placement on kind 9, hover and clicks,
// and what one panel records into the draw list.
#include "gui/TGuiLabelPanel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/TAppNotification.h"
#include "gui/PanelFakes.h"
#include "render/TDrawList.h"
#include "render/TGuiMouseEvent.h"
#include "render/TRenderColors.h"

using paneltest::FakeHost;
using paneltest::FixedMetrics;

namespace {

// A label panel with chosen lines; shown from the start (the base's initial state).
class Label : public TGuiLabelPanel {
public:
    Label(int kind, FakeHost& host, std::vector<std::string> lines) : TGuiLabelPanel(kind, nullptr, &host), lines_(lines) {
        setMetrics(&metrics_);
    }
    int getLineCount() const override { return int(lines_.size()); }
    void getLineText(TString& out, int i) const override { out = TString(lines_[size_t(i)]); }
    void getHint(TString& out) const override { out = TString("a hint"); }
    bool acceptsMouse() const override { return accepts; }
    bool hasHint() const override { return hint; }
    bool click(TGuiMouseEvent&) override {
        ++clicks;
        return clickAnswer;
    }
    bool accepts = true, hint = true, clickAnswer = true;
    int clicks = 0;
    std::vector<std::string> lines_;

private:
    FixedMetrics metrics_;
};

struct Hub {
    Hub() { setNotifyHub(&hub); }
    ~Hub() { setNotifyHub(nullptr); }
    void editAreaMoved() {
        TEnvNotification msg(nkEditAreaRect, TEnvNotice{});
        hub.post(msg);
    }
    TNotifyHub hub;
};

}  // namespace

TEST(TGuiPanelPlacer, AnchorTableSetsLeftAndTopFromTheAreaAndPanelSize) {
    // A 31 x 21 panel that starts at (3, 4).
    struct Box : TGuiPanelPlacer {
        explicit Box(FakeHost& host) : TGuiPanelPlacer(&host) { localRect_ = TRect(3, 4, 31, 21); }
        void place() override {}
        void draw(TDrawList&) override {}
    };
    FakeHost host;
    struct Row {
        int kind, W, H, left, top;
    } rows[] = {
        // Halving truncates toward zero, also below zero; unknown kinds keep the position.
        {0, 800, 600, 10, 10},   {1, 800, 600, 759, 10},  {2, 800, 600, 759, 40},  {3, 800, 600, 394, 569},
        {4, 800, 600, 759, 569}, {5, 800, 600, 384, 579}, {6, 800, 600, 384, 50},  {7, 800, 600, 384, 70},
        {6, 20, 600, -5, 50},    {8, 800, 600, 3, 4},     {-1, 800, 600, 3, 4},
    };
    for (const Row& r : rows) {
        host.area = TRect(0, 0, r.W, r.H);
        Box panel(host);
        panel.placeByKind(r.kind);
        EXPECT_EQ(panel.localRect(), TRect(r.left, r.top, 31, 21)) << "kind " << r.kind << " W " << r.W;
    }
}

TEST(TGuiPanelPlacer, ScreenRectIsTheLocalRectFlippedIntoTheCanvas) {
    FakeHost host;  // area x 100, y 50 (bottom), 800 x 600
    Label panel(0, host, {"ab"});
    panel.place();
    ASSERT_EQ(panel.localRect(), TRect(10, 10, 24, 24));
    panel.updateScreenRect();
    EXPECT_EQ(panel.screenRect(), TRect(110, 50 + 600 - 10 - 24, 24, 24));
}

TEST(TGuiLabelPanel, LinesAreRightAlignedInABoxTenPixelsLargerThanTheText) {
    FakeHost host;
    Label two(0, host, {"Step 3/12", "ab"});
    two.place();
    EXPECT_EQ(two.lineCount(), 2);
    EXPECT_EQ(two.localRect(), TRect(10, 10, 63 + 10, 14 + 4 + 14 + 10));
    EXPECT_EQ(two.lineTop(0), 0);
    EXPECT_EQ(two.lineTop(1), 18);
    EXPECT_EQ(two.lineLeft(0), 0);
    EXPECT_EQ(two.lineLeft(1), 63 - 14);
    EXPECT_EQ(two.lineText(0).toUtf8(), "Step 3/12");

    // No line: a 10 x 10 box at its anchor; more than two lines: the first two.
    Label none(4, host, {});
    none.place();
    EXPECT_EQ(none.localRect(), TRect(800 - 10 - 10, 600 - 10 - 10, 10, 10));
    Label three(0, host, {"a", "bbb", "cc"});
    three.place();
    EXPECT_EQ(three.lineCount(), 2);
    EXPECT_EQ(three.localRect().h, 42);
    EXPECT_EQ(three.lineLeft(0), 14);
}

TEST(TGuiPanelPlacer, ShowHideAndAreaChangesReanchorOnlyShownPanels) {
    Hub hub;
    FakeHost host;
    Label panel(4, host, {"abc"});  // bottom right: 31 x 24
    panel.place();
    panel.updateScreenRect();
    panel.setDirty(false);

    // Shown: a moved area re-anchors, flags and asks for the new rectangle's redraw.
    host.area = TRect(0, 0, 400, 300);
    hub.editAreaMoved();
    EXPECT_EQ(panel.localRect(), TRect(400 - 31 - 10, 300 - 24 - 10, 31, 24));
    EXPECT_TRUE(panel.dirty());
    ASSERT_EQ(host.redraws.size(), 1u);
    EXPECT_EQ(host.redraws[0], TRect(359, 10, 31, 24));

    // Hiding with redraw repaints the area it covered; without, nothing is asked.
    panel.setDirty(false);
    panel.setVisible(false, true);
    EXPECT_FALSE(panel.visible());
    EXPECT_TRUE(panel.dirty());
    ASSERT_EQ(host.redraws.size(), 2u);
    EXPECT_EQ(host.redraws[1], TRect(359, 10, 31, 24));
    panel.setVisible(false, true);  // unchanged: nothing
    EXPECT_EQ(host.redraws.size(), 2u);

    // Hidden: a moved area only flags it; showing places it for the new area.
    panel.setDirty(false);
    host.area = TRect(0, 0, 200, 100);
    hub.editAreaMoved();
    EXPECT_TRUE(panel.dirty());
    EXPECT_EQ(panel.localRect().x, 359);
    EXPECT_EQ(host.redraws.size(), 2u);
    panel.setVisible(true, false);
    EXPECT_EQ(panel.localRect(), TRect(200 - 31 - 10, 100 - 24 - 10, 31, 24));
    EXPECT_EQ(panel.screenRect(), TRect(159, 10, 31, 24));
    EXPECT_EQ(host.redraws.size(), 2u);
}

TEST(TGuiLabelPanel, HoverClickAndHintFollowWhatThePanelAccepts) {
    FakeHost host;
    Label panel(0, host, {"abc"});
    panel.place();
    panel.updateScreenRect();
    panel.setDirty(false);

    TGuiMouseEvent move;
    move.kind = mouseMove;
    panel.mouseEvent(move);
    EXPECT_TRUE(panel.hot());
    EXPECT_TRUE(panel.dirty());
    EXPECT_EQ(move.cursor, TGuiLabelPanel::cursorHand);
    EXPECT_EQ(move.hint.toUtf8(), "a hint");
    EXPECT_EQ(host.redraws.size(), 1u);
    panel.mouseEvent(move);  // already hot: no new request
    EXPECT_EQ(host.redraws.size(), 1u);

    TGuiMouseEvent press;
    press.kind = mouseLeftDown;
    panel.clickAnswer = false;
    panel.mouseEvent(press);
    EXPECT_EQ(panel.clicks, 1);
    EXPECT_FALSE(press.handled);

    // Leaving: not hot; flagged and redrawn only when it was not flagged already.
    panel.mouseLeave();
    EXPECT_FALSE(panel.hot());
    EXPECT_EQ(host.redraws.size(), 1u);
    panel.setDirty(false);
    panel.mouseEvent(move);
    panel.setDirty(false);
    panel.mouseLeave();
    EXPECT_TRUE(panel.dirty());
    EXPECT_EQ(host.redraws.size(), 3u);

    // Hover highlighting switched off: the hand cursor, no highlight. A panel that accepts no
    // mouse runs no click and keeps the cursor.
    host.hover = false;
    TGuiMouseEvent again;
    again.kind = mouseMove;
    panel.mouseEvent(again);
    EXPECT_FALSE(panel.hot());
    EXPECT_EQ(again.cursor, TGuiLabelPanel::cursorHand);
    panel.accepts = false;
    panel.hint = false;
    TGuiMouseEvent quiet;
    quiet.kind = mouseLeftDown;
    panel.mouseEvent(quiet);
    EXPECT_EQ(panel.clicks, 1);
    EXPECT_EQ(quiet.cursor, 0);
    EXPECT_TRUE(quiet.hint.isEmpty());
}

TEST(TGuiLabelPanel, DrawsTheBoxInTheTemplateColoursWithTheHotOutlineInside) {
    FakeHost host;
    Label panel(0, host, {"abc"});
    panel.place();  // (10, 10) 31 x 24
    TGuiMouseEvent move;
    move.kind = mouseMove;
    panel.mouseEvent(move);
    TDrawList list;
    panel.draw(list);
    ASSERT_EQ(list.commands().size(), 1u);  // one triangle command: fill and both outlines
    const TDrawColor bg{77, 115, 166, 191}, border{255, 255, 255, 255}, hot{26, 230, 26, 255};
    // Fill first (its alpha kept), then the frame, then the hot frame 2 pixels in.
    const auto& v = list.vertices();
    ASSERT_GE(v.size(), 4u + 16u + 16u);
    EXPECT_EQ(v[0].color, bg);
    EXPECT_EQ(v[0].x, 10);
    EXPECT_EQ(v[0].y, 10);
    EXPECT_EQ(v[4].color, border);
    EXPECT_EQ(v.back().color, hot);
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i].color == hot) {
            minX = std::min(minX, v[i].x), maxX = std::max(maxX, v[i].x);
            minY = std::min(minY, v[i].y), maxY = std::max(maxY, v[i].y);
        }
    EXPECT_EQ(minX, 12);
    EXPECT_EQ(minY, 12);
    EXPECT_EQ(maxX, 10 + 31 - 2);
    EXPECT_EQ(maxY, 10 + 24 - 2);
}
