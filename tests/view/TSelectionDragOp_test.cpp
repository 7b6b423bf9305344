// Dragging the selection with part snapping, headless: a 2x4 brick with anti-studs dragged over a
// 2x4 plate with studs lands on the plate on the stud grid; the drop is one undo entry.
#include "view/TSelectionDragOp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "edit/EditFixture.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "render/ListDocs.h"
#include "render/TGLProjection.h"
#include "render/TGuiMouseEvent.h"
#include "view/TEditWindow.h"
#include "view/TEditorView.h"
#include "view/THotObjects.h"

namespace {

using rendertest::ListDocs;

class TextSource : public TEditDocSource {
public:
    explicit TextSource(ListDocs& docs) : docs_(docs) {}
    TLDSubFile* findLoadedSubFile(const TString&) override { return nullptr; }
    TLDSubFile* openDocument(const TString& path) override {
        auto it = texts.find(path.toUtf8());
        return it == texts.end() ? nullptr : docs_.load(it->first, it->second)->mainSubFile();
    }
    void waitPrepIdle() override {}
    std::map<std::string, std::string> texts;

private:
    ListDocs& docs_;
};

// A 2x4 plate with its eight studs on its top (y 0), a 2x4 brick with eight anti-studs on its
// bottom (y 24); the brick starts off to the side and above, at an off-grid position.
const char* const kModel =
    "0 Model\r\n"
    "1 4 0 0 0 1 0 0 0 1 0 0 0 1 plate2x4.dat\r\n"
    "1 1 123.5 -57.25 71.75 1 0 0 0 1 0 0 0 1 brick2x4.dat\r\n";

struct SnapDrag {
    SnapDrag() {
        setNotifyHub(&hub);
        docs.part("plate2x4.dat", 16, "0 !ZARVO SNAP_CYL [ID=stud] [gender=M] [secs=R 6 4] [grid=C 4 C 2 20 20]\n");
        docs.part("brick2x4.dat", 16,
                  "0 !ZARVO SNAP_CYL [ID=antistud] [gender=F] [secs=R 6 4] [pos=0 24 0] [grid=C 4 C 2 20 20]\n");
        source = std::make_unique<TextSource>(docs);
        source->texts["\\m\\snap.ldr"] = kModel;
        manager = std::make_unique<TEditManager>(source.get());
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
    void pixelOf(const TPoint3& p, int& x, int& y) {
        int px = 0, py = 0;
        view->camera().projection().projectToPixel(p, px, py, false);
        x = px;
        y = view->camera().viewportHeight() - py;
    }
    // Presses on the brick, moves 4 px to start the selection drag, then moves the pointer over
    // the model point `over` and drops on the window.
    void dragBrickOver(const TPoint3& over) {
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
        op.onDrop(window.get());
    }

    TNotifyHub hub;
    ListDocs docs;
    std::unique_ptr<TextSource> source;
    std::unique_ptr<TEditManager> manager;
    std::unique_ptr<TEditWindow> window;
    TEditManagerSession* session = nullptr;
    TEditorView* view = nullptr;
    std::vector<TLDLineBase*> lines;
};

double offGrid(double v) { return std::fabs(v - 20 * std::round(v / 20)); }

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
