// The part-bin and colour-bin menus of the main menu, the Scripts menu with one menu per
// script, the animation selection menu and the Session menu's Scripting and Animation menus.
//
// GUI thread only.
#pragma once

#include <vector>

#include "app/TNotifyHub.h"
#include "app/TScriptActivity.h"
#include "gui/TGuiMenuBase.h"
#include "view/TMainMenus.h"

// "Part bin": every row at once; open windows redraw when the part bin's state changes.
class TPartBinFilterMenu : public TRelayoutOnNotify<TActionListMenu> {
public:
    explicit TPartBinFilterMenu(TGuiMenuBase* parent);
};

// "Color bin": open windows redraw when the colour bin's state changes.
class TColorBinMenu : public TRelayoutOnNotify<TActionListMenu> {
public:
    explicit TColorBinMenu(TGuiMenuBase* parent);
};

// The caption of a script's menu: the file name of its path without folder ("/" or "\") and
// extension; everything after the last separator when there is no extension.
TString scriptMenuCaption(const TString& path);

// One script's menu: "Reload script", "Open script", its macros under "Macros" and its
// animations under "Animations". Rebuilt when the script runs, closes or declares macros and
// animations; its windows close when the script is removed.
class TScriptEnvMenu : public TGuiSubMenu, public TNotifyClient {
public:
    // env: not owned; only compared with the listed environments.
    TScriptEnvMenu(TGuiMenuBase* parent, const TString& path, TLuaEnv* env);
    TString getCaption() const override { return caption_; }
    TString getHint() const override;
    int getHotKey() const override;
    // Follows the script's macros and animations.
    bool childrenValid() const override { return false; }
    void fillChildren() override;
    void onNotify(TAppNotification* msg) override;
    const TString& path() const { return path_; }
    TLuaEnv* env() const { return env_; }
    // The entry names this menu's script.
    bool isFor(const TScriptMenuEntry& entry) const { return entry.path == path_ && entry.env == env_; }

private:
    TString path_;
    TLuaEnv* env_;
    TString caption_;
};

// The script menus of one part of the Scripts menu: made for new scripts, deleted for vanished
// ones, kept in natural caption order ("s2" before "s10"). The menus live among the parent's
// children while they are appended; the list decides when they go.
class TScriptEnvMenuList {
public:
    explicit TScriptEnvMenuList(TGuiMenuBase* parent) : parent_(parent) {}
    TScriptEnvMenuList(const TScriptEnvMenuList&) = delete;
    TScriptEnvMenuList& operator=(const TScriptEnvMenuList&) = delete;
    // The menus follow the listed scripts; the parent must not hold them while this runs.
    void sync(const std::vector<TScriptMenuEntry>& scripts);
    // A captioned separator (when caption is not empty) and the menus, appended to the parent;
    // nothing for an empty list.
    void appendTo(const TString& caption);
    int count() const { return int(menus_.size()); }
    TScriptEnvMenu* at(int i) const { return menus_[size_t(i)]; }

private:
    TGuiMenuBase* parent_;
    std::vector<TScriptEnvMenu*> menus_;  // not owned while appended to the parent
};

// Runs one macro of a script (named by the script's path and the macro's name).
class TMacroMenuItem : public TGuiMenuBase {
public:
    TMacroMenuItem(TGuiMenuBase* parent, const TString& path, const TScriptMacroEntry& macro);
    TString getCaption() const override { return macro_.name; }
    TString getHint() const override { return macro_.hint; }
    int getHotKey() const override;
    bool closesMenu() const override { return true; }
    bool execute(TGuiMenuWindow* window) override;

private:
    TString path_;
    TScriptMacroEntry macro_;
};

// Makes one animation of a script the current one and plays it.
class TAnimMenuItem : public TGuiMenuBase {
public:
    TAnimMenuItem(TGuiMenuBase* parent, const TAnimationMenuEntry& animation)
        : TGuiMenuBase(parent, mkAnimationItem), animation_(animation) {}
    TString getCaption() const override { return animation_.name; }
    TString getHint() const override;
    bool closesMenu() const override { return true; }
    bool execute(TGuiMenuWindow* window) override;

private:
    TAnimationMenuEntry animation_;
};

