// Macros and their actions, and the macro and action classes of the scripts.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/TActionRegistry.h"
#include "app/TActionRow.h"
#include "app/THotKeyGroup.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "foundation/TIniFile.h"
#include "foundation/TNotifyKinds.h"
#include "ldraw/model/DocFixture.h"
#include "ldraw/model/TLDFile.h"
#include "render/THotKeyCode.h"
#include "script/ScriptFixture.h"
#include "script/TMacroManager.h"

using namespace zarvo_test;

namespace {

// Checks how Lua scripts create macros, and how a global script's macro gets an action that keeps
// its id and hot key. The fixture links one macro manager and one action registry to the scripts,
// and a notification client counts macros added and removed. The tests write a script, load it as
// an environment, then drive its macros from Lua through eval and from C++ through the manager,
// comparing both views. Actions are followed through rebinding, reloading and closing, where they
// are parked under their id text. The final test drives the script-side action class against a
// hand-made action group.
struct MacroKinds : TNotifyClient {
    MacroKinds() {
        subscribe(nkMacroAdded);
        subscribe(nkMacroRemoved);
    }
    void onNotify(TAppNotification* msg) override { kinds.push_back(msg->kind()); }
    int count(int kind) const { return int(std::count(kinds.begin(), kinds.end(), kind)); }
    std::vector<int> kinds;
};

struct MacroTest : ScriptFixture, ::testing::Test {
    MacroTest() {
        setMacroManager(&macros);
        setLuaActionRegistry(&registry);
    }
    // The environments go first, while the macro manager and the registry are still linked,
    // because removing a script also removes its macros. The destructor body runs before the
    // members are destroyed, so both links are null by the time their targets die.
    ~MacroTest() override {
        manager->clear();
        setLuaActionRegistry(nullptr);
        setMacroManager(nullptr);
    }
    // A global script of the scripts folder.
    TLuaEnv* global(const std::string& name, const std::string& text) {
        return manager->addEnv(write("scripts/base/global/" + name, text), nullptr);
    }
    // A macro is identified by its name together with its environment. A negative index means
    // there is no such macro and gives null, so callers check the pointer before they rely on it.
    TMacro* macro(const char* name, TLuaEnv* env) {
        const int i = macros.indexOf(TString(name), env);
        return i >= 0 ? macros.at(i) : nullptr;
    }

