// Pointer and keyboard editing in an editing view without a display: the hot part's click
// state machine, the drag threshold, key-move directions under given orientations, key moves
// and rotations as single undo entries, box selection and duplication with its placing phase.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "edit/EditFixture.h"
#include "edit/TEditActions.h"
#include "edit/TEditManager.h"
#include "edit/TWorkPart.h"
#include "ldraw/model/TLDRefChain.h"
#include "ldraw/model/TLDServices.h"
#include "edit/TGroupLayers.h"
#include "edit/THiddenLines.h"
#include "edit/TSelGroupSet.h"
#include "render/TRenderLists.h"
#include "render/TRenderMesh.h"
#include "render/TSubFileRenderPrep.h"
#include "render/ListDocs.h"
#include "render/TGLProjection.h"
#include "render/TGuiMouseEvent.h"
#include "render/TManipDrawing.h"
#include "render/TRenderColors.h"
#include "view/TBoxSelectTool.h"
#include "view/TEditWindow.h"
#include "view/TEditWindowActions.h"
#include "view/TEditorView.h"
#include "view/THotObjects.h"
#include "view/TEditManipulator.h"
#include "view/TEditingPin.h"
#include "view/TEditingCompass.h"
#include "view/TInfoLabels.h"
#include "view/TManipulatorDrag.h"
#include "view/TViewInfoLabels.h"
#include "view/TextDocSource.h"
#include "app/TAppNotification.h"
#include "app/TEnvironmentManager.h"
#include "foundation/TNotifyKinds.h"
#include "gui/TGuiDrawHelpers.h"

namespace {

using rendertest::ListDocs;

using TextSource = zarvo_test::TextDocSource<ListDocs>;

// Three parts side by side along X: the fixture part's triangle scaled by 20.
const char* const kModel =
    "0 Model\r\n"
    "1 4 -100 0 0 20 0 0 0 20 0 0 0 20 plate.dat\r\n"
    "1 2 0 0 0 20 0 0 0 20 0 0 0 20 plate.dat\r\n"
    "1 1 100 0 0 20 0 0 0 20 0 0 0 20 plate.dat\r\n";
// A point inside the middle part's triangle.
const TPoint3 kInsideMiddle(20.0 / 3, -20.0 / 3, -20.0 / 3);

struct Editing {
    explicit Editing(const char* model = kModel, const char* name = "\\m\\one.ldr") {
        setNotifyHub(&hub);
        docs.part("plate.dat", 16);
        source = std::make_unique<TextSource>(docs);
        source->texts[name] = model;
        manager = std::make_unique<TEditManager>(source.get());
        setEditManager(manager.get());
        setOpenSessions(manager.get());
        window = std::make_unique<TEditWindow>(manager.get());
        session = manager->openFile(TString(name));
        view = window->currentView();
        bool incomplete = false;
        TDrawList list;
        if (view)
            view->draw(list, 400, 300, incomplete);
        lines = zarvo_test::EditFixture::placed(session);
    }
    ~Editing() {
        window.reset();
        manager.reset();
        setNotifyHub(nullptr);
    }
    // The hot object of a line, as the hover makes it.
    TLineHotObj* hot(TLDLineBase* line) {
        return static_cast<TLineHotObj*>(session->setHotIntObj(THotTarget{line, nullptr, 0}, hkRefLine, view,
                                                               std::make_unique<THotPath>(THotPath{line})));
    }
    void send(int kind, int x, int y, bool ctrl = false, bool shift = false) {
        TGuiMouseEvent e;
        e.kind = kind;
        e.topX = x;
        e.topY = y;
        e.ctrlDown = ctrl;
        e.shiftDown = shift;
        e.leftHeld = kind == mouseLeftDown || kind == mouseMove;
        view->onPointerEvent(e);
        lastHandled = e.handled;
    }
    void redraw() {
        bool incomplete = false;
        TDrawList list;
        view->draw(list, 400, 300, incomplete);
    }
    bool selected(TLDLineBase* line) { return session->selection()->indexOfLine(line) >= 0; }
    int selectedCount() { return session->selection()->count(); }

    TNotifyHub hub;
    ListDocs docs;
    std::unique_ptr<TextSource> source;
    std::unique_ptr<TEditManager> manager;
    std::unique_ptr<TEditWindow> window;
    TEditManagerSession* session = nullptr;
    TEditorView* view = nullptr;
    std::vector<TLDLineBase*> lines;
    bool lastHandled = false;
};

std::vector<TMatrix> matricesOf(const std::vector<TLDLineBase*>& lines) {
    std::vector<TMatrix> out;
    for (TLDLineBase* l : lines)
        out.push_back(*l->getMatrix());
    return out;
}

void expectMatricesNear(const std::vector<TMatrix>& a, const std::vector<TMatrix>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(a[i].m[r][c], b[i].m[r][c], 1e-9) << "line " << i << " [" << r << "][" << c << "]";
}

}  // namespace

TEST(TLineHotObj, ClickTableSelectsAddsRemovesClearsAndTakesTheWorkingPart) {
    Editing e;
    ASSERT_NE(e.view, nullptr);
    ASSERT_EQ(e.lines.size(), 3u);
    TLDLineBase *a = e.lines[0], *b = e.lines[1];

    // A press on an unselected part selects only it; the release keeps it.
    TLineHotObj* hot = e.hot(a);
    ASSERT_NE(hot, nullptr);
    e.send(mouseLeftDown, 50, 50);
    EXPECT_TRUE(e.lastHandled);
    EXPECT_EQ(hot->clickState(), TLineHotObj::csJustSelected);
    e.send(mouseLeftUp, 50, 50);
    EXPECT_TRUE(e.selected(a));
    EXPECT_EQ(e.selectedCount(), 1);

    // Control adds another part, and Control+release on a selected one removes just it.
    e.hot(b);
    e.send(mouseLeftDown, 60, 50, true);
    e.send(mouseLeftUp, 60, 50, true);
    EXPECT_TRUE(e.selected(a));
    EXPECT_TRUE(e.selected(b));
    e.send(mouseLeftDown, 60, 50, true);
    EXPECT_EQ(static_cast<TLineHotObj*>(e.session->activeHotObject())->clickState(), TLineHotObj::csWasSelected);
    e.send(mouseLeftUp, 60, 50, true);
    EXPECT_TRUE(e.selected(a));
    EXPECT_FALSE(e.selected(b));

    // Release on a selected part without modifiers clears the selection.
    e.hot(a);
    e.send(mouseLeftDown, 50, 50);
    e.send(mouseLeftUp, 50, 50);
    EXPECT_EQ(e.selectedCount(), 0);

    // Shift takes the working part and leaves the selection alone.
    e.session->selection()->selectLine(b, false, 0);
    e.hot(a);
    e.send(mouseLeftDown, 50, 50, false, true);
    e.send(mouseLeftUp, 50, 50, false, true);
    EXPECT_TRUE(e.manager->workPart().matchesLine(a) || e.manager->workPart().subFile() == a->getRefSubFile());
    EXPECT_TRUE(e.selected(b));
    EXPECT_FALSE(e.selected(a));
    EXPECT_EQ(e.selectedCount(), 1);
}

TEST(TLineHotObj, ThreePixelsStartNoDragFourDo) {
    for (int dx : {3, 4}) {
        for (bool alongY : {false, true}) {
            Editing e;
            ASSERT_NE(e.view, nullptr);
            e.session->selection()->selectLine(e.lines[0], false, 0);
            e.hot(e.lines[0]);
            e.send(mouseLeftDown, 100, 100);
            e.send(mouseMove, 100 + (alongY ? 3 : dx), 100 + (alongY ? dx : 3));
            EXPECT_TRUE(e.lastHandled);
            EXPECT_EQ(e.session->toolMode(), dx == 4 ? 3 : 0) << "dx " << dx << " alongY " << alongY;
            // A drag that started takes over the release: the selection stays.
            if (dx == 3) {
                e.send(mouseLeftUp, 100, 100);
                EXPECT_EQ(e.selectedCount(), 0) << "a release without drag clears";
            } else {
                EXPECT_EQ(e.selectedCount(), 1);
            }
        }
    }
}

TEST(TLineHotObj, RetargetingTheSameKindKeepsTheObjectAndReportsAChangeOnce) {
    Editing e;
    ASSERT_NE(e.view, nullptr);
    THotIntObj* first = e.hot(e.lines[0]);
    EXPECT_FALSE(first->changed()) << "the session consumed the first change";
    EXPECT_EQ(e.hot(e.lines[0]), first);
    EXPECT_FALSE(first->changed()) << "the same target changes nothing";
    e.session->setHotIntObj(THotTarget{e.lines[0], nullptr, 7}, hkRefLine, e.view,
                            std::make_unique<THotPath>(THotPath{e.lines[0]}));
    EXPECT_EQ(e.session->activeHotObject(), first);
    EXPECT_EQ(first->subId(), 7);
    EXPECT_EQ(e.hot(e.lines[1]), first);
    EXPECT_EQ(first->targetLine(), e.lines[1]);
    TGuiMouseEvent hint;
    first->getHintText(hint);
    EXPECT_EQ(hint.cursor, 6);
    EXPECT_NE(hint.hint.toUtf8().find("at 0"), std::string::npos) << hint.hint.toUtf8();
    // A double click outside tool mode 0 does nothing.
    e.session->enterToolMode(8);
    const int sessions = e.manager->sessionCount();
    TGuiMouseEvent dbl;
    dbl.kind = mouseLeftDClick;
    first->handleMouse(dbl);
    EXPECT_EQ(e.manager->sessionCount(), sessions);
}

