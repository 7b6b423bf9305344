// The menu-bar manager: owns the main menu and the menu-group open actions, keeps the list of
// open menu windows and opens menu windows at a point or in place of another window.
//
// One object, created at start-up after the editing manager; GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "app/THotKeyGroup.h"
#include "app/TNotifyHub.h"
#include "gui/TGuiContextMenu.h"
#include "gui/TMenuBarItems.h"
#include "gui/TMenuBarSettings.h"
#include "gui/TMenuBarWin.h"

class TEnvironmentManager;
class TGuiMenuBase;
class TGuiMenuPanel;
class TGuiMenuWindow;
class TGuiWidget;
class TAction;
class TFontTexture;
class TIniFile;
class TTexture;
struct TGuiInputEvent;

// What the menus need of the renderer; the program fills them, tests give fakes. Every link may
// be missing: no face (texts measure 0 unless fixed metrics are installed), no pictures, hot
// tracking allowed, no GL context.
struct TMenuLinks {
    // The prepared face of a GUI font slot (TGuiFont).
    std::function<TFontTexture*(int slot)> face;
    // The texture of a GUI template picture (TGuiImage) at its size.
    std::function<TTexture*(int image)> image;
    // The same, with a cross of side x side pixels standing in when the picture is missing.
    std::function<TTexture*(int image, int side)> imageOrCross;
    // The renderer's "allowHotTracking".
    std::function<bool()> allowHotTracking;
    // The renderer has its OpenGL context.
    std::function<bool()> glReady;
};

// A registered hot-key context of a fixed kind.
class TMenuHotKeyGroup : public THotKeyGroup {
public:
    TMenuHotKeyGroup(TActionRegistry& registry, int kind) : THotKeyGroup(registry), kind_(kind) {}
    int getKind() const override { return kind_; }

private:
    int kind_;
};

// The modal dialogs of the menu-bar commands; a command whose dialog is missing is disabled.
struct TMenuBarDialogs {
    std::function<bool()> menuBarCfgDlg;
    std::function<bool()> hotKeyDlg;
};

// The popup menus the manager keeps for the editing area.
enum TPopupKind : int {
    pkEmptyArea = 0,  // an editing pane without a session
    pkViewMode,       // interaction mode 0
    pkEditing,        // interaction modes 1 and 2
    pkAnimation,      // interaction mode 3
    pkNoMode,         // interaction mode 4
    pkCompass,        // the expanded editing compass
    pkStepping,       // the stepping presets (compass labels)
    pkManipHandles,   // a handle of the editing pin or the edit rectangle
    pkPopupCount
};

// Codes of the menu display notification (kind 30).
enum TMenuOptionCode : int { moSmallFont = 0, moShowMenuBar = 1 };

class TMenuBarManager : public TNotifyClient, public TMenuBarSource {
public:
    // Offset of a window opened beside a point (not exact): right of and below it.
    static constexpr int besideOffset = 10;

    // env: the window manager the menu windows go to (not owned; may be null in tests, the
    // windows are then only made and placed). Creates the 41 open actions in the "menuOpen"
    // context, registered with the env's action registry when there is one.
    explicit TMenuBarManager(TEnvironmentManager* env);
    ~TMenuBarManager() override;
    TMenuBarManager(const TMenuBarManager&) = delete;
    TMenuBarManager& operator=(const TMenuBarManager&) = delete;

    TEnvironmentManager* env() const { return env_; }
    const TMenuLinks& links() const { return links_; }
    void setLinks(const TMenuLinks& links) { links_ = links; }

    // ---- the main menu (owned)
    TGuiMenuBase* mainMenu() const { return mainMenu_.get(); }
    // Takes the menu; the old one's windows are closed first.
    void setMainMenu(std::unique_ptr<TGuiMenuBase> menu);
    // The first submenu entry of the main menu's tree (depth first, in entry order, dirty
    // children built first) that opens the group; null when none does.
    TGuiMenuBase* findMenuEntry(int group);

    // ---- menu windows
    const std::vector<TGuiMenuWindow*>& menuWindows() const { return menuWindows_; }
    TGuiMenuWindow* currentMenuWindow() const { return currentMenuWindow_; }
    void setCurrentMenuWindow(TGuiMenuWindow* window) { currentMenuWindow_ = window; }
    // A window registers itself when made and unregisters when destroyed.
    void addMenuWindow(TGuiMenuWindow* window);
    void removeMenuWindow(TGuiMenuWindow* window);
    // Builds the menu's dirty children, lets it make its window and puts the window's top-left
    // corner at the canvas point (y up) when exact, else 10 pixels right of and below it; the
    // window goes to the window manager. Null for a null menu.
    TGuiMenuWindow* openMenuAt(TGuiMenuBase* menu, int x, int y, bool exact);
    // openMenuAt at the window manager's last mouse position, not exact.
    TGuiMenuWindow* openMenuAtMouse(TGuiMenuBase* menu);
    // Closes the window and opens the menu exactly at its top-left corner, with its pin; false
    // for a null menu (the window then stays).
    bool openMenuBelow(TGuiMenuPanel* window, TGuiMenuBase* menu);
    // Closes every open menu window but the given one whose pin is off.
    void closeOtherMenuWindows(const TGuiWidget* window);
    // Closes every open menu window, pinned or not.
    void closeAllMenuWindows();
    // Invalidates every open menu window; with relayout each lays itself out again.
    void invalidateMenuWindows(bool relayout);

