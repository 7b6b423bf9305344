/*
 * Runs script files in Lua states of their own and keeps each run within a time and a memory
 * limit. A TLuaEnv builds its state in init, where setupState installs the libraries, and then
 * runs the main chunk; runFile and runFunction both go through protectedRun. That method swaps the
 * shared frame "current", which the count hook reads to find the clock and limit, and restores the
 * outer frame afterwards, so runs may nest. Reloads asked for during a run are only marked and
 * carried out later, when no run of the environment is on the stack.
 */
#include "script/TLuaEnv.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/TAppNotification.h"
#include "app/TEnvironmentManager.h"
#include "foundation/TNotifyKinds.h"
#include "edit/TEditManager.h"
#include "edit/TScriptSessionOps.h"
#include "foundation/TDirScanner.h"
#include "foundation/TLogManager.h"
#include "foundation/TStopRequest.h"
#include "foundation/platform/FileSys.h"
#include "foundation/platform/PlatformTag.h"
#include "ldraw/library/TFileChangeNotification.h"
#include "ldraw/library/TLDManagerLinks.h"
#include "ldraw/meta/TScriptMetaLine.h"
#include "ldraw/model/TLDSubFile.h"
#include "script/TLuaDialog.h"
#include "script/TLuaMatrix.h"
#include "script/TLuaPattern.h"
#include "script/TLuaVector.h"
#include "script/TScriptConsole.h"
#include "script/TScriptNotifications.h"
#include "script/TScriptReloadRequest.h"

