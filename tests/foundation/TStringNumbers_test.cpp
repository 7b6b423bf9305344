/*
 * Checks how TString turns numbers, points, vectors and matrices into text and reads them back.
 * Tables hold the expected texts and values, and results pass through a UTF-8 helper so that a
 * failure prints readably. Formatting and reading are first tested apart, then against each other:
 * written text is read back, and random decimals are compared bit for bit with std::from_chars.
 * The parse, pop and to-value calls are expected to fall back to a given default on bad text,
 * while the static readers leave the output as it was.
 */
#include "foundation/TString.h"

#include "foundation/TMatrix.h"
#include "foundation/TVector.h"
#include "CommaLocale.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <random>

namespace {

std::string stringNumbersText(const TString& s) { return s.toUtf8(); }

}  // namespace

// Trimming drops the zeros behind the separator, then a bare separator, and also the sign of a
// value that rounds to zero. So -0.0004 at three places is "-0.000" untrimmed but "0" trimmed. A
// precision of -1 gives six places.
TEST(TStringNumbers, FormatsDoubles) {
    struct Case {
        double value;
        int precision;
        bool trimZeros;
        const char* out;
    } cases[] = {
        {1.5, 3, true, "1.5"},
        {2.0, 3, true, "2"},
        {-0.0004, 3, true, "0"},
        {-0.0, 2, true, "0"},
        {-0.0004, 3, false, "-0.000"},
        {1.5, 3, false, "1.500"},
        {1.5, -1, false, "1.500000"},
        {1.0 / 3.0, -1, true, "0.333333"},
        {-12.25, 1, false, "-12.2"},  // round half to even of the exact binary value
        {100.0, 0, true, "100"},      // no separator: zeros before it stay
        {100.0, 0, false, "100"},
        {-20.5, 4, true, "-20.5"},
        {1e15, 2, true, "1000000000000000"},
        {123456.789, 2, false, "123456.79"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stringNumbersText(TString(c.value, c.precision, true, c.trimZeros)), c.out) << c.value << " p" << c.precision;
        // Starting from text that is not empty shows that appendFloat keeps what is there, and
        // that it formats like the constructor.
        TString appended("x=");
        appended.appendFloat(c.value, c.precision, true, c.trimZeros);
        EXPECT_EQ(stringNumbersText(appended), std::string("x=") + c.out);
    }
}

