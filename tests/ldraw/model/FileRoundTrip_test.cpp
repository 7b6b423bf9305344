// Every .dat, .ldr and .mpd of the real parts library and every real model is read and saved
// to a temporary folder. The saved file must be the input with CR LF line ends, except for
// lines the reading corrected, and each corrected input line must have been logged as a
// warning with its line number. Prints what it found.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Lines as the reader sees them: split at LF, every CR dropped, a leading byte order mark
// skipped, a last line without LF kept when it is not empty.
std::vector<std::string> readerLines(const std::string& bytes) {
    std::vector<std::string> out;
    std::string line;
    size_t i = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    for (; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            out.push_back(line);
            line.clear();
        } else if (bytes[i] != '\r') {
            line += bytes[i];
        }
    }
    if (!line.empty())
        out.push_back(line);
    return out;
}

// The lines of written bytes, each ending with lineEnd.
std::vector<std::string> writtenLines(const std::string& bytes, const std::string& lineEnd, bool& wellFormed) {
    std::vector<std::string> out;
    size_t start = 0;
    wellFormed = true;
    while (start < bytes.size()) {
        size_t end = bytes.find(lineEnd, start);
        if (end == std::string::npos) {
            wellFormed = false;  // the last line must end with the line end too
            out.push_back(bytes.substr(start));
            break;
        }
        out.push_back(bytes.substr(start, end - start));
        start = end + lineEnd.size();
    }
    return out;
}

// Checks that the saved lines are the input lines, except that a line logged with a warning
// may be written as up to two other lines (a quad becomes two triangles) and, once, a line may
// be put in front of the content (a forced FILE line). Unwarned lines must come out as read,
// in order. Answers the first input line (1-based) that does not, or 0.
size_t firstUnexplainedLine(const std::vector<std::string>& in, const std::vector<std::string>& out,
                            const std::set<int>& warned, bool oneLineAdded) {
    size_t i = 0;
    size_t pending = 0;  // output lines that may stand for the warned lines since the last match
    size_t added = oneLineAdded ? 1 : 0;
    for (size_t j = 0; j < in.size(); ++j) {
        if (warned.count(int(j) + 1)) {
            pending += 2;
            continue;
        }
        size_t k = i;
        while (k < out.size() && k - i <= pending + added && out[k] != in[j])
            ++k;
        if (k >= out.size() || k - i > pending + added)
            return j + 1;
        if (k - i > pending)
            added = 0;
        pending = 0;
        i = k + 1;
    }
    return out.size() - i <= pending + added ? 0 : in.size() + 1;
}

// The line numbers of the warnings captured since the last clear.
std::set<int> warnedLines(const zarvo_test::LogCapture& log) {
    std::set<int> out;
    for (const zarvo_test::LogEntry& e : log.entries()) {
        // BFC findings do not change a line's text and excuse nothing.
        if (e.level != logLevelWarning || e.message.find("culling") != std::string::npos)
            continue;
        size_t at = e.line.find("| line ");
        if (at != std::string::npos)
            out.insert(std::atoi(e.line.c_str() + at + 7));
    }
    return out;
}

std::string lowerExtension(const fs::path& p) {
    std::string ext = p.extension().string();
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

std::string messageKind(const std::string& message) {
    size_t quote = message.find('"');
    return quote == std::string::npos ? message : message.substr(0, quote) + "...";
}

}  // namespace

