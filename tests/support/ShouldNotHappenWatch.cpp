/*
 * Records error lines that start with the "Should not happen" prefix during a test and turns them
 * into test failures, unless an expectation is alive. Log managers feed one shared watch through
 * observers; the listener opens the collecting window at test start, then closes it and reports at
 * test end. It also lends a quiet log to tests that start without one, while WithoutGlobalLog
 * takes the global log away for a scope.
 */
#include "support/ShouldNotHappenWatch.h"

namespace zarvo_test {

namespace {

bool isShouldNotHappen(int level, const std::string& message) {
    static const std::string prefix = "Should not happen (";
    return level == logLevelError && message.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

// ---------------------------------------------------------------- ShouldNotHappenWatch

ShouldNotHappenWatch& ShouldNotHappenWatch::instance() {
    static ShouldNotHappenWatch watch;
    return watch;
}

int ShouldNotHappenWatch::watch(TLogManager& manager) {
    return manager.addObserver(
        [this](int level, const std::string& message, const std::string&) { lineLogged(level, message); });
}

void ShouldNotHappenWatch::lineLogged(int level, const std::string& message) {
    if (!isShouldNotHappen(level, message))
        return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (running_ && expected_ == 0)
        unexpected_.push_back(message);
}

void ShouldNotHappenWatch::testStarted() {
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = true;
    // An expectation left over from an earlier test does not carry over.
    expected_ = 0;
    unexpected_.clear();
}

void ShouldNotHappenWatch::testEnded() {
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;
}

void ShouldNotHappenWatch::expect() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++expected_;
}

void ShouldNotHappenWatch::unexpect() {
    std::lock_guard<std::mutex> lock(mutex_);
    // An expectation that outlives its test may meet a count already reset to 0; going to -1 would
    // make the check for 0 in lineLogged() miss unexpected lines.
    if (expected_ > 0)
        --expected_;
}

std::vector<std::string> ShouldNotHappenWatch::takeUnexpected() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    out.swap(unexpected_);
    return out;
}

void ShouldNotHappenWatch::reportUnexpected() {
    // The lines are taken out first, so the mutex is free while failures are added and a line
    // logged meanwhile cannot deadlock on it.
    for (const std::string& message : takeUnexpected())
        ADD_FAILURE() << "Logged without ExpectShouldNotHappen: " << message;
}

// ---------------------------------------------------------------- WithoutGlobalLog

WithoutGlobalLog::WithoutGlobalLog() : manager_(logManager()), sink_(defaultLog()) {
    setDefaultLog(nullptr);
    setLogManager(nullptr);
}

WithoutGlobalLog::~WithoutGlobalLog() {
    setLogManager(manager_);
    setDefaultLog(sink_);
}

// ---------------------------------------------------------------- ShouldNotHappenListener

ShouldNotHappenListener::ShouldNotHappenListener() {
    ShouldNotHappenWatch::instance().watch(quietLog_);
    quietLog_.openForCapture();
    quietLog_.setLevel(logLevelError);
}

void ShouldNotHappenListener::OnTestStart(const testing::TestInfo& test) {
    (void)test;
    ShouldNotHappenWatch::instance().testStarted();
    // Steps in only when neither is set, so a log installed outside the test stays in use.
    installed_ = !logManager() && !defaultLog();
    if (installed_) {
        setLogManager(&quietLog_);
        setDefaultLog(&quietSink_);
    }
}

void ShouldNotHappenListener::OnTestEnd(const testing::TestInfo& test) {
    (void)test;
    ShouldNotHappenWatch& watch = ShouldNotHappenWatch::instance();
    watch.testEnded();
    watch.reportUnexpected();
    if (installed_) {
        // Removes only its own objects; anything else the test left installed stays.
        if (defaultLog() == &quietSink_)
            setDefaultLog(nullptr);
        if (logManager() == &quietLog_)
            setLogManager(nullptr);
        installed_ = false;
    }
}

}  // namespace zarvo_test
