// The rule language: parsing and writing rule lines, patterns, and how rules combine.
#include <gtest/gtest.h>

#include "bins/PartBinFixture.h"
#include "bins/TPartBinRules.h"
#include "support/LogCapture.h"

using namespace pbtest;

namespace {

// Each line goes through the parser and back through toLine(), so the second column shows the
// normal form. Keywords match in either case and take the table's spelling; list arguments are
// trimmed, lowercased and lose their empty parts, so " Minifig , Brick,," becomes "minifig,brick".
// An unknown locKind value leaves the argument empty but keeps the rule.
TEST(PartBinRuleLine, ParsesAndWritesWithTheTablesNames) {
    zarvo_test::LogCapture log;
    const struct {
        const char* line;
        const char* written;  // null: rejected
    } cases[] = {
        {"INCLUDE !PartName 3001.dat", "include !partName 3001.dat"},
        {"include all ", "include all "},
        {"include all", "include all "},
        {"exclude category  Minifig , Brick,,", "exclude category minifig,brick"},
        {"keep\tkeyword Technic", "keep keyword technic"},
        {"static description *Plate*, 2 x 4", "static description *plate*,2 x 4"},
        {"include locKind UNOFFLIB extra", "include locKind unOffLib"},
        {"include locKind nowhere", "include locKind "},
        {"include flags dirInRef, bogus", "include flags dirInRef"},
        {"require all", nullptr},
        {"include", nullptr},
        {"include bomItemKind part", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        auto rule = parsePartBinFilterRule(TString(c.line), defaultLog());
        if (!c.written) {
            EXPECT_FALSE(rule);
            continue;
        }
        ASSERT_TRUE(rule);
        EXPECT_EQ(rule->toLine().toUtf8(), c.written);
    }
    // One warning for each rejected row. bomItemKind is a rule kind that overview groups accept,
    // but the filter parser refuses it.
    EXPECT_TRUE(log.hasWarning("Unknown filter rule type \"require\"."));
    EXPECT_TRUE(log.hasWarning("Unknown filter rule kind \"\"."));
    EXPECT_TRUE(log.hasWarning("Unknown filter rule kind \"bomItemKind\"."));
}

// The modes are 0 for the whole text, 1 for a beginning, 2 for an ending and 3 for text anywhere.
// A star at either end selects the mode and is cut off, while one in the middle stays a literal
// character. Without a star at an end the default mode holds.
TEST(PartBinPatterns, CompileToTheirModes) {
    const struct {
        const char* source;
        int defaultMode;
        const char* text;
        int mode;
        const char* hit;
        const char* miss;
    } cases[] = {
        {"3001.dat", 0, "3001.dat", 0, "3001.dat", "3001a.dat"},
        {"3001*", 0, "3001", 1, "3001a.dat", "x3001"},
        {"*s01.dat", 0, "s01.dat", 2, "3001s01.dat", "s01.datx"},
        {"*s01*", 0, "s01", 3, "xs01y", "s0"},
        {"a*b", 0, "a*b", 0, "a*b", "axb"},
        {"*", 0, "", 0, "", "3001.dat"},
        {"**", 3, "", 3, "anything", nullptr},
        {"brick", 3, "brick", 3, "plate with brick", "bric"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        TFilterPattern p;
        // Source and default mode must be set before compile(), which derives the text and mode
        // that matches() uses.
        p.source = TString(c.source);
        p.defaultMode = c.defaultMode;
        p.compile();
        EXPECT_EQ(p.text.toUtf8(), c.text);
        EXPECT_EQ(p.mode, c.mode);
        EXPECT_TRUE(p.matches(TString(c.hit)));
        // "**" has no miss, since it looks for an empty text anywhere and every string contains
        // that.
        if (c.miss) {
            EXPECT_FALSE(p.matches(TString(c.miss)));
        }
    }
    TFilterRuleList list(0);
    // Splits at the comma, trims, lowercases and drops the empty middle part. join() gives the
    // patterns back with their stars, so "3002*" survives the round trip and still matches
    // 3002b.dat as a beginning.
    list.parse(TString(" 3001.DAT ,, 3002* "), TString(","), true, -1);
    TString joined;
    list.join(joined, TString(","));
    EXPECT_EQ(joined.toUtf8(), "3001.dat,3002*");
    EXPECT_TRUE(list.matchesAny(TString("3002b.dat")));
    EXPECT_FALSE(TFilterRuleList(0).matchesAny(TString("x")));
}

// Ten entries: official, unofficial, user, donor, template; with and without headers.
class PartBinRuleListTest : public ::testing::Test {
protected:
    // The first two names differ only in case, so a rule for 3001.dat must find both. The last
    // entry has a category in its data but counts as unread, so category rules must not see it.
    void SetUp() override {
        fill(inventory, {
                            {"3001.dat", "Brick  2 x  4", "Brick", lkOffParts, {"Technic"}},
                            {"3001.DAT", "Brick 2 x 4 copy", "Brick", lkOffParts},
                            {"3001a.dat", "Brick 2 x 4 without cross", "Brick", lkOffParts},
                            {"s\\3001s01.dat", "~Brick 2 x 4 Side", "Brick", lkOffParts},
                            {"973.dat", "Minifig Torso", "Minifig", lkOffParts},
                            {"u100.dat", "Unofficial Technic Axle", "Technic", lkUnoffParts, {"technic"}},
                            {"u200.dat", "Unofficial Plate", "Plate", lkUnoffParts},
                            {"user.dat", "User Brick", "Brick", lkUserSource},
                            {"donor.dat", "Donor Plate", "Plate", lkDonors},
                            {"late.dat", "Brick not read", "Brick", lkOffParts, {}, false},
                        });
    }
    // Parses the lines without a log and returns the accepted names in the inventory's own order,
    // which puts 3001.DAT before 3001.dat whatever the order in SetUp(). A line that fails to
    // parse fails the test but does not stop the evaluation.
    std::string accepted(const std::vector<const char*>& lines) {
        TPartBinRuleList rules;
        for (const char* l : lines) {
            auto rule = parsePartBinFilterRule(TString(l), nullptr);
            EXPECT_TRUE(rule) << l;
            if (rule)
                rules.add(std::move(rule));
        }
        std::string out;
        for (TPartInventoryItem* item : inventory.items())
            if (rules.evaluate(*item))
                out += (out.empty() ? "" : " ") + item->name().toUtf8();
        return out;
    }
    TPartInventory inventory{nullptr};
};

// Nothing is accepted without an include or static rule, and the order of include and exclude
// lines does not matter. A keep rule shields an accepted entry from exclusion: u100.dat has the
// keyword technic and stays, while u200.dat is removed with the unofficial parts. A static rule
// accepts by itself and outlasts even "exclude all".
TEST_F(PartBinRuleListTest, CombinesRulesAsTheTableSays) {
    // A lone star depends on the rule's default mode: for partName it means an empty name and
    // accepts nothing, for description it accepts everything. An empty argument matches nothing,
    // so its negation "!category" accepts all ten entries.
    const struct {
        std::vector<const char*> rules;
        const char* accepted;
    } cases[] = {
        {{}, ""},
        {{"exclude category minifig"}, ""},
        {{"include partName 3001.dat"}, "3001.DAT 3001.dat"},
        {{"include partName 3001*"}, "3001.DAT 3001.dat 3001a.dat"},
        {{"include partName *"}, ""},
        {{"include description *"}, "3001.DAT 3001.dat 3001a.dat 973.dat donor.dat late.dat s\\3001s01.dat u100.dat u200.dat user.dat"},
        {{"include all", "exclude category minifig"}, "3001.DAT 3001.dat 3001a.dat donor.dat late.dat s\\3001s01.dat u100.dat u200.dat user.dat"},
        {{"exclude category minifig", "include all"}, "3001.DAT 3001.dat 3001a.dat donor.dat late.dat s\\3001s01.dat u100.dat u200.dat user.dat"},
        {{"include all", "keep keyword technic", "exclude locKind unOffLib"}, "3001.DAT 3001.dat 3001a.dat 973.dat donor.dat late.dat s\\3001s01.dat u100.dat user.dat"},
        {{"static category minifig", "exclude all"}, "973.dat"},
        {{"static partName 3001.dat"}, "3001.DAT 3001.dat"},
        {{"include flags dirInRef", "exclude !partName 3001*"}, "3001.DAT 3001.dat 3001a.dat"},
        {{"include category brick"}, "3001.DAT 3001.dat 3001a.dat s\\3001s01.dat user.dat"},
        {{"include keyword technic"}, "3001.dat u100.dat"},
        {{"include locKind lib"}, "3001.DAT 3001.dat 3001a.dat 973.dat donor.dat late.dat s\\3001s01.dat u100.dat u200.dat"},
        {{"include locKind user"}, "user.dat"},
        {{"include !category"}, "3001.DAT 3001.dat 3001a.dat 973.dat donor.dat late.dat s\\3001s01.dat u100.dat u200.dat user.dat"},
        {{"include flags"}, ""},
    };
    for (const auto& c : cases) {
        // Only the first rule is shown in a failure, and the empty set needs its own label because
        // it has no element 0.
        SCOPED_TRACE(c.rules.empty() ? "(none)" : c.rules[0]);
        EXPECT_EQ(accepted(c.rules), c.accepted);
    }
}

}  // namespace
