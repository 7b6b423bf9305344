// Part snapping through the view's pointer path, headless: a 2x4 brick with anti-studs dragged,
// inserted as the working part, duplicated or pasted over a 2x4 plate with studs lands on the
// plate on the stud grid as one undo entry; the hot object of a snap meta line.
#include "view/TSelectionDragOp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "app/TDragOp.h"
#include "app/TEnvironmentManager.h"
#include "app/TGuiWidget.h"
#include "edit/EditFixture.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "edit/TEditSettings.h"
#include "edit/TWorkPart.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDLineKinds.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/ListDocs.h"
#include "render/TGLProjection.h"
#include "render/TGridDrawing.h"
#include "render/TManipDrawing.h"
#include "render/TRenderColors.h"
#include "render/TGuiMouseEvent.h"
#include "support/LogCapture.h"
#include "view/TEditWindow.h"
#include "view/TEditorView.h"
#include "view/TSrcWinLineList.h"
#include "view/THotObjects.h"
#include "view/TRotationCtrl.h"
#include "view/TextDocSource.h"

namespace {

using rendertest::ListDocs;

using SelectionDragOpTextSource = zarvo_test::TextDocSource<ListDocs>;

// A 2x4 plate with its eight studs on its top (y 0), a 2x4 brick with eight anti-studs on its
// bottom (y 24); the brick starts off to the side and above, at an off-grid position.
const char* const kSelectionDragOpModel =
    "0 Model\r\n"
    "1 4 0 0 0 1 0 0 0 1 0 0 0 1 plate2x4.dat\r\n"
    "1 1 123.5 -57.25 71.75 1 0 0 0 1 0 0 0 1 brick2x4.dat\r\n";

struct SnapDrag {
    explicit SnapDrag(const char* model = kSelectionDragOpModel) {
        setNotifyHub(&hub);
        docs.part("plate2x4.dat", 16, "0 !ZARVO SNAP_CYL [ID=stud] [gender=M] [secs=R 6 4] [grid=C 4 C 2 20 20]\n");
        docs.part("brick2x4.dat", 16,
                  "0 !ZARVO SNAP_CYL [ID=antistud] [gender=F] [secs=R 6 4] [pos=0 24 0] [grid=C 4 C 2 20 20]\n");
        source = std::make_unique<SelectionDragOpTextSource>(docs);
        source->texts["\\m\\snap.ldr"] = model;
        manager = std::make_unique<TEditManager>(source.get());
        setEditManager(manager.get());
        setOpenSessions(manager.get());
        window = std::make_unique<TEditWindow>(manager.get());
        session = manager->openFile(TString("\\m\\snap.ldr"));
        view = window->currentView();
        if (!view)
            return;
        bool incomplete = false;
        TDrawList list;
        view->draw(list, 400, 300, incomplete);
        lines = zarvo_test::EditFixture::placed(session);
    }
    ~SnapDrag() {
        window.reset();
        manager.reset();
        setNotifyHub(nullptr);
    }
    void redraw() {
        bool incomplete = false;
        TDrawList list;
        view->draw(list, 400, 300, incomplete);
    }
    void send(int kind, int x, int y) {
        TGuiMouseEvent e;
        e.kind = kind;
        e.topX = x;
        e.topY = y;
        e.leftHeld = kind == mouseLeftDown || kind == mouseMove;
        view->onPointerEvent(e);
    }
    // A pointer move over the model point.
    void moveOver(const TPoint3& p) {
        int x = 0, y = 0;
        pixelOf(p, x, y);
        send(mouseMove, x, y);
    }
    void pressOver(const TPoint3& p) {
        int x = 0, y = 0;
        pixelOf(p, x, y);
        send(mouseLeftDown, x, y);
    }
    void pixelOf(const TPoint3& p, int& x, int& y) {
        int px = 0, py = 0;
        view->camera().projection().projectToPixel(p, px, py, false);
        x = px;
        y = view->camera().viewportHeight() - py;
    }
    // Presses on the brick, moves 4 px to start the selection drag, then moves the pointer over
    // the model point `over` and drops on the window (released over `release` when given, with
    // no move seen there).
    void dragBrickOver(const TPoint3& over, const TPoint3* release = nullptr) {
        TLDLineBase* brick = lines[1];
        session->selection()->selectLine(brick, false, 0);
        redraw();
        int x = 0, y = 0;
        pixelOf(brick->getMatrix()->pos(), x, y);
        session->setHotIntObj(THotTarget{brick, nullptr, 0}, hkRefLine, view,
                              std::make_unique<THotPath>(THotPath{brick}));
        send(mouseLeftDown, x, y);
        send(mouseMove, x + 4, y);
        ASSERT_EQ(session->toolMode(), 3) << "the selection drag started";
        pixelOf(over, x, y);
        send(mouseMove, x, y);
        TSelectionDragOp op(window.get(), session);
        bool accepted = false;
        TGuiMouseEvent up = releaseAt(release ? *release : over);
        window->dropObject(op, up, accepted);
        ASSERT_TRUE(accepted);
        op.onDrop(window.get());
    }
    // The button release over a model point, as the window receives it in a drop.
    TGuiMouseEvent releaseAt(const TPoint3& p) {
        TGuiMouseEvent e;
        pixelOf(p, e.topX, e.topY);
        return e;
    }