TEST(TEditorView, HoverPicksThePartUnderThePointerAndAClickSelectsIt) {
    Editing e;
    ASSERT_NE(e.view, nullptr);
    int px = 0, py = 0;
    e.view->camera().projection().projectToPixel(kInsideMiddle, px, py, false);
    const int x = px, y = e.view->camera().viewportHeight() - py;
    e.send(mouseMove, x, y);
    ASSERT_NE(e.session->activeHotObject(), nullptr);
    EXPECT_EQ(e.session->activeHotObject()->kind(), hkRefLine);
    EXPECT_EQ(e.session->activeHotObject()->targetLine(), e.lines[1]);
    e.send(mouseLeftDown, x, y);
    e.send(mouseLeftUp, x, y);
    EXPECT_TRUE(e.selected(e.lines[1]));
    EXPECT_EQ(e.selectedCount(), 1);
    // Off the model nothing is hot.
    e.send(mouseMove, 2, 2);
    EXPECT_EQ(e.session->activeHotObject(), nullptr);
}

// The pointer over the view is the session's: the hot part's hand, the selection's arrow off the
// model, none without a selection.
TEST(TEditorView, ThePointerImageIsTheSessions) {
    Editing e;
    ASSERT_NE(e.view, nullptr);
    int px = 0, py = 0;
    e.view->camera().projection().projectToPixel(kInsideMiddle, px, py, false);
    const int x = px, y = e.view->camera().viewportHeight() - py;
    auto pointerAt = [&](int atX, int atY) {
        TGuiMouseEvent m;
        m.kind = mouseMove;
        m.topX = atX;
        m.topY = atY;
        e.view->onPointerEvent(m);
        return m.cursor;
    };
    EXPECT_EQ(pointerAt(x, y), 6);
    EXPECT_EQ(pointerAt(2, 2), 0);
    ASSERT_TRUE(e.session->selection()->selectLines({e.lines[1]}, false, srReplaced));
    EXPECT_EQ(pointerAt(2, 2), 1);
}

// A press where no move was seen (the pointer came while a message box was up, or a script
// moved and pressed at once) acts on what lies under it: on a fresh view, and after the last
// move was over another part.
TEST(TEditorView, APressWithoutAMoveThereSelectsThePartUnderIt) {
    for (bool movedElsewhere : {false, true}) {
        SCOPED_TRACE(movedElsewhere ? "the last move was over another part" : "no move yet");
        Editing e;
        ASSERT_NE(e.view, nullptr);
        auto pixel = [&](const TPoint3& p, int& x, int& y) {
            int px = 0, py = 0;
            e.view->camera().projection().projectToPixel(p, px, py, false);
            x = px;
            y = e.view->camera().viewportHeight() - py;
        };
        int x = 0, y = 0;
        if (movedElsewhere) {
            pixel(kInsideMiddle + TPoint3(100, 0, 0), x, y);
            e.send(mouseMove, x, y);
            ASSERT_NE(e.session->activeHotObject(), nullptr);
            ASSERT_EQ(e.session->activeHotObject()->targetLine(), e.lines[2]);
        }
        const TMatrix orientation = e.view->camera().viewOrientation();
        pixel(kInsideMiddle, x, y);
        e.send(mouseLeftDown, x, y);
        e.send(mouseLeftUp, x, y);
        EXPECT_TRUE(e.selected(e.lines[1]));
        EXPECT_EQ(e.selectedCount(), 1);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(e.view->camera().viewOrientation().m[r][c], orientation.m[r][c]) << "no orbit";
    }
}

// A busy frame may merge every move of a right drag into the release: the view still orbits.
TEST(TEditorView, ARightDragWhoseMovesWereMergedIntoTheReleaseStillOrbits) {
    Editing e;
    ASSERT_NE(e.view, nullptr);
    const TMatrix before = e.view->camera().viewOrientation();
    e.send(mouseRightDown, 100, 100);
    e.send(mouseRightUp, 160, 100);
    const TMatrix after = e.view->camera().viewOrientation();
    double change = 0;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            change += std::fabs(after.m[r][c] - before.m[r][c]);
    EXPECT_GT(change, 0.1);
    // A right click that does not move leaves the view as it was.
    const TMatrix still = e.view->camera().viewOrientation();
    e.send(mouseRightDown, 120, 120);
    e.send(mouseRightUp, 120, 120);
    double same = 0;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            same += std::fabs(e.view->camera().viewOrientation().m[r][c] - still.m[r][c]);
    EXPECT_EQ(same, 0.0);
}

