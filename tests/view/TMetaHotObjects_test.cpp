/*
 * Covers the meta lines that react to the mouse: markers, path points, path and spring anchors,
 * skins and spring sections. The first tests call the helper functions for hints, snapping, marker
 * drags and frustum checks directly. The later ones go through MetaView, where a hover makes the
 * session create or retarget a hot object, and pointer events sent to that object edit the line.
 * During a drag the line changes at once, but the history gets its one entry at the release, and
 * undo is compared with the saved text.
 */
#include "view/TMetaHotObjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "edit/EditFixture.h"
#include "edit/ScriptedStructureDialogs.h"
#include "edit/TEditManagerSession.h"
#include "generated/path/TGeneratorStartup.h"
#include "render/TPathHandleDrawing.h"
#include "render/TDrawList.h"
#include "render/TGuiMouseEvent.h"
#include "view/ManipHost.h"
#include "view/TEditorView.h"

using zarvo_test::EditFixture;
using zarvo_test::FakeManipHost;

namespace {

TEST(TMetaHotObjects, MarkerHandleHints) {
    // Faces run from 6000 to 6005. Among the ids from 6100 on, the even ones listed here resize
    // one axis and the odd ones all of them. 6006 and 6112 lie just past the two ranges and have
    // no text.
    struct { int id; const char* text; } table[] = {
        {6000, "Resize negative x-axis length."}, {6005, "Resize positive z-axis length."},
        {6100, "Resize x-axis lengths."},         {6102, "Resize x-axis lengths."},
        {6104, "Resize y-axis lengths."},         {6110, "Resize z-axis lengths."},
        {6101, "Resize all lengths."},            {6111, "Resize all lengths."},
        {6006, "keep"},                           {6112, "keep"},
        {0, "keep"},
    };
    for (const auto& row : table) {
        TString text("keep");
        // "keep" is the text put in beforehand. Where it is still expected afterwards, the
        // function must also return false, so a caller can tell that no hint was set.
        EXPECT_EQ(markerHandleHint(row.id, text), std::string(row.text) != "keep") << row.id;
        EXPECT_EQ(text.toUtf8(), row.text) << row.id;
    }
}

TEST(TMetaHotObjects, MarkerHotHandleFollowsTheHotObject) {
    EditFixture fx;
    TEditManagerSession* s = fx.open("\\m\\a.ldr", "0 Model\r\n0 !ZARVO MARKER [lengths=30 30 30 30 30 30]\r\n");
    auto* marker = dynamic_cast<TMarkerMetaLine*>(s->subFile()->lineAt(1));
    ASSERT_NE(marker, nullptr);
    // Cleared by hand, so that a true value below can only come from markerHotChanged().
    marker->listDirty = false;
    EXPECT_TRUE(markerHotChanged(*marker, 6003, false));
    EXPECT_EQ(marker->hotHandle, 6003);
    EXPECT_TRUE(marker->listDirty);
    EXPECT_FALSE(markerHotChanged(*marker, 6003, false));
    // The last argument tells that the pointer has left. The handle is then reset to -1 and
    // reported as a change, even though the id is the same as before.
    EXPECT_TRUE(markerHotChanged(*marker, 6003, true));
    EXPECT_EQ(marker->hotHandle, -1);
    TString text;
    markerLineHint(*marker, text);
    EXPECT_EQ(text.toUtf8(), "Zarvo permanent marker meta.");
}

TEST(TMetaHotObjects, PathPointHintsAndSnapping) {
    TString text("keep");
    // Handle 7001 prints the fourth argument as its length, and 7012 prints the fifth as its
    // radius. Both are shown with two decimals.
    EXPECT_TRUE(pathPointHandleHint(7001, 3, 1, 12.345, 5, text));
    EXPECT_EQ(text.toUtf8(), "Next ctrl point (path point #3, length=12.35)");
    EXPECT_TRUE(pathPointHandleHint(7012, 4, 1, 2, 10, text));
    EXPECT_EQ(text.toUtf8(), "Circle ctrl point (path point #4, radius=10.00)");
    EXPECT_FALSE(pathPointHandleHint(7002, 4, 1, 2, 10, text));
    // A circle handle grabbed at 20 and dragged to 30.3 grows by 10.5.
    EXPECT_DOUBLE_EQ(pathHandleSnap(30.3 - 15) - pathHandleSnap(20 - 15), 10.5);
    // Values halfway between two steps of 0.5 are rounded away from zero, on both sides alike.
    EXPECT_DOUBLE_EQ(pathHandleSnap(-0.25), -0.5);
    EXPECT_DOUBLE_EQ(pathHandleSnap(0.25), 0.5);
}

TEST(TMetaHotObjects, AMarkerHandleDragIsOneUndoEntry) {
    EditFixture fx;
    TEditManagerSession* s = fx.open("\\m\\a.ldr",
                                     "0 Model\r\n"
                                     "0 !ZARVO MARKER [posOri=0 0 0 1 0 0 0 1 0 0 0 1] [lengths=30 30 30 30 30 30]\r\n");
    auto* marker = dynamic_cast<TMarkerMetaLine*>(s->subFile()->lineAt(1));
    ASSERT_NE(marker, nullptr);
    const std::string before = zarvo_test::savedText(s->subFile()->file());

    FakeManipHost host;
    TViewMarkerDragView view(host.manipProjection());
    TMarkerHandleDrag drag(s, marker, TMatrix());
    // The drag reads the pointer from the view, not from its arguments, so the position and the
    // hot handle must be set before each handle() call.
    auto pointer = [&](const TPoint3& world, int hot) {
        const TPoint3 pane = host.toPane(world);
        view.setPointer(std::lround(pane.x), std::lround(pane.y), hot);
    };
    bool changed = false;
    // The press is exactly on the face at x = 30, so there is no grab offset and the new length
    // simply follows the pointer's x. Face id + 1 is the positive X side, stored in lengths[1].
    pointer(TPoint3(30, 0, 0), markerFaceHandleId + 1);
    EXPECT_TRUE(drag.handle(view, TMarkerDragEvent::press, false, changed));
    EXPECT_TRUE(drag.running());
    pointer(TPoint3(45, 0, 0), markerFaceHandleId + 1);
    EXPECT_TRUE(drag.handle(view, TMarkerDragEvent::move, false, changed));
    EXPECT_NEAR(marker->lengths[1], 45, 1);
    pointer(TPoint3(52, 0, 0), markerFaceHandleId + 1);
    drag.handle(view, TMarkerDragEvent::move, false, changed);
    // The marker already shows the new length here, yet nothing is recorded. Undo can therefore go
    // from 52 straight back to 30, without a stop at 45.
    EXPECT_EQ(s->historyCount(), 0);
    EXPECT_TRUE(drag.handle(view, TMarkerDragEvent::release, false, changed));
    EXPECT_EQ(s->historyCount(), 1);
    EXPECT_NEAR(marker->lengths[1], 52, 1);

    ASSERT_TRUE(s->undo());
    EXPECT_EQ(marker->lengths[1], 30);
    EXPECT_EQ(zarvo_test::savedText(s->subFile()->file()), before);
    ASSERT_TRUE(s->redo());
    EXPECT_NEAR(marker->lengths[1], 52, 1);

    // A press and release without movement records nothing.
    pointer(TPoint3(52, 0, 0), markerFaceHandleId + 1);
    drag.handle(view, TMarkerDragEvent::press, false, changed);
    drag.handle(view, TMarkerDragEvent::release, false, changed);
    EXPECT_EQ(s->historyCount(), 1);
}

TEST(TMetaHotObjects, MarkerFrustumFollowsTheStack) {
    TFrustumStack stack;
    // A cube from -10 to 10 on each axis, near face first.
    TVec3 corners[8] = {{-10, -10, 10},  {10, -10, 10},  {10, 10, 10},  {-10, 10, 10},
                        {-10, -10, -10}, {10, -10, -10}, {10, 10, -10}, {-10, 10, -10}};
    stack.setBase(corners);
    TViewMarkerFrustum frustum(stack, false);
    EXPECT_TRUE(frustum.pointInside(TVec3(0, 0, 0)));
    EXPECT_FALSE(frustum.pointInside(TVec3(20, 0, 0)));
    TMatrix shift;
    shift.translate(15, 0, 0);
    // Points are now given in the shifted space: x = -10 is tested at -10 + 15 = 5, which is
    // inside. Each push needs its pop, or later checks would still be shifted.
    frustum.pushMatrix(shift);
    EXPECT_TRUE(frustum.pointInside(TVec3(-10, 0, 0)));
    frustum.popMatrix();
    TBoundBox far;
    far.addPoint(TVec3(50, 50, 50));
    far.addPoint(TVec3(60, 60, 60));
    EXPECT_TRUE(frustum.culls(far));
}

}  // namespace

