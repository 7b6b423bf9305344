// Statistics of a real model loaded with all its parts from library.zip through the library
// manager. Skipped when the data is absent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "LibraryFixture.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"
#include "ldraw/model/TSubFileStats.h"

namespace {

// How often each subfile is used from top, counted through every subfile walkWithin admits
// (each use of such a subfile multiplies the uses below it).
template <class Within>
void countUses(const TLDSubFile* top, int64_t times, Within walkWithin, std::map<const TLDSubFile*, int64_t>& uses) {
    for (int i = 0; i < top->getEditableCount(); ++i) {
        const TLDLineBase* line = top->lineAt(i);
        if (line->getTextState() != tsParsed || line->getCategory() != lcRef || !line->getRefSubFile())
            continue;
        const TLDSubFile* r = line->getRefSubFile();
        uses[r] += times;
        if (walkWithin(r))
            countUses(r, times, walkWithin, uses);
    }
}

}  // namespace

// MANIFEST.md counts 5,247 "part references, counting submodels" for the Falcon: by name, every
// use of a library file or of an embedded ".dat" subfile is a part and every other embedded
// subfile a submodel. The analysis classifies by content instead, and four embedded subfiles
// come out the other way: "10179 - 47996_bended.dat" has no file type line and only references,
// so it is model content whose 14 subpart uses count in its place; the three
// "technicflexSysHose" subfiles hold only geometry without a file type line, so their 6 uses
// count as parts. 5,247 - 1 + 14 + 6 = 5,266.
TEST(RealModelStats, FalconPartCountsFollowTheContentNotTheNames) {
    ZARVO_REQUIRE_LDRAW_DATA();
    const std::string model = zarvo_test::ldrawDataDir() + "/models/10179-1 - Millennium Falcon - UCS.mpd";
    TLDrawManager manager;
    TLibraryInstall managerInstalled{manager};
    manager.configuredLocations().add(TLDSearchPathEntry(
        TLDSearchPathEntry::sptOfficial, libtest::internal(zarvo_test::ldrawDataDir() + "/library.zip"), TString()));
    manager.init();
    TLDSubFile* top = manager.loadFileByPath(libtest::internal(model), true, nullptr);
    ASSERT_TRUE(top);
    manager.waitLoadsIdle();
    ASSERT_TRUE(top->checkCircularRefs());
    const TLDFile* doc = top->file();
    auto embedded = [doc](const TLDSubFile* s) { return s->file() == doc; };
    auto namedPart = [](const TLDSubFile* s) {
        TString name = s->subFileName();
        name.setCase(-1);
        return name.endsWith(TString(".dat"));
    };

    // The manifest's rule, counted from the document.
    std::map<const TLDSubFile*, int64_t> byName;
    countUses(top, 1, [&](const TLDSubFile* s) { return embedded(s) && !namedPart(s); }, byName);
    int64_t manifestCount = 0, libraryUses = 0;
    for (const auto& [s, n] : byName) {
        if (!embedded(s) || namedPart(s))
            manifestCount += n;
        if (!embedded(s))
            libraryUses += n;
    }
    EXPECT_EQ(manifestCount, 5247);
    EXPECT_EQ(libraryUses, 5226);  // the rest are the 21 uses of embedded ".dat" subfiles

    // Type 1 lines the document's own subfiles hold, each counted once.
    int refLines = 0;
    for (const TLDSubFile* s : doc->subFiles())
        for (int i = 0; i < s->getEditableCount(); ++i)
            if (s->lineAt(i)->getTextState() == tsParsed && s->lineAt(i)->getCategory() == lcRef)
                ++refLines;
    EXPECT_EQ(refLines, 4545);

    // Where the two rules part: embedded ".dat" subfiles that are model content, and embedded
    // part content under another name.
    std::map<const TLDSubFile*, int64_t> byContent;
    countUses(top, 1, [](const TLDSubFile* s) { return !s->isPart() && !s->isMeshLevel(); }, byContent);
    int64_t modelsNamedAsParts = 0, partUsesInside = 0, partsNamedAsModels = 0;
    std::vector<std::string> differing;
    for (const auto& [s, n] : byContent) {
        if (!embedded(s) || namedPart(s) == s->isPart())
            continue;
        differing.push_back(s->subFileName().toUtf8());
        if (s->isPart()) {
            partsNamedAsModels += n;
        } else {
            modelsNamedAsParts += n;
            std::map<const TLDSubFile*, int64_t> inside;
            countUses(s, n, [](const TLDSubFile* t) { return !t->isPart() && !t->isMeshLevel(); }, inside);
            for (const auto& [t, m] : inside)
                if (t->isPart())
                    partUsesInside += m;
        }
    }
    std::sort(differing.begin(), differing.end());
    EXPECT_EQ(differing, (std::vector<std::string>{"10179 - 47996_bended.dat", "10179 - technicflexSysHose-1.ldr",
                                                  "10179 - technicflexSysHose-2.ldr",
                                                  "10179 - technicflexSysHose-3.ldr"}));
    EXPECT_EQ(modelsNamedAsParts, 1);
    EXPECT_EQ(partUsesInside, 14);
    EXPECT_EQ(partsNamedAsModels, 6);

    TSubFileStats stats;
    top->getModelStats(stats, true, -1, 0);
    EXPECT_EQ(stats.visiblePartRefs, manifestCount - modelsNamedAsParts + partUsesInside + partsNamedAsModels);
    EXPECT_EQ(stats.visiblePartRefs, 5266);
    EXPECT_EQ(stats.stepPartRefs, stats.visiblePartRefs);

    // The usage count per part and colour is a second walk over the same tree and agrees.
    std::vector<TLDPartUsage> usage;
    top->visitLinesEx(usage, nullptr, true, 0, false, true);
    int64_t partUses = 0;
    for (const TLDPartUsage& u : usage)
        if (u.subFile->isPart())
            partUses += u.count;
    EXPECT_EQ(partUses, stats.visiblePartRefs);
    EXPECT_GT(stats.sizeMmX, 0);
}
