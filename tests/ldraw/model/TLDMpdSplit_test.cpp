#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DocFixture.h"
#include "FileTestSupport.h"
#include "ldraw/model/TLDMpdSplit.h"
#include "support/LogCapture.h"

using filetest::loadBytes;
using filetest::outsideTexts;
using filetest::subFileTexts;
using Lines = std::vector<std::string>;

namespace {

const char* const ref = "1 16 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat";
const char* const edge = "2 24 0 0 0 1 1 1";

struct SplitCase {
    const char* title;
    Lines input;
    std::vector<Lines> subFiles;  // the lines of each subfile, main first
    Lines outside;                // lines that belong to no subfile
    Lines warnings;               // in order
    int mpdCount;                 // number in the MPD information, 0 when none is expected
    bool changed;                 // the split changed the file
    Lines written;                // what a save writes, when it differs from the input
};

const std::string forced =
    "First \"FILE\" meta found after valid content, will force a new \"FILE\" meta for preceding subfile.";
const std::string moved =
    "GENERATED slave content not directly behind its master, will move it internally. This might cause wrong "
    "line number reporting on some or all remaning log lines for this file.";
const std::string unknownType =
    "GENERATED master is of an unknown type, will use subfile as is. Upgrading Zarvo to the latest version might "
    "fix this.";
const std::string cycle = "GENERATED masters name each other in a cycle, the master of this subfile is ignored.";

const SplitCase splitCases[] = {
    {"two FILE blocks",
     {"0 FILE a.ldr", ref, ref, "0 FILE b.ldr", ref},
     {{"0 FILE a.ldr", ref, ref}, {"0 FILE b.ldr", ref}}, {}, {}, 2, false, {}},
    {"drawable content before the first FILE gets a forced main.ldr",
     {"0 a comment", edge, "0 FILE a.ldr", ref},
     {{"0 FILE main.ldr", "0 a comment", edge}, {"0 FILE a.ldr", ref}}, {}, {forced}, 2, true,
     {"0 FILE main.ldr", "0 a comment", edge, "0 FILE a.ldr", ref}},
    {"header lines before the first FILE stay outside, the first FILE block is the main model",
     {"0 Big model", "0 Name: big.mpd", "0 Author: someone", "0 !LICENSE Redistributable under CCAL version 2.0",
      "0 // written by some tool", "0 !ZARVO CONTENT [type=path]", "", "0 FILE a.ldr", ref, "0 FILE b.ldr", ref},
     {{"0 FILE a.ldr", ref}, {"0 FILE b.ldr", ref}},
     {"0 Big model", "0 Name: big.mpd", "0 Author: someone", "0 !LICENSE Redistributable under CCAL version 2.0",
      "0 // written by some tool", "0 !ZARVO CONTENT [type=path]", ""},
     {}, 2, false, {}},
    {"header lines before a single FILE block",
     {"0 a comment", "0 FILE a.ldr", ref}, {{"0 FILE a.ldr", ref}}, {"0 a comment"}, {}, 0, false, {}},
    {"a forced name no FILE line uses",
     {ref, "0 FILE main.ldr", ref, "0 FILE main1.ldr"},
     {{"0 FILE main2.ldr", ref}, {"0 FILE main.ldr", ref}, {"0 FILE main1.ldr"}}, {}, {forced}, 3, true,
     {"0 FILE main2.ldr", ref, "0 FILE main.ldr", ref, "0 FILE main1.ldr"}},
    {"the forced name is unique ignoring letter case",
     {ref, "0 FILE Main.LDR", ref},
     {{"0 FILE main1.ldr", ref}, {"0 FILE Main.LDR", ref}}, {}, {forced}, 2, true,
     {"0 FILE main1.ldr", ref, "0 FILE Main.LDR", ref}},
    {"NOFILE before any content",
     {"0 NOFILE", "0 FILE a.ldr", ref},
     {{"0 NOFILE"}, {"0 FILE a.ldr", ref}}, {},
     {"\"NOFILE\" meta found before any valid content. This will result in a empty main subfile."}, 2, false, {}},
    {"NOFILE ends a FILE block; content after it is left out",
     {"0 FILE a.ldr", ref, "0 NOFILE", "", ref, edge, "0 FILE b.ldr", ref},
     {{"0 FILE a.ldr", ref}, {"0 FILE b.ldr", ref}}, {"0 NOFILE", "", ref, edge},
     {"Content after \"NOFILE\" without leading \"FILE\", ignoring.",
      "Content after \"NOFILE\" without leading \"FILE\", ignoring."},
     2, false, {}},
    {"NOFILE ends main content without FILE",
     {ref, "0 NOFILE"}, {{ref, "0 NOFILE"}}, {}, {}, 0, false, {}},
    {"a second NOFILE",
     {"0 FILE a.ldr", ref, "0 NOFILE", "0 NOFILE"},
     {{"0 FILE a.ldr", ref}}, {"0 NOFILE", "0 NOFILE"}, {"Duplicate \"NOFILE\" found, ignored."}, 0, false, {}},
    {"only empty lines (the main subfile's NOFILE line is never written)",
     {"", "  ", ""}, {{""}}, {"", "  ", ""}, {}, 0, false, {}},
    {"GENERATED slaves before their master move behind it, reported once",
     {"0 FILE main.ldr", ref,
      "0 FILE gen1.ldr", "0 !ZARVO GENERATED [master=hose.ldr]", edge,
      "0 FILE gen2.ldr", "0 !ZARVO GENERATED [master=HOSE.LDR]", edge, edge,
      "0 FILE hose.ldr", "0 !ZARVO CONTENT [type=path]", "0 hose points"},
     {{"0 FILE main.ldr", ref},
      {"0 FILE hose.ldr", "0 !ZARVO CONTENT [type=path]", "0 hose points",
       "0 FILE gen1.ldr", "0 !ZARVO GENERATED [master=hose.ldr]", edge,
       "0 FILE gen2.ldr", "0 !ZARVO GENERATED [master=HOSE.LDR]", edge, edge}},
     {}, {moved}, 4, false,
     {"0 FILE main.ldr", ref, "0 FILE hose.ldr", "0 !ZARVO CONTENT [type=path]", "0 hose points",
      "0 FILE gen1.ldr", "0 !ZARVO GENERATED [master=hose.ldr]", edge,
      "0 FILE gen2.ldr", "0 !ZARVO GENERATED [master=HOSE.LDR]", edge, edge}},
    {"a GENERATED slave behind another subfile joins its master in front",
     {"0 FILE spring.ldr", "0 !ZARVO CONTENT [type=spring]",
      "0 FILE other.ldr", ref,
      "0 FILE gen.ldr", "0 !ZARVO GENERATED [master=spring.ldr]", edge},
     {{"0 FILE spring.ldr", "0 !ZARVO CONTENT [type=spring]",
       "0 FILE gen.ldr", "0 !ZARVO GENERATED [master=spring.ldr]", edge},
      {"0 FILE other.ldr", ref}},
     {}, {moved}, 3, false,
     {"0 FILE spring.ldr", "0 !ZARVO CONTENT [type=spring]", "0 FILE gen.ldr",
      "0 !ZARVO GENERATED [master=spring.ldr]", edge, "0 FILE other.ldr", ref}},
    {"a GENERATED slave right behind its master stays where it is",
     {"0 FILE hose.ldr", "0 !ZARVO CONTENT [type=path]", "0 FILE gen.ldr", "0 !ZARVO GENERATED [master=hose.ldr]"},
     {{"0 FILE hose.ldr", "0 !ZARVO CONTENT [type=path]", "0 FILE gen.ldr", "0 !ZARVO GENERATED [master=hose.ldr]"}},
     {}, {}, 2, false, {}},
    {"a GENERATED master naming itself is removed",
     {"0 FILE gen.ldr", "0 !ZARVO GENERATED [master=gen.ldr] [kind=x]", edge},
     // The meta is written anew: it names this program as its generator.
     {{"0 FILE gen.ldr", "0 !ZARVO GENERATED [generator=Zarvo 1.6d] [kind=x]", edge}}, {},
     {"Invalid use of GENERATED master property (points to self).",
      "Can not manage a GENERATED content block without a known content type, subfile will be used static."},
     0, true,
     {"0 FILE gen.ldr", "0 !ZARVO GENERATED [generator=Zarvo 1.6d] [kind=x]", edge}},
    {"an unknown GENERATED master",
     {"0 FILE gen.ldr", "0 !ZARVO GENERATED [master=nowhere.ldr]"},
     {{"0 FILE gen.ldr", "0 !ZARVO GENERATED [master=nowhere.ldr]"}}, {},
     {"Unkown GENERATED master \"nowhere.ldr\", subfile will be used as is."}, 0, false, {}},
    {"a GENERATED master without content type",
     {"0 FILE plain.ldr", ref, "0 FILE gen.ldr", "0 !ZARVO GENERATED [master=plain.ldr]"},
     {{"0 FILE plain.ldr", ref}, {"0 FILE gen.ldr", "0 !ZARVO GENERATED [master=plain.ldr]"}}, {},
     {"GENERATED master is of an unknown type, will use subfile as is. Upgrading Zarvo to the latest version "
      "might fix this."},
     2, false, {}},
    {"masters naming each other: the first leads, the other joins it in place",
     {"0 FILE a.ldr", "0 !ZARVO CONTENT [type=path]", "0 !ZARVO GENERATED [master=b.ldr]",
      "0 FILE b.ldr", "0 !ZARVO CONTENT [type=path]", "0 !ZARVO GENERATED [master=a.ldr]"},
     {{"0 FILE a.ldr", "0 !ZARVO CONTENT [type=path]", "0 !ZARVO GENERATED [master=b.ldr]",
       "0 FILE b.ldr", "0 !ZARVO CONTENT [type=path]", "0 !ZARVO GENERATED [master=a.ldr]"}},
     {}, {cycle}, 2, false, {}},
    {"a cycle of three: the first leads, the last joins it, the middle one names a slave and stays apart",
     {"0 FILE a.ldr", "0 !ZARVO CONTENT [type=path]", "0 !ZARVO GENERATED [master=b.ldr]",
      "0 FILE b.ldr", "0 !ZARVO CONTENT [type=path]", "0 !ZARVO GENERATED [master=c.ldr]",
      "0 FILE c.ldr", "0 !ZARVO CONTENT [type=path]", "0 !ZARVO GENERATED [master=a.ldr]"},
     {{"0 FILE a.ldr", "0 !ZARVO CONTENT [type=path]", "0 !ZARVO GENERATED [master=b.ldr]",
       "0 FILE c.ldr", "0 !ZARVO CONTENT [type=path]", "0 !ZARVO GENERATED [master=a.ldr]"},
      {"0 FILE b.ldr", "0 !ZARVO CONTENT [type=path]", "0 !ZARVO GENERATED [master=c.ldr]"}},
     {}, {cycle, unknownType, moved}, 3, false,
     {"0 FILE a.ldr", "0 !ZARVO CONTENT [type=path]", "0 !ZARVO GENERATED [master=b.ldr]",
      "0 FILE c.ldr", "0 !ZARVO CONTENT [type=path]", "0 !ZARVO GENERATED [master=a.ldr]",
      "0 FILE b.ldr", "0 !ZARVO CONTENT [type=path]", "0 !ZARVO GENERATED [master=c.ldr]"}},
    {"a slave whose master joins another master stays apart, whatever the order",
     {"0 FILE c.ldr", "0 !ZARVO GENERATED [master=b.ldr]", edge,
      "0 FILE b.ldr", "0 !ZARVO CONTENT [type=path]", "0 !ZARVO GENERATED [master=a.ldr]",
      "0 FILE a.ldr", "0 !ZARVO CONTENT [type=path]"},
     {{"0 FILE c.ldr", "0 !ZARVO GENERATED [master=b.ldr]", edge},
      {"0 FILE a.ldr", "0 !ZARVO CONTENT [type=path]",
       "0 FILE b.ldr", "0 !ZARVO CONTENT [type=path]", "0 !ZARVO GENERATED [master=a.ldr]"}},
     {}, {unknownType, moved}, 3, false,
     {"0 FILE c.ldr", "0 !ZARVO GENERATED [master=b.ldr]", edge,
      "0 FILE a.ldr", "0 !ZARVO CONTENT [type=path]",
      "0 FILE b.ldr", "0 !ZARVO CONTENT [type=path]", "0 !ZARVO GENERATED [master=a.ldr]"}},
};

}  // namespace

