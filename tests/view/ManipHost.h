// A manipulator host with injected view values: a perspective camera over a small model (or a
// plain projection), the editing plane's rotation, the selection centre, rotation stepping and
// the projected selection rectangle.
#pragma once

#include <optional>

#include "edit/TEditManagerSession.h"
#include "edit/TEditSettings.h"
#include "view/TManipulatorBase.h"
#include "view/TViewCamera.h"

namespace zarvo_test {

class FakeManipHost : public TManipulatorHost {
public:
    TEditManagerSession* session = nullptr;
    TEditSettings settings;
    TViewCamera camera{nullptr, &settings};
    TGLProjection plain;    // used when usePlain
    bool usePlain = false;
    double distance = 300;  // the pin's camera distance
    TMatrix planeRotation;  // XZ: first X, normal Y, second Z
    bool flipped = false;
    std::optional<TPoint3> centre = TPoint3(0, 0, 0);  // none: no selection
    bool customCentre = false;
    double rotStep = 15;
    int rotFrequency = 1;
    TKbEditMode mode = TKbEditMode::rotate;
    int modePosts = 0;
    bool flat = false;
    TRect selRect;
    int revision = 0;
    int hotSub = 0;
    bool rotationShown = false;
    int redraws = 0;

    FakeManipHost() {
        camera.setViewport(800, 600);
        TBoundBox box;
        box.addPoint(TVec3(-40, -80, -40));
        box.addPoint(TVec3(40, 0, 40));
        camera.fitToModel(box, false);
        camera.prepare(box);
        plain.setViewport(0, 0, 800, 600);
    }

    // Where a world point lands in the pane (pixels, y up).
    TPoint3 toPane(const TPoint3& p) {
        TPoint3 eye = p;
        eye.transform(manipProjection().modelView());
        manipProjection().projectToWindow(eye, false);
        return eye;
    }

    TEditManagerSession* manipSession() override { return session; }
    const TGLProjection& manipProjection() override { return usePlain ? plain : camera.projection(); }
    double manipCameraDistance() override { return distance; }
    TMatrix manipPlaneRotation(bool& f) override {
        f = flipped;
        return planeRotation;
    }
    bool manipSelectionCentre(TPoint3& out) override {
        if (session && !centre) {
            return session->getSelectionCenter(out);
        }
        if (!centre)
            return false;
        out = *centre;
        return true;
    }
    bool manipCustomCentre() override { return customCentre; }
    void manipRotationStepping(double& step, int& frequency) override {
        step = rotStep;
        frequency = rotFrequency;
    }
    TKbEditMode manipKbEditMode() override { return mode; }
    void manipSetKbEditMode(TKbEditMode m) override {
        mode = m;
        ++modePosts;
    }
    bool manipPlaneAxisFlat() override { return flat; }
    bool manipSelScreenRect(TRect& out, int& rev) override {
        out = selRect;
        rev = revision;
        return selRect.w > 0;
    }
    int manipHotSubId() override { return hotSub; }
    bool manipRotationDragShown() override { return rotationShown; }
    void manipRedraw() override { ++redraws; }
    int manipPinVisMode() override { return visMode; }
    int visMode = 0;
};

}  // namespace zarvo_test
