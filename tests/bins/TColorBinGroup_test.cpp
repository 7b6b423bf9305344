/*
 * Checks how colour bin groups are saved, loaded, linked, sorted and filtered. Most tests write
 * small group files into the fixture's bin folder, let the bin load them through init or
 * loadGroupFile, and compare the resulting groups; others build a group in memory. Groups link to
 * others by name, and filter groups take their colours from the colour table, so files and colour
 * definitions must be in place before loading or rebuilding. The last tests run the filters and
 * the shipped bin against the real library definitions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "bins/ColorBinFixture.h"
#include "bins/TColorBinKinds.h"
#include "foundation/TIniFile.h"
#include "ldraw/library/TZipArchive.h"
#include "support/LogCapture.h"

namespace {

using bintest::BinFixture;

// Saves the group through an ini file on disk and returns the file's text, so the comparisons
// cover line ends and blank lines too. Saving has a side effect the first test relies on: the
// group no longer counts as modified.
std::string savedText(TBinGroupList& group, const std::string& path) {
    TIniFile ini;
    EXPECT_TRUE(group.save(ini, nullptr));
    EXPECT_TRUE(ini.saveToFile(bintest::internal(path)));
    return bintest::readFile(path);
}

// Lists the colour numbers in the group's current order, so the result shows sorting as well as
// content.
std::vector<int> numbers(const TBinSortedGroupList& g) {
    std::vector<int> out;
    for (int i = 0; i < g.count(); ++i)
        out.push_back(g.colorAt(i)->colorNumber());
    return out;
}

TEST(TColorBinGroup, SavesKindFirstThenCaptionDescriptionAndSortKeysAndItemsOnlyWhenThereAreAny) {
    BinFixture f;
    TColorBinStaticGroup g(TString("solid"), nullptr);
    g.setCaption(TString("Solid"));
    g.setSortOn(bsoNumber);
    g.setSortDesc(true);
    // The group has no items yet, so the text ends after the options and there is no items
    // section.
    EXPECT_EQ(savedText(g, f.dir.file("empty.cbg")),
              "[options]\r\nkind=static\r\ncaption=Solid\r\ndescription=\r\nsortOn=number\r\nsortDesc=true\r\n");
    EXPECT_FALSE(g.modified());

    // A line with only a number stays a number; one with a stamp keeps it.
    g.appendItem(g.newItem(TString("71")));
    // Spaces around the number and the stamp are accepted on reading and dropped on writing: " 4 :
    // 1234 " is saved as "4:1234".
    g.appendItem(g.newItem(TString(" 4 : 1234 ")));
    EXPECT_EQ(savedText(g, f.dir.file("two.cbg")),
              "[options]\r\nkind=static\r\ncaption=Solid\r\ndescription=\r\nsortOn=number\r\nsortDesc=true\r\n\r\n\r\n"
              "<items>\r\n71\r\n4:1234\r\n");

    // Read back through the colour bin: same keys, same items, sorted on load.
    bintest::writeFile(f.binFile("two.cbg"), bintest::readFile(f.dir.file("two.cbg")));
    // The name is given without folder or extension. The cast also checks that kind=static
    // produced the matching class.
    auto* back = dynamic_cast<TColorBinStaticGroup*>(f.bin->loadGroupFile(TString("two"), nullptr, false));
    ASSERT_NE(back, nullptr);
    // Sorting on load must not mark the group as changed.
    EXPECT_FALSE(back->modified());
    EXPECT_EQ(back->caption().toUtf8(), "Solid");
    EXPECT_TRUE(back->sortDesc());
    // Descending by number puts 71 before 4, so the stamped item is at index 1.
    EXPECT_EQ(numbers(*back), (std::vector<int>{71, 4}));
    EXPECT_EQ(back->colorAt(1)->timeStamp(), 1234);
    EXPECT_EQ(back->colorAt(0)->colour(), f.colour(71));
}

TEST(TColorBinGroup, LoadingRefusesWrongKindsAndNamesThatLeaveTheBinFolder) {
    BinFixture f;
    bintest::writeFile(f.binFile("menuTop.cbg"), "[options]\nkind=menu\n");
    bintest::writeFile(f.binFile("rootChild.cbg"), "[options]\nkind=sysRoot\n");
    bintest::writeFile(f.binFile("odd.cbg"), "[options]\nkind=Bogus\n");
    bintest::writeFile(f.binFile("upper.cbg"), "[options]\nkind=FAVORITES\n");
    // A case with a message must give no group and log that text. The third argument of
    // loadGroupFile decides whether sysRoot is required or forbidden, so the first two cases fail
    // for opposite reasons.
    struct Case {
        const char* name;
        bool topLevel;
        const char* message;  // null: loads
    } cases[] = {
        {"menuTop", true, "The top level group must be of \"sysRoot\" kind."},
        {"rootChild", false, "The \"sysRoot\" group kind can only be used as the toplevel group."},
        {"odd", false, "Unknown group kind \"Bogus\""},
        {"absent", false, "File not found."},
        {"..", false, "refused"},
        {"a/b", false, "refused"},
        {"upper", false, nullptr},  // kind names ignore case
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture for each case keeps a message from an earlier one from satisfying the
        // check.
        zarvo_test::LogCapture log;
        TBinGroupList* g = f.bin->loadGroupFile(TString(c.name), nullptr, c.topLevel);
        if (c.message) {
            EXPECT_EQ(g, nullptr);
            EXPECT_TRUE(log.contains(c.message)) << log.dump();
        } else {
            ASSERT_NE(g, nullptr);
            EXPECT_EQ(g->kind(), cbkFavorites);
        }
    }
}

TEST(TColorBinGroup, LinksToTheSameNameShareOneGroupAndAMissingLinkIsDropped) {
    BinFixture f;
    bintest::writeFile(f.binFile("sysRoot.cbg"), "[options]\nkind=sysRoot\n");
    // The menu also links to itself through "root", so loading has to cope with a cycle.
    bintest::writeFile(f.binFile("b/root.cbg"), "[options]\nkind=menu\n\n<items>\nleft\nright\nroot\nmissing\n");
    bintest::writeFile(f.binFile("b/left.cbg"), "[options]\nkind=menu\ncaption=Left\n\n<items>\nshared\n");
    // The capitals are deliberate: "SHARED" and "shared" must lead to the same group object, not
    // to two copies of one file.
    bintest::writeFile(f.binFile("b/right.cbg"), "[options]\nkind=menu\n\n<items>\nSHARED\n");
    bintest::writeFile(f.binFile("b/shared.cbg"), "[options]\nkind=static\n\n<items>\n1\n");
    // The capture has to exist before init, since the message about the missing link is logged
    // during loading.
    zarvo_test::LogCapture log;
    f.bin->init();
    ASSERT_NE(f.bin->root(), nullptr);
    ASSERT_EQ(f.bin->root()->count(), 1);
    TBinGroupList* top = f.bin->root()->folderAt(0)->child();
    ASSERT_NE(top, nullptr);
    // left, right and the group itself; "missing" is dropped.
    ASSERT_EQ(top->count(), 3);
    // The link to itself gives back the group being loaded instead of loading the file a second
    // time.
    EXPECT_EQ(static_cast<TBinGroupLinkItem*>(top->itemAt(2))->child(), top);
    auto* left = static_cast<TBinGroupLinkItem*>(top->itemAt(0))->child();
    auto* right = static_cast<TBinGroupLinkItem*>(top->itemAt(1))->child();
    EXPECT_EQ(left->itemAt(0)->getCaption(), right->itemAt(0)->getCaption());
    EXPECT_EQ(static_cast<TBinGroupLinkItem*>(left->itemAt(0))->child(),
              static_cast<TBinGroupLinkItem*>(right->itemAt(0))->child());
    EXPECT_EQ(left->itemAt(0)->getHint().toUtf8(), "");  // no caption, no description
    EXPECT_EQ(top->itemAt(0)->getHint().toUtf8(), "Left");
    EXPECT_TRUE(log.contains("File not found.")) << log.dump();
}

TEST(TColorBinGroup, SortingAndInsertPositions) {
    BinFixture f;
    TColorBinStaticGroup g(TString("g"), nullptr);
    // Each line is number:stamp. The numbers 5, 9, 7, 5 contain a duplicate, and the stamps follow
    // a different order, so the two sort keys give different results.
    for (const char* line : {"5:30", "9:10", "7:20", "5:40"})
        g.appendItem(g.newItem(TString(line)));
    // Unsorted: file order, no insert position.
    g.sortItems();
    EXPECT_EQ(numbers(g), (std::vector<int>{5, 9, 7, 5}));
    // The probes are never appended; they only carry a number to search for.
    TColorBinItem probe(&g, 5, 0);
    int pos = 0;
    EXPECT_FALSE(g.findInsertPos(&probe, pos));
    EXPECT_EQ(pos, -1);
    uint32_t lo = 0, hi = 0;
    // The range is the lowest and highest number, not the first and last: in the unsorted order 5,
    // 9, 7, 5 it runs from 5 to 9.
    ASSERT_TRUE(g.getColorRange(0, 3, lo, hi));
    EXPECT_EQ(lo, 5u);
    EXPECT_EQ(hi, 9u);
    EXPECT_FALSE(g.getColorRange(4, 8, lo, hi));  // a page beyond the end

    g.setSortOn(bsoNumber);
    g.sortItems();
    EXPECT_EQ(numbers(g), (std::vector<int>{5, 5, 7, 9}));
    // The probe has stamp 0 and still matches, so only the number counts when sorting by number.
    EXPECT_TRUE(g.findInsertPos(&probe, pos));
    EXPECT_EQ(pos, 0);  // the first of the equal ones
    // When nothing matches, the result is false and pos is where the item would go. In 5, 5, 7, 9
    // the number 8 belongs at 3, before the 9, and 100 at 4, the end.
    TColorBinItem eight(&g, 8, 0), big(&g, 100, 0);
    EXPECT_FALSE(g.findInsertPos(&eight, pos));
    EXPECT_EQ(pos, 3);
    EXPECT_FALSE(g.findInsertPos(&big, pos));
    EXPECT_EQ(pos, 4);

    // The most recently stamped first.
    g.setSortOn(bsoTimeStamp);
    g.setSortDesc(true);
    g.sortItems();
    EXPECT_EQ(g.colorAt(0)->timeStamp(), 40);
    EXPECT_EQ(g.colorAt(3)->timeStamp(), 10);
}

TEST(TColorBinGroup, FilterRulesReadAndWriteTheirLines) {
    // Numbers may be written in hex with 0x or #, and are written back in decimal: "#10" becomes
    // "include 16". Surplus spaces and the case of the condition do not matter, but the case of
    // the first word does.
    struct Case {
        const char* line;
        bool accepted;
        const char* written;
    } cases[] = {
        {"include transparent", true, "include transparent"},
        {"exclude !plastic", true, "exclude !plastic"},
        {"include 0x4", true, "include 4"},
        {"include #10", true, "include 16"},
        {"Include  MATTEMETAL ", true, "exclude matteMetal"},  // only "include" includes
        {"include", false, ""},
        {"include nothing", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TColorFilterRule rule;
        ASSERT_EQ(parseColorFilterRule(TString(c.line), rule), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(colorFilterRuleText(rule).toUtf8(), c.written);
        }
    }
}

TEST(TColorBinGroup, FilterGroupsSelectFromTheColourTable) {
    BinFixture f;
    bintest::writeFile(f.binFile("sysRoot.cbg"), "[options]\nkind=sysRoot\n");
    bintest::writeFile(f.binFile("b/root.cbg"), "[options]\nkind=menu\n\n<items>\ntrans\nred\n");
    // Rules build on each other in order: the first takes in the transparent colours, the second
    // removes those that are not plastic.
    bintest::writeFile(f.binFile("b/trans.cbg"), "[options]\nkind=filter\n\n<filter>\ninclude transparent\nexclude !plastic\n");
    bintest::writeFile(f.binFile("b/red.cbg"), "[options]\nkind=filter\n\n<filter>\ninclude 4\n");
    f.bin->init();
    TBinGroupList* top = f.bin->root()->folderAt(0)->child();
    // The casts rely on both files declaring kind=filter.
    auto* trans = static_cast<TColorBinFilterGroup*>(static_cast<TBinGroupLinkItem*>(top->itemAt(0))->child());
    auto* red = static_cast<TColorBinFilterGroup*>(static_cast<TBinGroupLinkItem*>(top->itemAt(1))->child());
    EXPECT_EQ(numbers(*red), (std::vector<int>{4}));
    for (int i = 0; i < trans->count(); ++i) {
        EXPECT_TRUE(trans->colorAt(i)->colour()->isTransparent());
        EXPECT_EQ(trans->colorAt(i)->colour()->materialKind(), 0);
    }
    EXPECT_NE(std::find(numbers(*trans).begin(), numbers(*trans).end(), 36), numbers(*trans).end());

    // A new definition in the table reaches the filter when the library says so.
    const int before = red->contentVersion();
    f.bin->refreshFilterGroups();
    EXPECT_GT(red->contentVersion(), before);
    // Filter groups keep no items in their file: written back, only the rules.
    red->setModified(true);
    EXPECT_EQ(savedText(*red, f.dir.file("red.cbg")),
              "[options]\r\nkind=filter\r\ncaption=\r\ndescription=\r\nsortOn=none\r\nsortDesc=false\r\n\r\n\r\n"
              "<filter>\r\ninclude 4\r\n");
}

// ---- the real colour definitions of the library

std::string readLDConfig() {
    TZipArchive zip;
    std::string path = zarvo_test::ldrawDataDir() + "/library.zip";
    std::replace(path.begin(), path.end(), '/', '\\');
    if (zip.open(path) != TZipArchive::zoOpened)
        return std::string();
    for (const TZipMember& m : zip.members()) {
        if (m.name != "ldraw/LDConfig.ldr")
            continue;
        // Reading takes two steps: readStored fetches the member's bytes as they lie in the
        // archive, and unpack turns them into text.
        std::string stored, text;
        if (zip.readStored(m, stored) && TZipArchive::unpack(m, stored, text))
            return text;
    }
    return std::string();
}

TEST(TColorBinGroup, FiltersOverTheRealLDConfig) {
    ZARVO_REQUIRE_LDRAW_DATA();
    const std::string text = readLDConfig();
    ASSERT_FALSE(text.empty());
    BinFixture f;
    // The definitions go into the table first, because both the expected lists and the filters are
    // computed from it.
    f.docs.define(text);
    std::vector<TLDrawColor*> all;
    f.docs.table.collectColors(all);
    // Guards against a comparison of empty lists, which would pass without testing anything.
    ASSERT_GT(all.size(), 100u);
    // Builds a group that belongs to no bin, gives it the rules and fills it. Setting the rules is
    // not enough here: rebuild does the selecting.
    auto run = [&](std::vector<TColorFilterRule> rules) {
        TColorBinFilterGroup g(TString("f"), nullptr);
        g.rules() = std::move(rules);
        g.rebuild();
        return numbers(g);
    };
    auto rule = [](const char* line) {
        TColorFilterRule r;
        EXPECT_TRUE(parseColorFilterRule(TString(line), r)) << line;
        return r;
    };
    const std::vector<int> transPlastic = run({rule("include transparent"), rule("exclude !plastic")});
    const std::vector<int> one = run({rule("include 4")});
    const std::vector<int> notSystem = run({rule("include all"), rule("exclude system")});
    // The expected lists are worked out straight from the colour table, without the rule code.
    // They follow the order of collectColors, so the comparison also requires a filter to keep
    // that order.
    std::vector<int> expectTrans, expectNotSystem;
    for (TLDrawColor* c : all) {
        if (c->isTransparent() && c->materialKind() == 0)
            expectTrans.push_back(int(c->code()));
        // The condition "system" covers inherited colours as well as the codes 16 and 24, so
        // excluding it must remove all of these.
        if (c->kind() != ckInherited && c->code() != 16 && c->code() != 24)
            expectNotSystem.push_back(int(c->code()));
    }
    EXPECT_EQ(transPlastic, expectTrans);
    EXPECT_GT(transPlastic.size(), 10u);
    EXPECT_EQ(one, (std::vector<int>{4}));
    EXPECT_EQ(notSystem, expectNotSystem);
    EXPECT_EQ(std::count(notSystem.begin(), notSystem.end(), 16), 0);
    EXPECT_EQ(std::count(notSystem.begin(), notSystem.end(), 24), 0);
}

}  // namespace

namespace {

TEST(TColorBinGroup, TheShippedBinGivesAFirstStartRealContent) {
    ZARVO_REQUIRE_LDRAW_DATA();
    const std::string text = readLDConfig();
    ASSERT_FALSE(text.empty());
    BinFixture f;
    f.docs.define(text);
    // The first folder holds the shipped files, the second is a fresh one under the test's own
    // directory, as on a first start. Both must be set before init, and the colours defined before
    // it, or the filters would have nothing to select from.
    f.bin->setFolders(bintest::internal(std::string(ZARVO_SOURCE_RESOURCES) + "/seed/colorBin/"),
                      bintest::internal(f.dir.file("cfg") + "/"));
    zarvo_test::LogCapture log;
    f.bin->init();
    EXPECT_EQ(log.count(logLevelError), 0) << log.dump();  // missing favourites and history files are no error
    ASSERT_NE(f.bin->root()->findItem(TString("basic"), false), nullptr);
    TBinGroupList* basic = f.bin->root()->findItem(TString("basic"), false)->child();
    ASSERT_EQ(basic->count(), 7);
    std::vector<std::string> captions;
    for (int i = 0; i < basic->count(); ++i) {
        auto* g = static_cast<TBinGroupLinkItem*>(basic->itemAt(i))->child();
        captions.push_back(g->caption().toUtf8());
        // Only filter groups must have content; favourites and history may be empty on a first
        // start.
        if (g->kind() == cbkFilter) {
            EXPECT_GT(g->count(), 0) << g->caption().toUtf8();
        }
    }
    EXPECT_EQ(captions, (std::vector<std::string>{"Favorites", "Recently used", "Solid", "Transparent",
                                                  "Chrome and metal", "Rubber", "All colours"}));
    // Index 2 is "Solid" in the caption list just compared. It must hold colour 4, leave out 36
    // and be in ascending order.
    auto* solid = static_cast<TBinSortedGroupList*>(static_cast<TBinGroupLinkItem*>(basic->itemAt(2))->child());
    const std::vector<int> solidNumbers = numbers(*solid);
    EXPECT_NE(std::find(solidNumbers.begin(), solidNumbers.end(), 4), solidNumbers.end());
    EXPECT_EQ(std::find(solidNumbers.begin(), solidNumbers.end(), 36), solidNumbers.end());
    EXPECT_TRUE(std::is_sorted(solidNumbers.begin(), solidNumbers.end()));
}

}  // namespace
