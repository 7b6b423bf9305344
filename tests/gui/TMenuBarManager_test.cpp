// The menu-bar manager's settings in "main.cfg" (switches, the menu and button lists, the
// version question) and the bar window it shows and hides in a window manager.
#include "gui/TMenuBarManager.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/FakeAction.h"
#include "app/TMenuBarCfgLists.h"
#include "app/TEnvironmentManager.h"
#include "app/TViewLayout.h"
#include "foundation/TIniFile.h"
#include "gui/TMenuBarStartup.h"
#include "render/TGuiInputEvent.h"
#include "support/LogCapture.h"

using acttest::FakeAction;

namespace {

// Actions by id text and id; names listed in `missing` do not exist.
struct FakeActions {
    // The map owns each fake, so the raw pointers handed out stay valid as long as this struct
    // lives, even after more names are added.
    std::map<std::string, std::unique_ptr<FakeAction>> byName;
    // Checked again on every lookup, so a test can edit the list between two steps to make a
    // command appear later.
    std::vector<std::string> missing;
    std::vector<std::string> questions;
    TQuestionAnswer answer = qaNo;

    // The fake is made on the first request and reused afterwards, which means the id of the first
    // caller sticks. A name in `missing` gives null even if its fake was made earlier.
    FakeAction* get(const std::string& name, int id) {
        for (const std::string& m : missing)
            if (m == name)
                return nullptr;
        auto& slot = byName[name];
        if (!slot)
            slot = std::make_unique<FakeAction>(name, id);
        return slot.get();
    }
    // The callbacks capture this struct by pointer, so it has to outlive the settings that receive
    // them and must not be moved meanwhile.
    TMenuBarSettings::Links links() {
        TMenuBarSettings::Links l;
        l.findAction = [this](const TString& name) -> TAction* { return get(name.toUtf8(), 0); };
        // An id is turned into a name through the default button table, so an id outside that
        // table finds nothing. The fake made here carries the real id, while one made by the name
        // lookup carries 0.
        l.findActionById = [this](int id) -> TAction* {
            for (const auto& row : TMenuBarSettings::defaultButtonTable)
                if (row.id == id)
                    return get(row.name, id);
            return nullptr;
        };
        // Caption and text are joined with ": " into one entry, so a test can check both the
        // number of questions and their exact wording.
        l.confirm = [this](const TString& caption, const TString& text) {
            questions.push_back(caption.toUtf8() + ": " + text.toUtf8());
            return answer;
        };
        return l;
    }
};

std::vector<std::string> lines(TIniFile& ini, const char* group) {
    std::vector<std::string> out;
    const TStringList& l = ini.getTextGroup(TString(group))->lines;
    for (int i = 0; i < l.count(); ++i)
        out.push_back(l.at(i).toUtf8());
    return out;
}

// The value is read with -99 as the default, so a key that was not written shows up as "-99" and
// cannot be mistaken for a stored 0 or 1.
std::string keyValue(TIniFile& ini, const char* key) {
    TIniValueIO& store = ini.getKeyGroup(TString("menu"))->store;
    int v = -99;
    store.ioInt(true, TString(key), v, -99);
    return std::to_string(v);
}

// The separator test has to come first, because a separator has no action either and would
// otherwise be reported as missing.
std::string slotText(const TMenuBarSlot& slot) {
    if (slot.isSeparator())
        return "sep";
    if (!slot.action)
        return "missing:" + slot.name.toUtf8();
    TString name;
    slot.action->getName(name);
    return name.toUtf8();
}

// The two switches live outside the settings object and are passed by reference, so a load changes
// them here and a save takes them from here. Their start values are the ones the defaults test
// expects to find again.
struct Loaded {
    TMenuBarSettings settings;
    bool smallFont = false, hotTracking = true;
    void load(TIniFile& ini) { settings.configIO(ini, true, smallFont, hotTracking); }
    void save(TIniFile& ini) { settings.configIO(ini, false, smallFont, hotTracking); }
};

}  // namespace