    TNotifyHub hub;
    ListDocs docs;
    std::unique_ptr<SelectionDragOpTextSource> source;
    std::unique_ptr<TEditManager> manager;
    std::unique_ptr<TEditWindow> window;
    TEditManagerSession* session = nullptr;
    TEditorView* view = nullptr;
    std::vector<TLDLineBase*> lines;
};

double offGrid(double v) { return std::fabs(v - 20 * std::round(v / 20)); }

// A brick standing on the 2x4 plate: bottom on the plate top, over its studs, unturned.
bool onPlateStuds(const TMatrix& m) {
    bool unturned = true;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            unturned = unturned && std::fabs(m.m[r][c] - (r == c ? 1 : 0)) < 1e-6;
    const TPoint3 p = m.pos();
    return unturned && std::fabs(p.y + 24) < 1e-6 && offGrid(p.x) < 1e-6 && offGrid(p.z) < 1e-6 &&
           std::fabs(p.x) <= 40 + 1e-6 && std::fabs(p.z) <= 20 + 1e-6;
}

}  // namespace

TEST(TSelectionDragOp, ABrickDraggedOverAPlateSnapsOntoItsStudsAsOneUndoEntry) {
    SnapDrag d;
    ASSERT_NE(d.view, nullptr);
    ASSERT_EQ(d.lines.size(), 2u);
    d.view->state().setPartSnapping(true);
    const TMatrix before = *d.lines[1]->getMatrix();
    const int entries = d.session->historyCount();

    d.dragBrickOver(TPoint3(3, -24, -2));
    const TMatrix after = *d.lines[1]->getMatrix();
    EXPECT_EQ(d.session->historyCount(), entries + 1);
    // Its bottom (24 below its origin) on the plate top, over the studs, unturned.
    EXPECT_NEAR(after.pos().y, -24, 1e-6);
    EXPECT_LT(offGrid(after.pos().x), 1e-6) << after.pos().x;
    EXPECT_LT(offGrid(after.pos().z), 1e-6) << after.pos().z;
    EXPECT_LE(std::fabs(after.pos().x), 40 + 1e-6);
    EXPECT_LE(std::fabs(after.pos().z), 20 + 1e-6);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(after.m[r][c], r == c ? 1 : 0, 1e-6) << r << "," << c;
    EXPECT_NE(d.view->session()->toolMode(), 3) << "the drop ended the drag";

    ASSERT_TRUE(d.session->undo());
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(d.lines[1]->getMatrix()->m[r][c], before.m[r][c], 1e-9) << r << "," << c;
}

TEST(TSelectionDragOp, WithPartSnappingOffTheSameDragDoesNotSnap) {
    SnapDrag d;
    ASSERT_NE(d.view, nullptr);
    ASSERT_EQ(d.lines.size(), 2u);
    ASSERT_FALSE(d.view->state().partSnapping());
    const TMatrix before = *d.lines[1]->getMatrix();
    const int entries = d.session->historyCount();

    d.dragBrickOver(TPoint3(3, -24, -2));
    const TMatrix after = *d.lines[1]->getMatrix();
    EXPECT_EQ(d.session->historyCount(), entries + 1);
    // Moved on the editing plane only: its height stays, and it is not on the stud grid.
    EXPECT_NEAR(after.pos().y, before.pos().y, 1e-6);
    EXPECT_GT(offGrid(after.pos().x) + offGrid(after.pos().z), 1e-3);
}

