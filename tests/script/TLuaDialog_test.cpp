/*
 * Drives zrv.dialog from Lua while the fixture's ui object plays the user: it answers from preset
 * fields such as chosen, yes and inputAnswer, and records each question as one text in ui.asked.
 * The tests cover the stored fields, the run functions with their arguments, and the time a dialog
 * takes. A hook, ui.during, runs while a dialog is open.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "script/ScriptFixture.h"

using namespace zarvo_test;
using ::testing::ElementsAre;

namespace {

struct LuaDialogTest : ScriptFixture, ::testing::Test {
    void SetUp() override { env = load("d.lua", "D = zrv.dialog\n"); }
    std::string operator()(const std::string& code) { return eval(env, code); }
    TLuaEnv* env = nullptr;
};

TEST_F(LuaDialogTest, FieldsArgumentCountsAndTheSwappedValueNames) {
    // The names are swapped: getValue stores its argument, or empties the value without one, and
    // setValue returns it. setChoices appends and skips the number 5, so 2 + 2 entries make 4.
    // D(d) copies caption and message, while clone also keeps value and choices.
    const std::pair<const char*, const char*> cases[] = {
        {"local d = D() d:getValue('abc') return d:setValue()", "abc"},
        {"local d = D() d:getValue('abc') d:getValue() return d:setValue()", ""},
        {"return D():setValue(1)", "error: test:1: Invalid number of parameters."},
        {"local d = D() d:setChoices({'a','b'}) d:setChoices({'c', 5, 'd'}) return #d:getChoices()", "4"},
        {"local d = D() d:setCaption('c') d:setMessage(12) d:getValue('v') d:setChoices({'x'}) "
         "local e, f = D(d), d:clone() return e:getCaption(), e:getMessage(), e:setValue(), #e:getChoices(), "
         "f:setValue(), #f:getChoices()",
         "c 12  0 v 1"},
        {"return D.runConfirm('a', 'b')", "error: test:1: Invalid number of parameters."},
        {"return D.runChoice('only a message')", "error: test:1: Invalid number of parameters."},
        {"return D.runChoice({'a','b','c'}, 4)", "error: test:1: Invalid parameter value."},
        {"return D():runMessage(1, 2)", "error: test:1: Invalid number of parameters."},
    };
    for (const auto& [code, expected] : cases)
        EXPECT_EQ((*this)(code), expected) << code;
    // Each refused call above must fail before it asks the user anything.
    EXPECT_TRUE(ui.asked.empty());
}

TEST_F(LuaDialogTest, RunFunctionsShowTheTextsAndAnswerCancelAsNoError) {
    // ui counts from 0 and Lua from 1: an answer of 2 returns 3, a start choice of 2 is recorded
    // as 1, and -1 for cancel returns 0. Typed input is returned but leaves the dialog's stored
    // value alone.
    ui.chosen = 2;
    EXPECT_EQ((*this)("return D.runChoice('pick', {'a','b','c'}, 2)"), "3");
    ui.chosen = -1;
    EXPECT_EQ((*this)("return D.runChoice({'a','b'})"), "0");
    EXPECT_EQ((*this)("local d = D() d:setCaption('Cap') d:getValue('abc') local r = d:runInput('?') "
                      "return r, d:setValue()"),
              "abc abc");
    ui.inputAnswer = "typed";
    EXPECT_EQ((*this)("local d = D() d:getValue('abc') local r = d:runInput() return r, d:setValue()"), "typed abc");
    EXPECT_EQ((*this)("return D.runConfirm('sure?')"), "false");
    ui.yes = true;
    EXPECT_EQ((*this)("local d = D() d:setMessage('m') return d:runConfirm()"), "true");
    EXPECT_EQ((*this)("local d = D() d:setMessage('hello') d:runMessage() return 1"), "1");
    EXPECT_THAT(ui.asked, ElementsAre("choice||pick|1|a|b|c", "choice|||0|a|b", "input|Cap|?|abc", "input|||abc",
                                      "confirm||sure?", "confirm||m", "message||hello"));
}

TEST_F(LuaDialogTest, TimeSpentInADialogDoesNotCountAgainstTheLimit) {
    manager->setMaxExecTime(50);
    TLuaEnv* asking = load("ask.lua", "function ask() for i = 1, 3 do zrv.dialog.runConfirm('x') end print('done') end\n");
    // Three dialogs of 40 ms make 120 ms against a limit of 50 ms, so the run can finish only when
    // dialog time is left out.
    ui.during = [] { std::this_thread::sleep_for(std::chrono::milliseconds(40)); };
    EXPECT_TRUE(asking->runFunction(TString("ask")));
    EXPECT_THAT(console(), ElementsAre("done"));
}

}  // namespace