    TActionRegistry registry;
    // Declared after the registry because it takes the registry's address. Members are destroyed
    // in reverse order, so the macros go while the registry still exists.
    TMacroManager macros{&registry};
    MacroKinds kinds;
};

TEST_F(MacroTest, RunEventsAreUniquePerScriptAndFixedWhileTheMacroRuns) {
    // The function other wraps its calls in pcall and keeps the results in the globals R and S, so
    // an error inside a macro run does not end the run and can be read afterwards.
    TLuaEnv* env = global("g.lua",
                          "function run() end\n"
                          "function other() R = {pcall(function() zrv.macro('b'):setEvent('run', 'run') end)}\n"
                          "  S = {pcall(function() zrv.macro('a'):setEvent('run', 'free') end)} end\n"
                          "a = zrv.macro('a') a:setEvent('run') a:setHint('lift it')\n"
                          "b = zrv.macro('b') b:setEvent('run', 'other')\n");
    EXPECT_EQ(kinds.count(nkMacroAdded), 2);
    // The id is the script's path, a colon and the run function. Macro a gave no function name, so
    // the event's own name, run, is used.
    EXPECT_EQ(eval(env, "return a:getName(), a:getHint(), a:getID(), zrv.macro('a'):hasSameLink(a)"),
              "a lift it base\\global\\g.lua:run true");
    EXPECT_EQ(kinds.count(nkMacroAdded), 2) << "the second call creates nothing";
    EXPECT_EQ(eval(env, "zrv.macro('c'):setEvent('run', 'run')"),
              "error: test:1: run function must be unique among all macros in file.");
    // Binding a to the function it already has is no duplicate: only another macro holding the
    // same function is refused, as c was just above.
    EXPECT_EQ(eval(env, "a:setEvent('run', 'run') return a:getID()"), "base\\global\\g.lua:run");
    EXPECT_EQ(eval(env, "a:setEvent('stop', 'x')"), "error: test:1: Unknown event.");
    // An unlinked macro has an empty id, which is why the expected text starts with a space.
    // Linking tells by its result whether the name exists.
    EXPECT_EQ(eval(env, "return zrv.macro():getID(), zrv.macro():link('a'), zrv.macro():link('zz')"), " true false");
    EXPECT_EQ(eval(env, "return zrv.macro():setHint('x')"), "error: test:1: Active macro link needed.");
    // b's own run may not change b, but may change a.
    ASSERT_TRUE(macro("b", env)->run());
    // R holds the refused change to b and S the accepted change to a. The run is over by now, so
    // the current macro is unlinked.
    EXPECT_EQ(eval(env, "return R[1], R[2], S[1], zrv.macro.getCurrent():isLinked()"),
              "false [string \"g.lua\"]:2: Value can not be changed during macro run. true false");
}

TEST_F(MacroTest, GlobalMacrosGetActionsFromTheMacroIdsAndKeepThemAcrossAReload) {
    const std::string text = "function lift() print('lifted') end\nm = zrv.macro('Lift') m:setEvent('run', 'lift')\n"
                             "zrv.macro('Idle')\n";
    TLuaEnv* env = global("lift.lua", text);
    TMacro* lift = macro("Lift", env);
    ASSERT_NE(lift, nullptr);
    ASSERT_NE(lift->action(), nullptr);
    EXPECT_EQ(macro("Idle", env)->action(), nullptr) << "no run event, no action";
    TMacroAction* action = lift->action();
    EXPECT_EQ(action->getId(), aidFirstMacro);
    // Every other id range lies below the macros'.
    for (int base : {int(aidScript), int(aidSourceWinNav), int(aidAnimation), int(aidPathPoint)})
        EXPECT_LT(base + 1000, aidFirstMacro);
    EXPECT_EQ(registry.findActionById(aidFirstMacro), action);
    // The registry's text key uses the run function, lift, and not the macro's name, Lift.
    // Renaming the function in a script therefore changes the key that the action is found by.
    EXPECT_EQ(registry.findAction(TString("base\\global\\lift.lua:lift")), action);
    TString text1;
    action->getCategory(text1);
    EXPECT_EQ(text1.toUtf8(), "lift.lua/lift");
    EXPECT_FALSE(action->isAvailable());
    EXPECT_EQ(registry.globalChainGroup(gksMacros), &macros.list());
    action->setHotKey(textToHotKey(TString("CTRL+L")));
    EXPECT_TRUE(action->execute(1));
    EXPECT_EQ(console().back(), "lifted");
    // Reloading: the macros go (one kind 130 each) and come back with the same action.
    const int removedBefore = kinds.count(nkMacroRemoved);
    ASSERT_TRUE(env->reload());
    EXPECT_EQ(kinds.count(nkMacroRemoved) - removedBefore, 2);
    TMacro* again = macro("Lift", env);
    ASSERT_NE(again, nullptr);
    // Compares pointers: the reload has to hand back the very same action object, since the
    // registry and the hot key are tied to it.
    EXPECT_EQ(again->action(), action);
    EXPECT_EQ(action->getId(), aidFirstMacro);
    EXPECT_EQ(action->hotKey(), textToHotKey(TString("CTRL+L")));
    // Closing the state: parked until the script comes back.
    env->close();
    EXPECT_EQ(macros.count(), 0);
    EXPECT_EQ(macros.list().count(), 0);
    // One action is parked, not two, because Idle never had one.
    EXPECT_EQ(macros.list().parkedCount(), 1);
    // The hot key file written after the scripts closed (the end of the program) keeps its key.
    TIniFile ini;
    // With false the hot keys are written into the ini object; the parked action has to be
    // included although the live list is empty.
    macros.list().hotKeysIO(ini, false);
    TIniKeyGroup* keys = ini.getKeyGroup(TString("macroHotKeys"));
    ASSERT_NE(keys, nullptr);
    const int at = keys->store.indexOf(TString("base\\global\\lift.lua:lift"), true);
    ASSERT_GE(at, 0);
    // Both sides are converted to key codes, so the check does not depend on how the file spells
    // the key.
    EXPECT_EQ(textToHotKey(keys->store.valueAt(at)), textToHotKey(TString("CTRL+L")));
}

// Another run function: the same action, hot key and id, found under the new name; the macro
// hot key runs the new function.
TEST_F(MacroTest, RebindingAGlobalMacroKeepsItsActionAndHotKey) {
    TLuaEnv* env = global("hi.lua", "function hello() print('hello') end\nfunction hello2() print('hello2') end\n"
                                    "m = zrv.macro('Hello') m:setEvent('run', 'hello')\n");
    TMacro* hello = macro("Hello", env);
    ASSERT_NE(hello, nullptr);
    TMacroAction* action = hello->action();
    ASSERT_NE(action, nullptr);
    action->setHotKey(textToHotKey(TString("CTRL+J")));
    eval(env, "m:setEvent('run', 'hello2')");
    EXPECT_EQ(hello->action(), action);
    EXPECT_EQ(action->hotKey(), textToHotKey(TString("CTRL+J")));
    EXPECT_EQ(macros.list().count(), 1);
    EXPECT_EQ(macros.list().parkedCount(), 0);
    EXPECT_EQ(registry.findAction(TString("base\\global\\hi.lua:hello2")), action);
    EXPECT_EQ(registry.findAction(TString("base\\global\\hi.lua:hello")), nullptr);
    EXPECT_EQ(registry.findActionById(action->getId()), action);
    // The action runs whatever function the macro is bound to now, so the output is hello2
    // although the action was made for hello.
    EXPECT_TRUE(action->execute(1));
    EXPECT_EQ(console().back(), "hello2");
    // Unbound, it is parked under the name it had.
    eval(env, "m:setEvent('run', '')");
    EXPECT_EQ(hello->action(), nullptr);
    EXPECT_EQ(macros.list().count(), 0);
    EXPECT_EQ(macros.list().parkedCount(), 1);
}

// Rebound to a function whose old macro is parked: the parked action of that name goes, so the
// hot key file keeps the live macro's key.
TEST_F(MacroTest, RebindingOntoAParkedNameSavesTheLiveHotKey) {
    TLuaEnv* env = global("hi.lua", "function hello() end\nfunction hello2() end\n"
                                    "m = zrv.macro('Hello') m:setEvent('run', 'hello')\n"
                                    "o = zrv.macro('Other') o:setEvent('run', 'hello2')\n");
    TMacroAction* live = macro("Hello", env)->action();
    ASSERT_NE(live, nullptr);
    live->setHotKey(textToHotKey(TString("CTRL+J")));
    // The two macros get different keys, CTRL+J and CTRL+K, so the value found in the file at the
    // end shows whose key was saved.
    macro("Other", env)->action()->setHotKey(textToHotKey(TString("CTRL+K")));
    eval(env, "o:setEvent('run', '')");
    ASSERT_EQ(macros.list().parkedCount(), 1);
    // Both the parked action of Other and the live one of Hello would now answer to hi.lua:hello2.
    // Two entries with one name could not both keep their key in the file.
    eval(env, "m:setEvent('run', 'hello2')");
    EXPECT_EQ(macro("Hello", env)->action(), live);
    EXPECT_EQ(macros.list().parkedCount(), 0);
    TIniFile ini;
    macros.list().hotKeysIO(ini, false);
    TIniKeyGroup* keys = ini.getKeyGroup(TString("macroHotKeys"));
    ASSERT_NE(keys, nullptr);
    const int at = keys->store.indexOf(TString("base\\global\\hi.lua:hello2"), true);
    ASSERT_GE(at, 0);
    EXPECT_EQ(textToHotKey(keys->store.valueAt(at)), textToHotKey(TString("CTRL+J")));
}

TEST_F(MacroTest, AModelScriptsMacroHasNoAction) {
    DocFixture docs;
    TLDFile* file = docs.load("\\m\\a.ldr", "0 a\n");
    TEditManagerSession session(file->mainSubFile());
    TLuaEnv* env = manager->addEnv(write("scripts/base/m.lua", "function f() end zrv.macro('M'):setEvent('run', 'f')\n"),
                                   &session);
    TMacro* m = macro("M", env);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->action(), nullptr);
    EXPECT_EQ(macros.list().count(), 0);
    TStringList listed;
    // Without an action the macro is missing from the action list, but it can still be reached
    // through its environment, with the macro itself as the entry's object.
    macros.listMacrosOf(env, listed);
    ASSERT_EQ(listed.count(), 1);
    EXPECT_EQ(listed.objectAt(0), m);
    // The session is a local object and dies before the fixture's destructor runs, so the
    // environment that refers to it has to be removed here.
    manager->clear();
}

