/*
 * Serves small objects from size classes, each with its own lock, free list and block tail. take
 * reuses a freed slot first, then cuts from the tail, and maps a block only when the tail is too
 * short. give must get the size that take got, since that alone picks the class or the plain
 * allocator.
 */
#include "ldraw/model/TLDLinePool.h"

#include <sys/mman.h>

#include <atomic>
#include <mutex>
#include <new>

namespace {

constexpr std::size_t kGrain = 8;
constexpr std::size_t kLargest = 512;  // larger objects come from the plain allocator
constexpr std::size_t kClasses = kLargest / kGrain;
constexpr std::size_t kBlockBytes = 256 * 1024;

struct TFreeSlot {
    TFreeSlot* next;
};

struct TSizeClass {
    std::mutex lock;
    TFreeSlot* free = nullptr;
    char* next = nullptr;  // the untouched rest of the newest block
    char* end = nullptr;
};

TSizeClass sizeClasses[kClasses];
std::atomic<std::size_t> mapped{0};

#if defined(ZARVO_SANITIZED)
constexpr bool kPlain = true;
#else
constexpr bool kPlain = false;
#endif

}  // namespace

namespace TLDLinePool {

void* take(std::size_t size) {
    if (kPlain || size == 0 || size > kLargest)
        return ::operator new(size);
    // A size of 20 gives class 2 and slots of 24 bytes; 512 gives the last class, 63.
    TSizeClass& c = sizeClasses[(size - 1) / kGrain];
    const std::size_t slot = ((size - 1) / kGrain + 1) * kGrain;
    std::lock_guard<std::mutex> guard(c.lock);
    if (TFreeSlot* s = c.free) {
        c.free = s->next;
        return s;
    }
    // Both pointers start null, so a class maps its first block here. A tail shorter than one slot
    // is abandoned: 24-byte slots leave 16 bytes per block.
    if (std::size_t(c.end - c.next) < slot) {
        void* block = mmap(nullptr, kBlockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED)
            throw std::bad_alloc();
        mapped += kBlockBytes;
        c.next = static_cast<char*>(block);
        c.end = c.next + kBlockBytes;
    }
    void* p = c.next;
    c.next += slot;
    return p;
}

void give(void* p, std::size_t size) noexcept {
    if (!p)
        return;
    if (kPlain || size == 0 || size > kLargest) {
        ::operator delete(p);
        return;
    }
    TSizeClass& c = sizeClasses[(size - 1) / kGrain];
    std::lock_guard<std::mutex> guard(c.lock);
    c.free = new (p) TFreeSlot{c.free};
}

std::size_t mappedBytes() { return mapped.load(); }

}  // namespace TLDLinePool
