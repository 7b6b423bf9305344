// The main menu and its submenus: the file, session, view, edit and source menus, the recent
// and example files, the export commands, the session switch and step menus, and the entries
// they hold. Entries name their actions by id text; an action that is not registered shows as
// a disabled row with its id text (logged once).
//
// GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "app/TNotifyHub.h"
#include "gui/TGuiContextMenu.h"
#include "gui/TGuiMenuBase.h"
#include "gui/TGuiMenuItem.h"

class TAction;
class TLDSubFile;

class TStringList;

// What the menus ask of the rest of the program; missing links take the window manager's
// editing link and the application's examples folder, and show no recent files.
struct TMainMenuLinks {
    std::function<const TStringList*()> recentFiles;
    std::function<TString()> examplesDir;
    std::function<bool(const TString& path)> openFile;
};

namespace mainmenus {
void setLinks(const TMainMenuLinks& links);
const TMainMenuLinks& links();
// The action of an id text from the window manager's registry; null (logged once) when none.
TAction* findAction(const char* idText);
// Appends an action entry for the id text; a disabled row with the text when not registered.
void addItem(TGuiMenuBase* menu, const char* idText);
// Appends a separator: a line, or a caption.
void addLine(TGuiMenuBase* menu);
void addCaption(TGuiMenuBase* menu, const char* caption);
// Appends the submenu and answers it.
TGuiMenuBase* addSubmenu(TGuiMenuBase* menu, TGuiMenuBase* submenu);
// The recent files (null: none) and the examples folder.
const TStringList* recentList();
TString examplesFolder();
// For menus that show every row: the row count, but no more rows than a window fits into the
// canvas (the window then scrolls instead of being cut off).
int allRows(TGuiMenuBase* menu);
// The renderer has its GL context (the menu-bar manager's link).
bool glReady();
// Every window showing the menu lays itself out again and redraws.
void relayoutWindows(TGuiMenuBase* menu);
// The editing area's popup menu of a TPopupKind (the menu-bar manager's maker); null for an
// unknown kind.
std::unique_ptr<TGuiContextMenu> makePopup(int kind);
// A popup holding the entries of the Edit menu's select (group 14) or selection (group 15)
// menu; null for another group.
std::unique_ptr<TGuiContextMenu> makeMenuPopup(int group);
}  // namespace mainmenus

// A menu whose open windows lay themselves out again on every notification it subscribed to.
template <class Menu>
class TRelayoutOnNotify : public Menu, public TNotifyClient {
public:
    using Menu::Menu;
    void onNotify(TAppNotification* msg) override {
        (void)msg;
        if (mainmenus::glReady())
            mainmenus::relayoutWindows(this);
    }
};

// A row for an action that is not registered: its id text, disabled.
class TMissingActionItem : public TGuiMenuBase {
public:
    TMissingActionItem(TGuiMenuBase* parent, const TString& idText) : TGuiMenuBase(parent, mkActionItem), idText_(idText) {}
    bool isEnabled() const override { return false; }
    TString getCaption() const override { return idText_; }

private:
    TString idText_;
};

// ---- entries

// Reopens one of the recent files. The entry keeps the path it shows: it opens that path while
// the list still holds it, never whatever sits at its old place.
class TRecentFileItem : public TGuiMenuBase {
public:
    TRecentFileItem(TGuiMenuBase* parent, int recentIndex, const TString& path);
    bool closesMenu() const override { return true; }
    TString getCaption() const override;
    TString getHint() const override;
    bool execute(TGuiMenuWindow* window) override;
    int recentIndex() const { return recentIndex_; }
    const TString& path() const { return path_; }

private:
    int recentIndex_;
    TString path_;
};

class TExampleFileItem : public TGuiMenuBase {
public:
    TExampleFileItem(TGuiMenuBase* parent, const TString& filePath, bool scripted);
    bool closesMenu() const override { return true; }
    TString getCaption() const override;
    TString getHint() const override;
    bool execute(TGuiMenuWindow* window) override;
    const TString& filePath() const { return filePath_; }
    bool scripted() const { return scripted_; }

private:
    TString filePath_;
    bool scripted_;
};

