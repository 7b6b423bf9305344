// A floating source window over an edit session, driven through the window manager's input
// dispatch: the hit codes of the insertion zones, and a row pressed and dragged to another row,
// which moves its line there when let go (placeholder faces: size 12 is 16 high).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/EnvWindowsFixture.h"
#include "edit/EditFixture.h"
#include "edit/TEditManager.h"
#include "foundation/image/TImageData.h"
#include "gui/TGuiDrawHelpers.h"
#include "gui/TGuiTemplateManager.h"
#include "gui/TMenuBarManager.h"
#include "render/font/TFontTexture.h"
#include "render/texture/TTexture.h"
#include "view/TSourceWindow.h"
#include "view/TSrcWinLineList.h"

namespace {

class SourceWindowRows : public envtest::EnvWindows {
protected:
    void SetUp() override {
        EnvWindows::SetUp();
        env.initLayouts();
        env.resize(1000, 700, false);
        TMenuLinks links;
        links.face = [this](int) { return &face; };
        menuBar.setLinks(links);
        fx.docs.load("\\lib\\parts\\brick.dat", "3 16 0 0 0 1 0 0 0 1 0\n", {1, true});
        std::string text = "0 Rows\n0 Name: rows.ldr\n";
        for (int i = 0; i < 6; ++i)
            text += "1 4 " + std::to_string(i * 20) + " 0 0 1 0 0 0 1 0 0 0 1 brick.dat\n";
        file = fx.docs.load("\\tmp\\rows.ldr", text);
        session = manager.addSession(file->mainSubFile(), false);
        ASSERT_EQ(manager.currentSession(), session);
        window = new TSourceWindow(false);
        window->setBounds(TRect(100, 100, 400, 400), true);
        env.addWindow(window);
        ASSERT_EQ(window->currentList()->session(), session);
        TDrawList list;
        window->drawContent(list);  // lays the rows out
    }
    void TearDown() override {
        // The window goes while the session and the notification hub are still there.
        window->close();
        env.deleteClosedWindows();
        EnvWindows::TearDown();
    }
    // Canvas position (y up) of a point of row r, dy pixels below the row's top.
    int rowY(int r, int dy) const { return 100 + 400 - (window->textRect().y + 16 * r + dy); }
    int rowX() const { return 100 + 80; }
    std::vector<int> xs() {
        std::vector<int> out;
        for (int i = 0; i < file->mainSubFile()->lineCount(); ++i) {
            TLDLineBase* l = file->mainSubFile()->lineAt(i);
            if (l->getTextState() == tsParsed && l->getMatrix())
                out.push_back(int(l->getMatrix()->pos().x));
        }
        return out;
    }

    // Vertices drawn in the colour of a GUI colour key.
    int drawnIn(const char* key) {
        TDrawList list;
        window->drawContent(list);
        const TDrawColor c = guiDrawColor(key);
        int n = 0;
        for (const TDrawVertex& v : list.vertices())
            n += v.color == c;
        return n;
    }

    zarvo_test::EditFixture fx;
    TFontTexture face{nullptr, TString(), 12};
    TMenuBarManager menuBar{&env};
    const bool menuBarInSlot = (setMenuBarManager(&menuBar), true);
    TEditManager manager;
    const bool managerInSlots = (setEditManager(&manager), setOpenSessions(&manager), true);
    TLDFile* file = nullptr;
    TEditManagerSession* session = nullptr;
    TSourceWindow* window = nullptr;  // owned by the window manager
};

}  // namespace

TEST_F(SourceWindowRows, InsertionZonesAreCodedAboveIntoAndBelowEachRow) {
    // Rows: "0 Rows", "0 Name", six bricks.
    const int top = window->textRect().y;
    EXPECT_EQ(window->hitTest(80, top + 3), 1);
    EXPECT_EQ(window->hitTest(80, top + 16 * 2 + 3), 3);
    session->enterToolMode(3);
    struct Case {
        int y, code;
    } cases[] = {
        {top + 2, 1},                    // above row 0
        {top + 13, 3},                   // below row 0
        {top + 16 * 4 + 3, 3 * 4 + 1},   // above row 4
        {top + 16 * 7 + 12, 3 * 7 + 3},  // below the last row
        {top + 16 * 8 + 5, 3 * 8 + 2},   // past the last row
    };
    for (const Case& c : cases)
        EXPECT_EQ(window->hitTest(80, c.y), c.code) << c.y - top;
    session->enterToolMode(0);
}