namespace {

// A session with one view over it: the hot objects of its meta lines are made as the view's
// hover makes them.
struct MetaView {
    // The drawing pass is there for its side effect: it gives the camera a projection for a
    // viewport of 400 by 300, which send() needs to turn world points into pixels. The hot object
    // factory is requested before the first hover, as the hot objects are created through it.
    explicit MetaView(const std::string& text) {
        session = fx.open("\\m\\meta.ldr", text);
        TViewHotObjFactory::installed();
        view = std::make_unique<TEditorView>(nullptr, session);
        bool incomplete = false;
        TDrawList list;
        view->draw(list, 400, 300, incomplete);
    }
    // The session outlives the view and may still hold hot objects that refer to it. They are
    // unbound here, while both exist. Either pointer may be null, and both may name the same
    // object.
    ~MetaView() {
        for (THotIntObj* hot : {session->activeHotObject(), session->currentHotObject()})
            if (hot)
                hot->bind(nullptr, nullptr);
    }
    THotIntObj* hover(TLDLineBase* line, int subId) {
        // The kind is derived from the line itself, and the path has one element because the tests
        // hover lines of the top-level file.
        return session->setHotIntObj(THotTarget{line, nullptr, subId}, hotKindOfLine(line), view.get(),
                                     std::make_unique<THotPath>(THotPath{line}));
    }
    std::string hint(THotIntObj* hot) {
        TGuiMouseEvent e;
        // The seeded text shows whether the object wrote a hint at all: if "before" comes back, it
        // had none for this handle.
        e.hint = TString("before");
        hot->getHintText(e);
        return e.hint.toUtf8();
    }
    // A pointer event at a world point.
    bool send(THotIntObj* hot, int kind, const TPoint3& world) {
        const TGLProjection& p = view->camera().projection();
        TPoint3 eye = world;
        eye.transform(p.modelView());
        p.projectToWindow(eye, false);
        TGuiMouseEvent e;
        e.kind = kind;
        e.topX = int(std::lround(eye.x));
        // The projection counts window rows from the bottom and events count them from the top,
        // hence the flip: with a height of 300, row 100 becomes 200.
        e.topY = p.viewportHeight() - int(std::lround(eye.y));
        // The button counts as held for presses and moves alike, so each move sent this way is a
        // dragging move.
        e.leftHeld = kind != mouseLeftUp;
        hot->handleMouse(e);
        return e.handled;
    }

