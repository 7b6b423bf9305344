// The main menu tree and its session-bound menus, headless: the tree's order and the rows of
// the file and session menus, unregistered actions, the recent and example files, the step and
// session switch menus over real edit sessions, and the grid menu's rebuilds.
#include "view/TMainMenus.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/FakeAction.h"
#include "app/TAppNotification.h"
#include "app/TEnvironmentManager.h"
#include "app/TScriptActivity.h"
#include "edit/EditFixture.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/TScriptSessionOps.h"
#include "foundation/TStringList.h"
#include "gui/PanelFakes.h"
#include "gui/TGuiDrawHelpers.h"
#include "gui/TGuiMenuWindow.h"
#include "gui/TMenuBarManager.h"
#include "gui/TStartMenuWin.h"
#include "render/TGuiMouseEvent.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDNotifications.h"
#include "ldraw/model/TLDSubFile.h"
#include "view/TSessionToolbar.h"
#include "render/TRenderColors.h"
#include "support/TestSupport.h"
#include "edit/TEditNotifications.h"

namespace {

// A null entry gives "(null)", so a missing menu shows up as a failed comparison and not as a
// crash in the helper.
std::string mainMenusCaption(TGuiMenuBase* entry) { return entry ? entry->getDisplayCaption().toUtf8() : "(null)"; }

// Flattens a menu to one string per child, in order. A separator becomes "--" followed by its
// label, so a plain line reads "--" and a labelled one "--Position". The cast relies on entries of
// kind mkSeparator being TGuiMenuLabel objects.
std::vector<std::string> mainMenusCaptions(TGuiMenuBase* menu) {
    std::vector<std::string> out;
    for (TGuiMenuBase* child : menu->children())
        out.push_back(child->kind() == mkSeparator ? "--" + static_cast<TGuiMenuLabel*>(child)->text().toUtf8()
                                                   : mainMenusCaption(child));
    return out;
}

// Builds the text of a model with n building steps, one part in each. STEP lines go between parts
// and not after the last one, so steps(4) has four part lines, at x = 0, 20, 40 and 60, and three
// STEP lines.
std::string steps(int n) {
    std::string text = "0 Steps\r\n0 Name: steps.ldr\r\n";
    for (int i = 0; i < n; ++i) {
        text += "1 4 " + std::to_string(i * 20) + " 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n";
        if (i + 1 < n)
            text += "0 STEP\r\n";
    }
    return text;
}

// Gives each test a hub, environment, menu bar and edit manager wired together without a window.
// Members are built in declaration order and destroyed in reverse, so a new member must stand
// after whatever it uses.
class MainMenus : public ::testing::Test {
protected:
    // Runs after the members are built, including the two slot initialisers below. The links
    // capture this and read recent and examples when called, so a test can change either one later
    // and the menus still see the change.
    MainMenus() : menuBar(&env), group(env.actionRegistry(), 99) {
        setEnvironmentManager(&env);
        TMenuLinks menuLinks;
        menuLinks.glReady = [] { return true; };
        menuBar.setLinks(menuLinks);
        TMainMenuLinks links;
        links.recentFiles = [this] { return &recent; };
        links.examplesDir = [this] { return examples; };
        // Records the path exactly as the menu passes it, in its internal form, and reports
        // success. The tests of the recent and example entries rely on that result for activate()
        // to return true.
        links.openFile = [this](const TString& path) {
            opened.push_back(path.toUtf8());
            return true;
        };
        mainmenus::setLinks(links);
        // These two are the actions the fixture registers itself. Rows for actions nobody
        // registered show their action name in place of a caption, which is why the expected lists
        // below mix "Open .." with names such as "file_new".
        acttest::add(group, "file_open", 60002).caption = "Open ..";
        acttest::add(group, "file_clearRecent", 20003).caption = "Clear list";
    }
    // The links hold a pointer to this fixture and the environment slot points at its member, so
    // both are cleared while those objects still exist.
    ~MainMenus() override {
        mainmenus::setLinks(TMainMenuLinks());
        setEnvironmentManager(nullptr);
    }
    // Sends a session notification with a default notice through the fixture's hub. The session
    // switch tests call it after changing the manager's sessions, to tell the menus about the
    // change.
    void post(int kind) {
        TSessionNotification msg(kind, TSessionNotice{});
        f.hub.post(msg);
    }

