// The editing area's panel container and its three label panels, headless: which panels show
// for which session state, the stepping text, the hint's preference, hover and hit-testing,
// redraw flags and the draw pass; and the stepping panel over a real edit session.
#include "view/TEditAreaPanels.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/TAppNotification.h"
#include "app/TEnvironmentManager.h"
#include "edit/EditFixture.h"
#include "edit/TEditManager.h"
#include "gui/PanelFakes.h"
#include "render/TDrawList.h"
#include "render/TGuiMouseEvent.h"
#include "gui/TGuiContextMenu.h"
#include "view/TLoadingNotice.h"
#include "view/TModeHintPanel.h"
#include "view/TPanelSessionSource.h"
#include "view/TSteppingPanel.h"
#include "edit/TEditNotifications.h"

using paneltest::FakeHost;
using paneltest::FixedMetrics;

namespace {

class FakeSource : public TPanelSessionSource {
public:
    TPanelSessionInfo info;
    TString env;
    TPanelSessionInfo currentSession() override { return info; }
    TString envHint() const override { return env; }
};

class Panels : public ::testing::Test {
protected:
    Panels() { setNotifyHub(&hub); }
    ~Panels() override { setNotifyHub(nullptr); }

    // The container made after the source's state is set; every panel measured with the fake.
    void make() {
        panels = std::make_unique<TEditAreaPanels>(&source, nullptr, &host);
        for (const auto& p : panels->panels())
            if (auto* label = dynamic_cast<TGuiLabelPanel*>(p.get()))
                label->setMetrics(&metrics);
        post(nkCurrentSession);
    }
    void post(int kind) {
        TSessionNotification msg(kind, TSessionNotice{});
        hub.post(msg);
    }
    void postEnvHint() {
        TEnvNotification msg(nkBusyText, TEnvNotice{});
        hub.post(msg);
    }
    TSteppingPanel* stepping() const { return static_cast<TSteppingPanel*>(panels->panels()[0].get()); }
    TLoadingNotice* loading() const { return static_cast<TLoadingNotice*>(panels->panels()[3].get()); }
    TModeHintPanel* hint() const { return static_cast<TModeHintPanel*>(panels->panels()[4].get()); }
    std::string steppingText() const {
        TString t;
        stepping()->getLineText(t, 0);
        return t.toUtf8();
    }

    TNotifyHub hub;
    FakeHost host;
    FixedMetrics metrics;
    FakeSource source;
    std::unique_ptr<TEditAreaPanels> panels;
};

}  // namespace

TEST_F(Panels, VisibilityFollowsTheSessionState) {
    struct Row {
        const char* name;
        bool current, partLevel, loading;
        const char *env, *tool;
        bool stepping, notice, hint;
    } rows[] = {
        {"no session", false, false, false, "env", "tool", false, false, false},
        {"model ready", true, false, false, "", "", true, false, false},
        {"part level", true, true, false, "", "", false, false, false},
        {"loading", true, false, true, "", "", false, true, false},
        {"tool hint", true, false, false, "", "tool", true, false, true},
        {"env hint", true, true, true, "env", "", false, true, true},
    };
    source.info.current = true;
    make();
    for (const Row& r : rows) {
        source.info.current = r.current;
        source.info.partLevel = r.partLevel;
        source.info.contentLoading = r.loading;
        source.info.toolHint = TString(r.tool);
        source.env = TString(r.env);
        post(nkCurrentSession);
        EXPECT_EQ(stepping()->visible(), r.stepping) << r.name;
        EXPECT_EQ(loading()->visible(), r.notice) << r.name;
        EXPECT_EQ(hint()->visible(), r.hint) << r.name;
    }
}

TEST_F(Panels, PanelsAreMadeHiddenAndReadAStateThatAlreadyHolds) {
    make();  // no session
    for (const auto& p : panels->panels())
        EXPECT_FALSE(p->visible());
    source.info.current = true;
    source.info.contentLoading = true;
    TEditAreaPanels later(&source, nullptr, &host);
    EXPECT_FALSE(later.panels()[0]->visible());
    EXPECT_TRUE(later.panels()[3]->visible());  // the loading notice
}

TEST_F(Panels, SteppingTextAndPlacement) {
    source.info.current = true;
    source.info.curStep = 3;
    source.info.stepCount = 12;
    make();
    EXPECT_EQ(steppingText(), "Step 3/12");
    EXPECT_EQ(stepping()->localRect(), TRect(10, 10, 9 * 7 + 10, 24));
    // Kind 64 re-places the panel with the new text's width.
    source.info.curStep = 10;
    post(nkCurStep);
    EXPECT_EQ(steppingText(), "Step 10/12");
    EXPECT_EQ(stepping()->localRect().w, 10 * 7 + 10);
    source.info.current = false;
    EXPECT_EQ(steppingText(), "??");
    TString h;
    stepping()->getHint(h);
    EXPECT_EQ(h.toUtf8(), "Manage stepping.");
}

