#include "view/TEditWindowActions.h"

#include <algorithm>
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
#include "view/TEditWindowActionTables.h"
#include "view/TEditingPin.h"
#include "view/TEditorView.h"

namespace {

TEditorView* (*viewSource)() = nullptr;

// The exports of kinds 9-13, installed by the program.
std::function<bool(TEditorView&)> exportCommands[5];

const char* const kPlaneIds[3] = {"editWin_planeSetSides", "editWin_planeSetTop", "editWin_planeSetFront"};
const char* const kPlaneCaptions[3] = {"Sides", "Top and bottom", "Front and back"};
const char* const kPlaneHints[3] = {"Change the editing view to 'sides' (YZ plane)",
                                    "Change the editing view to 'top/bottom' (XZ plane)",
                                    "Change the editing view to 'front/back' (XY plane)"};
const char* const kPlaneKeys[3] = {"S", "T", "F"};

const char* const kKbIds[3] = {"editWin_editPinModeRot", "editWin_editPinModeMov", "editWin_editPinModeCenMov"};
const char* const kKbCaptions[3] = {"Rotate", "Move", "Center move"};
const char* const kKbHints[3] = {"Set editing pin in rotate mode", "Set editing pin in move mode",
                                 "Set editing pin in selection center move mode"};
const char* const kKbKeys[3] = {"R", "M", ""};

const char* const kPinPrefixes[3] = {"editWinPinRot_", "editWinPinMov_", "editWinPinCen_"};
const char* const kPinSuffixes[14] = {"rotPos",    "rotNeg",    "movHorPos", "movHorNeg", "movVerPos",
                                      "movVerNeg", "movDeadPos", "movDeadNeg", "cenHorPos", "cenHorNeg",
                                      "cenVerPos", "cenVerNeg", "cenDeadPos", "cenDeadNeg"};
const char* const kPinHints[14] = {
    "Positive rotation on current plane.",
    "Negative rotation on current plane.",
    "Positive movement on the current horizontal plane axis.",
    "Negative movement on the current horizontal plane axis.",
    "Positive movement on the current vertical plane axis.",
    "Negative movement on the current vertical plane axis.",
    "Positive movement on the current dead plane axis.",
    "Negative movement on the current dead plane axis.",
    "Positive selection center movement on the X-axis.",
    "Negative selection center movement on the X-axis.",
    "Positive selection center movement on the Y-axis.",
    "Negative selection center movement on the Y-axis.",
    "Positive selection center movement on the Z-axis.",
    "Negative selection center movement on the Z-axis.",
};
// By mode, kind 0-13.
const char* const kPinKeys[3][14] = {
    {"RIGHT", "LEFT", "CTRL+RIGHT", "CTRL+LEFT", "CTRL+UP", "CTRL+DOWN", "", "", "", "", "", "", "", ""},
    {"CTRL+RIGHT", "CTRL+LEFT", "RIGHT", "LEFT", "UP", "DOWN", "", "", "", "", "", "", "", ""},
    {"", "", "CTRL+RIGHT", "CTRL+LEFT", "CTRL+UP", "CTRL+DOWN", "", "", "RIGHT", "LEFT", "UP", "DOWN", "", ""},
};

const char* const kPlaceIds[14] = {
    "editWin_placeRot1XNeg", "editWin_placeRot1XPos", "editWin_placeRot1YNeg", "editWin_placeRot1YPos",
    "editWin_placeRot1ZNeg", "editWin_placeRot1ZPos", "editWin_placeRot2XNeg", "editWin_placeRot2XPos",
    "editWin_placeRot2YNeg", "editWin_placeRot2YPos", "editWin_placeRot2ZNeg", "editWin_placeRot2ZPos",
    "editWin_placeRotReset", "editWin_placeLookAt"};
const char* const kPlaceHints[14] = {
    "Negative 90 degree rotation around X-axis.", "Positive 90 degree rotation around X-axis.",
    "Negative 90 degree rotation around Y-axis.", "Positive 90 degree rotation around Y-axis.",
    "Negative 90 degree rotation around Z-axis.", "Positive 90 degree rotation around Z-axis.",
    "Negative 45 degree rotation around X-axis.", "Positive 45 degree rotation around X-axis.",
    "Negative 45 degree rotation around Y-axis.", "Positive 45 degree rotation around Y-axis.",
    "Negative 45 degree rotation around Z-axis.", "Positive 45 degree rotation around Z-axis.",
    "Reset rotation/orientation.", "Center view on the mouse grid position."};
const char* const kPlaceKeys[14] = {"DOWN",      "UP",         "LEFT",      "RIGHT",   "PGDN",
                                    "PGUP",      "CTRL+DOWN",  "CTRL+UP",   "CTRL+LEFT", "CTRL+RIGHT",
                                    "CTRL+PGDN", "CTRL+PGUP",  "HOME",      "C"};

const char* const kPathIds[4] = {"pathPoint_horInc", "pathPoint_horDec", "pathPoint_verInc", "pathPoint_verDec"};
const char* const kPathHints[4] = {"Horizontal control point size increase.", "Horizontal control point size decrease.",
                                   "Vertical control point size increase.", "Vertical control point size decrease."};
const char* const kPathKeys[4] = {"RIGHT", "LEFT", "UP", "DOWN"};

TPathPointKeyTarget* pathTarget = nullptr;

// Selection-info bits of kinds 37-42.
const TViewFlag kSelInfoBits[6] = {vfSelInfo, vfAngles, vfLengths, vfLoop, vfRelative, vfTriangleAngles};

int keyOf(const char* text) { return *text ? textToHotKey(TString(text)) : noHotKey; }

}  // namespace

