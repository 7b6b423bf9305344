// The bin menus, the Scripts menu and the animation selection menu.
#include "view/TBinScriptMenus.h"

#include <memory>

#include "app/TScriptActivity.h"
#include "bins/TBinNotifications.h"
#include "gui/PanelFakes.h"
#include "gui/TGuiDrawHelpers.h"
#include "gui/TGuiMenuWindow.h"
#include "render/THotKeyCode.h"
#include "render/TRenderColors.h"
#include "view/MenuFixture.h"

using namespace menutest;

namespace {
// Adds nothing to MenuTest; it only gives these tests their own suite name. Each test gets a fresh
// hub, environment, menu-bar manager and editing manager from it. Scripts and animations come from
// link functions that a test sets and clears again, because these links are set globally and often
// capture the test's locals.
class BinScriptMenus : public MenuTest {};
}  // namespace

TEST_F(BinScriptMenus, BinMenusHoldTheirRowsAndThePartBinMenuNeverScrolls) {
    TPartBinFilterMenu parts(nullptr);
    const std::vector<std::string> rows = captions(&parts);
    // The fixture registers no bin actions, so the rows show their action ids instead of
    // translated captions. Separators appear with two dashes before their text.
    ASSERT_EQ(rows.size(), 24u);
    EXPECT_EQ(rows[0], "partBinWin_new");
    EXPECT_EQ(rows[4], "--");
    EXPECT_EQ(rows[8], "--Filter");
    EXPECT_EQ(rows[13], "--Favorites");
    EXPECT_EQ(rows[17], "--History");
    EXPECT_EQ(rows[19], "--Rotation");
    EXPECT_EQ(rows[23], "partBinWin_rotateSetAsDef");
    // The limit equals the 24 rows, so all of them fit without scrolling. The color bin menu below
    // has 8 rows under a limit of 20.
    EXPECT_EQ(parts.maxVisibleRows(), 24);
    EXPECT_EQ(caption(&parts), "Part bin");

    TColorBinMenu colors(nullptr);
    EXPECT_EQ(captions(&colors),
              (std::vector<std::string>{"colBinWin_new", "colBinWin_close", "--Favorites", "colBin_favAdd",
                                        "colBin_favRemove", "colBin_favClear", "--History", "colBin_hisClear"}));
    EXPECT_EQ(colors.maxVisibleRows(), 20);
    EXPECT_EQ(caption(&colors), "Color bin");

    // A bin change redraws; the entries stay.
    TGuiMenuBase* first = parts.child(0);
    postAs<TPartBinNotification, TPartBinNotice>(nkPartBinState);
    postAs<TColorBinNotification, TColorBinNotice>(nkColorBinState);
    EXPECT_EQ(parts.child(0), first);
    EXPECT_EQ(parts.childCount(), 24);
}

TEST_F(BinScriptMenus, ScriptsMenuShowsTheConsoleCommandOnlyWithoutScripts) {
    TGlobalLocalMenu scripts(nullptr);
    EXPECT_EQ(caption(&scripts), "Scripts");
    EXPECT_EQ(captions(&scripts), (std::vector<std::string>{"scriptMan_showConsole"}));
    postAs<TScriptNotification, TScriptNotice>(nkScriptEnvAdded);
    // The notification only marks the rows as out of date; captions asks for the children, which
    // brings them up to date. With no script links set, the console command remains the only row.
    EXPECT_TRUE(scripts.childrenDirty());
    EXPECT_EQ(captions(&scripts), (std::vector<std::string>{"scriptMan_showConsole"}));
}

TEST_F(BinScriptMenus, ScriptsMenuListsGlobalThenLocalScriptsEachWithItsReload) {
    std::vector<std::string> reloaded;
    TScriptMenuLinks links;
    links.list = [] {
        // The local script is listed first on purpose of the check: the flag after the path, true
        // for global, decides the group, and the global group comes first in the menu whatever the
        // list order.
        return std::vector<TScriptMenuEntry>{{TString("\\s\\local.lua"), false}, {TString("\\s\\glob.lua"), true}};
    };
    links.reload = [&reloaded](const TString& path) {
        reloaded.push_back(path.toUtf8());
        return true;
    };
    setScriptMenuLinks(links);
    TGlobalLocalMenu scripts(nullptr);
    EXPECT_EQ(captions(&scripts), (std::vector<std::string>{"scriptMan_showConsole", "--Global", "glob", "--Local", "local"}));
    // Row 4 is the local script, after the console command, the Global separator, glob and the
    // Local separator.
    TGuiMenuBase* local = scripts.child(4);
    ASSERT_EQ(local->childCount(), 2);
    EXPECT_EQ(local->child(0)->getCaption().toUtf8(), "Reload script");
    // The hint shows the path with forward slashes, while the reload link must receive the stored
    // path with its backslashes unchanged.
    EXPECT_EQ(local->child(0)->getHint().toUtf8(), "Reload the \"/s/local.lua\" lua script.");
    EXPECT_TRUE(local->child(0)->activate(nullptr));
    EXPECT_EQ(reloaded, (std::vector<std::string>{"\\s\\local.lua"}));
    // The reload lambda refers to this test's local list, so the links are cleared before that
    // list goes away.
    setScriptMenuLinks(TScriptMenuLinks());
}