namespace {

// ---------------------------------------------------------------- the run in progress

struct RunFrame {
    // Points to a stopwatch on the C++ stack of protectedRun or close, so the frame must be
    // replaced before that function returns.
    TStopWatch* watch = nullptr;
    std::string name;
    // In milliseconds; zero or less means that a timed run has no time limit.
    int limit = 0;
    bool active = false;
};
// Shared by all environments, and describes only the innermost run. Whoever sets it saves the old
// frame and puts it back.
RunFrame current;
// Lua code seen while nothing is timed: since when (steady clock), -1 none yet.
int64_t untimedSince = -1;

void countHook(lua_State* L, lua_Debug*);

// Raises the time-limit error when the run (or untimed code) is over its limit, and stops any
// script once the program is ending. The count hook and the pattern matcher call it.
void enforceRunLimits(lua_State* L) {
    // Tested before the time limit, so that a run without a limit is stopped as well.
    if (zstop::requested()) {
        lua_sethook(L, countHook, LUA_MASKCOUNT, 1);
        luaL_error(L, "The program is ending, the script was stopped.");
    }
    int limit = 0;
    double elapsed = 0;
    std::string name;
    if (current.active) {
        limit = current.limit;
        if (limit <= 0)
            return;
        elapsed = current.watch->elapsedMs();
    } else {
        limit = luaDefaultMaxExecTime;
        const int64_t now = TStopWatch::now();
        // The first hook call outside a run only starts the clock. Later calls measure from there
        // until a run or a close resets it to -1.
        if (untimedSince < 0)
            untimedSince = now;
        // Nanoseconds to milliseconds: a difference of 300,000,000 gives 300, which is over the
        // default limit of 250.
        elapsed = double(now - untimedSince) / 1e6;
        TLuaEnv* env = getLuaEnv(L);
        name = env ? env->path().fileName().toUtf8() : std::string();
    }
    if (elapsed <= limit)
        return;
    // From now on every instruction raises, so a pcall of the script cannot keep it alive.
    lua_sethook(L, countHook, LUA_MASKCOUNT, 1);
    luaL_error(L, "\"%s\" execution exceeded the maximum duration of %dms.",
               current.active ? current.name.c_str() : name.c_str(), limit);
}

void countHook(lua_State* L, lua_Debug*) { enforceRunLimits(L); }

// ---------------------------------------------------------------- memory

size_t memoryCap = luaDefaultMemoryCap;

// Lua's allocator, which keeps the number of bytes held in step with each change and refuses
// growth beyond the cap. With 100 bytes used and a cap of 120, growing a block from 30 to 40 gives
// 110 and passes, while growing it to 60 would give 130 and answers null, which Lua turns into a
// memory error.
void* capAlloc(void* ud, void* ptr, size_t osize, size_t nsize) {
    auto* a = static_cast<TLuaEnv::Alloc*>(ud);
    // For a new block Lua passes a type code in osize instead of a size, so it must not be
    // counted.
    const size_t old = ptr ? osize : 0;
    if (nsize == 0) {
        std::free(ptr);
        a->used -= old;
        return nullptr;
    }
    // Only growth is tested against the cap, because Lua expects that shrinking a block does not
    // fail.
    if (nsize > old && a->used + (nsize - old) > a->cap)
        return nullptr;
    void* p = std::realloc(ptr, nsize);
    // A failed realloc leaves the old block valid, so the count stays as it was.
    if (!p)
        return nullptr;
    a->used = a->used - old + nsize;
    return p;
}

// Reached only by errors raised outside a protected call. Lua aborts the program when this
// function returns, so the log line is the last trace of the cause.
int panic(lua_State* L) {
    const char* msg = lua_tostring(L, -1);
    logMessage(defaultLog(), logLevelError, "Unprotected error in a Lua state: %s", msg ? msg : "?");
    return 0;
}

// ---------------------------------------------------------------- globals and the zrv library

TString utf8Text(const char* s, size_t len) { return TString(std::string(s, len), true); }

int luaPrint(lua_State* L) {
    const int n = lua_gettop(L);
    std::string joined;
    for (int i = 1; i <= n; ++i) {
        size_t len = 0;
        // Honours __tostring and pushes the resulting text, which the pop removes again once it is
        // copied. Nothing is put between the arguments: print("a", 1) shows a1.
        const char* s = luaL_tolstring(L, i, &len);
        joined.append(s, len);
        lua_pop(L, 1);
    }
    lua_settop(L, 0);
    scriptConsole().addText(utf8Text(joined.data(), joined.size()));
    return 0;
}

int luaClear(lua_State* L) {
    lua_settop(L, 0);
    if (hasScriptConsole())
        scriptConsole().clear();
    return 0;
}

int zrvGetVersion(lua_State* L) {
    lua_settop(L, 0);
    lua_pushfstring(L, "Zarvo 1.6d (%s)", zplat::platformTag);
    return 1;
}

int zrvGetApiVersion(lua_State* L) {
    lua_settop(L, 0);
    lua_pushinteger(L, 5);
    return 1;
}

int zrvGetLuaVersion(lua_State* L) {
    lua_settop(L, 0);
    lua_pushstring(L, "5.3.5");
    return 1;
}

int zrvGetClipboardText(lua_State* L) {
    lua_settop(L, 0);
    TString text;
    // Without an environment manager the script gets an empty string, not an error.
    if (TEnvironmentManager* env = environmentManager())
        env->getClipboardText(text);
    const std::string utf8 = text.toUtf8();
    lua_pushlstring(L, utf8.data(), utf8.size());
    return 1;
}

int zrvSetClipboardText(lua_State* L) {
    TLuaArgs args(L);
    if (args.count() != 1)
        args.raise(luaErrParamCount);
    TString text;
    // An argument that is neither string nor number leaves the text empty, and that empty text is
    // still copied.
    if (lua_isstring(L, 1)) {
        size_t len = 0;
        const char* s = lua_tolstring(L, 1, &len);
        text = TString(std::string(s, len));
    }
    args.clearStack();
    if (TEnvironmentManager* env = environmentManager())
        env->copyToClipboard(text);
    return 0;
}

// Lua runs no hook inside a __gc metamethod, so a script's finaliser could never be stopped:
// setmetatable refuses metatables that carry one.
int guardedSetMetatable(lua_State* L) {
    if (lua_type(L, 2) == LUA_TTABLE) {
        lua_pushliteral(L, "__gc");
        // The raw lookup sees the field itself, whatever an __index of the metatable would answer.
        // Testing at this moment is enough, because Lua marks an object for finalising only if
        // __gc is present when the metatable is set.
        if (lua_rawget(L, 2) != LUA_TNIL)
            return luaL_error(L, "Finalizers (__gc) are not available to scripts.");
        lua_pop(L, 1);
    }
    // Upvalue 1 is Lua's own setmetatable. It goes below the arguments and is called with all of
    // them, so its own argument checks still apply.
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
}

std::vector<TLuaClassSpec>& addedClasses() {
    // A local static exists from the first call on, so classes can be added even while other
    // static objects are being built. The specs hold bare pointers, so the names and tables behind
    // them must live as long as states are made.
    static std::vector<TLuaClassSpec> classes;
    return classes;
}

int openZrv(lua_State* L) {
    static const luaL_Reg fns[] = {{"getVersion", zrvGetVersion},
                                   {"getApiVersion", zrvGetApiVersion},
                                   {"getLuaVersion", zrvGetLuaVersion},
                                   {"getClipboardText", zrvGetClipboardText},
                                   {"setClipboardText", zrvSetClipboardText},
                                   {nullptr, nullptr}};
    // Leaves the library table on top of the stack, where it must still be after the
    // registrations, since it is what the opener returns.
    luaL_newlib(L, fns);
    registerLuaClass(L, "vector", luaVectorClassFns, metaVector, luaVectorMethods);
    registerLuaClass(L, "matrix", luaMatrixClassFns, metaMatrix, luaMatrixMethods);
    registerLuaClass(L, "dialog", luaDialogClassFns, metaDialog, luaDialogMethods);
    for (const TLuaClassSpec& spec : addedClasses())
        registerLuaClass(L, spec.name, spec.classFns, spec.metaName, spec.methods);
    return 1;
}

void requireLib(lua_State* L, const char* name, lua_CFunction opener) {
    // The 1 also stores the library as a global. The call leaves a copy on the stack, which the
    // pop removes so that setupState keeps its positions.
    luaL_requiref(L, name, opener, 1);
    lua_pop(L, 1);
}

std::string nativePath(const TString& path) { return zplat::toNativePath(path.toUtf8()); }

TString folderWithSep(const TString& path) {
    // With the separator kept, "a\b\c.lua" gives "a\b\"; a path without a separator gives an empty
    // text.
    const int sep = path.findLast(u'\\');
    return sep < 0 ? TString() : path.mid(0, sep + 1);
}

// package.searchers[2] (Lua files on package.path) wrapped: a file it found loads only when the
// environment may load it.
int guardedLuaSearcher(lua_State* L) {
    const int args = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, args, LUA_MULTRET);
    // Lua's searcher answers a loader function and the file name when it found a file, but a
    // single text when it did not. That text passes through unchanged, so require can list the
    // places it tried.
    if (lua_gettop(L) >= 2 && lua_isfunction(L, 1) && lua_type(L, 2) == LUA_TSTRING) {
        const TLuaEnv* env = getLuaEnv(L);
        std::string reason;
        if (env && !env->mayLoadModule(lua_tostring(L, 2), reason))
            return luaL_error(L, "%s", reason.c_str());
    }
    return lua_gettop(L);
}

