// The source window's line list over a headless edit session: insertion sides, selection
// clicks, following the selection, scrolling ranges, the selection and step highlights and
// hidden rows (placeholder faces: size 12 is 16 high with advance 14).
#include "view/TSrcWinLineList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/TDragOp.h"
#include "app/TEnvironmentManager.h"
#include "edit/EditFixture.h"
#include "edit/TEditManager.h"
#include "edit/TGroupLayers.h"
#include "edit/TSelGroupSet.h"
#include "gui/TGuiDrawHelpers.h"
#include "gui/TSrcWinRunWriter.h"
#include "render/TDrawList.h"
#include "render/TGuiMouseEvent.h"
#include "render/font/TFontTexture.h"
#include "view/THotObjects.h"
#include "edit/TEditNotifications.h"
#include "ldraw/model/TLDServices.h"

namespace {

struct FakeOwner : TSrcWinOwner {
    int redraws = 0;
    int follow = 1;
    bool input = false;
    bool stepBand = true;
    int zone = 0;  // the hot code of the insertion zone under the mouse
    std::vector<bool> menusAsked;
    void redraw() override { ++redraws; }
    int followMode() const override { return follow; }
    bool isInputWindow() const override { return input; }
    bool showsCurrentStep() const override { return stepBand; }
    int hotZone() const override { return zone; }
    TGuiSubMenu* editContextMenu(bool selectedRow) override {
        menusAsked.push_back(selectedRow);
        return nullptr;
    }
};

// Hot codes of the insertion zones: above, into and below row r.
int above(int r) { return 3 * r + 1; }
int into(int r) { return 3 * r + 2; }
int below(int r) { return 3 * r + 3; }

// main: FILE, sub.ldr, 28 bricks with a STEP after the 10th, sub.ldr again; sub.ldr: 2 bricks.
std::string model() {
    std::string t = "0 FILE main.ldr\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 sub.ldr\n";
    for (int i = 0; i < 28; ++i) {
        t += "1 4 " + std::to_string(i * 20) + " 0 0 1 0 0 0 1 0 0 0 1 brick.dat\n";
        if (i == 9)
            t += "0 STEP\n";
    }
    t += "1 4 0 0 0 1 0 0 0 1 0 0 0 1 sub.ldr\n";
    t += "0 FILE sub.ldr\n1 1 0 0 0 1 0 0 0 1 0 0 0 1 brick.dat\n1 2 0 8 0 1 0 0 0 1 0 0 0 1 brick.dat\n";
    return t;
}

class SrcWinList : public ::testing::Test {
protected:
    void SetUp() override {
        fx.docs.load("\\lib\\parts\\brick.dat", "3 16 0 0 0 1 0 0 0 1 0\n", {1, true});
        session = fx.open("\\tmp\\m.mpd", model());
        list = std::make_unique<TSrcWinLineList>(&owner, session);
        // Ten rows of 16 pixels.
        ASSERT_TRUE(list->layout(text, 400, 172, 16, 12, 16, 14));
        ASSERT_EQ(list->vScroll.page(), 10);
    }
    TGuiMouseEvent click(bool ctrl, bool shift) {
        TGuiMouseEvent e;
        e.ctrlDown = ctrl;
        e.shiftDown = shift;
        return e;
    }
    std::vector<int> selectedRows() {
        std::vector<int> out;
        for (int i = 0; i < list->rowCount(); ++i)
            if (list->isRowSelected(i))
                out.push_back(i);
        return out;
    }
    TLDLineBase* mainLine() {
        TSelItem* m = session->selection()->mainItem();
        return m ? m->line() : nullptr;
    }

    zarvo_test::EditFixture fx;
    TEditManagerSession* session = nullptr;
    FakeOwner owner;
    std::unique_ptr<TSrcWinLineList> list;
    TRect text{0, 0, 400, 172};
};

}  // namespace

