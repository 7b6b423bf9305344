/*
 * Turns the camera to the rotation the open session gives for its step. applyStepRotation sets the
 * camera and remembers the matrix, which followStepRotation compares to decide whether to turn
 * again. The other two tie the option to the rotation control kind, asking through the environment
 * manager's notice.
 */
#include "view/TEditorView.h"

#include "app/TEnvironmentManager.h"
#include "edit/TEditManagerSession.h"
#include "view/TEditorViewState.h"

namespace {
constexpr int kNoticeSwitchToBall = 14;
constexpr int kNoticeDisableStepRot = 15;
}  // namespace

bool TEditorView::applyStepRotation() {
    TEditManagerSession* s = openSession();
    TMatrix m;
    if (!s || !s->getStepRotation(m))
        return false;
    camera().setPerspective(true, false);
    camera().applyOrientation(m);
    camera().setFitPending(true);
    appliedStepRot_ = m;
    stepRotApplied_ = true;
    redraw();
    return true;
}

void TEditorView::followStepRotation() {
    if (!state().useStepRot())
        return;
    TEditManagerSession* s = openSession();
    TMatrix m;
    if (!s || !s->getStepRotation(m))
        return;
    // An unchanged rotation is not applied again, so a view turned by hand since then stays put.
    if (stepRotApplied_ && m.equalsRounded(appliedStepRot_, 9))
        return;
    applyStepRotation();
}

// Returns true even when no session gives a rotation; the option is switched regardless.
bool TEditorView::flipStepRotation(bool ask) {
    if (ask && !state().useStepRot() && camera().rotCtrlKind() != TRotCtrlKind::ball) {
        TEnvironmentManager* env = environmentManager();
        if (env && env->notice(kNoticeSwitchToBall))
            camera().setRotCtrlKind(TRotCtrlKind::ball, true);
    }
    const bool on = !state().useStepRot();
    state().setUseStepRot(on);
    if (on)
        applyStepRotation();
    return true;
}

void TEditorView::stepRotationControl(int step, bool ask) {
    // Tested before cycling, so the question concerns leaving the ball; the kind cycles whatever
    // the answer.
    if (ask && state().useStepRot() && camera().rotCtrlKind() == TRotCtrlKind::ball) {
        TEnvironmentManager* env = environmentManager();
        if (env && env->notice(kNoticeDisableStepRot))
            state().setUseStepRot(false);
    }
    camera().cycleRotCtrlKind(step);
}
