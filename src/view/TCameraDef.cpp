/*
 * Derives the missing half of a camera from the values its mode takes as given. Setters store a
 * value and mark the camera dirty; update() then works out the rest and clears the flag.
 * getViewMatrix() and setMode() bring the camera up to date themselves, while getSetScalar() and
 * getSetPoint() work on the fields as stored. View matrix and orientation are linked by a
 * transpose and a half turn about X, which getViewMatrix() applies and setFromView() undoes in
 * reverse order.
 */
#include "view/TCameraDef.h"

#include <cmath>

#include "view/TViewCamera.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadToDeg = 180.0 / kPi;
constexpr double kDegToRad = kPi / 180.0;

// Leaves a matrix whose transpose is its inverse, which the conversions to and from the view
// matrix rely on.
TMatrix pureRotation(const TMatrix& m) {
    TMatrix r;
    m.rotationOnly(r);
    return r;
}

TMatrix rotationAbout(double degrees, double x, double y, double z) {
    TMatrix m;
    m.setRotation(degrees, x, y, z, true);
    return m;
}

// The step of the given length along the orientation's Z axis; a negative distance steps backward.
// An identity orientation and 250 give (0, 0, 250).
TPoint3 along(double distance, const TMatrix& orientation) {
    TPoint3 p(0, 0, distance);
    p.rotateBy(orientation);
    return p;
}

// A person camera of the given mode with its distance and angles; the caller sets its point.
TCameraDef cameraDefByAngles(TCameraMode mode, double distance, double yaw, double tilt, double roll) {
    TCameraDef c;
    c.mode = mode;
    c.distance = distance;
    c.yaw = yaw;
    c.tilt = tilt;
    c.roll = roll;
    return c;
}

}  // namespace

TCameraDef TCameraDef::makeAdvanced(const TPoint3& eye, const TMatrix& orientation, double distance) {
    TCameraDef c;
    c.mode = TCameraMode::advanced;
    c.eye = eye;
    c.orientation = pureRotation(orientation);
    c.distance = distance;
    return c;
}

TCameraDef TCameraDef::makeTwoPoints(const TPoint3& eye, const TPoint3& lookAt, double roll) {
    TCameraDef c;
    c.mode = TCameraMode::twoPoints;
    c.eye = eye;
    c.lookAt = lookAt;
    c.roll = roll;
    return c;
}

TCameraDef TCameraDef::makeFirstPerson(const TPoint3& eye, double distance, double yaw, double tilt, double roll) {
    TCameraDef c = cameraDefByAngles(TCameraMode::firstPerson, distance, yaw, tilt, roll);
    c.eye = eye;
    return c;
}

TCameraDef TCameraDef::makeThirdPerson(const TPoint3& lookAt, double distance, double yaw, double tilt,
                                       double roll) {
    TCameraDef c = cameraDefByAngles(TCameraMode::thirdPerson, distance, yaw, tilt, roll);
    c.lookAt = lookAt;
    return c;
}

// With row vectors the left factor acts first, so the order is roll, tilt, yaw. The sign s flips
// the tilt and yaw axes but not the roll axis: first person passes 1 and third person -1, so equal
// angles turn them opposite ways.
void TCameraDef::orientationFromAngles(double s) {
    TMatrix m;
    if (tilt != 0)
        m = rotationAbout(tilt, s, 0, 0);
    if (yaw != 0)
        m = m * rotationAbout(yaw, 0, s, 0);
    if (roll != 0)
        m = rotationAbout(roll, 0, 0, -1) * m;
    orientation = m;
}

// Reverses orientationFromAngles(1). The third row is the viewing direction and gives tilt and
// yaw: (1, 0, 0) means yaw 90 and tilt 0. The square root is never negative, so tilt stays within
// -90 to 90. Roll comes from the second column, where tilt scales both entries alike and cancels
// out.
void TCameraDef::anglesFromOrientation() {
    const auto& m = orientation.m;
    roll = -std::atan2(m[0][1], m[1][1]) * kRadToDeg;
    tilt = std::atan2(-m[2][1], std::sqrt(m[2][0] * m[2][0] + m[2][2] * m[2][2])) * kRadToDeg;
    yaw = std::atan2(m[2][0], m[2][2]) * kRadToDeg;
}

void TCameraDef::update() {
    switch (mode) {
    case TCameraMode::firstPerson:
        orientationFromAngles(1);
        if (distance <= 0)
            distance = 250;
        lookAt = eye + along(distance, orientation);
        break;
    case TCameraMode::advanced:
        // The orientation is given directly in this mode, so the angles carry nothing and are
        // cleared.
        roll = tilt = yaw = 0;
        if (distance <= 0)
            distance = 250;
        lookAt = eye + along(distance, orientation);
        break;
    case TCameraMode::thirdPerson:
        orientationFromAngles(-1);
        if (distance <= 0)
            distance = 250;
        // The target is fixed and the eye backs away from it: lookAt at the origin, distance 250
        // and zero angles put the eye at (0, 0, -250).
        eye = lookAt + along(-distance, orientation);
        break;
    case TCameraMode::twoPoints: {
        TPoint3 d = lookAt - eye;
        distance = d.length();
        tilt = yaw = 0;
        // Eye and lookAt in one place give no direction: the orientation stays as it was.
        if (distance == 0)
            break;
        d.normalize();
        // For a view along (0, 0, 1) this gives right (1, 0, 0) and then up (0, 1, 0), which is
        // the identity orientation.
        TPoint3 right = TPoint3(0, 1, 0).cross(d).normalized();
        // Looking straight up or down leaves no right vector: take the up vector (0, 0, 1)
        // instead of a degenerate orientation.
        if (right.isZero(1e-12))
            right = TPoint3(0, 0, 1).cross(d).normalized();
        const TPoint3 up = d.cross(right).normalized();
        // The axes become rows, so a row vector along Z is carried onto the viewing direction.
        // Roll is multiplied from the left to act before this placement, turning the camera about
        // its own axis.
        orientation = TMatrix(right, up, d);
        if (roll != 0)
            orientation = rotationAbout(roll, 0, 0, -1) * orientation;
        break;
    }
    }
    dirty = false;
}

