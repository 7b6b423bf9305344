// The commands of the menu-bar manager: its five global switches and dialogs ("menuMan_"), the
// scrolling keys of menu windows ("menuWin_") and of the menu bar ("menuBar_"), and the
// hot-key contexts that hold them. GUI thread only.
#pragma once

#include <vector>

#include "app/TActionRow.h"

class TMenuBarManager;

// The shared rows of the navigation keys, by kind: 0 up, 1 down, 2 left, 3 right, 4 page up,
// 5 page down, 6 home, 7 end. Caption "?", category "Navigation".
const char* navigationHint(int kind);
// UP, DOWN, LEFT, RIGHT, PGUP, PGDN, HOME, END without modifiers.
int navigationHotKey(int kind);

// The manager's five commands (ids 30000 + row, category "Config": "menuMan_menuBarCfgDlg",
// "menuMan_hotKeyManDlg", "menuMan_flipHotTracking", "menuMan_toggleFontSize",
// "menuMan_flipShowMenuBar"); the two dialogs only while their gateway is installed.
std::vector<TActionRow> menuManagerRows(TMenuBarManager& manager);
// The scrolling keys of menu windows (ids 31000 + kind; kinds 0, 1, 4, 5, 6, 7): they scroll the
// menu window that last had input, while there is one.
std::vector<TActionRow> menuWindowKeyRows(TMenuBarManager& manager);
// The scrolling keys of the menu bar (ids 32000 + kind; kinds 2, 3, 6, 7): they scroll the strip
// that was under the mouse while the bar exists.
std::vector<TActionRow> menuBarKeyRows(TMenuBarManager& manager);
