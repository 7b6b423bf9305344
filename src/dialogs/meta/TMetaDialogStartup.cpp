#include "dialogs/meta/TMetaDialogStartup.h"

#include <string>
#include <utility>
#include <vector>

#include "app/TAppLifecycle.h"
#include "app/TEnvQuestionAdapters.h"
#include "dialogs/meta/TMetaLineDlgs.h"
#include "dialogs/meta/TSnapPropsDlg.h"
#include "ldraw/model/TLDServices.h"

namespace {

using TMetaRunner = bool (*)(wxWindow*, TLDLineBase*, TEditManagerSession*);

// The runners by the names the lines ask for.
const std::vector<std::pair<const char*, TMetaRunner>>& metaRunners() {
    static const std::vector<std::pair<const char*, TMetaRunner>> runners = {
        {"runAuthorMetaDlg", runAuthorMetaDlg},
        {"runCommentMetaDlg", runCommentMetaDlg},
        {"runLicenseMetaDlg", runLicenseMetaDlg},
        {"runCategoryMetaDlg", runCategoryMetaDlg},
        {"runKeywordsMetaDlg", runKeywordsMetaDlg},
        {"runBufExchgMetaDlg", runBufExchgMetaDlg},
        {"runHistoryMetaDlg", runHistoryMetaDlg},
        {"runClipSnapPropsDlg", runClipSnapPropsDlg},
        {"runClearSnapPropsDlg", runClearSnapPropsDlg},
        {"runCylSnapPropsDlg", runCylSnapPropsDlg},
        {"runFgrSnapPropsDlg", runFgrSnapPropsDlg},
        {"runGenSnapPropsDlg", runGenSnapPropsDlg},
        {"runInclSnapPropsDlg", runInclSnapPropsDlg},
    };
    return runners;
}

}  // namespace

void installMetaDialogs(TAppLifecycle& life, std::function<wxWindow*()> mainWindow,
                        std::function<void(TStringList&)> categories) {
    life.addInitStep([mainWindow, categories] {
        setMetaCategorySource(categories);
        auto* docUi = dynamic_cast<TEnvDocUi*>(ldservices::ui());
        if (!docUi)
            return;
        for (const auto& [name, runner] : metaRunners())
            docUi->setLineDialog(name, [mainWindow, runner = runner](TLDLineBase* line, TEditManagerSession* session,
                                                                       const TString&) {
                return line && session && runner(mainWindow(), line, session);
            });
        docUi->setLineDialog("runMainLineMetaDlg", [mainWindow](TLDLineBase* line, TEditManagerSession* session,
                                                                const TString& title) {
            return line && session && runMainLineMetaDlg(mainWindow(), line, session, title);
        });
    });
    life.addReleaseStep([] { setMetaCategorySource(nullptr); });
}
