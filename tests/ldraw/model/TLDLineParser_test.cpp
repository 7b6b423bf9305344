#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "ldraw/meta/TLDSimpleMetaLine.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDGeometryLines.h"
#include "ldraw/model/TLDLineParser.h"
#include "ldraw/model/TLDRefLine.h"
#include "ldraw/model/TLDSubFile.h"
#include "support/TestSupport.h"

namespace {

std::string className(const TLDLineBase& line) { return zarvo_test::typeName(typeid(line)); }

struct DispatchCase {
    const char* text;
    const char* cls;
    int category;
    int metaID;   // -1: not a meta
    const char* rest;
    bool texMapOnly;
};

// Which text makes which class, and what remainder the class is handed.
const DispatchCase dispatchCases[] = {
    {"", "TLDEmptyLine", 1, -1, "", false},
    {"   ", "TLDEmptyLine", 1, -1, "   ", false},
    {"7 foo", "TLDEmptyLine", 1, -1, "foo", false},
    {"-1 x", "TLDEmptyLine", 1, -1, "x", false},
    {"0", "TCommentMetaLine", 2, 1, "", false},
    {"0 // note", "TCommentMetaLine", 2, 1, "// note", false},
    {"0 FOO bar", "TCommentMetaLine", 2, 1, "FOO bar", false},
    {"0 LDRAW x", "TCommentMetaLine", 2, 1, "LDRAW x", false},
    {"0 CERTIFY", "TCommentMetaLine", 2, 1, "CERTIFY", false},
    {"0 !FOO bar", "TLDUnknownMetaLine", 2, 0, "!FOO bar", false},
    {"0 Name: x", "TLDNameMetaLine", 2, 10, "x", false},
    {"0 NAME x", "TLDNameMetaLine", 2, 10, "x", false},
    {"0 name: model.ldr", "TLDNameMetaLine", 2, 10, "model.ldr", false},
    {"0 CLEAR", "TClearMetaLine", 2, 6, "", false},
    {"0 PAUSE", "TLDPauseMetaLine", 2, 7, "", false},
    {"0 SAVE", "TLDSaveMetaLine", 2, 8, "", false},
    {"0 FILE main.ldr", "TLDMPDMetaLine", 2, 19, "main.ldr", false},
    {"0 STEP", "TLDStepMetaLine", 2, 2, "", false},
    {"0 OFFICIAL PART", "TLDGenericMetaLine", 2, 9, "", false},
    {"0 OFFICIAL PART x", "TCommentMetaLine", 2, 1, "OFFICIAL PART x", false},
    {"0 OFFICIAL", "TCommentMetaLine", 2, 1, "OFFICIAL", false},
    {"0 !ZARVO", "TUnknownZarvoMetaLine", 2, 26, "", false},
    {"0 !ZARVO PART", "TUnknownZarvoMetaLine", 2, 26, "PART", false},
    {"0 !ZARVO FUTURE_META [a=1]", "TUnknownZarvoMetaLine", 2, 26, "FUTURE_META [a=1]", false},
    {"0 !ZARVO SNAP_SPH [id=x]", "TLDGenericMetaLine", 2, 34, "[id=x]", false},
    {"0 !: 4 16 0 0 0 1 0 0 1 1 0 0 1 0", "TLDQuadLine", 6, -1, "16 0 0 0 1 0 0 1 1 0 0 1 0", true},
    {"0 !: 0 // inside", "TCommentMetaLine", 2, 1, "// inside", true},
    {"0 !:", "TLDEmptyLine", 1, -1, "", true},
    {"1 16 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat", "TLDRefLine", 3, -1, "16 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat", false},
    {"2 24 0 0 0 1 0 0", "TLDEdgeLine", 4, -1, "24 0 0 0 1 0 0", false},
    {"3 16 0 0 0 1 0 0 0 1 0", "TLDTriangleLine", 5, -1, "16 0 0 0 1 0 0 0 1 0", false},
    {"4 16 0 0 0 1 0 0 1 1 0 0 1 0", "TLDQuadLine", 6, -1, "16 0 0 0 1 0 0 1 1 0 0 1 0", false},
    {"5 24 0 0 0 1 0 0 0 1 0 0 -1 0", "TCondEdgeLine", 7, -1, "24 0 0 0 1 0 0 0 1 0 0 -1 0", false},
    {"\t3  16 0 0 0 1 0 0 0 1 0", "TLDTriangleLine", 5, -1, " 16 0 0 0 1 0 0 0 1 0", false},
};

}  // namespace

