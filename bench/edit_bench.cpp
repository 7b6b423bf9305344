// Editing the Millennium Falcon in one session: selecting everything, one committed move of
// everything, its undo and redo, and turning one part. The same code as zarvo_edit_bench.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "BenchSupport.h"
#include "EditBench.h"

namespace {

const char* const kModel = "/models/10179-1 - Millennium Falcon - UCS.mpd";

std::unique_ptr<EditBench> loaded(benchmark::State& state) {
    auto bench = std::make_unique<EditBench>();
    std::string error;
    const std::string library = zipPath();
    if (library.empty() || !bench->load(library, std::string(ZARVO_LDRAW_DATA) + kModel, error)) {
        state.SkipWithError(library.empty() ? "the real LDraw data is absent" : error.c_str());
        return nullptr;
    }
    return bench;
}

void BM_SelectAll(benchmark::State& state) {
    auto bench = loaded(state);
    if (!bench)
        return;
    for (auto _ : state)
        bench->selectAll();
    state.SetLabel(std::to_string(bench->selectedLines()) + " lines");
}
BENCHMARK(BM_SelectAll)->Unit(benchmark::kMillisecond);

// Each iteration: a move of everything, undone and redone.
void BM_MoveUndoRedoAll(benchmark::State& state) {
    auto bench = loaded(state);
    if (!bench)
        return;
    bench->selectAll();
    for (auto _ : state) {
        bench->moveAll();
        bench->undo();
        bench->redo();
    }
}
BENCHMARK(BM_MoveUndoRedoAll)->Unit(benchmark::kMillisecond);

void BM_RotateOne(benchmark::State& state) {
    auto bench = loaded(state);
    if (!bench)
        return;
    for (auto _ : state)
        bench->rotateOne();
}
BENCHMARK(BM_RotateOne)->Unit(benchmark::kMicrosecond);

}  // namespace
