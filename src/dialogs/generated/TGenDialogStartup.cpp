/*
 * Connects the path and spring dialogs to the code that opens them. The init step sets the two
 * page makers and then registers five runners by name with the document's user interface; the
 * release step takes back the page makers. A registered runner checks its line and session when
 * called and answers false without opening a dialog if they do not fit. The main window is also
 * asked for only then, so it need not exist at registration.
 */
#include "dialogs/generated/TGenDialogStartup.h"

#include <memory>

#include "app/TAppLifecycle.h"
#include "app/TEnvQuestionAdapters.h"
#include "dialogs/generated/TGenAnchorPropsDlg.h"
#include "dialogs/generated/TPathCapPropsDlg.h"
#include "dialogs/generated/TPathLenConstrPanel.h"
#include "dialogs/generated/TPathPointPropsDlg.h"
#include "dialogs/generated/TPathSkinPropsDlg.h"
#include "dialogs/generated/TSpringPropsPanel.h"
#include "dialogs/generated/TSpringSectionDlg.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "ldraw/meta/TSpringMetas.h"
#include "ldraw/model/TLDServices.h"

namespace {

using TItemRunner = bool (*)(wxWindow*, const TSelItem&, TEditManagerSession*);

// The dialogs that place the selection edit the line of its main item.
bool runForMainItem(TItemRunner runner, wxWindow* parent, TLDLineBase* line, TEditManagerSession* session) {
    if (!line || !session)
        return false;
    TEditSelection* selection = session->selection();
    TSelItem* main = selection ? selection->mainItem() : nullptr;
    // The main item is passed on only if its last line is the one asked for; otherwise the dialog
    // would place a different line from the one it edits.
    if (main && main->last() == line)
        return runner(parent, *main, session);
    // The cap dialog keeps a pointer to its item, so this local has to live until the runner
    // returns.
    const TSelItem own(line);
    return runner(parent, own, session);
}

}  // namespace

void installGeneratorPages() {
    setGenPropsPageMaker(1, [](TGeneratorBase* g) { return std::make_unique<TPathPropsPage>(g); });
    setGenPropsPageMaker(2, [](TGeneratorBase* g) { return std::make_unique<TSpringPropsPanelFactory>(g); });
}

// The numbers have to stay those used in installGeneratorPages, or a maker would be left behind.
void removeGeneratorPages() {
    setGenPropsPageMaker(1, nullptr);
    setGenPropsPageMaker(2, nullptr);
}

void registerGeneratedDialogs(TEnvDocUi& docUi, std::function<wxWindow*()> mainWindow) {
    const std::pair<const char*, TItemRunner> placed[] = {
        {"runPathPointPropsDlg", runPathPointPropsDlg},
        {"runAnchorPropsDlg", runAnchorPropsDlg},
        {"runPathCapPropsDlg", runPathCapPropsDlg},
    };
    // The closures outlive this function, so they copy mainWindow and the runner. The runner is
    // captured with an initializer because C++17 does not let a lambda capture a structured
    // binding by name.
    for (const auto& [name, runner] : placed)
        docUi.setLineDialog(name, [mainWindow, runner = runner](TLDLineBase* line, TEditManagerSession* session,
                                                                 const TString&) {
            return runForMainItem(runner, mainWindow(), line, session);
        });
    docUi.setLineDialog("runPathSkinPropsDlg", [mainWindow](TLDLineBase* line, TEditManagerSession* session,
                                                            const TString&) {
        // The cast gives null for a null line as well as for another kind, so one test covers
        // both.
        auto* skin = dynamic_cast<TZRVPathSkinMetaLine*>(line);
        return skin && session && runPathSkinPropsDlg(mainWindow(), skin, session);
    });
    docUi.setLineDialog("runSpringSectionDlg", [mainWindow](TLDLineBase* line, TEditManagerSession* session,
                                                            const TString&) {
        auto* section = dynamic_cast<TSpringSectionMetaLine*>(line);
        return section && session && runSpringSectionDlg(mainWindow(), section, session);
    });
}

void installGeneratedDialogs(TAppLifecycle& life, const TDialogLinks& links) {
    // Copied out of links because the init step runs later, when the caller's links may be gone.
    std::function<wxWindow*()> mainWindow = links.mainWindow;
    life.addInitStep([mainWindow] {
        installGeneratorPages();
        // With no user interface, or one of another type, the pages are still installed and only
        // the named runners are left out.
        if (auto* docUi = dynamic_cast<TEnvDocUi*>(ldservices::ui()))
            registerGeneratedDialogs(*docUi, mainWindow);
    });
    life.addReleaseStep([] { removeGeneratorPages(); });
}