TEST(MenuBarSettings, AFileWithoutTheGroupGivesTheDefaultsWithoutAQuestion) {
    FakeActions actions;
    actions.missing = {"partBin_favAdd"};
    Loaded s;
    s.settings.setLinks(actions.links());
    TIniFile ini;
    s.load(ini);
    EXPECT_TRUE(actions.questions.empty());
    EXPECT_EQ(s.settings.menuBarMenus, (std::vector<int>{1, 9, 13, 14, 40, 34}));
    // A fatal check, because the loop below indexes 37 slots and 37 table rows without testing the
    // bounds again.
    ASSERT_EQ(s.settings.menuBarBtns.size(), 37u);
    int separators = 0;
    for (size_t i = 0; i < 37; ++i) {
        const auto& row = TMenuBarSettings::defaultButtonTable[i];
        const std::string shown = slotText(s.settings.menuBarBtns[i]);
        // A negative id marks a separator row in the default table.
        if (row.id < 0) {
            ++separators;
            EXPECT_EQ(shown, "sep") << i;
        } else if (std::string(row.name) == "partBin_favAdd") {
            EXPECT_EQ(shown, "missing:partBin_favAdd");  // a default that does not exist keeps its name
        } else {
            EXPECT_EQ(shown, row.name) << i;
            // A fake created through its name would have id 0, so a matching id shows that the
            // defaults are resolved by id and not by name.
            EXPECT_EQ(s.settings.menuBarBtns[i].action->getId(), row.id);
        }
    }
    EXPECT_EQ(separators, 8);
    EXPECT_TRUE(s.hotTracking);
    EXPECT_FALSE(s.smallFont);
    EXPECT_TRUE(s.settings.showMenuBar);
}

TEST(MenuBarSettings, StoredListsAreReadAndWrittenBack) {
    FakeActions actions;
    // The fake lookup invents an action for any other name, so every line that is meant to find no
    // command must be listed here.
    actions.missing = {"SEP", "no_such_command", "m.lua:run"};
    zarvo_test::LogCapture log(logLevelInfo);
    Loaded s;
    s.settings.setLinks(actions.links());
    TIniFile ini;
    TIniKeyGroup* menu = ini.getKeyGroup(TString("menu"));
    menu->addLine(TString("useSmallFont=true"));
    menu->addLine(TString("showMenuBar=false"));
    // "FILE" differs from the known key in case alone, "none" and "bogus" must not produce an
    // entry, and "scripts" stands last to show that reading goes on after the dropped lines.
    for (const char* line : {"FILE", "none", "bogus", "scripts"})
        ini.getTextGroup(TString("menuBarMenus"))->addLine(TString(line));
    for (const char* line : {"sep", "SEP", "file_open", "no_such_command", "m.lua:run"})
        ini.getTextGroup(TString("menuBarBtns"))->addLine(TString(line));
    s.load(ini);
    EXPECT_TRUE(actions.questions.empty());
    EXPECT_TRUE(s.smallFont);
    EXPECT_FALSE(s.settings.showMenuBar);
    // Keys are found ignoring case; "none" and unknown keys are dropped.
    EXPECT_EQ(s.settings.menuBarMenus, (std::vector<int>{1, 40}));
    // Only "sep" is a separator; a line naming no command is dropped silently, but a macro's
    // (its script is loaded after the settings) keeps its line.
    std::vector<std::string> shown;
    for (const TMenuBarSlot& slot : s.settings.menuBarBtns)
        shown.push_back(slotText(slot));
    EXPECT_EQ(shown, (std::vector<std::string>{"sep", "file_open", "missing:m.lua:run"}));
    // Each comparison adds 0 or 1, so these count messages and not occurrences: the kept macro
    // line must be reported once, the dropped lines not at all.
    int notes = 0, dropped = 0;
    for (const std::string& m : log.messages(logLevelInfo)) {
        notes += m.find("m.lua:run") != std::string::npos;
        dropped += m.find("SEP") != std::string::npos || m.find("no_such_command") != std::string::npos;
    }
    EXPECT_EQ(notes, 1);
    EXPECT_EQ(dropped, 0);

    // The command appears later: the bar resolves the slot then.
    actions.missing = {"SEP", "no_such_command"};
    // Index 2 counts in the filtered list of three, not in the five lines of the file.
    EXPECT_EQ(slotText(s.settings.resolvedSlot(2)), "m.lua:run");

    TIniFile out;
    s.save(out);
    // "FILE" comes back as "file": the save writes the key that belongs to the stored group
    // number, not the text that was read.
    EXPECT_EQ(lines(out, "menuBarMenus"), (std::vector<std::string>{"file", "scripts"}));
    EXPECT_EQ(lines(out, "menuBarBtns"), (std::vector<std::string>{"sep", "file_open", "m.lua:run"}));
    // The loaded file had no version keys and raised no question, yet the save writes version 1
    // for both lists.
    EXPECT_EQ(keyValue(out, "menuBarMenusVersion"), "1");
    EXPECT_EQ(keyValue(out, "defBarBtnsVersion"), "1");
}

