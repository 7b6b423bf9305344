#include "dialogs/meta/TMetaDialogStartup.h"

#include <string>
#include <utility>
#include <vector>

#include "app/TAppLifecycle.h"
#include "app/TEnvQuestionAdapters.h"
#include "dialogs/meta/TSnapPropsDlg.h"
#include "ldraw/model/TLDServices.h"

namespace {

using TMetaRunner = bool (*)(wxWindow*, TLDLineBase*, TEditManagerSession*);

const std::vector<std::pair<const char*, TMetaRunner>>& metaRunners() {
    static const std::vector<std::pair<const char*, TMetaRunner>> runners = {
        {"runClipSnapPropsDlg", runClipSnapPropsDlg}, {"runClearSnapPropsDlg", runClearSnapPropsDlg},
        {"runCylSnapPropsDlg", runCylSnapPropsDlg},   {"runFgrSnapPropsDlg", runFgrSnapPropsDlg},
        {"runGenSnapPropsDlg", runGenSnapPropsDlg},   {"runInclSnapPropsDlg", runInclSnapPropsDlg},
    };
    return runners;
}

}  // namespace

void installMetaDialogs(TAppLifecycle& life, std::function<wxWindow*()> mainWindow) {
    life.addInitStep([mainWindow] {
        auto* docUi = dynamic_cast<TEnvDocUi*>(ldservices::ui());
        if (!docUi)
            return;
        for (const auto& [name, runner] : metaRunners())
            docUi->setLineDialog(name, [mainWindow, runner = runner](TLDLineBase* line, TEditManagerSession* session,
                                                                       const TString&) {
                return line && session && runner(mainWindow(), line, session);
            });
    });
}
