// The choice entries of the session menus follow the current session and view and run their
// actions.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "app/TEnvironmentManager.h"
#include "app/TNotifyHub.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/TSteppingPresets.h"
#include "gui/PanelFakes.h"
#include "gui/TGuiMenuWindow.h"
#include "gui/TMenuBarManager.h"
#include "ldraw/model/DocFixture.h"
#include "ldraw/model/TLDFile.h"
#include "render/TGuiMouseEvent.h"
#include "view/TEditWindow.h"
#include "view/TEditWindowActions.h"
#include "view/TEditorView.h"
#include "view/TMenuChoiceEntries.h"

namespace {

using zarvo_test::DocFixture;

// Gives every requested path the same model with a single part. No file is ever reported as
// loaded, so an open always has to go through openDocument(). The documents belong to the
// DocFixture, which is held by reference and must outlive this source.
class TextSource : public TEditDocSource {
public:
    explicit TextSource(DocFixture& docs) : docs_(docs) {}
    TLDSubFile* findLoadedSubFile(const TString&) override { return nullptr; }
    TLDSubFile* openDocument(const TString&) override {
        return docs_.load("one.ldr", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n")->mainSubFile();
    }
    void waitPrepIdle() override {}

private:
    DocFixture& docs_;
};

// Builds the global environment that the menu entries read: notify hub, window environment, edit
// manager with its registered actions, and menu manager. The members are declared so that the
// documents outlive the source, and the source outlives the manager that holds a pointer to it.
class Menus : public ::testing::Test {
protected:
    void SetUp() override {
        setNotifyHub(&hub);
        setEnvironmentManager(&env);
        env.resize(1280, 1024, false);
        source = std::make_unique<TextSource>(docs);
        manager = std::make_unique<TEditManager>(source.get());
        setEditManager(manager.get());
        setOpenSessions(manager.get());
        registerEditViewActions(*manager);
        menus = std::make_unique<TMenuBarManager>(&env);
        setMenuBarManager(menus.get());
        menuText::setMetrics(&metrics);
    }
    // The menu manager and the closed windows go while the environment is still installed, and the
    // environment and hub pointers are cleared only after the edit manager is gone. Clearing them
    // earlier would let destructors run without the globals they were set up with.
    void TearDown() override {
        menuText::setMetrics(nullptr);
        menus.reset();
        env.deleteClosedWindows();
        setActionViewSource(nullptr);
        manager.reset();
        setEnvironmentManager(nullptr);
        setNotifyHub(nullptr);
    }
    // A left press in the middle of row i of the window.
    static void click(TGuiMenuWindow& w, int row) {
        // Item rows start at firstItemZone(), because the window may have other zones before them.
        // The centre of the zone is used to keep clear of its borders.
        const TRect& z = *w.zones()[w.firstItemZone() + row];
        TGuiMouseEvent e;
        e.kind = mouseLeftDown;
        e.leftHeld = true;
        e.topX = z.x + z.w / 2;
        e.topY = z.y + z.h / 2;
        w.mouseEvent(e);
    }

