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
#include "foundation/TShownPath.h"
#include "ldraw/model/TGeneratorBase.h"
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDServices.h"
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
    // A library file comes back through its reference name, any other file by its path.
    const bool library = TEditFileCommands::isLibraryFile(file, false);
    const TString refName = library ? TLDSubFile::getRefNameFrom(file->mainSubFile(), nullptr) : TString();
    // Unsaved changes are lost on a reload: only when the user agrees.
    if (ask && TEditFileCommands::hasChanges(file)) {
        TEnvironmentManager* env = environmentManager();
        if (!env || env->confirm(TString("Confirm"),
                                 TString("File has unsaved changes, are you sure you want to reload it."), 0) != qaYes)
            return false;
    }
    if (!manager.fileCommands().closeCurrentFile(false))
        return false;
    logMessage(defaultLog(), logLevelProgress, "Reloading \"%s\".", shownPath(path).c_str());
    if (library && !refName.isEmpty()) {
        TLDLibraryLink* lib = ldservices::library();
        TString found;
        TLDSubFile* subFile = lib ? lib->getSubFile(refName, TString(), nullptr, found, false, false) : nullptr;
        return subFile && manager.addSession(subFile, false) != nullptr;
    }
    return manager.openFile(path, ndAsk) != nullptr;
}

// ---------------------------------------------------------------- manager actions

namespace {

using ManRun = bool (*)(TEditManager& m, int step);
using ManEnabled = bool (*)(TEditManager& m);

bool hasCurrent(TEditManager& m) { return m.currentSession() != nullptr; }
bool currentNotBusy(TEditManager& m) { return m.currentSession() && m.fileCommands().checkNotBusy(true); }
TAnimationCommands& animationCommandSlot() {
    static TAnimationCommands commands;
    return commands;
}

// The file and window commands 0 to 14 by kind (the options 15 to 30 follow below); a null
// enabled test: always, a null run: not part of this program yet.
struct ManCommand {
    ManEnabled enabled;
    ManRun run;
};
const ManCommand manCommands[15] = {
    {nullptr, [](TEditManager& m, int) { return m.openFile(TString(), ndAsk) != nullptr; }},
    {nullptr, [](TEditManager& m, int) { return m.openFile(TString(), ndModel) != nullptr; }},
    {nullptr, [](TEditManager& m, int) { return m.askOpenFile() != nullptr; }},
    {[](TEditManager& m) { return canReloadCurrentFile(m); }, [](TEditManager& m, int) { return reloadCurrentFile(m, true); }},
    {[](TEditManager& m) { return fileHasChanges(m.currentSession()); },
     [](TEditManager& m, int) { return m.fileCommands().saveSessionFile(m.currentSession(), false); }},
    {hasCurrent, [](TEditManager& m, int) { return m.fileCommands().saveSessionFile(m.currentSession(), true); }},
    {[](TEditManager& m) {
         for (int i = 0; i < m.sessionCount(); ++i)
             if (fileHasChanges(m.sessionAt(i)))
                 return true;
         return false;
     },
     [](TEditManager& m, int) {
         bool cancelled = false;
         return m.fileCommands().saveAll(false, cancelled);
     }},
    {currentNotBusy, [](TEditManager& m, int) { return m.fileCommands().closeCurrentFile(true); }},
    {currentNotBusy, [](TEditManager& m, int) { return m.fileCommands().closeAllFiles(false); }},
    {currentNotBusy, [](TEditManager& m, int) { return m.fileCommands().closeAllFiles(true); }},
    {hasCurrent, [](TEditManager& m, int) { return m.cleanupCurrentFile(); }},
    {nullptr, [](TEditManager& m, int) { return m.editHorFov(); }},
    {[](TEditManager& m) { return m.hasGridSteppingDialog(); }, [](TEditManager& m, int) { return m.editGridStepping(); }},
    {[](TEditManager& m) { return m.canOpenSourceWindow(); }, [](TEditManager& m, int) { return m.newSrcWin(0, true) != nullptr; }},
    {[](TEditManager&) { return bool(animationCommands().askDefaultFps); },
     [](TEditManager&, int) { return animationCommands().askDefaultFps && animationCommands().askDefaultFps(); }},
};

TActionRow manRow(int kind) {
    const TEditActionRow& r = editManActionRows[kind];
    TActionRow row;
    row.id = aidEditManager + kind;
    row.idText = TString(r.id);
    row.caption = TString(r.caption);
    row.hotKey = hotKeyOf(r.hotKey);
    row.category = TString(kind <= 10 ? "File" : kind == 13 ? "Windows" : "Config");
    row.hint = TString(r.hint);
    return row;
}

// An option row: its state text from the settings, its change from run; only while there is
// an editing manager.
void setOptionRow(TActionRow& row, std::function<void(const TEditSettings&, TString&)> text,
                  std::function<bool(TEditManager&, TEditSettings&, int)> change) {
    row.enabled = [] { return editManager() != nullptr; };
    row.stateText = [text](TString& out) {
        out.clear();
        if (TEditManager* m = editManager())
            text(m->settings(), out);
    };
    row.run = [change](int step) {
        TEditManager* m = editManager();
        return m && change(*m, m->settings(), step);
    };
}

}  // namespace