// Kind 0 is decimal, 1 bare hex, 2 hex behind "0x" and 3 hex behind "#". The width is a minimum
// number of characters, filled with zeros and not counting the prefix: 255 with kind 2 and width 4
// is "0x00FF". A minus counts as one of those characters and the zeros go before it, so -5 at
// width 4 is "00-5". Negative values in hex show their low 32 bits, which is why -1 gives eight F
// digits even where long has 64 bits.
TEST(TStringNumbers, FormatsIntegers) {
    struct Case {
        long value;
        int kind, width;
        const char* out;
    } cases[] = {
        {255, 3, 6, "#0000FF"}, {255, 2, 4, "0x00FF"},     {-5, 0, 4, "00-5"},       {-1, 1, 0, "FFFFFFFF"},
        {0, 0, 0, "0"},         {42, 0, 1, "42"},          {0x2FF00FF, 2, 7, "0x2FF00FF"}, {-123, 0, 0, "-123"},
        {16, 1, 4, "0010"},     {-2, 3, 0, "#FFFFFFFE"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stringNumbersText(TString(c.value, c.kind, c.width)), c.out) << c.value;
    // The value lies above the signed 32-bit range, so it must go through as unsigned to keep its
    // digits.
    EXPECT_EQ(stringNumbersText(TString(4000000000ul, 1, 0)), "EE6B2800");
    EXPECT_EQ(stringNumbersText(TString(7)), "7");
    EXPECT_EQ(stringNumbersText(TString(-7)), "-7");
    TString s("n=");
    s.appendInt(-42);
    EXPECT_EQ(stringNumbersText(s), "n=-42");
}

TEST(TStringNumbers, FormattingIgnoresTheProcessLocale) {
    CommaLocale comma;
    // With a point as the locale's separator the checks below would pass without proving anything,
    // so the test is skipped instead.
    if (!comma.active())
        GTEST_SKIP() << "no locale with a comma separator could be made (localedef missing)";
    // The third argument differs between this line and the next, and both must still write a
    // point.
    EXPECT_EQ(stringNumbersText(TString(1.5, 2, false, false)), "1.50");
    EXPECT_EQ(stringNumbersText(TString(1.5, 2, true, true)), "1.5");
    TString s("x ");
    s.appendFloat(-2.25, 3, false, true);
    EXPECT_EQ(stringNumbersText(s), "x -2.25");
    // Both separators are read under the comma locale, so a text saved with either one gives the
    // same value.
    EXPECT_EQ(TString("2.25").toDouble(), 2.25);
    EXPECT_EQ(TString("2,25").toDouble(), 2.25);
}

// A decimal is an optional minus, digits, and at most one point or comma with digits behind it.
// Either group of digits may be missing, so "." is 0 and "-" is -0.0, but an empty text is no
// number. Blanks, a plus sign, exponents and grouping separators make the text invalid. The
// fraction stops after 19 digits: a separator directly behind the nineteenth still fails, while
// one behind a twentieth goes unseen.
TEST(TStringNumbers, DecimalGrammar) {
    struct Case {
        const char16_t* in;
        bool valid;
        double value;
    } cases[] = {
        {u"1.5", true, 1.5},
        {u"-1,25", true, -1.25},
        {u",5", true, 0.5},
        {u"5.", true, 5.0},
        {u".", true, 0.0},
        {u"-", true, -0.0},
        {u"007", true, 7.0},
        {u"-0.000", true, -0.0},
        {u"123456789012.5", true, 123456789012.5},
        {u"0.1234567890123456789999", true, 0.1234567890123456789},  // digits past the 19th are not read
        {u"1.00000000000000000000x", true, 1.0},                      // nor looked at
        {u"1.12345678901234567890,", true, 1.1234567890123456789},   // not even a separator
        {u"-.5", true, -0.5},
        {u"43.7113102150686750", true, 43.711310215068679},  // 18 digits: more than a double holds exactly
        {u"1.1234567890123456789,", false, 0},  // a separator where a digit could follow
        {u"1.5-", false, 0},
        {u"00-1", false, 0},
        {u"0a", false, 0},
        {u"1.2.3", false, 0},
        {u"1,000.5", false, 0},
        {u" 1", false, 0},
        {u"1 ", false, 0},
        {u"1e3", false, 0},
        {u"+1", false, 0},
        {u"1-", false, 0},
        {u"--1", false, 0},
        {u"", false, 0},
        {u"0x10", false, 0},
        {u"\u0661", false, 0},  // non-ASCII digit
    };
    for (const Case& c : cases) {
        // 99 is neither an expected value nor the default -7.5, so a parse that left the output
        // unset would show up in either branch.
        double out = 99;
        bool ok = TString(c.in).parseDouble(out, -7.5);
        EXPECT_EQ(ok, c.valid) << stringNumbersText(TString(c.in));
        if (c.valid) {
            // EXPECT_DOUBLE_EQ lets a few last-place steps pass and takes 0.0 and -0.0 as equal.
            // The sign therefore needs its own check, or "-0.000" could lose its minus unnoticed.
            EXPECT_DOUBLE_EQ(out, c.value) << stringNumbersText(TString(c.in));
            EXPECT_EQ(std::signbit(out), std::signbit(c.value)) << stringNumbersText(TString(c.in));
        } else {
            EXPECT_EQ(out, -7.5) << stringNumbersText(TString(c.in));
        }
    }
    EXPECT_EQ(TString(" 1,5\t").toDouble(3.0), 1.5);
    EXPECT_EQ(TString(" 1,5 x").toDouble(3.0), 3.0);
    EXPECT_EQ(TString("").toDouble(3.0), 3.0);
}

// Every decimal reads as from_chars reads its digits (integer part without leading zeros,
// at most 19 fraction digits), to the last bit, whichever way the reader takes.
TEST(TStringNumbers, DecimalsRoundAsFromChars) {
    // The fixed seed gives the same texts on each run, so a failing round can be repeated.
    std::mt19937 rng(20240611);
    // With zerosFirst the first third of the digits are zeros: nine digits start with three of
    // them. This makes leading zeros common enough to test, in the integer part and in the
    // fraction.
    auto digits = [&rng](int n, bool zerosFirst) {
        std::string d;
        for (int i = 0; i < n; ++i)
            d += char('0' + (zerosFirst && i < n / 3 ? 0 : int(rng() % 10)));
        return d;
    };
    CommaLocale comma;  // from_chars and the reader ignore it alike
    for (int round = 0; round < 100000; ++round) {
        // Up to 25 integer digits and 23 fraction digits go past what a 64-bit integer holds and
        // past the 19 fraction digits that are read, so short and long texts both turn up.
        const int intLen = int(rng() % 26);
        const int fracLen = int(rng() % 24);
        const std::string intPart = digits(intLen, rng() % 4 == 0);
        const std::string fracPart = digits(fracLen, rng() % 4 == 0);
        const bool negative = rng() % 2 == 0;
        const char sep = rng() % 3 == 0 ? ',' : '.';
        // This string hides the helper function of the same name inside the loop, so the messages
        // below stream the text itself.
        std::string stringNumbersText = (negative ? "-" : "") + intPart;
        // A text without fraction digits still gets a bare separator about one time in five, which
        // covers the "5." form.
        if (fracLen > 0 || rng() % 5 == 0)
            stringNumbersText += sep + fracPart;
        // An empty text is no number and would fail the ASSERT_TRUE below. A lone "-" is kept and
        // must read as -0.0.
        if (stringNumbersText.empty())
            continue;

        // For an integer part of zeros alone, or an empty one, find_first_not_of returns npos, and
        // substr would throw on that. The minimum turns it into the size: "000" becomes "" here
        // and "0" in the next step.
        std::string expectedDigits = intPart.substr(std::min(intPart.find_first_not_of('0'), intPart.size()));
        if (expectedDigits.empty())
            expectedDigits = "0";
        // The expected value uses the same cut after 19 fraction digits as the reader. Without it,
        // longer fractions could differ in the last bit.
        if (fracLen > 0)
            expectedDigits += "." + fracPart.substr(0, 19);
        double expected = 0;
        // The digits go in without a sign, and the minus is applied afterwards. Negating zero
        // gives -0.0, as the reader does.
        std::from_chars(expectedDigits.data(), expectedDigits.data() + expectedDigits.size(), expected);
        if (negative)
            expected = -expected;

        double got = 99;
        ASSERT_TRUE(TString(stringNumbersText).parseDouble(got, 0)) << stringNumbersText;
        // Comparing bytes catches a difference in the last bit and tells 0.0 from -0.0, neither of
        // which a tolerant comparison would do.
        ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << stringNumbersText << " read " << got << " not " << expected;
    }
}

// The static readers work on views, so a number can be read out of the middle of a line without
// copying it. Position 2 with length 4 is "-2,5", and position 7 with length 3 is "#1F", or 31.
TEST(TStringNumbers, NumbersReadFromPiecesOfText) {
    const std::u16string line = u"1 -2,5 #1F 0.125x";
    const std::u16string_view view(line);
    double d = 0;
    uint32_t u = 0;
    EXPECT_TRUE(TString::readDecimal(view.substr(2, 4), d));
    EXPECT_EQ(d, -2.5);
    EXPECT_TRUE(TString::readInteger(view.substr(7, 3), false, u));
    EXPECT_EQ(u, 31u);
    EXPECT_FALSE(TString::readDecimal(view.substr(11), d));  // the "x" belongs to the piece
    EXPECT_EQ(d, -2.5);                                      // untouched
    EXPECT_TRUE(TString::readDecimal(view.substr(11, 5), d));
    EXPECT_EQ(d, 0.125);
    // An empty view is no number, and u keeps the 31 from the read before.
    EXPECT_FALSE(TString::readInteger(std::u16string_view(), false, u));
    EXPECT_EQ(u, 31u);

    // an integer part beyond the double range is infinity, of either sign
    const std::u16string huge(400, u'9');
    // 400 nines are far above the largest double, about 1.8e308. The text is still a valid number,
    // so the read succeeds and the overflow shows in the value.
    EXPECT_TRUE(TString::readDecimal(huge, d));
    EXPECT_TRUE(std::isinf(d) && d > 0);
    EXPECT_TRUE(TString::readDecimal(u"-" + huge + u".5", d));
    EXPECT_TRUE(std::isinf(d) && d < 0);
    // Leading zeros must not count towards the size of the number, however many there are.
    EXPECT_TRUE(TString::readDecimal(u"000000000000000000000000000000000000001.5", d));
    EXPECT_EQ(d, 1.5);
}

// "inf" and "nan" read back as no number (the reader's default): no text of a number holds them.
TEST(TStringNumbers, ValuesThatAreNotFiniteAreWrittenAsZero) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double value;
        int precision;
        bool trimZeros;
        const char* out;
    } cases[] = {
        {inf, 3, true, "0"}, {-inf, 3, true, "0"}, {nan, 3, true, "0"}, {-nan, 6, true, "0"},
        {inf, 2, false, "0.00"}, {nan, 0, false, "0"},
    };
    for (const Case& c : cases) {
        // The precision still applies to the zero that is written: infinity at two places without
        // trimming is "0.00".
        EXPECT_EQ(stringNumbersText(TString(c.value, c.precision, true, c.trimZeros)), c.out) << c.value;
        std::string s;
        TString::formatDouble(s, c.value, c.precision, c.trimZeros);
        EXPECT_EQ(s, c.out) << c.value;
    }
    // A default matrix is the identity. The infinity sits in the x position and the NaN on the
    // diagonal, so the first and the eighth number change to 0 while the others stay as they were.
    TMatrix m;
    m.m[3][0] = inf;
    m.m[1][1] = nan;
    EXPECT_EQ(stringNumbersText(ldrawMatrixText(m, 3)), "0 0 0 1 0 0 0 0 0 0 0 1");
    EXPECT_EQ(stringNumbersText(TString(TPoint3(-inf, 1, nan), 3, true, true, true)), "[0 1 0]");
    TString appended("v ");
    appended.appendFloat(inf, 2, true, true);
    EXPECT_EQ(stringNumbersText(appended), "v 0");
}