TEST(TLDMpdSplit, StructuralCasesSplitRepairAndReport) {
    for (const SplitCase& c : splitCases) {
        SCOPED_TRACE(c.title);
        zarvo_test::TempDir dir;
        zarvo_test::LogCapture log;
        auto file = loadBytes(dir, "doc.mpd", filetest::joined(c.input));

        ASSERT_EQ(file->subFiles().count(), int(c.subFiles.size()));
        for (size_t k = 0; k < c.subFiles.size(); ++k)
            EXPECT_EQ(subFileTexts(file->subFiles()[int(k)]), c.subFiles[k]) << "subfile " << k;
        EXPECT_EQ(outsideTexts(*file), c.outside);
        EXPECT_EQ(filetest::warningsBesideKindGuess(log), c.warnings) << log.dump();
        std::string info = "File is a multi part document (MPD), containing " + std::to_string(c.mpdCount) +
                           " subfiles.";
        EXPECT_EQ(log.has(logLevelInfo, info), c.mpdCount > 0) << log.dump();
        EXPECT_EQ(file->isMPD(), c.mpdCount > 0);
        EXPECT_EQ(file->mainChanged(), c.changed);

        // Windows and line owners agree.
        for (const TLDSubFile* s : file->subFiles())
            for (int i = 0; i < s->lineCount(); ++i) {
                EXPECT_EQ(s->lineAt(i)->getSubFile(), s);
                EXPECT_EQ(s->lineAt(i)->getIndex(), i);
            }

        // What a save writes: the input, or the repaired text.
        file->lineChanged(nullptr);
        ASSERT_TRUE(file->save(false));
        EXPECT_EQ(zarvo_test::readBytes(dir.file("doc.mpd")),
                  filetest::joined(c.written.empty() ? c.input : c.written));
    }
}