    zarvo_test::EditFixture f;  // first: the hub outlives the menus
    TEnvironmentManager env;
    TMenuBarManager menuBar;
    // The comma expression exists for its effect: it puts the menu bar in its global slot as soon
    // as it is built, before the members below are made. The stored value is just true.
    const bool menuBarInSlot = (setMenuBarManager(&menuBar), true);
    acttest::KindGroup group;
    TEditManager manager;
    // Same device as above: the manager is registered both as the edit manager and as the open
    // sessions before the constructor body and any test run.
    const bool managerInSlots = (setEditManager(&manager), setOpenSessions(&manager), true);
    // Handed to the menus by address, so an edit to the list is visible to them at their next
    // read, even before a notification is posted.
    TStringList recent;
    TString examples;
    std::vector<std::string> opened;
};

}  // namespace

TEST_F(MainMenus, MainMenuTreeInItsOrderWithUnregisteredActionsShownDisabled) {
    TMainMenu main;
    EXPECT_EQ(mainMenusCaption(&main), "Main menu");
    // Twelve entries with lines at indexes 5 and 9. The last one, index 11, has no registered
    // action, so it shows its name and must be disabled.
    EXPECT_EQ(mainMenusCaptions(&main),
              (std::vector<std::string>{"File", "Session", "View", "Edit", "Scripts", "--", "Color bin", "Part bin",
                                        "Source", "--", "Preferences", "misc_aboutDlg"}));
    EXPECT_FALSE(main.child(11)->isEnabled());

    auto* file = static_cast<TFileMenu*>(main.fileMenu);
    const std::vector<std::string> rows = mainMenusCaptions(file);
    // An assertion and not an expectation, because the fixed indexes used below would be
    // meaningless with another row count.
    ASSERT_EQ(rows.size(), 20u);
    EXPECT_EQ(rows[2], "Open ..");
    EXPECT_TRUE(file->child(2)->isEnabled());
    EXPECT_EQ(rows[1], "file_new");
    EXPECT_FALSE(file->child(1)->isEnabled());
    // The named submenu pointers must be the very children in the tree, since other code opens a
    // submenu through the pointer while the user reaches it through its row.
    EXPECT_EQ(file->exportMenu, file->child(14));
    EXPECT_EQ(file->recentMenu, file->child(16));
    EXPECT_EQ(file->exampleMenu, file->child(17));
    EXPECT_EQ(rows.back(), "envMan_exit");
    EXPECT_EQ(mainMenusCaptions(file->exportMenu).size(), 8u);

    // The session menu shows every row without scrolling.
    TGuiMenuBase* session = main.sessionMenu;
    EXPECT_EQ(mainMenusCaption(session->child(0)), "Change current session");
    // A row limit equal to the child count means the menu has no need to scroll.
    EXPECT_EQ(session->maxVisibleRows(), session->childCount());
    ASSERT_EQ(session->childCount(), 25);
    EXPECT_EQ(mainMenusCaption(session->child(22)), "Session settings");
    auto* model = static_cast<TModelMenu*>(session);
    EXPECT_EQ(model->scriptingMenu, session->child(23));
    EXPECT_EQ(model->animationMenu, session->child(24));
    EXPECT_EQ(mainMenusCaption(model->scriptingMenu), "Scripting");
    EXPECT_EQ(mainMenusCaptions(model->scriptingMenu),
              (std::vector<std::string>{"scriptMan_showConsole", "scriptMan_curReload", "scriptMan_curOpen"}));
    EXPECT_EQ(mainMenusCaption(model->animationMenu), "Animation");
    EXPECT_EQ(mainMenusCaptions(model->animationMenu),
              (std::vector<std::string>{"Select animation", "editSes_applyAniPosOri", "editWin_aniApplyCam", "--",
                                        "editWin_aniOpenGLExport", "editWin_aniPovRayExport"}));

    // Edit: the Stepping menu with its Move to step submenu.
    auto* edit = static_cast<TEditMenu*>(main.editMenu);
    // Guards the submenu checks that follow; the casts around it trust that the tree holds the
    // expected types.
    ASSERT_EQ(edit->childCount(), 15);
    auto* stepping = static_cast<TStepMenu*>(edit->steppingMenu);
    EXPECT_EQ(mainMenusCaption(stepping), "Stepping");
    EXPECT_EQ(mainMenusCaption(edit->selectionMenu), "Selection");
    EXPECT_EQ(edit->selectionMenu->maxVisibleRows(), edit->selectionMenu->childCount());
    EXPECT_EQ(edit->selectionMenu->childCount(), 19);
    EXPECT_EQ(mainMenusCaption(main.viewMenu->child(4)), "Editing views");
}

