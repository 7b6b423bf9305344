#include "view/TEditWindowActions.h"

#include <algorithm>
#include <optional>
#include <string>

#include "app/TEnvironmentManager.h"
#include "app/THotKeyGroup.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "render/THotKeyCode.h"
#include "view/TEditAreaSplits.h"
#include "view/TEditWindow.h"
#include "view/TEditWindowActionTables.h"
#include "view/TEditingPin.h"
#include "view/TEditorView.h"

namespace {

TEditorView* (*viewSource)() = nullptr;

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
    "Negative 54 degree rotation around Z-axis.", "Positive 45 degree rotation around Z-axis.",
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

std::optional<TPoint3> selectionCentre(TEditorView& view) {
    TEditManagerSession* s = view.session();
    TPoint3 c;
    if (s && s->selection()->totalLines() > 0 && s->getSelectionCenter(c))
        return c;
    return std::nullopt;
}

// The pin's stick length typed in (perspective views showing the pin).
bool resizePinByInput(TEditorView& view) {
    TEnvironmentManager* env = environmentManager();
    if (!env || !view.camera().perspective() || view.shownManipulator() != &view.pin())
        return false;
    int length = view.pin().length();
    if (!env->inputInt(length, TString("Editing pin stick length"), TString("Input")))
        return false;
    length = std::max(length, int(TEditingPin::kMinLength));
    if (length == view.pin().length())
        return false;
    view.pin().setLength(length);
    view.requestRedraw();
    return true;
}

bool editExportFrameByInput(TEditorView& view) {
    TEnvironmentManager* env = environmentManager();
    if (!env)
        return false;
    TString text = view.state().exportFrame().toText();
    const TString caption("Export frame size");
    if (!env->input(text, TString("Size (1920x1080) or aspect ratio (16:9, 1.85)"), caption))
        return false;
    TExportFrame frame;
    if (!frame.parse(text)) {
        env->showMessage(TString("\"") + text + TString("\" is neither a size nor an aspect ratio."), caption);
        return false;
    }
    view.state().setExportFrame(frame);
    return true;
}

}  // namespace

bool editWinKindBuilt(int kind) { return kind >= 0 && kind <= 56 && !(kind >= 9 && kind <= 13); }

void setPathPointKeyTarget(TPathPointKeyTarget* target) { pathTarget = target; }
TPathPointKeyTarget* pathPointKeyTarget() { return pathTarget; }

TEditorView* actionView() { return viewSource ? viewSource() : nullptr; }
void setActionViewSource(TEditorView* (*source)()) { viewSource = source; }

TEditViewAction::TEditViewAction(int family, int kind, int mode) : family_(family), kind_(kind), mode_(mode) {
    setHotKey(getDefaultHotKey());
}

int TEditViewAction::getId() const {
    switch (family_) {
        case evfEditWin: return aidEditWin + kind_;
        case evfEditPlane: return aidEditWinThird + kind_;
        case evfKbEditMode: return aidEditWinSecond + kind_;
        case evfPlacement: return aidEditPlacement + kind_;
        case evfPathPoint: return aidPathPoint + kind_;
        default: return aidEditPins + 14 * mode_ + kind_;
    }
}

void TEditViewAction::getName(TString& out) const {
    switch (family_) {
        case evfEditWin: out = TString(editwintables::kIds[kind_]); break;
        case evfEditPlane: out = TString(kPlaneIds[kind_]); break;
        case evfKbEditMode: out = TString(kKbIds[kind_]); break;
        case evfPlacement: out = TString(kPlaceIds[kind_]); break;
        case evfPathPoint: out = TString(kPathIds[kind_]); break;
        default: out = TString((std::string(kPinPrefixes[mode_]) + kPinSuffixes[kind_]).c_str()); break;
    }
}