// A choice that runs an action and asks a test whether it is current.
class TTestedActionChoice : public TGuiActionChoice {
public:
    TTestedActionChoice(TGuiMenuBase* parent, const char* idText);
    bool closesMenu() const override { return false; }
};

// The editing plane of the current editing window: 0 sides, 1 top, 2 front.
class TEditPlaneChoice : public TTestedActionChoice, public TNotifyClient {
public:
    TEditPlaneChoice(TGuiMenuBase* parent, int plane);
    bool isCurrent() const override;
    void onNotify(TAppNotification* msg) override;
    int plane() const { return plane_; }

private:
    int plane_;
};

// ---- the session switch and step menus

class TSessionSwitchItem : public TGuiMenuChoice {
public:
    TSessionSwitchItem(TGuiMenuBase* parent, TLDSubFile* subFile) : TGuiMenuChoice(parent), subFile_(subFile) {}
    TString getCaption() const override;
    TString getHint() const override;
    bool closesMenu() const override { return true; }
    bool isCurrent() const override;
    void select() override;
    TLDSubFile* subFile() const { return subFile_; }

private:
    TLDSubFile* subFile_;
};

// "Change current session": every open session by its subfile's name.
class TSessionMenu : public TGuiSubMenu, public TNotifyClient {
public:
    explicit TSessionMenu(TGuiMenuBase* parent);
    void fillChildren() override;
    TString getCaption() const override { return TString("Change current session"); }
    TString getHint() const override { return TString("Switch to a different subfile session."); }
    void onNotify(TAppNotification* msg) override;
};

class TStepMenuItem : public TGuiMenuBase {
public:
    TStepMenuItem(TGuiMenuBase* parent, int step, bool goTo) : TGuiMenuBase(parent, mkStepItem), step_(step), goTo_(goTo) {}
    TString getCaption() const override;
    TString getHint() const override;
    bool closesMenu() const override { return !goTo_; }
    TDrawColor textColor() const override;
    bool execute(TGuiMenuWindow* window) override;
    int step() const { return step_; }
    bool goTo() const { return goTo_; }

private:
    int step_;
    bool goTo_;
};

// "Stepping" (the navigation actions and one entry per step that makes it current) or its
// "Move to step" submenu (entries that move the selection into a step). Without a parent it is
// the stepping panel's popup.
class TStepMenu : public TGuiContextMenu, public TNotifyClient {
public:
    TStepMenu(TGuiMenuBase* parent, bool isStepping);
    void fillChildren() override;
    int maxVisibleRows() const override { return isStepping_ ? fixedCount_ + 3 : 10; }
    TString getCaption() const override;
    TString getHint() const override;
    void onNotify(TAppNotification* msg) override;
    int fixedCount() const { return fixedCount_; }
    bool isStepping() const { return isStepping_; }

private:
    void rebuild(bool children);

    int fixedCount_ = -1;
    int builtCount_ = 0;
    bool isStepping_;
};

// ---- submenus

// "Session": the session switch menu, session commands and the grid, interaction, session
// settings, scripting and animation menus.
class TModelMenu : public TGuiSubMenu {
public:
    explicit TModelMenu(TGuiMenuBase* parent) : TGuiSubMenu(parent, 9) {}
    void fillChildren() override { fill(this, this); }
    // The entries into any menu (a popup too); keep, when given, records the submenus.
    static void fill(TGuiMenuBase* menu, TModelMenu* keep);
    int maxVisibleRows() const override;
    TGuiMenuBase* sessionMenu = nullptr;
    TGuiMenuBase* gridMenu = nullptr;
    TGuiMenuBase* interactionMenu = nullptr;
    TGuiMenuBase* settingsMenu = nullptr;
    TGuiMenuBase* scriptingMenu = nullptr;
    TGuiMenuBase* animationMenu = nullptr;
};

