/*
 * Collects frame times until kFrameCount is reached, then ends the test and turns the sum into the
 * average. The same counter sets each frame's angle, and resultText needs the finished average.
 */
#include "view/TViewSpeedTest.h"

#include <algorithm>
#include <cmath>

void TViewSpeedTest::addFrameTime(double ms) {
    if (!active_)
        return;
    if (counter_ == 0 || ms < shortest_)
        shortest_ = ms;
    if (counter_ == 0 || ms > longest_)
        longest_ = ms;
    sum_ += ms;
    if (++counter_ >= kFrameCount) {
        active_ = false;
        resultPending_ = true;
        sum_ /= counter_;
    }
}

TMatrix TViewSpeedTest::frameOrientation() const {
    TMatrix m = start_;
    m.preRotate(counter_ * 360.0 / kFrameCount, 0, 1, 0, true);
    return m;
}

TString TViewSpeedTest::resultText() const {
    // A frame faster than the clock's resolution counts as 0.001 ms instead of a division by zero.
    auto fps = [](double ms) { return long(std::lround(1000.0 / std::max(ms, 0.001))); };
    TString t("MIN:");
    // The longest time gives the lowest rate: 20 ms makes 50.
    t.appendInt(fps(longest_));
    t += " AVG:";
    t.appendInt(fps(sum_));
    t += " MAX:";
    t.appendInt(fps(shortest_));
    return t;
}
