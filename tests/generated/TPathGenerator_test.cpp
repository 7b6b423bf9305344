// The path generator: the curve built from the points, the segments laid by the skins, the
// length choice, the prepared mesh and the length texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "PathFixture.h"
#include "foundation/TStopRequest.h"
#include "generated/TGenPolySet.h"
#include "ldraw/meta/TPathMetas.h"
#include "render/TRenderGroupKind.h"
#include "render/TRenderMesh.h"
#include "support/LogCapture.h"

using pathtest::Fixture;
using pathtest::straightHose;

namespace {

const std::string kPathGeneratorSkin = "0 !ZARVO PATH_SKIN [donPart=seg.dat]\n";

TEST(PathGenerator, PathPartsGetTheirGenerator) {
    Fixture f;
    TLDSubFile* s = f.load(straightHose(100, kPathGeneratorSkin));
    TPathGenerator* g = Fixture::generator(s);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(s->getEditableCount(), s->lineCount());
    EXPECT_TRUE(s->isPartLevel());
    EXPECT_TRUE(s->isMeshLevel());
}

TEST(PathGenerator, StraightHoseIsCoveredBySegmentsOfTheDonorsHeight) {
    Fixture f;
    TLDSubFile* s = f.load(straightHose(100, kPathGeneratorSkin));
    TPathGenerator* g = Fixture::generator(s);
    ASSERT_TRUE(g->build(nullptr));
    EXPECT_NEAR(g->path.length, 100, 1e-6);
    ASSERT_EQ(g->skins.size(), 1u);
    EXPECT_EQ(g->skins[0]->state, TPathSkin::dsReady);
    EXPECT_NEAR(g->skins[0]->donorHeight(), 20, 1e-6);
    // Straight runs of one skin are merged only up to segsMaxMerge 1: five segments of 20.
    ASSERT_EQ(g->path.segments.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(g->path.segments[i]->startDistance, 20.0 * i, 1e-9);
        EXPECT_NEAR(g->path.segments[i]->startPoint.y, -20.0 * i, 1e-6);
    }
    EXPECT_NEAR(g->path.coveredLength, 100, 1e-9);
}

TEST(PathGenerator, PreparedMeshHoldsEverySegmentAndTheCaps) {
    Fixture f;
    TLDSubFile* s = f.load(straightHose(100, kPathGeneratorSkin, "0 !ZARVO PATH_CAP [group=start] [color=4] [part=end.dat]\n"));
    ASSERT_TRUE(Fixture::prep(s));
    const TRenderMesh* mesh = renderMeshOf(s);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->triangleCount(), 5 * 2 + 1);
    EXPECT_EQ(mesh->lineCount(), 5 * 2);
    EXPECT_NEAR(mesh->bounds().min.y, -100, 1e-3);
    EXPECT_NEAR(mesh->bounds().max.y, 0, 1e-3);
}

// A square tube 20 LDU high: its quads turn non-planar when bent; three edges are soft, and two
// lines around its middle share a corner with one of them.
const char* kTube =
    "0 Test tube\n"
    "0 BFC CERTIFY CCW\n"
    "4 16 -4 -10 -4 4 -10 -4 4 10 -4 -4 10 -4\n"
    "4 16 4 -10 -4 4 -10 4 4 10 4 4 10 -4\n"
    "4 16 4 -10 4 -4 -10 4 -4 10 4 4 10 4\n"
    "4 16 -4 -10 4 -4 -10 -4 -4 10 -4 -4 10 4\n"
    "5 24 4 -10 -4 4 10 -4 -4 -10 -4 4 -10 4\n"
    "5 24 -4 -10 4 -4 10 4 4 -10 4 -4 -10 -4\n"
    "2 24 -4 0 -4 4 0 -4\n"
    "2 24 4 0 -4 4 0 4\n"
    "5 24 4 0 -4 4 10 -4 -4 0 -4 4 0 4\n";

