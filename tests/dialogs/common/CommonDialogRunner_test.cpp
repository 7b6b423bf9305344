// The document's choice question reaches the choice dialog through the environment manager and
// answers what the user picked there.
#include "dialogs/common/TCommonDialogRunner.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/radiobut.h>

#include <vector>

#include "DialogDisplay.h"
#include "app/TEnvQuestionAdapters.h"
#include "app/TEnvironmentManager.h"
#include "dialogs/common/TChoiceDlg.h"

namespace {

using dialogtest::press;
using dialogtest::whenModal;

// Sends one question down the whole chain: ldservices::choose asks the installed TEnvDocUi, which
// goes through the environment manager and its linked TCommonDialogRunner to the choice dialog,
// and the picked index travels back. The links and the ui must be in place before the first
// choose.
TEST(CommonDialogRunner, DocumentChoiceIsAnsweredInTheChoiceDialog) {
    ZARVO_NEED_DISPLAY();
    TEnvironmentManager env;
    TCommonDialogRunner common([] { return static_cast<wxWindow*>(nullptr); });
    TEnvDialogLinks links;
    links.common = &common;
    env.setDialogLinks(links);
    TEnvDocUi ui(env);
    ldservices::setUi(&ui);
    const std::vector<TString> uses{TString("Inline template into current session."),
                                    TString("create a new MPD subfile with this template."),
                                    TString("create a new loose file with this template.")};

    whenModal([&](wxDialog* shown) {
        auto* d = dynamic_cast<TChoiceDlg*>(shown);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->GetTitle().utf8_string(), "Choice");
        ASSERT_EQ(d->optionButtons().size(), 3u);
        EXPECT_TRUE(d->optionButtons()[0]->GetValue());  // the first use is offered
        // The manager counts the dialog as modal while it is open; the count must be back at 0
        // after both runs.
        EXPECT_EQ(env.modalCount(), 1);
        d->optionButtons()[2]->SetValue(true);
        press(d->selectButton());
    });
    EXPECT_EQ(ldservices::choose(TString("How do you want to use this template"), uses), 2);

    whenModal([&](wxDialog* shown) { press(static_cast<TChoiceDlg*>(shown)->discardButton()); });
    // Discard answers -1, which can be no index into uses.
    EXPECT_EQ(ldservices::choose(TString("How do you want to use this template"), uses), -1);
    EXPECT_EQ(env.modalCount(), 0);
    // ui is a local object, so the global pointer to it is removed before it goes out of scope.
    ldservices::setUi(nullptr);
}

}  // namespace
