// The view's side of the editing-window commands: centring, fitting, key zooms, the helper's
// visibility, the benchmark and the values typed in.
#include <algorithm>

#include "app/TEnvironmentManager.h"
#include "foundation/TEditModes.h"
#include "edit/TEditActions.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "view/TEditingPin.h"
#include "view/TEditorView.h"

// Yields a centre only when there is a session, at least one line is selected and the session can
// work out a centre. Centring and key zooms hand the optional straight to the camera, so an empty
// one means "no selection" there.
std::optional<TPoint3> TEditorView::selectionCentre() const {
    TPoint3 c;
    if (session_ && session_->selection()->totalLines() > 0 && session_->getSelectionCenter(c))
        return c;
    return std::nullopt;
}

bool TEditorView::centerOnSelection() {
    if (!camera().lookAtSelection(selectionCentre()))
        return false;
    followModel_ = false;  // the user chose the place: a model still loading does not refit it
    return true;
}

// Redraws even when the fit changed nothing; the result tells only whether the camera moved.
// followModel_ stays as it was, unlike after centring or zooming.
bool TEditorView::fitModel(bool onlyIfNeeded) {
    const bool changed = camera().fitToModel(modelBounds_, onlyIfNeeded);
    redraw();
    return changed;
}

bool TEditorView::zoomStep(bool zoomIn, bool slow) {
    camera().zoomByKey(zoomIn, slow, selectionCentre());
    // As with centring, a model still loading must not refit over the zoom the user chose.
    followModel_ = false;
    return true;
}

// The projection picks the helper: the editing pin in perspective views, the editing rectangle in
// orthographic ones. Each has its own option, so the answer can change when the projection does.
bool TEditorView::helperVisible() const {
    if (!session_)
        return false;
    return camera().perspective() ? session_->editPinWanted() : session_->editRectWanted();
}

bool TEditorView::setHelperVisible(bool on) {
    if (!session_)
        return false;
    session_->setViewOption(camera().perspective() ? svoEditPin : svoEditRect, on ? 1 : 0);
    redraw();
    return true;
}

namespace {

// Also covers the null session, so callers may use session_ without a check of their own once this
// answers true.
bool placesWithRotation(const TEditManagerSession* session) {
    if (!session)
        return false;
    const TToolMode tool = session->toolMode();
    return tool == tmDropWorkPart || tool == tmInsertWorkPart || tool == tmPlaceSelection ||
           tool == tmPlaceDuplicates || tool == tmPlacePasted;
}

}  // namespace

bool TEditorView::rotateSessionView(int axisIndex, bool positive, double angle) {
    if (!placesWithRotation(session_))
        return false;
    TPoint3 axis;
    double signedAngle = 0;
    // The camera picks the axis and gives the angle its sign; the turn is then applied to the
    // session's insert orientation, and the camera itself stays put.
    camera().getRotationAxis(axisIndex, positive, angle, axis, signedAngle);
    TMatrix m = session_->insertOri();
    m.preRotate(signedAngle, axis.x, axis.y, axis.z, true);
    session_->setInsertOrientation(m, true, true);
    redraw();
    updateToolPreview();
    return true;
}

bool TEditorView::resetSessionView() {
    if (!placesWithRotation(session_))
        return false;
    session_->setInsertOrientation(TMatrix(), true, true);
    redraw();
    updateToolPreview();
    return true;
}

bool TEditorView::runBenchmark() {
    if (!camera().perspective())
        return false;
    // The frames turn the view: a running drag ends, and no fit of a loading model moves it.
    if (dragState_ == dsOrbit || dragState_ == dsPan)
        endDrag();
    // Stays cleared even if the speed test does not start.
    followModel_ = false;
    return camera().startSpeedTest();
}

bool TEditorView::startPinResize() {
    TEnvironmentManager* env = environmentManager();
    if (!env || !camera().perspective() || shownManipulator() != &pin())
        return false;
    int length = pin().length();
    if (!env->inputInt(length, TString("Editing pin stick length"), TString("Input")))
        return false;
    // Clamped before the comparison, so a too-small entry while the pin is already at its minimum
    // counts as no change.
    length = std::max(length, int(TEditingPin::kMinLength));
    if (length == pin().length())
        return false;
    pin().setLength(length);
    redraw();
    return true;
}

bool TEditorView::editExportFrame() {
    TEnvironmentManager* env = environmentManager();
    if (!env)
        return false;
    TString text = state_.exportFrame().toText();
    const TString caption("Export frame size / aspect ratio");
    if (!env->input(text, TString("Enter new size (e.g. 1920x1080) or ratio (e.g. 1.85 or 16:9)."), caption))
        return false;
    // Parsed into a separate frame, so text that fails to parse leaves the stored export frame
    // untouched.
    TExportFrame frame;
    if (!frame.parse(text)) {
        env->showMessage(TString("\"") + text + TString("\" is neither a size nor an aspect ratio."), caption);
        return false;
    }
    state_.setExportFrame(frame);
    return true;
}

void TEditorView::lookAtChanged() { redraw(); }