TEST(TEditorView, KeyMoveDirectionsFollowTheScreenUnderGivenOrientations) {
    Editing e;
    ASSERT_NE(e.view, nullptr);
    struct Case {
        TEditPlane plane;
        TPoint3 x, y, z;  // images of the world axes on the screen
        int kind;
        bool negative;
        double a, b, c;
    };
    const double h = std::sqrt(0.5);
    const Case cases[] = {
        // Identity, XZ plane: X is horizontal; Z and Y have no screen y or depth part -> -1.
        {TEditPlane::xz, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 0, false, 1, 0, 0},
        {TEditPlane::xz, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 0, true, -1, 0, 0},
        {TEditPlane::xz, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 1, false, 0, -1, 0},
        {TEditPlane::xz, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, 1, false, 0, 1, 0},
        {TEditPlane::xz, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 2, false, 0, 0, -1},
        // Turned a quarter about the screen's depth: Y looks horizontal in the XY plane.
        {TEditPlane::xy, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, 0, false, 0, -1, 0},
        {TEditPlane::xy, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, 1, false, 1, 0, 0},
        {TEditPlane::xy, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, 2, true, 0, 0, -1},
        // Equal horizontal parts: the second axis is horizontal.
        {TEditPlane::xy, {h, h, 0}, {-h, h, 0}, {0, 0, 1}, 0, false, 0, -1, 0},
        // Kind 3 gives nothing.
        {TEditPlane::xz, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 3, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        e.view->camera().setEditPlane(c.plane, true);
        const TMatrix m(c.x, c.y, c.z);
        e.view->setKeyMoveOrientation(&m);
        double a = 9, b = 9, d = 9;
        e.view->keyStepVector(c.kind, c.negative, a, b, d, false);
        EXPECT_EQ(a, c.a) << int(c.plane) << " kind " << c.kind;
        EXPECT_EQ(b, c.b) << int(c.plane) << " kind " << c.kind;
        EXPECT_EQ(d, c.c) << int(c.plane) << " kind " << c.kind;
    }
    // raw: the plain table even with the mapping on.
    const TMatrix turned(TPoint3(0, 1, 0), TPoint3(-1, 0, 0), TPoint3(0, 0, 1));
    e.view->setKeyMoveOrientation(&turned);
    double a = 0, b = 0, c = 0;
    e.view->keyStepVector(0, true, a, b, c, true);
    EXPECT_EQ(a, -1);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(c, 0);
}

TEST(TEditorView, KeyMovesAndKeyRotationsAreOneUndoEntryEach) {
    Editing e;
    ASSERT_NE(e.view, nullptr);
    e.view->camera().setEditPlane(TEditPlane::xz, true);
    const TMatrix identity;
    e.view->setKeyMoveOrientation(&identity);
    e.session->selection()->selectLines(e.lines, false, 0);
    const std::vector<TMatrix> before = matricesOf(e.lines);
    const int entries = e.session->historyCount();

    ASSERT_TRUE(e.view->moveByKeys(false, 0, false, false));
    EXPECT_EQ(e.session->historyCount(), entries + 1);
    const double step = e.session->getMoveStep(0);
    for (size_t i = 0; i < e.lines.size(); ++i)
        EXPECT_NEAR(e.lines[i]->getMatrix()->pos().x, before[i].pos().x + step, 1e-9);
    ASSERT_TRUE(e.session->undo());
    expectMatricesNear(matricesOf(e.lines), before);

    e.session->setRotateStep(15);
    ASSERT_TRUE(e.view->rotateSelectionBySteps(2));
    EXPECT_EQ(e.session->historyCount(), entries + 1) << "the undone move was replaced";
    EXPECT_NEAR(e.lines[1]->getMatrix()->m[0][0], 20 * std::cos(30 * M_PI / 180), 1e-9);
    ASSERT_TRUE(e.session->undo());
    expectMatricesNear(matricesOf(e.lines), before);

    // The pin-navigation action moves the same way.
    ASSERT_TRUE(editViewCommand(evfPinNav, 2, 1)(e.view, 1));
    EXPECT_NEAR(e.lines[0]->getMatrix()->pos().x, before[0].pos().x + step, 1e-9);
    ASSERT_TRUE(e.session->undo());
    expectMatricesNear(matricesOf(e.lines), before);

    // No endless rotation: a step of 0 is refused.
    e.session->setRotateStep(0);
    const int count = e.session->historyCount();
    EXPECT_FALSE(e.view->rotateSelectionBySteps(1));
    EXPECT_EQ(e.session->historyCount(), count);
}

// The pin's wheel takes the current rotation preset: its step split to 2.5 degrees at most, the
// colours alternating every frequency steps.
TEST(TEditorView, PinWheelFollowsTheRotationPresetAndItsFrequency) {
    Editing e;
    ASSERT_NE(e.view, nullptr);
    TRotationStepping& rotations = e.manager->settings().rotatePresets;
    rotations.clear();
    rotations.addFromText(TString("15,3"));
    rotations.addFromText(TString("2,4"));
    const struct {
        int index;
        double wheelStep;
        int block;
    } rows[] = {{0, 2.5, 18}, {1, 2, 4}};
    for (const auto& row : rows) {
        e.session->setStepRotateIndex(row.index);
        TEditingPin& pin = e.view->pin();
        pin.prepGeometry();
        EXPECT_DOUBLE_EQ(pin.wheelStep(), row.wheelStep) << row.index;
        EXPECT_EQ(pin.colourBlock(), row.block) << row.index;
    }
}

// Every change of the model, by key, undo or redo, asks the pane for a frame in the same call.
TEST(TEditorView, EveryKeyEditUndoAndRedoRedrawsThePaneAtOnce) {
    Editing e;
    ASSERT_NE(e.view, nullptr);
    const TMatrix identity;
    e.view->setKeyMoveOrientation(&identity);
    e.session->selection()->selectLines(e.lines, false, 0);
    e.session->setRotateStep(15);
    const struct {
        const char* what;
        std::function<bool()> run;
    } cases[] = {
        {"arrow move", [&] { return e.view->moveByKeys(false, 0, false, false); }},
        {"undo", [&] { return e.session->undo(); }},
        {"redo", [&] { return e.session->redo(); }},
        {"key rotation", [&] { return e.view->rotateSelectionBySteps(1); }},
        {"undo of the rotation", [&] { return e.session->undo(); }},
    };
    for (const auto& c : cases) {
        e.redraw();
        e.window->clearPending();
        ASSERT_TRUE(c.run()) << c.what;
        EXPECT_TRUE(e.window->redrawPending()) << c.what << " left the pane as it was";
    }
}

TEST(TBoxSelectTool, ThresholdWheelClampsAndAWholePaneBoxCatchesEveryPart) {
    Editing e;
    ASSERT_NE(e.view, nullptr);
    // Seen from the top, orthographic, the model fitted.
    e.view->camera().setPerspective(false, false);
    e.view->camera().setEditPlane(TEditPlane::xz, true);
    e.view->camera().fitToModel(e.view->modelBounds(), false);
    e.redraw();
    TBoxSelectTool box(*e.view);
    box.begin(0, 0);
    EXPECT_FALSE(box.move(4, 4)) << "4 px is still a click";
    EXPECT_FALSE(box.evaluated());
    EXPECT_FALSE(box.wheel(1)) << "depth 0 cannot come nearer the far plane";
    EXPECT_FALSE(box.evaluated()) << "no zero-size box is evaluated";
    ASSERT_GT(box.maxDepth(), 0);
    EXPECT_TRUE(box.wheel(-1));
    EXPECT_EQ(box.depth(), TBoxSelectTool::kWheelStep);
    for (int i = 0; i < 10000 && box.wheel(-1);)
        ++i;
    EXPECT_EQ(box.depth(), box.maxDepth());
    while (box.wheel(1)) {
    }
    EXPECT_EQ(box.depth(), 0);

    EXPECT_TRUE(box.move(399, 299));
    EXPECT_EQ(box.found().size(), 3u);
    EXPECT_TRUE(box.finish());
    EXPECT_EQ(e.selectedCount(), 3);

    // A box over the left half catches the left plate only.
    e.session->selection()->clear(0);
    TBoxSelectTool left(*e.view);
    left.begin(0, 0);
    int px = 0, py = 0;
    e.view->camera().projection().projectToPixel(TPoint3(-50, 0, 0), px, py, false);
    left.move(px, 299);
    ASSERT_GT(px, 4) << "the left part must lie well inside the pane";
    ASSERT_EQ(left.found().size(), 1u);
    EXPECT_EQ(left.found()[0].last(), e.lines[0]);
}

// A plate in the model, and a submodel to its right holding two plates.
const char* const kNestedModel =
    "0 FILE main.ldr\r\n"
    "1 4 -100 0 0 20 0 0 0 20 0 0 0 20 plate.dat\r\n"
    "1 1 100 0 0 1 0 0 0 1 0 0 0 1 sub.ldr\r\n"
    "0 FILE sub.ldr\r\n"
    "1 2 -30 0 0 20 0 0 0 20 0 0 0 20 plate.dat\r\n"
    "1 3 30 0 0 20 0 0 0 20 0 0 0 20 plate.dat\r\n";

// In nested mode the box catches the parts inside an edited submodel with their chains, as a
// click does, and takes a reference excluded from nesting whole.
TEST(TBoxSelectTool, NestedModeReachesIntoSubmodelsAndHonoursTheExclusions) {
    Editing e(kNestedModel, "\\m\\n.mpd");
    ASSERT_NE(e.view, nullptr);
    ASSERT_NE(e.session, nullptr);
    TLDLineBase* subRef = e.session->subFile()->lineAt(2);
    TLDSubFile* sub = subRef->getRefSubFile();
    ASSERT_NE(sub, nullptr);
    std::unique_ptr<TEditManagerSession> subSession;
    if (!sub->session()) {
        subSession = std::make_unique<TEditManagerSession>(sub);
        sub->setSession(subSession.get(), dkModel);
    }
    TLDLineBase* left = sub->lineAt(1);
    TLDLineBase* right = sub->lineAt(2);
    e.view->camera().setPerspective(false, false);
    e.view->camera().setEditPlane(TEditPlane::xz, true);
    e.view->camera().fitToModel(e.view->modelBounds(), false);
    e.redraw();
    auto pixelX = [&](double x) {
        int px = 0, py = 0;
        e.view->camera().projection().projectToPixel(TPoint3(x, 0, 0), px, py, false);
        return px;
    };
    using Chains = std::vector<std::vector<TLDLineBase*>>;
    struct Case {
        const char* name;
        int mode;
        bool excludeSub;
        double fromX;  // the box spans from this model x to the right edge
        Chains chains;
    } cases[] = {
        {"normal: the submodel", imNormal, false, 40, {{subRef}}},
        {"nested: both inner plates", imNested, false, 40, {{subRef, left}, {subRef, right}}},
        {"nested: the right inner plate", imNested, false, 100, {{subRef, right}}},
        {"nested, excluded: the submodel whole", imNested, true, 40, {{subRef}}},
        {"nested, excluded, box on one plate: still whole", imNested, true, 100, {{subRef}}},
    };
    for (const Case& c : cases) {
        e.session->clearNestExclusion();
        e.session->setIntMode(c.mode);
        if (c.excludeSub) {
            // Excluding takes the reference an inner selected line is reached through.
            TLDRefChain inner;
            inner.add(subRef);
            inner.add(left);
            e.session->selection()->clear(0);
            e.session->selection()->addChainCopy(inner, true, true);
            ASSERT_TRUE(e.session->setNestExclusion(false)) << c.name;
        }
        e.session->selection()->clear(0);
        e.redraw();
        TBoxSelectTool box(*e.view);
        const int from = pixelX(c.fromX);
        ASSERT_GT(from, 4) << c.name;
        box.begin(from, 0);
        box.move(399, 299);
        EXPECT_EQ(box.foundChains(), c.chains) << c.name;
        ASSERT_TRUE(box.finish()) << c.name;
        TEditSelection* sel = e.session->selection();
        ASSERT_EQ(sel->count(), int(c.chains.size())) << c.name;
        for (int i = 0; i < sel->count(); ++i) {
            std::vector<TLDLineBase*> chain;
            for (int k = 0; k < sel->itemAt(i)->count(); ++k)
                chain.push_back(sel->itemAt(i)->at(k));
            EXPECT_EQ(chain, c.chains[size_t(i)]) << c.name << " item " << i;
        }
    }
    e.session->setIntMode(imNormal);
    if (subSession)
        sub->setSession(nullptr);
}

// A hovered part of a group on the active layer is described as its group at the group's
// position; a group of a submodel reached in nested mode adds the submodel's caption and is
// placed as the hovered instance is. Off the active layer the part describes itself.
TEST(TLineHotObj, AGroupedPartDescribesItsGroup) {
    TGroupManager groups;
    setGroupManager(&groups);
    {
        Editing e(kNestedModel, "\\m\\n.mpd");
        ASSERT_NE(e.view, nullptr);
        TLDLineBase* plate = e.session->subFile()->lineAt(1);
        TLDLineBase* subRef = e.session->subFile()->lineAt(2);
        TLDSubFile* sub = subRef->getRefSubFile();
        ASSERT_NE(sub, nullptr);
        TLDLineBase* left = sub->lineAt(1);
        TLDLineBase* right = sub->lineAt(2);
        TEditManagerSession* inner = e.manager->addSession(sub, true);
        ASSERT_NE(inner, nullptr);
        ASSERT_TRUE(inner->selection()->selectLines({right, left}, false, 0));
        ASSERT_NE(groups.groupSelection(inner, TString("Inner"), [] { return false; }), nullptr);
        ASSERT_TRUE(e.session->selection()->selectLines({plate, subRef}, false, 0));
        ASSERT_NE(groups.groupSelection(e.session, TString("Pair"), [] { return false; }), nullptr);
        e.session->selection()->clear(0);
        struct Case {
            const char* name;
            int mode, layer;
            THotPath path;
            const char* hint;
            bool plain;
        } cases[] = {
            {"a part of a group", imNormal, 1, {plate}, "Group \"Pair\" at -100; 0; 0", false},
            {"the other member", imNormal, 1, {subRef}, "Group \"Pair\" at -100; 0; 0", false},
            {"a submodel's group", imNested, 1, {subRef, left}, "Group \"Inner\" (sub.ldr) at 130; 0; 0", false},
            {"no active layer", imNormal, 0, {plate}, "fake part (", true},
        };
        for (const Case& c : cases) {
            e.session->setIntMode(c.mode);
            e.session->setGroupLayer(c.layer);
            THotPath path = c.path;
            auto* hot = static_cast<TLineHotObj*>(e.session->setHotIntObj(
                THotTarget{path.back(), nullptr, 0}, hkRefLine, e.view, std::make_unique<THotPath>(path)));
            ASSERT_NE(hot, nullptr) << c.name;
            TString text;
            EXPECT_EQ(hot->describeLine(text, true), c.plain) << c.name;
            if (c.plain)
                EXPECT_EQ(text.toUtf8().rfind(c.hint, 0), 0u) << c.name << ": " << text.toUtf8();
            else
                EXPECT_EQ(text.toUtf8(), c.hint) << c.name;
            TGuiMouseEvent hint;
            hot->getHintText(hint);
            EXPECT_EQ(hint.hint, text) << c.name;
        }
        e.session->setIntMode(imNormal);
    }
    setGroupManager(nullptr);
}

// A click on a part of a group on the active layer selects its group (a submodel's group in
// nested mode through the reference that leads to it); off the layer the part alone. A Ctrl
// click on a member of the selected group takes the group out again.
TEST(TLineHotObj, AClickOnAGroupedPartSelectsItsGroup) {
    TGroupManager groups;
    setGroupManager(&groups);
    {
        Editing e(kNestedModel, "\\m\\c.mpd");
        ASSERT_NE(e.view, nullptr);
        TLDLineBase* plate = e.session->subFile()->lineAt(1);
        TLDLineBase* subRef = e.session->subFile()->lineAt(2);
        TLDSubFile* sub = subRef->getRefSubFile();
        ASSERT_NE(sub, nullptr);
        TLDLineBase* left = sub->lineAt(1);
        TLDLineBase* right = sub->lineAt(2);
        TEditManagerSession* inner = e.manager->addSession(sub, true);
        ASSERT_NE(inner, nullptr);
        ASSERT_TRUE(inner->selection()->selectLines({right, left}, false, 0));
        TSelGroupSet* innerGroup = groups.groupSelection(inner, TString("Inner"), [] { return false; });
        ASSERT_NE(innerGroup, nullptr);
        ASSERT_TRUE(e.session->selection()->selectLines({plate, subRef}, false, 0));
        TSelGroupSet* pair = groups.groupSelection(e.session, TString("Pair"), [] { return false; });
        ASSERT_NE(pair, nullptr);
        struct Case {
            const char* name;
            int mode, layer;
            THotPath path;
            TSelGroupSet* group;
            int chain;
        } cases[] = {
            {"a part of a group", imNormal, 1, {plate}, pair, 0},
            {"a submodel's group", imNested, 1, {subRef, left}, innerGroup, 1},
            {"no active layer", imNormal, 0, {plate}, nullptr, 1},
        };
        TEditSelection* sel = e.session->selection();
        for (const Case& c : cases) {
            e.session->setIntMode(c.mode);
            e.session->setGroupLayer(c.layer);
            sel->clear(0);
            THotPath path = c.path;
            auto* hot = static_cast<TLineHotObj*>(e.session->setHotIntObj(
                THotTarget{path.back(), nullptr, 0}, hkRefLine, e.view, std::make_unique<THotPath>(path)));
            ASSERT_NE(hot, nullptr) << c.name;
            TGuiMouseEvent down;
            down.kind = mouseLeftDown;
            hot->handleMouse(down);
            TGuiMouseEvent up;
            up.kind = mouseLeftUp;
            hot->handleMouse(up);
            ASSERT_EQ(sel->count(), 1) << c.name;
            EXPECT_EQ(sel->itemAt(0)->nested, c.group) << c.name;
            EXPECT_EQ(sel->itemAt(0)->count(), c.chain) << c.name;
            if (c.group) {
                // A Ctrl click on the member: down keeps, up removes the group item.
                TGuiMouseEvent ctrlDown = down, ctrlUp = up;
                ctrlDown.ctrlDown = ctrlUp.ctrlDown = true;
                hot->handleMouse(ctrlDown);
                hot->handleMouse(ctrlUp);
                EXPECT_EQ(sel->count(), 0) << c.name;
            }
        }
        e.session->setIntMode(imNormal);
    }
    setGroupManager(nullptr);
}

// A rotated brick (only its far corner reaches x 40: its bounds centre stands at 0), a marker,
// a hidden plate, a plate and a submodel holding two plates.
const char* const kBoxModel =
    "0 FILE main.ldr\r\n"
    "1 4 0 0 0 0 0 40 0 40 0 -40 0 0 plate.dat\r\n"
    "0 !ZARVO MARKER [posOri=120 0 0 1 0 0 0 1 0 0 0 1] [lengths=10 10 10 10 10 10]\r\n"
    "1 5 160 0 0 10 0 0 0 10 0 0 0 10 plate.dat\r\n"
    "1 4 200 0 0 20 0 0 0 20 0 0 0 20 plate.dat\r\n"
    "1 1 300 0 0 1 0 0 0 1 0 0 0 1 sub.ldr\r\n"
    "0 FILE sub.ldr\r\n"
    "1 2 -30 0 0 20 0 0 0 20 0 0 0 20 plate.dat\r\n"
    "1 3 30 0 0 20 0 0 0 20 0 0 0 20 plate.dat\r\n";

// Every line answers for itself against the box: which lines boxes from a model x to the right
// edge of a top view catch.
TEST(TBoxSelectTool, EachLineIsAskedAgainstTheBox) {
    Editing e(kBoxModel, "\\m\\box.mpd");
    ASSERT_NE(e.view, nullptr);
    TLDSubFile* top = e.session->subFile();
    TLDLineBase* brick = top->lineAt(1);
    TLDLineBase* marker = top->lineAt(2);
    TLDLineBase* hidden = top->lineAt(3);
    TLDLineBase* plate = top->lineAt(4);
    TLDLineBase* subRef = top->lineAt(5);
    TLDSubFile* sub = subRef->getRefSubFile();
    ASSERT_NE(sub, nullptr);
    std::unique_ptr<TEditManagerSession> subSession;
    if (!sub->session()) {
        subSession = std::make_unique<TEditManagerSession>(sub);
        sub->setSession(subSession.get(), dkModel);
    }
    TLDLineBase* right = sub->lineAt(2);
    // The hidden plate.
    e.session->selection()->selectLine(hidden, false, 0);
    ASSERT_TRUE(e.session->hideList()->hideSelection());
    e.session->selection()->clear(0);
    e.view->camera().setPerspective(false, false);
    e.view->camera().setEditPlane(TEditPlane::xz, true);
    e.view->camera().fitToModel(e.view->modelBounds(), false);
    e.redraw();
    e.view->camera().fitToModel(e.view->modelBounds(), false);
    e.redraw();
    auto pixelX = [&](double x) {
        int px = 0, py = 0;
        e.view->camera().projection().projectToPixel(TPoint3(x, 0, 0), px, py, false);
        return px;
    };
    using Chains = std::vector<std::vector<TLDLineBase*>>;
    struct Case {
        const char* name;
        int mode;
        double fromX;
        Chains chains;
    } cases[] = {
        {"the brick's corner, the marker, the plate, the submodel; never the hidden plate", imNormal, 20,
         {{brick}, {marker}, {plate}, {subRef}}},
        {"past the brick", imNormal, 50, {{marker}, {plate}, {subRef}}},
        {"past the marker", imNormal, 140, {{plate}, {subRef}}},
        {"nested: the right inner plate alone", imNested, 315, {{subRef, right}}},
    };
    for (const Case& c : cases) {
        e.session->setIntMode(c.mode);
        e.session->selection()->clear(0);
        e.redraw();
        TBoxSelectTool box(*e.view);
        const int from = pixelX(c.fromX);
        ASSERT_GT(from, 4) << c.name;
        ASSERT_LT(from, 395) << c.name;
        box.begin(from, 0);
        ASSERT_TRUE(box.move(399, 299));
        EXPECT_EQ(box.foundChains(), c.chains) << c.name;
        ASSERT_EQ(box.finish(), !c.chains.empty()) << c.name;
        EXPECT_EQ(e.session->selection()->count(), int(c.chains.size())) << c.name;
    }
    e.session->setIntMode(imNormal);
    if (subSession)
        sub->setSession(nullptr);
}

// While dragging the caught lines are in the highlight, not the selection; releasing adds them
// to the selection, cancelling leaves it as it was.
TEST(TBoxSelectTool, ReleaseAddsAndCancelKeepsTheSelection) {
    Editing e;
    ASSERT_NE(e.view, nullptr);
    e.view->camera().setPerspective(false, false);
    e.view->camera().setEditPlane(TEditPlane::xz, true);
    e.view->camera().fitToModel(e.view->modelBounds(), false);
    e.redraw();
    e.session->selection()->selectLine(e.lines[0], false, 0);
    {
        TBoxSelectTool box(*e.view);
        box.begin(0, 0);
        ASSERT_TRUE(box.move(399, 299));
        ASSERT_NE(box.highlight(), nullptr);
        EXPECT_EQ(box.highlight()->count(), 3);
        EXPECT_EQ(e.selectedCount(), 1) << "the highlight is no selection";
        box.cancel();
        EXPECT_EQ(box.highlight(), nullptr);
        EXPECT_EQ(e.selectedCount(), 1);
    }
    {
        TBoxSelectTool box(*e.view);
        box.begin(0, 0);
        ASSERT_TRUE(box.move(399, 299));
        EXPECT_TRUE(box.finish());
        EXPECT_EQ(e.selectedCount(), 3) << "added to the one selected before";
        EXPECT_EQ(box.highlight()->count(), 0) << "the highlight is gone";
    }
}

// A hovered part of a group lights the whole group; the part outside it stays plain.
TEST(TEditorView, TheHotPartLightsItsWholeGroup) {
    TGroupManager groups;
    setGroupManager(&groups);
    {
        Editing e;
        ASSERT_NE(e.view, nullptr);
        e.session->selection()->selectLines({e.lines[0], e.lines[1]}, false, 0);
        ASSERT_NE(groups.groupSelection(e.session, TString("Pair"), [] { return false; }), nullptr);
        e.session->selection()->clear(0);
        e.hot(e.lines[1]);
        e.redraw();
        const TLDSubFileRenderHelper& helper = e.view->renderHelper();
        EXPECT_NE(helper.sessionState().hotGroup, nullptr);
        int hot = 0, plain = 0;
        for (int i = 0; i < helper.itemCount(); ++i) {
            const TRenderListItem& item = helper.item(i);
            if (item.topLine == e.lines[0] || item.topLine == e.lines[1])
                hot += helper.highlightOf(item) == -1 ? 1 : 0;
            else if (item.topLine == e.lines[2])
                plain += helper.highlightOf(item) == 0 ? 1 : 0;
        }
        EXPECT_EQ(hot, 2) << "both members are hot";
        EXPECT_EQ(plain, 1);
        EXPECT_TRUE(helper.isHotLine(e.lines[0]));
        EXPECT_FALSE(helper.isHotLine(e.lines[2]));
    }
    setGroupManager(nullptr);
}

// The working part 2,000 units beyond the model stays between the near and far planes in both
// projections while it is being placed; without it the far plane follows the model alone.
TEST(TEditorView, TheNearAndFarPlanesKeepTheWorkingPart) {
    Editing e;
    ASSERT_NE(e.view, nullptr);
    TLDSubFile* plate = e.lines[0]->getRefSubFile();
    ASSERT_NE(plate, nullptr);
    TViewCamera& cam = e.view->camera();
    // Whether every corner of the plate placed by m lies between the planes.
    ASSERT_NE(renderMeshOf(plate), nullptr);
    const TBoundBox& plateBox = renderMeshOf(plate)->bounds();
    ASSERT_TRUE(plateBox.valid);
    auto inside = [&](const TMatrix& m) {
        TBoundBox box;
        box.addTransformedBox(&plateBox, m);
        if (!box.valid)
            return false;
        const TVec3 lo = box.extMin(), hi = box.extMax();
        for (int i = 0; i < 8; ++i) {
            TPoint3 eye(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
            eye.transform(cam.modelView());
            if (-eye.z < cam.frustum().zNear - 1e-3 || -eye.z > cam.frustum().zFar + 1e-3)
                return false;
        }
        return true;
    };
    for (bool perspective : {true, false}) {
        SCOPED_TRACE(perspective ? "perspective" : "orthographic");
        cam.setPerspective(perspective, false);
        cam.fitToModel(e.view->modelBounds(), false);
        e.session->enterToolMode(tmNone);
        e.redraw();
        // 2,000 units along the view direction, behind the model's centre.
        const TMatrix& mv = cam.modelView();
        TPoint3 away(mv.m[0][2], mv.m[1][2], mv.m[2][2]);
        away *= -2000 / away.length();
        TMatrix at;
        at.translate(away.x, away.y, away.z);
        e.redraw();
        EXPECT_FALSE(inside(at)) << "the model alone does not reach so deep";
        e.manager->setWorkPart(plate, true);
        e.session->enterToolMode(tmDropWorkPart);
        e.session->setSelCenter(&at, nullptr, nullptr, false);
        e.redraw();
        EXPECT_TRUE(inside(at));
        e.session->enterToolMode(tmNone);
    }
}

// A marker taken as the working part gets its preview: the line alone, drawn at the placement.
TEST(TEditorView, AMetaLineWorkingPartIsPreviewed) {
    Editing e(kBoxModel, "\\m\\box.mpd");
    ASSERT_NE(e.view, nullptr);
    TLDLineBase* marker = e.session->subFile()->lineAt(2);
    e.manager->setWorkPartLine(marker, true);
    e.session->enterToolMode(tmDropWorkPart);
    e.send(mouseMove, 200, 150);
    TLDSubFileRenderHelper* preview = e.view->preparePreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->drawObject(), marker);
    EXPECT_EQ(preview->subFile(), nullptr);
    e.session->enterToolMode(tmNone);
    EXPECT_EQ(e.view->preparePreview(), nullptr);
}

TEST(TEditManagerSession, DuplicationPlacesCopiesWithoutHistoryUntilFinished) {
    Editing e;
    ASSERT_NE(e.view, nullptr);
    const std::string original = zarvo_test::savedText(e.session->subFile()->file());
    // Lines the file writes (removed lines stay in the list until purged).
    auto liveLines = [&] {
        const std::string text = zarvo_test::savedText(e.session->subFile()->file());
        return int(std::count(text.begin(), text.end(), '\n'));
    };
    const int lineCount = liveLines();
    const int entries = e.session->historyCount();

    struct Step {
        bool cancel;
        int linesAfter;
        int entriesAfter;
    };
    for (const Step& s : {Step{true, lineCount, entries}, Step{false, lineCount + 3, entries + 1}}) {
        e.session->selection()->selectLines(e.lines, false, 0);
        ASSERT_TRUE(e.session->duplicateSelection());
        EXPECT_EQ(e.session->toolMode(), 7);
        EXPECT_EQ(e.session->historyCount(), entries) << "no entry while placing";
        EXPECT_EQ(liveLines(), lineCount + 3);
        TMatrix move;
        move.translate(0, 0, 80);
        EXPECT_TRUE(e.session->finishDuplicatePlacement(s.cancel, false, &move));
        EXPECT_EQ(e.session->toolMode(), 0);
        EXPECT_EQ(e.session->historyCount(), s.entriesAfter);
        EXPECT_EQ(liveLines(), s.linesAfter);
        if (s.cancel) {
            EXPECT_EQ(zarvo_test::savedText(e.session->subFile()->file()), original);
        }
    }
    // The copies sit 80 further along Z; one undo takes them all away.
    EXPECT_NE(zarvo_test::savedText(e.session->subFile()->file()).find("1 4 -100 0 80"), std::string::npos);
    ASSERT_TRUE(e.session->undo());
    EXPECT_EQ(zarvo_test::savedText(e.session->subFile()->file()), original);
    EXPECT_FALSE(e.session->finishDuplicatePlacement(false, false)) << "nothing pending";
}

// Copies being placed (duplicated or pasted) turn with the placement keys: the preview turns
// them about their centre, which stays on the pointer, and the click places them turned.
TEST(TEditorView, PlacedCopiesTurnWithThePlacementKeys) {
    for (const int tool : {tmPlaceDuplicates, tmPlacePasted}) {
        SCOPED_TRACE(tool);
        Editing e;
        ASSERT_NE(e.view, nullptr);
        e.session->selection()->selectLines({e.lines[1]}, false, 0);
        if (tool == tmPlaceDuplicates)
            ASSERT_TRUE(e.session->duplicateSelection());
        else
            // (turned already: the keys turn it from there)
            ASSERT_TRUE(e.session->pasteText(TString("1 2 0 0 0 0 0 20 0 20 0 -20 0 0 plate.dat\r\n"), nullptr));
        ASSERT_EQ(e.session->toolMode(), tool);
        const TMatrix start = *e.session->selection()->mainItem()->line()->getMatrix();
        TPoint3 centre;
        ASSERT_TRUE(e.session->getSelectionCenter(centre, false));
        e.send(mouseMove, 300, 120);
        const TMatrix plain = e.session->centreMatrix();
        EXPECT_TRUE(plain.isIdentity(true)) << "no turn before a placement key";
        TPoint3 target = centre;
        target.transform(plain);

        ASSERT_TRUE(e.view->rotateSessionView(1, true, 90));
        const TMatrix turned = e.session->centreMatrix();
        TPoint3 landed = centre;
        landed.transform(turned);
        EXPECT_NEAR(landed.x, target.x, 1e-9);
        EXPECT_NEAR(landed.y, target.y, 1e-9);
        EXPECT_NEAR(landed.z, target.z, 1e-9);
        // A quarter turn: the trace of its rotation is 1 + 2 cos 90 = 1.
        EXPECT_NEAR(turned.m[0][0] + turned.m[1][1] + turned.m[2][2], 1, 1e-9);

        e.send(mouseLeftDown, 300, 120);
        EXPECT_EQ(e.session->toolMode(), tmNone);
        TSelItem* main = e.session->selection()->mainItem();
        ASSERT_NE(main, nullptr);
        const TMatrix placed = *main->line()->getMatrix();
        const TMatrix expected = start * turned;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(placed.m[r][c], expected.m[r][c], 1e-9) << r << "," << c;
        EXPECT_FALSE(placed.sameAs(&start, false, true, 1e-6)) << "the copy is turned";
    }
}

TEST(TEditManagerSession, InsertingTheWorkingPartIsOneEntryAtThePlacement) {
    Editing e;
    ASSERT_NE(e.view, nullptr);
    const std::string original = zarvo_test::savedText(e.session->subFile()->file());
    e.manager->setWorkPartLine(e.lines[2], true);
    TMatrix at;
    at.translate(0, -24, 40);
    const int entries = e.session->historyCount();
    ASSERT_TRUE(e.session->insertWorkPart(&at, nullptr));
    EXPECT_EQ(e.session->historyCount(), entries + 1);
    ASSERT_EQ(e.session->selection()->count(), 1);
    TLDLineBase* added = e.session->selection()->itemAt(0)->line();
    ASSERT_NE(added, nullptr);
    EXPECT_NEAR(added->getMatrix()->pos().z, 40, 1e-9);
    ASSERT_TRUE(e.session->undo());
    EXPECT_EQ(zarvo_test::savedText(e.session->subFile()->file()), original);
}

TEST(TEditorView, RectangleAndPinDragsAreOneUndoEntryEach) {
    Editing e;
    ASSERT_NE(e.view, nullptr);
    e.session->selection()->selectLine(e.lines[1], false, 0);
    const std::vector<TMatrix> before = matricesOf(e.lines);
    const int entries = e.session->historyCount();

    // Orthographic top view: the rectangle's centre square moves the selection.
    e.view->camera().setPerspective(false, false);
    e.view->camera().setEditPlane(TEditPlane::xz, true);
    e.view->state().setKbEditMode(TKbEditMode::move);
    e.redraw();
    e.redraw();
    // Inside the frame, off the centre square and the corners: the plane move handle.
    int px = 0, py = 0;
    e.view->camera().projection().projectToPixel(TPoint3(0, 0, 0), px, py, false);
    int x = px, y = e.view->camera().viewportHeight() - py;
    for (int dx = 1; dx < 60; ++dx) {
        e.send(mouseMove, px + dx, y);
        THotIntObj* hot = e.session->activeHotObject();
        if (hot && hot->kind() == hkRectHandle && hot->subId() == TEditManipulator::idMovePlane) {
            x = px + dx;
            break;
        }
    }
    ASSERT_NE(e.session->activeHotObject(), nullptr);
    EXPECT_EQ(e.session->activeHotObject()->kind(), hkRectHandle) << "the handle wins over the part under it";
    EXPECT_EQ(e.session->activeHotObject()->subId(), TEditManipulator::idMovePlane);
    e.send(mouseLeftDown, x, y);
    EXPECT_EQ(e.session->toolMode(), 4);
    for (int step = 1; step <= 5; ++step)
        e.send(mouseMove, x + 8 * step, y);
    EXPECT_EQ(e.session->historyCount(), entries) << "nothing is committed while dragging";
    e.send(mouseLeftUp, x + 40, y);
    EXPECT_EQ(e.session->toolMode(), 0);
    EXPECT_EQ(e.session->historyCount(), entries + 1);
    EXPECT_GT(e.lines[1]->getMatrix()->pos().x, 0);
    EXPECT_EQ(e.lines[1]->getMatrix()->pos().y, 0) << "the move stays on the editing plane";
    ASSERT_TRUE(e.session->undo());
    expectMatricesNear(matricesOf(e.lines), before);

    // Perspective view: a pin handle under the pointer becomes the hot object of kind 3 and a
    // press on it starts its drag; the release commits one entry.
    e.view->camera().setPerspective(true, false);
    e.redraw();
    e.redraw();
    bool found = false;
    for (int yy = 0; yy < 300 && !found; yy += 2)
        for (int xx = 0; xx < 400 && !found; xx += 2) {
            e.send(mouseMove, xx, yy);
            THotIntObj* hot = e.session->activeHotObject();
            if (hot && hot->kind() == hkPinHandle && hot->subId() >= TEditingPin::idMoveSecond &&
                hot->subId() <= TEditingPin::idMovePlane) {
                found = true;
                e.send(mouseLeftDown, xx, yy);
                EXPECT_EQ(e.session->toolMode(), 4);
                e.send(mouseMove, xx + 30, yy + 20);
                e.send(mouseMove, xx + 60, yy + 40);
                e.send(mouseLeftUp, xx + 60, yy + 40);
            }
        }
    ASSERT_TRUE(found) << "no pin move handle in the pane";
    EXPECT_EQ(e.session->toolMode(), 0);
    EXPECT_EQ(e.session->historyCount(), entries + 1);

    EXPECT_FALSE(matricesOf(e.lines)[1].pos() == before[1].pos());
    ASSERT_TRUE(e.session->undo());
    expectMatricesNear(matricesOf(e.lines), before);
}

// While the selection is dragged, the part info panel shows where the main item lands (what
// the status line shows), not where it started; it shows only while the drag runs.
TEST(TEditorView, ThePartInfoFollowsTheSelectionWhileItIsDragged) {
    Editing e;
    ASSERT_NE(e.view, nullptr);
    TPartInfoItem& info = e.view->infoLabels().bar().partInfoItem();
    auto shown = [&] {
        e.redraw();
        std::string text;
        for (int i = 0; i < info.lineCount(); ++i)
            text += info.lineText(i).toUtf8() + " ";
        return text;
    };
    int px = 0, py = 0;
    e.view->camera().projection().projectToPixel(kInsideMiddle, px, py, false);
    const int x = px, y = e.view->camera().viewportHeight() - py;
    e.send(mouseMove, x, y);
    e.send(mouseLeftDown, x, y);
    e.send(mouseLeftUp, x, y);
    ASSERT_TRUE(e.selected(e.lines[1]));
    shown();
    EXPECT_FALSE(info.visible()) << "a click selection shows no panel";
    const std::string start = "X=0.000 Y=0.000 Z=0.000 ";

    // A press on the selected part and a move past the slop drag it (tool mode 3).
    e.send(mouseMove, x, y);
    e.send(mouseLeftDown, x, y);
    e.send(mouseMove, x + 10, y);
    ASSERT_EQ(e.session->toolMode(), 3);
    e.send(mouseMove, x + 60, y);
    e.send(mouseMove, x + 120, y + 10);
    const std::string during = shown();
    ASSERT_TRUE(info.visible());
    EXPECT_NE(during, start) << "the panel still shows the starting position";
    // Dropped where it was previewed: the committed position is the one shown during the drag.
    const TMatrix dropped = e.session->centreMatrix();
    TPoint3 landed = e.lines[1]->getMatrix()->pos();
    landed.transform(dropped);
    e.session->transformSelection(dropped, true);
    EXPECT_EQ(e.session->toolMode(), 0);
    EXPECT_EQ(e.lines[1]->getMatrix()->pos(), landed);
    TString xText("X=");
    xText.appendFloat(landed.x, 3, true, false);
    EXPECT_EQ(during.rfind(xText.toUtf8(), 0), 0u) << during;
    EXPECT_NE(e.lines[1]->getMatrix()->pos().x, 0);
    shown();
    EXPECT_FALSE(info.visible()) << "the tool ended";
}

namespace {

// Sends an event through the window (which makes it the active one, as the actions need).
void sendToWindow(Editing& e, int kind, int x, int y) {
    TGuiMouseEvent m;
    m.kind = kind;
    m.topX = x;
    m.topY = y;
    m.leftHeld = kind == mouseLeftDown;
    e.window->mouseEvent(m);
    e.lastHandled = m.handled;
}

// Moves the pointer over the collapsed compass until it expands; false when it never does.
bool expandCompass(Editing& e) {
    TEditingCompass& c = e.view->compass();
    const int h = e.view->camera().viewportHeight();
    for (int y = 12; y < 10 + c.size() && !c.expanded(); y += 2)
        for (int x = 12; x < 10 + c.size() && !c.expanded(); x += 2)
            sendToWindow(e, mouseMove, x, h - y);
    return c.expanded();
}

// The pane point (top-left origin) of a compass element: a label's middle, or the first point
// whose hit test gives the id.
bool compassPoint(Editing& e, int hotId, int& x, int& y) {
    TEditingCompass& c = e.view->compass();
    const int h = e.view->camera().viewportHeight();
    for (int cy = 1; cy < c.size(); ++cy)
        for (int cx = 1; cx < c.size(); ++cx)
            if (c.hitTest(cx, cy) == hotId) {
                x = 10 + cx;
                y = h - 10 - cy;
                return true;
            }
    return false;
}

size_t verticesOfColour(const TDrawList& list, TDrawColor colour) {
    return size_t(std::count_if(list.vertices().begin(), list.vertices().end(),
                                [&](const TDrawVertex& v) { return v.color == colour; }));
}

}  // namespace

TEST(TEditorView, CompassClicksSwitchTheProjectionAndTheEditingPlane) {
    Editing e;
    ASSERT_NE(e.view, nullptr);
    TViewCamera& cam = e.view->camera();
    ASSERT_TRUE(cam.perspective());
    ASSERT_TRUE(expandCompass(e)) << "the pointer over the collapsed compass expands it";
    EXPECT_EQ(e.view->compass().size(), 200);

    // The "3D" label runs the projection switch.
    int x = 0, y = 0;
    ASSERT_TRUE(compassPoint(e, TEditingCompass::hotProjection, x, y));
    TGuiMouseEvent over;
    over.kind = mouseMove;
    over.topX = x;
    over.topY = y;
    e.window->mouseEvent(over);
    EXPECT_EQ(e.view->compass().hotId(), TEditingCompass::hotProjection);
    EXPECT_FALSE(over.hint.isEmpty()) << "the label shows its action's hint";
    sendToWindow(e, mouseLeftDown, x, y);
    EXPECT_TRUE(e.lastHandled);
    EXPECT_FALSE(cam.perspective()) << "the click switched to the orthographic projection";
    sendToWindow(e, mouseLeftUp, x, y);
    e.redraw();
    ASSERT_TRUE(e.view->compass().expanded() || expandCompass(e));
    ASSERT_TRUE(compassPoint(e, TEditingCompass::hotProjection, x, y));
    sendToWindow(e, mouseLeftDown, x, y);
    ASSERT_TRUE(cam.perspective());
    sendToWindow(e, mouseLeftUp, x, y);

    // A plane selector other than the current plane's sets its plane; the current one is never hot.
    e.redraw();
    const TEditPlane before = cam.editPlane();
    const int current = TEditingCompass::hotPlaneYZ + int(before);
    EXPECT_FALSE(compassPoint(e, current, x, y));
    const int other = current == TEditingCompass::hotPlaneXY ? TEditingCompass::hotPlaneYZ : current + 1;
    ASSERT_TRUE(compassPoint(e, other, x, y)) << "no selector of plane " << other - TEditingCompass::hotPlaneYZ;
    sendToWindow(e, mouseMove, x, y);
    sendToWindow(e, mouseLeftDown, x, y);
    EXPECT_EQ(int(cam.editPlane()), other - TEditingCompass::hotPlaneYZ);
    sendToWindow(e, mouseLeftUp, x, y);

    // Over the expanded compass the wheel zooms the view; a drag on its empty ground turns the
    // orthographic view's orientation.
    ASSERT_TRUE(e.view->compass().expanded() || expandCompass(e));
    const double distance = cam.distance();
    TGuiMouseEvent wheel;
    wheel.kind = mouseWheel;
    wheel.wheel = 1;
    wheel.topX = 20;
    wheel.topY = cam.viewportHeight() - 25;
    e.window->mouseEvent(wheel);
    EXPECT_TRUE(wheel.handled);
    EXPECT_NE(cam.distance(), distance);
    cam.setPerspective(false, false);
    e.redraw();
    ASSERT_TRUE(e.view->compass().expanded() || expandCompass(e));
    const TMatrix ortho = cam.orthoOrientation(cam.editPlane());
    int gx = -1, gy = -1;
    ASSERT_TRUE(compassPoint(e, TEditingCompass::hotNone, gx, gy));
    sendToWindow(e, mouseLeftDown, gx, gy);
    EXPECT_EQ(e.view->compass().dragMode(), TEditingCompass::dmRotate);
    // (Orthographic orientations snap to quarter turns: a long drag.)
    for (int step = 1; step <= 4; ++step)
        sendToWindow(e, mouseMove, gx + 40 * step, gy);
    sendToWindow(e, mouseLeftUp, gx + 160, gy);
    EXPECT_GE(TEditorView::turnAngle(ortho, cam.orthoOrientation(cam.editPlane())), 90 - 1e-6);
    cam.setPerspective(true, false);
    e.redraw();

    // New GUI colours (kind 5) lay the compass out again from its collapsed state.
    ASSERT_TRUE(e.view->compass().expanded() || expandCompass(e));
    TAppNotification reloaded(nkGuiTemplateLoaded);
    e.hub.post(reloaded);
    EXPECT_FALSE(e.view->compass().expanded());

    // Leaving the square collapses it; while a tool runs the compass takes nothing.
    sendToWindow(e, mouseMove, 390, 20);
    EXPECT_FALSE(e.view->compass().expanded());
    e.session->selection()->selectLine(e.lines[1], false, 0);
    ASSERT_TRUE(e.view->startDragOp());
    TGuiMouseEvent m;
    m.kind = mouseMove;
    m.topX = 40;
    m.topY = cam.viewportHeight() - 40;
    bool repaint = false;
    EXPECT_FALSE(e.view->compassTakes(m, repaint));
    EXPECT_FALSE(e.view->compass().expanded());
    e.session->enterToolMode(0);
}

TEST(TEditorView, OverlaysDrawTheRectangleTheBoxAndTheRotationValue) {
    Editing e;
    ASSERT_NE(e.view, nullptr);
    e.session->selection()->selectLine(e.lines[1], false, 0);
    TViewCamera& cam = e.view->camera();
    cam.setPerspective(false, false);
    cam.setEditPlane(TEditPlane::xz, true);
    e.redraw();
    bool incomplete = false;
    TDrawList list;
    e.view->draw(list, 400, 300, incomplete);
    const TRect frame = e.view->editRect().frame();
    ASSERT_GT(frame.w, 0);
    const TDrawColor frameColour = guiDrawColor("editor_rectFrameNor", true);
    EXPECT_GT(verticesOfColour(list, frameColour), 8u) << "the edit rectangle is drawn in the orthographic view";

    // A corner drag rotates: the value label shows the snapped angle while it runs.
    const TEditManipulator::Corner& corner = e.view->editRect().corner(1);  // top right, y up
    const int cx = int((corner.p[0].x + corner.p[1].x + corner.p[2].x) / 3);
    const int cyUp = int((corner.p[0].y + corner.p[1].y + corner.p[2].y) / 3);
    const int h = cam.viewportHeight();
    e.send(mouseMove, cx, h - cyUp);
    ASSERT_NE(e.session->activeHotObject(), nullptr);
    ASSERT_EQ(e.session->activeHotObject()->subId(), TEditManipulator::idCorner + 1);
    e.send(mouseLeftDown, cx, h - cyUp);
    ASSERT_EQ(e.session->toolMode(), 6);
    e.redraw();
    EXPECT_TRUE(e.view->infoLabels().bar().angleItem().visible());
    // Across to the opposite corner: half a turn about the projected centre.
    const TEditManipulator::Corner& far = e.view->editRect().corner(3);
    const int mx = int((far.p[0].x + far.p[1].x + far.p[2].x) / 3);
    const int my = h - int((far.p[0].y + far.p[1].y + far.p[2].y) / 3);
    e.send(mouseMove, (cx + mx) / 2, (h - cyUp + my) / 2 - 30);
    e.send(mouseMove, mx, my);
    e.redraw();
    const std::string shown = e.view->infoLabels().bar().angleItem().text().toUtf8();
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "DEG");
    EXPECT_NEAR(std::fabs(std::atof(shown.c_str())), 180, 1e-9) << "the label shows the handle's snapped angle";
    e.send(mouseLeftUp, mx, my);
    EXPECT_EQ(e.session->toolMode(), 0);
    e.redraw();
    EXPECT_FALSE(e.view->infoLabels().bar().angleItem().visible()) << "the label goes with the drag";

    // The box of a box selection while the right button drags with Control.
    e.session->selection()->clear(0);
    e.send(mouseRightDown, 20, 20);
    e.send(mouseMove, 200, 150, true);
    e.send(mouseMove, 260, 200, true);
    ASSERT_EQ(e.view->dragState(), TEditorView::dsBoxSelect);
    TDrawList boxList;
    e.view->draw(boxList, 400, 300, incomplete);
    EXPECT_GT(verticesOfColour(boxList, TDrawColor{255, 64, 255, 255}), 0u) << "the box outline";
    EXPECT_GT(verticesOfColour(boxList, TDrawColor{156, 175, 209, 128}), 0u) << "the tinted front face";
    ASSERT_NE(e.view->boxTool(), nullptr);
    ASSERT_FALSE(e.view->boxTool()->found().empty());
    // The caught lines show as selected while dragging, through the highlight's stamp.
    const int32_t lit = e.view->renderHelper().selStamp();
    ASSERT_NE(e.view->boxTool()->highlight(), nullptr);
    EXPECT_EQ(lit, int32_t(e.view->boxTool()->highlight()->stamp()));
    for (const TLDRefChain& caught : e.view->boxTool()->found())
        EXPECT_EQ(caught.last()->selectStamp, lit);
    EXPECT_EQ(e.selectedCount(), 0) << "nothing is selected before the release";
    const size_t caught = e.view->boxTool()->found().size();
    e.send(mouseRightUp, 260, 200, true);
    TDrawList after;
    e.view->draw(after, 400, 300, incomplete);
    EXPECT_EQ(verticesOfColour(after, TDrawColor{255, 64, 255, 255}), 0u) << "the box goes with the release";
    EXPECT_EQ(size_t(e.selectedCount()), caught);
    EXPECT_EQ(e.view->renderHelper().selStamp(), int32_t(e.session->selection()->stamp()));
}

