// Seed synchronisation options and the per-folder state remembered in "seeds.cfg".
#pragma once

#include <cstdint>

#include "foundation/TIniValueIO.h"
#include "foundation/TSeedUpdateOptions.h"
#include "foundation/TString.h"

// A seed's record with what this start found out about it.
class TSeedSyncState : public TSeedUpdateOptions {
public:
    // The options, then "lastFullUpdate" (missing: the current value).
    void stateIO(bool load, TIniValueIO& group) { optionsIO(load, group); }

    // Sets seedTime, fullUpdate and syncNeeded for this start.
    void checkNeeded(const TString& seedPath, const TString& folder);

    // Takes the seed time as the last full update (after a full update).
    void markFullUpdateDone() {
        lastFullUpdate = seedTime_;
        dirty_ = true;
    }
    // Forgets what was found (before "seeds.cfg" is read).
    void clearFound() {
        seedTime_ = 0;
        fullUpdate_ = dirty_ = syncNeeded_ = false;
    }

    int32_t seedTime() const { return seedTime_; }  // seed time found at this start; 0: no seed
    bool fullUpdate() const { return fullUpdate_; }
    bool syncNeeded() const { return syncNeeded_; }
    // lastFullUpdate changed: "seeds.cfg" is saved.
    bool dirty() const { return dirty_; }
    void setDirty(bool dirty) { dirty_ = dirty; }

private:
    int32_t seedTime_ = 0;
    bool fullUpdate_ = false;
    bool dirty_ = false;
    bool syncNeeded_ = false;
};
