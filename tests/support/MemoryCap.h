// Running a test body with a bounded address space, so that input that makes the code ask for
// far more memory than it needs fails the test instead of slowing the machine down.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace zarvo_test {

// The default room a capped body gets beyond what the test process already maps.
constexpr size_t kMemoryCapBytes = size_t(512) << 20;

// Runs body in a forked child whose address space may grow by at most capBytes beyond the
// parent's (RLIMIT_AS). Answers "" when the body ended without a test failure, else what went
// wrong (the failures themselves are printed by the child). Under a sanitizer, which reserves
// huge address ranges up front, the cap is skipped with a message and body runs in this process.
std::string runUnderMemoryCap(const std::function<void()>& body, size_t capBytes = kMemoryCapBytes);

// Whether this build runs under AddressSanitizer or ThreadSanitizer.
bool sanitizerBuild();

}  // namespace zarvo_test

#define EXPECT_UNDER_MEMORY_CAP(...)                                                  \
    do {                                                                              \
        const std::string cappedOutcome = zarvo_test::runUnderMemoryCap(__VA_ARGS__); \
        EXPECT_EQ(cappedOutcome, std::string());                                      \
    } while (0)
