// The editing view's info labels filled from its session: the lengths and angles between the
// selected items, the part info panel with the main item's position, the view's selection-info
// flag, and the pointer over a label.
#include "view/TViewInfoLabels.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "edit/EditFixture.h"
#include "edit/TEditManager.h"
#include "edit/TEditSelection.h"
#include "app/TEnvironmentManager.h"
#include "gui/PanelFakes.h"
#include "gui/TGuiDrawHelpers.h"
#include "gui/TGuiMenuWindow.h"
#include "gui/TMenuBarManager.h"
#include "render/ListDocs.h"
#include "render/TDrawList.h"
#include "render/TGuiMouseEvent.h"
#include "render/TRenderColors.h"
#include "view/TEditWindow.h"
#include "view/TEditorView.h"
#include "view/TEditManipulator.h"
#include "view/TEditingPin.h"
#include "view/TMainMenus.h"
#include "view/THotObjects.h"

namespace {

using rendertest::ListDocs;

std::vector<std::string> texts(const std::vector<TSelInfoValue>& values) {
    std::vector<std::string> out;
    for (const TSelInfoValue& v : values)
        out.push_back((v.isAngle ? "A " : "L ") + v.text.toUtf8());
    return out;
}

class ViewInfoLabelsTextSource : public TEditDocSource {
public:
    explicit ViewInfoLabelsTextSource(ListDocs& docs) : docs_(docs) {}
    TLDSubFile* findLoadedSubFile(const TString&) override { return nullptr; }
    TLDSubFile* openDocument(const TString& path) override {
        return path == TString("\\m\\one.ldr") ? docs_.load("\\m\\one.ldr", kModel)->mainSubFile() : nullptr;
    }
    void waitPrepIdle() override {}
    // Three parts: two along X, one along Z from the first.
    static constexpr const char* kModel =
        "0 Model\r\n"
        "1 4 0 0 0 20 0 0 0 20 0 0 0 20 plate.dat\r\n"
        "1 2 30 0 0 20 0 0 0 20 0 0 0 20 plate.dat\r\n"
        "1 1 0 0 40 20 0 0 0 20 0 0 0 20 plate.dat\r\n";

private:
    ListDocs& docs_;
};

class ViewLabels : public ::testing::Test {
protected:
    ViewLabels() {
        setNotifyHub(&hub);
        docs.part("plate.dat", 16);
        source = std::make_unique<ViewInfoLabelsTextSource>(docs);
        manager = std::make_unique<TEditManager>(source.get());
        setEditManager(manager.get());
        setOpenSessions(manager.get());
        window = std::make_unique<TEditWindow>(manager.get());
        session = manager->openFile(TString("\\m\\one.ldr"));
        view = window->currentView();
        lines = zarvo_test::EditFixture::placed(session);
    }
    ~ViewLabels() override {
        window.reset();
        manager.reset();
        setNotifyHub(nullptr);
    }
    void select(std::initializer_list<int> indexes) {
        session->selection()->removeItems(false);
        for (int i : indexes)
            session->selection()->addLine(lines[size_t(i)], true, false);
        session->selection()->recount();
    }
    void draw() {
        bool incomplete = false;
        TDrawList list;
        view->draw(list, 400, 300, incomplete);
    }
    std::vector<std::string> labelTexts() {
        std::vector<std::string> out;
        TButtonBar& bar = view->infoLabels().bar();
        for (int i = 0; i < bar.labelCount(); ++i)
            out.push_back(bar.label(i)->text().toUtf8());
        return out;
    }

    TNotifyHub hub;
    ListDocs docs;
    std::unique_ptr<ViewInfoLabelsTextSource> source;
    std::unique_ptr<TEditManager> manager;
    std::unique_ptr<TEditWindow> window;
    TEditManagerSession* session = nullptr;
    TEditorView* view = nullptr;
    std::vector<TLDLineBase*> lines;
};

}  // namespace

