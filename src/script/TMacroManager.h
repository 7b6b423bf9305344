// Macros: named commands that scripts declare, each with a hint and a "run" event bound to a
// global function of its script. The macro manager is the one registry of all macros; the macro
// list is its hot-key context ("macroHotKeys"), where every macro of a global script with a
// bound run event has an action. When a script's Lua state closes its macros go, and their
// actions are parked under the macros' display names, so that a reloaded script that declares
// the same macro again gets the same action back, with its id and hot key. GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "app/TAction.h"
#include "app/THotKeyGroup.h"
#include "app/TNotifyHub.h"
#include "foundation/TString.h"
#include "foundation/TStringList.h"

class TActionRegistry;
class TLuaEnv;
class TMacro;
class TMacroList;

inline constexpr const char* macroErrRunning = "Value can not be changed during macro run.";
inline constexpr const char* macroErrUnknownEvent = "Unknown event.";
inline constexpr const char* macroErrNotUnique = "run function must be unique among all macros in file.";

class TMacroAction : public TAction {
public:
    TMacroAction(TMacro* macro, int id) : macro_(macro), id_(id) {}
    bool execute(int step) override;
    int getId() const override { return id_; }
    void getName(TString& out) const override;
    int getDefaultHotKey() const override { return noHotKey; }
    void getCaption(TString& out) const override;
    void getHint(TString& out, bool detailed) const override;
    void getCategory(TString& out) const override;
    bool isAvailable() const override { return false; }
    bool isEnabled() const override { return true; }

    TMacro* macro() const { return macro_; }
    void setMacro(TMacro* macro) { macro_ = macro; }

private:
    TMacro* macro_;
    const int id_;
    TString parkedName_;
    friend class TMacroList;
};

class TMacro {
public:
    TMacro(TLuaEnv* env, const TString& name, TMacroList* list);
    ~TMacro();
    TMacro(const TMacro&) = delete;
    TMacro& operator=(const TMacro&) = delete;

    TLuaEnv* env() const { return env_; }
    // Unique over the program run: a handle holds the pointer and this number.
    uint64_t serial() const { return serial_; }
    const TString& name() const { return name_; }
    const TString& hint() const { return hint_; }
    void setHint(const TString& hint) { hint_ = hint; }
    const TString& runFunction() const { return runFunction_; }
    TMacroAction* action() const { return action_; }
    void setAction(TMacroAction* action) { action_ = action; }

    // Refused (error set, false) while this macro runs, for an event other than "run", or when
    // another macro of the script runs that function.
    bool setEvent(const TString& event, const TString& functionName, TString& error);
    bool setRunFunction(const TString& functionName, TString& error);
    // Runs the run function in the script's session (else the current one) and records what it
    // changed as one undo entry; whether the function ran without error.
    bool run();
    bool runIfSet();
    // The script path relative to the scripts folder, ":", the run function.
    void getDisplayName(TString& out) const;
    TString displayName() const;

private:
    TLuaEnv* env_;
    TMacroList* list_;
    TMacroAction* action_ = nullptr;
    const uint64_t serial_;
    TString name_;
    TString hint_;
    TString runFunction_;
};

// The "macroHotKeys" context with the live macro actions, and the parked ones by display name.
class TMacroList : public THotKeyGroup {
public:
    TMacroList();
    explicit TMacroList(TActionRegistry& registry);
    ~TMacroList() override;
    int getKind() const override { return hkcMacros; }
    // Saving writes the parked actions' keys too: a script closed before the save keeps them.
    void hotKeysIO(TIniFile& ini, bool load) override;

    // Only macros of scripts without a session get an action.
    void add(TMacro* macro);
    void remove(TMacro* macro);
    int parkedCount() const { return int(parked_.size()); }

private:
    int takeId();
    // The hot key the main hot-key file gives this display name (none when it names none).
    int storedHotKey(const TString& displayName) const;

    TActionRegistry* registry_ = nullptr;
    std::vector<std::pair<TString, TMacroAction*>> parked_;  // sorted by display name, owned
};

class TMacroManager : public TNotifyClient {
public:
    explicit TMacroManager(TActionRegistry* registry = nullptr);
    ~TMacroManager() override;
    TMacroManager(const TMacroManager&) = delete;
    TMacroManager& operator=(const TMacroManager&) = delete;

    void onNotify(TAppNotification* msg) override;
    // Kind 116 (done by the constructor too, when the hub is there).
    void subscribeEvents();

    // A new macro is announced with kind 129.
    TMacro* findOrAddMacro(const TString& name, TLuaEnv* env);
    int indexOf(const TString& name, const TLuaEnv* env) const;
    int findByRunFunction(const TString& functionName, const TLuaEnv* env, const TMacro* excluded) const;
    // Posts 130, then deletes the macro.
    void removeAt(int index);
    // null: every macro at once, without notifications.
    void removeMacrosOf(const TLuaEnv* env);
    // The names with the macros as objects, in registry order.
    void listMacrosOf(const TLuaEnv* env, TStringList& out) const;
    void listMacrosOf(const TLuaEnv* env, std::vector<TMacro*>& out) const;
    // Whether the macro still exists (handles are checked before use).
    bool contains(const TMacro* macro) const;

    int count() const { return int(macros_.size()); }
    TMacro* at(int i) const { return macros_[size_t(i)].get(); }
    TMacro* runningMacro() const { return running_; }
    void setRunningMacro(TMacro* macro) { running_ = macro; }
    TMacroList& list() { return *list_; }

private:
    std::vector<std::unique_ptr<TMacro>> macros_;
    TMacro* running_ = nullptr;
    std::unique_ptr<TMacroList> list_;
};

TMacroManager* macroManager();
void setMacroManager(TMacroManager* manager);

// The registry the action class of the scripts looks actions up in; null: the environment
// manager's.
void setLuaActionRegistry(TActionRegistry* registry);
