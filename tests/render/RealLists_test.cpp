// Render lists and picking on real models: every part placement of the model becomes one item,
// and the pick walk (reference transforms, box tests before parts and polygons) finds the
// same nearest depth as testing every polygon of every listed item. Skipped without the data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "ModelMeshes.h"
#include "foundation/TBoundVolume.h"
#include "foundation/platform/FileSys.h"
#include "ldraw/model/TLDPartMeasure.h"
#include "render/TGLProjection.h"
#include "render/THitTester.h"
#include "render/TRenderLists.h"
#include "render/TSubFileDrawWalk.h"
#include "render/TSubFileMeasure.h"
#include "render/TSubFilePickWalk.h"
#include "support/LogCapture.h"
#include "support/MemoryCap.h"
#include "support/TestSupport.h"

namespace {

TString realListsInternal(const std::string& nativePath) { return TString(zplat::fromNativePath(nativePath), true); }

// Placements of mesh-level subfiles below s, submodels counted through.
long long placements(const TLDSubFile* s, int depth = 0) {
    long long n = 0;
    for (int i = 0; i < s->lineCount() && depth < 100; ++i) {
        const TLDLineBase* line = s->lineAt(i);
        const TLDSubFile* t = line->getTextState() == tsParsed ? line->getRefSubFile() : nullptr;
        if (!t)
            continue;
        n += t->isMeshLevel() ? 1 : placements(t, depth + 1);
    }
    return n;
}

// The nearest depth over every polygon of every listed mesh item, without any box test.
bool bruteForce(const TLDSubFileRenderHelper& helper, double x, double y, const TGLProjection& view, double& depth) {
    THitTester t(x, y, view);
    for (int i = 0; i < helper.itemCount(); ++i) {
        const TRenderListItem& item = helper.item(i);
        if (!item.mesh)
            continue;
        const TRenderMesh& m = *item.mesh;
        const auto* points = reinterpret_cast<const TVec3*>(m.positions().data());
        t.pushMatrix(item.matrix, false);
        for (const auto& g : m.groups()) {
            if (!g->isPolygon())
                continue;
            if (g->kind == rgTriangles)
                t.testTrianglesIdx(points, size_t(m.vertexCount()), m.polyIndices().data(), size_t(g->first),
                                   size_t(g->count) / 3, 0, item.line, 0);
            else
                t.testQuadsIdx(points, size_t(m.vertexCount()), m.polyIndices().data(), size_t(g->first),
                               size_t(g->count) / 4, 0, item.line, 0);
        }
        t.popMatrix();
    }
    depth = t.bestDepth();
    return t.hasHit();
}

TEST(RealLists, FalconListsEveryPlacementAndPicksTheNearestPolygon) {
    ZARVO_REQUIRE_LDRAW_DATA();
    zarvo_test::LogCapture log(logLevelError);
    // The bounds of meshes, as the program installs them (the pick walk's box tests read them).
    TSubFileMeasure measure;
    ldservices::setPartMeasure(&measure);
    struct MeasureOff {
        ~MeasureOff() { ldservices::setPartMeasure(nullptr); }
    } measureOff;
    TRenderPrepLink preparer;
    TLDrawManager manager;
    TLibraryInstall managerInstalled{manager};
    TLDManagerLinks links;
    links.preparer = &preparer;
    manager.setLinks(links);
    manager.configuredLocations().add(TLDSearchPathEntry(
        TLDSearchPathEntry::sptOfficial, realListsInternal(zarvo_test::ldrawDataDir() + "/library.zip"), TString()));
    manager.init();
    TLDSubFile* top = manager.loadFileByPath(
        realListsInternal(zarvo_test::ldrawDataDir() + "/models/10179-1 - Millennium Falcon - UCS.mpd"), true, nullptr);
    ASSERT_TRUE(top);
    manager.waitLoadsIdle();
    const std::vector<TLDSubFile*> parts = rendertest::modelParts(top);
    rendertest::prepareParts(manager, parts);
    manager.processResults();

    TLDSubFileRenderHelper helper(top, {});
    // Parts of the model's own that the analysis put at mesh level are asked for by the walk:
    // placeholders until their meshes arrive, then the lists are complete.
    int rounds = 0;
    while (!helper.refresh() && rounds < 10) {
        EXPECT_FALSE(helper.placeholderItems().empty());
        manager.waitIdle();
        manager.processResults();
        ++rounds;
    }
    ASSERT_TRUE(helper.complete());
    EXPECT_EQ(rounds, 1);
    const long long expected = placements(top);
    EXPECT_GT(expected, 5000);
    EXPECT_EQ(helper.itemCount(), expected);
    EXPECT_TRUE(helper.placeholderItems().empty());
    int grouped = 0;
    for (int g = 0; g < helper.groupCount(rlEdges); ++g)
        grouped += int(helper.group(rlEdges, g).items.size());
    EXPECT_EQ(grouped, expected);
    EXPECT_LE(helper.groupCount(rlEdges), int(parts.size()));

    // A view from above (along +y, the model lies in the x-z plane) of the whole model; picks on
    // a grid of its screen. The walk that passes by parts whose placed box the ray misses
    // answers exactly what the walk into every placement and the test of every polygon answer.
    TBoundBox box;
    ASSERT_TRUE(calcSubFileBounds(*top, box, nullptr, 0, -1, nullptr));
    const TVec3 c = box.extCentre();
    const double half = box.extDiameter() / 2 + 1;
    // The view from above, orthographic, then in perspective from farther away and turned 30
    // degrees about the vertical.
    for (const bool perspective : {false, true}) {
        TGLProjection view;
        view.setViewport(0, 0, 900, 900);
        TMatrix modelView, projection;
        modelView.translate(-c.x, -c.y, -c.z);
        if (perspective)
            modelView.preRotate(30, 0, 1, 0, true);
        modelView.preRotate(90, 1, 0, 0, true);
        modelView.translate(0, 0, (perspective ? -3 : -2) * half);
        view.setModelView(modelView);
        if (perspective) {
            // Eye-space z from -half to -5 half; the model fills the view at 3 half.
            TFrustum(-float(half) / 3, float(half) / 3, -float(half) / 3, float(half) / 3, float(half), float(5 * half))
                .getPerspectiveMatrix(projection);
            view.setDepthRange(float(half), float(5 * half));
        } else {
            // Orthographic: eye-space z 0 .. -4 half maps to -1 .. 1.
            projection.setScale(1 / half, 1 / half, -1 / (2 * half));
            projection.translate(0, 0, -1);
            view.setDepthRange(0, float(4 * half));
        }
        view.setProjection(projection);
        int hits = 0, mostEntered = 0;
        // A 12 x 12 grid; 6 x 6 in the slower sanitizer build.
        const int n = zarvo_test::sanitizerBuild() ? 6 : 12, step = 900 / (n + 1);
        for (int gx = 1; gx <= n; ++gx) {
            for (int gy = 1; gy <= n; ++gy) {
                const double x = gx * step + 0.37, y = gy * step + 0.61;
                THitTester tester(x, y, view), fullTester(x, y, view);
                std::vector<TLDLineBase*> path, fullPath;
                TPickWalkStats culled, full;
                full.cullByBounds = false;
                const bool hit = helper.pick(tester, path, &culled);
                ASSERT_EQ(hit, helper.pick(fullTester, fullPath, &full)) << x << "," << y;
                EXPECT_EQ(full.entered, full.references);
                EXPECT_EQ(culled.references, full.references);
                mostEntered = std::max(mostEntered, culled.entered);
                double expectedDepth = 0;
                ASSERT_EQ(hit, bruteForce(helper, x, y, view, expectedDepth)) << x << "," << y;
                if (!hit)
                    continue;
                ++hits;
                EXPECT_DOUBLE_EQ(tester.bestDepth(), expectedDepth) << x << "," << y;
                EXPECT_EQ(tester.bestDepth(), fullTester.bestDepth()) << x << "," << y;
                EXPECT_EQ(tester.hitObject(), fullTester.hitObject()) << x << "," << y;
                EXPECT_EQ(path, fullPath) << x << "," << y;
                ASSERT_FALSE(path.empty());
                EXPECT_EQ(path[0]->getSubFile(), top);
            }
        }
        EXPECT_GT(hits * 4, n * n) << perspective;
        // A ray crosses a thin slice of the model: most placements are passed by.
        EXPECT_LT(mostEntered, expected / 4) << perspective;
        std::printf("%s: %lld placements in %d edge groups; %d of %d picks hit, at most %d references entered\n",
                    perspective ? "perspective" : "orthographic", expected, helper.groupCount(rlEdges), hits, n * n,
                    mostEntered);
    }
    EXPECT_EQ(log.count(logLevelError), 0) << log.dump();
}

}  // namespace