TEST(TStringNumbers, FormattedNumbersReadBackExactly) {
    const double values[] = {0.1, -0.3, 1.0 / 3.0, 123.456, -98765.4321, 1e-7, 3.14159265358979};
    // Rounding happens once, at the first write. After that, reading and writing again at the same
    // precision must change neither the text nor the value, and writtenValue must predict that
    // value without the caller going through text.
    for (double v : values)
        for (int p = 0; p <= 15; ++p) {
            TString s(v, p, true, true);
            double back = 0;
            ASSERT_TRUE(s.parseDouble(back, 0)) << stringNumbersText(s);
            double again = 0;
            TString(back, p, true, true).parseDouble(again, 0);
            EXPECT_EQ(stringNumbersText(TString(back, p, true, true)), stringNumbersText(s));
            EXPECT_EQ(back, again);
            EXPECT_EQ(TString::writtenValue(v, p), back);
        }
    // what the written text of a value reads back as, sign of a rounded zero included
    for (double v : {-0.0004, 1e300, 0.1, -2.5e-30, std::numeric_limits<double>::infinity()})
        for (int p : {0, 3, 25, 40}) {
            // The default 9 would differ from writtenValue if the text did not parse. Precisions
            // 25 and 40 lie beyond the 19 fraction digits that are read, so writtenValue must lose
            // those digits too.
            double back = 0;
            TString(v, p, true, true).parseDouble(back, 9);
            const double written = TString::writtenValue(v, p);
            // The byte comparison matters for -0.0004 at three places: the trimmed text is "0", so
            // the result must be 0.0 and not -0.0.
            EXPECT_EQ(std::memcmp(&written, &back, sizeof back), 0) << v << " p" << p;
        }
}