    // The view is declared last and so destroyed first, while the session it shows still exists in
    // fx.
    EditFixture fx;
    TEditManagerSession* session = nullptr;
    std::unique_ptr<TEditorView> view;
};

TEST(TMarkerHotObj, HintsByHandleAndAHandleDragResizesAsOneUndoEntry) {
    MetaView v("0 Model\r\n"
               "0 !ZARVO MARKER [posOri=0 0 0 1 0 0 0 1 0 0 0 1] [lengths=30 30 30 30 30 30]\r\n");
    auto* marker = dynamic_cast<TMarkerMetaLine*>(v.session->subFile()->lineAt(1));
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(hotKindOfLine(marker), hkMarker);
    const std::string before = zarvo_test::savedText(v.session->subFile()->file());

    THotIntObj* hot = v.hover(marker, markerFaceHandleId + 1);
    ASSERT_NE(hot, nullptr);
    EXPECT_EQ(hot->kind(), hkMarker);
    EXPECT_EQ(v.hint(hot), "Resize positive x-axis length.");
    EXPECT_EQ(marker->hotHandle, markerFaceHandleId + 1);
    // Hovering another handle of the same line does not create a new object. The existing one gets
    // the new id, so a pointer kept by a test stays usable.
    EXPECT_EQ(v.hover(marker, markerEdgeHandleId + 3), hot) << "the same object follows the handle";
    EXPECT_EQ(v.hint(hot), "Resize all lengths.");
    EXPECT_EQ(v.hover(marker, 6006), hot);
    EXPECT_EQ(v.hint(hot), "before") << "no text of its own";
    v.hover(marker, 0);
    // rfind() with position 0 can only match at the very start, so this checks a prefix and leaves
    // the rest of the hint open.
    EXPECT_EQ(v.hint(hot).rfind("Zarvo permanent marker meta.", 0), 0u) << v.hint(hot);

    v.hover(marker, markerFaceHandleId + 1);
    ASSERT_TRUE(v.send(hot, mouseLeftDown, TPoint3(30, 0, 0)));
    EXPECT_EQ(v.session->currentHotObject(), hot) << "captured for the drag";
    v.send(hot, mouseMove, TPoint3(40, 0, 0));
    v.send(hot, mouseMove, TPoint3(48, 0, 0));
    EXPECT_EQ(v.session->historyCount(), 0);
    ASSERT_TRUE(v.send(hot, mouseLeftUp, TPoint3(48, 0, 0)));
    // The release gives up the capture, so the session no longer names this object as its current
    // one.
    EXPECT_NE(v.session->currentHotObject(), hot);
    EXPECT_EQ(v.session->historyCount(), 1);
    EXPECT_NEAR(marker->lengths[1], 48, 1);
    // The opposite face keeps its length: pulling the positive X side does not resize the marker
    // around its centre.
    EXPECT_EQ(marker->lengths[0], 30);
    ASSERT_TRUE(v.session->undo());
    EXPECT_EQ(zarvo_test::savedText(v.session->subFile()->file()), before);
}

TEST(TFlexMetaHotObj, HintsNameTheEndOrTheNumber) {
    MetaView v("0 Model\r\n"
               "0 !ZARVO PATH_ANCHOR [group=end] [posOri=0 0 0 1 0 0 0 1 0 0 0 1]\r\n"
               "0 !ZARVO SPRING_POINT [group=start]\r\n"
               "0 !ZARVO SPRING_ANCHOR [group=end]\r\n"
               "0 !ZARVO PATH_POINT [posOri=0 0 0 1 0 0 0 1 0 0 0 1]\r\n");
    struct Row {
        int line, kind;
        const char* hint;  // null: no object
    } rows[] = {
        {1, hkPathAnchor, "End path anchor at 0; 0; 0"},
        {2, hkSpringPoint, "Start spring point at 0; 0; 0"},
        {3, hkSpringAnchor, "End spring anchor at 0; 0; 0"},
        {4, hkPathPoint, "Path point #1 at 0; 0; 0"},
    };
    for (const Row& r : rows) {
        TLDLineBase* line = v.session->subFile()->lineAt(r.line);
        ASSERT_EQ(hotKindOfLine(line), r.kind) << r.line;
        THotIntObj* hot = v.hover(line, 0);
        if (!r.hint) {
            EXPECT_EQ(hot, nullptr) << r.line;
            continue;
        }
        ASSERT_NE(hot, nullptr) << r.line;
        EXPECT_EQ(hot->kind(), r.kind);
        EXPECT_EQ(v.hint(hot), r.hint) << r.line;
    }
}

}  // namespace

