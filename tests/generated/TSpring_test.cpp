// The coil of a spring part: steps per section, the section lengths and their warnings, the
// ends, the drawing mesh against its sizing, and the place holder of an invalid spring.
#include <gtest/gtest.h>

#include <cmath>

#include "SpringFixture.h"
#include "ldraw/meta/TSpringMetas.h"
#include "render/TRenderMesh.h"
#include "support/LogCapture.h"

using pathtest::Fixture;
using springtest::generator;
using springtest::spring;

namespace {

// Builds one section line, ending in a newline so that calls can be joined into the tail of
// spring(). A proportion of 0 makes a tight section, whose length is its windings times the wire
// diameter; a positive one is its share of the remaining length.
std::string section(double windings, double proportion) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "0 !ZARVO SPRING_SECTION [windingCnt=%g] [proportion=%g]\n", windings, proportion);
    return buf;
}

// With 16 steps to a winding, 2.4 windings are 38.4 steps and get 38, and the 2.6 that follow end
// at 80 steps in all, so they get 42. A section of 0.02 windings is 0.32 of a step and gets none,
// yet it keeps its entry in the vector, so the entries still match the sections by index.
TEST(SpringGeometry, StepsContinueAcrossSections) {
    struct Case {
        double a, b;
        int64_t stepsA, stepsB;
    } cases[] = {{2.5, 2.5, 40, 40}, {2.4, 2.6, 38, 42}, {0.02, 3, 0, 48}};
    Fixture f;
    for (const Case& c : cases) {
        TLDSubFile* s = f.load(spring(100, "", section(c.a, 1) + section(c.b, 1)));
        TSpringGenerator* g = generator(s);
        ASSERT_TRUE(g->prepSpring(nullptr));
        std::vector<int64_t> steps;
        EXPECT_EQ(g->spring.distributeCoilSteps(16, steps), c.stepsA + c.stepsB);
        EXPECT_EQ(steps, (std::vector<int64_t>{c.stepsA, c.stepsB})) << c.a << " " << c.b;
        // A section of no steps still draws (its single ring at its start height).
        EXPECT_TRUE(Fixture::prep(s));
    }
}

TEST(SpringGeometry, SectionLengths) {
    Fixture f;
    // Proportional sections share what the tight ones leave.
    TLDSubFile* s = f.load(spring(100, "", section(5, 1) + section(5, 3) + section(4, 0)));
    TSpringGenerator* g = generator(s);
    ASSERT_TRUE(g->prepSpring(nullptr));
    ASSERT_TRUE(g->spring.valid);
    ASSERT_EQ(g->spring.sectionLengths.size(), 3u);
    EXPECT_DOUBLE_EQ(g->spring.sectionLengths[2], 8);
    EXPECT_DOUBLE_EQ(g->spring.sectionLengths[0], (98 - 8) / 4.0);
    EXPECT_DOUBLE_EQ(g->spring.sectionLengths[1], (98 - 8) * 3 / 4.0);
    EXPECT_DOUBLE_EQ(g->spring.length, 98);
    // Too little room: every section at its tight length.
    zarvo_test::LogCapture log;
    // Five windings of 2 LDU need 10, but points 10 LDU apart leave only 8. The coil keeps the 10
    // it needs and so reaches past the space between the points, with a warning.
    s = f.load(spring(10, "", section(5, 1)), "\\tmp\\short.ldr");
    g = generator(s);
    ASSERT_TRUE(g->prepSpring(defaultLog()));
    EXPECT_TRUE(log.contains("is below the minimal needed length"));
    EXPECT_DOUBLE_EQ(g->spring.length, 10);
}

