/*
 * Checks that usableProcessors follows the affinity mask of the calling thread, first with the
 * inherited mask and then on a thread bound to a single processor.
 */
#include "foundation/platform/Processors.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <thread>

TEST(ProcessorsTest, CountsOnlyTheProcessorsTheThreadMayRunOn) {
    cpu_set_t all;
    CPU_ZERO(&all);
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(zplat::usableProcessors(), CPU_COUNT(&all));
    // A thread bound to one processor (as under taskset -c N) sees one.
    int seen = 0;
    // Pid 0 means the calling thread, so binding a separate one leaves the test thread's own mask
    // alone.
    std::thread([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &all)) {
                CPU_SET(cpu, &one);
                break;
            }
        if (sched_setaffinity(0, sizeof one, &one) == 0)
            seen = zplat::usableProcessors();
        else
            seen = -1;
    }).join();
    if (seen == -1)
        GTEST_SKIP() << "this system refuses to bind a thread to one processor";
    EXPECT_EQ(seen, 1);
}
