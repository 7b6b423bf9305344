// The question dialog on a real display: its captions per kind, every answer with and without
// the "Don't ask again" tick, the close box, a layout that shows every text whole, and the
// environment manager's notice through it.
#include "dialogs/common/TQuestionDlg.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/stattext.h>
#include <wx/tooltip.h>

#include <string>

#include "DialogDisplay.h"
#include "app/TAppEnv.h"
#include "app/TEnvironmentManager.h"
#include "dialogs/common/TCommonDialogRunner.h"
#include "foundation/wx/WxString.h"

namespace {

using dialogtest::press;
using dialogtest::tick;
using dialogtest::whenModal;

// Compared word for word, and the same for every kind of question.
const char* const kTip =
    "If checked, this notification won't be shown again and a positive answer will be assumed for all situations.";

std::string questionDlgUtf8(const wxString& s) { return std::string(s.utf8_str()); }

// A window without a tooltip has a null pointer there; it gives an empty string, so "no tip" can
// be compared like any text.
std::string tipOf(wxWindow* w) { return w->GetToolTip() ? questionDlgUtf8(w->GetToolTip()->GetTip()) : std::string(); }

// Every control shows its whole text and lies inside the dialog's client area.
void expectNothingCut(wxDialog* d) {
    // Child rectangles are relative to the client area, so its size is the limit and not that of
    // the whole window with its frame. Only direct children are visited.
    const wxSize client = d->GetClientSize();
    for (wxWindow* child : d->GetChildren()) {
        const wxRect r = child->GetRect();
        EXPECT_GE(r.GetWidth(), child->GetBestSize().GetWidth()) << questionDlgUtf8(child->GetLabel());
        EXPECT_LE(r.GetRight(), client.GetWidth()) << questionDlgUtf8(child->GetLabel());
        EXPECT_LE(r.GetBottom(), client.GetHeight()) << questionDlgUtf8(child->GetLabel());
    }
}

TEST(QuestionDlg, CaptionsAndControlsPerKind) {
    ZARVO_NEED_DISPLAY();
    // Kind 7 has no captions of its own and gets those of kind 0, which pins down what an unlisted
    // kind does.
    struct Case {
        int kind;
        const char* confirm;
        const char* second;  // "" when there is none
        const char* check;
    } cases[] = {
        {0, "Yes / Proceed", "Cancel", "Don't ask again"},
        {1, "Yes / Proceed", "No", "Don't ask again"},
        {2, "Ok", "", "Don't show again"},
        {7, "Yes / Proceed", "Cancel", "Don't ask again"},
    };
    for (const Case& c : cases) {
        // Only kind 1 is given a detail text. It shows up as the tooltip of the message, and an
        // empty one leaves no tooltip at all.
        TQuestionDlg d(nullptr, TString("A message"), TString(c.kind == 1 ? "more" : ""), TString("Notice"), c.kind);
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(questionDlgUtf8(d.GetTitle()), "Notice");
        EXPECT_EQ(questionDlgUtf8(d.confirmButton()->GetLabel()), c.confirm);
        EXPECT_EQ(d.GetDefaultItem(), d.confirmButton());  // Enter answers positively
        EXPECT_NE(d.confirmButton()->GetId(), wxID_OK);
        // Tests the first character: an empty caption in the table means that the dialog has no
        // second button.
        if (*c.second) {
            ASSERT_NE(d.secondButton(), nullptr);
            EXPECT_EQ(questionDlgUtf8(d.secondButton()->GetLabel()), c.second);
            // With the cancel id on this button, wxWidgets lets the Escape key stand for it.
            EXPECT_EQ(d.secondButton()->GetId(), wxID_CANCEL);
        } else {
            EXPECT_EQ(d.secondButton(), nullptr);
        }
        EXPECT_EQ(questionDlgUtf8(d.checkBox()->GetLabel()), c.check);
        EXPECT_FALSE(d.checkBox()->GetValue());
        EXPECT_EQ(tipOf(d.checkBox()), kTip);
        EXPECT_EQ(tipOf(d.messageText()), c.kind == 1 ? "more" : "");
        EXPECT_EQ(questionDlgUtf8(d.GetName()), "dialog");
        EXPECT_EQ(questionDlgUtf8(d.checkBox()->GetName()), "check");
    }
}

struct Answer {
    const char* name;
    int kind;
    bool tickIt;
    int action;  // 0 confirm, 1 second button, 2 close box
    bool result;
};

// Empty on purpose: the class only ties the Answer parameter to the test below.
class QuestionAnswers : public ::testing::TestWithParam<Answer> {};

TEST_P(QuestionAnswers, ResultAndTickComeBack) {
    ZARVO_NEED_DISPLAY();
    const Answer a = GetParam();
    std::string shot = std::string("question_dialog_kind") + std::to_string(a.kind) + ".png";
    whenModal([&](wxDialog* dialog) {
        // runQuestionDlg creates the dialog itself, so its controls are reached through the
        // pointer given to the callback.
        auto* d = dynamic_cast<TQuestionDlg*>(dialog);
        ASSERT_NE(d, nullptr);
        expectNothingCut(d);
        if (a.tickIt)
            tick(d->checkBox(), true);
        // Holds for "proceed", "yes" and "ok" alone, one for each of the kinds 0, 1 and 2, so no
        // picture overwrites another.
        if (!a.tickIt && a.action == 0) {  // one picture per kind, as the user first sees it
            EXPECT_TRUE(dialogtest::screenshot(d, shot));
        }
        if (a.action == 0)
            press(d->confirmButton());
        else if (a.action == 1)
            press(d->secondButton());
        else
            d->Close();
    });
    // Starts as the opposite of the expected value, so the check below passes only if the call
    // writes the flag, for a cleared tick as well as a set one.
    bool dontAsk = !a.tickIt;
    const TString message(
        "It's probably better to use one of the existing templates instead of creating a path from scratch, continue?");
    EXPECT_EQ(runQuestionDlg(nullptr, dontAsk, message, TString(), TString("Notice"), a.kind), a.result);
    // The tick comes back whatever the answer was, even when the dialog was cancelled or closed.
    EXPECT_EQ(dontAsk, a.tickIt);
}

// The close box answers false for kind 2 too, although its only button is the positive one. The
// names become part of the test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Dialog, QuestionAnswers,
                         ::testing::Values(Answer{"proceed", 0, false, 0, true}, Answer{"cancel", 0, false, 1, false},
                                           Answer{"cancelTicked", 0, true, 1, false},
                                           Answer{"yes", 1, false, 0, true}, Answer{"yesTicked", 1, true, 0, true},
                                           Answer{"noTicked", 1, true, 1, false}, Answer{"ok", 2, false, 0, true},
                                           Answer{"closeBox", 2, true, 2, false},
                                           Answer{"closeBoxKind0", 0, false, 2, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(QuestionDlg, NoticeThroughTheRealDialogRemembersTheTick) {
    ZARVO_NEED_DISPLAY();
    TAppEnv env(TString("\\nowhere\\bin\\"));
    // The environment is a local object reached through a global pointer, so the pointer is
    // cleared again at the end, before the object goes away.
    setAppEnv(&env);
    TEnvironmentManager manager;
    // The function supplies the parent window; null means that the dialog has none.
    TCommonDialogRunner runner([] { return static_cast<wxWindow*>(nullptr); });
    TEnvDialogLinks links;
    // The links hold a plain pointer to the runner, which therefore has to live as long as the
    // manager uses it.
    links.common = &runner;
    manager.setDialogLinks(links);

    std::string title;
    whenModal([&](wxDialog* d) {
        auto* q = dynamic_cast<TQuestionDlg*>(d);
        ASSERT_NE(q, nullptr);
        title = questionDlgUtf8(q->GetTitle());
        EXPECT_EQ(questionDlgUtf8(q->secondButton()->GetLabel()), "No");
        // The manager counts its dialog as modal while it is up; the check near the end sees the
        // count back at 0.
        EXPECT_EQ(manager.modalCount(), 1);
        tick(q->checkBox(), true);
        press(q->secondButton());
    });
    // Notice 7 is answered "No" with the box ticked. That clears nagShow[7] so it isn't shown
    // again, and stores the answer false in nagAnswer[7].
    EXPECT_FALSE(manager.notice(7));
    EXPECT_EQ(title, "Notice");
    EXPECT_FALSE(env.settings().nagShow[7]);
    EXPECT_FALSE(env.settings().nagAnswer[7]);
    // Depends on the call above having stored its answer. No new callback is set up here, since no
    // dialog is expected to need one.
    EXPECT_FALSE(manager.notice(7));  // answered from memory: no dialog comes up
    EXPECT_EQ(manager.modalCount(), 0);
    setAppEnv(nullptr);
}

}  // namespace