TEST_F(BinScriptMenus, AScriptsMacrosFollowItsReloadUnderMacros) {
    std::vector<std::string> ran;
    TScriptMenuLinks links;
    links.list = [] {
        return std::vector<TScriptMenuEntry>{{TString("\\s\\lift.lua"), true}, {TString("\\s\\plain.lua"), true}};
    };
    links.macros = [](const TString& path) {
        // Only lift.lua has macros. The empty answer for plain.lua covers the case where the
        // Macros separator has to be left out.
        if (path != TString("\\s\\lift.lua"))
            return std::vector<TScriptMacroEntry>();
        // The second macro has no description and the key -1, which its row must report as
        // noHotKey.
        return std::vector<TScriptMacroEntry>{{TString("Lift"), TString("Lifts it."), textToHotKey(TString("CTRL+L"))},
                                              {TString("Drop"), TString(), -1}};
    };
    links.runMacro = [&ran](const TString& path, const TString& name) {
        ran.push_back(path.toUtf8() + "|" + name.toUtf8());
        return true;
    };
    setScriptMenuLinks(links);
    TGlobalLocalMenu scripts(nullptr);
    ASSERT_EQ(captions(&scripts), (std::vector<std::string>{"scriptMan_showConsole", "--Global", "lift", "plain"}));
    TGuiMenuBase* lift = scripts.child(2);
    // Two fixed rows, to reload and to open the script, then the Macros separator and one row for
    // each of the two macros.
    ASSERT_EQ(lift->childCount(), 5);
    EXPECT_EQ(captions(lift), (std::vector<std::string>{"Reload script", "Open script", "--Macros", "Lift", "Drop"}));
    EXPECT_EQ(lift->child(3)->getCaption().toUtf8(), "Lift");
    EXPECT_EQ(lift->child(3)->getHint().toUtf8(), "Lifts it.");
    EXPECT_EQ(lift->child(3)->getHotKey(), textToHotKey(TString("CTRL+L")));
    EXPECT_EQ(lift->child(4)->getHotKey(), noHotKey);
    EXPECT_TRUE(lift->child(4)->closesMenu());
    EXPECT_TRUE(lift->child(4)->execute(nullptr));
    // The link gets the script's path together with the macro's name, since the name alone would
    // not tell which script it belongs to.
    EXPECT_EQ(ran, (std::vector<std::string>{"\\s\\lift.lua|Drop"}));
    EXPECT_EQ(scripts.child(3)->childCount(), 2) << "no macros, no caption";
    setScriptMenuLinks(TScriptMenuLinks());
}