// Everything the state needs before the script runs, inside a protected call.
int setupState(lua_State* L) {
    // Both pointers arrive as light userdata and are read before the stack is cleared. The path
    // string is a local of init, which outlives this protected call.
    auto* env = static_cast<TLuaEnv*>(lua_touserdata(L, 1));
    auto* modulePath = static_cast<const std::string*>(lua_touserdata(L, 2));
    lua_settop(L, 0);
    // Stored first, so that getLuaEnv works for everything that runs in this state from here on.
    lua_pushlightuserdata(L, env);
    lua_setfield(L, LUA_REGISTRYINDEX, luaEnvRegistryKey);
    requireLib(L, "base", luaopen_base);
    // Has to follow the base library, which defines the function being wrapped.
    lua_getglobal(L, "setmetatable");
    lua_pushcclosure(L, guardedSetMetatable, 1);
    lua_setglobal(L, "setmetatable");
    requireLib(L, "table", luaopen_table);
    requireLib(L, "math", luaopen_math);
    requireLib(L, "bit32", luaopen_bit32);
    requireLib(L, "string", luaopen_string);
    // Comes after the string library is in place, and hands over the limit check because the count
    // hook does not fire during a long match in C.
    installLuaPatterns(L, enforceRunLimits);
    requireLib(L, "io", luaopen_io);
    requireLib(L, "package", luaopen_package);
    lua_getglobal(L, "package");
    lua_pushlstring(L, modulePath->data(), modulePath->size());
    lua_setfield(L, -2, "path");
    // C modules come from Lua's own search path, never from the working folder.
    lua_getfield(L, -1, "cpath");
    std::string cpath = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    std::string kept;
    size_t start = 0;
    // Splits the list at semicolons and keeps entries that start with a slash:
    // "/usr/lib/?.so;./?.so" becomes "/usr/lib/?.so". The loop also ends for an empty list, since
    // start then moves past its size.
    while (start <= cpath.size()) {
        size_t end = cpath.find(';', start);
        if (end == std::string::npos)
            end = cpath.size();
        const std::string entry = cpath.substr(start, end - start);
        if (!entry.empty() && entry[0] == '/') {
            if (!kept.empty())
                kept += ';';
            kept += entry;
        }
        start = end + 1;
    }
    lua_pushlstring(L, kept.data(), kept.size());
    lua_setfield(L, -2, "cpath");
    lua_getfield(L, -1, "searchers");
    if (lua_istable(L, -1)) {
        lua_rawgeti(L, -1, 2);
        // Takes the original searcher off the stack as upvalue 1, and the new closure replaces it
        // in slot 2.
        lua_pushcclosure(L, guardedLuaSearcher, 1);
        lua_rawseti(L, -2, 2);
    }
    // Removes the searchers value and the package table, also when searchers was no table.
    lua_pop(L, 2);
    lua_register(L, "print", luaPrint);
    lua_register(L, "clear", luaClear);
    requireLib(L, "zrv", openZrv);
    return 0;
}

