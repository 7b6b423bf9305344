// What an editing view draws over its model in pane pixels and the widgets living there: the
// compass (its host answers and its share of the pointer), the edit rectangle of orthographic
// views and the box of a box selection; the placement dialogs the keyboard edit modes open and
// the view's context menu.
#include <algorithm>
#include <cmath>

#include "app/TAction.h"
#include "app/TActionRegistry.h"
#include "app/TEnvironmentManager.h"
#include "app/TGuiWidget.h"
#include "edit/TEditActions.h"
#include "edit/TEditFrame.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "edit/TEditSettings.h"
#include "gui/TGuiDrawHelpers.h"
#include "gui/TGuiFontSet.h"
#include "gui/TGuiTemplateManager.h"
#include "render/TDrawList.h"
#include "render/TGuiMouseEvent.h"
#include "render/TRenderColors.h"
#include "render/font/TFontTexture.h"
#include "render/font/TGLText.h"
#include "view/TBoxSelectTool.h"
#include "view/TEditManipulator.h"
#include "view/TEditWindow.h"
#include "view/TEditingCompass.h"
#include "view/TEditorView.h"
#include "view/TManipulatorBase.h"
#include "view/TRotationCtrl.h"
#include "view/TViewOverlayHosts.h"

namespace {

TFontTexture* guiFace(TGuiFont slot) {
    TGuiTemplateManager* templates = guiTemplateManager();
    if (!templates)
        return nullptr;
    TFontRef& ref = templates->fonts()[slot];
    if (!ref.face() && editViewLinks().fonts)
        return ref.prepFace(*editViewLinks().fonts);
    return ref.face();
}

}  // namespace

TFontTexture* compassLabelFont() { return guiFace(gfCompassText); }

// ---------------------------------------------------------------- compass host

TEditingCompass& TEditorView::compass() {
    if (!compass_) {
        compassHost_ = std::make_unique<CompassHost>(*this);
        compass_ = std::make_unique<TEditingCompass>(compassHost_.get());
    }
    return *compass_;
}

bool TEditorView::compassTakes(TGuiMouseEvent& e, bool& repaint) {
    if (!session_)
        return false;
    TEditingCompass& c = compass();
    const bool aniBlocked = session_->intMode() == imAnimation && session_->viewOption(svoAniCompass) == 0;
    if (session_->toolMode() != tmNone || aniBlocked) {
        // Another tool owns the pointer: the compass shows nothing hot.
        if (c.hotId() != TEditingCompass::hotNone || c.expanded()) {
            c.setExpanded(false);
            repaint = true;
        }
        return false;
    }
    // The layout is the one of the last draw (which follows every camera change).
    if (camera().viewportWidth() <= 0)
        return false;
    c.mouseEvent(e, repaint);
    // Labels and selectors that run actions show the action's hint.
    if (c.expanded() && e.hint.isEmpty())
        if (const char* action = TEditingCompass::actionOf(c.hotId()))
            e.hint = compassHost_->actionHint(action);
    return e.handled;
}

void TEditorView::guiTemplateChanged() {
    if (compass_)
        compass_->setExpanded(false);
    redraw();
}

// ---------------------------------------------------------------- drawing