// "Recent": "file_clearRecent", a line and the files; "none" for an empty list. Rebuilt on
// every change of the list.
class TFileRecentMenu : public TGuiSubMenu, public TNotifyClient {
public:
    explicit TFileRecentMenu(TGuiMenuBase* parent);
    // The rows follow the list, so they are built again after every change.
    bool childrenValid() const override { return false; }
    void fillChildren() override;
    void onNotify(TAppNotification* msg) override;
};

// "Example": the ".ldr" and ".mpd" files of the examples folder, sorted.
class TFileExampleMenu : public TGuiSubMenu {
public:
    explicit TFileExampleMenu(TGuiMenuBase* parent) : TGuiSubMenu(parent, 3) {}
    void fillChildren() override;
};

class TViewExportMenu : public TGuiSubMenu {
public:
    explicit TViewExportMenu(TGuiMenuBase* parent) : TGuiSubMenu(parent, 12) {}
    void fillChildren() override;
};

class TSrcWinMenu : public TRelayoutOnNotify<TGuiSubMenu> {
public:
    explicit TSrcWinMenu(TGuiMenuBase* parent);
    void fillChildren() override { fill(this); }
    // The entries into any menu (the source window's popup too).
    static void fill(TGuiMenuBase* menu);
    int maxVisibleRows() const override;
};

class TFileMenu : public TRelayoutOnNotify<TGuiSubMenu> {
public:
    explicit TFileMenu(TGuiMenuBase* parent);
    void fillChildren() override { fill(this, this); }
    // The entries into any menu (a popup too); keep, when given, records the submenus.
    static void fill(TGuiMenuBase* menu, TFileMenu* keep);
    TGuiMenuBase* recentMenu = nullptr;
    TGuiMenuBase* exampleMenu = nullptr;
    TGuiMenuBase* exportMenu = nullptr;
};

class TViewMenu : public TGuiSubMenu {
public:
    explicit TViewMenu(TGuiMenuBase* parent) : TGuiSubMenu(parent, 13) {}
    void fillChildren() override { fill(this, this); }
    // The entries into any menu (a popup too); keep, when given, records the submenus.
    static void fill(TGuiMenuBase* menu, TViewMenu* keep);
    TGuiMenuBase* editViewsMenu = nullptr;
};

class TEditMenu : public TGuiSubMenu {
public:
    explicit TEditMenu(TGuiMenuBase* parent) : TGuiSubMenu(parent, 24) {}
    void fillChildren() override { fill(this, this); }
    // The entries into any menu (a popup too); keep, when given, records the submenus.
    static void fill(TGuiMenuBase* menu, TEditMenu* keep);
    TGuiMenuBase* selectMenu = nullptr;
    TGuiMenuBase* selectionMenu = nullptr;
    TGuiMenuBase* steppingMenu = nullptr;
};

// A fixed list of action entries and separators; "|" is a line, "#caption" a captioned one.
class TActionListMenu : public TGuiSubMenu {
public:
    // maxRows: rows shown before the window scrolls; 0 shows every row.
    TActionListMenu(TGuiMenuBase* parent, int group, std::vector<const char*> rows, int maxRows = 20)
        : TGuiSubMenu(parent, group), rows_(std::move(rows)), maxRows_(maxRows) {}
    void fillChildren() override;
    int maxVisibleRows() const override;
    // The rows into any menu (a popup too).
    static void fillRows(TGuiMenuBase* menu, const std::vector<const char*>& rows);

protected:
    std::vector<const char*> rows_;
    int maxRows_;
};

// The menus of the editing views, the selection and the preferences: fixed action lists with
// their submenus.
class TEditViewsMenu : public TActionListMenu {
public:
    explicit TEditViewsMenu(TGuiMenuBase* parent);
    void fillChildren() override;
    TGuiMenuBase* editPlaneMenu = nullptr;
    TGuiMenuBase* viewAngleMenu = nullptr;
    TGuiMenuBase* viewSplitMenu = nullptr;
    TGuiMenuBase* exportMenu = nullptr;
};

