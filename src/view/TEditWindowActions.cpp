#include "view/TEditWindowActions.h"

#include <optional>
#include <string>

#include "app/THotKeyGroup.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "render/THotKeyCode.h"
#include "view/TEditWindowActionTables.h"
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

int keyOf(const char* text) { return *text ? textToHotKey(TString(text)) : noHotKey; }

std::optional<TPoint3> selectionCentre(TEditorView& view) {
    TEditManagerSession* s = view.session();
    TPoint3 c;
    if (s && s->selection()->totalLines() > 0 && s->getSelectionCenter(c))
        return c;
    return std::nullopt;
}

}  // namespace

bool editWinKindBuilt(int kind) {
    return kind == 0 || kind == 7 || kind == 8 || (kind >= 14 && kind <= 28) || kind == 30 || kind == 31 ||
           kind == 36 || (kind >= 45 && kind <= 56);
}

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
        default: return aidEditPins + 14 * mode_ + kind_;
    }
}

void TEditViewAction::getName(TString& out) const {
    switch (family_) {
        case evfEditWin: out = TString(editwintables::kIds[kind_]); break;
        case evfEditPlane: out = TString(kPlaneIds[kind_]); break;
        case evfKbEditMode: out = TString(kKbIds[kind_]); break;
        default: out = TString((std::string(kPinPrefixes[mode_]) + kPinSuffixes[kind_]).c_str()); break;
    }
}

int TEditViewAction::getDefaultHotKey() const {
    switch (family_) {
        case evfEditWin: return keyOf(editwintables::kKeys[kind_]);
        case evfEditPlane: return keyOf(kPlaneKeys[kind_]);
        case evfKbEditMode: return keyOf(kKbKeys[kind_]);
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
        default: out = TString(kPinHints[kind_]); break;
    }
}

void TEditViewAction::getCategory(TString& out) const {
    switch (family_) {
        case evfEditWin: out = TString(editwintables::kCategories[kind_]); break;
        case evfEditPlane: out = TString("Plane state"); break;
        case evfKbEditMode: out = TString("Keyboard state"); break;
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
        case 36: {
            static const char* const names[3] = {"Rotate", "Move", "Center move"};
            out += names[int(view->state().kbEditMode())];
            break;
        }
        default: out += "?"; break;
    }
}

bool TEditViewAction::isEnabled() const {
    if (family_ == evfEditWin && kind_ >= 1 && kind_ <= 5)
        return true;
    return actionView() != nullptr;
}

bool TEditViewAction::execute(int step) { return executeOn(actionView(), step); }

bool TEditViewAction::executeOn(TEditorView* view, int step) {
    if (!view)
        return false;
    TEditManagerSession* session = view->session();
    TViewCamera& cam = view->camera();
    if (family_ == evfEditPlane) {
        if (!session || session->toolMode() != 0)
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

void registerEditViewActions(TEditManager& manager) {
    THotKeyGroup* pins[3] = {manager.contextOfKind(hkcEditPinRotation), manager.contextOfKind(hkcEditPinMovement),
                             manager.contextOfKind(hkcEditPinCenter)};
    THotKeyGroup* win = manager.contextOfKind(hkcEditWin);
    if (!win || win->count() > 0)
        return;  // already there
    for (int kind = 0; kind < 57; ++kind)
        if (editWinKindBuilt(kind))
            win->addAction(new TEditViewAction(evfEditWin, kind));
    for (int kind = 0; kind < 3; ++kind)
        win->addAction(new TEditViewAction(evfEditPlane, kind));
    for (int kind = 0; kind < 3; ++kind)
        win->addAction(new TEditViewAction(evfKbEditMode, kind));
    for (int mode = 0; mode < 3; ++mode)
        if (pins[mode])
            for (int kind = 0; kind < 14; ++kind)
                pins[mode]->addAction(new TEditViewAction(evfPinNav, kind, mode));
}