// Recent is built again whenever its windows are refreshed; the other file submenus keep their
// rows. Only Source shows all its rows at once.
TEST_F(MainMenus, FileSubmenusKeepTheirRowsExceptRecentAndScrollAfterTwentyExceptSource) {
    // Built without a parent, so each submenu is tested apart from the main menu tree.
    TFileRecentMenu recentMenu(nullptr);
    TFileExampleMenu example(nullptr);
    TViewExportMenu exportMenu(nullptr);
    TSrcWinMenu source(nullptr);
    const struct {
        TGuiMenuBase* menu;
        bool keeps;
        int rows;  // -1: its child count
    } cases[] = {{&recentMenu, false, 20}, {&example, true, 20}, {&exportMenu, true, 20}, {&source, true, -1}};
    for (const auto& c : cases) {
        const std::string name = mainMenusCaption(c.menu);
        // Before any explicit build, childrenValid() already tells whether the menu keeps its
        // rows: false for Recent and true for the other three.
        EXPECT_EQ(c.menu->childrenValid(), c.keeps) << name;
        EXPECT_EQ(c.menu->maxVisibleRows(), c.rows < 0 ? c.menu->childCount() : c.rows) << name;
        // Building first gives each menu fresh rows, so a dirty mark found after the forced
        // refresh must come from the refresh itself.
        c.menu->buildChildren();
        c.menu->refreshWindows(true);
        EXPECT_EQ(c.menu->childrenDirty(), !c.keeps) << name;
    }
}

TEST_F(MainMenus, RecentMenuShowsNoneThenRebuildsWhenTheListChanges) {
    TFileRecentMenu menu(nullptr);
    // An empty list still gives one row, a label that cannot be selected, so the open menu is not
    // blank.
    ASSERT_EQ(menu.childCount(), 1);
    EXPECT_EQ(static_cast<TGuiMenuLabel*>(menu.child(0))->text().toUtf8(), "none");
    EXPECT_FALSE(menu.child(0)->isSelectable());

    // Paths are stored with backslashes, while captions and hints show forward slashes. The opened
    // path checked at the end keeps the stored form.
    recent.add(TString("\\home\\u\\a.ldr"));
    recent.add(TString("\\home\\u\\b.mpd"));
    TLDFileNotification changed(nkRecentFiles, {});
    f.hub.post(changed);
    EXPECT_EQ(mainMenusCaptions(&menu), (std::vector<std::string>{"Clear list", "--", "/home/u/a.ldr", "/home/u/b.mpd"}));
    // Index 3 follows from the rows just checked: the clear entry, the line, a.ldr, then b.mpd.
    auto* second = static_cast<TRecentFileItem*>(menu.child(3));
    EXPECT_EQ(second->getHint().toUtf8(), "Reopen: /home/u/b.mpd");
    EXPECT_TRUE(second->closesMenu());

    // The list changed under the open menu: the entry opens its own path while it is listed,
    // and nothing once it is gone.
    recent.clear();
    // The file is now first in the list, although the entry was made when it was second. An entry
    // that remembered its position would fail here; it has to look for its own path. No
    // notification is posted, so the entry object from above stays in use.
    recent.add(TString("\\home\\u\\b.mpd"));
    EXPECT_TRUE(second->activate(nullptr));
    recent.clear();
    EXPECT_FALSE(second->activate(nullptr));
    // One path in total: the second activation, with the list empty, must not have reached the
    // link.
    EXPECT_EQ(opened, std::vector<std::string>{"\\home\\u\\b.mpd"});
}

