/*
 * Turns log calls into finished text lines, sent to a file and to registered observers. The global
 * functions look up the current manager; the manager takes its mutex, stamps the time, puts the
 * cut message into a shared buffer and hands it to a sink. The sink decides the layout: it builds
 * the line piece by piece through the manager's printf and append, then calls endLine to send it
 * off. A manager must be set as the global one and opened, with a file or for capture, before
 * messages are kept; until then they are dropped.
 */
#include "foundation/TLogManager.h"

#include "foundation/Conversions.h"
#include "foundation/TTimeUtils.h"
#include "foundation/platform/FileSys.h"
#include "foundation/platform/PlatformTag.h"

// Padded to eight characters so that the columns after the level line up. All three tables are
// indexed by level, so their order must follow the level constants.
const char* const logLevelLabels[4] = {"Error   ", "Warning ", "Progress", "Info    "};
const char* const logLevelNames[4] = {"error", "warning", "progress", "info"};
const char* const logLevelCaptions[4] = {"1: >=Error", "2: >=Warning", "3: >=Progress", "4: >=Info"};

const char* appVersionBanner() {
    // Never destroyed: logs written from exit handlers (a log file closed last) still name it.
    static const std::string* const banner = new std::string(std::string("Zarvo 1.6d (") + zplat::platformTag + ")");
    return banner->c_str();
}

