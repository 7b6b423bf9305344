// The OpenGL export options dialog on both records: rows by kind, storing on Export and Close,
// validation keeping it open, the transparency question and the background field's text forms.
#include "dialogs/export/TOpenGLExportDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

#include "app/TEnvironmentManager.h"
#include "dialogs/common/DialogDisplay.h"
#include "export/TImageExportOptions.h"

namespace {

// Messages and questions answered without a window.
class FakeDialogs : public TStdDialogs {
public:
    // The answer is looked up at each call, so a test can change it while the dialog is open and
    // get a different reply on the next press.
    TQuestionAnswer runQuestionBox(const TString&, const TString& message, int) override {
        questions.push_back(message.toUtf8());
        return answer;
    }
    void runMessageBox(const TString& message, const TString&) override { messages.push_back(message.toUtf8()); }
    bool runOpenFileDlg(const TString&, const TString&, const TString&, TString&) override { return false; }
    bool runSaveFileDlg(const TString&, const TString&, TString&, TFileNameCheck&) override { return false; }
    bool runTextInputDlg(const TString&, const TString&, TString&) override { return false; }
    bool runFolderDlg(const TString&, const TString&, TString&) override { return false; }

    TQuestionAnswer answer = qaYes;
    std::vector<std::string> messages, questions;
};

// The order of the members matters: env is destroyed before the dialogs object its links point to.
// The destructor body runs before either goes, so the global pointer is cleared while env still
// exists.
struct Env {
    Env() {
        TEnvDialogLinks links;
        links.standard = &dialogs;
        env.setDialogLinks(links);
        setEnvironmentManager(&env);
    }
    ~Env() { setEnvironmentManager(nullptr); }
    FakeDialogs dialogs;
    TEnvironmentManager env;
};

template <class T>
T* control(wxDialog* d, const char* name) {
    // A window that is missing and one of another type both end up as null here, and the check
    // then reports the name.
    auto* w = dynamic_cast<T*>(d->FindWindow(wxString::FromUTF8(name)));
    EXPECT_NE(w, nullptr) << name;
    return w;
}
void setText(wxDialog* d, const char* name, const char* text) {
    // ChangeValue sends no text event, unlike SetValue, so the dialog learns of the new text only
    // when it reads the field itself.
    control<wxTextCtrl>(d, name)->ChangeValue(wxString::FromUTF8(text));
}
std::string textOf(wxDialog* d, const char* name) {
    return std::string(control<wxTextCtrl>(d, name)->GetValue().utf8_str());
}
// Asking for plain wxWindow accepts a control of any type, so labels and fields can share this
// helper.
bool shown(wxDialog* d, const char* name) { return control<wxWindow>(d, name)->IsShown(); }
void press(wxDialog* d, const char* name) { dialogtest::press(control<wxButton>(d, name)); }

}  // namespace

TEST(OpenGLExportDlg, SingleImageRecordShowsFilenameAndStoresOnExport) {
    ZARVO_NEED_DISPLAY();
    Env e;
    TImageExportOptions o(true);
    // Set only to be seen cleared: a single image has no frame rate, and Export must store 0.
    o.fps = 12;
    o.dst = TString("\\tmp\\before.png");
    bool stillOpen = false;
    // The steps are handed over before the dialog is run, because runOpenGLExportDlg does not
    // return until the dialog has ended.
    dialogtest::whenModal([&](wxDialog* d) {
        EXPECT_EQ(d->GetTitle(), wxString("OpenGL export options"));
        // The destination is shown and typed with "/" and kept with the program's separator.
        EXPECT_EQ(textOf(d, "ID_TEXTCTRL6"), "/tmp/before.png");
        EXPECT_EQ(control<wxStaticText>(d, "ID_STATICTEXT5")->GetLabel(), wxString("Filename"));
        EXPECT_FALSE(shown(d, "ID_STATICTEXT6"));
        EXPECT_FALSE(shown(d, "ID_TEXTCTRL5"));
        EXPECT_FALSE(shown(d, "ID_STATICTEXT7"));
        EXPECT_FALSE(shown(d, "ID_TEXTCTRL4"));
        EXPECT_EQ(textOf(d, "ID_TEXTCTRL2"), "#000000");
        dialogtest::expectNothingCut(d);
        dialogtest::screenshot(d, "opengl_export_single.png");
        // An empty destination: the message, and the dialog stays.
        setText(d, "ID_TEXTCTRL6", "   ");
        press(d, "ID_BUTTON1");
        // Taken right after the refused press; after the second press the dialog has ended and
        // could no longer tell.
        stillOpen = d->IsModal();
        setText(d, "ID_TEXTCTRL6", "/tmp/out.png");
        setText(d, "ID_TEXTCTRL1", "20");
        setText(d, "ID_TEXTCTRL2", "FF0000");  // decimal text with letters: black
        press(d, "ID_BUTTON1");
    });
    EXPECT_TRUE(runOpenGLExportDlg(nullptr, o));
    EXPECT_TRUE(stillOpen);
    // Exactly one message: the second press, with a destination filled in, passes without one.
    EXPECT_EQ(e.dialogs.messages, (std::vector<std::string>{"A destination file must be given."}));
    EXPECT_EQ(o.dst.toUtf8(), "\\tmp\\out.png");
    // 20 was typed, but Export raises so small a width to 64. Close stores the 20 as it stands, as
    // the last test shows.
    EXPECT_EQ(o.width, 64);
    EXPECT_EQ(o.bgColor, 0);
    EXPECT_EQ(o.fps, 0);
}