TEST(MenuBarSettings, AnOldListVersionAsksOnceAndTheNextSaveWritesTheNewVersion) {
    struct Case {
        const char* versionKey;
        bool buttons;
        TQuestionAnswer answer;
        // Left empty for the accepted button list, where the length of 37 is compared instead of
        // the names.
        std::vector<std::string> expected;
    } cases[] = {
        {"menuBarMenusVersion", false, qaNo, {"view"}},
        {"menuBarMenusVersion", false, qaYes, {"file", "model", "view", "editSelect", "scripts", "prefs"}},
        {"defBarBtnsVersion", true, qaNo, {"file_save"}},
        {"defBarBtnsVersion", true, qaCancel, {"file_save"}},
        {"defBarBtnsVersion", true, qaYes, {}},
    };
    for (const Case& c : cases) {
        FakeActions actions;
        actions.answer = c.answer;
        Loaded s;
        s.settings.setLinks(actions.links());
        TIniFile ini;
        // The version of one list alone is set to 0. The other key stays absent, which asks
        // nothing, so exactly one question is due per case.
        ini.getKeyGroup(TString("menu"))->addLine(TString(c.versionKey) + TString("=0"));
        // Both lists get one stored line, so a refused offer can be told from the defaults: the
        // single line must survive.
        ini.getTextGroup(TString("menuBarMenus"))->addLine(TString("view"));
        ini.getTextGroup(TString("menuBarBtns"))->addLine(TString("file_save"));
        s.load(ini);
        ASSERT_EQ(actions.questions.size(), 1u) << c.versionKey << " " << c.answer;
        EXPECT_EQ(actions.questions[0],
                  std::string("Confirm: The default ") + (c.buttons ? "button" : "menu") +
                      " items of the menubar have been changed, would you like to use them?");
        TIniFile out;
        s.save(out);
        const std::vector<std::string> written = lines(out, c.buttons ? "menuBarBtns" : "menuBarMenus");
        // Accepting replaces the one stored button with the whole default list. Its names are
        // compared in the test of the defaults, so the length is enough here.
        if (c.buttons && c.answer == qaYes)
            EXPECT_EQ(written.size(), 37u);
        else
            EXPECT_EQ(written, c.expected) << c.versionKey << " " << c.answer;
        // The new version is written after a refusal too. Without that the same question would
        // return at every start.
        EXPECT_EQ(keyValue(out, c.versionKey), "1");
        // Loading what was written asks nothing.
        s.load(out);
        // The counter runs on from the first load, so a value of 1 still means that the second
        // load was silent.
        EXPECT_EQ(actions.questions.size(), 1u);
    }
}

namespace {

// Gives each test a real window manager of 800 x 600 pixels and a menu-bar manager on top of it.
// The bar itself does not exist until a test calls updateMenuBarWindow.
class MenuBarInWindows : public ::testing::Test {
protected:
    void SetUp() override {
        // The environment is made current and gets its layouts and size before the manager is
        // constructed, since the manager is built on it.
        setEnvironmentManager(&env);
        env.initLayouts();
        env.resize(800, 600, false);
        manager = std::make_unique<TMenuBarManager>(&env);
        setMenuBarManager(manager.get());
    }
    void TearDown() override {
        // The manager goes first, while the environment it points to is still registered and
        // alive.
        manager.reset();
        setEnvironmentManager(nullptr);
    }
    int layoutTop() const { return env.mainLayout()->rect().y; }