TEST_F(MainMenus, ExampleMenuListsModelsSortedAndMarksScriptedOnes) {
    zarvo_test::TempDir tmp;
    // The names are written out of order to show the sorting. car.lua makes car.ldr count as
    // scripted and gets no row of its own, and notes.txt and boat.LDR2 are left out, the latter
    // because its extension merely begins like a model's.
    for (const char* name : {"train.mpd", "car.ldr", "car.lua", "notes.txt", "boat.LDR2"})
        zarvo_test::writeBytes(tmp.path() + "/" + name, "0 x\r\n");
    std::string internal = tmp.path();
    // Turns the temporary folder's path into the backslash form that the link hands out and that
    // the opened path is compared with.
    for (char& c : internal)
        c = c == '/' ? '\\' : c;
    examples = TString(internal);
    TFileExampleMenu menu(nullptr);
    ASSERT_EQ(menu.childCount(), 2);
    auto* car = static_cast<TExampleFileItem*>(menu.child(0));
    auto* train = static_cast<TExampleFileItem*>(menu.child(1));
    EXPECT_TRUE(car->scripted());
    EXPECT_FALSE(train->scripted());
    EXPECT_EQ(car->getCaption().toUtf8(), tmp.path() + "/car.ldr {scripted}");
    EXPECT_EQ(car->getHint().toUtf8(), "Open: " + tmp.path() + "/car.ldr");
    EXPECT_TRUE(car->activate(nullptr));
    EXPECT_EQ(opened, std::vector<std::string>{internal + "\\car.ldr"});

    // No examples folder: an empty menu.
    examples = TString();
    // A new menu is made because the one above was filled from the folder set earlier.
    TFileExampleMenu none(nullptr);
    EXPECT_EQ(none.childCount(), 0);
}

// With 13 fixed rows, step k sits at index 12 + k: step 2 is child 14 and step 4 is child 16. The
// submenu has two fixed rows, so there step k sits at index 1 + k, and step 2 is child 3.
TEST_F(MainMenus, StepMenusFollowTheCurrentSessionsSteps) {
    TStepMenu stepping(nullptr, true);
    // No session: the fixed entries and the line only.
    ASSERT_EQ(stepping.childCount(), 13);
    EXPECT_EQ(stepping.fixedCount(), 13);
    EXPECT_EQ(mainMenusCaption(stepping.child(11)), "Move to step");
    EXPECT_EQ(stepping.child(12)->kind(), mkSeparator);
    EXPECT_EQ(stepping.maxVisibleRows(), 16);
    // The submenu is the same class in its other form: its entries move the selection to a step,
    // where the outer menu's entries go to the step.
    auto* move = static_cast<TStepMenu*>(stepping.child(11));
    EXPECT_EQ(mainMenusCaptions(move), (std::vector<std::string>{"editSes_selMove2CurStep", "--"}));
    EXPECT_EQ(move->maxVisibleRows(), 10);

    TLDFile* file = f.docs.load("\\m\\steps.ldr", steps(4));
    TEditManagerSession* s = manager.addSession(file->mainSubFile(), false);
    // Making the session current is enough to bring in the four step rows; the test posts no
    // notification of its own.
    manager.setCurrentSession(s, false);
    ASSERT_EQ(stepping.childCount(), 13 + 4);
    auto* step2 = static_cast<TStepMenuItem*>(stepping.child(14));
    EXPECT_EQ(mainMenusCaption(step2), "Step 2");
    EXPECT_EQ(step2->getHint().toUtf8(), "Go to step 2 of the building instructions.");
    EXPECT_FALSE(step2->closesMenu());
    const TDrawColor cur = guiDrawColor("menu_itemTextCur"), nor = guiDrawColor("menu_itemTextNor");
    EXPECT_EQ(stepping.child(16)->textColor(), cur);  // a session opens at its last step
    // Going to step 2 moves the highlight from child 16 to child 14. The entry pointer is used
    // again afterwards, so the menu must recolour its rows without rebuilding them.
    EXPECT_TRUE(step2->activate(nullptr));
    EXPECT_EQ(s->getCurStep(), 2);
    EXPECT_EQ(step2->textColor(), cur);
    EXPECT_EQ(stepping.child(16)->textColor(), nor);
    // A current-step change redraws only: the entries stay.
    s->setCurStep(3, true);
    EXPECT_EQ(stepping.child(14), step2);

    // A new step line adds the last entry; undoing it removes it, the others stay.
    ASSERT_TRUE(s->insertStep(true));
    // Four steps become five, and step2 must still be the same object. Replacing the rows here
    // would leave callers with pointers to entries that are gone.
    ASSERT_EQ(stepping.childCount(), 13 + 5);
    EXPECT_EQ(stepping.child(14), step2);
    s->undo();
    EXPECT_EQ(stepping.childCount(), 13 + 4);
    EXPECT_EQ(mainMenusCaption(move->child(3)), "Step 2");
    // Unlike the outer menu's step entries, this one closes the menu when chosen.
    auto* moveTo = static_cast<TStepMenuItem*>(move->child(3));
    EXPECT_TRUE(moveTo->closesMenu());
    EXPECT_EQ(moveTo->getHint().toUtf8(), "Move the selection to step 2 of the building instructions.");
}

