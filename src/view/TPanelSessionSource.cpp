#include "view/TPanelSessionSource.h"

#include "app/TEnvironmentManager.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

class EditManagerSource : public TPanelSessionSource {
public:
    TPanelSessionInfo currentSession() override {
        TPanelSessionInfo info;
        TEditManager* manager = editManager();
        TEditManagerSession* session = manager ? manager->currentSession() : nullptr;
        if (!session)
            return info;
        info.current = true;
        info.toolHint = session->modeHint();
        TLDSubFile* subFile = session->subFile();
        info.hasSubFile = subFile != nullptr;
        if (!subFile)
            return info;
        const TLDLoadState state = subFile->loadState();
        info.contentLoading = !subFile->file() || !subFile->file()->ready() || state == lsLoading || state == lsInPrep;
        info.partLevel = subFile->isPartLevel();
        if (!info.contentLoading) {
            info.stepCount = session->getStepCount();
            info.curStep = session->getCurStep();
        }
        return info;
    }
    TString envHint() const override {
        const TEnvironmentManager* env = environmentManager();
        return env ? env->busyText() : TString();
    }
};

}  // namespace

TPanelSessionSource& editManagerPanelSource() {
    static EditManagerSource source;
    return source;
}
