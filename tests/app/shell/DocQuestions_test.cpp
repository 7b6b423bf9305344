// The document's questions reach the shell's real message box through the environment manager
// and the document acts on the answer given there.
#include <gtest/gtest.h>

#include <wx/msgdlg.h>
#include <wx/testing.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/TEnvQuestionAdapters.h"
#include "app/TEnvironmentManager.h"
#include "app/shell/TStdDialogRunner.h"
#include "dialogs/common/DialogDisplay.h"
#include "foundation/platform/FileSys.h"
#include "ldraw/model/DocFixture.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDSubFile.h"
#include "support/TestSupport.h"

namespace {

// Answers the message box with the button and keeps its caption and text.
class AnswerBox : public wxExpectModalBase<wxMessageDialog, AnswerBox> {
public:
    AnswerBox(int button, std::string* seen) : button_(button), seen_(seen) {}

protected:
    // The modal hook calls this in place of showing the box, and the returned button id is what
    // the caller's ShowModal gets. The method is const, so the text goes out through the pointer.
    int OnInvoked(wxMessageDialog* box) const override {
        *seen_ = box->GetCaption().utf8_string() + ": " + box->GetMessage().utf8_string();
        return button_;
    }

private:
    int button_;
    std::string* seen_;
};

TString internal(const std::string& native) { return TString(zplat::fromNativePath(native), true); }

TEST(DocQuestions, OverwriteOnDetachIsAskedInTheMessageBoxAndTheAnswerIsUsed) {
    ZARVO_NEED_DISPLAY();
    TEnvironmentManager env;
    TStdDialogRunner boxes([] { return static_cast<wxWindow*>(nullptr); });
    TEnvDialogLinks links;
    links.standard = &boxes;
    env.setDialogLinks(links);
    TEnvDocUi ui(env);
    // The document asks through this global pointer. It points at a local adapter, so the last
    // line of the test sets it back to null.
    ldservices::setUi(&ui);

    zarvo_test::TempDir dir;
    const std::string target = dir.file("wheel.ldr");
    // The file already on disk is what provokes the question, and its content shows later whether
    // it was overwritten.
    ASSERT_TRUE(zarvo_test::writeBytes(target, "keep\r\n"));
    zarvo_test::DocFixture docs;
    TLDFile* file = docs.load("\\m\\car.mpd", "0 FILE main.ldr\n0 Car\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 wheel.ldr\n"
                                             "0 FILE wheel.ldr\n0 Wheel\n");
    ASSERT_EQ(int(file->subFiles().count()), 2);
    TLDSubFile* wheel = file->subFiles()[1];
    const TString folder = internal(dir.path());
    const std::string question = "Detach subfile: The file \"" + target +
                                 "\" already exists, overwrite it?";

    std::string seen;
    std::vector<TLDSubFile*> detached;
    // The macro fails the test if no message box comes up. Answering No is not an error: the call
    // still returns true, but the list stays empty and the file keeps its bytes.
    wxTEST_DIALOG(ASSERT_TRUE(file->detachSubFiles({wheel}, folder, detached)), AnswerBox(wxID_NO, &seen));
    EXPECT_EQ(seen, question);
    EXPECT_TRUE(detached.empty());
    EXPECT_EQ(zarvo_test::readBytes(target), "keep\r\n");
    EXPECT_EQ(env.modalCount(), 0);

    // Without clearing, the caption and text of the first box could satisfy the second comparison.
    seen.clear();
    wxTEST_DIALOG(ASSERT_TRUE(file->detachSubFiles({wheel}, folder, detached)), AnswerBox(wxID_YES, &seen));
    EXPECT_EQ(seen, question);
    EXPECT_EQ(detached, std::vector<TLDSubFile*>{wheel});
    // Only the subfile's own line is written, without its "0 FILE" header, and the line end "\n"
    // of the loaded text becomes "\r\n".
    EXPECT_EQ(zarvo_test::readBytes(target), "0 Wheel\r\n");
    ldservices::setUi(nullptr);
}

}  // namespace
