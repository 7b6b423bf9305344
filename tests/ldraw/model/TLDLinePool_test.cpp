// The line pool: slots of one size class never overlap, freed slots are taken again, and
// threads take and give back at the same time.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "ldraw/model/TLDLinePool.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDLineParser.h"
#include "support/MemoryCap.h"

namespace {

struct TSlot {
    unsigned char* p;
    size_t size;
    unsigned char mark;
};

// Takes slots of mixed sizes (among them the largest pooled size and one beyond), fills each
// with its own mark, gives back every other one, takes again, and checks that every slot
// still held holds its mark whole.
bool churn(unsigned seed, int rounds) {
    static const size_t sizes[] = {8, 80, 88, 136, 144, 264, 512, 513, 1000};
    std::vector<TSlot> held;
    unsigned x = seed;
    for (int r = 0; r < rounds; ++r) {
        x = x * 1103515245u + 12345u;
        const size_t size = sizes[(x >> 16) % (sizeof sizes / sizeof *sizes)];
        const auto mark = static_cast<unsigned char>(x >> 8);
        auto* p = static_cast<unsigned char*>(TLDLinePool::take(size));
        if (reinterpret_cast<uintptr_t>(p) % 8 != 0)
            return false;
        std::memset(p, mark, size);
        held.push_back({p, size, mark});
        if (r % 2 == 1) {
            const size_t victim = (x >> 4) % held.size();
            TLDLinePool::give(held[victim].p, held[victim].size);
            held.erase(held.begin() + long(victim));
        }
    }
    bool whole = true;
    for (const TSlot& s : held) {
        for (size_t i = 0; i < s.size; ++i)
            whole = whole && s.p[i] == s.mark;
        TLDLinePool::give(s.p, s.size);
    }
    return whole;
}

TEST(TLDLinePool, ConcurrentThreadsGetSlotsThatNeverOverlap) {
    constexpr int kThreads = 8;
    std::vector<std::thread> threads;
    std::vector<char> ok(kThreads, 0);
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &ok] { ok[size_t(t)] = churn(unsigned(t) * 7919u + 1u, 20000); });
    for (std::thread& t : threads)
        t.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_TRUE(ok[size_t(t)]) << "thread " << t;
}

TEST(TLDLinePool, LinesFreedAreTakenAgainWithoutNewBlocks) {
    if (zarvo_test::sanitizerBuild())
        GTEST_SKIP() << "sanitizer builds take lines from the plain allocator";
    auto read = [] {
        std::vector<std::unique_ptr<TLDLineBase>> lines;
        for (int i = 0; i < 20000; ++i) {
            TString rest;
            lines.push_back(parseLDLine(nullptr, nullptr, TString(i % 2 ? "2 24 0 0 0 1 0 0" : "0 STEP"), rest));
            lines.back()->parseLine(rest, nullptr);
        }
        return lines;
    };
    read();  // made and freed: the blocks they took stay in the pool
    const size_t mapped = TLDLinePool::mappedBytes();
    const auto lines = read();
    EXPECT_EQ(TLDLinePool::mappedBytes(), mapped);
    EXPECT_GT(mapped, 0u);
}

}  // namespace