// Without a proportional section nothing can stretch: 10 windings of 2 LDU make 20, although 48
// are available. The length is not forced to fit; the spring stays short and the misfit is
// reported.
TEST(SpringGeometry, TightOnlySpringKeepsItsLength) {
    Fixture f;
    zarvo_test::LogCapture log;
    TLDSubFile* s = f.load(spring(50, "", section(10, 0)));
    TSpringGenerator* g = generator(s);
    ASSERT_TRUE(g->prepSpring(defaultLog()));
    EXPECT_TRUE(log.hasWarning("Current spring length (48.000000) is above the maximum length (20.000000), the spring "
                               "will be drawn using the maximum length anyway."));
    EXPECT_DOUBLE_EQ(g->spring.length, 20);
    // The header counts one wire diameter on top of the spring's length, so 20 becomes 22 LDU, or
    // 8.80 mm at 0.4 mm to the LDU. The space it names is the full distance of 50 LDU between the
    // points.
    g->regenerate(nullptr);
    const std::vector<std::string> lines = zarvo_test::lineTexts(s);
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "0 // The spring is approx 8.80 mm (22.00), exists out of 1 section(s) and uses 10.00 windings."),
              lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "0 // warning: the spring does not fit in the available space of 20.00 mm (50.00) due to "
                        "configuration induced constrains."),
              lines.end());
}

// The generated header gives the spring as it is now: once its points (then its sections) are
// deleted, no figure of an earlier preparation stays; the fit warning stays for the invalid spring.
TEST(SpringGeometry, HeaderFiguresComeFromTheSpringAsItIsNow) {
    Fixture f;
    TLDSubFile* s = f.load(spring(130, "", section(5, 1) + section(3, 1)));
    TSpringGenerator* g = generator(s);
    const std::string warning = "0 // warning: the spring does not fit in the available space of ";
    // Regenerates the block, then picks the summary and the fit warning out of the part's lines.
    // The summary is returned; the warning goes into the argument, which is cleared first so that
    // a text from the previous call can not remain when no warning is written.
    auto header = [&](std::string& fit) {
        g->regenerate(nullptr);
        std::string summary;
        fit.clear();
        for (const std::string& line : zarvo_test::lineTexts(s)) {
            if (line.rfind("0 // The spring is approx ", 0) == 0)
                summary = line;
            if (line.rfind(warning, 0) == 0)
                fit = line;
        }
        return summary;
    };
    std::string fit;
    EXPECT_EQ(header(fit), "0 // The spring is approx 52.00 mm (130.00), exists out of 2 section(s) and uses 8.00 "
                           "windings.");
    EXPECT_EQ(fit, "");
    ASSERT_EQ(s->lineAt(4)->getMetaID(), metaSpringPoint);
    s->file()->removeLines(s, 4, 5);
    // With no points the length is 0 and only the wire diameter of 2 LDU is left in the figure.
    // The sections are still counted from their lines, hence 2 sections and 8 windings.
    EXPECT_EQ(header(fit), "0 // The spring is approx 0.80 mm (2.00), exists out of 2 section(s) and uses 8.00 "
                           "windings.");
    EXPECT_EQ(fit, warning + "0.00 mm (0.00) due to configuration induced constrains.");
    ASSERT_EQ(s->lineAt(4)->getMetaID(), metaSpringSection);
    s->file()->removeLines(s, 4, 5);
    EXPECT_EQ(header(fit), "0 // The spring is approx 0.80 mm (2.00), exists out of 0 section(s) and uses 0.00 "
                           "windings.");
    EXPECT_EQ(fit, warning + "0.00 mm (0.00) due to configuration induced constrains.");
}

TEST(SpringGeometry, InvalidSpringsDrawTheirPlaceHolder) {
    Fixture f;
    struct Case {
        std::string text, message;
    } cases[] = {
        {spring(1.5, "", section(5, 1)), "Zero length spring, will render fallback."},
        {spring(40, "", ""), "Spring has no section(s), will render fallback."},
    };
    for (const Case& c : cases) {
        zarvo_test::LogCapture log;
        TLDSubFile* s = f.load(c.text, "\\tmp\\bad.ldr");
        TSpringGenerator* g = generator(s);
        ASSERT_TRUE(g->prepSpring(defaultLog()));
        EXPECT_FALSE(g->spring.valid);
        EXPECT_TRUE(log.hasError(c.message)) << c.message;
        ASSERT_TRUE(Fixture::prep(s));
        // The place holder is a single line and no surface. The part with no points at all,
        // further down, does not get even that line, because there is nothing to draw it between.
        const TRenderMesh* mesh = renderMeshOf(s);
        EXPECT_EQ(mesh->lineCount(), 1);
        EXPECT_EQ(mesh->quadCount(), 0);
    }
    zarvo_test::LogCapture log;
    TLDSubFile* s = f.load("0 !ZARVO CONTENT [type=spring]\n0 !ZARVO SPRING_SECTION\n", "\\tmp\\none.ldr");
    EXPECT_FALSE(generator(s)->prepSpring(defaultLog()));
    EXPECT_TRUE(log.hasWarning("Can not generate spring, exactly two springPoint meta lines are needed."));
    ASSERT_TRUE(Fixture::prep(s));
    EXPECT_EQ(renderMeshOf(s)->lineCount(), 0);
}

