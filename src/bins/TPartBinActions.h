// The commands of the part bin, one row each: two in the global context (new window, hot
// tracking) and, in "partBinWinHotKeys", 20 window commands, the six views and eight
// navigation steps. Unless a row says otherwise it works on the last used window.
//
// GUI thread only.
#pragma once

#include <memory>

class TPartBin;

// Id numbers of the four families: base plus the row index.
enum : int { pbaBinBase = 50000, pbaWindowBase = 51000, pbaViewBase = 52000, pbaNavBase = 53000 };

class TGuiContextMenu;

// Fills the part bin's two contexts.
void registerPartBinActions(TPartBin& bin);

// The part bin windows' popup menu: the window, filter, favourites, history and rotation
// commands (one menu shared by every window).
std::unique_ptr<TGuiContextMenu> newPartBinContextMenu(TPartBin& bin);
