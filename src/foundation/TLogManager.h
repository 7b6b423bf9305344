// The run's log file: numbered, time-stamped lines with a level column, written through sinks
// that decide the layout (plain lines, task sections, parse contexts). Any thread may log.
//
// Logging a message:
//     logIf(sink, logLevelWarning, "Unknown gender, skipping line.");
//     logIf(sink, logLevelInfo, "Read %i lines.", n);
//     if (logWanted(sink, logLevelWarning))  // only then build the arguments
//         logMessage(sink, logLevelWarning, "Could not read \"%s\".", name.toUtf8().c_str());
// A sink parameter is never tested by the caller: null and nullLogSink() both write nothing.
// logIf and logWanted test the sink, the global level and the open log before any formatting;
// logMessage and logText test no level (for lines written at every level).
// The format must be a literal; text from elsewhere goes through logText, never as a format.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "foundation/TString.h"

#define ZARVO_PRINTF_LIKE(formatIndex, firstArg) __attribute__((format(printf, formatIndex, firstArg)))
// A text that is not a literal passed as the format (and nothing else) draws a warning in
// every file that can log.
#pragma GCC diagnostic warning "-Wformat-security"

enum TLogLevel : int {
    logLevelError = 0,
    logLevelWarning = 1,
    logLevelProgress = 2,
    logLevelInfo = 3,
    logLevelAll = 4  // the level before the configuration is read: admits everything
};

// Indexed by level 0 to 3: the line column, the configuration value, the GUI caption.
extern const char* const logLevelLabels[4];
extern const char* const logLevelNames[4];
extern const char* const logLevelCaptions[4];

// Program name, version and platform tag ("Zarvo 1.6d (Linux)") as written at the start and
// end of every log.
const char* appVersionBanner();

// Longest message and formatted line piece, in bytes; longer texts are cut on a character boundary.
constexpr int logTextMax = 1023;

class TLogManager;

// Decides the layout of a line. writeLine runs with the manager's mutex held and must not log.
class TLogSink {
public:
    virtual ~TLogSink() = default;
    virtual void writeLine(TLogManager& log, int level, const char* message) = 0;
};

class TLogManager {
public:
    using Clock = std::function<std::time_t()>;
    // Sees every finished line: its level, the message as the sink got it, and the whole
    // line without "\r\n". Runs with the mutex held and must not log.
    using Observer = std::function<void(int level, const std::string& message, const std::string& line)>;

    TLogManager();  // closed, level 4
    ~TLogManager();
    TLogManager(const TLogManager&) = delete;
    TLogManager& operator=(const TLogManager&) = delete;

    // Creates or empties the file (internal path, "\" separated); its folder must exist.
    // Line numbers start again at 1. Returns isOpen.
    bool open(const std::string& path);
    bool open(const char* path) { return open(std::string(path ? path : "")); }
    bool open(const TString& path) { return open(path.toUtf8()); }
    // Opens without a file: lines reach only the observer (tests).
    bool openForCapture();
    bool isOpen() const { return open_.load(std::memory_order_acquire); }
    std::string path() const;

    int level() const { return level_.load(std::memory_order_relaxed); }
    // Stores a level 0 to 3 and logs the change; an equal or out-of-range level does nothing.
    void setLevel(int level);

    int lineNo() const { return lineNo_.load(std::memory_order_relaxed); }

    // Calendar time source of the line stamps and the file name; null restores time().
    // Set it before anyone logs.
    void setClock(Clock now);
    std::time_t now() const;

    // Observers see lines in the order they were added; the id removes one again.
    int addObserver(Observer observer);
    void removeObserver(int id);

    // One line through the sink, under the mutex. Nothing when the log is closed or the sink
    // is null or the null sink, and nothing when called from inside a sink's writeLine on this thread.
    void log(TLogSink* sink, int level, const char* format, ...) ZARVO_PRINTF_LIKE(4, 5);
    void logV(TLogSink* sink, int level, const char* format, va_list args) ZARVO_PRINTF_LIKE(4, 0);
    void logText(TLogSink* sink, int level, const std::string& text);

    // For sinks inside writeLine (mutex held): build the line piece by piece, then end it.
    void printf(const char* format, ...) ZARVO_PRINTF_LIKE(2, 3);  // appends, cut at logTextMax
    void append(const std::string& text);                          // appends unchanged
    const std::string& lineTime() const { return lineTime_; }      // time column of this line
    const char* levelLabel(int level) const;
    void endLine(int level, const char* message);  // writes the line with "\r\n", flushes

private:
    template <class Fn>
    void withLine(TLogSink& sink, Fn&& makeMessage);
    void closeFile();