TEST_F(BinScriptMenus, AScriptsMenuOpensTheScriptAndPlaysItsAnimations) {
    std::vector<std::string> played;
    std::vector<TLuaEnv*> opened;
    bool openWorks = true;
    // Environments are only compared, never reached: two addresses stand for them.
    int envTokens[2] = {};
    TLuaEnv* gearsEnv = reinterpret_cast<TLuaEnv*>(&envTokens[0]);
    TLuaEnv* listedEnv = gearsEnv;
    TScriptMenuLinks links;
    // listedEnv is captured by reference, so the test can later change the environment the list
    // reports without setting new links.
    links.list = [&listedEnv] { return std::vector<TScriptMenuEntry>{{TString("\\s\\gears.lua"), true, listedEnv}}; };
    links.open = [&](TLuaEnv* env) {
        opened.push_back(env);
        return openWorks;
    };
    setScriptMenuLinks(links);
    const int token = 7;
    TAnimationMenuLinks aniLinks;
    // Animations are asked for by script path, and other paths get an empty list. The serial
    // numbers 1 and 2 let the play link tell the entries apart.
    aniLinks.listOf = [&token](const TString& path) {
        if (path != TString("\\s\\gears.lua"))
            return std::vector<TAnimationMenuEntry>();
        return std::vector<TAnimationMenuEntry>{{TString(std::string("Sp\u00e4t"), true), &token, 1, true}, {TString("turn"), &token, 2, true}};
    };
    aniLinks.play = [&](const TAnimationMenuEntry& entry) {
        played.push_back(entry.name.toUtf8() + "|" + std::to_string(entry.serial));
        return true;
    };
    setAnimationMenuLinks(aniLinks);
    TGlobalLocalMenu scripts(nullptr);
    TGuiMenuBase* gears = scripts.child(2);
    ASSERT_EQ(captions(gears), (std::vector<std::string>{"Reload script", "Open script", "--Animations", "Sp\u00e4t", "turn"}));
    TGuiMenuBase* open = gears->child(1);
    EXPECT_EQ(open->kind(), mkOpenScript);
    EXPECT_EQ(open->getHint().toUtf8(), "Open the \"/s/gears.lua\" lua script using the system's default .lua handler.");
    EXPECT_TRUE(open->closesMenu());
    // The item remembers the environment it was built for, which is what lets it notice a reload
    // later on.
    EXPECT_EQ(static_cast<TOpenScriptItem*>(open)->scriptEnv(), gearsEnv);
    EXPECT_TRUE(open->execute(nullptr));
    openWorks = false;
    EXPECT_FALSE(open->execute(nullptr)) << "a failed start keeps the menu open";
    // The script was loaded again as another environment: the old entry opens nothing.
    listedEnv = reinterpret_cast<TLuaEnv*>(&envTokens[1]);
    openWorks = true;
    EXPECT_FALSE(open->execute(nullptr));
    // Three calls to execute but only two entries: the failed start did reach the link, whereas
    // the outdated item gave up before calling it.
    EXPECT_EQ(opened, (std::vector<TLuaEnv*>{gearsEnv, gearsEnv}));
    TGuiMenuBase* late = gears->child(3);
    EXPECT_EQ(late->kind(), mkAnimationItem);
    EXPECT_EQ(late->getHint().toUtf8(), "Play the \"Sp\u00e4t\" animation.");
    EXPECT_TRUE(late->closesMenu());
    EXPECT_TRUE(late->execute(nullptr));
    EXPECT_EQ(played, (std::vector<std::string>{"Sp\u00e4t|1"}));
    setAnimationMenuLinks(TAnimationMenuLinks());
    setScriptMenuLinks(TScriptMenuLinks());
}

