/*
 * Formats local calendar time, times nested spans and copies file time stamps. Stopwatch readings
 * go through one process-wide atomic clock pointer, so swapping the clock midway mixes two scales
 * in a running watch. Each pushTimer needs its popTimer on the same thread, because the stack is
 * thread-local.
 */
#include "foundation/TTimeUtils.h"

#include <atomic>
#include <chrono>
#include <vector>

#include "foundation/platform/FileSys.h"

namespace {

// Indexed by TTimeLayout, so the order here must follow the enum's values.
const char* const timeLayouts[timeLayoutCount] = {
    "%H:%M:%S, %d - %m - %Y", "%d - %m - %Y",      "%Y-%m-%d",          "%H:%M:%S",
    "%Y-%m-%d_%H:%M:%S",      "%Y-%m-%d-%H-%M-%S", "%Y-%m-%dT%H:%M:%S",
};

int64_t steadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::atomic<TStopWatch::NowFn> stopWatchClock{&steadyNowNs};

// Each thread brackets its own spans.
thread_local std::vector<TStopWatch> timerStack;

}  // namespace

std::string timeToStr(std::time_t time, int layout) {
    if (layout < 0 || layout >= timeLayoutCount)
        return std::string();
    struct tm local;
    if (!localtime_r(&time, &local))
        return std::string();
    char buf[512];
    size_t n = std::strftime(buf, sizeof buf, timeLayouts[layout], &local);
    return std::string(buf, n);
}

void TStopWatch::setClock(NowFn now) { stopWatchClock.store(now ? now : &steadyNowNs); }

int64_t TStopWatch::now() { return stopWatchClock.load()(); }

void TStopWatch::start() { startNs_ = now(); }

void TStopWatch::reset() { startNs_ = 0; }

double TStopWatch::elapsedMs() const {
    // The counts are subtracted as integers before scaling: 1,500,000 ns gives 1.5 ms.
    return static_cast<double>(static_cast<long double>(now() - startNs_) / 1.0e6L);
}

void pushTimer() {
    timerStack.emplace_back();
    timerStack.back().start();
}

double popTimer() {
    if (timerStack.empty())
        return 0.0;
    // The time is read before pop_back destroys the stopwatch that back() refers to.
    double ms = timerStack.back().elapsedMs();
    timerStack.pop_back();
    return ms;
}

void TFileTime::fileModTime(const std::string& path) {
    zplat::FileInfo info = zplat::fileInfo(path);
    // A missing file leaves 0, which applyTo passes on like any other stamp.
    time = info.exists ? info.mtime : 0;
}

bool TFileTime::applyTo(const std::string& path, bool modification) const {
    if (!zplat::fileInfo(path).exists)
        return false;
    return modification ? zplat::setFileTime(path, time, 0) : zplat::setFileAccessTime(path, time, 0);
}
