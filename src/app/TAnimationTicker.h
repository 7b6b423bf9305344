// The animation playback clock: a thread of its own that wakes at a fixed interval on the
// steady clock and posts the animation tick (kind 122) cross-thread to the GUI thread. Ticks
// keep their rhythm: a late wake-up does not shift the following ones, and missed ticks are
// not made up.
//
// Threads: start, stop and the destructor on the GUI thread; the tick runs on the clock's own
// thread and only posts.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class TAnimationTicker {
public:
    using Tick = std::function<void()>;

    // tick: what each wake-up does; the default posts the animation tick through the hub.
    explicit TAnimationTicker(Tick tick = Tick());
    ~TAnimationTicker();  // stops the clock
    TAnimationTicker(const TAnimationTicker&) = delete;
    TAnimationTicker& operator=(const TAnimationTicker&) = delete;

    // Starts ticking every interval (at least 1 ms); a running clock takes the new interval.
    void start(std::chrono::milliseconds interval);
    // Stops and joins the thread: no tick runs after stop returns.
    void stop();
    bool running() const;
    // The GUI thread took the last tick: the default tick posts the next one only after that,
    // so ticks never pile up behind a slow frame.
    void tickTaken() { pending_.store(false); }

private:
    void run();

    Tick tick_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
    std::chrono::milliseconds interval_{40};
    bool stopping_ = false;
    bool running_ = false;
    std::atomic<bool> pending_{false};
};