bool editWinKindBuilt(int kind) {
    if (kind >= 9 && kind <= 13)
        return bool(exportCommands[kind - 9]);
    return kind >= 0 && kind <= 56;
}

void setViewExportCommand(int kind, std::function<bool(TEditorView&)> command) {
    if (kind >= 9 && kind <= 13)
        exportCommands[kind - 9] = std::move(command);
}

void setPathPointKeyTarget(TPathPointKeyTarget* target) { pathTarget = target; }
TPathPointKeyTarget* pathPointKeyTarget() { return pathTarget; }

TEditorView* activeEditView() { return viewSource ? viewSource() : nullptr; }
void setActionViewSource(TEditorView* (*source)()) { viewSource = source; }

namespace {

bool flipViewFlag(TEditorView& v, TViewFlag bit) { return v.state().setSelInfoFlag(bit, !v.state().viewFlag(bit)); }

// The editing-window family's commands on a view, by kind; null for the splits (1-6, run on the
// editing area) and the exports (9-13, not part of this program yet).
using ViewRun = bool (*)(TEditorView& v, int step);
const ViewRun editWinRuns[57] = {
    [](TEditorView& v, int) {  // 0
        if (v.dragState() != TEditorView::dsBoxSelect)
            return false;
        v.cancelInteraction();
        return true;
    },
    nullptr,  // 1: the editing area's splits (run without a view)
    nullptr,  // 2: the editing area's splits (run without a view)
    nullptr,  // 3: the editing area's splits (run without a view)
    nullptr,  // 4: the editing area's splits (run without a view)
    nullptr,  // 5: the editing area's splits (run without a view)
    nullptr,  // 6: the editing area's splits (run without a view)
    [](TEditorView& v, int) { return v.centerOnSelection(); },  // 7
    [](TEditorView& v, int) { return v.fitModel(false), true; },  // 8
    nullptr,  // 9: the exports, installed by the program (setViewExportCommand)
    nullptr,  // 10
    nullptr,  // 11
    nullptr,  // 12
    nullptr,  // 13
    [](TEditorView& v, int) { return v.session() && v.session()->snapSelectionToGrid(int(v.camera().editPlane()), false); },  // 14
    [](TEditorView& v, int) { return v.session() && v.session()->snapSelectionToGrid(int(gpAll), false); },  // 15
    [](TEditorView& v, int) { return v.session() && v.session()->snapSelectionToGrid(int(v.camera().editPlane()), true); },  // 16
    [](TEditorView& v, int) { return v.session() && v.session()->snapSelectionToGrid(int(gpAll), true); },  // 17
    [](TEditorView& v, int) { return v.gridFromSelection(); },  // 18
    [](TEditorView& v, int) { return v.camera().setViewAngle(0, false); },  // 19
    [](TEditorView& v, int) { return v.camera().setViewAngle(1, false); },  // 20
    [](TEditorView& v, int) { return v.camera().setViewAngle(4, false); },  // 21
    [](TEditorView& v, int) { return v.camera().setViewAngle(5, false); },  // 22
    [](TEditorView& v, int) { return v.camera().setViewAngle(2, false); },  // 23
    [](TEditorView& v, int) { return v.camera().setViewAngle(3, false); },  // 24
    [](TEditorView& v, int) { return v.camera().setViewAngle(0, true); },  // 25
    [](TEditorView& v, int) { return v.camera().setViewAngle(1, true); },  // 26
    [](TEditorView& v, int) {  // 27
        v.state().setPartSnapping(!v.state().partSnapping());
        // A key press shows nothing else: the hint line says the new state.
        TEditManagerSession* session = v.session();
        if (session && session->toolMode() == 0)
            session->setModeHint(TString(v.state().partSnapping() ? "Part snapping: Enabled" : "Part snapping: Disabled"));
        return true;
    },
    [](TEditorView& v, int) { return v.camera().setAutoEditPlane(!v.camera().autoEditPlane()), true; },  // 28
    [](TEditorView& v, int) { return v.setHelperVisible(!v.helperVisible()); },  // 29
    [](TEditorView& v, int) { return v.camera().setPerspective(!v.camera().perspective(), false), true; },  // 30
    [](TEditorView& v, int) { return v.camera().setPerspective(!v.camera().perspective(), true), true; },  // 31
    [](TEditorView& v, int) { return v.runBenchmark(); },  // 32
    [](TEditorView& v, int) { return v.startPinResize(); },  // 33
    [](TEditorView& v, int) { return v.flipStepRotation(true); },  // 34
    [](TEditorView& v, int step) { return v.stepRotationControl(step, true), true; },  // 35
    [](TEditorView& v, int step) {  // 36
        const int next = cycleIndex(int(v.state().kbEditMode()), step, 3);
        if (next == int(v.state().kbEditMode()))
            return false;
        v.state().setKbEditMode(TKbEditMode(next));
        return true;
    },
    [](TEditorView& v, int) { return flipViewFlag(v, kSelInfoBits[0]); },  // 37
    [](TEditorView& v, int) { return flipViewFlag(v, kSelInfoBits[1]); },  // 38
    [](TEditorView& v, int) { return flipViewFlag(v, kSelInfoBits[2]); },  // 39
    [](TEditorView& v, int) { return flipViewFlag(v, kSelInfoBits[3]); },  // 40
    [](TEditorView& v, int) { return flipViewFlag(v, kSelInfoBits[4]); },  // 41
    [](TEditorView& v, int) { return flipViewFlag(v, kSelInfoBits[5]); },  // 42
    [](TEditorView& v, int) { return v.state().setShowExportFrame(!v.state().showExportFrame()), true; },  // 43
    [](TEditorView& v, int) { return v.editExportFrame(); },  // 44
    [](TEditorView& v, int) { return v.zoomStep(true, false); },  // 45
    [](TEditorView& v, int) { return v.zoomStep(false, false); },  // 46
    [](TEditorView& v, int) { return v.zoomStep(true, true); },  // 47
    [](TEditorView& v, int) { return v.zoomStep(false, true); },  // 48
    [](TEditorView& v, int) { return v.panStep(-1, 0, false), true; },  // 49
    [](TEditorView& v, int) { return v.panStep(1, 0, false), true; },  // 50
    [](TEditorView& v, int) { return v.panStep(0, 1, false), true; },  // 51
    [](TEditorView& v, int) { return v.panStep(0, -1, false), true; },  // 52
    [](TEditorView& v, int) { return v.panStep(-1, 0, true), true; },  // 53
    [](TEditorView& v, int) { return v.panStep(1, 0, true), true; },  // 54
    [](TEditorView& v, int) { return v.panStep(0, 1, true), true; },  // 55
    [](TEditorView& v, int) { return v.panStep(0, -1, true), true; },  // 56
};

// The splits of the editing area, kinds 1 to 6.
bool runSplit(int kind) {
    TEnvironmentManager* env = environmentManager();
    if (!env)
        return false;
    if (kind == 4 || kind == 5)
        return unsplitEditArea(*env, TEditWindow::active(), kind == 5);
    if (kind == 6)
        return swapEditAreaFullScreen(*env, TEditWindow::active());
    return splitEditArea(*env, TEditWindow::active(), kind);
}

// The placement rotations 0-11 of the insertion orientation, the reset (12) and the look-at (13).
bool runPlacement(TEditorView& view, int kind) {
    if (kind == 13) {
        TPoint3 point;
        if (!view.screenToPlane(point, false, false, true))
            return false;
        view.camera().setLookAt(point, false);
        return true;
    }
    TEditManagerSession* session = view.session();
    if (!session || kind > 13)
        return false;
    if (kind == 12) {
        session->setInsertOrientation(TMatrix(), true, true);
        return true;
    }
    // Even kinds turn negative; 0-5 by 90 degrees, 6-11 by 45, about X, Y, Z in pairs.
    const int axis = (kind % 6) / 2;
    const double angle = (kind < 6 ? 90.0 : 45.0) * (kind % 2 == 0 ? -1 : 1);
    TMatrix m = session->insertOri();
    m.preRotate(angle, axis == 0, axis == 1, axis == 2, true);
    session->setInsertOrientation(m, true, true);
    return true;
}

// The pin-navigation keys: 0-1 rotate, 2-7 move on the plane's axes, 8-13 move the centre.
bool runPinNav(TEditorView& view, int kind) {
    TEditManagerSession* session = view.session();
    if (!session || session->selection()->totalLines() == 0)
        return false;
    if (kind < 2)
        return view.rotateSelectionBySteps(kind == 0 ? 1 : -1);
    const bool negative = (kind % 2) == 1;
    const int axis = ((kind - 2) % 6) / 2;  // horizontal, vertical, dead
    return view.moveByKeys(kind >= 8, axis, negative, false);
}

// The state texts of the editing-window family's options (the selection-info flags 37-42 are
// made per row); the kinds without one are not listed.
using ViewText = void (*)(TEditorView& v, TString& out);
struct StateText {
    int kind;
    ViewText text;
};
const StateText editWinStateTexts[] = {
    {27, [](TEditorView& v, TString& out) { enabledText(v.state().partSnapping(), out); }},
    {28, [](TEditorView& v, TString& out) { yesNoText(v.camera().autoEditPlane(), out); }},
    {30, [](TEditorView& v, TString& out) { out += v.camera().perspective() ? "Perspective/3D" : "Orthographic/2D"; }},
    {34, [](TEditorView& v, TString& out) { enabledText(v.state().useStepRot(), out); }},
    {35, [](TEditorView& v, TString& out) { out += kRotCtrlKindCaptions[int(v.camera().rotCtrlKind()) ? 1 : 0]; }},
    {36, [](TEditorView& v, TString& out) { out += kKbEditModeCaptions[int(v.state().kbEditMode())]; }},
    {43, [](TEditorView& v, TString& out) { yesNoText(v.state().showExportFrame(), out); }},
    {44, [](TEditorView& v, TString& out) { out += v.state().exportFrame().toText(); }},
};

ViewText editWinStateText(int kind) {
    for (const StateText& t : editWinStateTexts)
        if (t.kind == kind)
            return t.text;
    return nullptr;
}

}  // namespace