// A donor bent along a curve that leaves its plane (flat, a tube, a mirrored tube): the drawn
// mesh holds exactly the primitives the saved block holds, shaded by normals that face like
// their polygons and meet at the segment joints.
TEST(PathGenerator, BentSkinIsDrawnAsItIsSavedAndShadedAcrossJoints) {
    const char* skins[] = {
        "[donPart=seg.dat]",
        "[donPart=tube.dat]",
        "[donOri=0 0 0 -1 0 0 0 1 0 0 0 1] [donPart=tube.dat]",
    };
    for (const char* skin : skins) {
        SCOPED_TRACE(skin);
        Fixture f;
        f.docs.load("\\lib\\parts\\tube.dat", kTube, {2, true, nullptr, "tube.dat"});
        TLDSubFile* s = f.load(
            "0 Bent\n0 !ZARVO CONTENT [type=path]\n"
            "0 !ZARVO PATH_POINT [type=bezier] [posOri=0 0 0 1 0 0 0 1 0 0 0 1] [prevCPDist=30] [nextCPDist=30]\n"
            "0 !ZARVO PATH_POINT [type=bezier] [posOri=20 -60 40 0 0 1 0 1 0 -1 0 0] [prevCPDist=30] "
            "[nextCPDist=30]\n"
            "0 !ZARVO PATH_SKIN " +
            std::string(skin) + " [donPlace=deform] [segSize=10] [segsMaxMerge=1]\n");
        ASSERT_TRUE(Fixture::prep(s));
        TPathGenerator* g = Fixture::generator(s);
        ASSERT_GT(g->path.segments.size(), 3u);
        TGenPolySet saved;
        for (size_t i = 0; i < g->path.segments.size(); ++i)
            g->skins[0]->addSegment(g->path, i, nullptr, &saved, nullptr);
        const TRenderMesh* mesh = renderMeshOf(s);
        ASSERT_NE(mesh, nullptr);

        using Prim = std::vector<std::array<long, 3>>;  // corners in 1/1000 LDU, in their order
        auto key = [](const TVec3& v) {
            return std::array<long, 3>{std::lround(v.x * 1000), std::lround(v.y * 1000), std::lround(v.z * 1000)};
        };
        std::multiset<std::pair<int, Prim>> drawn, written;
        for (const TGenPolygon& p : saved.polygons) {
            Prim prim;
            for (int i = 0; i < (p.kind == 0 ? 3 : p.kind == 2 ? 2 : 4); ++i)
                prim.push_back(key(p.points[i]));
            written.insert({p.kind, prim});
        }
        auto at = [](const std::vector<float>& xyz, int32_t i) {
            return TVec3(xyz[size_t(i) * 3], xyz[size_t(i) * 3 + 1], xyz[size_t(i) * 3 + 2]);
        };
        std::map<std::array<long, 3>, std::vector<TVec3>> normalsAt;
        for (const auto& group : mesh->groups()) {
            const int per = indicesPerPrimitive(group->kind);
            for (int32_t k = group->first; k + per <= group->first + group->count; k += per) {
                Prim prim;
                if (!group->isPolygon()) {
                    // Conditional lines are stored as (control 1, end 1, end 2, control 2).
                    static const int lineOrder[2] = {0, 1}, condOrder[4] = {1, 2, 0, 3};
                    const int* order = group->kind == rgLines ? lineOrder : condOrder;
                    for (int i = 0; i < per; ++i)
                        prim.push_back(key(at(mesh->linePositions(), mesh->lineIndices()[size_t(k + order[i])])));
                    drawn.insert({group->kind == rgLines ? 2 : 3, prim});
                    continue;
                }
                TVec3 corner[4];
                for (int i = 0; i < per; ++i) {
                    corner[i] = at(mesh->positions(), mesh->polyIndices()[size_t(k + i)]);
                    prim.push_back(key(corner[i]));
                }
                drawn.insert({per == 3 ? 0 : 1, prim});
                const TVec3 face = TPathSkin::TBent::faceNormal(corner);
                for (int i = 0; i < per; ++i) {
                    const TVec3 n = at(mesh->normals(), mesh->polyIndices()[size_t(k + i)]);
                    EXPECT_NEAR(n.length(), 1, 1e-5);
                    EXPECT_GT(n.dot(face), 0.5);
                    normalsAt[key(corner[i])].push_back(n);
                }
            }
        }
        EXPECT_EQ(drawn, written);
        int split = 0;
        for (const TGenPolygon& p : saved.polygons)
            split += p.kind == 0;
        if (std::string(skin).find("tube") != std::string::npos) {
            EXPECT_GT(split, 0);  // bent quads that left their plane
        }
        // Where two segments meet, corners facing alike carry one normal.
        int joints = 0;
        for (const auto& entry : normalsAt) {
            const std::vector<TVec3>& ns = entry.second;
            for (const TVec3& a : ns) {
                for (const TVec3& b : ns) {
                    if (a.dot(b) >= 0.5) {
                        EXPECT_NEAR((a - b).length(), 0, 1e-5);
                    }
                }
            }
            joints += ns.size() > 2;
        }
        EXPECT_GT(joints, 0);
    }
}