std::vector<TActionRow> editManagerRows() {
    std::vector<TActionRow> rows;
    for (int kind = 0; kind < 15; ++kind) {
        TActionRow row = manRow(kind);
        const ManCommand c = manCommands[kind];
        row.enabled = [c] {
            TEditManager* m = editManager();
            return m && (!c.enabled || c.enabled(*m));
        };
        row.run = [c, enabled = row.enabled](int step) { return c.run && enabled() && c.run(*editManager(), step); };
        rows.push_back(std::move(row));
    }
    for (int kind = 15; kind < editManActionCount; ++kind)
        rows.push_back(manRow(kind));
    setOptionRow(rows[15], [](const TEditSettings& s, TString& out) { yesNoText(s.showSnapInfo, out); },
                 [](TEditManager& m, TEditSettings& s, int) { return m.setShowSnapInfo(!s.showSnapInfo), true; });
    setOptionRow(rows[16], [](const TEditSettings& s, TString& out) { yesNoText(s.useXorGridLines, out); },
                 [](TEditManager& m, TEditSettings& s, int) {
                     return m.setUseXorGridLines(!s.useXorGridLines, editorBackgroundBlack()), true;
                 });
    setOptionRow(rows[17], [](const TEditSettings& s, TString& out) { enabledText(s.useHotTracking, out); },
                 [](TEditManager& m, TEditSettings& s, int) { return m.setUseHotTracking(!s.useHotTracking), true; });
    for (const FlagOption& f : flagOptions)
        setOptionRow(
            rows[size_t(f.kind)],
            [f](const TEditSettings& s, TString& out) {
                if (f.kind == 27)
                    enabledText(s.*(f.field), out);
                else if (f.kind == 25)
                    out = TString(s.*(f.field) ? "Left" : "Right");
                else
                    yesNoText(s.*(f.field), out);
            },
            [f](TEditManager&, TEditSettings& s, int) {
                s.*(f.field) = !(s.*(f.field));
                postEditOption(f.code);
                return true;
            });
    for (const CycleOption& c : cycleOptions)
        setOptionRow(
            rows[size_t(c.kind)],
            [c](const TEditSettings& s, TString& out) {
                const int v = s.*(c.field);
                out = TString(v >= 0 && v < c.count ? c.texts[v] : "?");
            },
            [c](TEditManager&, TEditSettings& s, int step) {
                const int next = cycleIndex(s.*(c.field), step, c.count);
                if (next != s.*(c.field)) {
                    s.*(c.field) = next;
                    postEditOption(c.code);
                }
                return true;
            });
    for (int kind : {15, 16, 17, 22, 23, 26})
        rows[size_t(kind)].refreshKinds = {nkEditOption};
    return rows;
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
        case svoBufExchange: setUseBufExChg(value != 0); return;
        case svoAniCompass: useCompassInAniMode_ = value != 0; break;
        case svoAniCtrlAutoHide: autoHideAniPanel_ = value != 0; break;
        case svoAniCams: aniCamsEnabled_ = value != 0; break;
        case svoDynPartTransparency: dynPartsIntMode_ = value != 0 ? 1 : 0; break;
        case svoEditPin: editPinWanted_ = value != 0; break;
        case svoEditRect: editRectWanted_ = value != 0; break;
        case svoGridSnapMode: snapMode_ = std::clamp(value, 0, 2); break;
        default: return;
    }
    requestInfoUpdate(viewOptionInfo[option]);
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

