// Loading a real model with every part it references through the library manager, from the
// library unpacked into a folder and straight from library.zip, with all workers: the same
// code as zarvo_load_bench. Each iteration starts a new manager.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchSupport.h"
#include "LoadBench.h"

namespace {

void BM_LoadModel(benchmark::State& state, const char* model) {
    const bool fromZip = state.range(0) == 1;
    const std::string library = fromZip ? zipPath() : unpackedLibrary();
    const std::string path = std::string(ZARVO_LDRAW_DATA) + "/models/" + model;
    if (library.empty()) {
        state.SkipWithError("the real LDraw data is absent");
        return;
    }
    TModelLoad load;
    for (auto _ : state) {
        load = loadModel(library, path, 0);
        if (!load.ok) {
            state.SkipWithError(load.error.c_str());
            return;
        }
    }
    state.SetLabel(std::string(fromZip ? "zip: " : "folder: ") + summaryLine(load));
}

}  // namespace

BENCHMARK_CAPTURE(BM_LoadModel, falcon, "10179-1 - Millennium Falcon - UCS.mpd")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_LoadModel, star_destroyer, "10030-1 - Imperial Star Destroyer - UCS.mpd")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