TEST(TEditorView, KeyboardEditDialogsFollowTheModeAndRunInsideTheModalBracket) {
    Editing e;
    ASSERT_NE(e.view, nullptr);
    TEnvironmentManager env;
    setEnvironmentManager(&env);
    const TEditViewLinks saved = editViewLinks();
    struct Restore {
        TEditViewLinks links;
        ~Restore() {
            setEditViewLinks(links);
            setEnvironmentManager(nullptr);
        }
    } restore{saved};
    std::vector<int> kinds;
    int modalDuring = -1;
    TEditViewLinks links = saved;
    links.placementDialog = [&](TEditorView&, int kind) {
        kinds.push_back(kind);
        modalDuring = env.modalCount();
        return 7;
    };
    setEditViewLinks(links);

    // Nothing selected: the edit guard refuses and no dialog runs.
    EXPECT_EQ(TEditorView::runKbEditDialog(e.view, 1), -1);
    EXPECT_TRUE(kinds.empty());

    e.session->selection()->selectLine(e.lines[1], false, 0);
    e.view->state().setKbEditMode(TKbEditMode::cenMode);
    EXPECT_EQ(TEditorView::runKbEditDialog(e.view, 3), 7) << "kind 3 is the view's keyboard edit mode";
    EXPECT_EQ(TEditorView::runKbEditDialog(nullptr, 0), 7) << "no view: the active window's";
    EXPECT_EQ(TEditorView::runKbEditDialog(e.view, 5), -1);
    EXPECT_EQ(kinds, (std::vector<int>{2, 0}));
    EXPECT_EQ(modalDuring, 1);
    EXPECT_EQ(env.modalCount(), 0);

    // A middle click on the rectangle's plane handle opens the manual move dialog.
    e.view->camera().setPerspective(false, false);
    e.view->camera().setEditPlane(TEditPlane::xz, true);
    e.redraw();
    e.redraw();
    const TRect f = e.view->editRect().frame();
    const int h = e.view->camera().viewportHeight();
    e.send(mouseMove, f.x + f.w / 2, h - (f.y + 2));  // on the bottom edge: move in one dimension
    ASSERT_NE(e.session->activeHotObject(), nullptr);
    ASSERT_EQ(e.session->activeHotObject()->subId(), TEditManipulator::idMoveSecond);
    e.send(mouseMiddleDown, f.x + f.w / 2, h - (f.y + 2));
    EXPECT_EQ(kinds.back(), 1);
}



