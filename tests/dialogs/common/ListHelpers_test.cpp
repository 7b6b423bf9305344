// Filling choices from tables and lists, reading list boxes back and editing their selection.
#include "dialogs/common/TListHelpers.h"

#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/listbox.h>

#include <cstdint>
#include <string>
#include <vector>

#include "DialogDisplay.h"
#include "foundation/TStringList.h"
#include "support/StringListItems.h"

namespace {

const char* const kTable[] = {"A", "B", "C", "D"};

// The helpers store a plain number in the client data pointer; it is never an address and must not
// be followed.
intptr_t dataOf(wxItemContainer* c, unsigned i) { return reinterpret_cast<intptr_t>(c->GetClientData(i)); }

std::vector<std::string> textsOf(wxItemContainer* c) {
    std::vector<std::string> out;
    for (unsigned i = 0; i < c->GetCount(); ++i)
        out.push_back(std::string(c->GetString(i).utf8_str()));
    return out;
}

// Gives each test a fresh frame with an empty choice and a list box of six items.
class ListHelpers : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip returns from SetUp here, so the pointers below stay null. TearDown still runs
        // then, hence its check of the frame.
        ZARVO_NEED_DISPLAY();
        frame = new wxFrame(nullptr, wxID_ANY, wxS("lists"));
        choice = new wxChoice(frame, wxID_ANY);
        // wxLB_EXTENDED lets several rows be selected at once, which the range and delete tests
        // need.
        list = new wxListBox(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_EXTENDED);
        // Row i holds the text "item<i>" and the data 100 + i, so a test can tell whether text and
        // data moved together.
        for (int i = 0; i < 6; ++i)
            list->Append(wxString::Format(wxS("item%d"), i), reinterpret_cast<void*>(intptr_t(100 + i)));
    }
    void TearDown() override {
        // The frame owns its controls, so they go with it and are not deleted one by one.
        if (frame)
            frame->Destroy();
    }
    // Adds to what is already selected; a test that wants a new selection clears the old one
    // first.
    void select(std::initializer_list<int> items) {
        for (int i : items)
            list->SetSelection(i);
    }

    wxFrame* frame = nullptr;
    wxChoice* choice = nullptr;
    wxListBox* list = nullptr;
};

TEST_F(ListHelpers, TableFillSkipsExcludedAndKeepsTableIndexes) {
    TDynArray<int> excluded;
    excluded.add(1);
    // The 2 is a table index, not an item position: with "B" left out, "C" is item 1, and that is
    // what gets selected.
    fillChoiceFromTable(choice, 2, kTable, 4, &excluded);
    EXPECT_EQ(textsOf(choice), (std::vector<std::string>{"A", "C", "D"}));
    EXPECT_EQ(dataOf(choice, 0), 0);
    EXPECT_EQ(dataOf(choice, 1), 2);
    EXPECT_EQ(dataOf(choice, 2), 3);
    EXPECT_EQ(choice->GetSelection(), 1);

    wxChoice* other = new wxChoice(frame, wxID_ANY);
    fillChoiceFromTable(other, 1, kTable, 4, &excluded);  // the excluded index: the first item
    EXPECT_EQ(other->GetSelection(), 0);

    wxComboBox* combo = new wxComboBox(frame, wxID_ANY);
    fillChoiceFromTable(combo, 3, kTable, 4);
    EXPECT_EQ(combo->GetSelection(), 3);
    wxChoice* empty = new wxChoice(frame, wxID_ANY);
    // With a count of 0 there is no first item to fall back on, so the choice stays empty.
    fillChoiceFromTable(empty, 0, kTable, 0);
    EXPECT_EQ(empty->GetCount(), 0u);
}

TEST_F(ListHelpers, ListFillsAndComboText) {
    const std::vector<TString> items{TString("x"), TString("y")};
    fillChoiceFromList(choice, 5, items);
    EXPECT_EQ(choice->GetSelection(), 0);  // not in the list: the first
    EXPECT_EQ(dataOf(choice, 1), 1);

    wxComboBox* combo = new wxComboBox(frame, wxID_ANY, wxS("typed"));
    TStringList names;
    names.add(TString("one"));
    names.add(TString("two"));
    fillItemContainer(combo, names, TString());
    // The second fill appends, and its data starts again at 0: item 3 is the second "two" and
    // carries 1.
    fillItemContainer(combo, names, TString());
    EXPECT_EQ(textsOf(combo), (std::vector<std::string>{"one", "two", "one", "two"}));
    EXPECT_EQ(dataOf(combo, 3), 1);
    EXPECT_EQ(combo->GetValue(), wxS("typed"));  // an empty value leaves the text
    fillItemContainer(combo, names, TString("new"));
    EXPECT_EQ(combo->GetValue(), wxS("new"));

    setListItems(list, items);
    TStringList back;
    // Must be gone afterwards: reading back replaces the target's content, unlike the append
    // helpers below.
    back.add(TString("stale"));
    listItemsToStringList(list, back);
    EXPECT_EQ(zarvo_test::items(back), (zarvo_test::Units{u"x", u"y"}));
}

TEST_F(ListHelpers, SelectionRangeSwapAndDelete) {
    // Starts from values that are never right, so the check fails if an output is left unwritten.
    int count = 9, first = 9, last = 9;
    getListSelectionRange(list, count, first, last);
    EXPECT_EQ(std::vector<int>({count, first, last}), std::vector<int>({0, -1, -1}));
    select({2, 5});
    getListSelectionRange(list, count, first, last);
    // The count is the number of selected rows, 2, and not the length of the span from 2 to 5.
    EXPECT_EQ(std::vector<int>({count, first, last}), std::vector<int>({2, 2, 5}));
    EXPECT_EQ(getFirstSelection(list), 2);

    uncheckAllItems(list);
    select({3});
    // Text, data and selection all move: "item3" with 103 goes to row 2 and stays selected, while
    // 102 goes to row 3.
    swapListItems(list, 3, 2);
    EXPECT_TRUE(list->IsSelected(2));
    EXPECT_FALSE(list->IsSelected(3));
    EXPECT_EQ(list->GetString(2), wxS("item3"));
    EXPECT_EQ(dataOf(list, 2), 103);
    EXPECT_EQ(dataOf(list, 3), 102);

    uncheckAllItems(list);
    select({1, 2, 4});
    // After the swap the rows are item0, item1, item3, item2, item4, item5. Rows 1, 2 and 4 are
    // meant as numbered before the delete, although each removal shifts the rows behind it.
    deleteSelectedItems(list);
    EXPECT_EQ(textsOf(list), (std::vector<std::string>{"item0", "item2", "item5"}));  // item2 and item3 swapped
}

TEST_F(ListHelpers, WxStringsAppendWithoutClearing) {
    wxArrayString a;
    a.Add(wxString::FromUTF8("\xc3\xa9t\xc3\xa9"));
    a.Add(wxS("b"));
    TStringList out;
    out.add(TString("kept"));
    appendWxStrings(a, out);
    // Both helpers add to the end, so the two strings appear twice after "kept", with the accented
    // letters intact.
    arrayStringToList(a, out);
    EXPECT_EQ(zarvo_test::items(out), (zarvo_test::Units{u"kept", u"\u00e9t\u00e9", u"b", u"\u00e9t\u00e9", u"b"}));
}

}  // namespace
