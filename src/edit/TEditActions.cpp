/*
 * Builds the editor's commands from constant tables and holds what the less simple ones run.
 * addEditActions() is the entry: it turns the manager, session and mode tables into action rows
 * and hands them, with the stepping presets, to the global and the edit-session context. A row
 * keeps no manager or session; its lambdas look up the current one when called and refuse when
 * there is none. Ids of manager and session commands are a base plus the table index, so the order
 * of those two tables matters. The session's view options are read and written here too.
 */
#include "edit/TEditActions.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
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

namespace {

// Reads the first character without a null check, so a table row without a key has to hold an
// empty text, not a null pointer. An empty text gives noHotKey and is not parsed.
int hotKeyOf(const char* text) { return *text ? textToHotKey(TString(text)) : noHotKey; }

// The texts and hot key of a command row of any of the tables below.
template <class Command>
TActionRow editCommandTextRow(int id, const Command& c) {
    // Works for the three command structs because each has id, caption, hotKey, category and hint
    // members. The functions of the row, such as enabled, run and stateText, are left for the
    // caller to set.
    TActionRow row;
    row.id = id;
    row.idText = TString(c.id);
    row.caption = TString(c.caption);
    row.hotKey = hotKeyOf(c.hotKey);
    row.category = TString(c.category);
    row.hint = TString(c.hint);
    return row;
}

// The current session of the editing manager, or null.
TEditManagerSession* currentSession() {
    // Looked up anew on each call, so a row built at start-up follows the user from session to
    // session. Null means either no manager or a manager without a current session, and callers
    // treat the two alike.
    TEditManager* manager = editManager();
    return manager ? manager->currentSession() : nullptr;
}

// Without a hub the post is skipped and the setting stays changed all the same. The message object
// lives on the stack and is gone once this function returns.
void postEditOption(int option) {
    if (TNotifyHub* hub = notifyHub()) {
        TEditOptionNotification msg(nkEditOption, TEditOptionNotice{option});
        hub->post(msg);
    }
}

// The question is put to the file and not to the session's subfile, because a save writes the
// whole file. A null session or one without a subfile has no changes.
bool fileHasChanges(const TEditManagerSession* session) {
    return session && session->subFile() && TEditFileCommands::hasChanges(session->subFile()->file());
}

// The XOR grid lines need a black editor background (the GUI colour "editor_BG").
bool editorBackgroundBlack() {
    // The compare is exact and leaves the alpha out: a red of 1/255 already counts as not black.
    // The colour is read on each call, so a changed background counts from the next call on.
    const TVec4 bg = renderColors().color("editor_BG");
    return bg.x == 0 && bg.y == 0 && bg.z == 0;
}

// A function-local static is built on first use, so the commands can be set or asked for at
// start-up in whatever order. setAnimationCommands() and animationCommands() both reach this one
// object.
TAnimationCommands& animationCommandSlot() {
    static TAnimationCommands commands;
    return commands;
}

}  // namespace

// ---------------------------------------------------------------- reload

bool canReloadCurrentFile(const TEditManager& manager) {
    // A null session, subfile or file means there is nothing to read again. The menu row and
    // reloadCurrentFile() share this test, so a direct call is refused under the same conditions
    // as the command.
    TEditManagerSession* s = manager.currentSession();
    if (!s || !s->subFile() || !s->subFile()->file())
        return false;
    const TLDFile* file = s->subFile()->file();
    if (file->path().isEmpty() || file->name().isEmpty())
        return false;  // a new file has nothing to be read again
    TEditDocSource* source = manager.docSource();
    return source && !source->loadingBusy();
}

// Closes the current file and opens it again. The path and the reference name are copied out
// first, then the user is asked, then the file is closed, and from there the file pointer must not
// be used. False means refused, cancelled or failed; with ask false no question about unsaved
// changes is put here.
bool reloadCurrentFile(TEditManager& manager, bool ask) {
    if (!canReloadCurrentFile(manager))
        return false;
    const TLDFile* file = manager.currentSession()->subFile()->file();
    // Path and name are joined without a separator, so path() is expected to end with one.
    const TString path = file->path() + file->name();
    // A library file comes back through its reference name, any other file by its path.
    const bool library = TEditFileCommands::isLibraryFile(file, false);
    // If a library file yields an empty reference name, the library branch below is passed over
    // and the file is opened by its path.
    const TString refName = library ? TLDSubFile::getRefNameFrom(file->mainSubFile(), nullptr) : TString();
    // Unsaved changes are lost on a reload: only when the user agrees.
    if (ask && TEditFileCommands::hasChanges(file)) {
        TEnvironmentManager* env = environmentManager();
        // Without an environment manager the question cannot be put, which counts as a no: the
        // changes are kept and nothing is closed.
        if (!env || env->confirm(TString("Confirm"),
                                 TString("File has unsaved changes, are you sure you want to reload it."), 0) != qaYes)
            return false;
    }
    if (!manager.fileCommands().closeCurrentFile(false))
        return false;
    logMessage(defaultLog(), logLevelProgress, "Reloading \"%s\".", shownPath(path).c_str());
    if (library && !refName.isEmpty()) {
        // The old file is closed by now. A missing library or an unresolved name gives a null
        // subfile, and addSession() is then not called.
        TLDLibraryLink* lib = ldservices::library();
        TString found;
        TLDSubFile* subFile = lib ? lib->getSubFile(refName, TString(), nullptr, found, false, false) : nullptr;
        return subFile && manager.addSession(subFile, false) != nullptr;
    }
    return manager.openFile(path, ndAsk) != nullptr;
}

// ---------------------------------------------------------------- manager commands

namespace {

using ManRun = bool (*)(TEditManager& m, int step);
using ManEnabled = bool (*)(TEditManager& m);

// A setting of TEditSettings an option command shows and changes: a flag with its state text,
// or a choice stepping through its texts. code: the option posted when the command changed
// the setting itself.
struct TEditSettingRef {
    // Pointers to members name a field of TEditSettings without an instance; the settings object
    // comes in when the text is asked for or the value changed. A row sets either flag or choice.
    // Should both be set, flag wins, because editSettingText() and changeEditSetting() test it
    // first.
    bool TEditSettings::*flag = nullptr;
    void (*flagText)(bool on, TString& out) = nullptr;
    int TEditSettings::*choice = nullptr;
    // Indexed by the setting's value, so the order of the texts is part of the setting's meaning.
    const char* const* choiceTexts = nullptr;
    int choiceCount = 0;
    int code = 0;
};

// The code may be left out for rows with a run of their own, such as render_flipSnapInfo:
// changeEditSetting() is the one place that reads it, and such a row does not get there.
constexpr TEditSettingRef editFlag(bool TEditSettings::*flag, void (*text)(bool, TString&), int code = 0) {
    TEditSettingRef ref;
    ref.flag = flag;
    ref.flagText = text;
    ref.code = code;
    return ref;
}

// N is deduced from the text array, so the number of choices follows the table by itself:
// zoomModeTexts gives 4, newSesTexts gives 2. Passing a pointer instead of an array does not
// compile.
template <int N>
constexpr TEditSettingRef editChoice(int TEditSettings::*choice, const char* const (&texts)[N], int code) {
    TEditSettingRef ref;
    ref.choice = choice;
    ref.choiceTexts = texts;
    ref.choiceCount = N;
    ref.code = code;
    return ref;
}

// Has the signature that flagText needs, so it can stand where other rows use yesNoText(): on
// shows Left, off shows Right.
void viewAngleSideText(bool left, TString& out) { out = TString(left ? "Left" : "Right"); }

// Position in each table is the value of the setting it describes, so zoomMode 1 reads "cursor".
// Reordering texts changes what an existing value means; a new one belongs at the end.
const char* const zoomModeTexts[4] = {"center", "cursor", "selection or cursor", "selection or center"};
const char* const fontSizeTexts[3] = {"Small", "Medium", "Normal"};
const char* const newSesTexts[2] = {"Last used state", "Default state"};
const char* const pinVisTexts[3] = {"Automatic", "Always solid", "Always transparent"};

// A command of the global context: texts, when it is enabled and what it runs; an option row
// also names its setting, which gives its state text and, with run unset, its change.
struct TEditManCommand {
    // The texts are literals and the commands live in a constant table, which is why the lambdas
    // of editManagerRows() may keep a reference to a command.
    const char* id;
    const char* caption;
    const char* hotKey;  // empty: none
    const char* category;
    const char* hint;
    ManEnabled enabled;  // null: whenever there is an editing manager
    // The step comes from the caller of the row. The functions in this table ignore it; a choice
    // without a run uses it to move through its texts.
    ManRun run;
    TEditSettingRef setting = {};
    TNotifyKind refresh = nkNone;  // after which the state text may have changed