    // Declared before the manager, so it is destroyed after it.
    TEnvironmentManager env;
    std::unique_ptr<TMenuBarManager> manager;
};

}  // namespace

TEST_F(MenuBarInWindows, ShowingTheBarTakesThe34PixelBandAndHidingGivesItBack) {
    ASSERT_EQ(layoutTop(), 0);
    manager->updateMenuBarWindow();
    TMenuBarWin* bar = manager->menuBarWindow();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(env.windows().contains(bar));
    // Window bounds count y upwards from the bottom edge, so a bar at the top of 600 pixels starts
    // at 566. The layout rectangle counts from the top instead, and its y moves from 0 to 34.
    EXPECT_EQ(bar->bounds(), TRect(0, 600 - 34, 800, 34));
    EXPECT_EQ(layoutTop(), 34);
    EXPECT_EQ(env.mainLayout()->rect().h, 600 - 34);

    TAction* flip = env.actionRegistry().findAction(TString("menuMan_flipShowMenuBar"));
    ASSERT_NE(flip, nullptr);
    TString state;
    flip->getStateText(state);
    EXPECT_EQ(state.toUtf8(), "Yes");
    EXPECT_TRUE(flip->execute(1));
    EXPECT_EQ(manager->menuBarWindow(), nullptr);
    // `bar` still holds the old address here. It serves as a value to look up and must not be
    // dereferenced after the bar was hidden.
    EXPECT_FALSE(env.windows().contains(bar));
    EXPECT_EQ(env.menuBarWindow(), nullptr);
    EXPECT_EQ(layoutTop(), 0);
    EXPECT_TRUE(flip->execute(1));
    // The window is fetched again from the manager after the second flip, because the pointer from
    // before hiding is stale.
    ASSERT_NE(manager->menuBarWindow(), nullptr);
    EXPECT_EQ(layoutTop(), 34);
    env.resize(640, 480, false);
    // The bar follows the new size and keeps its height: 480 - 34 puts its lower edge at 446.
    EXPECT_EQ(manager->menuBarWindow()->bounds(), TRect(0, 480 - 34, 640, 34));
    // The window manager may delete the bar itself: the manager forgets it.
    env.deleteWindow(manager->menuBarWindow());
    EXPECT_EQ(manager->menuBarWindow(), nullptr);
    EXPECT_EQ(env.menuBarWindow(), nullptr);
}

