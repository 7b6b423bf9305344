// The metas of a spring part: groups, counts, the settings keys and their corrections, the
// mesh keys of the sections.
#include <gtest/gtest.h>

#include "SpringFixture.h"
#include "ldraw/meta/TSpringMetas.h"
#include "support/LogCapture.h"

using pathtest::Fixture;
using springtest::generator;
using springtest::spring;

namespace {

template <class T>
T* lineOf(TLDSubFile* s, int index) {
    return dynamic_cast<T*>(s->lineAt(index));
}

// Converts the text a line writes to a file into UTF-8, so that it can be compared with plain
// string literals.
std::string fileText(const TLDLineBase* line) {
    TString t;
    line->getFileText(t);
    return t.toUtf8();
}

// The group has to match exactly: "END" in capitals is ignored just like "middle" or a group that
// is absent. The ignored line stays in the subfile as unsupported and gives back its text
// unchanged, so saving the part does not lose it.
TEST(SpringMetas, UnknownOrMissingGroupsAreIgnored) {
    Fixture f;
    const char* lines[] = {
        "0 !ZARVO SPRING_POINT [group=END] [posOri=0 0 0 1 0 0 0 1 0 0 0 1]",
        "0 !ZARVO SPRING_ANCHOR [posOri=0 0 0 1 0 0 0 1 0 0 0 1]",
        "0 !ZARVO SPRING_CAP [group=middle] [part=end.dat]",
    };
    for (const char* line : lines) {
        // The warning comes while the text is loaded, so the capture has to exist before the load.
        // A new one per line keeps an earlier line's warning from passing the check.
        zarvo_test::LogCapture log;
        TLDSubFile* s = f.load(std::string("0 !ZARVO CONTENT [type=spring]\n") + line + "\n", "\\tmp\\g.ldr");
        EXPECT_EQ(s->lineAt(1)->getTextState(), tsUnsupported) << line;
        EXPECT_EQ(fileText(s->lineAt(1)), line);
        EXPECT_TRUE(log.hasWarning("Group unknown or not supported, meta will be ignored.")) << line;
    }
}

TEST(SpringMetas, AThirdPointOrAnchorIsRefusedCapsAreNot) {
    Fixture f;
    TLDSubFile* s = f.load(spring(50, "",
                                  "0 !ZARVO SPRING_ANCHOR [group=start]\n0 !ZARVO SPRING_ANCHOR [group=end]\n"
                                  "0 !ZARVO SPRING_CAP [group=start] [part=end.dat]\n"));
    TString why;
    const auto point = lineOf<TSpringPointMetaLine>(s, 4)->newDefault(false, s->file(), s);
    EXPECT_FALSE(point->isAllowedInSubFile(s, &why));
    EXPECT_EQ(why.toUtf8(), "Maximum number of spring points present.");
    const auto anchor = lineOf<TSpringAnchorMetaLine>(s, 6)->newDefault(false, s->file(), s);
    EXPECT_FALSE(anchor->isAllowedInSubFile(s, &why));
    EXPECT_EQ(why.toUtf8(), "Maximum number of spring anchors present.");
    const auto cap = lineOf<TSpringCapMetaLine>(s, 8)->newDefault(false, s->file(), s);
    EXPECT_TRUE(cap->isAllowedInSubFile(s, &why));
    // Outside a spring part none is allowed.
    TLDSubFile* model = f.load("0 Model\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 end.dat\n", "\\tmp\\model.ldr");
    // This is the same cap the spring part accepted just above, so the answer depends on the
    // subfile that is asked about and not on the line alone.
    EXPECT_FALSE(cap->isAllowedInSubFile(model, &why));
    EXPECT_EQ(why.toUtf8(), "Part usage not allowed in this kind of subfile.");
    // The crosses: 10 LDU half-arms for points, 5 for anchors.
    EXPECT_EQ(lineOf<TSpringPointMetaLine>(s, 4)->crossHalfX(), 10);
    EXPECT_EQ(lineOf<TSpringAnchorMetaLine>(s, 6)->crossHalfY(), 5);
}

// Too small a value is replaced, a usable one is kept: cRes 3 becomes 4 while wRes 5 stays. The
// wire of 0.2 mm is 0.5 LDU, so it is raised to 1 LDU, which is 0.4 mm. For a section, a winding
// count of 0 or -2 becomes 5; a proportion of 0 is legal and stays, while -1 becomes 1.
TEST(SpringMetas, SettingsAreWrittenInTheirOrderAndCorrected) {
    Fixture f;
    TLDSubFile* s = f.load(spring(50, " [cRes=3] [wRes=5] [wDia=0.2mm] [cDia=20]",
                                  "0 !ZARVO SPRING_SECTION [windingCnt=0] [proportion=0]\n"
                                  "0 !ZARVO SPRING_SECTION [windingCnt=-2] [proportion=-1]\n"));
    auto* settings = lineOf<TSpringGenMetaLine>(s, 3);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->settings.cRes, 4);
    EXPECT_EQ(settings->settings.wRes, 5);
    // A diameter below 1 LDU is raised in its own unit.
    EXPECT_EQ(settings->settings.wDia.unit, unitMm);
    EXPECT_DOUBLE_EQ(settings->settings.wDia.value, 0.4);
    EXPECT_DOUBLE_EQ(settings->settings.cDia.toLdu(TUnitValue()), 20);
    auto* a = lineOf<TSpringSectionMetaLine>(s, 6);
    auto* b = lineOf<TSpringSectionMetaLine>(s, 7);
    EXPECT_EQ(a->windingCnt, 5);
    EXPECT_EQ(a->proportion, 0);
    EXPECT_EQ(b->windingCnt, 5);
    EXPECT_EQ(b->proportion, 1);
    // The expected text follows a fixed key order and not that of the input, where cDia came last.
    // Keys the input left out, such as cResLD and cRoll, are written with their defaults.
    settings->markChanged();
    EXPECT_EQ(fileText(settings),
              "0 !ZARVO CONTENT [type=spring] [addFallBack=always] [cRes=4] [cResLD=16] [cDia=20] [cRoll=0] "
              "[wRes=5] [wResLD=8] [wDia=0.4mm] [wCol=16] [sepMesh=false]");
}

