// The snap metas written in the edited subfile itself, in an editing view without a display:
// with "showSnapInfo" they are drawn (hot and selected in the highlight colours) and hovering
// one gives its kind 18 hot object; without the option they are neither drawn nor picked. Both
// for a model and for a part edited as one mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "app/TNotifyHub.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "edit/TEditSettings.h"
#include "edit/THotIntObj.h"
#include "ldraw/meta/TSnapMetaLine.h"
#include "ldraw/meta/TSnapRefMetas.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDLineKinds.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/ListDocs.h"
#include "render/TDrawList.h"
#include "render/TGLProjection.h"
#include "render/TGuiMouseEvent.h"
#include "render/TRenderLists.h"
#include "render/TSnapInfoDrawing.h"
#include "support/LogCapture.h"
#include "view/TBoxSelectTool.h"
#include "view/TEditWindow.h"
#include "view/TEditorView.h"
#include "view/TextDocSource.h"

namespace {

using rendertest::ListDocs;

// Opens the registered texts, and the loaded parts under their own names.
class Source : public zarvo_test::TextDocSource<ListDocs> {
public:
    using TextDocSource::TextDocSource;
    TLDSubFile* findLoadedSubFile(const TString& path) override {
        auto it = loaded.find(path.toUtf8());
        return it == loaded.end() ? nullptr : it->second;
    }
    std::map<std::string, TLDSubFile*> loaded;
};

// A male stud point at the origin, its axis down to y -4; a second one off to the side (in front
// of the viewer: a meta behind it is not drawn).
const char* const kMetas =
    "0 !ZARVO SNAP_CYL [ID=stud] [gender=M] [secs=R 6 4]\n"
    "0 !ZARVO SNAP_CYL [ID=far] [gender=F] [secs=R 6 4] [pos=40 0 0]\n";

struct SnapMetaView {
    explicit SnapMetaView(bool part, const std::string& metaText = kMetas) {
        setNotifyHub(&hub);
        docs.part("plate.dat", 16);
        source = std::make_unique<Source>(docs);
        const std::string name = part ? "\\lib\\parts\\snappy.dat" : "\\m\\snappy.ldr";
        if (part)
            source->loaded[name] = docs.part("snappy.dat", 16, std::string("3 16 -1 -1 -1 1 -1 -1 1 1 1\n") + metaText);
        else
            source->texts[name] = std::string("0 Model\n1 4 0 40 0 1 0 0 0 1 0 0 0 1 plate.dat\n") + metaText;
        manager = std::make_unique<TEditManager>(source.get());
        setEditManager(manager.get());
        setOpenSessions(manager.get());
        window = std::make_unique<TEditWindow>(manager.get());
        session = manager->openFile(TString(name.c_str()));
        view = window->currentView();
        if (!session || !view)
            return;
        for (int i = 0; i < session->subFile()->lineCount(); ++i)
            if (session->subFile()->lineAt(i)->getLineKind() == lkSnapCyl)
                metas.push_back(session->subFile()->lineAt(i));
        redraw();
        // Look at the stud point from a fixed distance.
        view->camera().setLookAt(TPoint3(0, -2, 0), false);
        view->camera().setDistance(60);
        redraw();
    }
    ~SnapMetaView() {
        window.reset();
        manager.reset();
        setNotifyHub(nullptr);
    }
    void redraw() {
        bool incomplete = false;
        TDrawList list;
        view->draw(list, 400, 300, incomplete);
    }
    void pixelOf(const TPoint3& p, int& x, int& y) {
        int px = 0, py = 0;
        view->camera().projection().projectToPixel(p, px, py, false);
        x = px;
        y = view->camera().viewportHeight() - py;
    }
    TGuiMouseEvent send(int kind, const TPoint3& over) {
        TGuiMouseEvent e;
        e.kind = kind;
        pixelOf(over, e.topX, e.topY);
        e.leftHeld = kind == mouseLeftDown || kind == mouseMove;
        view->onPointerEvent(e);
        return e;
    }
    // The own snap metas' lines as the view draws them.
    TSnapInfoDrawing drawing() {
        redraw();
        TSnapInfoDrawing d;
        buildSnapMetaDrawing(view->renderHelper(), manager->settings().showSnapInfo, colours, d);
        return d;
    }

