// The standard dialog wrappers: the save dialog's default extension, the question box's answer
// codes and, on a display, the boxes driven through the toolkit's dialog test hook.
#include "app/shell/TStdDialogRunner.h"

#include <gtest/gtest.h>

#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/textdlg.h>

#include "dialogs/common/DialogDisplay.h"

namespace {

TEST(StdDialogRunner, DefaultExtensionOnlyWhenTheNameHasNone) {
    struct Case {
        const char* path;
        const char* ext;
        const char* result;
    } cases[] = {
        {"\\home\\u\\shot", "png", "\\home\\u\\shot.png"},   {"\\home\\u\\shot", ".png", "\\home\\u\\shot.png"},
        {"\\home\\u\\shot.jpg", "png", "\\home\\u\\shot.jpg"}, {"\\home\\u\\shot", "", "\\home\\u\\shot"},
        {"\\home\\u.d\\shot", "ldr", "\\home\\u.d\\shot.ldr"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(withDefaultExtension(TString(c.path), TString(c.ext)).toUtf8(), c.result) << c.path;
}

// Filters alternate label and patterns, and only the patterns change. The upper-case forms follow
// the whole group, as in *.ldr;*.mpd;*.dat;*.LDR and so on; *.* has no letters and stays single.
TEST(StdDialogRunner, FiltersGetTheirUpperCasePatterns) {
    struct Case {
        const char* filter;
        const char* result;
    } cases[] = {
        {"LDraw files|*.ldr;*.mpd;*.dat|All files|*.*",
         "LDraw files|*.ldr;*.mpd;*.dat;*.LDR;*.MPD;*.DAT|All files|*.*"},
        {"Pictures (*.png)|*.png", "Pictures (*.png)|*.png;*.PNG"},  // the label stays as written
        {"Mixed|*.Lua;*.LUA", "Mixed|*.Lua;*.LUA"},                  // present already: not twice
        {"", ""},
        {"No patterns|", "No patterns|"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(withUpperCasePatterns(TString(c.filter)).toUtf8(), c.result) << c.filter;
}

TEST(StdDialogRunner, BoxResultsMapToAnswers) {
    EXPECT_EQ(questionAnswerOf(wxYES), qaYes);
    EXPECT_EQ(questionAnswerOf(wxNO), qaNo);
    EXPECT_EQ(questionAnswerOf(wxCANCEL), qaCancel);
    EXPECT_EQ(questionAnswerOf(wxOK), qaOk);
    // A result that is none of the four known ones gives qaNone.
    EXPECT_EQ(questionAnswerOf(wxHELP), qaNone);
}

// The default button follows from the question's text; the second argument, 0 or 1, decides
// whether Cancel is offered.
TEST(StdDialogRunner, OnlyTheNotALibraryQuestionDefaultsToNo) {
    const long notALibrary = questionBoxStyle(TString("This is not a valid LDraw library, use it anyway?"), 0);
    EXPECT_TRUE(notALibrary & wxNO_DEFAULT);
    EXPECT_TRUE(notALibrary & wxYES_NO);
    EXPECT_FALSE(notALibrary & wxCANCEL);
    const long other = questionBoxStyle(TString("File exists, overwrite?"), 1);
    EXPECT_FALSE(other & wxNO_DEFAULT);
    EXPECT_TRUE(other & wxCANCEL);
}

TEST(StdDialogRunner, BoxesAndTextEntryOnADisplay) {
    ZARVO_NEED_DISPLAY();
    // The runner asks this function for the parent window; null makes the boxes parentless.
    TStdDialogRunner runner([] { return static_cast<wxWindow*>(nullptr); });
    // wxTEST_DIALOG answers the modal box with the expected button, so the call returns without a
    // user.
    wxTEST_DIALOG(EXPECT_EQ(runner.runQuestionBox(TString("Confirm"), TString("Sure?"), 1), qaCancel),
                  wxExpectModal<wxMessageDialog>(wxCANCEL));
    wxTEST_DIALOG(EXPECT_EQ(runner.runQuestionBox(TString("Confirm"), TString("Sure?"), 0), qaYes),
                  wxExpectModal<wxMessageDialog>(wxYES));
    wxTEST_DIALOG(runner.runMessageBox(TString("Done."), TString("Message")), wxExpectModal<wxMessageDialog>(wxOK));

    TString value("old");
    wxTEST_DIALOG(EXPECT_FALSE(runner.runTextInputDlg(TString("Input"), TString("Name"), value)),
                  wxExpectDismissableModal<wxTextEntryDialog>(wxID_CANCEL));
    // A cancelled input must leave the caller's value as it was.
    EXPECT_EQ(value, TString("old"));
}

}  // namespace
