// What path and spring parts bring to the statistics of a model that uses them: the colours of
// their caps, skins and wire, and the box of their generated shape.
#include <gtest/gtest.h>

#include <string>

#include "SpringFixture.h"
#include "ldraw/model/TLDPartMeasure.h"
#include "ldraw/model/TSubFileStats.h"
#include "render/TSubFileMeasure.h"

using pathtest::Fixture;

namespace {

// A hose 100 LDU long: a skin in colour 4, a start cap in 1 and an end cap in 16.
const std::string kHose = pathtest::straightHose(
    100, "0 !ZARVO PATH_SKIN [donCol=4] [donPart=seg.dat]\n",
    "0 !ZARVO PATH_CAP [group=start] [color=1] [part=end.dat]\n"
    "0 !ZARVO PATH_CAP [group=end] [color=16] [posOri=0 -100 0 1 0 0 0 1 0 0 0 1] [part=end.dat]\n");

std::string springText(int wireColour) {
    return springtest::spring(40, " [wCol=" + std::to_string(wireColour) + "]",
                              "0 !ZARVO SPRING_SECTION\n"
                              "0 !ZARVO SPRING_CAP [group=start] [color=5] [part=end.dat]\n");
}

// As the library's result processing does.
void prep(TLDSubFile* s) {
    s->startPrep();
    s->setPrepResult(prepSubFileData(s, TRenderMeshSettings()));
    s->markBoundsStale();
}

class GeneratedStats : public ::testing::Test {
protected:
    void SetUp() override {
        ldservices::setPartMeasure(&measure);
        for (auto& file : f.docs.files)
            prep(file->mainSubFile());  // the donor and the cap
    }
    void TearDown() override { ldservices::setPartMeasure(nullptr); }

    TLDSubFile* loadPrepared(const std::string& path, const std::string& text) {
        TLDSubFile* s = f.load(text, path);
        prep(s);
        return s;
    }
    int codeOf(const TLDrawColor* c) { return f.docs.colorCode(c); }

    TSubFileMeasure measure;
    Fixture f;
};

}  // namespace

TEST_F(GeneratedStats, ModelCountsTheColoursAndSizeOfPathAndSpringParts) {
    loadPrepared("\\m\\hose.ldr", kHose);
    loadPrepared("\\m\\spring.ldr", springText(14));
    // The hose in the inherited colour (none at the top), the spring in step 2 in colour 2,
    // hanging 90 LDU down so that its coil reaches below the hose's end.
    TLDSubFile* model = f.load("1 16 0 0 0 1 0 0 0 1 0 0 0 1 hose.ldr\n"
                               "0 STEP\n"
                               "1 2 100 -90 0 1 0 0 0 1 0 0 0 1 spring.ldr\n",
                               "\\m\\m.ldr");
    TSubFileStats stats;
    model->getModelStats(stats, true, 2, 0);
    EXPECT_EQ(stats.visibleParts, 2);  // the cap parts are not counted as parts
    EXPECT_EQ(stats.stepParts, 1);
    // 2 (the spring's reference), 4 (skin), 1 (start cap), 14 (wire); the 16 cap has no colour
    // to stand for, the spring's cap colour is not its own.
    EXPECT_EQ(stats.visibleColours, 4);
    EXPECT_EQ(stats.stepColours, 2);  // 2 and the wire's 14

    // Y: the skins span 0 to -100; the spring's box (coil and point crosses) reaches below -130.
    TBoundBox springBox;
    ASSERT_TRUE(model->lineAt(2)->getRefSubFile()->addPlacedBounds(springBox, TMatrix()));
    const double bottom = springBox.extMin().y - 90;
    EXPECT_LE(bottom, -130);
    TSubFileStats sized;
    sized.setSizes(1, -bottom, 1);
    EXPECT_EQ(stats.sizeMmY, sized.sizeMmY);
    EXPECT_EQ(stats.sizeBricksY, sized.sizeBricksY);
}

TEST_F(GeneratedStats, PathAloneMeasuresItsSkinsNotItsDonorAtTheOrigin) {
    loadPrepared("\\m\\hose.ldr", kHose);
    TLDSubFile* model = f.load("1 16 0 0 0 1 0 0 0 1 0 0 0 1 hose.ldr\n", "\\m\\m.ldr");
    TSubFileStats stats;
    model->getModelStats(stats, true, -1, 0);
    EXPECT_EQ(stats.sizeMmY, 40);
    EXPECT_EQ(stats.sizeBricksY, 4);
    EXPECT_EQ(stats.sizeMmX, 4);  // the caps, 10 LDU across
}

TEST_F(GeneratedStats, InheritedCodesStandForTheGivenColourOrAreSkipped) {
    TLDSubFile* hose = loadPrepared("\\m\\hose.ldr", kHose);
    TLDSubFile* spring16 = loadPrepared("\\m\\spring16.ldr", springText(16));
    TLDSubFile* spring24 = loadPrepared("\\m\\spring24.ldr", springText(24));
    TLDrawColor* seven = f.docs.getColor(7);
    const struct {
        const char* name;
        TLDSubFile* part;
        TLDrawColor* given;
        bool bothLists;
        std::vector<int> colours;
        int stepColours;
    } cases[] = {
        {"hose in 7", hose, seven, true, {4, 1, 7}, 3},
        {"hose, no colour", hose, nullptr, false, {4, 1}, 0},
        {"wire 16 in 7", spring16, seven, true, {7}, 1},
        {"wire 24 in 7", spring24, seven, false, {7}, 0},
        {"wire 16, no colour", spring16, nullptr, true, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TSubFileStats counters;
        TSubFileStatsWalk walk;
        c.part->generator()->collectExportDeps(counters, walk, c.bothLists, TMatrix(), c.given);
        std::vector<int> codes;
        for (const TLDrawColor* colour : walk.visibleColours)
            codes.push_back(codeOf(colour));
        EXPECT_EQ(codes, c.colours);
        EXPECT_EQ(counters.visibleColours, int(c.colours.size()));
        EXPECT_EQ(counters.stepColours, c.stepColours);
        EXPECT_TRUE(walk.box.valid);
    }
}
