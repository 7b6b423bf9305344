/*
 * Covers the ordered key and value store behind ini key groups, and the typed functions that read
 * or write one value under a key. Each typed call takes true to read and false to write, so one
 * call can serve both directions. Reading falls back to a default under rules that differ by type,
 * and the tables spell these out with missing, empty and unreadable texts. When a store omits
 * defaults, a value equal to its default is kept as an empty text and left out of the written
 * lines. The last test sends quoted strings through a real file.
 */
#include "foundation/TIniValueIO.h"

#include "foundation/TIniFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Lists what is stored, in order, with repeats and empty values included.
Entries entries(const TIniValueIO& s) {
    Entries out;
    for (int i = 0; i < s.count(); ++i)
        out.emplace_back(s.keyAt(i).toUtf8(), s.valueAt(i).toUtf8());
    return out;
}

// Shows what would be written, in contrast to entries: with omitDefaults set, keys with an empty
// value are missing here although the store still has them.
std::vector<std::string> lines(const TIniValueIO& s) {
    TStringList list;
    s.writeLines(list, "=", false);
    std::vector<std::string> out;
    for (int i = 0; i < list.count(); ++i)
        out.push_back(list[i].toUtf8());
    return out;
}

// The marker default separates a missing key from one stored with an empty value, which many write
// tests rely on.
std::string text(const TIniValueIO& s, const char* key) { return s.getValue(key, "<missing>").toUtf8(); }

// The position in the table is the index being exchanged: error is 0, info is 3.
const char* const kLevelNames[] = {"error", "warning", "progress", "info"};

// ---------------------------------------------------------------------------------------------
// The store

