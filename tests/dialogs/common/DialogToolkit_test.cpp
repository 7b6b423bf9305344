// The toolkit's shared pieces: the control ids of the designed dialogs, the texts dialog modules
// share, and the application icon every dialog puts on itself.
#include "dialogs/common/TDialogIds.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/icon.h>

#include <cstdio>
#include <set>
#include <string>

#include "DialogDisplay.h"
#include "app/TAppEnv.h"
#include "dialogs/common/TChoiceDlg.h"
#include "dialogs/common/TDialogIcon.h"
#include "dialogs/common/TDialogTexts.h"
#include "dialogs/common/TQuestionDlg.h"
#include "foundation/platform/FileSys.h"
#include "support/ShouldNotHappenWatch.h"

namespace {

TEST(DialogIds, DesignedDialogIdsAreDistinctAndApartFromTheReservedOnes) {
    const std::vector<TDialogIdRecord>& ids = dialogIdRecords();
    ASSERT_FALSE(ids.empty());  // taken while the program started
    std::set<wxWindowID> seen;
    bool choiceSelect = false;
    for (const TDialogIdRecord& r : ids) {
        SCOPED_TRACE(std::string(r.module) + " " + r.control);
        EXPECT_TRUE(seen.insert(r.id).second) << "taken twice";
        EXPECT_FALSE(r.id >= wxID_LOWEST && r.id <= wxID_HIGHEST) << "a reserved id";
        EXPECT_NE(r.id, wxID_ANY);
        EXPECT_NE(r.id, wxID_NONE);
        choiceSelect |= r.id == choiceDlgSelectId() && std::string(r.control) == "ID_BUTTON1";
    }
    EXPECT_TRUE(choiceSelect);

    // A dialog built in code takes new ids when constructed; they never meet a module's.
    if (!dialogtest::displayReady())
        return;
    TQuestionDlg q(nullptr, TString("m"), TString(), TString("Notice"), 0);
    EXPECT_EQ(seen.count(q.confirmButton()->GetId()), 0u);
    EXPECT_EQ(q.secondButton()->GetId(), wxID_CANCEL);
}

TEST(DialogTexts, SharedTextsAsTheModulesUseThem) {
    const char* const kinds[] = {"User", "Official", "Unofficial", "Donors"};
    for (int k = 0; k < libraryKindCount; ++k)
        EXPECT_EQ(libraryKindCaption(k).toUtf8(), kinds[k]);
    zarvo_test::ExpectShouldNotHappen outOfTable;
    EXPECT_TRUE(libraryKindCaption(-1).isEmpty());
    EXPECT_TRUE(libraryKindCaption(libraryKindCount).isEmpty());
    EXPECT_STREQ(autoEntryText, "auto->");
    EXPECT_STREQ(menuSeparatorText, "---===SEP===---");
}

TString internalPath(const std::string& native) { return TString(zplat::fromNativePath(native), true); }

TEST(DialogIcon, TheProgramsPngIconReachesEveryDialog) {
    ZARVO_NEED_DISPLAY();
    const std::string resources = ZARVO_SOURCE_RESOURCES;
    wxIcon icon;
    ASSERT_TRUE(loadAppIcon(icon, internalPath(resources + "/Zarvo.png")));
    EXPECT_EQ(icon.GetWidth(), 64);
    EXPECT_EQ(icon.GetHeight(), 64);

    // No file, or a file that is no picture: false, the icon untouched, no message box.
    wxIcon none;
    EXPECT_FALSE(loadAppIcon(none, internalPath(resources + "/missing.png")));
    const std::string broken = std::string(ZARVO_TEST_OUTPUT_DIR) + "/broken_icon.png";
    std::FILE* f = std::fopen(broken.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("not a picture", f);
    std::fclose(f);
    EXPECT_FALSE(loadAppIcon(none, internalPath(broken)));
    EXPECT_FALSE(none.IsOk());

    // Without a name the environment's icon is used; without an environment none is set.
    wxDialog bare(nullptr, wxID_ANY, wxS("bare"));
    setDialogIcon(&bare, TString());
    EXPECT_FALSE(bare.GetIcon().IsOk());
    TAppEnv env(TString("\\nowhere\\bin\\"));
    env.folders().resourcesDir = internalPath(resources + "/");
    setAppEnv(&env);
    TChoiceDlg choice(nullptr, wxID_ANY);
    const wxIconBundle& icons = choice.GetIcons();
    ASSERT_EQ(icons.GetIconCount(), 4u);  // the picture and its three smaller sizes
    for (int size : {16, 32, 48, 64})
        EXPECT_TRUE(icons.GetIcon(wxSize(size, size), wxIconBundle::FALLBACK_NONE).IsOk()) << size;
    EXPECT_TRUE(choice.GetIcon().IsOk());
    setAppEnv(nullptr);
}

}  // namespace
