// Render lists and picking on the Millennium Falcon (5,266 part placements): a whole rebuild of
// the lists, the per-frame instance update and transparency sort, one pick through the
// content walk at a point on the model and at a point beside it, and the update of the lists
// after one part of the model moved.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "foundation/TBoundVolume.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TGLProjection.h"
#include "render/THitTester.h"
#include "render/TRenderLists.h"
#include "render/TSubFileDrawWalk.h"
#include "render/TSubFileRenderPrep.h"

namespace {

// The preparer, counting the meshes it prepares.
class CountingPrep : public TRenderPrepLink {
public:
    bool prepData(TLDSubFile* subFile, const TLDrawSettings& settings) override {
        ++prepared;
        return TRenderPrepLink::prepData(subFile, settings);
    }
    std::atomic<int> prepared{0};
};

// The Falcon loaded once with every mesh prepared, a helper with complete lists and a view from
// above that shows the whole model on a 900 x 900 viewport.
struct Falcon {
    CountingPrep preparer;
    TLDrawManager manager;
    TLibraryInstall managerInstalled{manager};
    TLDSubFile* top = nullptr;
    std::unique_ptr<TLDSubFileRenderHelper> helper;
    TGLProjection view;

    Falcon() {
        const std::string zip = std::string(ZARVO_LDRAW_DATA) + "/library.zip";
        std::error_code ec;
        if (!std::filesystem::exists(zip, ec))
            return;
        TLDManagerLinks links;
        links.preparer = &preparer;
        manager.setLinks(links);
        manager.configuredLocations().add(
            TLDSearchPathEntry(TLDSearchPathEntry::sptOfficial, internalPath(zip), TString()));
        manager.init();
        top = manager.loadFileByPath(
            internalPath(std::string(ZARVO_LDRAW_DATA) + "/models/10179-1 - Millennium Falcon - UCS.mpd"), true,
            nullptr);
        manager.waitLoadsIdle();
        if (!top)
            return;
        helper = std::make_unique<TLDSubFileRenderHelper>(top, TLDSubFileRenderHelper::Flags{});
        // The walk asks for the meshes it meets; the lists are complete once they arrived.
        for (int round = 0; round < 20 && !helper->refresh(); ++round) {
            manager.waitIdle();
            manager.processResults();
        }
        TBoundBox box;
        calcSubFileBounds(*top, box, nullptr, 0, -1, nullptr);
        const TVec3 c = box.extCentre();
        const double half = box.extDiameter() / 2 + 1;
        view.setViewport(0, 0, 900, 900);
        TMatrix modelView, projection;
        modelView.translate(-c.x, -c.y, -c.z);
        modelView.preRotate(90, 1, 0, 0, true);
        modelView.translate(0, 0, -2 * half);
        view.setModelView(modelView);
        projection.setScale(1 / half, 1 / half, -1 / (2 * half));
        projection.translate(0, 0, -1);
        view.setProjection(projection);
        view.setDepthRange(0, float(4 * half));
        helper->setBaseMatrix(view.modelView());
    }
};

Falcon* falcon(benchmark::State& state) {
    static Falcon data;
    if (!data.helper || !data.helper->complete()) {
        state.SkipWithError("the real LDraw data is absent or the Falcon could not be prepared");
        return nullptr;
    }
    return &data;
}

void BM_FalconListRebuild(benchmark::State& state) {
    Falcon* f = falcon(state);
    if (!f)
        return;
    for (auto _ : state) {
        f->helper->invalidate();
        benchmark::DoNotOptimize(f->helper->refresh());
    }
    state.SetLabel(std::to_string(f->helper->itemCount()) + " items, " +
                   std::to_string(f->helper->groupCount(rlEdges)) + " edge groups");
}

void BM_FalconFrameUpdate(benchmark::State& state) {
    Falcon* f = falcon(state);
    if (!f)
        return;
    for (auto _ : state) {
        f->helper->updateInstances();
        f->helper->sortTransparent(nullptr);
    }
    state.SetLabel(std::to_string(f->helper->transparentItems().size()) + " transparent items");
}

// x, y: window position; 450, 450 lies on the hull, 20, 20 beside the model.
void BM_FalconPick(benchmark::State& state) {
    Falcon* f = falcon(state);
    if (!f)
        return;
    const double x = double(state.range(0)) + 0.37, y = double(state.range(1)) + 0.61;
    std::vector<TLDLineBase*> path;
    bool hit = false;
    for (auto _ : state) {
        THitTester tester(x, y, f->view);
        hit = f->helper->pick(tester, path);
        benchmark::DoNotOptimize(tester.bestDepth());
    }
    state.SetLabel(hit ? "hit" : "no hit");
}

// One part placed in the model's own subfile moves, and the lists are brought up to date, as at
// every step of a drag: groups_rebuilt counts the groups whose items changed per update,
// meshes_prepared the meshes prepared again over the whole run (none expected).
void BM_FalconMoveOneRef(benchmark::State& state) {
    Falcon* f = falcon(state);
    if (!f)
        return;
    TLDLineBase* line = nullptr;
    for (int i = 0; i < f->top->lineCount() && !line; ++i) {
        TLDLineBase* l = f->top->lineAt(i);
        if (l->getLineKind() == lkSubFile && l->getRefSubFile() && l->getRefSubFile()->isPartLevel())
            line = l;
    }
    if (!line) {
        state.SkipWithError("the Falcon's own subfile places no part");
        return;
    }
    const TMatrix home = *line->getMatrix();
    const int preparedBefore = f->preparer.prepared;
    const int tallyBefore = f->helper->rebuildTally();
    int64_t groups = 0, updates = 0;
    for (auto _ : state) {
        TMatrix moved = home;
        moved.setPos(TPoint3(home.pos().x + double(updates % 40), home.pos().y, home.pos().z));
        line->setMatrix(moved);
        benchmark::DoNotOptimize(f->helper->refresh());
        groups += std::max(0, f->helper->groupsRebuilt());
        ++updates;
    }
    line->setMatrix(home);
    f->helper->refresh();
    // Whatever the updates asked to prepare is prepared now and counted.
    f->manager.waitIdle();
    f->manager.processResults();
    f->manager.waitIdle();
    f->helper->refresh();
    state.counters["groups_rebuilt"] = updates ? double(groups) / double(updates) : 0;
    state.counters["meshes_prepared"] = f->preparer.prepared - preparedBefore;
    state.SetLabel(f->helper->rebuildTally() == tallyBefore ? "no whole rebuild" : "whole rebuilds");
}

}  // namespace

BENCHMARK(BM_FalconListRebuild)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FalconFrameUpdate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FalconPick)->Args({450, 450})->Args({20, 20})->ArgNames({"x", "y"})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FalconMoveOneRef)->Unit(benchmark::kMillisecond)->UseRealTime();