TEST(SelInfoValues, LengthsAnglesAndTriangleAnglesAsTheFlagsAsk) {
    const std::vector<TPoint3> two = {TPoint3(0, 0, 0), TPoint3(3, 4, 0)};
    const std::vector<TPoint3> three = {TPoint3(0, 0, 0), TPoint3(10, 0, 0), TPoint3(10, 10, 0)};
    struct Row {
        const char* name;
        std::vector<TPoint3> centres;
        unsigned flags;
        std::vector<std::string> labels;
        size_t segments;
    } rows[] = {
        {"one centre", {TPoint3(1, 2, 3)}, vfLengths | vfAngles | vfLoop, {}, 0},
        {"two centres: one segment, no angle even when looping", two, vfLengths | vfAngles | vfLoop, {"L 5.00"}, 1},
        {"three in a chain", three, vfLengths | vfAngles, {"L 10.00", "L 10.00", "A 90.00"}, 2},
        {"three in a loop",
         three,
         vfLengths | vfAngles | vfLoop,
         {"L 10.00", "L 10.00", "L 14.14", "A 45.00", "A 90.00", "A 45.00"},
         3},
        {"angles only", three, vfAngles, {"A 90.00"}, 2},
        {"nothing asked", three, 0, {}, 2},
    };
    for (const Row& r : rows) {
        std::vector<TSelInfoValue> values;
        std::vector<std::pair<int, int>> segments;
        selInfoValues(r.centres, r.flags, values, &segments);
        EXPECT_EQ(texts(values), r.labels) << r.name;
        EXPECT_EQ(segments.size(), r.segments) << r.name;
    }
    // Relative: measured on the given points (the grid frame without the normal's component).
    std::vector<TSelInfoValue> flat;
    selInfoValues({TPoint3(0, 0, 0), TPoint3(3, 4, 12)}, vfLengths | vfRelative, flat, nullptr,
                  {TPoint3(0, 0, 0), TPoint3(3, 4, 0)});
    EXPECT_EQ(texts(flat), std::vector<std::string>({"L 5.00"}));

    // Triangle angles: the arms P1-P0 and P2-P3 turned so that they meet, two ways.
    const std::vector<TPoint3> chain = {TPoint3(0, 1, 0), TPoint3(0, 0, 0), TPoint3(1, 0, 0), TPoint3(1, 1, 0)};
    std::vector<TSelInfoValue> tri;
    std::vector<TSelInfoArm> arms;
    selInfoValues(chain, vfTriangleAngles | vfRelative, tri, nullptr, chain, 2, &arms);
    EXPECT_EQ(texts(tri), std::vector<std::string>({"A -30.00/-150.00", "A 30.00/150.00"}));
    ASSERT_EQ(tri.size(), 2u);
    EXPECT_TRUE(tri[0].twoPart && tri[1].twoPart);
    EXPECT_EQ(tri[1].colorSel, 1);
    EXPECT_EQ(tri[0].clipText.toUtf8(), "-30.00000   30.00000");
    ASSERT_EQ(arms.size(), 4u);
    // Solution 1 closes: both turned arms end at the same point.
    EXPECT_NEAR(arms[0].to.x, arms[1].to.x, 1e-9);
    EXPECT_NEAR(arms[0].to.y, arms[1].to.y, 1e-9);
    EXPECT_NEAR(arms[2].to.x, arms[3].to.x, 1e-9);
    EXPECT_NEAR(arms[2].to.y, arms[3].to.y, 1e-9);
    // Without the relative flag, or when the arms cannot close, no triangle labels.
    selInfoValues(chain, vfTriangleAngles, tri, nullptr, chain, 2, &arms);
    EXPECT_TRUE(tri.empty());
    const std::vector<TPoint3> open = {TPoint3(0, 1, 0), TPoint3(0, 0, 0), TPoint3(1, 0, 0), TPoint3(1, 5, 0)};
    selInfoValues(open, vfTriangleAngles | vfRelative, tri, nullptr, open, 2, &arms);
    EXPECT_TRUE(tri.empty());
    EXPECT_TRUE(arms.empty());

    // The clipboard takes more decimals.
    std::vector<TSelInfoValue> values;
    selInfoValues(three, vfLoop | vfLengths, values);
    EXPECT_EQ(values[2].clipText.toUtf8(), "14.14214");
}

