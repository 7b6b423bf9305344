// Stopwatches, the nested timer stack, calendar time as text and file time stamps.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "foundation/TString.h"

// Layouts of timeToStr (strftime patterns, local time).
enum TTimeLayout : int {
    timeLayoutTimeDate = 0,  // "%H:%M:%S, %d - %m - %Y"
    timeLayoutDate = 1,      // "%d - %m - %Y"
    timeLayoutIsoDate = 2,   // "%Y-%m-%d"
    timeLayoutTime = 3,      // "%H:%M:%S"
    timeLayoutLogLine = 4,   // "%Y-%m-%d_%H:%M:%S"
    timeLayoutLogFile = 5,   // "%Y-%m-%d-%H-%M-%S"
    timeLayoutIso = 6,       // "%Y-%m-%dT%H:%M:%S"
    timeLayoutCount = 7
};

// The time (seconds since 1970) as local calendar time in one of the layouts above.
// An unknown layout or a time the calendar cannot hold gives "".
std::string timeToStr(std::time_t time, int layout);

// Millisecond stopwatch on the monotonic clock.
class TStopWatch {
public:
    TStopWatch() = default;
    virtual ~TStopWatch() = default;

    void start();   // the start count takes the current clock value
    void reset();   // the start count becomes 0 (the clock's origin)
    double elapsedMs() const;  // milliseconds since the start count; the watch keeps running

    // Clock source of every stopwatch: nanoseconds on a monotonic scale. Null restores the
    // steady clock. Meant for tests; set it only while no stopwatch is in use elsewhere.
    using NowFn = int64_t (*)();
    static void setClock(NowFn now);
    static int64_t now();

private:
    int64_t startNs_ = 0;
};

// Nested timing without keeping stopwatch objects: pushTimer starts a stopwatch on a stack,
// popTimer removes the latest one and answers its milliseconds (0 with an empty stack).
// Each thread has its own stack.
void pushTimer();
double popTimer();

// One file time stamp, carried from one file to another.
class TFileTime {
public:
    int64_t time = 0;  // seconds since 1970

    // The stamp becomes the file's modification time; 0 when the file cannot be examined.
    void fileModTime(const std::string& path);
    void fileModTime(const char* path) { fileModTime(std::string(path ? path : "")); }
    void fileModTime(const TString& path) { fileModTime(path.toUtf8()); }
    // Sets the file's modification time (modification true; the access time stays) or its
    // access time (false; the modification time stays) to the stamp. False when the file
    // cannot be examined or changed.
    bool applyTo(const std::string& path, bool modification) const;
    bool applyTo(const char* path, bool modification) const {
        return applyTo(std::string(path ? path : ""), modification);
    }
    bool applyTo(const TString& path, bool modification) const { return applyTo(path.toUtf8(), modification); }
};
