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

    int32_t seedTime = 0;        // seed time found at this start; 0: no seed
    bool fullUpdate = false;
    bool dirty = false;          // lastFullUpdate changed: "seeds.cfg" is saved
    bool syncNeeded = false;
};