TEST_F(ViewLabels, SelectionLabelsFollowTheSelectionAndTheViewFlag) {
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(lines.size(), 3u);
    view->state().setSelInfoFlag(vfSelInfo, true);
    view->state().setSelInfoFlag(vfLoop, false);
    select({0, 1});
    draw();
    EXPECT_EQ(labelTexts(), std::vector<std::string>({"30.00"}));

    select({0, 1, 2});
    draw();
    EXPECT_EQ(labelTexts(), std::vector<std::string>({"30.00", "50.00", "53.13"}));
    // Labels point into the pane.
    TButtonBar& bar = view->infoLabels().bar();
    for (int i = 0; i < bar.labelCount(); ++i) {
        EXPECT_TRUE(bar.label(i)->visible());
        EXPECT_GE(bar.label(i)->anchorX(), 0);
        EXPECT_LT(bar.label(i)->anchorX(), 400);
    }

    // Fewer items later: the labels beyond go.
    select({1});
    draw();
    EXPECT_TRUE(labelTexts().empty());

    select({0, 1});
    view->state().setSelInfoFlag(vfSelInfo, false);
    draw();
    EXPECT_TRUE(labelTexts().empty());
}

// The lines between the centres stay away while the selection follows a tool (placing it, or
// a handle moving or turning it): they would join where the items were.
TEST_F(ViewLabels, SelectionLinesHideWhileTheSelectionFollowsATool) {
    ASSERT_NE(view, nullptr);
    view->state().setSelInfoFlag(vfSelInfo, true);
    select({0, 1, 2});
    // The lines in a colour of their own.
    struct LineColour : TRenderColorSource {
        bool color(const char* key, TVec4& rgba) const override {
            if (std::string(key) != "editor_selInfoLine")
                return false;
            rgba = TVec4(0.1f, 0.9f, 0.3f, 1);
            return true;
        }
    } colours;
    const TRenderColorSource* saved = renderColors().source();
    renderColors().setSource(&colours);
    const TDrawColor line = guiDrawColor("editor_selInfoLine");
    auto lineVertices = [&] {
        bool incomplete = false;
        TDrawList list;
        view->draw(list, 400, 300, incomplete);
        size_t n = 0;
        for (const TDrawVertex& v : list.vertices())
            n += v.color == line ? 1 : 0;
        return n;
    };
    const struct {
        int tool;
        bool drawn;
    } cases[] = {{tmNone, true}, {tmPlaceSelection, false}, {tmMoveDrag, false}, {tmRotateDrag, false},
                 {tmCentreDrag, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        session->enterToolMode(c.tool);
        EXPECT_EQ(lineVertices() > 0, c.drawn);
    }
    session->enterToolMode(tmNone);
    renderColors().setSource(saved);
}

// The part info panel shows while the working part goes in or the selection follows a tool
// (placed, moved by the pin, duplicated, pasted), in the window last used, never while editing
// is off or a box selects.
TEST_F(ViewLabels, PartInfoShowsThePositionWhileAToolPlacesTheSelectionOrTheWorkingPart) {
    TPartInfoItem& info = view->infoLabels().bar().partInfoItem();
    draw();
    EXPECT_FALSE(info.visible());  // nothing selected

    select({1});
    const struct {
        int tool;
        bool shown;
    } cases[] = {{tmNone, false},          {tmPlaceSelection, true}, {tmMoveDrag, true}, {tmCentreDrag, false},
                 {tmRotateDrag, false},    {tmPlaceDuplicates, true}, {tmPlacePasted, true},
                 {tmInsertWorkPart, false}};  // no working part
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        session->enterToolMode(c.tool);
        draw();
        EXPECT_EQ(info.visible(), c.shown);
    }
    select({1});  // the insert mode let the selection go
    session->enterToolMode(tmPlaceSelection);
    draw();
    ASSERT_TRUE(info.visible());
    ASSERT_EQ(info.lineCount(), 3);
    EXPECT_EQ(info.lineText(0).toUtf8().rfind("X=30", 0), 0u);
    EXPECT_EQ(info.lineText(1).toUtf8().rfind("Y=0", 0), 0u);
    EXPECT_EQ(info.lineText(2).toUtf8().rfind("Z=0", 0), 0u);
    // The box stays inside the pane.
    EXPECT_GE(info.rect().x, 0);
    EXPECT_LE(info.rect().x + info.rect().w, 400);

    // A second window on the same session: only the window last used shows the panel.
    TEditWindow other(manager.get());
    TEditorView* second = other.currentView();
    ASSERT_NE(second, nullptr);
    TGuiMouseEvent move;
    move.kind = mouseMove;
    other.mouseEvent(move);  // the other window becomes the active one
    draw();
    bool incomplete = false;
    TDrawList list;
    second->draw(list, 400, 300, incomplete);
    EXPECT_FALSE(info.visible());
    EXPECT_TRUE(second->infoLabels().bar().partInfoItem().visible());
    window->mouseEvent(move);
    draw();
    ASSERT_TRUE(info.visible());

    session->setIntMode(imView);
    draw();
    EXPECT_FALSE(info.visible());
    session->setIntMode(imNormal);

    // The working part going in, nothing selected: where it would land.
    session->selection()->removeItems(false);
    manager->setWorkPart(lines[0]->getRefSubFile(), true);
    session->enterToolMode(tmInsertWorkPart);
    TMatrix at;
    at.setPos(TPoint3(5, -8, 12));
    session->setSelCenter(&at, nullptr, nullptr, true);
    draw();
    ASSERT_TRUE(info.visible());
    EXPECT_EQ(info.lineText(0).toUtf8().rfind("X=5", 0), 0u);
    EXPECT_EQ(info.lineText(1).toUtf8().rfind("Y=-8", 0), 0u);
    EXPECT_EQ(info.lineText(2).toUtf8().rfind("Z=12", 0), 0u);
    session->enterToolMode(tmNone);
}