// The group decides which end a point is, not the order of the lines. The coil's matrix therefore
// sits at the second line's point at -80, and its y axis points up towards the end point at 0.
TEST(SpringGeometry, EndsAndGroups) {
    Fixture f;
    // A first point of group "end" is the spring's end: the coil starts at the other one.
    TLDSubFile* s = f.load(
        "0 !ZARVO CONTENT [type=spring]\n"
        "0 !ZARVO SPRING_POINT [group=end] [posOri=0 0 0 1 0 0 0 1 0 0 0 1]\n"
        "0 !ZARVO SPRING_POINT [group=start] [posOri=0 -80 0 1 0 0 0 1 0 0 0 1]\n" +
        section(5, 1));
    TSpringGenerator* g = generator(s);
    ASSERT_TRUE(g->prepSpring(nullptr));
    EXPECT_NEAR(g->spring.matrix.pos().y, -80, 1e-9);
    EXPECT_NEAR(g->spring.matrix.row(1).y, 1, 1e-9);
    // Two start points: the second is corrected to "end".
    zarvo_test::LogCapture log;
    s = f.load(
        "0 !ZARVO CONTENT [type=spring]\n"
        "0 !ZARVO SPRING_POINT [group=start] [posOri=0 0 0 1 0 0 0 1 0 0 0 1]\n"
        "0 !ZARVO SPRING_POINT [group=start] [posOri=0 -80 0 1 0 0 0 1 0 0 0 1]\n"
        "0 !ZARVO SPRING_POINT [group=end] [posOri=0 -90 0 1 0 0 0 1 0 0 0 1]\n" +
            section(5, 1),
        "\\tmp\\twice.ldr");
    g = generator(s);
    // Both corrections are made while loading: the second "start" becomes "end", and the line that
    // really says "end" is then the third point and is dropped.
    EXPECT_TRUE(log.contains("Group \"start\" already used in preceding point, will correct this one to \"end\"."));
    EXPECT_TRUE(log.contains("Only 2 points are allowed, This line will be removed."));
    // The generator's point list has to be collected again before it is read.
    g->recollect();
    ASSERT_EQ(g->points.size(), 2u);
    EXPECT_EQ(g->points[1]->group, gegEnd);
}

// renderCounts works out the sizes without building the mesh, so it has to agree with
// buildRenderMesh whenever either changes. Faces and lines must match exactly; the vertex figures
// are upper limits. The sections mix fractional windings, a tight part and unequal shares, and 7
// by 5 covers odd resolutions.
TEST(SpringGeometry, CoilMeshMatchesItsSizing) {
    Fixture f;
    const int resolutions[][2] = {{16, 8}, {4, 4}, {32, 12}, {7, 5}};
    for (const auto& r : resolutions) {
        const std::string keys = " [cRes=" + std::to_string(r[0]) + "] [wRes=" + std::to_string(r[1]) + "]";
        TLDSubFile* s = f.load(spring(60, keys, section(2.3, 1) + section(1.1, 0) + section(3, 2)), "\\tmp\\m.ldr");
        TSpringGenerator* g = generator(s);
        ASSERT_TRUE(g->prepSpring(nullptr));
        const TCoilCounts want = g->spring.renderCounts();
        TRenderMesh mesh(s, true, true, TRenderMeshSettings());
        ASSERT_TRUE(g->spring.buildRenderMesh(mesh, nullptr));
        EXPECT_EQ(mesh.triangleCount(), want.triangles);
        EXPECT_EQ(mesh.quadCount(), want.quads);
        EXPECT_EQ(mesh.lineCount(), want.lines);
        EXPECT_EQ(mesh.conLineCount(), want.conLines);
        EXPECT_LE(mesh.vertexCount(), want.vertices);
        EXPECT_LE(mesh.lineVertexCount(), want.lineVertices);
        // The coil runs from one point to the other and keeps to its outer diameter.
        EXPECT_NEAR(mesh.bounds().max.y, 0, 0.3);
        EXPECT_NEAR(mesh.bounds().min.y, -60, 0.3);
        EXPECT_LE(mesh.bounds().max.x, g->spring.outerDiameter / 2 + g->spring.wireRadius + 1e-3);
    }
}

