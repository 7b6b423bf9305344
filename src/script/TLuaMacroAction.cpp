// The macro and action classes of the zrv library. A macro object holds a handle on one macro
// of the calling script (pointer and serial, checked on every use); an action object holds the
// id text of a program action and finds it again whenever an action left the registry.
#include <cstdint>

#include "app/TActionRegistry.h"
#include "app/TEnvironmentManager.h"
#include "script/TLuaBindingKit.h"
#include "script/TLuaEnv.h"
#include "script/TMacroManager.h"

namespace {

// These names tie the objects to their metatables: getMetaName returns them and the self checks
// look for them, so both sides must use the same constant.
constexpr const char* metaMacro = "zrvMac";
constexpr const char* metaAction = "zrvAct";

class TLuaMacro : public TLuaObject {
public:
    explicit TLuaMacro(TMacro* macro) { set(macro); }
    // Copies the checked macro, so the clone of an object whose macro is gone starts out unlinked.
    TLuaObject* clone() const override { return new TLuaMacro(macro()); }
    const char* getMetaName() const override { return metaMacro; }
    const void* getLink() const override { return macro(); }
    const char* getLinkError() const override { return "Active macro link needed."; }

    // The manager is asked first whether it still holds the address, so a deleted macro isn't
    // read. The serial then catches an address used again: if serial 5 was stored and a new macro
    // there has serial 9, the result is null. Go through this method and never use macro_
    // directly.
    TMacro* macro() const {
        TMacroManager* manager = macroManager();
        return manager && manager->contains(macro_) && macro_->serial() == serial_ ? macro_ : nullptr;
    }
    void set(TMacro* macro) {
        macro_ = macro;
        // Pointer and serial must be set together; a null macro gets serial 0.
        serial_ = macro ? macro->serial() : 0;
    }

private:
    TMacro* macro_ = nullptr;
    uint64_t serial_ = 0;
};

TActionRegistry* givenRegistry = nullptr;

// A registry set through setLuaActionRegistry wins over the environment's. Without either the
// result is null, and action objects then count as unlinked.
TActionRegistry* registry() {
    if (givenRegistry)
        return givenRegistry;
    TEnvironmentManager* env = environmentManager();
    return env ? &env->actionRegistry() : nullptr;
}

class TLuaAction : public TLuaObject {
public:
    explicit TLuaAction(const TString& idText) { set(idText); }
    // Only the id text is copied; the clone looks up its action on first use.
    TLuaObject* clone() const override { return new TLuaAction(idText_); }
    const char* getMetaName() const override { return metaAction; }
    const void* getLink() const override { return action(); }
    const char* getLinkError() const override { return "Active action link needed."; }

