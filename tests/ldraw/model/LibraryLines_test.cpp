// Every line of every .dat file of the real parts library: parsed, then written back the
// way a save writes it and regenerated from its fields. Prints what it found.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "foundation/TStringList.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDLineParser.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

std::string className(const TLDLineBase& line) { return zarvo_test::typeName(typeid(line)); }

// Splits at runs of blanks, so that spacing alone never makes two token lists differ: " 1  16 "
// gives "1" and "16".
std::vector<std::string> tokens(const std::string& s) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n'))
            ++i;
        size_t start = i;
        while (i < s.size() && !(s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n'))
            ++i;
        // Blanks at the end of the text leave an empty stretch here, which must not become a
        // token.
        if (i > start)
            out.push_back(s.substr(start, i - start));
    }
    return out;
}

// Tries a decimal number first and an integer second, so that both spellings of a value can be
// compared as doubles.
bool asNumber(const std::string& token, double& value) {
    TString t(token);
    if (t.parseDouble(value, 0))
        return true;
    int i = 0;
    if (!t.parseInt(i, 0))  // "#" and "0x" colours
        return false;
    value = i;
    return true;
}

// How far apart a regenerated text is from the text read: 0 equal, 1 only blanks differ,
// 2 numbers are written differently with the same value ("1.000", "0x2..." colours),
// 3 numbers differ within the written precision (6 decimals, single-precision points),
// 4 a number written with an exponent, which reads as 0, 5 anything else.
int difference(const std::string& read, const std::string& regenerated) {
    if (read == regenerated)
        return 0;
    std::vector<std::string> a = tokens(read), b = tokens(regenerated);
    if (a == b)
        return 1;
    if (a.size() != b.size())
        return 5;
    // Some token differs by now, so the result is at least 2. Later tokens can only raise it, and
    // a 5 returns at once.
    int worst = 2;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i])
            continue;
        double x = 0, y = 0;
        if (!asNumber(b[i], y))
            return 5;
        // Only a token holding "e" or "E" whose regenerated value is 0 passes as an exponent
        // number, as with "1e-5" written back as "0". Other unreadable tokens count as a changed
        // meaning.
        if (!asNumber(a[i], x)) {
            if (a[i].find_first_of("eE") == std::string::npos || y != 0)
                return 5;
            worst = std::max(worst, 4);
            continue;
        }
        // Values that agree in single precision count as the same number and leave the result as
        // it is, such as "1.000" against "1".
        if (x == y || float(x) == float(y))
            continue;
        // Half a unit of the sixth decimal plus a relative share for single precision. 0.1234567
        // written as 0.123457 is off by 3e-7 and passes; at 1000 the relative share dominates and
        // allows about 1.2e-4.
        if (std::fabs(x - y) > 5.0000001e-7 + 1.2e-7 * std::fabs(x))
            return 5;
        worst = std::max(worst, 3);
    }
    return worst;
}

// Cuts a message at its first quote, so that messages differing only in the quoted text are
// counted together: 'Bad value "12"' becomes 'Bad value ...'.
std::string libraryLinesMessageKind(const std::string& message) {
    size_t quote = message.find('"');
    return quote == std::string::npos ? message : message.substr(0, quote) + "...";
}

}  // namespace