// Placing modes that put new lines in: the working part (2), the duplicate (7) and the paste (9)
// placements follow the pointer and, with part snapping on, snap onto the plate; the press
// commits the previewed placement as one undo entry.
TEST(TSelectionDragOp, PlacingModesSnapTheNewBrickOntoThePlateOnlyWithPartSnapping) {
    enum How { workPart, duplicate, paste };
    for (How how : {workPart, duplicate, paste})
        for (bool snapping : {true, false}) {
            SCOPED_TRACE(std::string(how == workPart ? "working part" : how == duplicate ? "duplicate" : "paste") +
                         (snapping ? ", snapping" : ", no snapping"));
            SnapDrag d;
            ASSERT_NE(d.view, nullptr);
            ASSERT_EQ(d.lines.size(), 2u);
            d.view->state().setPartSnapping(snapping);
            TLDLineBase* brick = d.lines[1];
            const TMatrix brickBefore = *brick->getMatrix();
            if (how == workPart) {
                d.manager->setWorkPart(brick->getRefSubFile(), true);
                d.session->enterToolMode(2);
            } else {
                d.session->selection()->selectLine(brick, false, 0);
                if (how == duplicate)
                    ASSERT_TRUE(d.session->duplicateSelection());
                else
                    ASSERT_TRUE(d.session->pasteText(TString("1 1 200 -80 40 1 0 0 0 1 0 0 0 1 brick2x4.dat"),
                                                     nullptr));
            }
            ASSERT_EQ(d.session->toolMode(), how == workPart ? 2 : how == duplicate ? 7 : 9);
            const int entries = d.session->historyCount();
            d.redraw();
            d.moveOver(TPoint3(3, -24, -2));
            if (snapping && how == workPart) {
                EXPECT_TRUE(onPlateStuds(d.session->centreMatrix())) << "the preview is the snapped placement";
            }
            d.pressOver(TPoint3(3, -24, -2));
            EXPECT_EQ(d.session->toolMode(), 0);
            EXPECT_EQ(d.session->historyCount(), entries + 1);
            const std::vector<TLDLineBase*> now = zarvo_test::EditFixture::placed(d.session);
            ASSERT_EQ(now.size(), 3u);
            const TMatrix placed = *now[2]->getMatrix();
            EXPECT_EQ(onPlateStuds(placed), snapping) << placed.pos().x << " " << placed.pos().y << " "
                                                      << placed.pos().z;
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    EXPECT_EQ(brick->getMatrix()->m[r][c], brickBefore.m[r][c]) << "the original stays";
            ASSERT_TRUE(d.session->undo());
            EXPECT_EQ(zarvo_test::EditFixture::placed(d.session).size(), 2u);
        }
}

// Without a working part the insertion mode hands over no placement and a press inserts nothing.
TEST(TSelectionDragOp, InsertingWithoutAWorkingPartChangesNothing) {
    SnapDrag d;
    ASSERT_NE(d.view, nullptr);
    d.view->state().setPartSnapping(true);
    d.session->enterToolMode(2);
    const int entries = d.session->historyCount();
    EXPECT_FALSE(d.view->previewWorkPart());
    d.pressOver(TPoint3(3, -24, -2));
    EXPECT_EQ(d.session->historyCount(), entries);
    EXPECT_EQ(zarvo_test::EditFixture::placed(d.session).size(), 2u);
}

