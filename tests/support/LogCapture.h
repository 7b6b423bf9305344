// Captures log lines in memory so tests can check what was logged.
//
//     zarvo_test::LogCapture log;              // installs its own log manager and default sink
//     zarvo_test::ExpectShouldNotHappen expected;
//     ini.newGroup("x", 7);
//     EXPECT_TRUE(log.hasError("Should not happen (TIniFile::newGroup), ..."));
//
// While it lives, logManager() and defaultLog() are the capture's own (level 4, open, no
// file); the previous ones are put back on destruction. Create it while no other thread logs.
// Its lines also reach the "Should not happen" watch (ShouldNotHappenWatch.h).
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/TLogManager.h"
#include "support/ShouldNotHappenWatch.h"

namespace zarvo_test {

struct LogEntry {
    int level = 0;
    std::string message;  // as the sink got it
    std::string line;     // the whole line without "\r\n"
};

class LogCapture {
public:
    explicit LogCapture(int level = logLevelAll);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    TLogManager& manager() { return manager_; }
    TLogFile* sink() { return sink_.get(); }

    std::vector<LogEntry> entries() const;
    std::vector<std::string> messages(int level = -1) const;  // -1: every level
    std::vector<std::string> lines() const;
    bool has(int level, const std::string& message) const;    // exact message at that level
    bool hasError(const std::string& message) const { return has(logLevelError, message); }
    bool hasWarning(const std::string& message) const { return has(logLevelWarning, message); }
    bool contains(const std::string& fragment) const;         // any message containing it
    int count(int level = -1) const;
    void clear();
    std::string dump() const;  // every line, for failure messages

private:
    mutable std::mutex mutex_;
    std::vector<LogEntry> entries_;
    TLogManager manager_;
    std::unique_ptr<TLogFile> sink_;
    TLogManager* previousManager_;
    TLogFile* previousSink_;
};

}  // namespace zarvo_test
