#include "view/TMetaHotObjects.h"

#include <gtest/gtest.h>

#include "edit/EditFixture.h"
#include "view/ManipHost.h"

using zarvo_test::EditFixture;
using zarvo_test::FakeManipHost;

namespace {

TEST(TMetaHotObjects, MarkerHandleHints) {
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
        EXPECT_EQ(markerHandleHint(row.id, text), std::string(row.text) != "keep") << row.id;
        EXPECT_EQ(text.toUtf8(), row.text) << row.id;
    }
}

TEST(TMetaHotObjects, MarkerHotHandleFollowsTheHotObject) {
    EditFixture fx;
    TEditManagerSession* s = fx.open("\\m\\a.ldr", "0 Model\r\n0 !ZARVO MARKER [lengths=30 30 30 30 30 30]\r\n");
    auto* marker = dynamic_cast<TMarkerMetaLine*>(s->subFile()->lineAt(1));
    ASSERT_NE(marker, nullptr);
    marker->listDirty = false;
    EXPECT_TRUE(markerHotChanged(*marker, 6003, false));
    EXPECT_EQ(marker->hotHandle, 6003);
    EXPECT_TRUE(marker->listDirty);
    EXPECT_FALSE(markerHotChanged(*marker, 6003, false));
    EXPECT_TRUE(markerHotChanged(*marker, 6003, true));
    EXPECT_EQ(marker->hotHandle, -1);
    TString text;
    markerLineHint(*marker, text);
    EXPECT_EQ(text.toUtf8(), "Zarvo permanent marker meta.");
}

TEST(TMetaHotObjects, PathPointHintsAndSnapping) {
    TString text("keep");
    EXPECT_TRUE(pathPointHandleHint(7001, 3, 1, 12.345, 5, text));
    EXPECT_EQ(text.toUtf8(), "Next ctrl point (path point #3, length=12.35)");
    EXPECT_TRUE(pathPointHandleHint(7012, 4, 1, 2, 10, text));
    EXPECT_EQ(text.toUtf8(), "Circle ctrl point (path point #4, radius=10.00)");
    EXPECT_FALSE(pathPointHandleHint(7002, 4, 1, 2, 10, text));
    // A circle handle grabbed at 20 and dragged to 30.3 grows by 10.5.
    EXPECT_DOUBLE_EQ(pathHandleSnap(30.3 - 15) - pathHandleSnap(20 - 15), 10.5);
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
    auto pointer = [&](const TPoint3& world, int hot) {
        const TPoint3 pane = host.toPane(world);
        view.setPointer(std::lround(pane.x), std::lround(pane.y), hot);
    };
    bool changed = false;
    pointer(TPoint3(30, 0, 0), markerFaceHandleId + 1);
    EXPECT_TRUE(drag.handle(view, TMarkerDragEvent::press, false, changed));
    EXPECT_TRUE(drag.running());
    pointer(TPoint3(45, 0, 0), markerFaceHandleId + 1);
    EXPECT_TRUE(drag.handle(view, TMarkerDragEvent::move, false, changed));
    EXPECT_NEAR(marker->lengths[1], 45, 1);
    pointer(TPoint3(52, 0, 0), markerFaceHandleId + 1);
    drag.handle(view, TMarkerDragEvent::move, false, changed);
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
    TVec3 corners[8] = {{-10, -10, 10},  {10, -10, 10},  {10, 10, 10},  {-10, 10, 10},
                        {-10, -10, -10}, {10, -10, -10}, {10, 10, -10}, {-10, 10, -10}};
    stack.setBase(corners);
    TViewMarkerFrustum frustum(stack, false);
    EXPECT_TRUE(frustum.pointInside(TVec3(0, 0, 0)));
    EXPECT_FALSE(frustum.pointInside(TVec3(20, 0, 0)));
    TMatrix shift;
    shift.translate(15, 0, 0);
    frustum.pushMatrix(shift);
    EXPECT_TRUE(frustum.pointInside(TVec3(-10, 0, 0)));
    frustum.popMatrix();
    TBoundBox far;
    far.addPoint(TVec3(50, 50, 50));
    far.addPoint(TVec3(60, 60, 60));
    EXPECT_TRUE(frustum.culls(far));
}

}  // namespace
