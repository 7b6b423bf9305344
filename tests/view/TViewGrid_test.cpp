// When an editing view shows its grid: around a main item with an editable position the
// session's "selGridWanted" asks for, while the selection follows a tool (not over a source
// window), while inserting the working part and while moving the selection centre; never
// outside editing.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/TEnvDialogLinks.h"
#include "app/TEnvironmentManager.h"
#include "app/TGuiWidget.h"
#include "app/TNotifyHub.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditNotifications.h"
#include "edit/TEditSelection.h"
#include "edit/TWorkPart.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDLineKinds.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/ListDocs.h"
#include "render/TDrawList.h"
#include "render/TGuiMouseEvent.h"
#include "view/TEditWindow.h"
#include "view/TEditorView.h"
#include "view/TViewCamera.h"
#include "view/TWorkPartPreview.h"
#include "view/TextDocSource.h"

namespace {

using rendertest::ListDocs;
using TextSource = zarvo_test::TextDocSource<ListDocs>;

// The dialog links need a canvas to point at. These overrides do nothing, so the tests run without
// a real window behind the environment.
struct Canvas : TModalCanvas {
    void dropInput() override {}
    void takeFocus() override {}
    void requestRedraw(int) override {}
};

// A window that reports the source window's type.
struct SourceLike : TGuiWidget {
    TGuiWindowType getWindowType() const override { return gwtSourceWindow; }
};

// Which line of the test document a row selects. With selNone nothing is selected and the lookup
// below must come back empty.
enum Sel { selNone, selPart, selComment };

TEST(TEditorViewGrid, ShownForAnEditablePositionWhileTheSelectionFollowsTheTool) {
    // One situation per row. The tool and intMode numbers go unchanged to enterToolMode() and
    // setIntMode(), and the text in what names the situation they produce: tool 4 is "moving the
    // selection", intMode 0 is "viewing only". The last column is the expected gridShown().
    struct Row {
        const char* what;
        int intMode, tool;
        Sel sel;
        bool selGrid, overSource, workPart, shown;
    } rows[] = {
        {"selection grid around a part", 1, 0, selPart, true, false, false, true},
        {"selection grid, nested editing", 2, 0, selPart, true, false, false, true},
        {"selection grid around a comment", 1, 0, selComment, true, false, false, false},
        {"selection grid without a selection", 1, 0, selNone, true, false, false, false},
        {"nothing asks for it", 1, 0, selPart, false, false, false, false},
        {"moving the selection", 1, 4, selPart, false, false, false, true},
        {"dragging the selection", 1, 3, selPart, false, false, false, true},
        {"placing the selection", 1, 7, selPart, false, false, false, true},
        {"placing a group", 1, 9, selPart, false, false, false, true},
        {"moving a comment", 1, 4, selComment, false, false, false, false},
        {"rotating", 1, 6, selPart, false, false, false, false},
        {"dragging over a source window", 1, 3, selPart, false, true, false, false},
        {"moving the centre", 1, 5, selNone, false, false, false, true},
        {"inserting the working part", 1, 2, selNone, false, false, true, true},
        {"inserting without a working part", 1, 2, selNone, false, false, false, false},
        {"viewing only", 0, 4, selPart, true, false, true, false},
    };
    // Hub, environment, documents, manager and window are built anew for every row, so a
    // selection, hover or tool mode from one row cannot affect the next.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TNotifyHub hub;
        setNotifyHub(&hub);
        TEnvironmentManager env;
        setEnvironmentManager(&env);
        Canvas canvas;
        TEnvDialogLinks links;
        links.canvas = &canvas;
        env.setDialogLinks(links);
        env.resize(800, 600, false);
        {
            // The inner block ends the lives of the manager, the source and the documents, in that
            // order, while the environment and the hub are still registered.
            ListDocs docs;
            docs.part("plate.dat", 16);
            TextSource source(docs);
            source.texts["\\m\\grid.ldr"] = "0 Model\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 plate.dat\n0 a comment\n";
            TEditManager manager(&source);
            setEditManager(&manager);
            setOpenSessions(&manager);
            auto window = std::make_unique<TEditWindow>(&manager);
            TEditManagerSession* session = manager.openFile(TString("\\m\\grid.ldr"));
            TEditorView* view = window->currentView();
            ASSERT_NE(view, nullptr);
            bool incomplete = false;
            TDrawList list;
            view->draw(list, 400, 300, incomplete);
            TLDSubFile* sub = session->subFile();
            TLDLineBase* line = nullptr;
            // The loop has no break, so the last match wins. For selComment that is "0 a comment",
            // whatever kind the title line is given.
            for (int i = 0; i < sub->lineCount(); ++i)
                if ((row.sel == selPart && sub->lineAt(i)->isSubFileRef()) ||
                    (row.sel == selComment && sub->lineAt(i)->getLineKind() == lkComment))
                    line = sub->lineAt(i);
            // Guards the rows that expect no grid: without it they could pass merely because the
            // wanted line was not found and nothing was selected.
            ASSERT_EQ(line != nullptr, row.sel != selNone);
            if (line)
                session->selection()->selectLine(line, false, 0);
            if (row.workPart)
                manager.setWorkPart(docs.part("brick.dat", 16), true);
            session->setSelGridWanted(row.selGrid);
            if (row.overSource) {
                auto* srcWin = new SourceLike;  // the manager owns it
                // The bounds run from 0 to 100 in both directions, so the mouse move to 50, 50
                // below lands inside this window and makes it the hovered one.
                srcWin->setBounds(TRect(0, 0, 100, 100), true);
                env.addWindow(srcWin);
                TGuiMouseEvent move;
                move.kind = mouseMove;
                move.x = move.y = 50;
                env.processInput(move);
                // Without the hover this row would be the same as "dragging the selection", which
                // expects the grid to be shown.
                ASSERT_EQ(env.hoveredWindow(), srcWin);
            }
            // The interaction mode is set after the tool, so the row's intMode is what holds when
            // the grid is checked.
            session->enterToolMode(row.tool);
            session->setIntMode(row.intMode, false, false);
            EXPECT_EQ(view->gridShown(), row.shown);
            if (row.intMode != 0) {
                // Unlike the grid, this does not follow selGridWanted. The row "selection grid
                // around a part" shows the grid, yet with tool 0 it expects false here. Dragging a
                // part (tool 3) gives true, and the same drag over the source window gives false.
                EXPECT_EQ(session->canUseMainItemProps(),
                          row.sel == selPart && !row.overSource &&
                              (row.tool == 3 || row.tool == 4 || row.tool == 7 || row.tool == 9));
            }
            // These two depend on the selected line alone: a part has properties and a position
            // even in the "viewing only" and "rotating" rows, where no grid is shown.
            EXPECT_EQ(session->mainItemHasProps(), row.sel == selPart);
            EXPECT_EQ(session->mainItemHasPosition(), row.sel == selPart);
            // The window was built on a pointer to the manager, so it has to go before the manager
            // leaves scope.
            window.reset();
        }
        // Both globals point at locals of this iteration and are cleared before those are
        // destroyed.
        setEnvironmentManager(nullptr);
        setNotifyHub(nullptr);
    }
}


