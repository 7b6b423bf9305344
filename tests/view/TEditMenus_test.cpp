// The edit and editing-view menus: their rows and scroll limits, and the grouping layer menu
// over a real session.
#include "view/TEditMenus.h"

#include <functional>
#include <memory>

#include "edit/TEditManagerSession.h"
#include "gui/PanelFakes.h"
#include "gui/TGuiDrawHelpers.h"
#include "gui/TGuiMenuWindow.h"
#include "render/TRenderColors.h"
#include "view/MenuFixture.h"

using namespace menutest;

namespace {

struct MenuRows {
    const char* name;
    // A factory, so that a menu is created only when its row is reached and is freed again before
    // the next one.
    std::function<TGuiMenuBase*()> make;
    int count;
    int maxRows;
    // Row index and its caption ("--" and the caption for separators).
    std::vector<std::pair<int, std::string>> rows;
};

class EditMenus : public MenuTest {};

}  // namespace

// The table names sample rows, and the count pins down the total. Select has 26 rows but shows 16,
// so it scrolls, while Selection shows all of its 19. The layer menu has 33 rows: 0 for no
// grouping, then layers 1 to 32.
TEST_F(EditMenus, EachMenuHoldsItsRowsInOrderAndScrollsAfterItsLimit) {
    const MenuRows table[] = {
        {"Select", [] { return new TEditSelectMenu(nullptr); }, 26, 16,
         {{0, "editSes_selAll"}, {3, "--"}, {17, "editSes_selAlias"}, {21, "editSes_selMissing"}, {22, "--"},
          {23, "editSes_selOffLib"}, {24, "editSes_selUnoffLib"}, {25, "editSes_selUnoff"}}},
        {"Selection", [] { return new TEditSelectionMenu(nullptr); }, 19, 19,
         {{0, "editSes_selPartProps"}, {3, "editSes_SelMirror"}, {4, "--"}, {9, "editSes_editPaste"},
          {11, "Placement"}, {12, "Selection center"}, {13, "Move to step"}, {14, "Reorganize"},
          {15, "Grouping"}, {16, "Ghosting"}, {17, "Nesting exclusions"}, {18, "Selection info"}}},
        {"Grouping", [] { return new TEditGroupingMenu(nullptr); }, 16, 20,
         {{0, "Grouping layer"}, {1, "--"}, {2, "editSes_grpNewFromSel"}, {3, "editSes_grpAddSel2Grp"},
          {6, "--"}, {12, "--"}, {15, "editSes_grpUpdGIDsRec"}}},
        {"Ghosting", [] { return new TEditGhostingMenu(nullptr); }, 4, 20,
         {{0, "editSes_hideSel"}, {3, "editSes_hideShowSel"}}},
        {"Nesting", [] { return new TEditNestExclMenu(nullptr); }, 4, 20,
         {{0, "editSes_nestExclSel"}, {3, "editSes_nestExclClr"}}},
        {"SelInfo", [] { return new TEditSelInfoMenu(nullptr); }, 8, 20,
         {{0, "editWin_flipSelInfoEnabled"}, {2, "editWin_flipSelInfoAngle"}, {6, "--"},
          {7, "editWin_selInfoSetOri"}}},
        {"ViewAngle", [] { return new TViewAngleMenu(nullptr); }, 10, 20,
         {{0, "--2D"}, {6, "editWin_viewAngleBottom"}, {7, "--3D"}, {9, "editWin_viewAngleRight3D"}}},
        {"ViewSplit", [] { return new TViewSplitMenu(nullptr); }, 6, 20,
         {{0, "editWin_viewSplitHor"}, {5, "editWin_viewSplitSwapFull"}}},
        {"EditViews", [] { return new TEditViewsMenu(nullptr); }, 14, 20,
         {{0, "editWin_flipPerspective"}, {4, "editWin_flipStepRot"}, {5, "--Base edit mode"}, {9, "--"},
          {10, "Editing plane"}, {11, "View angle"}, {12, "Split"}, {13, "Export"}}},
        {"GroupingLayer", [] { return new TGroupingLayerMenu(nullptr); }, 33, 8, {}},
    };
    for (const MenuRows& row : table) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<TGuiMenuBase> menu(row.make());
        const std::vector<std::string> shown = captions(menu.get());
        // A wrong count has to end the test here, because the loop below uses the expected row
        // numbers as indexes into this list.
        ASSERT_EQ(int(shown.size()), row.count);
        EXPECT_EQ(menu->maxVisibleRows(), row.maxRows);
        for (const auto& expected : row.rows)
            EXPECT_EQ(shown[expected.first], expected.second) << "row " << expected.first;
    }
}