TEST(IniValueStore, ParseLineSplitsAtTheFirstSeparator) {
    struct {
        const char* line;
        const char* key;
        const char* value;
    } cases[] = {
        {"a==b", "a", "=b"},
        {"no separator", "no separator", ""},
        {"=x", "", "x"},
        {"  k  =  v = w  ", "k", "v = w"},
        {"\tk\t=\t", "k", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        TIniValueIO s;
        // Key and value are trimmed after the split, and further separators stay in the value.
        // Even an empty line adds an entry, with empty key and value.
        s.parseLine(c.line, "=");
        EXPECT_EQ(entries(s), (Entries{{c.key, c.value}})) << c.line;
    }
}

// parseLine appends without looking for an existing key, which is how repeats get in. getValue and
// setValue act on the first match, while remove takes out all entries with the key.
TEST(IniValueStore, DuplicateKeysReadAndChangeTheFirstAndGoTogether) {
    TIniValueIO s;
    s.parseLine("a=1", "=");
    s.parseLine("a=2", "=");
    EXPECT_EQ(text(s, "a"), "1");
    s.setValue("a", "3");
    EXPECT_EQ(lines(s), (std::vector<std::string>{"a=3", "a=2"}));
    s.parseLine("b=4", "=");
    s.remove("a");  // a repeat left behind would be read back next time
    EXPECT_EQ(lines(s), (std::vector<std::string>{"b=4"}));
    s.remove("nothing");
    EXPECT_EQ(s.count(), 1);
}

TEST(IniValueStore, EmptyValueIsNotTheDefault) {
    TIniValueIO s;
    s.setEmpty("k");
    EXPECT_EQ(text(s, "k"), "");
    EXPECT_EQ(text(s, "other"), "<missing>");
    EXPECT_EQ(lines(s), (std::vector<std::string>{"k="}));
    // An empty value stands for "same as the default", so it is left out of the written lines. The
    // switch affects writing only and can be set after the values are stored.
    s.omitDefaults = true;
    EXPECT_TRUE(lines(s).empty());
}

TEST(IniValueStore, NewKeysGoToTheEndOrToTheInsertPosition) {
    TIniValueIO s;
    s.setValue("a", "1");
    s.setValue("b", "2");
    s.setValue("a", "9");
    s.setValue("c", "3");
    EXPECT_EQ(entries(s), (Entries{{"a", "9"}, {"b", "2"}, {"c", "3"}}));

    // From here on setValue works at insertPos and advances it: "c" exists and moves to 0, "new"
    // is inserted at 1, and the position ends at 2. Before this line an existing key kept its
    // place and a new one went to the end.
    s.insertPos = 0;
    s.setValue("c", "4");  // moved to the front
    s.setValue("new", "5");  // inserted behind it
    EXPECT_EQ(entries(s), (Entries{{"c", "4"}, {"new", "5"}, {"a", "9"}, {"b", "2"}}));
    EXPECT_EQ(s.insertPos, 2);
}

TEST(IniValueStore, SortKeysMovesValuesAlong) {
    TIniValueIO s;
    const char* keys[] = {"view_zoom", "File_open", "edit_undo", "file_save", "edit_redo", "a"};
    for (const char* k : keys)
        s.setValue(k, std::string("v-") + k);
    // Both bounds are indexes and the last one is included: positions 1 to 4 of six are sorted.
    // The order is case-sensitive, so "File_open" with its capital letter comes before
    // "edit_redo".
    s.sortKeys(1, s.count() - 2);  // "view_zoom" and "a" stay where they are
    EXPECT_EQ(entries(s), (Entries{{"view_zoom", "v-view_zoom"},
                                   {"File_open", "v-File_open"},
                                   {"edit_redo", "v-edit_redo"},
                                   {"edit_undo", "v-edit_undo"},
                                   {"file_save", "v-file_save"},
                                   {"a", "v-a"}}));
    s.sortKeys(0, 99);  // clamped
    EXPECT_EQ(s.keyAt(0).toUtf8(), "File_open");
    EXPECT_EQ(s.keyAt(5).toUtf8(), "view_zoom");
}

// The bracket text has no place for keys with an empty value, so "b" is lost and a round trip
// through this form does not bring it back. The conversion to TString gives the same text.
TEST(IniValueStore, BracketTextWritesOnlyNonEmptyValues) {
    TIniValueIO s;
    s.setValue("a", "1");
    s.setValue("b", "");
    s.setValue("c", "x y");
    EXPECT_EQ(s.toBracketText().toUtf8(), "[a=1] [c=x y]");
    EXPECT_EQ(static_cast<TString>(s).toUtf8(), "[a=1] [c=x y]");
    EXPECT_EQ(TIniValueIO().toBracketText().toUtf8(), "");
}

TEST(IniValueStore, BracketTextReadingTable) {
    struct {
        const char* text;
        Entries expected;
    } cases[] = {
        {"[a=1] [c=x y]", {{"a", "1"}, {"c", "x y"}}},
        {"  junk [a = 1][ c=x y ] [] [d  ", {{"a", "1"}, {"c", "x y"}, {"d", ""}}},
        {"", {}},
        {"no brackets at all", {}},
        {"[k=a=b]", {{"k", "a=b"}}},
        {"[dims=10, 20, 800, 600] [isMax=false]", {{"dims", "10, 20, 800, 600"}, {"isMax", "false"}}},
        {"[a=1]]] [[b=2]", {{"a", "1"}, {"[b", "2"}}},
        {"[x=1] [x=2]", {{"x", "1"}, {"x", "2"}}},
        {"[\ta = 1\r\n]\n[\tb\t][c", {{"a", "1"}, {"b", ""}, {"c", ""}}},
        {"[ \t\r\n ]", {}},
    };
    for (const auto& c : cases) {
        TIniValueIO s;
        // An entry from before has to be gone afterwards, which shows that reading replaces the
        // content and does not add to it.
        s.setValue("old", "gone");
        // An entry runs from "[" to the next "]", and text between entries is skipped. In "[[b=2]"
        // the second bracket belongs to the key, giving "[b". Empty or blank brackets add nothing,
        // and a last entry without its closing bracket still counts.
        s.fromBracketText(c.text);
        EXPECT_EQ(entries(s), c.expected) << c.text;
    }
}

// ---------------------------------------------------------------------------------------------
// Typed exchange

TEST(IniTypedExchange, BoolReadsOnlyTheExactTrueWord) {
    TIniValueIO s;
    s.setValue("t", "true");
    s.setValue("T", "True");
    s.setValue("e", "");
    struct {
        const char* key;
        bool def;
        bool expected;
    } cases[] = {{"t", false, true}, {"T", true, false}, {"e", true, false}, {"gone", true, true}, {"gone", false, false}};
    for (const auto& c : cases) {
        // Starts as the opposite of the expected result, so a call that leaves the variable alone
        // fails the check.
        bool v = !c.expected;
        s.ioBool(true, c.key, v, c.def);
        EXPECT_EQ(v, c.expected) << c.key;
    }
    bool b = false;
    s.ioBool(false, "w", b, true);
    EXPECT_EQ(text(s, "w"), "false");
}

// A "#" or "0x" prefix marks a hexadecimal number without further settings, while bare digits such
// as "FF" need the hex flag of ioUInt. Text that is not a whole number in the accepted form, such
// as "1e3" or "+5", gives the default.
TEST(IniTypedExchange, IntegersRead) {
    struct {
        const char* stored;  // null: key missing
        int def;
        bool hex;
        int expectedInt;
        int expectedUInt;
    } cases[] = {
        {"42", 7, false, 42, 42},       {" -12 ", 7, false, -12, -12},  {"#ff", 7, false, 255, 255},
        {"0x10", 7, false, 16, 16},     {"FF", 7, false, 7, 7},        {"FF", 7, true, 7, 255},
        {"", 7, false, 7, 7},           {"1e3", 7, false, 7, 7},       {nullptr, 7, false, 7, 7},
        {"+5", 7, false, 7, 7},
    };
    for (const auto& c : cases) {
        TIniValueIO s;
        if (c.stored)
            s.setValue("k", c.stored);
        int i = -1, u = -1;
        s.ioInt(true, "k", i, c.def);
        s.ioUInt(true, "k", u, c.def, c.hex, 0);
        // ioInt has no hex flag, so its result is compared only in rows that do not use one.
        if (!c.hex) {
            EXPECT_EQ(i, c.expectedInt) << (c.stored ? c.stored : "(missing)");
        }
        EXPECT_EQ(u, c.expectedUInt) << (c.stored ? c.stored : "(missing)") << " hex " << c.hex;
    }
}

// Trailing zeros and a bare decimal point are cut, so 2.0 becomes "2". A negative value that
// rounds to nothing is written as "0", without a sign.
TEST(IniTypedExchange, NumbersWrittenLocaleFreeAndTrimmed) {
    struct {
        double value;
        int precision;
        const char* expected;
    } cases[] = {
        {2.0, -1, "2"},          {0.1, -1, "0.1"},         {0.0000001, -1, "0"},  {-0.0000001, -1, "0"},
        {1234.5678901, -1, "1234.56789"}, {-1.5, -1, "-1.5"}, {1.23456, 3, "1.235"}, {100.0, 3, "100"},
    };
    for (const auto& c : cases) {
        TIniValueIO s;
        double v = c.value;
        s.ioDouble(false, "d", v, 99.0, c.precision);
        EXPECT_EQ(text(s, "d"), c.expected) << c.value;
        float f = static_cast<float>(c.value);
        s.ioFloat(false, "f", f, 99.0f, c.precision);
        double back = 0;
        s.ioDouble(true, "d", back, 99.0);
        // Rounding to three decimals can shift a value by up to 0.0005: 1.23456 comes back as
        // 1.235, which is 0.00044 off.
        EXPECT_NEAR(back, c.value, 0.0006);
    }
    TIniValueIO s;
    // A comma is accepted as the decimal sign on reading, while text with two decimal points is
    // unreadable and gives the default.
    s.setValue("comma", "1,5");
    s.setValue("bad", "1.5.1");
    double d = 0;
    s.ioDouble(true, "comma", d, 9);
    EXPECT_EQ(d, 1.5);
    s.ioDouble(true, "bad", d, 9);
    EXPECT_EQ(d, 9);
    int hex = 255;
    // The last argument is the minimum number of digits, filled with zeros in front: 255 becomes
    // "#0000FF" in hex and "000255" in decimal.
    s.ioUInt(false, "hex", hex, 0, true, 6);
    EXPECT_EQ(text(s, "hex"), "#0000FF");
    int dec = 255;
    s.ioUInt(false, "dec", dec, 0, false, 6);
    EXPECT_EQ(text(s, "dec"), "000255");
}

// Unlike ioInt, a stored but empty or unreadable stamp reads as 0; the default 77 is used only
// when the key is missing.
TEST(IniTypedExchange, StampReadsZeroForBadText) {
    TIniValueIO s;
    s.setValue("empty", "");
    s.setValue("bad", "x");
    s.setValue("ok", "1500000000");
    int v = -1;
    s.ioStamp(true, "missing", v, 77);
    EXPECT_EQ(v, 77);
    s.ioStamp(true, "empty", v, 77);
    EXPECT_EQ(v, 0);
    s.ioStamp(true, "bad", v, 77);
    EXPECT_EQ(v, 0);
    s.ioStamp(true, "ok", v, 77);
    EXPECT_EQ(v, 1500000000);
}

// On reading, the result tells whether the code differs from what the variable held before, not
// whether a key was found. A missing key with 4 in the variable sets the default 16 and reports a
// change; with 16 already there it reports none.
TEST(IniTypedExchange, ColorCodeReadsAndTellsWhetherItChanged) {
    struct {
        const char* stored;  // null: key missing
        int before;
        int expected;
        bool changed;
    } cases[] = {
        {"4", 16, 4, true},         {"4", 4, 4, false},          {nullptr, 16, 16, false},
        {nullptr, 4, 16, true},     {"", 4, 16, true},           {"x", 4, 16, true},
        {"0x2FF0000", 4, 0x2FF0000, true},
    };
    for (const auto& c : cases) {
        TIniValueIO s;
        if (c.stored)
            s.setValue("col", c.stored);
        int code = c.before;
        EXPECT_EQ(s.ioColor(true, "col", code, 16), c.changed) << (c.stored ? c.stored : "(missing)");
        EXPECT_EQ(code, c.expected) << (c.stored ? c.stored : "(missing)");
    }
    TIniValueIO plain;
    TIniValueIO omit(true);
    int code = 16;
    plain.ioColor(false, "col", code, 16);
    omit.ioColor(false, "col", code, 16);
    EXPECT_EQ(text(plain, "col"), "16");
    EXPECT_EQ(text(omit, "col"), "");
    // Codes are written in decimal: 0x2FF0000 is 767 * 65536, or 50266112. Reading also accepts
    // the "0x" form.
    code = 0x2FF0000;
    omit.ioColor(false, "col", code, 16);
    EXPECT_EQ(text(omit, "col"), "50266112");
}

// An unknown name sets the default index and returns false, so the caller can report it. An empty
// or missing value sets the same index but returns true, because it simply means the default.
TEST(IniTypedExchange, EnumNamesNeverGiveAnIndexOutsideTheTable) {
    struct {
        const char* stored;  // null: key missing
        bool ignoreCase;
        int expectedIndex;
        bool expectedResult;
    } cases[] = {
        {"warning", false, 1, true}, {"", false, 2, true},       {nullptr, false, 2, true},
        {"verbose", false, 2, false}, {"Info", false, 2, false}, {"Info", true, 3, true},
    };
    for (const auto& c : cases) {
        TIniValueIO s;
        if (c.stored)
            s.setValue("level", c.stored);
        // Starts outside the table, so every row has to overwrite it.
        int index = -5;
        const bool ok = s.ioEnumName(true, "level", index, kLevelNames, 4, 2, c.ignoreCase);
        EXPECT_EQ(index, c.expectedIndex) << (c.stored ? c.stored : "(missing)");
        EXPECT_EQ(ok, c.expectedResult) << (c.stored ? c.stored : "(missing)");
    }
    TIniValueIO s;
    // Index 7 has no name in a table of four, so an empty value is stored, which reads back as the
    // default.
    int index = 7;
    EXPECT_TRUE(s.ioEnumName(false, "level", index, kLevelNames, 4, 3));
    EXPECT_EQ(text(s, "level"), "");
    index = 0;
    s.ioEnumName(false, "level", index, kLevelNames, 4, 3);
    EXPECT_EQ(text(s, "level"), "error");

    // The same with a table of std::string names.
    s.setValue("unit", "mm");
    index = 0;
    EXPECT_TRUE(s.ioEnumName(true, "unit", index, unitSuffixes, 3, 0));
    EXPECT_EQ(index, 1);
    s.setValue("unit", "cm");
    EXPECT_FALSE(s.ioEnumName(true, "unit", index, unitSuffixes, 3, 0));
    EXPECT_EQ(index, 0);
}

// An unreadable item takes the default of its position, but an empty item is dropped and the later
// ones move up. "10, x, 30" gives 10, 2, 30, 4, while "10, , 30" gives 10, 30, 3, 4. Items beyond
// the array length are ignored.
TEST(IniTypedExchange, IntArrayFillsFromDefaults) {
    const int defs[4] = {1, 2, 3, 4};
    struct {
        const char* stored;
        bool withDefaults;
        std::vector<int> expected;
    } cases[] = {
        {"10, x, 30", true, {10, 2, 30, 4}},
        {"10, , 30", true, {10, 30, 3, 4}},
        {"#10, 0x10, -7, 8, 9", true, {16, 16, -7, 8}},
        {"", true, {1, 2, 3, 4}},
        {"5, y", false, {5, 0, -1, -1}},  // without defaults: invalid gives 0, missing stays
    };
    for (const auto& c : cases) {
        TIniValueIO s;
        s.setValue("dims", c.stored);
        // The -1 entries show which elements a read leaves untouched when no defaults are passed.
        int v[4] = {-1, -1, -1, -1};
        s.ioIntArray(true, "dims", v, 4, c.withDefaults ? defs : nullptr, ", ");
        EXPECT_EQ(std::vector<int>(v, v + 4), c.expected) << c.stored;
    }
    TIniValueIO s(true);
    int v[4] = {10, 20, 800, 600};
    s.ioIntArray(false, "dims", v, 4, nullptr, ", ");
    EXPECT_EQ(text(s, "dims"), "10, 20, 800, 600");
    s.ioIntArray(false, "none", v, 0, nullptr, ", ");
    EXPECT_EQ(text(s, "none"), "");
}

// Lists have no fixed length, so an empty or unreadable item becomes 0 and keeps its position,
// unlike in ioIntArray, where empty items are dropped.
TEST(IniTypedExchange, IntAndDoubleListsKeepEmptyItemsAsZero) {
    TIniValueIO s;
    s.setValue("ints", "1, x, , 3");
    s.setValue("doubles", "0.5;;2,5");
    TDynArray<int> ints;
    // This leftover must be gone after the read: the list is replaced, not extended.
    ints.add(99);
    s.ioIntList(true, "ints", ints, ",");
    EXPECT_EQ(std::vector<int>(ints.begin(), ints.end()), (std::vector<int>{1, 0, 0, 3}));
    TDynArray<double> doubles;
    // With ";" as the separator the comma in "2,5" is free to act as the decimal sign.
    s.ioDoubleList(true, "doubles", doubles, ";");
    EXPECT_EQ(std::vector<double>(doubles.begin(), doubles.end()), (std::vector<double>{0.5, 0, 2.5}));

    s.ioIntList(false, "out", ints, ", ");
    EXPECT_EQ(text(s, "out"), "1, 0, 0, 3");
    s.ioDoubleList(false, "outD", doubles, " ");
    EXPECT_EQ(text(s, "outD"), "0.5 0 2.5");
    TDynArray<int> none;
    s.omitDefaults = true;
    // An empty list still creates its key, with an empty value.
    s.ioIntList(false, "empty", none, ",");
    EXPECT_TRUE(s.hasKey("empty"));
}

TEST(IniTypedExchange, ValueTypesRoundTrip) {
    TIniValueIO s;
    TPoint3 p(1.5, -2, 0.25);
    s.ioPoint3(false, "p", p, TPoint3());
    EXPECT_EQ(text(s, "p"), "1.5 -2 0.25");
    TVec4 c(1, 0.5f, 0, 0.75f);
    s.ioVec4(false, "c", c, nullptr, true);
    EXPECT_EQ(text(s, "c"), "1 0.5 0 0.75");
    s.ioVec4(false, "c3", c, nullptr, false);
    EXPECT_EQ(text(s, "c3"), "1 0.5 0");
    TMatrix m;
    // The first three numbers are the position and the other nine the rotation. ioMatrix writes
    // all twelve, ioRotation the last nine and ioPosition the first three.
    m.set(1, 2, 3, 0, 0, 1, 0, 1, 0, -1, 0, 0);
    s.ioMatrix(false, "m", m, TMatrix(), false);
    EXPECT_EQ(text(s, "m"), "1 2 3 0 0 1 0 1 0 -1 0 0");
    s.ioRotation(false, "r", m, TMatrix());
    EXPECT_EQ(text(s, "r"), "0 0 1 0 1 0 -1 0 0");
    s.ioPosition(false, "pos", m, nullptr);
    EXPECT_EQ(text(s, "pos"), "1 2 3");
    TRect rect(10, 20, 300, 200);
    s.ioRect(false, "rect", rect, nullptr);
    EXPECT_EQ(text(s, "rect"), "10 20 300 200");
    TVersionNr ver(1, 6);
    s.ioVersion(false, "ver", ver, TVersionNr());
    EXPECT_EQ(text(s, "ver"), "1.6");
    // Written in base 62, where 62 is one full step: 1 * 62 + 0 gives "10".
    TRandomId id(62);
    s.ioId(false, "id", id, TRandomId());
    EXPECT_EQ(text(s, "id"), "10");
    TUnitValue len(2.5, unitMm);
    s.ioUnitValue(false, "len", len, TUnitValue());
    EXPECT_EQ(text(s, "len"), "2.5mm");

    TPoint3 p2;
    s.ioPoint3(true, "p", p2, TPoint3());
    EXPECT_EQ(p2, p);
    // Filled with 9 to show that reading three numbers sets w to 1 and does not keep the old
    // value.
    TVec4 c2(9, 9, 9, 9);
    s.ioVec4(true, "c3", c2, nullptr, false);
    EXPECT_EQ(c2, TVec4(1, 0.5f, 0, 1));
    TMatrix m2;
    s.ioMatrix(true, "m", m2, TMatrix(), false);
    EXPECT_EQ(TString(m2, true, true).toUtf8(), "1 2 3 0 0 1 0 1 0 -1 0 0");
    TMatrix moved;
    moved.setPos(TPoint3(7, 8, 9));
    s.ioRotation(true, "r", moved, TMatrix());
    EXPECT_EQ(TString(moved, true, true).toUtf8(), "7 8 9 0 0 1 0 1 0 -1 0 0");  // position stays
    TMatrix placed;
    s.ioPosition(true, "pos", placed, nullptr);
    EXPECT_EQ(TString(placed, true, true).toUtf8(), "1 2 3 1 0 0 0 1 0 0 0 1");
    TRect r2;
    const TRect rdef(1, 2, 3, 4);
    // Only the first number is usable; the unreadable "x" and the two missing numbers come from
    // the default rectangle, giving 5, 2, 3, 4.
    s.setValue("rectHalf", "5 x");
    s.ioRect(true, "rectHalf", r2, &rdef);
    EXPECT_EQ(r2, TRect(5, 2, 3, 4));
    TVersionNr v2(9, 9);
    // The missing second part becomes 0. It comes neither from the default 1.6 nor from the 9 held
    // before, since the default applies only when the key is missing.
    s.setValue("verShort", "2");
    s.ioVersion(true, "verShort", v2, TVersionNr(1, 6));
    EXPECT_EQ(v2, TVersionNr(2, 0));  // read into a fresh value
    s.ioVersion(true, "missing", v2, TVersionNr(4, 5));
    EXPECT_EQ(v2, TVersionNr(4, 5));
    TRandomId id2;
    s.ioId(true, "id", id2, TRandomId());
    EXPECT_EQ(id2.value, 62u);
    s.ioId(true, "missing", id2, TRandomId(12345));
    EXPECT_EQ(id2.value, 12345u);
    // The stored text carries its own unit, so reading "2.5mm" changes the variable from percent
    // to millimetres.
    TUnitValue len2(0, unitPercent);
    s.ioUnitValue(true, "len", len2, TUnitValue());
    EXPECT_EQ(len2, len);
    TUnitValue mm(0, unitMm);
    // 20 of the default's units equal 8 mm, or 0.4 mm each. Copying the bare number would give 20
    // mm.
    s.ioUnitValue(true, "missing", mm, TUnitValue(20, unitLdu));
    EXPECT_EQ(mm.unit, unitMm);  // the default converted into the variable's unit
    EXPECT_DOUBLE_EQ(mm.value, 8.0);
}

// Each of the fifteen calls writes a value equal to its default. The keys are all created, hence
// the count of 15, but with empty values, so neither the lines nor the bracket text show them.
TEST(IniTypedExchange, OmitDefaultsStoresEmptyValues) {
    TIniValueIO s(true);
    bool b = true;
    int i = 3, u = 5, stamp = 0;
    double d = 0.5;
    float f = 0.25f;
    TString str("x");
    int level = 1;
    // The last coordinate differs from its default by 0.00001 and still counts as equal, so points
    // are compared with a small tolerance.
    TPoint3 p(1, 2, 3.00001);
    TVec4 c(1, 1, 1, 0.5f);
    TMatrix m;
    TRect zero;
    TVersionNr ver(1, 60);
    TRandomId id(5);
    TUnitValue len(2, unitMm);
    const TVec4 cDef(1, 1, 1, 0.9f);
    s.ioBool(false, "b", b, true);
    s.ioInt(false, "i", i, 3);
    s.ioUInt(false, "u", u, 5, true, 6);
    s.ioStamp(false, "stamp", stamp, 0);
    s.ioDouble(false, "d", d, 0.5);
    s.ioFloat(false, "f", f, 0.25f);
    s.ioString(false, "str", str, "x");
    s.ioEnumName(false, "level", level, kLevelNames, 4, 1);
    s.ioPoint3(false, "p", p, TPoint3(1, 2, 3));
    s.ioVec4(false, "c", c, &cDef, false);  // w is not compared without withW
    s.ioMatrix(false, "m", m, TMatrix(), false);
    // Without a default to compare with, a rectangle of zeros counts as the default; the one with
    // a size further down is written.
    s.ioRect(false, "rect", zero, nullptr);
    s.ioVersion(false, "ver", ver, TVersionNr(1, 60));
    s.ioId(false, "id", id, TRandomId(5));
    s.ioUnitValue(false, "len", len, TUnitValue(2, unitMm));
    EXPECT_EQ(s.count(), 15);
    // GoogleTest evaluates the streamed message only when the check fails, and then the list has a
    // first element.
    EXPECT_TRUE(lines(s).empty()) << lines(s).front();
    EXPECT_EQ(s.toBracketText().toUtf8(), "");

    // Values that differ are written, and a NaN never equals its default.
    TRect one(0, 0, 1, 1);
    s.ioRect(false, "rect", one, nullptr);
    double nan = std::numeric_limits<double>::quiet_NaN();
    s.ioDouble(false, "nan", nan, nan);
    // Differs from its default only in case and must still be written, so the comparison is
    // case-sensitive.
    TString lower("X");
    s.ioString(false, "str", lower, "x");
    EXPECT_EQ(text(s, "rect"), "0 0 1 1");
    EXPECT_NE(text(s, "nan"), "");
    EXPECT_EQ(text(s, "str"), "X");
}

}  // namespace

