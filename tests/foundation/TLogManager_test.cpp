/*
 * Runs the log from both ends: some cases write a real file in a temporary folder and compare
 * whole lines read back from disk, the others read lines and messages back from a LogCapture. Text
 * goes from logMessage, logText, a section or a context through a sink to the manager, which
 * numbers the lines and informs its observers. The manager and the default sink are global, so
 * whoever installs them must also take them away, in a fixed order. Sections and contexts write
 * their closing lines when they go out of scope, which is why the tests open inner blocks before
 * they look at the result.
 */
#include "foundation/TLogManager.h"

#include <gtest/gtest.h>

#include <locale>
#include <memory>
#include <regex>
#include <thread>

#include "CommaLocale.h"

#include "foundation/TTimeUtils.h"
#include "foundation/platform/FileSys.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

using zarvo_test::LogCapture;

namespace {


// Splits on CR LF pairs only, so a lone LF stays inside its line and makes the comparison fail. A
// tail without a terminator gets a visible marker: "a\r\nb" gives "a" and "b<no CR LF>". Empty
// text gives an empty vector.
std::vector<std::string> splitCrLf(const std::string& text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find("\r\n", pos);
        if (end == std::string::npos) {
            lines.push_back(text.substr(pos) + "<no CR LF>");
            break;
        }
        lines.push_back(text.substr(pos, end - pos));
        // After a final CR LF this equals the text size and the loop ends, so a properly ended
        // file yields no empty last entry.
        pos = end + 2;
    }
    return lines;
}

// A global manager and default sink writing to a file, with a clock the test moves.
class FileLog : public ::testing::Test {
protected:
    void SetUp() override {
        now_ = zarvo_test::localTime(2017, 3, 2, 9, 5, 7);
        manager_ = std::make_unique<TLogManager>();
        // The lambda reads now_ through this at each call, so a test moves the time by assigning
        // to the member. It must be in place before startLogFile, because the file name is made
        // from the start time.
        manager_->setClock([this] { return now_; });
        sink_ = std::make_unique<TLogFile>();
        setLogManager(manager_.get());
        setDefaultLog(sink_.get());
    }
    // A test may already have called shutDown to read the finished file. The pointers are null by
    // then, so the second round of resets has nothing to destroy.
    void TearDown() override { shutDown(); }

    // Shutdown order of the program: the default sink first, then the manager.
    void shutDown() {
        // Each global pointer is cleared before its object is destroyed, so that no late log call
        // can reach a dead sink or manager. The "Ending log" line is written in the course of
        // these steps.
        setDefaultLog(nullptr);
        sink_.reset();
        setLogManager(nullptr);
        manager_.reset();
    }

    // The program's own path form uses backslashes, which is why the tests append "\\" to this
    // result. fileName() stays in native form because it is passed straight to the byte helpers.
    std::string logDir() const { return zplat::fromNativePath(dir_.path()); }
    // Fixed by the time set in SetUp. The name holds even after a test has moved now_, since the
    // log keeps the file it opened at the start.
    std::string fileName() const { return dir_.file("logFile-2017-03-02-09-05-07.txt"); }
    // Also used while the log is still open, so it relies on each line having reached the file by
    // the time the log call returns.
    std::vector<std::string> fileLines() const { return splitCrLf(zarvo_test::readBytes(fileName())); }

    // Declared first and therefore destroyed last, after the sink and manager that may have a file
    // open in this folder.
    zarvo_test::TempDir dir_;
    std::time_t now_ = 0;
    std::unique_ptr<TLogManager> manager_;
    std::unique_ptr<TLogFile> sink_;
};

}  // namespace

