// The text forms of the transfer functions: what is written, what reads back, and which texts
// are refused (leaving the value as it was).
#include "dialogs/common/TTransferText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/TStringList.h"
#include "support/StringListItems.h"

using namespace transfertext;

namespace {

// The flag matters for the Arabic-separator rows: their two bytes D9 AB have to arrive as the
// single character U+066B, or the mark could not match.
TString T(const char* s) { return TString(s, true); }

// Start value for reads that must fail. No row expects 777, so any write made by a refused read
// shows up.
constexpr double kKept = 777.0;

// For a row with valid set to false, value is only filler: the loop compares against kKept
// instead.
struct DecimalCase {
    const char* text;
    char16_t mark;
    bool valid;
    double value;
};

TEST(TransferText, DecimalsReadByTheSharedGrammarWithTheUsersMark) {
    // Dot and comma both work as the decimal mark even when the user's mark is a dot, but only one
    // mark may occur in a number. Empty and blank texts are accepted as zero rather than refused.
    // The Arabic texts are split into two literals because a hex escape takes every hex digit that
    // follows, so "\xab5" would be read as one escape.
    const DecimalCase cases[] = {
        {"1,5", u'.', true, 1.5},
        {"1.5", u'.', true, 1.5},
        {" -2.25 ", u'.', true, -2.25},
        {"", u'.', true, 0.0},
        {"   ", u'.', true, 0.0},
        {"1.2.3", u'.', false, 0},
        {"1,2.3", u'.', false, 0},
        {"+1", u'.', false, 0},
        {"1e3", u'.', false, 0},
        {"1 000", u'.', false, 0},
        {"-", u'.', false, 0},
        {".", u'.', false, 0},
        {"--1", u'.', false, 0},
        {"1-", u'.', false, 0},
        {"abc", u'.', false, 0},
        {"3\xd9\xab"
         "5",
         u'\u066B', true, 3.5},  // Arabic decimal separator as the user's mark
        {"3\xd9\xab"
         "5",
         u'.', false, 0},
        {"0.1234567890123456789999", u'.', true, 0.1234567890123456789},
    };
    for (const DecimalCase& c : cases) {
        double v = kKept;
        EXPECT_EQ(readDecimal(T(c.text), c.mark, v), c.valid) << c.text;
        // An accepted value may differ by a few units in the last place, while a refused one must
        // still be exactly the start value.
        if (c.valid)
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        else
            EXPECT_EQ(v, kKept) << c.text << ": a refused text must leave the value";
    }
}

TEST(TransferText, DecimalsWrittenStrippedWithTheGivenMark) {
    // Rounding comes before the sign and the trailing zeros are settled: -0.001 with two decimals
    // rounds to zero and must give "0", not "-0". A decimals value of -1 gives six places, -12.5
    // without decimals gives "-12" rather than "-13", and NaN is written as "0".
    struct Case {
        double value;
        int decimals;
        char16_t mark;
        const char* text;
    } cases[] = {
        {2.5, 2, u'.', "2.5"},   {3.0, 2, u'.', "3"},   {-0.001, 2, u'.', "0"},
        {-0.0001, 3, u'.', "0"}, {1.5, 3, u',', "1,5"}, {1.0 / 3, -1, u'.', "0.333333"},
        {-12.5, 0, u'.', "-12"}, {NAN, 2, u'.', "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(writeDecimal(c.value, c.decimals, c.mark).toUtf8(), c.text) << c.value;
    double back = 0;
    // -7.125 is a sum of powers of two and has just three decimals, so neither writing nor reading
    // may lose anything and the exact comparison below is fair.
    ASSERT_TRUE(readDecimal(writeDecimal(-7.125, 3, u','), u',', back));
    EXPECT_EQ(back, -7.125);
}

TEST(TransferText, IntegersDecimalAndHexadecimal) {
    // Negative input is kept as its 32-bit pattern, so -12 becomes 4294967284, and too large input
    // wraps: 4294967297 is 2^32 + 1 and reads as 1. Hexadecimal needs a "#" or a lower-case "0x"
    // unless forceHex is set; "0X1F" is refused, and so is a prefix without digits.
    struct Case {
        const char* text;
        bool forceHex;
        bool valid;
        uint32_t value;
    } cases[] = {
        {" -12 ", false, true, uint32_t(-12)},
        {"", false, true, 0},
        {"--1", false, false, 0},
        {"1-", false, false, 0},
        {"12a", false, false, 0},
        {"0X1F", false, false, 0},
        {"0x1f", false, true, 31},
        {"#1F", false, true, 31},
        {"#", false, false, 0},
        {"0x", false, false, 0},
        {"-", false, false, 0},
        {"ff", true, true, 255},
        {"ff", false, false, 0},
        {"#ff", false, true, 255},
        {"4294967297", false, true, 1},
        {"1.5", false, false, 0},
    };
    for (const auto& c : cases) {
        uint32_t v = 4242;
        EXPECT_EQ(readInt(T(c.text), c.forceHex, v), c.valid) << c.text;
        // One check covers both outcomes: a refused text must leave 4242, which no row has as its
        // value.
        EXPECT_EQ(v, c.valid ? c.value : 4242u) << c.text;
    }
}

TEST(TransferText, UnsignedFormsRoundTrip) {
    // 65280 is FF00 in hexadecimal, padded here to six digits behind a "#". The combo form below
    // pads to eight digits and has no prefix.
    EXPECT_EQ(writeUInt(65280, true, 6).toUtf8(), "#00FF00");
    EXPECT_EQ(writeUInt(65280, false, 6).toUtf8(), "65280");
    EXPECT_EQ(writeComboUInt(255, true).toUtf8(), "000000FF");
    EXPECT_EQ(writeComboUInt(255, false).toUtf8(), "255");
    uint32_t v = 0;
    // The "#" alone switches the reader to hexadecimal, so forceHex can stay false.
    ASSERT_TRUE(readInt(writeUInt(65280, true, 6), false, v));
    EXPECT_EQ(v, 65280u);
    // The combo form carries no prefix, so the reader has to be told that it is hexadecimal. The
    // value has its top bit set, which shows that the full unsigned range survives.
    ASSERT_TRUE(readInt(writeComboUInt(0xDEADBEEF, true), true, v));
    EXPECT_EQ(v, 0xDEADBEEFu);
}

TEST(TransferText, VectorsAndMatrices) {
    // Starting from nines shows that a missing third number is set to 0 and not left at its old
    // value.
    TPoint3 p(9, 9, 9);
    ASSERT_TRUE(readVector(T("1 2"), u'.', p));
    EXPECT_EQ(p, TPoint3(1, 2, 0));
    ASSERT_TRUE(readVector(T(""), u'.', p));
    EXPECT_EQ(p, TPoint3(0, 0, 0));
    ASSERT_TRUE(readVector(T("\t1,5  -2 3.25 "), u'.', p));
    EXPECT_EQ(p, TPoint3(1.5, -2, 3.25));
    p = TPoint3(4, 5, 6);
    // The first number is fine and the second is not. The point must change as a whole or not at
    // all, so the 1 may not reach x.
    EXPECT_FALSE(readVector(T("1 x 3"), u'.', p));
    EXPECT_EQ(p, TPoint3(4, 5, 6));
    EXPECT_EQ(writeVector(TPoint3(1.5, -0.0001, 20), 3).toUtf8(), "1.5 0 20");

    EXPECT_EQ(writeMatrix(TMatrix(), 3).toUtf8(), "1 0 0 0 1 0 0 0 1");
    // a b c is the first column of the row-vector matrix.
    TMatrix m;
    m.m[3][0] = 50;  // reading drops the translation
    // The text runs down the columns: the third number lands in m[2][0] and the seventh in
    // m[0][2]. Swapping the two indices would transpose the rotation, which the checks on 1 and -1
    // would catch.
    ASSERT_TRUE(readMatrix(T("0 0 1 0 1 0 -1 0 0"), u'.', m));
    EXPECT_EQ(m.m[2][0], 1.0);
    EXPECT_EQ(m.m[0][2], -1.0);
    EXPECT_EQ(m.m[3][0], 0.0);
    EXPECT_EQ(m.m[3][3], 1.0);
    EXPECT_EQ(writeMatrix(m, 3).toUtf8(), "0 0 1 0 1 0 -1 0 0");
    // Numbers left out at the end become 0, so "2" does not give a scaled identity. Only a blank
    // text, tried next, gives the identity.
    ASSERT_TRUE(readMatrix(T("2"), u'.', m));
    EXPECT_EQ(writeMatrix(m, 3).toUtf8(), "2 0 0 0 0 0 0 0 0");
    ASSERT_TRUE(readMatrix(T("  "), u'.', m));
    EXPECT_EQ(writeMatrix(m, 3).toUtf8(), "1 0 0 0 1 0 0 0 1");
    EXPECT_FALSE(readMatrix(T("1 0 0 0 1 0 0 0 1e0"), u'.', m));
    EXPECT_EQ(writeMatrix(m, 3).toUtf8(), "1 0 0 0 1 0 0 0 1");
}

TEST(TransferText, NumbersThatLookRightButCannotBeTakenAreRefusedWithTheReason) {
    // A 1 with 400 zeros is 10^400, far beyond the largest double of about 1.8 * 10^308, though
    // each character is a valid digit.
    const std::string huge = "1" + std::string(400, '0');
    enum Kind { decimal, vector, matrix, length };
    struct Case {
        Kind kind;
        std::string text;
        const char* why;  // "": refused as no number at all
    };
    // The long fractions put the bad character behind some twenty good digits, so the text has to
    // be checked to its end and not just as far as a double has precision. The blank in "...890 1"
    // counts as a bad character too.
    const Case cases[] = {
        {decimal, huge, "the number is too large"},
        {decimal, "-" + huge + ".5", "the number is too large"},
        {decimal, "0.1234567890123456789x", "only digits may follow the decimal mark"},
        {decimal, "0.12345678901234567890 1", "only digits may follow the decimal mark"},
        {decimal, "2.5-", "only digits may follow the decimal mark"},
        {decimal, "abc", ""},
        {vector, "1 2 3 4", "more than three numbers"},
        {vector, "1 " + huge + " 3", "the number is too large"},
        {matrix, "1 0 0 0 1 0 0 0 1 0", "more than nine numbers"},
        {matrix, "1 0 0 0 1 0 0 0 1.00000000000000000000001e", "only digits may follow the decimal mark"},
        {length, huge + "mm", "the number is too large"},
    };
    for (const Case& c : cases) {
        // The reader has to overwrite this text even when it has no reason to give: the "abc" row
        // expects an empty string, not "stale".
        std::string why = "stale";
        bool read = true;
        switch (c.kind) {
        case decimal: {
            double v = kKept;
            read = readDecimal(T(c.text.c_str()), u'.', v, &why);
            EXPECT_EQ(v, kKept) << c.text;
            break;
        }
        case vector: {
            TPoint3 p(4, 5, 6);
            read = readVector(T(c.text.c_str()), u'.', p, &why);
            EXPECT_EQ(p, TPoint3(4, 5, 6)) << c.text;
            break;
        }
        case matrix: {
            TMatrix m;
            // The refused texts have a 0 in this place, so a 3 that survives proves the matrix was
            // not written.
            m.m[0][1] = 3;
            read = readMatrix(T(c.text.c_str()), u'.', m, &why);
            EXPECT_EQ(m.m[0][1], 3) << c.text;
            break;
        }
        case length: {
            TUnitValue l;
            l.value = kKept;
            read = readLength(T(c.text.c_str()), u'.', l, &why);
            EXPECT_EQ(l.value, kKept) << c.text;
            break;
        }
        }
        EXPECT_FALSE(read) << c.text;
        EXPECT_EQ(why, c.why) << c.text;
    }
    // a long but finite number and exactly three or nine numbers still read
    double v = 0;
    std::string why;
    // The same 401 digits behind "0." only make a long fraction worth 0.1, so the length of a text
    // alone is no ground for refusal.
    EXPECT_TRUE(readDecimal(T(("0." + huge).c_str()), u'.', v, &why)) << why;
    TPoint3 p;
    EXPECT_TRUE(readVector(T("1 2 3"), u'.', p, &why));
    TMatrix m;
    EXPECT_TRUE(readMatrix(T("1 0 0 0 1 0 0 0 1"), u'.', m, &why));
}

TEST(TransferText, LengthsWithAndWithoutUnits) {
    // The unit follows the text, not the old value: a bare "12" turns millimetres into unitLdu.
    // Only an empty text keeps the old unit, with the value 0, while "mm" alone gives 0 in
    // millimetres. Case and blanks before the unit do not matter, but a blank inside it does.
    struct Case {
        const char* text;
        int startUnit;
        bool valid;
        double value;
        int unit;
    } cases[] = {
        {"2.5 MM", unitLdu, true, 2.5, unitMm},  {"2,5mm", unitLdu, true, 2.5, unitMm},
        {"50%", unitLdu, true, 50, unitPercent}, {"12", unitMm, true, 12, unitLdu},
        {"", unitMm, true, 0, unitMm},           {"mm", unitLdu, true, 0, unitMm},
        {"5xyz", unitMm, false, 7, unitMm},      {"5 m m", unitPercent, false, 7, unitPercent},
        {"1.2.3mm", unitLdu, false, 7, unitLdu}, {"-4 %", unitLdu, true, -4, unitPercent},
    };
    for (const auto& c : cases) {
        // The 7 is what refused rows expect back, together with the unit they started with.
        TUnitValue v(7, c.startUnit);
        EXPECT_EQ(readLength(T(c.text), u'.', v), c.valid) << c.text;
        EXPECT_EQ(v.value, c.value) << c.text;
        EXPECT_EQ(v.unit, c.unit) << c.text;
    }
    EXPECT_EQ(writeLength(TUnitValue(0.4, unitMm)).toUtf8(), "0.4mm");
    EXPECT_EQ(writeLength(TUnitValue(50, unitPercent)).toUtf8(), "50%");
    // unitLdu is written without a suffix, which reads back correctly because a bare number means
    // that unit.
    EXPECT_EQ(writeLength(TUnitValue(12, unitLdu)).toUtf8(), "12");
}

TEST(TransferText, StringListsSplitAtEveryLineBreak) {
    using zarvo_test::Units;
    // A break ends an item instead of separating two, so the last break adds no empty item, yet
    // "\n" alone is one empty item. "\r\n" is a single break, but "\n\r" is two. Blanks around an
    // item are kept.
    struct Case {
        const char* text;
        Units items;
    } cases[] = {
        {"a\r\n\r\nb\n", {u"a", u"", u"b"}},
        {"", {}},
        {"one", {u"one"}},
        {"x\ry\nz", {u"x", u"y", u"z"}},
        {" a \r\n", {u" a "}},
        {"\n", {u""}},
        {"a\n\r", {u"a", u""}},
    };
    for (const auto& c : cases) {
        TStringList list;
        // Reading must replace the content; if it only appended, this entry would show up in front
        // of the expected items.
        list.add(T("stale"));
        readStringList(T(c.text), list);
        EXPECT_EQ(zarvo_test::items(list), c.items) << c.text;
    }
    TStringList list;
    for (const char* s : {"a", "", "b"})
        list.add(T(s));
    // No break follows the last item, and the empty one in the middle survives as two breaks in a
    // row.
    EXPECT_EQ(writeStringList(list).toUtf8(), "a\n\nb");
}

}  // namespace