struct LoadCtx {
    FILE* file;
    std::unique_ptr<char[]> buffer;
};

const char* readChunk(lua_State*, void* data, size_t* size) {
    auto* ctx = static_cast<LoadCtx*>(data);
    *size = std::fread(ctx->buffer.get(), 1, 0x10000, ctx->file);
    return *size ? ctx->buffer.get() : nullptr;
}

TString bytesOf(lua_State* L, int index) {
    size_t len = 0;
    const char* s = lua_tolstring(L, index, &len);
    // An error can be any Lua value; one that is neither string nor number, such as a table, gets
    // a fixed text.
    return s ? TString(std::string(s, len)) : TString("(error object is not a string)");
}

TScriptUi* installedUi = nullptr;

// Passes the questions on to the environment manager. Without one, each question is answered as if
// the user had cancelled, so a script goes on without waiting.
class EnvManagerUi : public TScriptUi {
public:
    void showMessage(const TString& message, const TString& caption) override {
        if (TEnvironmentManager* env = environmentManager())
            env->showMessage(message, caption);
    }
    bool input(TString& value, const TString& message, const TString& caption) override {
        TEnvironmentManager* env = environmentManager();
        return env && env->input(value, message, caption);
    }
    bool confirm(const TString& caption, const TString& message) override {
        TEnvironmentManager* env = environmentManager();
        return env && env->confirm(caption, message, 0) == qaYes;
    }
    int choice(const TString& caption, const TString& message, const TStringList& items, int def) override {
        TEnvironmentManager* env = environmentManager();
        return env ? env->choice(caption, message, items, nullptr, def) : -1;
    }
};

}  // namespace

void postScriptNotice(int kind, TLuaEnv* env) {
    TScriptNotice notice;
    notice.env = env;
    postOnHub<TScriptNotification>(kind, notice);
}

// Only states made afterwards get the class, because the list is read while a state is being set
// up.
void addLuaClass(const TLuaClassSpec& spec) { addedClasses().push_back(spec); }

// The pointer is kept but not owned: the ui must stay alive until another one or null is set.
void setScriptUi(TScriptUi* ui) { installedUi = ui; }

TScriptUi& scriptUi() {
    static EnvManagerUi fallback;
    return installedUi ? *installedUi : fallback;
}

TLuaEnv* getLuaEnv(lua_State* L) {
    lua_getfield(L, LUA_REGISTRYINDEX, luaEnvRegistryKey);
    // A missing registry entry reads as nil, for which lua_touserdata answers null.
    auto* env = static_cast<TLuaEnv*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return env;
}

void scriptMessage(const TString& text) {
    if (defaultLog())
        logMessage(defaultLog(), logLevelError, "%s", text.toUtf8().c_str());
    // The console gets the text even when there is no log.
    scriptConsole().addText(text);
}

void TLuaEnv::setMemoryCap(size_t bytes) { memoryCap = bytes; }

// Acts on the innermost timed run, whichever environment that belongs to.
void TLuaEnv::restartStopWatch() {
    if (current.active && current.watch)
        current.watch->start();
}

// ---------------------------------------------------------------- TLuaEnv