    // ---- popup menus of the editing area (TPopupKind), built on first use by the maker
    using PopupMaker = std::function<std::unique_ptr<TGuiContextMenu>(int kind)>;
    void setPopupMaker(PopupMaker maker);
    // Null for an unknown kind or while no maker is set.
    TGuiContextMenu* popupMenu(int kind);
    // Opens the popup beside the pointer; false when there is none.
    bool openPopupAtMouse(int kind);

    // ---- settings the menu windows read
    bool useHotTracking() const { return useHotTracking_; }
    void setUseHotTracking(bool use);
    bool useSmallFont() const { return useSmallFont_; }
    void setUseSmallFont(bool use);

    // ---- contexts
    // The 41 open actions, groups 1 to 41 in order.
    THotKeyGroup& menuOpenContext() { return *menuOpenContext_; }
    // The open action of a group (1 to 41), null for any other.
    TAction* openAction(int group) const;
    // The menu-window navigation context; null until the navigation actions exist.
    THotKeyGroup* menuWindowContext() const { return menuWindowContext_; }
    void setMenuWindowContext(THotKeyGroup* context) { menuWindowContext_ = context; }

    // ---- the menu bar
    // The switches of the group "menu" and the bar's two lists in "main.cfg".
    void configIO(TIniFile& ini, bool load);
    bool askUseNewDefaults(bool buttons) { return settings_.askUseNewDefaults(buttons); }
    TMenuBarSettings& settings() { return settings_; }
    const std::vector<int>& menuBarMenus() const { return settings_.menuBarMenus; }
    const std::vector<TMenuBarSlot>& menuBarBtns() const { return settings_.menuBarBtns; }
    // The default lists; allLists: every group 1 to 41 and every registered action.
    void defaultLists(std::vector<int>& menus, std::vector<TMenuBarSlot>& buttons) const;
    void allLists(std::vector<int>& menus, std::vector<TMenuBarSlot>& buttons) const;
    // Replaces both lists; a shown bar rebuilds, scrolls to its start and places its splitter
    // automatically again.
    void setMenuBarLists(const std::vector<int>& menus, const std::vector<TMenuBarSlot>& buttons);
    bool showMenuBar() const { return settings_.showMenuBar; }
    // Stores the switch and announces it (kind 30, code 1), which shows or hides the bar.
    void setShowMenuBar(bool show);
    // The bar window exists exactly while showMenuBar is on; the screen is laid out again.
    void updateMenuBarWindow();
    TMenuBarWin* menuBarWindow() const { return menuBarWindow_; }
    // The global commands, then the menu open keys.
    void handleKey(TGuiInputEvent& key);
    THotKeyGroup& globalContext() { return *globalContext_; }
    THotKeyGroup& menuBarContext() { return *menuBarContext_; }
    void setDialogs(const TMenuBarDialogs& dialogs) { dialogs_ = dialogs; }
    const TMenuBarDialogs& dialogs() const { return dialogs_; }
    TMenuBarPictures& barPictures() { return pictures_; }
    // Hot tracking (29) and menu display (30).
    void onNotify(TAppNotification* msg) override;

    // ---- TMenuBarSource
    int buttonCount() const override { return int(settings_.menuBarBtns.size()); }
    TMenuBarSlot buttonSlot(int index) override { return settings_.resolvedSlot(index); }
    int menuCount() const override { return int(settings_.menuBarMenus.size()); }
    int menuGroupAt(int index) const override { return settings_.menuBarMenus[size_t(index)]; }
    TGuiMenuBase* barMenuEntry(int group) override { return findMenuEntry(group); }
    bool openMenuAtPoint(TGuiMenuBase* menu, int x, int y) override { return openMenuAt(menu, x, y, true) != nullptr; }
    const TAction* groupOpenAction(int group) const override { return openAction(group); }
    bool menuHotTracking() const override;
    TMenuBarPictures* pictures() override { return &pictures_; }
    TFontTexture* titleFont() override;
    void barKey(TGuiInputEvent& key) override;
    // The bar's own commands: show the bar, its configuration, the hot keys, the menu switches.
    TGuiContextMenu* barContextMenu() override;
    void barClosed(TMenuBarWin* bar) override;
    int contentGeneration() const override;

private:
    void createBarContexts();
    void removeMenuBar();
    void postMenuOption(int code);
    void postHotTracking();

    TMenuBarSettings settings_;
    TMenuBarDialogs dialogs_;
    TMenuBarPictures pictures_;
    TMenuBarWin* menuBarWindow_ = nullptr;  // owned by the window manager
    std::unique_ptr<TGuiContextMenu> barMenu_;
    PopupMaker popupMaker_;
    std::unique_ptr<TGuiContextMenu> popups_[pkPopupCount];
    std::unique_ptr<THotKeyGroup> globalContext_;
    std::unique_ptr<THotKeyGroup> ownMenuWindowContext_;
    std::unique_ptr<THotKeyGroup> menuBarContext_;
    TEnvironmentManager* env_;
    TMenuLinks links_;
    std::unique_ptr<TGuiMenuBase> mainMenu_;
    std::vector<TGuiMenuWindow*> menuWindows_;
    TGuiMenuWindow* currentMenuWindow_ = nullptr;
    std::unique_ptr<THotKeyGroup> menuOpenContext_;
    std::vector<TAction*> openActions_;  // groups 1 to 41; owned by the context when registered
    THotKeyGroup* menuWindowContext_ = nullptr;  // not owned
    bool useHotTracking_ = true;
    bool useSmallFont_ = false;
};

// The manager while it exists, else null.
TMenuBarManager* menuBarManager();
// Filled by the start-up (installMenuBar) and by tests; null clears it.
void setMenuBarManager(TMenuBarManager* manager);
