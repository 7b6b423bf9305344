/*
 * Turns the editing area's commands into action rows for the hot key groups and runs them on the
 * active view. Static tables hold each command's texts, key and plain function; editViewRows makes
 * rows from a table, editViewCommand wraps a table function into a callable, and
 * registerEditViewActions hands the rows to the manager's groups. A row stores no view but asks
 * activeEditView() whenever it needs one, so view commands do nothing until setActionViewSource
 * has installed a source. The export commands and the path-point target are shared slots of the
 * same kind: filled from outside and looked up at the moment of use.
 */
#include "view/TEditWindowActions.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "app/TEnvironmentManager.h"
#include "app/THotKeyGroup.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "foundation/Conversions.h"
#include "render/THotKeyCode.h"
#include "view/TEditAreaSplits.h"
#include "view/TEditWindow.h"
#include "view/TEditingPin.h"
#include "view/TEditorView.h"

namespace {

// Asked anew on each activeEditView() call, so rows built once follow the user from view to view.
// While it is null every view lookup gives null.
TEditorView* (*viewSource)() = nullptr;

// The exports, installed by the program.
std::function<bool(TEditorView&)> exportCommands[vexCount];

// Not owned here: nothing in this code deletes it. Whoever sets it has to reset it to null before
// the target goes away, since the path-point rows call through it on a later key press.
TPathPointKeyTarget* pathTarget = nullptr;


// Reads the flag and writes its opposite; the result of setSelInfoFlag is passed on as the
// command's own result.
bool flipViewFlag(TEditorView& v, TViewFlag bit) { return v.state().setSelInfoFlag(bit, !v.state().viewFlag(bit)); }

using ViewRun = bool (*)(TEditorView& v, int step);
using ViewText = void (*)(TEditorView& v, TString& out);

// What a command of the editing-window family runs on and when it is enabled.
enum TEditWinNeed {
    // The need decides both how editViewCommand dispatches a row and which enabled test editWinRow
    // gives it. Only ewnView rows use their run function; the area and export rows leave it null
    // because they are dispatched by position or by export slot.
    ewnView,          // runs on the current view, enabled with one
    ewnArea,          // a split of the editing area, always enabled
    ewnAreaWithView,  // the same, enabled with a current view
    ewnExport,        // an export the program installs (setViewExportCommand)
};

// One command of the editing-window family: its texts, hot key and what it does. The kind is
// its position (action id aidEditWin + kind).
struct TEditWinCommand {
    const char* id;
    const char* caption;
    const char* hint;
    const char* category;
    const char* key;
    TEditWinNeed need;
    // A plain function pointer, so the lambdas in the table cannot capture anything; all they get
    // is the view and the step. The view is a reference because onView in editViewCommand has
    // already turned a null view away.
    ViewRun run;
    // Null for commands that are no option. Such a row gets neither a state text nor refresh kinds
    // in editWinRow, and the table can simply leave the last two members out.
    ViewText state = nullptr;      // an option's state text
    TNotifyKind refresh = nkNone;  // what else changes that state
};

// Row order is part of the meaning: the action id is aidEditWin plus the index, and runSplit knows
// the split commands by the indexes 1 to 6, so a row put in front of them would shift both. Append
// new rows at the end. Runs written as "call, true" drop the call's result and always report
// success. The side numbers given to setViewAngle do not follow the row order: 0 left, 1 right, 2
// top, 3 bottom, 4 front, 5 back, with true for the tilted variants.
const TEditWinCommand editWinCommands[] = {
    {"editWin_cancel", "?",
     "Cancel current window interaction.",
     "State", "ESC", ewnView,
     [](TEditorView& v, int) {
         // Only a box selection is cancelled here. In any other drag state the command returns
         // false and leaves the interaction alone, so it does not claim to have used the key.
         if (v.dragState() != TEditorView::dsBoxSelect)
             return false;
         v.cancelInteraction();
         return true;
     }},
    {"editWin_viewSplitHor", "Split horizontally",
     "Split the current view into two views horizontally (one top, one bottom).",
     "Split", "", ewnArea, nullptr},
    {"editWin_viewSplitVer", "Split vertically",
     "Split the current view into two views vertically (one left, one right).",
     "Split", "", ewnArea, nullptr},
    {"editWin_viewSplitQuad", "Split four ways",
     "Split the current view into four views.",
     "Split", "", ewnArea, nullptr},
    {"editWin_viewSplitRemove", "Unsplit",
     "Remove the split the current view is part of.",
     "Split", "", ewnArea, nullptr},
    {"editWin_viewSplitRemoveAll", "Unsplit all",
     "Remove all splits, making the current view the only one.",
     "Split", "", ewnArea, nullptr},
    {"editWin_viewSplitSwapFull", "Swap full screen",
     "Switch between (temporary) single / multi view.",
     "Split", "SPACE", ewnAreaWithView, nullptr},
    {"editWin_viewSelCenter", "Center on selection",
     "Center the selection in the current view.",
     "View", "C", ewnView,
     [](TEditorView& v, int) { return v.centerOnSelection(); }},
    {"editWin_viewFitModel", "Fit model",
     "Center and zoom content in order to fit it inside the current view.",
     "View", "Z", ewnView,
     [](TEditorView& v, int) { return v.fitModel(false), true; }},
    {"editWin_viewOpenGLExport", "OpenGL view export",
     "Export current view's OpenGL rendering to a png image.",
     "Export", "", ewnExport, nullptr},
    {"editWin_viewPovRayExport", "POV-Ray view export",
     "Export current view's scene to a POV-Ray file.",
     "Export", "", ewnExport, nullptr},
    {"editWin_aniOpenGLExport", "OpenGL animation export",
     "Export the current animation's OpenGL rendering to png images.",
     "Export", "", ewnExport, nullptr},
    {"editWin_aniPovRayExport", "POV-Ray animation export",
     "Export the current animation to a POV-Ray script.",
     "Export", "", ewnExport, nullptr},
    {"editWin_aniApplyCam", "Apply camera state",
     "Apply the current animation camera state to the active editing view.",
     "View", "", ewnExport, nullptr},
    {"editWin_selSnapPlane", "Snap to edit plane grid",
     "Snap the current selection to the grid stepping (editing plane axises only).",
     "Selection", "HOME", ewnView,
     [](TEditorView& v, int) { return v.session() && v.session()->snapSelectionToGrid(int(v.camera().editPlane()), false); }},
    {"editWin_selSnapGrid", "Snap to grid",
     "Snap the current selection to the grid stepping (all axis').",
     "Selection", "SHIFT+HOME", ewnView,
     [](TEditorView& v, int) { return v.session() && v.session()->snapSelectionToGrid(int(gpAll), false); }},
    {"editWin_selSnapPlaneAll", "Snap all to edit plane grid",
     "Snap all parts in the current selection to the grid stepping (editing plane axises only).",
     "Selection", "", ewnView,
     [](TEditorView& v, int) { return v.session() && v.session()->snapSelectionToGrid(int(v.camera().editPlane()), true); }},
    {"editWin_selSnapGridAll", "Snap all to grid",
     "Snap all parts in the current selection to the grid stepping (all axis's).",
     "Selection", "", ewnView,
     [](TEditorView& v, int) { return v.session() && v.session()->snapSelectionToGrid(int(gpAll), true); }},
    {"editWin_selInfoSetOri", "Apply to grid ori",
     "Use the plane defined by the first 3 selected items as the grid position and orientation (while keeping the current dead axis).",
     "Selection", "", ewnView,
     [](TEditorView& v, int) { return v.gridFromSelection(); }},
    {"editWin_viewAngleLeft", "Left side",
     "Reset rotation to left side.",
     "View", "", ewnView,
     [](TEditorView& v, int) { return v.camera().setViewAngle(0, false); }},
    {"editWin_viewAngleRight", "Right side",
     "Reset rotation to right side.",
     "View", "", ewnView,
     [](TEditorView& v, int) { return v.camera().setViewAngle(1, false); }},
    {"editWin_viewAngleFront", "Front side",
     "Reset rotation to front side.",
     "View", "", ewnView,
     [](TEditorView& v, int) { return v.camera().setViewAngle(4, false); }},
    {"editWin_viewAngleBack", "Back side",
     "Reset rotation to back side.",
     "View", "", ewnView,
     [](TEditorView& v, int) { return v.camera().setViewAngle(5, false); }},
    {"editWin_viewAngleTop", "Top side",
     "Reset rotation to top side.",
     "View", "", ewnView,
     [](TEditorView& v, int) { return v.camera().setViewAngle(2, false); }},
    {"editWin_viewAngleBottom", "Bottom side",
     "Reset rotation to bottom side.",
     "View", "", ewnView,
     [](TEditorView& v, int) { return v.camera().setViewAngle(3, false); }},
    {"editWin_viewAngleLeft3D", "Left 45 deg",
     "Reset rotation to tilted left side.",
     "View", "", ewnView,
     [](TEditorView& v, int) { return v.camera().setViewAngle(0, true); }},
    {"editWin_viewAngleRight3D", "Right 45 deg",
     "Reset rotation to tilted right side.",
     "View", "", ewnView,
     [](TEditorView& v, int) { return v.camera().setViewAngle(1, true); }},
    {"editWin_flipPartSnap", "Part snapping",
     "Enable/disable part snapping.",
     "Option", "SHIFT+P", ewnView,
     [](TEditorView& v, int) {
         // The flip comes before the session test, so the option changes even in a view without a
         // session; only the hint depends on one.
         v.state().setPartSnapping(!v.state().partSnapping());
         // A key press shows nothing else: the hint line says the new state.
         TEditManagerSession* session = v.session();
         // Limited to tool mode 0, so that the hint line of a running tool is not overwritten. The
         // text is read back from the state after the flip and therefore names the new setting.
         if (session && session->toolMode() == 0)
             session->setModeHint(TString(v.state().partSnapping() ? "Part snapping: Enabled" : "Part snapping: Disabled"));
         return true;
     },
     [](TEditorView& v, TString& out) { enabledText(v.state().partSnapping(), out); },
     nkViewPartSnapping},
    {"editWin_flipAutoPlane", "Auto edit plane",
     "Enable/disable the auto editing plane.",
     "Option", "", ewnView,
     [](TEditorView& v, int) { return v.camera().setAutoEditPlane(!v.camera().autoEditPlane()), true; },
     [](TEditorView& v, TString& out) { yesNoText(v.camera().autoEditPlane(), out); },
     nkViewAutoEditPlane},
    {"editWin_flipHelperVis", "?",
     "Show/hide the editing pin/rectangle.",
     "Option", "P", ewnView,
     [](TEditorView& v, int) { return v.setHelperVisible(!v.helperVisible()); }},
    {"editWin_flipPerspective", "Projection",
     "Switch between perspective and orthographic projection.",
     "Option", "V", ewnView,
     [](TEditorView& v, int) { return v.camera().setPerspective(!v.camera().perspective(), false), true; },
     [](TEditorView& v, TString& out) { out += v.camera().perspective() ? "Perspective/3D" : "Orthographic/2D"; },
     nkViewProjection},
    {"editWin_flipPerspectiveSmooth", "?",
     "Switch between perspective and orthographic projection while retaining the generic view direction.",
     "Option", "SHIFT+V", ewnView,
     [](TEditorView& v, int) { return v.camera().setPerspective(!v.camera().perspective(), true), true; }},
    {"editWin_benchMark", "?",
     "Run a rendering benchmark.",
     "Tool", "F12", ewnView,
     [](TEditorView& v, int) { return v.runBenchmark(); }},
    {"editWin_perHelperResize", "?",
     "Start rezing the editing pin stick length.",
     "Option", "CTRL+SHIFT+P", ewnView,
     [](TEditorView& v, int) { return v.startPinResize(); }},
    {"editWin_flipStepRot", "Step rotations",
     "Enable/disable step rotation usage.",
     "Option", "B", ewnView,
     [](TEditorView& v, int) { return v.flipStepRotation(true); },
     [](TEditorView& v, TString& out) { enabledText(v.state().useStepRot(), out); },
     nkViewStepRotation},
    {"editWin_toggleRotCtrl", "Rotation control",
     "Toggle the perspective rotation control kind.",
     "Option", "", ewnView,
     [](TEditorView& v, int step) { return v.stepRotationControl(step, true), true; },
     [](TEditorView& v, TString& out) { out += kRotCtrlKindCaptions[int(v.camera().rotCtrlKind()) ? 1 : 0]; },
     nkViewRotationControl},
    {"editWin_toggleKbIntMode", "Base edit mode",
     "Toggle the main editing mode (the one controlled by the arrow keys).",
     "Option", "", ewnView,
     [](TEditorView& v, int step) {
         // The 3 is the number of keyboard edit modes (rotate, move, cenMode), the same three that
         // kbModeCommands sets directly. A new mode needs this count raised and a caption added to
         // kKbEditModeCaptions, which is indexed by the mode.
         const int next = cycleIndex(int(v.state().kbEditMode()), step, 3);
         // A step that ends on the same mode is reported as no change, and the state is not
         // written.
         if (next == int(v.state().kbEditMode()))
             return false;
         v.state().setKbEditMode(TKbEditMode(next));
         return true;
     },
     [](TEditorView& v, TString& out) { out += kKbEditModeCaptions[int(v.state().kbEditMode())]; },
     nkViewRefresh},
    {"editWin_flipSelInfoEnabled", "Show info",
     "Show/hide selection information.",
     "SelInfo", "", ewnView,
     [](TEditorView& v, int) { return flipViewFlag(v, vfSelInfo); },
     [](TEditorView& v, TString& out) { yesNoText(v.state().viewFlag(vfSelInfo), out); }},
    {"editWin_flipSelInfoAngle", "Show angles",
     "Show/hide angles between items in the selection.",
     "SelInfo", "", ewnView,
     [](TEditorView& v, int) { return flipViewFlag(v, vfAngles); },
     [](TEditorView& v, TString& out) { yesNoText(v.state().viewFlag(vfAngles), out); }},
    {"editWin_flipSelInfoLen", "Show distance",
     "Show/hide distance information for the items in the selection.",
     "SelInfo", "", ewnView,
     [](TEditorView& v, int) { return flipViewFlag(v, vfLengths); },
     [](TEditorView& v, TString& out) { yesNoText(v.state().viewFlag(vfLengths), out); }},
    {"editWin_flipSelInfoLoop", "Loop",
     "Show/hide information for last and first item connection in the selection.",
     "SelInfo", "", ewnView,
     [](TEditorView& v, int) { return flipViewFlag(v, vfLoop); },
     [](TEditorView& v, TString& out) { yesNoText(v.state().viewFlag(vfLoop), out); }},
    {"editWin_flipSelInfoRel", "Rel to edit plane",
     "Toggle calculating absolute (3D) or editing grid related (2D) values.",
     "SelInfo", "", ewnView,
     [](TEditorView& v, int) { return flipViewFlag(v, vfRelative); },
     [](TEditorView& v, TString& out) { yesNoText(v.state().viewFlag(vfRelative), out); }},
    {"editWin_flipSelInfoTriAngles", "Show triangle angles",
     "Show/hide angle info about a closed triangle made out of the first 3 selected segments. (info must be relative)",
     "SelInfo", "", ewnView,
     [](TEditorView& v, int) { return flipViewFlag(v, vfTriangleAngles); },
     [](TEditorView& v, TString& out) { yesNoText(v.state().viewFlag(vfTriangleAngles), out); }},
    {"editWin_flipExportFrame", "Show export frame",
     "Show/hide the current export frame size/aspect.",
     "Export", "", ewnView,
     [](TEditorView& v, int) { return v.state().setShowExportFrame(!v.state().showExportFrame()), true; },
     [](TEditorView& v, TString& out) { yesNoText(v.state().showExportFrame(), out); },
     nkViewExportFrame},
    {"editWin_editExportFrame", "Export frame size",
     "Edit the current export frame size/aspect.",
     "Export", "", ewnView,
     [](TEditorView& v, int) { return v.editExportFrame(); },
     [](TEditorView& v, TString& out) { out += v.state().exportFrame().toText(); },
     nkViewExportFrame},
    {"editWin_zoomIn", "?",
     "Zoom camera in.",
     "View", "+", ewnView,
     [](TEditorView& v, int) { return v.zoomStep(true, false); }},
    {"editWin_zoomOut", "?",
     "Zoom camera out.",
     "View", "-", ewnView,
     [](TEditorView& v, int) { return v.zoomStep(false, false); }},
    {"editWin_zoomInSlow", "?",
     "Zoom camera in using small steps.",
     "View", "CTRL++", ewnView,
     [](TEditorView& v, int) { return v.zoomStep(true, true); }},
    {"editWin_zoomOutSlow", "?",
     "Zoom camera out using small steps.",
     "View", "CTRL+-", ewnView,
     [](TEditorView& v, int) { return v.zoomStep(false, true); }},
    {"editWin_panLeft", "?",
     "Pan camera to left.",
     "View", "LEFT", ewnView,
     [](TEditorView& v, int) { return v.panStep(-1, 0, false), true; }},
    {"editWin_panRight", "?",
     "Pan camera to right.",
     "View", "RIGHT", ewnView,
     [](TEditorView& v, int) { return v.panStep(1, 0, false), true; }},
    {"editWin_panUp", "?",
     "Pan camera up.",
     "View", "UP", ewnView,
     [](TEditorView& v, int) { return v.panStep(0, 1, false), true; }},
    {"editWin_panDown", "?",
     "Pan camera down.",
     "View", "DOWN", ewnView,
     [](TEditorView& v, int) { return v.panStep(0, -1, false), true; }},
    {"editWin_gridPanLeft", "?",
     "Pen camera to left, relative to grid.",
     "View", "CTRL+LEFT", ewnView,
     [](TEditorView& v, int) { return v.panStep(-1, 0, true), true; }},
    {"editWin_gridPanRight", "?",
     "Pen camera to right, relative to grid.",
     "View", "CTRL+RIGHT", ewnView,
     [](TEditorView& v, int) { return v.panStep(1, 0, true), true; }},
    {"editWin_gridPanUp", "?",
     "Pan camera up, relative to grid.",
     "View", "CTRL+UP", ewnView,
     [](TEditorView& v, int) { return v.panStep(0, 1, true), true; }},
    {"editWin_gridPanDown", "?",
     "Pan camera down, relative to grid.",
     "View", "CTRL+DOWN", ewnView,
     [](TEditorView& v, int) { return v.panStep(0, -1, true), true; }},

};
// Taken from the table itself, so an appended row is covered at once by the range checks in
// editWinKindBuilt and editViewCommand and by the loop in editViewRows.
constexpr int kEditWinCount = int(std::size(editWinCommands));

// The export slot of an editing-window command, by id.
TViewExport exportOf(const TEditWinCommand& c) {
    // Copied into a std::string so that == compares the characters; comparing the two const char
    // pointers would compare addresses.
    const std::string id = c.id;
    if (id == "editWin_viewOpenGLExport")
        return vexViewPicture;
    if (id == "editWin_viewPovRayExport")
        return vexViewPovRay;
    if (id == "editWin_aniOpenGLExport")
        return vexAnimationPictures;
    if (id == "editWin_aniPovRayExport")
        return vexAnimationPovRay;
    // Reached by every id not named above, which among the ewnExport rows is just
    // editWin_aniApplyCam. Another export row needs its own test before this line, or it would run
    // the camera command.
    return vexAnimationCamera;
}

// The splits of the editing area, by the command's position (1-6).
bool runSplit(int kind) {
    // The splits act on the active window, not on a view handed in by the caller, which is why
    // editViewCommand drops its view argument for them. Without an environment manager the command
    // reports false.
    TEnvironmentManager* env = environmentManager();
    if (!env)
        return false;
    // Kinds 4 and 5 share one call, and the last argument picks between them: 4 passes false and
    // removes the split the window is part of, 5 passes true and removes all of them.
    if (kind == 4 || kind == 5)
        return unsplitEditArea(*env, TEditWindow::active(), kind == 5);
    if (kind == 6)
        return swapEditAreaFullScreen(*env, TEditWindow::active());
    // Only 1, 2 and 3 are left here, and the number goes on unchanged as the kind of split: 1 top
    // and bottom, 2 left and right, 3 four ways. The order of these rows in editWinCommands and
    // the numbering in splitEditArea have to stay in step.
    return splitEditArea(*env, TEditWindow::active(), kind);
}

// A command of the plane, keyboard-mode, placement and path-point families: texts, key and run.
struct TEditKeyCommand {
    const char* id;
    const char* caption;
    const char* hint;
    const char* category;
    const char* key;
    // Unlike the ViewRun of the editing-window family this takes a pointer, since the path-point
    // rows work without a view. Each function that uses the view has to test it for null itself.
    bool (*run)(TEditorView* v, int step);  // v: the current view, null when none
};

bool setEditPlaneOf(TEditorView* v, TEditPlane plane) {
    // The plane is changed only in a view with a session that runs no tool. In all other cases the
    // camera is left as it is and the result is false.
    TEditManagerSession* session = v ? v->session() : nullptr;
    if (!session || session->toolMode() != tmNone)
        return false;
    return v->camera().setEditPlane(plane, false);
}

bool setKbEditModeOf(TEditorView* v, TKbEditMode mode) {
    // Choosing the mode that is already set counts as not handled, just like a missing view. This
    // matches the mode toggle in editWinCommands, which also returns false when nothing changes.
    if (!v || v->state().kbEditMode() == mode)
        return false;
    v->state().setKbEditMode(mode);
    return true;
}

// Turns the placement rotation about a key axis (0 X, 1 Y, 2 Z) by degrees (negative: the
// negative direction).
bool turnInsertOri(TEditorView* v, int axis, double degrees) {
    // Splits the signed angle into a direction and a size, as rotateSessionView takes them. With
    // axis 0 and -90 it passes false and 90; with axis 2 and 45 it passes true and 45.
    return v && v->rotateSessionView(axis, degrees > 0, std::fabs(degrees));
}

// The second flag says decrease, so the increasing rows pass false: pathPoint_horInc calls this
// with (true, false) and pathPoint_verDec with (false, true). Without a target the result is
// false.
bool stepPathControlPoint(bool horizontal, bool decrease) {
    return pathTarget && pathTarget->stepControlPointSize(horizontal, decrease);
}

// Each row names the plane by the sides it shows: sides is yz, top and bottom xz, front and back
// xy. The rows are registered in the same group as editWinCommands, so a key chosen here must not
// already be taken by a row there.
const TEditKeyCommand planeCommands[] = {
    {"editWin_planeSetSides", "Sides", "Change the editing view to 'sides' (YZ plane)", "Plane state", "S",
     [](TEditorView* v, int) { return setEditPlaneOf(v, TEditPlane::yz); }},
    {"editWin_planeSetTop", "Top and bottom", "Change the editing view to 'top/bottom' (XZ plane)", "Plane state", "T",
     [](TEditorView* v, int) { return setEditPlaneOf(v, TEditPlane::xz); }},
    {"editWin_planeSetFront", "Front and back", "Change the editing view to 'front/back' (XY plane)", "Plane state", "F",
     [](TEditorView* v, int) { return setEditPlaneOf(v, TEditPlane::xy); }},
};

// These rows set a mode outright, where editWin_toggleKbIntMode steps through the modes. They too
// go into the editing-window group and share its set of keys.
const TEditKeyCommand kbModeCommands[] = {
    {"editWin_editPinModeRot", "Rotate", "Set editing pin in rotate mode", "Keyboard state", "R",
     [](TEditorView* v, int) { return setKbEditModeOf(v, TKbEditMode::rotate); }},
    {"editWin_editPinModeMov", "Move", "Set editing pin in move mode", "Keyboard state", "M",
     [](TEditorView* v, int) { return setKbEditModeOf(v, TKbEditMode::move); }},
    {"editWin_editPinModeCenMov", "Center move", "Set editing pin in selection center move mode", "Keyboard state", "",
     [](TEditorView* v, int) { return setKbEditModeOf(v, TKbEditMode::cenMode); }},
};

// The plain keys turn by 90 degrees and the same keys with CTRL by 45: up and down about X, left
// and right about Y, page up and page down about Z. The arrows, HOME and C also belong to rows of
// editWinCommands, which is possible because these rows go into a group of their own, the
// placement context.
const TEditKeyCommand placementCommands[] = {
    {"editWin_placeRot1XNeg", "?", "Negative 90 degree rotation around X-axis.", "Rotation", "DOWN",
     [](TEditorView* v, int) { return turnInsertOri(v, 0, -90); }},
    {"editWin_placeRot1XPos", "?", "Positive 90 degree rotation around X-axis.", "Rotation", "UP",
     [](TEditorView* v, int) { return turnInsertOri(v, 0, 90); }},
    {"editWin_placeRot1YNeg", "?", "Negative 90 degree rotation around Y-axis.", "Rotation", "LEFT",
     [](TEditorView* v, int) { return turnInsertOri(v, 1, -90); }},
    {"editWin_placeRot1YPos", "?", "Positive 90 degree rotation around Y-axis.", "Rotation", "RIGHT",
     [](TEditorView* v, int) { return turnInsertOri(v, 1, 90); }},
    {"editWin_placeRot1ZNeg", "?", "Negative 90 degree rotation around Z-axis.", "Rotation", "PGDN",
     [](TEditorView* v, int) { return turnInsertOri(v, 2, -90); }},
    {"editWin_placeRot1ZPos", "?", "Positive 90 degree rotation around Z-axis.", "Rotation", "PGUP",
     [](TEditorView* v, int) { return turnInsertOri(v, 2, 90); }},
    {"editWin_placeRot2XNeg", "?", "Negative 45 degree rotation around X-axis.", "Rotation", "CTRL+DOWN",
     [](TEditorView* v, int) { return turnInsertOri(v, 0, -45); }},
    {"editWin_placeRot2XPos", "?", "Positive 45 degree rotation around X-axis.", "Rotation", "CTRL+UP",
     [](TEditorView* v, int) { return turnInsertOri(v, 0, 45); }},
    {"editWin_placeRot2YNeg", "?", "Negative 45 degree rotation around Y-axis.", "Rotation", "CTRL+LEFT",
     [](TEditorView* v, int) { return turnInsertOri(v, 1, -45); }},
    {"editWin_placeRot2YPos", "?", "Positive 45 degree rotation around Y-axis.", "Rotation", "CTRL+RIGHT",
     [](TEditorView* v, int) { return turnInsertOri(v, 1, 45); }},
    {"editWin_placeRot2ZNeg", "?", "Negative 45 degree rotation around Z-axis.", "Rotation", "CTRL+PGDN",
     [](TEditorView* v, int) { return turnInsertOri(v, 2, -45); }},
    {"editWin_placeRot2ZPos", "?", "Positive 45 degree rotation around Z-axis.", "Rotation", "CTRL+PGUP",
     [](TEditorView* v, int) { return turnInsertOri(v, 2, 45); }},
    {"editWin_placeRotReset", "?", "Reset rotation/orientation.", "Rotation", "HOME",
     [](TEditorView* v, int) { return v && v->resetSessionView(); }},
    {"editWin_placeLookAt", "?", "Center view on the mouse grid position.", "Lookat", "C",
     [](TEditorView* v, int) {
         // Filled by screenToPlane from the mouse position. When that fails the command returns
         // false before the camera is touched, so an unset point never becomes the look-at point.
         TPoint3 point;
         if (!v || !v->screenToPlane(point, false, false, true))
             return false;
         v->camera().setLookAt(point, false);
         return true;
     }},
};

// The view parameter is unused: these rows reach their object through pathTarget, and editViewRows
// enables them by that target and not by a view. They use the plain arrow keys as the pan,
// placement and pin rows do, and so need their own group.
const TEditKeyCommand pathPointCommands[] = {
    {"pathPoint_horInc", "?", "Horizontal control point size increase.", "Control points", "RIGHT",
     [](TEditorView*, int) { return stepPathControlPoint(true, false); }},
    {"pathPoint_horDec", "?", "Horizontal control point size decrease.", "Control points", "LEFT",
     [](TEditorView*, int) { return stepPathControlPoint(true, true); }},
    {"pathPoint_verInc", "?", "Vertical control point size increase.", "Control points", "UP",
     [](TEditorView*, int) { return stepPathControlPoint(false, false); }},
    {"pathPoint_verDec", "?", "Vertical control point size decrease.", "Control points", "DOWN",
     [](TEditorView*, int) { return stepPathControlPoint(false, true); }},
};

// The pin-navigation keys of the three keyboard edit modes: one row each, with its key in
// every mode (rotate, move, centre move); ids are the mode's prefix and the row's suffix.
struct TPinCommand {
    const char* suffix;
    const char* hint;
    const char* category;
    // Indexed by the mode number that also picks the prefix in kPinPrefixes and the group in
    // registerEditViewActions. The three orders have to agree, or keys would end up in the wrong
    // mode.
    const char* keys[3];
    ViewRun run;
};

bool pinTurn(TEditorView& v, int steps) {
    // Needs a session and at least one selected line; otherwise it returns false without calling
    // the view. The arrow keys used here are also the pan keys of editWinCommands, so an unused
    // press has to be reported as such. The sign of steps gives the direction.
    TEditManagerSession* session = v.session();
    return session && session->selection()->totalLines() > 0 && v.rotateSelectionBySteps(steps);
}

// Moves the selection (or its centre) along the plane's horizontal, vertical or dead axis.
bool pinMove(TEditorView& v, bool centre, int axis, bool negative) {
    // The same test as in pinTurn, so neither the selection nor its centre is moved when nothing
    // is selected. The axis numbers are 0 horizontal, 1 vertical and 2 dead axis.
    TEditManagerSession* session = v.session();
    return session && session->selection()->totalLines() > 0 && v.moveByKeys(centre, axis, negative, false);
}

const char* const kPinPrefixes[3] = {"editWinPinRot_", "editWinPinMov_", "editWinPinCen_"};

// The 14 rows serve all three modes with the same functions; only the keys and the id prefix
// change. In rotate mode left and right turn the selection and CTRL with an arrow moves it. In
// move mode the plain arrows move it and CTRL with left or right turns it. In centre mode the
// plain arrows move the centre and CTRL with an arrow the selection. The order and number of rows
// enter the action ids, so an inserted row shifts the ids after it, including those of the later
// modes.
const TPinCommand pinCommands[] = {
    {"rotPos", "Positive rotation on current plane.", "Rotation", {"RIGHT", "CTRL+RIGHT", ""},
     [](TEditorView& v, int) { return pinTurn(v, 1); }},
    {"rotNeg", "Negative rotation on current plane.", "Rotation", {"LEFT", "CTRL+LEFT", ""},
     [](TEditorView& v, int) { return pinTurn(v, -1); }},
    {"movHorPos", "Positive movement on the current horizontal plane axis.", "Movement",
     {"CTRL+RIGHT", "RIGHT", "CTRL+RIGHT"}, [](TEditorView& v, int) { return pinMove(v, false, 0, false); }},
    {"movHorNeg", "Negative movement on the current horizontal plane axis.", "Movement",
     {"CTRL+LEFT", "LEFT", "CTRL+LEFT"}, [](TEditorView& v, int) { return pinMove(v, false, 0, true); }},
    {"movVerPos", "Positive movement on the current vertical plane axis.", "Movement", {"CTRL+UP", "UP", "CTRL+UP"},
     [](TEditorView& v, int) { return pinMove(v, false, 1, false); }},
    {"movVerNeg", "Negative movement on the current vertical plane axis.", "Movement",
     {"CTRL+DOWN", "DOWN", "CTRL+DOWN"}, [](TEditorView& v, int) { return pinMove(v, false, 1, true); }},
    {"movDeadPos", "Positive movement on the current dead plane axis.", "Movement", {"", "", ""},
     [](TEditorView& v, int) { return pinMove(v, false, 2, false); }},
    {"movDeadNeg", "Negative movement on the current dead plane axis.", "Movement", {"", "", ""},
     [](TEditorView& v, int) { return pinMove(v, false, 2, true); }},
    {"cenHorPos", "Positive selection center movement on the X-axis.", "Center", {"", "", "RIGHT"},
     [](TEditorView& v, int) { return pinMove(v, true, 0, false); }},
    {"cenHorNeg", "Negative selection center movement on the X-axis.", "Center", {"", "", "LEFT"},
     [](TEditorView& v, int) { return pinMove(v, true, 0, true); }},
    {"cenVerPos", "Positive selection center movement on the Y-axis.", "Center", {"", "", "UP"},
     [](TEditorView& v, int) { return pinMove(v, true, 1, false); }},
    {"cenVerNeg", "Negative selection center movement on the Y-axis.", "Center", {"", "", "DOWN"},
     [](TEditorView& v, int) { return pinMove(v, true, 1, true); }},
    {"cenDeadPos", "Positive selection center movement on the Z-axis.", "Center", {"", "", ""},
     [](TEditorView& v, int) { return pinMove(v, true, 2, false); }},
    {"cenDeadNeg", "Negative selection center movement on the Z-axis.", "Center", {"", "", ""},
     [](TEditorView& v, int) { return pinMove(v, true, 2, true); }},
};

// The key families by TEditViewActionFamily (the pins and the editing window apart).
struct TKeyFamily {
    const TEditKeyCommand* commands;
    int count;
    // Action id of the family's first row; the others follow by their index in the table.
    // Inserting a row therefore renumbers the rows behind it.
    int firstId;
};
// An unknown family, and also evfEditWin and evfPinNav, gives an empty table. The count of 0 then
// makes editViewRows return no rows and editViewCommand a callable that returns false, so neither
// needs an extra test.
TKeyFamily keyFamily(int family) {
    switch (family) {
        case evfEditPlane: return {planeCommands, int(std::size(planeCommands)), aidEditWinThird};
        case evfKbEditMode: return {kbModeCommands, int(std::size(kbModeCommands)), aidEditWinSecond};
        case evfPlacement: return {placementCommands, int(std::size(placementCommands)), aidEditPlacement};
        case evfPathPoint: return {pathPointCommands, int(std::size(pathPointCommands)), aidPathPoint};
        default: return {nullptr, 0, 0};
    }
}

// A view's state text for a row: "none" without a current view.
std::function<void(TString&)> stateTextOf(ViewText text) {
    // Captures only the function pointer and looks the view up on each call, so the text describes
    // whichever view is active when it is asked for. The pointer must not be null; editWinRow
    // calls this only for rows that have a state function.
    return [text](TString& out) {
        TEditorView* v = activeEditView();
        if (!v)
            out += "none";
        else
            text(*v, out);
    };
}

}  // namespace