TLuaEnv::TLuaEnv(const TString& path, TEditManagerSession* session, TLuaEnvOwner* owner)
    : TLuaArgs(nullptr), session_(session), owner_(owner) {
    setPath(path);
    loadTime_ = TStopWatch::now() / 1000000000;
    // The main chunk runs in here, before the subscriptions below, so notifications sent during
    // this first run do not reach the object.
    if (init())
        watch(folderWithSep(path_));
    subscribe(nkFileChanged);
    if (session_)
        subscribe(nkScriptMetaLine);
}

TLuaEnv::~TLuaEnv() {
    // The folder is released and the state closed while the object is still whole, because close
    // posts a notice that carries its pointer.
    watch(TString());
    deinit();
}

void TLuaEnv::watch(const TString& folder) {
    TLDFileWatcher* watcher = owner_ ? owner_->watcher() : nullptr;
    // The old folder is released before the new one is taken, so each watch that was switched on
    // is switched off once. Without a watcher the remembered folder stays empty.
    if (watcher && !watchedFolder_.isEmpty())
        watcher->watchFolder(watchedFolder_, false);
    watchedFolder_ = watcher ? folder : TString();
    if (watcher && !folder.isEmpty())
        watcher->watchFolder(folder, true);
}

void TLuaEnv::setPath(const TString& path) { path_ = path; }

bool TLuaEnv::mayLoadModule(const std::string& nativeFile, std::string& reason) const {
    // The owner is asked only for a script that belongs to a session.
    if (!owner_ || !session_)
        return true;
    return owner_->mayLoadModule(path_, TString(zplat::fromNativePath(nativeFile), true), reason);
}

bool TLuaEnv::init() {
    TLogWriter section(logLevelProgress, TLogWriter::closeWithResult, "Initializing LUA environment for \"%s\"",
                       nativePath(path_).c_str());
    // Starts the count at zero, so an earlier state must be closed before this point. Lua keeps
    // the address of this member until lua_close, so it must not move or go away earlier.
    alloc_ = Alloc();
    alloc_.cap = memoryCap;
    lua_State* L = lua_newstate(capAlloc, &alloc_);
    if (!L) {
        logMessage(&section, logLevelError, "Could not create main LUA state object.");
        return false;
    }
    lua_atpanic(L, panic);
    setState(L);
    lua_sethook(L, countHook, LUA_MASKCOUNT, 100);

    // The module search list: the script's folder, then every "modules" folder.
    std::vector<std::string> entries;
    // Lua tries the entries in order, so a module beside the script wins over one of the same name
    // in a modules folder.
    entries.push_back(nativePath(folderWithSep(path_)) + "?.lua");
    if (owner_) {
        const TString base = owner_->scriptsDir();
        if (!base.isEmpty()) {
            TDirScanner subs;
            subs.scan(base, false, false, false, true);
            for (int i = 0; i < subs.count(); ++i)
                entries.push_back(nativePath(subs.at(i) + TString("modules\\")) + "?.lua");
        }
    }
    std::string modulePath;
    for (const std::string& e : entries) {
        TString trimmed = TString(e, true).trimmed();
        if (!modulePath.empty())
            modulePath += ';';
        modulePath += trimmed.toUtf8();
    }
    lua_pushcfunction(L, setupState);
    lua_pushlightuserdata(L, this);
    lua_pushlightuserdata(L, &modulePath);
    // An error in the setup, such as reaching the memory cap, comes back here as a status instead
    // of ending in panic.
    if (lua_pcall(L, 2, 0, 0) != LUA_OK) {
        logMessage(&section, logLevelError, "Could not create main LUA state object.");
        lua_pop(L, 1);
        close();
        return false;
    }
    // A failed main run leaves no open state, so later calls of runFunction answer false.
    if (!runFile(path_, true, &section)) {
        if (isOpen())
            close();
        scriptMessage(TString("Script main run failed."));
    }
    const bool ok = section.isOk();
    // onNotify compares against this time, so a change notice for a file that is no newer than the
    // loaded one causes no reload.
    if (ok)
        loadTime_ = path_.fileTime();
    return ok;
}

void TLuaEnv::deinit() {
    if (!isOpen())
        return;
    TLogWriter section(logLevelProgress, TLogWriter::closeDone, "Deinitializing LUA environment for \"%s\"",
                       nativePath(path_).c_str());
    close();
}

