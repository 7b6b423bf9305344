/*
 * Turns three angles in degrees into a rotation matrix and back, and chains that matrix onto a
 * view orientation. Going forward, parse fills the angles, getMatrix builds the rotation and apply
 * combines it according to kind. Going back, setFromMatrices undoes that combination and hands the
 * remaining rotation to setFromMatrix, so a change to the order of a product in apply needs the
 * matching change there.
 */
#include "ldraw/meta/TRotStepInfo.h"

#include <cmath>

#include "foundation/TString.h"

namespace {

constexpr double pi = 3.141592653589793;

double radians(double degrees) { return degrees * pi / 180.0; }
double degrees(double radians) { return radians * 180.0 / pi; }

// Saturates instead of wrapping: 450 becomes 360, not 90.
double clampAngle(double a) {
    if (a < -360.0)
        return -360.0;
    if (a > 360.0)
        return 360.0;
    return a;
}

// Halves away from zero.
double roundTo(double value, double step) { return std::round(value / step) * step; }

}  // namespace

void TRotStepInfo::getMatrix(TMatrix& out) const {
    const double sx = std::sin(radians(x)), cx = std::cos(radians(x));
    const double sy = std::sin(radians(y)), cy = std::cos(radians(y));
    const double sz = std::sin(radians(z)), cz = std::cos(radians(z));
    // Resets the entries that the nine assignments below do not touch, so whatever out held before
    // is lost.
    out.setIdentity();
    out.m[0][0] = cy * cz;
    out.m[0][1] = cx * sz + sx * sy * cz;
    out.m[0][2] = sx * sz - cx * sy * cz;
    out.m[1][0] = -cy * sz;
    out.m[1][1] = cx * cz - sx * sy * sz;
    out.m[1][2] = sx * cz + cx * sy * sz;
    out.m[2][0] = sy;
    out.m[2][1] = -sx * cy;
    out.m[2][2] = cx * cy;
}

void TRotStepInfo::apply(TMatrix& current, const TMatrix& base) const {
    TMatrix r;
    switch (kind) {
    case rotStepAbs:
        getMatrix(current);
        break;
    case rotStepRel:
        getMatrix(r);
        current.mul(r, base);
        break;
    case rotStepAdd:
        getMatrix(r);
        current.mul(current, r);
        break;
    case rotStepEnd:
        current = base;
        break;
    default:
        break;
    }
}

void TRotStepInfo::clamp() {
    x = clampAngle(x);
    y = clampAngle(y);
    z = clampAngle(z);
}

void TRotStepInfo::parse(const TString& text) {
    int next = 0;
    double* angles[3] = {&x, &y, &z};
    for (double* angle : angles) {
        const TString word = text.wordAt(next, next);
        *angle = 0.0;
        if (!word.isEmpty())
            word.parseDouble(*angle, 0.0);
    }
}

void TRotStepInfo::setFromMatrix(const TMatrix& m, double step) {
    // With the entries of getMatrix, m[2][1] / m[2][2] is -tan(x), so a, b and c come out as the
    // negated angles. b stays within -90..90, so an orientation can come back under other angles:
    // x 0, y 120, z 0 returns as y 60 with x and z at 180 or -180.
    const double a = std::atan2(m.m[2][1], m.m[2][2]);
    const double b = std::atan2(-m.m[2][0], std::sqrt(m.m[0][0] * m.m[0][0] + m.m[1][0] * m.m[1][0]));
    const double c = std::atan2(std::sin(a) * m.m[0][2] - std::cos(a) * m.m[0][1],
                                std::cos(a) * m.m[1][1] - std::sin(a) * m.m[1][2]);
    x = -degrees(a);
    y = -degrees(b);
    z = -degrees(c);
    if (step > 0.0) {
        x = roundTo(x, step);
        y = roundTo(y, step);
        z = roundTo(z, step);
    }
    clamp();
}

bool TRotStepInfo::setFromMatrices(const TMatrix& current, const TMatrix& first, const TMatrix& second,
                                   bool allowAbsolute, double step) {
    if (kind < rotStepNone || kind > rotStepEnd)
        return false;
    if (kind == rotStepNone || kind == rotStepEnd) {
        if (!allowAbsolute)
            return false;
        kind = rotStepAbs;
    }
    // A negative step passes through here and fails the step > 0 test in setFromMatrix, which
    // leaves the angles unrounded.
    if (step == 0.0)
        step = 1.0;
    TMatrix m;
    TMatrix inverse;
    switch (kind) {
    case rotStepRel:
        inverse = second;
        inverse.invert();
        m.mul(current, inverse);
        break;
    case rotStepAdd:
        inverse = first;
        inverse.invert();
        m.mul(inverse, current);
        break;
    default:
        m = current;
        break;
    }
    setFromMatrix(m, step);
    return true;
}