    TNotifyHub hub;
    TEnvironmentManager env;
    DocFixture docs;
    std::unique_ptr<TextSource> source;
    std::unique_ptr<TEditManager> manager;
    std::unique_ptr<TMenuBarManager> menus;
    paneltest::FixedMetrics metrics;
};

// The view source is a lambda without captures, so it has to find its view in a variable at file
// level.
TEditorView* gView = nullptr;

}  // namespace

// Without a session the entries still find their registered actions, with their ids, captions and
// hints, but they are neither current nor enabled.
TEST_F(Menus, ChoicesWithoutSessionAreNotCurrentAndDoNothing) {
    TGuiSubMenu menu(nullptr, 0);
    auto* mode = new TModeChoiceEntry(&menu, imView);
    auto* step = new TSteppingChoiceEntry(&menu, 0, true);
    auto* pin = new TPinModeChoiceEntry(&menu, 0);
    menu.addChild(mode);
    menu.addChild(step);
    menu.addChild(pin);
    for (TGuiMenuBase* entry : {static_cast<TGuiMenuBase*>(mode), static_cast<TGuiMenuBase*>(step),
                                static_cast<TGuiMenuBase*>(pin)}) {
        auto* choice = static_cast<TGuiActionChoice*>(entry);
        ASSERT_NE(choice->action(), nullptr);
        EXPECT_FALSE(choice->isCurrent());
        EXPECT_FALSE(choice->isEnabled());
        EXPECT_FALSE(choice->closesMenu());
    }
    EXPECT_EQ(mode->action()->getId(), 62500);
    EXPECT_EQ(step->action()->getId(), 62010);
    EXPECT_EQ(pin->action()->getId(), 66000);
    TString caption = pin->getCaption();
    EXPECT_EQ(caption, TString("Rotate"));
    EXPECT_EQ(pin->getHint(), TString("Set editing pin in rotate mode [r]"));
}

TEST_F(Menus, ModeAndSteppingChoicesFollowTheSession) {
    // Three rotation presets have to exist for the entries 0 to 2 below. They are set before the
    // file is opened, so the session starts with them.
    manager->settings().rotatePresets.resize(3);
    TEditManagerSession* session = manager->openFile(TString("\\m\\one.ldr"));
    ASSERT_NE(session, nullptr);
    TGuiSubMenu menu(nullptr, 0);
    // The modes take the child positions 0 to 3, so a mode value is also its row. The rotation
    // presets follow from position 4, which makes 4 + 2 the row of preset 2 and gives seven rows
    // in all.
    for (int mode = 0; mode < 4; ++mode)
        menu.addChild(new TModeChoiceEntry(&menu, mode));
    for (int preset = 0; preset < 3; ++preset)
        menu.addChild(new TSteppingChoiceEntry(&menu, preset, false));
    auto current = [&](int i) { return static_cast<TGuiMenuChoice*>(menu.child(i))->isCurrent(); };
    EXPECT_TRUE(current(imNormal));
    EXPECT_FALSE(current(imView));
    EXPECT_TRUE(current(4 + 0));  // rotation preset 0
    TGuiMenuWindow* w = menus->openMenuAt(&menu, 100, 900, true);
    ASSERT_EQ(w->visibleRows(), 7);
    // The current mode ignores the click; another one is entered and the window stays.
    click(*w, imNormal);
    EXPECT_EQ(session->intMode(), imNormal);
    click(*w, imView);
    EXPECT_EQ(session->intMode(), imView);
    EXPECT_TRUE(current(imView));
    EXPECT_FALSE(current(imNormal));
    EXPECT_FALSE(w->closing());
    // Choosing a rotation preset leaves the mode choice alone, since the two groups follow
    // different session values.
    click(*w, 4 + 2);
    EXPECT_EQ(session->stepRotateIndex(), 2);
    EXPECT_TRUE(current(4 + 2));
    EXPECT_FALSE(current(4 + 0));
}

TEST_F(Menus, PinModeChoicesFollowTheActionView) {
    TEditManagerSession* session = manager->openFile(TString("\\m\\one.ldr"));
    ASSERT_NE(session, nullptr);
    TEditWindow window(manager.get());
    gView = window.currentView();
    ASSERT_NE(gView, nullptr);
    setActionViewSource([] { return gView; });
    TGuiSubMenu menu(nullptr, 0);
    for (int i = 0; i < 3; ++i)
        menu.addChild(new TPinModeChoiceEntry(&menu, i));
    auto current = [&](int i) { return static_cast<TGuiMenuChoice*>(menu.child(i))->isCurrent(); };
    EXPECT_TRUE(current(0));
    // activate() returns true when it changes the pin mode. The second call below returns false,
    // because that mode is current by then.
    EXPECT_TRUE(menu.child(1)->activate(nullptr));
    EXPECT_EQ(int(gView->state().kbEditMode()), 1);
    EXPECT_TRUE(current(1));
    EXPECT_FALSE(menu.child(1)->activate(nullptr));
    // The window and its view end with this scope, while the view source stays registered until
    // TearDown(). Clearing the pointer keeps the source from handing out a destroyed view in
    // between.
    gView = nullptr;
}