    TNotifyHub hub;
    ListDocs docs;
    std::unique_ptr<Source> source;
    std::unique_ptr<TEditManager> manager;
    std::unique_ptr<TEditWindow> window;
    TEditManagerSession* session = nullptr;
    TEditorView* view = nullptr;
    std::vector<TLDLineBase*> metas;
    TSnapMetaColours colours;
};

// The run of the meta placed at x (the runs follow the walk's order).
const TSnapInfoDrawing::Placed& runAt(const TSnapInfoDrawing& d, double x) {
    for (const TSnapInfoDrawing::Placed& run : d.placed)
        if (std::fabs(d.positions[size_t(run.firstVertex)].x - x) < 10)
            return run;
    return d.placed.front();
}

// The run of the meta at x: its second preview group (after firstLines lines) all in c, its
// first group in the colours it has in the plain drawing.
bool highlighted(const TSnapInfoDrawing& d, const TSnapInfoDrawing& plain, double x, int firstLines, const TVec3& c) {
    const TSnapInfoDrawing::Placed &run = runAt(d, x), &own = runAt(plain, x);
    if (run.vertexCount != own.vertexCount)
        return false;
    for (int k = 0; k < run.vertexCount; ++k) {
        const TVec3& colour = d.colors[size_t(run.firstVertex + k)];
        if (!(colour == (k >= 2 * firstLines ? c : plain.colors[size_t(own.firstVertex + k)])))
            return false;
    }
    return true;
}

int firstGroupLines(TLDLineBase* meta) { return dynamic_cast<TSnapMetaLineBase&>(*meta).preview.firstCount; }

TEST(TViewSnapMetas, OwnSnapMetasAreDrawnAndHotOnlyWithShowSnapInfo) {
    for (bool part : {false, true}) {
        SCOPED_TRACE(part ? "a part edited as one mesh" : "a model");
        SnapMetaView v(part);
        ASSERT_NE(v.view, nullptr);
        ASSERT_EQ(v.metas.size(), 2u);
        EXPECT_EQ(v.session->subFile()->isMeshLevel(), part);
        TLDLineBase* stud = v.metas[0];
        // A point on the stud's axis, away from the plate.
        const TPoint3 onAxis(0, -3, 0);
        int x = 0, y = 0;
        v.pixelOf(onAxis, x, y);
        ASSERT_TRUE(x > 0 && x < 400 && y > 0 && y < 300) << x << " " << y;

        // Off: nothing drawn, nothing under the pointer.
        EXPECT_TRUE(v.drawing().placed.empty());
        v.send(mouseMove, onAxis);
        EXPECT_EQ(v.session->activeHotObject(), nullptr);

        // On (F11): both metas' previews in their own colours: the male stud's arrow heads, top
        // circle and cross (22) and bottom circle with bodies and cross (34); the female's full
        // axes, top circle (20) and capped bottom (36).
        v.manager->setShowSnapInfo(true);
        TSnapInfoDrawing d = v.drawing();
        ASSERT_EQ(d.placed.size(), 2u);
        EXPECT_EQ(d.placedLineCount(), 22 + 34 + 20 + 36);
        const int studFirst = firstGroupLines(stud);
        EXPECT_EQ(studFirst, 22);
        const TSnapInfoDrawing plain = d;
        EXPECT_FALSE(highlighted(d, plain, 0, studFirst, v.colours.hot));

        TGuiMouseEvent hover = v.send(mouseMove, onAxis);
        THotIntObj* hot = v.session->activeHotObject();
        ASSERT_NE(hot, nullptr);
        EXPECT_EQ(hot->kind(), hkSnapMeta);
        EXPECT_EQ(hot->targetLine(), stud);
        EXPECT_EQ(hover.hint.toUtf8(), "Zarvo cylindrical snap info meta. at " + TPoint3().toText().toUtf8());
        // Its second group drawn hot; the other meta keeps its colours.
        d = v.drawing();
        ASSERT_EQ(d.placed.size(), 2u);
        EXPECT_TRUE(highlighted(d, plain, 0, studFirst, v.colours.hot));
        EXPECT_FALSE(highlighted(d, plain, 40, firstGroupLines(v.metas[1]), v.colours.hot));

        // A press selects the meta; off the lines it is no longer hot but still selected.
        v.send(mouseLeftDown, onAxis);
        v.send(mouseLeftUp, onAxis);
        ASSERT_EQ(v.session->selection()->totalLines(), 1);
        EXPECT_EQ(v.session->selection()->mainItem()->line(), stud);
        v.send(mouseMove, TPoint3(0, -3, 15));
        EXPECT_EQ(v.session->activeHotObject(), nullptr);
        d = v.drawing();
        ASSERT_EQ(d.placed.size(), 2u);
        EXPECT_TRUE(highlighted(d, plain, 0, studFirst, v.colours.selected));

        // Off again: the meta is not picked any more.
        v.manager->setShowSnapInfo(false);
        EXPECT_TRUE(v.drawing().placed.empty());
        v.send(mouseMove, onAxis);
        EXPECT_TRUE(v.session->activeHotObject() == nullptr || v.session->activeHotObject()->kind() != hkSnapMeta);
    }
}

// A SNAP_CLEAR clears the snap metas before it (all of them without ID, those of its ID
// otherwise): they are neither drawn nor picked, in a part edited as one mesh and in a model.
TEST(TViewSnapMetas, ASnapClearHidesTheMetasBeforeIt) {
    const std::string stud = "0 !ZARVO SNAP_CYL [ID=stud] [gender=M] [secs=R 6 4]\n";
    const std::string far = "0 !ZARVO SNAP_CYL [ID=far] [gender=F] [secs=R 6 4] [pos=40 0 0]\n";
    const std::string clearAll = "0 !ZARVO SNAP_CLEAR\n", clearStud = "0 !ZARVO SNAP_CLEAR [ID=STUD]\n",
                      clearFar = "0 !ZARVO SNAP_CLEAR [ID=far]\n";
    const struct {
        const char* name;
        std::string text;
        bool studShown, farShown;
    } cases[] = {
        {"clear first", clearAll + stud + far, true, true},
        {"clear of the stud's ID last", stud + far + clearStud, false, true},
        {"clear without ID last", stud + far + clearAll, false, false},
        {"clear between", stud + clearAll + far, false, true},
        {"clear without ID before a clear with ID", stud + far + clearAll + clearFar, false, false},
    };
    for (bool part : {true, false})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (part ? " (part)" : " (model)"));
            SnapMetaView v(part, c.text);
            ASSERT_NE(v.view, nullptr);
            ASSERT_EQ(v.metas.size(), 2u);
            v.manager->setShowSnapInfo(true);
            const TSnapInfoDrawing d = v.drawing();
            bool studDrawn = false, farDrawn = false;
            for (const TSnapInfoDrawing::Placed& run : d.placed) {
                const double x = d.positions[size_t(run.firstVertex)].x;
                (std::fabs(x - 40) < 10 ? farDrawn : studDrawn) = true;
            }
            EXPECT_EQ(studDrawn, c.studShown);
            EXPECT_EQ(farDrawn, c.farShown);
            v.send(mouseMove, TPoint3(0, -3, 0));
            const THotIntObj* hot = v.session->activeHotObject();
            EXPECT_EQ(hot && hot->kind() == hkSnapMeta && hot->targetLine() == v.metas[0], c.studShown);
        }
}