// Only the x and z of the first vertex are compared, as the coil runs along y. The distance from
// the axis must stay equal while the position moves, which tells a turn from a shift or a change
// of diameter.
TEST(SpringGeometry, RollTurnsTheCoilAboutItsAxis) {
    Fixture f;
    TLDSubFile* a = f.load(spring(40, "", section(3, 1)), "\\tmp\\a.ldr");
    TLDSubFile* b = f.load(spring(40, " [cRoll=90]", section(3, 1)), "\\tmp\\b.ldr");
    ASSERT_TRUE(generator(a)->prepSpring(nullptr));
    ASSERT_TRUE(generator(b)->prepSpring(nullptr));
    TRenderMesh ma(a, true, true, TRenderMeshSettings()), mb(b, true, true, TRenderMeshSettings());
    ASSERT_TRUE(generator(a)->spring.buildRenderMesh(ma, nullptr));
    ASSERT_TRUE(generator(b)->spring.buildRenderMesh(mb, nullptr));
    // The first ring's seam moves a quarter turn; both coils still run between the points.
    const std::vector<float>& pa = ma.positions();
    const std::vector<float>& pb = mb.positions();
    EXPECT_NEAR(std::hypot(pa[0], pa[2]), std::hypot(pb[0], pb[2]), 1e-4);
    EXPECT_GT(std::fabs(pa[0] - pb[0]) + std::fabs(pa[2] - pb[2]), 1);
    EXPECT_NEAR(mb.bounds().min.y, -40, 0.3);
}

}  // namespace

namespace {

// No preparation is asked for first; getInfoFacts is called straight after loading. The width is
// the inner 8 LDU plus the 2 LDU wire on both sides, so 12. Both caps use end.dat, which makes two
// caps but one cap part.
TEST(SpringGeometry, InfoFactsComeFromTheLinesAsTheyAre) {
    Fixture f;
    TLDSubFile* s = f.load(spring(250, "", section(3.5, 1) + section(4, 1) +
                                                "0 !ZARVO SPRING_CAP [group=start] [part=end.dat]\n"
                                                "0 !ZARVO SPRING_CAP [group=end] [part=end.dat]\n"));
    TGenInfoFacts facts;
    ASSERT_TRUE(generator(s)->getInfoFacts(facts));
    EXPECT_DOUBLE_EQ(facts.pointDistance, 250);
    EXPECT_DOUBLE_EQ(facts.usedLength, 250);
    EXPECT_DOUBLE_EQ(facts.windings, 7.5);
    EXPECT_DOUBLE_EQ(facts.width, 8 + 4 * 1);
    EXPECT_EQ(facts.sections, 2);
    EXPECT_EQ(facts.caps, 2);
    EXPECT_EQ(facts.capParts, 1);
    // Without a section the rows still come from what the preparation left.
    s = f.load(spring(40, "", ""), "\\tmp\\empty.ldr");
    // The same facts object is passed again, so the figures of the first spring must be
    // overwritten, with zeros where there is no section.
    ASSERT_TRUE(generator(s)->getInfoFacts(facts));
    EXPECT_EQ(facts.sections, 0);
    EXPECT_EQ(facts.windings, 0);
    EXPECT_DOUBLE_EQ(facts.pointDistance, 40);
}

}  // namespace