namespace {

// Stored with release and loaded with acquire, so a thread that sees the pointer also sees the
// finished object behind it.
std::atomic<TLogManager*> globalManager{nullptr};
std::atomic<TLogFile*> globalDefaultLog{nullptr};

// The manager whose mutex this thread holds (inside a sink's writeLine); a log call made from
// there would lock the mutex a second time, so it is dropped instead.
thread_local const TLogManager* lockHolder = nullptr;

struct HolderMark {
    // Keeps the previous holder instead of resetting to null: when the sink of one manager writes
    // a line to a second one, the first is marked again afterwards.
    explicit HolderMark(const TLogManager* m) : previous(lockHolder) { lockHolder = m; }
    ~HolderMark() { lockHolder = previous; }
    const TLogManager* previous;
};

// Length of the text cut to at most max bytes without splitting a UTF-8 sequence.
size_t utf8CutLength(const char* text, size_t max) {
    // The text must hold at least max bytes. Steps back over up to three continuation bytes to the
    // lead byte and compares the length it announces with the bytes that fit. With max 4 and the
    // bytes 61 62 E2 82 AC, the lead E2 needs 3 bytes but has 2, so the cut falls at 2.
    size_t len = max;
    size_t lead = len;
    int back = 0;
    while (lead > 0 && back < 3 && (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80) {
        --lead;
        ++back;
    }
    // Nothing but continuation bytes: there is no character start to cut at, so the length stays
    // at max.
    if (lead == 0)
        return len;
    unsigned char c = static_cast<unsigned char>(text[lead - 1]);
    size_t need = 1;
    if ((c & 0xE0) == 0xC0)
        need = 2;
    else if ((c & 0xF0) == 0xE0)
        need = 3;
    else if ((c & 0xF8) == 0xF0)
        need = 4;
    size_t have = len - (lead - 1);
    if (need > 1 && have < need)
        len = lead - 1;
    return len;
}

// vsnprintf into a buffer of logTextMax + 1 bytes, cut on a character boundary; the length.
// Numbers come out the same whatever locale the process has set.
size_t formatCut(char* buf, const char* format, va_list args) ZARVO_PRINTF_LIKE(2, 0);
size_t formatCut(char* buf, const char* format, va_list args) {
    const TClassicNumbersScope classic;
    int n = std::vsnprintf(buf, logTextMax + 1, format, args);
    // A formatting error leaves the buffer contents unspecified, so the message becomes empty.
    if (n < 0) {
        buf[0] = '\0';
        return 0;
    }
    // vsnprintf returns the length the whole text would have had, so a larger number means the
    // buffer holds just the first logTextMax bytes.
    if (n <= logTextMax)
        return static_cast<size_t>(n);
    size_t len = utf8CutLength(buf, logTextMax);
    buf[len] = '\0';
    return len;
}

void writePlainLine(TLogManager& log, int level, const char* message) {
    log.printf("%05i | %s | %s | %s", log.lineNo(), log.lineTime().c_str(), log.levelLabel(level), message);
    log.endLine(level, message);
}

// Writes plain lines where no default sink is installed.
class PlainSink : public TLogSink {
public:
    void writeLine(TLogManager& log, int level, const char* message) override {
        writePlainLine(log, level, message);
    }
};

// Writes nothing: the sink of callers that have no log to give.
class NullSink : public TLogSink {
public:
    void writeLine(TLogManager& log, int level, const char* message) override {
        (void)log;
        (void)level;
        (void)message;
    }
};

NullSink theNullSink;

// Recognised by address, so messages for the null sink are dropped before locking and formatting.
bool writesNothing(const TLogSink* sink) { return !sink || sink == &theNullSink; }

TLogSink* defaultOrPlain() {
    static PlainSink plain;
    TLogSink* sink = defaultLog();
    return sink ? sink : &plain;
}

// Splits at the last backslash: "logs\a.txt" gives "logs", "a.txt" gives "." and "\a.txt" gives
// the root "\".
std::string folderOfPath(const std::string& path) {
    size_t slash = path.rfind('\\');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "\\";
    return path.substr(0, slash);
}

}  // namespace

// ---------------------------------------------------------------- TLogManager

TLogManager::TLogManager() { line_.reserve(2 * (logTextMax + 1)); }

TLogManager::~TLogManager() {
    std::lock_guard<std::timed_mutex> lock(mutex_);
    closeFile();
}

// The caller holds the mutex. The flag falls first, so the unlocked isOpen tests of other threads
// turn messages away while the file closes.
void TLogManager::closeFile() {
    open_.store(false, std::memory_order_release);
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

// The old file is closed and the path replaced before the new one is tried, so a failure leaves
// the log closed. Refused from inside a sink or observer, where this thread already holds the
// mutex.
bool TLogManager::open(const std::string& path) {
    if (lockHolder == this)
        return false;
    std::lock_guard<std::timed_mutex> lock(mutex_);
    closeFile();
    path_ = path;
    if (!zplat::fileInfo(folderOfPath(path)).isDir)
        return false;
    lineNo_.store(1, std::memory_order_relaxed);
    // Binary mode keeps the "\r\n" of endLine as written; an existing file is overwritten.
    file_ = zplat::fileOpen(path, "wb");
    open_.store(file_ != nullptr, std::memory_order_release);
    return file_ != nullptr;
}

// Open without a file: lines then reach the observers alone, and the path is empty.
bool TLogManager::openForCapture() {
    if (lockHolder == this)
        return false;
    std::lock_guard<std::timed_mutex> lock(mutex_);
    closeFile();
    path_.clear();
    lineNo_.store(1, std::memory_order_relaxed);
    open_.store(true, std::memory_order_release);
    return true;
}

std::string TLogManager::path() const {
    // This thread already holds the mutex, so the member can be read directly; locking again would
    // deadlock.
    if (lockHolder == this)
        return path_;
    std::lock_guard<std::timed_mutex> lock(mutex_);
    return path_;
}

void TLogManager::setLevel(int level) {
    if (level < logLevelError || level > logLevelInfo || level == this->level())
        return;
    level_.store(level, std::memory_order_relaxed);
    // Written whatever the new level is, because log() itself compares no levels.
    log(defaultOrPlain(), logLevelProgress, "Log level changed to \"%s\".", logLevelNames[level]);
}

// An empty clock brings back the system time. The clock is called with the mutex held, so it must
// not call back into the manager.
void TLogManager::setClock(Clock now) {
    if (lockHolder == this)
        return;
    std::lock_guard<std::timed_mutex> lock(mutex_);
    clock_ = std::move(now);
}

std::time_t TLogManager::now() const {
    if (lockHolder == this)
        return clock_ ? clock_() : std::time(nullptr);
    std::lock_guard<std::timed_mutex> lock(mutex_);
    return clock_ ? clock_() : std::time(nullptr);
}

// Gives the id for removeObserver, or 0 when the observer is empty or the call comes from inside a
// sink or observer.
int TLogManager::addObserver(Observer observer) {
    if (lockHolder == this || !observer)
        return 0;
    std::lock_guard<std::timed_mutex> lock(mutex_);
    observers_.emplace_back(nextObserverId_, std::move(observer));
    return nextObserverId_++;
}

// Does nothing when called from an observer, which keeps the loop in endLine valid. Since lines
// are written under the same mutex, a removed observer is no longer running once this returns.
void TLogManager::removeObserver(int id) {
    if (lockHolder == this)
        return;
    std::lock_guard<std::timed_mutex> lock(mutex_);
    for (auto it = observers_.begin(); it != observers_.end(); ++it)
        if (it->first == id) {
            observers_.erase(it);
            return;
        }
}

// The common path of logV and logText. The message is made inside the lock because message_ is
// shared by all threads.
template <class Fn>
void TLogManager::withLine(TLogSink& sink, Fn&& makeMessage) {
    if (lockHolder == this)
        return;
    std::lock_guard<std::timed_mutex> lock(mutex_);
    // The callers tested this without the lock; another thread may have closed the log since.
    if (!isOpen())
        return;
    HolderMark mark(this);
    lineTime_ = timeToStr(clock_ ? clock_() : std::time(nullptr), timeLayoutLogLine);
    line_.clear();
    auto [level, message] = makeMessage();
    sink.writeLine(*this, level, message);
    // Drops what a sink left behind if it did not call endLine.
    line_.clear();
}

void TLogManager::log(TLogSink* sink, int level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    logV(sink, level, format, args);
    va_end(args);
}

void TLogManager::logV(TLogSink* sink, int level, const char* format, va_list args) {
    if (writesNothing(sink) || !isOpen())
        return;
    withLine(*sink, [&]() {
        formatCut(message_, format, args);
        return std::pair<int, const char*>(level, message_);
    });
}

// Takes the text literally, so a percent sign in it stays as it is, unlike in logV.
void TLogManager::logText(TLogSink* sink, int level, const std::string& text) {
    if (writesNothing(sink) || !isOpen())
        return;
    withLine(*sink, [&]() {
        size_t len = text.size();
        if (len > static_cast<size_t>(logTextMax))
            len = utf8CutLength(text.data(), logTextMax);
        text.copy(message_, len);
        message_[len] = '\0';
        return std::pair<int, const char*>(level, message_);
    });
}

// For use inside a sink's writeLine, since piece_ and line_ rely on the mutex held there. One call
// adds at most logTextMax bytes; append has no such limit.
void TLogManager::printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    size_t len = formatCut(piece_, format, args);
    va_end(args);
    line_.append(piece_, len);
}

void TLogManager::append(const std::string& text) { line_ += text; }

const char* TLogManager::levelLabel(int level) const {
    if (level < logLevelError)
        level = logLevelError;
    if (level > logLevelInfo)
        level = logLevelInfo;
    return logLevelLabels[level];
}

void TLogManager::endLine(int level, const char* message) {
    if (file_) {
        std::fwrite(line_.data(), 1, line_.size(), file_);
        std::fwrite("\r\n", 1, 2, file_);
        // Flushed after each line, so that lines already written survive a crash of the program.
        std::fflush(file_);
    }
    // Observers run under the manager's mutex and get the line without its line break. Log calls
    // they make to this manager are dropped.
    for (const auto& observer : observers_)
        observer.second(level, message, line_);
    line_.clear();
    lineNo_.fetch_add(1, std::memory_order_relaxed);
}

// ---------------------------------------------------------------- globals

TLogManager* logManager() { return globalManager.load(std::memory_order_acquire); }
// Ownership is not taken: the manager must stay alive for as long as it is set here.
void setLogManager(TLogManager* manager) { globalManager.store(manager, std::memory_order_release); }
TLogFile* defaultLog() { return globalDefaultLog.load(std::memory_order_acquire); }
void setDefaultLog(TLogFile* sink) { globalDefaultLog.store(sink, std::memory_order_release); }

TLogSink* nullLogSink() { return &theNullSink; }

// Higher levels are more detailed: a manager at progress admits errors, warnings and progress, but
// not info.
bool logAdmits(int level) {
    TLogManager* m = logManager();
    return m && m->level() >= level;
}

bool logWanted(const TLogSink* sink, int level) {
    if (writesNothing(sink))
        return false;
    TLogManager* m = logManager();
    return m && m->isOpen() && m->level() >= level;
}

void logIf(TLogSink* sink, int level, const char* format, ...) {
    if (!logWanted(sink, level))
        return;
    va_list args;
    va_start(args, format);
    logMessageV(sink, level, format, args);
    va_end(args);
}

// Unlike logIf, applies no level test; the message is written whenever the log is open and the
// sink writes.
void logMessage(TLogSink* sink, int level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    logMessageV(sink, level, format, args);
    va_end(args);
}

void logMessageV(TLogSink* sink, int level, const char* format, va_list args) {
    if (TLogManager* m = logManager())
        m->logV(sink, level, format, args);
}

void logText(TLogSink* sink, int level, const std::string& text) {
    if (TLogManager* m = logManager())
        m->logText(sink, level, text);
}

void logText(TLogSink* sink, int level, const char* text) { logText(sink, level, std::string(text ? text : "")); }

void logText(TLogSink* sink, int level, const TString& text) {
    // Tested here as well, to spare the UTF-8 conversion for text that would be dropped.
    if (TLogManager* m = logManager())
        if (!writesNothing(sink) && m->isOpen())
            m->logText(sink, level, text.toUtf8());
}

void logShouldNotHappen(const char* operation) {
    logMessage(defaultLog(), logLevelError,
               "Should not happen (%s), this should never happen and is probably caused by e.g. out of sync enum "
               "handling.",
               operation);
}

bool startLogFile(const std::string& logDir) {
    TLogManager* m = logManager();
    if (!m)
        return false;
    std::string path = logDir;
    // An empty folder gets no backslash, which would otherwise turn it into the root.
    if (!path.empty() && path.back() != '\\')
        path += '\\';
    path += "logFile-" + timeToStr(m->now(), timeLayoutLogFile) + ".txt";
    if (!m->open(path))
        return false;
    m->log(defaultOrPlain(), logLevelProgress, "Starting log for %s.", appVersionBanner());
    return true;
}

bool startLogFile(const TString& logDir) { return startLogFile(logDir.toUtf8()); }

// ---------------------------------------------------------------- TLogFile

TLogFile::~TLogFile() {
    // The manager must still be set and open for this line to appear, so the log file object has
    // to go first. During destruction the virtual call lands in TLogFile::writeLine.
    if (TLogManager* m = logManager())
        m->log(this, logLevelProgress, "Ending log for %s.", appVersionBanner());
}

void TLogFile::writeLine(TLogManager& log, int level, const char* message) { writePlainLine(log, level, message); }

// ---------------------------------------------------------------- TLogWriter

TLogWriter::TLogWriter(int level, int mode) : level_(level), mode_(mode) {}

TLogWriter::TLogWriter(int level, int mode, const char* titleFormat, ...) : level_(level), mode_(mode) {
    char title[logTextMax + 1];
    va_list args;
    va_start(args, titleFormat);
    formatCut(title, titleFormat, args);
    va_end(args);
    startTitled(title);
}

TLogWriter::TLogWriter(int level, int mode, const std::string& title) : level_(level), mode_(mode) {
    start(title);
}

TLogWriter::~TLogWriter() {
    TLogManager* m = logManager();
    if (!m || m->level() < level_ || !m->isOpen())
        return;
    // Any other mode closes without a line.
    if (mode_ == closeDone)
        m->logText(this, level_, "done.");
    else if (mode_ == closeWithResult)
        m->logText(this, level_, isOk() ? "done (succes)." : "done (failed).");
}

void TLogWriter::start(const std::string& title) { startTitled(title.c_str()); }

void TLogWriter::startTitled(const char* title) {
    {
        // Released before "Starting" is logged, because writeLine locks the same non-recursive
        // mutex on this thread.
        std::lock_guard<std::mutex> lock(titleMutex_);
        title_ = title;
        nameStack_.clear();
    }
    ok_.store(true, std::memory_order_relaxed);
    TLogManager* m = logManager();
    if (m && m->level() >= level_)
        m->logText(this, level_, "Starting");
}

// Saves the whole old title: "Load" with "Parts" becomes "Load | Parts", and popName brings "Load"
// back.
void TLogWriter::pushName(const std::string& subTitle) {
    std::lock_guard<std::mutex> lock(titleMutex_);
    nameStack_.push_back(title_);
    title_ += " | ";
    title_ += subTitle;
}

void TLogWriter::popName() {
    std::lock_guard<std::mutex> lock(titleMutex_);
    // A surplus popName is ignored, as can happen after a restart has emptied the stack.
    if (nameStack_.empty())
        return;
    title_ = std::move(nameStack_.back());
    nameStack_.pop_back();
}

std::string TLogWriter::title() const {
    std::lock_guard<std::mutex> lock(titleMutex_);
    return title_;
}

void TLogWriter::writeLine(TLogManager& log, int level, const char* message) {
    {
        // Taken while the manager's mutex is held, so nothing may log while holding titleMutex_.
        // It is released before endLine, which lets an observer ask for the title.
        std::lock_guard<std::mutex> lock(titleMutex_);
        log.printf("%05i | %s | %s | %s | %s", log.lineNo(), log.lineTime().c_str(), log.levelLabel(level),
                   title_.c_str(), message);
    }
    // One error marks the run as failed until the next start.
    if (level == logLevelError)
        ok_.store(false, std::memory_order_relaxed);
    log.endLine(level, message);
}

// ---------------------------------------------------------------- TLogContext

TLogContext::TLogContext(const char* contextName, const std::string& detail) : name(contextName ? contextName : "") {
    if (!detail.empty()) {
        name += " | ";
        name += detail;
    }
    TLogManager* m = logManager();
    if (m && m->level() > logLevelWarning)
        m->logText(this, logLevelProgress, "Starting");
}

TLogContext::~TLogContext() {
    TLogManager* m = logManager();
    if (!m || m->level() <= logLevelWarning)
        return;
    // Cleared so that "Done" does not carry the position of the last message.
    line = 0;
    subText.clear();
    hasSubText = false;
    m->logText(this, logLevelProgress, "Done");
}

void TLogContext::writeLine(TLogManager& log, int level, const char* message) {
    if (!hasSubText && line <= 0) {
        log.printf("%05i | %s | %s | %s | %s", log.lineNo(), log.lineTime().c_str(), log.levelLabel(level),
                   name.c_str(), message);
    } else {
        log.printf("%05i | %s | %s | %s | ", log.lineNo(), log.lineTime().c_str(), log.levelLabel(level),
                   name.c_str());
        if (hasSubText) {
            log.append(subText);
            log.append(" | ");
        }
        if (line > 0)
            log.printf("line %lld | ", static_cast<long long>(line) + lineOffset);
        log.append(message);
    }
    log.endLine(level, message);
}
