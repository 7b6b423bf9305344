#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "ldraw/model/TNamePool.h"

namespace {

TEST(TNamePool, SharesOneCopyOfEachExactName) {
    const TString& a = TNamePool::intern(TString("pool-test\\3001.dat"));
    const TString& b = TNamePool::intern(TString("pool-test\\3001.dat"));
    const TString& upper = TNamePool::intern(TString("pool-test\\3001.DAT"));
    EXPECT_EQ(&a, &b);
    EXPECT_NE(&a, &upper);  // letter case is part of a written name
    EXPECT_EQ(upper.toUtf8(), "pool-test\\3001.DAT");
    EXPECT_TRUE(TNamePool::intern(TString()).isEmpty());
}

TEST(TNamePool, ConcurrentInterningGivesEveryThreadTheSameCopy) {
    constexpr int kThreads = 4;
    constexpr int kNames = 500;
    std::vector<std::vector<const TString*>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &seen] {
            for (int i = 0; i < kNames; ++i)
                seen[size_t(t)].push_back(&TNamePool::intern(TString("concurrent-" + std::to_string(i) + ".dat")));
        });
    for (std::thread& th : threads)
        th.join();
    for (int t = 1; t < kThreads; ++t)
        EXPECT_EQ(seen[size_t(t)], seen[0]);
    for (int i = 0; i < kNames; ++i)
        EXPECT_EQ(seen[0][size_t(i)]->toUtf8(), "concurrent-" + std::to_string(i) + ".dat");
}

}  // namespace