void TEditorView::drawPixelOverlays(TDrawList& list, int width, int height) {
    // The edit rectangle of orthographic views.
    if (!camera().perspective())
        if (TManipulatorBase* m = shownManipulator())
            if (m == rect_.get())
                rect_->renderToList(list, height);

    // The box of a box selection: the front face tinted, its outline.
    if (dragState_ == dsBoxSelect && boxTool_) {
        const TRect r = boxTool_->screenRect();
        if (r.w > 0 && r.h > 0) {
            // The caught lines show as selected through the tool's highlight set.
            list.addRect(r, TDrawColor{156, 175, 209, 128});
            list.addFrame(TRect(r.x - 1, r.y - 1, r.w + 3, r.h + 3), TDrawColor{255, 64, 255, 255}, 3);
        }
    }

    // The compass in the lower left corner; in animation mode only when the session wants it.
    if (session_ && session_->intMode() == imAnimation && session_->viewOption(svoAniCompass) == 0)
        return;
    TEditingCompass& c = compass();
    c.prepare(width, height);
    const int size = c.size();
    const TRect square(10, height - 10 - size, size, size);
    if (c.expanded())
        list.addRect(square, guiDrawColor("editor_compassZoomedBG", true));
    list.paint3D(square, *this, kCompassViewId);
    if (!c.expanded())
        return;
    list.addFrame(square, guiDrawColor("editor_compassZoomedBorder"));
    static const char* const kLabelColours[TEditingCompass::kLabelCount] = {
        "xAxis", "yAxis", "zAxis", "editor_compassRotateStepInfoText", nullptr, nullptr, nullptr,
        "editor_compassRotCtrlCap", nullptr, "editor_compassKbModeCap", "editor_compassPrjModeCap"};
    TFontTexture* face = compassLabelFont();
    for (int i = 0; i < TEditingCompass::kLabelCount; ++i) {
        if (!c.labelVisible(i))
            continue;
        const TRect& lr = c.labelRect(i);
        const TRect at(square.x + lr.x, square.y + lr.y, lr.w, lr.h);
        if (c.hotId() == i + 1)
            list.addFrame(TRect(at.x - 2, at.y - 1, at.w + 4, at.h + 2), guiDrawColor("editor_compassItemHotRect"));
        const char* key = kLabelColours[i];
        if (!key) {
            const TString text = compassHost_->compassLabelText(i);
            const bool on = text == TString("AEP") || text == TString("PS") || text == TString("ASR");
            key = i == 8 ? (text == TString("ABS") ? "editor_compassGridAbs" : "editor_compassGridRel")
                         : on ? "editor_compassOptionPosCap" : "editor_compassOptionNegCap";
        }
        if (!face)
            continue;
        TGLText text;
        text.updateText(compassHost_->compassLabelText(i), face);
        list.addText(*face, text.currentGlyphs(), float(at.x), float(at.y + face->baseline()), guiDrawColor(key));
    }
    if (!camera().perspective())
        for (int i = 0; i < 4; ++i) {
            const TRect& b = c.buttonRect(i);
            if (b.w <= 0)
                continue;
            // Compass rectangles are y up from the square's lower left corner.
            const TRect at(square.x + b.x, square.y + size - b.y - b.h, b.w, b.h);
            const bool hot = c.hotId() == TEditingCompass::hotMoveGrid0 + i;
            list.addFrame(at, guiDrawColor(hot ? "editor_compassMoveBtnHot" : "editor_compassMoveBtnNor"), 2);
        }
}

void TEditorView::drawSpeedTestResult(TDrawList& list, int width, int height) {
    TViewCamera& cam = camera();
    TViewSpeedTest* test = cam.speedTest();
    if (!test || test->active())
        return;
    if (TFontTexture* face = guiFace(gfPartInfoPanelTextS1)) {
        TGLText text;
        text.updateText(test->resultText(), face);
        text.getSize();
        list.addText(*face, text.currentGlyphs(), float(width - 52 - text.width()), float(height - 24 + face->baseline()),
                     TDrawColor{255, 255, 255, 255});
    }
    // The frame after the last turned one shows the model as it was before the test.
    if (test->resultPending()) {
        cam.takeSpeedTestResult();
        redraw();
    }
}

// ---------------------------------------------------------------- dialogs and menus

int TEditorView::runKbEditDialog(TEditorView* view, int kind) {
    if (!view)
        if (TEditWindow* window = TEditWindow::active())
            view = window->currentView();
    if (!view || !view->session())
        return -1;
    if (kind == pdViewKbEditMode)
        kind = int(view->state().kbEditMode());
    if (kind < pdRotate || kind > pdSelectionCentre)
        return -1;
    const auto dialog = TPlacementDlgKind(kind);
    TEditManagerSession* session = view->session();
    if (!session->checkEditAllowed(true, true, true))
        return -1;
    if (!editViewLinks().placementDialog) {
        static const char* const kNames[3] = {"rotation", "manual movement", "selection center"};
        const std::string text = std::string("The ") + kNames[kind] + " dialog is not available in this version.";
        session->reportMessage(text.c_str());
        return -1;
    }
    TEnvironmentManager* env = environmentManager();
    if (!env)
        return editViewLinks().placementDialog(*view, dialog);
    env->beginModal();
    int result = -1;
    try {
        result = editViewLinks().placementDialog(*view, dialog);
    } catch (...) {
        env->closeModal();
        throw;
    }
    env->closeModal();
    return result;
}

TPoint3 TEditorView::getEditPlaneAxis(bool inGridSpace) const {
    const int plane = int(camera().editPlane());
    TPoint3 axis(plane == 0 ? 1 : 0, plane == 1 ? 1 : 0, plane == 0 || plane == 1 ? 0 : 1);
    if (!inGridSpace && session_)
        axis.rotateBy(session_->editFrame().orientation());
    return axis;
}

bool TEditorView::openContextMenu() { return owner_ && owner_->showContextMenu(canvasX_, canvasY_); }
