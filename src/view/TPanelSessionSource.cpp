/*
 * Reads the global edit session and environment manager into plain values, so that panels need not
 * touch either. Each call looks the session up again and keeps nothing between calls, and a
 * missing session or subfile returns early with the remaining defaults in place.
 */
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
        TEditManagerSession* session = currentEditSession();
        if (!session)
            return info;
        info.current = true;
        info.toolHint = session->modeHint();
        TLDSubFile* subFile = session->subFile();
        info.hasSubFile = subFile != nullptr;
        if (!subFile)
            return info;
        info.contentLoading = subFileContentLoading(*subFile);
        info.partLevel = subFile->isPartLevel();
        // Steps are read only once the content is loaded; until then both numbers stay at 1.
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

bool subFileContentLoading(const TLDSubFile& subFile) {
    const TLDLoadState state = subFile.loadState();
    // A subfile without a file counts as loading, and this test also guards the ready() call after
    // it.
    return !subFile.file() || !subFile.file()->ready() || state == lsLoading || state == lsInPrep;
}

TPanelSessionSource& editManagerPanelSource() {
    static EditManagerSource source;
    return source;
}
