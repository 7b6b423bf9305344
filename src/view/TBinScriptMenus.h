// The part-bin and colour-bin menus of the main menu, the Scripts menu and the animation
// selection menu. Until scripts can be loaded, the Scripts menu holds the console command and
// the animation menu offers "none".
//
// GUI thread only.
#pragma once

#include "app/TNotifyHub.h"
#include "app/TScriptActivity.h"
#include "gui/TGuiMenuBase.h"
#include "view/TMainMenus.h"

// "Part bin": every row at once; open windows redraw when the part bin's state changes.
class TPartBinFilterMenu : public TActionListMenu, public TNotifyClient {
public:
    explicit TPartBinFilterMenu(TGuiMenuBase* parent);
    void onNotify(TAppNotification* msg) override;
};

// "Color bin": open windows redraw when the colour bin's state changes.
class TColorBinMenu : public TActionListMenu, public TNotifyClient {
public:
    explicit TColorBinMenu(TGuiMenuBase* parent);
    void onNotify(TAppNotification* msg) override;
};

// The caption of a script's menu: the file name of its path without folder ("/" or "\") and
// extension; everything after the last separator when there is no extension.
TString scriptMenuCaption(const TString& path);

// One script's menu: "Reload script" (the script's macros join it later).
class TScriptEnvMenu : public TGuiSubMenu {
public:
    TScriptEnvMenu(TGuiMenuBase* parent, const TString& path);
    TString getCaption() const override { return scriptMenuCaption(path_); }
    TString getHint() const override;
    int getHotKey() const override;
    // Follows the script's macros.
    bool childrenValid() const override { return false; }
    void fillChildren() override;
    const TString& path() const { return path_; }

private:
    TString path_;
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

// "Scripts": the console command, then the global and the session scripts under the captions
// "Global" and "Local" when there are any. Rebuilt when a script environment comes or goes.
class TGlobalLocalMenu : public TGuiSubMenu, public TNotifyClient {
public:
    explicit TGlobalLocalMenu(TGuiMenuBase* parent);
    bool childrenValid() const override { return false; }
    void fillChildren() override;
    void onNotify(TAppNotification* msg) override;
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

// "Select animation": empty without a current session; the session's and the global
// animations, or the single "none" row.
class TSelectAnimMenu : public TGuiSubMenu, public TNotifyClient {
public:
    explicit TSelectAnimMenu(TGuiMenuBase* parent);
    bool childrenValid() const override { return false; }
    void fillChildren() override;
    TString getCaption() const override { return TString("Select animation"); }
    TString getHint() const override { return TString("Select the active/current animation."); }
    void onNotify(TAppNotification* msg) override;
};