TEST_F(FileLog, RunWritesExactLinesFromStartToEnd) {
    ASSERT_TRUE(startLogFile(logDir()));
    EXPECT_TRUE(manager_->isOpen());
    EXPECT_EQ(manager_->path(), logDir() + "\\logFile-2017-03-02-09-05-07.txt");
    // Only the first line carries second 07. The later ones show 08, which proves that the time is
    // taken for each line and not once at the start.
    now_ += 1;
    {
        TLogWriter section(logLevelProgress, TLogWriter::closeWithResult, "Old log file cleanup.");
        // An error logged through the section marks it as failed, and closeWithResult turns that
        // into "done (failed)." when the block ends. The warning in the next block leaves isOk()
        // true.
        logMessage(&section, logLevelError, "Could not delete \"%s\".", "a.txt");
        EXPECT_FALSE(section.isOk());
    }
    {
        TLogWriter section(logLevelProgress, TLogWriter::closeWithResult, "Sync %i", 2);
        logMessage(&section, logLevelWarning, "Only a warning.");
        EXPECT_TRUE(section.isOk());
    }
    {
        // A std::string title is taken literally, so its %s reaches the file. The "Sync %i" title
        // above is a format with arguments and becomes "Sync 2".
        TLogWriter plain(logLevelProgress, TLogWriter::closeDone, std::string("Moving file \"%s\""));
        TLogWriter silent(logLevelProgress, TLogWriter::closeSilent, "Quiet");
    }
    logMessage(defaultLog(), logLevelInfo, "%d parts.", 12);
    // Must come before the file is read, or the last expected line would be absent.
    shutDown();

    // Numbers are padded to five digits and level labels to the eight characters of "Progress", so
    // the message column starts at the same place in each line.
    std::vector<std::string> expected = {
        "00001 | 2017-03-02_09:05:07 | Progress | Starting log for Zarvo 1.6d (Linux).",
        "00002 | 2017-03-02_09:05:08 | Progress | Old log file cleanup. | Starting",
        "00003 | 2017-03-02_09:05:08 | Error    | Old log file cleanup. | Could not delete \"a.txt\".",
        "00004 | 2017-03-02_09:05:08 | Progress | Old log file cleanup. | done (failed).",
        "00005 | 2017-03-02_09:05:08 | Progress | Sync 2 | Starting",
        "00006 | 2017-03-02_09:05:08 | Warning  | Sync 2 | Only a warning.",
        "00007 | 2017-03-02_09:05:08 | Progress | Sync 2 | done (succes).",
        "00008 | 2017-03-02_09:05:08 | Progress | Moving file \"%s\" | Starting",
        "00009 | 2017-03-02_09:05:08 | Progress | Quiet | Starting",
        "00010 | 2017-03-02_09:05:08 | Progress | Moving file \"%s\" | done.",
        "00011 | 2017-03-02_09:05:08 | Info     | 12 parts.",
        "00012 | 2017-03-02_09:05:08 | Progress | Ending log for Zarvo 1.6d (Linux).",
    };
    EXPECT_EQ(fileLines(), expected);
}

TEST_F(FileLog, LevelChangesAndSectionsBelowTheLevel) {
    ASSERT_TRUE(startLogFile(logDir()));
    manager_->setLevel(logLevelAll);  // not a configurable level: ignored
    // Outside the range of levels and ignored like the call before it. Had either been accepted, a
    // further "Log level changed" line would show up below.
    manager_->setLevel(7);
    // The one call that changes anything. Its notice is a Progress line and is written even though
    // the new level shuts Progress out.
    manager_->setLevel(logLevelWarning);
    manager_->setLevel(logLevelWarning);  // equal: nothing
    EXPECT_EQ(manager_->level(), logLevelWarning);
    {
        // The section's own Starting and closing lines are held back by the level, but its title
        // still leads the messages logged through it, and errors still count towards isOk().
        TLogWriter section(logLevelProgress, TLogWriter::closeWithResult, "Hidden");
        logMessage(&section, logLevelError, "Still written.");
        EXPECT_FALSE(section.isOk());
        TLogContext context("Ctx");  // contexts need a level above warning
        logMessage(&context, logLevelWarning, "Context warning.");
    }
    std::vector<std::string> expected = {
        "00001 | 2017-03-02_09:05:07 | Progress | Starting log for Zarvo 1.6d (Linux).",
        "00002 | 2017-03-02_09:05:07 | Progress | Log level changed to \"warning\".",
        "00003 | 2017-03-02_09:05:07 | Error    | Hidden | Still written.",
        "00004 | 2017-03-02_09:05:07 | Warning  | Ctx | Context warning.",
    };
    // Read with the log still open, hence no "Ending log" line in the expected list.
    EXPECT_EQ(fileLines(), expected);
}

