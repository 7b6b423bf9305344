#include "edit/TEditActions.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/TAppNotification.h"
#include "app/TEnvironmentManager.h"
#include "app/TNotifyHub.h"
#include "foundation/TNotifyKinds.h"
#include "edit/TEditFileCommands.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "edit/TGroupLayers.h"
#include "edit/THiddenLines.h"
#include "foundation/Conversions.h"
#include "foundation/TLogManager.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDStepList.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/THotKeyCode.h"
#include "render/TRenderColors.h"
#include "edit/TEditNotifications.h"

// Captions shown as "?" belong to commands that menus show by other means.
const TEditActionRow editManActionRows[editManActionCount] = {
    {"file_new", "New ..", "", "", "Start a new item in a new file."},
    {"file_newModel", "New model", "CTRL+N", "", "Start a new model in a new file."},
    {"file_open", "Open ..", "CTRL+O", "", "Load a LDraw file from disk."},
    {"file_reload", "Reload", "F05", "", "Reload the current file."},
    {"file_save", "Save", "CTRL+S", "", "Save the file containing the current subfile to disk."},
    {"file_saveAs", "Save as ..", "", "", "Save the file containing the current mode to disk using a different name."},
    {"file_saveAll", "Save all", "CTRL+SHIFT+S", "", "Save all open files (and thus all LDraw content)."},
    {"file_close", "Close", "CTRL+W", "", "Close the file currently being edited."},
    {"file_closeAll", "Close all", "", "", "Close all files currently being edited."},
    {"file_closeAllNonChg", "Close unchanged", "", "", "Close all unchanged files currently being edited."},
    {"file_clean", "Clean-up ..", "", "", "Clean up the current (mpd) file, can also be used for OMR preparations."},
    {"render_horFOV", "Horizontal FOV ..", "", "", "Change the horizontal field of view used for editor views."},
    {"edit_gridCfgDlg", "Grid stepping ..", "", "", "Manage the grid configuration."},
    {"srcWin_new", "New source window", "", "", "Open a new source window."},
    {"edit_animationDefFPS", "Default fps", "", "", "Manage the default frame rate for all animations."},
    {"render_flipSnapInfo", "Show active snap info", "F11", "", "Enable/disable visible (LQ) snap info in the part bins and editing views, only useful for part editing/reviewing."},
    {"edit_flipXORGridLine", "XOR grid lines", "", "", "Enable/disable grid line visibility improvement (only available when background is black)."},
    {"edit_flipHotTracking", "In editors", "", "", "Enable/disable hot tracking in the editors (The OpenGL option will override this)."},
    {"edit_flipInverseMouse", "Inverse mouse wheel", "", "", "Invert the scroll wheel (zooming) in editing views."},
    {"edit_flipMapKeyMove2Screen", "Map 'arrow key moves' to screen", "", "", "Enable/disable camera corrections while mutating the selection using the arrow keys."},
    {"edit_flipMapKeyRotate2Screen", "Map keyboard insert part rotations to screen", "", "", "Enable/disable camera corrections while rotating new parts using the arrow keys."},
    {"edit_toggleZoomMode", "Zoom to", "", "", "Toggle the used scroll wheel zoom method."},
    {"edit_togglePartInfoPanelFontSize", "Part info font size", "", "", "Toggle the font size of the little position information panel in editing views."},
    {"edit_flipCompassShowAbs", "Show abs axises in compass", "", "", "Enable/disable rendering of the absolute world space axises when the gird is non abs."},
    {"edit_toggleNewSesOptionsInitKind", "New session init", "", "", "Toggle the default state used for new sessions and their editing windows."},
    {"edit_flipLeftViewAngleIsDef", "Default perspective view angle", "", "", "Toggle the starting perspective view angle for new editing window sessions."},
    {"edit_toggle3DPinVisMode", "3D Editpin visibility", "", "", "Toggle the rendering method of the 3D (perspective) editing pin."},
    {"edit_flipAllowPartEdit", "Part (shadow) editing", "", "", "Enable/disable part (shadow) editing, enable with caution."},
    {"edit_flipShadowSyncDescr", "Sync shadow description", "", "", "Enable/disable automatic adding/updating of the shadow file description based on main part's description upon save."},
    {"edit_flipShadowAddAuthor", "Add shadow author", "", "", "Enable/disable automatic adding of the author meta to shadow content upon save."},
    {"edit_flipShadowAddLicense", "Add shadow license", "", "", "Enable/disable automatic adding of the license meta to shadow content upon save."},
};