// A view without a session draws with no part info panel and no labels.
TEST_F(ViewLabels, AViewWithoutASessionDrawsWithoutThePartInfo) {
    TEditorView bare(nullptr, nullptr);
    bool incomplete = false;
    TDrawList list;
    bare.draw(list, 400, 300, incomplete);
    EXPECT_FALSE(bare.infoLabels().bar().partInfoItem().visible());
    EXPECT_EQ(bare.infoLabels().bar().labelCount(), 0);
}

// The part info panel takes its place when a notification places it: at the pointer while it
// is inside the pane, else at the selection centre. Redraws keep the place; a working part
// going in (selection reason 19) leaves a shown panel where it is and only changes its lines.
// (It shows only while a tool moves the selection, so the tool's preview places it too.)
TEST_F(ViewLabels, ThePartInfoKeepsItsPlaceUntilANotificationPlacesIt) {
    TPartInfoItem& info = view->infoLabels().bar().partInfoItem();
    auto pointerAt = [&](int x, int y) {
        TGuiMouseEvent e;
        e.kind = mouseMove;
        e.topX = x;
        e.topY = y;
        view->onPointerEvent(e);
    };
    auto place = [&] { return std::make_pair(info.anchorX(), info.anchorY()); };
    TEditSelection* sel = session->selection();
    session->enterToolMode(tmMoveDrag);  // the panel shows while a tool moves the selection
    pointerAt(50, 60);
    sel->selectLines({lines[1]}, false, srReplaced);
    draw();
    ASSERT_TRUE(info.visible());
    EXPECT_EQ(place(), std::make_pair(50, 60));
    draw();
    EXPECT_EQ(place(), std::make_pair(50, 60)) << "a redraw moved the panel";

    // The tool's preview follows the pointer, and so does the panel.
    pointerAt(200, 100);
    draw();
    EXPECT_EQ(place(), std::make_pair(200, 100));

    const std::string before = info.lineText(2).toUtf8();
    sel->selectLines({lines[2]}, false, srInsertWorkPart);
    draw();
    EXPECT_EQ(place(), std::make_pair(200, 100)) << "the inserted part moved the panel";
    EXPECT_NE(info.lineText(2).toUtf8(), before) << "it shows the new line";

    // Hidden, then a working part goes in with the pointer outside: at the selection centre.
    view->onPointerLeave();
    sel->removeItems(false);
    draw();
    ASSERT_FALSE(info.visible());
    sel->selectLines({lines[1]}, false, srInsertWorkPart);
    draw();
    ASSERT_TRUE(info.visible());
    TPoint3 centre;
    ASSERT_TRUE(session->getSelectionCenter(centre));
    int px = 0, py = 0;
    view->camera().projection().projectToPixel(centre, px, py, false);
    EXPECT_NEAR(info.anchorX(), px, 1);
    EXPECT_NEAR(info.anchorY(), view->camera().viewportHeight() - py, 1);
}

