/*
 * Checks how an editor view's camera follows the step rotations of its session, and when a changed
 * camera is recomputed. Each test builds a fixture that loads a small model and registers a
 * manager globally, then opens a view on the fixture's session. The view is declared after the
 * fixture, so it is destroyed first, while the manager is still registered.
 */
#include <gtest/gtest.h>

#include <memory>

#include "edit/EditFixture.h"
#include "edit/TEditManager.h"
#include "edit/TEditSettings.h"
#include "view/TEditorView.h"
#include "view/TEditorViewState.h"

using zarvo_test::EditFixture;

namespace {

// A session of the editing manager, so that the view sees it open.
struct ManagedSession : EditFixture {
    explicit ManagedSession(const char* text) {
        setEditManager(&manager);
        setOpenSessions(&manager);
        session = manager.createSession(docs.load("\\m\\rot.ldr", text)->mainSubFile());
    }
    // The body runs before the members are destroyed, so both globals are cleared while the
    // manager still exists.
    ~ManagedSession() {
        setOpenSessions(nullptr);
        setEditManager(nullptr);
    }
    TEditManager manager;
    TEditManagerSession* session = nullptr;
};

TEST(TViewStepRotation, StepRotationsTurnTheViewAtEachStepUntilSwitchedOff) {
    // ROTSTEP also ends a step, so this model has two: the first brick with an absolute rotation,
    // then the second brick without one.
    ManagedSession fx("0 Rot\r\n"
                      "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
                      "0 ROTSTEP 0 0 0 ABS\r\n"
                      "1 4 0 -24 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n");
    TEditManagerSession* s = fx.session;
    TEditorView view(nullptr, s);
    // Perspective starts off so that the later check proves the flip itself turned it on.
    view.camera().setPerspective(false, false);
    s->setCurStep(1, true);
    ASSERT_TRUE(view.flipStepRotation(false));
    EXPECT_TRUE(view.state().useStepRot());
    EXPECT_TRUE(view.camera().perspective());
    TMatrix expected;
    ASSERT_TRUE(s->getStepRotation(expected));
    EXPECT_TRUE(view.camera().viewOrientation().equalsRounded(expected, 6));

    // The next step starts from the default orientation again: the view follows the step change.
    ASSERT_TRUE(s->gotoStep(1, true, true));
    ASSERT_TRUE(s->getStepRotation(expected));
    EXPECT_TRUE(view.camera().viewOrientation().equalsRounded(expected, 6));

    // Switched off, step changes leave the view as it is.
    ASSERT_TRUE(view.flipStepRotation(false));
    // This must be a copy, since the camera may change during the step change below.
    const TMatrix kept = view.camera().viewOrientation();
    ASSERT_TRUE(s->gotoStep(-1, true, true));
    EXPECT_TRUE(view.camera().viewOrientation().equalsRounded(kept, 6));
}

TEST(TViewStepRotation, CyclingTheRotationControlKeepsStepRotationWithoutAsking) {
    ManagedSession fx("0 Rot\r\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n");
    TEditManagerSession* s = fx.session;
    TEditorView view(nullptr, s);
    view.flipStepRotation(false);
    view.stepRotationControl(1, false);
    EXPECT_EQ(view.camera().rotCtrlKind(), TRotCtrlKind::spin);
    EXPECT_TRUE(view.state().useStepRot());
    view.stepRotationControl(1, false);
    EXPECT_EQ(view.camera().rotCtrlKind(), TRotCtrlKind::ball);
}

// A picture taken before the next draw sees the camera's last change.
TEST(TViewStepRotation, UpdateViewBringsAChangedCameraUpToDateBeforeTheNextDraw) {
    ManagedSession fx("0 Rot\r\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n");
    TEditorView view(nullptr, fx.session);
    view.camera().setViewport(800, 600);
    view.updateView();
    ASSERT_FALSE(view.camera().dirty());
    const TMatrix before = view.camera().modelView();
    // Negating the current value guarantees a real change whatever the default projection is.
    view.camera().setPerspective(!view.camera().perspective(), false);
    ASSERT_TRUE(view.camera().dirty());
    view.updateView();
    EXPECT_FALSE(view.camera().dirty());
    EXPECT_FALSE(view.camera().modelView().equalsRounded(before, 6));
}

}  // namespace
