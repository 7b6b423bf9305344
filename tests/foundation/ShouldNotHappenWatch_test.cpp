/*
 * Checks which log lines a ShouldNotHappenWatch keeps as unexpected. The first test drives a
 * private watch by hand, passing it lines before, during and after a test. The others log through
 * logShouldNotHappen and read the shared instance, with and without a LogCapture in place, and
 * from a second thread.
 */
#include "support/ShouldNotHappenWatch.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <thread>

#include "support/LogCapture.h"

using zarvo_test::ShouldNotHappenWatch;

namespace {

const char* const kLine =
    "Should not happen (Op), this should never happen and is probably caused by e.g. out of sync enum handling.";

}  // namespace

TEST(ShouldNotHappenWatch, CollectsOnlyUnexpectedErrorsWhileATestRuns) {
    ShouldNotHappenWatch watch;
    watch.lineLogged(logLevelError, kLine);  // before the test
    watch.testStarted();
    watch.lineLogged(logLevelWarning, kLine);
    watch.lineLogged(logLevelError, "Could not open or read from file.");
    watch.lineLogged(logLevelError, "Should not happen");  // not the form logShouldNotHappen writes
    // Expectations nest: after two expect calls the first unexpect still leaves one open, so
    // "Still expected" passes, and only the kLine after the second unexpect is collected.
    watch.expect();
    watch.expect();
    watch.lineLogged(logLevelError, "Should not happen (Nested)");
    watch.unexpect();
    watch.lineLogged(logLevelError, "Should not happen (Still expected)");
    watch.unexpect();
    watch.lineLogged(logLevelError, kLine);
    watch.testEnded();
    watch.lineLogged(logLevelError, "Should not happen (After)");
    EXPECT_EQ(watch.takeUnexpected(), std::vector<std::string>{kLine});
    EXPECT_TRUE(watch.takeUnexpected().empty());  // taken once

    watch.testStarted();  // a new test forgets both the lines and a left-over expectation
    watch.expect();
    watch.lineLogged(logLevelError, "Should not happen (Old)");
    watch.testStarted();
    watch.lineLogged(logLevelError, kLine);
    EXPECT_EQ(watch.takeUnexpected(), std::vector<std::string>{kLine});
}

TEST(ShouldNotHappenWatch, ExpectedLinesPassWithAndWithoutCapture) {
    {
        // Opened before the capture, the expectation covers both loggings, so the shared watch has
        // nothing to hand out although the capture still records its line.
        zarvo_test::ExpectShouldNotHappen expected;
        logShouldNotHappen("Quiet log");
        zarvo_test::LogCapture log;
        logShouldNotHappen("Capture");
        EXPECT_TRUE(log.contains("Should not happen (Capture)"));
    }
    EXPECT_TRUE(ShouldNotHappenWatch::instance().takeUnexpected().empty());
}

TEST(ShouldNotHappenWatch, UnexpectedLinesFailTheTest) {
    // Without a capture the listener's quiet log sees the line; with one the capture's manager does.
    EXPECT_NONFATAL_FAILURE(
        {
            logShouldNotHappen("Quiet log");
            ShouldNotHappenWatch::instance().reportUnexpected();
        },
        "Should not happen (Quiet log)");
    EXPECT_NONFATAL_FAILURE(
        {
            zarvo_test::LogCapture log;
            logShouldNotHappen("Capture");
            ShouldNotHappenWatch::instance().reportUnexpected();
        },
        "Should not happen (Capture)");
}

// EXPECT_NONFATAL_FAILURE intercepts only failures raised on the current thread, so the worker
// merely logs, and it is joined before this thread reports.
TEST(ShouldNotHappenWatch, UnexpectedLinesOfAWorkerThreadFailTheTest) {
    EXPECT_NONFATAL_FAILURE(
        {
            std::thread worker([] { logShouldNotHappen("Worker"); });
            worker.join();
            ShouldNotHappenWatch::instance().reportUnexpected();
        },
        "Should not happen (Worker)");
}
