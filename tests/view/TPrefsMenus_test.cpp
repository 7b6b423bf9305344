// The preferences menus: their rows, and the GUI Template menu over a real templates folder.
#include "view/TPrefsMenus.h"

#include <filesystem>
#include <memory>

#include "app/TAppEnv.h"
#include "app/TEnvDialogLinks.h"
#include "foundation/platform/FileSys.h"
#include "gui/TGuiDrawHelpers.h"
#include "render/TRenderColors.h"
#include "support/TestSupport.h"
#include "view/MenuFixture.h"

using namespace menutest;

namespace {

// Stands in for the user: each prompt is answered with cancel or false, so no test waits for
// input, and message box texts are kept as UTF-8 in the order they came.
struct Messages : TStdDialogs {
    TQuestionAnswer runQuestionBox(const TString&, const TString&, int) override { return qaCancel; }
    void runMessageBox(const TString& message, const TString&) override { shown.push_back(message.toUtf8()); }
    bool runOpenFileDlg(const TString&, const TString&, const TString&, TString&) override { return false; }
    bool runSaveFileDlg(const TString&, const TString&, TString&, TFileNameCheck&) override { return false; }
    bool runTextInputDlg(const TString&, const TString&, TString&) override { return false; }
    bool runFolderDlg(const TString&, const TString&, TString&) override { return false; }
    std::vector<std::string> shown;
};

// Each test runs against its own application environment, installed as the global one, with an
// empty temporary folder as the GUI templates folder and the recording dialogs behind the
// environment's standard ones.
class PrefsMenus : public MenuTest {
protected:
    PrefsMenus() : appEnvironment(TString("\\opt\\zarvo\\bin\\")) {
        // The global must be read before it is replaced, or the destructor would have nothing to
        // put back.
        previous = appEnv();
        setAppEnv(&appEnvironment);
        TEnvDialogLinks links;
        // Only the address is handed over, so the recorder is a member that lives through the
        // whole test body.
        links.standard = &messages;
        env.setDialogLinks(links);
        appEnvironment.folders().guiDir = TString(zplat::fromNativePath(gui.path()), true);
    }
    // The destructor body runs before the members are destroyed, so the global stops pointing at
    // appEnvironment while that object still exists.
    ~PrefsMenus() override { setAppEnv(previous); }
    void addTemplate(const char* name) { std::filesystem::create_directory(gui.file(name)); }

    TAppEnv appEnvironment;
    TAppEnv* previous = nullptr;
    zarvo_test::TempDir gui;
    Messages messages;
};

}  // namespace

TEST_F(PrefsMenus, OptionMenusHoldTheirRowsAndTheLDrawMenuNeverScrolls) {
    TPrefsMenu ldraw(nullptr);
    const std::vector<std::string> rows = captions(&ldraw);
    // Fatal on a mismatch, because the checks below index up to rows[23].
    ASSERT_EQ(rows.size(), 24u);
    EXPECT_EQ(rows[0], "--Files");
    EXPECT_EQ(rows[5], "--Colors");
    EXPECT_EQ(rows[8], "--Part prepping");
    EXPECT_EQ(rows[13], "--Edges");
    EXPECT_EQ(rows[18], "--Rendering");
    EXPECT_EQ(rows[12], "ldraw_flipIseShadowFiles");
    EXPECT_EQ(rows[23], "ldraw_toggleAAKind");
    // A registered action shows its own caption; the others their id text, disabled.
    EXPECT_EQ(rows[19], "Lighting");
    EXPECT_TRUE(ldraw.child(19)->isEnabled());
    EXPECT_FALSE(ldraw.child(20)->isEnabled());
    // The visible limit equals the row count, 24 of 24, so there is nothing left to scroll to.
    EXPECT_EQ(ldraw.maxVisibleRows(), 24);

    // These three menus show bare action ids because none of their actions is registered in this
    // test.
    TOpenGLPrefsMenu gl(nullptr);
    EXPECT_EQ(captions(&gl), (std::vector<std::string>{"renMan_flipUseVBO", "renMan_toggleFrameRenderMethod",
                                                        "renMan_toggleMSAASampleCnt", "renMan_flipGlobalHotTracking"}));
    TAnimationPrefsMenu anim(nullptr);
    EXPECT_EQ(captions(&anim), (std::vector<std::string>{"edit_animationDefFPS"}));
    TSystemPrefsMenu sys(nullptr);
    EXPECT_EQ(captions(&sys), (std::vector<std::string>{"scriptMan_showConsole", "cfg_toggleLogLevel"}));

    TPrefsRootMenu root(nullptr);
    EXPECT_EQ(captions(&root),
              (std::vector<std::string>{"LDraw", "OpenGL", "Editing", "Animation", "System", "GUI"}));
    // The named pointers must be the very child objects in the menu, not separate instances.
    EXPECT_EQ(root.ldrawMenu, root.child(0));
    EXPECT_EQ(root.guiMenu, root.child(5));
    auto* guiPrefs = static_cast<TGuiPrefsMenu*>(root.guiMenu);
    EXPECT_EQ(caption(guiPrefs->child(0)), "GUI Template");
    EXPECT_EQ(guiPrefs->templateMenu, guiPrefs->child(0));
    EXPECT_EQ(guiPrefs->childCount(), 15);
    EXPECT_EQ(guiPrefs->maxVisibleRows(), 15);
}