TEST_F(FileLog, MissingFolderLeavesTheLogClosed) {
    std::string missing = logDir() + "\\nothere";
    EXPECT_FALSE(startLogFile(missing));
    EXPECT_FALSE(manager_->isOpen());
    // With the start refused, the sink and manager still exist and are still global. This call and
    // the section and context after it must cope with a manager that has no file.
    logMessage(defaultLog(), logLevelError, "Lost.");
    { TLogWriter section(logLevelProgress, TLogWriter::closeWithResult, "Silent"); }
    { TLogContext context("Silent"); }
    // A failed start must not create the folder as a side effect.
    EXPECT_FALSE(zplat::fileInfo(zplat::toNativePath(missing)).exists);
    int entries = 0;
    // Counting the entries also catches a log file dropped into the parent folder instead of the
    // missing one.
    zplat::listDir(dir_.path(), [&](const std::string&, bool, bool) { ++entries; });
    EXPECT_EQ(entries, 0);
}

TEST_F(FileLog, ReopeningEmptiesTheFileAndRestartsNumbering) {
    // The clock stands still, so the log will pick exactly this name, and both starts below open
    // the same file.
    ASSERT_TRUE(zarvo_test::writeBytes(fileName(), "old content that must go\r\n"));
    ASSERT_TRUE(startLogFile(logDir() + "\\"));  // trailing separator kept single
    logMessage(defaultLog(), logLevelInfo, "one");
    // The second start discards "one" as well as the first header. The single line left, numbered
    // 00001, shows that the numbering began again and that no ending line of the first run
    // survived.
    ASSERT_TRUE(startLogFile(TString(logDir(), true)));
    EXPECT_EQ(fileLines(),
              std::vector<std::string>{"00001 | 2017-03-02_09:05:07 | Progress | Starting log for Zarvo 1.6d (Linux)."});
}

TEST(Log, MessagesAreCutAt1023BytesOnACharacterBoundary) {
    LogCapture log;
    std::string longText(2000, 'x');
    {
        TLogWriter section(logLevelProgress, TLogWriter::closeSilent, "S");
        // The limit applies here to the formatted message alone, before number, time and title are
        // put in front, so all 1023 bytes of text come back.
        logMessage(&section, logLevelInfo, "%s", longText.c_str());
    }
    // Without a section the limit covers the complete line. The columns in front use up part of
    // the 1023 bytes, and less of the text is kept.
    logText(defaultLog(), logLevelInfo, longText);
    auto entries = log.entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].message, std::string(1023, 'x'));  // the message through the section
    EXPECT_EQ(entries[2].line.size(), 1023u);                // the whole plain line
    EXPECT_EQ(entries[2].line.substr(0, 6), "00003 ");

    // A character that would be split by the cut is left out whole.
    struct Case {
        const char* tail;
        size_t keptLength;
    } cases[] = {
        {"\xC3\xA9", 1022},          // 2-byte character at 1022..1023
        {"\xE2\x82\xAC", 1022},      // 3-byte at 1022..1024
        {"\xF0\x9F\x98\x80", 1022},  // 4-byte at 1022..1025
        {"z\xC3\xA9", 1023},         // ASCII at 1022, the cut falls before the character
    };
    for (const Case& c : cases) {
        log.clear();
        std::string text = std::string(1022, 'a') + c.tail + "more";
        logText(defaultLog(), logLevelInfo, text);
        // The same text goes through the formatting path too, because both ways of logging must
        // cut at the same place.
        logMessage(defaultLog(), logLevelInfo, "%s", text.c_str());
        auto got = log.messages();
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0], text.substr(0, c.keptLength)) << c.tail;
        EXPECT_EQ(got[1], text.substr(0, c.keptLength)) << c.tail;
    }
    log.clear();
    // The last character ends exactly on the limit. A cut that stepped back whenever the final
    // byte belongs to a multibyte character would wrongly drop it.
    std::string exact = std::string(1020, 'a') + "\xE2\x82\xAC";  // exactly 1023 bytes: nothing cut
    logText(defaultLog(), logLevelInfo, exact);
    EXPECT_EQ(log.messages(), std::vector<std::string>{exact});
}