namespace {

// The GUI thread rebuilds the lists and takes results in while the workers prepare the parts
// the walk asked for; once the last mesh arrived the lists are complete and stay so.
TEST(RenderListsThreads, ListsRebuildWhileWorkersPrepareTheParts) {
    ZARVO_REQUIRE_LDRAW_DATA();
    zarvo_test::LogCapture log(logLevelError);
    TRenderPrepLink preparer;
    TLDrawManager manager;
    TLibraryInstall managerInstalled{manager};
    TLDManagerLinks links;
    links.preparer = &preparer;
    manager.setLinks(links);
    manager.editSettings().defThreadCount = 2;
    manager.configuredLocations().add(TLDSearchPathEntry(
        TLDSearchPathEntry::sptOfficial, realListsInternal(zarvo_test::ldrawDataDir() + "/library.zip"), TString()));
    manager.init();
    TLDSubFile* top = manager.loadFileByPath(
        realListsInternal(zarvo_test::ldrawDataDir() + "/models/6923-1 - Particle Ionizer.mpd"), true, nullptr);
    ASSERT_TRUE(top);
    manager.waitLoadsIdle();
    for (TLDSubFile* p : rendertest::modelParts(top)) {
        p->setLevel(2, true);
        p->settleLoadState();
    }
    TLDSubFileRenderHelper helper(top, {});
    int incomplete = 0;
    while (!helper.refresh() && incomplete < 100000) {
        ++incomplete;
        manager.processResults();
    }
    manager.waitIdle();
    manager.processResults();
    ASSERT_TRUE(helper.refresh());
    EXPECT_GT(incomplete, 0);
    EXPECT_TRUE(helper.placeholderItems().empty());
    EXPECT_EQ(helper.itemCount(), placements(top));
    const int tally = helper.rebuildTally();
    EXPECT_TRUE(helper.refresh());
    EXPECT_EQ(helper.rebuildTally(), tally);
    EXPECT_EQ(log.count(logLevelError), 0) << log.dump();
}

}  // namespace