// A "#", a lower-case "0x" or forceHex selects base 16, and hex digits may have either case. A
// minus is accepted at the start or directly behind the prefix, so "#-10" is -16. A prefix or
// minus with no digits reads as 0, but an empty text fails. 4294967295 sets all 32 bits, which is
// -1 in an int.
TEST(TStringNumbers, IntegerGrammar) {
    struct Case {
        const char16_t* in;
        bool forceHex;
        bool valid;
        int value;
    } cases[] = {
        {u"#ff", false, true, 255},
        {u"0xFF", false, true, 255},
        {u"0xff", false, true, 255},
        {u"0XFF", false, false, 0},
        {u"ff", false, false, 0},
        {u"ff", true, true, 255},
        {u"-12", false, true, -12},
        {u"1-2", false, false, 0},
        {u"#", false, true, 0},
        {u"0x", false, true, 0},
        {u"-", false, true, 0},
        {u"", false, false, 0},
        {u"12a", false, false, 0},
        {u"+5", false, false, 0},
        {u" 5", false, false, 0},
        {u"1.0", false, false, 0},
        {u"4294967295", false, true, -1},  // 32-bit arithmetic wraps
        {u"#FFFFFFFF", false, true, -1},
        {u"0x2FF00FF", false, true, 0x2FF00FF},
        {u"#-10", false, true, -16},
        {u"0", false, true, 0},
    };
    for (const Case& c : cases) {
        // The start value 99 differs from the default -3 and from the table's values, so it shows
        // whether parseInt wrote the output.
        int out = 99;
        EXPECT_EQ(TString(c.in).parseInt(out, -3, c.forceHex), c.valid) << stringNumbersText(TString(c.in));
        EXPECT_EQ(out, c.valid ? c.value : -3) << stringNumbersText(TString(c.in));
    }
    unsigned u = 0;
    EXPECT_TRUE(TString("#FFFFFFFF").parseUInt(u, 1));
    EXPECT_EQ(u, 0xFFFFFFFFu);
    // toUInt and toInt cut the blanks around the text, unlike parseInt, which rejects " 5". The
    // second argument of toInt forces hex, so "10" becomes 16.
    EXPECT_EQ(TString(" 0x10 ").toUInt(5), 16u);
    EXPECT_EQ(TString(" 10 ").toInt(5, true), 16);
    EXPECT_EQ(TString(" 10 ").toInt(5), 10);
    EXPECT_EQ(TString("ten").toInt(5), 5);

    unsigned v = 7;
    EXPECT_TRUE(TString("12").isUInt(&v));
    EXPECT_EQ(v, 12u);
    // Blanks are not cut here, and a failure sets the output to 0 instead of keeping the earlier
    // 12.
    EXPECT_FALSE(TString(" 12").isUInt(&v));
    EXPECT_EQ(v, 0u);
    EXPECT_TRUE(TString("#a").isUInt());

    int n = 5;
    TString(" 0 ").getIntEx(n, false);
    EXPECT_EQ(n, 0);
    // With the flag set, text that is no number yields the current time. The clock may move on
    // before it is read again for the comparison, hence the five seconds of slack. A valid number
    // is used despite the flag, as the 42 below shows.
    TString("bad").getIntEx(n, true);
    EXPECT_GE(static_cast<long>(n), static_cast<long>(std::time(nullptr)) - 5);
    TString(" 42").getIntEx(n, true);
    EXPECT_EQ(n, 42);
}