TEST_F(SrcWinList, RowsAreTheTopLevelLinesUntilOpened) {
    // FILE, sub, 10 bricks, STEP, 18 bricks, sub.
    ASSERT_EQ(list->rowCount(), 32);
    EXPECT_EQ(list->getRow(-1), nullptr);
    EXPECT_EQ(list->getRow(32), nullptr);
    EXPECT_STREQ(TSrcWinLineView::buttonHint(list->getRow(1)), "Expand subfile lines");
    EXPECT_STREQ(TSrcWinLineView::buttonHint(list->getRow(2)), "");
    TGuiMouseEvent e;
    EXPECT_FALSE(list->toggleRow(2, &e));  // a part
    ASSERT_TRUE(list->toggleRow(1, &e));
    EXPECT_EQ(list->rowCount(), 35);       // sub's FILE line and two bricks
    EXPECT_EQ(list->getRow(2)->depth, 2);
    EXPECT_STREQ(TSrcWinLineView::buttonHint(list->getRow(1)), "Collapse subfile lines");
    std::vector<TSrcWinLineView::TRowButton> buttons;
    ASSERT_EQ(list->buildZones(buttons, text, 16, 12), 1);  // the second sub.ldr is out of view
    EXPECT_EQ(buttons[0].row, 1);
    EXPECT_TRUE(buttons[0].expanded);
}

TEST_F(SrcWinList, InsertSidesByModeAndDepth) {
    TGuiMouseEvent e;
    list->toggleRow(1, &e);  // rows 2 to 4 are inside sub.ldr
    struct Case {
        int intMode;
        int row, y;
        int zone;  // -1: no zone
    } cases[] = {
        {imNormal, 1, 3, 3 * 1 + 1 - 1},  // upper half: before
        {imNormal, 1, 12, 3 * 1 + 1 + 1},  // lower half: after
        {imNormal, 3, 3, -1},              // nested rows take nothing in normal mode
        {imNested, 1, 2, 3},               // a model reference: upper third before,
        {imNested, 1, 8, 4},               // middle third into it,
        {imNested, 1, 13, 5},              // lower third after
        {imNested, 3, 7, 3 * 3 + 1 - 1},   // a part row splits at half height
        {imNested, 3, 9, 3 * 3 + 1 + 1},
    };
    for (const Case& c : cases) {
        session->setIntMode(c.intMode);
        int sub = 0;
        EXPECT_EQ(list->zoneAt(c.row * 16 + c.y, true, sub), c.zone) << c.intMode << " row " << c.row << " y " << c.y;
    }
    // Below the last row (scrolled to the end: rows 25 to 34): the zone after it.
    list->vScroll.scrollTo(30, false, false);
    ASSERT_EQ(list->firstVisibleRow(), 25);
    int sub = 0;
    EXPECT_EQ(list->zoneAt(10 * 16 + 3, true, sub), 3 * 35 + 1);
    EXPECT_EQ(sub, 1);
    EXPECT_EQ(list->zoneAt(10 * 16 + 3, false, sub), -1);
    EXPECT_EQ(list->zoneAt(9 * 16 + 3, false, sub), 34);
    EXPECT_EQ(sub, 3);
}

TEST_F(SrcWinList, ClicksSelectAddRemoveAndRange) {
    session->setIntMode(imNormal);
    TGuiMouseEvent plain = click(false, false), add = click(true, false), range = click(false, true),
                   addRange = click(true, true);
    ASSERT_TRUE(list->clickRow(3, plain));
    EXPECT_EQ(selectedRows(), (std::vector<int>{3}));
    list->clickRow(5, add);
    EXPECT_EQ(selectedRows(), (std::vector<int>{3, 5}));
    // A selected row with the range modifier becomes the main item; without, it leaves.
    list->clickRow(3, range);
    EXPECT_EQ(mainLine(), list->getRow(3)->line);
    list->clickRow(3, plain);
    EXPECT_EQ(selectedRows(), (std::vector<int>{5}));
    // The last clicked row is the anchor: a range to an unselected row.
    list->clickRow(5, add);
    list->clickRow(5, plain);
    list->clickRow(6, plain);
    list->clickRow(9, range);
    EXPECT_EQ(selectedRows(), (std::vector<int>{6, 7, 8, 9}));
    // Control and range from an unselected anchor remove the range.
    list->clickRow(4, add);
    list->clickRow(4, add);  // anchor 4, now unselected
    list->clickRow(7, addRange);
    EXPECT_EQ(selectedRows(), (std::vector<int>{8, 9}));
    // Rows inside a referenced model take no clicks in normal mode.
    TGuiMouseEvent e;
    list->toggleRow(1, &e);
    EXPECT_FALSE(list->clickRow(3, plain));
}