TEST_F(MenuBarInWindows, ContextsAndCommandsAreRegisteredWithTheirKindsAndIds) {
    std::vector<int> kinds;
    for (const THotKeyGroup* g : env.actionRegistry().groups())
        kinds.push_back(g->getKind());
    // The comparison covers the order of registration as well as the kinds, so an additional or
    // reordered group fails here.
    EXPECT_EQ(kinds, (std::vector<int>{hkcGlobal, hkcMenuWin, hkcMenuBarWin, hkcMenuOpen}));
    struct Row {
        const char* id;
        int number;
        int hotKey;
    } rows[] = {
        {"menuMan_menuBarCfgDlg", 30000, noHotKey}, {"menuMan_toggleFontSize", 30003, noHotKey},
        {"menuWin_up", 31000, 320},                 {"menuWin_pgDown", 31005, 360},
        {"menuWin_end", 31007, 376},                {"menuBar_left", 32002, 336},
        {"menuBar_home", 32006, 368},
    };
    for (const Row& r : rows) {
        TAction* a = env.actionRegistry().findAction(TString(r.id));
        ASSERT_NE(a, nullptr) << r.id;
        EXPECT_EQ(a->getId(), r.number) << r.id;
        EXPECT_EQ(a->getDefaultHotKey(), r.hotKey) << r.id;
    }
    // The scrolling keys do nothing without their window: the key goes on.
    EXPECT_FALSE(env.actionRegistry().findAction(TString("menuWin_down"))->isEnabled());
    EXPECT_FALSE(env.actionRegistry().findAction(TString("menuBar_right"))->isEnabled());
    // Dialog commands wait for their dialogs.
    TAction* cfg = env.actionRegistry().findAction(TString("menuMan_menuBarCfgDlg"));
    EXPECT_FALSE(cfg->isEnabled());
    int runs = 0;
    // The callback counts its calls and returns true. It refers to the local counter, so it may
    // run only while this test body is active.
    manager->setDialogs(TMenuBarDialogs{[&] { return ++runs > 0; }, nullptr});
    EXPECT_TRUE(cfg->isEnabled());
    EXPECT_TRUE(cfg->execute(1));
    EXPECT_EQ(runs, 1);

    TAction* small = env.actionRegistry().findAction(TString("menuMan_toggleFontSize"));
    TAction* tracking = env.actionRegistry().findAction(TString("menuMan_flipHotTracking"));
    // Both switches are flipped from their defaults, font size from off and hot tracking from on,
    // so the expected texts point in opposite directions.
    small->execute(1);
    tracking->execute(1);
    TString a, b;
    small->getStateText(a);
    tracking->getStateText(b);
    EXPECT_EQ(a.toUtf8(), "Yes");
    EXPECT_EQ(b.toUtf8(), "Disabled");

    // The bar's context menu holds the five commands with their states.
    TGuiContextMenu* menu = manager->barContextMenu();
    ASSERT_NE(menu, nullptr);
    // Fatal, because children 0 and 4 are indexed directly afterwards.
    ASSERT_EQ(menu->childCount(), 5);
    EXPECT_EQ(menu->children()[0]->getCaption().toUtf8(), "Menubar config ..");
    EXPECT_EQ(menu->children()[4]->getCaption().toUtf8(), "Show menubar (Yes)");
}

TEST_F(MenuBarInWindows, NewListsRebuildTheBarFromItsStart) {
    manager->updateMenuBarWindow();
    TMenuBarWin* bar = manager->menuBarWindow();
    bar->ensureLayout();
    // A divider set by hand makes the later fall back to -1 visible.
    bar->setDivider(20);
    std::vector<int> menus;
    std::vector<TMenuBarSlot> buttons;
    manager->allLists(menus, buttons);
    EXPECT_EQ(menus.size(), 41u);
    // The full list has one slot per registered action, which is what a configuration can offer.
    ASSERT_EQ(int(buttons.size()), env.actionRegistry().actionCount());
    for (size_t i = 1; i < buttons.size(); ++i) {
        TString a, b;
        buttons[i - 1].action->getName(a);
        buttons[i].action->getName(b);
        // Strictly less, so two slots with the same name fail just like a wrong order.
        EXPECT_LT(a.toUtf8(), b.toUtf8());
    }
    // The two buttons are a separator, which is an empty slot, and a slot that has a name but no
    // action.
    manager->setMenuBarLists({1}, {TMenuBarSlot{}, TMenuBarSlot{nullptr, TString("gone")}});
    // New lists merely mark the bar for a rebuild; the strips change in the next ensureLayout,
    // which has to run before they are inspected.
    EXPECT_TRUE(bar->rebuildPending());
    // -1 stands for a divider without a position until the next layout computes one.
    EXPECT_EQ(bar->dividerX(), -1);
    bar->ensureLayout();
    // No main menu yet: no titles; the separator and the kept name are buttons.
    EXPECT_EQ(bar->menuStrip().count(), 0);
    EXPECT_EQ(bar->buttonStrip().count(), 2);
}