TEST(PathGenerator, UncoveredCurveIsDrawnAsDashes) {
    Fixture f;
    // Segments of 30 with no tolerance: three cover 90 of 100 LDU, the rest is dead space.
    TLDSubFile* s = f.load(straightHose(100, "0 !ZARVO PATH_SKIN [donPart=seg.dat] [segSize=30] [segSizeTol=0]\n"));
    ASSERT_TRUE(Fixture::prep(s));
    TPathGenerator* g = Fixture::generator(s);
    EXPECT_EQ(g->path.segments.size(), 3u);
    EXPECT_NEAR(g->path.coveredLength, 90, 1e-9);
    const TRenderMesh* mesh = renderMeshOf(s);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->lineCount(), 3 * 2 + 9);  // donor edges and dashes 91-92 ... 99-100
}

TEST(PathGenerator, MissingPointsOrDonorAreReported) {
    Fixture f;
    {
        zarvo_test::LogCapture log;
        TLDSubFile* s = f.load("0 !ZARVO CONTENT [type=path]\n0 !ZARVO PATH_POINT [type=bezier]\n", "\\tmp\\one.ldr");
        EXPECT_FALSE(Fixture::generator(s)->build(defaultLog()));
        EXPECT_TRUE(log.hasWarning(
            "Can not generate part, at least two pathPoint meta lines are required for non looped paths."));
    }
    {
        zarvo_test::LogCapture log;
        TLDSubFile* s = f.load("0 !ZARVO CONTENT [type=path] [looped=true]\n0 !ZARVO PATH_POINT [type=bezier]\n",
                               "\\tmp\\loop.ldr");
        EXPECT_FALSE(Fixture::generator(s)->build(defaultLog()));
        EXPECT_TRUE(
            log.hasWarning("Cannot generate part, current single pathPoint in not usable for in a looped path."));
    }
    zarvo_test::LogCapture log;
    TLDSubFile* s = f.load(straightHose(40, "0 !ZARVO PATH_SKIN [donPart=nothere.dat]\n"), "\\tmp\\lost.ldr");
    TPathGenerator* g = Fixture::generator(s);
    ASSERT_TRUE(g->build(defaultLog()));
    EXPECT_TRUE(log.hasWarning("Donor part is not available or could not be found, will render fallback."));
    EXPECT_EQ(g->skins[0]->state, TPathSkin::dsMissing);
    ASSERT_TRUE(Fixture::prep(s));
    EXPECT_EQ(renderMeshOf(s)->lineCount(), int(g->path.segments.size()));  // plain lines in 1 and 15
}

TEST(PathGenerator, LoopedCirclePointGivesAFullCircle) {
    Fixture f;
    TLDSubFile* s = f.load(
        "0 !ZARVO CONTENT [type=path] [looped=true]\n"
        "0 !ZARVO PATH_POINT [type=circle] [cirR=20] [posOri=5 0 0 1 0 0 0 1 0 0 0 1]\n",
        "\\tmp\\ring.ldr");
    TPathGenerator* g = Fixture::generator(s);
    ASSERT_TRUE(g->build(nullptr));
    EXPECT_NEAR(g->path.length, 2 * 3.14159265358979 * 20, 0.05);
    EXPECT_EQ(g->path.frames.size(), 3u);
    for (const TPoint3& p : g->path.points)
        EXPECT_NEAR((p - TPoint3(5, 0, 0)).length(), 20, 0.01);  // chords of the sampled arc
}