// Tells whether a command has something to run. All rows but the exports count as built; an export
// does once a command sits in its slot. A kind outside the table gives false.
bool editWinKindBuilt(int kind) {
    if (kind < 0 || kind >= kEditWinCount)
        return false;
    const TEditWinCommand& c = editWinCommands[kind];
    return c.need != ewnExport || bool(exportCommands[exportOf(c)]);
}

// Replaces whatever the slot held, and an empty function clears it. A slot number out of range is
// ignored. Rows made earlier pick up the change, since both their enabled test and their run read
// the slot when called.
void setViewExportCommand(TViewExport which, std::function<bool(TEditorView&)> command) {
    if (which >= 0 && which < vexCount)
        exportCommands[which] = std::move(command);
}

void setPathPointKeyTarget(TPathPointKeyTarget* target) { pathTarget = target; }
TPathPointKeyTarget* pathPointKeyTarget() { return pathTarget; }

// The single way the rows find their view. Callers have to expect null, both when no source is
// installed and when the source has no view to give.
TEditorView* activeEditView() { return viewSource ? viewSource() : nullptr; }
void setActionViewSource(TEditorView* (*source)()) { viewSource = source; }

// Finds the function of one command and wraps it so that callers can pass a null view or a bad
// kind and simply get false. The mode is ignored because a pin command does the same in every
// mode; only its id and key differ.
TViewCommand editViewCommand(int family, int kind, int mode) {
    (void)mode;
    // Adapts a function that takes a view reference. The null test of the view comes first, so the
    // dereference is reached only with a view; a null function also ends in false.
    auto onView = [](ViewRun run) -> TViewCommand {
        return [run](TEditorView* v, int step) { return v && run && run(*v, step); };
    };
    if (family == evfEditWin) {
        if (kind < 0 || kind >= kEditWinCount)
            return [](TEditorView*, int) { return false; };
        const TEditWinCommand& c = editWinCommands[kind];
        switch (c.need) {
            case ewnArea:
            // Both area needs run alike, with or without a view; the difference lies only in the
            // enabled test set by editWinRow. The kind is captured because runSplit tells the
            // commands apart by it.
            case ewnAreaWithView: return [kind](TEditorView*, int) { return runSplit(kind); };
            case ewnExport:
                // Captures the slot number and not the function in it. An export installed after
                // the row was built is therefore found, and one that has been cleared gives false
                // instead of a call to an empty function.
                return [which = exportOf(c)](TEditorView* v, int) {
                    return v && exportCommands[which] && exportCommands[which](*v);
                };
            default: return onView(c.run);
        }
    }
    // An index outside the table becomes a null function, which onView answers with false.
    if (family == evfPinNav)
        return onView(kind >= 0 && kind < int(std::size(pinCommands)) ? pinCommands[kind].run : nullptr);
    const TKeyFamily f = keyFamily(family);
    // The view is passed on even when null, unlike in onView, so that the path-point commands can
    // run without one. The range test happens once, while the callable is made, and leaves a null
    // function for a bad kind.
    return [run = kind >= 0 && kind < f.count ? f.commands[kind].run : nullptr](TEditorView* v, int step) {
        return run && run(v, step);
    };
}