    // A default setting has neither pointer set, so editManagerRows() gives plain commands no
    // state text.
    bool isOption() const { return setting.flag || setting.choice; }
};

bool hasCurrent(TEditManager& m) { return m.currentSession() != nullptr; }
// checkNotBusy(true) is asked only when there is a session, because && stops at the first null.
// The three close commands share this test, so they go on and off together.
bool currentNotBusy(TEditManager& m) { return m.currentSession() && m.fileCommands().checkNotBusy(true); }

// The commands of the global context (ids 60000 + row).
const TEditManCommand editManActionRows[] = {
    {"file_new", "New ..", "", "File",
     "Start a new item in a new file.",
     nullptr, [](TEditManager& m, int) { return m.openFile(TString(), ndAsk) != nullptr; }},
    {"file_newModel", "New model", "CTRL+N", "File",
     "Start a new model in a new file.",
     nullptr, [](TEditManager& m, int) { return m.openFile(TString(), ndModel) != nullptr; }},
    {"file_open", "Open ..", "CTRL+O", "File",
     "Load a LDraw file from disk.",
     nullptr, [](TEditManager& m, int) { return m.askOpenFile() != nullptr; }},
    {"file_reload", "Reload", "F05", "File",
     "Reload the current file.",
     [](TEditManager& m) { return canReloadCurrentFile(m); },
     [](TEditManager& m, int) { return reloadCurrentFile(m, true); }},
    {"file_save", "Save", "CTRL+S", "File",
     "Save the file containing the current subfile to disk.",
     [](TEditManager& m) { return fileHasChanges(m.currentSession()); },
     [](TEditManager& m, int) { return m.fileCommands().saveSessionFile(m.currentSession(), false); }},
    {"file_saveAs", "Save as ..", "", "File",
     "Save the file containing the current mode to disk using a different name.",
     hasCurrent, [](TEditManager& m, int) { return m.fileCommands().saveSessionFile(m.currentSession(), true); }},
    {"file_saveAll", "Save all", "CTRL+SHIFT+S", "File",
     "Save all open files (and thus all LDraw content).",
     [](TEditManager& m) {
         // Save all is on as soon as one session's file has changes; the search stops there. Two
         // sessions on the same file simply ask the same question twice.
         for (int i = 0; i < m.sessionCount(); ++i)
             if (fileHasChanges(m.sessionAt(i)))
                 return true;
         return false;
     },
     [](TEditManager& m, int) {
         // saveAll() reports a cancel through this argument. The command has no use for it and
         // passes on just the return value.
         bool cancelled = false;
         return m.fileCommands().saveAll(false, cancelled);
     }},
    {"file_close", "Close", "CTRL+W", "File",
     "Close the file currently being edited.",
     currentNotBusy, [](TEditManager& m, int) { return m.fileCommands().closeCurrentFile(true); }},
    {"file_closeAll", "Close all", "", "File",
     "Close all files currently being edited.",
     currentNotBusy, [](TEditManager& m, int) { return m.fileCommands().closeAllFiles(false); }},
    {"file_closeAllNonChg", "Close unchanged", "", "File",
     "Close all unchanged files currently being edited.",
     currentNotBusy, [](TEditManager& m, int) { return m.fileCommands().closeAllFiles(true); }},
    {"file_clean", "Clean-up ..", "", "File",
     "Clean up the current (mpd) file, can also be used for OMR preparations.",
     hasCurrent, [](TEditManager& m, int) { return m.cleanUpCurrentFile(); }},
    {"render_horFOV", "Horizontal FOV ..", "", "Config",
     "Change the horizontal field of view used for editor views.",
     nullptr, [](TEditManager& m, int) { return m.editHorFov(); }},
    {"edit_gridCfgDlg", "Grid stepping ..", "", "Config",
     "Manage the grid configuration.",
     [](TEditManager& m) { return m.hasGridSteppingDialog(); },
     [](TEditManager& m, int) { return m.editGridStepping(); }},
    {"srcWin_new", "New source window", "", "Windows",
     "Open a new source window.",
     [](TEditManager& m) { return m.canOpenSourceWindow(); },
     [](TEditManager& m, int) { return m.newSrcWin(0, true) != nullptr; }},
    {"edit_animationDefFPS", "Default fps", "", "Config",
     "Manage the default frame rate for all animations.",
     [](TEditManager&) { return bool(animationCommands().askDefaultFps); },
     [](TEditManager&, int) { return animationCommands().askDefaultFps && animationCommands().askDefaultFps(); }},
    {"render_flipSnapInfo", "Show active snap info", "F11", "Config",
     "Enable/disable visible (LQ) snap info in the part bins and editing views, only useful for part editing/reviewing.",
     nullptr, [](TEditManager& m, int) { return m.setShowSnapInfo(!m.settings().showSnapInfo), true; },
     editFlag(&TEditSettings::showSnapInfo, yesNoText), nkEditOption},
    {"edit_flipXORGridLine", "XOR grid lines", "", "Config",
     "Enable/disable grid line visibility improvement (only available when background is black).",
     nullptr,
     [](TEditManager& m, int) {
         // The setter's own result is dropped by the comma, so the command counts as handled
         // whatever the setter did. The background is checked at the moment of the switch and
         // passed along with the wanted state.
         return m.setUseXorGridLines(!m.settings().useXorGridLines, editorBackgroundBlack()), true;
     },
     editFlag(&TEditSettings::useXorGridLines, yesNoText), nkEditOption},
    {"edit_flipHotTracking", "In editors", "", "Config",
     "Enable/disable hot tracking in the editors (The OpenGL option will override this).",
     nullptr, [](TEditManager& m, int) { return m.setUseHotTracking(!m.settings().useHotTracking), true; },
     editFlag(&TEditSettings::useHotTracking, enabledText), nkEditOption},
    {"edit_flipInverseMouse", "Inverse mouse wheel", "", "Config",
     "Invert the scroll wheel (zooming) in editing views.",
     nullptr, nullptr, editFlag(&TEditSettings::inverseMouseWheel, yesNoText, escInverseMouseWheel)},
    {"edit_flipMapKeyMove2Screen", "Map 'arrow key moves' to screen", "", "Config",
     "Enable/disable camera corrections while mutating the selection using the arrow keys.",
     nullptr, nullptr, editFlag(&TEditSettings::mapKeyMove2Screen, yesNoText, escMapKeyMove)},
    {"edit_flipMapKeyRotate2Screen", "Map keyboard insert part rotations to screen", "", "Config",
     "Enable/disable camera corrections while rotating new parts using the arrow keys.",
     nullptr, nullptr, editFlag(&TEditSettings::mapKeyRotate2Screen, yesNoText, escMapKeyRotate)},
    {"edit_toggleZoomMode", "Zoom to", "", "Config",
     "Toggle the used scroll wheel zoom method.",
     nullptr, nullptr, editChoice(&TEditSettings::zoomMode, zoomModeTexts, escZoomMode)},
    {"edit_togglePartInfoPanelFontSize", "Part info font size", "", "Config",
     "Toggle the font size of the little position information panel in editing views.",
     nullptr, nullptr, editChoice(&TEditSettings::partInfoFontSize, fontSizeTexts, escInfoFontSize),
     nkEditOption},
    {"edit_flipCompassShowAbs", "Show abs axises in compass", "", "Config",
     "Enable/disable rendering of the absolute world space axises when the gird is non abs.",
     nullptr, nullptr, editFlag(&TEditSettings::compassShowAbs, yesNoText, escCompassShowAbs), nkEditOption},
    {"edit_toggleNewSesOptionsInitKind", "New session init", "", "Config",
     "Toggle the default state used for new sessions and their editing windows.",
     nullptr, nullptr, editChoice(&TEditSettings::newSesOptionsInitKind, newSesTexts, escNewSessionState)},
    {"edit_flipLeftViewAngleIsDef", "Default perspective view angle", "", "Config",
     "Toggle the starting perspective view angle for new editing window sessions.",
     nullptr, nullptr, editFlag(&TEditSettings::leftViewAngleIsDef, viewAngleSideText, escLeftViewAngle)},
    {"edit_toggle3DPinVisMode", "3D Editpin visibility", "", "Config",
     "Toggle the rendering method of the 3D (perspective) editing pin.",
     nullptr, nullptr, editChoice(&TEditSettings::editPinVisMode, pinVisTexts, escEditPinVisMode), nkEditOption},
    {"edit_flipAllowPartEdit", "Part (shadow) editing", "", "Config",
     "Enable/disable part (shadow) editing, enable with caution.",
     nullptr, nullptr, editFlag(&TEditSettings::allowPartEdit, enabledText, escAllowPartEdit)},
    {"edit_flipShadowSyncDescr", "Sync shadow description", "", "Config",
     "Enable/disable automatic adding/updating of the shadow file description based on main part's description upon save.",
     nullptr, nullptr, editFlag(&TEditSettings::syncShadowDescr, yesNoText, escSyncShadowDescr)},
    {"edit_flipShadowAddAuthor", "Add shadow author", "", "Config",
     "Enable/disable automatic adding of the author meta to shadow content upon save.",
     nullptr, nullptr, editFlag(&TEditSettings::autoAddShadowAuthor, yesNoText, escShadowAuthor)},
    {"edit_flipShadowAddLicense", "Add shadow license", "", "Config",
     "Enable/disable automatic adding of the license meta to shadow content upon save.",
     nullptr, nullptr, editFlag(&TEditSettings::autoAddShadowLicense, yesNoText, escShadowLicense)},
};
// A command's id is aidEditManager plus its row index: file_save is row 4 and gets aidEditManager
// + 4. A row put in the middle moves the ids of those after it, and this check sees a wrong number
// of rows but not a wrong order.
static_assert(std::size(editManActionRows) == editManActionCount);

// Expects a reference with flag or choice set; editManagerRows() makes sure of that through
// isOption(). With neither, the access through a null member pointer would be undefined.
void editSettingText(const TEditSettingRef& ref, const TEditSettings& s, TString& out) {
    if (ref.flag) {
        ref.flagText(s.*ref.flag, out);
        return;
    }
    // A value outside the table shows "?" instead of reading past its end: zoomMode 2 gives
    // "selection or cursor", zoomMode 4 gives "?".
    const int v = s.*ref.choice;
    out = TString(v >= 0 && v < ref.choiceCount ? ref.choiceTexts[v] : "?");
}

// A flag flips, a choice steps (an unchanged choice posts nothing).
bool changeEditSetting(const TEditSettingRef& ref, TEditSettings& s, int step) {
    // The step plays no part for a flag. The new value is stored before postEditOption() so that
    // listeners reading the setting see it.
    if (ref.flag) {
        s.*ref.flag = !(s.*ref.flag);
        postEditOption(ref.code);
        return true;
    }
    // cycleIndex() gets the number of texts as its limit, 3 for fontSizeTexts for example, and may
    // return the value already set.
    const int next = cycleIndex(s.*ref.choice, step, ref.choiceCount);
    if (next != s.*ref.choice) {
        s.*ref.choice = next;
        postEditOption(ref.code);
    }
    // True also when the choice stayed the same, so the caller takes the command as handled.
    return true;
}

}  // namespace

