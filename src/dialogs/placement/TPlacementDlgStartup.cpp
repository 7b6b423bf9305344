/*
 * Connects the placement dialogs to the code that opens them, through one init step and one
 * release step of the application's life cycle. The view's link runs a dialog directly, while a
 * session's request goes to its active view first and reaches the dialog from there. The line
 * dialog chooses between the main selection item and a temporary item before it runs.
 */
#include "dialogs/placement/TPlacementDlgStartup.h"

#include "app/TAppLifecycle.h"
#include "app/TEnvQuestionAdapters.h"
#include "dialogs/placement/TPlacementDlgRunners.h"
#include "dialogs/placement/TPlacementPanel.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "ldraw/model/TLDServices.h"
#include "view/TEditWindow.h"
#include "view/TEditorView.h"

namespace {

// Kind 0 rotation, 1 movement, 2 selection centre.
bool runPlacementKind(wxWindow* parent, TEditorView& view, TPlacementDlgKind kind) {
    switch (kind) {
        case pdRotate: return runRotateDlg(parent, &view);
        case pdManualMove: return runManualMoveDlg(parent, &view);
        case pdSelectionCentre: return runSelCenterDlg(parent, &view);
        default: return false;
    }
}

}  // namespace

void installPlacementDialogs(TAppLifecycle& life, const TDialogLinks& links) {
    std::function<wxWindow*()> mainWindow = links.mainWindow;
    // The main window is captured as a function and asked for when a dialog opens, so it need not
    // exist when this step is registered.
    life.addInitStep([mainWindow] {
        setPlacementPanelFactory([](wxWindow* parent, wxWindowID id) -> TPlacementPanelBase* {
            return new TPlacementPanel(parent, id);
        });
        // The editing view's handles and keys; the view checks the session and brackets the run.
        TEditViewLinks links = editViewLinks();
        // Only this entry is replaced in the links read above, so the others are written back as
        // they were.
        links.placementDialog = [mainWindow](TEditorView& view, TPlacementDlgKind kind) {
            return runPlacementKind(mainWindow(), view, kind) ? 1 : 0;
        };
        setEditViewLinks(links);
        if (TEditManager* manager = editManager()) {
            TEditManager::TDialogRunners runners;
            // The session's commands go through its view in the current editing window.
            runners.placement = [](TEditManagerSession& session, int kind) {
                // A session without an active view has nothing to run the dialog on, which counts
                // as not accepted.
                TEditorView* view = session.getActiveView();
                if (!view)
                    return false;
                return TEditorView::runKbEditDialog(view, kind) == 1;
            };
            runners.gridStepping = [mainWindow](TGridStepping& moves, TRotationStepping& rotations) {
                return runGridSteppingDlg(mainWindow(), moves, rotations);
            };
            manager->setDialogRunners(std::move(runners));
        }
        if (auto* docUi = dynamic_cast<TEnvDocUi*>(ldservices::ui()))
            docUi->setLineDialog("runRefPropsDlg", selItemLineDialog(mainWindow, runRefPropsDlg));
    });
    // Removes the factory at release, so it can build no further panels.
    life.addReleaseStep([] { setPlacementPanelFactory(nullptr); });
}

TLineDialogRunner selItemLineDialog(std::function<wxWindow*()> mainWindow, TSelItemDlgRunner run) {
    return [mainWindow, run](TLDLineBase* line, TEditManagerSession* session, const TString&) {
        if (!line || !session)
            return false;
        TEditSelection* selection = session->selection();
        TSelItem* main = selection ? selection->mainItem() : nullptr;
        // Only the last line of the item's chain is compared: a selected item that leads elsewhere
        // must not stand in for the requested line.
        if (main && main->last() == line)
            return run(mainWindow(), *main, session);
        // This item lives on the stack, which suffices because the runner is modal and returns
        // before it goes.
        const TSelItem own(line);
        return run(mainWindow(), own, session);
    };
}