TEST_F(SrcWinList, FollowingTheSelection) {
    std::vector<TLDLineBase*> far = {list->getRow(25)->line};
    struct Case {
        int follow;
        bool input;
        int reason;
        bool scrolls;
    } cases[] = {
        {1, false, srPaste, true},        // "On new" follows a paste
        {1, false, srAdded, false},       // but not an addition
        {2, false, srAdded, true},        // "On changes" follows it
        {2, false, srRemoved, false},     // never a removal
        {0, false, srPaste, false},       // "No"
        {1, true, srPaste, false},        // never while the window is under the mouse
    };
    for (const Case& c : cases) {
        list->vScroll.scrollTo(0, false, false);
        owner.follow = c.follow;
        owner.input = c.input;
        session->selection()->selectLines(far, false, c.reason);
        EXPECT_EQ(list->firstVisibleRow() != 0, c.scrolls) << c.follow << " " << c.reason;
    }
    // A removal does not scroll back.
    owner.follow = 2;
    owner.input = false;
    session->selection()->selectLines(far, false, srPaste);
    const int first = list->firstVisibleRow();
    session->selection()->removeLine(far[0], false);
    session->selection()->afterChange(nullptr, srRemoved, true);
    EXPECT_EQ(list->firstVisibleRow(), first);
}

TEST_F(SrcWinList, RangesFitCentredOrShownFromTheirFirstRow) {
    EXPECT_TRUE(list->scrollToRows(list->getRow(20), list->getRow(23)));
    EXPECT_EQ(list->firstVisibleRow(), 20 - (10 - 4) / 2);
    EXPECT_FALSE(list->scrollToRows(list->getRow(21), list->getRow(22)));  // already shown
    EXPECT_TRUE(list->scrollToRows(list->getRow(5), list->getRow(25)));
    EXPECT_EQ(list->firstVisibleRow(), 5);
    EXPECT_TRUE(list->scrollToRow(0));
    EXPECT_FALSE(list->scrollToRow(0));
}

TEST_F(SrcWinList, SelectionQuadsJoinRowsOfOneIndent) {
    TGuiMouseEvent e;
    list->toggleRow(1, &e);
    session->setIntMode(imNested);
    // Rows 2-4 (depth 2), 5-6 (depth 1): two quads; 8 alone: a third.
    TGuiMouseEvent add = click(true, false);
    for (int r : {2, 3, 4, 5, 6, 8})
        list->clickRow(r, add);
    TDrawList dl;
    ASSERT_TRUE(list->drawSelection(dl, text, 16));
    std::vector<TRect> quads;
    for (const TDrawCommand& c : dl.commands())
        for (int i = 0; i < c.indexCount; i += 6) {
            float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
            for (int k = 0; k < 6; ++k) {
                const TDrawVertex& v = dl.vertices()[size_t(c.baseVertex) + dl.index(c.firstIndex + i + k)];
                x0 = std::min(x0, v.x), y0 = std::min(y0, v.y), x1 = std::max(x1, v.x), y1 = std::max(y1, v.y);
            }
            quads.push_back(TRect(int(x0), int(y0), int(x1 - x0), int(y1 - y0)));
        }
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_EQ(quads[0], TRect(32 - 2, 2 * 16 - 2, 400 - 32 + 4, 3 * 16));
    EXPECT_EQ(quads[1], TRect(16 - 2, 5 * 16 - 2, 400 - 16 + 4, 2 * 16));
    EXPECT_EQ(quads[2], TRect(16 - 2, 8 * 16 - 2, 400 - 16 + 4, 16 + 2));
    // An empty selection ends the redrawing.
    session->selection()->clear(0);
    TDrawList none;
    EXPECT_FALSE(list->drawSelection(none, text, 16));
    EXPECT_FALSE(list->selectionDirty);
    EXPECT_TRUE(none.commands().empty());
}

TEST_F(SrcWinList, StepBandCoversTheCurrentStepsVisibleRows) {
    ASSERT_EQ(session->getStepCount(), 2);
    session->setCurStep(1, false);
    TDrawList dl;
    ASSERT_TRUE(list->drawStepBand(dl, text));
    // Step 1: FILE, sub, ten bricks and the STEP: all ten visible rows.
    ASSERT_FALSE(dl.vertices().empty());
    float y1 = 0;
    for (const TDrawVertex& v : dl.vertices())
        y1 = std::max(y1, v.y);
    EXPECT_EQ(y1, 160);
    session->setCurStep(2, false);
    TDrawList none;
    EXPECT_FALSE(list->drawStepBand(none, text));  // step 2 starts below the page
    owner.stepBand = false;
    EXPECT_FALSE(list->drawStepBand(none, text));
}