// Rows are made in table order, one per command. Nothing is evaluated here beyond the fixed texts;
// whether a command is enabled and what its state reads is asked through the lambdas later.
std::vector<TActionRow> editManagerRows() {
    std::vector<TActionRow> rows;
    for (int kind = 0; kind < editManActionCount; ++kind) {
        // A reference into the constant table, which lasts for the whole program, so it stays
        // valid in the lambdas that capture it.
        const TEditManCommand& c = editManActionRows[kind];
        TActionRow row = editCommandTextRow(aidEditManager + kind, c);
        row.enabled = [&c] {
            TEditManager* m = editManager();
            // No manager means off. A null enabled in the table means on, so a command without
            // conditions needs no function.
            return m && (!c.enabled || c.enabled(*m));
        };
        // Holds a copy of the enabled function and asks it again before running, so a call made
        // while the command is off does nothing. That check also proves the manager exists, which
        // the dereference below relies on.
        row.run = [&c, enabled = row.enabled](int step) {
            if (!enabled())
                return false;
            TEditManager& m = *editManager();
            // The table's own run comes first; without one the setting is changed directly. A row
            // with neither gives false, since isOption() fails.
            return c.run ? c.run(m, step) : c.isOption() && changeEditSetting(c.setting, m.settings(), step);
        };
        if (c.isOption())
            row.stateText = [&c](TString& out) {
                // Cleared first so that without a manager the state text is empty and not left
                // over from an earlier call.
                out.clear();
                if (TEditManager* m = editManager())
                    editSettingText(c.setting, m->settings(), out);
            };
        // Names the notification after which the state text is to be read again, for settings that
        // can also change elsewhere. Rows with nkNone name no such kind.
        if (c.refresh != nkNone)
            row.refreshKinds = {c.refresh};
        rows.push_back(std::move(row));
    }
    return rows;
}

// ---------------------------------------------------------------- session view options

namespace {
// The info-update code each option posts (kind 75).
constexpr int viewOptionInfo[svoCount] = {0, 1, 2, 9, 8, 6, 7, 5, 3, 4, 11};
}  // namespace

// Gives flags as 0 or 1 and the snapping mode as its number, so that callers can handle the
// options alike. An unknown option reads as 0; setViewOption() checks the range before it relies
// on the answer.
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
    // The range check comes first, as option later indexes viewOptionInfo. An unchanged value ends
    // here, so no update is posted for it. Flags read back as 0 or 1, so callers should pass just
    // those two for the comparison to work.
    if (option < 0 || option >= svoCount || viewOption(option) == value)
        return;
    switch (option) {
        case svoDocInfo: docInfoWanted_ = value != 0; break;
        case svoPartInfo: partInfoWanted_ = value != 0; break;
        case svoGrid: selGridWanted_ = value != 0; break;
        // Buffer exchange goes through a setter of its own and returns, so the info request at the
        // end is not made from here for this option.
        case svoBufExchange: setUseBufExChg(value != 0); return;
        case svoAniCompass: useCompassInAniMode_ = value != 0; break;
        case svoAniCtrlAutoHide: autoHideAniPanel_ = value != 0; break;
        case svoAniCams: aniCamsEnabled_ = value != 0; break;
        // Stored as 0 or 1, so a value such as 3 reads back as 1.
        case svoDynPartTransparency: dynPartsIntMode_ = value != 0 ? 1 : 0; break;
        case svoEditPin: editPinWanted_ = value != 0; break;
        case svoEditRect: editRectWanted_ = value != 0; break;
        // Clamped to the three modes named in snapModeTexts: a value of 5 is stored as 2,
        // Absolute.
        case svoGridSnapMode: snapMode_ = std::clamp(value, 0, 2); break;
        default: return;
    }
    // Reached only after a member was written. Each option has its own code in the table, and the
    // option rows list nkInfoUpdate among their refresh kinds, so their state text can follow.
    requestInfoUpdate(viewOptionInfo[option]);
}

// ---------------------------------------------------------------- session commands