// The selection moves so that its centre lies at the origin.
bool shiftSelectionToOrigin(TEditManagerSession& s) {
    TPoint3 centre;
    if (!s.selection() || s.selection()->totalLines() == 0 || !s.getSelectionCenter(centre))
        return false;
    if (centre.x == 0 && centre.y == 0 && centre.z == 0)
        return false;
    return s.moveSelectionBy(TPoint3{-centre.x, -centre.y, -centre.z});
}

// The session's generated content is prepared again and written anew at the next save (127);
// recursive (128): every generated subfile of the session's file and of the files it uses.
bool regenerateContent(TEditManagerSession& s, bool recursive) {
    TLDSubFile* own = s.subFile();
    if (!own || !own->file())
        return false;
    if (recursive)
        return own->file()->regenerateDynamic(true) > 0;
    TGeneratorBase* gen = own->generator();
    if (!gen || gen->getContentType() == ckNone)
        return false;
    // Regeneration writes no line: it only flags the file, which the session expects.
    TLDChangeGroupScope expected(*own->file());
    own->queryGenerated(true, false);
    return true;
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

// Sets a session view option: kinds 113 to 124 by sesStateOption; the static centre flips,
// the snapping mode steps, the others flip.
bool stepViewOption(TEditManagerSession& s, int index, int step) {
    const int option = sesStateOption[index];
    if (option < 0)
        s.setUseStaticCenter(!s.isStaticCenter());
    else if (option == svoGridSnapMode)
        s.setViewOption(option, cycleIndex(s.viewOption(option), step, 3));
    else
        s.setViewOption(option, s.viewOption(option) != 0 ? 0 : 1);
    return true;
}

// New global ids for the groups of the session's file (recursive: and the files it uses).
bool renewGroupIds(TEditManagerSession& s, bool recursive) {
    if (!groupManager() || (s.intMode() != imNormal && s.intMode() != imNested))
        return false;
    groupManager()->renewIds(&s, recursive);
    return true;
}

TEditSelection* sel(TEditManagerSession& s) { return s.selection(); }

// What each session command does, by row of editSesActionRows; null: not part of this program
// yet (the row stays disabled).
using SesRun = bool (*)(TEditManager& m, TEditManagerSession& s, int step);
const SesRun sesRuns[editSesActionCount] = {
    [](TEditManager& m, TEditManagerSession&, int) {  // 0
        TStringList record;
        record.assignFrom(m.defSessionState());
        return m.restoreSessionState(record);
    },
    [](TEditManager& m, TEditManagerSession&, int) { return m.storeSessionState(m.defSessionState()); },  // 1
    [](TEditManager& m, TEditManagerSession&, int) { return m.switchToPreviousSession(); },  // 2
    [](TEditManager& m, TEditManagerSession&, int) { return m.editMainSubFile(), true; },  // 3
    [](TEditManager&, TEditManagerSession& s, int) { return s.offerHeaderDialog(false, false); },  // 4
    [](TEditManager&, TEditManagerSession& s, int) {  // 5
        // Shown and closed is done too: an unhandled key would be passed on and reopen it.
        s.reportMissingFiles(true);
        return s.subFile() != nullptr;
    },
    [](TEditManager&, TEditManagerSession& s, int) { return s.makeMainSubFile(); },  // 6
    [](TEditManager& m, TEditManagerSession&, int) { return m.newSubFileInFile(ndModel, nullptr) != nullptr; },  // 7
    [](TEditManager& m, TEditManagerSession&, int) { return m.newSubFileInFile(ndAsk, nullptr) != nullptr; },  // 8
    [](TEditManager& m, TEditManagerSession& s, int) { return m.fileCommands().duplicateSubFile(&s); },  // 9
    [](TEditManager&, TEditManagerSession& s, int) { return s.mirrorSubFile(); },  // 10
    [](TEditManager& m, TEditManagerSession& s, int) { return m.fileCommands().removeSubFile(&s); },  // 11
    [](TEditManager& m, TEditManagerSession& s, int) { return m.fileCommands().detachSubFile(&s); },  // 12
    [](TEditManager&, TEditManagerSession& s, int) { return s.endNestedMode(); },  // 13
    [](TEditManager&, TEditManagerSession& s, int) { return s.setNestInsertDestination(); },  // 14
    [](TEditManager&, TEditManagerSession& s, int) { return s.toggleAnimationMode(true); },  // 15
    [](TEditManager&, TEditManagerSession& s, int) { return s.applyAnimationResults(); },  // 16
    [](TEditManager&, TEditManagerSession& s, int) { return sel(s) && sel(s)->selectAll(editFocus, true); },  // 17
    [](TEditManager&, TEditManagerSession& s, int) { return sel(s) && sel(s)->clear(4); },  // 18
    [](TEditManager&, TEditManagerSession& s, int) { return sel(s) && sel(s)->invert(editFocus); },  // 19
    [](TEditManager& m, TEditManagerSession& s, int) { return sel(s) && sel(s)->selectByColor(m.workColor()); },  // 20
    [](TEditManager& m, TEditManagerSession& s, int) { return sel(s) && sel(s)->selectByPart(&m.workPart()); },  // 21
    [](TEditManager& m, TEditManagerSession& s, int) { return sel(s) && sel(s)->selectByPartAndColor(&m.workPart(), m.workColor()); },  // 22
    [](TEditManager&, TEditManagerSession& s, int) { return sel(s) && sel(s)->selectByColor(nullptr); },  // 23
    [](TEditManager&, TEditManagerSession& s, int) { return sel(s) && sel(s)->selectByPart(nullptr); },  // 24
    [](TEditManager&, TEditManagerSession& s, int) { return sel(s) && sel(s)->selectByPartAndColor(nullptr, nullptr); },  // 25
    [](TEditManager&, TEditManagerSession& s, int) { return sel(s) && sel(s)->selectSameSteps(editFocus); },  // 26
    [](TEditManager&, TEditManagerSession& s, int) { return sel(s) && sel(s)->selectInStep(false, editFocus); },  // 27
    [](TEditManager&, TEditManagerSession& s, int) { return sel(s) && sel(s)->selectInStep(true, editFocus); },  // 28
    [](TEditManager&, TEditManagerSession& s, int) { return sel(s) && sel(s)->limitToStep(0, editFocus); },  // 29
    [](TEditManager&, TEditManagerSession& s, int) { return sel(s) && sel(s)->selectMissing(nullptr); },  // 30
    [](TEditManager&, TEditManagerSession& s, int) { return sel(s) && sel(s)->selectByLibrary(1); },  // 31
    [](TEditManager&, TEditManagerSession& s, int) { return sel(s) && sel(s)->selectByLibrary(2); },  // 32
    [](TEditManager&, TEditManagerSession& s, int) { return sel(s) && sel(s)->selectUnofficial(); },  // 33
    [](TEditManager&, TEditManagerSession& s, int) { return sel(s) && sel(s)->selectAliases(); },  // 34
    [](TEditManager&, TEditManagerSession& s, int) { return sel(s) && sel(s)->selectShortcuts(); },  // 35
    [](TEditManager&, TEditManagerSession& s, int) { return sel(s) && sel(s)->selectMoved(); },  // 36
    [](TEditManager&, TEditManagerSession& s, int) { return sel(s) && sel(s)->selectPhysicalColor(); },  // 37
    [](TEditManager&, TEditManagerSession& s, int) { return s.deleteSelection(); },  // 38
    [](TEditManager&, TEditManagerSession& s, int) {  // 39
        // The editing views are the only input so far: the copies are placed in the views.
        return s.duplicateSelection();
    },
    [](TEditManager& m, TEditManagerSession& s, int) { return m.openPlacementDlg(s, 0); },  // 40
    [](TEditManager& m, TEditManagerSession& s, int) { return m.openPlacementDlg(s, 1); },  // 41
    [](TEditManager&, TEditManagerSession& s, int) { return s.editMainItemProps(true); },  // 42
    [](TEditManager& m, TEditManagerSession& s, int) { return m.openPlacementDlg(s, 2); },  // 43
    [](TEditManager&, TEditManagerSession& s, int) { return shiftSelectionToOrigin(s); },  // 44
    [](TEditManager&, TEditManagerSession& s, int) { return s.resetSelectionRotation(); },  // 45
    [](TEditManager&, TEditManagerSession& s, int) { return s.resetCustomCentre(); },  // 46
    [](TEditManager&, TEditManagerSession& s, int) { return s.gotoSelectionStep(); },  // 47
    [](TEditManager&, TEditManagerSession& s, int) { return s.moveSelectionToNewSubFile(); },  // 48
    [](TEditManager&, TEditManagerSession& s, int) { return s.inlineSelection(); },  // 49
    [](TEditManager&, TEditManagerSession& s, int) { return s.removeRedirections(); },  // 50
    [](TEditManager&, TEditManagerSession& s, int) { return s.moveSelectionToTop(); },  // 51
    [](TEditManager&, TEditManagerSession& s, int) { return s.moveSelectionToStep(0); },  // 52
    [](TEditManager&, TEditManagerSession& s, int) { return s.embedSelection(); },  // 53
    [](TEditManager&, TEditManagerSession& s, int) { return s.detachSelection(); },  // 54
    [](TEditManager&, TEditManagerSession& s, int) { return s.mirrorSelection(); },  // 55
    [](TEditManager&, TEditManagerSession& s, int) { return s.rotateSelection(0, -1); },  // 56
    [](TEditManager&, TEditManagerSession& s, int) { return s.rotateSelection(0, 1); },  // 57
    [](TEditManager&, TEditManagerSession& s, int) { return s.rotateSelection(1, -1); },  // 58
    [](TEditManager&, TEditManagerSession& s, int) { return s.rotateSelection(1, 1); },  // 59
    [](TEditManager&, TEditManagerSession& s, int) { return s.rotateSelection(2, -1); },  // 60
    [](TEditManager&, TEditManagerSession& s, int) { return s.rotateSelection(2, 1); },  // 61
    [](TEditManager&, TEditManagerSession& s, int) { return s.stepSelection(0, -1); },  // 62
    [](TEditManager&, TEditManagerSession& s, int) { return s.stepSelection(0, 1); },  // 63
    [](TEditManager&, TEditManagerSession& s, int) { return s.stepSelection(1, -1); },  // 64
    [](TEditManager&, TEditManagerSession& s, int) { return s.stepSelection(1, 1); },  // 65
    [](TEditManager&, TEditManagerSession& s, int) { return s.stepSelection(2, -1); },  // 66
    [](TEditManager&, TEditManagerSession& s, int) { return s.stepSelection(2, 1); },  // 67
    [](TEditManager&, TEditManagerSession& s, int) { return s.stepSelectionCenter(0, -1); },  // 68
    [](TEditManager&, TEditManagerSession& s, int) { return s.stepSelectionCenter(0, 1); },  // 69
    [](TEditManager&, TEditManagerSession& s, int) { return s.stepSelectionCenter(1, -1); },  // 70
    [](TEditManager&, TEditManagerSession& s, int) { return s.stepSelectionCenter(1, 1); },  // 71
    [](TEditManager&, TEditManagerSession& s, int) { return s.stepSelectionCenter(2, -1); },  // 72
    [](TEditManager&, TEditManagerSession& s, int) { return s.stepSelectionCenter(2, 1); },  // 73
    [](TEditManager&, TEditManagerSession& s, int) { return s.newGroupFromSelection(); },  // 74
    [](TEditManager&, TEditManagerSession& s, int) { return s.endGroupIntoSelection(); },  // 75
    [](TEditManager&, TEditManagerSession& s, int) { return s.setGroupCenter(false); },  // 76
    [](TEditManager&, TEditManagerSession& s, int) { return s.setGroupCenter(true); },  // 77
    [](TEditManager&, TEditManagerSession& s, int) { return s.updateAutoGroups(true); },  // 78
    [](TEditManager&, TEditManagerSession& s, int) { return s.updateAutoGroups(false); },  // 79
    [](TEditManager&, TEditManagerSession& s, int) { return s.removeUnusedGroupInfo(); },  // 80
    [](TEditManager&, TEditManagerSession& s, int) { return renewGroupIds(s, false); },  // 81
    [](TEditManager&, TEditManagerSession& s, int) { return renewGroupIds(s, true); },  // 82
    [](TEditManager&, TEditManagerSession& s, int) { return s.addSelectionToGroup(); },  // 83
    [](TEditManager&, TEditManagerSession& s, int) { return s.endAllGroups(); },  // 84
    [](TEditManager&, TEditManagerSession& s, int) { return s.hideList() && s.hideList()->hideSelection(); },  // 85
    [](TEditManager&, TEditManagerSession& s, int) { return s.undoLastHide(); },  // 86
    [](TEditManager&, TEditManagerSession& s, int) { return s.undoAllHides(); },  // 87
    [](TEditManager&, TEditManagerSession& s, int) { return s.hideList() && s.hideList()->showSelected(); },  // 88
    [](TEditManager&, TEditManagerSession& s, int) { return s.setNestExclusion(false); },  // 89
    [](TEditManager&, TEditManagerSession& s, int) { return s.setNestExclusion(true); },  // 90
    [](TEditManager&, TEditManagerSession& s, int) { return s.excludeDynamicFromNest(), true; },  // 91
    [](TEditManager&, TEditManagerSession& s, int) { return s.clearNestExclusion(); },  // 92
    [](TEditManager&, TEditManagerSession& s, int) { return s.insertCommand(false); },  // 93
    [](TEditManager&, TEditManagerSession& s, int) { return s.insertCommand(true); },  // 94
    [](TEditManager&, TEditManagerSession& s, int) { return s.editProperties(); },  // 95
    [](TEditManager&, TEditManagerSession& s, int) { return s.cancelToolMode(); },  // 96
    [](TEditManager&, TEditManagerSession& s, int) { return s.undo(); },  // 97
    [](TEditManager&, TEditManagerSession& s, int) { return s.redo(); },  // 98
    [](TEditManager&, TEditManagerSession& s, int) {  // 99
        // Cut deletes only what reached the clipboard.
        return s.copySelection() && s.deleteSelection();
    },
    [](TEditManager&, TEditManagerSession& s, int) { return s.copySelection(); },  // 100
    [](TEditManager& m, TEditManagerSession& s, int) {  // 101
        // After a source window the user picks the place there first.
        return s.paste(m.activeFocus() == afSourceWindow, nullptr);
    },
    [](TEditManager&, TEditManagerSession& s, int) { return s.gotoStep(0, false, true); },  // 102
    [](TEditManager&, TEditManagerSession& s, int) { return s.gotoStep(-1, false, true); },  // 103
    [](TEditManager&, TEditManagerSession& s, int) { return s.gotoStep(-1, true, true); },  // 104
    [](TEditManager&, TEditManagerSession& s, int) { return s.gotoStep(1, true, true); },  // 105
    [](TEditManager&, TEditManagerSession& s, int) { return s.insertStep(true); },  // 106
    [](TEditManager&, TEditManagerSession& s, int) { return s.insertStepAtSelection(); },  // 107
    [](TEditManager&, TEditManagerSession& s, int) { return s.insertStep(false); },  // 108
    [](TEditManager&, TEditManagerSession& s, int) { return s.editStep(); },  // 109
    [](TEditManager&, TEditManagerSession& s, int) { return s.deleteStep(); },  // 110
    [](TEditManager&, TEditManagerSession& s, int) { return s.gridFrameCommand(false, false); },  // 111
    [](TEditManager&, TEditManagerSession& s, int) { return s.gridFrameCommand(true, false); },  // 112
    [](TEditManager&, TEditManagerSession& s, int step) { return stepViewOption(s, 0, step); },  // 113
    [](TEditManager&, TEditManagerSession& s, int step) { return stepViewOption(s, 1, step); },  // 114
    [](TEditManager&, TEditManagerSession& s, int step) { return stepViewOption(s, 2, step); },  // 115
    [](TEditManager&, TEditManagerSession& s, int step) { return stepViewOption(s, 3, step); },  // 116
    [](TEditManager&, TEditManagerSession& s, int step) { return stepViewOption(s, 4, step); },  // 117
    [](TEditManager&, TEditManagerSession& s, int step) { return stepViewOption(s, 5, step); },  // 118
    [](TEditManager&, TEditManagerSession& s, int step) { return stepViewOption(s, 6, step); },  // 119
    [](TEditManager&, TEditManagerSession& s, int step) { return stepViewOption(s, 7, step); },  // 120
    [](TEditManager&, TEditManagerSession& s, int step) { return stepViewOption(s, 8, step); },  // 121
    [](TEditManager&, TEditManagerSession& s, int step) { return stepViewOption(s, 9, step); },  // 122
    [](TEditManager&, TEditManagerSession& s, int step) { return stepViewOption(s, 10, step); },  // 123
    [](TEditManager&, TEditManagerSession& s, int step) { return stepViewOption(s, 11, step); },  // 124
    [](TEditManager&, TEditManagerSession& s, int) { return s.gridFrameCommand(false, true); },  // 125
    [](TEditManager&, TEditManagerSession& s, int) { return s.askAnimationFps(); },  // 126
    [](TEditManager&, TEditManagerSession& s, int) { return regenerateContent(s, false); },  // 127
    [](TEditManager&, TEditManagerSession& s, int) { return regenerateContent(s, true); },  // 128
    [](TEditManager& m, TEditManagerSession& s, int) { return goToSelectionSession(m, s, true); },  // 129
    [](TEditManager& m, TEditManagerSession& s, int) { return goToSelectionSession(m, s, false); },  // 130
};

}  // namespace