namespace {

// Builds the row of one editing-window command; kind must be a valid index, as it is in the loop
// of editViewRows. For example, kind 7 gives the action id aidEditWin + 7 with the texts of
// editWin_viewSelCenter.
TActionRow editWinRow(int kind) {
    const TEditWinCommand& c = editWinCommands[kind];
    TActionRow row = describedRow(aidEditWin + kind, c.id, c.caption, c.category, c.hint, hotKeyFromText(c.key));
    if (c.need == ewnArea)
        row.enabled = nullptr;  // always
    else if (c.need == ewnExport)
        row.enabled = [kind] { return editWinKindBuilt(kind) && activeEditView() != nullptr; };
    else
        row.enabled = [] { return activeEditView() != nullptr; };
    // The command is wrapped once and kept in the row, while the view is looked up at each run.
    // Capturing the view here would leave the row with a dangling pointer once that view is gone.
    row.run = [command = editViewCommand(evfEditWin, kind)](int step) { return command(activeEditView(), step); };
    if (c.state) {
        row.stateText = stateTextOf(c.state);
        // These four kinds announce events after which another view may be the active one, so the
        // text could change without the option being touched. The option's own kind is added after
        // them where the table names one.
        row.refreshKinds = {nkActiveSrcWin, nkCurrentSession, nkSessionOpened, nkSessionClosed};
        if (c.refresh != nkNone)
            row.refreshKinds.push_back(c.refresh);
    }
    return row;
}

}  // namespace

