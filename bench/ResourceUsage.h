// Peak resident memory and minor page faults of this process, as getrusage reports them.
#pragma once

#include <sys/resource.h>

#include <cstdio>

struct TResourceUsage {
    long peakRssKb = 0;
    long minorFaults = 0;

    static TResourceUsage now() {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return {u.ru_maxrss, u.ru_minflt};
    }
    // Processor time of every thread of this process so far, user and system, in milliseconds:
    // the work a frame costs, which a loaded machine's waits leave out.
    static double cpuMs() {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
               double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
    }
    // Minor faults of the calling thread alone (the others' are now().minorFaults less these).
    static long threadMinorFaults() {
        rusage u{};
        getrusage(RUSAGE_THREAD, &u);
        return u.ru_minflt;
    }
};

// The two lines both benchmark programs print before their last line.
inline void printResourceLines(const TResourceUsage& u) {
    std::printf("peak-rss-mb %.1f\nminor-faults %ld\n", double(u.peakRssKb) / 1024.0, u.minorFaults);
}
