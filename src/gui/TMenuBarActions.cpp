#include "gui/TMenuBarActions.h"

#include "app/TNotifyHub.h"
#include "foundation/TNotifyKinds.h"
#include "gui/TGuiMenuWindow.h"
#include "gui/TMenuBarManager.h"
#include "gui/TMenuBarWin.h"

namespace {

struct ManRow {
    const char* id;
    const char* caption;
    const char* hint;
};
constexpr ManRow manRows[mmKindCount] = {
    {"menuMan_menuBarCfgDlg", "Menubar config ..", "Manage the contents of the menu bar."},
    {"menuMan_hotKeyManDlg", "Hotkey config ..", "Manage the hotkey assignments."},
    {"menuMan_flipHotTracking", "In menus",
     "Enable/disable hot tracking in the menus (The OpenGL option will override this)."},
    {"menuMan_toggleFontSize", "Small menu font", "Toggle the font size used for menu windows."},
    {"menuMan_flipShowMenuBar", "Show menubar", "Show/hide the menu bar."},
};

constexpr const char* navHints[8] = {
    "Move/scroll up.",           "Move/scroll down.",       "Move/scroll left.",
    "Move/scroll right.",        "Move/scroll a page up.",  "Move/scroll a page down.",
    "Move/scroll to top/start.", "Move/scroll to bottom/end.",
};

// The id texts of the menu bar's keys by kind; empty where the bar has none.
constexpr const char* winNavIds[8] = {"menuWin_up",   "menuWin_down", "", "", "menuWin_pgUp",
                                      "menuWin_pgDown", "menuWin_home", "menuWin_end"};
constexpr const char* barNavIds[8] = {"", "", "menuBar_left", "menuBar_right", "", "", "menuBar_home", "menuBar_end"};

}  // namespace

const char* navigationHint(int kind) { return kind >= 0 && kind < 8 ? navHints[kind] : ""; }

// The named keys UP .. END sit eight codes apart from 320 on.
int navigationHotKey(int kind) { return kind >= 0 && kind < 8 ? 320 + 8 * kind : noHotKey; }

// ---------------------------------------------------------------- global commands

TMenuManAction::TMenuManAction(TMenuBarManager& manager, int kind) : manager_(manager), kind_(kind) {
    setHotKey(getDefaultHotKey());
}

void TMenuManAction::getName(TString& out) const { out = TString(manRows[kind_].id); }
void TMenuManAction::getCaption(TString& out) const { out += TString(manRows[kind_].caption); }
void TMenuManAction::getHint(TString& out, bool detailed) const {
    (void)detailed;
    out += TString(manRows[kind_].hint);
}

void TMenuManAction::getStateText(TString& out) const {
    switch (kind_) {
    case mmFlipHotTracking:
        enabledText(manager_.useHotTracking(), out);
        break;
    case mmToggleFontSize:
        yesNoText(manager_.useSmallFont(), out);
        break;
    case mmFlipShowMenuBar:
        yesNoText(manager_.showMenuBar(), out);
        break;
    default:
        TAction::getStateText(out);
    }
}

void TMenuManAction::watchState(TNotifyClient& client) const {
    if (kind_ == mmFlipHotTracking)
        client.subscribe(nkHotTracking);
    else if (kind_ == mmToggleFontSize || kind_ == mmFlipShowMenuBar)
        client.subscribe(nkOptionToggle);
}

bool TMenuManAction::isEnabled() const {
    if (kind_ == mmMenuBarCfgDlg)
        return bool(manager_.dialogs().menuBarCfgDlg);
    if (kind_ == mmHotKeyManDlg)
        return bool(manager_.dialogs().hotKeyDlg);
    return true;
}

bool TMenuManAction::execute(int step) {
    (void)step;
    switch (kind_) {
    case mmMenuBarCfgDlg:
        return manager_.dialogs().menuBarCfgDlg && manager_.dialogs().menuBarCfgDlg();
    case mmHotKeyManDlg:
        return manager_.dialogs().hotKeyDlg && manager_.dialogs().hotKeyDlg();
    case mmFlipHotTracking:
        manager_.setUseHotTracking(!manager_.useHotTracking());
        return true;
    case mmToggleFontSize:
        manager_.setUseSmallFont(!manager_.useSmallFont());
        return true;
    case mmFlipShowMenuBar:
        manager_.setShowMenuBar(!manager_.showMenuBar());
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------- menu-bar keys

TMenuBarNavAction::TMenuBarNavAction(TMenuBarManager& manager, int kind) : manager_(manager), kind_(kind) {
    setHotKey(getDefaultHotKey());
}

void TMenuBarNavAction::getName(TString& out) const { out = TString(barNavIds[kind_]); }

void TMenuBarNavAction::getHint(TString& out, bool detailed) const {
    (void)detailed;
    out += TString(navigationHint(kind_));
}

bool TMenuBarNavAction::isEnabled() const { return manager_.menuBarWindow() != nullptr; }

bool TMenuBarNavAction::execute(int step) {
    (void)step;
    TMenuBarWin* bar = manager_.menuBarWindow();
    return bar && bar->scrollKeyStrip(kind_);
}

// ---------------------------------------------------------------- menu-window keys

TMenuWinNavAction::TMenuWinNavAction(TMenuBarManager& manager, int kind) : manager_(manager), kind_(kind) {
    setHotKey(getDefaultHotKey());
}

void TMenuWinNavAction::getName(TString& out) const { out = TString(winNavIds[kind_]); }

void TMenuWinNavAction::getHint(TString& out, bool detailed) const {
    (void)detailed;
    out += TString(navigationHint(kind_));
}

bool TMenuWinNavAction::isEnabled() const { return manager_.currentMenuWindow() != nullptr; }

bool TMenuWinNavAction::execute(int step) {
    (void)step;
    TGuiMenuWindow* window = manager_.currentMenuWindow();
    if (!window || !window->scrollBy(kind_))
        return false;
    window->invalidate();
    return true;
}
