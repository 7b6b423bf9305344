/*
 * Gives Lua scripts a dialog object and matching class functions that show a message, ask for a
 * text, ask yes or no, or offer a list. Both forms collect their texts from the Lua stack and then
 * meet in runMessage, runInput, runConfirm or runChoice, which call scriptUi() and afterwards
 * restart the clock of the run in progress. The methods fall back on the fields stored in the
 * object, while the class functions have no object and pass an empty caption. The two tables at
 * the end bind the functions to their Lua names.
 */
#include "script/TLuaDialog.h"

#include <cmath>

#include "script/TLuaBindingKit.h"
#include "script/TLuaEnv.h"

TLuaObject* TLuaDialog::clone() const {
    auto* copy = new TLuaDialog();
    copy->caption = caption;
    copy->message = message;
    copy->value = value;
    copy->choices.assignFrom(choices);
    return copy;
}

namespace {

// Byte-wise text without a type check: numbers give their Lua text, other values nothing.
TString textArg(lua_State* L, int index) {
    // lua_isstring is also true for numbers, and lua_tolstring then turns the stack slot itself
    // into a string. The length is passed along so that zero bytes inside the text survive.
    if (!lua_isstring(L, index))
        return TString();
    size_t len = 0;
    const char* s = lua_tolstring(L, index, &len);
    return TString(std::string(s, len));
}

TLuaDialog* self(TLuaArgs& args, int min, int& n, int max) { return args.self<TLuaDialog>(metaDialog, min, n, max); }

// The time the user spends in a dialog does not count against the script's limit.
void afterDialog(lua_State* L) {
    // A state without an environment has no run to time. Otherwise the clock starts again: with a
    // limit of 250 ms and 200 ms used before the question, the script has the full 250 ms after
    // it.
    if (TLuaEnv* env = getLuaEnv(L))
        env->restartStopWatch();
}

int construct(lua_State* L) {
    TLuaArgs args(L);
    auto* d = new TLuaDialog();
    if (args.count() >= 2) {
        TLuaDialog* from = nullptr;
        try {
            // This check can leave by an exception, and Lua does not own the new object yet, so
            // the handler has to delete it. Argument 1 is the called class itself, which Lua
            // passes to __call.
            from = static_cast<TLuaDialog*>(args.checkObject(metaDialog, 2));
        } catch (...) {
            delete d;
            throw;
        }
        d->caption = from->caption;
        d->message = from->message;
    }
    return luakit::pushNew(args, d);
}

int clone(lua_State* L) { return luaCommonClone(L, metaDialog); }
int gc(lua_State* L) { return luaCommonGc(L, metaDialog); }

template <TString TLuaDialog::*Field>
int getText(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    const TString text = self(args, 1, n, -1)->*Field;
    return luakit::pushText(args, text);
}

template <TString TLuaDialog::*Field>
int setText(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaDialog* d = self(args, 1, n, 2);
    // A setter called without a value empties the field.
    d->*Field = n >= 2 ? textArg(L, 2) : TString();
    return luakit::done(args);
}

int getChoices(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TStringList list;
    // Copied before the stack is cleared, because the stack may hold the last reference to the
    // dialog and the collector could then free it.
    list.assignFrom(self(args, 1, n, -1)->choices);
    args.clearStack();
    args.pushStringList(list);
    return 1;
}

int setChoices(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaDialog* d = self(args, 2, n, -1);
    TStringList added;
    // The table is read in full before the dialog is touched, so an error while reading leaves its
    // choices as they were. New entries go behind the old ones: "a" stored and "b" given makes
    // "a", "b".
    args.readStringList(2, added, true);
    for (int i = 0; i < added.count(); ++i)
        d->choices.add(added.at(i));
    return luakit::done(args);
}

void runMessage(lua_State* L, const TString& caption, const TString& message) {
    scriptUi().showMessage(message, caption);
    afterDialog(L);
}

TString runInput(lua_State* L, const TString& caption, const TString& message, const TString& value) {
    // The ui leaves the text unchanged on a cancel, so the script then gets the starting value
    // back.
    TString result = value;
    scriptUi().input(result, message, caption);
    afterDialog(L);
    return result;
}

bool runConfirm(lua_State* L, const TString& caption, const TString& message) {
    const bool yes = scriptUi().confirm(caption, message);
    afterDialog(L);
    return yes;
}

// From index on: optional message, optional choice table, optional default (1-based).
int runChoice(TLuaArgs& args, int first, int n, const TLuaDialog* d) {
    lua_State* L = args.L();
    int i = first;
    TString message = d ? d->message : TString();
    // Only a real string is taken as the message; a number stays in place for the table step
    // below.
    if (i <= n && lua_type(L, i) == LUA_TSTRING)
        message = textArg(L, i++);
    TStringList choices;
    if (i <= n) {
        args.readStringList(i++, choices, true);
    } else if (d) {
        choices.assignFrom(d->choices);
    } else {
        // Without a dialog there are no stored choices to fall back on, so the table is required.
        args.raise(luaErrParamCount);
    }
    int def = 0;
    if (i <= n) {
        const int given = luaTruncInt(luaL_checknumber(L, i));
        // With an empty choice list every default is out of range and raises.
        if (given < 1 || given > choices.count())
            args.raise(luaErrParamValue);
        // For the arguments "Pick", {"a", "b"}, 2 the default becomes index 1, which is "b".
        def = given - 1;
    }
    const int chosen = scriptUi().choice(d ? d->caption : TString(), message, choices, def);
    afterDialog(L);
    // A cancel (-1) answers 0, and index 0 answers 1, so a script sees 1-based positions with 0
    // left free for the cancel.
    return chosen < 0 ? 0 : chosen + 1;
}

// ---- methods

// runMessage and runConfirm: an optional message, else the dialog's. Clears the stack.
void methodMessageArgs(TLuaArgs& args, TString& caption, TString& message) {
    int n = 0;
    TLuaDialog* d = self(args, 1, n, 2);
    message = n >= 2 ? textArg(args.L(), 2) : d->message;
    caption = d->caption;
    args.clearStack();
}

int mRunMessage(lua_State* L) {
    TLuaArgs args(L);
    TString caption, message;
    methodMessageArgs(args, caption, message);
    runMessage(L, caption, message);
    return 0;
}

int mRunInput(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaDialog* d = self(args, 1, n, 3);
    const TString message = n >= 2 ? textArg(L, 2) : d->message;
    const TString value = n >= 3 ? textArg(L, 3) : d->value;
    const TString caption = d->caption;
    args.clearStack();
    args.pushString(runInput(L, caption, message, value));
    return 1;
}

int mRunConfirm(lua_State* L) {
    TLuaArgs args(L);
    TString caption, message;
    methodMessageArgs(args, caption, message);
    lua_pushboolean(L, runConfirm(L, caption, message));
    return 1;
}

int mRunChoice(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaDialog* d = self(args, 1, n, 4);
    // A detached copy supplies the fallbacks while the question is open. The value field is left
    // out because runChoice does not read it.
    TLuaDialog copy;
    copy.caption = d->caption;
    copy.message = d->message;
    copy.choices.assignFrom(d->choices);
    const int result = runChoice(args, 2, n, &copy);
    return luakit::pushInt(args, result);
}

// ---- class functions

// runMessage and runConfirm: exactly one argument, the message. Clears the stack.
TString classMessageArg(TLuaArgs& args) {
    if (args.count() != 1)
        args.raise(luaErrParamCount);
    const TString message = textArg(args.L(), 1);
    args.clearStack();
    return message;
}

int cRunMessage(lua_State* L) {
    TLuaArgs args(L);
    // The argument is evaluated before the call, so the count is checked and the stack cleared
    // before the dialog opens.
    runMessage(L, TString(), classMessageArg(args));
    return 0;
}

int cRunInput(lua_State* L) {
    TLuaArgs args(L);
    const int n = luakit::argCount(args, 1, 2);
    const TString message = textArg(L, 1);
    const TString value = n >= 2 ? textArg(L, 2) : TString();
    args.clearStack();
    args.pushString(runInput(L, TString(), message, value));
    return 1;
}

int cRunConfirm(lua_State* L) {
    TLuaArgs args(L);
    lua_pushboolean(L, runConfirm(L, TString(), classMessageArg(args)));
    return 1;
}

int cRunChoice(lua_State* L) {
    TLuaArgs args(L);
    const int n = luakit::argCount(args, 1, 3);
    const int result = runChoice(args, 1, n, nullptr);
    return luakit::pushInt(args, result);
}

}  // namespace

const luaL_Reg luaDialogClassFns[] = {{"__call", construct},       {"__newindex", luaReadOnlyGuard},
                                      {"runMessage", cRunMessage}, {"runInput", cRunInput},
                                      {"runConfirm", cRunConfirm}, {"runChoice", cRunChoice},
                                      {nullptr, nullptr}};

const luaL_Reg luaDialogMethods[] = {
    {"clone", clone},
    {"getCaption", getText<&TLuaDialog::caption>},
    {"setCaption", setText<&TLuaDialog::caption>},
    {"getMessage", getText<&TLuaDialog::message>},
    {"setMessage", setText<&TLuaDialog::message>},
    // Bound as the names have always been: getValue stores, setValue answers.
    {"getValue", setText<&TLuaDialog::value>},
    {"setValue", getText<&TLuaDialog::value>},
    {"getChoices", getChoices},
    {"setChoices", setChoices},
    {"runMessage", mRunMessage},
    {"runInput", mRunInput},
    {"runConfirm", mRunConfirm},
    {"runChoice", mRunChoice},
    {"__gc", gc},
    {nullptr, nullptr},
};
