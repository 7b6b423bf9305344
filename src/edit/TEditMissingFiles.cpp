// The missing files overview of an editing session.
#include "app/TEnvironmentManager.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "foundation/TLogManager.h"
#include "ldraw/library/TMissingDependencyList.h"
#include "ldraw/model/TLDSubFile.h"

// Collects the missing dependencies of the session's subfile, lets the installed runner present
// them, and on a choice makes the session of the referencing subfile current and selects the
// missing one there. The result is true once that session is current, even when it has no
// selection to mark.
bool TEditManager::showMissingFiles(TEditManagerSession* session) {
    if (!session || !session->subFile())
        return false;
    if (!missingFilesRunner_) {
        logMessage(defaultLog(), logLevelWarning, "The missing files overview can not be shown yet.");
        return false;
    }
    TMissingDependencyList list;
    list.collectFrom(session->subFile(), true);
    TLDSubFile* referencing = nullptr;
    TLDSubFile* missing = nullptr;
    // The runner returns its choice through referencing and missing, captured by reference.
    auto run = [&] { return missingFilesRunner_(list, referencing, missing); };
    TEnvironmentManager* env = environmentManager();
    const bool chosen = env ? env->runModal(run) : run();
    TEditManagerSession* target = chosen && referencing ? sessionOf(referencing) : nullptr;
    if (!target)
        return false;
    setCurrentSession(target, false);
    if (TEditSelection* selection = target->selection())
        selection->selectMissing(missing);
    return true;
}