// Texts with blanks at their ends survive a file that trims values; texts written without
// quotes, as older files hold them, read as before.
TEST(TIniValueIO, ExactStringsKeepTheirBlanksThroughAFile) {
    const char* texts[] = {"1234-1 - ", " lead", "plain", "", "\"quoted\"", "\"", "a \"b\" c", " "};
    zarvo_test::TempDir dir;
    const TString path(dir.file("exact.cfg"), true);
    {
        // This object ends with its block, so the checks after it see only what reached the disk.
        TIniFile file;
        TIniValueIO& store = file.getKeyGroup(TString("g"))->store;
        for (size_t i = 0; i < sizeof texts / sizeof texts[0]; ++i) {
            // The exchange functions take the variable by reference for both directions, so even a
            // write needs a named copy.
            TString v(texts[i]);
            store.ioExactString(false, TString("k" + std::to_string(i)), v, TString("def"));
        }
        ASSERT_TRUE(file.saveToFile(path));
    }
    TIniFile file;
    ASSERT_TRUE(file.loadFromFile(path));
    TIniValueIO& store = file.getKeyGroup(TString("g"))->store;
    for (size_t i = 0; i < sizeof texts / sizeof texts[0]; ++i) {
        TString v;
        store.ioExactString(true, TString("k" + std::to_string(i)), v, TString("def"));
        // The empty text has to come back empty and not as "def", so a stored empty string stays
        // distinct from a missing key.
        EXPECT_EQ(v.toUtf8(), texts[i]) << i;
    }
    TString absent;
    store.ioExactString(true, TString("none"), absent, TString("def"));
    EXPECT_EQ(absent.toUtf8(), "def");
    // a value written before, trimmed and without quotes
    store.setValue(TString("old"), TString("1234-1 -"));
    TString old;
    // Text without quotes is returned as stored, which keeps values written in the plain form
    // readable.
    store.ioExactString(true, TString("old"), old, TString());
    EXPECT_EQ(old.toUtf8(), "1234-1 -");
}