// The GUI toolkit sets the user's LC_NUMERIC; log lines keep "0.25" whatever it is, and
// whatever the global C++ locale is.
TEST(Log, NumbersIgnoreTheProcessLocale) {
    struct CommaPunct : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        // Groups of three digits: a stream using this facet would print 12345 as "12.345", so both
        // the point and the grouping would give a leak away.
        std::string do_grouping() const override { return "\3"; }
    };
    // The locale takes ownership of the facet made with new, so it is not deleted here.
    const std::locale savedGlobal = std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
    std::string inForce;  // a number printed under the process locale after logging
    bool cComma = false;
    LogCapture log;
    {
        CommaLocale comma;
        // Copied out because comma ends with the block, while the result is needed for the skip
        // decision further down.
        cComma = comma.active();
        logMessage(defaultLog(), logLevelInfo, "Scale %.2f, %g of %i, %.1e", 0.25, 0.25, 12345, 1500.0);
        TLogWriter section(logLevelProgress, TLogWriter::closeSilent, "S");
        // Messages through a section are formatted on their own path, so that path is checked as
        // well.
        logMessage(&section, logLevelInfo, "%.2f", 0.25);
        char buf[16];
        // Printed after the logging and still inside the block: if the log had switched the locale
        // and not put it back, this would give "0.25".
        std::snprintf(buf, sizeof buf, "%.2f", 0.25);
        inForce = buf;
    }
    // Restored before the first assertion that can leave the test, so a failure does not hand the
    // comma locale on to later tests.
    std::locale::global(savedGlobal);  // a named locale: sets the C locale back as well
    // Filtering by Info leaves out the section's "Starting" line, which is a Progress entry.
    const std::vector<std::string> messages = log.messages(logLevelInfo);
    ASSERT_EQ(messages.size(), 2u) << log.dump();
    EXPECT_EQ(messages[0], "Scale 0.25, 0.25 of 12345, 1.5e+03");
    EXPECT_EQ(messages[1], "0.25");
    // The skip comes after the message checks, so those still count on a machine without such a
    // locale.
    if (!cComma)
        GTEST_SKIP() << "no C locale with a comma separator could be had (none installed, localedef missing); "
                        "only the C++ global locale was checked";
    EXPECT_EQ(inForce, "0,25");  // the comma locale was in force for this thread, and still is
}

TEST(Log, PlainTextIsNeverAFormat) {
    LogCapture log;
    // If this were used as a format, %s and %n would read arguments that were never passed, and %n
    // would even write through one.
    logText(defaultLog(), logLevelWarning, "100% sure: %s %n %d");
    EXPECT_TRUE(log.hasWarning("100% sure: %s %n %d"));
    // Wide text is logged as UTF-8: U+00E9 becomes the two bytes C3 A9.
    logText(defaultLog(), logLevelError, TString(u"\u00E9t\u00E9 %s"));
    EXPECT_TRUE(log.hasError("\xC3\xA9t\xC3\xA9 %s"));
    TLogWriter section(logLevelProgress, TLogWriter::closeSilent, std::string("Title %s %n"));
    EXPECT_EQ(section.title(), "Title %s %n");
}