void TLuaEnv::close() {
    lua_State* L = state();
    if (!L)
        return;
    // __gc code at close runs under the default limit, timed from here.
    const RunFrame saved = current;
    TStopWatch watch;
    current = RunFrame{&watch, path_.fileName().toUtf8(), luaDefaultMaxExecTime, true};
    watch.start();
    lua_sethook(L, countHook, LUA_MASKCOUNT, 100);
    lua_close(L);
    current = saved;
    untimedSince = -1;
    // Cleared before the notice, so listeners already find the environment closed.
    setState(nullptr);
    postScriptNotice(nkScriptEnvClosed, this);
}

bool TLuaEnv::reload() {
    if (depth_ > 0) {
        // The running code still needs its state, so the wish is only noted. The true answer means
        // that it was accepted, not that the script loaded.
        reloadPending_ = true;
        return true;
    }
    postScriptNotice(nkScriptReloading, this);
    // This reload reads the file as it is now: a reload waiting for it would do it twice.
    if (TLDFileWatcher* watcher = owner_ ? owner_->watcher() : nullptr)
        watcher->dropPendingFor(path_);
    // The object stays the same across a reload, but the lua_State and every value in it are
    // replaced, so nothing may hold on to them.
    deinit();
    const bool ok = init();
    postScriptNotice(nkScriptReloaded, this);
    return ok;
}

// Calls the function on top of the stack with no arguments and no results, and leaves the error
// text in runError_ for the caller. The caller also deals with a pending reload or delete.
int TLuaEnv::protectedRun(const TString& name, int posted, bool* deleted) {
    lua_State* L = state();
    // For a nested run this holds the outer frame. The outer stopwatch keeps going meanwhile, so
    // the inner run's time counts against the outer limit too.
    const RunFrame saved = current;
    TLuaEnv* outer = owner_ ? owner_->runningEnv() : nullptr;
    if (owner_)
        owner_->setRunningEnv(this);
    ++depth_;
    TStopWatch watch;
    current = RunFrame{&watch, name.toUtf8(), owner_ ? owner_->maxExecTime() : luaDefaultMaxExecTime, true};
    untimedSince = -1;
    lua_sethook(L, countHook, LUA_MASKCOUNT, 100);
    watch.start();
    const int status = lua_pcall(L, 0, 0, 0);
    // Counts from the last start of the watch, so after a dialog it covers only the time since the
    // dialog closed.
    lastRunMs_ = watch.elapsedMs();
    TString error;
    if (status != LUA_OK) {
        error = bytesOf(L, -1);
        if (status == LUA_ERRMEM)
            error = TString("not enough memory: the script \"" + path_.fileName().toUtf8() +
                                "\" reached its memory limit and was stopped.",
                            true);
        lua_pop(L, 1);
    }
    current = saved;
    untimedSince = -1;
    // After a time-out the hook fires on every instruction; this brings it back to every 100 for
    // the next run.
    lua_sethook(L, countHook, LUA_MASKCOUNT, 100);
    if (status != LUA_OK)
        runError_ = error;  // reported by the caller
    // Posted while this environment is still the running one and depth_ still counts the run, so a
    // reload asked for by a listener is postponed.
    postScriptNotice(posted, this);
    if (owner_)
        owner_->setRunningEnv(outer);
    --depth_;
    *deleted = false;
    return status;
}

void TLuaEnv::finishRun() {
    if (depth_ > 0)
        return;
    // The mark is cleared first, because the reload runs the script, which may ask for another
    // one.
    if (reloadPending_) {
        reloadPending_ = false;
        reload();
    }
}

