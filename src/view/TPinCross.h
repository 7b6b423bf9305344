// The pickable cross at the pin's origin: three flat bars through the origin, one along each
// axis, each made of two quads lying in the two coordinate planes that contain the axis (bars in
// the planes xy, xz, yz, yx, zx, zy, in this order), each 2 halfLength long and 2 halfWidth wide.
#pragma once

#include "foundation/TVector.h"

class THitTester;
class TPluckerRay;

class TPinCross {
public:
    TPinCross(double halfLength = 3.0, double halfWidth = 1.0) : halfLength_(halfLength), halfWidth_(halfWidth) {}

    void setSize(double halfLength, double halfWidth);
    // Rebuilds the bars when dirty.
    void update();
    // Whether the ray crosses any bar (corners in order).
    bool isHitBy(const TPluckerRay& ray);
    // Every bar offered to the tester under kind and sub-id; answers whether any recorded a hit.
    bool pick(THitTester& tester, int kind, int sub);

    double diameter() { update(); return diameter_; }
    const TVec3& minCorner() { update(); return min_; }
    const TVec3& maxCorner() { update(); return max_; }
    // Corner k (0..3) of bar i (0..5).
    const TVec3& corner(int bar, int k) { update(); return bars_[bar][k]; }

private:
    double halfLength_, halfWidth_;
    bool dirty_ = true;
    double diameter_ = 0;
    TVec3 min_, max_;
    TVec3 bars_[6][4];
};
