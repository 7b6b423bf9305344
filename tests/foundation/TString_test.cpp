/*
 * Pins down a string class built on 16-bit units, first its conversions from and to bytes, then
 * its editing, searching, comparing and tokenising. Many tests walk a table of inputs and expected
 * results and stream the input into the failure message, so a failing row can be told apart.
 * Sequences with lone surrogates or malformed bytes are built from numbers by small helpers and
 * compared as hex text. Several tests pass the same object as both source and argument or output,
 * because the operations must cope with that.
 */
#include "foundation/TString.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <unordered_set>

// readable failure output
void PrintTo(const TString& s, std::ostream* os) { *os << '"' << s.toUtf8() << '"'; }

namespace {

// Takes numbers because a lone surrogate such as 0xDCC3 cannot be written as a universal character
// name in a u"" literal. A value above 0xFFFF would lose its upper bits, so a character beyond the
// BMP has to be given as its two surrogates.
std::u16string units(std::initializer_list<unsigned> list) {
    std::u16string s;
    for (unsigned u : list)
        s += static_cast<char16_t>(u);
    return s;
}

// Appending byte by byte lets 0x00 stand in the middle, where building from a plain C string would
// stop.
std::string bytes(std::initializer_list<unsigned> list) {
    std::string s;
    for (unsigned b : list)
        s += static_cast<char>(b);
    return s;
}

// Comparing this text instead of the strings lets a failure show units that have no printable
// form, for example "DCC3 0041 ". A unit needs four digits, a space and the terminator, 6 of the 8
// bytes in buf.
std::string hexOf(const std::u16string& s) {
    std::string out;
    char buf[8];
    for (char16_t u : s) {
        std::snprintf(buf, sizeof buf, "%04X ", static_cast<unsigned>(u));
        out += buf;
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Encodings

struct DecodeCase {
    const char* what;
    std::string in;
    std::u16string out;
};

// An invalid byte b becomes the single unit 0xDC00 + b, so 0xC3 turns into 0xDCC3. Encoding maps
// such a unit back to its byte, which is why even malformed input must survive the round trip
// exactly.
TEST(TStringUtf8, DecodesStrictlyAndEscapesEveryInvalidByte) {
    // By bit arithmetic alone C0 80 would mean U+0000 and come back as the one byte 00, so both
    // bytes are escaped instead. When a new lead byte interrupts a sequence, just the bytes
    // collected so far are escaped: F0 9F 98 C3 A9 gives three escapes and then a normal U+00E9.
    const DecodeCase cases[] = {
        {"ascii and 2-byte", bytes({0x63, 0x61, 0x66, 0xC3, 0xA9}), u"caf\u00E9"},
        {"3-byte euro", bytes({0xE2, 0x82, 0xAC}), units({0x20AC})},
        {"4-byte emoji to a pair", bytes({0xF0, 0x9F, 0x98, 0x80}), units({0xD83D, 0xDE00})},
        {"U+10FFFF", bytes({0xF4, 0x8F, 0xBF, 0xBF}), units({0xDBFF, 0xDFFF})},
        {"lead then ascii", bytes({0xC3, 0x41}), units({0xDCC3, 0x41})},
        {"stray continuation", bytes({0xA9}), units({0xDCA9})},
        {"truncated at end", bytes({0x61, 0xE2, 0x82}), units({0x61, 0xDCE2, 0xDC82})},
        {"truncated 4-byte then new lead", bytes({0xF0, 0x9F, 0x98, 0xC3, 0xA9}),
         units({0xDCF0, 0xDC9F, 0xDC98, 0xE9})},
        {"overlong 2-byte", bytes({0xC0, 0x80}), units({0xDCC0, 0xDC80})},
        {"overlong 3-byte", bytes({0xE0, 0x80, 0xAF}), units({0xDCE0, 0xDC80, 0xDCAF})},
        {"encoded surrogate", bytes({0xED, 0xA0, 0xBD}), units({0xDCED, 0xDCA0, 0xDCBD})},
        {"beyond U+10FFFF", bytes({0xF4, 0x90, 0x80, 0x80}), units({0xDCF4, 0xDC90, 0xDC80, 0xDC80})},
        {"F5..FF", bytes({0xF5, 0xFE, 0xFF}), units({0xDCF5, 0xDCFE, 0xDCFF})},
        {"latin-1 e-acute in a word", bytes({0x63, 0x61, 0x66, 0xE9, 0x20, 0x78}),
         units({0x63, 0x61, 0x66, 0xDCE9, 0x20, 0x78})},
        {"zero byte kept", bytes({0x61, 0x00, 0x62}), units({0x61, 0x00, 0x62})},
    };
    for (const DecodeCase& c : cases) {
        // The flag true selects UTF-8 decoding; without it each byte is widened on its own.
        TString s(c.in, true);
        EXPECT_EQ(hexOf(s.str()), hexOf(c.out)) << c.what;
        EXPECT_EQ(s.toUtf8(), c.in) << c.what << ": round trip";
    }
}

// A lone unit from 0xDC80 to 0xDCFF shrinks to one byte, while other unpaired surrogates take the
// three-byte form, so 0xD800 gives ED A0 80. The output is therefore not valid UTF-8 for every
// input. The row with 0x7F, 0x80, 0x7FF and 0x800 sits on both sides of the steps from one to two
// and from two to three bytes.
TEST(TStringUtf8, EncodesUnits) {
    struct Case {
        std::u16string in;
        std::string out;
    } cases[] = {
        {units({0x20AC}), bytes({0xE2, 0x82, 0xAC})},
        {units({0xE9}), bytes({0xC3, 0xA9})},
        {units({0x7F, 0x80, 0x7FF, 0x800}), bytes({0x7F, 0xC2, 0x80, 0xDF, 0xBF, 0xE0, 0xA0, 0x80})},
        {units({0xD83D, 0xDE00}), bytes({0xF0, 0x9F, 0x98, 0x80})},
        {units({0xDCA9}), bytes({0xA9})},                          // escaped byte
        {units({0xD800}), bytes({0xED, 0xA0, 0x80})},              // lone high surrogate
        {units({0xDC41}), bytes({0xED, 0xB1, 0x81})},              // low surrogate outside the escapes
        {units({0xD83D, 0x41}), bytes({0xED, 0xA0, 0xBD, 0x41})},  // unpaired
        {units({0xFFE9}), bytes({0xEF, 0xBF, 0xA9})},              // byte-wise widened 0xE9
    };
    for (const Case& c : cases)
        EXPECT_EQ(TString(c.in).toUtf8(), c.out) << hexOf(c.in);
}

// Odd rounds draw from the pool of bytes at the edges of the UTF-8 ranges, even rounds from all
// 256 values. The fixed seed lets a failing round be repeated with the same standard library.
TEST(TStringUtf8, AnyByteStringSurvivesDecodeAndEncode) {
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> len(0, 40);
    // bias towards the interesting bytes
    const unsigned pool[] = {0x00, 0x41, 0x0A, 0x7F, 0x80, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF, 0xE0,
                             0xE1, 0xED, 0xEF, 0xF0, 0xF1, 0xF4, 0xF5, 0xF8, 0xFC, 0xFE, 0xFF};
    // Both bounds of the distribution are inclusive, hence the size less one.
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof pool / sizeof pool[0]) - 1);
    std::uniform_int_distribution<int> any(0, 255);
    for (int round = 0; round < 20000; ++round) {
        std::string in;
        int n = len(rng);
        for (int i = 0; i < n; ++i)
            in += static_cast<char>(round % 2 ? pool[pick(rng)] : static_cast<unsigned>(any(rng)));
        // ASSERT ends the test at the first bad round, so one defect does not print thousands of
        // failures.
        ASSERT_EQ(TString(in, true).toUtf8(), in) << "round " << round;
    }
    // In ascending order no lead byte is followed by a continuation byte, so all 128 upper bytes
    // are malformed here and must come back through escapes.
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(TString(all, true).toUtf8(), all);
}

// push takes one byte and returns how many units it wrote; 0 means the byte is held until the
// sequence is decided. A byte that breaks a sequence releases the held ones together with its own
// unit, so one call can write four, and the buffer must have room for kMaxUnits.
TEST(TStringUtf8, DecoderYieldsSeveralUnitsAndFlushes) {
    TUtf8Decoder dec;
    char16_t out[TUtf8Decoder::kMaxUnits];
    EXPECT_EQ(dec.push(0xF0, out), 0);
    EXPECT_EQ(dec.push(0x9F, out), 0);
    EXPECT_EQ(dec.push(0x98, out), 0);
    EXPECT_TRUE(dec.hasPending());
    ASSERT_EQ(dec.push('A', out), 4);  // three escapes, then the letter
    EXPECT_EQ(std::u16string(out, 4), units({0xDCF0, 0xDC9F, 0xDC98, 0x41}));
    EXPECT_FALSE(dec.hasPending());

    EXPECT_EQ(dec.push(0xE2, out), 0);
    EXPECT_EQ(dec.push(0x82, out), 0);
    ASSERT_EQ(dec.flush(out), 2);  // end of a line inside a sequence
    EXPECT_EQ(std::u16string(out, 2), units({0xDCE2, 0xDC82}));
    // The held bytes were handed out by the flush before, so a second one has nothing left and
    // must not repeat them.
    EXPECT_EQ(dec.flush(out), 0);

    // a sequence split across two feeds completes normally
    EXPECT_EQ(dec.push(0xE2, out), 0);
    EXPECT_EQ(dec.push(0x82, out), 0);
    ASSERT_EQ(dec.push(0xAC, out), 1);
    EXPECT_EQ(out[0], 0x20AC);
}

// Without the UTF-8 flag a byte from 0x80 up becomes 0xFF00 + b, as sign extension would give:
// 0xC3 turns into 0xFFC3. toNarrow restores the original bytes, and toAscii puts its substitute
// once per unit, so the two bytes of the accented letter yield two underscores.
TEST(TStringEncodings, ByteWiseWideningAndNarrowing) {
    const std::string in = bytes({0x63, 0x61, 0x66, 0xC3, 0xA9});
    TString wide(in);
    EXPECT_EQ(wide.str(), units({0x63, 0x61, 0x66, 0xFFC3, 0xFFA9}));
    EXPECT_EQ(wide.toNarrow(), in);
    EXPECT_EQ(wide.toAscii('_'), "caf__");
    EXPECT_EQ(TString(in, true).length(), 4);

    // The std::string overload goes by the stored size and keeps the zero, while the C string
    // overload ends at it and leaves one unit.
    const std::string withZero = bytes({0x61, 0x00, 0x62});
    EXPECT_EQ(TString(withZero).str(), units({0x61, 0, 0x62}));
    EXPECT_EQ(TString(withZero.c_str()).length(), 1);
    EXPECT_TRUE(TString(static_cast<const char*>(nullptr)).isEmpty());
    EXPECT_TRUE(TString(TString(), TString()).isEmpty());
    EXPECT_EQ(TString(TString("ab"), TString("cd")).str(), u"abcd");
}

TEST(TStringEncodings, AssignAndMultiByte) {
    TString s("old");
    // The letter t ends the hex escape before it; a hex digit in its place would be read as part
    // of \xA9.
    s.assignUtf8(std::string("\xC3\xA9t\xC3\xA9"));
    EXPECT_EQ(s.str(), u"\u00E9t\u00E9");
    // A null pointer clears the old text rather than leaving it in place.
    s.assignUtf8(static_cast<const char*>(nullptr));
    EXPECT_TRUE(s.isEmpty());

    // toMultiByte never cuts a character in two
    std::u16string longText(1022, u'a');
    longText += u'\u20AC';
    // The result holds at most 1023 bytes, as the last check shows. After 1022 letters one byte is
    // free but the euro sign needs three, so it is dropped whole and the size stays 1022.
    std::string mb = TString(longText).toMultiByte();
    EXPECT_EQ(mb.size(), 1022u);
    EXPECT_EQ(TString(std::u16string(2000, u'x')).toMultiByte().size(), 1023u);
}

// Needs a hash and equality for the set and an ordering for the map. The repeated "a" falls
// together with the first, leaving two entries.
TEST(TStringEncodings, KeysStdContainers) {
    std::unordered_set<TString> set{TString("a"), TString("b"), TString("a")};
    EXPECT_EQ(set.size(), 2u);
    std::map<TString, int> m{{TString("b"), 2}, {TString("a"), 1}};
    EXPECT_EQ(m.begin()->first, TString("a"));
    EXPECT_NE(TString("A"), TString("a"));
    EXPECT_EQ(trueText, TString("true"));
    EXPECT_EQ(unitSuffixes[1], "mm");
}

// ---------------------------------------------------------------------------------------------
// Text operations

TEST(TStringOps, EditsAtTheirEdges) {
    TString s(" \t \r\n");
    s.trim();
    EXPECT_TRUE(s.isEmpty());
    s = TString("  a  ");
    s.trim(true, false);
    EXPECT_EQ(s, TString("a  "));
    EXPECT_EQ(TString("  a b ").trimmed(), TString("a b"));

    // A count of -1 erases to the end, while 0 and -2 change nothing. A count that runs past the
    // end is clipped, so (2, 10) leaves "ab", and a position equal to the length is a no-op.
    struct EraseCase {
        int pos, count;
        const char* out;
    } erases[] = {{1, 0, "abcd"}, {1, -2, "abcd"}, {1, -1, "a"}, {1, 2, "ad"}, {2, 10, "ab"}, {4, 1, "abcd"}};
    for (const EraseCase& c : erases) {
        TString e("abcd");
        e.erase(c.pos, c.count);
        EXPECT_EQ(e, TString(c.out)) << c.pos << "," << c.count;
    }

    // Unlike erase, dropEnd does not clip: asking for 4 of 3 units leaves the text whole, and
    // exactly 3 empties it.
    TString d("abc");
    d.dropEnd(4);
    EXPECT_EQ(d, TString("abc"));
    d.dropEnd(0);
    EXPECT_EQ(d, TString("abc"));
    d.dropEnd(3);
    EXPECT_TRUE(d.isEmpty());

    // The sign of the argument picks upper or lower case. Only ASCII letters change, so the
    // a-umlaut passes through both calls.
    TString c(u"aBc\u00e4");
    c.setCase(1);
    EXPECT_EQ(c, TString(u"ABC\u00e4"));
    c.setCase(-1);
    EXPECT_EQ(c, TString(u"abc\u00e4"));
    c.capitalize();
    EXPECT_EQ(c, TString(u"Abc\u00e4"));

    TString w(" a\tb\nc\rd ");
    w.removeWhitespace();
    EXPECT_EQ(w, TString("abcd"));
}

TEST(TStringOps, PrefixSuffixAndParts) {
    TString s("abc");
    // removeSuffix refuses to remove the entire text, whereas removePrefix below may leave it
    // empty. Callers can depend on either, so the two should not be unified.
    s.removeSuffix(TString("abc"));
    EXPECT_EQ(s, TString("abc"));
    s.removeSuffix(TString("bc"));
    EXPECT_EQ(s, TString("a"));
    s = TString("abc");
    EXPECT_FALSE(s.removePrefix(TString("abcd")));
    EXPECT_FALSE(s.removePrefix(TString("b")));
    EXPECT_TRUE(s.removePrefix(TString()));
    EXPECT_TRUE(s.removePrefix(TString("abc")));
    EXPECT_TRUE(s.isEmpty());

    // An empty suffix does not match but an empty prefix does, and for startsWith a null pointer
    // differs from "".
    EXPECT_FALSE(TString("abc").endsWith(TString()));
    EXPECT_TRUE(TString("abc").endsWith(TString("bc")));
    EXPECT_FALSE(TString("bc").endsWith(TString("abc")));
    EXPECT_TRUE(TString("abc").startsWith(TString()));
    EXPECT_TRUE(TString("abc").startsWith(""));
    EXPECT_FALSE(TString("abc").startsWith(static_cast<const char*>(nullptr)));
    EXPECT_TRUE(TString("ABc").startsWith("ab", true));
    EXPECT_FALSE(TString("ABc").startsWith("ab", false));
    EXPECT_FALSE(TString("ab").startsWith(TString("abc")));

    // The separator goes in only between two non-empty parts: the first "a" gets none, the empty
    // part adds nothing, and "b" makes it "a, b".
    TString p;
    p.appendPart(TString("a"), TString(", "));
    p.appendPart(TString(), TString(", "));
    p.appendPart(TString("b"), TString(", "));
    p.appendPart(TString("c"), TString());
    EXPECT_EQ(p, TString("a, bc"));
    // The argument must be read as it was before the call; adding the separator first and then
    // reading it would leave a stray "|" at the end.
    p.appendPart(p, TString("|"));  // itself as the part
    EXPECT_EQ(p, TString("a, bc|a, bc"));
}

// The scan continues behind the inserted text, so "aaaa" with "aa" to "a" ends as "aa" and is not
// reduced again, and "a" to "aa" terminates. A count of 0 means no limit, and an empty search text
// changes nothing.
TEST(TStringOps, Replacing) {
    struct Case {
        const char* text;
        const char* what;
        const char* with;
        int from, count;
        const char* out;
    } cases[] = {
        {"aaaa", "aa", "a", 0, 0, "aa"},     {"aaaa", "", "x", 0, 0, "aaaa"},   {"abab", "a", "aa", 0, 0, "aabaab"},
        {"abab", "a", "x", 1, 0, "abxb"},    {"ababab", "ab", "", 0, 2, "ab"},  {"abc", "abc", "", 0, 0, ""},
    };
    for (const Case& c : cases) {
        TString s(c.text);
        s.replace(TString(c.what), TString(c.with), c.from, c.count);
        EXPECT_EQ(s, TString(c.out)) << c.text << " " << c.what;
    }
    TString self("xy");
    self.replace(self, TString("z"));
    EXPECT_EQ(self, TString("z"));

    TString r("a.b.c");
    r.replaceChar(u'.', u'\\');
    EXPECT_EQ(r, TString("a\\b\\c"));
    // The first argument is a set of characters, not a substring: ":?" does not occur in the text,
    // yet both characters are replaced.
    EXPECT_EQ(TString("a:b?c").withCharsReplaced(u":?", u'_'), TString("a_b_c"));
}

TEST(TStringOps, Searching) {
    TString s("abcABCabc");
    EXPECT_EQ(s.find(u'B'), 4);
    EXPECT_EQ(s.find(u'B', 0, true), 1);
    EXPECT_EQ(s.find(u'a', 9), -1);
    EXPECT_EQ(s.findLast(u'a'), 6);
    // The search runs backwards from index 5 and passes the capital A at 3, because case counts
    // here.
    EXPECT_EQ(s.findLast(u'a', 5), 0);
    EXPECT_EQ(s.findLast(u'A', 99, true), 6);
    EXPECT_EQ(s.findLast(u'z'), -1);
    EXPECT_EQ(s.find(TString("bc"), 2), 7);
    // An empty text is found at any start up to the length, 9 here, but not beyond it.
    EXPECT_EQ(s.find(TString(), 9), 9);
    EXPECT_EQ(s.find(TString(), 10), -1);
    EXPECT_EQ(s.findLast(TString("abc")), 6);
    // The earliest position in the text wins, not the order in the set, so B at 4 comes before C
    // at 5.
    EXPECT_EQ(s.findFirstOf(u"CB"), 4);
    EXPECT_EQ(s.findFirstNotOf(u"ab"), 2);
    EXPECT_EQ(TString().findFirstOf(u"a"), -1);
    EXPECT_EQ(TString("aaa").findFirstNotOf(u"a"), -1);

    EXPECT_EQ(TString("xab ab").findWord(TString("ab")), -1);
    EXPECT_EQ(TString("x ab y").findWord(TString("ab")), 2);
    EXPECT_EQ(TString("ab").findWord(TString("ab")), 0);
    // A tab in front does not count as a word boundary, while a space or the start of the text
    // does.
    EXPECT_EQ(TString("x\tab").findWord(TString("ab")), -1);
    EXPECT_EQ(TString().findWord(TString("ab")), -1);

    // No match returns the list size, 3 here, not -1. The third argument is returned just for an
    // empty string, so callers must test for both.
    const std::string list[] = {"error", "warning", "Progress"};
    EXPECT_EQ(TString("warning").indexInList(list, 3, -1, false), 1);
    EXPECT_EQ(TString("progress").indexInList(list, 3, -1, false), 3);
    EXPECT_EQ(TString("progress").indexInList(list, 3, -1, true), 2);
    EXPECT_EQ(TString().indexInList(list, 3, 7, true), 7);
}

TEST(TStringOps, Comparing) {
    struct Case {
        const char* a;
        const char* b;
        bool ignoreCase;
        int result, diffPos;
    } cases[] = {
        {"abc", "abd", false, -1, 2}, {"ab", "abc", false, -1, 2}, {"abc", "ab", false, 1, 2},
        {"ABC", "abc", true, 0, 3},   {"ABC", "abc", false, -1, 0}, {"", "", false, 0, 0},
    };
    for (const Case& c : cases) {
        // The value -7 is no possible position, so a call that fails to set the output is noticed.
        int diff = -7;
        EXPECT_EQ(TString(c.a).compare(TString(c.b), c.ignoreCase, diff), c.result) << c.a << " " << c.b;
        EXPECT_EQ(diff, c.diffPos) << c.a << " " << c.b;
        int diff2 = -7;
        EXPECT_EQ(TString(c.a).compare(c.b, c.ignoreCase, diff2), c.result);
        // On equal texts the overloads differ: the TString one reports the length reached, 3 for
        // "ABC" and "abc", and the C string one reports -1.
        EXPECT_EQ(diff2, c.result == 0 ? -1 : c.diffPos);
    }
    // unsigned unit comparison
    EXPECT_EQ(TString(u"\u00e9").compare(TString("z")), 1);

    // Runs of digits compare by value, so "a2" sorts before "a10" and "07" equals "7", and spaces
    // are skipped. A result of 0 thus does not mean identical text. The long number is 2^64 + 1,
    // which wraps to 1 in 64 bits.
    struct NatCase {
        const char16_t* a;
        const char16_t* b;
        int result;
    } nat[] = {
        {u"a2", u"a10", -1},       {u"a10", u"a2", 1},    {u"a 7 b", u"a7b", 0}, {u"x1", u"xa", -1},
        {u"xa", u"x1", 1},         {u"07", u"7", 0},      {u"file2", u"file10", -1},
        {u"abc", u"ab", 1},        {u"ab", u"abc", -1},   {u"", u"", 0},          {u"", u"a", -1},
        {u"18446744073709551617", u"1", 0},  // the accumulator wraps
    };
    for (const NatCase& c : nat)
        EXPECT_EQ(TString(c.a).compareNatural(TString(c.b)), c.result) << TString(c.a).toUtf8() << " vs "
                                                                       << TString(c.b).toUtf8();
    EXPECT_EQ(TString("ABC").compareNatural(TString("abc"), true), 0);
    EXPECT_NE(TString("ABC").compareNatural(TString("abc"), false), 0);
}

// For mid, a start outside the text gives an empty result, a negative count takes the rest, and a
// count that is too large is clipped. The third argument changes case as in setCase.
TEST(TStringOps, Pieces) {
    TString s("abc");
    EXPECT_TRUE(s.mid(10).isEmpty());
    EXPECT_TRUE(s.mid(-1, 2).isEmpty());
    EXPECT_EQ(s.mid(1, -5), TString("bc"));
    EXPECT_EQ(s.mid(1, 1, 1), TString("B"));
    EXPECT_TRUE(s.mid(1, 0).isEmpty());
    EXPECT_EQ(s.mid(0, 99), TString("abc"));

    TString l, r;
    TString(" a = b ").splitAt(TString("="), l, r, true);
    EXPECT_EQ(l, TString("a"));
    EXPECT_EQ(r, TString("b"));
    // Without the separator the whole text goes to the left part, and the right part must be
    // cleared, since r still holds "b" from the call before.
    TString(" ab ").splitAt(TString("="), l, r, true);
    EXPECT_EQ(l, TString("ab"));
    EXPECT_TRUE(r.isEmpty());
    TString self("key=value");
    // Both parts have to be taken from the text before the first output is written, or the value
    // would be lost.
    self.splitAt(TString("="), self, r);  // the object as an output
    EXPECT_EQ(self, TString("key"));
    EXPECT_EQ(r, TString("value"));

    // Positions are clamped to the text, so -3 acts like 0 and 9 like 3.
    struct IdxCase {
        int pos;
        const char* left;
        const char* right;
    } idx[] = {{0, "", "abc"}, {-3, "", "abc"}, {1, "a", "bc"}, {3, "abc", ""}, {9, "abc", ""}};
    for (const IdxCase& c : idx) {
        s.splitAtIndex(c.pos, l, r);
        EXPECT_EQ(l, TString(c.left)) << c.pos;
        EXPECT_EQ(r, TString(c.right)) << c.pos;
    }
}

TEST(TStringOps, WordsAndTokens) {
    // next is set behind the delimiter that ended the word: "ab" fills 2 and 3, the tab is at 4,
    // so next is 5. A word that ends the text gives length + 1, here 8. When there is no word,
    // next is the start position passed in.
    int next = 0;
    TString s("  ab\tcd");
    EXPECT_EQ(s.wordAt(0, next), TString("ab"));
    EXPECT_EQ(next, 5);
    EXPECT_EQ(s.wordAt(next, next), TString("cd"));
    EXPECT_EQ(next, 8);  // length + 1
    EXPECT_TRUE(s.wordAt(next, next).isEmpty());
    EXPECT_EQ(next, 8);
    EXPECT_TRUE(TString("  ").wordAt(1, next).isEmpty());
    EXPECT_EQ(next, 1);

    EXPECT_EQ(TString("  first second").firstWord(), TString("first"));
    EXPECT_TRUE(TString("first").firstWord(0).isEmpty());
    EXPECT_TRUE(TString(" \t").firstWord().isEmpty());

    // popToken also removes the spaces after the token, so the rest begins directly with "34". On
    // blank text it returns false, hands out the default and leaves the text as it was.
    TString t("  12  34 ");
    TString token;
    EXPECT_TRUE(t.popToken(token));
    EXPECT_EQ(token, TString("12"));
    EXPECT_EQ(t, TString("34 "));
    EXPECT_TRUE(t.popToken(token));
    EXPECT_EQ(token, TString("34"));
    EXPECT_TRUE(t.isEmpty());
    TString blank("  ");
    EXPECT_FALSE(blank.popToken(token, TString("def")));
    EXPECT_EQ(token, TString("def"));
    EXPECT_EQ(blank, TString("  "));

    // The position comes back as -1 when the text is used up, even though a last token may have
    // been returned with it, so a loop must use the token before testing. After a closing quote it
    // points just behind it: in the third row the quotes are at 2 and 6, giving 7.
    struct ReadCase {
        const char* text;
        int pos;
        const char* token;
        int next;
    } reads[] = {
        {"a", 0, "a", -1},
        {"  ab cd", 0, "ab", 4},
        {"x \"a b\" y", 1, "a b", 7},
        {"\"open end", 0, "open end", -1},
        {"\"\"", 0, "", 2},
        {"   ", 0, "", -1},
        {"abc", -1, "", -1},
        {"abc", 5, "", -1},
    };
    for (const ReadCase& c : reads) {
        int pos = c.pos;
        EXPECT_EQ(TString(c.text).readToken(pos), TString(c.token)) << c.text;
        EXPECT_EQ(pos, c.next) << c.text;
    }
}

// Only a space triggers quoting; a tab does not. Once the text is quoted, inner quotes and
// backslashes are doubled.
TEST(TStringOps, QuotingCaptionsAndIdentifiers) {
    struct Case {
        const char16_t* in;
        const char16_t* out;
    } quotes[] = {
        {u"a\"b c", u"\"a\"\"b c\""},
        {u"no\tspace", u"no\tspace"},
        {u"a\\b c", u"\"a\\\\b c\""},
        {u"", u""},
    };
    for (const Case& c : quotes) {
        TString s(c.in);
        s.quoteIfSpaced();
        EXPECT_EQ(s, TString(c.out)) << TString(c.in).toUtf8();
    }
    // quoting and reading back agree for texts without quotes or backslashes
    TString spaced("my file.ldr");
    spaced.quoteIfSpaced();
    int pos = 0;
    EXPECT_EQ(spaced.readToken(pos), TString("my file.ldr"));

    // A double underscore vanishes, a single one becomes a space, and spaces at the ends go. So
    // "a___b" is one pair plus one single and gives "A b", while "a____b" is two pairs and gives
    // "Ab".
    const Case captions[] = {
        {u"Trans_Dark__Blue", u"Trans DarkBlue"}, {u"a___b", u"A b"}, {u"a____b", u"Ab"}, {u"_red_", u"Red"},
    };
    for (const Case& c : captions) {
        TString s(c.in);
        s.makeCaption();
        EXPECT_EQ(s, TString(c.out)) << TString(c.in).toUtf8();
    }
    // A colour name is tidied the same way, without the capital.
    TString tidy(u"_trans_Dark__Blue_");
    tidy.tidyName();
    EXPECT_EQ(tidy, TString("trans DarkBlue"));

    // Each unsuitable unit becomes one underscore, so the length stays the same; the hyphen and
    // digits are kept.
    TString id(u"user n\u00e4me-1_x.y");
    id.makeIdentifier();
    EXPECT_EQ(id, TString("user_n_me-1_x_y"));

    // The path up to the last backslash is dropped, then anything before the first letter, so "12
    // big box" starts at "big". The extension is put in lower case.
    const Case camel[] = {
        {u"My Part-2b.DAT", u"myPart-2B.dat"},
        {u"\\home\\u\\12 big box.ldr", u"bigBox.ldr"},
        {u"noext", u"noext"},
        {u"--x", u"x"},
    };
    for (const Case& c : camel)
        EXPECT_EQ(TString(c.in).toCamelIdent(), TString(c.out)) << TString(c.in).toUtf8();
}