TEST_F(BinScriptMenus, ScriptMenusKeepNaturalOrderSurviveRebuildsAndCloseWhenTheirScriptGoes) {
    // Both groups are listed out of order. Natural order puts s2 before s10 because it compares 2
    // with 10 as numbers; comparing character by character would put s10 first.
    std::vector<TScriptMenuEntry> listed = {{TString("\\s\\s10.lua"), true}, {TString("\\s\\s2.lua"), true},
                                            {TString("\\s\\b.lua"), false}, {TString("\\s\\a.lua"), false}};
    TScriptMenuLinks links;
    links.list = [&listed] { return listed; };
    setScriptMenuLinks(links);
    // Opening a real menu window needs a canvas, but this test depends on none of its effects, so
    // the calls do nothing.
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
    // Fixed text sizes take the place of a loaded font. They are set before a window is opened and
    // withdrawn only after the block below has destroyed the menu.
    menuText::setMetrics(&metrics);
    {
        TGlobalLocalMenu scripts(nullptr);
        EXPECT_EQ(captions(&scripts),
                  (std::vector<std::string>{"scriptMan_showConsole", "--Global", "s2", "s10", "--Local", "a", "b"}));
        TGuiMenuBase* s10 = scripts.child(3);
        TGuiMenuWindow* window = menuBar.openMenuAt(s10, 100, 900, true);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(s10->windows().size(), 1u);
        // Another script comes: the menus that stay are the same objects, their windows open.
        listed.push_back({TString("\\s\\s3.lua"), true});
        postAs<TScriptNotification, TScriptNotice>(nkScriptEnvAdded);
        EXPECT_EQ(captions(&scripts), (std::vector<std::string>{"scriptMan_showConsole", "--Global", "s2", "s3", "s10",
                                                                "--Local", "a", "b"}));
        EXPECT_EQ(scripts.child(4), s10);
        EXPECT_EQ(s10->windows().size(), 1u);
        // s10 goes: its window closes before its menu is deleted.
        listed.erase(listed.begin());
        postAs<TScriptNotification, TScriptNotice>(nkScriptEnvRemoved);
        // The pointer has to be used before the next call to captions, because updating the rows
        // may delete the menu it points to.
        EXPECT_TRUE(s10->windows().empty());
        EXPECT_EQ(captions(&scripts),
                  (std::vector<std::string>{"scriptMan_showConsole", "--Global", "s2", "s3", "--Local", "a", "b"}));
        EXPECT_EQ(scripts.globalMenus().count(), 2);
        ASSERT_EQ(scripts.localMenus().count(), 2);
        // Row 5 follows the console command, the Global separator, s2, s3 and the Local separator.
        // The list of local menus and the rows must hold the same object.
        EXPECT_EQ(scripts.localMenus().at(0), scripts.child(5));
        // "a" loaded again as another environment: its menu holds the new one.
        int envToken = 0;
        TLuaEnv* reloaded = reinterpret_cast<TLuaEnv*>(&envToken);
        for (TScriptMenuEntry& entry : listed)
            if (entry.path == TString("\\s\\a.lua"))
                entry.env = reloaded;
        postAs<TScriptNotification, TScriptNotice>(nkScriptEnvAdded);
        // The rebuild is asked for directly because the checks below read localMenus, not the
        // children through captions.
        scripts.buildChildren();
        ASSERT_EQ(scripts.localMenus().count(), 2);
        EXPECT_EQ(scripts.localMenus().at(0)->env(), reloaded);
        // The open item must carry the new environment too; with the old one it would refuse to
        // open the script.
        EXPECT_EQ(static_cast<TOpenScriptItem*>(scripts.localMenus().at(0)->child(1))->scriptEnv(), reloaded);
        // Windows are closed and then deleted while the menus they show still exist, since scripts
        // is destroyed at the end of this block.
        menuBar.closeAllMenuWindows();
        env.deleteClosedWindows();
    }
    menuText::setMetrics(nullptr);
    setScriptMenuLinks(TScriptMenuLinks());
}

TEST_F(BinScriptMenus, ScriptMenuCaptionIsTheFileNameWithoutFolderAndExtension) {
    // Both kinds of slash end a folder, even mixed in one path, and only the text after the last
    // dot is dropped, so two.dots.lua keeps two.dots. A dot in the folder matters as well:
    // scripts/noext gives noext, but my.dir/noext gives an empty caption.
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\scripts\\gears.lua", "gears"},
        {"/home/u/scripts/gears.lua", "gears"},
        {"\\a/b\\s10.lua", "s10"},
        {"scripts/noext", "noext"},
        {"my.dir/noext", ""},
        {"plain.lua", "plain"},
        {"two.dots.lua", "two.dots"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scriptMenuCaption(TString(c.first)).toUtf8(), c.second) << c.first;
}

TEST_F(BinScriptMenus, AnimationMenuIsEmptyWithoutASessionAndOffersNoneWithOne) {
    TSelectAnimMenu menu(nullptr);
    EXPECT_EQ(caption(&menu), "Select animation");
    EXPECT_EQ(menu.getHint().toUtf8(), "Select the active/current animation.");
    // Without a session the menu has no rows at all, not even the disabled one that stands for an
    // empty list.
    EXPECT_EQ(menu.childCount(), 0);

    // The session brings no animation and no animation links are set, so a single placeholder row
    // appears. It is disabled, and activating it must report false.
    openSession();
    ASSERT_EQ(menu.childCount(), 1);
    TGuiMenuBase* none = menu.child(0);
    EXPECT_EQ(caption(none), "none");
    EXPECT_EQ(none->getHint().toUtf8(), "There is no animation available for the current session.");
    EXPECT_FALSE(none->isEnabled());
    EXPECT_FALSE(none->activate(nullptr));
    // The current animation changing only redraws.
    postAs<TAnimNotification, TAnimationNotice>(nkCurrentAnimation);
    // The same object shows that the notification did not rebuild the rows.
    EXPECT_EQ(menu.child(0), none);

    // Taking the current session away must remove the placeholder again, so the row depends on the
    // session and does not stay once it was built.
    manager.setCurrentSession(nullptr, false);
    EXPECT_EQ(menu.childCount(), 0);
}