TEST_F(PrefsMenus, GuiTemplateMenuListsTheTemplateFoldersInNaturalOrder) {
    {
        // With no folders present, only the two fixed rows remain; template rows therefore start
        // at index 2.
        TGuiTemplateMenu empty(nullptr);
        EXPECT_EQ(captions(&empty), (std::vector<std::string>{"envMan_reloadColors", "--"}));
    }
    // Created out of order on purpose. Digits compare as numbers, so t2 comes before t10, where a
    // character comparison would put t10 first.
    for (const char* name : {"t10", "default", "t2", "Dark"})
        addTemplate(name);
    ASSERT_TRUE(zarvo_test::writeBytes(gui.file("main.gui"), "x"));  // a file, not a template
    TGuiTemplateMenu menu(nullptr);
    EXPECT_EQ(captions(&menu),
              (std::vector<std::string>{"envMan_reloadColors", "--", "Dark", "default", "t2", "t10"}));
    EXPECT_EQ(menu.child(2)->kind(), mkChoice);
    // Two fixed rows plus four folders give 6; the file main.gui adds none.
    EXPECT_EQ(menu.maxVisibleRows(), 6);
    EXPECT_EQ(menu.child(4)->getHint().toUtf8(), "Use the \"t2\" template the next time Zarvo starts.");
}

TEST_F(PrefsMenus, PickingATemplateSetsTheNextStartOneAndTellsOnlyWhenItDiffersFromTheOneInUse) {
    addTemplate("default");
    addTemplate("dark");
    TGuiTemplateMenu menu(nullptr);
    // Rows follow the sorted names, not the creation order: dark is row 2 and default row 3.
    auto* dark = static_cast<TGuiTemplateMenuItem*>(menu.child(2));
    auto* def = static_cast<TGuiTemplateMenuItem*>(menu.child(3));
    ASSERT_EQ(def->templateName().toUtf8(), "default");
    const TDrawColor cur = guiDrawColor("menu_itemTextCur");
    // The current-item colour marks the template chosen for the next start, which is default
    // before anything is picked.
    EXPECT_EQ(def->textColor(), cur);
    EXPECT_FALSE(def->activate(nullptr));  // already the next-start one
    EXPECT_TRUE(messages.shown.empty());

    EXPECT_TRUE(dark->activate(nullptr));
    EXPECT_FALSE(dark->closesMenu());
    EXPECT_EQ(appEnvironment.settings().nextGuiTemplateName.toUtf8(), "dark");
    // The same item changes colour without the menu being rebuilt, so the colour follows the
    // setting.
    EXPECT_EQ(dark->textColor(), cur);
    EXPECT_EQ(messages.shown, (std::vector<std::string>{"The \"dark\" template will be used the next time you start Zarvo."}));
    // Back to the template in use: set silently.
    EXPECT_TRUE(def->activate(nullptr));
    EXPECT_EQ(appEnvironment.settings().nextGuiTemplateName.toUtf8(), "default");
    // Still the one message from picking dark.
    EXPECT_EQ(messages.shown.size(), 1u);
}
