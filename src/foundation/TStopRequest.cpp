/*
 * Keeps one process-wide atomic flag, set and polled with relaxed order because no other data is
 * handed over through it.
 */
#include "foundation/TStopRequest.h"

#include <atomic>

namespace {

std::atomic<bool> stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

}  // namespace

namespace zstop {

void request() { stopRequested.store(true, std::memory_order_relaxed); }
bool requested() { return stopRequested.load(std::memory_order_relaxed); }
void clearForTests() { stopRequested.store(false, std::memory_order_relaxed); }

}  // namespace zstop
