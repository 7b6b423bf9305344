/*
 * Runs the clock thread from start to stop. The mutex guards the interval and both flags, and
 * wake_ cuts a wait short when either start or stop changes them. The default tick posts only
 * while pending_ is clear, which tickTaken restores.
 */
#include "app/TAnimationTicker.h"

#include <algorithm>

#include "app/TNotifyHub.h"

TAnimationTicker::TAnimationTicker(Tick tick)
    : tick_(tick ? std::move(tick) : Tick([this] {
          if (!pending_.exchange(true))
              onAniTimer();
      })) {}

TAnimationTicker::~TAnimationTicker() { stop(); }

void TAnimationTicker::start(std::chrono::milliseconds interval) {
    std::lock_guard<std::mutex> lock(mutex_);
    interval_ = std::max(interval, std::chrono::milliseconds(1));
    if (running_) {
        wake_.notify_all();  // the thread picks up the new interval
        return;
    }
    stopping_ = false;
    running_ = true;
    pending_.store(false);
    thread_ = std::thread([this] { run(); });
}

void TAnimationTicker::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!running_)
            return;
        stopping_ = true;
        wake_.notify_all();
    }
    // Joined without the mutex, which run needs to leave its wait.
    thread_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;
}

bool TAnimationTicker::running() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return running_;
}

void TAnimationTicker::run() {
    using clock = std::chrono::steady_clock;
    std::unique_lock<std::mutex> lock(mutex_);
    std::chrono::milliseconds interval = interval_;
    clock::time_point next = clock::now() + interval;
    while (!stopping_) {
        // True means a stop or a new interval; false means the deadline passed and a tick is due.
        if (wake_.wait_until(lock, next, [&] { return stopping_ || interval_ != interval; })) {
            if (stopping_)
                break;
            interval = interval_;
            next = clock::now() + interval;
            continue;
        }
        // Unlocked so that a slow tick does not block start, stop or running.
        lock.unlock();
        tick_();
        lock.lock();
        // With 40 ms and a deadline of 100, a tick done at 110 gives 140; one done at 150 gives
        // 190.
        next += interval;
        const clock::time_point now = clock::now();
        if (next <= now)  // too late: the next tick is one interval from now
            next = now + interval;
    }
}
