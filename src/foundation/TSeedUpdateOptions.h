// How the default content copied from the installation ("seeds") into the user's folders is
// refreshed: the two check options, and per seed the time of its last full update. The
// environment keeps one record per seed in "seeds.cfg", one key group per seed name.
#pragma once

#include <cstdint>

class TIniFile;
class TIniValueIO;

class TLibCheckOptions {
public:
    virtual ~TLibCheckOptions() = default;
    // Reads (load) or writes the keys "alwaysCheckAll" and "ignoreExcludes".
    virtual void optionsIO(bool load, TIniValueIO& group);

    bool alwaysCheckAll = false;
    bool ignoreExcludes = false;
};

class TSeedUpdateOptions : public TLibCheckOptions {
public:
    // The base keys, then "lastFullUpdate"; an absent key keeps the current value.
    void optionsIO(bool load, TIniValueIO& group) override;

    int32_t lastFullUpdate = 0;  // seconds since 1970
};

// The seeds in the order of their records and of the groups of "seeds.cfg"; the last one has
// an empty name.
inline constexpr int kSeedCount = 9;
inline constexpr const char* seedNames[kSeedCount] = {"GUI",   "colorBin", "partBin", "examples", "templates",
                                                      "donors", "shadow",  "scripts", ""};

// Exchanges every record with its group of the seeds file.
void seedsIO(bool load, TIniFile& file, TSeedUpdateOptions (&records)[kSeedCount]);
