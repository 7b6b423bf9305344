// Splitting and joining the panes of the editing area around the active editing window, and
// showing one pane full size. Every operation answers whether it changed the layout.
#pragma once

class TEnvironmentManager;
class TEditWindow;
class TViewLayout;

// kind: 1 one above the other, 2 side by side, 3 four panes. New panes get new editing windows
// that start from the current window's view.
bool splitEditArea(TEnvironmentManager& env, TEditWindow* current, int kind);
// all false: the split the current pane belongs to; true: every split of the area. The other
// windows of the joined panes are deleted.
bool unsplitEditArea(TEnvironmentManager& env, TEditWindow* current, bool all);
// Shows the current window alone in the area, or back among its panes.
bool swapEditAreaFullScreen(TEnvironmentManager& env, TEditWindow* current);
// The leaf of the tree holding the window; null when none does.
TViewLayout* findEditPane(TViewLayout* node, const TEditWindow* window);
