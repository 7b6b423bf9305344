/*
 * Connects the structure dialogs to the interfaces through which the rest of the program asks for
 * them. installStructureDialogs registers an init step that publishes the runner and the group
 * properties dialog, and a release step that withdraws the runner. The other two functions supply
 * the paste options dialog, one as part of the common dialogs and one as the library's defaults
 * command. The main window and the library manager are passed as functions and asked for at the
 * time of use, so they need not exist during setup.
 */
#include "dialogs/structure/TStructureDlgStartup.h"

#include "app/TAppLifecycle.h"
#include "app/TEnvQuestionAdapters.h"
#include "app/TEnvironmentManager.h"
#include "dialogs/common/TCommonDialogRunner.h"
#include "dialogs/structure/TDetachSubfilesDlg.h"
#include "dialogs/structure/TFileCleanupDlg.h"
#include "dialogs/structure/TGroupPropsDlg.h"
#include "dialogs/structure/TMirrorOptionsDlg.h"
#include "dialogs/structure/TMoveToSubModelDlg.h"
#include "dialogs/structure/TPasteOptionsDlg.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "edit/TEditSubmodels.h"
#include "edit/TGroupLayers.h"
#include "edit/TSelGroupSet.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/model/TLDServices.h"

namespace {

// Every dialog runs inside the environment manager's modal bracket.
template <class Fn> bool modal(Fn&& run) {
    // Without an environment manager the dialog runs directly, with no bracket around it.
    TEnvironmentManager* env = environmentManager();
    return env ? env->runModal(run) : run();
}

// Implements the dialog interface by forwarding to the free functions. The leading :: is needed
// because each method has the same name as the function it calls and would otherwise hide it.
class TStructureDialogRunner : public TStructureDialogs {
public:
    explicit TStructureDialogRunner(std::function<wxWindow*()> parent) : parent_(std::move(parent)) {}

    bool runMirrorOptionsDlg(TMirrorOptions& options) override {
        return modal([&] { return ::runMirrorOptionsDlg(parent_(), options); });
    }
    bool runMoveToSubModelDlg(TMoveSel2NewSfOptions& options) override {
        return modal([&] { return ::runMoveToSubModelDlg(parent_(), options); });
    }
    bool runDetachSubfilesDlg(TDetachOptions& options) override {
        return modal([&] {
            return ::runDetachSubfilesDlg(parent_(), options.folder, options.prefix, options.removeFromMPD);
        });
    }
    bool runFileCleanupDlg(TEmbedOptions& options, TLDFile* file) override {
        return modal([&] { return ::runFileCleanupDlg(parent_(), options, file); });
    }

private:
    std::function<wxWindow*()> parent_;
};

class TStructureCommonDialogs : public TCommonDialogRunner {
public:
    using TCommonDialogRunner::TCommonDialogRunner;
    bool runPasteOptionsDlg(TClipboardOptions& options, int mode) override {
        return ::runPasteOptionsDlg(parent(), options, mode);
    }
};

// The group item of the session's selection whose group's main line is the line.
const TSelItem* groupItemOf(TEditManagerSession& session, TLDLineBase* line) {
    // The main item is tried first, then the others in selection order. An item counts only when
    // nested is set, since a plain item may sit on the same line without standing for the group.
    // Null means that the group itself is not selected.
    TEditSelection* selection = session.selection();
    if (!selection)
        return nullptr;
    TSelItem* main = selection->mainItem();
    if (main && main->nested && main->line() == line)
        return main;
    for (int i = 0; i < selection->count(); ++i) {
        const TSelItem* item = selection->itemAt(i);
        if (item->nested && item->line() == line)
            return item;
    }
    return nullptr;
}

}  // namespace

void installStructureDialogs(TAppLifecycle& life, const TDialogLinks& links) {
    std::function<wxWindow*()> mainWindow = links.mainWindow;
    // Both steps capture the shared pointer, which keeps the runner alive while
    // setStructureDialogs holds just a raw pointer to it.
    auto runner = std::make_shared<TStructureDialogRunner>(mainWindow);
    life.addInitStep([runner, mainWindow] {
        setStructureDialogs(runner.get());
        // The group dialog is registered only if the installed UI service is a TEnvDocUi;
        // otherwise this part is passed over.
        if (auto* docUi = dynamic_cast<TEnvDocUi*>(ldservices::ui()))
            docUi->setLineDialog("runGroupPropsDlg", [mainWindow](TLDLineBase* line, TEditManagerSession* session,
                                                                  const TString&) {
                if (!session)
                    return false;
                if (const TSelItem* item = groupItemOf(*session, line))
                    return runGroupPropsDlg(mainWindow(), *item, session);
                // The selection holds the group's lines, not the group: an item of its own.
                TGroupManager* groups = groupManager();
                // This item lives on the stack, which is enough because the dialog is modal and
                // has ended before the handler returns. If no group is found for the line, nested
                // stays null and the result is false without a dialog.
                TSelItem own;
                own.nested = groups ? groups->groupOf(session, line) : nullptr;
                return own.nested && runGroupPropsDlg(mainWindow(), own, session);
            });
    });
    life.addReleaseStep([runner] {
        // Clears the pointer only while it still refers to this runner, so one installed later by
        // other code is left in place.
        if (structureDialogs() == runner.get())
            setStructureDialogs(nullptr);
    });
}

std::unique_ptr<TCommonDialogs> makeStructureCommonDialogs(std::function<wxWindow*()> mainWindow) {
    return std::make_unique<TStructureCommonDialogs>(std::move(mainWindow));
}

void addCopyPasteDefaultsRunner(TLibraryDialogRunners& runners, std::function<wxWindow*()> mainWindow,
                                std::function<TLDrawManager*()> library) {
    runners.copyPasteDefaults = [mainWindow, library] {
        // Looked up on each call; with no library manager the command reports false and opens
        // nothing.
        TLDrawManager* manager = library ? library() : nullptr;
        if (!manager)
            return false;
        TClipboardOptions& options = manager->clipboardOptions();
        // transferQuestion hides the rows whose applies is false. The defaults are edited without
        // any lines at hand, so each question is marked as applying and every row is shown.
        for (TClipboardQuestion& entry : options.entries)
            entry.applies = true;
        return runPasteOptionsDlg(mainWindow(), options, pomDefaults);
    };
}