namespace {

// Records the line dialogs a middle press opens.
struct DialogRecorder : TLDDocUi {
    DialogRecorder() { ldservices::setUi(this); }
    ~DialogRecorder() override { ldservices::setUi(nullptr); }
    void showMessage(const TString&, const TString&) override {}
    bool runLineDialog(const std::string& dialog, TLDLineBase* line, TEditManagerSession*, const TString&) override {
        opened.emplace_back(dialog, line);
        return true;
    }
    std::vector<std::pair<std::string, TLDLineBase*>> opened;
};

}  // namespace

// A middle press goes to the session's click routing: the main selected item's dialog opens;
// without a selection nothing opens and the press stays unhandled.
TEST(TEditorView, AMiddlePressOpensTheMainItemsProperties) {
    Editing e;
    ASSERT_NE(e.view, nullptr);
    ASSERT_EQ(e.lines.size(), 3u);
    DialogRecorder ui;
    e.send(mouseMiddleDown, 200, 150);
    EXPECT_FALSE(e.lastHandled);
    EXPECT_TRUE(ui.opened.empty());
    e.session->selection()->selectLine(e.lines[2], false, 0);
    e.hot(e.lines[0]);  // a part under the pointer has no dialog of its own
    e.send(mouseMiddleDown, 200, 150);
    EXPECT_TRUE(e.lastHandled);
    ASSERT_EQ(ui.opened.size(), 1u);
    EXPECT_EQ(ui.opened[0].first, "runRefPropsDlg");
    EXPECT_EQ(ui.opened[0].second, e.lines[2]);
}