TEST(PathGenerator, OpenPathEndingInACircleEndsAtAngleZero) {
    Fixture f;
    TLDSubFile* s = f.load(
        "0 !ZARVO CONTENT [type=path]\n"
        "0 !ZARVO PATH_POINT [type=bezier] [posOri=0 -80 0 1 0 0 0 1 0 0 0 1]\n"
        "0 !ZARVO PATH_POINT [type=circle] [cirR=20] [cirDir=xyCW]\n",
        "\\tmp\\pulley.ldr");
    TPathGenerator* g = Fixture::generator(s);
    ASSERT_TRUE(g->build(nullptr));
    const TPoint3 end = g->path.points.back();
    EXPECT_NEAR(end.x, -20, 1e-6);
    EXPECT_NEAR(end.y, 0, 1e-6);
}

TEST(PathGenerator, LengthChoice) {
    struct Case {
        std::string options;
        double target;  // the path's target length afterwards
        int chosen;     // index of the chosen option, -1 none
        const char* warning;
    };
    const std::string o1 = "0 !ZARVO PATH_LENGTH [lenTarget=103] [lenMargin=10]\n";
    const std::string o2 = "0 !ZARVO PATH_LENGTH [lenTarget=99] [lenMargin=10]\n";
    const std::string o3 = "0 !ZARVO PATH_LENGTH [lenTarget=101] [lenMargin=10]\n";
    const Case cases[] = {
        {o1 + o2, 100, 1, nullptr},  // distances 3 and 1
        {o3 + o2, 100, 0, nullptr},  // equal distances keep the first
        {"0 !ZARVO PATH_LENGTH [lenTarget=200] [lenMargin=5%] [partName=x-200]\n", 210, 0,
         "No suitable path_length meta found for given length, using nearest one (\"200 (x-200)\") instead, resulting "
         "part will be not be optimal and or flawed."},
        {"", 100, -1, nullptr},
    };
    for (const Case& c : cases) {
        Fixture f;
        zarvo_test::LogCapture log;
        TLDSubFile* s = f.load(straightHose(100, "", c.options));
        TPathGenerator* g = Fixture::generator(s);
        ASSERT_TRUE(g->build(defaultLog()));
        EXPECT_NEAR(g->path.targetLength, c.target, 1e-6) << c.options;
        EXPECT_EQ(g->chosenLength, c.chosen < 0 ? nullptr : g->lengthOptions[size_t(c.chosen)]) << c.options;
        if (c.warning) {
            EXPECT_TRUE(log.hasWarning(c.warning)) << c.options;
        }
    }
}

TEST(PathGenerator, LengthTexts) {
    struct Case {
        const char* settings;
        const char* option;
        const char* text;
    };
    const Case cases[] = {
        {"[displayKind=L]", "0 !ZARVO PATH_LENGTH [lenTarget=100] [lenMargin=5]\n", "Length=5L"},
        {"[displayKind=ldu]", "0 !ZARVO PATH_LENGTH [lenTarget=123.9] [lenMargin=30]\n", "Length=123 ldu"},
        {"[displayKind=mm]", "0 !ZARVO PATH_LENGTH [lenTarget=100] [lenMargin=5]\n", "Length=40 mm"},
        {"[displayKind=segs]", "", "Length=5 segments"},
        // beyond the int range: the largest int, not a wrapped number
        {"[displayKind=ldu]", "0 !ZARVO PATH_LENGTH [lenTarget=100000000000000000000] [lenMargin=5]\n",
         "Length=2147483647 ldu"},
    };
    for (const Case& c : cases) {
        Fixture f;
        std::string text = straightHose(100, kPathGeneratorSkin, c.option);
        const std::string from = "[addFallBack=always]";
        text.replace(text.find(from), from.size(), from + " " + c.settings);
        TLDSubFile* s = f.load(text);
        TPathGenerator* g = Fixture::generator(s);
        ASSERT_TRUE(g->build(nullptr));
        TString out;
        g->getLengthText(out, true);
        EXPECT_EQ(out.toUtf8(), c.text) << c.settings;
    }
}