int TEditViewAction::getDefaultHotKey() const {
    switch (family_) {
        case evfEditWin: return keyOf(editwintables::kKeys[kind_]);
        case evfEditPlane: return keyOf(kPlaneKeys[kind_]);
        case evfKbEditMode: return keyOf(kKbKeys[kind_]);
        case evfPlacement: return keyOf(kPlaceKeys[kind_]);
        case evfPathPoint: return keyOf(kPathKeys[kind_]);
        default: return keyOf(kPinKeys[mode_][kind_]);
    }
}

void TEditViewAction::getCaption(TString& out) const {
    switch (family_) {
        case evfEditWin: out = TString(editwintables::kCaptions[kind_]); break;
        case evfEditPlane: out = TString(kPlaneCaptions[kind_]); break;
        case evfKbEditMode: out = TString(kKbCaptions[kind_]); break;
        default: out = TString("?"); break;
    }
}

void TEditViewAction::getHint(TString& out, bool detailed) const {
    (void)detailed;
    switch (family_) {
        case evfEditWin: out = TString(editwintables::kHints[kind_]); break;
        case evfEditPlane: out = TString(kPlaneHints[kind_]); break;
        case evfKbEditMode: out = TString(kKbHints[kind_]); break;
        case evfPlacement: out = TString(kPlaceHints[kind_]); break;
        case evfPathPoint: out = TString(kPathHints[kind_]); break;
        default: out = TString(kPinHints[kind_]); break;
    }
}

void TEditViewAction::getCategory(TString& out) const {
    switch (family_) {
        case evfEditWin: out = TString(editwintables::kCategories[kind_]); break;
        case evfEditPlane: out = TString("Plane state"); break;
        case evfKbEditMode: out = TString("Keyboard state"); break;
        case evfPlacement: out = TString(kind_ == 13 ? "Lookat" : "Rotation"); break;
        case evfPathPoint: out = TString("Control points"); break;
        default: out = TString(kind_ < 2 ? "Rotation" : kind_ < 8 ? "Movement" : "Center"); break;
    }
}

bool TEditViewAction::hasStateText() const {
    return family_ == evfEditWin && (kind_ == 27 || kind_ == 28 || kind_ == 30 || (kind_ >= 34 && kind_ <= 44));
}

void TEditViewAction::getStateText(TString& out) const {
    TEditorView* view = actionView();
    if (!hasStateText()) {
        out += "?";
        return;
    }
    if (!view) {
        out += "none";
        return;
    }
    switch (kind_) {
        case 27: enabledText(view->state().partSnapping(), out); break;
        case 28: yesNoText(view->camera().autoEditPlane(), out); break;
        case 30: out += view->camera().perspective() ? "Perspective/3D" : "Orthographic/2D"; break;
        case 34: enabledText(view->state().useStepRot(), out); break;
        case 35: out += kRotCtrlKindCaptions[int(view->camera().rotCtrlKind()) ? 1 : 0]; break;
        case 36: out += kKbEditModeCaptions[int(view->state().kbEditMode())]; break;
        case 37:
        case 38:
        case 39:
        case 40:
        case 41:
        case 42: yesNoText(view->state().viewFlag(kSelInfoBits[kind_ - 37]), out); break;
        case 43: yesNoText(view->state().showExportFrame(), out); break;
        case 44: out += view->state().exportFrame().toText(); break;
        default: out += "?"; break;
    }
}

bool TEditViewAction::isEnabled() const {
    if (family_ == evfPathPoint)
        return pathTarget != nullptr;
    if (family_ == evfEditWin && kind_ >= 1 && kind_ <= 5)
        return true;
    if (family_ == evfEditWin && !editWinKindBuilt(kind_))
        return false;
    return actionView() != nullptr;
}