TEST_F(MainMenus, SessionSwitchMenuListsSessionsByNameAndSwitchesToAnother) {
    TSessionMenu menu(nullptr);
    EXPECT_EQ(menu.childCount(), 0);
    TLDFile* b = f.docs.load("\\x\\b.ldr", "0 B\r\n0 Name: b.ldr\r\n");
    TLDFile* a = f.docs.load("\\x\\a.ldr", "0 A\r\n0 Name: a.ldr\r\n");
    TLDFile* a2 = f.docs.load("\\y\\a.ldr", "0 A\r\n0 Name: a.ldr\r\n");
    // Opened in the order b, a, a2, while the menu should list a, a2, b: sorted by name, with the
    // two equal names left in opening order.
    TEditManagerSession* sb = manager.addSession(b->mainSubFile(), false);
    TEditManagerSession* sa = manager.addSession(a->mainSubFile(), false);
    TEditManagerSession* sa2 = manager.addSession(a2->mainSubFile(), false);
    manager.setCurrentSession(sb, false);
    post(nkSessionOpened);
    ASSERT_EQ(menu.childCount(), 3);
    auto* first = static_cast<TSessionSwitchItem*>(menu.child(0));
    auto* second = static_cast<TSessionSwitchItem*>(menu.child(1));
    auto* last = static_cast<TSessionSwitchItem*>(menu.child(2));
    // Equal names keep the opening order.
    EXPECT_EQ(first->subFile(), sa->subFile());
    EXPECT_EQ(second->subFile(), sa2->subFile());
    EXPECT_EQ(last->subFile(), sb->subFile());
    EXPECT_EQ(first->getHint().toUtf8(), "Switch to \"" + mainMenusCaption(first) + "\" session.");
    // The current session's entry does nothing; another switches.
    EXPECT_TRUE(last->isCurrent());
    // False means that nothing was done, as the session is already current.
    EXPECT_FALSE(last->activate(nullptr));
    EXPECT_TRUE(second->activate(nullptr));
    EXPECT_EQ(manager.currentSession(), sa2);
    EXPECT_EQ(second->textColor(), guiDrawColor("menu_itemTextCur"));
}

TEST_F(MainMenus, SessionSwitchMenuDropsAClosedSessionEvenBeforeTheGLContextExists) {
    TMenuLinks noGL;
    // Replaces the fixture's link, which reports the context as ready. The rows must follow the
    // session list even when it is not.
    noGL.glReady = [] { return false; };
    menuBar.setLinks(noGL);
    TLDFile* a = f.docs.load("\\x\\a.ldr", "0 A\r\n0 Name: a.ldr\r\n");
    TLDFile* b = f.docs.load("\\x\\b.ldr", "0 B\r\n0 Name: b.ldr\r\n");
    TEditManagerSession* sa = manager.addSession(a->mainSubFile(), false);
    manager.addSession(b->mainSubFile(), false);
    TSessionMenu menu(nullptr);
    ASSERT_EQ(menu.childCount(), 2);
    // The session is removed before the notice goes out, so the menu has to rebuild from the
    // manager's remaining list and must not reach for the closed session.
    manager.removeSession(sa);
    post(nkSessionClosed);
    ASSERT_EQ(menu.childCount(), 1);
    EXPECT_EQ(static_cast<TSessionSwitchItem*>(menu.child(0))->subFile(), b->mainSubFile());
}