bool TLuaEnv::runFile(const TString& path, bool report, TLogWriter* section) {
    lua_State* L = state();
    if (!L)
        return false;
    FILE* file = std::fopen(nativePath(path).c_str(), "rb");
    if (!file) {
        const std::string shown = nativePath(path);
        if (section)
            logMessage(section, logLevelError, "Could not open or read from file \"%s\".", shown.c_str());
        if (report)
            scriptMessage(TString("Could not open or read from file \"" + shown + "\".", true));
        return false;
    }
    LoadCtx ctx{file, std::make_unique<char[]>(0x10000)};
    const std::string chunkName = path.fileName().toUtf8();
    // Mode "t" accepts source text only, not precompiled chunks. The chunk name has no "@" or "="
    // prefix, so Lua shows it in messages as [string "name"].
    const int loaded = lua_load(L, readChunk, &ctx, chunkName.c_str(), "t");
    // The chunk is fully compiled or rejected by now, so the buffer and the file are released
    // before any script code runs.
    ctx.buffer.reset();
    std::fclose(file);
    if (loaded != LUA_OK) {
        const TString msg = bytesOf(L, -1);
        if (section)
            logMessage(section, logLevelError, "Could not compile lua script, error: \"%s\".", msg.toUtf8().c_str());
        if (report)
            scriptMessage(msg);
        lua_pop(L, 1);
        return false;
    }
    bool deleted = false;
    // The run's name in messages (the time limit's): the path as the user sees it.
    const int status = protectedRun(TString(nativePath(path), true), nkScriptFileRun, &deleted);
    if (status != LUA_OK) {
        // Taken out and cleared before it is reported, so no old error text stays behind for a
        // later run.
        const TString msg = runError_;
        runError_.clear();
        if (section)
            logMessage(section, logLevelError, "Runtime error in lua script, error: \"%s\".", msg.toUtf8().c_str());
        if (report)
            scriptMessage(msg);
    }
    return status == LUA_OK;
}

bool TLuaEnv::runFunction(const TString& name) {
    lua_State* L = state();
    // Once a delete is pending no new run starts, not even one nested in the run that is still
    // going.
    if (!L || deletePending_)
        return false;
    const std::string utf8 = name.toUtf8();
    // An unknown name pushes nil; the protected call then fails and the error is reported like any
    // other.
    lua_getglobal(L, utf8.c_str());
    bool deleted = false;
    const int status = protectedRun(name, nkScriptFunctionRun, &deleted);
    if (status != LUA_OK) {
        const TString msg = runError_;
        runError_.clear();
        scriptMessage(msg);
    }
    const bool ok = status == LUA_OK;
    if (depth_ == 0 && deletePending_) {
        // The last statement: the owner deletes this environment.
        if (owner_)
            owner_->deletePending(this);
        return ok;
    }
    finishRun();
    return ok;
}

bool TLuaEnv::getSession(TEditManagerSession*& out, bool raiseIt) const {
    out = session_;
    // The current session is a fallback for an environment without its own.
    if (!out)
        if (TEditManager* manager = editManager())
            out = manager->currentSession();
    if (out)
        return true;
    if (raiseIt)
        raise("An edit session is needed");
    return false;
}

bool TLuaEnv::getEditSession(TEditManagerSession*& out, bool raiseIt) const {
    // The session is stored in out before the mode is tested, so a false answer does not mean that
    // out is null.
    if (!getSession(out, raiseIt))
        return false;
    const int mode = scriptSessionOps().intMode(*out);
    if (mode == imNormal || mode == imNested)
        return true;
    if (raiseIt)
        raise("Active (in edit mode) session link needed.");
    return false;
}

void TLuaEnv::onNotify(TAppNotification* msg) {
    if (msg->kind() == nkFileChanged) {
        auto* change = notificationCast<TFileChangeNotification>(msg);
        if (!change || !change->path().equals(path_, true))
            return;
        // The reload is handed to the notification as a request instead of being done in the
        // middle of the delivery.
        if (path_.fileTime() > loadTime_)
            change->addReaction(new TScriptReloadRequest(path_, true), false);
        return;
    }
    if (msg->kind() == nkScriptMetaLine && session_) {
        auto* note = notificationCast<TScriptNotification>(msg);
        if (!note)
            return;
        TScriptMetaLine* line = note->payload().metaLine;
        // Only a line with a source, in the sub-file this session edits, can change the script. An
        // emptied source leaves the present script running.
        if (!line || line->getSource().isEmpty() || line->getSubFile() != scriptSessionOps().subFile(*session_))
            return;
        const TString newPath = line->getSource();
        // Made for this very change (the manager loads before the environment hears of it).
        if (newPath.equals(path_, true))
            return;
        watch(folderWithSep(newPath));
        // Set before the reload, because init loads whatever path_ names.
        path_ = newPath;
        if (owner_ && !owner_->mayRun(path_, session_)) {
            if (depth_ > 0)
                return;  // the old script goes on running; the new one was refused
            // A refused script is closed without a new start, but the same pair of notices goes
            // out as for a reload, so listeners waiting for its end are not left hanging.
            postScriptNotice(nkScriptReloading, this);
            deinit();
            postScriptNotice(nkScriptReloaded, this);
            return;
        }
        reload();
    }
}
