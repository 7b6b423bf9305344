// The start page with fake links and fixed metrics (7 pixels per code unit, pixel sizes 32, 20
// and 18): its layout with and without recent files, the entries' clicks and hints, hot
// tracking, and the installer that shows it without a session.
#include "gui/TStartMenuWin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/FakeAction.h"
#include "app/TAppNotification.h"
#include "app/TEnvironmentManager.h"
#include "app/TNotifyHub.h"
#include "foundation/TStringList.h"
#include "gui/TGuiFontSet.h"
#include "render/TGuiMouseEvent.h"
#include "edit/TEditNotifications.h"

namespace {

struct Popup {
    int group, x, y;
};

class StartPage : public ::testing::Test {
protected:
    StartPage() : newModel("file_newModel", 60001), open("file_open", 60002) {
        open.caption = "Open ..";
        links.recentFiles = [this] { return &recent; };
        links.findAction = [this](int id) -> TAction* {
            return id == 60001 ? static_cast<TAction*>(&newModel) : id == 60002 ? &open : nullptr;
        };
        links.openFile = [this](const TString& path) {
            opened.push_back(path.toUtf8());
            return true;
        };
        links.popupMenu = [this](int group, int x, int y) {
            popups.push_back({group, x, y});
            return true;
        };
        links.hotTracking = [this] { return hotTracking; };
        links.font = [](int) { return nullptr; };
        links.pixelSize = [](int slot) { return slot == gfStartMenuCap ? 32 : slot == gfStartMenuRecentCap ? 20 : 18; };
        links.textWidth = [](int, const TString& text) { return 7 * text.length(); };
        links.canvasArea = [this] { return area; };
    }

    void addRecent(const std::vector<std::string>& paths) {
        for (const std::string& p : paths)
            recent.add(TString(p));
    }
    // A left press (or another kind) at the middle of an entry.
    static TGuiMouseEvent at(const TStartMenuWin& page, int index, int kind = mouseLeftDown) {
        TGuiMouseEvent e;
        e.kind = kind;
        const TRect& r = page.entryRect(index);
        e.topX = r.x + r.w / 2;
        e.topY = r.y + r.h / 2;
        e.x = 300;
        e.y = 250;
        return e;
    }

    acttest::FakeAction newModel, open;
    TStringList recent;
    TStartMenuLinks links;
    TRect area{0, 0, 800, 600};
    std::vector<std::string> opened;
    std::vector<Popup> popups;
    bool hotTracking = true;
};

}  // namespace

TEST_F(StartPage, EmptyRecentListGivesThreeCentredEntriesWithoutRecentCaption) {
    TStartMenuWin page(links);
    EXPECT_TRUE(page.layoutDirty());
    EXPECT_EQ(page.getLayer(), 99);
    page.layout();
    ASSERT_EQ(page.entryCount(), 3);
    EXPECT_EQ(page.titleText().toUtf8(), "Getting started");
    EXPECT_EQ(page.entryText(0).toUtf8(), "Start a new model");
    EXPECT_EQ(page.entryText(2).toUtf8(), "Open an example model");
    // Rows start below the 32-pixel title: 6 + 32 + 12, then 18 + 4 apart.
    EXPECT_EQ(page.entryRect(0).y, 50);
    EXPECT_EQ(page.entryRect(1).y, 72);
    EXPECT_EQ(page.entryRect(2).y, 94);
    // Widest text "Open an example model" (147) + 12; height 116 + 2.
    const TRect b = page.bounds();
    EXPECT_EQ(b.w, 159);
    EXPECT_EQ(b.h, 118);
    EXPECT_EQ(b.x, (800 - 159) / 2);
    EXPECT_EQ(b.y, (600 - 118) / 2);
    EXPECT_EQ(page.titleX(), (159 - 105) / 2);
    EXPECT_EQ(page.entryRect(0).x, (159 - 7 * 17) / 2);
    EXPECT_FALSE(page.layoutDirty());
    // A side panel 275 wide on the left: centred in the canvas that is left, not on the panel.
    area = TRect(275, 0, 525, 580);
    page.screenResized();
    EXPECT_EQ(page.bounds().x, 275 + (525 - 159) / 2);
    EXPECT_EQ(page.bounds().y, (580 - 118) / 2);
    EXPECT_EQ(page.bounds().w, 159);
}

TEST_F(StartPage, ManyRecentFilesShowTheFirstFiveByNameWithFullPathHints) {
    for (int i = 0; i < 25; ++i)
        addRecent({"/home/u/models/m" + std::to_string(i) + ".ldr"});
    recent[1] = TString("C:\\old\\win\\car.mpd");
    recent[2] = TString("/mixed\\dir/name\\last.ldr");
    TStartMenuWin page(links);
    page.layout();
    ASSERT_EQ(page.entryCount(), 9);
    EXPECT_EQ(page.entryText(3).toUtf8(), "Recent");
    EXPECT_EQ(page.entryText(4).toUtf8(), "m0.ldr");
    EXPECT_EQ(page.entryText(5).toUtf8(), "car.mpd");
    EXPECT_EQ(page.entryText(6).toUtf8(), "last.ldr");
    EXPECT_EQ(page.entryText(8).toUtf8(), "m4.ldr");
    // Gaps of 20 before "Recent" and 12 before the first file.
    EXPECT_EQ(page.entryRect(3).y, 116 + 20);
    EXPECT_EQ(page.entryRect(4).y, 136 + 22 + 12);
    EXPECT_EQ(page.entryRect(3).h, 18);
    EXPECT_EQ(page.bounds().h, 170 + 5 * 22 + 2);

    TString hint("old");
    page.getEntryHint(-3, hint);
    EXPECT_EQ(hint.toUtf8(), "Reopen: C:/old/win/car.mpd");
    page.getEntryHint(-1, hint);
    EXPECT_EQ(hint.toUtf8(), "Reopen a recently used file.");
    page.getEntryHint(3, hint);
    EXPECT_EQ(hint.toUtf8(), "Open one of the example models supplied with Zarvo.");

    TGuiMouseEvent e = at(page, 5);
    page.mouseEvent(e);
    EXPECT_TRUE(e.handled);
    EXPECT_EQ(e.cursor, TStartMenuWin::cursorHand);
    EXPECT_EQ(opened, std::vector<std::string>{"C:\\old\\win\\car.mpd"});
}