// Reloads one script.
class TReloadScriptMenuItem : public TGuiRunMenuEntry {
public:
    TReloadScriptMenuItem(TGuiMenuBase* parent, const TString& path);
    TString getCaption() const override { return TString("Reload script"); }
    TString getHint() const override;
    bool closesMenu() const override { return true; }

protected:
    void run() override;

private:
    TString path_;
};

// Opens one script with the desktop's default ".lua" handler.
class TOpenScriptItem : public TGuiMenuBase {
public:
    // scriptEnv: not owned; looked up among the listed environments before use.
    TOpenScriptItem(TGuiMenuBase* parent, TLuaEnv* scriptEnv, const TString& path)
        : TGuiMenuBase(parent, mkOpenScript), scriptEnv_(scriptEnv), path_(path) {}
    TString getCaption() const override { return TString("Open script"); }
    TString getHint() const override;
    bool closesMenu() const override { return true; }
    // False when the environment is no longer listed or its script could not be opened.
    bool execute(TGuiMenuWindow* window) override;
    TLuaEnv* scriptEnv() const { return scriptEnv_; }

private:
    TLuaEnv* scriptEnv_;
    TString path_;
};

// "Scripts": the console command, then the global and the session scripts under the captions
// "Global" and "Local" when there are any. Rebuilt when a script environment comes or goes.
class TGlobalLocalMenu : public TGuiSubMenu, public TNotifyClient {
public:
    explicit TGlobalLocalMenu(TGuiMenuBase* parent);
    bool childrenValid() const override { return false; }
    void fillChildren() override;
    void onNotify(TAppNotification* msg) override;
    // The menus of the scripts without a session, and of those of an edit session.
    const TScriptEnvMenuList& globalMenus() const { return globalMenus_; }
    const TScriptEnvMenuList& localMenus() const { return localMenus_; }

private:
    TScriptEnvMenuList globalMenus_;
    TScriptEnvMenuList localMenus_;
};

// An animation to make current; without one, the "none" row shown when no animation exists.
class TSetActiveAnimMenuItem : public TGuiMenuChoice {
public:
    explicit TSetActiveAnimMenuItem(TGuiMenuBase* parent) : TGuiMenuChoice(parent) {}
    TSetActiveAnimMenuItem(TGuiMenuBase* parent, const TAnimationMenuEntry& entry)
        : TGuiMenuChoice(parent), entry_(entry), hasAnimation_(true) {}
    TString getCaption() const override { return hasAnimation_ ? entry_.name : TString("none"); }
    TString getHint() const override;
    bool isEnabled() const override { return hasAnimation_; }
    bool closesMenu() const override { return true; }
    bool isCurrent() const override { return !hasAnimation_ || isCurrentAnimation(entry_); }
    void select() override;

private:
    TAnimationMenuEntry entry_;
    bool hasAnimation_ = false;
};

// "Select animation": empty without a current session; the session's animations under "Local"
// and the global ones under "Global", or the single "none" row.
class TSelectAnimMenu : public TGuiSubMenu, public TNotifyClient {
public:
    explicit TSelectAnimMenu(TGuiMenuBase* parent);
    bool childrenValid() const override { return false; }
    void fillChildren() override;
    TString getCaption() const override { return TString("Select animation"); }
    TString getHint() const override { return TString("Select the active/current animation."); }
    void onNotify(TAppNotification* msg) override;
};

// The Session menu's "Scripting": the console and the current session's script.
class TSessionScriptingMenu : public TActionListMenu {
public:
    explicit TSessionScriptingMenu(TGuiMenuBase* parent)
        : TActionListMenu(parent, 7, {"scriptMan_showConsole", "scriptMan_curReload", "scriptMan_curOpen"}) {}
};

// The Session menu's "Animation": the animation selection, keeping the animation's placements
// and camera, and the animation exports.
class TSessionAnimationMenu : public TGuiSubMenu {
public:
    explicit TSessionAnimationMenu(TGuiMenuBase* parent) : TGuiSubMenu(parent, 8) {}
    void fillChildren() override;
    TGuiMenuBase* selectAnimMenu = nullptr;
};