TEST(SpringMetas, HandWrittenLimits) {
    Fixture f;
    zarvo_test::LogCapture log;
    // The limits are applied and logged during the load: 100000 and 999 both end at the maximum
    // resolution of 256, and 20000 windings end at 10000.
    TLDSubFile* s = f.load(spring(50, " [cRes=100000] [wResLD=999]", "0 !ZARVO SPRING_SECTION [windingCnt=20000]\n"));
    auto* settings = lineOf<TSpringGenMetaLine>(s, 3);
    EXPECT_EQ(settings->settings.cRes, kSpringMaxResolution);
    EXPECT_EQ(settings->settings.wResLD, kSpringMaxResolution);
    EXPECT_EQ(lineOf<TSpringSectionMetaLine>(s, 6)->windingCnt, kSpringMaxWindings);
    EXPECT_TRUE(log.contains("is wound with 10000"));
    EXPECT_TRUE(log.contains("is drawn and written with 256"));
}

// Sections 6 and 7 have equal values but lie at different heights along the coil, and still get
// the same key. Section 8 differs only in its winding count, and that is enough for another key.
TEST(SpringMetas, MeshKeysFollowTheSectionAndThePoints) {
    Fixture f;
    TLDSubFile* s = f.load(spring(50, "",
                                  "0 !ZARVO SPRING_SECTION [windingCnt=3] [proportion=1]\n"
                                  "0 !ZARVO SPRING_SECTION [windingCnt=3] [proportion=1]\n"
                                  "0 !ZARVO SPRING_SECTION [windingCnt=4] [proportion=1]\n"));
    TString k1, k2, k3, moved;
    lineOf<TSpringSectionMetaLine>(s, 6)->buildMeshKey(k1);
    lineOf<TSpringSectionMetaLine>(s, 7)->buildMeshKey(k2);
    lineOf<TSpringSectionMetaLine>(s, 8)->buildMeshKey(k3);
    EXPECT_EQ(k1.toUtf8(), k2.toUtf8());
    EXPECT_NE(k1.toUtf8(), k3.toUtf8());
    // rfind with position 0 tests for a prefix, so the remainder of the key is left open here.
    EXPECT_EQ(k1.toUtf8().rfind("16 8 2.00 16 8.00 0.00 1.00 3.00 ", 0), 0u) << k1.toUtf8();
    TMatrix m = *lineOf<TSpringPointMetaLine>(s, 5)->getMatrix();
    m.setPos(TPoint3(0, -60, 0));
    lineOf<TSpringPointMetaLine>(s, 5)->setMatrix(m);
    // The section line itself was not touched. Moving the end point from 50 to 60 LDU away has to
    // change its key all the same, or a mesh kept under the old key would have the wrong length.
    lineOf<TSpringSectionMetaLine>(s, 6)->buildMeshKey(moved);
    EXPECT_NE(moved.toUtf8(), k1.toUtf8());
}

TEST(SpringMetas, SectionsAnswerWithTheWireColour) {
    Fixture f;
    TLDSubFile* s = f.load(spring(50, " [wCol=4]", "0 !ZARVO SPRING_SECTION\n"));
    auto* section = lineOf<TSpringSectionMetaLine>(s, 6);
    ASSERT_NE(section->getColor(), nullptr);
    EXPECT_EQ(f.docs.colorCode(section->getColor()), 4);
    // A section holds no colour of its own in the file: setting one on it changes wCol on the
    // settings line, which the other sections of the spring share.
    section->setColor(f.docs.getColor(2), false);
    EXPECT_EQ(lineOf<TSpringGenMetaLine>(s, 3)->settings.wCol, 2);
    TString info;
    section->addInfoTexts(info);
    EXPECT_EQ(info.toUtf8(), "  NR=1PROP=1 WND=5");
}

}  // namespace
