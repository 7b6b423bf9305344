// Render mesh preparation: the 48x48 baseplate (2,304 studs) from the real library, random
// vertex soups of 1 and 2.4 million vertices in each vertex processing mode, and every part
// mesh of the Millennium Falcon prepared by the library manager's workers.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "BenchSupport.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TRenderMesh.h"
#include "render/TSubFileRenderPrep.h"

namespace {

TString renderMeshInternal(const std::string& nativePath) { return TString(zplat::fromNativePath(nativePath), true); }

// A library manager over library.zip with the render preparer installed.
struct PreparingManager {
    explicit PreparingManager(int workers) {
        TLDManagerLinks links;
        links.preparer = &preparer;
        manager.setLinks(links);
        manager.configuredLocations().add(
            TLDSearchPathEntry(TLDSearchPathEntry::sptOfficial, renderMeshInternal(zipPath()), TString()));
        manager.editSettings().defThreadCount = workers;
        manager.init();
    }
    TRenderPrepLink preparer;
    TLDrawManager manager;
    TLibraryInstall managerInstalled{manager};
};

bool dataPresent(benchmark::State& state) {
    std::error_code ec;
    if (std::filesystem::exists(zipPath(), ec))
        return true;
    state.SkipWithError("the real LDraw data is absent");
    return false;
}

void BM_Baseplate48(benchmark::State& state) {
    if (!dataPresent(state))
        return;
    PreparingManager m(1);
    TString found;
    TLDSubFile* part = m.manager.getSubFile(TString("3811.dat"), TString(), nullptr, found, false, false);
    m.manager.waitLoadsIdle();
    if (!part) {
        state.SkipWithError("3811.dat not found");
        return;
    }
    part->setLevel(2, true);
    const TRenderMeshSettings settings = meshSettingsFrom(m.manager.settings(), nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(prepSubFileData(part, settings));
    const TRenderMesh* mesh = renderMeshOf(part);
    state.SetLabel(std::to_string(mesh ? mesh->vertexCount() : 0) + " vertices");
}

// n potential vertices: n / 3 triangles whose corners are drawn from n / 6 random points, so
// that each point is shared by about six corners as in a closed surface.
void BM_VertexSoup(benchmark::State& state) {
    const int64_t n = state.range(0);
    const int mode = int(state.range(1));
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> coordinate(-1000.0f, 1000.0f);
    std::vector<TVec3> points(static_cast<size_t>(n / 6));
    for (TVec3& p : points)
        p = TVec3(coordinate(random), coordinate(random), coordinate(random));
    std::uniform_int_distribution<size_t> pick(0, points.size() - 1);
    std::vector<size_t> corners(static_cast<size_t>(n));
    for (size_t& c : corners)
        c = pick(random);
    TRenderMeshSettings settings;
    settings.vertexProcessingMode = mode;
    const TLDrawColorRef color(16);
    int32_t vertices = 0;
    for (auto _ : state) {
        TRenderMesh mesh(nullptr, false, false, settings);
        mesh.beginPrep(n / 3, 0, 0, 0, true, nullptr);
        for (size_t i = 0; i + 2 < corners.size(); i += 3)
            mesh.addTriangle(points[corners[i]], points[corners[i + 1]], points[corners[i + 2]], color, nullptr);
        mesh.finishPrep();
        vertices = mesh.vertexCount();
    }
    state.SetLabel(std::to_string(vertices) + " vertices after merging");
    state.SetComplexityN(n);
}

// Every part mesh of the Falcon, prepared again per iteration by the manager's workers.
void BM_FalconMeshes(benchmark::State& state) {
    if (!dataPresent(state))
        return;
    PreparingManager m(int(state.range(0)));
    TLDSubFile* top = m.manager.loadFileByPath(
        renderMeshInternal(std::string(ZARVO_LDRAW_DATA) + "/models/10179-1 - Millennium Falcon - UCS.mpd"), true, nullptr);
    m.manager.waitLoadsIdle();
    if (!top) {
        state.SkipWithError("the Falcon could not be opened");
        return;
    }
    // Until the analysis decides levels: the first library files or subfiles with geometry reached.
    std::vector<TLDSubFile*> parts, stack{top};
    std::unordered_set<TLDSubFile*> seen{top};
    while (!stack.empty()) {
        TLDSubFile* s = stack.back();
        stack.pop_back();
        for (int i = 0; i < s->lineCount(); ++i) {
            TLDSubFile* t = s->lineAt(i)->getRefSubFile();
            if (!t || !seen.insert(t).second || t->loadState() == lsMissing)
                continue;
            bool geometry = false;
            for (int k = 0; k < t->lineCount() && !geometry; ++k)
                geometry = t->lineAt(k)->getCategory() >= lcEdge;
            if (t->file() != top->file() || geometry) {
                t->setLevel(2, true);
                parts.push_back(t);
            } else {
                stack.push_back(t);
            }
        }
    }
    const bool here = state.range(0) < 0;
    const TRenderMeshSettings settings = meshSettingsFrom(m.manager.settings(), nullptr);
    for (auto _ : state) {
        if (here) {
            for (TLDSubFile* p : parts)
                benchmark::DoNotOptimize(prepSubFileData(p, settings));
            continue;
        }
        for (TLDSubFile* p : parts) {
            p->settleLoadState();
            m.manager.requestPrep(p);
        }
        m.manager.waitIdle();
    }
    state.SetLabel(std::to_string(parts.size()) + " meshes, " +
                   (here ? std::string("on the benchmark thread")
                         : std::to_string(m.manager.pool().workerCountStarted()) + " workers"));
}

}  // namespace

BENCHMARK(BM_Baseplate48)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VertexSoup)
    ->ArgsProduct({{1000000, 2400000}, {vpmNone, vpmMin, vpmSmooth}})
    ->ArgNames({"vertices", "mode"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
// workers -1: every mesh prepared in turn on the benchmark thread, without the pool.
BENCHMARK(BM_FalconMeshes)->Arg(-1)->Arg(1)->Arg(0)->ArgName("workers")->Unit(benchmark::kMillisecond)->UseRealTime();
