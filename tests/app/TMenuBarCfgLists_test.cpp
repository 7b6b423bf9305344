/*
 * Checks the lists behind a menu and toolbar configuration dialog: what is available and what is
 * on the bar, once for menus and once for tools. Items move between the two sides according to
 * their selection marks, and the results are read back as groups and actions for the bar. The
 * tests follow the order of each list, the selection a move leaves behind, the handling of
 * separators, and the filter on the available tools.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeAction.h"
#include "app/TMenuBarCfgLists.h"
#include "render/THotKeyCode.h"

namespace {

using acttest::FakeAction;
using L = TMenuBarCfgLists;

// Flattens a list into strings with a star before selected items, so one comparison covers
// content, order and selection.
std::vector<std::string> texts(const L& lists, int list) {
    std::vector<std::string> out;
    for (const TMenuBarCfgItem& i : lists.items(list))
        out.push_back((i.selected ? "*" : "") + i.text.toUtf8());
    return out;
}

struct Fixture {
    Fixture() : save("save", 1, textToHotKey(TString("CTRL+S"))), open("open", 2), zoom("zoom", 3) {
        save.setHotKey(save.getDefaultHotKey());
        // Config has id 3 and is named as a bar menu, which leaves Files and Animation available.
        // Of the three actions open is on the bar, and the null entry after it becomes a
        // separator.
        lists.load({{TString("Files"), 1}, {TString("Animation"), 2}, {TString("Config"), 3}}, {3},
                   {&save, &open, &zoom}, {&open, nullptr});
    }
    // The actions are declared before lists because the lists keep pointers to them, so they must
    // be built first and destroyed last.
    FakeAction save, open, zoom;
    L lists;
};

TEST(TMenuBarCfgLists, AvailableListsStaySortedAndBarListsKeepTheirOrder) {
    Fixture f;
    EXPECT_EQ(texts(f.lists, L::availMenus), (std::vector<std::string>{"Animation", "Files"}));
    EXPECT_EQ(texts(f.lists, L::barMenus), (std::vector<std::string>{"Config"}));
    EXPECT_EQ(f.lists.items(L::availTools).size(), 2u);
    EXPECT_EQ(f.lists.items(L::barTools)[1].text.toUtf8(), "---===SEP===---");

    // moved items are selected alone in the bar list, at its end
    f.lists.setSelected(L::availMenus, 1, true);
    // Files was selected before Animation, but the moved items arrive in list order, not in the
    // order of selection.
    f.lists.setSelected(L::availMenus, 0, true);
    f.lists.moveItems(L::availMenus, L::barMenus, true, false);
    EXPECT_EQ(texts(f.lists, L::barMenus), (std::vector<std::string>{"Config", "*Animation", "*Files"}));
    EXPECT_TRUE(f.lists.items(L::availMenus).empty());
    // the block moves up as a whole; at the top it stops
    EXPECT_TRUE(f.lists.canMoveUp(L::barMenus));
    EXPECT_FALSE(f.lists.canMoveDown(L::barMenus));
    f.lists.moveSelection(L::barMenus, true);
    EXPECT_EQ(texts(f.lists, L::barMenus), (std::vector<std::string>{"*Animation", "*Files", "Config"}));
    EXPECT_FALSE(f.lists.canMoveUp(L::barMenus));
    // back to the available list: sorted again
    f.lists.setSelected(L::barMenus, 0, false);
    f.lists.moveItems(L::barMenus, L::availMenus, false, false);
    f.lists.setSelected(L::barMenus, 0, true);
    // With the last argument true every item moves whatever its mark: only Animation is selected
    // here, yet Config goes back too.
    f.lists.moveItems(L::barMenus, L::availMenus, false, true);
    EXPECT_EQ(texts(f.lists, L::availMenus), (std::vector<std::string>{"Animation", "Config", "Files"}));
    EXPECT_TRUE(f.lists.barGroups().empty());
}

TEST(TMenuBarCfgLists, SeparatorsAreAddedAtTheEndAndDroppedWhenMovedBack) {
    Fixture f;
    f.lists.addSeparator();
    f.lists.addSeparator();
    // Each new separator takes the selection over from the one before, so two calls leave one item
    // selected.
    EXPECT_EQ(f.lists.selectedCount(L::barTools), 1);
    EXPECT_TRUE(f.lists.items(L::barTools).back().selected);
    // Separators come back as null actions: one from the fixture and two just added, behind open.
    EXPECT_EQ(f.lists.barActions(), (std::vector<TAction*>{&f.open, nullptr, nullptr, nullptr}));
    f.lists.moveItems(L::barTools, L::availTools, false, true);
    EXPECT_TRUE(f.lists.items(L::barTools).empty());
    EXPECT_EQ(f.lists.items(L::availTools).size(), 3u);  // the actions only
}

TEST(TMenuBarCfgLists, FilterIgnoresCaseAndMatchesTheHotKey) {
    Fixture f;
    // Blanks and tabs around the filter text do not count. Only the hot key CTRL+S of save
    // contains the rest, as its name does not.
    f.lists.applyFilter(TString("  CTRL \t"));
    ASSERT_EQ(f.lists.items(L::availTools).size(), 1u);
    EXPECT_EQ(f.lists.items(L::availTools)[0].action, &f.save);
    f.lists.applyFilter(TString("nothing like it"));
    EXPECT_TRUE(f.lists.items(L::availTools).empty());
    // An empty filter brings both tools back, so filtering hides items and does not drop them.
    f.lists.applyFilter(TString());
    EXPECT_EQ(f.lists.items(L::availTools).size(), 2u);
    EXPECT_EQ(f.lists.items(L::barTools).size(), 2u);  // the bar is never filtered
}

}  // namespace
