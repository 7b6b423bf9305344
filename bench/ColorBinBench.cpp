// cbin-pick: a wheel of 64 segments (a page of 64 colours) in a 245 x 205 view; the hit test of
// every fourth pixel of the view in turn, the buttons included; the time per test.
#include "ColorBinBench.h"

#include <chrono>
#include <cstdio>

#include "bins/TColorBin.h"
#include "bins/TColorBinKinds.h"
#include "bins/TColorBinWheel.h"
#include "bins/TColorBinWindow.h"
#include "ldraw/library/TLDColorTable.h"

int runColorBinCases() {
    TLDColorTable table(nullptr);
    TColorBin bin;
    bin.setColorTable(&table);
    bin.setColorWheelSegCount(64);
    TColorBinStaticGroup group(TString("bench"), nullptr);
    for (int i = 0; i < 64; ++i)
        group.appendItem(std::make_unique<TColorBinItem>(&group, i, 0));
    int hits = 0;
    double perTest = 0;
    {
        TColorBinWindow window(true);
        window.pushGroup(&group);
        auto* wheel = static_cast<TColorWheelView*>(window.currentStack().top());
        const int w = 245, h = 205;
        wheel->prepare(w, h);
        int tests = 0;
        const auto start = std::chrono::steady_clock::now();
        for (int round = 0; round < 4; ++round)
            for (int y = 0; y < h; y += 4)
                for (int x = 0; x < w; x += 4) {
                    hits += wheel->hitTest(x + round, y) >= 0 ? 1 : 0;
                    ++tests;
                }
        perTest = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / tests;
        window.releaseGroups();
    }
    std::printf("cbin-pick ms %.4f\n", perTest);
    std::printf("cbin-pick segments 64 hits %d\n", hits);
    return 0;
}
