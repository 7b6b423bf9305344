/*
 * Builds the action rows through which commands and keys reach the menu-bar manager. The fixed
 * texts come from tables indexed by row or by navigation kind; the behaviour is added as lambdas
 * that ask the manager for its current state whenever they run. These lambdas keep a plain pointer
 * to the manager, so it must outlive the rows.
 */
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
// The order is binding: the index gives the action id and must agree with the rows[0] to rows[4]
// assignments in menuManagerRows.
constexpr ManRow manRows[5] = {
    {"menuMan_menuBarCfgDlg", "Menubar config ..", "Manage the contents of the menu bar."},
    {"menuMan_hotKeyManDlg", "Hotkey config ..", "Manage the hotkey assignments."},
    {"menuMan_flipHotTracking", "In menus",
     "Enable/disable hot tracking in the menus (The OpenGL option will override this)."},
    {"menuMan_toggleFontSize", "Small menu font", "Toggle the font size used for menu windows."},
    {"menuMan_flipShowMenuBar", "Show menubar", "Show/hide the menu bar."},
};

// Indexed by navigation kind, like the two id tables below; an entry out of place would give a key
// the wrong text.
constexpr const char* navHints[8] = {
    "Move/scroll up.",           "Move/scroll down.",       "Move/scroll left.",
    "Move/scroll right.",        "Move/scroll a page up.",  "Move/scroll a page down.",
    "Move/scroll to top/start.", "Move/scroll to bottom/end.",
};

// The id texts of the menu bar's keys by kind; empty where the bar has none.
constexpr const char* winNavIds[8] = {"menuWin_up",   "menuWin_down", "", "", "menuWin_pgUp",
                                      "menuWin_pgDown", "menuWin_home", "menuWin_end"};
// Home and end appear in both id tables, so kinds 6 and 7 yield a row for menu windows and another
// for the bar, with the same keys but different ids.
constexpr const char* barNavIds[8] = {"", "", "menuBar_left", "menuBar_right", "", "", "menuBar_home", "menuBar_end"};

}  // namespace

// A kind outside 0 to 7 gets an empty text instead of reading past the table.
const char* navigationHint(int kind) { return kind >= 0 && kind < 8 ? navHints[kind] : ""; }

// The named keys UP .. END sit eight codes apart from 320 on.
int navigationHotKey(int kind) { return kind >= 0 && kind < 8 ? 320 + 8 * kind : noHotKey; }

// ---------------------------------------------------------------- global commands

std::vector<TActionRow> menuManagerRows(TMenuBarManager& manager) {
    TMenuBarManager* m = &manager;
    std::vector<TActionRow> rows;
    for (int kind = 0; kind < 5; ++kind) {
        TActionRow row;
        // Row 3, the font size switch, gets aidMenuBar + 3.
        row.id = aidMenuBar + kind;
        row.idText = TString(manRows[kind].id);
        row.caption = TString(manRows[kind].caption);
        row.category = TString("Config");
        row.hint = TString(manRows[kind].hint);
        rows.push_back(std::move(row));
    }
    // Tested at each query instead of once here, so a dialog installed later still enables its
    // command.
    rows[0].enabled = [m] { return bool(m->dialogs().menuBarCfgDlg); };
    // Tested again because run may be reached without enabled being asked, and calling an empty
    // std::function throws. The dialog's own answer becomes the result.
    rows[0].run = [m](int) { return m->dialogs().menuBarCfgDlg && m->dialogs().menuBarCfgDlg(); };
    rows[1].enabled = [m] { return bool(m->dialogs().hotKeyDlg); };
    rows[1].run = [m](int) { return m->dialogs().hotKeyDlg && m->dialogs().hotKeyDlg(); };
    rows[2].stateText = [m](TString& out) { enabledText(m->useHotTracking(), out); };
    rows[2].refreshKinds = {nkHotTracking};
    // The comma operator runs the setter first and then yields true, so the switch always reports
    // success. The new value is the opposite of the state read at that moment.
    rows[2].run = [m](int) { return m->setUseHotTracking(!m->useHotTracking()), true; };
    rows[3].stateText = [m](TString& out) { yesNoText(m->useSmallFont(), out); };
    rows[3].refreshKinds = {nkOptionToggle};
    rows[3].run = [m](int) { return m->setUseSmallFont(!m->useSmallFont()), true; };
    rows[4].stateText = [m](TString& out) { yesNoText(m->showMenuBar(), out); };
    rows[4].refreshKinds = {nkOptionToggle};
    rows[4].run = [m](int) { return m->setShowMenuBar(!m->showMenuBar()), true; };
    return rows;
}

// ---------------------------------------------------------------- scrolling keys

namespace {

// Fills in what both key sets share and leaves enabled and run to the caller. Page up, kind 4,
// gets id idBase + 4 and key 320 + 8 * 4 = 352.
TActionRow navigationRow(int idBase, const char* idText, int kind) {
    TActionRow row;
    row.id = idBase + kind;
    row.idText = TString(idText);
    row.caption = TString("?");
    row.hotKey = navigationHotKey(kind);
    row.category = TString("Navigation");
    row.hint = TString(navigationHint(kind));
    return row;
}

}  // namespace

std::vector<TActionRow> menuWindowKeyRows(TMenuBarManager& manager) {
    TMenuBarManager* m = &manager;
    std::vector<TActionRow> rows;
    // Left and right, kinds 2 and 3, are left out; their entries in winNavIds are empty.
    for (int kind : {0, 1, 4, 5, 6, 7}) {
        TActionRow row = navigationRow(aidMenuWin, winNavIds[kind], kind);
        row.enabled = [m] { return m->currentMenuWindow() != nullptr; };
        row.run = [m, kind](int) {
            // Looked up on each key press, since the current window can change or be gone after
            // the rows are built.
            TGuiMenuWindow* window = m->currentMenuWindow();
            // False both without a window and when scrollBy reports no scrolling; the window is
            // redrawn only after a real change.
            if (!window || !window->scrollBy(kind))
                return false;
            window->invalidate();
            return true;
        };
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<TActionRow> menuBarKeyRows(TMenuBarManager& manager) {
    TMenuBarManager* m = &manager;
    std::vector<TActionRow> rows;
    // The kinds with an id in barNavIds; up, down and the page keys have none.
    for (int kind : {2, 3, 6, 7}) {
        TActionRow row = navigationRow(aidMenuBarWin, barNavIds[kind], kind);
        row.enabled = [m] { return m->menuBarWindow() != nullptr; };
        row.run = [m, kind](int) {
            TMenuBarWin* bar = m->menuBarWindow();
            // A missing bar gives false, and otherwise the strip's own answer is passed on.
            return bar && bar->scrollKeyStrip(kind);
        };
        rows.push_back(std::move(row));
    }
    return rows;
}