TEST(OpenGLExportDlg, AnimationRecordShowsItsRowsAsksAboutTransparencyAndReadsHexColours) {
    ZARVO_NEED_DISPLAY();
    Env e;
    TImageExportOptions o(false);
    // The first press of Export is answered with No, which must leave the dialog open; the answer
    // is then switched to Yes for the second press.
    e.dialogs.answer = qaNo;
    bool openAfterNo = false;
    dialogtest::whenModal([&](wxDialog* d) {
        EXPECT_EQ(control<wxStaticText>(d, "ID_STATICTEXT5")->GetLabel(), wxString("Folder"));
        EXPECT_TRUE(shown(d, "ID_STATICTEXT6"));
        EXPECT_TRUE(shown(d, "ID_TEXTCTRL4"));
        dialogtest::expectNothingCut(d);
        dialogtest::screenshot(d, "opengl_export_animation.png");
        dialogtest::tick(control<wxCheckBox>(d, "ID_CHECKBOX1"), true);
        control<wxChoice>(d, "ID_CHOICE1")->SetSelection(1);
        control<wxChoice>(d, "ID_CHOICE2")->SetSelection(2);
        // The prefix makes this hexadecimal, so the stored colour is 0xFF0000. Without a prefix
        // the letters would make it black, as in the test above.
        setText(d, "ID_TEXTCTRL2", "0xff0000");
        press(d, "ID_BUTTON1");
        openAfterNo = d->IsModal();
        e.dialogs.answer = qaYes;
        press(d, "ID_BUTTON1");
    });
    EXPECT_TRUE(runOpenGLExportDlg(nullptr, o));
    EXPECT_TRUE(openAfterNo);
    // Each press asks again, hence two questions. This one is an ASSERT because the next check
    // reads the first element.
    ASSERT_EQ(e.dialogs.questions.size(), 2u);
    EXPECT_EQ(e.dialogs.questions[0],
              "A transparent background combined with AA on edges might look ugly, use it anyway?");
    EXPECT_TRUE(o.transparent);
    EXPECT_EQ(o.renEdges, 1);
    EXPECT_EQ(o.aaKind, 2);
    EXPECT_EQ(o.bgColor, 0xFF0000);
}

TEST(OpenGLExportDlg, CloseStoresUnvalidatedAndDefaultsResetAtOnce) {
    ZARVO_NEED_DISPLAY();
    Env e;
    TImageExportOptions o(false);
    o.width = 800;
    dialogtest::whenModal([&](wxDialog* d) {
        // Only the destination goes back to its template here, and the field shows it at once,
        // with "/" as separator.
        press(d, "ID_BUTTON4");  // Def
        EXPECT_EQ(textOf(d, "ID_TEXTCTRL6"), "%fileDir%/%fileBaseName%-glExport/");
        setText(d, "ID_TEXTCTRL5", "x");
        press(d, "ID_BUTTON2");  // def
        EXPECT_EQ(textOf(d, "ID_TEXTCTRL5"), "%fileBaseName%");
        setText(d, "ID_TEXTCTRL1", "20");
        setText(d, "ID_TEXTCTRL2", "#00ff00");
        // Close stores the fields but still returns false, so the caller knows not to export. The
        // 20 goes in without being raised to 64.
        press(d, "ID_Close");
    });
    EXPECT_FALSE(runOpenGLExportDlg(nullptr, o));
    EXPECT_EQ(o.width, 20);
    EXPECT_EQ(o.bgColor, 0x00FF00);
    EXPECT_EQ(o.dst.toUtf8(), "%fileDir%\\%fileBaseName%-glExport\\");

    // The same record is used again, so the dialog opens with the width of 20 stored by the first
    // run.
    dialogtest::whenModal([&](wxDialog* d) {
        press(d, "ID_BUTTON5");  // Defaults
        EXPECT_EQ(textOf(d, "ID_TEXTCTRL1"), "1920");
        dialogtest::escape(d);
    });
    // Leaving with Escape does not bring the old values back: the defaults are in the record
    // although the run returns false.
    EXPECT_FALSE(runOpenGLExportDlg(nullptr, o));
    EXPECT_EQ(o.width, 1920);
    EXPECT_EQ(o.bgColor, 0);
    // The defaults must not turn an animation record into a single image one.
    EXPECT_FALSE(o.singleFile);
}
