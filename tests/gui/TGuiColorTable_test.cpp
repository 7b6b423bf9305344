/*
 * Checks the table of interface colours: its built-in defaults, reading and writing it as an ini
 * group, the hook that runs after a read, and its use as the renderer's colour source. The table
 * and TRenderColors share one key order, so an index from one is valid in the other. colorsIO
 * works both ways: true reads the group into the table, false writes the table into the group.
 * Most expectations rest on the defaults, so the tests start from a fresh table and change only
 * the keys they name.
 */
#include "gui/TGuiColorTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/TIniFile.h"
#include "support/LogCapture.h"

namespace {

// A missing key is recorded as a failure and a default vector returned, so the test carries on
// instead of reading through a null pointer.
TVec4 colorOf(const TGuiColorTable& t, const char* key) {
    const TVec4* c = t.find(key);
    EXPECT_NE(c, nullptr) << key;
    return c ? *c : TVec4();
}

TIniValueIO groupOf(std::initializer_list<std::pair<const char*, const char*>> lines) {
    TIniValueIO g;
    for (const auto& l : lines)
        g.setValue(TString(l.first), TString(l.second));
    return g;
}

}  // namespace

TEST(GuiColorTable, DefaultsAre213KeysWithThreeTranslucentOnes) {
    TGuiColorTable t;
    ASSERT_EQ(TGuiColorTable::count, 213);
    int translucent = 0;
    for (int i = 0; i < TGuiColorTable::count; ++i) {
        const TGuiColorKey& k = TRenderColors::key(i);
        // Looking up the name must lead back to the same index. If two entries shared a name, at
        // most one of them could pass.
        EXPECT_EQ(TRenderColors::keyIndex(k.name), i) << k.name << " (duplicate key)";
        // A key without alpha must be fully opaque; the others are only counted here, and their
        // alpha values are checked by name below.
        if (k.hasAlpha)
            ++translucent;
        else
            EXPECT_EQ(t.at(i).w, 1.0f) << k.name;
    }
    EXPECT_EQ(translucent, 3);
    EXPECT_EQ(colorOf(t, "sourceWin_itemSel"), TVec4(0, 1, 1, 0.35f));
    EXPECT_EQ(colorOf(t, "editor_compassZoomedBG"), TVec4(0.3f, 0.45f, 0.65f, 0.75f));
    EXPECT_EQ(colorOf(t, "editor_infoPanelBG"), TVec4(0.3f, 0.45f, 0.65f, 0.75f));
    EXPECT_EQ(colorOf(t, "statusBarBG"), TVec4(0.3f, 0.45f, 0.65f, 1));
    EXPECT_EQ(colorOf(t, "ldrawHL_geoPrefix"), TVec4(0.75f, 0.75f, 0.75f, 1));
    // The first and last keys pin both ends of the order, which the written file follows.
    EXPECT_EQ(std::string(TRenderColors::key(0).name), "bevel0");
    EXPECT_EQ(std::string(TRenderColors::key(212).name), "editor_exportFrame");
    EXPECT_EQ(t.find("LDrawHL_geoPrefix"), nullptr);  // keys are exact
    TVec4 c;
    EXPECT_FALSE(t.color("noSuchKey", c));
}

