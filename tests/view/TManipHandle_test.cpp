/*
 * Checks how one handle object turns mouse events into requests for its owner: capture, release,
 * redraw, the start of a drag or a dialog. The handles sit on an editing pin or a selection
 * rectangle, and both read their mode and projection from a shared fake host. Events go in through
 * handleMouse(), which marks them handled and returns a Result, while the pin's length changes
 * directly during a tip drag. prepGeometry() is called on the pin before events are sent to its
 * handles.
 */
#include "view/TManipHandle.h"

#include <gtest/gtest.h>

#include <cmath>

#include "render/TGuiMouseEvent.h"
#include "view/ManipHost.h"
#include "view/TEditManipulator.h"
#include "view/TEditingPin.h"

using zarvo_test::FakeManipHost;

namespace {

// Pane positions are rounded to whole pixels, so a world point sent through an event comes back
// slightly off. That is why the lengths below are compared with a tolerance of 1.
TGuiMouseEvent event(int kind, const TPoint3& pane = TPoint3(), bool left = false) {
    TGuiMouseEvent e;
    e.kind = kind;
    e.localX = int(std::lround(pane.x));
    e.localY = int(std::lround(pane.y));
    e.leftHeld = left;
    return e;
}

// changed() clears its flag as it reports, so each pair of calls expects true and then false. A
// retarget raises the flag again only if the id or the target differs.
TEST(TManipHandle, RetargetingTheSameKindKeepsTheObjectAndReportsOnce) {
    FakeManipHost host;
    TEditingPin pin(&host), other(&host);
    TManipHandle h(&pin, manipPinKind, 3001);
    EXPECT_TRUE(h.changed());
    EXPECT_FALSE(h.changed());
    h.retarget(&pin, 3002);
    EXPECT_TRUE(h.changed());
    EXPECT_FALSE(h.changed());
    h.retarget(&pin, 3002);
    EXPECT_FALSE(h.changed());
    h.setCaptured(true);
    h.retarget(&other, 3002);
    EXPECT_FALSE(h.captured()) << "a new target cancels the capture";
    EXPECT_TRUE(h.changed());
}

TEST(TManipHandle, TipPressCapturesAndTheLengthFollowsUntilTheRelease) {
    FakeManipHost host;
    TEditingPin pin(&host);
    pin.prepGeometry();
    TManipHandle h(&pin, manipPinKind, TEditingPin::idTip);
    TGuiMouseEvent e = event(mouseLeftDown);
    TManipHandle::Result r = h.handleMouse(e);
    EXPECT_TRUE(r.capture);
    EXPECT_TRUE(e.handled);
    // The tip lies on the negative Y side of the pin, so a pointer at y = -120 means a length of
    // 120.
    e = event(mouseMove, host.toPane(TPoint3(0, -120, 0)), true);
    r = h.handleMouse(e);
    EXPECT_TRUE(r.redraw);
    EXPECT_NEAR(pin.length(), 120, 1);
    e = event(mouseLeftUp);
    r = h.handleMouse(e);
    EXPECT_TRUE(r.release);
    EXPECT_FALSE(h.captured());

    // The view's own resize: the length follows with no button until the next click.
    TManipHandle follow(&pin, manipPinKind, TEditingPin::idTip, true);
    follow.setCaptured(true);
    e = event(mouseMove, host.toPane(TPoint3(0, -90, 0)), false);
    follow.handleMouse(e);
    EXPECT_NEAR(pin.length(), 90, 1);
    // A move with the left button held ends the follow mode and its position is not used: the
    // pointer is at 150 but the length stays at 90.
    e = event(mouseMove, host.toPane(TPoint3(0, -150, 0)), true);
    r = follow.handleMouse(e);
    EXPECT_TRUE(r.release);
    EXPECT_NEAR(pin.length(), 90, 1);
}

TEST(TManipHandle, PressesAndMiddleClicksByHandle) {
    FakeManipHost host;
    TEditingPin pin(&host);
    pin.prepGeometry();
    struct {
        int id;
        bool startDrag;
        int toolMode;
        TKbEditMode dialog;
    } table[] = {
        {3001, false, 0, TKbEditMode::rotate},
        {3012, true, tmMoveDrag, TKbEditMode::rotate},
        {3021, true, tmCentreDrag, TKbEditMode::rotate},
        {3023, true, tmCentreDrag, TKbEditMode::cenMode},
        {3120, true, tmRotateDrag, TKbEditMode::rotate},
    };
    // The mode is set again before each event, so that a press cannot influence which dialog the
    // middle click reports. Handle 3023 reports cenMode even though the host is in rotate mode.
    for (const auto& row : table) {
        host.mode = TKbEditMode::rotate;
        TManipHandle h(&pin, manipPinKind, row.id);
        TGuiMouseEvent e = event(mouseLeftDown);
        const TManipHandle::Result r = h.handleMouse(e);
        EXPECT_EQ(r.startDrag, row.startDrag) << row.id;
        EXPECT_EQ(r.press.toolMode, row.toolMode) << row.id;
        EXPECT_EQ(e.handled, !row.startDrag) << "drag starts take the view's answer: " << row.id;
        host.mode = TKbEditMode::rotate;
        e = event(mouseMiddleDown);
        const TManipHandle::Result m = h.handleMouse(e);
        EXPECT_TRUE(m.runDialog);
        EXPECT_EQ(m.dialogMode, row.dialog) << row.id;
        EXPECT_TRUE(e.handled);
    }
    TManipHandle moveButton(&pin, manipPinKind, 3002);
    TGuiMouseEvent e = event(mouseMiddleDown);
    EXPECT_EQ(moveButton.handleMouse(e).dialogMode, TKbEditMode::move) << "whatever the current mode";

    // Rectangle handles: id 0 does nothing; the drag plane is the selection's.
    host.usePlain = true;
    TEditManipulator rect(&host);
    TManipHandle none(&rect, manipRectKind, 0);
    e = event(mouseLeftDown);
    EXPECT_FALSE(none.handleMouse(e).startDrag);
    EXPECT_FALSE(e.handled);
    TManipHandle side(&rect, manipRectKind, 4011);
    EXPECT_EQ(side.dragPlaneOffset(), 0);
    e = event(mouseMove);
    side.getHintText(e);
    EXPECT_EQ(e.hint.toUtf8(), "Move selection in one dimension.");
    EXPECT_EQ(e.cursor, 8);
}

}  // namespace