TEST(TLDLineParser, DispatchTable) {
    for (const DispatchCase& c : dispatchCases) {
        SCOPED_TRACE(c.text);
        TString rest;
        std::unique_ptr<TLDLineBase> line(parseLDLine(nullptr, nullptr, TString(c.text), rest));
        ASSERT_TRUE(line);
        EXPECT_EQ(className(*line), c.cls);
        EXPECT_EQ(line->getCategory(), c.category);
        if (c.metaID >= 0) {
            EXPECT_EQ(line->getMetaID(), c.metaID);
        }
        EXPECT_EQ(rest.toUtf8(), c.rest);
        EXPECT_EQ(line->isTexMapOnly(), c.texMapOnly);
        // Reading never changes what is written back.
        line->parseLine(rest, nullptr);
        EXPECT_EQ(line->text().toUtf8(), c.text);
    }
}

TEST(TLDLineParser, NameFormAndTexMapOnlyRegeneration) {
    TString rest;
    std::unique_ptr<TLDLineBase> colon(parseLDLine(nullptr, nullptr, TString("0 Name: x"), rest));
    std::unique_ptr<TLDLineBase> old(parseLDLine(nullptr, nullptr, TString("0 NAME x"), rest));
    EXPECT_TRUE(static_cast<TLDNameMetaLine&>(*colon).colonForm);
    EXPECT_FALSE(static_cast<TLDNameMetaLine&>(*old).colonForm);

    std::unique_ptr<TLDLineBase> tri(parseLDLine(nullptr, nullptr, TString("0 !: 3 16 0 0 0 1.50 0 0 0 1 0"), rest));
    tri->parseLine(rest, nullptr);
    tri->markChanged();
    EXPECT_EQ(tri->text().toUtf8(), "0 !: 3 16 0 0 0 1.5 0 0 0 1 0");
}

TEST(TLDLineParser, NumbersOfGeometryAndReferenceLines) {
    struct Case {
        const char* text;
        uint32_t colour;
        float firstX;
    };
    const Case cases[] = {
        {"3 0x2FF0000 1e-05 0 0 1 0 0 0 1 0", 0x2FF0000u, 0.0f},  // exponent: not a number
        {"3 #ff00 1,5 0 0 1 0 0 0 1 0", 0xFF00u, 1.5f},             // comma as decimal separator
        {"3 0X2FF0000 2 0 0 1 0 0 0 1 0", 0u, 2.0f},                // upper-case X: default colour
        {"3 16 -3", 16u, -3.0f},                                    // missing numbers read as 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TString rest;
        std::unique_ptr<TLDLineBase> line(parseLDLine(nullptr, nullptr, TString(c.text), rest));
        line->parseLine(rest, nullptr);
        auto& tri = static_cast<TLDTriangleLine&>(*line);
        EXPECT_EQ(tri.colour, c.colour);
        EXPECT_EQ(tri.points[0].x, c.firstX);
    }
    // Direct colours come back in decimal.
    TString rest;
    std::unique_ptr<TLDLineBase> ref(
        parseLDLine(nullptr, nullptr, TString("1 0x2FF0000 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat"), rest));
    ref->parseLine(rest, nullptr);
    TString t;
    ref->getText(t, true, true);
    EXPECT_EQ(t.toUtf8(), "1 50266112 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat");
}

TEST(TLDLineParser, FactoryMakesDefaultLinesOfAKind) {
    TLDFile file(TString("\\tmp\\model.ldr"), TString(), 0, 0, true, false);
    TLDSubFile* s = file.mainSubFile();
    for (int kind : {0, 1, 33, 36, -1, 56})
        EXPECT_EQ(newLDLine(TLDLineKind(kind), s), nullptr) << kind;
    EXPECT_EQ(newLDLine(lkLine, nullptr), nullptr);
    for (int kind : {2, 3, 4, 5, 6, 7, 17, 26}) {
        std::unique_ptr<TLDLineBase> line(newLDLine(TLDLineKind(kind), s));
        ASSERT_TRUE(line) << kind;
        EXPECT_EQ(line->getLineKind(), kind);
        EXPECT_EQ(line->getSubFile(), s);
        EXPECT_EQ(line->getFile(), &file);
        EXPECT_TRUE(line->getRawText().isEmpty());
    }
}
