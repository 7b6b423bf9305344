/*
 * Checks time formatting, stopwatches, the stack of timers and the transfer of file times. The
 * exact timing checks replace the stopwatch clock with a counter advanced by hand, so no real
 * waiting is involved, and a guard object takes it out again. The file checks set known times in a
 * temporary directory and read the results back through stat.
 */
#include "foundation/TTimeUtils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <thread>

#include "foundation/platform/FileSys.h"
#include "support/TestSupport.h"

namespace {


// A hand-driven monotonic clock for the stopwatches.
int64_t fakeNs = 0;
int64_t fakeClock() { return fakeNs; }

// The clock setting is shared by all stopwatches, so the guard must be created before the first
// timing call. Its destructor also runs when an ASSERT leaves the test early. Starting at one
// second instead of zero keeps an unset start mark distinguishable from a fresh start.
struct FakeStopWatchClock {
    FakeStopWatchClock() {
        fakeNs = 1000000000;
        TStopWatch::setClock(&fakeClock);
    }
    ~FakeStopWatchClock() { TStopWatch::setClock(nullptr); }
};

}  // namespace

TEST(TimeToStr, EveryLayout) {
    std::time_t t = zarvo_test::localTime(2017, 3, 2, 9, 5, 7);
    // Layout numbers outside 0 to 6 give an empty string.
    struct Case {
        int layout;
        const char* text;
    } cases[] = {
        {0, "09:05:07, 02 - 03 - 2017"}, {1, "02 - 03 - 2017"},      {2, "2017-03-02"},
        {3, "09:05:07"},                 {4, "2017-03-02_09:05:07"}, {5, "2017-03-02-09-05-07"},
        {6, "2017-03-02T09:05:07"},      {7, ""},                    {-1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(timeToStr(t, c.layout), c.text) << "layout " << c.layout;
}

TEST(StopWatch, MeasuresOnTheInjectedClock) {
    FakeStopWatchClock clock;
    TStopWatch w;
    w.start();
    fakeNs += 2500000;  // 2.5 ms
    EXPECT_DOUBLE_EQ(w.elapsedMs(), 2.5);
    fakeNs += 500000;
    EXPECT_DOUBLE_EQ(w.elapsedMs(), 3.0);  // keeps running
    // reset does not restart the measurement: the start mark goes to zero, so the reading becomes
    // 1003 ms, the full value of the fake clock.
    w.reset();
    EXPECT_DOUBLE_EQ(w.elapsedMs(), fakeNs / 1.0e6);  // from the clock's origin
}

TEST(StopWatch, RealClockNeverRunsBackwards) {
    TStopWatch w;
    w.start();
    double a = w.elapsedMs();
    double b = w.elapsedMs();
    EXPECT_GE(a, 0.0);
    EXPECT_GE(b, a);
}

TEST(TimerStack, NestedPairsMeasureTheirOwnSpans) {
    FakeStopWatchClock clock;
    EXPECT_EQ(popTimer(), 0.0);  // empty stack
    pushTimer();
    fakeNs += 1000000;
    pushTimer();
    fakeNs += 4000000;
    // The inner pair sees just the 4 ms after its own push, while the outer one sums 1 + 4 + 2 =
    // 7.
    EXPECT_DOUBLE_EQ(popTimer(), 4.0);  // inner span
    fakeNs += 2000000;
    EXPECT_DOUBLE_EQ(popTimer(), 7.0);  // whole span
    EXPECT_EQ(popTimer(), 0.0);
}

TEST(TimerStack, EachThreadHasItsOwnStack) {
    FakeStopWatchClock clock;
    pushTimer();
    fakeNs += 3000000;
    double other = -1;
    std::thread t([&] { other = popTimer(); });
    // Joining first makes it safe to read the result written by the thread.
    t.join();
    EXPECT_EQ(other, 0.0);  // the other thread's stack was empty
    EXPECT_DOUBLE_EQ(popTimer(), 3.0);
}

TEST(FileTime, MissingFile) {
    zarvo_test::TempDir dir;
    TFileTime ft;
    // The 42 shows that a missing file overwrites the old time with 0 instead of leaving it.
    ft.time = 42;
    ft.fileModTime(dir.file("missing.txt"));
    EXPECT_EQ(ft.time, 0);
    ft.time = 1000;
    EXPECT_FALSE(ft.applyTo(dir.file("missing.txt"), true));
    EXPECT_FALSE(ft.applyTo(dir.file("missing.txt"), false));
}

TEST(FileTime, CarriesModificationOrAccessTimeAndKeepsTheOther) {
    zarvo_test::TempDir dir;
    std::string a = dir.file("a.txt");
    std::string b = dir.file("b.txt");
    ASSERT_TRUE(zarvo_test::writeBytes(a, "a"));
    ASSERT_TRUE(zarvo_test::writeBytes(b, "b"));
    // Each time differs from the others, so a mix-up of files or of access and modification time
    // cannot pass unnoticed.
    ASSERT_TRUE(zplat::setFileTime(a, 1488445507, 0));
    ASSERT_TRUE(zplat::setFileTime(b, 1300000000, 0));
    ASSERT_TRUE(zplat::setFileAccessTime(b, 1200000000, 0));

    TFileTime ft;
    ft.fileModTime(TString(zplat::fromNativePath(a), true));  // internal path with backslashes
    EXPECT_EQ(ft.time, 1488445507);

    // The flag true writes the modification time, false the access time.
    ASSERT_TRUE(ft.applyTo(b, true));
    struct stat st;
    ASSERT_EQ(::stat(b.c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1488445507);
    EXPECT_EQ(st.st_atim.tv_sec, 1200000000);  // access time kept

    ft.time = 1100000000;
    ASSERT_TRUE(ft.applyTo(b, false));
    ASSERT_EQ(::stat(b.c_str(), &st), 0);
    EXPECT_EQ(st.st_atim.tv_sec, 1100000000);
    EXPECT_EQ(st.st_mtim.tv_sec, 1488445507);  // modification time kept
}