// A snap meta line of the edited file: its hot object (kind 18) names the meta kind and where it
// is; a press selects the line and moving past the slop drags it; the drop moves it, one entry.
TEST(TSelectionDragOp, ASnapMetaLineIsHotSelectedByAPressAndDraggedLikeALine) {
    SnapDrag d("0 Part\r\n"
               "0 !ZARVO SNAP_CYL [ID=stud] [gender=M] [secs=R 6 4] [pos=10 0 20]\r\n"
               "0 a comment\r\n"
               "1 4 0 0 0 1 0 0 0 1 0 0 0 1 plate2x4.dat\r\n");
    ASSERT_NE(d.view, nullptr);
    TLDSubFile* sub = d.session->subFile();
    TLDLineBase* meta = nullptr;
    TLDLineBase* comment = nullptr;
    for (int i = 0; i < sub->lineCount(); ++i) {
        TLDLineBase* line = sub->lineAt(i);
        if (line->getLineKind() == lkSnapCyl)
            meta = line;
        else if (line->getLineKind() == lkComment)
            comment = line;
    }
    ASSERT_NE(meta, nullptr);
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(hotKindOfLine(meta), hkSnapMeta);
    EXPECT_EQ(hotKindOfLine(comment), hkNothing);
    EXPECT_EQ(hotKindOfLine(d.lines.back()), hkRefLine);

    THotIntObj* hot = d.session->setHotIntObj(THotTarget{meta, nullptr, 0}, hotKindOfLine(meta), d.view,
                                              std::make_unique<THotPath>(THotPath{meta}));
    ASSERT_NE(hot, nullptr);
    EXPECT_EQ(hot->kind(), hkSnapMeta);
    TGuiMouseEvent hover;
    hot->getHintText(hover);
    EXPECT_EQ(hover.cursor, 6);
    EXPECT_EQ(hover.hint.toUtf8(), "Zarvo cylindrical snap info meta. at " + TPoint3(10, 0, 20).toText().toUtf8());

    const int entries = d.session->historyCount();
    int x = 0, y = 0;
    d.pixelOf(TPoint3(10, 0, 20), x, y);
    d.send(mouseLeftDown, x, y);
    ASSERT_EQ(d.session->selection()->totalLines(), 1);
    EXPECT_EQ(d.session->selection()->mainItem()->line(), meta);
    d.send(mouseMove, x + 2, y);
    EXPECT_EQ(d.session->toolMode(), 0) << "inside the slop";
    d.send(mouseMove, x + 30, y + 10);
    ASSERT_EQ(d.session->toolMode(), 3) << "the drag started";
    d.send(mouseMove, x + 40, y + 20);
    TSelectionDragOp op(d.window.get(), d.session);
    op.onDrop(d.window.get());
    EXPECT_EQ(d.session->historyCount(), entries + 1);
    const TPoint3 moved = meta->getMatrix()->pos();
    EXPECT_GT(std::fabs(moved.x - 10) + std::fabs(moved.z - 20), 1.0) << "the meta moved";
    ASSERT_TRUE(d.session->undo());
    EXPECT_NEAR(meta->getMatrix()->pos().x, 10, 1e-9);
    EXPECT_NEAR(meta->getMatrix()->pos().z, 20, 1e-9);
}

// A working part dragged in over the window: entering starts inserting it (tool mode 1), the
// preview snaps onto the plate and the drop puts it in there as one entry; leaving instead
// ends the mode with nothing inserted.
TEST(TSelectionDragOp, AWorkingPartDraggedInSnapsAndGoesInOnTheDropOrNotAtAllWhenItLeaves) {
    for (bool drop : {true, false}) {
        SCOPED_TRACE(drop ? "dropped" : "taken out again");
        SnapDrag d;
        ASSERT_NE(d.view, nullptr);
        TEnvironmentManager env;
        setEnvironmentManager(&env);
        d.view->state().setPartSnapping(true);
        d.manager->setWorkPart(d.lines[1]->getRefSubFile(), true);
        env.beginDragOp(std::make_unique<TDragOp>(dragWorkPart, nullptr));
        const int entries = d.session->historyCount();
        TGuiMouseEvent enter;
        d.window->mouseEnter(enter);
        EXPECT_EQ(d.session->toolMode(), 1);
        d.moveOver(TPoint3(3, -24, -2));
        EXPECT_TRUE(onPlateStuds(d.session->centreMatrix()));
        if (drop) {
            TDragOp op(dragWorkPart, nullptr);
            TGuiMouseEvent release = d.releaseAt(TPoint3(3, -24, -2));
            bool accepted = false;
            d.window->dropObject(op, release, accepted);
            EXPECT_TRUE(accepted);
            EXPECT_EQ(d.session->historyCount(), entries + 1);
            const std::vector<TLDLineBase*> now = zarvo_test::EditFixture::placed(d.session);
            ASSERT_EQ(now.size(), 3u);
            EXPECT_TRUE(onPlateStuds(*now[2]->getMatrix()));
        } else {
            d.window->mouseLeave();
            EXPECT_EQ(d.session->historyCount(), entries);
            EXPECT_EQ(zarvo_test::EditFixture::placed(d.session).size(), 2u);
        }
        EXPECT_EQ(d.session->toolMode(), 0);
        env.cancelDragOp();
        setEnvironmentManager(nullptr);
    }
}