TViewCommand editViewCommand(int family, int kind, int mode) {
    (void)mode;
    switch (family) {
        case evfEditWin:
            if (kind >= 1 && kind <= 6)
                return [kind](TEditorView*, int) { return runSplit(kind); };
            if (kind >= 9 && kind <= 13)
                return [kind](TEditorView* v, int) { return v && exportCommands[kind - 9] && exportCommands[kind - 9](*v); };
            if (kind < 0 || kind >= 57 || !editWinRuns[kind])
                return [](TEditorView*, int) { return false; };
            return [run = editWinRuns[kind]](TEditorView* v, int step) { return v && run(*v, step); };
        case evfEditPlane:
            return [kind](TEditorView* v, int) {
                TEditManagerSession* session = v ? v->session() : nullptr;
                if (!session || session->toolMode() != tmNone)
                    return false;
                return v->camera().setEditPlane(TEditPlane(kind), false);
            };
        case evfKbEditMode:
            return [kind](TEditorView* v, int) {
                if (!v || int(v->state().kbEditMode()) == kind)
                    return false;
                v->state().setKbEditMode(TKbEditMode(kind));
                return true;
            };
        case evfPlacement: return [kind](TEditorView* v, int) { return v && runPlacement(*v, kind); };
        case evfPathPoint:
            return [kind](TEditorView*, int) {
                return pathTarget && kind <= 3 && pathTarget->stepControlPointSize(kind < 2, kind == 1 || kind == 3);
            };
        default: return [kind](TEditorView* v, int) { return v && runPinNav(*v, kind); };
    }
}