// Fixture: the stud point, then four 256 x 256 grids of female points, each cut at the line limit
// alone. The previews of a drawing, and of a pick, share one limit: the stud whole, the first grid
// cut, the others left out and never built.
TEST(TViewSnapMetas, GridPreviewsShareOneLineBudgetPerDrawing) {
    zarvo_test::LogCapture log;
    std::string metas = "0 !ZARVO SNAP_CYL [ID=stud] [gender=M] [secs=R 6 4]\n";
    for (int i = 0; i < 4; ++i)
        metas += "0 !ZARVO SNAP_CYL [gender=F] [secs=R 8 2 R 6 16] [grid=256 256 20 20] [pos=0 0 " +
                 std::to_string(100 * (i + 1)) + "]\n";
    SnapMetaView v(false, metas);
    ASSERT_NE(v.view, nullptr);
    ASSERT_EQ(v.metas.size(), 5u);
    v.manager->setShowSnapInfo(true);
    for (int frame = 0; frame < 2; ++frame) {
        const TSnapInfoDrawing d = v.drawing();
        ASSERT_EQ(d.placed.size(), 2u);
        EXPECT_EQ(d.placed[0].vertexCount, 2 * 56);
        EXPECT_EQ(d.placedLineCount(), maxSnapPreviewLines);
        v.send(mouseMove, TPoint3(0, -3, 0));
    }
    int kept = 0;
    for (TLDLineBase* meta : v.metas)
        kept += dynamic_cast<TSnapMetaLineBase&>(*meta).preview.totalCount;
    EXPECT_LE(kept, maxSnapPreviewLines);
    int notes = 0;
    for (const std::string& m : log.messages(logLevelWarning))
        notes += m.find("the rest is not shown") != std::string::npos;
    EXPECT_EQ(notes, 1);
}