TEST(TLDMpdSplit, ASavedSplitReadsBackAsTheSameDocument) {
    // Whatever a load moved, a save and a second load keep: the same subfiles, the same main
    // model and the same bytes.
    for (const SplitCase& c : splitCases) {
        SCOPED_TRACE(c.title);
        zarvo_test::TempDir dir;
        zarvo_test::LogCapture log;
        auto first = loadBytes(dir, "doc.mpd", filetest::joined(c.input));
        first->lineChanged(nullptr);
        ASSERT_TRUE(first->save(false));
        const std::string saved = zarvo_test::readBytes(dir.file("doc.mpd"));
        auto second = loadBytes(dir, "doc.mpd", saved);
        ASSERT_EQ(second->subFiles().count(), first->subFiles().count());
        for (int k = 0; k < first->subFiles().count(); ++k)
            EXPECT_EQ(subFileTexts(second->subFiles()[k]), subFileTexts(first->subFiles()[k])) << "subfile " << k;
        second->lineChanged(nullptr);
        ASSERT_TRUE(second->save(false));
        EXPECT_EQ(zarvo_test::readBytes(dir.file("doc.mpd")), saved);
    }
}

TEST(TLDMpdSplit, ManySlavesInFrontOfTheirMasterJoinItInFileOrder) {
    const int slaves = 50000;
    std::string text = "0 FILE main.ldr\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 hose.ldr\n";
    for (int i = 0; i < slaves; ++i)
        text += "0 FILE gen" + std::to_string(i) + ".ldr\n0 !ZARVO GENERATED [master=" +
                (i % 2 ? "hose.ldr" : "HOSE.LDR") + "]\n" + edge + "\n";
    text += "0 FILE hose.ldr\n0 !ZARVO CONTENT [type=path]\n";
    zarvo_test::DocFixture docs;
    zarvo_test::LogCapture log;
    TLDFile* file = docs.load("\\tmp\\hoses.mpd", text);

    ASSERT_EQ(file->subFiles().count(), 2);
    TLDSubFile* hose = file->subFiles()[1];
    ASSERT_EQ(hose->lineCount(), 2 + 3 * slaves);
    EXPECT_EQ(file->mainSubFile()->lineAt(1)->getRefSubFile(), hose);
    const std::vector<std::string> lines = zarvo_test::lineTexts(hose);
    EXPECT_EQ(lines[0], "0 FILE hose.ldr");
    int outOfOrder = 0;
    for (int i = 0; i < slaves; ++i)
        outOfOrder += lines[size_t(2 + 3 * i)] != "0 FILE gen" + std::to_string(i) + ".ldr";
    EXPECT_EQ(outOfOrder, 0);
    EXPECT_EQ(filetest::warningsBesideKindGuess(log), Lines{moved});

    TString name("HOSE.ldr");
    EXPECT_EQ(file->findSubFile(name), hose);
    EXPECT_EQ(name.toUtf8(), "hose.ldr");
    name = TString("gen7.ldr");
    EXPECT_EQ(file->findSubFile(name), nullptr);  // joined its master
    EXPECT_FALSE(file->isNameUnique(TString("Main.ldr"), hose));
}