TEST_F(ViewLabels, PointerOverALabelMakesItTheHotObjectWithItsHintAndLightsItUp) {
    view->state().setSelInfoFlag(vfSelInfo, true);
    select({0, 1});
    draw();
    ASSERT_EQ(view->infoLabels().bar().labelCount(), 1);
    const TRect r = view->infoLabels().bar().label(0)->rect();
    TGuiMouseEvent e;
    e.kind = mouseMove;
    e.topX = r.x + 1;
    e.topY = r.y + 1;
    window->mouseEvent(e);
    THotIntObj* hot = session->activeHotObject();
    ASSERT_NE(hot, nullptr);
    EXPECT_EQ(hot->kind(), hkOverlayItem);
    EXPECT_EQ(hot->subId(), TSelInfoLabel::firstId);
    EXPECT_EQ(e.hint.toUtf8(), "Copy relevant info to the clipboard.");
    EXPECT_EQ(e.cursor, 6) << "a label that copies can be clicked";
    EXPECT_EQ(view->infoLabels().hotItemId(), TSelInfoLabel::firstId);

    TGuiMouseEvent away;
    away.kind = mouseMove;
    away.topX = r.x + r.w + 50 < 400 ? r.x + r.w + 50 : 0;
    away.topY = r.y + r.h + 50 < 300 ? r.y + r.h + 50 : 0;
    window->mouseEvent(away);
    EXPECT_EQ(view->infoLabels().hotItemId(), 0);

    // A click on the label is the label's: it does not reach the view's selection handling.
    window->mouseEvent(e);
    TGuiMouseEvent click;
    click.kind = mouseLeftDown;
    click.topX = e.topX;
    click.topY = e.topY;
    window->mouseEvent(click);
    EXPECT_TRUE(click.handled);
    EXPECT_EQ(session->selection()->count(), 2);
    EXPECT_EQ(view->dragState(), TEditorView::dsNone) << "no view drag starts on a label";

    // In the view-only mode a label still takes its click.
    session->setIntMode(imView);
    draw();
    ASSERT_EQ(view->infoLabels().bar().labelCount(), 1);
    window->mouseEvent(e);
    TGuiMouseEvent viewClick = click;
    window->mouseEvent(viewClick);
    EXPECT_TRUE(viewClick.handled);
    EXPECT_EQ(view->dragState(), TEditorView::dsNone);
    session->setIntMode(imNormal);

    // Leaving the window drops the highlight and the hot object.
    window->mouseEvent(e);
    window->mouseLeave();
    EXPECT_EQ(view->infoLabels().hotItemId(), 0);
    EXPECT_EQ(session->activeHotObject(), nullptr);

    // A label that goes while it is hot takes the session's object with it.
    window->mouseEvent(e);
    ASSERT_EQ(view->infoLabels().hotItemId(), TSelInfoLabel::firstId);
    select({1});
    draw();
    EXPECT_EQ(view->infoLabels().bar().labelCount(), 0);
    EXPECT_EQ(session->activeHotObject(), nullptr);
    window->mouseEvent(away);  // hovering again after it is safe
}

