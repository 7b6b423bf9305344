// Statistics of a real model loaded with all its parts from library.zip through the library
// manager. Skipped when the data is absent.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "LibraryFixture.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"
#include "ldraw/model/TSubFileStats.h"

TEST(RealModelStats, PartCountsOfTheFalconMatchItsReferences) {
    ZARVO_REQUIRE_LDRAW_DATA();
    const std::string model = zarvo_test::ldrawDataDir() + "/models/10179-1 - Millennium Falcon - UCS.mpd";
    TLDrawManager manager;
    manager.configuredLocations().add(TLDSearchPathEntry(
        TLDSearchPathEntry::sptOfficial, libtest::internal(zarvo_test::ldrawDataDir() + "/library.zip"), TString()));
    manager.init();
    TLDSubFile* top = manager.loadFileByPath(libtest::internal(model), true, nullptr);
    ASSERT_TRUE(top);
    manager.waitLoadsIdle();
    ASSERT_TRUE(top->checkCircularRefs());

    // Type 1 lines held by the model's own subfiles (each counted once, however often its
    // subfile is used), and how many of them name parts.
    int refLines = 0;
    int partLines = 0;
    for (const TLDSubFile* s : top->file()->subFiles())
        for (int i = 0; i < s->getEditableCount(); ++i) {
            TLDLineBase* line = s->lineAt(i);
            if (line->getTextState() != tsParsed || line->getCategory() != lcRef)
                continue;
            ++refLines;
            if (line->getRefSubFile() && line->getRefSubFile()->isPart())
                ++partLines;
        }
    EXPECT_EQ(refLines, 4545);

    TSubFileStats stats;
    top->getModelStats(stats, true, -1, 0);
    // Per part and colour: every use of every part subfile counted through the submodels.
    std::vector<TLDPartUsage> usage;
    top->visitLinesEx(usage, nullptr, true, 0, false, true);
    int64_t partUses = 0;
    int64_t libraryUses = 0;
    for (const TLDPartUsage& u : usage) {
        if (u.subFile->isPart())
            partUses += u.count;
        if (u.subFile->file() != top->file())
            libraryUses += u.count;
    }
    EXPECT_EQ(libraryUses, 5226);  // the rest are uses of the parts the model embeds
    std::printf("type 1 lines %d (to parts %d), visible part refs %d, parts %d, colours %d, models %d/%d, "
                "part uses %lld, size %d x %d x %d studs/bricks, %d x %d x %d mm\n",
                refLines, partLines, stats.visiblePartRefs, stats.visibleParts, stats.visibleColours,
                stats.visibleModelRefs, stats.visibleModels, static_cast<long long>(partUses), stats.sizeStudsX,
                stats.sizeBricksY, stats.sizeStudsZ, stats.sizeMmX, stats.sizeMmY, stats.sizeMmZ);
    // Two walks agree: the statistics and the usage count per part and colour.
    EXPECT_EQ(stats.visiblePartRefs, partUses);
    EXPECT_EQ(partUses, 5266);
    EXPECT_EQ(stats.stepPartRefs, stats.visiblePartRefs);
    EXPECT_GT(stats.sizeMmX, 0);
}