TEST_F(MainMenus, GridMenuRebuildsOnPresetEditsOnlyAndNeverScrolls) {
    TGridMenu grid(nullptr);
    // No presets: the snap mode and the two captions.
    manager.settings().movePresets.presets.clear();
    manager.settings().rotatePresets.presets.clear();
    grid.refreshWindows(true);
    EXPECT_EQ(mainMenusCaptions(&grid), (std::vector<std::string>{"editSes_toggleGridSnapMode", "--Position", "--Rotation"}));

    manager.settings().movePresets.presets.resize(3);
    manager.settings().rotatePresets.presets.resize(2);
    // The five presets are already in the settings, yet a notice with option 3 leaves the old
    // three rows. Option 16 is the one that brings them in: 3 + 3 + 2 = 8 rows.
    TEditOptionNotification other(nkEditOption, TEditOptionNotice{3});
    f.hub.post(other);
    EXPECT_EQ(grid.childCount(), 3);
    TEditOptionNotification presets(nkEditOption, TEditOptionNotice{16});
    f.hub.post(presets);
    EXPECT_EQ(grid.childCount(), 3 + 3 + 2);
    // The row limit grows with the content, 8 for 8 rows, so the menu does not scroll however many
    // presets are added here.
    EXPECT_EQ(grid.maxVisibleRows(), 8);
}

TEST_F(MainMenus, WindowsScrollTheSelectMenuAfterSixteenRowsAndShowEverySessionRow) {
    // Opening menu windows goes through the environment's dialog links, which need a canvas; this
    // one ignores each request.
    struct NullCanvas : TModalCanvas {
        void dropInput() override {}
        void takeFocus() override {}
        void requestRedraw(int) override {}
    } canvas;
    TEnvDialogLinks dialogs;
    dialogs.canvas = &canvas;
    env.setDialogLinks(dialogs);
    env.resize(1280, 1024, false);
    // Fixed text metrics make row heights, and so the visible row counts, independent of installed
    // fonts. The object is local, so the global pointer to it is cleared at the end of the test.
    paneltest::FixedMetrics metrics;
    menuText::setMetrics(&metrics);
    {
        // The inner scope ends after the windows are closed and deleted, because they refer to
        // menus owned by this local tree.
        TMainMenu main;
        main.buildChildren();
        auto* edit = static_cast<TEditMenu*>(main.editMenu);
        TGuiMenuBase* select = edit->child(9);
        ASSERT_EQ(mainMenusCaption(select), "Select");
        TGuiMenuWindow* w = menuBar.openMenuAt(select, 100, 1000, true);
        ASSERT_NE(w, nullptr);
        // Select has 26 rows but shows 16, so the rest is reached by scrolling.
        EXPECT_EQ(w->scroll().total(), 26);
        EXPECT_EQ(w->visibleRows(), 16);
        TGuiMenuWindow* session = menuBar.openMenuAt(main.sessionMenu, 400, 1000, true);
        EXPECT_EQ(session->visibleRows(), main.sessionMenu->childCount());
        // A canvas too low for every row: the window scrolls instead of being cut off.
        menuBar.closeAllMenuWindows();
        env.resize(1280, 300, false);
        session = menuBar.openMenuAt(main.sessionMenu, 400, 300, true);
        // (300 - 38) / 18 is 262 / 18, which integer division cuts to 14. So 14 of the 25 session
        // rows fit, and a partly visible row is not counted.
        EXPECT_EQ(session->visibleRows(), (300 - 38) / 18);
        EXPECT_LE(session->bounds().h, 300);
        EXPECT_GE(session->bounds().y, 0);
        menuBar.closeAllMenuWindows();
        env.deleteClosedWindows();
    }
    menuText::setMetrics(nullptr);
}

