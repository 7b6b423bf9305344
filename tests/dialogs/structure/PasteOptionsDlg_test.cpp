// The copy and paste options dialog on a real display: only the questions that apply are shown
// with their remembered answers preselected; a confirm stores the chosen answers (hidden rows
// keep theirs), a discard or the close box changes nothing.
#include "dialogs/structure/TPasteOptionsDlg.h"
#include "dialogs/structure/TStructureDlgStartup.h"
#include "app/TEnvDialogLinks.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/tooltip.h>

#include <string>

#include "dialogs/common/DialogDisplay.h"

namespace {

using dialogtest::press;
using dialogtest::whenModal;

std::string utf8(const wxString& s) { return std::string(s.utf8_str()); }

// The copy side applies; position asked, steps remembered as never.
TClipboardOptions copyRecord() {
    TClipboardOptions o;
    for (int e = 0; e < ceCount; ++e)
        o.entries[e] = TClipboardQuestion{false, ccNoThisTime};
    o.entries[copyCorPos] = TClipboardQuestion{true, ccYesThisTime};
    o.entries[copyStripSteps] = TClipboardQuestion{true, ccNever};
    o.entries[pasteCorPos] = TClipboardQuestion{false, ccAlways};
    return o;
}

TEST(PasteOptionsDlg, ShowsTheApplyingQuestionsAndStoresOnlyOnConfirm) {
    ZARVO_NEED_DISPLAY();
    struct Case {
        const char* name;
        int action;  // 0 confirm, 1 discard, 2 close box
        bool stored;
    };
    for (const Case& c : {Case{"confirm", 0, true}, Case{"discard", 1, false}, Case{"closeBox", 2, false}}) {
        SCOPED_TRACE(c.name);
        TClipboardOptions options = copyRecord();
        whenModal([&](wxDialog* dialog) {
            auto* d = dynamic_cast<TPasteOptionsDlg*>(dialog);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(utf8(d->GetTitle()), "Copy selection to clipboard");
            EXPECT_EQ(utf8(d->confirmButton()->GetLabel()), "Copy");
            EXPECT_EQ(d->GetDefaultItem(), d->confirmButton());
            EXPECT_EQ(d->discardButton()->GetId(), wxID_CANCEL);
            for (int r = 0; r < ceCount; ++r) {
                const bool shown = r == copyCorPos || r == copyStripSteps;
                EXPECT_EQ(d->label(r)->IsShown(), shown) << r;
                EXPECT_EQ(d->panel(r)->IsShown(), shown) << r;
            }
            EXPECT_TRUE(d->answer(copyCorPos, ccYesThisTime)->GetValue());
            EXPECT_TRUE(d->answer(copyStripSteps, ccNever)->GetValue());
            EXPECT_EQ(utf8(d->answer(copyCorPos, ccAlways)->GetToolTip()->GetTip()),
                      "Always remove position information, don't ask again");
            dialogtest::expectNothingCut(d);
            if (c.action == 0) {
                EXPECT_TRUE(dialogtest::screenshot(d, "paste_options_dialog.png"));
            }
            // One group per row: choosing in one row leaves the other alone.
            d->answer(copyCorPos, ccAlways)->SetValue(true);
            EXPECT_FALSE(d->answer(copyCorPos, ccYesThisTime)->GetValue());
            EXPECT_TRUE(d->answer(copyStripSteps, ccNever)->GetValue());
            if (c.action == 0)
                press(d->confirmButton());
            else if (c.action == 1)
                press(d->discardButton());
            else
                d->Close();
        });
        EXPECT_EQ(runPasteOptionsDlg(nullptr, options, pomCopy), c.stored);
        const TClipboardOptions before = copyRecord();
        for (int e = 0; e < ceCount; ++e) {
            EXPECT_EQ(options.entries[e].applies, before.entries[e].applies) << e;
            const int expected = c.stored && e == copyCorPos ? ccAlways : before.entries[e].choice;
            EXPECT_EQ(options.entries[e].choice, expected) << e;
        }
    }
}

TEST(PasteOptionsDlg, TheModeNamesTheDialogAndItsConfirmButton) {
    ZARVO_NEED_DISPLAY();
    struct Case {
        int mode;
        const char* title;
        const char* confirm;
    };
    const Case cases[] = {{pomCopy, "Copy selection to clipboard", "Copy"},
                          {pomPaste, "Paste from clipboard", "Paste"},
                          {pomDefaults, "Copy paste options", "Accept"},
                          {7, "", ""}};
    for (const Case& c : cases) {
        TPasteOptionsDlg d(nullptr, wxID_ANY);
        TClipboardOptions options;
        d.dataToDialog(options, c.mode);
        EXPECT_EQ(utf8(d.GetTitle()), c.title) << c.mode;
        EXPECT_EQ(utf8(d.confirmButton()->GetLabel()), c.confirm) << c.mode;
    }
}

// The defaults command shows all ten questions; nothing is cut.
TEST(PasteOptionsDlg, TheDefaultsModeShowsEveryQuestion) {
    ZARVO_NEED_DISPLAY();
    TClipboardOptions options;
    for (TClipboardQuestion& e : options.entries)
        e = TClipboardQuestion{true, ccNever};
    whenModal([&](wxDialog* dialog) {
        auto* d = dynamic_cast<TPasteOptionsDlg*>(dialog);
        ASSERT_NE(d, nullptr);
        for (int r = 0; r < ceCount; ++r) {
            EXPECT_TRUE(d->label(r)->IsShown()) << r;
            EXPECT_TRUE(d->answer(r, ccNever)->GetValue()) << r;
        }
        dialogtest::expectNothingCut(d);
        EXPECT_TRUE(dialogtest::screenshot(d, "paste_options_defaults.png"));
        press(d->discardButton());
    });
    EXPECT_FALSE(runPasteOptionsDlg(nullptr, options, pomDefaults));
}

// One question moves into its row (shown only when it applies) and back unchanged.
TEST(PasteOptionsDlg, TransferQuestionKeepsEveryAnswer) {
    ZARVO_NEED_DISPLAY();
    TPasteOptionsDlg d(nullptr, wxID_ANY);
    for (bool applies : {true, false})
        for (int answer = 0; answer < 4; ++answer) {
            TClipboardQuestion q{applies, answer};
            TPasteOptionsDlg::transferQuestion(d.label(0), d.panel(0), q, true);
            EXPECT_EQ(d.label(0)->IsShown(), applies);
            EXPECT_EQ(d.panel(0)->IsShown(), applies);
            EXPECT_TRUE(d.answer(0, answer)->GetValue());
            TClipboardQuestion back{!applies, ccNever};
            TPasteOptionsDlg::transferQuestion(d.label(0), d.panel(0), back, false);
            EXPECT_EQ(int(back.choice), answer) << applies;
            EXPECT_EQ(back.applies, !applies) << "never written";
        }
}

// GTK shows one answer of a group selected even when the stored answer is none of the four:
// such an answer comes back unchanged unless the user picks one.
TEST(PasteOptionsDlg, AnAnswerOutsideTheFourIsKeptUntilTheUserPicks) {
    ZARVO_NEED_DISPLAY();
    TPasteOptionsDlg d(nullptr, wxID_ANY);
    for (int stored : {-1, 4, 9}) {
        TClipboardQuestion q{true, stored};
        TPasteOptionsDlg::transferQuestion(d.label(0), d.panel(0), q, true);
        TClipboardQuestion back = q;
        TPasteOptionsDlg::transferQuestion(d.label(0), d.panel(0), back, false);
        EXPECT_EQ(int(back.choice), stored);
        // The user picks "Always".
        wxRadioButton* always = d.answer(0, 2);
        always->SetValue(true);
        wxCommandEvent picked(wxEVT_RADIOBUTTON, always->GetId());
        picked.SetEventObject(always);
        always->GetEventHandler()->ProcessEvent(picked);
        TPasteOptionsDlg::transferQuestion(d.label(0), d.panel(0), back, false);
        EXPECT_EQ(int(back.choice), 2) << stored;
    }
    // A row set from a real answer reads the selected button again.
    TClipboardQuestion q{true, 1};
    TPasteOptionsDlg::transferQuestion(d.label(0), d.panel(0), q, true);
    d.answer(0, 3)->SetValue(true);
    TPasteOptionsDlg::transferQuestion(d.label(0), d.panel(0), q, false);
    EXPECT_EQ(int(q.choice), 3);
}

// The window manager's common dialogs of the program reach the dialog.
TEST(PasteOptionsDlg, TheProgramsCommonDialogsRunIt) {
    ZARVO_NEED_DISPLAY();
    std::unique_ptr<TCommonDialogs> common = makeStructureCommonDialogs([] { return static_cast<wxWindow*>(nullptr); });
    TClipboardOptions options = copyRecord();
    whenModal([&](wxDialog* dialog) {
        auto* d = dynamic_cast<TPasteOptionsDlg*>(dialog);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(utf8(d->GetTitle()), "Paste from clipboard");
        press(d->confirmButton());
    });
    EXPECT_TRUE(common->runPasteOptionsDlg(options, pomPaste));
}

}  // namespace