// Two stud points beside the part's triangle, at x 60 (ID a) and x -60 (ID b), seen from the top.
const std::string kSideMetas = "0 !ZARVO SNAP_CYL [ID=a] [gender=M] [secs=R 6 4] [pos=60 0 0]\n"
                               "0 !ZARVO SNAP_CYL [ID=b] [gender=M] [secs=R 6 4] [pos=-60 0 0]\n";

void lookFromTop(SnapMetaView& v) {
    v.view->camera().setPerspective(false, false);
    v.view->camera().setEditPlane(TEditPlane::xz, true);
    TBoundBox box;
    box.addPoint(TVec3(-70, 0, -10));
    box.addPoint(TVec3(70, 0, 10));
    v.view->camera().fitToModel(box, false);
    v.redraw();
}

// The subfile's bounds and the view's fit take in a shown snap meta's preview (its stud circle of
// radius 6 and the marks around it); a SNAP_CLEAR after it leaves it out of the subfile's
// bounds, and the fit leaves it out while the snap info is hidden.
TEST(TViewSnapMetas, BoundsAndFitTakeInTheSnapMetas) {
    const struct {
        const char* name;
        std::string extra;
        bool shown;
        bool inSubFile, inFit;  // the meta at x 60
    } cases[] = {
        {"shown", "", true, true, true},
        {"not shown", "", false, true, false},
        {"cleared by a later SNAP_CLEAR of its ID", "0 !ZARVO SNAP_CLEAR [ID=A]\n", true, false, false},
    };
    auto reaches = [](const TBoundBox& box, bool meta) {
        return meta ? box.max.x > 66 && box.max.x < 70 : box.max.x < 2;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SnapMetaView v(true, kSideMetas + c.extra);
        ASSERT_NE(v.view, nullptr);
        v.manager->setShowSnapInfo(c.shown);
        v.redraw();
        TLDSubFile* part = v.session->subFile();
        part->markBoundsStale();
        part->refreshBounds();
        const TBoundBox& own = part->boundVolume();
        ASSERT_TRUE(own.valid);
        EXPECT_TRUE(reaches(own, c.inSubFile)) << own.max.x;
        EXPECT_LT(own.min.x, -66) << "the meta at -60 stays";
        const TBoundBox& fit = v.view->modelBounds();
        ASSERT_TRUE(fit.valid);
        EXPECT_TRUE(reaches(fit, c.inFit)) << fit.max.x;
        EXPECT_EQ(fit.min.x < -66, c.shown) << fit.min.x;
    }
}

