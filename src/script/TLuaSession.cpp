// The session class of the zrv library: an edit session, its subfiles, selection and step.
#include "script/TLuaModel.h"

#include "edit/TEditManager.h"
#include "edit/TScriptSessionOps.h"
#include "foundation/TNotifyKinds.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDSubFile.h"
#include "script/TLuaBindingKit.h"
#include "script/TLuaEnv.h"

// Gives scripts a session object that is a bare pointer to an edit session it does not own. The
// constructor enrols the object and the destructor takes it off again; in between, modelChanged
// nulls the pointer once the session or its file closes. Functions that need a live session fetch
// it through sesLinked, while those that can answer for an unlinked object use sesSelf and test
// the pointer or pass it on.
TLuaSession::TLuaSession(TEditManagerSession* target) : target_(target) {
    luakit::enroll(TScriptManager::lrSession, this);
}

TLuaSession::~TLuaSession() { luakit::leave(TScriptManager::lrSession, this); }

// Unlinks when the session is gone or the file of its main subfile is among those closing. The
// order matters: the second branch dereferences target_, and a session-closed notice gets there
// only if luaSessionOpen still finds the target open.
void TLuaSession::modelChanged(TAppNotification* msg) {
    if (!target_)
        return;
    if (msg->kind() == nkSessionClosed && !luaSessionOpen(target_))
        target_ = nullptr;
    else if (TLDSubFile* subFile = scriptSessionOps().subFile(*target_);
             luakit::closes(luakit::closingFiles(msg), subFile ? subFile->file() : nullptr))
        target_ = nullptr;
}

void TLuaSession::getSetIntProp(int& value, int propId, bool isGet, TLuaArgs& args) {
    (void)propId;
    checkLink(&args);
    if (isGet)
        value = scriptSessionOps().curStep(*target_);
    else
        scriptSessionOps().setCurStep(*target_, value);
}

namespace {

TLuaSession* sesSelf(TLuaArgs& args, int min, int max, int& n) {
    return args.self<TLuaSession>(metaSession, min, n, max);
}

// Callers dereference target() without a test of their own, so they depend on linkedSelf to turn
// unlinked objects away.
TLuaSession* sesLinked(TLuaArgs& args, int min, int max, int& n) {
    return luakit::linkedSelf<TLuaSession>(args, metaSession, min, max, n);
}

TEditManagerSession* sesCurrentSession() { return currentEditSession(); }

// Lua's __call passes the class table as argument 1, so a count of 1 means the current session and
// 2 means another session object, whose link is copied even when it is null.
int sesConstruct(lua_State* L) {
    TLuaArgs args(L);
    const int n = args.count();
    TEditManagerSession* target = nullptr;
    if (n == 1)
        target = sesCurrentSession();
    else if (n == 2)
        target = static_cast<TLuaSession*>(args.checkObject(metaSession, 2))->target();
    else
        args.raise(luaErrParamCount);
    return luakit::pushNew(args, new TLuaSession(target));
}

// Called with a dot and no self, so even one argument is an error.
int sesGetCurrent(lua_State* L) {
    TLuaArgs args(L);
    if (args.count() != 0)
        args.raise(luaErrParamCount);
    args.pushObject(new TLuaSession(sesCurrentSession()));
    return 1;
}

using TSessionCommonFns = luakit::TLuaCommonFns<metaSession>;

// Doubles as __tostring, so an unlinked object gives an empty name here instead of an error.
int sesGetName(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaSession* self = sesSelf(args, 1, -1, n);
    TString name;
    if (TLDSubFile* subFile = self->target() ? scriptSessionOps().subFile(*self->target()) : nullptr)
        subFile->getDisplayName(name, false, false);
    return luakit::pushText(args, name);
}

int sesGetMainSubfile(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TEditManagerSession* s = sesLinked(args, 1, -1, n)->target();
    return luakit::pushSubfile(args, scriptSessionOps().subFile(*s));
}

int sesGetInsSubfile(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TEditManagerSession* s = sesLinked(args, 1, -1, n)->target();
    const TScriptSessionOps& ops = scriptSessionOps();
    TLDSubFile* nestInsert = ops.nestInsertSubFile(*s);
    // The nested subfile is chosen only in nested mode and only if there is one; otherwise the
    // main subfile is the answer.
    TLDSubFile* target = ops.intMode(*s) == imNested && nestInsert ? nestInsert : ops.subFile(*s);
    return luakit::pushSubfile(args, target);
}

int sesGetSelection(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaSession* self = sesSelf(args, 1, -1, n);
    return luakit::pushNew(args, new TLuaSelection(self->target()));
}

int sesGetCurStepNr(lua_State* L) { return luaIntProp(L, metaSession, 0, true); }
int sesSetCurStepNr(lua_State* L) { return luaIntProp(L, metaSession, 0, false); }

const luaL_Reg sessionClassFns[] = {
    {"__call", sesConstruct}, {"getCurrent", sesGetCurrent}, {"__newindex", luaReadOnlyGuard}, {nullptr, nullptr}};

const luaL_Reg sessionMethods[] = {
    {"clone", TSessionCommonFns::clone},
    {"isLinked", TSessionCommonFns::isLinked},
    {"hasSameLink", TSessionCommonFns::hasSameLink},
    {"getName", sesGetName},
    {"__tostring", sesGetName},
    {"getMainSubfile", sesGetMainSubfile},
    {"getInsSubfile", sesGetInsSubfile},
    {"getSelection", sesGetSelection},
    {"getCurStepNr", sesGetCurStepNr},
    {"setCurStepNr", sesSetCurStepNr},
    {"__gc", TSessionCommonFns::gc},
    {nullptr, nullptr},
};


}  // namespace

void installLuaSessionClass() { addLuaClass({"session", sessionClassFns, metaSession, sessionMethods}); }