// A pop takes the first word off the text whether or not it is a number. After "x" fails, the
// output holds the default and the text is "5", so the next pop goes on from there.
TEST(TStringNumbers, PoppingNumbers) {
    TString s("x 5");
    int i = 0;
    EXPECT_FALSE(s.popInt(i, -1));
    EXPECT_EQ(i, -1);
    EXPECT_EQ(stringNumbersText(s), "5");
    EXPECT_TRUE(s.popInt(i, -1));
    EXPECT_EQ(i, 5);
    EXPECT_TRUE(s.isEmpty());
    EXPECT_FALSE(s.popInt(i, -2));
    EXPECT_EQ(i, -2);

    // Each pop works on what the one before left, so the order of the calls follows the order of
    // the words. Extra blanks between and around the words do not count as words.
    TString line("  1,5 -2 0.25 #10 7 ");
    double d = 0;
    float f = 0;
    unsigned u = 0;
    EXPECT_TRUE(line.popDouble(d, 0));
    EXPECT_EQ(d, 1.5);
    EXPECT_TRUE(line.popDouble(d, 0));
    EXPECT_EQ(d, -2.0);
    EXPECT_TRUE(line.popFloat(f, 0));
    EXPECT_EQ(f, 0.25f);
    EXPECT_TRUE(line.popUInt(u, 0));
    EXPECT_EQ(u, 16u);
    EXPECT_TRUE(line.popInt(i, 0));
    EXPECT_EQ(i, 7);
    // The five words are used up, so this pop fails and gives its default.
    EXPECT_FALSE(line.popFloat(f, 9.5f));
    EXPECT_EQ(f, 9.5f);
}