TEST_F(Panels, HintPanelPrefersTheWindowManagersHintAndRedrawsANewText) {
    source.info.current = true;
    source.info.toolHint = TString("Drag to rotate");
    make();
    EXPECT_EQ(hint()->hintText().toUtf8(), "Drag to rotate");
    EXPECT_EQ(hint()->localRect(), TRect((800 - (14 * 7 + 10)) / 2, 50, 14 * 7 + 10, 24));
    source.env = TString("Busy");
    hint()->setDirty(false);
    host.redraws.clear();
    postEnvHint();
    EXPECT_EQ(hint()->hintText().toUtf8(), "Busy");
    EXPECT_TRUE(hint()->dirty());
    // The old, wider box and the new one are drawn again.
    ASSERT_EQ(host.redraws.size(), 2u);
    EXPECT_EQ(host.redraws[0].w, 14 * 7 + 10);
    EXPECT_EQ(host.redraws[1].w, 4 * 7 + 10);
    // Both empty: hidden. No session: hidden too.
    source.env = TString();
    source.info.toolHint = TString();
    post(nkModeHint);
    EXPECT_FALSE(hint()->visible());
    source.env = TString("Busy");
    source.info.current = false;
    postEnvHint();
    EXPECT_FALSE(hint()->visible());
}

TEST_F(Panels, HoverMovesFromPanelToPanelWithLeaveFirstAndEventsOverAPanelAreHandled) {
    source.info.current = true;
    source.env = TString("h");
    make();
    // Stepping at (10, 10) 73 x 24; hint centred at top 50, 17 x 24.
    ASSERT_TRUE(stepping()->visible() && hint()->visible());
    TGuiMouseEvent move;
    move.kind = mouseMove;
    panels->mouseInput(move, 20, 20);
    EXPECT_TRUE(move.handled);
    EXPECT_EQ(panels->hotPanel(), stepping());
    EXPECT_TRUE(stepping()->hot());
    EXPECT_EQ(move.hint.toUtf8(), "Manage stepping.");

    TGuiMouseEvent next;
    next.kind = mouseMove;
    const TRect& hr = hint()->localRect();
    panels->mouseInput(next, hr.x, hr.y + hr.h - 1);
    EXPECT_TRUE(next.handled);
    EXPECT_FALSE(stepping()->hot());  // left before the hint panel took the hover
    EXPECT_EQ(panels->hotPanel(), hint());
    EXPECT_EQ(next.cursor, 0);  // the hint ignores the mouse

    // Right and bottom edges are outside; a hidden panel is not hit.
    TGuiMouseEvent out;
    out.kind = mouseMove;
    panels->mouseInput(out, hr.x + hr.w, hr.y);
    EXPECT_FALSE(out.handled);
    EXPECT_EQ(panels->hotPanel(), nullptr);
    stepping()->setVisible(false, false);
    TGuiMouseEvent hidden;
    hidden.kind = mouseMove;
    panels->mouseInput(hidden, 20, 20);
    EXPECT_FALSE(hidden.handled);
}

TEST_F(Panels, SteppingClickAndRightClickOpenTheSteppingMenuAtTheMouse) {
    TEnvironmentManager env;
    setEnvironmentManager(&env);
    std::vector<std::pair<TGuiContextMenu*, std::pair<int, int>>> opened;
    TEnvWindowLinks links;
    links.openMenu = [&](TGuiContextMenu* menu, int x, int y) {
        opened.push_back({menu, {x, y}});
        return true;
    };
    env.setWindowLinks(links);
    source.info.current = true;
    make();
    for (TGuiMouseEventKind kind : {mouseLeftDown, mouseRightDown}) {
        TGuiMouseEvent e;
        e.kind = kind;
        e.x = 30 + kind;
        e.y = 25;
        panels->mouseInput(e, 20, 20);
        EXPECT_TRUE(e.handled) << kind;
        ASSERT_EQ(opened.size(), kind == mouseLeftDown ? 1u : 2u);
        TGuiContextMenu* menu = opened.back().first;
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->group(), 35);
        EXPECT_EQ(menu->getCaption().toUtf8(), "Stepping");
        EXPECT_EQ(opened.back().second, std::make_pair(30 + int(kind), 25));
    }
    EXPECT_EQ(opened[0].first, opened[1].first);  // one menu, kept by the panel
    setEnvironmentManager(nullptr);
}

