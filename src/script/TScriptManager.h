// The script manager: owns every script environment, loads the global scripts once the
// program has started and a model's main script when its session becomes current (after the
// user agreed, for a script outside the scripts folder), drops it when the session closes,
// notices new global scripts on disk, forwards model changes to the Lua link objects, holds the
// scripting settings and offers the scripting actions. GUI thread only.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/TAction.h"
#include "app/TActionRow.h"
#include "app/TNotifyHub.h"
#include "foundation/TWinState.h"
#include "script/TLuaEnv.h"

class TActionRegistry;
class THotKeyGroup;
class TIniFile;
class TScriptMetaLine;

class TScriptManager : public TNotifyClient, public TLuaEnvOwner {
public:
    // With a registry, the three actions join it (context "globalHotKeys", the script place of
    // the global key chain).
    explicit TScriptManager(TActionRegistry* registry = nullptr);
    ~TScriptManager() override;
    TScriptManager(const TScriptManager&) = delete;
    TScriptManager& operator=(const TScriptManager&) = delete;

    // Kinds 60, 59, 62, 111, 3, 6, 37, the change-group kinds, 38.
    void subscribe();
    void onNotify(TAppNotification* msg) override;
    // Group "scripting" of "main.cfg", and the kept answers to model scripts.
    void configIO(TIniFile& cfg, bool load);

    TLuaEnv* addEnv(const TString& path, TEditManagerSession* session);
    void removeEnv(int index);
    int indexOf(const TString& path) const;
    TLuaEnv* getEnv(const TString& path);
    // session: the line's when its subfile does not name one.
    TLuaEnv* getSessionEnv(TScriptMetaLine* line, TEditManagerSession* session = nullptr);
    TLuaEnv* sessionEnv(const TEditManagerSession* session) const;
    void loadGlobalScripts();
    void clear();
    void listSessionEnvs(std::vector<TLuaEnv*>& out) const;
    void listGlobalEnvs(std::vector<TLuaEnv*>& out) const;
    int envCount() const { return int(envs_.size()); }
    TLuaEnv* envAt(int i) const { return envs_[size_t(i)].get(); }
    // Reloads env (when no run of it is on the stack; otherwise after the outermost run).
    bool reloadEnv(TLuaEnv* env);
    // Opens env's script file with the desktop's default ".lua" handler (launcher: the program
    // that starts it, given the path as its one argument). A file that is not a listed ".lua"
    // script, a missing launcher or a failed start answers false and tells the user why.
    bool openEnvScript(TLuaEnv* env, const char* launcher = "xdg-open");
    // A Lua run is in progress.
    bool anyRunning() const { return running_ != nullptr; }
    THotKeyGroup* actions() const { return actions_.get(); }

    // A script the user picked or created for a model counts as agreed.
    void agree(const TString& path);

    // Registries of the Lua link objects into the model (filled by their classes).
    enum TLinkRegistry : int { lrSubfile = 0, lrLine, lrRefSet, lrSession, lrCount };
    void registerLink(TLinkRegistry registry, TLuaObject* object);
    void unregisterLink(TLinkRegistry registry, TLuaObject* object);

    int getMaxExecTime() const { return maxExecTime_; }
    // Values of 0 or below: no limit; 1 to 4 become 5.
    void setMaxExecTime(int ms);
    TWinState& consoleWinState() { return consoleWinState_; }
    void setScriptsDir(const TString& folder) { scriptsDir_ = folder; }
    void setWatcher(TLDFileWatcher* watcher) { watcher_ = watcher; }

    // TLuaEnvOwner
    void setRunningEnv(TLuaEnv* env) override { running_ = env; }
    TLuaEnv* runningEnv() const override { return running_; }
    int maxExecTime() const override { return maxExecTime_; }
    TString scriptsDir() const override;
    // The script templates below the scripts folder, by their relative paths, sorted.
    void listTemplates(TStringList& out) const;
    // Copies a template next to a model (CR LF); asks before overwriting when ask is set. A
    // script made here counts as agreed for running.
    bool createFromTemplate(const TString& name, const TString& destination, bool ask);
    void deletePending(TLuaEnv* env) override;
    bool mayRun(const TString& path, TEditManagerSession* session) override;
    bool mayLoadModule(const TString& mainPath, const TString& modulePath, std::string& reason) override;
    TLDFileWatcher* watcher() const override { return watcher_; }

    // FNV-1a over the file's bytes; 0 when unreadable.
    static uint64_t contentHash(const TString& path);
    // The hash kept with an agreed script: its content and that of every Lua file beside it
    // (what its require may load from there), by name; 0 when the script is unreadable.
    static uint64_t agreementHash(const TString& path);

private:
    // Deletes env now, or once its outermost run returned.
    void dispose(std::unique_ptr<TLuaEnv> env);
    void postEnv(int kind, TLuaEnv* env);
    void forward(TLinkRegistry registry, TAppNotification* msg);
    bool insideScriptsDir(const TString& path) const;

    std::unique_ptr<THotKeyGroup> actions_;
    TActionRegistry* registry_;
    TLuaEnv* running_ = nullptr;
    int maxExecTime_ = luaDefaultMaxExecTime;
    TWinState consoleWinState_{false, 400, 200};
    std::vector<std::unique_ptr<TLuaEnv>> envs_;
    // Environments taken out of the list while they ran: deleted when their run returns.
    std::vector<std::unique_ptr<TLuaEnv>> dying_;
    std::vector<TLuaObject*> links_[lrCount];
    TString scriptsDir_;
    TLDFileWatcher* watcher_ = nullptr;
    // Agreed model scripts: path and content hash.
    std::vector<std::pair<TString, uint64_t>> agreed_;
    // Refused until the program ends.
    std::set<TString> refused_;
    // Sessions whose script question is open (the question's event loop may ask again).
    std::set<const TEditManagerSession*> asking_;
};

TScriptManager* scriptManager();
void setScriptManager(TScriptManager* manager);

// The actions 90000 + kind as rows: 0 console, 1 reload the current session's script, 2 open it.
std::vector<TActionRow> scriptManagerRows(TScriptManager& manager);
