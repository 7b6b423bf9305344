#include "app/TSeedSyncState.h"

void TSeedSyncState::checkNeeded(const TString& seedPath, const TString& folder) {
    seedTime = seedPath.isEmpty() ? 0 : static_cast<int32_t>(seedPath.fileTime());
    if (lastFullUpdate == 0) {
        fullUpdate = true;
        syncNeeded = true;
        return;
    }
    fullUpdate = seedTime != 0 && lastFullUpdate < seedTime;
    syncNeeded = fullUpdate || alwaysCheckAll || !folderExists(folder) || folder.isEmptyFolder();
}