void TEditViewAction::watchState(TNotifyClient& client) const {
    if (!hasStateText())
        return;
    for (TNotifyKind k : {nkActiveSrcWin, nkCurrentSession, nkSessionOpened, nkSessionClosed})
        client.subscribe(k);
    switch (kind_) {
        case 27: client.subscribe(nkViewPartSnapping); break;
        case 28: client.subscribe(nkViewAutoEditPlane); break;
        case 30: client.subscribe(nkViewProjection); break;
        case 34: client.subscribe(nkViewStepRotation); break;
        case 35: client.subscribe(nkViewRotationControl); break;
        case 36: client.subscribe(nkViewRefresh); break;
        case 43:
        case 44: client.subscribe(nkViewExportFrame); break;
        default: break;
    }
}

bool TEditViewAction::execute(int step) {
    if (family_ == evfEditWin && kind_ >= 1 && kind_ <= 6) {
        TEnvironmentManager* env = environmentManager();
        if (!env)
            return false;
        switch (kind_) {
            case 4: return unsplitEditArea(*env, TEditWindow::active(), false);
            case 5: return unsplitEditArea(*env, TEditWindow::active(), true);
            case 6: return swapEditAreaFullScreen(*env, TEditWindow::active());
            default: return splitEditArea(*env, TEditWindow::active(), kind_);
        }
    }
    return executeOn(actionView(), step);
}

bool TEditViewAction::executeOn(TEditorView* view, int step) {
    if (family_ == evfPathPoint) {
        if (!pathTarget || kind_ > 3)
            return false;
        return pathTarget->stepControlPointSize(kind_ < 2, kind_ == 1 || kind_ == 3);
    }
    if (!view)
        return false;
    if (family_ == evfPlacement)
        return runPlacement(*view);
    if (family_ == evfEditWin && !editWinKindBuilt(kind_))
        return false;
    TEditManagerSession* session = view->session();
    TViewCamera& cam = view->camera();
    if (family_ == evfEditPlane) {
        if (!session || session->toolMode() != tmNone)
            return false;
        return cam.setEditPlane(TEditPlane(kind_), false);
    }
    if (family_ == evfKbEditMode) {
        if (int(view->state().kbEditMode()) == kind_)
            return false;
        view->state().setKbEditMode(TKbEditMode(kind_));
        return true;
    }
    if (family_ == evfPinNav) {
        if (!session || session->selection()->totalLines() == 0)
            return false;
        if (kind_ < 2)
            return view->rotateSelectionBySteps(kind_ == 0 ? 1 : -1);
        const bool negative = (kind_ % 2) == 1;
        const int axis = ((kind_ - 2) % 6) / 2;  // horizontal, vertical, dead
        return view->moveByKeys(kind_ >= 8, axis, negative, false);
    }
    switch (kind_) {
        case 0:
            if (view->dragState() != TEditorView::dsBoxSelect)
                return false;
            view->cancelInteraction();
            return true;
        case 7: return cam.lookAtSelection(selectionCentre(*view));
        case 8: return cam.fitToModel(view->modelBounds(), false);
        case 14:
        case 15:
        case 16:
        case 17: {
            if (!session)
                return false;
            const int plane = kind_ == 14 || kind_ == 16 ? int(cam.editPlane()) : int(gpAll);
            return session->snapSelectionToGrid(plane, kind_ >= 16);
        }
        case 18: return view->alignGridFrameTo3Points();
        case 19:
        case 20:
        case 21:
        case 22:
        case 23:
        case 24:
        case 25:
        case 26: {
            static const int presets[8] = {0, 1, 4, 5, 2, 3, 0, 1};
            return cam.setPresetView(presets[kind_ - 19], kind_ >= 25);
        }
        case 27: view->state().setPartSnapping(!view->state().partSnapping()); return true;
        case 29: {
            if (!session)
                return false;
            if (cam.perspective())
                session->setEditPinWanted(!session->editPinWanted());
            else
                session->setEditRectWanted(!session->editRectWanted());
            view->requestRedraw();
            return true;
        }
        case 32: return cam.startSpeedTest();
        case 33: return resizePinByInput(*view);
        case 34: view->state().setUseStepRot(!view->state().useStepRot()); return true;
        case 35: cam.cycleRotCtrlKind(step); return true;
        case 37:
        case 38:
        case 39:
        case 40:
        case 41:
        case 42: {
            const TViewFlag bit = kSelInfoBits[kind_ - 37];
            return view->state().setViewFlag(bit, !view->state().viewFlag(bit));
        }
        case 43: view->state().setShowExportFrame(!view->state().showExportFrame()); return true;
        case 44: return editExportFrameByInput(*view);
        case 28: cam.setAutoEditPlane(!cam.autoEditPlane()); return true;
        case 30:
        case 31: cam.setPerspective(!cam.perspective(), kind_ == 31); return true;
        case 36: {
            const int next = ((int(view->state().kbEditMode()) + step) % 3 + 3) % 3;
            if (next == int(view->state().kbEditMode()))
                return false;
            view->state().setKbEditMode(TKbEditMode(next));
            return true;
        }
        case 45:
        case 46:
        case 47:
        case 48: cam.zoomByKey(kind_ == 45 || kind_ == 47, kind_ >= 47, selectionCentre(*view)); return true;
        case 49:
        case 50:
        case 51:
        case 52:
        case 53:
        case 54:
        case 55:
        case 56: {
            static const int dx[4] = {-1, 1, 0, 0}, dy[4] = {0, 0, 1, -1};
            cam.panBySteps(dx[(kind_ - 49) % 4], dy[(kind_ - 49) % 4]);
            return true;
        }
        default: return false;
    }
}