// The last argument adds the brackets and the one before it trims zeros. For a TVec4 the first
// flag decides whether the fourth component is written.
TEST(TStringNumbers, VectorsAsText) {
    EXPECT_EQ(stringNumbersText(TString(TPoint3(1, -0.0001, 2.5), 3, true, true, false)), "1 0 2.5");
    EXPECT_EQ(stringNumbersText(TString(TPoint3(1, 2, 3), 2, true, false, true)), "[1.00 2.00 3.00]");
    EXPECT_EQ(stringNumbersText(TString(TVec3(0.5f, 0.25f, 1), 3, true, true, true)), "[0.5 0.25 1]");
    EXPECT_EQ(stringNumbersText(TString(TVec4(1, 0.5f, 0, 0.75f), true, 2, true, true, true)), "[1 0.5 0 0.75]");
    EXPECT_EQ(stringNumbersText(TString(TVec4(1, 0.5f, 0, 0.75f), false, 2, true, true, false)), "1 0.5 0");

    // A word's place decides which component it sets. In "1 a 3" the bad word leaves y at the
    // default 8 and the 3 still goes to z; a fourth number is ignored.
    const TPoint3 def(7, 8, 9);
    struct Case {
        const char* in;
        TPoint3 out;
    } cases[] = {
        {"1 2", {1, 2, 9}}, {"1 a 3", {1, 8, 3}}, {"", {7, 8, 9}}, {" 1,5  -2 0.25 99", {1.5, -2, 0.25}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TString(c.in).toPoint3(&def), c.out) << c.in;
    EXPECT_EQ(TString("4").toPoint3(), TPoint3(4, 0, 0));

    // With no default, a missing fourth component is 1 and not 0.
    EXPECT_EQ(TString("0.5 0.5 0.5").toVec4(true), TVec4(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(TString("0.5 0.5 0.5 0.25").toVec4(true), TVec4(0.5f, 0.5f, 0.5f, 0.25f));
    const TVec4 vdef(0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_EQ(TString("0.5").toVec4(true, &vdef), TVec4(0.5f, 0.2f, 0.3f, 0.4f));
    // With the flag off, the fourth component is 1, whatever the text or the default says.
    EXPECT_EQ(TString("0.5 0.5 0.5 0.25").toVec4(false, &vdef), TVec4(0.5f, 0.5f, 0.5f, 1));
}

TEST(TStringNumbers, MatricesAsText) {
    TMatrix id;
    // The position comes first, then the nine rotation numbers, in brackets by threes. The first
    // two flags choose which of these two parts are written, and with neither the text is empty.
    EXPECT_EQ(stringNumbersText(TString(id, true, true, 3, true, true, true)), "[0 0 0] [1 0 0] [0 1 0] [0 0 1]");
    EXPECT_EQ(stringNumbersText(TString(id, true, true, 3, true, true, false)), "0 0 0 1 0 0 0 1 0 0 0 1");
    EXPECT_EQ(stringNumbersText(TString(id, false, false, 3, true, true, false)), "");

    // the twelve numbers of a reference line, in line order, read and written back
    const char* line = "10 -24 30.5 0 0 1 0 1 0 -1 0 0";
    // Counting the nine rotation numbers from 0, number k goes to m[k % 3][k / 3]. The third one,
    // k = 2, lands in m[2][0], and the seventh, k = 6, in m[0][2].
    TMatrix m = TString(line).toMatrix(true, true);
    EXPECT_EQ(m.m[3][0], 10);
    EXPECT_EQ(m.m[3][2], 30.5);
    EXPECT_EQ(m.m[2][0], 1);   // c: first column, row 2
    EXPECT_EQ(m.m[0][2], -1);  // g: third column, row 0
    EXPECT_EQ(stringNumbersText(TString(m, true, true, 4, true, true, false)), line);
    EXPECT_EQ(stringNumbersText(TString(m, false, true, 4, true, true, true)), "[0 0 1] [0 1 0] [-1 0 0]");
    EXPECT_EQ(stringNumbersText(TString(m, true, false, 4, true, true, true)), "[10 -24 30.5]");
    // the LDraw form and its two parts, as a reference line and the source window write them
    EXPECT_EQ(stringNumbersText(ldrawMatrixText(m, 4)), line);
    EXPECT_EQ(stringNumbersText(ldrawMatrixText(m, 4, mtPosition)), "10 -24 30.5");
    EXPECT_EQ(stringNumbersText(ldrawMatrixText(m, 4, mtRotation)), "0 0 1 0 1 0 -1 0 0");
    m.m[3][0] = 1.0 / 3.0;
    EXPECT_EQ(stringNumbersText(ldrawMatrixText(m, 2, mtPosition)), "0.33 -24 30.5");

    // with a default whose rotation and fourth column are not the identity
    TMatrix def;
    // The doubled rotation and the 0.5 in the fourth column make anything that leaks from the
    // default into a result visible.
    def.set(5, 6, 7, 2, 0, 0, 0, 2, 0, 0, 0, 2);
    def.m[0][3] = 0.5;
    // The part that is not asked for comes from the identity, not from the default, and so does
    // the fourth column.
    TMatrix p = TString("1 2 3").toMatrix(true, false, &def);
    EXPECT_EQ(p.pos(), TPoint3(1, 2, 3));
    EXPECT_TRUE(p.isIdentity(true));
    EXPECT_EQ(p.m[0][3], 0);
    EXPECT_EQ(p.m[3][3], 1);

    // Here the rotation alone is read, so the position is 0 and not the default's 5, 6, 7.
    TMatrix r = TString("0 0 1 0 1 0 -1 0 0").toMatrix(false, true, &def);
    EXPECT_EQ(r.pos(), TPoint3(0, 0, 0));
    EXPECT_EQ(r.m[0][3], 0);
    EXPECT_EQ(r.m[2][0], 1);

    TMatrix partial = TString("1 2 3 4").toMatrix(true, true, &def);  // missing numbers read as 0
    EXPECT_EQ(partial.pos(), TPoint3(1, 2, 3));
    EXPECT_EQ(partial.m[0][0], 4);
    EXPECT_EQ(partial.m[1][1], 0);

    // With neither part asked for, the text is not used and the default comes back whole, fourth
    // column included.
    TMatrix neither = TString("1 2 3").toMatrix(false, false, &def);
    EXPECT_TRUE(neither.equalsRounded(def, 0));
    // Blank text counts as empty, and then the requested part is taken from the default. The other
    // part is still reset: the position is 0 here, and the rotation is the identity in the next
    // case.
    TMatrix emptyRot = TString("  ").toMatrix(false, true, &def);
    EXPECT_EQ(emptyRot.pos(), TPoint3(0, 0, 0));
    EXPECT_EQ(emptyRot.m[0][0], 2);
    TMatrix emptyPos = TString("").toMatrix(true, false, &def);
    EXPECT_EQ(emptyPos.pos(), TPoint3(5, 6, 7));
    EXPECT_TRUE(emptyPos.isIdentity(true));
    TMatrix emptyBoth = TString("").toMatrix(true, true, &def);
    EXPECT_TRUE(emptyBoth.equalsRounded(def, 0));
    EXPECT_TRUE(TString("").toMatrix(true, true).isIdentity(false));
}
