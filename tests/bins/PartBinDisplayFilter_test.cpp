// The display filter: modes, fields, part kinds, keys and the stored settings.
#include <gtest/gtest.h>

#include "bins/PartBinFixture.h"
#include "bins/TPartBinDisplayFilter.h"
#include "foundation/TIniValueIO.h"

using namespace pbtest;

namespace {

// Supplies an inventory whose entries differ in one respect each: a second word match in another
// category, an unofficial part with keywords, an entry not yet loaded, and a template without a
// category.
class DisplayFilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // late.dat is marked as not loaded. It would match "brick 2x4" by its description, so its
        // absence from the expected lists shows that unloaded entries are passed over.
        fill(inventory, {
                            {"3001.dat", "Brick 2 x 4", "Brick"},
                            {"3068.dat", "Plate with Brick Pattern", "Plate"},
                            {"973.dat", "Minifig Torso", "Minifig", lkUnoffParts, {"Torso", "Shirt"}},
                            {"late.dat", "Brick 2 x 4 late", "Brick", lkOffParts, {}, false},
                            {"model.ldr", "Brick 2 x 4 model", "", lkDefTemplate},
                        });
    }
    // The names of the entries that pass, in inventory order.
    std::string passing(TPartBinDisplayFilter& filter, const char* text) {
        // The text is set on the caller's filter and stays there, so settings changed between two
        // calls apply to the next one. No match gives an empty string.
        filter.setText(TString(text));
        std::string out;
        for (TPartInventoryItem* item : inventory.items())
            if (filter.matchEntry(*item))
                out += (out.empty() ? "" : " ") + item->name().toUtf8();
        return out;
    }
    TPartInventory inventory{nullptr};
};

