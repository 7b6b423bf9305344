/*
 * Checks the library colour object from its three sources: a bare code, a parsed !COLOUR line, and
 * a calculation from other colours. The helper fromDef takes a definition line through
 * parseLDLine, parseLine and setFromDef, while decoded goes straight to setCode; both return a
 * colour by value, which the tests then ask for its kind, caption, RGBA values, edge, flags and
 * filter groups. A recording target takes the renderer's place, so glApply can be checked without
 * a GL context. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ldraw/library/TLDrawColor.h"
#include "ldraw/meta/TColorDefMetaLine.h"
#include "ldraw/model/TLDLineParser.h"

namespace {

std::string lDrawColorU8(const TString& s) { return s.toUtf8(); }

// The text must be a !COLOUR line, because the result of the cast is dereferenced without a check.
// Parsing takes two steps: parseLDLine creates the line object and fills rest, and parseLine then
// reads the values from rest. The line object is destroyed on return, while the colour lives on by
// value.
TLDrawColor fromDef(const char* line) {
    TString rest;
    std::unique_ptr<TLDLineBase> made(parseLDLine(nullptr, nullptr, TString(line), rest));
    made->parseLine(rest, nullptr);
    TLDrawColor color;
    color.setFromDef(*dynamic_cast<TColorDefMetaLine*>(made.get()));
    return color;
}

TLDrawColor decoded(uint32_t code) {
    TLDrawColor color;
    color.setCode(code);
    return color;
}

// The tolerance lets the tables use rounded decimals: 0x80 is 128 / 255 = 0.50196, written as
// 0.502.
void expectRgba(const TVec4& c, float r, float g, float b, float a) {
    EXPECT_NEAR(c.x, r, 0.001);
    EXPECT_NEAR(c.y, g, 0.001);
    EXPECT_NEAR(c.z, b, 0.001);
    EXPECT_NEAR(c.w, a, 0.001);
}

TEST(TLDrawColor, CodesWithoutDefinitionDecode) {
    // The leading hex digit selects the form. 2 and 3 carry one RGB value of six digits, 3 with
    // alpha 0.75. 4 averages two colours of three digits: 0x4F0F000 mixes F0F and 000 into 0.5, 0,
    // 0.5. 5 shows the first of the two and 6 the second, again with alpha 0.75: F80 gives 15/15,
    // 8/15 = 0.533 and 0. 7 is fully transparent.
    struct Case {
        uint32_t code;
        TLDColorKind kind;
        float r, g, b, a;
        // Codes up to 0x1FFFFFF appear in decimal, so 0x123 reads 291, and the larger ones in
        // hexadecimal. The flag T is added when alpha is below 1.
        const char* caption;
    } cases[] = {
        {16, ckInherited, 0.75f, 0.75f, 0.75f, 1, "16(P): Inherited"},
        {24, ckInherited, 0.75f, 0.75f, 0.75f, 1, "24(P): Inherited"},
        {0x2FF8000, ckDecoded, 1, 0.502f, 0, 1, "0x2FF8000(P): Decoded"},
        {0x3FF8000, ckDecoded, 1, 0.502f, 0, 0.75f, "0x3FF8000(T/P): Decoded"},
        {0x4F00F00, ckDecoded, 1, 0, 0, 1, "0x4F00F00(P): Decoded"},
        {0x4F0F000, ckDecoded, 0.5f, 0, 0.5f, 1, "0x4F0F000(P): Decoded"},
        {0x5F80123, ckDecoded, 1, 0.533f, 0, 0.75f, "0x5F80123(T/P): Decoded"},
        {0x6123F80, ckDecoded, 1, 0.533f, 0, 0.75f, "0x6123F80(T/P): Decoded"},
        {0x7000000, ckDecoded, 0, 0, 0, 0, "0x7000000(T/P): Decoded"},
        {600, ckMissing, 0.3f, 0.3f, 0.3f, 1, "600(P): MISSING"},
        {0x1FFFFFF, ckMissing, 0.3f, 0.3f, 0.3f, 1, "33554431(P): MISSING"},
        {0x8000000, ckMissing, 0.3f, 0.3f, 0.3f, 1, "0x8000000(P): MISSING"},
        {0x123, ckMissing, 0.3f, 0.3f, 0.3f, 1, "291(P): MISSING"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        TLDrawColor color = decoded(c.code);
        // The code is kept as given even when no colour can be made from it.
        EXPECT_EQ(color.code(), c.code);
        EXPECT_EQ(color.kind(), c.kind);
        EXPECT_EQ(color.materialKind(), 0);
        EXPECT_EQ(color.glMaterial(), 1);
        expectRgba(color.color(), c.r, c.g, c.b, c.a);
        EXPECT_EQ(lDrawColorU8(color.getCaption()), c.caption);
        if (c.kind != ckDecoded)  // inherited and placeholder colours have a white edge
            expectRgba(color.edgeColor(), 1, 1, 1, 1);
    }
    EXPECT_EQ(lDrawColorU8(TLDrawColor::codeText(0x2000001)), "0x2000001");
    // The highest bit must not turn the text negative: read as a signed number this code would be
    // -1.
    EXPECT_EQ(lDrawColorU8(TLDrawColor::codeText(0xFFFFFFFF)), "0xFFFFFFFF");
}

TEST(TLDrawColor, DefinitionsGiveNameColoursEdgeAndMaterial) {
    TLDrawColor black = fromDef("0 !COLOUR Black CODE 0 VALUE #05131D EDGE #5A5A5A");
    EXPECT_EQ(black.kind(), ckDefined);
    EXPECT_EQ(lDrawColorU8(black.name()), "Black");
    expectRgba(black.color(), 5 / 255.f, 19 / 255.f, 29 / 255.f, 1);
    expectRgba(black.edgeColor(), 90 / 255.f, 90 / 255.f, 90 / 255.f, 1);

    TLDrawColor clear = fromDef("0 !COLOUR Trans__Clear_ CODE 47 VALUE #FCFCFC EDGE #C3C3C3 ALPHA 128");
    // The underscores of the definition are dropped from the name, doubled and trailing ones too.
    EXPECT_EQ(lDrawColorU8(clear.name()), "TransClear");
    EXPECT_NEAR(clear.color().w, 128 / 255.f, 1e-6);
    EXPECT_EQ(lDrawColorU8(clear.getCaption()), "47(T/P): TransClear");

    // Code 16 stays the inherited colour even with a definition of its own, and the name in that
    // definition gives way to "Inherited".
    TLDrawColor main = fromDef("0 !COLOUR Main_Colour CODE 16 VALUE #7F7F7F EDGE #333333");
    EXPECT_EQ(main.kind(), ckInherited);
    EXPECT_EQ(lDrawColorU8(main.name()), "Inherited");

    // Material kinds and their renderer materials and flags.
    struct Finish {
        const char* word;
        // The renderer material is the kind plus one, from plain (0 gives 1) to METAL (5 gives 6).
        // A custom MATERIAL breaks the pattern: it falls back to material 1 and adds no flag
        // letter.
        int kind, glMaterial;
        const char* flags;
    } finishes[] = {{"", 0, 1, "P"},          {"CHROME", 1, 2, "C"}, {"PEARLESCENT", 2, 3, "PL"},
                    {"RUBBER", 3, 4, "R"},    {"MATTEMETALLIC", 4, 5, "MM"}, {"METAL", 5, 6, "M"},
                    {"MATERIAL GLITTER", 6, 1, ""}};
    for (const Finish& f : finishes) {
        SCOPED_TRACE(f.word);
        std::string line = std::string("0 !COLOUR X CODE 3 VALUE #FF0000 EDGE #333333 ") + f.word;
        TLDrawColor c = fromDef(line.c_str());
        EXPECT_EQ(c.materialKind(), f.kind);
        EXPECT_EQ(c.glMaterial(), f.glMaterial);
        TString flags;
        c.getFlags(flags);
        EXPECT_EQ(lDrawColorU8(flags), f.flags);
    }

    // Without EDGE the edge is calculated: lightness moved, saturation halved.
    TLDrawColor noEdgeBlack = fromDef("0 !COLOUR B CODE 3 VALUE #000000");
    // Black moves up from lightness 0 by 0.25, and white below moves down from 1 by the same
    // amount. Both have saturation 0, so halving it changes nothing.
    expectRgba(noEdgeBlack.edgeColor(), 0.25f, 0.25f, 0.25f, 1);
    TLDrawColor noEdgeWhite = fromDef("0 !COLOUR W CODE 3 VALUE #FFFFFF");
    expectRgba(noEdgeWhite.edgeColor(), 0.75f, 0.75f, 0.75f, 1);
    TLDrawColor noEdgeRed = fromDef("0 !COLOUR R CODE 3 VALUE #FF0000");  // l 0.5, s 1
    // Lightness goes from 0.5 to 0.375 and saturation from 1 to 0.5. The channels then spread by 2
    // * 0.375 * 0.5 = 0.375 around the lightness: 0.375 + 0.1875 = 0.5625 and 0.375 - 0.1875 =
    // 0.1875.
    expectRgba(noEdgeRed.edgeColor(), 0.5625f, 0.1875f, 0.1875f, 1);
}

TEST(TLDrawColor, CalculatedColoursMixAndVeil) {
    TLDrawColor red = fromDef("0 !COLOUR Red CODE 4 VALUE #FF0000 EDGE #330000");
    TLDrawColor blue = fromDef("0 !COLOUR Blue CODE 1 VALUE #0000FF EDGE #000033 CHROME");
    TLDrawColor mix;
    // 321 is 256 + 16 * 4 + 1, the code that stands for colours 4 and 1. The mix is plain plastic
    // although blue is chrome.
    mix.makeDithered(321, red, blue);
    EXPECT_EQ(mix.kind(), ckDithered);
    EXPECT_EQ(mix.materialKind(), 0);
    EXPECT_EQ(lDrawColorU8(mix.name()), "Dithered (#4+#1)");
    expectRgba(mix.color(), 0.5f, 0, 0.5f, 1);
    // The edges are averaged like the colours: 0x33 is 0.2, and its mean with 0 is 0.1.
    expectRgba(mix.edgeColor(), 0.1f, 0, 0.1f, 1);

    TLDrawColor veil;
    veil.makeAutoTrans(36, red);
    EXPECT_EQ(veil.kind(), ckAutoTrans);
    EXPECT_EQ(lDrawColorU8(veil.name()), "Auto trans (#4)");
    expectRgba(veil.color(), 1, 0, 0, 0.75f);
    // Only the face becomes transparent; the edge is that of the source colour and stays opaque.
    expectRgba(veil.edgeColor(), 0.2f, 0, 0, 1);
    EXPECT_EQ(lDrawColorU8(veil.getCaption()), "36(T/P): Auto trans (#4)");
}

TEST(TLDrawColor, InfoTextAndFilterGroups) {
    TString info;
    fromDef("0 !COLOUR Red CODE 4 VALUE #FF0000 EDGE #333333").getInfoText(info);
    EXPECT_EQ(lDrawColorU8(info), "Red (4, P)");
    // The same string is used again, so this also shows that getInfoText replaces the old text
    // instead of appending to it.
    decoded(16).getInfoText(info);
    EXPECT_EQ(lDrawColorU8(info), "Inherited (16, P)");
    // A colour without name.
    fromDef("0 !COLOUR _ CODE 4 VALUE #FF0000 EDGE #333333").getInfoText(info);
    EXPECT_EQ(lDrawColorU8(info), " (4, P)");

    // Groups 0..11 of colorGroupKeys; anything else answers false.
    struct Case {
        const char* name;
        TLDrawColor color;
        // Group 0 takes every colour of this table, 1 the transparent ones and 2 plain plastic. 3
        // to 7 are chrome, pearl, rubber, metal and matte metal; the last two stand in the
        // opposite order to their material kinds. 8 to 11 go by origin: inherited, decoded,
        // dithered, auto trans. A placeholder has no group for its origin.
        std::vector<int> groups;
    } cases[] = {
        {"opaque plastic", fromDef("0 !COLOUR Red CODE 4 VALUE #FF0000 EDGE #333333"), {0, 2}},
        {"transparent chrome", fromDef("0 !COLOUR T CODE 5 VALUE #FF0000 EDGE #333333 ALPHA 128 CHROME"), {0, 1, 3}},
        {"pearl", fromDef("0 !COLOUR P CODE 5 VALUE #FF0000 EDGE #333333 PEARLESCENT"), {0, 4}},
        {"rubber", fromDef("0 !COLOUR R CODE 5 VALUE #FF0000 EDGE #333333 RUBBER"), {0, 5}},
        {"metal", fromDef("0 !COLOUR M CODE 5 VALUE #FF0000 EDGE #333333 METAL"), {0, 6}},
        {"matte metal", fromDef("0 !COLOUR M CODE 5 VALUE #FF0000 EDGE #333333 MATTEMETALLIC"), {0, 7}},
        {"custom material", fromDef("0 !COLOUR M CODE 5 VALUE #FF0000 EDGE #333333 MATERIAL X"), {0}},
        {"main colour", decoded(16), {0, 2, 8}},
        {"edge colour defined", fromDef("0 !COLOUR E CODE 24 VALUE #7F7F7F EDGE #333333"), {0, 2, 8}},
        {"decoded", decoded(0x2FF0000), {0, 2, 9}},
        {"decoded transparent", decoded(0x3FF0000), {0, 1, 2, 9}},
        {"placeholder", decoded(600), {0, 2}},
    };
    TLDrawColor dithered;
    dithered.makeDithered(300, decoded(0x2FF0000), decoded(0x20000FF));
    TLDrawColor veil;
    veil.makeAutoTrans(40, decoded(0x2FF0000));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> groups;
        // The range starts one below the first group and ends one above the last, so an
        // out-of-range number that matched would show up in the list.
        for (int k = -1; k <= 12; ++k)
            if (c.color.matchesFilterKind(k))
                groups.push_back(k);
        EXPECT_EQ(groups, c.groups);
    }
    EXPECT_TRUE(dithered.matchesFilterKind(10));
    EXPECT_FALSE(dithered.matchesFilterKind(11));
    EXPECT_TRUE(veil.matchesFilterKind(11));
    EXPECT_TRUE(veil.matchesFilterKind(1));
}

// Records what glApply sets; material 2 (chrome) draws at half brightness.
class FakeTarget : public TLDColorTarget {
public:
    int currentMaterial() const override { return current; }
    void applyMaterial(int glMaterial) override {
        // The material must be remembered here, because glApply compares it with the one it needs
        // before switching.
        current = glMaterial;
        applied.push_back(glMaterial);
    }
    float colorMultiplier(int glMaterial) const override { return glMaterial == 2 ? 0.5f : 1.0f; }
    // The number of stored components tells afterwards which of the two setters was called.
    void setColor3(float r, float g, float b) override { set = {r, g, b}; }
    void setColor4(float r, float g, float b, float a) override { set = {r, g, b, a}; }
    int current = 0;
    std::vector<int> applied;
    std::vector<float> set;
};

TEST(TLDrawColor, GlApplySwitchesMaterialOnlyWhenItDiffers) {
    TLDrawColor chrome = fromDef("0 !COLOUR C CODE 5 VALUE #FF8000 EDGE #102030 ALPHA 51 CHROME");
    FakeTarget target;
    chrome.glApply(target, false, true);
    EXPECT_EQ(target.applied, std::vector<int>{2});
    ASSERT_EQ(target.set.size(), 4u);
    EXPECT_NEAR(target.set[0], 0.5f, 1e-6);
    // 0x80 is 128, halved by the chrome multiplier of the target. Alpha is not scaled: 51 / 255
    // stays 0.2.
    EXPECT_NEAR(target.set[1], 0.5f * 128 / 255.f, 1e-6);
    EXPECT_NEAR(target.set[3], 0.2f, 1e-6);
    chrome.glApply(target, false, false);
    EXPECT_EQ(target.applied, std::vector<int>{2});  // already current
    EXPECT_EQ(target.set.size(), 3u);
    chrome.glApply(target, true, true);  // edges: material 0, edge colour, three components
    EXPECT_EQ(target.applied, (std::vector<int>{2, 0}));
    ASSERT_EQ(target.set.size(), 3u);
    // Edges are drawn with material 0, whose multiplier is 1, so the edge colour arrives at full
    // brightness.
    EXPECT_NEAR(target.set[2], 0x30 / 255.f, 1e-6);
    chrome.glApply(target, true, false);
    EXPECT_EQ(target.applied.size(), 2u);
}

}  // namespace