const TEditActionRow editSesActionRows[editSesActionCount] = {
    {"editSes_defStateLoad", "Load default state", "", "State", "Restore the default session/view state."},  // 0
    {"editSes_defStateSave", "Set as default state", "", "State", "Set the current session/view state as the default."},  // 1
    {"editSes_sesPrev", "Previous session", "END", "Session navigation", "Reopen the previous used session."},  // 2
    {"editSes_sesMain", "MPD main session", "CTRL+END", "Session navigation", "Open the session for the main subfile of the current (MPD) file."},  // 3
    {"editSes_headerDlg", "Edit header ..", "", "Mutation", "Edit the header information of the current subfile."},  // 4
    {"editSes_missingFilesDlg", "Missing files ..", "", "Mutation", "Open the missing files overview for the current subfile."},  // 5
    {"editSes_MPDMakeMainSf", "Set main subfile", "", "Mutation", "Make the current subfile the main subfile of its file."},  // 6
    {"editSes_newSubModel", "Add new submodel ..", "", "Mutation", "Add a new submodel to current file."},  // 7
    {"editSes_newSub", "Add new ..", "", "Mutation", "Add a new subfile to the current file."},  // 8
    {"editSes_subfileDup", "Duplicate this subfile ..", "", "Mutation", "Duplicate the current subfile into a new (sub)file."},  // 9
    {"editSes_subfileMir", "Mirror this subfile ..", "", "Mutation", "Mirror the current subfile's content."},  // 10
    {"editSes_subfileDel", "Delete this subfile", "", "Mutation", "Delete the current subfile from the containing file."},  // 11
    {"editSes_subfileDetach", "Detach this subfile", "", "Mutation", "Detach the current subfile from the containing file into a new file."},  // 12
    {"editSes_modeEndNest", "End nesting mode", "SHIFT+N", "State", "End nested interaction, restores previous non nested mode."},  // 13
    {"editSes_setNestInsDst", "Change insertion target", "N", "State", "Change the insertion target to the one which owns the current selected main item."},  // 14
    {"editSes_modeEndAni", "End animation mode", "SHIFT+A", "State", "End animation mode, restores previous mode."},  // 15
    {"editSes_applyAniPosOri", "Apply animation posOri", "", "Mutation", "Apply the current animation matrices to the session content."},  // 16
    {"editSes_selAll", "All", "CTRL+A", "Select", "Select all parts currently visible."},  // 17
    {"editSes_selNone", "None", "CTRL+SHIFT+A", "Select", "Deselect all currently selected parts."},  // 18
    {"editSes_selInvert", "Invert", "", "Select", "Invert the current selection."},  // 19
    {"editSes_selWorkCol", "Working color", "", "Select", "Select all visible parts using the current working color."},  // 20
    {"editSes_selWorkPart", "Working part", "", "Select", "Select all visible parts of the same kind as the current working part."},  // 21
    {"editSes_selWorkPartAndCol", "Working part and color", "", "Select", "Select all visible parts of the same kind as the working part and also use the current working color."},  // 22
    {"editSes_selSameCol", "Same color", "", "Select", "Select all visible parts using the same color the main selected part does."},  // 23
    {"editSes_selSamePart", "Same part", "", "Select", "Select all visible parts of the same kind as the main selected part."},  // 24
    {"editSes_selSamePartAndCol", "Same part and color", "", "Select", "Select all visible parts of the same kind and color as the main selected part."},  // 25
    {"editSes_selSameSteps", "Same step(s)", "", "Select", "Select all visible parts part sharing building step(s) with the current selection."},  // 26
    {"editSes_selInStep", "Current step", "", "Select", "Select all visible parts in the current building step."},  // 27
    {"editSes_selNotInStep", "Except current step", "", "Select", "Select all visible parts not in the current building step."},  // 28
    {"editSes_selLimitToStep", "Limit to current step", "", "Select", "De-select all not in current building step."},  // 29
    {"editSes_selMissing", "Missing parts", "", "Select", "Select all missing file items."},  // 30
    {"editSes_selOffLib", "Official library parts", "", "Select", "Select all official library parts."},  // 31
    {"editSes_selUnoffLib", "Unofficial library parts", "", "Select", "Select all unofficial library parts."},  // 32
    {"editSes_selUnoff", "All unofficial parts", "", "Select", "Select all unofficial parts."},  // 33
    {"editSes_selAlias", "All alias parts", "", "Select", "Select all alias parts."},  // 34
    {"editSes_selShortCut", "All shortcut parts", "", "Select", "Select all shortcut parts."},  // 35
    {"editSes_selMoved", "All moved parts", "", "Select", "Select all '~moved' parts."},  // 36
    {"editSes_selPhCol", "All colored parts", "", "Select", "Select all static colored parts."},  // 37
    {"editSes_selDel", "Delete", "DEL", "Mutation", "Delete all items in the current selection."},  // 38
    {"editSes_selDup", "Duplicate", "CTRL+D", "Mutation", "Duplicate/clone selection."},  // 39
    {"editSes_selRotateDlg", "Rotate ..", "CTRL+R", "Mutation", "Rotate the current selection."},  // 40
    {"editSes_selMoveDlg", "Move ..", "CTRL+M", "Mutation", "Move the current selection."},  // 41
    {"editSes_selPartProps", "Properties ..", "ENTER", "Mutation", "Edit the properties of the selection's main part or group."},  // 42
    {"editSes_selCenDlg", "Center properties ..", "", "Mutation", "Edit the selection center location."},  // 43
    {"editSes_selSetAsZero", "Shift to 0,0,0", "SHIFT+C", "Mutation", "Move the selection in such a way its selection center ends up at 0,0,0."},  // 44
    {"editSes_selResetRotation", "Reset rotation", "CTRL+HOME", "Mutation", "Reset the current selection's (main part) rotation."},  // 45
    {"editSes_selResetCustSelCen", "Reset selection center", "", "Mutation", "Reset the selection center to the main part origin."},  // 46
    {"editSes_selGoToMainStep", "Selected", "", "Step navigation", "Go to the building step containing the selections main part."},  // 47
    {"editSes_selMove2Sf", "Move to subfile ..", "", "Mutation", "Move the selection content to a new subfile."},  // 48
    {"editSes_selInlineSf", "Inline", "", "Mutation", "Inline selected items if possible."},  // 49
    {"edtiSes_selRemoveRedir", "Remove redirects", "", "Mutation", "Remove redirects (moved to, alias, physical color etc) for the selected items."},  // 50
    {"editSes_selMove2Top", "Move to current level", "", "Mutation", "Move the selected items to the current insertion target."},  // 51
    {"editSes_selMove2CurStep", "Move to current step", "", "Mutation", "Move the selected items to the current building step."},  // 52
    {"editSes_SelEmbed", "Embed unofficial content", "", "Mutation", "Copy selected unofficial content into the current file."},  // 53
    {"editSes_SelDetach", "Detach content", "", "Mutation", "Copy/move selected embedded content into new files."},  // 54
    {"editSes_SelMirror", "Mirror ..", "X", "Mutation", "Mirror the selection."},  // 55
    {"editSes_SelRotXNeg", "?", "", "Rotation", "Negative rotation around the X-axis."},  // 56
    {"editSes_SelRotXPos", "?", "", "Rotation", "Positive rotation around the X-axis."},  // 57
    {"editSes_SelRotYNeg", "?", "", "Rotation", "Negative rotation around the Y-axis."},  // 58
    {"editSes_SelRotYPos", "?", "", "Rotation", "Positive rotation around the Y-axis."},  // 59
    {"editSes_SelRotZNeg", "?", "", "Rotation", "Negative rotation around the Z-axis."},  // 60
    {"editSes_SelRotZPos", "?", "", "Rotation", "Positive rotation around the Z-axis."},  // 61
    {"editSes_SelMoveXNeg", "?", "", "Movement", "Negative selection movement along the X-axis."},  // 62
    {"editSes_SelMoveXPos", "?", "", "Movement", "Positive selection movement along the X-axis."},  // 63
    {"editSes_SelMoveYNeg", "?", "", "Movement", "Negative selection movement along the Y-axis."},  // 64
    {"editSes_SelMoveYPos", "?", "", "Movement", "Positive selection movement along the Y-axis."},  // 65
    {"editSes_SelMoveZNeg", "?", "", "Movement", "Negative selection movement along the Z-axis."},  // 66
    {"editSes_SelMoveZPos", "?", "", "Movement", "Positive selection movement along the Z-axis."},  // 67
    {"editSes_SelCenMoveXNeg", "?", "", "Selection center", "Negative movement of the selection center along the X-axis."},  // 68
    {"editSes_SelCenMoveXPos", "?", "", "Selection center", "Positive movement of the selection center along the X-axis."},  // 69
    {"editSes_SelCenMoveYNeg", "?", "", "Selection center", "Negative movement of the selection center along the Y-axis."},  // 70
    {"editSes_SelCenMoveYPos", "?", "", "Selection center", "Positive movement of the selection center along the Y-axis."},  // 71
    {"editSes_SelCenMoveZNeg", "?", "", "Selection center", "Negative movement of the selection center along the Z-axis."},  // 72
    {"editSes_SelCenMoveZPos", "?", "", "Selection center", "Positive movement of the selection center along the Z-axis."},  // 73
    {"editSes_grpNewFromSel", "Group selection", "CTRL+G", "Grouping", "Use the current selection to create a new group."},  // 74
    {"editSes_grpEndIntoSel", "Ungroup selection", "CTRL+SHIFT+G", "Grouping", "Remove the top level grouping in the selection."},  // 75
    {"editSes_grpUseSelCen", "Set group center", "", "Grouping", "Use the current selection center as group center."},  // 76
    {"editSes_grpClrSelCen", "Reset group center", "", "Grouping", "Reset the group center to its default."},  // 77
    {"editSes_grpUpdAuto", "Update auto groups", "", "Grouping", "Update auto groups (if any)."},  // 78
    {"editSes_grpClrAuto", "Clear auto groups", "", "Grouping", "Ungroup all auto groups (if any)."},  // 79
    {"editSes_grpDelMetas", "Remove unused information", "", "Grouping", "Remove all unused group information from the current subfile tree."},  // 80
    {"editSes_grpUpdGIDs", "Update group ID's", "", "Grouping", "Update global ID's for all top level groups in the current LDraw file. Needed after e.g. an external manual file copy."},  // 81
    {"editSes_grpUpdGIDsRec", "Recursive update group ID's", "", "Grouping", "Update global ID's for all top level groups in the current and all recursively used LDraw files. Needed after e.g. an external manual file tree copy."},  // 82
    {"editSes_grpAddSel2Grp", "Add selection to group", "", "Grouping", "Add items in selection to the first group in the selection."},  // 83
    {"editSes_grpEndAll", "Ungroup all", "", "Grouping", "Remove all top level groups from the current subfile ."},  // 84
    {"editSes_hideSel", "Hide selection", "H", "Hiding", "Hide selection."},  // 85
    {"editSes_hideUndo", "Undo last", "CTRL+H", "Hiding", "Undo last hide."},  // 86
    {"editSes_hideUndoAll", "Show all", "CTRL+SHIFT+H", "Hiding", "Show all hidden parts."},  // 87
    {"editSes_hideShowSel", "Show selection", "SHIFT+H", "Hiding", "Unhide the selection."},  // 88
    {"editSes_nestExclSel", "Exclude selection", "E", "Nesting", "Exclude selection from nesting."},  // 89
    {"editSes_nestInclSel", "Include selection", "CTRL+E", "Nesting", "Include selection when nesting."},  // 90
    {"editSes_nestExclDyn", "Exclude dynamic parts", "", "Nesting", "Exclude all dynamic (generated) parts from nesting."},  // 91
    {"editSes_nestExclClr", "Clear exclusions", "CTRL+SHIFT+E", "Nesting", "Clear nesting exclusions."},  // 92
    {"editSes_insert", "?", "INS", "Mutation", "Insert new instance of the current working part / clone multi selection."},  // 93
    {"editSes_insLstSes", "?", "SHIFT+INS", "Mutation", "Insert new reference to last used session."},  // 94
    {"editSes_propsDlg", "Properties", "ENTER", "Mutation", "Open the current relevant property dialog."},  // 95
    {"editSes_cancel", "?", "ESC", "State", "Cancel current editing action/deselect all."},  // 96
    {"editSes_editUndo", "Undo", "CTRL+Z", "Mutation", "Undo the last mutation done inside the current session."},  // 97
    {"editSes_editRedo", "Redo", "CTRL+SHIFT+Z", "Mutation", "Redo the last undone mutation inside the current session."},  // 98
    {"editSes_editCut", "Cut", "CTRL+X", "Mutation", "Copy the selection to the clipboard and delete it afterwards."},  // 99
    {"editSes_editCopy", "Copy", "CTRL+C", "Mutation", "Copy the selection to the clipboard."},  // 100
    {"editSes_editPaste", "Paste", "CTRL+V", "Mutation", "Paste the clipboard contents into the current session."},  // 101
    {"editSes_stepFirst", "First", "CTRL+PGUP", "Step navigation", "Go to the first building step."},  // 102
    {"editSes_stepLast", "Last", "CTRL+PGDN", "Step navigation", "Go to the last building step."},  // 103
    {"editSes_stepPrev", "Previous", "PGUP", "Step navigation", "Go to the previous building step."},  // 104
    {"editSes_stepNext", "Next", "PGDN", "Step navigation", "Go to the next building step."},  // 105
    {"editSes_stepInsert", "Insert", "", "Step navigation", "Insert a new building step before the current one."},  // 106
    {"editSes_stepSelInsert", "Selection insert", "", "Step navigation", "Insert a new building step before the current selection main item."},  // 107
    {"editSes_stepAppend", "Append", "CTRL+INS", "Step navigation", "Append a new building step after the last one."},  // 108
    {"editSes_stepEdit", "Edit", "CTRL+B", "Step navigation", "Edit the current step's properties."},  // 109
    {"editSes_stepDel", "Delete", "", "Step navigation", "Remove the current building step, its parts will move to the next step."},  // 110
    {"editSes_gridSelOri", "Relative to selection", "O", "Grids", "Use the main part of the current selection as grid position and orientation."},  // 111
    {"editSes_gridResetOri", "Reset to absolute space", "", "Grids", "Reset the grid position and orientation to absolute model space."},  // 112
    {"editSes_flipDocInfoVis", "Show doc info", "CTRL+I", "Config", "Show/hide the document info icon."},  // 113
    {"editSes_flipPartInfoVis", "Show selection info", "I", "Config", "Show/hide the selection information panel."},  // 114
    {"editSes_flipGridVis", "Show selection grid", "G", "Config", "Show/hide the current selection plane grid."},  // 115
    {"editSes_flipUseBufExChg", "Buffer exchange metas", "", "Config", "Enable/disable the processing of buffer exchange metas."},  // 116
    {"editSes_flipAniCmps", "Use compass in animations", "", "Config", "Show/hide the editing compass in animation mode.."},  // 117
    {"editSes_flipAniCtrlHide", "Animation panel", "", "Config", "Auto show/hide the playback panel in animation mode."},  // 118
    {"editSes_flipAniCamsEnabled", "Camera control", "", "Config", "Enable/disable scripted camera control."},  // 119
    {"editSes_flipTrGen", "Dynamic part interaction", "", "Config", "Enable/disable dynamic part transparency."},  // 120
    {"editSes_flipEditPinWanted", "?", "", "Config", "Enable/disable the editing pin."},  // 121
    {"editSes_flipEditRectWanted", "?", "", "Config", "Enable/disable the editing rectangle."},  // 122
    {"editSes_flipCustSelIsStatic", "Use static center", "", "Config", "Enable/disable a custom selection center."},  // 123
    {"editSes_toggleGridSnapMode", "Grid snapping", "", "Config", "Toggle how to snap to the grid."},  // 124
    {"editSes_toggleGridAbs", "?", "", "Config", "Toggle absolute / relative grid orientation."},  // 125
    {"editSes_setAniFPS", "?", "", "Config", "Change animation base playback speed (FPS)."},  // 126
    {"editSes_reGenCon", "?", "CTRL+F05", "State", "Regenerate current subfile's dynamic content."},  // 127
    {"editSes_reGenConRec", "?", "CTRL+SHIFT+F05", "State", "Regenerate current subfile's dynamic content recursively."},  // 128
    {"editSes_sesSelSf", "?", "CTRL+SHIFT+END", "Session navigation", "Go to the editing session of the current selection's main item."},  // 129
    {"editSes_sesSelRef", "?", "SHIFT+END", "Session navigation", "Go to the editing session the current selection's main item references to."},  // 130
};