namespace {

// A Bezier point above a circle point of radius 20, followed by two skins. Neither point gives a
// prevCPDist, so 25 appears as its default in the tests below.
const char* const kHose =
    "0 Hose\r\n"
    "0 !ZARVO CONTENT [type=path]\r\n"
    "0 !ZARVO PATH_POINT [type=bezier] [posOri=0 -100 0 1 0 0 0 1 0 0 0 1] [nextCPDist=12.5]\r\n"
    "0 !ZARVO PATH_POINT [type=circle] [posOri=0 0 0 1 0 0 0 1 0 0 0 1] [cirR=20] [cirDir=xyCW]\r\n"
    "0 !ZARVO PATH_SKIN [donPart=seg.dat] [color=4]\r\n"
    "0 !ZARVO PATH_SKIN [donPart=seg.dat]\r\n";

TEST(TPathPointHotObj, HintsByHandleAndOfSkinsAndSections) {
    MetaView v(kHose);
    TLDSubFile* s = v.session->subFile();
    struct Row {
        int line, subId;
        const char* hint;
    } rows[] = {
        {2, 0, "Path point #1 at 0; -100; 0"},
        {2, 7000, "Prev ctrl point (path point #1, length=25.00)"},
        {2, 7001, "Next ctrl point (path point #1, length=12.50)"},
        {3, 7012, "Circle ctrl point (path point #2, radius=20.00)"},
        {3, 7002, "before"},
    };
    for (const Row& r : rows) {
        THotIntObj* hot = v.hover(s->lineAt(r.line), r.subId);
        ASSERT_NE(hot, nullptr) << r.line;
        EXPECT_EQ(hot->kind(), hkPathPoint);
        EXPECT_EQ(v.hint(hot), r.hint) << r.subId;
    }
    // The skins give their number before their donor part and colour.
    const std::string first = v.hint(v.hover(s->lineAt(4), 0)), second = v.hint(v.hover(s->lineAt(5), 0));
    EXPECT_EQ(first.rfind("Path skin section #1 using : ", 0), 0u) << first;
    EXPECT_EQ(second.rfind("Path skin section #2 using : ", 0), 0u) << second;
    EXPECT_EQ(v.hover(s->lineAt(5), 0)->kind(), hkPathSkin);
}

TEST(TFlexMetaHotObj, ASpringSectionNamesItsNumber) {
    MetaView spring("0 Spring\r\n0 !ZARVO CONTENT [type=spring]\r\n"
                    "0 !ZARVO SPRING_SECTION [windingCnt=5] [proportion=1]\r\n"
                    "0 !ZARVO SPRING_SECTION [windingCnt=3] [proportion=0]\r\n");
    THotIntObj* section = spring.hover(spring.session->subFile()->lineAt(3), 0);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->kind(), hkSpringSection);
    EXPECT_EQ(spring.hint(section).rfind("Spring section #2 in ", 0), 0u) << spring.hint(section);
}

