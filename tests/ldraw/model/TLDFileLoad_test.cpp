#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "DocFixture.h"
#include "FileTestSupport.h"
#include "support/LogCapture.h"

using filetest::joined;
using filetest::loadBytes;
using filetest::subFileTexts;
using Lines = std::vector<std::string>;

namespace {

const char* const fileLoadRef = "1 16 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat";

std::vector<std::string> rawTexts(const TLDFile& file) {
    std::vector<std::string> out;
    for (const TLDLineBase* line : file.lines())
        out.push_back(line->getRawText().toUtf8());
    return out;
}

}  // namespace

TEST(TLDFileLoad, LinesSplitAtLineFeedsWithCarriageReturnsDropped) {
    struct Case {
        const char* title;
        std::string bytes;
        Lines lines;
    };
    const Case cases[] = {
        {"CR LF", "0 a\r\n0 b\r\n", {"0 a", "0 b"}},
        {"no final line feed", "0 a\n0 b", {"0 a", "0 b"}},
        {"empty lines kept, none added at the end", "0 a\n\n\n0 b\n", {"0 a", "", "", "0 b"}},
        {"byte order mark skipped", "\xEF\xBB\xBF" "0 a\n", {"0 a"}},
        {"CR anywhere dropped", "0 a\r\r\n0 b\rc\n\r", {"0 a", "0 bc"}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        zarvo_test::TempDir dir;
        auto file = loadBytes(dir, "a.ldr", c.bytes);
        EXPECT_TRUE(file->loadOk());
        EXPECT_EQ(rawTexts(*file), c.lines);
    }
}

TEST(TLDFileLoad, HeaderModeKeepsTheLeadingHeaderOnly) {
    struct Case {
        const char* title;
        Lines input;
        Lines kept;
    };
    const Case cases[] = {
        {"type 1 first", {fileLoadRef, "0 comment"}, {}},
        {"blank lines and comments only", {"0 Brick 2 x 4", "", "  0 Name: 3001.dat", "\t"},
         {"0 Brick 2 x 4", "", "  0 Name: 3001.dat", "\t"}},
        {"up to the first geometry line", {"0 Brick", "0 BFC CERTIFY CCW", "4 16 0 0 0 1 0 0 1 1 0 0 1 1", "0 STEP"},
         {"0 Brick", "0 BFC CERTIFY CCW"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        zarvo_test::TempDir dir;
        zarvo_test::LogCapture log;
        auto file = loadBytes(dir, "h.dat", joined(c.input), true);
        EXPECT_TRUE(file->loadOk());
        EXPECT_EQ(rawTexts(*file), c.kept);
        EXPECT_TRUE(filetest::logHasLine(log, "LDraw file header load")) << log.dump();
    }
}

TEST(TLDFileLoad, MissingFileLoadsAsAnEmptyFailedMainSubFile) {
    zarvo_test::TempDir dir;
    zarvo_test::LogCapture log;
    TLDFile file(filetest::internal(dir.file("absent.ldr")), TString(), lkPlain, dkUnknown, false, false);
    EXPECT_FALSE(file.load());
    EXPECT_FALSE(file.loadOk());
    EXPECT_TRUE(log.hasError("Could not open or read from file.")) << log.dump();
    EXPECT_TRUE(filetest::logHasLine(log, "LDraw file load | " + dir.file("absent.ldr"))) << log.dump();
    EXPECT_EQ(file.lines().count(), 0);
    EXPECT_EQ(file.subFiles().count(), 1);
    EXPECT_EQ(file.mainFileTime(), 0);
    file.markChanged();
    EXPECT_EQ(file.mainSubFile()->loadState(), lsLoadFailed);

    // A folder in place of the file fails the same way.
    TLDFile folder(filetest::internal(dir.path()), TString(), lkPlain, dkUnknown, false, false);
    EXPECT_FALSE(folder.load());
    EXPECT_EQ(folder.lines().count(), 0);
}

TEST(TLDFileLoad, ReadingTwiceIsRefused) {
    zarvo_test::TempDir dir;
    zarvo_test::LogCapture log;
    zarvo_test::ExpectShouldNotHappen expected;
    auto file = loadBytes(dir, "a.ldr", "0 a\n");
    EXPECT_FALSE(file->load());
    EXPECT_EQ(file->lines().count(), 1);
    EXPECT_TRUE(log.contains("Should not happen (TLDFile::load)"));
}

TEST(TLDFileLoad, CorrectionsWhileReadingMarkTheFileChangedAndAreLogged) {
    zarvo_test::TempDir dir;
    zarvo_test::LogCapture log;
    auto file = loadBytes(dir, "a.ldr", joined({"0 model", "1 16 0 0 0 0 0 0 0 0 0 0 0 0 3001.dat"}));
    EXPECT_TRUE(file->mainChanged());
    EXPECT_FALSE(file->shadowChanged());
    EXPECT_TRUE(filetest::logHasLine(log, "line 2 | Matrix has all zeros, will use identity instead.")) << log.dump();
    EXPECT_TRUE(file->save(false));
    EXPECT_EQ(zarvo_test::readBytes(dir.file("a.ldr")),
              joined({"0 model", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat"}));
}

// Warnings and errors other than the analysis's guesses at the kind of a file.
static int problemCount(const zarvo_test::LogCapture& log) {
    int n = 0;
    for (const zarvo_test::LogEntry& e : log.entries())
        if (e.level <= logLevelWarning && e.message != "Filetype is unknown, will try to guess it." &&
            e.message.rfind("Subfile is described as a model in the header", 0) != 0)
            ++n;
    return n;
}

// A line the reading corrects is saved with the numbers it was read with, in models (3
// decimals) as in parts (6), so no rounding undoes the correction: it reads back without a new
// one, and load, save, load and save give the same file.
TEST(TLDFileLoad, CorrectedLinesReadBackWithoutNewCorrections) {
    struct Case {
        const char* title;
        const char* line;
        const char* saved;
    } cases[] = {
        {"singular once rounded", "1 16 0 0 0 1 0 0 0 0.0001 0 0 0 1 s/3001s01.dat",
         "1 16 0 0 0 1 0 0 0 0.0001 0 0 0 1 s\\3001s01.dat"},
        {"singular once rounded in parts too", "1 16 0 0 0 1 0 0 0 0.0000001 0 0 0 1 s/3001s01.dat",
         "1 16 0 0 0 1 0 0 0 0.0000001 0 0 0 1 s\\3001s01.dat"},
        {"near-degenerate quad", "4 16 0 0.0003 -0.0004 0 0 -0.0004 1 1 0 1 0 -0.0002",
         "4 16 0 0.0003 -0.0004 0 0 -0.0004 1 0 -0.0002 1 1 0"},
        {"twisted quad", "4 16 0.9997 0 0 1 1 0 0 0.0008 0 -0.0021 -0.0007 0",
         "4 16 0.9997 0 0 0 0.0008 0 1 1 0 -0.0021 -0.0007 0"},
        {"slightly non-flat quad", "4 16 0 0 0 1 1 0 1 0 0 0 1 0.0387585",
         "4 16 0 0 0 1 0 0 1 1 0 0 1 0.0387585"},
        {"non-flat quad with a thin triangle", "4 16 0.0003 0.0004 0 1 1 0 -0.0003 0.0001 0 0.9997 0 0",
         "3 16 0.0003 0.0004 0 1 1 0 -0.0003 0.0001 0\r\n3 16 0.0003 0.0004 0 -0.0003 0.0001 0 0.9997 0 0"},
        {"thin twisted quad", "4 16 0 0 0 1 0.0004 0 1 0 0 0 0.0004 0", "4 16 0 0 0 1 0 0 1 0.0004 0 0 0.0004 0"},
        {"static conditional line", "5 24 0 0 0 0.0004 0 0 0 0 0 1 1 1", "2 24 0 0 0 0.0004 0 0"},
        {"unrepairable once rounded", "1 16 0 0 0 0.0001 0 0 0 0.0001 0 0 0 1 s/x.dat",
         "1 16 0 0 0 0.0001 0 0 0 0.0001 0 0 0 1 s\\x.dat"},
    };
    for (const Case& c : cases) {
        for (const bool part : {false, true}) {
            SCOPED_TRACE(std::string(c.title) + (part ? " in a part" : " in a model"));
            zarvo_test::TempDir dir;
            const std::string name = part ? "p.dat" : "m.ldr";
            // Geometry makes a file without a type line a part: the model says it is one.
            const std::vector<std::string> head =
                part ? std::vector<std::string>{"0 x"} : std::vector<std::string>{"0 x", "0 !LDRAW_ORG Model"};
            std::vector<std::string> inputLines = head;
            inputLines.push_back(c.line);
            const std::string input = joined(inputLines);
            zarvo_test::writeBytes(dir.file(name), input);
            // A model as read from disk; a part as the library reads it, which marks it a part.
            zarvo_test::DocFixture docs;
            std::vector<std::unique_ptr<TLDFile>> models;
            auto load = [&]() -> TLDFile* {
                if (part)
                    return docs.load(filetest::internal(dir.file(name)).toUtf8(),
                                     zarvo_test::readBytes(dir.file(name)), {0, true});
                models.push_back(loadBytes(dir, name, zarvo_test::readBytes(dir.file(name))));
                return models.back().get();
            };
            zarvo_test::LogCapture log;
            TLDFile* first = load();
            const bool kept = log.contains("it will be saved as read");
            EXPECT_TRUE(first->mainChanged());
            ASSERT_TRUE(first->save(false));
            const std::string saved = zarvo_test::readBytes(dir.file(name));
            EXPECT_FALSE(kept) << log.dump();
            std::vector<std::string> expectedLines = head;
            expectedLines.push_back(c.saved);
            EXPECT_EQ(saved, joined(expectedLines));

            log.clear();
            TLDFile* second = load();
            EXPECT_EQ(problemCount(log), 0) << log.dump();
            EXPECT_FALSE(second->mainChanged());
            // Regenerated from what it read, the second save writes the first one's text.
            for (TLDLineBase* line : second->lines())
                line->markChanged();
            ASSERT_TRUE(second->save(false));
            EXPECT_EQ(zarvo_test::readBytes(dir.file(name)), saved);
        }
    }
}

// A number beyond the range of its field (float coordinates of types 2 to 5, double values
// of type 1) makes its line malformed: reported, and written back as read even when every
// line is regenerated, never as "inf" that would read back as 0.
TEST(TLDFileLoad, NumbersBeyondTheirRangeKeepTheLineAsRead) {
    const std::string digits40 = "1" + std::string(39, '0');
    const std::string digits310 = "9" + std::string(309, '0');
    const std::string floatMax = "340282346638528859811704183484516925440";     // the largest float
    const std::string twoTo128 = "340282366920938463463374607431768211456";     // rounds to infinity
    struct Case {
        const char* title;
        std::string line;
        bool malformed;
    } cases[] = {
        {"position of a reference", "1 16 " + digits310 + " 0 0 1 0 0 0 1 0 0 0 1 3001.dat", true},
        {"matrix of a reference, negative", "1 4 0 0 0 1 0 0 0 -" + digits310 + ".25 0 0 0 1 3001.dat", true},
        {"40 digits in a reference", "1 16 " + digits40 + " 0 0 1 0 0 0 1 0 0 0 1 3001.dat", false},
        {"edge", "2 24 0 0 0 " + digits40 + " 0 0", true},
        {"triangle", "3 16 0 0 0 1 0 0 0 -" + digits40 + " 0", true},
        {"quad", "4 16 0 0 0 1 0 0 1 1 0 0 1 " + digits40, true},
        {"quad at the float limit", "4 16 0 0 0 1 0 0 1 1 0 0 1 " + twoTo128, true},
        {"conditional line, control point", "5 24 0 0 0 1 0 0 0 1 0 " + digits40 + " 0 1", true},
        {"texture-only triangle", "0 !: 3 16 0 0 0 1 0 0 0 " + digits40 + " 0", true},
        {"largest float", "2 24 0 0 0 " + floatMax + " 0 0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        zarvo_test::TempDir dir;
        const std::string input = joined({"0 x", c.line, "2 24 0 0 0 1 0 0"});
        zarvo_test::LogCapture log;
        auto file = loadBytes(dir, "m.ldr", input);
        ASSERT_EQ(file->lineCount(), 3);
        EXPECT_EQ(file->lineAt(1)->getTextState(), c.malformed ? tsMalformed : tsParsed);
        EXPECT_EQ(filetest::logHasLine(log, "line 2 | Number out of range detected, line will not be used."),
                  c.malformed)
            << log.dump();
        EXPECT_EQ(log.count(logLevelError), c.malformed ? 1 : 0) << log.dump();

        for (TLDLineBase* line : file->lines())
            line->markChanged();
        ASSERT_TRUE(file->save(false));
        const std::string saved = zarvo_test::readBytes(dir.file("m.ldr"));
        EXPECT_EQ(saved.find("inf"), std::string::npos) << saved;
        if (c.malformed) {
            EXPECT_EQ(saved, input);
        }
        auto again = loadBytes(dir, "m.ldr", saved);
        EXPECT_EQ(again->lineAt(1)->getTextState(), file->lineAt(1)->getTextState());
    }
}

// Random bytes (NUL, stray CR, broken UTF-8, no line feeds for long stretches) read without
// harm and save back byte for byte once the line ends are CR LF.
TEST(TLDFileLoad, BinaryGarbageReadsAndSavesBackUnchanged) {
    std::mt19937 rng(12345);
    int compared = 0;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        std::string bytes;
        int n = int(rng() % 5000);
        for (int i = 0; i < n; ++i) {
            unsigned r = rng() % 100;
            // Any byte a text may hold (control bytes make a file no text: refused below).
            const unsigned char any = (unsigned char)(rng() % 256);
            bytes += r < 3 ? '\n' : r < 10 ? char("0123 "[rng() % 5]) : char(any < 0x20 ? "\t\r\x1A\x1B"[any % 4] : any);
        }
        zarvo_test::TempDir dir;
        zarvo_test::LogCapture log;
        auto file = loadBytes(dir, "junk.ldr", bytes);
        EXPECT_TRUE(file->loadOk());

        // What reading keeps: lines at LF, CR dropped, a leading byte order mark skipped; written
        // with the first line end read (CR LF without any).
        const size_t firstLf = bytes.find('\n');
        const std::string end = firstLf != std::string::npos && (firstLf == 0 || bytes[firstLf - 1] != '\r') ? "\n" : "\r\n";
        std::string expected;
        std::string line;
        size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
        for (size_t i = start; i < bytes.size(); ++i) {
            if (bytes[i] == '\n') {
                expected += line + end;
                line.clear();
            } else if (bytes[i] != '\r') {
                line += bytes[i];
            }
        }
        if (!line.empty())
            expected += line + end;

        // Lines that corrected themselves are written corrected; everything else as read.
        bool corrected = false;
        for (const TLDLineBase* l : file->lines())
            corrected = corrected || l->getChangeState() != csUnchanged;
        file->lineChanged(nullptr);
        ASSERT_TRUE(file->save(false));
        if (!corrected) {
            ++compared;
            EXPECT_EQ(zarvo_test::readBytes(dir.file("junk.ldr")), expected);
        }
    }
    EXPECT_GE(compared, 10);

    // A control byte anywhere: nothing is read, nothing is written over.
    zarvo_test::TempDir dir;
    const std::string junk = "0 text\n" + std::string(7000, 'x') + '\x02' + "\n0 more\n";
    auto file = loadBytes(dir, "junk.ldr", junk);
    EXPECT_FALSE(file->loadOk());
    EXPECT_EQ(file->lineCount(), 0);
    EXPECT_EQ(zarvo_test::readBytes(dir.file("junk.ldr")), junk);
}

TEST(TLDFileLoad, ShadowContentIsAppendedBehindTheMarker) {
    zarvo_test::TempDir dir;
    ASSERT_TRUE(zplat::makeDir(dir.file("lib")));
    ASSERT_TRUE(zplat::makeDir(dir.file("shadow")));
    filetest::OneLocationLibrary lib;
    lib.folder = dir.file("lib/");
    lib.shadowFolder = dir.file("shadow/");
    zarvo_test::writeBytes(dir.file("lib/part.dat"), joined({"0 Part", "2 24 0 0 0 1 1 1"}));
    zarvo_test::writeBytes(dir.file("lib/plain.dat"), joined({"0 Plain"}));
    zarvo_test::writeBytes(dir.file("lib/set.mpd"), joined({"0 FILE a.ldr", fileLoadRef, "0 FILE b.ldr", fileLoadRef}));
    // Three shadow lines, one of a kind that shadow content may not hold.
    zarvo_test::writeBytes(dir.file("shadow/part.dat"), joined({"0 !ZARVO SNAP_CLEAR", "0 FILE x.ldr", "0 // note"}));
    zarvo_test::writeBytes(dir.file("shadow/set.mpd"), joined({"0 // note"}));

    {
        zarvo_test::LogCapture log;
        auto file = lib.load("part.dat");
        ASSERT_TRUE(file->loadOk());
        ASSERT_EQ(file->lines().count(), 6);
        EXPECT_EQ(file->shadowMarker(), file->lineAt(2));
        EXPECT_EQ(file->lineAt(2)->getMetaID(), 27);
        EXPECT_EQ(file->lineAt(4)->getTextState(), tsRefused);
        EXPECT_TRUE(log.contains("Using shadow file \"" + dir.file("shadow/part.dat") + "\".")) << log.dump();
        EXPECT_TRUE(log.has(logLevelInfo, "Appended 2 lines from the shadow file to this file.")) << log.dump();
        EXPECT_TRUE(filetest::logHasLine(log, "shadow | line 2 | Line type not supported in shadow content, it will be ignored."))
            << log.dump();
        // One subfile holds it all; the shadow lines are known as such.
        EXPECT_EQ(file->mainSubFile()->lineCount(), 6);
        EXPECT_FALSE(file->isShadowLine(file->lineAt(1)));
        EXPECT_TRUE(file->isShadowLine(file->lineAt(3)));
        EXPECT_TRUE(file->hasShadowContent());
        EXPECT_EQ(file->shadowPath().toUtf8(), filetest::internal(dir.file("shadow/part.dat")).toUtf8());
    }
    {
        // No shadow file: the marker is the last line all the same.
        zarvo_test::LogCapture log;
        auto file = lib.load("plain.dat");
        ASSERT_EQ(file->lines().count(), 2);
        EXPECT_EQ(file->shadowMarker(), file->lineAt(1));
        EXPECT_EQ(file->lineAt(1)->getSubFile(), file->mainSubFile());
        EXPECT_FALSE(log.contains("Using shadow file"));
    }
    {
        // A multi-part document can not take shadow content: no marker, so that nothing added
        // to its last subfile goes to a shadow file.
        zarvo_test::LogCapture log;
        auto file = lib.load("set.mpd");
        EXPECT_TRUE(filetest::logHasLine(log, "line 1 | Line type not supported when combined with shadow content, "
                                              "shadow content will not be used."))
            << log.dump();
        EXPECT_EQ(file->shadowMarker(), nullptr);
        EXPECT_EQ(file->lines().count(), 4);
        ASSERT_EQ(file->subFiles().count(), 2);

        // Without a shadow file nothing is said.
        zarvo_test::writeBytes(dir.file("lib/other.mpd"), joined({"0 FILE a.ldr", fileLoadRef}));
        log.clear();
        auto other = lib.load("other.mpd");
        EXPECT_EQ(other->shadowMarker(), nullptr);
        EXPECT_EQ(log.count(logLevelError), 0);
    }
    {
        // The option off: no marker.
        lib.shadowsOn = false;
        zarvo_test::LogCapture log;
        auto file = lib.load("part.dat");
        EXPECT_EQ(file->shadowMarker(), nullptr);
        EXPECT_EQ(file->lines().count(), 2);
        lib.shadowsOn = true;
    }
}

TEST(TLDFileLoad, ReadsThroughTheLocationAndRecordsTheFileTimes) {
    zarvo_test::TempDir dir;
    ASSERT_TRUE(zplat::makeDir(dir.file("lib")));
    filetest::OneLocationLibrary lib;
    lib.folder = dir.file("lib/");
    zarvo_test::writeBytes(dir.file("lib/a.dat"), "0 a\n");
    ASSERT_TRUE(zplat::setFileTime(dir.file("lib/a.dat"), 1000000000, 0));
    zarvo_test::LogCapture log;
    auto file = lib.load("a.dat");
    EXPECT_TRUE(file->loadOk());
    EXPECT_EQ(rawTexts(*file), Lines{"0 a"});
    EXPECT_EQ(file->mainFileTime(), 1000000000);
    EXPECT_EQ(file->shadowMarker(), nullptr);  // the location has no shadow library

    auto absent = lib.load("b.dat");
    EXPECT_FALSE(absent->loadOk());
    EXPECT_EQ(absent->mainFileTime(), 0);
}