TEST_F(SrcWinList, HiddenRowsAreWrittenInTheHiddenColour) {
    TFontTexture face{nullptr, TString(), 12};
    face.loadFont(nullptr);
    TSrcWinTextBatch batch;
    TSrcWinRunWriter writer(&batch, &face);
    list->getRow(2)->line->visibility = 1;  // not drawn while its subfile is edited
    writer.begin();
    list->drawText(writer, 16, session->subFile());
    ASSERT_TRUE(writer.flush());
    TDrawList dl;
    batch.draw(dl);
    const TDrawColor hidden = guiDrawColor("LDrawHL_hidden");
    std::vector<int> hiddenRows;
    for (const TDrawVertex& v : dl.vertices())
        if (v.color == hidden) {
            const int row = int(v.y) / 16;
            if (hiddenRows.empty() || hiddenRows.back() != row)
                hiddenRows.push_back(row);
        }
    EXPECT_EQ(hiddenRows, (std::vector<int>{2}));
}

namespace {

struct FollowingOwner : FakeOwner {
    bool steps = true, shadow = true, hotSync = true;
    int hotRow = -5;
    bool followsSteps() const override { return steps; }
    bool scrollsToShadow() const override { return shadow; }
    bool syncsHotLines() const override { return hotSync; }
    void setHotRow(int row) override { hotRow = row; }
};

}  // namespace

TEST_F(SrcWinList, StepHotLineAndLoadingNotifications) {
    FollowingOwner follower;
    TSrcWinLineList view(&follower, session);
    view.layout(text, 400, 172, 16, 12, 16, 14);
    // A step chosen by the user brings its lines into view (step 2: rows 13 to 31).
    session->setCurStep(1, false);
    session->setCurStep(2, true);
    EXPECT_EQ(view.firstVisibleRow(), 13);
    view.vScroll.scrollTo(0, false, false);
    session->setCurStep(1, false);
    session->setCurStep(2, false);  // not by the user: the view stays
    EXPECT_EQ(view.firstVisibleRow(), 0);

    // The hot line's row among the visible rows of the tree.
    THotObjFactory* before = hotObjFactory();
    TViewHotObjFactory::installed();
    THotPath path{view.getRow(5)->line};
    session->setHotFromPath(path);
    EXPECT_EQ(follower.hotRow, 5);
    EXPECT_EQ(view.pendingPath(), path);
    view.vScroll.scrollTo(20, false, false);
    session->setHotFromPath(THotPath{view.getRow(2)->line});
    EXPECT_EQ(follower.hotRow, 2);  // visible rows are rows of the tree, not of the page
    TGuiMouseEvent e;
    view.toggleRow(1, &e);
    const THotPath inner{view.getRow(1)->line, view.getRow(3)->line};
    session->setHotFromPath(inner);
    EXPECT_EQ(follower.hotRow, 3);
    session->setHotFromPath(path);
    view.toggleRow(1, &e);  // closed: the inner path names no visible row
    session->setHotFromPath(inner);
    EXPECT_EQ(follower.hotRow, -1);
    session->setActiveHotObject(nullptr);
    setHotObjFactory(before);

    // Every finished load rebuilds the rows and is counted.
    for (int i = 0; i < 2; ++i) {
        TSessionNotice notice;
        notice.session = session;
        TSessionNotification msg(nkSessionIdle, notice);
        fx.hub.post(msg);
    }
    EXPECT_EQ(view.shadowScrollDone(), 2);
    EXPECT_TRUE(view.rowsDirty);
}

TEST_F(SrcWinList, OpeningAStepLineMakesItsStepCurrent) {
    session->setCurStep(1, false);
    TGuiMouseEvent e;
    ASSERT_TRUE(list->openRow(12, e));  // the STEP ending step 1
    EXPECT_EQ(session->getCurStep(), 1);
    ASSERT_TRUE(list->openRow(31, e));  // the last line, in step 2 (not a step line)
    EXPECT_EQ(session->getCurStep(), 1);
    EXPECT_FALSE(list->openRow(40, e));
}

