/*
 * Checks file type, keywords and category lines by parsing text, inspecting the fields and
 * comparing the saved text before and after an edit. The file type tests turn on TLDFileTypeInfo,
 * where partType and isLDrawOrg together give fileTypeCode through updateFileTypeCode, and
 * setFileTypeCode goes the other way. Parsing has the code filled in already, but code that sets
 * the fields by hand has to call updateFileTypeCode afterwards. Keywords are split into a list on
 * reading and joined again on writing.
 */
#include <gtest/gtest.h>

#include <vector>

#include "MetaTestSupport.h"
#include "ldraw/meta/TLDFileTypeMetaLine.h"
#include "ldraw/meta/TLDKeywordsMetaLine.h"
#include "ldraw/meta/TLDMetaFactory.h"
#include "ldraw/model/TLDLineParser.h"
#include "support/LogCapture.h"

using namespace metatest;

namespace {

TEST(TLDFileTypeMetaLine, ReadsTypeQualifiersAndRelease) {
    struct Case {
        const char* line;
        int partType;
        bool official, isLDrawOrg;
        bool alias, physical, flexible;
        // 0 for ORIGINAL and for the older form, 1 for UPDATE with its date, 2 where an !LDRAW_ORG
        // line has no release word.
        int releaseKind;
        const char* release;
        const char* unknown;
        // Follows from the part type and the form of the line: type 1 gives 5 after !LDRAW_ORG but
        // 2 as "0 OFFICIAL PART".
        int code;
        // Differs from the source where reading normalises: LDRAWORG becomes !LDRAW_ORG,
        // UN-OFFICIAL becomes UNOFFICIAL, words after the release date are lost, and known
        // qualifiers take a fixed order with unknown ones behind them, so "Odd Alias Stranger"
        // turns into "Alias Odd Stranger".
        const char* rebuilt;
        std::vector<std::string> warnings;
    } cases[] = {
        {"0 !LDRAW_ORG Unofficial_Part Alias UPDATE 2004-01", 1, false, true, true, false, false, 1, "2004-01", "", 5,
         "0 !LDRAW_ORG Unofficial_Part Alias UPDATE 2004-01", {}},
        {"0 !LDRAW_ORG unofficial_part", 1, false, true, false, false, false, 2, "", "", 5,
         "0 !LDRAW_ORG Unofficial_Part", {}},
        {"0 !LDRAW_ORG Part UPDATE 2004-01 trailing words", 1, true, true, false, false, false, 1, "2004-01", "", 5,
         "0 !LDRAW_ORG Part UPDATE 2004-01", {}},
        {"0 !LDRAW_ORG HI-RES PRIMITIVE ORIGINAL", 12, true, true, false, false, false, 0, "", "", 12,
         "0 !LDRAW_ORG Hi-Res Primitive ORIGINAL", {}},  // a dateless release word stays
        {"0 LDRAW_ORG VRAX Subpart flexible_section physical_colour", 2, true, true, false, true, true, 2, "", "", 6,
         "0 !LDRAW_ORG Subpart Physical_Colour Flexible_Section", {}},
        {"0 LDRAWORG 48_Primitive Odd Alias Stranger", 4, true, true, true, false, false, 2, "", "Odd Stranger", 8,
         "0 !LDRAW_ORG 48_Primitive Alias Odd Stranger",
         {"Unknown qualifiers: \"Odd\" will only preserve value.",
          "Unknown qualifiers: \"Stranger\" will only preserve value."}},
        {"0 !LDRAW_ORG Configuration UPDATE 2024-04-05", 7, true, true, false, false, false, 1, "2024-04-05", "", 11,
         "0 !LDRAW_ORG Configuration UPDATE 2024-04-05", {}},
        {"0 !LDRAW_ORG Cross-reference", 14, true, true, false, false, false, 2, "", "", 12,
         "0 !LDRAW_ORG Cross-reference", {}},
        // The older form.
        {"0 UN-OFFICIAL MODEL", 6, false, false, false, false, false, 0, "", "", 3, "0 UNOFFICIAL MODEL", {}},
        {"0 OFFICIAL PART", 1, true, false, false, false, false, 0, "", "", 2, "0 OFFICIAL PART", {}},
        {"0 unofficial primitive", 3, false, false, false, false, false, 0, "", "", 1, "0 UNOFFICIAL PRIMITIVE", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        zarvo_test::LogCapture log;
        auto line = parse(c.line, log.sink());
        auto* type = dynamic_cast<TLDFileTypeMetaLine*>(line.get());
        ASSERT_NE(type, nullptr);
        const TLDFileTypeInfo& t = type->typeInfo;
        EXPECT_EQ(type->getTextState(), tsParsed);
        EXPECT_EQ(t.partType, c.partType);
        EXPECT_EQ(t.isOfficial, c.official);
        EXPECT_EQ(t.isLDrawOrg, c.isLDrawOrg);
        EXPECT_EQ(t.qualifiers[TLDFileTypeInfo::qAlias], c.alias);
        EXPECT_EQ(t.qualifiers[TLDFileTypeInfo::qPhysicalColour], c.physical);
        EXPECT_EQ(t.qualifiers[TLDFileTypeInfo::qFlexibleSection], c.flexible);
        EXPECT_EQ(t.releaseKind, c.releaseKind);
        EXPECT_EQ(u8(t.releaseText), c.release);
        EXPECT_EQ(u8(t.unknownQualifiers), c.unknown);
        EXPECT_EQ(t.fileTypeCode, c.code);
        EXPECT_EQ(log.messages(logLevelWarning), c.warnings);
        EXPECT_EQ(written(*type), c.line);
        type->markChanged();
        EXPECT_EQ(written(*type), c.rebuilt);
        // What is rebuilt reads back the same.
        auto again = parse(c.rebuilt, nullptr);
        const TLDFileTypeInfo& a = static_cast<TLDFileTypeMetaLine*>(again.get())->typeInfo;
        EXPECT_EQ(a.partType, t.partType);
        EXPECT_EQ(a.isOfficial, t.isOfficial);
        EXPECT_EQ(a.releaseText, t.releaseText);
        EXPECT_EQ(a.fileTypeCode, t.fileTypeCode);
    }
}

TEST(TLDFileTypeMetaLine, UnknownTypesAreKeptAsReadAndOtherOldFormsAreComments) {
    zarvo_test::LogCapture log;
    auto line = parse("0 !LDRAW_ORG 8_Primitive UPDATE 2016-01", log.sink());
    EXPECT_EQ(line->getTextState(), tsUnsupported);
    EXPECT_EQ(log.messages(logLevelWarning), std::vector<std::string>{"Unknown/malformed filetype, ignoring."});
    // An edit mark does not make an unsupported line rebuild itself, nor do the two true flags of
    // getText below; otherwise the unknown type 8_Primitive would be lost on saving.
    line->markChanged();
    EXPECT_EQ(written(*line), "0 !LDRAW_ORG 8_Primitive UPDATE 2016-01");
    TString forced;
    line->getText(forced, true, true);
    EXPECT_EQ(u8(forced), "0 !LDRAW_ORG 8_Primitive UPDATE 2016-01");

    // These miss the older form by a surplus word, a missing type and a type it does not take, so
    // they fall back to plain comments and keep their text.
    for (const char* comment : {"0 OFFICIAL PART extra", "0 OFFICIAL", "0 UNOFFICIAL SHORTCUT"}) {
        auto c = parse(comment, nullptr);
        EXPECT_EQ(c->getMetaID(), metaComment) << comment;
        EXPECT_EQ(written(*c), comment);
    }

    RunRecorder runs;
    parse("0 !LDRAW_ORG Unofficial_Part Alias UPDATE 2004-01", nullptr)->writeSourceRuns(runs);
    EXPECT_EQ(runs.text(), "0 !LDRAW_ORG Unofficial_Part Alias UPDATE 2004-01");
    EXPECT_EQ(runs.styleOf("Unofficial_Part"), "LDrawHL_metaValue");
    EXPECT_EQ(runs.styleOf("Alias"), "LDrawHL_metaComment");
    EXPECT_EQ(runs.styleOf("UPDATE"), "LDrawHL_metaParam");
    EXPECT_EQ(runs.styleOf("2004-01"), "LDrawHL_metaValue");
    RunRecorder old;
    parse("0 OFFICIAL MODEL", nullptr)->writeSourceRuns(old);
    EXPECT_EQ(old.text(), "0 OFFICIAL MODEL");
    // In the older form the type word is styled as a keyword, unlike Unofficial_Part above, which
    // is styled as a value.
    EXPECT_EQ(old.styleOf("MODEL"), "LDrawHL_metaKW");
}

TEST(TLDFileTypeInfo, CodesTypesAndAssignment) {
    // The file type code of every type in both forms.
    const int official[] = {0, 5, 6, 7, 8, 9, 10, 11, 12, 12, 12, 12, 12, 12, 12};
    // Indexed by part type. Types 0, 2, 4 and 7 have no code in the older form and give 0, while 8
    // to 14 give 12 in both forms.
    const int generic[] = {0, 2, 0, 1, 0, 4, 3, 0, 12, 12, 12, 12, 12, 12, 12};
    TLDFileTypeInfo info;
    EXPECT_EQ(info.fileTypeCode, 0);
    EXPECT_TRUE(info.isLDrawOrg);
    for (int type = 0; type < 15; ++type) {
        // Setting the fields leaves fileTypeCode stale until updateFileTypeCode runs, hence the
        // call after every change.
        info.partType = type;
        info.isLDrawOrg = true;
        info.updateFileTypeCode();
        EXPECT_EQ(info.fileTypeCode, official[type]) << type;
        info.isLDrawOrg = false;
        info.updateFileTypeCode();
        EXPECT_EQ(info.fileTypeCode, generic[type]) << type;
    }
    // setFileTypeCode and the type it gives; codes 1 to 4 are the older form.
    const int typeOfCode[] = {-1, 3, 1, 6, 5, 1, 2, 3, 4, 5, 6, 7, 9};
    for (int code = 1; code <= 12; ++code) {
        TLDFileTypeInfo t;
        // The third argument matters for code 12 alone, which covers several types: it yields type
        // 9 here, while code 5 yields type 1 although 9 is passed too.
        EXPECT_TRUE(t.setFileTypeCode(code, true, 9)) << code;
        EXPECT_EQ(t.partType, typeOfCode[code]) << code;
        EXPECT_EQ(t.isLDrawOrg, code > 4) << code;
        t.updateFileTypeCode();
        EXPECT_EQ(t.fileTypeCode, code) << code;
    }
    TLDFileTypeInfo unchanged;
    unchanged.partType = 6;
    // Codes just outside 1 to 12 are refused, and the type set before must survive.
    EXPECT_FALSE(unchanged.setFileTypeCode(0, true, 1));
    EXPECT_FALSE(unchanged.setFileTypeCode(13, true, 1));
    EXPECT_EQ(unchanged.partType, 6);

    TLDFileTypeInfo full;
    // Code 5 with false gives Unofficial_Part; the three flags are Alias, Physical_Colour and
    // Flexible_Section, so the middle one is missing from the text.
    full.set(5, false, TString("2024-01"), 1, true, false, true, TString("Odd"), 0);
    TString text;
    full.buildText(text);
    EXPECT_EQ(u8(text), "Unofficial_Part Alias Flexible_Section Odd UPDATE 2024-01");
    TLDFileTypeMetaLine line(nullptr, TString(), nullptr, kwLDrawOrgBang);
    line.assignTypeInfo(full);
    // assignTypeInfo marks the line changed by itself; no markChanged call is needed.
    EXPECT_EQ(line.getChangeState(), csChanged);
    EXPECT_EQ(rebuilt(line), "0 !LDRAW_ORG Unofficial_Part Alias Flexible_Section Odd UPDATE 2024-01");
    EXPECT_EQ(description(line), "LDraw.org file type meta.");
}

TEST(TLDKeywordsMetaLine, SplitsTrimsAndJoins) {
    auto line = parse("0 !KEYWORDS a, b,,c ", nullptr);
    auto* kw = dynamic_cast<TLDKeywordsMetaLine*>(line.get());
    ASSERT_NE(kw, nullptr);
    // The empty entry between the two commas is dropped, leaving a, b and c. A wrong count has to
    // stop the test before index 2 is read.
    ASSERT_EQ(kw->keywords.count(), 3);
    EXPECT_EQ(u8(kw->keywords[2]), "c");
    EXPECT_EQ(kw->keywordsCopy.count(), 3);
    EXPECT_EQ(written(*kw), "0 !KEYWORDS a, b,,c ");
    kw->markChanged();
    EXPECT_EQ(written(*kw), "0 !KEYWORDS a, b, c");
    // Line breaks are trimmed like blanks and the empty entry after the last comma goes, so two
    // keywords are left.
    kw->setKeywords(TString(" Technic , Beam\r\n,"));
    EXPECT_EQ(kw->keywordsCopy.count(), 2);
    EXPECT_EQ(u8(kw->keywordsCopy[1]), "Beam");
    EXPECT_EQ(written(*kw), "0 !KEYWORDS Technic, Beam");
    RunRecorder runs;
    kw->writeSourceRuns(runs);
    EXPECT_EQ(runs.styleOf("Technic, Beam"), "LDrawHL_metaValue");
    kw->setKeywords(TString());
    EXPECT_EQ(written(*kw), "0 !KEYWORDS");

    auto category = parse("0 !CATEGORY  Brick ", nullptr);
    ASSERT_NE(dynamic_cast<TCategoryMetaLine*>(category.get()), nullptr);
    EXPECT_EQ(u8(static_cast<TCategoryMetaLine*>(category.get())->getMetaText()), "Brick");
    category->markChanged();
    EXPECT_EQ(written(*category), "0 !CATEGORY Brick");

    FakeUi ui;
    EXPECT_TRUE(kw->showPropsDialog(nullptr));
    EXPECT_TRUE(category->showPropsDialog(nullptr));
    EXPECT_EQ(ui.dialogs, (std::vector<std::string>{"runKeywordsMetaDlg Keywords line properties",
                                                    "runCategoryMetaDlg Category line properties"}));
    EXPECT_EQ(description(*kw), "Keywords meta.");
    EXPECT_EQ(description(*category), "Category meta.");
    for (TLDLineKind kind : {lkKeywords, lkCategory, lkFileType}) {
        std::unique_ptr<TLDLineBase> made(newMetaLineOfKind(kind, nullptr, nullptr));
        ASSERT_NE(made, nullptr) << kind;
        EXPECT_EQ(made->getLineKind(), kind);
    }
}

// Each part type keeps only the type codes of its own group.
TEST(TLDFileTypeInfo, ExcludedTypesByKind) {
    struct Case {
        int kind;
        std::vector<int> excluded;
    };
    // Codes missing from a list stay on offer. Kind 1 and kind 8 differ in code 12 alone, and 0
    // and 15, the value after the last type tested above, exclude nothing.
    const Case cases[] = {
        {0, {}},
        {15, {}},
        {6, {1, 2, 4, 5, 6, 7, 8, 9, 11, 12}},   // "LDraw.org Model": 0, 3, 10 left
        {7, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12}},  // configuration: 0, 11
        {1, {3, 10, 11, 12}},
        {8, {3, 10, 11}},  // obsolete part-level kind keeps the obsolete entry
    };
    for (const Case& c : cases) {
        TLDFileTypeInfo info;
        info.partType = c.kind;
        std::vector<int> out;
        info.getExcludedTypes(out);
        // Order counts in this comparison, so getExcludedTypes has to append in ascending order.
        EXPECT_EQ(out, c.excluded) << c.kind;
    }
}

}  // namespace