class TEditSelectionMenu : public TActionListMenu {
public:
    explicit TEditSelectionMenu(TGuiMenuBase* parent);
    void fillChildren() override { fill(this); }
    // The entries into any menu (a popup too).
    static void fill(TGuiMenuBase* menu);
};

class TPrefsRootMenu : public TGuiSubMenu {
public:
    explicit TPrefsRootMenu(TGuiMenuBase* parent) : TGuiSubMenu(parent, 34) {}
    void fillChildren() override;
    TGuiMenuBase* ldrawMenu = nullptr;
    TGuiMenuBase* openGLMenu = nullptr;
    TGuiMenuBase* editingMenu = nullptr;
    TGuiMenuBase* guiMenu = nullptr;
};

class TSessionSettingsMenu : public TActionListMenu {
public:
    explicit TSessionSettingsMenu(TGuiMenuBase* parent);
};

class TInteractionMenu : public TRelayoutOnNotify<TGuiSubMenu> {
public:
    explicit TInteractionMenu(TGuiMenuBase* parent);
    void fillChildren() override;
};

// "Grid": the snap mode and one choice per position and rotation grid-step preset; rebuilt
// whenever the presets or the current session change.
class TGridMenu : public TGuiSubMenu, public TNotifyClient {
public:
    explicit TGridMenu(TGuiMenuBase* parent);
    bool childrenValid() const override { return false; }
    void fillChildren() override { fill(this); }
    static void fill(TGuiMenuBase* menu);
    int maxVisibleRows() const override;
    void onNotify(TAppNotification* msg) override;
};

class TEditPlaneMenu : public TGuiSubMenu {
public:
    explicit TEditPlaneMenu(TGuiMenuBase* parent) : TGuiSubMenu(parent, 10) {}
    void fillChildren() override { fill(this); }
    static void fill(TGuiMenuBase* menu);
};

class TPlacementMenu : public TActionListMenu {
public:
    explicit TPlacementMenu(TGuiMenuBase* parent);
};

class TReorganizeMenu : public TGuiSubMenu {
public:
    explicit TReorganizeMenu(TGuiMenuBase* parent) : TGuiSubMenu(parent, 21) {}
    void fillChildren() override;
};

class TSelCenterMenu : public TActionListMenu {
public:
    explicit TSelCenterMenu(TGuiMenuBase* parent);
};

class TEditPrefsMenu : public TActionListMenu {
public:
    explicit TEditPrefsMenu(TGuiMenuBase* parent);
    void fillChildren() override;
};

class TPartEditPrefsMenu : public TActionListMenu {
public:
    explicit TPartEditPrefsMenu(TGuiMenuBase* parent);
};

// The GUI Template submenu, then the GUI options; every row at once.
class TGuiPrefsMenu : public TActionListMenu {
public:
    explicit TGuiPrefsMenu(TGuiMenuBase* parent);
    void fillChildren() override;
    TGuiMenuBase* templateMenu = nullptr;
};

// The root of the menu tree (group 0, "Main menu").
class TMainMenu : public TGuiSubMenu {
public:
    TMainMenu() : TGuiSubMenu(nullptr, 0) {}
    void fillChildren() override;
    TString getCaption() const override { return TString("Main menu"); }
    TGuiMenuBase* fileMenu = nullptr;
    TGuiMenuBase* sessionMenu = nullptr;
    TGuiMenuBase* viewMenu = nullptr;
    TGuiMenuBase* editMenu = nullptr;
    TGuiMenuBase* colorBinMenu = nullptr;
    TGuiMenuBase* partBinMenu = nullptr;
    TGuiMenuBase* sourceMenu = nullptr;
    TGuiMenuBase* prefsMenu = nullptr;
    TGuiMenuBase* scriptsMenu = nullptr;
};