TEST_F(ViewLabels, RightClickOnThePartInfoOpensTheEditMenuBesideThePointer) {
    select({1});
    session->enterToolMode(tmMoveDrag);  // shown while a tool moves the selection
    draw();
    TPartInfoItem& info = view->infoLabels().bar().partInfoItem();
    ASSERT_TRUE(info.visible());
    // A tool takes the pointer (no hover): the panel is made hot as the hover would.
    session->setHotIntObj(THotTarget{nullptr, &info, TPartInfoItem::itemId}, hkOverlayItem, view, nullptr);
    auto send = [&](int kind) {
        TGuiMouseEvent e;
        e.kind = kind;
        e.topX = info.rect().x + 2;
        e.topY = info.rect().y + 2;
        e.x = 300;
        e.y = 500;
        window->mouseEvent(e);
        return e;
    };
    // No menus built yet: the panel is hot but has no menu, and nothing opens.
    send(mouseMove);
    ASSERT_NE(session->activeHotObject(), nullptr);
    EXPECT_EQ(session->activeHotObject()->subId(), TPartInfoItem::itemId);
    EXPECT_EQ(session->activeHotObject()->getContextMenu(), nullptr);
    send(mouseRightDown);
    send(mouseRightUp);

    TEnvironmentManager env;
    setEnvironmentManager(&env);
    env.resize(1280, 1024, false);
    paneltest::FixedMetrics metrics;
    menuText::setMetrics(&metrics);
    {
        TMenuBarManager menuBar(&env);
        setMenuBarManager(&menuBar);
        TMenuLinks links;
        links.glReady = [] { return true; };
        menuBar.setLinks(links);
        menuBar.setPopupMaker(&mainmenus::makePopup);
        auto main = std::make_unique<TMainMenu>();
        main->buildChildren();
        menuBar.setMainMenu(std::move(main));

        send(mouseMove);
        send(mouseRightDown);
        send(mouseRightUp);
        ASSERT_EQ(menuBar.menuWindows().size(), 1u);
        TGuiMenuWindow* w = menuBar.menuWindows()[0];
        EXPECT_EQ(w->menu(), menuBar.popupMenu(pkEditing)) << "the menu of the edit group";
        EXPECT_EQ(w->bounds().x, 300 + TMenuBarManager::besideOffset);
        EXPECT_EQ(w->bounds().y + w->bounds().h, 500 - TMenuBarManager::besideOffset);
        menuBar.closeAllMenuWindows();
        env.deleteClosedWindows();
    }
    menuText::setMetrics(nullptr);
    setEnvironmentManager(nullptr);
}