TEST(GuiColorTable, ReadingKeepsWhatTheTextDoesNotGive) {
    struct Case {
        const char* key;
        const char* value;
        TVec4 expected;
    };
    // Each case starts from the default menu_BG, 0.3 0.45 0.65. Numbers fill the components from
    // the left, so "0.5" changes only the first and gives 0.5 0.45 0.65. A comma counts as a
    // decimal point, not as a separator: "0,5 0,5 0,5" is three halves.
    const Case cases[] = {
        {"menu_BG", "0.5", {0.5f, 0.45f, 0.65f, 1}},
        {"menu_BG", "0,5 0,5 0,5", {0.5f, 0.5f, 0.5f, 1}},
        {"menu_BG", "1 1 1 0.2", {1, 1, 1, 1}},             // opaque: the fourth number is ignored
        {"menu_BG", "0.1 x 0.2", {0.1f, 0.45f, 0.2f, 1}},   // a non-number keeps its component
        {"menu_BG", "\t0.1\t0.2  0.3 9 9", {0.1f, 0.2f, 0.3f, 1}},
        {"menu_BG", "-0.25 2 0", {-0.25f, 2, 0, 1}},        // handed on unclamped
        {"menu_BG", "", {0.3f, 0.45f, 0.65f, 1}},
        {"sourceWin_itemSel", "0 1 1", {0, 1, 1, 0.35f}},   // translucent: alpha kept when missing
        {"sourceWin_itemSel", "1 0 0 0.5", {1, 0, 0, 0.5f}},
        {"editor_infoPanelBG", "0 0 0 0", {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        TGuiColorTable t;
        // The extra key belongs to no colour and must be passed over without disturbing the one
        // under test.
        TIniValueIO g = groupOf({{c.key, c.value}, {"unknownKey", "1 1 1"}});
        t.colorsIO(g, true);
        EXPECT_EQ(colorOf(t, c.key), c.expected) << c.key << "=" << c.value;
    }
    // an empty group changes nothing
    TGuiColorTable t, defaults;
    TIniValueIO empty;
    t.colorsIO(empty, true);
    for (int i = 0; i < TGuiColorTable::count; ++i)
        EXPECT_EQ(t.at(i), defaults.at(i)) << TRenderColors::key(i).name;
}

TEST(GuiColorTable, WritingTheDefaultsGivesTheTemplateLinesInKeyOrder) {
    TGuiColorTable t;
    TIniFile ini;
    TIniKeyGroup* g = ini.getKeyGroup(TString("colors"));
    t.colorsIO(g->store, false);
    // Exactly one entry per key, so nothing is left out for having its default value.
    ASSERT_EQ(g->store.count(), 213);
    const char* const first[] = {"bevel0=0.6 0.6 0.6", "bevel1=0.7 0.7 0.7", "bevel2=0.3 0.3 0.3",
                                 "bevel3=0.9 0.9 0.9"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ((g->store.keyAt(i) + TString("=") + g->store.valueAt(i)).toUtf8(), first[i]);
    EXPECT_EQ(g->store.getValue(TString("editor_exportFrame"), TString()).toUtf8(), "1 0.5 0.13");
    EXPECT_EQ(g->store.keyAt(212).toUtf8(), "editor_exportFrame");
    // Numbers are written with six decimals where needed and without trailing zeros elsewhere, as
    // in 0.6 above.
    EXPECT_EQ(g->store.getValue(TString("menu_scrollBarBG"), TString()).toUtf8(), "0.439216 0.572549 0.745098");
    // Only a translucent key gets a fourth number; opaque ones are written with three.
    EXPECT_EQ(g->store.getValue(TString("sourceWin_itemSel"), TString()).toUtf8(), "0 1 1 0.35");
    // a negative zero is written 0, and what was written reads back
    t.at(0) = TVec4(-0.0f, 0.25f, 1, 1);
    // Writing again into the same group replaces the entries in place: index 0 still holds the
    // first key, now with the new value.
    t.colorsIO(g->store, false);
    EXPECT_EQ(g->store.valueAt(0).toUtf8(), "0 0.25 1");
    TGuiColorTable back;
    back.colorsIO(g->store, true);
    for (int i = 0; i < TGuiColorTable::count; ++i)
        EXPECT_EQ(back.at(i), t.at(i)) << TRenderColors::key(i).name;
}

// The editing settings switch XOR grid lines off unless the editing background is black; the
// table tells them after every read.
TEST(GuiColorTable, ReadHookSeesWhetherTheEditorBackgroundIsBlack) {
    struct Case {
        const char* value;
        bool black;
    };
    // The empty value leaves the default background in place, and that is not black. The 0.01 case
    // shows that a nearly black colour does not count as black.
    const Case cases[] = {{"0 0 0", true}, {"0 0 0.01", false}, {"", false}};
    for (const Case& c : cases) {
        TGuiColorTable t;
        int calls = 0;
        // Starts as the opposite of the expected answer, so a hook that never ran cannot pass by
        // chance.
        bool seen = !c.black;
        t.setReadHook([&](const TGuiColorTable& table) {
            ++calls;
            seen = table.editorBackgroundBlack();
        });
        TIniValueIO g = groupOf({{"editor_BG", c.value}});
        t.colorsIO(g, true);
        EXPECT_EQ(calls, 1) << c.value;
        EXPECT_EQ(seen, c.black) << c.value;
        t.colorsIO(g, false);
        EXPECT_EQ(calls, 1) << "writing tells nobody";
    }
}

// Plugged into the renderer's colours, the table answers every key; without it the defaults do.
TEST(GuiColorTable, RendererReadsTheTableOnceItIsTheSource) {
    TRenderColors colors;
    EXPECT_EQ(colors.color("statusBarText"), TVec4(1, 1, 1, 1));
    EXPECT_EQ(colors.color("sourceWin_itemSel"), TVec4(0, 1, 1, 0.35f));
    TGuiColorTable t;
    TIniValueIO g = groupOf({{"statusBarText", "0.2 0.4 0.6"}});
    t.colorsIO(g, true);
    // From here on lookups go to the table, so the changed text colour shows; before this call the
    // renderer's own defaults answered.
    colors.setSource(&t);
    EXPECT_EQ(colors.color("statusBarText"), TVec4(0.2f, 0.4f, 0.6f, 1));
    // An unknown key gives opaque black, also with the table plugged in.
    EXPECT_EQ(colors.color("nothing"), TVec4(0, 0, 0, 1));
}

// A component of 40 digits reads as infinity: that component keeps its value, with a warning.
TEST(GuiColorTable, ComponentsThatAreNoNumberKeepTheirValue) {
    // The capture must exist before the read, or the warning would be missed.
    zarvo_test::LogCapture log;
    TGuiColorTable t;
    // The defaults are saved first, because the read overwrites the components that are valid.
    const TVec4 status = colorOf(t, "statusBarBG");
    const TVec4 panel = colorOf(t, "editor_infoPanelBG");
    // A 1 followed by 39 zeros is beyond the largest float, about 3.4e38. Only the first component
    // of statusBarBG and the second of the panel colour are out of range, so their neighbours must
    // still be read.
    TIniValueIO g = groupOf({{"statusBarBG", "1000000000000000000000000000000000000000 0.5 0.25"},
                             {"editor_infoPanelBG", "0.1 -1000000000000000000000000000000000000000 0.5 nan"}});
    t.colorsIO(g, true);
    EXPECT_EQ(colorOf(t, "statusBarBG"), TVec4(status.x, 0.5f, 0.25f, 1));
    const TVec4 read = colorOf(t, "editor_infoPanelBG");
    // The alpha is compared with itself, so this line pins only the first three components. What
    // "nan" leaves behind is required only to be finite, on the next line.
    EXPECT_EQ(read, TVec4(0.1f, panel.y, 0.5f, read.w));
    EXPECT_TRUE(std::isfinite(read.w));
    EXPECT_TRUE(log.hasWarning("Colour \"statusBarBG\" has a component that is no number, it was kept."));
}
