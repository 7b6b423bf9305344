// When an editing view shows its grid: around a main item with an editable position the
// session's "selGridWanted" asks for, while the selection follows a tool (not over a source
// window), while inserting the working part and while moving the selection centre; never
// outside editing.
#include <gtest/gtest.h>

#include <memory>

#include "app/TEnvDialogLinks.h"
#include "app/TEnvironmentManager.h"
#include "app/TGuiWidget.h"
#include "app/TNotifyHub.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDLineKinds.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/ListDocs.h"
#include "render/TDrawList.h"
#include "render/TGuiMouseEvent.h"
#include "view/TEditWindow.h"
#include "view/TEditorView.h"
#include "view/TextDocSource.h"

namespace {

using rendertest::ListDocs;
using TextSource = zarvo_test::TextDocSource<ListDocs>;

struct Canvas : TModalCanvas {
    void dropInput() override {}
    void takeFocus() override {}
    void requestRedraw(int) override {}
};

// A window that reports the source window's type.
struct SourceLike : TGuiWidget {
    int getWindowType() const override { return 3; }
};

enum Sel { selNone, selPart, selComment };

TEST(TEditorViewGrid, ShownForAnEditablePositionWhileTheSelectionFollowsTheTool) {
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
            for (int i = 0; i < sub->lineCount(); ++i)
                if ((row.sel == selPart && sub->lineAt(i)->isSubFileRef()) ||
                    (row.sel == selComment && sub->lineAt(i)->getLineKind() == lkComment))
                    line = sub->lineAt(i);
            ASSERT_EQ(line != nullptr, row.sel != selNone);
            if (line)
                session->selection()->selectLine(line, false, 0);
            if (row.workPart)
                manager.setWorkPart(docs.part("brick.dat", 16), true);
            session->setSelGridWanted(row.selGrid);
            if (row.overSource) {
                auto* srcWin = new SourceLike;  // the manager owns it
                srcWin->setBounds(TRect(0, 0, 100, 100), true);
                env.addWindow(srcWin);
                TGuiMouseEvent move;
                move.kind = mouseMove;
                move.x = move.y = 50;
                env.processInput(move);
                ASSERT_EQ(env.hoveredWindow(), srcWin);
            }
            session->enterToolMode(row.tool);
            session->setIntMode(row.intMode, false, false);
            EXPECT_EQ(view->gridShown(), row.shown);
            if (row.intMode != 0) {
                EXPECT_EQ(session->canUseMainItemProps(),
                          row.sel == selPart && !row.overSource &&
                              (row.tool == 3 || row.tool == 4 || row.tool == 7 || row.tool == 9));
            }
            EXPECT_EQ(session->mainItemHasProps(), row.sel == selPart);
            EXPECT_EQ(session->mainItemHasPosition(), row.sel == selPart);
            window.reset();
        }
        setEnvironmentManager(nullptr);
        setNotifyHub(nullptr);
    }
}

}  // namespace
