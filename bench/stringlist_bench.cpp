// Reading and writing a large LDraw-like text file through TStringList.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "BenchSupport.h"
#include "foundation/TStringList.h"
#include "foundation/platform/FileSys.h"

namespace {

// Generates one synthetic model text, writes it to disk once and times loading and saving it as a
// list of lines. Both benchmarks share the file through model(), which creates it on first call,
// ahead of the timed loops. The line count links generator and check: the text has exactly kLines
// lines, and the load benchmark fails if the list holds any other number.
constexpr int kLines = 100000;

// A model file of kLines lines: mostly part references, some triangles, quads and comments,
// a few of them with UTF-8 text.
std::string makeModelText() {
    // The fixed seed repeats the same text from run to run, but the standard does not fix the
    // distributions' algorithms, so another standard library may yield different text.
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> pos(-500.0, 500.0);
    std::uniform_int_distribution<int> pick(0, 99);
    const char* parts[] = {"3001.dat", "3003.dat", "3020.dat", "3710.dat", "s\\3001s01.dat", "4-4cyli.dat"};
    const char* comments[] = {"0 STEP", "0 // left wing", "0 Author: J\xC3\xB6rg M\xC3\xBCller", "0 BFC INVERTNEXT",
                              "0 !LDRAW_ORG Unofficial_Model"};
    std::string text = "0 Generated model\r\n0 Name: big.ldr\r\n";
    // Starts at 2 because the header above already holds two lines; the total is then exactly
    // kLines.
    for (int i = 2; i < kLines; ++i) {
        // One draw from 0 to 99 sets the mix: below 60 a reference, 60 to 74 a triangle, 75 to 89
        // a quad, 90 to 99 a comment.
        const int kind = pick(rng);
        if (kind < 60) {
            text += "1 ";
            text += std::to_string(pick(rng) % 72);
            for (int k = 0; k < 3; ++k) {
                text += ' ';
                appendNumber(text, pos(rng));
            }
            static const char* rotations[] = {" 1 0 0 0 1 0 0 0 1", " 0 0 -1 0 1 0 1 0 0",
                                              " 0.707107 0 0.707107 0 1 0 -0.707107 0 0.707107"};
            // The same draw also selects rotation and part, so they are coupled: kind 7 gives
            // rotation 1 and part 1.
            text += rotations[kind % 3];
            text += ' ';
            text += parts[kind % 6];
        } else if (kind < 90) {
            const int corners = kind < 75 ? 3 : 4;
            text += corners == 3 ? "3 16" : "4 16";
            for (int k = 0; k < corners * 3; ++k) {
                text += ' ';
                appendNumber(text, pos(rng));
            }
        } else {
            text += comments[kind % 5];
        }
        text += "\r\n";
    }
    return text;
}

// The generated file in a temporary folder, removed at exit.
struct ModelFile {
    // Declared first, so it exists before the constructor asks it for paths and is destroyed after
    // the strings.
    BenchFolder folder;
    std::string path;     // native
    TString internal;     // as the program names it
    std::string outPath;
    TString outInternal;
    size_t bytes = 0;

    ModelFile() {
        const std::string text = makeModelText();
        bytes = text.size();
        path = folder.write("big.ldr", text);
        outPath = folder.file("out.ldr");
        internal = internalPath(path);
        outInternal = internalPath(outPath);
    }
};

const ModelFile& model() {
    static ModelFile file;
    return file;
}

void BM_LoadFromFile(benchmark::State& state) {
    const ModelFile& file = model();
    TStringList list;
    for (auto _ : state) {
        // The list is reused, so a load must replace the old lines; appending would give 200,000
        // on the second pass and fail this check.
        if (!list.loadFromFile(file.internal) || list.count() != kLines)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(list.strings.items);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.bytes));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kLines);
}
BENCHMARK(BM_LoadFromFile)->Unit(benchmark::kMillisecond);

void BM_SaveToFile(benchmark::State& state) {
    const ModelFile& file = model();
    TStringList list;
    // Loaded once outside the loop, so only saving is timed.
    if (!list.loadFromFile(file.internal))
        state.SkipWithError("load failed");
    for (auto _ : state) {
        // Writes to a separate file, leaving the generated one intact for the load benchmark.
        if (!list.saveToFile(file.outInternal, "\r\n"))
            state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.bytes));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kLines);
}
BENCHMARK(BM_SaveToFile)->Unit(benchmark::kMillisecond);

}  // namespace