// A view close to the circle handle: 20 pixels to the LDU.
void closeUp(MetaView& v) {
    TViewCamera& cam = v.view->camera();
    // With a fit still pending, the camera could replace the position and distance set here by a
    // fit to the model. prepare() comes last, so that the projection read by send() reflects the
    // new values.
    cam.setFitPending(false);
    cam.setLookAt(TPoint3(25, 0, 0), false);
    cam.setDistance(20);
    cam.prepare(TBoundBox());
}

// Follows the radius through a whole drag. At 20 pixels to the LDU, rounding to whole pixels costs
// at most 0.025 LDU, far too little to tip the chosen positions into another half-LDU step.
TEST(TPathPointHotObj, ACircleHandleDragIsOneUndoEntryInHalfLduSteps) {
    MetaView v(kHose);
    closeUp(v);
    auto* point = dynamic_cast<TPathPointMetaLine*>(v.session->subFile()->lineAt(3));
    ASSERT_NE(point, nullptr);
    const std::string before = zarvo_test::savedText(v.session->subFile()->file());
    auto* hot = dynamic_cast<TPathPointHotObj*>(v.hover(point, 7012));
    ASSERT_NE(hot, nullptr);
    EXPECT_EQ(point->hotHandle, 7012);

    // Grabbed 20 LDU from the point (snap(5)), dragged to 30.3 (snap(15.3) = 15.5).
    ASSERT_TRUE(v.send(hot, mouseLeftDown, TPoint3(20, 0, 0)));
    EXPECT_TRUE(hot->captured());
    EXPECT_EQ(v.session->currentHotObject(), hot);
    // snap(5.1) is still 5, the same as at the press, so the radius does not change and no edit is
    // begun.
    v.send(hot, mouseMove, TPoint3(20.1, 0, 0));
    EXPECT_EQ(v.session->historyCount(), 0) << "no change before the value moves";
    // snap(26 - 15) = 11 is 6 more than the 5 at the press, so the radius goes from 20 to 26. The
    // sum starts from the radius at the press and not from the last move.
    v.send(hot, mouseMove, TPoint3(26, 0, 0));
    EXPECT_EQ(point->cirR, 26);
    v.send(hot, mouseMove, TPoint3(30.3, 0, 0));
    EXPECT_EQ(point->cirR, 30.5);
    ASSERT_TRUE(v.send(hot, mouseLeftUp, TPoint3(30.3, 0, 0)));
    EXPECT_EQ(v.session->historyCount(), 1);
    EXPECT_NE(v.session->currentHotObject(), hot);

    ASSERT_TRUE(v.session->undo());
    EXPECT_EQ(point->cirR, 20);
    EXPECT_EQ(zarvo_test::savedText(v.session->subFile()->file()), before);
    ASSERT_TRUE(v.session->redo());
    EXPECT_EQ(point->cirR, 30.5);
}