// Makes the rows of one family in table order. The mode counts only for evfPinNav, where it has to
// be 0, 1 or 2 because it indexes the prefixes and keys without a check.
std::vector<TActionRow> editViewRows(int family, int mode) {
    std::vector<TActionRow> rows;
    if (family == evfEditWin) {
        for (int kind = 0; kind < kEditWinCount; ++kind)
            rows.push_back(editWinRow(kind));
        return rows;
    }
    if (family == evfPinNav) {
        for (int kind = 0; kind < int(std::size(pinCommands)); ++kind) {
            const TPinCommand& c = pinCommands[kind];
            const std::string idText = std::string(kPinPrefixes[mode]) + c.suffix;
            // Gives each mode its own block of ids as long as the table. With 14 rows, mode 1 and
            // kind 2 give aidEditPins + 14 * 1 + 2, that is aidEditPins + 16, with the id text
            // editWinPinMov_movHorPos and the key RIGHT.
            TActionRow row = describedRow(aidEditPins + int(std::size(pinCommands)) * mode + kind, idText.c_str(), "?",
                                          c.category, c.hint, hotKeyFromText(c.keys[mode]));
            row.enabled = [] { return activeEditView() != nullptr; };
            row.run = [command = editViewCommand(family, kind, mode)](int step) { return command(activeEditView(), step); };
            rows.push_back(std::move(row));
        }
        return rows;
    }
    const TKeyFamily f = keyFamily(family);
    for (int kind = 0; kind < f.count; ++kind) {
        const TEditKeyCommand& c = f.commands[kind];
        TActionRow row = describedRow(f.firstId + kind, c.id, c.caption, c.category, c.hint, hotKeyFromText(c.key));
        // Only this family depends on the installed target; enabling it by the view would offer
        // keys with nothing to act on.
        if (family == evfPathPoint)
            row.enabled = [] { return pathTarget != nullptr; };
        else
            row.enabled = [] { return activeEditView() != nullptr; };
        row.run = [command = editViewCommand(family, kind, mode)](int step) { return command(activeEditView(), step); };
        rows.push_back(std::move(row));
    }
    return rows;
}