// While the working part is inserted, near and far keep its box where the preview draws it: a
// part's and a template line's (a path point's) alike.
TEST(TEditorViewDepth, TheInsertedWorkingPartKeepsItsBoxWhateverItsKind) {
    for (const bool asLine : {false, true}) {
        SCOPED_TRACE(asLine ? "path point" : "part");
        TNotifyHub hub;
        setNotifyHub(&hub);
        TEnvironmentManager env;
        setEnvironmentManager(&env);
        Canvas canvas;
        TEnvDialogLinks links;
        links.canvas = &canvas;
        env.setDialogLinks(links);
        env.resize(800, 600, false);
        {
            ListDocs docs;
            docs.part("plate.dat", 16);
            TextSource source(docs);
            source.texts["\\m\\depth.ldr"] = "0 Model\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 plate.dat\n";
            TEditManager manager(&source);
            setEditManager(&manager);
            setOpenSessions(&manager);
            auto window = std::make_unique<TEditWindow>(&manager);
            TEditManagerSession* session = manager.openFile(TString("\\m\\depth.ldr"));
            TEditorView* view = window->currentView();
            ASSERT_NE(view, nullptr);
            bool incomplete = false;
            TDrawList list;
            view->draw(list, 400, 300, incomplete);
            // A working part is either a whole subfile or a single line. The line comes from the
            // manager's own templates, so no document has to supply it.
            if (asLine)
                manager.setWorkPartLine(manager.getLineTemplate(lkPathPointBezier), false);
            else
                manager.setWorkPart(docs.part("brick.dat", 16), false);
            ASSERT_FALSE(manager.workPart().isEmpty());
            // Tool 2 is the inserting tool, as in the grid table above.
            session->enterToolMode(2);
            TViewDepthExtras extras;
            TBoundBox box;
            // The result refers to the caller's box: itemBox is set to its address, so box must
            // live as long as extras is used.
            ASSERT_TRUE(view->depthExtras(extras, box));
            ASSERT_EQ(extras.itemBox, &box);
            ASSERT_TRUE(box.valid);
            EXPECT_GT(box.extMax().x - box.extMin().x, 0);
            TBoundBox own;
            // A true return does not promise a usable box: validity is required for the line
            // alone, further down.
            ASSERT_TRUE(manager.workPart().getBounds(own));
            if (asLine) {
                // At the insertion point (the origin): the line's own box. (The part here has
                // no measured bounds and is kept by its drawn mesh.)
                ASSERT_TRUE(own.valid);
                EXPECT_NEAR(box.extMin().x, own.extMin().x, 1e-6);
                EXPECT_NEAR(box.extMax().x, own.extMax().x, 1e-6);
                // In y just the height is compared, while in x both edges must match.
                EXPECT_NEAR(box.extMax().y - box.extMin().y, own.extMax().y - own.extMin().y, 1e-6);
            }
            // The preview draws a meta template line itself; a part and a triangle draw none.
            EXPECT_EQ(toRenderWorkPart(manager.workPart()).previewLine, asLine ? manager.workPart().line() : nullptr);
            // The triangle is also set as a template line, so having a line is not enough for
            // previewLine to be filled; the kind of line decides.
            manager.setWorkPartLine(manager.getLineTemplate(lkTriangle), false);
            EXPECT_EQ(toRenderWorkPart(manager.workPart()).previewLine, nullptr);
            window.reset();
        }
        setEnvironmentManager(nullptr);
        setNotifyHub(nullptr);
    }
}