// The session toolbar's texts: the part's length once it is prepared, a skin's number, group
// and the segments showing it.
TEST(PathGenerator, ToolbarTextsTellTheLengthAndTheSegmentsOfASkin) {
    Fixture f;
    TLDSubFile* s = f.load(straightHose(100, kPathGeneratorSkin + "0 !ZARVO PATH_SKIN [donPart=seg.dat] [segsGrp=2]\n"));
    TPathGenerator* g = Fixture::generator(s);
    TString text;
    g->addInfoText(text);
    EXPECT_EQ(text.toUtf8(), "");  // not prepared yet
    s->startPrep();
    ASSERT_TRUE(Fixture::prep(s));
    s->setPrepResult(true);
    g->addInfoText(text);
    EXPECT_EQ(text.toUtf8(), "Length=40 mm");
    ASSERT_EQ(g->skinMetas.size(), 2u);
    const char* expected[] = {" NR=1GRP=0CNT=2", " NR=2GRP=2CNT=3"};
    for (size_t i = 0; i < 2; ++i) {
        TString info;
        g->skinMetas[i]->addInfoTexts(info);
        EXPECT_EQ(info.toUtf8(), expected[i]);
    }
}

// A 1 000 000 LDU curve at the finest step would need two million points, and segments of 1 LDU
// of a donor of four primitives a million donor copies: the mesh budget counts each copy, so it
// ends them before the segment limit does.
TEST(PathGenerator, HandWrittenLimitsAreKept) {
    Fixture f;
    zarvo_test::LogCapture log;
    TLDSubFile* s = f.load(straightHose(1000000, "0 !ZARVO PATH_SKIN [donPart=seg.dat] [segSize=1]\n"));
    TPathGenerator* g = Fixture::generator(s);
    ASSERT_TRUE(g->build(defaultLog()));
    EXPECT_LE(g->path.points.size(), TPath::kMaxPoints + 2);
    EXPECT_GT(g->path.step, 0.5);
    EXPECT_EQ(int64_t(g->path.segments.size()), TPath::kMaxSkinPrimitives / TPath::kSegmentPrimitives);
    EXPECT_TRUE(log.contains("donor primitives; the rest is left uncovered")) << log.dump();
    EXPECT_LT(g->path.coveredLength, g->path.length);
}

// The donor copies of all segments together stay within the mesh budget: a fixed count of ten
// million segments of a donor of 100 triangles is cut where the budget ends, with the warning,
// and the part still prepares. A preparation started while the program ends gives up.
TEST(PathGenerator, SegmentsStopAtTheMeshBudget) {
    Fixture f;
    std::string heavy = "0 Heavy segment\n0 BFC CERTIFY CCW\n";
    for (int i = 0; i < 100; ++i)
        heavy += "3 16 -4 -10 " + std::to_string(i) + " 4 -10 0 4 10 0\n";
    f.docs.load("\\lib\\parts\\heavy.dat", heavy, {2, true, nullptr, "heavy.dat"});
    zarvo_test::LogCapture log;
    TLDSubFile* s = f.load(straightHose(100000, "0 !ZARVO PATH_SKIN [donPart=heavy.dat] [segsCnt=10000000]\n"));
    TPathGenerator* g = Fixture::generator(s);
    ASSERT_TRUE(g->build(defaultLog()));
    EXPECT_EQ(int64_t(g->path.segments.size()), TPath::kMaxSkinPrimitives / 100);
    EXPECT_TRUE(log.contains("donor primitives; the rest is left uncovered")) << log.dump();
    EXPECT_TRUE(g->path.segmentsCut);
    ASSERT_TRUE(Fixture::prep(s));
    ASSERT_NE(renderMeshOf(s), nullptr);
    const int64_t whole = renderMeshOf(s)->triangleCount();
    EXPECT_GE(whole, TPath::kMaxSkinPrimitives / 2);

    zstop::request();
    Fixture::prep(s);
    zstop::clearForTests();
    ASSERT_NE(renderMeshOf(s), nullptr);
    EXPECT_LT(renderMeshOf(s)->triangleCount(), whole / 10);
}

