// The editing view's host of its compass.
#pragma once

#include <algorithm>

#include "app/TAction.h"
#include "app/TActionRegistry.h"
#include "app/TEnvironmentManager.h"
#include "app/THotKeyGroup.h"
#include "edit/TEditFrame.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSettings.h"
#include "gui/TMenuBarManager.h"
#include "render/font/TFontTexture.h"
#include "render/font/TGLText.h"
#include "view/TEditingCompass.h"
#include "view/TEditorView.h"
#include "view/TRotationCtrl.h"

// Answers what the compass asks about its editing view and carries out what the user does on it.
// Answers are read from the camera, the view state, the session and the settings at each call,
// with fallbacks where there is no session or manager; the only state kept is the rotation
// controller in use. Changes go to the camera, followed by a redraw of the view. A rotation needs
// compassRotateBegin before compassRotateTo, because the first records the controller the second
// drives. The view's own drawing and hint code also calls the label texts and action hints here.
class TFontTexture;
// The compass font of the GUI template; null without one.
TFontTexture* compassLabelFont();

class TEditorView::CompassHost : public TCompassHost {
public:
    explicit CompassHost(TEditorView& view) : view_(view) {}

    bool compassPerspective() override { return view_.camera().perspective(); }
    TEditPlane compassEditPlane() override { return view_.camera().editPlane(); }
    TMatrix compassOrthoOrientation() override {
        TViewCamera& cam = view_.camera();
        return cam.orthoOrientation(cam.editPlane());
    }
    TMatrix compassViewRotation() override { return view_.camera().viewOrientation(); }
    TMatrix compassGridOrientation() override {
        TEditManagerSession* s = view_.session();
        return s ? s->editFrame().orientation() : TMatrix();
    }
    TPoint3 compassLookAt() override { return view_.camera().lookAt(); }
    void compassSetLookAt(const TPoint3& point) override {
        view_.camera().setLookAt(point, false);
        view_.redraw();
    }
    // The label numbers must match the colour table in drawPixelOverlays. That code also compares
    // the texts "AEP", "PS", "ASR" and "ABS" to pick colours, so rewording one of them here
    // changes how its label is drawn.
    TString compassLabelText(int label) override {
        TEditManagerSession* s = view_.session();
        TViewCamera& cam = view_.camera();
        TEditorViewState& st = view_.state();
        switch (label) {
            case 0:
            case 1:
            case 2: {
                if (!s)
                    return TString("-");
                return s->moveStepText(label, false);
            }
            case 3: return (s ? s->rotStepText(false) : TString("0")) + TString("DEG");
            case 4: return TString(cam.autoEditPlane() ? "AEP" : "MEP");
            case 5: return TString(st.partSnapping() ? "PS" : "GS");
            case 6: return TString(st.useStepRot() ? "ASR" : "NSR");
            case 7: return TString(kRotCtrlKindShortCaptions[std::clamp(int(cam.rotCtrlKind()), 0, 1)]);
            case 8: {
                // Without a session the grid counts as absolute.
                const bool absolute = !s || s->editFrame().orientation().isIdentity(true);
                return TString(absolute ? "ABS" : "REL");
            }
            case 9: return TString(kKbEditModeShortCaptions[std::clamp(int(st.kbEditMode()), 0, 2)]);
            case 10: return TString(cam.perspective() ? "3D" : "2D");
            default: return TString();
        }
    }
    // Without a font each character counts as 7 pixels, so "AEP" is 21 wide.
    int compassTextWidth(const TString& text) override {
        TFontTexture* face = compassLabelFont();
        if (!face)
            return int(text.length()) * 7;  // no GUI template: a plain estimate
        TGLText t;
        t.updateText(text, face);
        // The size has to be worked out before width() is read; a negative width is reported as 0.
        t.getSize();
        return std::max(t.width(), 0);
    }
    int compassFontHeight() override {
        TFontTexture* face = compassLabelFont();
        return face ? face->lineHeight() : 14;
    }
    void compassButtonImageSize(int& width, int& height) override { width = height = 32; }
    // Busy means a drag in this view or a current hot object in the session; either is enough.
    bool compassViewBusy() override {
        TEditManagerSession* s = view_.session();
        return view_.dragState() != dsNone || (s && s->currentHotObject());
    }
    void compassRedraw() override { view_.redraw(); }
    void compassWheel(int wheel) override {
        view_.camera().zoomByWheel(wheel, false, false, view_.pointerX(), view_.pointerY(), false);
        view_.redraw();
    }
    bool compassRunAction(const char* actionId) override {
        TAction* action = findAction(actionId);
        // A missing, unavailable or disabled action returns false without a redraw. Once execute
        // has run, the view is redrawn whatever it returned.
        if (!action || !action->isAvailable() || !action->isEnabled())
            return false;
        const bool done = action->execute(1);
        view_.redraw();
        return done;
    }
    // The hint of the action a label or selector runs, with its state: "hint (state)".
    TString actionHint(const char* actionId) {
        // A hint "Snap" with state text "on" gives "Snap (on)". An unknown or null id gives an
        // empty text; a disabled action still gives its hint.
        TString hint;
        if (TAction* action = findAction(actionId)) {
            action->getHintWithHotKey(hint, true, false);
            if (action->hasStateText()) {
                TString state;
                action->getStateText(state);
                hint += TString(" (") + state + TString(")");
            }
        }
        return hint;
    }
    // Looks in the global registry first, then in the editing window's context, then in the
    // session's. The first match wins, so a registered action hides a context action of the same
    // name. The result is borrowed and may be null.
    TAction* findAction(const char* actionId) {
        if (!actionId)
            return nullptr;
        const TString id(actionId);
        TEnvironmentManager* env = environmentManager();
        TAction* action = env ? env->actionRegistry().findAction(id) : nullptr;
        // The editing window's and the session's contexts hold the actions the compass runs.
        if (TEditManager* m = editManager())
            for (int kind : {int(hkcEditWin), int(hkcEditSession)})
                if (THotKeyGroup* group = m->contextOfKind(kind))
                    for (int i = 0; i < group->count() && !action; ++i)
                        if (group->at(i)->name() == id)
                            action = group->at(i);
        return action;
    }
    bool compassContextMenu() override { return view_.openContextMenu(); }
    void compassSteppingMenu() override {
        if (TMenuBarManager* menus = menuBarManager())
            menus->openPopupAtMouse(pkStepping);
    }
    void compassRotateBegin(int x, int y) override {
        // Compass pixels, y up; the controllers take y down inside the compass square.
        const int size = view_.compass().size();
        // The controller is remembered so that later moves can tell whether it is still the right
        // one. It may be null, and then the drag does nothing. In a square of 100, a y of 30 is
        // passed on as 70.
        rotating_ = ctrl();
        if (rotating_)
            rotating_->beginDrag(x, size - y, TRect(0, 0, size, size));
    }
    void compassRotateTo(int x, int y) override {
        // If the projection or the camera's controller changed during the drag, ctrl() returns
        // another object and the move is ignored, as that one never got a beginDrag.
        if (!rotating_ || rotating_ != ctrl())
            return;
        const int size = view_.compass().size();
        rotating_->drag(x, size - y);
        // The perspective controller comes from the camera, which only has to be told of the
        // change. The ball belongs to this host, so its rotation must be copied into the camera.
        TViewCamera& cam = view_.camera();
        if (cam.perspective())
            cam.orientationChanged();
        else
            cam.setOrthoOrientation(ball_.rotation());
        view_.redraw();
    }
    double compassViewExtent() override { return view_.camera().frustum().getExtent(); }
    void compassPanKeepPoint(const TPoint3& lookAt, int dx, int dy) override {
        view_.camera().panKeepPoint(lookAt, dx, dy);
        view_.redraw();
    }
    bool compassShowAbsolute() override {
        TEditManager* m = editManager();
        // Without a manager both this and hot tracking count as on.
        return !m || m->settings().compassShowAbs;
    }
    bool compassHotTracking() override {
        TEditManager* m = editManager();
        return !m || m->hotTrackEditors();
    }
    // Reports which grid axis runs across the pane and which runs up it, and their directions. A
    // first axis of (-1, 0, 0) with index 0 gives horizontal 0 and rightwards false; a component
    // of 0 counts as rightwards or upwards.
    void compassScreenAxes(int& horizontal, bool& rightwards, int& vertical, bool& upwards) override {
        TPoint3 first, second;
        int fi = 0, si = 1;
        view_.camera().planeAxes(first, second, fi, si);
        horizontal = fi;
        vertical = si;
        rightwards = first.x >= 0;
        upwards = second.y >= 0;
    }

private:
    // The perspective view's controller, or the compass's own ball set to the orthographic
    // orientation.
    TRotationCtrl* ctrl() {
        TViewCamera& cam = view_.camera();
        if (cam.perspective())
            return cam.rotationCtrl();
        if (rotating_ != &ball_)
            ball_.setRotation(cam.orthoOrientation(cam.editPlane()));
        return &ball_;
    }

    TEditorView& view_;
    // Used for orthographic views only.
    TArcBall ball_;
    // Borrowed: points at ball_ or at the camera's controller, null before the first rotation.
    TRotationCtrl* rotating_ = nullptr;
};