TEST(Log, ContextColumns) {
    LogCapture log;
    {
        TLogContext context("LDraw file load", "/home/u/a b.ldr");
        logMessage(&context, logLevelWarning, "Plain.");
        context.line = 5;
        context.lineOffset = 10;
        logMessage(&context, logLevelWarning, "At a line.");
        context.hasSubText = true;
        context.subText = "sub";
        logMessage(&context, logLevelWarning, "Sub and line.");
        context.line = 0;
        logMessage(&context, logLevelWarning, "Sub only.");
    }

    std::vector<std::string> suffixes = {
        " | Progress | LDraw file load | /home/u/a b.ldr | Starting",
        " | Warning  | LDraw file load | /home/u/a b.ldr | Plain.",
        " | Warning  | LDraw file load | /home/u/a b.ldr | line 15 | At a line.",
        " | Warning  | LDraw file load | /home/u/a b.ldr | sub | line 15 | Sub and line.",
        " | Warning  | LDraw file load | /home/u/a b.ldr | sub | Sub only.",
        " | Progress | LDraw file load | /home/u/a b.ldr | Done",  // columns cleared at the end
    };
    auto lines = log.lines();
    ASSERT_EQ(lines.size(), suffixes.size()) << log.dump();
    for (size_t i = 0; i < lines.size(); ++i) {
        // A line begins with "00001 | ", eight characters long. Searching from index 8 skips that
        // first separator and finds the one after the time, so number and time, which vary here,
        // are left out of the comparison.
        size_t afterTime = lines[i].find(" | ", 8);
        ASSERT_NE(afterTime, std::string::npos);
        EXPECT_EQ(lines[i].substr(afterTime), suffixes[i]);
    }
    // The lines were fetched before this point, so what these two contexts write does not disturb
    // the list above.
    TLogContext noDetail("render prep");
    EXPECT_EQ(noDetail.name, "render prep");
    TLogContext wide("render prep", TString(u"Mod\u00E8le \U0001F600.ldr"));
    EXPECT_EQ(wide.name, "render prep | Mod\xC3\xA8le \xF0\x9F\x98\x80.ldr");  // detail as UTF-8
}

TEST(Log, SectionNamesPushAndPop) {
    LogCapture log;
    TLogWriter section(logLevelProgress, TLogWriter::closeDone, "Sync");
    // Saves the current title and appends the name to it. popName restores the saved titles, last
    // one first.
    section.pushName("A");
    EXPECT_EQ(section.title(), "Sync | A");
    logMessage(&section, logLevelInfo, "Inside.");
    section.pushName("B");
    EXPECT_EQ(section.title(), "Sync | A | B");
    section.popName();
    section.popName();
    EXPECT_EQ(section.title(), "Sync");
    section.popName();  // nothing saved: unchanged
    EXPECT_EQ(section.title(), "Sync");
    EXPECT_NE(log.lines().back().find("| Info     | Sync | A | Inside."), std::string::npos) << log.dump();

    TLogWriter later(logLevelProgress, TLogWriter::closeDone);  // not started: silent until start
    // The count is the "Starting" of the first section plus "Inside.". Pushing and popping names
    // writes nothing.
    EXPECT_EQ(log.count(), 2);
    later.start("Later");
    EXPECT_EQ(log.count(), 3);
    EXPECT_EQ(log.messages().back(), "Starting");
}

TEST(Log, LineNumbersGrowPastFiveDigits) {
    LogCapture log;
    // Writes 99999 lines, so the next one is number 100000. Five digits are a minimum width: the
    // number grows and pushes the columns one place to the right instead of being cut.
    for (int i = 1; i < 100000; ++i)
        logText(defaultLog(), logLevelInfo, "x");
    logText(defaultLog(), logLevelInfo, "last");
    auto lines = log.lines();
    ASSERT_EQ(lines.size(), 100000u);
    EXPECT_EQ(lines[0].substr(0, 8), "00001 | ");
    EXPECT_EQ(lines[99998].substr(0, 8), "99999 | ");
    EXPECT_EQ(lines[99999].substr(0, 9), "100000 | ");
}

TEST(Log, NothingWithoutManagerSinkOrOpenFile) {
    zarvo_test::WithoutGlobalLog none;  // not even the test listener's quiet log
    {
        LogCapture log;
        logMessage(nullptr, logLevelError, "no sink");
        logText(nullptr, logLevelError, "no sink");
        EXPECT_EQ(log.count(), 0);
        // Never started, so it drops the line although the sink it is given is a working one.
        TLogManager closed;
        closed.log(log.sink(), logLevelError, "closed manager");
        EXPECT_EQ(log.count(), 0);
    }
    // An assertion that stops the test, because everything below only means something with no
    // global log in place.
    ASSERT_EQ(logManager(), nullptr);  // the capture put the previous state back
    ASSERT_EQ(defaultLog(), nullptr);
    logMessage(defaultLog(), logLevelError, "nobody listens");
    EXPECT_FALSE(logAdmits(logLevelError));
    // Both objects are built and destroyed without a manager. They are declared after none and so
    // end before it puts the global log back.
    TLogWriter section(logLevelError, TLogWriter::closeWithResult, "No manager");
    TLogContext context("No manager");
}

