// The file clean-up command.
#include <algorithm>
#include <vector>

#include "app/TEnvironmentManager.h"
#include "edit/TEditFileCommands.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSettings.h"
#include "edit/TEditSubmodels.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/model/TEmbedOptions.h"
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDSubFile.h"

// Cleans up the file of the current session, for which there is no undo. Control passes a row of
// gates, a ready file, no busy command, consent where the file has changes and an accepted options
// dialog, and a refusal at one of them returns false before the file is touched. After the last
// gate the sessions forget the file's subfiles, the file cleans itself up, and subfiles that are
// new afterwards are handed to addSessionsOf.
bool TEditManager::cleanUpCurrentFile() {
    TEditManagerSession* session = currentSession();
    TLDSubFile* subFile = session ? session->subFile() : nullptr;
    TLDFile* file = subFile ? subFile->file() : nullptr;
    if (!file || !file->ready() || !fileCommands().checkNotBusy(false))
        return false;
    TEnvironmentManager* env = environmentManager();
    // Without an environment manager nobody can be asked, so a file with changes is then refused.
    if (TEditFileCommands::hasChanges(file) &&
        (!env || env->confirm(TString("Confirm"),
                              TString("Warning: The current file has changes and there is no undo for this "
                                      "operation, continue?"),
                              0) != qaYes))
        return false;
    TEmbedOptions options;
    options.clear();
    if (templateLibrary_ && templateLibrary_->defCleanupTemplate() >= 0)
        TCleanUpTemplates::copyOptions(options,
                                       templateLibrary_->cleanupTemplates().optionsAt(templateLibrary_->defCleanupTemplate()));
    TStructureDialogs* dialogs = structureDialogs();
    if (!dialogs || !dialogs->runFileCleanupDlg(options, file))
        return false;
    // No undo: nothing recorded or selected may keep pointing at the file's lines.
    std::vector<TLDSubFile*> subFiles;
    file->getSubFiles(subFiles);
    // Each session is told, not just the current one, as another may hold the same subfiles.
    for (int i = 0; i < sessionCount(); ++i)
        for (TLDSubFile* s : subFiles)
            sessionAt(i)->forgetSubFile(s);
    TLDChangeGroupScope expected(*file);
    if (!file->cleanUp(options))
        return false;
    // The parts it embedded are subfiles of the file now.
    std::vector<TLDSubFile*> after;
    file->getSubFiles(after);
    // Compared by pointer: with A and B before and A, B and C after, only C remains.
    after.erase(std::remove_if(after.begin(), after.end(),
                               [&](TLDSubFile* s) {
                                   return std::find(subFiles.begin(), subFiles.end(), s) != subFiles.end();
                               }),
                after.end());
    addSessionsOf(after);
    return true;
}
