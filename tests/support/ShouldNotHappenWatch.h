// Fails a test whose run logs "Should not happen (...)" (logShouldNotHappen) unless the test
// declares that it provokes it:
//
//     TEST(Ini, UnknownGroupKind) {
//         zarvo_test::LogCapture log;
//         zarvo_test::ExpectShouldNotHappen expected;
//         EXPECT_EQ(ini.newGroup("x", 7), nullptr);
//     }
//
// The test program's main installs the listener. While a test runs, the listener puts a quiet
// global log (capture only, level error) in place when none is installed, so that such lines are
// seen in every test; each LogCapture reports to the watch as well.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "foundation/TLogManager.h"

namespace zarvo_test {

// Collects the unexpected "Should not happen" lines of the running test. Any thread may log.
class ShouldNotHappenWatch {
public:
    static ShouldNotHappenWatch& instance();

    // Feeds the watch from the manager's lines; returns the observer id.
    int watch(TLogManager& manager);
    void lineLogged(int level, const std::string& message);

    void testStarted();  // forgets earlier lines and starts collecting
    void testEnded();    // stops collecting
    // Lines that are expected while at least one expectation lives.
    void expect();
    void unexpect();

    // The unexpected lines so far, forgotten once taken.
    std::vector<std::string> takeUnexpected();
    // Adds a test failure for each unexpected line so far and forgets them.
    void reportUnexpected();

private:
    mutable std::mutex mutex_;
    bool running_ = false;
    int expected_ = 0;
    std::vector<std::string> unexpected_;
};

// While it lives, "Should not happen" lines are expected.
class ExpectShouldNotHappen {
public:
    ExpectShouldNotHappen() { ShouldNotHappenWatch::instance().expect(); }
    ~ExpectShouldNotHappen() { ShouldNotHappenWatch::instance().unexpect(); }
    ExpectShouldNotHappen(const ExpectShouldNotHappen&) = delete;
    ExpectShouldNotHappen& operator=(const ExpectShouldNotHappen&) = delete;
};

// While it lives there is no global log manager and no default sink (tests of logging without one).
class WithoutGlobalLog {
public:
    WithoutGlobalLog();
    ~WithoutGlobalLog();
    WithoutGlobalLog(const WithoutGlobalLog&) = delete;
    WithoutGlobalLog& operator=(const WithoutGlobalLog&) = delete;

private:
    TLogManager* manager_;
    TLogFile* sink_;
};

// Starts and ends the watch around each test and reports its unexpected lines as failures.
class ShouldNotHappenListener : public testing::EmptyTestEventListener {
public:
    ShouldNotHappenListener();
    void OnTestStart(const testing::TestInfo& test) override;
    void OnTestEnd(const testing::TestInfo& test) override;

private:
    TLogManager quietLog_;
    TLogFile quietSink_;
    bool installed_ = false;
};

}  // namespace zarvo_test
