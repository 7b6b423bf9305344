/*
 * Covers the ways a string list turns text into items and items into text, and the search for a
 * prefix that several items share. Tables of inputs are cut by setText or split and the items
 * compared; getText and join are checked on the string they fill. Trimming, case change, dropping
 * of empty items and appending are switched by arguments, so the cases mostly vary these together
 * with the text. A closing round trip ties setText and getText together.
 */
#include "foundation/TStringList.h"

#include "support/StringListItems.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zarvo_test::Units;
using zarvo_test::items;

// Adds to whatever the list already holds and returns the address of the same list, which stays
// the caller's.
TStringList* stringListTextMake(TStringList& list, const Units& texts) {
    for (const auto& t : texts)
        list.add(TString(t));
    return &list;
}

TEST(TStringListText, SetTextCutsAtEveryLineBreak) {
    struct Case {
        std::u16string text;
        bool trim;
        int caseMode;
        bool keepEmpty;
        Units expected;
    };
    // LF, CR and CR LF each count as one break, so "\r\r\n" makes two empty lines. A break at the
    // very end opens no further line. Trimming comes before the test for empty items: "\t" is
    // dropped when empties are not kept.
    const Case cases[] = {
        {u"a\r\nb\rc\n", false, 0, true, {u"a", u"b", u"c"}},
        {u"a\n\nb", false, 0, true, {u"a", u"", u"b"}},
        {u"a\n\nb", false, 0, false, {u"a", u"b"}},
        {u"\n", false, 0, true, {u""}},
        {u"\n", false, 0, false, {}},
        {u"", false, 0, true, {}},
        {u"\r\r\n", false, 0, true, {u"", u""}},
        {u" a \n\t\n b", true, 0, false, {u"a", u"b"}},
        {u" a \n\t\n b", true, 0, true, {u"a", u"", u"b"}},
        {u"Ab\ncD", false, 1, true, {u"AB", u"CD"}},
        {u"Ab\ncD", false, -1, true, {u"ab", u"cd"}},
        {u"no break", false, 0, false, {u"no break"}},
    };
    for (const Case& c : cases) {
        TStringList list;
        // Without the append flag the old items must go.
        list.add(TString("stale"));
        list.setText(TString(c.text), c.trim, c.caseMode, c.keepEmpty, false);
        EXPECT_EQ(items(list), c.expected) << std::string(c.text.begin(), c.text.end());
    }
    TStringList appended;
    appended.add(TString("first"));
    appended.setText(TString(u"x\ny"), false, 0, true, true);
    EXPECT_EQ(items(appended), (Units{u"first", u"x", u"y"}));
}

TEST(TStringListText, SplitAtASeparator) {
    struct Case {
        std::u16string text;
        std::u16string separator;
        bool trim;
        int caseMode;
        bool keepEmpty;
        Units expected;
    };
    // Unlike a final line break, a final separator does open another item: "1,2,,3," has five
    // items when empties are kept. Empty text still gives none.
    const Case cases[] = {
        {u"1,2,,3,", u",", false, 0, false, {u"1", u"2", u"3"}},
        {u"1,2,,3,", u",", false, 0, true, {u"1", u"2", u"", u"3", u""}},
        {u" a , b ", u",", true, 0, false, {u"a", u"b"}},
        {u"a::b::c", u"::", false, 0, false, {u"a", u"b", u"c"}},
        {u"aXbxc", u"x", false, 0, false, {u"aXb", u"c"}},  // separator is case-sensitive
        {u"ab,cd", u",", false, 1, false, {u"AB", u"CD"}},
        {u"", u",", false, 0, true, {}},
        {u",", u",", false, 0, true, {u"", u""}},
        {u"a,b", u"", false, 0, false, {u"a,b"}},  // an empty separator does not cut
    };
    for (const Case& c : cases) {
        TStringList list;
        list.split(TString(c.text), TString(c.separator), c.trim, c.caseMode, c.keepEmpty, false);
        EXPECT_EQ(items(list), c.expected) << std::string(c.text.begin(), c.text.end());
    }
    TStringList appended;
    appended.add(TString("0"));
    appended.split(TString("1;2"), TString(";"), false, 0, false, true);
    EXPECT_EQ(items(appended), (Units{u"0", u"1", u"2"}));
}