bool TEditViewAction::runPlacement(TEditorView& view) {
    if (kind_ == 13) {
        TPoint3 point;
        if (!view.screenToPlane(point, false, false, true))
            return false;
        view.camera().setLookAt(point, false);
        return true;
    }
    TEditManagerSession* session = view.session();
    if (!session || kind_ > 13)
        return false;
    if (kind_ == 12) {
        session->setInsertOrientation(TMatrix(), true, true);
        return true;
    }
    // Even kinds turn negative; 0-5 by 90 degrees, 6-11 by 45, about X, Y, Z in pairs.
    const int axis = (kind_ % 6) / 2;
    const double angle = (kind_ < 6 ? 90.0 : 45.0) * (kind_ % 2 == 0 ? -1 : 1);
    TMatrix m = session->insertOri();
    m.rotateGlobal(angle, axis == 0, axis == 1, axis == 2, true);
    session->setInsertOrientation(m, true, true);
    return true;
}

void registerEditViewActions(TEditManager& manager) {
    THotKeyGroup* pins[3] = {manager.contextOfKind(hkcEditPinRotation), manager.contextOfKind(hkcEditPinMovement),
                             manager.contextOfKind(hkcEditPinCenter)};
    THotKeyGroup* win = manager.contextOfKind(hkcEditWin);
    if (!win || win->count() > 0)
        return;  // already there
    for (int kind = 0; kind < 57; ++kind)
        win->addAction(new TEditViewAction(evfEditWin, kind));
    for (int kind = 0; kind < 3; ++kind)
        win->addAction(new TEditViewAction(evfEditPlane, kind));
    for (int kind = 0; kind < 3; ++kind)
        win->addAction(new TEditViewAction(evfKbEditMode, kind));
    if (THotKeyGroup* placement = manager.contextOfKind(hkcEditPlacement); placement && placement->count() == 0)
        for (int kind = 0; kind < 14; ++kind)
            placement->addAction(new TEditViewAction(evfPlacement, kind));
    if (THotKeyGroup* path = manager.contextOfKind(hkcPathPoint); path && path->count() == 0)
        for (int kind = 0; kind < 4; ++kind)
            path->addAction(new TEditViewAction(evfPathPoint, kind));
    for (int mode = 0; mode < 3; ++mode)
        if (pins[mode])
            for (int kind = 0; kind < 14; ++kind)
                pins[mode]->addAction(new TEditViewAction(evfPinNav, kind, mode));
}