// What each kind of hot object offers on a right click, and what the window opens with it.
TEST_F(ViewLabels, HotObjectsOfferTheirOwnMenusAndTheWindowFallsBackToTheModesPopup) {
    view->state().setSelInfoFlag(vfSelInfo, true);
    select({0, 1});
    draw();
    TButtonBar& bar = view->infoLabels().bar();
    ASSERT_EQ(bar.labelCount(), 1);
    session->enterToolMode(tmMoveDrag);  // the part info shows while a tool moves the selection
    draw();
    ASSERT_TRUE(bar.partInfoItem().visible());
    session->enterToolMode(tmNone);
    ASSERT_EQ(bar.labelCount(), 1);
    TEnvironmentManager env;
    setEnvironmentManager(&env);
    {
        TMenuBarManager menuBar(&env);
        setMenuBarManager(&menuBar);
        menuBar.setPopupMaker(&mainmenus::makePopup);
        TEditorView::ManipOwner pin, rect;
        pin.manipulator = &view->pin();
        rect.manipulator = &view->editRect();
        constexpr int none = -1;
        struct Row {
            const char* name;
            int kind;
            THotTarget target;
            int subId;
            int ownMenu;     // popup kind, or none
            int windowMenu;  // what the window opens
        } rows[] = {
            {"part", hkRefLine, THotTarget{lines[0], nullptr, 0}, 0, none, pkEditing},
            {"pin handle", hkPinHandle, THotTarget{nullptr, &pin, TEditingPin::idMovePlane}, TEditingPin::idMovePlane,
             pkManipHandles, pkManipHandles},
            {"rectangle corner", hkRectHandle, THotTarget{nullptr, &rect, TEditManipulator::idCorner + 1},
             TEditManipulator::idCorner + 1, pkManipHandles, pkManipHandles},
            {"part info", hkOverlayItem, THotTarget{nullptr, &bar.partInfoItem(), TPartInfoItem::itemId},
             TPartInfoItem::itemId, pkEditing, pkEditing},
            {"selection label", hkOverlayItem, THotTarget{nullptr, bar.label(0), TSelInfoLabel::firstId},
             TSelInfoLabel::firstId, none, pkEditing},
        };
        for (const Row& r : rows) {
            THotIntObj* hot = session->setHotIntObj(
                r.target, r.kind, view, r.kind == hkRefLine ? std::make_unique<THotPath>(THotPath{lines[0]}) : nullptr);
            ASSERT_NE(hot, nullptr) << r.name;
            EXPECT_EQ(hot->kind(), r.kind) << r.name;
            EXPECT_EQ(hot->subId(), r.subId) << r.name;
            EXPECT_EQ(hot->getContextMenu(), r.ownMenu == none ? nullptr : menuBar.popupMenu(r.ownMenu)) << r.name;
            EXPECT_EQ(window->getContextMenu(), menuBar.popupMenu(r.windowMenu)) << r.name;
        }
        // The handles' menu: their three dialogs and modes.
        TGuiContextMenu* handles = menuBar.popupMenu(pkManipHandles);
        handles->buildChildren();
        EXPECT_GE(handles->childCount(), 7);
        // Hot in another view (a second window on the session): this window keeps its own popup.
        TEditWindow other(manager.get());
        session->setHotIntObj(THotTarget{nullptr, &pin, TEditingPin::idMovePlane}, hkPinHandle, other.currentView(),
                              nullptr);
        EXPECT_EQ(window->getContextMenu(), menuBar.popupMenu(pkEditing));
        session->setHotIntObj(THotTarget(), hkNothing, view, nullptr);
    }
    setEnvironmentManager(nullptr);
}

// A pane that closes while its view's object is hot: the session keeps no pointer into it.
TEST_F(ViewLabels, TheHotObjectsOfAClosedPaneLetItGo) {
    select({1});
    session->enterToolMode(tmMoveDrag);  // the part info shows while a tool moves the selection
    for (int kind : {hkRefLine, hkPinHandle, hkOverlayItem}) {
        auto other = std::make_unique<TEditWindow>(manager.get());
        TEditorView* gone = other->currentView();
        ASSERT_NE(gone, nullptr);
        TGuiMouseEvent move;
        move.kind = mouseMove;
        other->mouseEvent(move);  // the window last used shows the part info
        bool incomplete = false;
        TDrawList list;
        gone->draw(list, 400, 300, incomplete);
        TEditorView::ManipOwner* pin = nullptr;
        THotTarget target{lines[0], nullptr, 0};
        if (kind == hkPinHandle) {
            // (An owner of the test's: the object must forget the view even so.)
            pin = new TEditorView::ManipOwner;
            pin->manipulator = &gone->pin();
            target = THotTarget{nullptr, pin, TEditingPin::idMovePlane};
        } else if (kind == hkOverlayItem) {
            ASSERT_TRUE(gone->infoLabels().bar().partInfoItem().visible());
            target = THotTarget{nullptr, &gone->infoLabels().bar().partInfoItem(), TPartInfoItem::itemId};
        }
        ASSERT_NE(session->setHotIntObj(target, kind, gone,
                                        kind == hkRefLine ? std::make_unique<THotPath>(THotPath{lines[0]}) : nullptr),
                  nullptr);
        other.reset();
        THotIntObj* left = session->activeHotObject();
        if (kind == hkOverlayItem) {
            EXPECT_EQ(left, nullptr) << "the label went with its view";
        } else {
            ASSERT_NE(left, nullptr);
            EXPECT_EQ(left->view(), nullptr) << "kind " << kind;
        }
        // Replacing it later touches nothing of the closed pane.
        session->setHotIntObj(THotTarget(), hkNothing, view, nullptr);
        delete pin;
    }
}
