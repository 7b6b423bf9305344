/*
 * Checks lengths that carry a unit, LDU, millimetres or percent, through parsing, text output,
 * conversion, raising and rounding. One LDU is 0.4 mm, so 1 mm is 2.5 LDU, and the expected
 * numbers follow from that ratio. A percentage is resolved against a reference that the caller
 * passes in.
 */
#include "foundation/TUnitValue.h"

#include <gtest/gtest.h>

namespace {

TEST(UnitValue, FromTextTable) {
    // Empty text takes this reference: 20 LDU becomes 20 * 0.4 = 8 for a value in millimetres, but
    // stays 20 for one in percent.
    const TUnitValue ref(20, unitLdu);
    struct {
        const char* text;
        int unitBefore;
        int unit;
        double value;
    } cases[] = {
        {"2.5mm", unitLdu, unitMm, 2.5},
        {"  50 %  ", unitLdu, unitPercent, 50},
        {"20", unitMm, unitLdu, 20},
        {"1,5 MM", unitLdu, unitMm, 1.5},
        {"-3mm", unitLdu, unitMm, -3},
        {"mm", unitLdu, unitMm, 0},          // a suffix alone is 0 in that unit
        {"5cm", unitMm, unitLdu, 5},         // an unknown suffix reads as LDU
        {"7 inches", unitPercent, unitLdu, 7},
        {"1.2.3mm", unitLdu, unitMm, 0},     // a number that does not parse is 0
        {"", unitMm, unitMm, 8},             // empty: the reference in this value's unit
        {"   ", unitPercent, unitPercent, 20},
        {"", unitLdu, unitLdu, 20},
    };
    for (const auto& c : cases) {
        // The odd start value 123 exposes a parse that leaves the old number in place.
        TUnitValue v(123, c.unitBefore);
        v.fromText(c.text, ref);
        EXPECT_EQ(v.unit, c.unit) << '"' << c.text << '"';
        EXPECT_DOUBLE_EQ(v.value, c.value) << '"' << c.text << '"';
    }
}

TEST(UnitValue, TextForms) {
    // The stored form keeps the value's own unit and has no space, while the shown form converts
    // first: 2.5 mm * 2.5 = 6.25 LDU. LDU is written without a suffix, and a tiny negative value
    // prints as "0", not "-0".
    struct {
        TUnitValue v;
        int target;
        const char* stored;  // getText with suffix
        const char* shown;   // toText into target with suffix
    } cases[] = {
        {{2.5, unitMm}, unitLdu, "2.5mm", "6.25"},
        {{2.5, unitMm}, unitMm, "2.5mm", "2.5 mm"},
        {{10, unitLdu}, unitMm, "10", "4 mm"},
        {{50, unitPercent}, unitPercent, "50%", "50 %"},
        {{-0.0000001, unitLdu}, unitLdu, "0", "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.v.getText(-1, true, true, true).toUtf8(), c.stored);
        EXPECT_EQ(c.v.toText(c.target, -1, true, true, true).toUtf8(), c.shown);
    }
    EXPECT_EQ(TUnitValue(2.5, unitMm).getText(3, true, false, false).toUtf8(), "2.500");

    // What getText stores reads back as the same value.
    for (const auto& c : cases) {
        TUnitValue back;
        back.fromText(c.v.getText(-1, true, true, true), TUnitValue());
        EXPECT_EQ(back.unit, c.v.unit);
        // A tolerance is needed because -0.0000001 was stored as "0".
        EXPECT_NEAR(back.value, c.v.value, 1e-6);
    }
}

TEST(UnitValue, ConversionToLdu) {
    // 10 mm is 25 LDU, and half of that is 12.5. toLduOf takes the reference as a plain LDU
    // number; units other than percent ignore it.
    EXPECT_DOUBLE_EQ(TUnitValue(50, unitPercent).toLdu(TUnitValue(10, unitMm)), 12.5);
    EXPECT_DOUBLE_EQ(TUnitValue(50, unitPercent).toLduOf(30), 15);
    EXPECT_DOUBLE_EQ(TUnitValue(4, unitMm).toLdu(TUnitValue()), 10);
    EXPECT_DOUBLE_EQ(TUnitValue(4, unitMm).toLduOf(30), 10);
    EXPECT_DOUBLE_EQ(TUnitValue(7, unitLdu).toLdu(TUnitValue(1, unitMm)), 7);
    EXPECT_DOUBLE_EQ(TUnitValue(1, unitLdu).toText(unitMm, -1, true, true, false).toDouble(), 0.4);
    // A unit outside the table counts as LDU rather than reading outside the tables.
    TUnitValue odd(3, 9);
    EXPECT_DOUBLE_EQ(odd.toLdu(TUnitValue()), 3);
    EXPECT_EQ(odd.getText(-1, true, true, true).toUtf8(), "3");
}

TEST(UnitValue, Raising) {
    TUnitValue v(0.2, unitMm);
    // 0.2 mm is 0.5 LDU, below the minimum of 1 LDU, so the value rises to 0.4 mm and keeps its
    // unit.
    v.raiseTo(TUnitValue(1, unitLdu));
    EXPECT_EQ(v.unit, unitMm);
    EXPECT_DOUBLE_EQ(v.value, 0.4);
    TUnitValue w(3, unitLdu);
    w.raiseTo(TUnitValue(1, unitLdu));
    EXPECT_DOUBLE_EQ(w.value, 3);
    // The result tells whether the value changed; 3 is already above 2.
    EXPECT_FALSE(w.raise(2));
    EXPECT_TRUE(w.raise(5));
    EXPECT_DOUBLE_EQ(w.value, 5);
}

}  // namespace

TEST(UnitValue, WholeMillimetres) {
    // Halves round away from zero: 1.25 LDU is 0.5 mm and gives 1, and -1.25 gives -1. A
    // percentage converts as if its number were LDU, 25 * 0.4 = 10, and a value too large for int
    // is capped at its maximum.
    struct Case { double value; int unit; int mm; };
    const Case cases[] = {
        {10, unitLdu, 4}, {1.25, unitLdu, 1}, {-1.25, unitLdu, -1}, {1.2, unitLdu, 0},
        {7.5, unitMm, 8}, {-7.4, unitMm, -7}, {25, unitPercent, 10}, {1e300, unitMm, 2147483647},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TUnitValue(c.value, c.unit).toWholeMm(), c.mm) << c.value << " unit " << c.unit;
}
