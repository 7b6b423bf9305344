/*
 * Decides from file times and folder state whether a seed needs a full update, a check or nothing.
 */
#include "app/TSeedSyncState.h"

void TSeedSyncState::checkNeeded(const TString& seedPath, const TString& folder) {
    seedTime_ = seedPath.isEmpty() ? 0 : static_cast<int32_t>(seedPath.fileTime());
    if (lastFullUpdate == 0) {
        fullUpdate_ = true;
        syncNeeded_ = true;
        return;
    }
    // A seed time of 200 against a last update of 100 asks for a full update; 0 does not.
    fullUpdate_ = seedTime_ != 0 && lastFullUpdate < seedTime_;
    syncNeeded_ = fullUpdate_ || alwaysCheckAll || !folderExists(folder) || folder.isEmptyFolder();
}
