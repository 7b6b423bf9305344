/*
 * Sends an array of seed records through seedsIO into an ini file on disk and back, then reads a
 * file that holds one group with one key. The first argument of seedsIO gives the direction: false
 * fills the ini file from the records, true fills the records from it.
 */
#include "foundation/TSeedUpdateOptions.h"

#include <gtest/gtest.h>

#include "foundation/TIniFile.h"
#include "support/TestSupport.h"

TEST(TSeedUpdateOptions, SeedsFileRoundTripsAndAbsentKeysKeepValues) {
    TSeedUpdateOptions records[kSeedCount];
    records[1].alwaysCheckAll = true;
    records[3].ignoreExcludes = true;
    records[8].lastFullUpdate = 1700000000;
    zarvo_test::TempDir dir;
    const TString path(dir.file("seeds.cfg"), true);
    {
        TIniFile file;
        seedsIO(false, file, records);
        ASSERT_EQ(file.groupCount(), kSeedCount);
        EXPECT_EQ(file.groupAt(0)->name, TString("GUI"));
        // Record 8 has a group with an empty name, and its timestamp must survive the round trip
        // too.
        EXPECT_EQ(file.groupAt(8)->name, TString());
        ASSERT_TRUE(file.saveToFile(path));
    }
    TIniFile file;
    ASSERT_TRUE(file.loadFromFile(path));
    TSeedUpdateOptions back[kSeedCount];
    seedsIO(true, file, back);
    for (int i = 0; i < kSeedCount; ++i) {
        EXPECT_EQ(back[i].alwaysCheckAll, records[i].alwaysCheckAll) << i;
        EXPECT_EQ(back[i].ignoreExcludes, records[i].ignoreExcludes) << i;
        EXPECT_EQ(back[i].lastFullUpdate, records[i].lastFullUpdate) << i;
    }
    // a group without "lastFullUpdate" leaves the value as it was
    TIniFile partial;
    // "partBin" is the group of record 2; records whose group is absent keep their values as well.
    partial.getKeyGroup(TString("partBin"))->store.setValue(TString("alwaysCheckAll"), TString("true"));
    TSeedUpdateOptions seeded[kSeedCount];
    seeded[2].lastFullUpdate = 42;
    seedsIO(true, partial, seeded);
    EXPECT_TRUE(seeded[2].alwaysCheckAll);
    EXPECT_EQ(seeded[2].lastFullUpdate, 42);
    EXPECT_EQ(seeded[0].lastFullUpdate, 0);
}