TEST(TLDMpdSplit, AFileOfEmptyLinesGetsANoFileMainSubFile) {
    zarvo_test::TempDir dir;
    auto file = loadBytes(dir, "empty.ldr", "\n\n");
    ASSERT_EQ(file->mainSubFile()->lineCount(), 1);
    EXPECT_EQ(file->mainSubFile()->firstIndex(), 0);
    const TLDLineBase* noFile = file->mainSubFile()->lineAt(0);
    EXPECT_EQ(noFile->getMetaID(), 20);
    EXPECT_EQ(noFile->getTextState(), tsSuppressed);

    auto nothing = loadBytes(dir, "nothing.ldr", "");
    EXPECT_EQ(nothing->lines().count(), 0);
    EXPECT_EQ(nothing->mainSubFile()->firstIndex(), -1);
    EXPECT_EQ(nothing->subFiles().count(), 1);
}

TEST(TLDMpdSplit, NamesFollowTheFileLines) {
    zarvo_test::TempDir dir;
    zarvo_test::LogCapture log;
    auto file = loadBytes(dir, "set.mpd", filetest::joined({"0 FILE car.ldr", ref, "0 FILE wheel.ldr", ref}));
    ASSERT_EQ(file->subFiles().count(), 2);
    EXPECT_EQ(file->subFiles()[0]->subFileName().toUtf8(), "car.ldr");
    EXPECT_EQ(file->subFiles()[0]->fileName().toUtf8(), "set.mpd");
    EXPECT_EQ(file->subFiles()[1]->subFileName().toUtf8(), "wheel.ldr");
    EXPECT_TRUE(file->subFiles()[1]->subFilePath().endsWith(TString("set.mpd?wheel.ldr")));
    EXPECT_EQ(file->subFiles()[0]->fileLine(), file->lineAt(0));
    EXPECT_EQ(file->subFiles()[1]->fileLine(), file->lineAt(2));

    auto plain = loadBytes(dir, "car.ldr", filetest::joined({"0 Car", ref}));
    ASSERT_EQ(plain->subFiles().count(), 1);
    EXPECT_EQ(plain->subFiles()[0]->subFileName().toUtf8(), "car.ldr");
    EXPECT_EQ(plain->subFiles()[0]->fileLine(), nullptr);
    EXPECT_FALSE(plain->isMPD());
}

TEST(TLDMpdSplit, FlushClosesOneRangeAndClearsThePendingMetas) {
    TLDSubFileRanges ranges;
    TLDLineBase* generated = reinterpret_cast<TLDLineBase*>(&ranges);
    TLDLineBase* content = nullptr;
    flushSubFileRange(-1, 5, generated, content, ranges);
    EXPECT_EQ(ranges.count, 0);
    EXPECT_EQ(generated, reinterpret_cast<TLDLineBase*>(&ranges));
    flushSubFileRange(3, 7, generated, content, ranges);
    flushSubFileRange(8, -1, generated, content, ranges);
    ASSERT_EQ(ranges.count, 2);
    EXPECT_EQ(ranges.firsts, (std::vector<int>{3, 8}));
    EXPECT_EQ(ranges.counts, (std::vector<int>{5, 0}));
    EXPECT_EQ(ranges.generated[0], reinterpret_cast<TLDLineBase*>(&ranges));
    EXPECT_EQ(ranges.generated[1], nullptr);
    EXPECT_EQ(ranges.contentTypes, (std::vector<int>{0, 0}));
    EXPECT_EQ(generated, nullptr);
}