void setAnimationCommands(TAnimationCommands commands) { animationCommandSlot() = std::move(commands); }
const TAnimationCommands& animationCommands() { return animationCommandSlot(); }

// The rotate, move and centre dialogs (rows 40, 41, 43) once the placement dialogs' layer is
// installed.
static bool needsPlacementDialogs(int kind) { return kind == 40 || kind == 41 || kind == 43; }

bool editSessionCommandBuilt(int kind) {
    if (kind < 0 || kind >= editSesActionCount || !sesRuns[kind])
        return false;
    if (kind == 126)
        return bool(animationCommands().askSessionFps);
    if (kind == 16)
        return bool(animationCommands().playMode);
    if (needsPlacementDialogs(kind)) {
        TEditManager* manager = editManager();
        return manager && manager->hasPlacementDialogs();
    }
    return true;
}

std::vector<TActionRow> editSessionRows() {
    std::vector<TActionRow> rows;
    for (int kind = 0; kind < editSesActionCount; ++kind) {
        const TEditActionRow& r = editSesActionRows[kind];
        TActionRow row;
        row.id = aidEditSession + kind;
        row.idText = TString(r.id);
        row.caption = TString(r.caption);
        row.hotKey = hotKeyOf(r.hotKey);
        row.category = TString(r.category);
        row.hint = TString(r.hint);
        const SesRun run = sesRuns[kind];
        row.enabled = [kind] { return currentSession() && editSessionCommandBuilt(kind); };
        row.run = [kind, run](int step) {
            TEditManager* manager = editManager();
            TEditManagerSession* s = manager ? manager->currentSession() : nullptr;
            return s && editSessionCommandBuilt(kind) && run(*manager, *s, step);
        };
        if (kind >= 113 && kind <= 124) {
            const int option = sesStateOption[kind - 113];
            row.stateText = [option](TString& out) {
                out.clear();
                TEditManagerSession* s = currentSession();
                if (!s)
                    out = TString("none");
                else if (option < 0)
                    yesNoText(s->isStaticCenter(), out);
                else if (option == svoGridSnapMode)
                    out = TString(snapModeTexts[std::clamp(s->viewOption(option), 0, 2)]);
                else if (option == svoBufExchange)
                    enabledText(s->viewOption(option) != 0, out);
                else
                    yesNoText(s->viewOption(option) != 0, out);
            };
            row.refreshKinds = {nkCurrentSession, nkSessionOpened, nkSessionClosed, nkInfoUpdate, nkActiveSrcWin};
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// ---------------------------------------------------------------- interaction modes

std::vector<TActionRow> editModeRows() {
    std::vector<TActionRow> rows;
    for (int mode = 0; mode < editSesModeActionCount; ++mode) {
        const TEditActionRow& r = editSesModeActionRows[mode];
        TActionRow row;
        row.id = aidEditSessionModes + mode;
        row.idText = TString(r.id);
        row.caption = TString(r.caption);
        row.hotKey = hotKeyOf(r.hotKey);
        row.category = TString("State");
        row.hint = TString(r.hint);
        // The mode in force is not entered again; a mode the session cannot use stays off.
        row.enabled = [mode] {
            TEditManagerSession* s = currentSession();
            return s && s->intMode() != mode && s->canUseIntMode(mode);
        };
        row.run = [mode](int) {
            TEditManagerSession* s = currentSession();
            if (!s || s->intMode() == mode || !s->canUseIntMode(mode) || !s->setIntMode(mode))
                return false;
            // Panels and views that follow the mode hear of it.
            if (TNotifyHub* hub = notifyHub()) {
                TSessionNotice notice;
                notice.session = s;
                notice.values[0] = mode;
                TSessionNotification msg(nkIntMode, notice);
                hub->post(msg);
            }
            return true;
        };
        rows.push_back(std::move(row));
    }
    return rows;
}

// ---------------------------------------------------------------- stepping presets

TActionRow steppingRow(int preset, bool isPosition) {
    TActionRow row;
    row.id = aidGridPresets + preset + (isPosition ? 10 : 0);
    char text[48];
    std::snprintf(text, sizeof text, isPosition ? "editSes_gridMoveStep%i" : "editSes_gridRotStep%i", preset + 1);
    row.idText = TString(text);
    row.hotKey = (27 + preset) * 8 + (isPosition ? 0 : 1);
    row.category = TString(isPosition ? "Movement" : "Rotation");
    std::snprintf(text, sizeof text, isPosition ? "Set position stepping #%i." : "Set rotation stepping #%i.", preset + 1);
    row.hint = TString(text);
    row.captionText = [preset, isPosition](TString& out) {
        TEditManager* manager = editManager();
        out.clear();
        if (manager)
            out = isPosition ? manager->settings().movePresets.caption(preset)
                             : manager->settings().rotatePresets.caption(preset);
    };
    row.hintText = [preset, isPosition, hint = row.hint](TString& out, bool detailed) {
        TEditManager* manager = editManager();
        if (detailed && manager)
            out = isPosition ? manager->settings().movePresets.hint(preset)
                             : manager->settings().rotatePresets.hint(preset);
        else
            out = hint;
    };
    row.enabled = [] { return currentSession() != nullptr; };
    row.run = [preset, isPosition](int) {
        TEditManager* manager = editManager();
        TEditManagerSession* s = manager ? manager->currentSession() : nullptr;
        if (!s)
            return false;
        if (!isPosition)
            return s->setStepRotateIndex(preset), true;
        // A preset beyond the list selects its last one; an empty list selects 0.
        return s->setStepMoveIndex(preset);
    };
    return row;
}

// ---------------------------------------------------------------- installation

void addEditActions(TEditManager& manager) {
    THotKeyGroup* global = manager.contextOfKind(hkcGlobal);
    THotKeyGroup* session = manager.contextOfKind(hkcEditSession);
    if (!global || !session)
        return;
    global->addRows(editManagerRows());
    session->addRows(editSessionRows());
    session->addRows(editModeRows());
    for (int preset = 0; preset < steppingPresetActionCount; ++preset) {
        session->addRow(steppingRow(preset, true));
        session->addRow(steppingRow(preset, false));
    }
}