TEST_F(MainMenus, StartPagePopsUpTheFileMenusExampleAndRecentSubmenusBesideThePointer) {
    struct NullCanvas : TModalCanvas {
        void dropInput() override {}
        void takeFocus() override {}
        void requestRedraw(int) override {}
    } canvas;
    TEnvDialogLinks dialogs;
    dialogs.canvas = &canvas;
    env.setDialogLinks(dialogs);
    env.resize(1280, 1024, false);
    paneltest::FixedMetrics metrics;
    menuText::setMetrics(&metrics);
    // The menu bar owns this tree, so the start page finds the File submenus through it and the
    // test must reset it once the windows are gone.
    menuBar.setMainMenu(std::make_unique<TMainMenu>());
    {
        TStartMenuLinks links;
        // Seven pixels per character and a fixed height of 18 let the page lay itself out without
        // a real font.
        links.textWidth = [](int, const TString& t) { return 7 * t.length(); };
        links.pixelSize = [](int) { return 18; };
        TStartMenuWin page(links);
        page.layout();
        TGuiMouseEvent e;
        e.x = 300;
        e.y = 700;
        page.runEntry(3, e);
        ASSERT_EQ(menuBar.menuWindows().size(), 1u);
        TGuiMenuWindow* w = menuBar.menuWindows()[0];
        EXPECT_EQ(mainMenusCaption(w->menu()), "Example");
        // The window must show the very submenu object of the File menu, not a second one built
        // for the start page.
        EXPECT_EQ(w->menu(), static_cast<TFileMenu*>(static_cast<TMainMenu*>(menuBar.mainMenu())->fileMenu)->exampleMenu);
        // The window opens 10 pixels right of the pointer and its bottom edge lies 10 above it: x
        // = 300 + 10 = 310, bottom = 700 - 10 = 690.
        EXPECT_EQ(w->bounds().x, 310);
        EXPECT_EQ(w->bounds().y + w->bounds().h, 690);
        page.runEntry(-1, e);
        // The Example window stays open, so Recent is the second entry in the list.
        ASSERT_EQ(menuBar.menuWindows().size(), 2u);
        EXPECT_EQ(mainMenusCaption(menuBar.menuWindows()[1]->menu()), "Recent");
    }
    // Order matters here: close the windows, delete them, then drop the menu tree they refer to,
    // and last clear the metrics that measured their text.
    menuBar.closeAllMenuWindows();
    env.deleteClosedWindows();
    menuBar.setMainMenu(nullptr);
    menuText::setMetrics(nullptr);
}

TEST_F(MainMenus, TheScriptingAndAnimationOpenActionsOpenTheSessionsSubmenus) {
    struct NullCanvas : TModalCanvas {
        void dropInput() override {}
        void takeFocus() override {}
        void requestRedraw(int) override {}
    } canvas;
    TEnvDialogLinks dialogs;
    dialogs.canvas = &canvas;
    env.setDialogLinks(dialogs);
    env.resize(1280, 1024, false);
    paneltest::FixedMetrics metrics;
    menuText::setMetrics(&metrics);
    menuBar.setMainMenu(std::make_unique<TMainMenu>());
    const std::pair<int, const char*> groups[] = {{7, "modelScripting"}, {8, "modelAnimation"}};
    // Inside the loop, group is the number from the table and hides the fixture's action group of
    // the same name.
    for (const auto& [group, key] : groups) {
        TAction* open = menuBar.openAction(group);
        ASSERT_NE(open, nullptr);
        TString name;
        open->getName(name);
        EXPECT_EQ(name.toUtf8(), key);
        ASSERT_TRUE(open->execute(0)) << key;
        ASSERT_FALSE(menuBar.menuWindows().empty());
        auto* model = static_cast<TModelMenu*>(static_cast<TMainMenu*>(menuBar.mainMenu())->sessionMenu);
        ASSERT_NE(model, nullptr);
        // The newest window is last in the list. Comparing menu pointers shows that the action
        // opened the submenu of the current tree and not just one with the same caption.
        EXPECT_EQ(menuBar.menuWindows().back()->menu(), group == 7 ? model->scriptingMenu : model->animationMenu);
    }
    menuBar.closeAllMenuWindows();
    env.deleteClosedWindows();
    menuBar.setMainMenu(nullptr);
    menuText::setMetrics(nullptr);
}

