/*
 * Checks that TPackedString gives text back unchanged while storing one byte a unit for narrow
 * text and two bytes a unit otherwise. One test sends a table of texts through its ways of reading
 * and comparing; the other follows a few objects through copies, moves, self-assignment and
 * clearing, where a shared or lost buffer would show as wrong text.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "foundation/TStringPacked.h"

namespace {

// Every kind of unit comes back as it went in, one byte a unit while all are below 0x100.
TEST(TPackedString, KeepsEveryUnitAndPacksNarrowText) {
    // One unit from 0x100 up widens the whole text: the "wide" case has seven units and takes 14
    // bytes, although five of them are ASCII.
    struct Case {
        const char* what;
        std::u16string text;
        size_t storedBytes;
    };
    const Case cases[] = {
        {"empty", u"", 0},
        {"ascii line", u"1 16 0 -8 0 1 0 0 0 1 0 0 0 1 3001.dat", 38},
        {"latin-1", u"0 // Caf\u00e9 \u00ff", 11},
        {"wide", u"0 // \u4e2d\u6587", 14},
        {"escape units of bad UTF-8", std::u16string{u'0', u' ', char16_t(0xDC80), char16_t(0xDCFF)}, 8},
        {"lone surrogate", std::u16string{u'0', u' ', char16_t(0xD800)}, 6},
        {"NUL and high latin", std::u16string(u"a\0\u0080b", 4), 4},
    };
    for (const Case& c : cases) {
        const TPackedString packed(c.text);
        EXPECT_EQ(packed.toString().str(), c.text) << c.what;
        EXPECT_EQ(packed.length(), int(c.text.size())) << c.what;
        EXPECT_EQ(packed.storedBytes(), c.storedBytes) << c.what;
        EXPECT_TRUE(packed.equals(c.text)) << c.what;
        TString appended("x");
        packed.appendTo(appended);
        EXPECT_EQ(appended.str(), u"x" + c.text) << c.what;
    }
}

TEST(TPackedString, CopiesMovesAndReassignsWithoutSharing) {
    TPackedString a(u"0 STEP");
    TPackedString b(a);
    // b was copied before this, so it must keep "0 STEP" when a is overwritten.
    a = TString(u"0 // \u4e2d");
    EXPECT_EQ(b.toString().str(), u"0 STEP");
    EXPECT_EQ(a.toString().str(), u"0 // \u4e2d");

    TPackedString moved(std::move(a));
    EXPECT_EQ(moved.toString().str(), u"0 // \u4e2d");
    EXPECT_TRUE(a.isEmpty());  // NOLINT(bugprone-use-after-move): a moved-from text is empty

    // Assigning a text to itself, whole or from its own copy, keeps it.
    TPackedString& self = moved;
    moved = self;
    EXPECT_EQ(moved.toString().str(), u"0 // \u4e2d");
    const TString copy = moved.toString();
    // The view points into copy, not into moved, so its units stay valid while moved is rewritten.
    moved.assign(copy.view().substr(2));
    EXPECT_EQ(moved.toString().str(), u"// \u4e2d");

    b.clear();
    EXPECT_TRUE(b.isEmpty());
    EXPECT_EQ(b.storedBytes(), 0u);
    b = std::move(moved);
    EXPECT_EQ(b.toString().str(), u"// \u4e2d");
}

}  // namespace
