// The commands of the editing area as actions of the editing manager's hot-key contexts: the
// editing-window family, the editing-plane and keyboard-edit-mode families (editWinHotKeys),
// and the pin-navigation families of the three keyboard edit modes. They act on the current
// view of the active editing window.
#pragma once

#include <functional>
#include <vector>

#include "app/TActionRow.h"

class TEditManager;
class TEditorView;

enum TEditViewActionFamily : int {
    evfEditWin = 0,
    evfEditPlane = 1,
    evfKbEditMode = 2,
    evfPinNav = 3,
    evfPlacement = 4,
    evfPathPoint = 5,
};

// What the control-point keys act on: the path point under the pointer while it passes a key on.
class TPathPointKeyTarget {
public:
    virtual ~TPathPointKeyTarget() = default;
    // Changes the chosen control distance by 0.5 (or -0.5); false when the hot handle has none.
    virtual bool stepControlPointSize(bool horizontal, bool decrease) = 0;
};
// Set while a path point hands a key to the control-point context; null otherwise.
void setPathPointKeyTarget(TPathPointKeyTarget* target);
TPathPointKeyTarget* pathPointKeyTarget();

// What a command of the editing area does to a view (null when there is no current view).
using TViewCommand = std::function<bool(TEditorView* view, int step)>;
// The command of a family's row; mode: the keyboard edit mode of a pin-navigation row (0-2).
// The tests' way to run a command on a view of their own.
TViewCommand editViewCommand(int family, int kind, int mode = 0);
// The rows of a family in kind order: ids, texts, keys, categories, and their commands run on
// the current view (activeEditView()).
std::vector<TActionRow> editViewRows(int family, int mode = 0);

// The editing-window commands whose work other subsystems install.
enum TViewExport : int {
    vexViewPicture,        // "editWin_viewOpenGLExport"
    vexViewPovRay,         // "editWin_viewPovRayExport"
    vexAnimationPictures,  // "editWin_aniOpenGLExport"
    vexAnimationPovRay,    // "editWin_aniPovRayExport"
    vexAnimationCamera,    // "editWin_aniApplyCam"
    vexCount
};
// Whether the editing-window kind can run in this program (an export once the program
// installed its command).
bool editWinKindBuilt(int kind);
// The command of an export on a view; null removes it.
void setViewExportCommand(TViewExport which, std::function<bool(TEditorView&)> command);
// Adds the families to the manager's contexts once.
void registerEditViewActions(TEditManager& manager);
// The view the actions work on: the active editing window's current view.
TEditorView* activeEditView();
void setActionViewSource(TEditorView* (*source)());
