// The choice dialog on a real display: the options as one radio group with their tooltips,
// the index that comes back for Select, Discard and the close box, and an empty option list.
#include "dialogs/common/TChoiceDlg.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/tooltip.h>

#include <string>

#include "DialogDisplay.h"
#include "foundation/TStringList.h"

namespace {

using dialogtest::press;
using dialogtest::whenModal;

// Tests the choice dialog at two levels. Some dialogs are built and filled directly, then
// inspected without being shown; others run through runChoiceDlg, with a whenModal callback armed
// beforehand to act on the open dialog. The ChoiceRun rows feed one shared test body that compares
// the returned index with the expected one. Texts are compared as UTF-8 strings.
std::string utf8(const wxString& s) { return std::string(s.utf8_str()); }

// The list is filled on the first call and shared by the tests after that. It is returned by
// reference, so a test that changed it would change the options for the others.
TStringList& options() {
    static TStringList list;
    if (list.isEmpty())
        for (const char* s : {"Open the files as new documents", "Insert them as references", "Do nothing"})
            list.add(TString(s));
    return list;
}

TEST(ChoiceDlg, FillBuildsOneRadioGroupWithTooltips) {
    ZARVO_NEED_DISPLAY();
    TStringList tips;
    tips.add(TString("first"));
    // An empty tip keeps its place in the list, so "third" still belongs to option 2, but option 1
    // gets no tooltip object at all.
    tips.add(TString(""));
    tips.add(TString("third"));
    TChoiceDlg d(nullptr, wxID_ANY);
    d.fill(TString("What now?"), options(), &tips, -3);  // negative: the first
    ASSERT_EQ(d.optionButtons().size(), 3u);
    EXPECT_EQ(d.checkedIndex(), 0);
    EXPECT_EQ(utf8(d.optionButtons()[2]->GetName()), "ID_ITEM2");
    EXPECT_EQ(utf8(d.optionButtons()[0]->GetToolTip()->GetTip()), "first");
    EXPECT_EQ(d.optionButtons()[1]->GetToolTip(), nullptr);
    EXPECT_EQ(d.GetDefaultItem(), d.selectButton());
    EXPECT_EQ(d.selectButton()->GetId(), choiceDlgSelectId());
    EXPECT_EQ(choiceDlgSelectId(), choiceDlgSelectId());  // taken once
    // An id outside the range of wx's stock ids cannot be mistaken for one of them, such as
    // wxID_CANCEL on the other button.
    EXPECT_FALSE(choiceDlgSelectId() >= wxID_LOWEST && choiceDlgSelectId() <= wxID_HIGHEST);
    EXPECT_EQ(d.discardButton()->GetId(), wxID_CANCEL);
    d.optionButtons()[2]->SetValue(true);
    EXPECT_EQ(d.checkedIndex(), 2);
    EXPECT_FALSE(d.optionButtons()[0]->GetValue());  // one group: the others go off

    TChoiceDlg noMessage(nullptr, wxID_ANY);
    noMessage.fill(TString(), options(), nullptr, 1);
    wxSizer* content = noMessage.optionButtons()[0]->GetContainingSizer();
    ASSERT_NE(content, nullptr);
    // With an empty message no text control is put in front: the first item in the sizer is
    // already the first radio button.
    EXPECT_EQ(content->GetItem(size_t(0))->GetWindow(), noMessage.optionButtons()[0]);
    EXPECT_EQ(noMessage.checkedIndex(), 1);
}

// One run of the dialog: the option it opens on, what the callback does, and the index expected
// back. The name also becomes the test's suffix and picks the row that takes the screenshot.
struct ChoiceRun {
    const char* name;
    int initial;
    int action;  // 0 select, 1 discard, 2 close box
    int clickOption;  // -1: leave the checked one
    int result;
};

class ChoiceRuns : public ::testing::TestWithParam<ChoiceRun> {};

TEST_P(ChoiceRuns, IndexComesBack) {
    ZARVO_NEED_DISPLAY();
    const ChoiceRun r = GetParam();
    whenModal([&](wxDialog* dialog) {
        auto* d = dynamic_cast<TChoiceDlg*>(dialog);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(utf8(d->GetTitle()), "Choice");
        // A child narrower than its best size would have its label cut off.
        for (wxWindow* child : d->GetChildren())
            EXPECT_GE(child->GetSize().GetWidth(), child->GetBestSize().GetWidth()) << utf8(child->GetLabel());
        if (r.clickOption >= 0)
            d->optionButtons()[size_t(r.clickOption)]->SetValue(true);
        if (std::string(r.name) == "select") {
            EXPECT_TRUE(dialogtest::screenshot(d, "choice_dialog.png"));
        }
        if (r.action == 0)
            press(d->selectButton());
        else if (r.action == 1)
            press(d->discardButton());
        else
            d->Close();
    });
    EXPECT_EQ(runChoiceDlg(nullptr, TString("Choice"), TString("Some files were dropped. What should be done?"),
                           options(), nullptr, r.initial),
              r.result);
}

// "selectOther" opens on option 0, the callback checks option 2, and Select returns 2. "discard"
// opens on option 1 but still returns -1, so the checked option does not leak out of a refused
// dialog.
INSTANTIATE_TEST_SUITE_P(Dialog, ChoiceRuns,
                         ::testing::Values(ChoiceRun{"select", 1, 0, -1, 1}, ChoiceRun{"selectOther", 0, 0, 2, 2},
                                           ChoiceRun{"discard", 1, 1, -1, -1}, ChoiceRun{"closeBox", 0, 2, -1, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChoiceDlg, NoOptionsGivesOnlyTheButtonsAndMinusOne) {
    ZARVO_NEED_DISPLAY();
    TStringList none;
    whenModal([](wxDialog* dialog) {
        auto* d = dynamic_cast<TChoiceDlg*>(dialog);
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->optionButtons().empty());
        int texts = 0;
        for (wxWindow* child : d->GetChildren())
            texts += dynamic_cast<wxStaticText*>(child) ? 1 : 0;
        // Without options the message is left out too, so no static text is found.
        EXPECT_EQ(texts, 0);
        // Even Select has no index to give here and returns -1, the same as a discarded dialog.
        press(d->selectButton());
    });
    EXPECT_EQ(runChoiceDlg(nullptr, TString("Choice"), TString("unused"), none, nullptr, 0), -1);
}

}  // namespace
