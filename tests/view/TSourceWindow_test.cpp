// The source window without a session (frame only, no hit codes), its place below the title band
// when floating, and the source-window commands on the active window: enabling, the docking lock,
// the option steps and their announcements.
#include "view/TSourceWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/EnvWindowsFixture.h"
#include "app/TAppNotification.h"
#include "app/THotKeyGroup.h"
#include "foundation/TNotifyKinds.h"
#include "gui/TGuiContextMenu.h"
#include "gui/TMenuGroups.h"
#include "view/TSrcWinActions.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditNotifications.h"
#include "ldraw/model/DocFixture.h"
#include "ldraw/model/TLDFile.h"
#include "view/TSrcWinLineList.h"

namespace {

// Records the announcements as (kind, code) pairs in the order they arrive. It listens to both
// kinds so that a comparison with a list of nkSrcWinNotice pairs also fails on a stray
// nkSrcWinSwitch. A message that does not cast to the switch notification is dropped.
struct OptionLog : TNotifyClient {
    OptionLog() {
        subscribe(nkSrcWinNotice);
        subscribe(nkSrcWinSwitch);
    }
    void onNotify(TAppNotification* msg) override {
        if (const auto* n = notificationCast<TSrcWinSwitchNotification>(msg))
            seen.push_back({msg->kind(), n->payload().code});
    }
    std::vector<std::pair<int, int>> seen;
};

// Keeps the commands in two lists addressed by position: a swa constant is used directly as an
// index into actions, so the order of the rows in the table has to match the values of those
// constants.
class SourceWindow : public envtest::EnvWindows {
protected:
    void SetUp() override {
        // The hub goes in before the base set-up and comes out after the base tear-down, so
        // whatever the environment does in between finds it installed. The log is created in SetUp
        // and not as a plain member, because its constructor subscribes.
        setNotifyHub(&hub);
        EnvWindows::SetUp();
        env.initLayouts();
        env.resize(1000, 700, false);
        log = std::make_unique<OptionLog>();
        for (TActionRow& row : sourceWindowRows())
            actions.push_back(std::make_unique<TRowAction>(std::move(row)));
        for (TActionRow& row : sourceWindowScrollRows())
            scrolls.push_back(std::make_unique<TRowAction>(std::move(row)));
    }
    void TearDown() override {
        // Windows that a test has closed are deleted while the hub and the log still exist; the
        // hub is uninstalled last.
        env.deleteClosedWindows();
        log.reset();
        EnvWindows::TearDown();
        setNotifyHub(nullptr);
    }
    // The environment takes the window over with addWindow, so callers keep a borrowed pointer. It
    // dangles once the window has been closed and deleteClosedWindows has run.
    TSourceWindow* open(bool docked, const TRect& r) {
        auto* w = new TSourceWindow(docked);
        w->setBounds(r, true);
        env.addWindow(w);
        return w;
    }
    TNotifyHub hub;
    std::unique_ptr<OptionLog> log;
    std::vector<std::unique_ptr<TRowAction>> actions;
    std::vector<std::unique_ptr<TRowAction>> scrolls;
};

}  // namespace

TEST_F(SourceWindow, WithoutASessionOnlyTheFrameAndNoHitCodes) {
    TSourceWindow* w = open(false, TRect(100, 100, 300, 260));
    EXPECT_EQ(w->currentList(), nullptr);
    // Samples the whole window on a 7 pixel grid, 38 rows of 43 points, edges and frame included.
    // ASSERT stops at the first point with a code instead of reporting them all.
    for (int y = 0; y < 260; y += 7)
        for (int x = 0; x < 300; x += 7)
            ASSERT_EQ(w->hitTest(x, y), 0) << x << "," << y;
    TGuiMouseEvent e;
    e.kind = mouseMove;
    e.topX = 150;
    e.topY = 150;
    w->mouseEvent(e);
    // The window writes its hint into the event, so an empty hint after the move means that it
    // found nothing to describe.
    EXPECT_TRUE(e.hint.isEmpty());
    TDrawList list;
    w->drawContent(list);
    EXPECT_GT(list.indexCount(), 0);
}

