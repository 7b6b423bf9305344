// Merging the corners of a mesh into vertices with the index pair map: 1,000,000 corners of
// 250,000 quads on a 501 x 501 vertex grid, the left half textured (a texture entry per
// corner of the quad), asked in mesh order and shuffled.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "render/TIndexPairMap.h"

namespace {

constexpr int kQuads = 500;
constexpr int kVertices = (kQuads + 1) * (kQuads + 1);

std::vector<std::pair<int32_t, int32_t>> corners(bool shuffled) {
    std::vector<std::pair<int32_t, int32_t>> out;
    out.reserve(size_t(kQuads) * kQuads * 4);
    for (int y = 0; y < kQuads; ++y)
        for (int x = 0; x < kQuads; ++x) {
            const int32_t v = y * (kQuads + 1) + x;
            const int32_t quad[4] = {v, v + 1, v + kQuads + 2, v + kQuads + 1};
            for (int c = 0; c < 4; ++c)
                out.emplace_back(quad[c], x < kQuads / 2 ? 1 + c : 0);
        }
    if (shuffled)
        std::shuffle(out.begin(), out.end(), std::mt19937(37));
    return out;
}

void BM_IndexPairMap(benchmark::State& state) {
    const bool shuffled = state.range(0) != 0;
    const std::vector<std::pair<int32_t, int32_t>> pairs = corners(shuffled);
    int merged = 0;
    for (auto _ : state) {
        TIndexPairMap map(2 * kVertices);
        for (const auto& p : pairs)
            benchmark::DoNotOptimize(map.findOrAdd(p.first, p.second));
        merged = map.count();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(pairs.size()));
    state.SetLabel(std::to_string(pairs.size()) + " corners, " + std::to_string(merged) + " vertices, " +
                   (shuffled ? "shuffled" : "in mesh order"));
}

}  // namespace

BENCHMARK(BM_IndexPairMap)->Arg(0)->Arg(1)->ArgName("shuffled")->Unit(benchmark::kMillisecond)->UseRealTime();
