/*
 * Checks how a line of text becomes a line object and back: which class a text selects, how its
 * numbers are read, what a rebuilt line writes, and how lines are made from a kind alone. For a
 * text, parseLDLine() chooses the class and hands on the remainder, parseLine() reads the fields
 * from it, and text() gives the line back. The token reader and the shortest-text check are held
 * against independent references, the parse functions of TString and std::to_chars, with listed
 * edge cases and with generated numbers.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>

#include "ldraw/meta/TLDSimpleMetaLine.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDGeometryLines.h"
#include "ldraw/model/TLDLineParser.h"
#include "ldraw/model/TLDRefLine.h"
#include "ldraw/model/TLDSubFile.h"
#include "support/TestSupport.h"

namespace {

std::string lineParserClassName(const TLDLineBase& line) { return zarvo_test::typeName(typeid(line)); }

// One text and what dispatch must make of it. The type number and one blank after it are consumed,
// so "\t3  16 0" hands on " 16 0" with the second blank still in front. Behind the prefix "0 !:"
// the inner line is dispatched in its own right: "0 !: 4 16" gives a quad with the rest "16" and
// texMapOnly set.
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
    {"0 OFFICIAL PART", "TLDFileTypeMetaLine", 2, 9, "PART", false},
    {"0 OFFICIAL PART x", "TCommentMetaLine", 2, 1, "OFFICIAL PART x", false},
    {"0 OFFICIAL", "TCommentMetaLine", 2, 1, "OFFICIAL", false},
    {"0 !ZARVO", "TUnknownZarvoMetaLine", 2, 26, "", false},
    {"0 !ZARVO PART", "TUnknownZarvoMetaLine", 2, 26, "PART", false},
    {"0 !ZARVO FUTURE_META [a=1]", "TUnknownZarvoMetaLine", 2, 26, "FUTURE_META [a=1]", false},
    {"0 !ZARVO PATH_SKIN [id=x]", "TZRVPathSkinMetaLine", 2, 41, "[id=x]", false},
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
        EXPECT_EQ(lineParserClassName(*line), c.cls);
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
    // Each parse overwrites rest, so at the end it belongs to the triangle. The two name lines
    // don't need it: colonForm is already set when parseLDLine() returns.
    TString rest;
    std::unique_ptr<TLDLineBase> colon(parseLDLine(nullptr, nullptr, TString("0 Name: x"), rest));
    std::unique_ptr<TLDLineBase> old(parseLDLine(nullptr, nullptr, TString("0 NAME x"), rest));
    EXPECT_TRUE(static_cast<TLDNameMetaLine&>(*colon).colonForm);
    EXPECT_FALSE(static_cast<TLDNameMetaLine&>(*old).colonForm);

    std::unique_ptr<TLDLineBase> tri(parseLDLine(nullptr, nullptr, TString("0 !: 3 16 0 0 0 1.50 0 0 0 1 0"), rest));
    tri->parseLine(rest, nullptr);
    // The rebuild forced here keeps 1.50 because the text read is still at hand and the value has
    // not moved; after clearText() the same field comes out as 1.5.
    tri->markChanged();
    EXPECT_EQ(tri->text().toUtf8(), "0 !: 3 16 0 0 0 1.50 0 0 0 1 0");
    tri->clearText();  // no text read: every number from its value
    EXPECT_EQ(tri->text().toUtf8(), "0 !: 3 16 0 0 0 1.5 0 0 0 1 0");
}

TEST(TLDLineParser, NumbersOfGeometryAndReferenceLines) {
    struct Case {
        const char* text;
        uint32_t colour;
        float firstX;
    };
    // A token that is no number gives its field a default instead of failing the line: 1e-05 reads
    // as 0, not as 0.00001. The hexadecimal #ff00 is 65280.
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
        EXPECT_EQ(tri.colourCode(), c.colour);
        EXPECT_EQ(tri.point(0).x, c.firstX);
    }
    // Direct colours are rebuilt as read; without the text read, in decimal.
    TString rest;
    std::unique_ptr<TLDLineBase> ref(
        parseLDLine(nullptr, nullptr, TString("1 0x2FF0000 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat"), rest));
    ref->parseLine(rest, nullptr);
    TString t;
    ref->getText(t, true, true);
    EXPECT_EQ(t.toUtf8(), "1 0x2FF0000 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat");
    // 0x2FF0000 is 2 * 16777216 + 16711680 = 50266112, the form written once the hexadecimal
    // spelling is gone.
    ref->clearText();
    EXPECT_EQ(ref->text().toUtf8(), "1 50266112 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat");
}

// The reader takes the common number forms on the way and hands every other token to the
// full grammars: both ways must agree, and each token must be consumed with its separator.
TEST(TLDLineParser, TokenReaderReadsNumbersAsTheTextGrammars) {
    // The list holds the edges of the types: 4294967295 is the largest 32-bit unsigned,
    // -2147483649 lies one below the smallest 32-bit int, 9007199254740993 is the first whole
    // number a double cannot hold, and 320 nines exceed its largest value. Beside them stand
    // near-numbers such as "1-" and "1.2.3".
    const std::string tokens[] = {
        "0", "-0", "7", "-12", "123456789", "1234567890", "4294967295", "-2147483649", "#1F", "0x2FF0000", "0X10",
        "1.5", "-1,25", ".", "-", "-.", "5.", "00000000000000000000012.5", "0.1234567890123456789",
        "0.12345678901234567891", "43.7113102150686750", "6.71616079556756420", "9007199254740992",
        "9007199254740993", "12345678901234567890123",
        "1e3", "+1", "1-", "1.2.3", "x", "\xc3\xa9", std::string(320, '9'),
    };
    for (const std::string& token : tokens) {
        SCOPED_TRACE(token);
        const TString line("  " + token + "\t" + token + " " + token + "  tail", true);
        const TString expected(token, true);
        double d = 0;
        int i = 0;
        unsigned u = 0;
        // The three defaults differ from each other and from 0, so a fallback cannot pass for a
        // zero that was read.
        expected.parseDouble(d, -7.5);
        expected.parseInt(i, -3);
        expected.parseUInt(u, 9u);

        TLDTokenReader reader(line);
        const double read = reader.readDouble(-7.5);
        // The bits are compared, not the values: -0 equals 0 under ==, and the sign has to
        // survive.
        EXPECT_EQ(std::memcmp(&read, &d, sizeof d), 0) << read << " not " << d;
        EXPECT_EQ(reader.readInt(-3), i);
        EXPECT_EQ(reader.readUInt(9u), u);
        EXPECT_EQ(TString(reader.next()).toUtf8(), "tail");
        EXPECT_TRUE(reader.next().empty());
        EXPECT_EQ(reader.readDouble(2.5), 2.5);  // nothing left: the default

        // the same in a row, "tail" being no number; nothing left: the default
        TLDTokenReader batch(line);
        // Five slots meet four tokens: three numbers, then "tail", then nothing, and the last two
        // both give -7.5. "tail" is used up by its slot, which is why next() is empty afterwards.
        double row[5];
        batch.readDoubles(row, 5, -7.5);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(std::memcmp(&row[k], &d, sizeof d), 0) << k << ": " << row[k] << " not " << d;
        EXPECT_EQ(row[3], -7.5);
        EXPECT_EQ(row[4], -7.5);
        EXPECT_TRUE(batch.next().empty());
    }

    // A reader over a piece of a longer text stops at the end of the piece.
    const std::u16string longer = u"2 1.5 -3 7.25 0.5";
    // Reading past the end would show: the cut token "7." gives 7.0, while the characters behind
    // it would make it 7.25 and put 0.5 into row[3] instead of the default.
    const std::u16string_view piece = std::u16string_view(longer).substr(0, 11);  // "2 1.5 -3 7."
    TLDTokenReader reader(piece);
    double row[4];
    EXPECT_EQ(reader.readInt(0), 2);
    reader.readDoubles(row, 4, 9.0);
    EXPECT_EQ(row[0], 1.5);
    EXPECT_EQ(row[1], -3.0);
    EXPECT_EQ(row[2], 7.0);
    EXPECT_EQ(row[3], 9.0);
    TLDTokenReader again(piece.substr(0, 4));  // "2 1." with "5" behind the piece
    EXPECT_EQ(again.readInt(0), 2);
    EXPECT_EQ(again.readDouble(9.0), 1.0);
    TLDTokenReader integer(std::u16string_view(longer).substr(6, 1));  // "-" with "3" behind it
    // A lone minus reads as 0: neither the default 5 nor the -3 that the character behind the
    // piece would make of it.
    EXPECT_EQ(integer.readInt(5), 0);
}

// Random number tokens of every length, mostly digits: read in a row, each must come out as
// the text grammar reads it alone.
TEST(TLDLineParser, TokenReaderAgreesWithTheGrammarOnRandomNumbers) {
    // The seed is fixed and the standard lays down the sequence of this generator, so each run
    // tries the same 24000 tokens and a failure can be repeated.
    std::mt19937 rng(90210);
    const char alphabet[] = "0123456789012345678901234567890123456789.,-x ";
    for (int round = 0; round < 4000; ++round) {
        std::string text;
        std::vector<std::string> tokens;
        for (int k = 0; k < 6; ++k) {
            std::string token;
            const int length = 1 + int(rng() % 24);
            for (int i = 0; i < length; ++i) {
                // With its terminating 0 the array has 46 characters, so the index runs from 0 to
                // 43: 40 digits, then the point, comma, minus and x. The blank at 44 and the 0 at
                // 45 stay out.
                const char c = alphabet[rng() % (sizeof alphabet - 2)];  // no blank inside
                token += c;
            }
            tokens.push_back(token);
            text += token + (rng() % 4 == 0 ? "\t " : " ");
        }
        // Both separators end in a blank. Dropping it lets the last token run up to the very end
        // of the text, unless a tab is left behind it.
        const TString line(text.substr(0, text.size() - 1));
        TLDTokenReader reader(line);
        double row[6];
        reader.readDoubles(row, 6, -7.5);
        // The view below does not own its characters, so units has to outlive overPiece.
        const std::u16string units = line.str();
        TLDTokenReader overPiece{std::u16string_view(units)};  // no terminating 0 known
        double pieceRow[6];
        overPiece.readDoubles(pieceRow, 6, -7.5);
        for (int k = 0; k < 6; ++k) {
            double expected = 0;
            TString(tokens[size_t(k)]).parseDouble(expected, -7.5);
            ASSERT_EQ(std::memcmp(&row[k], &expected, sizeof expected), 0) << tokens[size_t(k)] << " read " << row[k];
            ASSERT_EQ(std::memcmp(&pieceRow[k], &expected, sizeof expected), 0) << tokens[size_t(k)];
        }
    }
}

TEST(TLDLineParser, FactoryMakesDefaultLinesOfAKind) {
    TLDFile file(TString("\\tmp\\model.ldr"), TString(), lkPlain, dkModel, true, false);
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

// Fields that hold an infinity or a NaN (from editing, never from reading) are written as 0:
// the text stays one that reads back, in a file and on the clipboard.
TEST(TLDLineParser, RebuiltTextsHoldNoInfinityOrNaN) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    TLDFile file(TString("\\tmp\\model.ldr"), TString(), lkPlain, dkModel, true, false);
    TLDSubFile* s = file.mainSubFile();
    for (int kind : {2, 3, 4, 5}) {
        SCOPED_TRACE(kind);
        std::unique_ptr<TLDLineBase> line(newLDLine(TLDLineKind(kind), s));
        auto* points = static_cast<TLDPointLine*>(line.get());
        // One set serves the kinds with two, three and four points. With 0 for each infinity the
        // first two points read 0 0 0 and 1 0 0, the piece of text looked for below, which even
        // the shortest line has to write.
        const TVec3 set[4] = {{inf, 0, 0}, {1, -inf, 0}, {1, 1, nan}, {0, 2, 0}};
        points->setPoints(16, set);
        for (bool forFile : {true, false}) {
            TString built;
            line->buildLineText(built, forFile);
            const std::string text = built.toUtf8();
            EXPECT_EQ(text.find("inf"), std::string::npos) << text;
            EXPECT_EQ(text.find("nan"), std::string::npos) << text;
            EXPECT_NE(text.find(" 0 0 0 1 0 0"), std::string::npos) << text;
        }
    }
    TString rest;
    std::unique_ptr<TLDLineBase> ref(
        parseLDLine(&file, s, TString("1 16 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat"), rest));
    ref->parseLine(rest, nullptr);
    TMatrix m = *ref->getMatrix();
    // m[3][0] is the x of the position and m[1][1] the middle of the rotation part. In the text
    // the position therefore stays 0 0 0, while the middle 1 turns into 0.
    m.m[3][0] = std::numeric_limits<double>::infinity();
    m.m[1][1] = std::numeric_limits<double>::quiet_NaN();
    ref->setMatrix(m);
    TString built;
    ref->getText(built, true, true);
    EXPECT_EQ(built.toUtf8(), "1 16 0 0 0 1 0 0 0 0 0 0 0 1 3001.dat");
}

namespace {

// A plain decimal of random digits: up to intMax integer and fracMax fraction digits.
std::string randomDecimal(unsigned& x, int intMax, int fracMax) {
    // Advances the caller's x, so successive calls go on with one sequence; unsigned overflow
    // wraps by definition. The low 8 bits are dropped because in a generator of this form they
    // repeat after short periods. n must not be 0.
    auto next = [&x](unsigned n) {
        x = x * 1103515245u + 12345u;
        return (x >> 8) % n;
    };
    std::string s = next(2) ? "-" : "";
    // There is at least one digit, but leading zeros are possible: a token such as "007.50" can
    // come out, and the shortest-text check has to turn it down.
    const int intDigits = 1 + int(next(unsigned(intMax)));
    for (int i = 0; i < intDigits; ++i)
        s += char('0' + next(10));
    if (const int frac = int(next(unsigned(fracMax + 1)))) {
        s += '.';
        for (int i = 0; i < frac; ++i)
            s += char('0' + next(10));
    }
    return s;
}

// Acceptance is the claim under test: when isShortestText() accepts a token, std::to_chars must
// write exactly that token. Refused tokens are skipped without judgement, so the check may be
// cautious, as it is below with "1234567" for a float.
template <class T>
void checkShortestTexts(const char* what, int intMax, int fracMax) {
    unsigned x = 12345;
    int accepted = 0;
    for (int i = 0; i < 200000; ++i) {
        const std::string token = randomDecimal(x, intMax, fracMax);
        T value{};
        std::from_chars(token.data(), token.data() + token.size(), value);
        const std::u16string wide(token.begin(), token.end());
        if (!isShortestText(wide, value))
            continue;
        ++accepted;
        char buf[64];
        // The fixed format is needed because the plain one may choose an exponent, which would
        // differ from a decimal token of the same value.
        const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
        ASSERT_EQ(std::string(buf, r.ptr), token) << what;
        // Another value never passes for the token.
        ASSERT_FALSE(isShortestText(wide, std::nextafter(value, T(1e30)))) << what << " " << token;
    }
    // Without this the test would also pass if isShortestText() refused every token and nothing
    // had been compared.
    EXPECT_GT(accepted, 1000) << what;
}

}  // namespace

// A token said to be the shortest text of a value is what std::to_chars writes for it.
TEST(TLDLineParser, ShortestNumberTextsAreWhatToCharsWrites) {
    struct Case {
        const char* token;
        float value;
        bool shortest;
    };
    // Refused are superfluous zeros at either end, a plus sign, a bare point and an exponent. The
    // sign of zero has to match too, so "-0" fits -0.0f but not 0.0f. "0.7071" fails for
    // 0.70710003f because that is another float close by.
    const Case cases[] = {
        {"0.1", 0.1f, true},      {"-0", -0.0f, true},          {"0", 0.0f, true},
        {"-0", 0.0f, false},      {"0.10", 0.1f, false},        {"00.5", 0.5f, false},
        {".5", 0.5f, false},      {"1.", 1.0f, false},          {"+1", 1.0f, false},
        {"1e5", 1e5f, false},     {"1234567", 1234567.0f, false}, {"0.0000001", 1e-7f, true},
        {"123456", 123456.0f, true}, {"0.7071", 0.7071f, true}, {"0.7071", 0.70710003f, false},
        {"", 0.0f, false},        {"-", 0.0f, false},           {"1.5 ", 1.5f, false},
    };
    for (const Case& c : cases) {
        const std::string t = c.token;
        EXPECT_EQ(isShortestText(std::u16string(t.begin(), t.end()), c.value), c.shortest) << c.token;
    }
    EXPECT_TRUE(isShortestText(u"0.707107", 0.707107));
    EXPECT_FALSE(isShortestText(u"0.7071070", 0.707107));
    EXPECT_TRUE(isIntegerText(u"-3", -3));
    // An int has no negative zero and is written without leading zeros, so neither text would come
    // back from its value.
    EXPECT_FALSE(isIntegerText(u"-0", 0));
    EXPECT_FALSE(isIntegerText(u"016", 16));
    // The lengths go beyond the significant digits a type can need, 9 for float and 17 for double,
    // so tokens longer than the shortest text occur as well.
    checkShortestTexts<float>("float", 8, 11);
    checkShortestTexts<double>("double", 17, 19);
}

TEST(TLDLineParser, SplitsOnSingleBlanksOnly) {
    std::u16string_view tokens[4];
    std::u16string_view rest;
    int count = 0;
    EXPECT_TRUE(splitSingleBlanks(u"2 24 0", tokens, 4, count));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(tokens[2], u"0");
    int bad = 0;
    // These are five ways to fail: no text, a leading, a double and a trailing blank, and one
    // token more than the four slots. bad reaches 5 only if each of them is refused.
    for (const char16_t* text : {u"", u" 2 24", u"2  24", u"2 24 ", u"1 2 3 4 5"})
        bad += splitSingleBlanks(text, tokens, 4, count) ? 0 : 1;
    EXPECT_EQ(bad, 5);
    // With rest given, what follows the fourth token and its blank is passed on whole, inner
    // blanks included, so a part name may contain them. Four tokens with nothing behind them fail
    // in this form.
    EXPECT_TRUE(splitSingleBlanks(u"1 2 3 4 my part.dat", tokens, 4, count, &rest));
    EXPECT_EQ(rest, u"my part.dat");
    EXPECT_FALSE(splitSingleBlanks(u"1 2 3 4", tokens, 4, count, &rest));
}