// A part bin tool's line dragged in: it goes in on the drop as INS puts it in; where it may not
// go (a geometry line outside a part, a path anchor outside a path part, a session only
// viewing), the drop says what INS says.
TEST(TSelectionDragOp, AToolLineDroppedInGoesInOrSaysWhatInsSays) {
    struct Case {
        const char* name;
        int kind;
        bool viewing;
        const char* message;  // null: inserted
    };
    const Case cases[] = {
        {"comment", lkComment, false, nullptr},
        {"line outside a part", lkLine, false, "This kind of item is only allowed in parts."},
        {"path anchor outside a path part", lkPathAnchor, false, "Part usage not allowed in this kind of subfile."},
        {"comment while viewing", lkComment, true, "Editing is disabled in the current interaction mode."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // What the drop does, then what INS does with the same line.
        for (bool drop : {true, false}) {
            SnapDrag d;
            ASSERT_NE(d.view, nullptr);
            zarvo_test::LogCapture log;
            TEnvironmentManager env;
            setEnvironmentManager(&env);
            if (c.viewing)
                d.session->setIntMode(imView);
            TLDLineBase* tool = d.manager->getLineTemplate(c.kind);
            ASSERT_NE(tool, nullptr);
            d.manager->setWorkPartLine(tool, true);
            const int entries = d.session->historyCount();
            const int lines = d.session->subFile()->lineCount();
            bool done = false;
            if (drop) {
                env.beginDragOp(std::make_unique<TDragOp>(dragWorkPart, nullptr));
                TGuiMouseEvent enter;
                d.window->mouseEnter(enter);
                d.moveOver(TPoint3(3, -24, -2));
                TDragOp op(dragWorkPart, nullptr);
                TGuiMouseEvent release = d.releaseAt(TPoint3(3, -24, -2));
                d.window->dropObject(op, release, done);
                env.cancelDragOp();
            } else {
                TWorkPart record;
                record.setLine(tool);
                done = d.manager->insertWorkPartInSession(record);
            }
            SCOPED_TRACE(drop ? "dropped" : "INS");
            EXPECT_EQ(done, c.message == nullptr);
            EXPECT_EQ(d.session->historyCount(), entries + (c.message ? 0 : 1));
            EXPECT_EQ(d.session->subFile()->lineCount(), lines + (c.message ? 0 : 1));
            if (c.message) {
                EXPECT_TRUE(log.contains(c.message)) << log.dump();
            }
            EXPECT_EQ(d.session->toolMode(), 0);
            setEnvironmentManager(nullptr);
        }
    }
}

// A fast drag: the release comes over another place than the last move. The part lands where it
// is let go, as if the last move had been there, for the dragged selection and the working part.
TEST(TSelectionDragOp, APartLandsWhereTheReleaseIsNotWhereTheLastMoveWas) {
    const TPoint3 lastMove(3, -24, -2), release(-37, -24, 17);
    for (bool workPart : {false, true}) {
        SCOPED_TRACE(workPart ? "working part" : "selection");
        // The placement of a drag whose last move is over `moved`, released over `let`.
        auto landing = [&](const TPoint3& moved, const TPoint3& let) {
            SnapDrag d;
            EXPECT_NE(d.view, nullptr);
            if (!d.view)
                return TMatrix();
            d.view->state().setPartSnapping(true);
            if (!workPart) {
                d.dragBrickOver(moved, &let);
                return *d.lines[1]->getMatrix();
            }
            TEnvironmentManager env;
            setEnvironmentManager(&env);
            d.manager->setWorkPart(d.lines[1]->getRefSubFile(), true);
            env.beginDragOp(std::make_unique<TDragOp>(dragWorkPart, nullptr));
            TGuiMouseEvent enter;
            d.window->mouseEnter(enter);
            d.moveOver(moved);
            TDragOp op(dragWorkPart, nullptr);
            bool accepted = false;
            TGuiMouseEvent up = d.releaseAt(let);
            d.window->dropObject(op, up, accepted);
            EXPECT_TRUE(accepted);
            env.cancelDragOp();
            setEnvironmentManager(nullptr);
            const std::vector<TLDLineBase*> now = zarvo_test::EditFixture::placed(d.session);
            return now.size() == 3 ? *now[2]->getMatrix() : TMatrix();
        };
        const TMatrix atMove = landing(lastMove, lastMove);
        const TMatrix atRelease = landing(release, release);
        const TMatrix fast = landing(lastMove, release);
        ASSERT_TRUE(onPlateStuds(atRelease) && onPlateStuds(atMove));
        ASSERT_GT((atMove.pos() - atRelease.pos()).length(), 19) << "the two places snap apart";
        EXPECT_NEAR((fast.pos() - atRelease.pos()).length(), 0, 1e-6)
            << fast.pos().x << " " << fast.pos().y << " " << fast.pos().z;
    }
}

// The editing grid shows while the selection follows the pointer on the editing plane, around
// the point it lands on, and hides while part snapping places it.
TEST(TSelectionDragOp, TheGridFollowsAnUnsnappedDragAndHidesWhileSnapped) {
    for (bool snapping : {false, true}) {
        SCOPED_TRACE(snapping ? "part snapping" : "no part snapping");
        SnapDrag d;
        ASSERT_NE(d.view, nullptr);
        ASSERT_EQ(d.lines.size(), 2u);
        d.view->state().setPartSnapping(snapping);
        TLDLineBase* brick = d.lines[1];
        d.session->selection()->selectLine(brick, false, 0);
        d.redraw();
        TManipDrawing grid;
        bool xorLines = true;
        EXPECT_FALSE(d.view->buildGrid(grid, xorLines)) << "no grid wanted while nothing moves";
        EXPECT_TRUE(grid.points.empty());
        // The session's "selGridWanted" shows it around the selection; viewing only hides it.
        d.session->setSelGridWanted(true);
        EXPECT_TRUE(d.view->gridShown());
        const int intMode = d.session->intMode();
        d.session->setIntMode(0, false, false);
        EXPECT_FALSE(d.view->gridShown());
        d.session->setIntMode(intMode, false, false);
        d.session->setSelGridWanted(false);
        int x = 0, y = 0;
        d.pixelOf(brick->getMatrix()->pos(), x, y);
        d.session->setHotIntObj(THotTarget{brick, nullptr, 0}, hkRefLine, d.view,
                                std::make_unique<THotPath>(THotPath{brick}));
        d.send(mouseLeftDown, x, y);
        d.send(mouseMove, x + 4, y);
        ASSERT_EQ(d.session->toolMode(), 3);
        d.moveOver(TPoint3(3, -24, -2));
        EXPECT_EQ(d.view->snapped(), snapping);
        EXPECT_EQ(d.view->gridShown(), !snapping);
        EXPECT_EQ(d.view->buildGrid(grid, xorLines), !snapping);
        if (snapping) {
            EXPECT_TRUE(grid.points.empty());
            continue;
        }
        // Cursor lines in "editor_gridMousePos" through the landing point.
        const TVec4 mouse = renderColors().color("editor_gridMousePos");
        const TPoint3 cursor = d.session->publishedCentre();
        int a = 0, b = 0, n = 0;
        gridPlaneAxes(int(d.view->camera().editPlane()), a, b, n);
        auto comp = [](const TVec3& p, int i) { return double(i == 0 ? p.x : i == 1 ? p.y : p.z); };
        auto compP = [](const TPoint3& p, int i) { return i == 0 ? p.x : i == 1 ? p.y : p.z; };
        int cursorLines = 0;
        for (const TManipDrawing::Batch& batch : grid.batches)
            if (batch.colour == mouse)
                for (int i = batch.first; i + 1 < batch.first + batch.count; i += 2) {
                    const TVec3& p = grid.points[size_t(i)];
                    const TVec3& q = grid.points[size_t(i + 1)];
                    EXPECT_NEAR(comp(p, n), compP(cursor, n), 1e-3);
                    const bool alongB = std::fabs(comp(p, a) - comp(q, a)) < 1e-6;
                    if (alongB)
                        EXPECT_NEAR(comp(p, a), compP(cursor, a), 0.02);
                    else
                        EXPECT_NEAR(comp(p, b), compP(cursor, b), 0.02);
                    ++cursorLines;
                }
        EXPECT_EQ(cursorLines, 2);
    }
}

namespace {

// The source window as its line list sees it: a widget of kind 3 while a drag runs.
struct DragSourceWindow : TGuiWidget {
    TGuiWindowType getWindowType() const override { return gwtSourceWindow; }
};
struct DragListOwner : TSrcWinOwner {
    DragSourceWindow window;
    void redraw() override {}
    int dragKind() const override {
        TEnvironmentManager* env = environmentManager();
        return env && env->dragOperation() ? env->dragOperation()->kind() : 0;
    }
    TGuiWidget* widget() override { return &window; }
};

}  // namespace

// A selection drag that enters a source-window line list or another editing view works with it
// from then on: it becomes the drag's target and takes the mouse capture. The list puts the
// published centre back where the drag started, a view only drops the preview move; the drop
// goes by the target.
TEST(TSelectionDragOp, EnteringAListOrAViewMakesItTheTargetAndResetsTheCentre) {
    SnapDrag d;
    ASSERT_NE(d.view, nullptr);
    TEnvironmentManager env;
    setEnvironmentManager(&env);
    TLDLineBase* brick = d.lines[1];
    d.session->selection()->selectLine(brick, false, 0);
    d.redraw();
    TPoint3 start;
    ASSERT_TRUE(d.session->getSelectionCenter(start, true));
    int x = 0, y = 0;
    d.pixelOf(brick->getMatrix()->pos(), x, y);
    d.session->setHotIntObj(THotTarget{brick, nullptr, 0}, hkRefLine, d.view,
                            std::make_unique<THotPath>(THotPath{brick}));
    d.send(mouseLeftDown, x, y);
    d.send(mouseMove, x + 4, y);
    ASSERT_EQ(d.session->toolMode(), 3);
    TDragOp* drag = env.dragOperation();
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(drag->target(), d.window.get());
    EXPECT_TRUE(d.session->dragStartPos() == start);
    auto identity = [&] { return TMatrix().sameAs(&d.session->centreMatrix(), true, true, 1e-12); };

    d.moveOver(TPoint3(3, -24, -2));
    ASSERT_FALSE(identity()) << "the view previews the move";
    ASSERT_FALSE(d.session->publishedCentre() == start);

    DragListOwner listOwner;
    TSrcWinLineList list(&listOwner, d.session);
    list.dropOnView();
    EXPECT_EQ(drag->target(), &listOwner.window);
    EXPECT_EQ(env.captureWindow(), &listOwner.window);
    EXPECT_TRUE(identity());
    EXPECT_TRUE(d.session->publishedCentre() == start);
    EXPECT_TRUE(d.session->centreOffset() == start);

    TEditWindow other(d.manager.get());
    ASSERT_NE(other.currentView(), nullptr);
    d.moveOver(TPoint3(3, -24, -2));
    ASSERT_FALSE(identity());
    const TPoint3 previewed = d.session->publishedCentre();
    TGuiMouseEvent enter;
    other.mouseEnter(enter);
    EXPECT_EQ(drag->target(), &other);
    EXPECT_EQ(env.captureWindow(), &other);
    EXPECT_TRUE(identity());
    EXPECT_TRUE(d.session->publishedCentre() == previewed) << "a view leaves the centre as it is";

    // Dropped with the target a view: the selection moves by the preview as one entry.
    const int entries = d.session->historyCount();
    d.moveOver(TPoint3(3, -24, -2));
    drag->onDrop(nullptr);
    EXPECT_EQ(d.session->toolMode(), 0);
    EXPECT_EQ(d.session->historyCount(), entries + 1);
    EXPECT_FALSE(brick->getMatrix()->pos() == TPoint3(123.5, -57.25, 71.75));
    env.cancelDragOp();
    setEnvironmentManager(nullptr);
}

// A new tool mode forgets the grab offset of the last drag (a later placement lands under the
// pointer), and the working part's preview stands at the pointer as soon as inserting starts,
// before any move.
TEST(TSelectionDragOp, ANewToolModeDropsTheGrabOffsetAndPreviewsAtThePointerAtOnce) {
    SnapDrag d;
    ASSERT_NE(d.view, nullptr);
    ASSERT_EQ(d.lines.size(), 2u);
    d.view->state().setPartSnapping(false);
    TLDLineBase* brick = d.lines[1];
    d.session->selection()->selectLine(brick, false, 0);
    d.redraw();
    d.moveOver(TPoint3(3, -24, -2));
    ASSERT_TRUE(d.view->startDragOp());
    EXPECT_GT(d.view->getToolDragOffset().length(), 10) << "grabbed away from the brick's centre";
    d.session->enterToolMode(tmNone);
    EXPECT_EQ(d.view->getToolDragOffset(), TPoint3(0, 0, 0));

    d.manager->setWorkPart(brick->getRefSubFile(), true);
    const TMatrix before = d.session->centreMatrix();
    d.session->enterToolMode(tmInsertWorkPart);
    const TMatrix entered = d.session->centreMatrix();
    EXPECT_GT((entered.pos() - before.pos()).length(), 1) << "the preview moved to the pointer";
    d.moveOver(TPoint3(3, -24, -2));
    EXPECT_TRUE(entered.pos().sameAs(d.session->centreMatrix().pos(), 1e-9)) << "the same place a move gives";

    // Outside the pane the new mode hands over nothing.
    d.session->enterToolMode(tmNone);
    d.view->onPointerLeave();
    const TMatrix outside = d.session->centreMatrix();
    d.session->enterToolMode(tmInsertWorkPart);
    EXPECT_TRUE(outside.pos().sameAs(d.session->centreMatrix().pos(), 1e-9));
}

// The placement keys turn the placement rotation only while something is placed: about the
// grid axes with the sign of their table when "mapKeyRotate2Screen" is off, about the screen's
// axis in a view from the left when it is on; HOME resets it.
TEST(TSelectionDragOp, PlacementKeysTurnThePlacementOnlyWhilePlacing) {
    SnapDrag d;
    ASSERT_NE(d.view, nullptr);
    TEditSettings settings;
    settings.mapKeyRotate2Screen = false;
    d.view->camera().setSettings(&settings);
    d.manager->setWorkPart(d.lines[1]->getRefSubFile(), true);
    EXPECT_FALSE(d.view->rotateSessionView(0, true, 90)) << "tool mode 0";
    EXPECT_TRUE(d.session->insertOri().isIdentity(true));
    d.session->enterToolMode(tmInsertWorkPart);
    struct Case {
        int axis;
        bool positive;
        TPoint3 turned;  // where the turned X axis (or Y for the X turns) points
    };
    const Case cases[] = {{0, true, {0, 0, -1}}, {0, false, {0, 0, 1}}, {1, true, {0, 0, -1}},
                          {1, false, {0, 0, 1}}, {2, true, {0, -1, 0}}, {2, false, {0, 1, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "axis " << c.axis << (c.positive ? " +" : " -"));
        ASSERT_TRUE(d.view->resetSessionView());
        ASSERT_TRUE(d.view->rotateSessionView(c.axis, c.positive, 90));
        TPoint3 probe = c.axis == 0 ? TPoint3(0, 1, 0) : TPoint3(1, 0, 0);
        probe.rotateBy(d.session->insertOri());
        EXPECT_TRUE(probe.sameAs(c.turned, 1e-9)) << probe.x << " " << probe.y << " " << probe.z;
    }
    // Screen mapping, view from the left: the key's X axis is the screen's horizontal, world Z.
    settings.mapKeyRotate2Screen = true;
    TMatrix left;
    presetViewRotation(0, left);
    d.view->camera().applyOrientation(left);
    ASSERT_TRUE(d.view->resetSessionView());
    ASSERT_TRUE(d.view->rotateSessionView(0, true, 90));
    TPoint3 z(0, 0, 1);
    z.rotateBy(d.session->insertOri());
    EXPECT_TRUE(z.sameAs(TPoint3(0, 0, 1), 1e-9) || z.sameAs(TPoint3(0, 0, -1), 1e-9)) << "Z stays on its axis";
    d.session->enterToolMode(tmNone);
    EXPECT_FALSE(d.view->resetSessionView());
    EXPECT_FALSE(d.session->insertOri().isIdentity(true));
}