TEST_F(SourceWindowRows, ARowDraggedToAnotherRowMovesItsLineThere) {
    send(mouse(mouseMove, rowX(), rowY(2, 8)));
    send(mouse(mouseLeftDown, rowX(), rowY(2, 8), true));  // selects the brick at x 0
    ASSERT_TRUE(window->currentList()->isRowSelected(2));
    send(mouse(mouseMove, rowX(), rowY(2, 12), true));  // not yet 6 pixels
    EXPECT_EQ(env.dragOperation(), nullptr);
    send(mouse(mouseMove, rowX(), rowY(3, 4), true));
    ASSERT_NE(env.dragOperation(), nullptr);
    EXPECT_EQ(env.dragOperation()->kind(), dragSelection);
    EXPECT_EQ(session->toolMode(), 3);
    const TDragOp* started = env.dragOperation();
    send(mouse(mouseMove, rowX(), rowY(5, 10), true));  // below the brick at x 60
    EXPECT_EQ(env.dragOperation(), started) << "one drag per press";
    EXPECT_EQ(window->hotCode(), 3 * 5 + 3);
    const int pos = session->historyPos();
    send(mouse(mouseLeftUp, rowX(), rowY(5, 10)));
    EXPECT_EQ(env.dragOperation(), nullptr);
    EXPECT_EQ(session->toolMode(), 0);
    EXPECT_EQ(session->historyPos(), pos + 1);
    EXPECT_EQ(xs(), (std::vector<int>{20, 40, 60, 0, 80, 100}));
    // Let go outside any row zone (the title band): nothing moves, the drag ends.
    send(mouse(mouseMove, rowX(), rowY(3, 8)));
    send(mouse(mouseLeftDown, rowX(), rowY(3, 8), true));
    send(mouse(mouseMove, rowX(), rowY(1, 8), true));
    ASSERT_NE(env.dragOperation(), nullptr);
    send(mouse(mouseMove, rowX(), 100 + 400 - 8, true));
    send(mouse(mouseLeftUp, rowX(), 100 + 400 - 8));
    EXPECT_EQ(env.dragOperation(), nullptr);
    EXPECT_EQ(session->toolMode(), 0);
    EXPECT_EQ(session->historyPos(), pos + 1);
    EXPECT_EQ(xs(), (std::vector<int>{20, 40, 60, 0, 80, 100}));
}

TEST_F(SourceWindowRows, TheDisplayOptionsChangeWhatIsDrawn) {
    face.loadFont(nullptr);
    TLDFile* steps = fx.docs.load("\\tmp\\steps.mpd",
                                  "0 FILE main.ldr\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 sub.ldr\n0 STEP\n"
                                  "1 4 20 0 0 1 0 0 0 1 0 0 0 1 brick.dat\n"
                                  "0 FILE sub.ldr\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 brick.dat\n");
    TEditManagerSession* s2 = manager.addSession(steps->mainSubFile(), false);
    TSrcWinLineList* list = window->currentList();
    ASSERT_EQ(list->session(), s2);
    window->clearHot();

    // The short text format leaves the bricks' placement (drawn in the position colour) out.
    EXPECT_GT(drawnIn("LDrawHL_pos"), 0);
    window->setOption(swoTextFormat, 1);
    EXPECT_EQ(drawnIn("LDrawHL_pos"), 0);
    window->setOption(swoTextFormat, 0);

    // The current step's rows get their background while the option is on.
    EXPECT_GT(drawnIn("sourceWin_curStepBG"), 0);
    window->setOption(swoShowCurStep, 0);
    EXPECT_EQ(drawnIn("sourceWin_curStepBG"), 0);
    window->setOption(swoShowCurStep, 1);

    // A hot row is outlined in the non-selectable colour when its line cannot be selected: here
    // a line of the expanded submodel, outside the nested mode.
    int ref = 0;
    while (ref < list->rowCount() && !list->getRow(ref)->canExpand())
        ++ref;
    ASSERT_TRUE(list->toggleRow(ref, nullptr));
    ASSERT_EQ(list->getRow(ref + 1)->depth, 2);
    const int red = drawnIn("sourceWin_itemHotNonSel");
    window->setHotRow(ref + 1);
    EXPECT_GT(drawnIn("sourceWin_itemHotNonSel"), red);
    window->setHotRow(ref);
    EXPECT_EQ(drawnIn("sourceWin_itemHotNonSel"), red);
}

TEST_F(SourceWindowRows, NodeButtonsShowTheTemplatesPicturesAndIndentByTheirWidth) {
    TImageData picture;
    ASSERT_TRUE(picture.create(12, 12, true));
    TTexture expanded(&picture, false, false), collapsed(&picture, false, false);
    TMenuLinks links;
    links.face = [this](int) { return &face; };
    links.image = [&](int image) -> TTexture* {
        return image == giSrcWinExpandedNode ? &expanded : image == giSrcWinCollapsedNode ? &collapsed : nullptr;
    };
    menuBar.setLinks(links);
    TLDFile* mpd = fx.docs.load("\\tmp\\nest.mpd",
                                "0 FILE main.ldr\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 sub.ldr\n"
                                "0 FILE sub.ldr\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 brick.dat\n");
    manager.addSession(mpd->mainSubFile(), false);
    auto* docked = new TSourceWindow(true);
    docked->setBounds(TRect(500, 100, 400, 400), true);
    env.addWindow(docked);
    auto pictures = [&](const TTexture* which) {
        TDrawList list;
        docked->drawContent(list);
        int n = 0;
        for (const TDrawCommand& c : list.commands())
            n += c.texture.picture == which;
        return n;
    };
    EXPECT_EQ(pictures(&collapsed), 1);
    EXPECT_EQ(pictures(&expanded), 0);
    EXPECT_EQ(docked->indentStep(), 12 + 6);
    docked->close();
}