namespace {

// A session command's view option besides TSesViewOption: none, or the static selection centre.
constexpr int sesNoOption = -2;
// Both markers are negative, so they cannot meet a real option, which is an index from 0 up.
// setViewOption() ignores negative values, which is why stepViewOption() handles the static centre
// before it gets there.
constexpr int sesStaticCentre = -1;

// Position is the snapping mode, 0 to 2. The limit of three is repeated in the clamps of
// setViewOption() and viewOptionText() and in the cycle of stepViewOption(), so a fourth mode has
// to be added in those places too.
const char* const snapModeTexts[3] = {"Disabled", "Relative", "Absolute"};

// An editing window had the input last: the selection filters then work only on what the
// views show; after a source window they take every line.
bool editFocus(const TEditManager& m) { return m.activeFocus() == afEditWindow; }

// The selection moves so that its centre lies at the origin.
bool shiftSelectionToOrigin(TEditManagerSession& s) {
    // Filled by getSelectionCenter(), and used only after that call has returned true. An empty
    // selection is sorted out before, so the centre of no lines is not asked for.
    TPoint3 centre;
    if (!s.selection() || s.selection()->totalLines() == 0 || !s.getSelectionCenter(centre))
        return false;
    // A centre already at the origin gives false and no zero-length move is made. The compare is
    // exact, so a centre off by a tiny fraction is still moved.
    if (centre.x == 0 && centre.y == 0 && centre.z == 0)
        return false;
    // The offset is the centre negated: a centre at (20, -24, 0) moves the selection by (-20, 24,
    // 0).
    return s.moveSelectionBy(TPoint3{-centre.x, -centre.y, -centre.z});
}

// The session's generated content is prepared again and written anew at the next save;
// recursive: every generated subfile of the session's file and of the files it uses.
bool regenerateContent(TEditManagerSession& s, bool recursive) {
    // Both forms need a subfile that belongs to a file: the recursive one works on the file, the
    // other opens a change scope on it.
    TLDSubFile* own = s.subFile();
    if (!own || !own->file())
        return false;
    // True needs a result above 0 from regenerateDynamic(). Unlike the single form, this one does
    // not look at the session subfile's own generator, so it can be started from a subfile that
    // has none.
    if (recursive)
        return own->file()->regenerateDynamic(true) > 0;
    // A subfile without a generator, or one whose generator reports ckNone, has nothing to prepare
    // again and the command reports false.
    TGeneratorBase* gen = own->generator();
    if (!gen || gen->getContentType() == ckNone)
        return false;
    // Regeneration writes no line: it only flags the file, which the session expects.
    TLDChangeGroupScope expected(*own->file());
    // The scope above stays open until the return, so the flagging done by this call falls inside
    // it. Opening it after the call would be too late.
    own->queryGenerated(true, false);
    return true;
}

// The session of the main item's own subfile (ownSubFile) or of the subfile it refers to, made
// current; refused for the session's own subfile, a missing or a non-editable one, and while a
// tool mode runs.
bool goToSelectionSession(TEditManager& manager, TEditManagerSession& s, bool ownSubFile) {
    // There may be no selection, no main item or no line in the item. The null runs through to the
    // single check below.
    TSelItem* item = s.selection() ? s.selection()->mainItem() : nullptr;
    TLDLineBase* line = item ? item->line() : nullptr;
    if (!line || s.toolMode() != tmNone)
        return false;
    // ownSubFile picks the subfile that holds the line, which leads somewhere new when the
    // selected line lies in another subfile than the session's. Otherwise the referenced subfile
    // is taken, but only from a parsed line; another text state gives null and so a refusal.
    TLDSubFile* target = ownSubFile                              ? line->getSubFile()
                         : line->getTextState() == tsParsed ? line->getRefSubFile()
                                                            : nullptr;
    if (!target || target == s.subFile() || !target->isEditable())
        return false;
    // True only when a session came out of it. The item and line pointers are not used after the
    // switch.
    return manager.activateSessionOf(target, true) != nullptr;
}

// Sets a session view option (or the static centre): the snapping mode steps, the others flip.
bool stepViewOption(TEditManagerSession& s, int option, int step) {
    // The static centre is tested first, since it is no view option and viewOption() would read it
    // as 0. The step matters for the snapping mode alone.
    if (option == sesStaticCentre)
        s.setUseStaticCenter(!s.isStaticCenter());
    else if (option == svoGridSnapMode)
        s.setViewOption(option, cycleIndex(s.viewOption(option), step, 3));
    else
        s.setViewOption(option, s.viewOption(option) != 0 ? 0 : 1);
    return true;
}

void viewOptionText(int option, TString& out) {
    out.clear();
    // Asked at the time of display and not captured, so the text belongs to the session current
    // now. Buffer exchange is worded by enabledText(), the other flags by yesNoText(), and the
    // snapping mode is clamped again before it indexes its texts.
    TEditManagerSession* s = currentSession();
    if (!s)
        out = TString("none");
    else if (option == sesStaticCentre)
        yesNoText(s->isStaticCenter(), out);
    else if (option == svoGridSnapMode)
        out = TString(snapModeTexts[std::clamp(s->viewOption(option), 0, 2)]);
    else if (option == svoBufExchange)
        enabledText(s->viewOption(option) != 0, out);
    else
        yesNoText(s->viewOption(option) != 0, out);
}


// New global ids for the groups of the session's file (recursive: and the files it uses).
bool renewGroupIds(TEditManagerSession& s, bool recursive) {
    // Normal and nested editing pass; other modes are refused, and so is a call without a group
    // manager. True says that renewIds() was called, not that an id changed.
    if (!groupManager() || (s.intMode() != imNormal && s.intMode() != imNested))
        return false;
    groupManager()->renewIds(&s, recursive);
    return true;
}

// Shortens the selection rows of the table below. The result can be null, which is why those rows
// test sel(s) before they use it and report false without a selection.
TEditSelection* sel(TEditManagerSession& s) { return s.selection(); }


// Whether the layer a command needs is installed.
bool animationPlayInstalled() { return bool(animationCommands().playMode); }
// Tested on each call and not once at start-up, so the command turns on as soon as
// setAnimationCommands() has supplied its function.
bool sessionFpsInstalled() { return bool(animationCommands().askSessionFps); }
bool placementDialogsInstalled() {
    // The placement dialogs are asked for through the manager, so without one the rotate, move and
    // centre commands count as not installed.
    TEditManager* manager = editManager();
    return manager && manager->hasPlacementDialogs();
}

using SesRun = bool (*)(TEditManager& m, TEditManagerSession& s, int step);

// A command on the current session: texts and what it runs. A view-option row names its
// option instead of a run: the command steps it and shows it as state text. built: whether
// the layer the command needs is installed (null: always); until then it stays disabled.
struct TEditSesCommand {
    const char* id;
    const char* caption;
    const char* hotKey;  // empty: none
    const char* category;
    const char* hint;
    // Null for view-option rows, where stepViewOption() takes over. A row with neither a run nor
    // an option is treated as not built and stays disabled.
    SesRun run;
    // The fields are filled by position, so a row that needs built but has no option has to write
    // sesNoOption out, as editSes_applyAniPosOri does.
    int option = sesNoOption;
    bool (*built)() = nullptr;
};

// The commands of the edit-session context (ids 61000 + row).
const TEditSesCommand editSesActionRows[] = {
    {"editSes_defStateLoad", "Load default state", "", "State",
     "Restore the default session/view state.",
     [](TEditManager& m, TEditManagerSession&, int) {
         // Restoring works on a copy of the default record, so the stored default stays as it is
         // whatever restoreSessionState() does with the list it is given.
         TStringList record;
         record.assignFrom(m.defSessionState());
         return m.restoreSessionState(record);
     }},
    {"editSes_defStateSave", "Set as default state", "", "State",
     "Set the current session/view state as the default.",
     [](TEditManager& m, TEditManagerSession&, int) { return m.storeSessionState(m.defSessionState()); }},
    {"editSes_sesPrev", "Previous session", "END", "Session navigation",
     "Reopen the previous used session.",
     [](TEditManager& m, TEditManagerSession&, int) { return m.switchToPreviousSession(); }},
    {"editSes_sesMain", "MPD main session", "CTRL+END", "Session navigation",
     "Open the session for the main subfile of the current (MPD) file.",
     [](TEditManager& m, TEditManagerSession&, int) { return m.editMainSubFile(), true; }},
    {"editSes_headerDlg", "Edit header ..", "", "Mutation",
     "Edit the header information of the current subfile.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.showHeaderDialog(false, false); }},
    {"editSes_missingFilesDlg", "Missing files ..", "", "Mutation",
     "Open the missing files overview for the current subfile.",
     [](TEditManager&, TEditManagerSession& s, int) {
         // Shown and closed is done too: an unhandled key would be passed on and reopen it.
         s.reportMissingFiles(true);
         return s.subFile() != nullptr;
     }},
    {"editSes_MPDMakeMainSf", "Set main subfile", "", "Mutation",
     "Make the current subfile the main subfile of its file.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.makeMainSubFile(); }},
    {"editSes_newSubModel", "Add new submodel ..", "", "Mutation",
     "Add a new submodel to current file.",
     [](TEditManager& m, TEditManagerSession&, int) { return m.newSubFileInFile(ndModel, nullptr) != nullptr; }},
    {"editSes_newSub", "Add new ..", "", "Mutation",
     "Add a new subfile to the current file.",
     [](TEditManager& m, TEditManagerSession&, int) { return m.newSubFileInFile(ndAsk, nullptr) != nullptr; }},
    {"editSes_subfileDup", "Duplicate this subfile ..", "", "Mutation",
     "Duplicate the current subfile into a new (sub)file.",
     [](TEditManager& m, TEditManagerSession& s, int) { return m.fileCommands().duplicateSubFile(&s); }},
    {"editSes_subfileMir", "Mirror this subfile ..", "", "Mutation",
     "Mirror the current subfile's content.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.mirrorSubFile(); }},
    {"editSes_subfileDel", "Delete this subfile", "", "Mutation",
     "Delete the current subfile from the containing file.",
     [](TEditManager& m, TEditManagerSession& s, int) { return m.fileCommands().removeSubFile(&s); }},
    {"editSes_subfileDetach", "Detach this subfile", "", "Mutation",
     "Detach the current subfile from the containing file into a new file.",
     [](TEditManager& m, TEditManagerSession& s, int) { return m.fileCommands().detachSubFile(&s); }},
    {"editSes_modeEndNest", "End nesting mode", "SHIFT+N", "State",
     "End nested interaction, restores previous non nested mode.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.endNestedMode(); }},
    {"editSes_setNestInsDst", "Change insertion target", "N", "State",
     "Change the insertion target to the one which owns the current selected main item.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.setNestInsertDestination(); }},
    {"editSes_modeEndAni", "End animation mode", "SHIFT+A", "State",
     "End animation mode, restores previous mode.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.toggleAnimationMode(true); }},
    {"editSes_applyAniPosOri", "Apply animation posOri", "", "Mutation",
     "Apply the current animation matrices to the session content.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.applyAnimationResults(); },
     sesNoOption, animationPlayInstalled},
    {"editSes_selAll", "All", "CTRL+A", "Select",
     "Select all parts currently visible.",
     [](TEditManager& m, TEditManagerSession& s, int) { return sel(s) && sel(s)->selectAll(editFocus(m), true); }},
    {"editSes_selNone", "None", "CTRL+SHIFT+A", "Select",
     "Deselect all currently selected parts.",
     [](TEditManager&, TEditManagerSession& s, int) { return sel(s) && sel(s)->clear(4); }},
    {"editSes_selInvert", "Invert", "", "Select",
     "Invert the current selection.",
     [](TEditManager& m, TEditManagerSession& s, int) { return sel(s) && sel(s)->invert(editFocus(m)); }},
    {"editSes_selWorkCol", "Working color", "", "Select",
     "Select all visible parts using the current working color.",
     [](TEditManager& m, TEditManagerSession& s, int) { return sel(s) && sel(s)->selectByColor(m.workColor()); }},
    {"editSes_selWorkPart", "Working part", "", "Select",
     "Select all visible parts of the same kind as the current working part.",
     [](TEditManager& m, TEditManagerSession& s, int) { return sel(s) && sel(s)->selectByPart(&m.workPart()); }},
    {"editSes_selWorkPartAndCol", "Working part and color", "", "Select",
     "Select all visible parts of the same kind as the working part and also use the current working color.",
     [](TEditManager& m, TEditManagerSession& s, int) {
         // Hands over the working part and colour. The "same" commands further down call the same
         // functions with null, which leaves the choice to the main selected part.
         return sel(s) && sel(s)->selectByPartAndColor(&m.workPart(), m.workColor());
     }},
    {"editSes_selSameCol", "Same color", "", "Select",
     "Select all visible parts using the same color the main selected part does.",
     [](TEditManager&, TEditManagerSession& s, int) { return sel(s) && sel(s)->selectByColor(nullptr); }},
    {"editSes_selSamePart", "Same part", "", "Select",
     "Select all visible parts of the same kind as the main selected part.",
     [](TEditManager&, TEditManagerSession& s, int) { return sel(s) && sel(s)->selectByPart(nullptr); }},
    {"editSes_selSamePartAndCol", "Same part and color", "", "Select",
     "Select all visible parts of the same kind and color as the main selected part.",
     [](TEditManager&, TEditManagerSession& s, int) {
         return sel(s) && sel(s)->selectByPartAndColor(nullptr, nullptr);
     }},
    {"editSes_selSameSteps", "Same step(s)", "", "Select",
     "Select all visible parts part sharing building step(s) with the current selection.",
     [](TEditManager& m, TEditManagerSession& s, int) { return sel(s) && sel(s)->selectSameSteps(editFocus(m)); }},
    {"editSes_selInStep", "Current step", "", "Select",
     "Select all visible parts in the current building step.",
     [](TEditManager& m, TEditManagerSession& s, int) { return sel(s) && sel(s)->selectInStep(false, editFocus(m)); }},
    {"editSes_selNotInStep", "Except current step", "", "Select",
     "Select all visible parts not in the current building step.",
     [](TEditManager& m, TEditManagerSession& s, int) { return sel(s) && sel(s)->selectInStep(true, editFocus(m)); }},
    {"editSes_selLimitToStep", "Limit to current step", "", "Select",
     "De-select all not in current building step.",
     [](TEditManager& m, TEditManagerSession& s, int) { return sel(s) && sel(s)->limitToStep(0, editFocus(m)); }},
    {"editSes_selMissing", "Missing parts", "", "Select",
     "Select all missing file items.",
     [](TEditManager&, TEditManagerSession& s, int) { return sel(s) && sel(s)->selectMissing(nullptr); }},
    {"editSes_selOffLib", "Official library parts", "", "Select",
     "Select all official library parts.",
     [](TEditManager&, TEditManagerSession& s, int) { return sel(s) && sel(s)->selectByLibrary(1); }},
    {"editSes_selUnoffLib", "Unofficial library parts", "", "Select",
     "Select all unofficial library parts.",
     [](TEditManager&, TEditManagerSession& s, int) { return sel(s) && sel(s)->selectByLibrary(2); }},
    {"editSes_selUnoff", "All unofficial parts", "", "Select",
     "Select all unofficial parts.",
     [](TEditManager&, TEditManagerSession& s, int) { return sel(s) && sel(s)->selectUnofficial(); }},
    {"editSes_selAlias", "All alias parts", "", "Select",
     "Select all alias parts.",
     [](TEditManager&, TEditManagerSession& s, int) { return sel(s) && sel(s)->selectAliases(); }},
    {"editSes_selShortCut", "All shortcut parts", "", "Select",
     "Select all shortcut parts.",
     [](TEditManager&, TEditManagerSession& s, int) { return sel(s) && sel(s)->selectShortcuts(); }},
    {"editSes_selMoved", "All moved parts", "", "Select",
     "Select all '~moved' parts.",
     [](TEditManager&, TEditManagerSession& s, int) { return sel(s) && sel(s)->selectMoved(); }},
    {"editSes_selPhCol", "All colored parts", "", "Select",
     "Select all static colored parts.",
     [](TEditManager&, TEditManagerSession& s, int) { return sel(s) && sel(s)->selectPhysicalColor(); }},
    {"editSes_selDel", "Delete", "DEL", "Mutation",
     "Delete all items in the current selection.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.deleteSelection(); }},
    {"editSes_selDup", "Duplicate", "CTRL+D", "Mutation",
     "Duplicate/clone selection.",
     [](TEditManager& m, TEditManagerSession& s, int) {
         // After a source window the user picks the place there first.
         return m.activeFocus() == afSourceWindow ? s.pickDuplicatePoint() : s.duplicateSelection();
     }},
    {"editSes_selRotateDlg", "Rotate ..", "CTRL+R", "Mutation",
     "Rotate the current selection.",
     [](TEditManager& m, TEditManagerSession& s, int) { return m.openPlacementDlg(s, 0); },
     sesNoOption, placementDialogsInstalled},
    {"editSes_selMoveDlg", "Move ..", "CTRL+M", "Mutation",
     "Move the current selection.",
     [](TEditManager& m, TEditManagerSession& s, int) { return m.openPlacementDlg(s, 1); },
     sesNoOption, placementDialogsInstalled},
    {"editSes_selPartProps", "Properties ..", "ENTER", "Mutation",
     "Edit the properties of the selection's main part or group.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.editMainItemProps(false); }},
    {"editSes_selCenDlg", "Center properties ..", "", "Mutation",
     "Edit the selection center location.",
     [](TEditManager& m, TEditManagerSession& s, int) { return m.openPlacementDlg(s, 2); },
     sesNoOption, placementDialogsInstalled},
    {"editSes_selSetAsZero", "Shift to 0,0,0", "SHIFT+C", "Mutation",
     "Move the selection in such a way its selection center ends up at 0,0,0.",
     [](TEditManager&, TEditManagerSession& s, int) { return shiftSelectionToOrigin(s); }},
    {"editSes_selResetRotation", "Reset rotation", "CTRL+HOME", "Mutation",
     "Reset the current selection's (main part) rotation.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.resetSelectionRotation(); }},
    {"editSes_selResetCustSelCen", "Reset selection center", "", "Mutation",
     "Reset the selection center to the main part origin.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.resetCustomCentre(); }},
    {"editSes_selGoToMainStep", "Selected", "", "Step navigation",
     "Go to the building step containing the selections main part.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.gotoSelectionStep(); }},
    {"editSes_selMove2Sf", "Move to subfile ..", "", "Mutation",
     "Move the selection content to a new subfile.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.moveSelectionToNewSubFile(); }},
    {"editSes_selInlineSf", "Inline", "", "Mutation",
     "Inline selected items if possible.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.inlineSelection(); }},
    {"edtiSes_selRemoveRedir", "Remove redirects", "", "Mutation",
     "Remove redirects (moved to, alias, physical color etc) for the selected items.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.removeRedirections(); }},
    {"editSes_selMove2Top", "Move to current level", "", "Mutation",
     "Move the selected items to the current insertion target.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.moveSelectionToTop(); }},
    {"editSes_selMove2CurStep", "Move to current step", "", "Mutation",
     "Move the selected items to the current building step.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.moveSelectionToStep(0); }},
    {"editSes_SelEmbed", "Embed unofficial content", "", "Mutation",
     "Copy selected unofficial content into the current file.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.embedSelection(); }},
    {"editSes_SelDetach", "Detach content", "", "Mutation",
     "Copy/move selected embedded content into new files.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.detachSelection(); }},
    {"editSes_SelMirror", "Mirror ..", "X", "Mutation",
     "Mirror the selection.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.mirrorSelection(); }},
    {"editSes_SelRotXNeg", "?", "", "Rotation",
     "Negative rotation around the X-axis.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.rotateSelection(0, -1); }},
    {"editSes_SelRotXPos", "?", "", "Rotation",
     "Positive rotation around the X-axis.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.rotateSelection(0, 1); }},
    {"editSes_SelRotYNeg", "?", "", "Rotation",
     "Negative rotation around the Y-axis.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.rotateSelection(1, -1); }},
    {"editSes_SelRotYPos", "?", "", "Rotation",
     "Positive rotation around the Y-axis.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.rotateSelection(1, 1); }},
    {"editSes_SelRotZNeg", "?", "", "Rotation",
     "Negative rotation around the Z-axis.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.rotateSelection(2, -1); }},
    {"editSes_SelRotZPos", "?", "", "Rotation",
     "Positive rotation around the Z-axis.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.rotateSelection(2, 1); }},
    {"editSes_SelMoveXNeg", "?", "", "Movement",
     "Negative selection movement along the X-axis.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.stepSelection(0, -1); }},
    {"editSes_SelMoveXPos", "?", "", "Movement",
     "Positive selection movement along the X-axis.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.stepSelection(0, 1); }},
    {"editSes_SelMoveYNeg", "?", "", "Movement",
     "Negative selection movement along the Y-axis.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.stepSelection(1, -1); }},
    {"editSes_SelMoveYPos", "?", "", "Movement",
     "Positive selection movement along the Y-axis.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.stepSelection(1, 1); }},
    {"editSes_SelMoveZNeg", "?", "", "Movement",
     "Negative selection movement along the Z-axis.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.stepSelection(2, -1); }},
    {"editSes_SelMoveZPos", "?", "", "Movement",
     "Positive selection movement along the Z-axis.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.stepSelection(2, 1); }},
    {"editSes_SelCenMoveXNeg", "?", "", "Selection center",
     "Negative movement of the selection center along the X-axis.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.stepSelectionCenter(0, -1); }},
    {"editSes_SelCenMoveXPos", "?", "", "Selection center",
     "Positive movement of the selection center along the X-axis.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.stepSelectionCenter(0, 1); }},
    {"editSes_SelCenMoveYNeg", "?", "", "Selection center",
     "Negative movement of the selection center along the Y-axis.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.stepSelectionCenter(1, -1); }},
    {"editSes_SelCenMoveYPos", "?", "", "Selection center",
     "Positive movement of the selection center along the Y-axis.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.stepSelectionCenter(1, 1); }},
    {"editSes_SelCenMoveZNeg", "?", "", "Selection center",
     "Negative movement of the selection center along the Z-axis.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.stepSelectionCenter(2, -1); }},
    {"editSes_SelCenMoveZPos", "?", "", "Selection center",
     "Positive movement of the selection center along the Z-axis.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.stepSelectionCenter(2, 1); }},
    {"editSes_grpNewFromSel", "Group selection", "CTRL+G", "Grouping",
     "Use the current selection to create a new group.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.newGroupFromSelection(); }},
    {"editSes_grpEndIntoSel", "Ungroup selection", "CTRL+SHIFT+G", "Grouping",
     "Remove the top level grouping in the selection.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.endGroupIntoSelection(); }},
    {"editSes_grpUseSelCen", "Set group center", "", "Grouping",
     "Use the current selection center as group center.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.setGroupCenter(false); }},
    {"editSes_grpClrSelCen", "Reset group center", "", "Grouping",
     "Reset the group center to its default.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.setGroupCenter(true); }},
    {"editSes_grpUpdAuto", "Update auto groups", "", "Grouping",
     "Update auto groups (if any).",
     [](TEditManager&, TEditManagerSession& s, int) { return s.updateAutoGroups(true); }},
    {"editSes_grpClrAuto", "Clear auto groups", "", "Grouping",
     "Ungroup all auto groups (if any).",
     [](TEditManager&, TEditManagerSession& s, int) { return s.updateAutoGroups(false); }},
    {"editSes_grpDelMetas", "Remove unused information", "", "Grouping",
     "Remove all unused group information from the current subfile tree.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.removeUnusedGroupInfo(); }},
    {"editSes_grpUpdGIDs", "Update group ID's", "", "Grouping",
     "Update global ID's for all top level groups in the current LDraw file. Needed after e.g. an external manual file copy.",
     [](TEditManager&, TEditManagerSession& s, int) { return renewGroupIds(s, false); }},
    {"editSes_grpUpdGIDsRec", "Recursive update group ID's", "", "Grouping",
     "Update global ID's for all top level groups in the current and all recursively used LDraw files. Needed after e.g. an external manual file tree copy.",
     [](TEditManager&, TEditManagerSession& s, int) { return renewGroupIds(s, true); }},
    {"editSes_grpAddSel2Grp", "Add selection to group", "", "Grouping",
     "Add items in selection to the first group in the selection.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.addSelectionToGroup(); }},
    {"editSes_grpEndAll", "Ungroup all", "", "Grouping",
     "Remove all top level groups from the current subfile .",
     [](TEditManager&, TEditManagerSession& s, int) { return s.endAllGroups(); }},
    {"editSes_hideSel", "Hide selection", "H", "Hiding",
     "Hide selection.",
     // A selection hidden already gets no second hide step.
     [](TEditManager&, TEditManagerSession& s, int) {
         // The tests run from left to right: hidden already, then a missing hide list, then the
         // hide itself, whose result becomes the command's.
         return !s.isSelectionHidden() && s.hideList() && s.hideList()->hideSelection();
     }},
    {"editSes_hideUndo", "Undo last", "CTRL+H", "Hiding",
     "Undo last hide.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.undoLastHide(); }},
    {"editSes_hideUndoAll", "Show all", "CTRL+SHIFT+H", "Hiding",
     "Show all hidden parts.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.undoAllHides(); }},
    {"editSes_hideShowSel", "Show selection", "SHIFT+H", "Hiding",
     "Unhide the selection.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.hideList() && s.hideList()->showSelected(); }},
    {"editSes_nestExclSel", "Exclude selection", "E", "Nesting",
     "Exclude selection from nesting.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.setNestExclusion(false); }},
    {"editSes_nestInclSel", "Include selection", "CTRL+E", "Nesting",
     "Include selection when nesting.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.setNestExclusion(true); }},
    {"editSes_nestExclDyn", "Exclude dynamic parts", "", "Nesting",
     "Exclude all dynamic (generated) parts from nesting.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.excludeDynamicFromNest(), true; }},
    {"editSes_nestExclClr", "Clear exclusions", "CTRL+SHIFT+E", "Nesting",
     "Clear nesting exclusions.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.clearNestExclusion(); }},
    {"editSes_insert", "?", "INS", "Mutation",
     "Insert new instance of the current working part / clone multi selection.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.insertCommand(false); }},
    {"editSes_insLstSes", "?", "SHIFT+INS", "Mutation",
     "Insert new reference to last used session.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.insertCommand(true); }},
    {"editSes_propsDlg", "Properties", "ENTER", "Mutation",
     "Open the current relevant property dialog.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.editProperties(); }},
    {"editSes_cancel", "?", "ESC", "State",
     "Cancel current editing action/deselect all.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.cancelToolMode(); }},
    {"editSes_editUndo", "Undo", "CTRL+Z", "Mutation",
     "Undo the last mutation done inside the current session.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.undo(); }},
    {"editSes_editRedo", "Redo", "CTRL+SHIFT+Z", "Mutation",
     "Redo the last undone mutation inside the current session.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.redo(); }},
    {"editSes_editCut", "Cut", "CTRL+X", "Mutation",
     "Copy the selection to the clipboard and delete it afterwards.",
     [](TEditManager&, TEditManagerSession& s, int) {
         // Cut deletes only what reached the clipboard.
         return s.copySelection() && s.deleteSelection();
     }},
    {"editSes_editCopy", "Copy", "CTRL+C", "Mutation",
     "Copy the selection to the clipboard.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.copySelection(); }},
    {"editSes_editPaste", "Paste", "CTRL+V", "Mutation",
     "Paste the clipboard contents into the current session.",
     [](TEditManager& m, TEditManagerSession& s, int) {
         // After a source window the user picks the place there first.
         return s.paste(m.activeFocus() == afSourceWindow, nullptr);
     }},
    {"editSes_stepFirst", "First", "CTRL+PGUP", "Step navigation",
     "Go to the first building step.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.gotoStep(0, false, true); }},
    {"editSes_stepLast", "Last", "CTRL+PGDN", "Step navigation",
     "Go to the last building step.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.gotoStep(-1, false, true); }},
    {"editSes_stepPrev", "Previous", "PGUP", "Step navigation",
     "Go to the previous building step.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.gotoStep(-1, true, true); }},
    {"editSes_stepNext", "Next", "PGDN", "Step navigation",
     "Go to the next building step.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.gotoStep(1, true, true); }},
    {"editSes_stepInsert", "Insert", "", "Step navigation",
     "Insert a new building step before the current one.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.insertStep(true); }},
    {"editSes_stepSelInsert", "Selection insert", "", "Step navigation",
     "Insert a new building step before the current selection main item.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.insertStepAtSelection(); }},
    {"editSes_stepAppend", "Append", "CTRL+INS", "Step navigation",
     "Append a new building step after the last one.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.insertStep(false); }},
    {"editSes_stepEdit", "Edit", "CTRL+B", "Step navigation",
     "Edit the current step's properties.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.editStep(); }},
    {"editSes_stepDel", "Delete", "", "Step navigation",
     "Remove the current building step, its parts will move to the next step.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.deleteStep(); }},
    {"editSes_gridSelOri", "Relative to selection", "O", "Grids",
     "Use the main part of the current selection as grid position and orientation.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.gridFrameCommand(false, false); }},
    {"editSes_gridResetOri", "Reset to absolute space", "", "Grids",
     "Reset the grid position and orientation to absolute model space.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.gridFrameCommand(true, false); }},
    {"editSes_flipDocInfoVis", "Show doc info", "CTRL+I", "Config",
     "Show/hide the document info icon.",
     nullptr, svoDocInfo},
    {"editSes_flipPartInfoVis", "Show selection info", "I", "Config",
     "Show/hide the selection information panel.",
     nullptr, svoPartInfo},
    {"editSes_flipGridVis", "Show selection grid", "G", "Config",
     "Show/hide the current selection plane grid.",
     nullptr, svoGrid},
    {"editSes_flipUseBufExChg", "Buffer exchange metas", "", "Config",
     "Enable/disable the processing of buffer exchange metas.",
     nullptr, svoBufExchange},
    {"editSes_flipAniCmps", "Use compass in animations", "", "Config",
     "Show/hide the editing compass in animation mode..",
     nullptr, svoAniCompass},
    {"editSes_flipAniCtrlHide", "Animation panel", "", "Config",
     "Auto show/hide the playback panel in animation mode.",
     nullptr, svoAniCtrlAutoHide},
    {"editSes_flipAniCamsEnabled", "Camera control", "", "Config",
     "Enable/disable scripted camera control.",
     nullptr, svoAniCams},
    {"editSes_flipTrGen", "Dynamic part interaction", "", "Config",
     "Enable/disable dynamic part transparency.",
     nullptr, svoDynPartTransparency},
    {"editSes_flipEditPinWanted", "?", "", "Config",
     "Enable/disable the editing pin.",
     nullptr, svoEditPin},
    {"editSes_flipEditRectWanted", "?", "", "Config",
     "Enable/disable the editing rectangle.",
     nullptr, svoEditRect},
    {"editSes_flipCustSelIsStatic", "Use static center", "", "Config",
     "Enable/disable a custom selection center.",
     nullptr, sesStaticCentre},
    {"editSes_toggleGridSnapMode", "Grid snapping", "", "Config",
     "Toggle how to snap to the grid.",
     nullptr, svoGridSnapMode},
    {"editSes_toggleGridAbs", "?", "", "Config",
     "Toggle absolute / relative grid orientation.",
     [](TEditManager&, TEditManagerSession& s, int) { return s.gridFrameCommand(false, true); }},
    {"editSes_setAniFPS", "?", "", "Config",
     "Change animation base playback speed (FPS).",
     [](TEditManager&, TEditManagerSession& s, int) { return s.askAnimationFps(); },
     sesNoOption, sessionFpsInstalled},
    {"editSes_reGenCon", "?", "CTRL+F05", "State",
     "Regenerate current subfile's dynamic content.",
     [](TEditManager&, TEditManagerSession& s, int) { return regenerateContent(s, false); }},
    {"editSes_reGenConRec", "?", "CTRL+SHIFT+F05", "State",
     "Regenerate current subfile's dynamic content recursively.",
     [](TEditManager&, TEditManagerSession& s, int) { return regenerateContent(s, true); }},
    {"editSes_sesSelSf", "?", "CTRL+SHIFT+END", "Session navigation",
     "Go to the editing session of the current selection's main item.",
     [](TEditManager& m, TEditManagerSession& s, int) { return goToSelectionSession(m, s, true); }},
    {"editSes_sesSelRef", "?", "SHIFT+END", "Session navigation",
     "Go to the editing session the current selection's main item references to.",
     [](TEditManager& m, TEditManagerSession& s, int) { return goToSelectionSession(m, s, false); }},
};
// The row index is used twice: aidEditSession plus the index is the id, and
// editSessionCommandBuilt() takes the same index. Removing or inserting a row therefore moves the
// ids of the rows behind it, and editSesActionCount has to change with it.
static_assert(std::size(editSesActionRows) == editSesActionCount);

}  // namespace

// Replaces the whole set at once, so a member left empty in commands switches its command off
// again. The rows read the slot on each call and need no rebuilding.
void setAnimationCommands(TAnimationCommands commands) { animationCommandSlot() = std::move(commands); }
// A reference to the live slot, not a copy: a caller that keeps it sees the effect of a later
// setAnimationCommands().
const TAnimationCommands& animationCommands() { return animationCommandSlot(); }

// Takes the row index, not the id, and answers false outside the table. It tells whether the
// command has something to run and its layer is there; whether there is a session to work on is
// asked separately by the row.
bool editSessionCommandBuilt(int kind) {
    if (kind < 0 || kind >= editSesActionCount)
        return false;
    const TEditSesCommand& c = editSesActionRows[kind];
    if (!c.run && c.option == sesNoOption)
        return false;
    // A null built means there is no layer to wait for.
    return !c.built || c.built();
}

std::vector<TActionRow> editSessionRows() {
    std::vector<TActionRow> rows;
    for (int kind = 0; kind < editSesActionCount; ++kind) {
        const TEditSesCommand& c = editSesActionRows[kind];
        TActionRow row = editCommandTextRow(aidEditSession + kind, c);
        // Two separate conditions: a current session and an installed layer. The finer ones, such
        // as an empty selection, are left to the commands, which then return false.
        row.enabled = [kind] { return currentSession() && editSessionCommandBuilt(kind); };
        row.run = [kind, &c](int step) {
            // Manager and session are fetched together here, because the command takes both by
            // reference and must not be called with either missing.
            TEditManager* manager = editManager();
            TEditManagerSession* s = manager ? manager->currentSession() : nullptr;
            if (!s || !editSessionCommandBuilt(kind))
                return false;
            // A null run is a view-option row at this point: editSessionCommandBuilt() has refused
            // rows that have neither.
            return c.run ? c.run(*manager, *s, step) : stepViewOption(*s, c.option, step);
        };
        if (c.option != sesNoOption) {
            // The option is captured by value, so this lambda needs neither the table row nor a
            // session of its own.
            row.stateText = [option = c.option](TString& out) { viewOptionText(option, out); };
            // The text belongs to the current session, so it goes stale when another session
            // becomes current as well as when an option changes; the info update covers the latter
            // for options posted by setViewOption().
            row.refreshKinds = {nkCurrentSession, nkSessionOpened, nkSessionClosed, nkInfoUpdate, nkActiveSrcWin};
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// ---------------------------------------------------------------- interaction modes

namespace {

// An interaction-mode switch of the edit-session context (ids 62500 + mode).
struct TEditModeCommand {
    // Also sets the id, as aidEditSessionModes plus the mode, so the rows may stand in another
    // order than the modes without moving an id.
    TIntMode mode;
    const char* id;
    const char* caption;
    const char* hotKey;  // empty: none
    const char* category;
    const char* hint;
};

// N is also the key of editSes_setNestInsDst in the same context, so a change to either key has to
// take the other into account.
const TEditModeCommand editSesModeActionRows[] = {
    {imView, "editSes_modeSetView", "View / readonly", "", "State",
     "Enable view mode, disables all editing in the current session."},
    {imNormal, "editSes_modeSetNorm", "Normal editing", "", "State", "Enable normal editing."},
    {imNested, "editSes_modeSetNest", "Nested editing", "N", "State", "Enable nested editing."},
    {imAnimation, "editSes_modeSetAni", "Animation", "A", "State", "Enable animation/playback mode."},
};
// Only the number of rows is checked here; two rows with the same mode would pass and share an id.
static_assert(std::size(editSesModeActionRows) == editSesModeActionCount);

}  // namespace

std::vector<TActionRow> editModeRows() {
    std::vector<TActionRow> rows;
    for (const TEditModeCommand& c : editSesModeActionRows) {
        const int mode = c.mode;
        TActionRow row = editCommandTextRow(aidEditSessionModes + mode, c);
        // A mode the session cannot use stays off; setIntMode announces the change itself.
        row.enabled = [mode] {
            TEditManagerSession* s = currentSession();
            return s && s->canUseIntMode(mode);
        };
        // Does not ask canUseIntMode() itself; the result is what setIntMode() returns, and
        // without a session it is false.
        row.run = [mode](int) {
            TEditManagerSession* s = currentSession();
            return s && s->setIntMode(mode, false, true);
        };
        rows.push_back(std::move(row));
    }
    return rows;
}

// ---------------------------------------------------------------- stepping presets

TActionRow steppingRow(int preset, bool isPosition) {
    // Builds one preset row. The preset counts from 0, while the names and hints count from 1, so
    // position preset 2 is named editSes_gridMoveStep3. addEditActions() calls this twice per
    // preset, once for the position stepping and once for the rotation stepping.
    TActionRow row;
    // Position rows sit ten ids above the rotation rows: preset 2 gives aidGridPresets + 12 for
    // position and + 2 for rotation. The two ranges stay apart as long as there are no more than
    // ten presets.
    row.id = aidGridPresets + preset + (isPosition ? 10 : 0);
    // One buffer serves the name and the hint in turn; idText is made from the first text before
    // the second one is written.
    char text[48];
    std::snprintf(text, sizeof text, isPosition ? "editSes_gridMoveStep%i" : "editSes_gridRotStep%i", preset + 1);
    row.idText = TString(text);
    // Position and rotation differ by 1 in the lowest bit, and the next preset is 8 further:
    // preset 0 gives 216 and 217, preset 1 gives 224 and 225.
    row.hotKey = (27 + preset) * 8 + (isPosition ? 0 : 1);
    row.category = TString(isPosition ? "Movement" : "Rotation");
    std::snprintf(text, sizeof text, isPosition ? "Set position stepping #%i." : "Set rotation stepping #%i.", preset + 1);
    row.hint = TString(text);
    // The caption is made when asked for, because it comes from the preset list in the settings
    // and has to follow a change of that list. Without a manager it is empty.
    row.captionText = [preset, isPosition](TString& out) {
        TEditManager* manager = editManager();
        out.clear();
        if (manager)
            out = isPosition ? manager->settings().movePresets.caption(preset)
                             : manager->settings().rotatePresets.caption(preset);
    };
    // Captures a copy of the fixed hint, so the lambda does not depend on the local row. The
    // preset's own hint is used only for a detailed request with a manager at hand.
    row.hintText = [preset, isPosition, hint = row.hint](TString& out, bool detailed) {
        TEditManager* manager = editManager();
        if (detailed && manager)
            out = isPosition ? manager->settings().movePresets.hint(preset)
                             : manager->settings().rotatePresets.hint(preset);
        else
            out = hint;
    };
    // A session is enough; whether the preset exists in the list is not checked here.
    row.enabled = [] { return currentSession() != nullptr; };
    row.run = [preset, isPosition](int) {
        TEditManager* manager = editManager();
        TEditManagerSession* s = manager ? manager->currentSession() : nullptr;
        if (!s)
            return false;
        // The rotation setter's result is dropped and the command reports handled; the position
        // branch below passes on what its setter returns.
        if (!isPosition)
            return s->setStepRotateIndex(preset), true;
        // A preset beyond the list selects its last one; an empty list selects 0.
        return s->setStepMoveIndex(preset);
    };
    return row;
}

// ---------------------------------------------------------------- installation

void addEditActions(TEditManager& manager) {
    // Both contexts are fetched and checked before a row is added, so with one of them missing
    // neither gets a part of the commands.
    THotKeyGroup* global = manager.contextOfKind(hkcGlobal);
    THotKeyGroup* session = manager.contextOfKind(hkcEditSession);
    if (!global || !session)
        return;
    // Manager commands go to the global context, the rest to the edit-session context. The ids are
    // fixed while the rows are built, so the order of these calls does not affect them.
    global->addRows(editManagerRows());
    session->addRows(editSessionRows());
    session->addRows(editModeRows());
    // Adds both rows of a preset side by side, position first. The count must stay within the ten
    // ids steppingRow() leaves between the two kinds.
    for (int preset = 0; preset < steppingPresetActionCount; ++preset) {
        session->addRow(steppingRow(preset, true));
        session->addRow(steppingRow(preset, false));
    }
}
