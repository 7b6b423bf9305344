/*
 * Installs a log manager and default sink of its own for the object's lifetime and records the
 * lines its observer gets, so that tests can query them. The observer and the queries share one
 * mutex, and the list queries hand out copies, which stay usable while logging goes on. Captures
 * nest like a stack: each remembers what was installed before it, so they must be destroyed in
 * reverse order of creation.
 */
#include "support/LogCapture.h"

namespace zarvo_test {

LogCapture::LogCapture(int level)
    : sink_(new TLogFile), previousManager_(logManager()), previousSink_(defaultLog()) {
    manager_.addObserver([this](int lvl, const std::string& message, const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.push_back(LogEntry{lvl, message, line});
    });
    ShouldNotHappenWatch::instance().watch(manager_);
    manager_.openForCapture();
    // A level outside this range leaves the manager's own level as it is.
    if (level >= logLevelError && level <= logLevelInfo)
        manager_.setLevel(level);
    setLogManager(&manager_);
    setDefaultLog(sink_.get());
    // Drops whatever the setup above may have logged, so a test starts from an empty list.
    clear();
}

LogCapture::~LogCapture() {
    // The previous sink goes back first, so defaultLog() does not point to the sink deleted next.
    setDefaultLog(previousSink_);
    sink_.reset();  // its closing line goes to this capture, not to the previous log
    setLogManager(previousManager_);
}

std::vector<LogEntry> LogCapture::entries() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_;
}

std::vector<std::string> LogCapture::messages(int level) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    for (const LogEntry& e : entries_)
        if (level < 0 || e.level == level)
            out.push_back(e.message);
    return out;
}

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    for (const LogEntry& e : entries_)
        out.push_back(e.line);
    return out;
}

bool LogCapture::has(int level, const std::string& message) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const LogEntry& e : entries_)
        if (e.level == level && e.message == message)
            return true;
    return false;
}

bool LogCapture::contains(const std::string& fragment) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const LogEntry& e : entries_)
        if (e.message.find(fragment) != std::string::npos)
            return true;
    return false;
}

int LogCapture::count(int level) const {
    std::lock_guard<std::mutex> lock(mutex_);
    int n = 0;
    for (const LogEntry& e : entries_)
        if (level < 0 || e.level == level)
            ++n;
    return n;
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.clear();
}

std::string LogCapture::dump() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string out;
    for (const LogEntry& e : entries_)
        out += e.line + "\n";
    return out;
}

}  // namespace zarvo_test
