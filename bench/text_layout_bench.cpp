// GUI text on a real model: every line of a large model as the source window shows it, turned
// into glyph slots, measured and laid out as quads at 14 px. "FirstUse" starts from a fresh
// face each time (FreeType renders every distinct character once); "Frame" is the steady state
// of a redraw, where every glyph is already in its page.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "BenchSupport.h"
#include "foundation/TStringList.h"
#include "render/font/TFontTexture.h"
#include "render/font/TGuiQuadBuilder.h"
#include "render/font/platform/FontLookup.h"

namespace {

const std::string kTextLayoutModel = "10179-1 - Millennium Falcon - UCS.mpd";

const std::vector<TString>& modelLines() {
    static std::vector<TString> lines = [] {
        std::vector<TString> out;
        TStringList list;
        if (list.loadFromFile(internalPath(std::string(ZARVO_LDRAW_DATA) + "/models/" + kTextLayoutModel)))
            for (int i = 0; i < list.count(); ++i)
                out.push_back(list[i]);
        return out;
    }();
    return lines;
}

struct Fonts {
    FT_Library library = nullptr;
    TString path;
    Fonts() {
        const std::string file = zplat::findFontFileForFamily("DejaVu Sans");
        if (!file.empty() && FT_Init_FreeType(&library) == 0)
            path = internalPath(file);
    }
    ~Fonts() {
        if (library)
            FT_Done_FreeType(library);
    }
    std::unique_ptr<TFontTexture> face() const {
        auto f = std::make_unique<TFontTexture>(library, path, 14);
        f->loadFont(nullptr);
        return f;
    }
};

bool ready(benchmark::State& state, const Fonts& fonts) {
    if (modelLines().empty()) {
        state.SkipWithError("real LDraw data not found (set ZARVO_LDRAW_DATA)");
        return false;
    }
    if (fonts.path.isEmpty()) {
        state.SkipWithError("DejaVu Sans is not installed");
        return false;
    }
    return true;
}

// Slots, size and quads of every line: the work of one redraw of the texts.
int64_t layoutAll(TFontTexture& face, TGuiQuadBuilder& builder, TDynArray<int32_t>& slots) {
    builder.reset();
    int64_t width = 0;
    for (const TString& line : modelLines()) {
        face.toGlyphs(line, slots);
        int w = 0, h = 0;
        face.measure(slots, w, h);
        width += w;
        builder.setPenX(0);
        face.layoutQuads(true, slots, builder);
    }
    builder.finishCounting();
    for (const TString& line : modelLines()) {
        face.toGlyphs(line, slots);
        builder.setPenX(0);
        face.layoutQuads(false, slots, builder);
    }
    return width;
}

void BM_TextFirstUse(benchmark::State& state) {
    static Fonts fonts;
    if (!ready(state, fonts))
        return;
    TGuiQuadBuilder builder;
    TDynArray<int32_t> slots;
    for (auto _ : state) {
        auto face = fonts.face();
        benchmark::DoNotOptimize(layoutAll(*face, builder, slots));
        state.counters["glyphs"] = face->slotCount();
    }
    state.counters["lines"] = double(modelLines().size());
}
BENCHMARK(BM_TextFirstUse)->Unit(benchmark::kMillisecond);

void BM_TextFrame(benchmark::State& state) {
    static Fonts fonts;
    if (!ready(state, fonts))
        return;
    auto face = fonts.face();
    TGuiQuadBuilder builder;
    TDynArray<int32_t> slots;
    layoutAll(*face, builder, slots);
    for (auto _ : state)
        benchmark::DoNotOptimize(layoutAll(*face, builder, slots));
    state.counters["lines"] = double(modelLines().size());
    state.counters["quads"] = builder.quadCount();
    state.counters["batches"] = double(builder.batches().size());
}
BENCHMARK(BM_TextFrame)->Unit(benchmark::kMillisecond);

}  // namespace
