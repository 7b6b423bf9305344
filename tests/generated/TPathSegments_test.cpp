// Segments of a path: the counts a group distributes, the order its skins take, the merging of
// straight runs, and what a skin puts on each segment (Y scale, alignment, edges of bent donors).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PathFixture.h"
#include "generated/TGenPolySet.h"
#include "generated/path/TPath.h"
#include "generated/path/TPathSkin.h"
#include "ldraw/meta/TPathMetas.h"

using pathtest::Fixture;
using pathtest::straightHose;

namespace {

constexpr double kPathSegmentsPi = 3.14159265358979323846;

TEST(PathSegments, DistributeFillsTheCountsOfAGroup) {
    const struct {
        std::vector<double> lengths;
        double length;
        double covered;
        std::vector<int> counts;
    } cases[] = {
        {{10, 5}, 100, 100, {7, 6}},  // 6 of each give 90; 95.5 fits one more of the first, 102.75 not
        {{10}, 5.4, 0, {0}},
        {{10}, 5.5, 10, {1}},  // more than asked
        {{}, 100, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        TPathSegmentFitter group;
        for (double l : c.lengths) {
            group.skins.push_back(nullptr);  // distribute reads the lengths only
            group.segLengths.push_back(l);
            group.segCounts.push_back(-1);
        }
        EXPECT_DOUBLE_EQ(group.distribute(c.length), c.covered);
        EXPECT_EQ(group.segCounts, c.counts);
    }
}

TEST(PathSegments, SkinsOfAGroupTakeTurns) {
    Fixture f;
    TLDSubFile* s = f.load(straightHose(80,
                                        "0 !ZARVO PATH_SKIN [donPart=seg.dat] [segsCnt=3] [segsGrp=1]\n"
                                        "0 !ZARVO PATH_SKIN [donPart=seg.dat] [segsCnt=1] [segsGrp=1]\n"));
    TPathGenerator* g = Fixture::generator(s);
    ASSERT_TRUE(g->build(nullptr));
    ASSERT_EQ(g->path.segmentGroups.size(), 1u);
    std::string order;
    for (const auto& seg : g->path.segments)
        order += seg->skin == g->skins[0].get() ? 'A' : seg->skin == g->skins[1].get() ? 'B' : '?';
    EXPECT_EQ(order, "ABAA");
    EXPECT_NEAR(g->path.segments.back()->endDistance, 80, 1e-9);
}

// A path through the corners at step 1, with an identity frame at its start and at each corner,
// laid with one skin of segments of 20.
struct Laid {
    TZRVPathSkinMetaLine meta{nullptr, TString(), nullptr};
    TPathSkin skin{&meta};
    TPath path;

    void lay(const std::vector<TPoint3>& corners, int segments) {
        path.step = 1;
        path.addFrame(TMatrix(), 0);
        for (size_t i = 1; i < corners.size(); ++i) {
            TBezierSection line;
            line.controls = {corners[i - 1], corners[i]};
            path.addSection(line, TMatrix());
        }
        auto group = std::make_unique<TPathSegmentFitter>();
        group->skins = {&skin};
        group->segLengths = {20};
        group->segCounts = {segments};
        path.segmentGroups.push_back(std::move(group));
        path.coveredLength = path.length;
    }
};

TEST(PathSegments, StraightRunsOfOneSkinMergeUpToTheirLimit) {
    // Two runs of 20 LDU, the second turned by the given angle.
    auto kinked = [](double degrees) {
        const double a = degrees * kPathSegmentsPi / 180;
        return std::vector<TPoint3>{{0, 0, 0}, {0, 20, 0}, {20 * std::sin(a), 20 + 20 * std::cos(a), 0}};
    };
    const std::vector<TPoint3> straight{{0, 0, 0}, {0, 200, 0}};
    // A right angle after 40 LDU.
    const std::vector<TPoint3> bent{{0, 0, 0}, {0, 40, 0}, {200, 40, 0}};
    const struct {
        const char* name;
        std::vector<TPoint3> corners;
        int segments;
        int maxMerge;
        double mergeAngle;
        std::vector<double> starts;
    } cases[] = {
        {"straight, 3", straight, 9, 3, 0, {0, 60, 120}},
        {"straight, no limit", straight, 9, 0, 0, {0}},
        {"straight, 1", straight, 3, 1, 0, {0, 20, 40}},
        // The bend starts a run without restarting the count: 3 and 4 close at two.
        {"bent, 3", bent, 8, 3, 0, {0, 40, 80, 140}},
        {"bent, 2", bent, 8, 2, 0, {0, 40, 80, 120}},
        // Below 1 degree neighbours merge whatever the skin asks; above it only when it allows.
        {"kink of 0.5 degrees", kinked(0.5), 2, 0, 0, {0}},
        {"kink of 2 degrees", kinked(2), 2, 0, 0, {0, 20}},
        {"kink of 2 degrees, 3 allowed", kinked(2), 2, 0, 3, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Laid laid;
        laid.meta.segsMaxMerge = c.maxMerge;
        laid.meta.segsMrgAng = c.mergeAngle;
        laid.lay(c.corners, c.segments);
        int before = 0, after = 0;
        laid.path.placeSegments(before, after);
        EXPECT_EQ(before, c.segments);
        EXPECT_EQ(after, int(c.starts.size()));
        std::vector<double> starts;
        for (const auto& seg : laid.path.segments)
            starts.push_back(std::round(seg->startDistance * 1000) / 1000);
        EXPECT_EQ(starts, c.starts);
        EXPECT_NEAR(laid.path.segments.back()->endDistance, 20.0 * c.segments, 1e-9);
    }
}

// The references a placed skin writes for every segment of a straight hose along -Y.
std::vector<TMatrix> placedDonors(Fixture& f, double length, const std::string& keys) {
    TLDSubFile* s = f.load(straightHose(length, "0 !ZARVO PATH_SKIN [donPart=seg.dat] " + keys + "\n"));
    TPathGenerator* g = Fixture::generator(s);
    EXPECT_TRUE(g->build(nullptr));
    TGenPolySet refs;
    for (size_t i = 0; i < g->path.segments.size(); ++i)
        g->skins[0]->addSegment(g->path, i, nullptr, &refs, nullptr);
    return refs.matrices;
}

TPoint3 placed(const TMatrix& m, TPoint3 p) {
    p.transform(m);
    return p;
}

TEST(PathSegments, DonorIsScaledAlongYByItsFinalScaleKind) {
    // The donor is 20 LDU high.
    const struct {
        double length;
        const char* keys;
        double scale;
    } cases[] = {
        {30, "[donFinScale=fitDon2Seg] [segSize=30] [segSizeTol=0]", 1.5},
        {30, "[donFinScale=none] [segSize=30] [segSizeTol=0]", 1},
        {60, "[donFinScale=segMerge] [segsMaxMerge=3]", 3},                              // (20 - 20 + 60) / 20
        {30, "[donFinScale=segMerge] [segSize=10] [segSizeTol=0] [segsMaxMerge=3]", 2},  // (20 - 10 + 30) / 20
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        Fixture f;
        const std::vector<TMatrix> donors = placedDonors(f, c.length, c.keys);
        ASSERT_EQ(donors.size(), 1u);
        const TPoint3 axis = placed(donors[0], TPoint3(0, 1, 0)) - placed(donors[0], TPoint3(0, 0, 0));
        EXPECT_NEAR(axis.length(), c.scale, 1e-6);
        EXPECT_NEAR(std::fabs(axis.y), c.scale, 1e-6);  // still along the hose
    }
}

TEST(PathSegments, DonorCentreSitsWhereItsYAlignSays) {
    const struct {
        const char* keys;
        std::vector<double> ys;  // of the donor's centre, one per segment
    } cases[] = {
        {"[donYAlign=-1]", {0, -20}},
        {"", {-10, -30}},
        {"[donYAlign=1]", {-20, -40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        Fixture f;
        const std::vector<TMatrix> donors = placedDonors(f, 40, c.keys);
        ASSERT_EQ(donors.size(), c.ys.size());
        for (size_t i = 0; i < donors.size(); ++i) {
            const TPoint3 centre = placed(donors[i], TPoint3(0, 0, 0));
            EXPECT_NEAR(centre.x, 0, 1e-6);
            EXPECT_NEAR(centre.y, c.ys[i], 1e-6);
            EXPECT_NEAR(centre.z, 0, 1e-6);
        }
    }
}

TEST(PathSegments, BentDonorsDropTheBoundaryEdgesTheirKindSays) {
    // The donor has an edge at each end: three bent segments meet at -20 and -40.
    const struct {
        const char* kind;
        std::map<long, int> edgesAt;  // Y of the boundary, edges written there
    } cases[] = {
        {"keepFirstLeft", {{0, 1}, {-20, 1}, {-40, 1}, {-60, 1}}},
        {"keepAll", {{0, 1}, {-20, 2}, {-40, 2}, {-60, 1}}},
        {"keepLastRight", {{0, 1}, {-20, 2}, {-40, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        Fixture f;
        TLDSubFile* s = f.load(straightHose(
            60,
            std::string("0 !ZARVO PATH_SKIN [donPart=seg.dat] [donPlace=deform] [segsEdgeDelKind=") + c.kind + "]\n"));
        TPathGenerator* g = Fixture::generator(s);
        ASSERT_TRUE(g->build(nullptr));
        ASSERT_EQ(g->path.segments.size(), 3u);
        TGenPolySet bent;
        for (size_t i = 0; i < g->path.segments.size(); ++i)
            g->skins[0]->addSegment(g->path, i, nullptr, &bent, nullptr);
        std::map<long, int> edgesAt;
        for (const TGenPolygon& p : bent.polygons)
            if (p.kind == 2) {
                EXPECT_NEAR(p.points[0].y, p.points[1].y, 1e-4);
                ++edgesAt[std::lround(p.points[0].y)];
            }
        EXPECT_EQ(edgesAt, c.edgesAt);
    }
}

}  // namespace