TEST(FileRoundTrip, RealFilesSaveAsReadExceptLoggedCorrections) {
    ZARVO_REQUIRE_LDRAW_DATA();
    std::string library = zarvo_test::unpackedLibraryDir();
    if (library.empty())
        GTEST_SKIP() << "the parts library could not be unpacked (unzip missing?); skipping";

    std::vector<fs::path> libraryFiles;
    for (const auto& entry : fs::recursive_directory_iterator(library)) {
        std::string ext = lowerExtension(entry.path());
        if (entry.is_regular_file() && (ext == ".dat" || ext == ".ldr" || ext == ".mpd"))
            libraryFiles.push_back(entry.path());
    }
    std::sort(libraryFiles.begin(), libraryFiles.end());
    std::vector<fs::path> models;
    for (const auto& entry : fs::directory_iterator(fs::path(zarvo_test::ldrawDataDir()) / "models"))
        if (entry.is_regular_file())
            models.push_back(entry.path());
    std::sort(models.begin(), models.end());
    ASSERT_FALSE(libraryFiles.empty());
    ASSERT_FALSE(models.empty());

    std::vector<fs::path> files;
    const size_t stride = size_t(zarvo_test::realDataStride());
    for (size_t i = 0; i < libraryFiles.size(); i += stride)
        files.push_back(libraryFiles[i]);
    files.insert(files.end(), models.begin(), models.end());

    // Every save ends with fsync: thousands of them on a disk take minutes, in memory nothing.
    zarvo_test::TempDir out("/dev/shm");
    const TString outFolder = filetest::internal(out.path()) + TString("\\");
    zarvo_test::LogCapture log(logLevelWarning);
    long byteIdentical = 0, sameLines = 0, filesCorrected = 0, correctedLines = 0, addedLines = 0, lines = 0;
    long unexplained = 0;
    std::map<std::string, long> messages;

    for (const fs::path& path : files) {
        SCOPED_TRACE(path.string());
        const std::string input = zarvo_test::readBytes(path.string());
        log.clear();
        TLDFile file(filetest::internal(path.string()), TString(), lkPlain, dkUnknown, false, false);
        ASSERT_TRUE(file.load());
        for (const TLDLineBase* line : file.lines())
            if (line->getChangeState() != csUnchanged)
                ++correctedLines;
        for (const zarvo_test::LogEntry& e : log.entries())
            ++messages[std::string(e.level == logLevelError ? "error   " : "warning ") + messageKind(e.message)];

        // Save as: another folder, the content written in full.
        file.setFileName(outFolder + file.name());
        file.lineChanged(nullptr);
        ASSERT_TRUE(file.save(false));
        const std::string target = out.file(path.filename().string());
        const std::string output = zarvo_test::readBytes(target);
        fs::remove(target);

        const std::vector<std::string> in = readerLines(input);
        bool wellFormed = false;
        // The file's first line end is kept (CR LF for a file read without one).
        const size_t firstLf = input.find('\n');
        const std::string lineEnd =
            firstLf != std::string::npos && (firstLf == 0 || input[firstLf - 1] != '\r') ? "\n" : "\r\n";
        const std::vector<std::string> saved = writtenLines(output, lineEnd, wellFormed);
        if (lineEnd == "\n") {
            EXPECT_EQ(output.find('\r'), std::string::npos) << "an LF file gets no CR";
        }
        EXPECT_TRUE(wellFormed) << "every written line ends with the file's line end";
        EXPECT_EQ(output.compare(0, 3, "\xEF\xBB\xBF") == 0, false) << "no byte order mark";
        lines += long(in.size());
        if (output == input)
            ++byteIdentical;
        if (saved == in) {
            ++sameLines;
            continue;
        }

        const bool forcedFile = log.hasWarning(
            "First \"FILE\" meta found after valid content, will force a new \"FILE\" meta for preceding subfile.");
        if (size_t bad = firstUnexplainedLine(in, saved, warnedLines(log), forcedFile)) {
            ++unexplained;
            ADD_FAILURE() << "line " << bad << " written differently without a warning"
                          << (bad <= in.size() ? ": " + in[bad - 1] : std::string(" (lines added at the end)"));
        }
        ++filesCorrected;
        addedLines += long(saved.size()) - long(in.size());
    }

    std::printf("\n  %zu files read and saved: %zu of %zu library files (stride %zu) and %zu models, %ld lines\n",
                files.size(), files.size() - models.size(), libraryFiles.size(), stride, models.size(), lines);
    std::printf("  byte-identical to the input: %ld; the same lines with other line ends: %ld more\n", byteIdentical,
                sameLines - byteIdentical);
    std::printf("  files with lines corrected while reading: %ld; lines corrected: %ld; "
                "lines added by the corrections: %ld\n",
                filesCorrected, correctedLines, addedLines);
    std::printf("  warnings and errors while reading:\n");
    for (const auto& [kind, n] : messages)
        std::printf("    %7ld  %s\n", n, kind.c_str());
    EXPECT_EQ(unexplained, 0);
}
