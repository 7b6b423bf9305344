#include "app/TSeedSyncState.h"

void TLibCheckOptions::optionsIO(bool load, TIniValueIO& group) {
    group.ioBool(load, TString("alwaysCheckAll"), alwaysCheckAll, false);
    group.ioBool(load, TString("ignoreExcludes"), ignoreExcludes, false);
}

void TSeedSyncState::stateIO(bool load, TIniValueIO& group) {
    TLibCheckOptions::optionsIO(load, group);
    int last = lastFullUpdate;
    group.ioInt(load, TString("lastFullUpdate"), last, last);
    lastFullUpdate = last;
}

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