namespace {

TEST(SpringGeometry, EndGroupsHoldAnchorCapsAndPoint) {
    Fixture f;
    TLDSubFile* s = f.load(spring(40, "",
                                  "0 !ZARVO SPRING_SECTION\n"
                                  "0 !ZARVO SPRING_CAP [group=end] [part=end.dat]\n"
                                  "0 !ZARVO SPRING_ANCHOR [group=end]\n"
                                  "0 !ZARVO SPRING_CAP [group=start] [part=end.dat]\n"));
    int kinds[2];
    std::vector<TLDLineBase*> lines[2];
    ASSERT_TRUE(generator(s)->collectEndGroupLines(kinds, lines));
    EXPECT_EQ(kinds[0], gakSpringStart);
    EXPECT_EQ(kinds[1], gakSpringEnd);
    EXPECT_EQ(lines[0], (std::vector<TLDLineBase*>{s->lineAt(9), s->lineAt(4)}));
    EXPECT_EQ(lines[1], (std::vector<TLDLineBase*>{s->lineAt(8), s->lineAt(7), s->lineAt(5)}));
}

}  // namespace

namespace {

// One budget over the whole coil: windings times coil steps times wire steps. A spring of many
// windings at fine resolutions is drawn and written with both resolutions lowered (said in the
// log), the mesh and the generated lines within their budgets.
TEST(SpringGeometry, HugeSpringsStayWithinTheMeshAndContentBudgets) {
    // Every case asks for far more quads than usual: 1000 windings at 256 by 256 are 65,536,000,
    // 10000 at the default 16 by 8 are 1,280,000, and 200 at 16 by 256 are 819,200.
    struct Case {
        const char* keys;
        double windings;
        bool contentFits;  // some coil is written (else it is refused at once)
    } cases[] = {
        {" [cRes=256] [wRes=256] [cResLD=256] [wResLD=256]", 1000, true},
        {"", 10000, false},
        {" [wRes=256] [wResLD=256]", 200, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keys) + " " + std::to_string(c.windings));
        Fixture f;
        zarvo_test::LogCapture log;
        TLDSubFile* s = f.load(spring(200, c.keys, section(c.windings, 1)));
        TSpringGenerator* g = generator(s);
        ASSERT_TRUE(g->prepSpring(defaultLog()));
        const TCoilCounts counts = g->spring.renderCounts();
        EXPECT_GT(counts.quads, 0);
        EXPECT_LE(counts.quads, TSpring::kMaxDrawQuads);
        EXPECT_TRUE(Fixture::prep(s));
        EXPECT_TRUE(log.contains("its coil resolution is lowered to")) << log.dump();
        // Cleared so that the fallback check below sees only what regenerate reports, not the
        // messages of the drawing side.
        log.clear();
        g->regenerate(defaultLog());
        // The limit allows three lines for each quad, plus 100 for the lines that are not part of
        // the coil.
        EXPECT_LE(int64_t(s->lineCount()), 3 * TSpring::kMaxContentQuads + 100);
        if (c.contentFits) {
            EXPECT_GT(int64_t(s->lineCount()), 1000);
        }
        // The fallback message must appear exactly when the coil is refused, so a spring that is
        // merely lowered may not report it.
        EXPECT_EQ(log.contains("will render fallback"), !c.contentFits) << log.dump();
    }
    // Within the budget nothing is lowered.
    Fixture f;
    // Ten windings at 16 by 8 are 1280 quads, so the resolutions asked for come back unchanged.
    TLDSubFile* s = f.load(spring(200, "", section(10, 1)));
    ASSERT_TRUE(generator(s)->prepSpring(nullptr));
    const TCoilResolution r = generator(s)->spring.meshResolution(16, 8, TSpring::kMaxDrawQuads, nullptr);
    EXPECT_EQ(r.coil, 16);
    EXPECT_EQ(r.wire, 8);
}

}  // namespace