// Fills the manager's hot key groups and may be called again: the filled editing-window group
// marks the work as done. The commands are split over several groups because they reuse the same
// keys; RIGHT alone pans the view, turns a placement, changes a control point or works on the
// selection, depending on the context.
void registerEditViewActions(TEditManager& manager) {
    THotKeyGroup* pins[3] = {manager.contextOfKind(hkcEditPinRotation), manager.contextOfKind(hkcEditPinMovement),
                             manager.contextOfKind(hkcEditPinCenter)};
    THotKeyGroup* win = manager.contextOfKind(hkcEditWin);
    // Ends the function before any group is touched when the editing-window group is missing or
    // has rows. The pin groups below are filled without a count test of their own, so this is what
    // keeps their rows from being added twice.
    if (!win || win->count() > 0)
        return;  // already there
    // The edit-plane and keyboard-mode rows join the same group, so their keys work wherever the
    // view commands do. This has to come after the count test above, which relies on the group
    // still being empty.
    win->addRows(editViewRows(evfEditWin));
    win->addRows(editViewRows(evfEditPlane));
    win->addRows(editViewRows(evfKbEditMode));
    // Placement and path point are tested one by one, so a missing group, or one that already has
    // rows, is passed over without stopping the others.
    if (THotKeyGroup* placement = manager.contextOfKind(hkcEditPlacement); placement && placement->count() == 0)
        placement->addRows(editViewRows(evfPlacement));
    if (THotKeyGroup* path = manager.contextOfKind(hkcPathPoint); path && path->count() == 0)
        path->addRows(editViewRows(evfPathPoint));
    // The loop index is the mode: 0 rotate, 1 move, 2 centre, in the order of the pins array. Each
    // group gets all 14 commands with the ids and keys of its mode, and a null group is skipped.
    for (int mode = 0; mode < 3; ++mode)
        if (pins[mode])
            pins[mode]->addRows(editViewRows(evfPinNav, mode));
}
