#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "ldraw/model/TStrPool.h"

TEST(TStrPool, IndexesAreStableAndCaseFollowsThePool) {
    TStringPool exact(false), folded(true);
    EXPECT_EQ(exact.indexOf(TString("  ")), -1);
    int a = exact.indexOf(TString(" stud "));
    EXPECT_EQ(exact.indexOf(TString("stud")), a);
    EXPECT_NE(exact.indexOf(TString("STUD")), a);
    int g = folded.indexOf(TString("Axle"));
    EXPECT_EQ(folded.indexOf(TString("aXLE")), g);
    EXPECT_EQ(folded.textAt(g).toUtf8(), "Axle");
    EXPECT_TRUE(folded.textAt(-1).isEmpty());
    EXPECT_TRUE(folded.textAt(99).isEmpty());
}

TEST(TStrPool, LoadingThreadsAddConcurrently) {
    TStringPool pool(true);
    std::vector<std::vector<int>> seen(8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&pool, &seen, t] {
            for (int i = 0; i < 500; ++i)
                seen[size_t(t)].push_back(pool.indexOf(TString("group" + std::to_string((i * 7 + t) % 100))));
        });
    }
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(pool.count(), 100);
    for (int t = 0; t < 8; ++t)
        for (int i = 0; i < 500; ++i)
            EXPECT_EQ(pool.textAt(seen[size_t(t)][size_t(i)]).toUtf8(), "group" + std::to_string((i * 7 + t) % 100));
}
