/*
 * Runs complete drags of the editing pin and of the selection rectangle against a real edit
 * session. A drag takes pixels in begin(), turns later pointer positions into a snapped move or
 * angle in update(), and writes to the session only in finish(), as a single history entry. The
 * fixture shares one session, selection and fake host between these steps, and the selection must
 * exist before begin(). Undo is used to show that the one entry holds the whole change.
 */
#include "view/TManipulatorDrag.h"

#include <gtest/gtest.h>

#include <vector>

#include "edit/EditFixture.h"
#include "render/TGuiMouseEvent.h"
#include "support/MatrixNear.h"
#include "view/ManipHost.h"
#include "view/TEditManipulator.h"
#include "view/TEditingPin.h"

using zarvo_test::EditFixture;
using zarvo_test::FakeManipHost;
using zarvo_test::matrixNear;

namespace {

// Three placements with different positions, the second one also rotated, so that a wrong move or
// a wrong multiplication order shows up in at least one matrix.
const char* const kModel =
    "0 Model\r\n"
    "1 4 10 0 -20 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
    "1 1 0 -24 0 0 0 1 0 1 0 -1 0 0 3003.dat\r\n"
    "1 2 -30 -8 40 1 0 0 0 1 0 0 0 1 3004.dat\r\n";

// The member order matters: s is opened from fx, and lines is read from s, both in their
// initialisers.
struct DragFixture {
    EditFixture fx;
    TEditManagerSession* s = fx.open("\\m\\a.ldr", kModel);
    std::vector<TLDLineBase*> lines = EditFixture::placed(s);
    std::vector<TMatrix> before;
    FakeManipHost host;