TEST_F(SourceWindow, AFloatingWindowPlacesItsRowsBelowTheTitleBand) {
    TSourceWindow* floating = open(false, TRect(100, 100, 300, 260));
    TSourceWindow* docked = open(true, TRect(0, 0, 300, 260));
    // Both windows have the same size, so the difference of 16 comes from the docked flag alone.
    EXPECT_EQ(floating->textArea().y - docked->textArea().y, 16);
    EXPECT_EQ(docked->textArea(), TRect(8, 8, 270, 260 - 23 - 8 + 1));
    // The text rectangle is the text area inset by 6 on each side: 8 + 6 = 14 for the origin, 270
    // - 12 = 258 for the width and 230 - 12 = 218 for the height.
    EXPECT_EQ(docked->textRect(), TRect(14, 14, 258, 260 - 23 - 8 + 1 - 12));
    EXPECT_EQ(floating->getDockKind(), dockKindSrcWin);
    EXPECT_EQ(floating->getWindowType(), gwtSourceWindow);
}

TEST_F(SourceWindow, CommandTableAndNothingEnabledWithoutAWindow) {
    // The kind serves twice, as the index into actions and as the offset of the command id from
    // 80000. The two node commands have "?" as their caption here, where no window is open.
    struct Row {
        int kind, hotKey;
        const char* id;
        const char* caption;
        const char* category;
    } rows[] = {
        {swaClose, noHotKey, "srcWin_close", "Close window", "Windows"},
        {swaGo2Sel, noHotKey, "srcWin_go2Sel", "Scroll to selection", "Config"},
        {swaExpAll, 307, "srcWin_expAll", "Expand all nodes", "Tree nodes"},
        {swaColAll, 308, "srcWin_colAll", "Collapse all nodes", "Tree nodes"},
        {swaNodeExpAll, 304, "srcWin_nodeExpAll", "?", "Tree nodes"},
        {swaNodeColAll, 305, "srcWin_nodeColAll", "?", "Tree nodes"},
        {swaTextFormat, noHotKey, "srcWin_toggleTextFormat", "Text format", "Config"},
        {swaScroll2Shadow, noHotKey, "srcWin_flipScroll2Shadow", "Scroll source to shadow", "Config"},
    };
    for (const Row& r : rows) {
        TAction& a = *actions[size_t(r.kind)];
        TString id, caption, category;
        a.getName(id);
        a.getCaption(caption);
        a.getCategory(category);
        EXPECT_EQ(a.getId(), 80000 + r.kind);
        EXPECT_EQ(a.getDefaultHotKey(), r.hotKey) << r.id;
        EXPECT_EQ(id.toUtf8(), r.id);
        EXPECT_EQ(caption.toUtf8(), r.caption);
        EXPECT_EQ(category.toUtf8(), r.category);
    }
    TString hint;
    actions[swaTextFormat]->getHint(hint, false);
    EXPECT_EQ(hint.toUtf8(), "Toggle the the text format used in the current source window.");
    TString name;
    scrolls[7]->getName(name);
    EXPECT_EQ(name.toUtf8(), "srcWin_scrollLast");
    // The scroll commands number from 81000, apart from the 80000 range of the others.
    EXPECT_EQ(scrolls[7]->getId(), 81007);

    // A disabled command is executed too: it has to refuse by itself and return false, without
    // relying on the caller to ask isEnabled first.
    for (auto& a : actions) {
        EXPECT_FALSE(a->isEnabled());
        EXPECT_FALSE(a->execute(1));
    }
    for (auto& a : scrolls)
        EXPECT_FALSE(a->isEnabled());
    TString state;
    // With no active window there is no option value to show, so the state text falls back to
    // "none".
    actions[swaFollowSel]->getStateText(state);
    EXPECT_EQ(state.toUtf8(), "none");
}

TEST_F(SourceWindow, CloseIsRefusedForADockedWindowUnderTheDockingLock) {
    TSourceWindow* docked = open(true, TRect(0, 0, 300, 260));
    EXPECT_EQ(TSourceWindow::active(), docked);
    env.setLockDocking(true);
    EXPECT_FALSE(actions[swaClose]->isEnabled());
    // The lock stays on while a floating window is opened. That window becomes the active one and
    // can still be closed, so the refusal depends on being docked and not on the lock alone.
    TSourceWindow* floating = open(false, TRect(100, 100, 300, 260));
    EXPECT_EQ(TSourceWindow::active(), floating);
    EXPECT_TRUE(actions[swaClose]->isEnabled());
    EXPECT_TRUE(actions[swaClose]->execute(1));
    EXPECT_TRUE(floating->closing());
    // Executing the command only marks the window as closing; this call deletes it. No other
    // window takes over as the active one, which is why the docked window is activated by hand
    // before its commands are asked again.
    env.deleteClosedWindows();
    EXPECT_EQ(TSourceWindow::active(), nullptr);
    docked->activate();
    EXPECT_FALSE(actions[swaClose]->isEnabled());
    // Shows that the refusal above belongs to the close command: the docked window is active and
    // its other commands still work.
    EXPECT_TRUE(actions[swaFollowSel]->isEnabled());
    // Without a session there are no rows to scroll.
    EXPECT_FALSE(scrolls[0]->isEnabled());
}