// A circle point's control ball runs along its side's control line, from the tangent point
// towards the control point; a side without a neighbour has no line to drag along.
TEST(TPathPointHotObj, ACircleSidesControlBallIsDraggedAlongItsControlLine) {
    // The generators are installed globally, so they are removed again at the end. The inner block
    // makes sure that the session and view are destroyed before that.
    installGenerators();
    {
        MetaView v(kHose);
        auto* point = dynamic_cast<TPathPointMetaLine*>(v.session->subFile()->lineAt(3));
        ASSERT_NE(point, nullptr);
        TPathPointMetaLine::Derived sides;
        ASSERT_TRUE(pathPointSidesOf(*point, sides));
        ASSERT_TRUE(sides.hasPrev);
        // The circle is the last point of the path: it has a neighbour before it, but only skins
        // follow, which do not count as points.
        ASSERT_FALSE(sides.hasNext);
        // The control point lies prevCPDist away from the tangent point, so dividing by that
        // distance gives a unit vector. The pointer can then be moved along the line in LDU.
        const TPoint3 toward = (sides.entryControl - sides.entryTangent) * (1 / point->prevCPDist);
        ASSERT_NEAR(toward.length(), 1, 1e-9);
        ASSERT_GT(std::fabs(toward.x), 0.01) << "the line does not run along the point's Y axis";
        TViewCamera& cam = v.view->camera();
        cam.setFitPending(false);
        cam.setLookAt(sides.entryControl, false);
        cam.setDistance(60);
        cam.prepare(TBoundBox());

        auto* hot = dynamic_cast<TPathPointHotObj*>(v.hover(point, 7000));
        ASSERT_NE(hot, nullptr);
        ASSERT_TRUE(v.send(hot, mouseLeftDown, sides.entryControl));
        // Grabbed at 25 (snap 25), dragged 10.3 further out (snap(35.3) = 35.5).
        v.send(hot, mouseMove, sides.entryControl + toward * 10.3);
        EXPECT_NEAR(point->prevCPDist, 35.5, 1e-9);
        // The distance is measured from the grab point and not from the previous move: 25 - 5 =
        // 20, although the ball was at 35.5 just before.
        v.send(hot, mouseMove, sides.entryControl - toward * 5);
        EXPECT_NEAR(point->prevCPDist, 20, 1e-9);
        ASSERT_TRUE(v.send(hot, mouseLeftUp, sides.entryControl));
        EXPECT_EQ(v.session->historyCount(), 1);

        auto* exit = dynamic_cast<TPathPointHotObj*>(v.hover(point, 7001));
        ASSERT_NE(exit, nullptr);
        // The press is left unhandled, so it stays available to whatever else reacts to a click at
        // this position.
        EXPECT_FALSE(v.send(exit, mouseLeftDown, TPoint3(0, -25, 0)));
        EXPECT_FALSE(exit->captured());
    }
    removeGenerators();
}

TEST(TPathPointHotObj, TypedValuesOnAMiddleClickAndNudges) {
    // Takes the place of the real input dialogs and records their questions. It is created first,
    // so it is still there when the view and session are destroyed. With no input queued, a
    // question counts as cancelled.
    zarvo_test::ScriptedStructureDialogs dialogs;
    MetaView v(kHose);
    auto* point = dynamic_cast<TPathPointMetaLine*>(v.session->subFile()->lineAt(2));
    ASSERT_NE(point, nullptr);
    auto* hot = dynamic_cast<TPathPointHotObj*>(v.hover(point, 7001));
    ASSERT_NE(hot, nullptr);

    // Cancelled: nothing changes, the click still counts as handled.
    TGuiMouseEvent middle;
    middle.kind = mouseMiddleDown;
    hot->handleMouse(middle);
    EXPECT_TRUE(middle.handled);
    EXPECT_EQ(dialogs.questions.back(), "Distance");
    EXPECT_EQ(v.session->historyCount(), 0);

    dialogs.inputs = {"40"};
    // The session passes the request to the hot object that is still hovered, so the typed 40 ends
    // up in the next control distance of handle 7001.
    EXPECT_TRUE(v.session->editProperties());
    EXPECT_EQ(point->nextCPDist, 40);
    EXPECT_EQ(v.session->historyCount(), 1);

    // Each nudge is half an LDU and an entry of its own: 40 goes to 40.5, back to 40 and then to
    // 39.5. With the typed value before them, that makes four entries.
    EXPECT_TRUE(hot->nudgeControl(false));
    EXPECT_TRUE(hot->nudgeControl(true));
    EXPECT_TRUE(hot->nudgeControl(true));
    EXPECT_EQ(point->nextCPDist, 39.5);
    EXPECT_EQ(v.session->historyCount(), 4);

    // The point itself has neither a value to type nor to nudge.
    v.hover(point, 0);
    EXPECT_FALSE(hot->editProperties());
    EXPECT_FALSE(hot->nudgeControl(false));
    EXPECT_EQ(v.session->historyCount(), 4);
}

}  // namespace