// The compass square is painted in every mode but animation, where the session's
// "useCompassInAniMode" decides; its clicks follow the same switch.
TEST(TEditorView, TheCompassShowsInAnimationModeOnlyWhenTheSessionWantsIt) {
    zarvo_test::AnimationAllowed animation;
    Editing e;
    ASSERT_NE(e.view, nullptr);
    auto compassPainted = [&] {
        bool incomplete = false;
        TDrawList list;
        e.view->draw(list, 400, 300, incomplete);
        for (const TDrawCommand& c : list.commands())
            if (c.op == TDrawOp::paint3D && c.viewId == TEditorView::kCompassViewId)
                return true;
        return false;
    };
    const struct {
        TIntMode mode;
        int aniCompass;
        bool painted;
    } cases[] = {{imNormal, 0, true}, {imAnimation, 0, false}, {imAnimation, 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " option " << c.aniCompass);
        e.session->setIntMode(c.mode);
        ASSERT_EQ(e.session->intMode(), c.mode);
        e.session->setViewOption(svoAniCompass, c.aniCompass);
        EXPECT_EQ(compassPainted(), c.painted);
    }
}

// The pin's tip under the pointer lights up only while hot tracking is on; it is hot either way.
TEST(TEditorView, APinHandleLightsUpOnlyWithHotTracking) {
    Editing e;
    ASSERT_NE(e.view, nullptr);
    e.session->selection()->selectLine(e.lines[1], false, 0);
    e.redraw();
    TEditingPin& pin = e.view->pin();
    TManipDrawing d;
    pin.render(d, nullptr);
    // The middle of the tip pyramid's first face, in world space, and its pixel.
    TVec3 inPin = (pin.headPoint(0) + pin.headPoint(3) + pin.headPoint(16)) * (1.0f / 3);
    TPoint3 tip(inPin.x, inPin.y, inPin.z);
    tip.transform(d.matrix);
    int px = 0, py = 0;
    e.view->camera().projection().projectToPixel(tip, px, py, false);
    e.send(mouseMove, px, e.view->camera().viewportHeight() - py);
    ASSERT_NE(e.session->activeHotObject(), nullptr);
    ASSERT_EQ(e.session->activeHotObject()->subId(), 3000);
    const TVec4 hot = renderColors().color("editor_pinBtnHot");
    for (bool tracking : {true, false}) {
        SCOPED_TRACE(tracking);
        e.manager->settings().useHotTracking = tracking;
        pin.render(d, nullptr);
        int lit = 0;
        for (const auto& b : d.batches)
            lit += b.colour == hot ? 1 : 0;
        EXPECT_EQ(lit > 0, tracking);
    }
}