namespace {
// The dialogs the lines ask for; the header's through the environment manager.
struct DialogLog : TLDDocUi {
    DialogLog() {
        ldservices::setUi(this);
        setEnvironmentManager(&env);
        env.setHeaderDialogRunner([this](TEditManagerSession*) {
            lines.push_back(nullptr);
            return true;
        });
    }
    ~DialogLog() override {
        ldservices::setUi(nullptr);
        setEnvironmentManager(nullptr);
    }
    void showMessage(const TString&, const TString&) override {}
    bool runLineDialog(const std::string&, TLDLineBase* line, TEditManagerSession*, const TString&) override {
        lines.push_back(line);
        return true;
    }
    TEnvironmentManager env;
    std::vector<TLDLineBase*> lines;
};
}  // namespace

// A row's properties are the session's properties command: the main item's (or the header's
// with nothing selected), whichever row is under the pointer; nothing while a tool is active.
TEST_F(SrcWinList, RowPropertiesRunTheSessionsPropertiesCommand) {
    DialogLog ui;
    session->setIntMode(imNormal);
    TGuiMouseEvent e;
    ASSERT_TRUE(list->clickRow(5, e));
    EXPECT_TRUE(list->rowProperties(3, e));
    list->clickRow(5, e);  // deselects
    EXPECT_TRUE(list->rowProperties(3, e));
    EXPECT_EQ(ui.lines, (std::vector<TLDLineBase*>{list->getRow(5)->line, nullptr}));
    session->enterToolMode(tmInsertWorkPart);
    EXPECT_FALSE(list->rowProperties(3, e));
    EXPECT_EQ(ui.lines.size(), 2u);
}

TEST(SrcWinListShadow, TheFirstFinishedLoadScrollsToTheShadowContentOnce) {
    zarvo_test::EditFixture fx;
    std::string text;
    for (int i = 0; i < 30; ++i)
        text += "0 // line " + std::to_string(i) + "\n";
    zarvo_test::DocOptions options;
    options.shadow = "0 // shadow\n0 // more\n";
    TLDFile* file = fx.docs.load("\\tmp\\s.ldr", text, options);
    TLDSubFile* sub = file->mainSubFile();
    if (sub->countShadowLines() == 0 || sub->getShadowLine(0)->getSubFile() != sub)
        GTEST_SKIP() << "the fixture puts the shadow content elsewhere";
    fx.sessions.push_back(std::make_unique<TEditManagerSession>(sub));
    TEditManagerSession* session = fx.sessions.back().get();
    struct ShadowOwner : FakeOwner {
        bool scrollsToShadow() const override { return true; }
    } owner;
    TSrcWinLineList view(&owner, session);
    view.layout(TRect(0, 0, 400, 92), 400, 92, 16, 12, 16, 14);  // five rows
    auto loaded = [&] {
        TSessionNotice notice;
        notice.session = session;
        TSessionNotification msg(nkSessionIdle, notice);
        fx.hub.post(msg);
    };
    loaded();
    const int shadowRow = view.rowIndexOf(TSrcWinLineView::childFor(view.rows.root.get(), sub->getShadowLine(0)));
    ASSERT_GT(shadowRow, 5);
    EXPECT_EQ(view.firstVisibleRow(), std::min(shadowRow, view.rowCount() - 5));
    view.scrollToRow(0);
    loaded();
    EXPECT_EQ(view.firstVisibleRow(), 0);
    EXPECT_EQ(view.shadowScrollDone(), 2);
}

