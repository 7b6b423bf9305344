// Reading and saving whole LDraw files: the two largest real models and a generated
// multi-part document of 100,000 lines; reading a document of 50,000 GENERATED slaves.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#include "BenchSupport.h"
#include "foundation/platform/FileSys.h"
#include "ldraw/model/TLDFile.h"

namespace {

constexpr int kGeneratedLines = 100000;

// A multi-part document of kGeneratedLines lines: a main model and 99 submodels of part
// references, triangles, quads, edges, steps and comments.
std::string makeDocumentText() {
    std::mt19937 rng(4711);
    std::uniform_real_distribution<double> pos(-500.0, 500.0);
    std::uniform_int_distribution<int> pick(0, 99);
    const char* parts[] = {"3001.dat", "3003.dat", "3020.dat", "3710.dat", "s\\3001s01.dat", "4-4cyli.dat"};
    std::string text;
    int lines = 0;
    const int perSubFile = kGeneratedLines / 100;
    for (int s = 0; s < 100; ++s) {
        text += "0 FILE sub" + std::to_string(s) + ".ldr\r\n0 Submodel " + std::to_string(s) +
                "\r\n0 Name: sub" + std::to_string(s) + ".ldr\r\n0 Author: J\xC3\xB6rg M\xC3\xBCller\r\n";
        lines += 4;
        for (int i = 4; i < perSubFile; ++i, ++lines) {
            const int kind = pick(rng);
            if (kind < 55) {
                text += "1 " + std::to_string(pick(rng) % 72);
                for (int k = 0; k < 3; ++k) {
                    text += ' ';
                    appendNumber(text, pos(rng));
                }
                text += kind % 2 ? " 1 0 0 0 1 0 0 0 1 " : " 0 0 -1 0 1 0 1 0 0 ";
                text += s == 0 && kind < 10 ? "sub" + std::to_string(1 + kind % 99) + ".ldr" : parts[kind % 6];
            } else if (kind < 80) {
                const int corners = kind < 65 ? 2 : 3;
                text += std::to_string(corners) + (corners == 2 ? " 24" : " 16");
                for (int k = 0; k < corners * 3; ++k) {
                    text += ' ';
                    appendNumber(text, pos(rng));
                }
            } else if (kind < 90) {
                // A flat quad: a rectangle at one height.
                const double x = pos(rng), y = pos(rng), z = pos(rng), w = 1 + pick(rng), d = 1 + pick(rng);
                const double corners[4][3] = {{x, y, z}, {x + w, y, z}, {x + w, y, z + d}, {x, y, z + d}};
                text += "4 16";
                for (const auto& c : corners)
                    for (double v : c) {
                        text += ' ';
                        appendNumber(text, v);
                    }
            } else {
                text += kind < 95 ? "0 STEP" : "0 // a note";
            }
            text += "\r\n";
        }
    }
    return text;
}

// A temporary folder for the generated document and the saved copies, removed at exit.
struct Workspace {
    BenchFolder folder;
    std::string generated;
    size_t generatedBytes = 0;

    Workspace() {
        zplat::makeDir(folder.file("out"));
        const std::string text = makeDocumentText();
        generatedBytes = text.size();
        generated = folder.write("generated.mpd", text);
    }
};

Workspace& workspace() {
    static Workspace w;
    return w;
}

// The file a benchmark argument names: 0 and 1 the real models, 2 the generated document.
std::string sourceOf(int which) {
    static const char* const models[] = {"10179-1 - Millennium Falcon - UCS.mpd",
                                         "10030-1 - Imperial Star Destroyer - UCS.mpd"};
    if (which == 2)
        return workspace().generated;
    return std::string(ZARVO_LDRAW_DATA) + "/models/" + models[which];
}

std::unique_ptr<TLDFile> readFile(const std::string& path) {
    auto file = std::make_unique<TLDFile>(internalPath(path), TString(), lkPlain, dkUnknown, false, false);
    file->load();
    return file;
}

void labelRun(benchmark::State& state, const std::string& path, const TLDFile& file) {
    const int64_t bytes = zplat::fileInfo(path).size;
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    state.SetItemsProcessed(int64_t(state.iterations()) * file.lines().count());
    state.SetLabel(std::to_string(file.lines().count()) + " lines, " + std::to_string(file.subFiles().count()) +
                   " subfiles");
}

void BM_ReadFile(benchmark::State& state) {
    const std::string path = sourceOf(int(state.range(0)));
    if (!zplat::fileInfo(path).exists) {
        state.SkipWithError("real LDraw data not found");
        return;
    }
    std::unique_ptr<TLDFile> file;
    for (auto _ : state) {
        file = readFile(path);
        if (!file->loadOk())
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(file->lineAt(0));
        state.PauseTiming();
        file.reset();  // deleting the lines is not part of reading
        state.ResumeTiming();
    }
    labelRun(state, path, *readFile(path));
}
BENCHMARK(BM_ReadFile)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A multi-part document whose 50,000 GENERATED slaves all lie in front of their master, which
// the split moves behind it.
const std::string& slavesDocument() {
    static const std::string path = [] {
        std::string text = "0 FILE main.ldr\r\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 hose.ldr\r\n";
        for (int i = 0; i < 50000; ++i)
            text += "0 FILE gen" + std::to_string(i) +
                    ".ldr\r\n0 !ZARVO GENERATED [master=hose.ldr]\r\n2 24 0 0 0 1 1 1\r\n";
        text += "0 FILE hose.ldr\r\n0 !ZARVO CONTENT [type=path]\r\n";
        return workspace().folder.write("slaves.mpd", text);
    }();
    return path;
}

void BM_ReadGeneratedSlaves(benchmark::State& state) {
    const std::string& path = slavesDocument();
    std::unique_ptr<TLDFile> file;
    for (auto _ : state) {
        file = readFile(path);
        benchmark::DoNotOptimize(file->lineAt(0));
        state.PauseTiming();
        file.reset();
        state.ResumeTiming();
    }
    labelRun(state, path, *readFile(path));
}
BENCHMARK(BM_ReadGeneratedSlaves)->Unit(benchmark::kMillisecond);

// Saving every line (as "Save as" does): the unchanged text of each line, through a
// temporary file renamed over the target.
void BM_SaveFile(benchmark::State& state) {
    const std::string path = sourceOf(int(state.range(0)));
    if (!zplat::fileInfo(path).exists) {
        state.SkipWithError("real LDraw data not found");
        return;
    }
    std::unique_ptr<TLDFile> file = readFile(path);
    file->setFileName(internalPath(workspace().folder.file("out") + "/") + file->name());
    for (auto _ : state) {
        file->lineChanged(nullptr);
        if (!file->save(false))
            state.SkipWithError("save failed");
    }
    labelRun(state, path, *file);
}
BENCHMARK(BM_SaveFile)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
