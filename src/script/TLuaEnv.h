// A script environment: one Lua 5.3 state running one script file (a global script or a
// model's main script). It makes and configures the state, runs the main chunk once and later
// global functions by name, stops every run after the time limit, caps the state's memory,
// reports errors to the log and the script console, and reloads itself when its file or the
// model's SCRIPT line changes.
//
// An environment is never closed while its Lua code is on the stack: a close, a delete or a
// reload asked for during a run waits until the outermost run returns.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "app/TNotifyHub.h"
#include "foundation/TTimeUtils.h"
#include "script/TLuaArgs.h"

class TEditManagerSession;
class TLDFileWatcher;
class TLogWriter;
class TLuaEnv;

inline constexpr int luaDefaultMaxExecTime = 250;
inline constexpr size_t luaDefaultMemoryCap = size_t(512) << 20;

// The registry key of the environment.
inline constexpr const char* luaEnvRegistryKey = "zrvEnv";

// What an environment needs of its owner (the script manager).
class TLuaEnvOwner {
public:
    virtual ~TLuaEnvOwner() = default;
    // The running environment (set for the time of a run, restored after it).
    virtual void setRunningEnv(TLuaEnv* env) = 0;
    virtual TLuaEnv* runningEnv() const = 0;
    virtual int maxExecTime() const = 0;
    // The scripts folder (with its trailing separator) and its sub-folders.
    virtual TString scriptsDir() const = 0;
    // The outermost run of env returned while a delete was pending: the owner deletes it.
    virtual void deletePending(TLuaEnv* env) = 0;
    // A model's main script outside the scripts folder runs only once the user agreed.
    virtual bool mayRun(const TString& path, TEditManagerSession* session) = 0;
    // Whether a model's script (mainPath) may load the Lua file modulePath through require: one
    // inside the scripts folder always, one beside the script only while the agreement still
    // covers it; false with the reason for the script.
    virtual bool mayLoadModule(const TString& mainPath, const TString& modulePath, std::string& reason) {
        (void)mainPath;
        (void)modulePath;
        (void)reason;
        return true;
    }
    // The file monitor that watches the scripts' folders; null: none.
    virtual TLDFileWatcher* watcher() const = 0;
};

// A class of the zrv library: the opener registers it after vector, matrix and dialog.
struct TLuaClassSpec {
    const char* name;
    const luaL_Reg* classFns;
    const char* metaName;
    const luaL_Reg* methods;
};
// Classes added by other subsystems (the model, animation, macro and bin classes), in order.
void addLuaClass(const TLuaClassSpec& spec);

class TLuaEnv : public TLuaArgs, public TNotifyClient {
public:
    // Runs init at once.
    TLuaEnv(const TString& path, TEditManagerSession* session, TLuaEnvOwner* owner);
    ~TLuaEnv() override;
    TLuaEnv(const TLuaEnv&) = delete;
    TLuaEnv& operator=(const TLuaEnv&) = delete;

    bool init();
    void deinit();
    void close();
    // Posts 117, deinit, init, posts 118. During a run: done when the outermost run returns.
    bool reload();
    bool runFunction(const TString& name);
    bool runFile(const TString& path, bool report, TLogWriter* section);

    void onNotify(TAppNotification* msg) override;

    const TString& path() const { return path_; }
    TEditManagerSession* session() const { return session_; }
    // Whether require may load the Lua file (native path) for this environment: always for a
    // script without a model, else as the owner's agreement says (false with the reason).
    bool mayLoadModule(const std::string& nativeFile, std::string& reason) const;
    // The session closed: the environment forgets it.
    void forgetSession() { session_ = nullptr; }
    bool isOpen() const { return state() != nullptr; }
    double lastRunMs() const { return lastRunMs_; }
    int64_t loadTime() const { return loadTime_; }
    // Runs of this environment on the stack.
    int runDepth() const { return depth_; }
    // A run waiting for the user: the time spent does not count (the run in progress starts
    // its clock again).
    void restartStopWatch();
    // Deleted by the owner as soon as the outermost run returns.
    void markForDeletion() { deletePending_ = true; }
    bool deletionPending() const { return deletePending_; }
    // Memory the state holds, in bytes.
    size_t memoryUsed() const { return alloc_.used; }

    // The environment's own session, else the current one; raises "An edit session is needed".
    bool getSession(TEditManagerSession*& out, bool raise) const;
    // As getSession, in interaction mode 1 or 2.
    bool getEditSession(TEditManagerSession*& out, bool raise) const;

    // The memory cap of states made from now on (tests lower it).
    static void setMemoryCap(size_t bytes);

    struct Alloc {
        size_t used = 0;
        size_t cap = luaDefaultMemoryCap;
    };

private:
    // Makes the environment the running one and times the run; afterwards restores the outer
    // run and carries out a pending reload or delete. Answers the call's status.
    int protectedRun(const TString& name, int posted, bool* deleted);
    void setPath(const TString& path);
    void finishRun();
    // Watches this folder (empty: none) in place of the one watched before.
    void watch(const TString& folder);

    TString path_;
    TEditManagerSession* session_;
    TLuaEnvOwner* owner_;
    int64_t loadTime_ = 0;
    double lastRunMs_ = 0;
    int depth_ = 0;
    bool deletePending_ = false;
    bool reloadPending_ = false;
    TString runError_;
    TString watchedFolder_;
    Alloc alloc_;
};

// The environment of a state (registry "zrvEnv"); null for a state without one.
TLuaEnv* getLuaEnv(lua_State* L);

// Writes the text to the log as an error and adds it to the script console.
void scriptMessage(const TString& text);

// Posts a script notification of kind for env on the hub, when there is one.
void postScriptNotice(int kind, TLuaEnv* env);

// The ui that the dialog class and the script manager's questions use.
class TScriptUi {
public:
    virtual ~TScriptUi() = default;
    virtual void showMessage(const TString& message, const TString& caption) = 0;
    // false: cancelled (value unchanged).
    virtual bool input(TString& value, const TString& message, const TString& caption) = 0;
    // true for Yes.
    virtual bool confirm(const TString& caption, const TString& message) = 0;
    // The chosen 0-based index, -1 when cancelled.
    virtual int choice(const TString& caption, const TString& message, const TStringList& items, int def) = 0;
};
// Null: the environment manager's questions.
void setScriptUi(TScriptUi* ui);
TScriptUi& scriptUi();