TEST_F(EditMenus, EditingViewsSubmenusAreItsOwnChildrenAndKeptAcrossBuilds) {
    TEditViewsMenu views(nullptr);
    views.buildChildren();
    // The four pointers must be the very objects in rows 10 to 13, so that opening a row and using
    // its pointer reach the same submenu.
    EXPECT_EQ(views.editPlaneMenu, views.child(10));
    EXPECT_EQ(views.viewAngleMenu, views.child(11));
    EXPECT_EQ(views.viewSplitMenu, views.child(12));
    EXPECT_EQ(views.exportMenu, views.child(13));
    TGuiMenuBase* angle = views.viewAngleMenu;
    TGuiMenuBase* first = angle->child(1);
    // A refresh must keep the submenu's existing rows: the address taken before it is compared
    // with the row found after it.
    views.refreshWindows(true);
    EXPECT_EQ(views.viewAngleMenu->child(1), first);
    EXPECT_EQ(views.child(6)->kind(), mkChoice);  // the pin-mode choices
}

TEST_F(EditMenus, GroupingLayerEntriesFollowTheCurrentSessionAndSwitchItsLayer) {
    TGroupingLayerMenu menu(nullptr);
    // The row number is the layer number, so row 0 switches grouping off and row 3 stands for
    // layer 3.
    auto* off = static_cast<TGroupLayerItem*>(menu.child(0));
    auto* layer3 = static_cast<TGroupLayerItem*>(menu.child(3));
    // Without a session: empty captions, nothing happens.
    EXPECT_EQ(caption(layer3), "");
    EXPECT_FALSE(layer3->isEnabled());
    EXPECT_FALSE(layer3->activate(nullptr));
    // Unlike the captions, the hints do not depend on a session and are complete already.
    EXPECT_EQ(off->getHint().toUtf8(), "(temporary) disable all grouping.");
    EXPECT_EQ(layer3->getHint().toUtf8(), "Make layer 3 the active grouping layer");

    TEditManagerSession* s = openSession();
    EXPECT_EQ(caption(off), "0: none/disabled");
    EXPECT_EQ(caption(menu.child(32)), "32: Layer 32");
    const TDrawColor cur = guiDrawColor("menu_itemTextCur"), nor = guiDrawColor("menu_itemTextNor");
    // The new session is asked for its active layer instead of assuming a number. Layer 3 must not
    // be that layer, or the activation below would change nothing and post no notice.
    EXPECT_EQ(menu.child(s->activeGroupLayer())->textColor(), cur);
    EXPECT_EQ(layer3->textColor(), nor);

    int notices = 0;
    struct Counter : TNotifyClient {
        int* n;
        void onNotify(TAppNotification*) override { ++*n; }
    } counter;
    counter.n = &notices;
    counter.subscribe(nkGroupLayer);
    // The result tells whether the layer changed, and a notice goes out only then: the count
    // becomes 1 here and stays 1 when the same layer is activated again.
    EXPECT_TRUE(layer3->activate(nullptr));
    EXPECT_FALSE(layer3->closesMenu());
    EXPECT_EQ(s->activeGroupLayer(), 3);
    EXPECT_EQ(layer3->textColor(), cur);
    EXPECT_EQ(notices, 1);
    // The current layer again changes nothing; layer 0 switches grouping off.
    EXPECT_FALSE(layer3->activate(nullptr));
    EXPECT_EQ(notices, 1);
    EXPECT_TRUE(off->activate(nullptr));
    EXPECT_EQ(s->activeGroupLayer(), 0);
    EXPECT_EQ(off->textColor(), cur);
}

TEST_F(EditMenus, OpenGroupingLayerWindowShowsTheLayersOnceASessionBecomesCurrent) {
    struct NullCanvas : TModalCanvas {
        void dropInput() override {}
        void takeFocus() override {}
        void requestRedraw(int) override {}
    } canvas;
    TEnvDialogLinks dialogs;
    dialogs.canvas = &canvas;
    env.setDialogLinks(dialogs);
    env.resize(1280, 1024, false);
    // Fixed text widths let the menu window be laid out without a real font.
    paneltest::FixedMetrics metrics;
    menuText::setMetrics(&metrics);
    {
        TGroupingLayerMenu menu(nullptr);
        TGuiMenuWindow* w = menuBar.openMenuAt(&menu, 100, 1000, true);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->visibleRows(), 8);
        TGuiMenuBase* first = menu.child(0);
        EXPECT_EQ(first->captionText().text().toUtf8(), "");
        openSession();
        // Opening the session is the only step between the two caption checks, so the open menu
        // must have picked up the change by itself.
        EXPECT_EQ(first->captionText().text().toUtf8(), "0: none/disabled");
        EXPECT_EQ(menu.child(0), first);  // laid out again, not rebuilt
        // The window shows a menu that lives on this block's stack, so it is closed and deleted
        // before the block ends and the menu goes away.
        menuBar.closeAllMenuWindows();
        env.deleteClosedWindows();
    }
    // The metrics object is local to this test, so the shared pointer to it is cleared before it
    // is destroyed.
    menuText::setMetrics(nullptr);
}
