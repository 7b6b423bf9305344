/*
 * Counts the processors in the calling thread's affinity mask, else takes the standard library's
 * count, whose 0 for "unknown" becomes 1.
 */
#include "foundation/platform/Processors.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace zplat {

int usableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0)
            return n;
    }
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace zplat