// A rotation drag in one pane draws the swept sector there only: a second pane of the same
// session keeps its wheel as it is.
TEST(TEditorView, TheSweptSectorShowsOnlyInThePaneThatRotates) {
    Editing e;
    ASSERT_NE(e.view, nullptr);
    TEditWindow second(e.manager.get());
    TEditorView* other = second.currentView();
    ASSERT_NE(other, nullptr);
    ASSERT_NE(other, e.view);
    e.session->selection()->selectLine(e.lines[1], false, 0);
    e.redraw();
    e.window->activate();
    e.session->enterToolMode(tmRotateDrag);
    const TVec4 sector = renderColors().color("editor_pinRotateWheelLine");
    auto sectorLines = [&](TEditorView* v) {
        TManipDrawing d;
        v->pin().render(d, nullptr);
        int n = 0;
        for (const auto& b : d.batches)
            n += b.colour == sector ? 1 : 0;
        return n;
    };
    EXPECT_GT(sectorLines(e.view), 0);
    EXPECT_EQ(sectorLines(other), 0);
    e.session->enterToolMode(tmNone);
}

// While a move or centre drag runs, the pin and the edit rectangle's centre square stand at the
// dragged centre, not where the centre was when the drag began.
TEST(TEditorView, ThePinAndTheCentreSquareFollowARunningDrag) {
    Editing e;
    ASSERT_NE(e.view, nullptr);
    e.session->selection()->selectLine(e.lines[1], false, 0);
    e.view->state().setKbEditMode(TKbEditMode::move);
    e.send(mouseMove, 230, 170);  // the pointer is over the model
    const struct {
        bool perspective;
        int id, tool;
    } cases[] = {{true, TEditingPin::idMovePlane, tmMoveDrag},
                 {true, 3022, tmCentreDrag},
                 {false, TEditManipulator::idCentrePlane, tmCentreDrag}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "perspective " << c.perspective << " tool " << c.tool);
        e.view->camera().setPerspective(c.perspective, false);
        if (!c.perspective)
            e.view->camera().setEditPlane(TEditPlane::xz, true);
        e.redraw();
        TPoint3 centre;
        ASSERT_TRUE(e.session->getSelectionCenter(centre));
        int px = 0, py = 0;
        e.view->camera().projection().projectToPixel(centre, px, py, false);
        const int h = e.view->camera().viewportHeight();
        TGuiMouseEvent press;
        press.kind = mouseLeftDown;
        press.localX = px;
        press.localY = py;
        TManipulatorBase& handle = c.perspective ? static_cast<TManipulatorBase&>(e.view->pin())
                                                 : static_cast<TManipulatorBase&>(e.view->editRect());
        ASSERT_TRUE(e.view->beginManipDrag(handle, c.id, c.tool, press));
        TMatrix preview;
        if (e.view->selectionPreview(preview)) {
            EXPECT_TRUE(preview.isIdentity(false)) << "nothing moves before the pointer does";
        }
        e.send(mouseMove, px + 60, h - py);
        ASSERT_NE(e.view->manipDrag(), nullptr);
        const TPoint3 moved = e.view->manipDrag()->moved();
        ASSERT_GT(moved.length(), 1);
        TManipDrawing d;
        if (c.perspective) {
            e.view->pin().render(d, nullptr);
            EXPECT_TRUE(d.matrix.pos().sameAs(centre + moved, 1e-6));
        } else {
            e.view->editRect().render(d, nullptr);
            const TRect& square = e.view->editRect().centreSquare();
            TPoint3 at = centre + moved;
            int ax = 0, ay = 0;
            e.view->camera().projection().projectToPixel(at, ax, ay, false);
            EXPECT_NEAR(square.x + square.w / 2.0, ax, 1.5);
            EXPECT_NEAR(square.y + square.h / 2.0, ay, 1.5);
        }
        e.send(mouseLeftUp, px + 60, h - py);
        EXPECT_EQ(e.session->toolMode(), tmNone);
    }
}