TEST_F(MenuBarInWindows, ArrowKeysScrollTheStripUnderTheMouse) {
    manager->updateMenuBarWindow();
    TMenuBarWin* bar = manager->menuBarWindow();
    bar->ensureLayout();
    TGuiItemStrip& buttons = bar->buttonStrip();
    // One key press scrolls 30 pixels. With less room than this, a single step could be cut off at
    // the end and the exact offset below would not hold.
    ASSERT_GT(buttons.maxScroll(), 60) << "the default buttons do not fit 800 pixels";
    // Sends one key with the pointer at x and returns whether the bar consumed it. The position
    // matters because it selects the strip that scrolls.
    auto key = [&](int keyCode, int x) {
        TGuiInputEvent k;
        k.kind = TGuiInputEvent::keyInput;
        k.keyNameIndex = keyNameIndexOfKeyCode(keyCode);
        k.x = x;
        k.y = 10;  // canvas pixels from the top: inside the bar
        bar->keyEvent(k);
        return k.handled;
    };
    EXPECT_TRUE(key(guiKeyRight, 790));
    EXPECT_EQ(buttons.scrollOffset(), 30);
    EXPECT_TRUE(key(guiKeyEnd, 790));
    EXPECT_EQ(buttons.scrollOffset(), buttons.maxScroll());
    EXPECT_TRUE(key(guiKeyHome, 790));
    EXPECT_EQ(buttons.scrollOffset(), 0);
    // At the start already: nothing moves and the key goes on.
    EXPECT_FALSE(key(guiKeyLeft, 790));
}

TEST_F(MenuBarInWindows, AButtonWhoseActionWentAwayKeepsItsNameAndTurnsDisabled) {
    auto macros = std::make_unique<acttest::KindGroup>(env.actionRegistry(), hkcMacros);
    // The action belongs to the group, so this reference dies with the reset further down.
    FakeAction& macro = acttest::add(*macros, "macro_spin", 100001);
    manager->updateMenuBarWindow();
    TMenuBarWin* bar = manager->menuBarWindow();
    // The slot gets the action but an empty name; the name expected in the saved file can come
    // from the action alone.
    manager->setMenuBarLists({}, {TMenuBarSlot{&macro, TString()}});
    bar->ensureLayout();
    ASSERT_EQ(bar->buttonStrip().count(), 1);
    EXPECT_TRUE(bar->buttonStrip().item(0)->isEnabled());

    macros.reset();  // the script that declared it was unloaded
    bar->ensureLayout();
    // The button stays in place and is not dropped, so the user's list survives until the script
    // is loaded again.
    ASSERT_EQ(bar->buttonStrip().count(), 1);
    EXPECT_FALSE(bar->buttonStrip().item(0)->isEnabled());
    TIniFile out;
    manager->configIO(out, false);
    // The name must have been taken over before the action disappeared, since the slot was created
    // without one.
    EXPECT_EQ(lines(out, "menuBarBtns"), std::vector<std::string>{"macro_spin"});
}

// The configuration dialog lists only the buttons whose command is there: accepting it drops a
// kept name that still finds none.
TEST_F(MenuBarInWindows, AcceptingTheConfigurationDropsButtonsNamingNoCommand) {
    std::vector<int> menus;
    std::vector<TMenuBarSlot> all;
    manager->allLists(menus, all);
    ASSERT_FALSE(all.empty());
    // One slot of each sort: a registered action, a separator, and a name without a command.
    manager->setMenuBarLists({1}, {all[0], TMenuBarSlot{}, TMenuBarSlot{nullptr, TString("m.lua:run")}});
    TMenuBarCfgEdit edit(*manager);
    TMenuBarCfgLists lists;
    edit.fillCfgLists(lists, false);
    // Filling the lists already leaves out the third slot. The separator stays, although it has no
    // action either.
    EXPECT_EQ(lists.items(TMenuBarCfgLists::barTools).size(), 2u);  // the action and the separator
    edit.applyCfgLists(lists);
    // Applying replaces the manager's list with the edited one, so the name that was left out is
    // lost here and would not be saved any more.
    ASSERT_EQ(manager->menuBarBtns().size(), 2u);
    EXPECT_EQ(manager->menuBarBtns()[0].action, all[0].action);
    EXPECT_TRUE(manager->menuBarBtns()[1].isSeparator());
}
