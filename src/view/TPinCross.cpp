/*
 * Keeps six quads ready for hit tests against a ray or a hit tester. setSize only marks them
 * stale; the tests and the getters call update first, so several size changes in a row cost one
 * rebuild.
 */
#include "view/TPinCross.h"

#include "foundation/TPluckerRay.h"
#include "render/THitTester.h"

namespace {
const int kAxisPairs[6][2] = {{0, 1}, {0, 2}, {1, 2}, {1, 0}, {2, 0}, {2, 1}};
}

void TPinCross::setSize(double halfLength, double halfWidth) {
    if (halfLength == halfLength_ && halfWidth == halfWidth_)
        return;
    halfLength_ = halfLength;
    halfWidth_ = halfWidth;
    dirty_ = true;
}

void TPinCross::update() {
    if (!dirty_)
        return;
    dirty_ = false;
    const float s = float(halfLength_);
    const float t = float(halfWidth_);
    min_ = TVec3(-s, -s, -s);
    max_ = TVec3(s, s, s);
    diameter_ = 2 * halfLength_;
    for (int b = 0; b < 6; ++b) {
        TQuad3 q;
        // The pair's first axis takes the length, the second the width: with the default 3 and 1,
        // {2, 0} runs z from -3 to 3 and x from 1 to -1.
        q.setRect(kAxisPairs[b][0], kAxisPairs[b][1], -s, t, s, -t);
        for (int k = 0; k < 4; ++k)
            bars_[b][k] = q.corners[k];
    }
}

bool TPinCross::isHitBy(const TPluckerRay& ray) {
    update();
    for (auto& bar : bars_)
        if (ray.crossesQuad(bar[0], bar[1], bar[2], bar[3]))
            return true;
    return false;
}

bool TPinCross::pick(THitTester& tester, int kind, int sub) {
    update();
    bool any = false;
    for (auto& bar : bars_)
        if (tester.testQuad(bar[0], bar[1], bar[2], bar[3], kind, nullptr, sub) != 0)
            any = true;
    return any;
}