TEST_F(StartPage, RecentClickOutOfRangeOrOnAVanishedPathDoesNothing) {
    addRecent({"/a/one.ldr", "/a/two.ldr", "/a/three.ldr"});
    TStartMenuWin page(links);
    page.layout();
    ASSERT_EQ(page.entryCount(), 7);
    // The list shrinks after the page was built: the third entry is out of range.
    recent.clear();
    addRecent({"/a/two.ldr", "/a/new.ldr"});
    TGuiMouseEvent e = at(page, 6);
    e.hint = TString("kept");
    page.mouseEvent(e);
    EXPECT_EQ(e.hint.toUtf8(), "kept");
    // The first entry's path left the list: nothing opens, not what sits there now.
    TGuiMouseEvent first = at(page, 4);
    page.mouseEvent(first);
    // The second entry's path is still listed (now at another place): it opens.
    TGuiMouseEvent second = at(page, 5);
    page.mouseEvent(second);
    EXPECT_EQ(opened, std::vector<std::string>{"/a/two.ldr"});
}

TEST_F(StartPage, FixedEntriesRunTheirActionsOrPopUpTheFileSubmenus) {
    addRecent({"/a/one.ldr"});
    open.enabled = false;
    TStartMenuWin page(links);
    page.layout();
    TGuiMouseEvent e = at(page, 0);
    page.mouseEvent(e);
    EXPECT_EQ(newModel.steps, std::vector<int>{1});
    EXPECT_EQ(e.hint.toUtf8(), "Detailed hint.");
    // Disabled "file_open": nothing runs.
    e = at(page, 1);
    page.mouseEvent(e);
    EXPECT_TRUE(open.steps.empty());
    open.enabled = true;
    e = at(page, 1);
    page.mouseEvent(e);
    EXPECT_EQ(open.steps, std::vector<int>{1});

    e = at(page, 2);
    page.mouseEvent(e);
    e = at(page, 3);
    page.mouseEvent(e);
    ASSERT_EQ(popups.size(), 2u);
    EXPECT_EQ(popups[0].group, startMenuExampleGroup);
    EXPECT_EQ(popups[1].group, startMenuRecentGroup);
    EXPECT_EQ(popups[1].x, 300);
    EXPECT_EQ(popups[1].y, 250);

    // Outside every entry: a press does nothing and shows the arrow.
    TGuiMouseEvent outside;
    outside.kind = mouseLeftDown;
    outside.topX = 1;
    outside.topY = 1;
    page.mouseEvent(outside);
    EXPECT_FALSE(outside.handled);
    EXPECT_EQ(outside.cursor, 0);
    EXPECT_EQ(newModel.steps.size() + open.steps.size(), 2u);
}

TEST_F(StartPage, HotTrackingFramesTheEntryUnderTheMouseUnlessSwitchedOff) {
    TStartMenuWin page(links);
    page.layout();
    TGuiMouseEvent move = at(page, 2, mouseMove);
    page.mouseEvent(move);
    EXPECT_EQ(page.hotEntry(), 3);
    EXPECT_EQ(move.cursor, TStartMenuWin::cursorHand);
    page.mouseLeave();
    EXPECT_EQ(page.hotEntry(), 0);

    hotTracking = false;
    move = at(page, 1, mouseMove);
    page.mouseEvent(move);
    EXPECT_EQ(page.hotEntry(), 0);
    EXPECT_EQ(move.cursor, TStartMenuWin::cursorHand);
    EXPECT_EQ(move.hint.toUtf8(), "Detailed hint.");
    TGuiMouseEvent away;
    away.kind = mouseMove;
    page.mouseEvent(away);
    EXPECT_EQ(away.cursor, 0);
}

TEST(StartMenuInstaller, ShowsWithoutSessionAndClosesWhenOneIsCurrent) {
    TNotifyHub hub;
    setNotifyHub(&hub);
    TEnvironmentManager env;
    setEnvironmentManager(&env);
    {
        bool session = false;
        TStartMenuLinks links;
        links.textWidth = [](int, const TString& t) { return 7 * t.length(); };
        links.pixelSize = [](int) { return 18; };
        TStartMenuInstaller installer([&session] { return session; }, links);
        TAppNotification started(nkAppStarted);
        hub.post(started);
        ASSERT_NE(installer.window(), nullptr);
        EXPECT_EQ(env.windows().count(), 1);

        session = true;
        TSessionNotification current(nkCurrentSession, TSessionNotice{});
        hub.post(current);
        EXPECT_EQ(installer.window(), nullptr);
        env.deleteClosedWindows();

        // Closing one of two sessions keeps it away; closing the last brings a new page.
        TSessionNotification closed(nkSessionClosed, TSessionNotice{});
        hub.post(closed);
        EXPECT_EQ(installer.window(), nullptr);
        session = false;
        hub.post(closed);
        EXPECT_NE(installer.window(), nullptr);
        hub.post(closed);
        EXPECT_EQ(env.windows().count(), 1);
    }
    setEnvironmentManager(nullptr);
    setNotifyHub(nullptr);
}