TEST_F(Panels, RedrawFlagsAndTheDrawPass) {
    source.info.current = true;
    make();  // stepping shown, the others hidden
    for (const auto& p : panels->panels())
        p->setDirty(false);
    host.redraws.clear();

    // A window rectangle over the stepping panel (canvas pixels: area at 100, 50, 800 x 600).
    const TRect sr = stepping()->screenRect();
    panels->invalidateRect(TRect(sr.x + sr.w - 1, sr.y, 50, 50));
    EXPECT_TRUE(stepping()->dirty());
    EXPECT_FALSE(loading()->dirty());
    EXPECT_EQ(host.redraws.size(), 1u);
    panels->invalidateRect(TRect(0, 0, 2000, 2000));  // flagged ones are left alone
    EXPECT_EQ(host.redraws.size(), 1u);
    EXPECT_FALSE(loading()->dirty());  // never shown: it covers nothing
    loading()->setDirty(true);

    // The draw pass: canvas viewport, scissor to the area, the shown flagged panel only.
    TDrawList list;
    panels->draw(list, host.area, 1000, 700);
    ASSERT_GE(list.commands().size(), 3u);
    EXPECT_EQ(list.commands()[0].op, TDrawOp::viewport);
    EXPECT_EQ(list.commands()[0].rect, TRect(0, 0, 1000, 700));
    EXPECT_EQ(list.commands()[1].op, TDrawOp::scissor);
    EXPECT_EQ(list.commands()[1].rect, host.area);
    EXPECT_EQ(list.vertices()[0].x, 100 + 10);  // the area's left + the panel's left
    EXPECT_FALSE(stepping()->dirty());
    EXPECT_TRUE(loading()->dirty());  // hidden panels stay flagged
    TDrawList nothing;
    panels->draw(nothing, host.area, 1000, 700);
    EXPECT_TRUE(nothing.commands().empty());

    // placePanels flags every panel, asking redraws of the shown ones unless told not to.
    panels->placePanels(true);
    EXPECT_TRUE(stepping()->dirty());
    EXPECT_EQ(host.redraws.size(), 1u);
    stepping()->setDirty(false);
    panels->placePanels(false);
    EXPECT_EQ(host.redraws.size(), 2u);
    panels->clear();
    EXPECT_TRUE(panels->panels().empty());
}

namespace {

// Twelve steps: eleven STEP lines between twelve bricks.
std::string twelveSteps() {
    std::string text = "0 Steps\r\n";
    for (int i = 0; i < 12; ++i) {
        if (i > 0)
            text += "0 STEP\r\n";
        text += "1 4 0 " + std::to_string(-24 * i) + " 0 1 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n";
    }
    return text;
}

}  // namespace

TEST(SteppingPanelSession, FollowsTheCurrentSessionsStepsThroughItsNotifications) {
    zarvo_test::EditFixture f;
    FakeHost host;
    FixedMetrics metrics;
    TEditManager manager;
    setEditManager(&manager);
    setOpenSessions(&manager);
    TSteppingPanel panel(nullptr, nullptr, &host);
    panel.setMetrics(&metrics);
    TLDFile* file = f.docs.load("\\m\\steps.ldr", twelveSteps());
    TEditManagerSession* s = manager.addSession(file->mainSubFile(), false);
    manager.setCurrentSession(s, false);
    ASSERT_TRUE(panel.visible());
    EXPECT_EQ(panel.lineText(0).toUtf8(), "Step 12/12");  // a session opens at its last step
    s->setCurStep(3, true);
    EXPECT_EQ(panel.lineText(0).toUtf8(), "Step 3/12");
    // A new STEP line (a change group touching steps) re-reads the count.
    ASSERT_TRUE(s->insertStep(true));
    EXPECT_EQ(panel.lineText(0).toUtf8(), "Step 3/13");
    s->undo();
    EXPECT_EQ(panel.lineText(0).toUtf8(), "Step 3/12");
}

TEST_F(Panels, TheWindowManagerGetsItsPanelsWhenASessionFirstBecomesCurrent) {
    TEnvironmentManager env;
    setEnvironmentManager(&env);
    TEditAreaPanelsInstaller installer(&source);
    post(nkCurrentSession);  // no session yet
    EXPECT_EQ(env.editAreaOverlay(), nullptr);
    source.info.current = true;
    post(nkCurrentSession);
    TEditAreaOverlay* made = env.editAreaOverlay();
    ASSERT_NE(made, nullptr);
    auto* container = dynamic_cast<TEditAreaPanels*>(made);
    ASSERT_NE(container, nullptr);
    EXPECT_TRUE(container->panels()[0]->visible());  // the stepping panel read the session at once
    post(nkCurrentSession);
    EXPECT_EQ(env.editAreaOverlay(), made);  // made once
    env.setEditAreaOverlay(nullptr);
    setEnvironmentManager(nullptr);
}