    // Sets a grid of 10 on each axis, selects the three parts and stores their matrices before a
    // drag can touch them. The matrices are copied by value, since getMatrix() points at the
    // line's current placement.
    DragFixture() {
        TPosStepPreset steps;
        steps.stepX = steps.stepY = steps.stepZ = 10;
        s->setMovePreset(steps);
        s->selection()->selectLines(lines, false, 0);
        s->selection()->recount();
        host.session = s;
        host.centre.reset();  // the session's selection centre
        for (TLDLineBase* l : lines)
            before.push_back(*l->getMatrix());
    }
    // Projects a world point to the pixel that shows it. The tests also use the result for
    // begin(), which takes just the coordinates, so the event kind plays no part there.
    TGuiMouseEvent at(const TPoint3& world) {
        const TPoint3 pane = host.toPane(world);
        TGuiMouseEvent e;
        e.kind = mouseMove;
        e.localX = int(std::lround(pane.x));
        e.localY = int(std::lround(pane.y));
        return e;
    }
    // Undo brings every matrix back.
    void expectUndoRestores() {
        // Exactly one undo step is taken, so this fails if a drag was split over several entries.
        ASSERT_TRUE(s->undo());
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_TRUE(matrixNear(*lines[i]->getMatrix(), before[i], 1e-9)) << i;
    }
    TPoint3 centre() {
        TPoint3 c;
        s->getSelectionCenter(c);
        return c;
    }
};

TEST(TManipulatorDrag, APinDragMovesTheSelectionOnTheEditingPlaneInOneEntry) {
    DragFixture f;
    TEditingPin pin(&f.host);
    pin.prepGeometry();
    const TPoint3 c = f.centre();
    // Pointer positions have to lie on the drag plane. With points at another height, perspective
    // would turn the same pixel distance into a different world distance.
    const TPoint3 foot(0, pin.headBottom(), 0);  // the drag plane lies at the foot of the head
    TManipulatorDrag drag(f.host, pin);
    TGuiMouseEvent e = f.at(c + foot);
    ASSERT_TRUE(drag.begin(tmMoveDrag, TEditingPin::idMovePlane, e.localX, e.localY));
    EXPECT_TRUE(drag.update(f.at(c + foot + TPoint3(9, 0, 0))));
    // Each axis is rounded to the nearest step of 10, measured from the start of the drag: 21
    // becomes 20 and 9 becomes 10. The earlier update does not add to this result.
    EXPECT_TRUE(drag.update(f.at(c + foot + TPoint3(21, 0, 9))));
    EXPECT_EQ(drag.moved(), TPoint3(20, 0, 10)) << "whole grid steps on the plane";
    EXPECT_EQ(f.s->historyCount(), 0) << "nothing changes while the drag runs";
    ASSERT_TRUE(drag.finish());
    EXPECT_EQ(f.s->historyCount(), 1);
    for (size_t i = 0; i < f.lines.size(); ++i)
        EXPECT_EQ(f.lines[i]->getMatrix()->pos(), f.before[i].pos() + TPoint3(20, 0, 10)) << i;
    f.expectUndoRestores();
}

TEST(TManipulatorDrag, AOneAxisHandleMovesAlongItsAxisOnly) {
    DragFixture f;
    TEditingPin pin(&f.host);
    pin.prepGeometry();
    const TPoint3 c = f.centre() + TPoint3(0, pin.headBottom(), 0);
    TManipulatorDrag drag(f.host, pin);
    TGuiMouseEvent e = f.at(c);
    ASSERT_TRUE(drag.begin(tmMoveDrag, TEditingPin::idMoveSecond, e.localX, e.localY));
    // The pointer moves on both axes, but the handle keeps Z alone: 31 on X is dropped and -19 on
    // Z snaps to -20.
    drag.update(f.at(c + TPoint3(31, 0, -19)));
    EXPECT_EQ(drag.moved(), TPoint3(0, 0, -20));
}

TEST(TManipulatorDrag, CentreDragMovesTheCentreOnly) {
    DragFixture f;
    TEditingPin pin(&f.host);
    pin.prepGeometry();
    const TPoint3 c = f.centre();
    TManipulatorDrag drag(f.host, pin);
    TGuiMouseEvent e = f.at(c);
    ASSERT_TRUE(drag.begin(tmCentreDrag, TEditingPin::idCentreCross, e.localX, e.localY));
    drag.update(f.at(c + TPoint3(-10, 0, 30)));
    ASSERT_TRUE(drag.finish());
    EXPECT_EQ(f.s->historyCount(), 1);
    // The moved centre is part of the history although no line changes, so the drag counts as one
    // entry and undo puts the centre back.
    EXPECT_TRUE(f.centre().sameAs(c + TPoint3(-10, 0, 30), 1e-9));
    for (size_t i = 0; i < f.lines.size(); ++i)
        EXPECT_TRUE(matrixNear(*f.lines[i]->getMatrix(), f.before[i])) << i;
    ASSERT_TRUE(f.s->undo());
    EXPECT_TRUE(f.centre().sameAs(c, 1e-9));
}

TEST(TManipulatorDrag, ARectangleRotationDragCommitsOneEntry) {
    DragFixture f;
    // Orthographic XY view: one pixel per LDU, the world origin at pixel (400, 300), y up.
    f.host.usePlain = true;
    TMatrix mv;
    // 400 LDU on X and 300 on Y reach the edge of the normalised range, which is 400 and 300
    // pixels from the origin. That gives the one pixel per LDU named above.
    mv.setScale(1.0 / 400, 1.0 / 300, 1.0 / 1000);
    f.host.plain.setModelView(mv);
    // Maps the editing plane onto the XY plane of this view, so that its normal is the world Z
    // axis. The expected matrix below turns about that same axis.
    f.host.planeRotation.setAxes(TPoint3(1, 0, 0), TPoint3(0, 0, 1), TPoint3(0, 1, 0));
    f.host.rotStep = 15;
    f.host.selRect = TRect(350, 250, 100, 100);
    TEditManipulator rect(&f.host);
    rect.prepGeometry();
    const TPoint3 c = f.centre();
    TManipulatorDrag drag(f.host, rect);
    TGuiMouseEvent e = f.at(c + TPoint3(0, -50, 0));  // below the centre: angle 0
    ASSERT_EQ(rect.pressHandle(TEditManipulator::idCorner + 1, e).toolMode, tmRotateDrag);
    ASSERT_TRUE(drag.begin(tmRotateDrag, TEditManipulator::idCorner + 1, e.localX, e.localY));
    // Measured from straight down, the direction (50, -4) is at about 85.4 degrees. With a
    // rotation step of 15 this snaps to 90.
    EXPECT_TRUE(drag.update(f.at(c + TPoint3(50, -4, 0))));
    EXPECT_DOUBLE_EQ(rect.getRotation(), 90);
    ASSERT_TRUE(drag.finish());
    EXPECT_EQ(f.s->historyCount(), 1);
    // The centre stays; every other placement turned by 90 degrees about the plane normal.
    TMatrix turn;
    // Moving the centre to the origin, turning and moving back leaves the centre fixed. The turn
    // stands on the right of the product, so it is applied after the part's own placement.
    turn.translate(-c.x, -c.y, -c.z);
    turn.preRotate(90, 0, 0, 1, true);
    turn.translate(c.x, c.y, c.z);
    for (size_t i = 0; i < f.lines.size(); ++i)
        EXPECT_TRUE(matrixNear(*f.lines[i]->getMatrix(), f.before[i] * turn, 1e-9)) << i;
    f.expectUndoRestores();
}

TEST(TManipulatorDrag, ARectangleMoveDragCommitsOneEntry) {
    DragFixture f;
    f.host.usePlain = true;
    TMatrix mv;
    mv.setScale(1.0 / 400, 1.0 / 300, 1.0 / 1000);
    f.host.plain.setModelView(mv);
    f.host.planeRotation.setAxes(TPoint3(1, 0, 0), TPoint3(0, 0, 1), TPoint3(0, 1, 0));
    TEditManipulator rect(&f.host);
    const TPoint3 c = f.centre();
    TManipulatorDrag drag(f.host, rect);
    TGuiMouseEvent e = f.at(c);
    ASSERT_TRUE(drag.begin(tmMoveDrag, TEditManipulator::idMovePlane, e.localX, e.localY));
    // On the grid of 10, -30 stays as it is and 12 snaps to 10. The first part therefore goes from
    // (10, -20, 0) to (-20, -10, 0).
    drag.update(f.at(c + TPoint3(-30, 12, 0)));
    ASSERT_TRUE(drag.finish());
    EXPECT_EQ(f.s->historyCount(), 1);
    EXPECT_EQ(f.lines[0]->getMatrix()->pos(), f.before[0].pos() + TPoint3(-30, 10, 0));
    f.expectUndoRestores();
}

TEST(TManipulatorDrag, CancelAndDragsBackToTheStartCommitNothing) {
    DragFixture f;
    TEditingPin pin(&f.host);
    pin.prepGeometry();
    const TPoint3 c = f.centre() + TPoint3(0, pin.headBottom(), 0);
    TManipulatorDrag drag(f.host, pin);
    TGuiMouseEvent e = f.at(c);
    ASSERT_TRUE(drag.begin(tmMoveDrag, TEditingPin::idMovePlane, e.localX, e.localY));
    drag.update(f.at(c + TPoint3(40, 0, 0)));
    // After cancel() there is nothing left to commit, so finish() returns false. The same drag
    // object can then begin again from the same pixel.
    drag.cancel();
    EXPECT_FALSE(drag.finish());
    ASSERT_TRUE(drag.begin(tmMoveDrag, TEditingPin::idMovePlane, e.localX, e.localY));
    drag.update(f.at(c + TPoint3(40, 0, 0)));
    // The pointer did move, but the net offset is zero again. finish() judges the final offset, so
    // no empty entry gets into the history.
    drag.update(f.at(c));
    EXPECT_FALSE(drag.finish());
    EXPECT_EQ(f.s->historyCount(), 0);
    for (size_t i = 0; i < f.lines.size(); ++i)
        EXPECT_TRUE(matrixNear(*f.lines[i]->getMatrix(), f.before[i])) << i;

    // Without a selection nothing starts.
    f.s->selection()->clear(4);
    f.s->selection()->recount();
    TManipulatorDrag none(f.host, pin);
    EXPECT_FALSE(none.begin(tmMoveDrag, TEditingPin::idMovePlane, e.localX, e.localY));
}

}  // namespace