// Curves whose uncovered rest would need millions of dashes: a control point far away and no
// skin (the small hostile part), one fixed segment on a long curve, curves too long for a dash
// list to be held or counted, and one that overflows. The fallback line stops at its budget
// with one warning, and the part still prepares; one started while the program ends gives up.
TEST(PathGenerator, FallBackLineStopsAtItsBudget) {
    auto farControl = [](const std::string& dist) {
        return std::string("0 Hose\n0 !ZARVO CONTENT [type=path]\n"
                           "0 !ZARVO PATH_POINT [type=bezier] [posOri=0 0 0 1 0 0 0 1 0 0 0 1] [nextCPDist=") +
               dist +
               "]\n"
               "0 !ZARVO PATH_POINT [type=bezier] [posOri=0 -10 0 1 0 0 0 1 0 0 0 1]\n";
    };
    struct Case {
        std::string text;
        const char* warning;  // once
    };
    const char* cut = "The path's fallback line would need more than 200000 dashes; the rest of it is not drawn.";
    const Case cases[] = {
        {farControl("100000000"), cut},
        {straightHose(1000000, "0 !ZARVO PATH_SKIN [donPart=seg.dat] [segsCnt=1]\n"), cut},
        {farControl("1" + std::string(15, '0')), cut},
        {farControl("1" + std::string(17, '0')), cut},
        {farControl("1" + std::string(300, '0')),
         "Can not generate part, the curve through the path points has no finite length."},
    };
    for (const Case& c : cases) {
        Fixture f;
        zarvo_test::LogCapture log;
        TLDSubFile* s = f.load(c.text);
        Fixture::prep(s);
        const TRenderMesh* mesh = renderMeshOf(s);
        ASSERT_NE(mesh, nullptr) << c.text;
        EXPECT_LE(mesh->lineCount(), TPath::kMaxFallBackLines + 10) << c.text;
        if (c.warning == cut) {
            EXPECT_GE(mesh->lineCount(), TPath::kMaxFallBackLines) << c.text;
        }
        const auto messages = log.messages(logLevelWarning);
        EXPECT_EQ(std::count(messages.begin(), messages.end(), c.warning), 1) << log.dump();
    }

    Fixture f;
    TLDSubFile* s = f.load(farControl("100000000"));
    zstop::request();
    Fixture::prep(s);
    zstop::clearForTests();
    ASSERT_NE(renderMeshOf(s), nullptr);
    EXPECT_LT(renderMeshOf(s)->lineCount(), TPath::kMaxFallBackLines / 10);
}

TEST(PathGenerator, AnchorsAreRepairedWhenLoaded) {
    // A third anchor is suppressed; a second anchor of the first one's group takes the other.
    Fixture f;
    zarvo_test::LogCapture log;
    const std::string anchor = "0 !ZARVO PATH_ANCHOR [group=start] [posOri=0 0 0 1 0 0 0 1 0 0 0 1]\n";
    TLDSubFile* s = f.load(straightHose(100, kPathGeneratorSkin, anchor + anchor + anchor));
    TPathGenerator* g = Fixture::generator(s);
    ASSERT_EQ(g->anchors.size(), 2u);
    EXPECT_EQ(g->anchors[0]->group, gegStart);
    EXPECT_EQ(g->anchors[1]->group, gegEnd);
    EXPECT_TRUE(log.contains("Only 2 anchors are allowed, This line will be removed. (line 10)"));
    EXPECT_TRUE(log.contains("Group \"Start\" already used in preceding anchor, will correct this one to \"End\". (line 9)"));
}

}  // namespace