const TEditActionRow editSesModeActionRows[editSesModeActionCount] = {
    {"editSes_modeSetView", "View / readonly", "", "State", "Enable view mode, disables all editing in the current session."},
    {"editSes_modeSetNorm", "Normal editing", "", "State", "Enable normal editing."},
    {"editSes_modeSetNest", "Nested editing", "N", "State", "Enable nested editing."},
    {"editSes_modeSetAni", "Animation", "A", "State", "Enable animation/playback mode."},
};

namespace {

int hotKeyOf(const char* text) { return *text ? textToHotKey(TString(text)) : noHotKey; }

// The current session of the editing manager, or null.
TEditManagerSession* currentSession() {
    TEditManager* manager = editManager();
    return manager ? manager->currentSession() : nullptr;
}

void postEditOption(int option) {
    if (TNotifyHub* hub = notifyHub()) {
        TEditOptionNotification msg(nkEditOption, TEditOptionNotice{option});
        hub->post(msg);
    }
}

bool fileHasChanges(const TEditManagerSession* session) {
    return session && session->subFile() && TEditFileCommands::hasChanges(session->subFile()->file());
}

// The XOR grid lines need a black editor background (the GUI colour "editor_BG").
bool editorBackgroundBlack() {
    const TVec4 bg = renderColors().color("editor_BG");
    return bg.x == 0 && bg.y == 0 && bg.z == 0;
}

// ---- the options the manager's commands flip or step

struct FlagOption {
    int kind;
    bool TEditSettings::*field;
    int code;
};
constexpr FlagOption flagOptions[] = {
    {18, &TEditSettings::inverseMouseWheel, escInverseMouseWheel},
    {19, &TEditSettings::mapKeyMove2Screen, escMapKeyMove},
    {20, &TEditSettings::mapKeyRotate2Screen, escMapKeyRotate},
    {23, &TEditSettings::compassShowAbs, escCompassShowAbs},
    {25, &TEditSettings::leftViewAngleIsDef, escLeftViewAngle},
    {27, &TEditSettings::allowPartEdit, escAllowPartEdit},
    {28, &TEditSettings::syncShadowDescr, escSyncShadowDescr},
    {29, &TEditSettings::autoAddShadowAuthor, escShadowAuthor},
    {30, &TEditSettings::autoAddShadowLicense, escShadowLicense},
};

struct CycleOption {
    int kind;
    int TEditSettings::*field;
    int count;
    int code;
    const char* const* texts;
};
const char* const zoomModeTexts[4] = {"center", "cursor", "selection or cursor", "selection or center"};
const char* const fontSizeTexts[3] = {"Small", "Medium", "Normal"};
const char* const newSesTexts[2] = {"Last used state", "Default state"};
const char* const pinVisTexts[3] = {"Automatic", "Always solid", "Always transparent"};
const CycleOption cycleOptions[] = {
    {21, &TEditSettings::zoomMode, 4, escZoomMode, zoomModeTexts},
    {22, &TEditSettings::partInfoFontSize, 3, escInfoFontSize, fontSizeTexts},
    {24, &TEditSettings::newSesOptionsInitKind, 2, escNewSessionState, newSesTexts},
    {26, &TEditSettings::editPinVisMode, 3, escEditPinVisMode, pinVisTexts},
};

const FlagOption* flagOption(int kind) {
    for (const FlagOption& o : flagOptions)
        if (o.kind == kind)
            return &o;
    return nullptr;
}

const CycleOption* cycleOption(int kind) {
    for (const CycleOption& o : cycleOptions)
        if (o.kind == kind)
            return &o;
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------- reload

bool canReloadCurrentFile(const TEditManager& manager) {
    TEditManagerSession* s = manager.currentSession();
    if (!s || !s->subFile() || !s->subFile()->file())
        return false;
    const TLDFile* file = s->subFile()->file();
    if (file->path().isEmpty() || file->name().isEmpty())
        return false;  // a new file has nothing to be read again
    TEditDocSource* source = manager.docSource();
    return source && !source->loadingBusy();
}

bool reloadCurrentFile(TEditManager& manager, bool ask) {
    if (!canReloadCurrentFile(manager))
        return false;
    const TLDFile* file = manager.currentSession()->subFile()->file();
    const TString path = file->path() + file->name();
    // Closing asks about unsaved changes; a cancelled question keeps the file as it is.
    if (!manager.fileCommands().closeCurrentFile(ask))
        return false;
    logMessage(defaultLog(), logLevelProgress, "Reloading \"%s\".", path.toUtf8().c_str());
    return manager.openFile(path, ndAsk) != nullptr;
}

// ---------------------------------------------------------------- manager actions

TEditManAction::TEditManAction(int kind) : kind_(kind) { setHotKey(getDefaultHotKey()); }

void TEditManAction::getName(TString& out) const { out = TString(editManActionRows[kind_].id); }
int TEditManAction::getDefaultHotKey() const { return hotKeyOf(editManActionRows[kind_].hotKey); }
void TEditManAction::getCaption(TString& out) const { out = TString(editManActionRows[kind_].caption); }
void TEditManAction::getHint(TString& out, bool) const { out = TString(editManActionRows[kind_].hint); }

void TEditManAction::getCategory(TString& out) const {
    out = TString(kind_ <= 10 ? "File" : kind_ == 13 ? "Windows" : "Config");
}

void TEditManAction::getStateText(TString& out) const {
    out.clear();
    TEditManager* manager = editManager();
    if (!manager || !hasStateText())
        return;
    const TEditSettings& s = manager->settings();
    if (kind_ == 15)
        yesNoText(s.showSnapInfo, out);
    else if (kind_ == 16)
        yesNoText(s.useXorGridLines, out);
    else if (kind_ == 17)
        enabledText(s.useHotTracking, out);
    else if (kind_ == 27)
        enabledText(s.allowPartEdit, out);
    else if (kind_ == 25)
        out = TString(s.leftViewAngleIsDef ? "Left" : "Right");
    else if (const FlagOption* f = flagOption(kind_))
        yesNoText(s.*(f->field), out);
    else if (const CycleOption* c = cycleOption(kind_)) {
        const int v = s.*(c->field);
        out = TString(v >= 0 && v < c->count ? c->texts[v] : "?");
    }
}

void TEditManAction::watchState(TNotifyClient& client) const {
    if (kind_ == 15 || kind_ == 16 || kind_ == 17 || kind_ == 22 || kind_ == 23 || kind_ == 26)
        client.subscribe(nkEditOption);
}

bool TEditManAction::isEnabled() const {
    TEditManager* manager = editManager();
    if (!manager || kind_ < 0 || kind_ >= editManActionCount)
        return false;
    TEditManagerSession* current = manager->currentSession();
    switch (kind_) {
        case 3: return canReloadCurrentFile(*manager);
        case 4: return fileHasChanges(current);
        case 5: return current != nullptr;
        case 6:
            for (int i = 0; i < manager->sessionCount(); ++i)
                if (fileHasChanges(manager->sessionAt(i)))
                    return true;
            return false;
        case 7:
        case 8:
        case 9: return current && manager->fileCommands().checkNotBusy(true);
        // The clean-up dialog, source windows and animations are not part of this program yet.
        case 10:
        case 14: return false;
        case 12: return manager->hasGridSteppingDialog();
        case 13: return manager->canOpenSourceWindow();
        default: return true;
    }
}

bool TEditManAction::execute(int step) {
    TEditManager* manager = editManager();
    if (!manager || !isEnabled())
        return false;
    TEditSettings& s = manager->settings();
    TEditManagerSession* current = manager->currentSession();
    switch (kind_) {
        case 0: return manager->openFile(TString(), ndAsk) != nullptr;
        case 1: return manager->openFile(TString(), ndModel) != nullptr;
        case 2: return manager->askOpenFile() != nullptr;
        case 3: return reloadCurrentFile(*manager, true);
        case 4: return manager->fileCommands().saveSessionFile(current, false);
        case 5: return manager->fileCommands().saveSessionFile(current, true);
        case 6: {
            bool cancelled = false;
            return manager->fileCommands().saveAll(false, cancelled);
        }
        case 7: return manager->fileCommands().closeCurrentFile(true);
        case 8: return manager->fileCommands().closeAllFiles(false);
        case 9: return manager->fileCommands().closeAllFiles(true);
        case 11: return manager->editHorFov();
        case 12: return manager->editGridStepping();
        case 13: return manager->newSourceWindow();
        case 15: manager->setShowSnapInfo(!s.showSnapInfo); return true;
        case 16: manager->setUseXorGridLines(!s.useXorGridLines, editorBackgroundBlack()); return true;
        case 17: manager->setUseHotTracking(!s.useHotTracking); return true;
        default: break;
    }
    if (const FlagOption* f = flagOption(kind_)) {
        s.*(f->field) = !(s.*(f->field));
        postEditOption(f->code);
        return true;
    }
    if (const CycleOption* c = cycleOption(kind_)) {
        const int next = cycleIndex(s.*(c->field), step, c->count);
        if (next != s.*(c->field)) {
            s.*(c->field) = next;
            postEditOption(c->code);
        }
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- session view options

namespace {
// The info-update code each option posts (kind 75).
constexpr int viewOptionInfo[svoCount] = {0, 1, 2, 9, 8, 6, 7, 5, 3, 4, 11};
}  // namespace

int TEditManagerSession::viewOption(int option) const {
    switch (option) {
        case svoDocInfo: return docInfoWanted_;
        case svoPartInfo: return partInfoWanted_;
        case svoGrid: return selGridWanted_;
        case svoBufExchange: return useBufExChg_;
        case svoAniCompass: return useCompassInAniMode_;
        case svoAniCtrlAutoHide: return autoHideAniPanel_;
        case svoAniCams: return aniCamsEnabled_;
        case svoDynPartTransparency: return dynPartsIntMode_;
        case svoEditPin: return editPinWanted_;
        case svoEditRect: return editRectWanted_;
        case svoGridSnapMode: return snapMode_;
        default: return 0;
    }
}

void TEditManagerSession::setViewOption(int option, int value) {
    if (option < 0 || option >= svoCount || viewOption(option) == value)
        return;
    switch (option) {
        case svoDocInfo: docInfoWanted_ = value != 0; break;
        case svoPartInfo: partInfoWanted_ = value != 0; break;
        case svoGrid: selGridWanted_ = value != 0; break;
        case svoBufExchange: useBufExChg_ = value != 0; break;
        case svoAniCompass: useCompassInAniMode_ = value != 0; break;
        case svoAniCtrlAutoHide: autoHideAniPanel_ = value != 0; break;
        case svoAniCams: aniCamsEnabled_ = value != 0; break;
        case svoDynPartTransparency: dynPartsIntMode_ = value != 0 ? 1 : 0; break;
        case svoEditPin: editPinWanted_ = value != 0; break;
        case svoEditRect: editRectWanted_ = value != 0; break;
        case svoGridSnapMode: snapMode_ = std::clamp(value, 0, 2); break;
        default: return;
    }
    postSessionKind(nkInfoUpdate, viewOptionInfo[option]);
}

// ---------------------------------------------------------------- session actions

namespace {

// The view option of the state kinds 113 to 124 (-1: the static centre of kind 123).
constexpr int sesStateOption[12] = {svoDocInfo,    svoPartInfo,  svoGrid,          svoBufExchange,
                                    svoAniCompass, svoAniCtrlAutoHide, svoAniCams, svoDynPartTransparency,
                                    svoEditPin,    svoEditRect,  -1,               svoGridSnapMode};
const char* const snapModeTexts[3] = {"Disabled", "Relative", "Absolute"};

// The editing views are the program's only input so far: the selection filters work on what
// they show.
constexpr bool editFocus = true;

// The line of the session's own subfile that holds the main selected item; null when none.
TLDLineBase* mainTopLine(TEditManagerSession& s) {
    TSelItem* item = s.selection() ? s.selection()->mainItem() : nullptr;
    TLDLineBase* line = !item ? nullptr : item->count() > 0 ? item->at(0) : item->line();
    return line && line->getSubFile() == s.subFile() && line->getIndex() >= 0 ? line : nullptr;
}

// The selection moves so that its centre lies at the origin.
bool shiftSelectionToOrigin(TEditManagerSession& s) {
    TPoint3 centre;
    if (!s.selection() || s.selection()->totalLines() == 0 || !s.getSelectionCenter(centre))
        return false;
    if (centre.x == 0 && centre.y == 0 && centre.z == 0)
        return false;
    return s.moveSelectionBy(TPoint3{-centre.x, -centre.y, -centre.z});
}

bool goToSelectionStep(TEditManagerSession& s) {
    TLDLineBase* line = mainTopLine(s);
    return line && s.gotoStep(s.subFile()->stepList().stepOfLine(line->getIndex()), false, true);
}

// The session of the main item's own subfile (ownSubFile) or of the subfile it refers to, made
// current; refused for the session's own subfile, a missing or a non-editable one, and while a
// tool mode runs.
bool goToSelectionSession(TEditManager& manager, TEditManagerSession& s, bool ownSubFile) {
    TSelItem* item = s.selection() ? s.selection()->mainItem() : nullptr;
    TLDLineBase* line = item ? item->line() : nullptr;
    if (!line || s.toolMode() != tmNone)
        return false;
    TLDSubFile* target = ownSubFile                              ? line->getSubFile()
                         : line->getTextState() == tsParsed ? line->getRefSubFile()
                                                            : nullptr;
    if (!target || target == s.subFile() || !target->isEditable())
        return false;
    return manager.activateSessionOf(target, true) != nullptr;
}

}  // namespace

bool TEditSesAction::isBuilt(int kind) {
    switch (kind) {
        case 4: case 16: case 95: case 109:
        case 126: case 127: case 128:
            return false;
        case 40: case 41: case 43: {
            // The placement dialogs, once their layer is installed.
            TEditManager* manager = editManager();
            return manager && manager->hasPlacementDialogs();
        }
        default: return kind >= 0 && kind < editSesActionCount;
    }
}

TEditSesAction::TEditSesAction(int kind) : kind_(kind) { setHotKey(getDefaultHotKey()); }

void TEditSesAction::getName(TString& out) const { out = TString(editSesActionRows[kind_].id); }
int TEditSesAction::getDefaultHotKey() const { return hotKeyOf(editSesActionRows[kind_].hotKey); }
void TEditSesAction::getCaption(TString& out) const { out = TString(editSesActionRows[kind_].caption); }
void TEditSesAction::getHint(TString& out, bool) const { out = TString(editSesActionRows[kind_].hint); }
void TEditSesAction::getCategory(TString& out) const { out = TString(editSesActionRows[kind_].category); }

void TEditSesAction::getStateText(TString& out) const {
    out.clear();
    session_ = currentSession();
    if (!hasStateText())
        return;
    if (!session_) {
        out = TString("none");
        return;
    }
    const int option = sesStateOption[kind_ - 113];
    if (option < 0)
        yesNoText(session_->isStaticCenter(), out);
    else if (option == svoGridSnapMode)
        out = TString(snapModeTexts[std::clamp(session_->viewOption(option), 0, 2)]);
    else if (option == svoBufExchange)
        enabledText(session_->viewOption(option) != 0, out);
    else
        yesNoText(session_->viewOption(option) != 0, out);
}

void TEditSesAction::watchState(TNotifyClient& client) const {
    if (!hasStateText())
        return;
    for (TNotifyKind kind : {nkCurrentSession, nkSessionOpened, nkSessionClosed, nkInfoUpdate, nkActiveSrcWin})
        client.subscribe(kind);
}

bool TEditSesAction::isEnabled() const {
    session_ = currentSession();
    return session_ && isBuilt(kind_);
}

bool TEditSesAction::execute(int step) {
    TEditManagerSession* s = session_;
    TEditManager* manager = editManager();
    if (!s || !manager || manager->currentSession() != s || !isBuilt(kind_))
        return false;
    TEditSelection* sel = s->selection();
    if (kind_ >= 56 && kind_ <= 73) {
        const int axis = ((kind_ - 56) % 6) / 2, direction = (kind_ % 2) == 0 ? -1 : 1;
        if (kind_ <= 61)
            return s->rotateSelection(axis, direction);
        if (kind_ <= 67)
            return s->stepSelection(axis, direction);
        return s->stepSelectionCenter(axis, direction);
    }
    if (kind_ >= 113 && kind_ <= 124) {
        const int option = sesStateOption[kind_ - 113];
        if (option < 0)
            s->setUseStaticCenter(!s->isStaticCenter());
        else if (option == svoGridSnapMode)
            s->setViewOption(option, cycleIndex(s->viewOption(option), step, 3));
        else
            s->setViewOption(option, s->viewOption(option) != 0 ? 0 : 1);
        return true;
    }
    switch (kind_) {
        case 0: {
            TStringList record;
            record.assignFrom(manager->defSessionState());
            return manager->restoreSessionState(record);
        }
        case 1: return manager->storeSessionState(manager->defSessionState());
        case 2: return manager->switchToPreviousSession();
        case 3: manager->editMainSubFile(); return true;
        case 5:
            // Shown and closed is done too: an unhandled key would be passed on and reopen it.
            manager->showMissingFiles(s);
            return s->subFile() != nullptr;
        case 6: return s->makeMainSubFile();
        case 7: return manager->newSubFileInFile(ndModel, nullptr) != nullptr;
        case 8: return manager->newSubFileInFile(ndAsk, nullptr) != nullptr;
        case 9: return manager->fileCommands().duplicateSubFile(s);
        case 10: return s->mirrorSubFile();
        case 11: return manager->fileCommands().removeSubFile(s);
        case 12: return manager->fileCommands().detachSubFile(s);
        case 40: return manager->openPlacementDlg(*s, 0);
        case 41: return manager->openPlacementDlg(*s, 1);
        case 42: return s->editMainItemProps(true);
        case 43: return manager->openPlacementDlg(*s, 2);
        case 15:
            if (s->intMode() != imAnimation)
                return false;
            return s->setIntMode(s->lastPlainIntMode(), false, true);
        case 13: return s->endNestedMode();
        case 14: return s->setNestInsertDestination();
        case 17: return sel && sel->selectAll(editFocus, true);
        case 18: return sel && sel->clear(4);
        case 19: return sel && sel->invert(editFocus);
        case 20: return sel && sel->selectByColor(manager->workColor());
        case 21: return sel && sel->selectByPart(&manager->workPart());
        case 22: return sel && sel->selectByPartAndColor(&manager->workPart(), manager->workColor());
        case 23: return sel && sel->selectByColor(nullptr);
        case 24: return sel && sel->selectByPart(nullptr);
        case 25: return sel && sel->selectByPartAndColor(nullptr, nullptr);
        case 26: return sel && sel->selectSameSteps(editFocus);
        case 27: return sel && sel->selectInStep(false, editFocus);
        case 28: return sel && sel->selectInStep(true, editFocus);
        case 29: return sel && sel->limitToStep(0, editFocus);
        case 30: return sel && sel->selectMissing(nullptr);
        case 31: return sel && sel->selectByLibrary(1);
        case 32: return sel && sel->selectByLibrary(2);
        case 33: return sel && sel->selectUnofficial();
        case 34: return sel && sel->selectAliases();
        case 35: return sel && sel->selectShortcuts();
        case 36: return sel && sel->selectMoved();
        case 37: return sel && sel->selectPhysicalColor();
        case 38: return s->deleteSelection();
        // The editing views are the only input so far: the copies are placed in the views.
        case 39: return s->duplicateSelection();
        case 44: return shiftSelectionToOrigin(*s);
        case 45: return s->resetSelectionRotation();
        case 46: return s->resetCustomCentre();
        case 47: return goToSelectionStep(*s);
        case 48: return s->moveSelectionToNewSubFile();
        case 49: return s->inlineSelection();
        case 50: return s->removeRedirections();
        case 51: return s->moveSelectionToTop();
        case 52: return s->moveSelectionToStep(0);
        case 53: return s->embedSelection();
        case 54: return s->detachSelection();
        case 55: return s->mirrorSelection();
        case 74: return s->newGroupFromSelection();
        case 75: return s->endGroupIntoSelection();
        case 76: return s->setGroupCenter(false);
        case 77: return s->setGroupCenter(true);
        case 78: return s->updateAutoGroups(true);
        case 79: return s->updateAutoGroups(false);
        case 80: return s->removeUnusedGroupInfo();
        case 81:
        case 82:
            if (!groupManager() || (s->intMode() != imNormal && s->intMode() != imNested))
                return false;
            groupManager()->renewIds(s, kind_ == 82);
            return true;
        case 83: return s->addSelectionToGroup();
        case 84: return s->endAllGroups();
        case 85: return s->hideList() && s->hideList()->hideSelection();
        case 86: return s->undoLastHide();
        case 87: return s->undoAllHides();
        case 88: return s->hideList() && s->hideList()->showSelected();
        case 89: return s->setNestExclusion(false);
        case 90: return s->setNestExclusion(true);
        case 91: s->excludeDynamicFromNest(); return true;
        case 92: return s->clearNestExclusion();
        case 93: return s->insertCommand(false);
        case 94: return s->insertCommand(true);
        case 96: return s->cancelToolMode();
        case 97: return s->undo();
        case 98: return s->redo();
        // Cut deletes only what reached the clipboard.
        case 99: return s->copySelection() && s->deleteSelection();
        case 100: return s->copySelection();
        // After a source window the user picks the place there first.
        case 101: return s->paste(manager->activeFocus() == afSourceWindow, nullptr);
        case 102: return s->gotoStep(0, false, true);
        case 103: return s->gotoStep(-1, false, true);
        case 104: return s->gotoStep(-1, true, true);
        case 105: return s->gotoStep(1, true, true);
        case 106: return s->insertStep(true);
        case 107: return s->insertStepAtSelection();
        case 108: return s->insertStep(false);
        case 110: return s->deleteStep();
        case 111: return s->gridFrameCommand(false, false);
        case 112: return s->gridFrameCommand(true, false);
        case 125: return s->gridFrameCommand(false, true);
        case 129: return goToSelectionSession(*manager, *s, true);
        case 130: return goToSelectionSession(*manager, *s, false);
        default: return false;
    }
}

// ---------------------------------------------------------------- interaction modes

TEditSesModeAction::TEditSesModeAction(int mode) : mode_(mode) { setHotKey(getDefaultHotKey()); }

void TEditSesModeAction::getName(TString& out) const { out = TString(editSesModeActionRows[mode_].id); }
int TEditSesModeAction::getDefaultHotKey() const { return hotKeyOf(editSesModeActionRows[mode_].hotKey); }
void TEditSesModeAction::getCaption(TString& out) const { out = TString(editSesModeActionRows[mode_].caption); }
void TEditSesModeAction::getHint(TString& out, bool) const { out = TString(editSesModeActionRows[mode_].hint); }

bool TEditSesModeAction::isEnabled() const {
    session_ = currentSession();
    // The mode in force is not entered again; nesting needs a subfile that can take it.
    if (!session_ || session_->intMode() == mode_)
        return false;
    if (mode_ == imNested)
        return session_->canNest();
    return true;
}

bool TEditSesModeAction::execute(int) {
    if (!session_ || session_ != currentSession() || session_->intMode() == mode_)
        return false;
    session_->setIntMode(mode_);
    // Panels and views that follow the mode hear of it.
    if (TNotifyHub* hub = notifyHub()) {
        TSessionNotice notice;
        notice.session = session_;
        notice.values[0] = mode_;
        TSessionNotification msg(nkIntMode, notice);
        hub->post(msg);
    }
    return true;
}

// ---------------------------------------------------------------- stepping presets

TSteppingAction::TSteppingAction(int preset, bool isPosition) : preset_(preset), isPosition_(isPosition) {
    setHotKey(getDefaultHotKey());
}

void TSteppingAction::getName(TString& out) const {
    char text[40];
    std::snprintf(text, sizeof text, isPosition_ ? "editSes_gridMoveStep%i" : "editSes_gridRotStep%i", preset_ + 1);
    out = TString(text);
}

int TSteppingAction::getDefaultHotKey() const { return (27 + preset_) * 8 + (isPosition_ ? 0 : 1); }

void TSteppingAction::getCaption(TString& out) const {
    TEditManager* manager = editManager();
    out.clear();
    if (manager)
        out = isPosition_ ? manager->settings().movePresets.caption(preset_)
                          : manager->settings().rotatePresets.caption(preset_);
}

void TSteppingAction::getHint(TString& out, bool detailed) const {
    TEditManager* manager = editManager();
    if (detailed && manager) {
        out = isPosition_ ? manager->settings().movePresets.hint(preset_)
                          : manager->settings().rotatePresets.hint(preset_);
        return;
    }
    char text[48];
    std::snprintf(text, sizeof text, isPosition_ ? "Set position stepping #%i." : "Set rotation stepping #%i.",
                  preset_ + 1);
    out = TString(text);
}

void TSteppingAction::getCategory(TString& out) const { out = TString(isPosition_ ? "Movement" : "Rotation"); }

bool TSteppingAction::isEnabled() const {
    session_ = currentSession();
    return session_ != nullptr;
}

bool TSteppingAction::execute(int) {
    TEditManager* manager = editManager();
    if (!session_ || !manager || session_ != manager->currentSession())
        return false;
    if (!isPosition_)
        return session_->setStepRotateIndex(preset_), true;
    // A preset beyond the list selects its last one; an empty list selects 0.
    const int count = manager->settings().movePresets.count();
    session_->setStepMoveIndex(count > 0 ? std::min(preset_, count - 1) : 0);
    if (TNotifyHub* hub = notifyHub()) {
        TSessionNotice notice;
        notice.session = session_;
        notice.values[0] = 1;
        TSessionNotification msg(nkGridStepPreset, notice);
        hub->post(msg);
    }
    return true;
}

// ---------------------------------------------------------------- installation

void addEditActions(TEditManager& manager) {
    THotKeyGroup* global = manager.contextOfKind(hkcGlobal);
    THotKeyGroup* session = manager.contextOfKind(hkcEditSession);
    if (!global || !session)
        return;
    for (int kind = 0; kind < editManActionCount; ++kind)
        global->addAction(new TEditManAction(kind));
    for (int kind = 0; kind < editSesActionCount; ++kind)
        session->addAction(new TEditSesAction(kind));
    for (int mode = 0; mode < editSesModeActionCount; ++mode)
        session->addAction(new TEditSesModeAction(mode));
    for (int preset = 0; preset < steppingPresetActionCount; ++preset) {
        session->addAction(new TSteppingAction(preset, true));
        session->addAction(new TSteppingAction(preset, false));
    }
}