TEST(TStringListText, GetTextAndJoin) {
    TStringList list;
    stringListTextMake(list, {u" a ", u"", u"b"});
    TString out("x");
    // The arguments after the output are trim, case mode, keep empty items and append.
    list.getText(out, false, 0, false, false);
    EXPECT_EQ(out.str(), u" a \nb");
    list.getText(out, true, 0, true, false);
    EXPECT_EQ(out.str(), u"a\n\nb");
    out = TString("x");
    list.getText(out, true, 1, false, true);
    EXPECT_EQ(out.str(), u"x\nA\nB");
    out = TString();
    list.getText(out, true, 0, false, true);
    EXPECT_EQ(out.str(), u"\na\nb");  // with append the first line is preceded by a line feed
    TStringList empty;
    out = TString("keep");
    // An empty list still overwrites the output when it does not append.
    empty.getText(out, false, 0, true, false);
    EXPECT_TRUE(out.isEmpty());

    list.join(out, TString(","), false, 0);
    EXPECT_EQ(out.str(), u" a ,,b");
    // Joining has no switch for empty items, so the middle one leaves two separators in a row.
    // Trimming touches the items, not the separator.
    list.join(out, TString(", "), true, 1);
    EXPECT_EQ(out.str(), u"A, , B");
    empty.join(out, TString(","), false, 0);
    EXPECT_TRUE(out.isEmpty());

    // setText and getText are inverses for texts without CR
    TStringList round;
    const TString text(u"l1\n\nl3");
    round.setText(text, false, 0, true, false);
    round.getText(out, false, 0, true, false);
    EXPECT_EQ(out.str(), text.str());
}

TEST(TStringListText, FindCommonPrefix) {
    struct Case {
        Units texts;
        int minCount;
        int minLength;
        bool found;
        std::u16string prefix;
    };
    // Prefixes are compared without regard to case but returned in an item's own spelling, "Foo"
    // for Foo1 and foo2. A list with a single item gives that item whole, even when minLength is
    // 99. A minimum of 0 for either limit finds nothing.
    const Case cases[] = {
        {{u"Foo1", u"foo2", u"bar"}, 2, 3, true, u"Foo"},
        {{u"foo", u"bar"}, 2, 3, false, u""},
        {{u"abc1", u"abc2", u"abd"}, 2, 2, true, u"abc"},
        {{u"only"}, 1, 99, true, u"only"},
        {{u"only"}, 2, 1, false, u""},
        {{u"a1", u"a2"}, 0, 1, false, u""},
        {{u"a1", u"a2"}, 2, 0, false, u""},
        {{}, 1, 1, false, u""},
        {{u"x", u"  ", u""}, 1, 1, false, u""},                         // one entry left after trimming
        {{u"part1", u"part2", u"part3", u"zz"}, 3, 4, true, u"part"},
        {{u"ab1x", u"ab1y", u"cd1", u"cd2", u"cd3"}, 2, 2, true, u"cd"},  // the longer run beats the longer prefix
        {{u"  Bolt A", u"bolt B"}, 2, 4, true, u"Bolt "},                 // measured and cut without leading blanks
    };
    for (const Case& c : cases) {
        TStringList list;
        stringListTextMake(list, c.texts);
        TString out("unchanged");
        EXPECT_EQ(list.findCommonPrefix(out, c.minCount, c.minLength), c.found)
            << (c.texts.empty() ? std::string() : std::string(c.texts[0].begin(), c.texts[0].end()));
        // The output is written only on success, so a caller's earlier value survives a failed
        // search.
        EXPECT_EQ(out.str(), c.found ? c.prefix : u"unchanged");
        EXPECT_EQ(list.count(), static_cast<int>(c.texts.size()));  // read-only
    }
}

}  // namespace
