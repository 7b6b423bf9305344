// The library manager's file-registry lock: recursive, because reference resolution re-enters
// it (a file made under the lock asks the manager about its location, a load started on the
// calling thread resolves further names), and it knows its owner, so that a wait for the
// loading pool can refuse to start while this thread holds it (a loading worker blocks on it).
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

class TLDRegistryLock {
public:
    void lock() {
        mutex_.lock();
        owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
        ++depth_;
    }
    void unlock() {
        if (--depth_ == 0)
            owner_.store(std::thread::id(), std::memory_order_relaxed);
        mutex_.unlock();
    }
    bool heldByThisThread() const { return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id(); }

private:
    std::recursive_mutex mutex_;
    std::atomic<std::thread::id> owner_{};
    int depth_ = 0;  // guarded by mutex_
};
