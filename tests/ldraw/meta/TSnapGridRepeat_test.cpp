/*
 * Checks how a repeat grid is read from a key, corrected and written back, and how its cells are
 * laid out. ioGridKey works in both directions: true reads the stored text into counts, steps and
 * centre flags, false writes them out in normal form. The corners and the cell order are then
 * derived from those same fields.
 */
#include <gtest/gtest.h>

#include <string>

#include "ldraw/meta/TSnapGridRepeat.h"
#include "support/LogCapture.h"

namespace {

struct GridCase {
    const char* text;
    int cx, cy, cz;
    double sx, sy, sz;
    bool centreX, centreZ;
    bool warns;
    const char* writtenBack;
};

}  // namespace

TEST(TSnapGridRepeat, KeyFormsValidationAndWriteBack) {
    // Four numbers give the x and z counts and steps, six add y. An axis with one cell gets step
    // 0, and a zero step on a repeated axis becomes 20. A count of 256 passes and 257 does not;
    // 256 x 256 x 2 is refused as a whole though each count is allowed. A single cell writes no
    // key.
    const GridCase cases[] = {
        {"3 2 20 20", 3, 1, 2, 20, 0, 20, false, false, false, "3 2 20 20"},
        {"c 3 c 2 20 20", 3, 1, 2, 20, 0, 20, true, true, false, "C 3 C 2 20 20"},
        {"2 2 2 20 24 20", 2, 2, 2, 20, 24, 20, false, false, false, "2 2 2 20 24 20"},
        {"2 2 2 20 24", 2, 2, 2, 20, 24, 20, false, false, false, "2 2 2 20 24 20"},
        {"C3 2 20 20", 1, 1, 2, 0, 0, 20, false, false, false, "1 2 0 20"},
        {"-2 3 0 0", 1, 1, 3, 0, 0, 20, false, false, true, "1 3 0 20"},
        {"-2 0 20 20", 1, 1, 1, 0, 0, 0, false, false, true, ""},
        {"", 1, 1, 1, 0, 0, 0, false, false, false, ""},
        {"1 4 0 20", 1, 1, 4, 0, 0, 20, false, false, false, "1 4 0 20"},
        {"2.9 2 -20 20", 2, 1, 2, -20, 0, 20, false, false, false, "2 2 -20 20"},
        {"257 1 20 20", 1, 1, 1, 0, 0, 0, false, false, true, ""},
        {"256 256 2 20 24 20", 1, 1, 1, 0, 0, 0, false, false, true, ""},
        {"256 256 1 1 1 1", 256, 256, 1, 1, 1, 0, false, false, false, "256 256 1 1 1 0"},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.text);
        zarvo_test::LogCapture log;
        TIniValueIO store;
        if (*c.text)
            store.setValue(TString("grid"), TString(c.text));
        TSnapGridRepeat g;
        g.ioGridKey(store, true, defaultLog(), TString("grid"));
        EXPECT_EQ(g.count[0], c.cx);
        EXPECT_EQ(g.count[1], c.cy);
        EXPECT_EQ(g.count[2], c.cz);
        EXPECT_EQ(g.step[0], c.sx);
        EXPECT_EQ(g.step[1], c.sy);
        EXPECT_EQ(g.step[2], c.sz);
        EXPECT_EQ(g.centre[0], c.centreX);
        EXPECT_EQ(g.centre[2], c.centreZ);
        EXPECT_EQ(!log.messages(logLevelWarning).empty(), c.warns);
        TIniValueIO out;
        g.ioGridKey(out, false, nullptr, TString("grid"));
        EXPECT_EQ(out.getValue(TString("grid"), TString()).toUtf8(), c.writtenBack);
    }
}

TEST(TSnapGridRepeat, CellsRunXFastestFromTheMinCorner) {
    TSnapGridRepeat g;
    g.count[0] = 3;
    g.count[2] = 2;
    g.step[0] = g.step[2] = 20;
    g.centre[0] = g.centre[2] = true;
    double x, y, z;
    // Three cells 20 apart span 40, so centred x runs from -20 to 20; two span 20, so z runs from
    // -10 to 10. The y axis is left at its defaults and stays at 0.
    g.getMinCorner(x, y, z);
    EXPECT_EQ(TPoint3(x, y, z), TPoint3(-20, 0, -10));
    g.getMaxCorner(x, y, z);
    EXPECT_EQ(TPoint3(x, y, z), TPoint3(20, 0, 10));
    std::string order;
    g.forEachCell([&](const TPoint3& p) { order += std::to_string(int(p.x)) + "," + std::to_string(int(p.z)) + " "; });
    EXPECT_EQ(order, "-20,-10 0,-10 20,-10 -20,10 0,10 20,10 ");
}