// Makes two texts of each line and judges them separately: the one a save writes must equal the
// input unless the line was corrected, and the one rebuilt from the fields must keep its meaning.
// Lines are parsed without a file or subfile, so nothing here depends on their neighbours.
TEST(LibraryLines, EveryDatLineParsesAndRegenerates) {
    ZARVO_REQUIRE_LDRAW_DATA();
    std::string root = zarvo_test::unpackedLibraryDir();
    if (root.empty())
        GTEST_SKIP() << "the parts library could not be unpacked (unzip missing?); skipping";

    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        std::string ext = entry.path().extension().string();
        for (char& c : ext)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (entry.is_regular_file() && ext == ".dat")
            files.push_back(entry.path());
    }
    ASSERT_FALSE(files.empty());
    const size_t stride = size_t(zarvo_test::realDataStride());

    zarvo_test::LogCapture log(logLevelWarning);
    std::map<std::string, long> byClass;
    long byState[6] = {0, 0, 0, 0, 0, 0};
    long byDifference[6] = {0, 0, 0, 0, 0, 0};
    long lines = 0, corrected = 0, savedDifferently = 0, unexplained = 0;
    std::vector<std::string> samples;

    size_t visited = 0;
    // Takes every stride-th file from the first on: 10 files with stride 4 give indexes 0, 4 and
    // 8, so visited ends at 3.
    for (size_t f = 0; f < files.size(); f += stride) {
        const fs::path& path = files[f];
        ++visited;
        TStringList text(false, false, false);
        text.loadFromBuffer(zarvo_test::readBytes(path.string()));
        for (int i = 0; i < text.count(); ++i) {
            const TString& read = text[i];
            TString rest;
            // Reading takes two steps: the parser picks the line class and leaves the remaining
            // text in rest, from which the line then reads its fields.
            std::unique_ptr<TLDLineBase> line(parseLDLine(nullptr, nullptr, read, rest));
            line->parseLine(rest, log.sink());
            ++lines;
            ++byClass[className(*line)];
            // The state's numeric value is the index, so the array must be enlarged if a state of
            // 6 or more is added.
            ++byState[line->getTextState()];

            TString saved;
            line->getText(saved, true, false);
            std::string readUtf8 = read.toUtf8();
            if (line->getChangeState() == csTouched)
                ++corrected;
            if (saved != read) {
                ++savedDifferently;
                // Only lines corrected while reading may be written differently.
                if (line->getChangeState() != csTouched) {
                    // Recorded without stopping, so that one run lists all such lines of the
                    // sampled files.
                    ++unexplained;
                    ADD_FAILURE() << path << ":" << i + 1 << " written as \"" << saved.toUtf8() << "\"";
                }
            }
            TString regenerated;
            line->getText(regenerated, true, true);
            // A corrected line is meant to differ from its input, so it gets -1 and enters no
            // class. The six counts therefore add up to the uncorrected lines.
            int d = line->getChangeState() == csTouched ? -1 : difference(readUtf8, regenerated.toUtf8());
            if (d >= 0)
                ++byDifference[d];
            // The cap keeps the printout short; further cases still count in byDifference[5] and
            // fail the test.
            if (d == 5 && samples.size() < 25)
                samples.push_back(fs::relative(path, root).string() + ":" + std::to_string(i + 1) + "\n      read  " +
                                  readUtf8 + "\n      regen " + regenerated.toUtf8());
        }
    }

    std::map<std::string, long> messages;
    for (const zarvo_test::LogEntry& e : log.entries())
        ++messages[std::string(e.level == 0 ? "error   " : "warning ") + libraryLinesMessageKind(e.message)];

    std::printf("\n  %zu of %zu .dat files (stride %zu), %ld lines\n  lines by class:\n", visited, files.size(), stride,
                lines);
    for (const auto& [cls, n] : byClass)
        std::printf("    %-24s %9ld\n", cls.c_str(), n);
    // The indexes 1, 2 and 4 are text state values and must follow the enum if it changes.
    std::printf("  lines by text state: malformed %ld, kept as read %ld, parsed %ld\n", byState[1], byState[2],
                byState[4]);
    std::printf("  corrected while reading (change state 1): %ld; written differently on save: %ld\n", corrected,
                savedDifferently);
    std::printf("  regenerated from the fields (uncorrected lines): identical %ld, blanks only %ld, "
                "same numbers written differently %ld, numbers rounded to the written precision %ld, "
                "numbers with an exponent read as 0 %ld, different otherwise %ld\n",
                byDifference[0], byDifference[1], byDifference[2], byDifference[3], byDifference[4],
                byDifference[5]);
    std::printf("  messages while reading:\n");
    for (const auto& [kind, n] : messages)
        std::printf("    %7ld  %s\n", n, kind.c_str());
    if (!samples.empty()) {
        std::printf("  first lines that regenerate differently:\n");
        for (const std::string& s : samples)
            std::printf("    %s\n", s.c_str());
    }
    EXPECT_EQ(unexplained, 0);
    EXPECT_EQ(byDifference[5], 0);  // every regenerated line keeps its meaning
    // An upper bound and not an equality, because a warning need not come with a correction and
    // one line may log several.
    EXPECT_LE(corrected, long(log.count(logLevelWarning)));  // every correction is reported
}
