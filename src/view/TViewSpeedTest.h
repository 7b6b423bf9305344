// The render speed test of a perspective view: 100 frames, each turned a further 3.6 degrees
// about the vertical axis, timed with the steady clock; the result is shown as frames per
// second until the next button press in the view.
#pragma once

#include <chrono>

#include "foundation/TMatrix.h"
#include "foundation/TString.h"

class TViewSpeedTest {
public:
    static constexpr int kFrameCount = 100;

    explicit TViewSpeedTest(const TMatrix& startOrientation) : start_(startOrientation) {}

    bool active() const { return active_; }
    bool resultPending() const { return resultPending_; }
    bool finished() const { return !active_; }
    int counter() const { return counter_; }
    double shortestMs() const { return shortest_; }
    double longestMs() const { return longest_; }
    // The sum while running, the average once finished.
    double sumOrAverageMs() const { return sum_; }
    const TMatrix& startOrientation() const { return start_; }

    // At the end of each draw of a running test. A draw only records the frame and the picture
    // is painted after it, so a frame's time runs from the end of the previous draw to the end
    // of its own: painting, buffer swap and draw. The first draw only starts the clock.
    void endFrame() {
        const auto now = std::chrono::steady_clock::now();
        const std::chrono::duration<double, std::milli> elapsed = now - frameStart_;
        const bool started = clockStarted_;
        frameStart_ = now;
        clockStarted_ = true;
        if (started)
            addFrameTime(elapsed.count());
    }
    // Counts a frame of ms milliseconds; after the last one the sum becomes the average.
    void addFrameTime(double ms);
    // The orientation of the next frame: the start turned by counter x 3.6 degrees about Y.
    TMatrix frameOrientation() const;
    // Clears resultPending (the next draw restores the start orientation).
    void takeResult() { resultPending_ = false; }
    // "MIN:%i AVG:%i MAX:%i" in frames per second (1000 / longest, average, shortest).
    TString resultText() const;

private:
    TMatrix start_;
    std::chrono::steady_clock::time_point frameStart_;
    bool clockStarted_ = false;
    bool active_ = true;
    bool resultPending_ = false;
    int counter_ = 0;
    double shortest_ = 0, longest_ = 0, sum_ = 0;
};
