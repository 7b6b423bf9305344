// Seed synchronisation options and the per-folder state remembered in "seeds.cfg".
#pragma once

#include <cstdint>

#include "foundation/TIniValueIO.h"
#include "foundation/TString.h"

class TLibCheckOptions {
public:
    virtual ~TLibCheckOptions() = default;
    // "alwaysCheckAll" and "ignoreExcludes", each false when missing.
    virtual void optionsIO(bool load, TIniValueIO& group);

    bool alwaysCheckAll = false;  // check the folder at every start
    bool ignoreExcludes = false;  // a full update overwrites excluded files too
};

class TSeedSyncState : public TLibCheckOptions {
public:
    // The options, then "lastFullUpdate" (missing: the current value).
    virtual void stateIO(bool load, TIniValueIO& group);
    void optionsIO(bool load, TIniValueIO& group) override { stateIO(load, group); }

    // Sets seedTime, fullUpdate and syncNeeded for this start.
    void checkNeeded(const TString& seedPath, const TString& folder);

    int32_t lastFullUpdate = 0;  // seed time at the last full update; 0: never
    int32_t seedTime = 0;        // seed time found at this start; 0: no seed
    bool fullUpdate = false;
    bool dirty = false;          // lastFullUpdate changed: "seeds.cfg" is saved
    bool syncNeeded = false;
};
