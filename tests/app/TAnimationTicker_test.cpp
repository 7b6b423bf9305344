#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "app/TAnimationTicker.h"
#include "app/TNotifyHub.h"

namespace {

using namespace std::chrono_literals;

// Takes each tick as the animation manager does, so the clock posts the next one.
struct TickCounter : TNotifyClient {
    void onNotify(TAppNotification* msg) override {
        if (msg->kind() == nkAnimationTick && std::this_thread::get_id() == gui)
            ++ticks;
        else
            ++wrong;
        if (ticker)
            ticker->tickTaken();
    }
    TAnimationTicker* ticker = nullptr;
    std::thread::id gui = std::this_thread::get_id();
    int ticks = 0, wrong = 0;
};

// The clock's own thread posts cross-thread; the GUI thread drains. Ticks arrive only there,
// none after stop, and none after the receiving window closed the queue.
TEST(AnimationTickerThread, TicksArriveOnTheDrainingThreadAndStopEndsThem) {
    TNotifyHub hub;
    setNotifyHub(&hub);
    TickCounter counter;
    counter.subscribe(nkAnimationTick);
    std::mutex m;
    std::condition_variable cv;
    int wakes = 0;
    hub.openCrossThread([&] {
        std::lock_guard<std::mutex> lock(m);
        ++wakes;
        cv.notify_one();
    });

    TAnimationTicker ticker;
    counter.ticker = &ticker;
    EXPECT_FALSE(ticker.running());
    ticker.start(2ms);
    EXPECT_TRUE(ticker.running());
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (counter.ticks < 5 && std::chrono::steady_clock::now() < deadline) {
        {
            std::unique_lock<std::mutex> lock(m);
            cv.wait_for(lock, 50ms, [&] { return wakes > 0; });
            wakes = 0;
        }
        hub.drainCrossThread();
    }
    EXPECT_GE(counter.ticks, 5);

    ticker.stop();
    EXPECT_FALSE(ticker.running());
    hub.drainCrossThread();
    const int afterStop = counter.ticks;
    std::this_thread::sleep_for(20ms);  // ten intervals: a running clock would have posted
    EXPECT_EQ(hub.drainCrossThread(), 0);
    EXPECT_EQ(counter.ticks, afterStop);

    // Restarted, then the queue closes (the main window goes): nothing more is delivered.
    ticker.start(1ms);
    hub.closeCrossThread();
    std::this_thread::sleep_for(10ms);
    ticker.stop();
    EXPECT_EQ(hub.drainCrossThread(), 0);
    EXPECT_EQ(counter.ticks, afterStop);
    EXPECT_EQ(counter.wrong, 0);
    setNotifyHub(nullptr);
}

// A new interval takes effect on the running clock; a long interval does not hold up stop.
TEST(AnimationTickerThread, IntervalChangesOnTheRunAndStopDoesNotWaitForTheNextTick) {
    std::atomic<int> ticks{0};
    TAnimationTicker ticker([&] { ++ticks; });
    ticker.start(std::chrono::milliseconds(60000));
    ticker.start(1ms);
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (ticks.load() < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    EXPECT_GE(ticks.load(), 3);

    ticker.start(std::chrono::milliseconds(60000));
    const auto before = std::chrono::steady_clock::now();
    ticker.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 10s);
    ticker.stop();  // a second stop does nothing
}

}  // namespace