    mutable std::timed_mutex mutex_;
    std::atomic<bool> open_{false};
    std::atomic<int> level_{logLevelAll};
    std::atomic<int> lineNo_{0};
    std::string path_;
    FILE* file_ = nullptr;
    Clock clock_;
    std::vector<std::pair<int, Observer>> observers_;
    int nextObserverId_ = 1;
    std::string line_;      // the line being built
    std::string lineTime_;  // its time column
    char message_[logTextMax + 1];
    char piece_[logTextMax + 1];
};

// The global manager and default sink; null when there is none. Start-up installs them,
// shutdown removes them (default sink first) before deleting the objects.
TLogManager* logManager();
void setLogManager(TLogManager* manager);
class TLogFile;
TLogFile* defaultLog();
void setDefaultLog(TLogFile* sink);

// The sink that writes nothing, for callers that have no log to give.
TLogSink* nullLogSink();

// True when the global manager's level admits a message of this level.
bool logAdmits(int level);
// True when a message of this level through the sink would be written: the sink is neither null
// nor the null sink, and the global log is open and admits the level.
bool logWanted(const TLogSink* sink, int level);
// One line through the global manager when logWanted; nothing is formatted otherwise.
void logIf(TLogSink* sink, int level, const char* format, ...) ZARVO_PRINTF_LIKE(3, 4);

// One line through the global manager (see TLogManager::log).
void logMessage(TLogSink* sink, int level, const char* format, ...) ZARVO_PRINTF_LIKE(3, 4);
void logMessageV(TLogSink* sink, int level, const char* format, va_list args) ZARVO_PRINTF_LIKE(3, 0);
// Plain text (UTF-8 or TString), never interpreted as a format; cut at logTextMax bytes.
void logText(TLogSink* sink, int level, const std::string& text);
void logText(TLogSink* sink, int level, const char* text);
void logText(TLogSink* sink, int level, const TString& text);

// Error through the default sink for an internal inconsistency in the named operation.
void logShouldNotHappen(const char* operation);

// Opens "logFile-<start time>.txt" in the folder (internal path) and logs the first line.
bool startLogFile(const std::string& logDir);
bool startLogFile(const TString& logDir);

// The default sink: plain lines.
class TLogFile : public TLogSink {
public:
    TLogFile() = default;
    ~TLogFile() override;  // logs the closing line of the run
    void writeLine(TLogManager& log, int level, const char* message) override;
};

// A log section: every line carries the title; "Starting" opens it and a "done" line closes it.
class TLogWriter : public TLogSink {
public:
    enum : int {
        closeDone = 0,        // "done."
        closeWithResult = 1,  // "done (succes)." or "done (failed)."
        closeSilent = 2       // no closing line
    };

    // Not started: no title, no opening line; call start.
    TLogWriter(int level, int mode);
    TLogWriter(int level, int mode, const char* titleFormat, ...) ZARVO_PRINTF_LIKE(4, 5);
    TLogWriter(int level, int mode, const std::string& title);  // plain text title
    ~TLogWriter() override;
    TLogWriter(const TLogWriter&) = delete;
    TLogWriter& operator=(const TLogWriter&) = delete;

    // Stores the title, forgets pushed titles, resets the result and writes "Starting" when the
    // global level admits the section's level.
    void start(const std::string& title);
    // The title becomes title + " | " + subTitle until popName.
    void pushName(const std::string& subTitle);
    void popName();

    std::string title() const;
    bool isOk() const { return ok_.load(std::memory_order_relaxed); }  // no error line yet
    int level() const { return level_; }
    int mode() const { return mode_; }

    void writeLine(TLogManager& log, int level, const char* message) override;

private:
    void startTitled(const char* title);

    int level_;
    int mode_;
    std::atomic<bool> ok_{true};
    mutable std::mutex titleMutex_;
    std::string title_;
    std::vector<std::string> nameStack_;
};

// A context: lines carry its name and, while set, a sub column and a "line %i" column.
// The owner sets the public fields while it works (a parser sets line to the line it reads).
class TLogContext : public TLogSink {
public:
    // The name, followed by " | " and the detail (UTF-8) when the detail is not empty.
    explicit TLogContext(const char* name, const std::string& detail = std::string());
    TLogContext(const char* name, const char* detail) : TLogContext(name, std::string(detail ? detail : "")) {}
    TLogContext(const char* name, const TString& detail) : TLogContext(name, detail.toUtf8()) {}
    ~TLogContext() override;
    TLogContext(const TLogContext&) = delete;
    TLogContext& operator=(const TLogContext&) = delete;

    void writeLine(TLogManager& log, int level, const char* message) override;

    std::string name;
    std::string subText;
    int lineOffset = 0;
    int line = 0;
    bool hasSubText = false;
};