TEST_F(MacroTest, TheActionClassRunsEnabledActionsOnly) {
    THotKeyGroup group(registry);
    int runs = 0;
    bool enabled = false;
    TActionRow row;
    row.id = 99999;
    row.idText = TString("test_do");
    row.caption = TString("Do it");
    row.hint = TString("Does it.");
    row.hotKey = textToHotKey(TString("CTRL+D"));
    // Counts its calls, which lets the test tell a refused run from one that ran and returned
    // false.
    row.run = [&](int) { return ++runs > 0; };
    row.enabled = [&] { return enabled; };
    group.addRow(row);
    group.resetToDefaults();
    TLuaEnv* env = global("a.lua", "a = zrv.action('test_do')\n");
    // The hint comes back with the hot key appended in brackets. The run returns false because the
    // enabled callback still says no, and the counter stays at 0.
    EXPECT_EQ(eval(env, "return a:isLinked(), a:getName(), a:getCaption(), a:getHint(), a:isEnabled(), a:run()"),
              "true test_do Do it Does it. [ctrl+d] false false");
    EXPECT_EQ(runs, 0);
    enabled = true;
    EXPECT_EQ(eval(env, "return a:run(), zrv.action(a):hasSameLink(a)"), "true true");
    EXPECT_EQ(runs, 1);
    // An unknown id gives an unlinked object and no error; only using it, as in the run below,
    // raises one. The empty name leaves the trailing space.
    EXPECT_EQ(eval(env, "return zrv.action('nothing'):isLinked(), zrv.action():getName()"), "false ");
    EXPECT_EQ(eval(env, "return zrv.action('nothing'):run()"), "error: test:1: Active action link needed.");
    EXPECT_EQ(eval(env, "return zrv.action(1, 2)"), "error: test:1: Invalid number of parameters.");
    // The action leaves the registry: the object lets go of it.
    group.clear();
    EXPECT_EQ(eval(env, "return a:isLinked()"), "false");
}

}  // namespace