TEST(Log, LevelTestAndLabels) {
    LogCapture log(logLevelProgress);
    EXPECT_EQ(log.count(), 0);  // setting up the capture logs nothing
    EXPECT_TRUE(logAdmits(logLevelError));
    EXPECT_TRUE(logAdmits(logLevelProgress));
    EXPECT_FALSE(logAdmits(logLevelInfo));
    zarvo_test::ExpectShouldNotHappen expected;
    logShouldNotHappen("TIniFile::newGroup");
    EXPECT_TRUE(log.hasError("Should not happen (TIniFile::newGroup), this should never happen and is probably "
                             "caused by e.g. out of sync enum handling."));
    // The level is past the last label and is shown as Info. The line appears although logAdmits
    // refuses Info here, so logText does not test the level itself; a caller that wants the test
    // uses logIf or logAdmits.
    logText(defaultLog(), 9, "odd level");  // the label stays inside the table
    EXPECT_NE(log.lines().back().find("| Info     | odd level"), std::string::npos);
    EXPECT_STREQ(logLevelNames[logLevelInfo], "info");
    EXPECT_STREQ(logLevelCaptions[logLevelError], "1: >=Error");
}

TEST(Log, LogIfAndLogWantedTestSinkLevelAndOpenLog) {
    LogCapture log(logLevelWarning);
    TLogFile* sink = log.sink();
    // Each row expects the same answer from logWanted and logIf: the sink must be a real one and
    // the level must be within Warning.
    struct Case {
        const char* name;
        TLogSink* sink;
        int level;
        bool written;
    };
    const Case cases[] = {
        {"error", sink, logLevelError, true},
        {"warning", sink, logLevelWarning, true},
        {"progress", sink, logLevelProgress, false},
        {"info", sink, logLevelInfo, false},
        {"null", nullptr, logLevelError, false},
        {"null sink", nullLogSink(), logLevelError, false},
    };
    for (const Case& c : cases) {
        log.clear();
        EXPECT_EQ(logWanted(c.sink, c.level), c.written) << c.name;
        logIf(c.sink, c.level, "%s %i", c.name, c.level);
        EXPECT_EQ(log.count(), c.written ? 1 : 0) << c.name << "\n" << log.dump();
        if (c.written) {
            EXPECT_TRUE(log.has(c.level, std::string(c.name) + " " + std::to_string(c.level)));
        }
    }
    // The null sink writes nothing whatever the call; no line number is used up.
    log.clear();
    logMessage(nullLogSink(), logLevelError, "dropped");
    logText(nullLogSink(), logLevelError, TString("dropped"));
    TLogManager& manager = log.manager();
    // Taken before the dropped call. If a discarded line used up a number, the file would show a
    // gap.
    const int next = manager.lineNo();
    manager.log(nullLogSink(), logLevelError, "dropped");
    EXPECT_EQ(log.count(), 0);
    EXPECT_EQ(manager.lineNo(), next);

    TLogManager closed;
    setLogManager(&closed);
    EXPECT_FALSE(logWanted(sink, logLevelError));  // a closed log admits every level but writes nothing
    // The capture's manager has to be global again before closed is destroyed at the end of the
    // test.
    setLogManager(&manager);
}

TEST(Log, ObserversSeeLinesInOrderUntilRemoved) {
    LogCapture log;
    std::vector<std::string> seen;
    const int first = log.manager().addObserver(
        [&](int, const std::string& message, const std::string&) { seen.push_back("1 " + message); });
    const int second = log.manager().addObserver(
        [&](int, const std::string& message, const std::string&) { seen.push_back("2 " + message); });
    EXPECT_NE(first, second);
    logText(defaultLog(), logLevelInfo, "a");
    // Removed between two messages: "a" reaches both observers in the order they were added, "b"
    // only the second.
    log.manager().removeObserver(first);
    logText(defaultLog(), logLevelInfo, "b");
    // The observers write into seen, which is destroyed before log, so both must be gone by the
    // end of the test.
    log.manager().removeObserver(second);
    logText(defaultLog(), logLevelInfo, "c");
    EXPECT_EQ(seen, (std::vector<std::string>{"1 a", "2 a", "2 b"}));
    EXPECT_EQ(log.messages(), (std::vector<std::string>{"a", "b", "c"}));  // the capture's own observer stays
}