TEST_F(SourceWindow, OptionCommandsStepFlipAndAnnounce) {
    TSourceWindow* w = open(true, TRect(0, 0, 300, 260));
    // Drops whatever opening the window announced.
    log->seen.clear();
    TAction& follow = *actions[swaFollowSel];
    ASSERT_TRUE(follow.isEnabled());
    TString state;
    // The option has three values: 0 is "No", 1 is "On new" and 2 is "On changes". From the
    // initial 1 the steps go to 2, wrap to 0 and return to 1.
    for (const char* expected : {"On changes", "No", "On new"}) {
        EXPECT_TRUE(follow.execute(1));
        follow.getStateText(state);
        EXPECT_EQ(state.toUtf8(), expected);
    }
    EXPECT_EQ(w->settings().followSel, 1);  // three steps forward: back at the start
    // Starts from the lowest value so that one step back has to wrap, from 0 to 2.
    w->setOption(swoFollowSel, 0);
    EXPECT_TRUE(follow.execute(-1));
    follow.getStateText(state);
    EXPECT_EQ(state.toUtf8(), "On changes");

    // The follow steps are left out of the comparison below, which covers the text format and the
    // four flips.
    log->seen.clear();
    ASSERT_TRUE(actions[swaTextFormat]->isEnabled());
    EXPECT_TRUE(actions[swaTextFormat]->execute(1));
    EXPECT_EQ(w->settings().textFormat, 1);
    struct Flip {
        int kind, option;
    } flips[] = {{swaSyncHotLines, swoSyncHotLines},
                 {swaFollowStep, swoFollowStep},
                 {swaShowCurStep, swoShowCurStep},
                 {swaScroll2Shadow, swoScroll2Shadow}};
    for (const Flip& f : flips) {
        const int before = w->settings().value(f.option);
        ASSERT_TRUE(actions[size_t(f.kind)]->isEnabled());
        EXPECT_TRUE(actions[size_t(f.kind)]->execute(1));
        // Negating gives exactly 0 or 1, so a flip that stored some other non-zero value would
        // fail here.
        EXPECT_EQ(w->settings().value(f.option), !before) << f.kind;
    }
    const std::vector<std::pair<int, int>> expected = {{nkSrcWinNotice, swoTextFormat},
                                                       {nkSrcWinNotice, swoSyncHotLines},
                                                       {nkSrcWinNotice, swoFollowStep},
                                                       {nkSrcWinNotice, swoShowCurStep},
                                                       {nkSrcWinNotice, swoScroll2Shadow}};
    // Compares order and number as well: one announcement for each command, in the order they were
    // executed.
    EXPECT_EQ(log->seen, expected);
}

TEST_F(SourceWindow, StateIORoundTripsPosSizeAndTheOptions) {
    TSourceWindow* a = open(false, TRect(120, 90, 320, 240));
    a->setStateNumber(7);
    a->setOption(swoTextFormat, 1);
    a->setOption(swoFollowSel, 0);
    TIniFile ini;
    a->stateIO(ini, false);
    // The second window starts docked, with other bounds, so the values expected below can only
    // come from what the first one wrote. Both carry state number 7.
    TSourceWindow* b = open(true, TRect(0, 0, 300, 260));
    b->setStateNumber(7);
    b->stateIO(ini, true);
    // The saved rectangle is looked for in floatRect, since this window was opened docked and its
    // bounds are those of its docked place.
    EXPECT_EQ(b->floatRect(), TRect(120, 90, 320, 240));
    EXPECT_EQ(b->settings().textFormat, 1);
    EXPECT_EQ(b->settings().followSel, 0);
}

