/*
 * Checks the small number, index and text helpers mostly through tables that pair arguments with
 * the expected result. The rows concentrate on the limits: zero, negative and largest integers,
 * empty texts and lengths of zero. Formatting is also run under a comma locale, which must neither
 * affect the result nor be lost afterwards.
 */
#include "foundation/Conversions.h"

#include <gtest/gtest.h>

#include "CommaLocale.h"
#include "foundation/TString.h"

TEST(Conversions, Counting) {
    struct Digits {
        int value;
        bool countSign;
        int out;
    } digits[] = {{0, true, 1}, {-5, true, 2}, {-5, false, 1}, {1000, false, 4}, {999, false, 3},
                  {-2147483647 - 1, true, 11}, {2147483647, false, 10}};
    for (const Digits& c : digits)
        EXPECT_EQ(digitCount(c.value, c.countSign), c.out) << c.value;

    // The result is at least 2, also for zero and negative input, and a power of two stays as it
    // is.
    const int pow2[][2] = {{0, 2}, {1, 2}, {2, 2}, {3, 4}, {64, 64}, {65, 128}, {-4, 2}, {1 << 30, 1 << 30}};
    for (const auto& c : pow2)
        EXPECT_EQ(nextPow2(c[0]), c[1]) << c[0];
    EXPECT_EQ(nextPow2((1 << 30) + 1), 1 << 30);  // no overflow

    // The second argument counts the extra multiplications: 10 with 6 gives 10 to the 7th. Zero or
    // less leaves the value alone.
    EXPECT_EQ(multiplySelf(10, 6), 10000000.0);
    EXPECT_EQ(multiplySelf(3, 0), 3.0);
    EXPECT_EQ(multiplySelf(3, -2), 3.0);
    EXPECT_EQ(multiplySelf(2, 1), 4.0);
}

TEST(Conversions, CyclicIndices) {
    // Start, step, length and result. The sum wraps into the range also from below, so -12 in 5
    // gives 3, and a length of 0 gives 0.
    const int cycle[][4] = {{0, -1, 5, 4}, {4, 3, 5, 2}, {-12, 0, 5, 3}, {0, 0, 1, 0}, {2, -7, 5, 0}, {3, 0, 0, 0}};
    for (const auto& c : cycle)
        EXPECT_EQ(cycleIndex(c[0], c[1], c[2]), c[3]) << c[0] << " " << c[1] << " " << c[2];
    EXPECT_EQ(cycleIndex(2147483647, 1, 10), 8);  // the sum does not overflow

    // A step of 0 moves back like -1, and a start below the range goes to the last index: -3 gives
    // 4, where plain wrapping would give 1.
    const int next[][4] = {{0, -1, 5, 4}, {4, 1, 5, 0}, {2, 1, 5, 3}, {2, 0, 5, 1}, {-3, -1, 5, 4}};
    for (const auto& c : next)
        EXPECT_EQ(nextCyclicIndex(c[0], c[1], c[2]), c[3]) << c[0] << " " << c[1];
}

TEST(Conversions, OriginClasses) {
    const int expected[] = {4, 1, 1, 2, 2, 0, 4, 4, 3, 4};
    for (int code = 0; code <= 9; ++code)
        EXPECT_EQ(mapCode1to8(code), expected[code]) << code;
    EXPECT_EQ(mapCode1to8(-1), 4);
}

TEST(Conversions, LineTypeCategories) {
    // Line types 0 to 5 give the type plus 2, and anything else gives 1. The position moves to
    // just behind the number, or to -1 when the text ends there.
    struct Case {
        const char* line;
        int category;
        int pos;  // after the call
    } cases[] = {
        {"0 // comment", 2, 1}, {"1 16 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat", 3, 1}, {"  3 16 0 0 0", 5, 3},
        {"5", 7, -1},           {"7 x", 1, 1},  {"-1 x", 1, 2},  {"", 1, -1},  {"   ", 1, -1},  {"abc", 1, -1},
        {"#2 x", 4, 2},  // the integer grammar of the reader
    };
    for (const Case& c : cases) {
        int pos = 0;
        EXPECT_EQ(lineTypeCategory(TString(c.line), pos), c.category) << c.line;
        EXPECT_EQ(pos, c.pos) << c.line;
    }
    int pos = 1;
    EXPECT_EQ(lineTypeCategory(TString("x 4 y"), pos), 6);
    EXPECT_EQ(pos, 3);
}

TEST(Conversions, Formatting) {
    EXPECT_EQ(strFormat("%05i | %s", 7, "x"), "00007 | x");
    EXPECT_EQ(strFormat("%s", "100% sure %s"), "100% sure %s");  // user text as an argument stays text
    std::string big(2000, 'a');
    // Longer results are cut at 1023 characters.
    EXPECT_EQ(strFormat("%s", big.c_str()), std::string(1023, 'a'));
    EXPECT_EQ(strFormat("%s", ""), "");
    EXPECT_EQ(strFormat(nullptr), "");

    EXPECT_EQ(repeatChar('-', 3), "---");
    EXPECT_EQ(repeatChar('-', 0), "");
    EXPECT_EQ(repeatChar('-', -2), "");
}

TEST(Conversions, FormattingIgnoresTheProcessLocale) {
    CommaLocale comma;
    if (!comma.active())
        GTEST_SKIP() << "no locale with a comma separator could be made (localedef missing)";
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.1f", 1.5);
    EXPECT_STREQ(buf, "1,5");  // the locale is really in force
    EXPECT_EQ(strFormat("%.2f %g", 1.5, 0.25), "1.50 0.25");
    EXPECT_EQ(strFormat("%.1f", 2.5), "2.5");
    std::snprintf(buf, sizeof buf, "%.1f", 1.5);
    EXPECT_STREQ(buf, "1,5");  // and is back in force afterwards
}