std::vector<TActionRow> editViewRows(int family, int mode) {
    const int counts[6] = {57, 3, 3, 14, 14, 4};
    std::vector<TActionRow> rows;
    for (int kind = 0; kind < counts[family]; ++kind) {
        TActionRow row;
        const char* key = "";
        switch (family) {
            case evfEditWin:
                row.id = aidEditWin + kind;
                row.idText = TString(editwintables::kIds[kind]);
                row.caption = TString(editwintables::kCaptions[kind]);
                row.hint = TString(editwintables::kHints[kind]);
                row.category = TString(editwintables::kCategories[kind]);
                key = editwintables::kKeys[kind];
                break;
            case evfEditPlane:
                row.id = aidEditWinThird + kind;
                row.idText = TString(kPlaneIds[kind]);
                row.caption = TString(kPlaneCaptions[kind]);
                row.hint = TString(kPlaneHints[kind]);
                row.category = TString("Plane state");
                key = kPlaneKeys[kind];
                break;
            case evfKbEditMode:
                row.id = aidEditWinSecond + kind;
                row.idText = TString(kKbIds[kind]);
                row.caption = TString(kKbCaptions[kind]);
                row.hint = TString(kKbHints[kind]);
                row.category = TString("Keyboard state");
                key = kKbKeys[kind];
                break;
            case evfPlacement:
                row.id = aidEditPlacement + kind;
                row.idText = TString(kPlaceIds[kind]);
                row.caption = TString("?");
                row.hint = TString(kPlaceHints[kind]);
                row.category = TString(kind == 13 ? "Lookat" : "Rotation");
                key = kPlaceKeys[kind];
                break;
            case evfPathPoint:
                row.id = aidPathPoint + kind;
                row.idText = TString(kPathIds[kind]);
                row.caption = TString("?");
                row.hint = TString(kPathHints[kind]);
                row.category = TString("Control points");
                key = kPathKeys[kind];
                break;
            default:
                row.id = aidEditPins + 14 * mode + kind;
                row.idText = TString((std::string(kPinPrefixes[mode]) + kPinSuffixes[kind]).c_str());
                row.caption = TString("?");
                row.hint = TString(kPinHints[kind]);
                row.category = TString(kind < 2 ? "Rotation" : kind < 8 ? "Movement" : "Center");
                key = kPinKeys[mode][kind];
                break;
        }
        row.hotKey = keyOf(key);
        if (family == evfPathPoint)
            row.enabled = [] { return pathTarget != nullptr; };
        else if (family == evfEditWin && kind >= 1 && kind <= 5)
            row.enabled = nullptr;  // always
        else if (family == evfEditWin && kind >= 9 && kind <= 13)
            row.enabled = [kind] { return editWinKindBuilt(kind) && activeEditView() != nullptr; };
        else if (family == evfEditWin && !editWinKindBuilt(kind))
            row.enabled = [] { return false; };
        else
            row.enabled = [] { return activeEditView() != nullptr; };
        row.run = [command = editViewCommand(family, kind, mode)](int step) { return command(activeEditView(), step); };
        if (family == evfEditWin) {
            ViewText text = editWinStateText(kind);
            if (kind >= 37 && kind <= 42)
                row.stateText = [bit = kSelInfoBits[kind - 37]](TString& out) {
                    TEditorView* v = activeEditView();
                    if (!v)
                        out += "none";
                    else
                        yesNoText(v->state().viewFlag(bit), out);
                };
            else if (text)
                row.stateText = [text](TString& out) {
                    TEditorView* v = activeEditView();
                    if (!v)
                        out += "none";
                    else
                        text(*v, out);
                };
            if (row.stateText) {
                row.refreshKinds = {nkActiveSrcWin, nkCurrentSession, nkSessionOpened, nkSessionClosed};
                const struct {
                    int kind;
                    TNotifyKind refresh;
                } extras[] = {{27, nkViewPartSnapping}, {28, nkViewAutoEditPlane}, {30, nkViewProjection},
                              {34, nkViewStepRotation}, {35, nkViewRotationControl}, {36, nkViewRefresh},
                              {43, nkViewExportFrame},    {44, nkViewExportFrame}};
                for (const auto& e : extras)
                    if (e.kind == kind)
                        row.refreshKinds.push_back(e.refresh);
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

void registerEditViewActions(TEditManager& manager) {
    THotKeyGroup* pins[3] = {manager.contextOfKind(hkcEditPinRotation), manager.contextOfKind(hkcEditPinMovement),
                             manager.contextOfKind(hkcEditPinCenter)};
    THotKeyGroup* win = manager.contextOfKind(hkcEditWin);
    if (!win || win->count() > 0)
        return;  // already there
    win->addRows(editViewRows(evfEditWin));
    win->addRows(editViewRows(evfEditPlane));
    win->addRows(editViewRows(evfKbEditMode));
    if (THotKeyGroup* placement = manager.contextOfKind(hkcEditPlacement); placement && placement->count() == 0)
        placement->addRows(editViewRows(evfPlacement));
    if (THotKeyGroup* path = manager.contextOfKind(hkcPathPoint); path && path->count() == 0)
        path->addRows(editViewRows(evfPathPoint));
    for (int mode = 0; mode < 3; ++mode)
        if (pins[mode])
            pins[mode]->addRows(editViewRows(evfPinNav, mode));
}