// Keeps the mode. The derived values are not touched here and follow at the next update.
void TCameraDef::reset(double defaultHorFov) {
    horFov = defaultHorFov;
    distance = 250;
    switch (mode) {
    case TCameraMode::advanced:
        orientation.setIdentity();
        break;
    case TCameraMode::firstPerson:
        roll = tilt = yaw = 0;
        eye = TPoint3(0, 0, 250);
        break;
    case TCameraMode::thirdPerson:
        roll = tilt = yaw = 0;
        eye = TPoint3(0, 0, -250);
        break;
    case TCameraMode::twoPoints:
        lookAt = TPoint3();
        eye = TPoint3(0, 0, -250);
        roll = 0;
        break;
    }
    dirty = true;
}

bool TCameraDef::setFromView(TViewCamera& view) {
    TRotationCtrl* ctrl = view.rotationCtrl();
    // Checked before any field is written, so a refused view leaves the camera as it was.
    if (!view.perspective() || !ctrl)
        return false;
    mode = TCameraMode::advanced;
    horFov = view.fieldOfView();
    lookAt = view.lookAt();
    // Turns the view's distance, an extent across the picture, into the eye distance at which the
    // field of view spans it: 200 at 90 degrees gives 200 * 0.5 / tan 45 = 100.
    distance = view.distance() * 0.5 / std::tan(horFov * 0.5 * kDegToRad);
    TMatrix m = ctrl->rotation();
    // The half turn comes off before the transpose, because getViewMatrix() transposes first and
    // turns afterwards.
    m.rotateRot(-180, 1, 0, 0, true);
    m.transposeRot();
    orientation = pureRotation(m);
    eye = lookAt + along(-distance, orientation);
    dirty = true;
    return true;
}

void TCameraDef::getViewMatrix(TMatrix& out) {
    updateIfDirty();
    out = orientation;
    out.transposeRot();
    out.rotateRot(180, 1, 0, 0, true);
}

// With an identity orientation the view matrix has the diagonal 1, -1, -1, so the up vector is (0,
// -1, 0).
void TCameraDef::getUpVector(TPoint3& out) {
    TMatrix m;
    getViewMatrix(m);
    out = m.column(1);
}

bool TCameraDef::setOrientation(const TMatrix& matrix) {
    // In the other modes update() derives the orientation and would overwrite a value set here.
    if (mode != TCameraMode::advanced)
        return false;
    orientation = pureRotation(matrix);
    dirty = true;
    return true;
}

void TCameraDef::setPosition(const TPoint3& point) {
    if (mode == TCameraMode::thirdPerson)
        lookAt = point;
    else
        eye = point;
    dirty = true;
}

bool TCameraDef::setMode(TCameraMode newMode) {
    if (newMode == mode)
        return true;
    // The old mode's derived values must be current before the roles change, since the new mode
    // takes some of them as given.
    updateIfDirty();
    switch (newMode) {
    case TCameraMode::advanced:
        break;
    case TCameraMode::firstPerson:
    case TCameraMode::thirdPerson:
        if (mode == TCameraMode::twoPoints)
            return false;
        anglesFromOrientation();
        if (newMode == TCameraMode::thirdPerson) {
            // Third person builds its orientation with the opposite sign. A tilt of 30 about X
            // equals -30 about -X, so negating both angles keeps the view unchanged.
            tilt = -tilt;
            yaw = -yaw;
        }
        break;
    case TCameraMode::twoPoints:
        return false;
    }
    mode = newMode;
    dirty = true;
    return true;
}

bool TCameraDef::getSetScalar(int index, double& value, bool get) {
    if (index < 0 || index > 4)
        return false;
    const bool rollOrTilt = index == 2 || index == 3;
    if (rollOrTilt && (mode == TCameraMode::advanced || mode == TCameraMode::twoPoints))
        return false;
    // The distance between two given points is derived: it can be read but not set.
    if (index == 1 && !get && mode == TCameraMode::twoPoints)
        return false;
    double* fields[5] = {&horFov, &distance, &roll, &tilt, &yaw};
    if (get) {
        value = *fields[index];
    } else {
        *fields[index] = value;
        dirty = true;
    }
    return true;
}

bool TCameraDef::getSetPoint(int index, TPoint3& point, bool get) {
    if (index < 0 || index > 2)
        return false;
    // Resolved to the point position() returns before the checks below, which then see only 0 or
    // 1.
    if (index == 2)
        index = mode == TCameraMode::thirdPerson ? 0 : 1;
    TPoint3& field = index == 0 ? lookAt : eye;
    if (get) {
        point = field;
        return true;
    }
    const bool refused = index == 1 ? (mode == TCameraMode::advanced || mode == TCameraMode::thirdPerson)
                                    : mode == TCameraMode::firstPerson;
    if (refused)
        return false;
    field = point;
    dirty = true;
    return true;
}
