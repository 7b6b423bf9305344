// When the editing view shows its pin (perspective) or edit rectangle (orthographic): while
// editing, in tool mode 0 or a manipulator drag, with a main selected item that has properties.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/TNotifyHub.h"
#include "edit/EditFixture.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/ListDocs.h"
#include "render/TDrawList.h"
#include "render/TGuiMouseEvent.h"
#include "view/TEditManipulator.h"
#include "view/TEditWindow.h"
#include "view/TEditorView.h"
#include "view/TEditingPin.h"
#include "view/TManipulatorBase.h"
#include "view/TextDocSource.h"

namespace {

using rendertest::ListDocs;

// Calls manipulatorMayShow directly with plain values, so no view, session or selection is built.
// Each row expected false differs from the accepted row (imNormal, tool 0, with properties) in one
// input only, so a failure points at the condition that broke. A new row should keep to that.
TEST(TViewManipulators, ShownOnlyWhileEditingIdleOrDraggingAMainItemWithProperties) {
    zarvo_test::AnimationAllowed animation;
    struct Case {
        int intMode, toolMode;
        bool props, shown;
    };
    const Case cases[] = {
        {imNormal, 0, true, true},
        {imNested, 0, true, true},
        {imNormal, tmMoveDrag, true, true},
        {imNormal, tmCentreDrag, true, true},
        {imNormal, tmRotateDrag, true, true},
        {imNormal, 0, false, false},  // a comment, a step: nothing to place
        {imView, 0, true, false},
        {imAnimation, 0, true, false},
        {imNone, 0, true, false},
        {imNormal, 1, true, false},  // placing the working part
        {imNormal, 3, true, false},  // the selection follows the tool
        {imNormal, 7, true, false},
        {imNormal, 9, true, false},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the streamed
    // values identify the row.
    for (const Case& c : cases)
        EXPECT_EQ(manipulatorMayShow(c.intMode, c.toolMode, c.props), c.shown)
            << "mode " << c.intMode << " tool " << c.toolMode << " props " << c.props;
}

// Selects the comment and then the part in one open session, once per projection, and asks the
// view which manipulator it shows. The part is the counter-check: without it, a view that never
// showed anything would pass too.
TEST(TViewManipulators, ASelectedCommentShowsNeitherPinNorRectangle) {
    TNotifyHub hub;
    setNotifyHub(&hub);
    {
        ListDocs docs;
        docs.part("plate.dat", 16);
        zarvo_test::TextDocSource<ListDocs> source(docs);
        // lineAt counts from 0: 0 is the title, 1 the comment, 2 the part. Inserting a line here
        // shifts the indices used below.
        source.texts["\\m\\one.ldr"] = "0 Model\n0 a comment\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 plate.dat\n";
        TEditManager manager(&source);
        setEditManager(&manager);
        setOpenSessions(&manager);
        TEditManagerSession* session = manager.openFile(TString("\\m\\one.ldr"));
        ASSERT_NE(session, nullptr);
        session->setIntMode(imNormal);
        auto window = std::make_unique<TEditWindow>(&manager);
        TEditorView* view = window->currentView();
        ASSERT_NE(view, nullptr);
        bool incomplete = false;
        TDrawList list;
        view->draw(list, 400, 300, incomplete);
        TLDSubFile* s = session->subFile();
        // The same checks run in both projections because perspective shows the pin and
        // orthographic the rectangle.
        for (bool perspective : {true, false}) {
            SCOPED_TRACE(perspective ? "pin" : "rectangle");
            view->camera().setPerspective(perspective, false);
            session->selection()->selectLines({s->lineAt(1)}, false, 0);
            // Proves that the comment really is selected, so the null manipulator below comes from
            // its missing properties and not from an empty selection.
            ASSERT_EQ(session->selection()->totalLines(), 1);
            EXPECT_EQ(view->shownManipulator(), nullptr);
            session->selection()->selectLines({s->lineAt(2)}, false, 0);
            EXPECT_NE(view->shownManipulator(), nullptr);
            // The part stays selected, so the tool mode alone must hide the manipulator.
            session->enterToolMode(3);
            EXPECT_EQ(view->shownManipulator(), nullptr);
            // Back to idle; otherwise the second projection would start in tool mode 3 and its
            // check on the part would fail.
            session->enterToolMode(0);
        }
        window.reset();
    }
    setNotifyHub(nullptr);
}

// A right-edge drag of the edit rectangle moves the selection along the axis that runs across
// the screen, also in a top view turned so that the plane's first axis (X) shows vertically.
TEST(TViewManipulators, AnEdgeHandleMovesAlongTheAxisThatRunsAcrossTheScreen) {
    // Each pass builds its own hub, manager and window, so neither the turned camera nor the moved
    // part carries over.
    for (bool turned : {false, true}) {
        SCOPED_TRACE(turned ? "X vertical" : "X across");
        TNotifyHub hub;
        setNotifyHub(&hub);
        {
            ListDocs docs;
            docs.part("plate.dat", 16);
            zarvo_test::TextDocSource<ListDocs> source(docs);
            // The part stands at the origin, so after the drag its coordinates are themselves the
            // distance moved.
            source.texts["\\m\\one.ldr"] = "0 Model\n1 4 0 0 0 20 0 0 0 20 0 0 0 20 plate.dat\n";
            TEditManager manager(&source);
            setEditManager(&manager);
            setOpenSessions(&manager);
            TEditManagerSession* session = manager.openFile(TString("\\m\\one.ldr"));
            ASSERT_NE(session, nullptr);
            auto window = std::make_unique<TEditWindow>(&manager);
            TEditorView* view = window->currentView();
            ASSERT_NE(view, nullptr);
            TLDLineBase* part = session->subFile()->lineAt(1);
            session->selection()->selectLines({part}, false, 0);
            TViewCamera& cam = view->camera();
            cam.setPerspective(false, false);
            cam.setEditPlane(TEditPlane::xz, true);
            if (turned) {
                TMatrix m = cam.orthoOrientation(TEditPlane::xz);
                m.rotateRot(90, 0, 0, 1, true);
                cam.setOrthoOrientation(m);
            }
            // Guards the setup: the quarter turn must really change how the plane's axis shows, or
            // both passes would test the same view.
            ASSERT_EQ(cam.isPlaneAxisFlat(), turned);
            auto draw = [&] {
                bool incomplete = false;
                TDrawList list;
                view->draw(list, 400, 300, incomplete);
            };
            draw();
            draw();
            // Coordinates count from the top left. leftHeld is also set for plain moves, so the
            // hover moves of the search below carry it before any press.
            auto send = [&](int kind, int x, int y) {
                TGuiMouseEvent e;
                e.kind = kind;
                e.topX = x;
                e.topY = y;
                e.leftHeld = kind == mouseLeftDown || kind == mouseMove;
                view->onPointerEvent(e);
            };
            // The projection counts y from the bottom and pointer events from the top, hence the
            // flip: with a viewport height of 300, a projected y of 100 becomes 200.
            auto pixel = [&](const TPoint3& p, int& x, int& y) {
                int px = 0, py = 0;
                cam.projection().projectToPixel(p, px, py, false);
                x = px;
                y = cam.viewportHeight() - py;
            };
            // The world axis that runs across the screen.
            int ox = 0, oy = 0, xx = 0, xy = 0;
            pixel(TPoint3(0, 0, 0), ox, oy);
            pixel(TPoint3(10, 0, 0), xx, xy);
            // Compares how far ten units along X shift the pixel each way. A shift of 30 across
            // and 0 down means X runs across; equal shifts would count as not across.
            const bool xAcross = std::abs(xx - ox) > std::abs(xy - oy);
            ASSERT_EQ(xAcross, !turned);
            // From the centre to the right until the right edge's handle is hot.
            int x = -1;
            // The loop ends on the first hit, so the last move sent is the one at x and the handle
            // is still hot when the press follows. If x stays at -1, nothing was found within 149
            // pixels.
            for (int dx = 1; dx < 150 && x < 0; ++dx) {
                send(mouseMove, ox + dx, oy);
                THotIntObj* hot = session->activeHotObject();
                if (hot && hot->kind() == hkRectHandle && hot->subId() == TEditManipulator::idMoveFirst)
                    x = ox + dx;
            }
            ASSERT_GE(x, 0) << "no right edge handle";
            send(mouseLeftDown, x, oy);
            ASSERT_EQ(session->toolMode(), tmMoveDrag);
            for (int step = 1; step <= 5; ++step)
                send(mouseMove, x + 10 * step, oy);
            // Releases where the fifth move ended, at x + 50, so the release itself adds no
            // distance.
            send(mouseLeftUp, x + 50, oy);
            const TPoint3 moved = part->getMatrix()->pos();
            // Only a nonzero move is required, not its sign or size. Unturned, x must change and z
            // stay 0; turned, the roles swap.
            EXPECT_NE(xAcross ? moved.x : moved.z, 0) << "the selection follows the pointer";
            EXPECT_EQ(xAcross ? moved.z : moved.x, 0) << "and moves along one axis only";
            EXPECT_EQ(moved.y, 0);
            window.reset();
        }
        // The hub is local to this pass, so it is unregistered before it goes out of scope.
        setNotifyHub(nullptr);
    }
}

// Seen from the side the plane's own Y points at, the handles take the flipped plane rotation:
// the pin then rises towards the eye.
TEST(TViewManipulators, ThePlaneRotationFlipsWhenItsNormalPointsAtTheEye) {
    TNotifyHub hub;
    setNotifyHub(&hub);
    {
        ListDocs docs;
        docs.part("plate.dat", 16);
        zarvo_test::TextDocSource<ListDocs> source(docs);
        source.texts["\\m\\one.ldr"] = "0 Model\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 plate.dat\n";
        TEditManager manager(&source);
        setEditManager(&manager);
        setOpenSessions(&manager);
        ASSERT_NE(manager.openFile(TString("\\m\\one.ldr")), nullptr);
        auto window = std::make_unique<TEditWindow>(&manager);
        TEditorView* view = window->currentView();
        ASSERT_NE(view, nullptr);
        TViewCamera& cam = view->camera();
        cam.setPerspective(false, false);
        cam.setEditPlane(TEditPlane::xz, true);
        int flips = 0;
        // Presets 2 and 3: the XZ plane from its two sides.
        for (int preset : {2, 3}) {
            TMatrix ori;
            presetViewRotation(preset, ori);
            cam.setOrthoOrientation(ori);
            bool incomplete = false;
            TDrawList list;
            view->draw(list, 400, 300, incomplete);
            // Row 1 is the image of the world's Y axis in eye space, where positive z points at
            // the viewer.
            TPoint3 y = cam.modelView().row(1);
            const bool flipped = y.z > 0;  // the plane's own Y points at the eye
            flips += flipped ? 1 : 0;
            const TMatrix m = view->pin().selCenterRotation(nullptr);
            TPoint3 normal = m.row(1);
            // Takes the handle's Y into eye space. If the view maps Y to (0, 0, 1), the flipped
            // row (0, -1, 0) becomes (0, 0, -1), which points away from the eye.
            normal.rotateBy(cam.modelView());
            EXPECT_LT(normal.z, 0) << preset << ": the plane's Y now points away from the eye";
            EXPECT_NEAR(m.row(1).y, flipped ? -1 : 1, 1e-9) << preset;
        }
        // Exactly one flip in two presets shows that both the flipped and the unflipped
        // expectation were exercised.
        EXPECT_EQ(flips, 1) << "the two presets look at the plane from its two sides";
        window.reset();
        // Clears the registered manager while the object still exists, since it is destroyed at
        // the end of this block.
        setEditManager(nullptr);
    }
    setNotifyHub(nullptr);
}

}  // namespace