TEST_F(SrcWinList, IndexOfPathSearchesTheRowsByTheirFullPath) {
    TGuiMouseEvent e;
    list->toggleRow(1, &e);  // rows 2 to 4: sub.ldr's lines below the first reference
    list->toggleRow(34, &e);  // rows 35 to 37: the same lines below the second one
    ASSERT_EQ(list->rowCount(), 38);
    TLinePath first, second;
    list->getRow(3)->getPath(first, false);
    list->getRow(36)->getPath(second, false);
    ASSERT_EQ(first.back(), second.back());  // one line, two paths
    struct Case {
        const TLinePath* path;
        int start, span, index;
    } cases[] = {
        {&first, 0, 0, 3},   {&second, 0, 0, 36}, {&second, 0, 30, -1},  // the span ends before it
        {&first, 4, 0, -1},  {&second, 36, 1, 36}, {&first, 3, 100, 3},  // never past the rows
        {&first, -1, 0, -1}, {&first, 0, -1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(list->indexOfPath(*c.path, c.start, c.span), c.index) << c.start << "+" << c.span;
    EXPECT_EQ(list->indexOfPath(TLinePath(), 0, 0), -1);
    TLinePath top = {list->getRow(1)->line};
    EXPECT_EQ(list->indexOfPath(top, 0, 0), 1);
}

TEST_F(SrcWinList, ARowDropMovesTheSelectedLinesAsOneUndoEntry) {
    session->setIntMode(imNormal);
    TGuiMouseEvent plain = click(false, false), add = click(true, false);
    list->clickRow(2, plain);  // the bricks at x 0 and 20
    list->clickRow(3, add);
    const std::string before = zarvo_test::savedText(session->subFile()->file());
    const int entries = session->historyCount();
    ASSERT_TRUE(list->canDragRow(2, plain));
    EXPECT_FALSE(list->canDragRow(2, add));
    ASSERT_TRUE(list->startRowDrag(1));
    ASSERT_EQ(session->toolMode(), 3);
    ASSERT_TRUE(list->hasInsertZones());
    owner.zone = below(14);  // the brick at x 220, behind the STEP
    ASSERT_TRUE(list->dropAtHotZone(dragSelection));
    EXPECT_EQ(session->toolMode(), 0);
    EXPECT_EQ(session->historyCount(), entries + 1);
    // FILE, sub, x 40 .. 180, STEP, x 200, 220, then the moved 0 and 20.
    std::vector<int> xs;
    for (int r = 2; r < 15; ++r)
        if (const TMatrix* m = list->getRow(r)->line->getMatrix())
            xs.push_back(int(m->pos().x));
    EXPECT_EQ(xs, (std::vector<int>{40, 60, 80, 100, 120, 140, 160, 180, 200, 220, 0, 20}));
    EXPECT_EQ(selectedRows(), (std::vector<int>{13, 14}));
    const std::string moved = zarvo_test::savedText(session->subFile()->file());
    ASSERT_TRUE(session->undo());
    EXPECT_EQ(zarvo_test::savedText(session->subFile()->file()), before);
    ASSERT_TRUE(session->redo());
    EXPECT_EQ(zarvo_test::savedText(session->subFile()->file()), moved);
    // Without a zone under the mouse the drop takes nothing and the drag ends.
    list->clickRow(2, plain);
    ASSERT_TRUE(list->startRowDrag(1));
    owner.zone = 0;
    EXPECT_FALSE(list->dropAtHotZone(dragSelection));
    EXPECT_EQ(session->historyCount(), entries + 1);
    // A working part dragged in is no selection drop.
    session->enterToolMode(3);
    owner.zone = above(2);
    EXPECT_FALSE(list->dropAtHotZone(dragWorkPart));
}

TEST_F(SrcWinList, ClicksOfThePlacingModesInsertAtTheRow) {
    TEditManager manager;
    setEditManager(&manager);
    setOpenSessions(&manager);
    manager.setWorkPart(list->getRow(2)->line->getRefSubFile(), false);
    TLDSubFile* sub = list->getRow(1)->line->getRefSubFile();
    auto present = [](const TLDSubFile* f) {
        int n = 0;
        for (int i = 0; i < f->lineCount(); ++i)
            n += f->lineAt(i)->getTextState() == tsParsed ? 1 : 0;
        return n;
    };
    struct Case {
        int intMode, toolMode, zone;
        bool release;            // a button release (tool modes 1 and 3), else a press
        int rows, subLines;      // afterwards (32 rows and 3 lines in sub.ldr before)
        int newRow;              // row of the new, selected line; -1: none among the rows
    } cases[] = {
        {imNormal, 2, above(2), false, 33, 3, 2},    // the working part before the brick at x 0
        {imNormal, 1, below(0), true, 33, 3, 1},     // dragged in from the part bin, let go
        {imNormal, 8, below(31), false, 33, 3, 32},  // a copy of the selection behind the last line
        {imNormal, 2, 0, false, 32, 3, -1},          // no place: the mode ends, nothing added
        // Into the referenced model: the list opens it to show the new line (with the brick
        // no longer selected, the click's row is not what it follows).
        {imNested, 2, into(1), false, 36, 4, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        session->setIntMode(c.intMode);
        TGuiMouseEvent press = click(false, false);
        list->clickRow(5, press);  // the brick at x 60 is selected
        const int pos = session->historyPos();
        session->enterToolMode(c.toolMode);
        owner.zone = c.zone;
        TGuiMouseEvent e;
        e.kind = c.release ? mouseLeftUp : mouseLeftDown;
        bool handled = false;
        if (c.release)
            list->releaseRow(e, handled);
        else
            handled = list->clickRow(c.zone, e);
        EXPECT_TRUE(handled || c.zone == 0);
        EXPECT_EQ(session->toolMode(), 0);
        EXPECT_EQ(list->rowCount(), c.rows);
        EXPECT_EQ(present(sub), c.subLines);
        const bool added = c.rows + c.subLines > 35 && c.zone != 0;
        EXPECT_EQ(session->historyPos(), pos + (added ? 1 : 0));
        if (c.newRow >= 0) {
            const TSelItem* main = session->selection()->mainItem();
            ASSERT_NE(main, nullptr);
            TLinePath path;
            for (int i = 0; i < main->count(); ++i)
                path.push_back(main->at(i));
            EXPECT_EQ(list->indexOfPath(path, 0, 0), c.newRow);
            if (c.toolMode == 8) {
                EXPECT_EQ(int(main->last()->getMatrix()->pos().x), 60);  // where the original stands
            } else {
                TString text;
                main->last()->getFileText(text);
                // The working part's reference, in the colour of the brick the click selected
                // (a selection made by hand sets the working colour).
                EXPECT_EQ(text.toUtf8().substr(0, 4), "1 4 ");
                EXPECT_EQ(text.toUtf8().substr(text.toUtf8().size() - 9), "brick.dat");
            }
        }
        while (session->historyPos() > pos)
            ASSERT_TRUE(session->undo());
        EXPECT_EQ(list->rowCount(), c.intMode == imNested ? 35 : 32);  // the model stays open
    }
}

TEST_F(SrcWinList, ARowsContextMenuIsTheSelectionsOrTheSelectOne) {
    session->setIntMode(imNormal);
    TGuiMouseEvent press = click(false, false);
    list->clickRow(4, press);
    list->getContextMenu(4);
    list->getContextMenu(5);
    EXPECT_EQ(list->getContextMenu(-1), nullptr);
    EXPECT_EQ(owner.menusAsked, (std::vector<bool>{true, false}));
}

// A click on the row of a grouped line selects its group (both rows show selected); another
// click on a member's row takes the group out, a plain line stays.
TEST_F(SrcWinList, AClickOnAGroupedRowSelectsItsGroup) {
    TGroupManager groups;
    setGroupManager(&groups);
    session->setIntMode(imNormal);
    session->subFile()->setSession(session, dkModel);
    TLDLineBase* a = list->getRow(3)->line;
    TLDLineBase* b = list->getRow(4)->line;
    TLDLineBase* c = list->getRow(6)->line;
    TEditSelection* sel = session->selection();
    sel->selectLines({a, b}, false, 0);
    TSelGroupSet* pair = groups.groupSelection(session, TString("Pair"), [] { return false; });
    ASSERT_NE(pair, nullptr);
    sel->clear(0);
    auto rowOf = [&](const TLDLineBase* line) {
        for (int r = 0; r < list->rowCount(); ++r)
            if (list->getRow(r)->line == line)
                return r;
        return -1;
    };
    TGuiMouseEvent plain = click(false, false), add = click(true, false);
    ASSERT_TRUE(list->clickRow(rowOf(b), plain));
    ASSERT_EQ(sel->count(), 1);
    EXPECT_EQ(sel->itemAt(0)->nested, pair);
    EXPECT_EQ(selectedRows(), (std::vector<int>{rowOf(a), rowOf(b)}));
    list->clickRow(rowOf(c), add);
    EXPECT_EQ(sel->count(), 2);
    list->clickRow(rowOf(a), plain);
    ASSERT_EQ(sel->count(), 1);
    EXPECT_EQ(sel->itemAt(0)->last(), c);
    groups.clear(session);
    session->subFile()->setSession(nullptr);
    setGroupManager(nullptr);
}