// The pin (perspective) and the edit rectangle (orthographic) are switched through the session,
// which asks for an info update with code 3 or 4 and takes the view state as its own.
TEST(TEditorViewHelpers, SwitchingPinOrRectangleAsksForTheirInfoUpdate) {
    // Records the first payload value of each session notification that arrives as an info update,
    // in order of arrival.
    struct InfoCodes : TNotifyClient {
        InfoCodes() { subscribe(nkInfoUpdate); }
        void onNotify(TAppNotification* msg) override {
            if (auto* n = notificationCast<TSessionNotification>(msg))
                codes.push_back(n->payload().values[0]);
        }
        std::vector<int> codes;
    };
    TNotifyHub hub;
    setNotifyHub(&hub);
    TEnvironmentManager env;
    setEnvironmentManager(&env);
    Canvas canvas;
    TEnvDialogLinks links;
    links.canvas = &canvas;
    env.setDialogLinks(links);
    env.resize(800, 600, false);
    {
        ListDocs docs;
        docs.part("plate.dat", 16);
        TextSource source(docs);
        source.texts["\\m\\helpers.ldr"] = "0 Model\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 plate.dat\n";
        TEditManager manager(&source);
        setEditManager(&manager);
        setOpenSessions(&manager);
        auto window = std::make_unique<TEditWindow>(&manager);
        TEditManagerSession* session = manager.openFile(TString("\\m\\helpers.ldr"));
        TEditorView* view = window->currentView();
        ASSERT_NE(view, nullptr);
        // Created after the file is opened, so updates sent during opening are not in codes and
        // the exact comparisons below hold.
        InfoCodes seen;
        // Starts from 0 so that the 3 expected later must come from switching the pin.
        session->setViewStateSource(0);
        view->camera().setPerspective(true, true);
        // The current state is read and inverted, so the test works whichever way the pin starts
        // out.
        const bool pin = session->editPinWanted();
        ASSERT_TRUE(view->setHelperVisible(!pin));
        EXPECT_EQ(session->editPinWanted(), !pin);
        EXPECT_EQ(seen.codes, std::vector<int>{3});
        EXPECT_EQ(session->viewStateSource(), 3);
        ASSERT_TRUE(view->setHelperVisible(!pin));  // unchanged: nothing to tell
        EXPECT_EQ(seen.codes, std::vector<int>{3});
        // The same setHelperVisible() call now acts on the rectangle, because the camera's
        // projection picks the helper. The list therefore grows from 3 to 3, 4.
        view->camera().setPerspective(false, true);
        const bool rect = session->editRectWanted();
        ASSERT_TRUE(view->setHelperVisible(!rect));
        EXPECT_EQ(session->editRectWanted(), !rect);
        EXPECT_EQ(seen.codes, (std::vector<int>{3, 4}));
        window.reset();
    }
    setEnvironmentManager(nullptr);
    setNotifyHub(nullptr);
}

}  // namespace