TEST_F(DisplayFilterTest, MatchesByModeAndField) {
    // "brick 2x4" and "brick 2X4" both find "Brick 2 x 4", so neither case nor the spaces around
    // the x matter. For "3001 brick" with names tested, 3068.dat has just the second word: it
    // fails dfAnd and passes dfOr. A blank text has no words, so dfAnd has nothing to fail on and
    // passes the loaded entries, while dfOr has nothing to succeed on and passes none.
    const struct {
        int mode;
        bool name;
        const char* text;
        const char* passing;
    } cases[] = {
        {dfAnd, false, "brick 2x4", "3001.dat model.ldr"},
        {dfAnd, false, "brick 2X4", "3001.dat model.ldr"},
        {dfAnd, true, "3001 brick", "3001.dat"},
        {dfOr, true, "3001 brick", "3001.dat 3068.dat model.ldr"},
        {dfExact, false, "brick", "3001.dat model.ldr"},
        {dfPartial, false, "with brick", "3068.dat"},
        {dfAnd, false, "   ", "3001.dat 3068.dat 973.dat model.ldr"},
        {dfOr, false, "   ", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TPartBinDisplayFilter filter;
        filter.settings.kind = c.mode;
        filter.settings.testName = c.name;
        EXPECT_EQ(passing(filter, c.text), c.passing);
    }
    // Keywords only when asked: "shirt" is no word of the description.
    TPartBinDisplayFilter keywords;
    EXPECT_EQ(passing(keywords, "shirt"), "");
    keywords.settings.testKeywords = true;
    EXPECT_EQ(passing(keywords, "shirt"), "973.dat");
}

TEST_F(DisplayFilterTest, HidesPartKindsByTheIncludes) {
    TPartBinDisplayFilter filter;
    filter.settings.inclTempl = false;
    EXPECT_EQ(passing(filter, "brick"), "3001.dat 3068.dat");
    // Brings the templates back, so the next check varies the unofficial parts alone.
    filter.settings.setDefaults();
    filter.settings.inclUnOff = false;
    EXPECT_EQ(passing(filter, "torso"), "");
    filter.settings.inclUnOff = true;
    filter.settings.inclOff = false;
    // With official parts hidden, 3001.dat and 3068.dat drop out and the template remains.
    EXPECT_EQ(passing(filter, "brick"), "model.ldr");
}

TEST(DisplayFilterKeys, EditTheTextAndCaption) {
    TPartBinDisplayFilter filter;
    int rebuilt = 0;
    filter.onRebuild = [&rebuilt] { ++rebuilt; };
    EXPECT_EQ(filter.caption().toUtf8(), "[no filter]");
    // The return value says whether the key was consumed, not whether the text changed; onRebuild
    // reports the change.
    EXPECT_TRUE(filter.onKey(dkBackspace, 0));  // consumed, nothing changes
    EXPECT_EQ(rebuilt, 0);
    EXPECT_TRUE(filter.onKey(dkChar, u'b'));
    EXPECT_TRUE(filter.onKey(dkSpace, 0));
    EXPECT_TRUE(filter.onKey(dkChar, u'2'));
    // A typed character outside ASCII is turned down, yet setText accepts one, and the caption
    // then shows it as "_".
    EXPECT_FALSE(filter.onKey(dkChar, u'\u00e9'));
    EXPECT_FALSE(filter.onKey(dkOther, 0));
    EXPECT_EQ(filter.text().toUtf8(), "b 2");
    EXPECT_EQ(filter.words().size(), 2u);
    EXPECT_TRUE(filter.onKey(dkBackspace, 0));
    EXPECT_EQ(filter.text().toUtf8(), "b ");
    filter.setText(TString(u"\u00e9x"));
    EXPECT_EQ(filter.caption().toUtf8(), "_x");
    EXPECT_TRUE(filter.onKey(dkEscape, 0));
    EXPECT_EQ(filter.caption().toUtf8(), "[no filter]");
    // Three accepted characters, one effective backspace, setText and escape make six; the
    // backspace on empty text and the two refused keys add nothing.
    EXPECT_EQ(rebuilt, 6);
}

TEST(DisplayFilterSettings, MigratesSrcKindAndWritesTheFourTests) {
    TIniValueIO group;
    group.setValue(TString("kind"), TString("or"));
    // The older srcKind key wins over the separate tests: testKeywords is stored as true here and
    // still ends up false.
    group.setValue(TString("srcKind"), TString("nameOrDescription"));
    group.setValue(TString("testKeywords"), TString("true"));
    TPartBinDisplayFilterSettings s;
    s.io(group, true);
    EXPECT_EQ(s.kind, dfOr);
    EXPECT_TRUE(s.testName);
    EXPECT_TRUE(s.testDescription);
    EXPECT_FALSE(s.testKeywords);
    // Writing goes to a fresh group, so a srcKind key found there could come only from the write
    // itself.
    TIniValueIO written;
    s.io(written, false);
    EXPECT_FALSE(written.hasKey(TString("srcKind")));
    EXPECT_EQ(written.getValue(TString("kind"), TString()).toUtf8(), "or");
    EXPECT_EQ(written.getValue(TString("testName"), TString()).toUtf8(), "true");
    EXPECT_TRUE(written.hasKey(TString("testUpdateTag")));
    EXPECT_TRUE(written.hasKey(TString("inclCol")));
}

TEST(DisplayFilterItems, ItemsWithoutEntriesAreTestedByNameAndDescription) {
    FakeLibrary library;
    PartBinFolder folder;
    TPartBin bin(folder.binDir, folder.cfgDir, &library);
    TPartBinBasicGroup group(bin, TString("g"), nullptr, gkBasic);
    // A name without ".dat" becomes a group link, which has no inventory entry to match against.
    auto link = TPartBinItemBase::fromLine(&group, TString("Bricks"));
    TPartBinDisplayFilter filter;
    filter.settings.testName = true;
    filter.setText(TString("brick"));
    bool result = false;
    link->matchesFilter(filter, result);
    EXPECT_TRUE(result);
    filter.setText(TString("plate"));
    // result still holds true from the first match, so the call has to write false and not merely
    // leave it alone.
    link->matchesFilter(filter, result);
    EXPECT_FALSE(result);
}

}  // namespace
