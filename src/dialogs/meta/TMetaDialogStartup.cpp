/*
 * Connects the meta line dialogs to the application by queueing init steps and release steps on
 * the life cycle object. The first init step sets the category and step view sources, the header
 * dialog runner and, if the document services offer a TEnvDocUi, the named line dialogs; the
 * second sets the header dialog's tag source. The callbacks look up the main window, inventories
 * and active view when they are called, so they follow later changes. The release steps reset the
 * header runner and the sources to null.
 */
#include "dialogs/meta/TMetaDialogStartup.h"

#include <string>
#include <utility>
#include <vector>

#include "app/TAppLifecycle.h"
#include "app/TEnvQuestionAdapters.h"
#include "dialogs/meta/TEditHeaderDlg.h"
#include "dialogs/meta/TGeomLinePropsDlg.h"
#include "dialogs/meta/THintsMetaDlg.h"
#include "dialogs/meta/TMarkerPropsDlg.h"
#include "dialogs/meta/TMetaLineDlgs.h"
#include "dialogs/meta/TSnapPropsDlg.h"
#include "dialogs/meta/TStepMetaDlg.h"
#include "dialogs/placement/TPlacementDlgStartup.h"
#include "view/TEditWindow.h"
#include "view/TEditorView.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "edit/THeaderTags.h"
#include "ldraw/library/TLDInventories.h"
#include "ldraw/model/TLDServices.h"

namespace {

using TMetaRunner = bool (*)(wxWindow*, TLDLineBase*, TEditManagerSession*);

// The runners by the names the lines ask for.
const std::vector<std::pair<const char*, TMetaRunner>>& metaRunners() {
    // A line finds its dialog by this text, so a key must match the name the line asks for
    // exactly; runLineColorDlg leads to the geometry dialog despite its different name. The main
    // line and marker dialogs are absent because their runners have another signature.
    static const std::vector<std::pair<const char*, TMetaRunner>> runners = {
        {"runAuthorMetaDlg", runAuthorMetaDlg},
        {"runCommentMetaDlg", runCommentMetaDlg},
        {"runLicenseMetaDlg", runLicenseMetaDlg},
        {"runCategoryMetaDlg", runCategoryMetaDlg},
        {"runKeywordsMetaDlg", runKeywordsMetaDlg},
        {"runBufExchgMetaDlg", runBufExchgMetaDlg},
        {"runHistoryMetaDlg", runHistoryMetaDlg},
        {"runStepMetaDlg", runStepMetaDlg},
        {"runLineColorDlg", runGeomLinePropsDlg},
        {"runHintsMetaDlg", runHintsMetaDlg},
        {"runMirrorInfoMetaDlg", runMirrorInfoMetaDlg},
        {"runClipSnapPropsDlg", runClipSnapPropsDlg},
        {"runClearSnapPropsDlg", runClearSnapPropsDlg},
        {"runCylSnapPropsDlg", runCylSnapPropsDlg},
        {"runFgrSnapPropsDlg", runFgrSnapPropsDlg},
        {"runGenSnapPropsDlg", runGenSnapPropsDlg},
        {"runInclSnapPropsDlg", runInclSnapPropsDlg},
    };
    return runners;
}

// The current view of the active editing window: the view the user worked in last.
class TActiveViewLink : public TStepViewLink {
public:
    TEditorView* view() const {
        TEditWindow* window = TEditWindow::active();
        return window ? window->currentView() : nullptr;
    }
    // Without a view this answers false, and orientation() below gives a default matrix, so a link
    // whose window closed meanwhile can still be called.
    bool is2D() const override { return view() && !view()->camera().perspective(); }
    TMatrix orientation() override { return view() ? view()->camera().viewOrientation() : TMatrix(); }
    void applyOrientation(const TMatrix& matrix) override {
        if (TEditorView* v = view())
            v->camera().applyOrientationPerspective(matrix, true);
    }
};

// The link holds no view itself, so one static object can be handed out repeatedly; null tells the
// caller that there is no view at this moment.
TStepViewLink* activeViewLink() {
    static TActiveViewLink link;
    return link.view() ? &link : nullptr;
}

}  // namespace

void installMetaDialogs(TAppLifecycle& life, const TMetaDialogLinks& links) {
    // The callables are copied because the steps run after this call, when the caller's links may
    // be gone.
    std::function<wxWindow*()> mainWindow = links.mainWindow;
    std::function<TLDInventories*()> inventories = links.inventories;
    auto categories = [inventories](TStringList& out) {
        // An empty inventories function or a null result leaves the list as it was; mainWindow has
        // no such check and must be callable.
        if (TLDInventories* found = inventories ? inventories() : nullptr)
            found->collectCategories(out);
    };
    life.addInitStep([mainWindow, categories] {
        setMetaCategorySource(categories);
        setStepViewSource(activeViewLink);
        // The file header: no line, the session's subfile.
        if (TEnvironmentManager* env = environmentManager())
            env->setHeaderDialogRunner([mainWindow](TEditManagerSession* session) {
                return runEditHeaderDlg(mainWindow(), session);
            });
        // With another or no service object the step ends here: the sources are set, the line
        // dialogs are not.
        auto* docUi = dynamic_cast<TEnvDocUi*>(ldservices::ui());
        if (!docUi)
            return;
        // The init capture copies the runner into an ordinary variable of the lambda, independent
        // of the loop's binding.
        for (const auto& [name, runner] : metaRunners())
            docUi->setLineDialog(name, [mainWindow, runner = runner](TLDLineBase* line, TEditManagerSession* session,
                                                                       const TString&) {
                return line && session && runner(mainWindow(), line, session);
            });
        // Registered by itself because its runner takes the requested title, which the loop's
        // lambda drops.
        docUi->setLineDialog("runMainLineMetaDlg", [mainWindow](TLDLineBase* line, TEditManagerSession* session,
                                                                const TString& title) {
            return line && session && runMainLineMetaDlg(mainWindow(), line, session, title);
        });
        // The marker shows the placement of the selection item that leads to it.
        docUi->setLineDialog("runMarkerPropsDlg", selItemLineDialog(mainWindow, runMarkerPropsDlg));
    });
    life.addReleaseStep([] {
        if (TEnvironmentManager* env = environmentManager())
            env->setHeaderDialogRunner(nullptr);
        setMetaCategorySource(nullptr);
        setStepViewSource(nullptr);
    });
    // The header dialog's suggestions: the categories and keywords of both inventories.
    life.addInitStep([inventories] {
        TEditHeaderDlg::setTagSource([inventories](TStringList& categories, TStringList& keywords) {
            if (TLDInventories* found = inventories ? inventories() : nullptr)
                collectHeaderTags(*found, categories, keywords);
        });
    });
    life.addReleaseStep([] { TEditHeaderDlg::setTagSource(nullptr); });
}
