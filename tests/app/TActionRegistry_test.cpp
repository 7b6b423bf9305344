// Hot-key groups and the action registry: announcing and finding actions, ".hkc" files and the
// dispatch of a key through groups and the global chain.
#include "app/TActionRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AppEnvFixture.h"
#include "FakeAction.h"
#include "app/THotKeyGroup.h"
#include "foundation/TIniFile.h"
#include "render/THotKeyCode.h"
#include "render/TGuiInputEvent.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

using acttest::add;
using acttest::FakeAction;
using acttest::KindGroup;
using zarvo_test::LogCapture;
using apptest::internal;
using zarvo_test::TempDir;

namespace {

constexpr int ctrlA = 1;
constexpr int ctrlS = 18 * 8 + 1;
constexpr int f01 = 57 * 8;

// A key record holding CTRL+letter.
TGuiInputEvent ctrlKey(char letter) {
    TGuiInputEvent k;
    k.kind = TGuiInputEvent::keyInput;
    k.keyChar = letter;
    k.keyCharUpper = letter >= 'a' && letter <= 'z' ? char(letter - 'a' + 'A') : letter;
    k.ctrl = true;
    return k;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Groups and the registry

TEST(THotKeyGroup, ContextKeysAndCaptions) {
    EXPECT_STREQ(hotKeyContextKeys[hkcGlobal], "globalHotKeys");
    EXPECT_STREQ(hotKeyContextKeys[hkcEditPinCenter], "editWinPinCenModeHotKeys");
    EXPECT_STREQ(hotKeyContextKeys[hkcMacros], "macroHotKeys");
    EXPECT_STREQ(hotKeyContextCaptions[hkcColorBinWin], "color bin window");
    EXPECT_STREQ(hotKeyContextCaptions[hkcEditPinCenter], "editing selection center pin");
    EXPECT_STREQ(hotKeyContextKeys[hkcNone], "");
    for (int kind = 0; kind < hkcNone; ++kind) {
        EXPECT_TRUE(*hotKeyContextKeys[kind] && *hotKeyContextCaptions[kind]) << kind;
        for (int other = 0; other < kind; ++other)
            EXPECT_STRNE(hotKeyContextKeys[kind], hotKeyContextKeys[other]);
    }
}

TEST(THotKeyGroup, RegisteredGroupsAnnounceOwnAndFind) {
    TActionRegistry reg;
    THotKeyGroup first(reg);
    KindGroup second(reg, hkcEditSession);
    EXPECT_EQ(first.getKind(), hkcGlobal);
    ASSERT_EQ(reg.groups().size(), 2u);
    add(first, "zeta", 10);
    FakeAction& shared1 = add(first, "one", 42);
    FakeAction& shared2 = add(second, "two", 42);  // the same id in a later group
    EXPECT_EQ(reg.actionCount(), 3);
    EXPECT_EQ(reg.findAction(TString("one")), &shared1);
    EXPECT_EQ(reg.findAction(TString("ONE")), nullptr);  // id texts are exact
    EXPECT_EQ(reg.findAction(TString("nope")), nullptr);
    EXPECT_EQ(reg.findActionById(42), &shared1);  // registration order
    EXPECT_EQ(reg.findActionById(7), nullptr);

    // removeAt deletes and unannounces; an index outside the list is ignored.
    bool deleted = false;
    shared1.onDestroy = [&](FakeAction&) { deleted = true; };
    first.removeAt(5);
    first.removeAt(-1);
    first.removeAt(1);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(reg.findAction(TString("one")), nullptr);
    EXPECT_EQ(reg.findActionById(42), &shared2);
    first.addAction(nullptr);  // not taken
    EXPECT_EQ(first.count(), 1);
}

TEST(THotKeyGroup, UnregisteredListsOwnNothing) {
    TActionRegistry reg;
    THotKeyGroup owner(reg);
    FakeAction& a = add(owner, "a", 1);
    FakeAction& b = add(owner, "b", 2);
    int deaths = 0;
    a.onDestroy = b.onDestroy = [&](FakeAction&) { ++deaths; };
    {
        THotKeyGroup list;
        EXPECT_EQ(list.getKind(), hkcNone);
        TString key("x");
        list.getContextKey(key);
        EXPECT_TRUE(key.isEmpty());
        list.addAction(&a);
        list.addAction(nullptr);  // null entries are allowed in a list
        list.addAction(&b);
        EXPECT_EQ(list.count(), 3);
        list.removeAt(0);
        EXPECT_EQ(deaths, 0);
        TIniFile ini;
        list.hotKeysIO(ini, false);  // no context: nothing written
        EXPECT_EQ(ini.groupCount(), 0);
        list.clear();
        EXPECT_EQ(list.count(), 0);
    }
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(reg.actionCount(), 2);

    // A registered group announces what it takes from a list, and refuses another owner's actions.
    THotKeyGroup list;
    auto* c = new FakeAction("c", 3);
    list.addAction(c);
    THotKeyGroup taker(reg);
    taker.addActions(list);
    EXPECT_EQ(reg.findAction(TString("c")), c);
    LogCapture log;
    taker.addActions(owner);
    EXPECT_EQ(taker.count(), 1);
    EXPECT_TRUE(log.hasError("A hot key group cannot take over the actions of another registered group."));
}

TEST(THotKeyGroup, AGroupLeavesTheRegistryBeforeItsActionsDie) {
    TActionRegistry reg;
    THotKeyGroup stays(reg);
    add(stays, "kept", 5);
    auto gone = std::make_unique<THotKeyGroup>(reg);
    std::vector<std::string> seenWhileDying;
    for (int i = 0; i < 3; ++i) {
        FakeAction& a = add(*gone, "a" + std::to_string(i), 5);  // the same id as the kept one
        a.onDestroy = [&](FakeAction& self) {
            // Asked from inside the destructor, the registry never hands out a dying action.
            TAction* byId = reg.findActionById(5);
            TAction* byName = reg.findAction(self.name());
            seenWhileDying.push_back(byId ? byId->name().toUtf8() : "none");
            EXPECT_EQ(byName, nullptr);
            EXPECT_EQ(reg.groups().size(), 1u);
        };
    }
    reg.setGlobalChainGroup(gksScript, gone.get());
    EXPECT_EQ(reg.findActionById(5)->name(), TString("kept"));
    gone.reset();
    EXPECT_EQ(seenWhileDying, (std::vector<std::string>{"kept", "kept", "kept"}));
    EXPECT_EQ(reg.globalChainGroup(gksScript), nullptr);
    TGuiInputEvent k = ctrlKey('A');
    EXPECT_FALSE(reg.dispatchGlobalKey(k));
    EXPECT_EQ(reg.actionCount(), 1);
}

TEST(THotKeyGroup, GroupsOutliveARegistryThatWentFirst) {
    int deaths = 0;
    std::unique_ptr<THotKeyGroup> group;
    {
        TActionRegistry reg;
        group = std::make_unique<THotKeyGroup>(reg);
        add(*group, "a", 1).onDestroy = [&](FakeAction&) { ++deaths; };
    }
    group->removeAt(0);
    EXPECT_EQ(deaths, 1);
}

TEST(TActionRegistry, CollectsTheActionsOfOneKindByCategoryThenPlace) {
    TActionRegistry reg;
    THotKeyGroup g1(reg);
    KindGroup other(reg, hkcEditWin);
    THotKeyGroup g2(reg);
    add(g1, "m1", 1).category = "Misc";
    add(g1, "c1", 2).category = "Config";
    add(other, "x", 3).category = "Config";
    add(g2, "c2", 4).category = "Config";
    add(g1, "m2", 5).category = "Misc";
    add(g1, "c3", 6).category = "Config";
    THotKeyGroup out;
    out.addAction(nullptr);
    reg.collectActionsOfKind(hkcGlobal, out);
    std::vector<std::string> names;
    for (int i = 0; i < out.count(); ++i)
        names.push_back(out.at(i)->name().toUtf8());
    EXPECT_EQ(names, (std::vector<std::string>{"c1", "c3", "c2", "m1", "m2"}));

    LogCapture log;
    reg.collectActionsOfKind(hkcGlobal, g2);  // would own them twice
    EXPECT_EQ(g2.count(), 1);
    EXPECT_TRUE(log.hasError("Actions are collected only into an unregistered list."));
}

TEST(TActionRegistry, MacroIdsStartAbove100000) {
    TActionRegistry reg;
    EXPECT_EQ(reg.takeMacroId(), 100001);
    EXPECT_EQ(reg.takeMacroId(), 100002);
    // Above every owner's range (the highest base takes at most a thousand kinds).
    EXPECT_GT(int(aidFirstMacro), aidScript + 999);
}

// ---------------------------------------------------------------------------------------------
// Hot-key files

namespace {

// Two global groups sharing "globalHotKeys", an edit-session group, an unregistered list.
struct HotKeyFixture {
    HotKeyFixture() {
        zeta = &add(global, "zeta", 1);
        alpha = &add(global, "Alpha", 2, f01);
        beta = &add(global, "beta", 3);
        saveAs = &add(global, "file_saveAs", 4, ctrlS);
        open = &add(global, "file_open", 5, 14 * 8 + 1);
        gamma = &add(moreGlobal, "gamma", 6, ctrlA);
        session = &add(edit, "ses_undo", 7, 20 * 8 + 1);
        loose = new FakeAction("loose", 8);
        list.addAction(loose);
    }
    ~HotKeyFixture() { delete loose; }
    void setAll(int code) {
        for (FakeAction* a : {zeta, alpha, beta, saveAs, open, gamma, session, loose})
            a->setHotKey(code);
    }
    std::string keys() const {
        std::string s;
        for (FakeAction* a : {zeta, alpha, beta, saveAs, open, gamma, session})
            s += a->name().toUtf8() + "=" + hotKeyToText(a->hotKey(), false, false).toUtf8() + ";";
        return s;
    }

    TActionRegistry reg;
    THotKeyGroup global{reg};
    KindGroup edit{reg, hkcEditSession};
    THotKeyGroup moreGlobal{reg};
    THotKeyGroup list;
    FakeAction *zeta, *alpha, *beta, *saveAs, *open, *gamma, *session, *loose;
};

const char* const kDefaults =
    "zeta=;Alpha=F01;beta=;file_saveAs=CTRL+S;file_open=CTRL+O;gamma=CTRL+A;ses_undo=CTRL+U;";

}  // namespace

TEST(TActionRegistry, HotKeyFileLoadsAndSavesInGroupAndKeyOrder) {
    TempDir dir;
    LogCapture log;
    ASSERT_TRUE(zarvo_test::writeBytes(dir.file("in.hkc"),
                                       "[globalHotKeys]\r\n"
                                       "FILE_SAVEAS=ctrl+shift+s\r\n"
                                       "file_open=\r\n"
                                       "unknown_id=CTRL+Q\r\n"
                                       "zeta=garbage\r\n"
                                       "Gamma=alt+g\r\n"
                                       "[someoneElsesHotKeys]\r\n"
                                       "loose=CTRL+L\r\n"));
    HotKeyFixture f;
    f.setAll(50 * 8);  // something else, to see every action loaded
    ASSERT_TRUE(f.reg.hotKeyFileIO(internal(dir.file("in.hkc")), true));
    // A missing group (edit session) and missing lines give defaults; the list is not read.
    EXPECT_EQ(f.keys(), "zeta=;Alpha=F01;beta=;file_saveAs=CTRL+SHIFT+S;file_open=;gamma=ALT+G;"
                        "ses_undo=CTRL+U;");
    EXPECT_EQ(f.loose->hotKey(), 50 * 8);
    EXPECT_NE(log.dump().find("Loading hot key file \"" + dir.file("in.hkc") + "\"."), std::string::npos) << log.dump();

    ASSERT_TRUE(f.reg.hotKeyFileIO(internal(dir.file("out.hkc")), false));
    // Groups in the order of the first context of each key; lines sorted by id text across the
    // contexts sharing a key; unknown ids gone; no hot key written as an empty value.
    EXPECT_EQ(zarvo_test::readBytes(dir.file("out.hkc")),
              "[globalHotKeys]\r\n"
              "Alpha=F01\r\n"
              "beta=\r\n"
              "file_open=\r\n"
              "file_saveAs=CTRL+SHIFT+S\r\n"
              "gamma=ALT+G\r\n"
              "zeta=\r\n"
              "\r\n"
              "\r\n"
              "[editSesHotKeys]\r\n"
              "ses_undo=CTRL+U\r\n");
    EXPECT_NE(log.dump().find("Saving hot key file \"" + dir.file("out.hkc") + "\"."), std::string::npos) << log.dump();
}

TEST(TActionRegistry, MainHotKeyFileFallsBackToDefaults) {
    TempDir dir;
    LogCapture log;
    const TString path = internal(dir.file("main.hkc"));
    {
        // Missing: defaults, written at once, and no error logged.
        HotKeyFixture f;
        f.setAll(0);
        EXPECT_TRUE(f.reg.loadHotKeys(path));
        EXPECT_EQ(log.count(logLevelError), 0) << log.dump();
        EXPECT_EQ(f.keys(), kDefaults);
        const std::string written = zarvo_test::readBytes(dir.file("main.hkc"));
        EXPECT_NE(written.find("Alpha=F01\r\n"), std::string::npos);
        EXPECT_NE(written.find("file_saveAs=CTRL+S\r\n"), std::string::npos);
        // Shutdown writes the file again, always: over a changed one and after it went missing.
        ASSERT_TRUE(zarvo_test::writeBytes(dir.file("main.hkc"), "[globalHotKeys]\r\nzeta=F02\r\n"));
        EXPECT_TRUE(f.reg.saveHotKeys(path));
        EXPECT_EQ(zarvo_test::readBytes(dir.file("main.hkc")), written);
        ASSERT_EQ(std::remove(dir.file("main.hkc").c_str()), 0);
        EXPECT_TRUE(f.reg.saveHotKeys(path));
        EXPECT_EQ(zarvo_test::readBytes(dir.file("main.hkc")), written);
    }
    {
        // An end before any load leaves the user's file alone.
        HotKeyFixture f;
        ASSERT_TRUE(zarvo_test::writeBytes(dir.file("main.hkc"), "[globalHotKeys]\r\nzeta=F02\r\n"));
        EXPECT_TRUE(f.reg.saveHotKeys(path));
        EXPECT_EQ(zarvo_test::readBytes(dir.file("main.hkc")), "[globalHotKeys]\r\nzeta=F02\r\n");
    }
    {
        // Readable: its keys.
        HotKeyFixture f;
        ASSERT_TRUE(zarvo_test::writeBytes(dir.file("main.hkc"), "[globalHotKeys]\r\nzeta=F02\r\n"));
        EXPECT_TRUE(f.reg.loadHotKeys(path));
        EXPECT_EQ(f.zeta->hotKey(), 58 * 8);
        // Written back at the end with every action, in group and key order.
        EXPECT_TRUE(f.reg.saveHotKeys(path));
        const std::string saved = zarvo_test::readBytes(dir.file("main.hkc"));
        EXPECT_NE(saved.find("Alpha=F01\r\nbeta=\r\n"), std::string::npos) << saved;
        EXPECT_NE(saved.find("zeta=F02\r\n"), std::string::npos) << saved;
    }
    {
        // Present but unreadable (here a folder): defaults, and neither load nor shutdown
        // overwrites it.
        TempDir other;
        const TString blocked = internal(other.file("main.hkc"));
        ASSERT_TRUE(TString(blocked).makeFolders(true));
        HotKeyFixture f;
        f.setAll(0);
        log.clear();
        EXPECT_FALSE(f.reg.loadHotKeys(blocked));
        EXPECT_EQ(f.alpha->hotKey(), f01);
        EXPECT_EQ(f.zeta->hotKey(), noHotKey);
        EXPECT_TRUE(log.hasError("Could not open or read from file."));
        EXPECT_TRUE(f.reg.saveHotKeys(blocked));
        EXPECT_TRUE(blocked.exists());
        // A forced write there fails with its message and loses nothing.
        EXPECT_FALSE(f.reg.hotKeyFileIO(blocked, false));
        EXPECT_TRUE(log.hasError("Could not open or write to file."));
    }
}

// ---------------------------------------------------------------------------------------------
// Key dispatch

TEST(THotKeyGroup, AKeyRunsTheFirstEnabledActionThatAccepts) {
    struct Case {
        const char* what;
        bool firstEnabled, firstAccepts, secondAccepts;
        std::vector<std::string> runs;
        bool handled;
    };
    const Case cases[] = {
        {"the first one wins", true, true, true, {"first"}, true},
        {"a refusing action passes the key on", true, false, true, {"first", "second"}, true},
        {"a disabled one is skipped", false, true, true, {"second"}, true},
        {"nobody accepts", true, false, false, {"first", "second"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TActionRegistry reg;
        THotKeyGroup g(reg);
        std::vector<std::string> runs;
        FakeAction& other = add(g, "other", 1);
        other.setHotKey(ctrlS);
        for (const char* name : {"first", "second"}) {
            FakeAction& a = add(g, name, 2);
            a.setHotKey(ctrlA);
            a.runs = &runs;
        }
        other.runs = &runs;
        auto& first = static_cast<FakeAction&>(*g.at(1));
        first.enabled = c.firstEnabled;
        first.accepts = c.firstAccepts;
        static_cast<FakeAction&>(*g.at(2)).accepts = c.secondAccepts;
        TGuiInputEvent k = ctrlKey('a');
        g.handleKey(k);
        EXPECT_EQ(runs, c.runs);
        EXPECT_EQ(k.handled, c.handled);
        for (int i : {1, 2}) {
            const auto& a = static_cast<const FakeAction&>(*g.at(i));
            const bool ran = std::find(runs.begin(), runs.end(), a.name().toUtf8()) != runs.end();
            EXPECT_EQ(a.steps, ran ? std::vector<int>{1} : std::vector<int>{});  // a plain run is step 1
        }
    }
}

// One key press through a chain of contexts (the window under the mouse asks some, the global
// chain asks them again): an action runs at most once, while other actions with the key in later
// contexts still get it when an earlier one refused.
TEST(THotKeyGroup, OneKeyPressRunsAnActionAtMostOnce) {
    struct Case {
        const char* what;
        const char* chain;  // groups asked in order: 'a' and 'b' registered, 'l' a list holding a's action
        bool aAccepts, bAccepts;
        std::vector<std::string> runs;
        bool handled;
    };
    const Case cases[] = {
        {"a context asked again does not rerun its refusing action", "aba", false, false, {"a", "b"}, false},
        {"an action listed in two contexts runs once", "la", false, false, {"a"}, false},
        {"a later context's own action still takes the key", "ab", false, true, {"a", "b"}, true},
        {"a context asked again after a refusal passes on to the next", "aab", false, true, {"a", "b"}, true},
        {"an accepted key ends the chain", "ab", true, true, {"a"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TActionRegistry reg;
        THotKeyGroup ga(reg), gb(reg), list;
        std::vector<std::string> runs;
        FakeAction& a = add(ga, "a", 1);
        FakeAction& b = add(gb, "b", 2);
        list.addActions(ga);
        for (FakeAction* x : {&a, &b}) {
            x->setHotKey(ctrlA);
            x->runs = &runs;
        }
        a.accepts = c.aAccepts;
        b.accepts = c.bAccepts;
        const std::map<char, THotKeyGroup*> groups = {{'a', &ga}, {'b', &gb}, {'l', &list}};
        TGuiInputEvent k = ctrlKey('a');
        for (const char* g = c.chain; *g; ++g)
            groups.at(*g)->handleKey(k);
        EXPECT_EQ(runs, c.runs);
        EXPECT_EQ(k.handled, c.handled);
        // The next press is a new key: the action runs again.
        runs.clear();
        TGuiInputEvent next = ctrlKey('a');
        ga.handleKey(next);
        EXPECT_EQ(runs, std::vector<std::string>{"a"});
    }
}

TEST(THotKeyGroup, HandledKeysAndKeysWithoutCodeRunNothing) {
    TActionRegistry reg;
    THotKeyGroup g(reg);
    std::vector<std::string> runs;
    FakeAction& a = add(g, "a", 1);
    a.runs = &runs;
    a.setHotKey(ctrlA);
    TGuiInputEvent handled = ctrlKey('A');
    handled.handled = true;
    g.handleKey(handled);
    TGuiInputEvent noCode = ctrlKey('~');
    a.setHotKey(noHotKey);  // an action without a hot key never matches a key without one
    g.handleKey(noCode);
    EXPECT_TRUE(runs.empty());
    EXPECT_FALSE(noCode.handled);
}

TEST(TActionRegistry, TheGlobalChainAsksInItsFixedOrder) {
    // Made in another order than the chain's, every group refusing the key.
    const std::vector<std::pair<TGlobalKeySlot, std::string>> slots = {
        {gksMacros, "macros"},     {gksEnvironment, "environment"}, {gksScript, "script"},
        {gksMenuOpen, "menuOpen"}, {gksMenuBar, "menuBar"},         {gksLDrawManager, "ldraw"},
        {gksColorBin, "colorBin"}, {gksPartBin, "partBin"},         {gksEditManager, "edit"},
    };
    TActionRegistry reg;
    std::vector<std::unique_ptr<THotKeyGroup>> groups;
    std::vector<std::string> runs;
    std::map<std::string, FakeAction*> actions;
    for (const auto& [slot, name] : slots) {
        groups.push_back(std::make_unique<THotKeyGroup>(reg));
        FakeAction& a = add(*groups.back(), name, int(slot));
        a.setHotKey(ctrlA);
        a.accepts = false;
        a.runs = &runs;
        actions[name] = &a;
        reg.setGlobalChainGroup(slot, groups.back().get());
    }
    TGuiInputEvent k = ctrlKey('A');
    EXPECT_FALSE(reg.dispatchGlobalKey(k));
    EXPECT_EQ(runs, (std::vector<std::string>{"edit", "partBin", "colorBin", "ldraw", "menuBar", "menuOpen", "script",
                                              "environment", "macros"}));

    // The first group that takes it ends the chain; a disabled action before it does not block.
    actions["partBin"]->enabled = false;
    actions["menuBar"]->accepts = true;
    runs.clear();
    k = ctrlKey('A');
    EXPECT_TRUE(reg.dispatchGlobalKey(k));
    EXPECT_EQ(runs, (std::vector<std::string>{"edit", "colorBin", "ldraw", "menuBar"}));

    // A handled key reaches nobody; a list that is no group of the registry is not taken.
    runs.clear();
    EXPECT_TRUE(reg.dispatchGlobalKey(k));
    EXPECT_TRUE(runs.empty());
    THotKeyGroup list;
    reg.setGlobalChainGroup(gksMacros, &list);
    EXPECT_EQ(reg.globalChainGroup(gksMacros), groups[0].get());
}