namespace {
// A faulty sink that logs from inside writeLine.
class ReentrantSink : public TLogSink {
public:
    void writeLine(TLogManager& log, int level, const char* message) override {
        // This call arrives while the manager is busy with the outer line. If it were let through,
        // it would come back into writeLine and recurse without end.
        logMessage(this, level, "inner %s", message);
        // printf adds text to the current line and endLine completes it. The capture then sees the
        // line although its own sink had no part in it.
        log.printf("%05i | %s", log.lineNo(), message);
        log.endLine(level, message);
    }
};
}  // namespace

TEST(Log, LoggingFromInsideASinkIsDroppedNotDeadlocked) {
    LogCapture log;
    ReentrantSink sink;
    logMessage(&sink, logLevelInfo, "outer");
    // The single line numbered 00001 shows that the inner message neither appeared nor took a
    // number.
    EXPECT_EQ(log.lines(), std::vector<std::string>{"00001 | outer"});
}

TEST_F(FileLog, EightThreadsNeverInterleave) {
    ASSERT_TRUE(startLogFile(logDir()));
    const int threads = 8;
    const int perThread = 400;
    // A long payload makes it more likely that badly locked writes would overlap visibly.
    std::string payload(300, '#');
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // t is captured by value because the loop goes on changing it. The rest is captured by
        // reference and outlives the threads, which are joined below.
        workers.emplace_back([&, t] {
            // Each thread has a context of its own; only the manager and the default sink are
            // shared.
            TLogContext context("worker");
            for (int i = 0; i < perThread; ++i) {
                context.line = i + 1;
                logMessage(&context, logLevelInfo, "thread %d item %d %s", t, i, payload.c_str());
                logMessage(defaultLog(), logLevelInfo, "thread %d item %d %s", t, i, payload.c_str());
            }
        });
    }
    for (std::thread& w : workers)
        w.join();

    auto lines = fileLines();
    // One start line, then for each thread Starting, Done and two lines per item: 1 + 8 * (2 +
    // 800) = 6417.
    ASSERT_EQ(lines.size(), static_cast<size_t>(1 + threads * (2 + 2 * perThread)));
    std::regex plain("(\\d{5}) \\| 2017-03-02_09:05:07 \\| Info     \\| thread (\\d) item (\\d+) #{300}");
    std::regex ctx("(\\d{5}) \\| 2017-03-02_09:05:07 \\| Info     \\| worker \\| line (\\d+) \\| "
                   "thread (\\d) item (\\d+) #{300}");
    std::regex frame("(\\d{5}) \\| 2017-03-02_09:05:07 \\| Progress \\| worker \\| (Starting|Done)");
    // Threads may mix line by line, but the items of one thread must stay in order. These hold the
    // item expected next from each thread.
    std::vector<int> nextPlain(threads, 0), nextCtx(threads, 0);
    // Index 0 is the start line of the log. The line at index i must carry number i + 1.
    for (size_t i = 1; i < lines.size(); ++i) {
        std::smatch m;
        char number[16];
        std::snprintf(number, sizeof number, "%05d", static_cast<int>(i + 1));
        if (std::regex_match(lines[i], m, plain)) {
            int t = std::stoi(m[2]);
            EXPECT_EQ(std::stoi(m[3]), nextPlain[t]++);
        } else if (std::regex_match(lines[i], m, ctx)) {
            int t = std::stoi(m[3]);
            EXPECT_EQ(std::stoi(m[4]), nextCtx[t]);
            EXPECT_EQ(std::stoi(m[2]), ++nextCtx[t]);
        } else {
            // Must stop the test on a mismatch, because m[1] is read right after this.
            ASSERT_TRUE(std::regex_match(lines[i], m, frame)) << "damaged line " << i + 1 << ": " << lines[i];
        }
        ASSERT_EQ(m[1].str(), number) << "numbers must be consecutive";
    }
    // The full counts prove that no thread lost a message.
    for (int t = 0; t < threads; ++t) {
        EXPECT_EQ(nextPlain[t], perThread);
        EXPECT_EQ(nextCtx[t], perThread);
    }
}