    TAction* action() const {
        TActionRegistry* reg = registry();
        if (!reg || idText_.isEmpty())
            return nullptr;
        // The found action is kept until the registry is another one or has removed something,
        // because the pointer could be dead after a removal. With a stored count of 3, a count of
        // 4 leads to a new search by id.
        if (reg != registry_ || reg->removalCount() != removals_) {
            registry_ = reg;
            removals_ = reg->removalCount();
            action_ = reg->findAction(idText_);
        }
        return action_;
    }
    void set(const TString& idText) {
        idText_ = idText;
        // Clearing the registry makes the next action() call search again, since no valid registry
        // equals null.
        registry_ = nullptr;
        action_ = nullptr;
    }
    const TString& idText() const { return idText_; }

private:
    TString idText_;
    // The cache is mutable because action() is const but has to refresh it.
    mutable TActionRegistry* registry_ = nullptr;
    mutable int removals_ = 0;
    mutable TAction* action_ = nullptr;
};

// ---------------------------------------------------------------- macro

TMacro* macroNamed(const TLuaArgs& args, int at, bool create) {
    TString name;
    args.readString(name, at, true);
    TMacroManager* manager = macroManager();
    // A macro is looked up by name together with the calling script's environment, so only this
    // script's macros are found.
    TLuaEnv* env = getLuaEnv(args.L());
    if (!manager || !env)
        return nullptr;
    if (create)
        return manager->findOrAddMacro(name, env);
    // A negative index means there is no such macro; that gives null and not an error.
    const int i = manager->indexOf(name, env);
    return i >= 0 ? manager->at(i) : nullptr;
}

int macConstruct(lua_State* L) {
    TLuaArgs args(L);
    const int n = luakit::argCount(args, 0, 2);
    // Argument 1 is the class table, so a count of 2 means a target was given. Otherwise the
    // object is created unlinked and can be linked later.
    TMacro* macro = n == 2 ? luakit::constructedTarget(args, metaMacro, &TLuaMacro::macro, macroNamed) : nullptr;
    return luakit::pushNew(args, new TLuaMacro(macro));
}

int macGetCurrent(lua_State* L) {
    TLuaArgs args(L);
    TMacroManager* manager = macroManager();
    // While no macro is running the object is returned unlinked, so a script has to test the link,
    // not the object.
    return luakit::pushNew(args, new TLuaMacro(manager ? manager->runningMacro() : nullptr));
}

TLuaMacro* macSelf(TLuaArgs& args, int min, int max, int& n) { return args.self<TLuaMacro>(metaMacro, min, n, max); }

int macRegister(lua_State* L) { return luakit::registerNamed<TLuaMacro>(L, metaMacro, macroNamed); }
int macLink(lua_State* L) { return luakit::linkNamed<TLuaMacro>(L, metaMacro, macroNamed); }

template <int which>
int macText(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TMacro* macro = macSelf(args, 1, -1, n)->macro();
    TString text;
    // Reading from an unlinked macro gives empty text, unlike the setters below, which raise an
    // error.
    if (macro)
        text = which == 0 ? macro->displayName() : which == 1 ? macro->name() : macro->hint();
    return luakit::pushText(args, text);
}

int macSetHint(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaMacro* self = macSelf(args, 2, -1, n);
    // Must come before macro() is used, which returns null for a macro that is gone.
    self->checkLink(&args);
    TString hint;
    args.readString(hint, 2, true);
    self->macro()->setHint(hint);
    return luakit::done(args);
}

int macSetEvent(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaMacro* self = macSelf(args, 2, 3, n);
    self->checkLink(&args);
    TString event, function;
    luakit::readEventArgs(args, n, event, function);
    TString error;
    if (!self->macro()->setEvent(event, function, error)) {
        // The text is held in a local string so that the pointer passed to raise stays valid
        // during the call.
        const std::string text = error.toUtf8();
        args.raise(text.c_str());
    }
    return luakit::done(args);
}

using TMacroCommonFns = luakit::TLuaCommonFns<metaMacro>;

// getCurrent is in the class table because it needs no macro object to be called on.
const luaL_Reg macroClassFns[] = {
    {"__call", macConstruct}, {"getCurrent", macGetCurrent}, {"__newindex", luaReadOnlyGuard}, {nullptr, nullptr}};

const luaL_Reg macroMethods[] = {
    {"register", macRegister},
    {"link", macLink},
    {"getID", macText<0>},
    {"getName", macText<1>},
    {"__tostring", macText<1>},
    {"getHint", macText<2>},
    {"setHint", macSetHint},
    {"setEvent", macSetEvent},
    LUAKIT_COMMON_METHODS(TMacroCommonFns),
    {nullptr, nullptr},
};

// ---------------------------------------------------------------- action

int actConstruct(lua_State* L) {
    TLuaArgs args(L);
    const int n = luakit::argCount(args, 0, 2);
    args.checkAnimationState(false, true);
    TString idText;
    if (n == 2) {
        // Copying from an action object takes its id text, even if no such action exists at the
        // moment. With no argument the id stays empty and the object is unlinked.
        if (TLuaObject* o = args.testObject(metaAction, 2))
            idText = static_cast<TLuaAction*>(o)->idText();
        else
            args.readString(idText, 2, true);
    }
    return luakit::pushNew(args, new TLuaAction(idText));
}

TLuaAction* actSelf(TLuaArgs& args, int min, int max, int& n) { return args.self<TLuaAction>(metaAction, min, n, max); }

int actLink(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaAction* self = actSelf(args, 2, -1, n);
    // Only a real string is accepted; a number, which Lua would otherwise turn into text, is an
    // error.
    luaL_checktype(L, 2, LUA_TSTRING);
    TString idText;
    args.readString(idText, 2, true);
    self->set(idText);
    // The new id is kept even when no action is found, and the old link is lost in either case;
    // the result tells the script whether it worked.
    const bool linked = self->action() != nullptr;
    return luakit::pushBool(args, linked);
}

template <int which>
int actText(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TAction* action = actSelf(args, 1, -1, n)->action();
    TString text;
    // Without an action the text stays empty and no error is raised.
    if (action) {
        if (which == 0)
            action->getName(text);
        else if (which == 1)
            action->getCaption(text);
        else
            action->getHintWithHotKey(text, true, false);
    }
    return luakit::pushText(args, text);
}

int actIsEnabled(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TAction* action = actSelf(args, 1, -1, n)->action();
    const bool enabled = action && action->isEnabled();
    return luakit::pushBool(args, enabled);
}

int actRun(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaAction* self = actSelf(args, 1, -1, n);
    args.clearStack();
    // Raises if the action is gone, so action() below gives a valid pointer.
    self->checkLink(&args);
    args.checkAnimationState(false, true);
    TAction* action = self->action();
    // A disabled action isn't executed, and the script gets false, just as when execute itself
    // reports failure.
    const bool ran = action->isEnabled() && action->execute(1);
    // The time the action took (a dialog may have waited) does not count against the limit.
    if (TLuaEnv* env = getLuaEnv(L))
        env->restartStopWatch();
    lua_pushboolean(L, ran);
    return 1;
}

using TActionCommonFns = luakit::TLuaCommonFns<metaAction>;

const luaL_Reg actionClassFns[] = {{"__call", actConstruct}, {"__newindex", luaReadOnlyGuard}, {nullptr, nullptr}};

const luaL_Reg actionMethods[] = {
    {"link", actLink},
    {"getName", actText<0>},
    {"__tostring", actText<0>},
    {"getCaption", actText<1>},
    {"getHint", actText<2>},
    {"isEnabled", actIsEnabled},
    {"run", actRun},
    LUAKIT_COMMON_METHODS(TActionCommonFns),
    {nullptr, nullptr},
};

}  // namespace

// Passing null goes back to the environment's registry. Existing action objects notice the switch
// by themselves, as action() compares the registry on each call. The registry isn't owned here, so
// it must outlive its use.
void setLuaActionRegistry(TActionRegistry* registry) { givenRegistry = registry; }

void installLuaMacroClasses() {
    addLuaClass({"macro", macroClassFns, metaMacro, macroMethods});
    addLuaClass({"action", actionClassFns, metaAction, actionMethods});
}