TEST_F(SourceWindow, UndockingFromTheLayoutGivesTheEditAreaItsColumn) {
    TEnvWindowLinks links;
    // Makes a window for the source window's slot only and returns null for the other kinds. The
    // callback is told whether the window floats while the constructor takes whether it is docked,
    // hence the negation.
    links.createWindow = [](int kind, int, const TString&, bool floating) -> TGuiWidget* {
        return kind == dockKindSrcWin ? new TSourceWindow(!floating) : nullptr;
    };
    env.setWindowLinks(links);
    env.setLayoutTexts(TString("[ver 275 [hor 250 [colBin] [partBin]] [ver 220 [srcWin] [editArea]]]"), env.editLayoutText());
    // SetUp has already initialised the layouts once, so this has to run again after the links and
    // the layout texts are set for them to take effect.
    env.initLayouts();
    env.resize(800, 600, false);
    TSourceWindow* w = TSourceWindow::active();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->docked());
    // The left column of 275 and the source window's 220 lie before the edit area, which therefore
    // starts at 495 or later. Once the window is undocked only the 275 remain, and the bound of
    // 285 leaves room for a separator.
    EXPECT_GE(env.editAreaRect().x, 275 + 220);
    w->undock();
    EXPECT_FALSE(w->docked());
    EXPECT_EQ(w->getLayer(), layerFloating);
    EXPECT_LT(env.editAreaRect().x, 285);
    // Docked again (at the right edge) it takes the standard split, not its former width.
    ASSERT_TRUE(env.mainLayout()->dockWindow(1, w, nullptr));
    EXPECT_TRUE(w->docked());
    env.resize(800, 600, false);
    EXPECT_EQ(w->bounds().w, 100);
}

TEST_F(SourceWindow, ContextMenusByRow) {
    TSourceWindow* w = open(true, TRect(0, 0, 300, 260));
    // Without a session or a row: the source window's own menu.
    TGuiContextMenu* own = w->getContextMenu();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->group(), mgSrcWin);
    // A row: the Edit menu's selection entries for a selected one, else its select entries.
    struct Case {
        bool selected;
        int group;
        const char* firstId;
    } cases[] = {{true, mgEditSelection, "editSes_selPartProps"}, {false, mgEditSelect, "editSes_selAll"}};
    // The same pointer on the second request shows that each of the two menus is kept and not
    // rebuilt. The cast is needed because editContextMenu returns the base menu type.
    for (const Case& c : cases) {
        auto* menu = dynamic_cast<TGuiContextMenu*>(w->editContextMenu(c.selected));
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->group(), c.group);
        EXPECT_EQ(w->editContextMenu(c.selected), menu);  // made once
        ASSERT_GT(menu->childCount(), 0);
        EXPECT_EQ(menu->children()[0]->getCaption().toUtf8(), c.firstId);  // not registered here
    }
}

// A closed session's notice names the new current session first and the closed one second:
// the window lets go of the closed one's rows and keeps those of the current one (a reload
// with the window open read the freed session through the rows left behind).
TEST_F(SourceWindow, AClosedSessionsRowsGoAndTheNewCurrentSessionsStay) {
    // Declared before the sessions so that it is destroyed after them: they work on subfiles of
    // its documents.
    zarvo_test::DocFixture docs;
    TEditManagerSession current(docs.load("\\m\\a.ldr", "0 a\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n")->mainSubFile());
    // Held by pointer so that this session can be freed in the middle of the test, while the
    // window stays open.
    auto closing =
        std::make_unique<TEditManagerSession>(docs.load("\\m\\b.ldr", "0 b\n")->mainSubFile());
    TSourceWindow* w = open(true, TRect(0, 0, 300, 260));
    // The first request for a session makes its list, so the two calls leave the window with two.
    TSrcWinLineList* kept = w->getLineList(&current);
    ASSERT_NE(w->getLineList(closing.get()), nullptr);
    ASSERT_EQ(w->lineListCount(), 2u);
    TSessionNotice notice;
    notice.session = &current;
    notice.other = closing.get();
    TSessionNotification msg(nkSessionClosed, notice);
    hub.post(msg);
    // The session is still alive while the notice is delivered and is freed straight afterwards,
    // so the window has to drop its rows during the post.
    closing.reset();
    EXPECT_EQ(w->lineListCount(), 1u);
    // The one left is the current session's: asking for it makes none.
    TSrcWinLineList* again = w->getLineList(&current);
    EXPECT_EQ(w->lineListCount(), 1u);
    // The same pointer proves that the list survived the notice; a count of one alone would also
    // fit a list that was dropped and made again.
    EXPECT_EQ(again, kept);
    EXPECT_EQ(again->rootSubFile(), current.subFile());
    // The notices that follow a reload reach only live rows.
    TSessionNotice idleNotice;
    idleNotice.session = &current;
    TSessionNotification idle(nkSessionIdle, idleNotice);
    // No expectation follows: the step passes if handling the notice does not reach into the freed
    // session.
    hub.post(idle);
}
