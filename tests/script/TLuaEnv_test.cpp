/*
 * Exercises the script environment around the API: console output, the loading of main files and
 * modules, the libraries a script sees, error texts, and the limits on time, memory and lifetime.
 * load creates an environment and runs its main chunk; a failure there closes it, whereas a
 * failing function called later through runFunction leaves it open. Console text is shared state,
 * so tests call viewClosed to drop it before they check the next message. Limits are set on the
 * manager, or on TLuaEnv for memory, before the run they concern.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>

#include "foundation/TStopRequest.h"
#include "script/ScriptFixture.h"
#include "support/LogCapture.h"

using namespace zarvo_test;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

struct LuaEnvTest : ScriptFixture, ::testing::Test {};

TEST_F(LuaEnvTest, PrintJoinsItsArgumentsIntoOneEntryAndClearNeverOpensTheConsole) {
    // print puts no separator between its arguments, giving a1nil. A newline inside a text splits
    // it into lines but not into entries: two prints make three lines and two entries.
    TLuaEnv* env = load("p.lua", "clear()\nprint('a', 1, nil)\nprint('two\\nlines')\n");
    EXPECT_TRUE(env->isOpen());
    EXPECT_THAT(console(), ElementsAre("a1nil", "two", "lines"));
    EXPECT_EQ(scriptConsole().entryCount(), 2);
    scriptConsole().viewClosed();
    // With the console gone, clear has nothing to empty and must not create a new one.
    eval(env, "clear()");
    EXPECT_FALSE(hasScriptConsole());
}

TEST_F(LuaEnvTest, TheConsoleKeepsTheNewestTenThousandLines) {
    // Numbering starts at 0, so five lines too many push out 0 to 4 and leave 5 at the front.
    for (int i = 0; i < TScriptConsole::maxLines + 5; ++i)
        scriptConsole().addText(TString(long(i)));
    ASSERT_EQ(int(scriptConsole().lines().size()), TScriptConsole::maxLines);
    EXPECT_EQ(scriptConsole().lines().front().toUtf8(), "5");
}

// The bytes reach the compiler unchanged: a BOM, a "#" line and a precompiled chunk are refused.
TEST_F(LuaEnvTest, BomShebangAndPrecompiledMainFilesAreRefused) {
    // The binary chunk is dumped by this same Lua, so its header matches and the refusal cannot
    // come from a version mismatch.
    TLuaEnv* maker = load("maker.lua", "");
    const std::string binary = dir.file("s/binary.lua");
    ASSERT_EQ(eval(maker, "local f = io.open('" + binary + "', 'wb') f:write(string.dump(function() end)) f:close()"), "");
    struct Case {
        const char* name;
        std::string text;
        const char* error;
    } cases[] = {
        {"bom.lua", "\xEF\xBB\xBFprint('x')\n", "unexpected symbol"},
        {"shebang.lua", "#!/usr/bin/lua\nprint('x')\n", "unexpected symbol"},
    };
    for (const Case& c : cases) {
        scriptConsole().viewClosed();
        TLuaEnv* env = load(c.name, c.text);
        EXPECT_FALSE(env->isOpen()) << c.name;
        EXPECT_THAT(consoleText(), HasSubstr(c.error)) << c.name;
        EXPECT_THAT(consoleText(), HasSubstr("Script main run failed.")) << c.name;
    }
    scriptConsole().viewClosed();
    // The binary is already on disk, so it is added by its path instead of being written from a
    // text.
    TLuaEnv* env = manager->addEnv(internalPath(binary), nullptr);
    EXPECT_FALSE(env->isOpen());
    EXPECT_THAT(consoleText(), HasSubstr("attempt to load a binary chunk"));
}

TEST_F(LuaEnvTest, RequireSearchesTheScriptsFolderThenEachModulesFolderNeverTheWorkingFolder) {
    // near exists both beside the script and in the modules folder, which shows the order of the
    // search; shared exists in the modules folder alone, which shows that the search goes on.
    write("scripts/base/modules/shared.lua", "return 'modules'\n");
    write("scripts/base/modules/near.lua", "return 'modules'\n");
    ::mkdir(dir.file("s").c_str(), 0755);
    write("s/near.lua", "return 'own folder'\n");
    ::mkdir(dir.file("cwd").c_str(), 0755);
    write("cwd/local.lua", "return 'working folder'\n");
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    // The working folder now holds local.lua, which a search path containing "./?.lua" would find.
    ASSERT_EQ(chdir(dir.file("cwd").c_str()), 0);
    TLuaEnv* env = load("r.lua", "");
    EXPECT_EQ(eval(env, "return require('near'), require('shared')"), "own folder modules");
    EXPECT_THAT(eval(env, "return require('local')"), HasSubstr("module 'local' not found"));
    // The working folder belongs to the whole process, so it is put back for the tests that
    // follow.
    EXPECT_EQ(chdir(old), 0);
}

TEST_F(LuaEnvTest, TheStateOpensTheListedLibrariesOnly) {
    TLuaEnv* env = load("libs.lua", "");
    const std::string file = dir.file("s/out.txt");
    // The global table is also reachable under the name base. Libraries that are not opened are
    // plain nil, so a script can test for them without an error.
    EXPECT_EQ(eval(env, "return base == _G, os, coroutine, debug, utf8, type(bit32), type(package)"),
              "true nil nil nil nil table table");
    EXPECT_EQ(eval(env, "local f = io.open('" + file + "', 'w') f:write('x') f:close() return 'ok'"), "ok");
    EXPECT_EQ(eval(env, "return math.type(zrv.getApiVersion()), zrv.getLuaVersion(), zrv.getVersion()"),
              "integer 5.3.5 Zarvo 1.6d (Linux)");
    EXPECT_EQ(eval(env, "return zrv.setClipboardText(1, 2)"), "error: test:1: Invalid number of parameters.");
}

TEST_F(LuaEnvTest, ErrorsNameTheChunkAndLineInConsoleAndLog) {
    LogCapture log;
    TLuaEnv* bad = load("bad.lua", "local a = 1\nlocal b = 2\nlocal c = nil + 1\n");
    EXPECT_FALSE(bad->isOpen());
    EXPECT_THAT(console().at(0), HasSubstr("[string \"bad.lua\"]:3: attempt to perform arithmetic"));
    EXPECT_TRUE(log.contains("Runtime error in lua script, error: \"[string \"bad.lua\"]:3:"));
    scriptConsole().viewClosed();
    TLuaEnv* syntax = load("syntax.lua", "x = 1\nif then\n");
    EXPECT_FALSE(syntax->isOpen());
    EXPECT_THAT(console().at(0), HasSubstr("[string \"syntax.lua\"]:2:"));
    scriptConsole().viewClosed();
    // A function's error leaves the state open.
    TLuaEnv* env = load("fn.lua", "function f()\n  error('boom')\nend\n");
    EXPECT_FALSE(env->runFunction(TString("f")));
    EXPECT_FALSE(env->runFunction(TString("missing")));
    EXPECT_TRUE(env->isOpen());
    EXPECT_THAT(console().at(0), HasSubstr("[string \"fn.lua\"]:2: boom"));
    EXPECT_THAT(console().at(1), HasSubstr("attempt to call a nil value"));
}

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

TEST_F(LuaEnvTest, ARunawayRunStopsAfterTheLimitAlsoInsidePcall) {
    // shielded catches the error that stops spin and calls it again without end. The stop
    // therefore has to be raised repeatedly until the run is over; raised just once, it would be
    // swallowed by pcall. The bound of 2000 ms is wide so that a slow machine does not fail the
    // test.
    manager->setMaxExecTime(50);
    TLuaEnv* env = load("spin.lua",
                        "function spin() while true do end end\n"
                        "function shielded() while true do pcall(spin) end end\n");
    for (const char* fn : {"spin", "shielded"}) {
        scriptConsole().viewClosed();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(env->runFunction(TString(fn))) << fn;
        EXPECT_LT(msSince(start), 2000.0) << fn;
        EXPECT_THAT(consoleText(), HasSubstr("execution exceeded the maximum duration of 50ms.")) << fn;
        EXPECT_THAT(consoleText(), HasSubstr(std::string("\"") + fn + "\" execution")) << fn;
    }
    EXPECT_TRUE(env->isOpen());
    // A main chunk's run is named by its path, as the user sees paths.
    scriptConsole().viewClosed();
    load("spin main.lua", "while true do end\n");
    EXPECT_THAT(consoleText(), HasSubstr("\"" + dir.path() + "/s/spin main.lua\" execution exceeded"));
    EXPECT_EQ(consoleText().find('\\'), std::string::npos);
}

// A pattern that backtracks inside one library call still meets the run's limit, in each of the
// four pattern functions, and a program ending stops even a script without a limit.
TEST_F(LuaEnvTest, LongPatternCallsStopAtTheLimitAndAnEndingProgramStopsAnyScript) {
    // Four lazy items over 5000 letters without a 'b' can be split in more than 10^13 ways, all
    // inside one library call. Lua's count hook fires between VM instructions and so cannot
    // interrupt that call; the pattern functions must watch the limit themselves.
    manager->setMaxExecTime(300);
    TLuaEnv* env = load("pat.lua",
                        "local s = string.rep('a', 5000)\n"
                        "function find() return string.find(s, '.-.-.-.-b') end\n"
                        "function match() return s:match('.-.-.-.-b') end\n"
                        "function gmatch() for x in s:gmatch('.-.-.-.-b') do end end\n"
                        "function gsub() return s:gsub('.-.-.-.-b', 'x') end\n"
                        "function spin() while true do end end\n");
    for (const char* fn : {"find", "match", "gmatch", "gsub"}) {
        scriptConsole().viewClosed();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(env->runFunction(TString(fn))) << fn;
        EXPECT_LT(msSince(start), 300.0 + 1000.0) << fn;
        EXPECT_THAT(consoleText(), HasSubstr("execution exceeded the maximum duration of 300ms.")) << fn;
    }
    // Without a time limit, the stop request is the one thing left that can end spin and find.
    manager->setMaxExecTime(0);
    zstop::request();
    scriptConsole().viewClosed();
    EXPECT_FALSE(env->runFunction(TString("spin")));
    EXPECT_FALSE(env->runFunction(TString("find")));
    // The request holds for the whole program and would stop the scripts of later tests too.
    zstop::clearForTests();
    EXPECT_THAT(consoleText(), HasSubstr("The program is ending, the script was stopped."));
}

TEST_F(LuaEnvTest, NoLimitAtZero) {
    manager->setMaxExecTime(0);
    EXPECT_EQ(manager->getMaxExecTime(), 0);
    // Long enough to pass a 5 ms limit on any machine.
    TLuaEnv* env = load("long.lua", "function long() local s = 0 for i = 1, 3000000 do s = s + i end end\n");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(env->runFunction(TString("long")));
    EXPECT_GT(msSince(start), 5.0);
}

// A run started from inside another (a macro run by a script) leaves the outer limit in force.
TEST_F(LuaEnvTest, ANestedRunLeavesTheOuterLimitInForce) {
    // outer calls nested, which starts inner as a run of its own, and then loops for ever. If the
    // end of inner cleared the deadline or the running state, outer would never stop.
    manager->setMaxExecTime(50);
    TLuaEnv* env = load("nest.lua", "function inner() end\nfunction outer() nested() while true do end end\n");
    // The environment travels as a light userdata upvalue, because a lambda used as a C function
    // cannot capture it.
    lua_pushlightuserdata(env->L(), env);
    lua_pushcclosure(
        env->L(),
        [](lua_State* L) {
            auto* e = static_cast<TLuaEnv*>(lua_touserdata(L, lua_upvalueindex(1)));
            e->runFunction(TString("inner"));
            return 0;
        },
        1);
    lua_setglobal(env->L(), "nested");
    EXPECT_FALSE(env->runFunction(TString("outer")));
    EXPECT_THAT(consoleText(), HasSubstr("\"outer\" execution exceeded the maximum duration of 50ms."));
    // Leaving the outermost run, even by an error, must clear the running environment.
    EXPECT_EQ(manager->runningEnv(), nullptr);
}

// Lua runs no hook inside a finaliser, so one could never be stopped: scripts get none.
TEST_F(LuaEnvTest, ScriptTablesGetNoFinalisers) {
    // The refusal comes from setmetatable while the main chunk runs, so the environment is closed;
    // a metatable without __gc works as usual.
    TLuaEnv* env = load("gc.lua", "keep = setmetatable({}, {__gc = function() while true do end end})\n");
    EXPECT_FALSE(env->isOpen());
    EXPECT_THAT(consoleText(), HasSubstr("Finalizers (__gc) are not available to scripts."));
    TLuaEnv* plain = load("mt.lua", "");
    EXPECT_EQ(eval(plain, "local t = setmetatable({}, {__index = {a = 1}}) return t.a"), "1");
}

TEST_F(LuaEnvTest, ATableGrownWithoutEndStopsAtTheMemoryCap) {
    // With the time limit off, the cap of 24 MiB is what ends the loop. The failed run must also
    // give memory back: small runs afterwards, and the use is within the cap again.
    manager->setMaxExecTime(0);
    TLuaEnv::setMemoryCap(size_t(24) << 20);
    TLuaEnv* env = load("grow.lua", "function grow() local t = {} local i = 0 while true do i = i + 1 t[i] = {i} end end\n"
                                    "function small() return 1 end\n");
    EXPECT_FALSE(env->runFunction(TString("grow")));
    EXPECT_THAT(consoleText(), HasSubstr("not enough memory"));
    EXPECT_THAT(consoleText(), HasSubstr("grow.lua"));
    EXPECT_TRUE(env->runFunction(TString("small")));
    EXPECT_LE(env->memoryUsed(), size_t(24) << 20);
}

// Closing during a run waits until the outermost run returned.
TEST_F(LuaEnvTest, AnEnvironmentRemovedDuringItsRunGoesWhenTheRunReturns) {
    TLuaEnv* env = load("d.lua", "function ask() zrv.dialog.runConfirm('x') print('after') end\n");
    // Called while the dialog is open, hence in the middle of ask. Destroying the Lua state here
    // would pull it from under the running function.
    ui.during = [&] {
        manager->removeEnv(manager->indexOf(env->path()));
        EXPECT_EQ(recorder->count(116), 0);  // still open
    };
    // Once this returns the environment is gone, so env must not be used again; the checks below
    // go through the console, recorder and manager.
    env->runFunction(TString("ask"));
    EXPECT_THAT(console(), ElementsAre("after"));
    EXPECT_EQ(recorder->count(115), 1);
    EXPECT_EQ(recorder->count(116), 1);
    EXPECT_EQ(manager->envCount(), 0);
}

}  // namespace
