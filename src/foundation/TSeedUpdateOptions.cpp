/*
 * Moves the update options between their records and key groups, in the direction given by load;
 * seedsIO pairs each record with the group named at the same index.
 */
#include "foundation/TSeedUpdateOptions.h"

#include "foundation/TIniFile.h"
#include "foundation/TIniValueIO.h"

void TLibCheckOptions::optionsIO(bool load, TIniValueIO& group) {
    group.ioBool(load, TString("alwaysCheckAll"), alwaysCheckAll, alwaysCheckAll);
    group.ioBool(load, TString("ignoreExcludes"), ignoreExcludes, ignoreExcludes);
}

void TSeedUpdateOptions::optionsIO(bool load, TIniValueIO& group) {
    TLibCheckOptions::optionsIO(load, group);
    // The value goes through a local int, which serves as target and fallback alike.
    int value = lastFullUpdate;
    group.ioInt(load, TString("lastFullUpdate"), value, value);
    lastFullUpdate = value;
}

void seedsIO(bool load, TIniFile& file, TSeedUpdateOptions (&records)[kSeedCount]) {
    for (int i = 0; i < kSeedCount; ++i)
        records[i].optionsIO(load, file.getKeyGroup(TString(seedNames[i]))->store);
}
