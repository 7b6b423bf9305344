// A camera independent of any view: four modes decide which values are given and which
// update() derives. Script camera objects hold one, animation export takes one per frame from
// a view, and a view can take its camera from one.
//
//     mode          given                            derived
//     advanced      eye, orientation, distance       lookAt (roll, tilt, yaw 0)
//     firstPerson   eye, distance, yaw, tilt, roll   orientation, lookAt
//     twoPoints     eye, lookAt, roll                orientation, distance (tilt, yaw 0)
//     thirdPerson   lookAt, distance, yaw, tilt, roll orientation, eye
//
// The orientation is a pure rotation in the row-vector convention; the camera looks along its
// +Z axis. Angles are degrees.
#pragma once

#include "foundation/TMatrix.h"
#include "foundation/TVector.h"

class TViewCamera;

enum class TCameraMode : int { advanced = 0, firstPerson = 1, twoPoints = 2, thirdPerson = 3 };

class TCameraDef {
public:
    TCameraMode mode = TCameraMode::advanced;
    TPoint3 lookAt;
    TPoint3 eye;
    TMatrix orientation;
    double horFov = 45;
    double distance = 250;
    double roll = 0, tilt = 0, yaw = 0;
    bool dirty = true;

    TCameraDef() = default;
    static TCameraDef makeAdvanced(const TPoint3& eye, const TMatrix& orientation, double distance);
    static TCameraDef makeTwoPoints(const TPoint3& eye, const TPoint3& lookAt, double roll);
    static TCameraDef makeFirstPerson(const TPoint3& eye, double distance, double yaw, double tilt, double roll);
    static TCameraDef makeThirdPerson(const TPoint3& lookAt, double distance, double yaw, double tilt, double roll);

    void update();
    void updateIfDirty() {
        if (dirty)
            update();
    }
    // horFov is the editing manager's field of view.
    void reset(double defaultHorFov);
    // Advanced mode from a perspective view; false (nothing changed) for an orthographic one.
    bool setFromView(TViewCamera& view);
    // The view rotation a view uses for this camera (the rotation-controller form).
    void getViewMatrix(TMatrix& out);
    void getUpVector(TPoint3& out);
    // Only in advanced mode.
    bool setOrientation(const TMatrix& matrix);
    // The lookAt in third-person mode, the eye otherwise.
    void setPosition(const TPoint3& point);
    TPoint3 position() const { return mode == TCameraMode::thirdPerson ? lookAt : eye; }
    // A two-points camera is only made by its constructor; switching to it is refused.
    bool setMode(TCameraMode newMode);
    // index 0 horFov, 1 distance, 2 roll, 3 tilt, 4 yaw.
    bool getSetScalar(int index, double& value, bool get);
    // index 0 lookAt, 1 eye, 2 the position.
    bool getSetPoint(int index, TPoint3& point, bool get);

private:
    void orientationFromAngles(double sign);
    void anglesFromOrientation();
};
