/*
 * Checks the !COLOUR definition line from text to fields and back. colorDefParse runs the two
 * parsing steps and hands over a typed line; the tests then look at the fields, the log and the
 * text written before and after markChanged. Until a line is marked as changed it is written
 * exactly as read, afterwards it is regenerated from its fields, so the order of those two checks
 * matters. Malformed lines and words that were not understood are covered separately, because
 * their text must survive a rewrite.
 */
#include <gtest/gtest.h>

#include "MetaTestSupport.h"
#include "ldraw/meta/TColorDefMetaLine.h"
#include "ldraw/meta/TLDMetaFactory.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineParser.h"
#include "support/LogCapture.h"

using namespace metatest;

namespace {

// Expected for a line whose name, CODE or VALUE is missing or out of order. Such a line gets this
// single message.
const char* const malformed = "Colour metaline is malformed, it has errors or it is not supported.";
// Expected when EDGE does not directly follow the VALUE number. The line still counts as parsed.
const char* const noEdge =
    "Colour meta line is missing its edge information, A calculated edge color will be used instead.";

// Parses one line and returns it as a colour definition, owned by the caller. For another class it
// records a test failure and returns null. EXPECT is used because the ASSERT macros return without
// a value and so can't stand in a function that returns one.
std::unique_ptr<TColorDefMetaLine> colorDefParse(const char* line, TLogSink* log, TLDFile* file = nullptr) {
    TString rest;
    std::unique_ptr<TLDLineBase> made(parseLDLine(file, nullptr, TString(line, true), rest));
    made->parseLine(rest, log);
    auto* def = dynamic_cast<TColorDefMetaLine*>(made.get());
    EXPECT_NE(def, nullptr) << line;
    if (!def)
        return nullptr;
    // Ownership is given up only after the cast has succeeded; on the early return above, made
    // still deletes the line.
    made.release();
    return std::unique_ptr<TColorDefMetaLine>(def);
}

// Turns the table's empty string into an empty list, so that "no warning" is compared as strictly
// as a warning.
std::vector<std::string> only(const char* message) {
    return *message ? std::vector<std::string>{message} : std::vector<std::string>{};
}

// Optional fields are written only when they differ from their defaults, so a rebuilt line has no
// ALPHA for 255 and no LUMINANCE for 0. Words that are not numbers raise neither a warning nor an
// error: "CODE x" leaves 0, "ALPHA many" leaves 255, and the rebuilt line then says CODE 0.
TEST(TColorDefMetaLine, ReadsEveryFieldAndWritesTheLineBack) {
    struct Case {
        const char* line;
        // Accepts hexadecimal input but is written in decimal: 0x2FF8000 comes back as 50298880.
        int code;
        unsigned value, edge;
        // Material is 0 for none, 2 for PEARLESCENT, 3 for RUBBER, 5 for METAL and 6 for MATERIAL
        // with its text. The later of two finishes wins, so "chrome pearlescent" gives 2 and only
        // PEARLESCENT is written again.
        int alpha, luminance, material;
        // Holds the words behind MATERIAL, or whatever was left unread, such as "ALPHA 128" on a
        // line without EDGE.
        const char* materialText;
        // Tells an edge that was read from the default one. Without EDGE the field holds 0x333333,
        // but the rebuilt line must not write it as if it had been given.
        bool hasEdge;
        const char* rebuilt;
        const char* warning;
    } cases[] = {
        {"0 !COLOUR Black CODE 0 VALUE #05131D EDGE #5A5A5A", 0, 0x05131D, 0x5A5A5A, 255, 0, 0, "", true,
         "0 !COLOUR Black CODE 0 VALUE #05131D EDGE #5A5A5A", ""},
        {"0 !COLOUR Trans_Clear CODE 47 VALUE #FCFCFC EDGE #C3C3C3 ALPHA 128", 47, 0xFCFCFC, 0xC3C3C3, 128, 0, 0, "",
         true, "0 !COLOUR Trans_Clear CODE 47 VALUE #FCFCFC EDGE #C3C3C3 ALPHA 128", ""},
        {"0 !COLOUR Glitter_Trans_Purple CODE 129 VALUE #640061 EDGE #3F3F3F ALPHA 128 MATERIAL GLITTER VALUE "
         "#0A0A0A FRACTION 0.17 VFRACTION 0.2 SIZE 1",
         129, 0x640061, 0x3F3F3F, 128, 0, 6, "GLITTER VALUE #0A0A0A FRACTION 0.17 VFRACTION 0.2 SIZE 1", true,
         "0 !COLOUR Glitter_Trans_Purple CODE 129 VALUE #640061 EDGE #3F3F3F ALPHA 128 MATERIAL GLITTER VALUE "
         "#0A0A0A FRACTION 0.17 VFRACTION 0.2 SIZE 1",
         ""},
        // Keywords in any case, numbers in either hexadecimal form, blanks as read.
        {"0  !colour  Red  code 4 value 0xc91a09\tedge #333333  luminance 0x0F  chrome pearlescent", 4, 0xC91A09,
         0x333333, 255, 15, 2, "", true, "0 !COLOUR Red CODE 4 VALUE #C91A09 EDGE #333333 LUMINANCE 15 PEARLESCENT",
         ""},
        {"0 !COLOUR Rubber_Black CODE 256 VALUE #212121 EDGE #595959 RUBBER", 256, 0x212121, 0x595959, 255, 0, 3, "",
         true, "0 !COLOUR Rubber_Black CODE 256 VALUE #212121 EDGE #595959 RUBBER", ""},
        {"0 !COLOUR Metal_Blue CODE 137 VALUE #5A7184 EDGE #333333 METAL", 137, 0x5A7184, 0x333333, 255, 0, 5, "",
         true, "0 !COLOUR Metal_Blue CODE 137 VALUE #5A7184 EDGE #333333 METAL", ""},
        // No EDGE: the default edge, a warning, and the words behind VALUE kept unread.
        {"0 !COLOUR Plain CODE 5 VALUE #FF0000", 5, 0xFF0000, 0x333333, 255, 0, 0, "", false,
         "0 !COLOUR Plain CODE 5 VALUE #FF0000", noEdge},
        {"0 !COLOUR Plain CODE 5 VALUE #FF0000 ALPHA 128", 5, 0xFF0000, 0x333333, 255, 0, 0, "ALPHA 128", false,
         "0 !COLOUR Plain CODE 5 VALUE #FF0000 ALPHA 128", noEdge},
        // A number that is none leaves the field at its default.
        {"0 !COLOUR Odd CODE x VALUE #GG0000 EDGE #000000 ALPHA many", 0, 0, 0, 255, 0, 0, "", true,
         "0 !COLOUR Odd CODE 0 VALUE #000000 EDGE #000000", ""},
        {"0 !COLOUR Direct CODE 0x2FF8000 VALUE #FF8000 EDGE #333333", 0x2FF8000, 0xFF8000, 0x333333, 255, 0, 0, "",
         true, "0 !COLOUR Direct CODE 50298880 VALUE #FF8000 EDGE #333333", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        zarvo_test::LogCapture log;
        auto def = colorDefParse(c.line, log.sink());
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(def->getTextState(), tsParsed);
        EXPECT_EQ(def->code, c.code);
        EXPECT_EQ(def->value, c.value);
        EXPECT_EQ(def->edge, c.edge);
        EXPECT_EQ(def->alpha, c.alpha);
        EXPECT_EQ(def->luminance, c.luminance);
        EXPECT_EQ(def->material, c.material);
        EXPECT_EQ(u8(def->materialText), c.materialText);
        EXPECT_EQ(def->hasEdge, c.hasEdge);
        EXPECT_EQ(log.messages(logLevelWarning), only(c.warning));
        EXPECT_EQ(log.count(logLevelError), 0);
        // Must come before markChanged: an untouched line keeps its own blanks, letter case and
        // number form.
        EXPECT_EQ(written(*def), c.line);
        def->markChanged();
        EXPECT_EQ(written(*def), c.rebuilt);
        // What is rebuilt reads back to the same fields.
        auto again = colorDefParse(c.rebuilt, nullptr);
        EXPECT_EQ(again->code, def->code);
        EXPECT_EQ(again->value, def->value);
        EXPECT_EQ(again->edge, def->edge);
        EXPECT_EQ(again->alpha, def->alpha);
        EXPECT_EQ(again->material, def->material);
        EXPECT_EQ(again->materialText, def->materialText);
        EXPECT_EQ(again->hasEdge, def->hasEdge);
    }
}

// Name, CODE and VALUE are required in this order, so VALUE in front of CODE is as malformed as a
// missing name. An EDGE does not make up for a missing VALUE.
TEST(TColorDefMetaLine, MalformedLinesDefineNothingAndAreKeptAsRead) {
    for (const char* line : {"0 !COLOUR", "0 !COLOUR Red", "0 !COLOUR Red VALUE #FF0000 CODE 4",
                             "0 !COLOUR CODE 4 VALUE #FF0000 EDGE #333333", "0 !COLOUR Red CODE 4 EDGE #333333"}) {
        SCOPED_TRACE(line);
        zarvo_test::LogCapture log(logLevelError);  // written at every level
        auto def = colorDefParse(line, log.sink());
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(def->getTextState(), tsMalformed);
        EXPECT_EQ(log.messages(), std::vector<std::string>{malformed});
        def->markChanged();
        // Even a line marked as changed is written as read here, since regenerating it from
        // incomplete fields would lose the user's text.
        EXPECT_EQ(written(*def), line);
    }
}

// CHROME stands before the unknown word and is taken. From SPARKLE on, everything goes unread into
// materialText, which is why a rewrite puts LUMINANCE 5 and ALPHA 9 back although neither field
// was set.
TEST(TColorDefMetaLine, AnUnknownTokenEndsReadingAndSurvivesRebuilding) {
    TLDFile file(TString("\\tmp\\colours.ldr"), TString(), lkPlain, dkModel, true, false);
    file.parseAndAddLine(nullptr, TString("0 first line"), false);
    zarvo_test::LogCapture log;
    auto def = colorDefParse("0 !COLOUR Speckle CODE 7 VALUE #FFFFFF EDGE #000000 CHROME SPARKLE 3 LUMINANCE 5 ALPHA 9",
                     log.sink(), &file);
    EXPECT_EQ(def->getTextState(), tsParsed);
    EXPECT_EQ(def->material, 1);
    EXPECT_EQ(def->luminance, 0);  // not read: it stands behind the unknown token
    EXPECT_EQ(def->alpha, 255);
    EXPECT_EQ(u8(def->materialText), "SPARKLE 3 LUMINANCE 5 ALPHA 9");
    // The line being read goes behind the one line the file holds.
    EXPECT_EQ(log.messages(logLevelWarning),
              std::vector<std::string>{"Colour token \"SPARKLE\" on line 2 is unknown/unsupported."});
    def->markChanged();
    EXPECT_EQ(written(*def),
              "0 !COLOUR Speckle CODE 7 VALUE #FFFFFF EDGE #000000 CHROME SPARKLE 3 LUMINANCE 5 ALPHA 9");
}

TEST(TColorDefMetaLine, SourceRunsAndDefaultLine) {
    auto def = colorDefParse("0 !COLOUR Trans_Red CODE 36 VALUE #C91A09 EDGE #880000 ALPHA 128 MATERIAL FABRIC x", nullptr);
    RunRecorder runs;
    def->writeSourceRuns(runs);
    // The runs show colours in decimal where the written line uses hexadecimal: #C91A09 appears as
    // 13179401 and #880000 as 8912896.
    EXPECT_EQ(runs.text(), "0 !COLOUR Trans_Red CODE 36 VALUE 13179401 EDGE 8912896 ALPHA 128 MATERIAL FABRIC x");
    EXPECT_EQ(runs.styleOf("0"), "LDrawHL_lineType");
    EXPECT_EQ(runs.styleOf("!COLOUR"), "LDrawHL_metaKW");
    EXPECT_EQ(runs.styleOf("Trans_Red"), "LDrawHL_metaValue");
    EXPECT_EQ(runs.styleOf("ALPHA"), "LDrawHL_metaKW");
    EXPECT_EQ(runs.styleOf("13179401"), "LDrawHL_metaValue");
    // MATERIAL takes the style of a value, unlike the ALPHA keyword; only the text behind it is
    // styled as metaText.
    EXPECT_EQ(runs.styleOf("MATERIAL"), "LDrawHL_metaValue");
    EXPECT_EQ(runs.styleOf("FABRIC x"), "LDrawHL_metaText");
    // Room for three runs: the line type, the keyword and the name.
    RunRecorder cut(3);  // stops as soon as no more fits
    def->writeSourceRuns(cut);
    EXPECT_EQ(cut.text(), "0 !COLOUR Trans_Red");

    std::unique_ptr<TLDLineBase> made(newMetaLineOfKind(lkColorDef, nullptr, nullptr));
    ASSERT_NE(made, nullptr);
    std::unique_ptr<TLDLineBase> fresh(made->newDefault(true, nullptr, nullptr));
    ASSERT_NE(dynamic_cast<TColorDefMetaLine*>(fresh.get()), nullptr);
    EXPECT_EQ(fresh->getLineKind(), lkColorDef);
    EXPECT_EQ(fresh->getMetaID(), metaColourDef);
    EXPECT_EQ(description(*fresh), "Color definition meta.");
}

}  // namespace
