// What the pin and the edit rectangle read of their editing view.
#pragma once

#include "view/TEditorView.h"
#include "view/TManipulatorBase.h"

class TEditorView::ManipHost : public TManipulatorHost {
public:
    explicit ManipHost(TEditorView& view) : view_(view) {}
    TEditManagerSession* manipSession() override;
    const TGLProjection& manipProjection() override;
    double manipCameraDistance() override;
    TMatrix manipPlaneRotation(bool& flipped) override;
    bool manipSelectionCentre(TPoint3& out) override;
    bool manipCustomCentre() override;
    void manipRotationStepping(double& step, int& frequency) override;
    TKbEditMode manipKbEditMode() override;
    void manipSetKbEditMode(TKbEditMode mode) override;
    bool manipPlaneAxisFlat() override;
    bool manipSelScreenRect(TRect& out, int& revision) override;
    int manipHotSubId() override;
    bool manipRotationDragShown() override;
    void manipRedraw() override;
    int manipPinVisMode() override;

private:
    TEditorView& view_;
    int revision_ = 0;
    TRect lastRect_;
    // A committed drag keeps the bounds its preview had: the rectangle is rebuilt on every
    // change of the history or the tool mode as well.
    int lastHistory_ = -1, lastToolMode_ = -1;
    // The centre a centre drag moves: the rectangle's centre square follows it.
    TPoint3 lastCentre_{0, 0, 0};
};