// The session toolbar's source over a real session: the subfile name opens the session-switch
// menu; the tabs, insertion target, grouping layer and animation line follow the session.
TEST_F(MainMenus, TheSessionToolbarSourceFollowsTheSession) {
    paneltest::FixedMetrics metrics;
    menuText::setMetrics(&metrics);
    menuBar.setMainMenu(std::make_unique<TMainMenu>());
    ASSERT_TRUE(editManagerToolbarSource().openMenu("sessions", 40, 40));
    ASSERT_FALSE(menuBar.menuWindows().empty());
    TGuiMenuBase* opened = menuBar.menuWindows().back()->menu();
    // The type is checked as well as the caption, because another menu could carry the same text.
    EXPECT_NE(dynamic_cast<TSessionMenu*>(opened), nullptr);
    EXPECT_EQ(opened->getCaption().toUtf8(), "Change current session");
    menuBar.closeAllMenuWindows();
    env.deleteClosedWindows();

    // A file with two models, where main.ldr refers to sub.ldr. That reference is what the nested
    // mode part of the test later enters.
    TLDFile* file = f.docs.load("\\m\\main.mpd",
                                "0 FILE main.ldr\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 sub.ldr\n0 NOFILE\n"
                                "0 FILE sub.ldr\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n0 NOFILE\n");
    TEditManagerSession* s = manager.addSession(file->mainSubFile(), false);
    manager.setCurrentSession(s, false);
    ASSERT_TRUE(s->setGroupLayer(0));
    // state() returns a snapshot, so it is fetched again after each change to the session or the
    // links.
    TToolbarSessionState st = editManagerToolbarSource().state();
    EXPECT_EQ(st.groupingLayer.toUtf8(), "none/disabled");
    EXPECT_FALSE(st.canUseMode[3]);  // no animation for the session
    setAnimationQuery([](const TEditManagerSession&) { return true; });
    EXPECT_TRUE(editManagerToolbarSource().state().canUseMode[3]);

    // Nested mode names the insertion target, not the selected line's subfile.
    ASSERT_TRUE(s->setIntMode(imNested));
    TLDLineBase* ref = nullptr;
    // Finds the first line that refers to a subfile and stops there; ref stays null if there is
    // none, which the assertion below catches.
    for (int i = 0; i < s->subFile()->lineCount() && !ref; ++i)
        if (s->subFile()->lineAt(i)->getRefSubFile())
            ref = s->subFile()->lineAt(i);
    ASSERT_NE(ref, nullptr);
    TLDSubFile* sub = ref->getRefSubFile();
    ASSERT_NE(sub, nullptr);
    // The path lists the reference lines leading from the session's subfile down to the target.
    // Here it is one level deep, so it holds the one line.
    const std::vector<TLDLineBase*> path{ref};
    ASSERT_TRUE(s->setNestInsertTarget(sub, &path, false));
    TString subName;
    // The expected text is built from the subfile itself, so the check does not depend on how
    // display names are formatted.
    sub->getDisplayName(subName, false, false);
    EXPECT_EQ(editManagerToolbarSource().state().insertTarget.toUtf8(), subName.toUtf8());

    // Animation mode: the current animation's name, length text and frame rate.
    TAnimationMenuLinks links;
    // Stands in for the animation side: the returned true says that there is a current animation,
    // and the toolbar state should carry these three values unchanged.
    links.current = [](TCurrentAnimationInfo& out) {
        out.name = TString("zeta");
        out.length = TString("0m05s");
        out.fps = 30;
        return true;
    };
    setAnimationMenuLinks(links);
    ASSERT_TRUE(s->setIntMode(imAnimation));
    st = editManagerToolbarSource().state();
    EXPECT_EQ(st.aniName.toUtf8(), "zeta");
    EXPECT_EQ(st.aniLength.toUtf8(), "0m05s");
    EXPECT_EQ(st.aniFps, 30);
    // These links, the query and the menu tree are reached through globals that outlive the test,
    // so they are put back to empty for the tests that run after it.
    setAnimationMenuLinks(TAnimationMenuLinks());
    setAnimationQuery(nullptr);
    menuBar.setMainMenu(nullptr);
    menuText::setMetrics(nullptr);
}