// A box around a snap meta catches it only while the snap info is shown, when no later
// SNAP_CLEAR hides it and when its preview lies in the box.
TEST(TViewSnapMetas, BoxSelectionCatchesShownActiveSnapMetasInTheBox) {
    const double kRightEdge = 1e6;
    const struct {
        const char* name;
        std::string extra;
        bool shown;
        double fromX, toX;
        std::vector<int> caught;  // indices into the metas
    } cases[] = {
        {"shown, box around x 60", "", true, 50, 64, {0}},
        {"not shown", "", false, 50, 64, {}},
        {"shown, box between the metas", "", true, 20, 40, {}},
        {"shown, box over the edge of its preview only (to the pane's edge)", "", true, 64, kRightEdge, {0}},
        {"cleared by ID", "0 !ZARVO SNAP_CLEAR [ID=a]\n", true, 50, 64, {}},
        {"the other ID stays", "0 !ZARVO SNAP_CLEAR [ID=a]\n", true, -64, -50, {1}},
        {"cleared without ID", "0 !ZARVO SNAP_CLEAR\n", true, -64, -50, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SnapMetaView v(true, kSideMetas + c.extra);
        ASSERT_NE(v.view, nullptr);
        ASSERT_EQ(v.metas.size(), 2u);
        lookFromTop(v);
        v.manager->setShowSnapInfo(c.shown);
        v.redraw();
        int x0 = 0, x1 = 0, y = 0;
        v.pixelOf(TPoint3(c.fromX, 0, 0), x0, y);
        v.pixelOf(TPoint3(c.toX, 0, 0), x1, y);
        if (c.toX == kRightEdge)
            x1 = 399;
        ASSERT_TRUE(x0 > 4 && x1 < 400 && x1 - x0 > 4) << x0 << " " << x1;
        TBoxSelectTool box(*v.view);
        box.begin(x0, 0);
        ASSERT_TRUE(box.move(x1, 299));
        std::vector<std::vector<TLDLineBase*>> expected;
        for (int i : c.caught)
            expected.push_back({v.metas[size_t(i)]});
        EXPECT_EQ(box.foundChains(), expected);
    }
}

}  // namespace

namespace {

// A box catches an include meta through the metas it includes, on any cell of its grid.
TEST(TViewSnapMetas, BoxSelectionCatchesAnIncludeThroughTheMetasItIncludes) {
    const struct {
        const char* name;
        double fromX, toX;
        bool caught;
    } cases[] = {
        {"around the first cell's stud", 50, 58, true},
        {"around the second cell's stud", 54, 64, true},
        {"between the include and the meta at -60", -40, 20, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SnapMetaView v(true, "0 !ZARVO SNAP_INCL [ref=studs.dat] [pos=52 0 0] [grid=2 1 8 0]\n" +
                                 std::string("0 !ZARVO SNAP_CYL [ID=b] [gender=M] [secs=R 6 4] [pos=-60 0 0]\n"));
        ASSERT_NE(v.view, nullptr);
        TLDSubFile* studs = v.docs.part("studs.dat", 16, "0 !ZARVO SNAP_CYL [gender=M] [secs=R 1 4]\n");
        TSnapInclMetaLine* include = nullptr;
        for (int i = 0; i < v.session->subFile()->lineCount() && !include; ++i)
            include = dynamic_cast<TSnapInclMetaLine*>(v.session->subFile()->lineAt(i));
        ASSERT_NE(include, nullptr);
        // As a resolved reference does (setting it through the meta would be an edit).
        include->refSubFile = studs;
        include->boundsDirty = true;
        lookFromTop(v);
        v.manager->setShowSnapInfo(true);
        v.redraw();
        int x0 = 0, x1 = 0, y = 0;
        v.pixelOf(TPoint3(c.fromX, 0, 0), x0, y);
        v.pixelOf(TPoint3(c.toX, 0, 0), x1, y);
        ASSERT_TRUE(x0 > 4 && x1 < 400 && x1 - x0 > 4) << x0 << " " << x1;
        TBoxSelectTool box(*v.view);
        box.begin(x0, 0);
        ASSERT_TRUE(box.move(x1, 299));
        std::vector<std::vector<TLDLineBase*>> expected;
        if (c.caught)
            expected.push_back({include});
        EXPECT_EQ(box.foundChains(), expected);
    }
}

}  // namespace
