// The generated block a save writes for a path part: the fallback modes, the block's lines,
// fixed-colour sub parts, and the saved bytes against a golden file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "PathFixture.h"
#include "ldraw/meta/TPathMetas.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

using pathtest::Fixture;
using pathtest::straightHose;

namespace {

std::vector<std::string> texts(const TLDSubFile* s) { return zarvo_test::lineTexts(s); }

int indexOf(const std::vector<std::string>& lines, const std::string& text) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == text)
            return int(i);
    return -1;
}

std::string withMode(std::string text, const char* mode) {
    const std::string from = "[addFallBack=always]";
    text.replace(text.find(from), from.size(), std::string("[addFallBack=") + mode + "]");
    return text;
}

const std::string kPathContentSkin = "0 !ZARVO PATH_SKIN [donPart=seg.dat]\n";
const std::string kOldBlock =
    "\n0 !ZARVO GENERATED\n0 // old block\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 seg.dat\n1 16 0 -20 0 1 0 0 0 1 0 0 0 1 "
    "seg.dat\n"
    "1 16 0 -40 0 1 0 0 0 1 0 0 0 1 seg.dat\n1 16 0 -60 0 1 0 0 0 1 0 0 0 1 seg.dat\n"
    "1 16 0 -80 0 1 0 0 0 1 0 0 0 1 seg.dat\n1 16 0 -100 0 1 0 0 0 1 0 0 0 1 seg.dat\n"
    "1 16 0 -120 0 1 0 0 0 1 0 0 0 1 seg.dat\n1 16 0 -140 0 1 0 0 0 1 0 0 0 1 seg.dat\n\n\n";

TEST(PathContent, BlockOfAStraightHose) {
    Fixture f;
    TLDSubFile* s = f.load(straightHose(100, kPathContentSkin, "0 !ZARVO PATH_CAP [group=start] [part=end.dat]\n"));
    Fixture::generator(s)->regenerate(nullptr);
    const std::vector<std::string> lines = texts(s);
    const int gen = indexOf(lines, "0 !ZARVO GENERATED [generator=Zarvo 1.6d]");
    ASSERT_GT(gen, 0);
    EXPECT_EQ(lines[size_t(gen) - 1], "");  // an empty line before the block's meta
    const std::vector<std::string> head(lines.begin() + gen + 1, lines.begin() + gen + 17);
    EXPECT_EQ(head,
              (std::vector<std::string>{
                  "0 //This is the fallback LDraw content for above PATH configuration.",
                  "0 // Do not edit, any changes will be lost upon regeneration.",
                  "0 // The path is approx 40.00 mm (100.00) and exists out of 5 segments.",
                  "",
                  "0 //Some general hints about the document.",
                  "0 UNOFFICIAL PART",
                  "0 BFC CERTIFY CCW",
                  "",
                  "0 //Some of this content has been generated from other LDraw files, many thanks to all involved.",
                  "0 // Credits for \"end.dat\":",
                  "0 //  Author: Unknown",
                  "",
                  "0 //Start cap reference(s)",
                  "1 16 0 0 0 1 0 0 0 1 0 0 0 1 end.dat",
                  "",
                  "0 //Segments",
              }));
    // The donor's +Y faces the start of the path: placed upright, one per 20 LDU.
    EXPECT_EQ(lines[size_t(gen) + 17], "1 16 0 -10 0 1 0 0 0 1 0 0 0 1 seg.dat");
    EXPECT_EQ(lines.back(), "1 16 0 -90 0 1 0 0 0 1 0 0 0 1 seg.dat");
}

// A deformed skin's donor is credited together with the files it uses (each once), and the
// save's log names the subfile being generated while it is generated, and only then.
TEST(PathContent, DeformedDonorsCreditTheirDependenciesAndTheLogNamesTheSubfile) {
    Fixture f;
    f.docs.load("\\lib\\parts\\ring.dat", "0 Ring\n0 Author: Ring Maker\n3 16 -4 -10 0 4 -10 0 4 10 0\n",
                {2, true, nullptr, "ring.dat"});
    f.docs.load("\\lib\\parts\\tube.dat",
                "0 Tube\n0 Author: Tube Maker\n0 BFC CERTIFY CCW\n"
                "1 16 0 0 0 1 0 0 0 1 0 0 0 1 ring.dat\n1 16 0 5 0 1 0 0 0 1 0 0 0 1 ring.dat\n",
                {2, true, nullptr, "tube.dat"});
    TLDSubFile* s = f.load(straightHose(100, "0 !ZARVO PATH_SKIN [donPart=tube.dat] [donPlace=deform]\n"));
    ASSERT_TRUE(Fixture::prep(s));
    zarvo_test::LogCapture log;
    {
        TLogContext context("LDraw file save", std::string("hose.ldr"));
        context.subText = "before";
        context.hasSubText = true;
        Fixture::generator(s)->regenerate(&context);
        EXPECT_EQ(context.subText, "before");
        logMessage(&context, logLevelInfo, "after");
    }
    const std::vector<std::string> lines = texts(s);
    const int tube = indexOf(lines, "0 // Credits for \"tube.dat\":");
    const int ring = indexOf(lines, "0 // Credits for \"ring.dat\":");
    ASSERT_GT(tube, 0);
    ASSERT_GT(ring, tube);
    EXPECT_EQ(lines[size_t(tube) + 1], "0 //  Author: Tube Maker");
    EXPECT_EQ(lines[size_t(ring) + 1], "0 //  Author: Ring Maker");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), lines[size_t(ring)]), 1);
    bool named = false;
    for (const std::string& line : log.lines()) {
        if (line.find("Generating LDraw lines for path.") != std::string::npos) {
            EXPECT_NE(line.find("| " + s->subFileName().toUtf8() + " |"), std::string::npos) << line;
            named = true;
        }
        if (line.find("| after") != std::string::npos) {
            EXPECT_NE(line.find("| before |"), std::string::npos) << line;
        }
    }
    EXPECT_TRUE(named) << log.dump();
}

TEST(PathContent, FallbackModes) {
    struct Case {
        const char* mode;
        int location;    // library location kind of the file
        bool blockKept;  // the old block as it was
        bool metaKept;   // a GENERATED meta remains
        bool dirtyAfter;
    };
    const Case cases[] = {
        {"never", 0, true, true, true},    {"default", 0, false, true, false}, {"default", 6, false, false, false},
        {"always", 6, false, true, false}, {"remove", 0, false, false, false},
    };
    for (const Case& c : cases) {
        Fixture f;
        const std::string text =
            "0 !LDRAW_ORG Part UPDATE 2004-01\n" + withMode(straightHose(100, kPathContentSkin), c.mode) + kOldBlock;
        zarvo_test::DocOptions options;
        options.locationKind = c.location;
        TLDSubFile* s = f.docs.load("\\tmp\\hose.ldr", text, options)->mainSubFile();
        TPathGenerator* g = Fixture::generator(s);
        g->contentDirty = true;
        g->regenerate(nullptr);
        const std::vector<std::string> lines = texts(s);
        std::vector<std::string> saved;
        TStringList list;
        s->file()->getLines(list, false);
        for (int i = 0; i < list.count(); ++i)
            saved.push_back(list.strings[i]->toUtf8());
        SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.location));
        EXPECT_EQ(indexOf(saved, "0 !LDRAW_ORG Part UPDATE 2004-01"), -1);
        EXPECT_EQ(indexOf(lines, "0 // old block") >= 0, c.blockKept);
        EXPECT_EQ(g->getContentStart() >= 0, c.metaKept);
        EXPECT_EQ(g->contentDirty, c.dirtyAfter);
        if (!c.blockKept) {
            EXPECT_NE(lines.back(), "");                                               // no trailing empty lines
            EXPECT_EQ(indexOf(lines, "1 16 0 -140 0 1 0 0 0 1 0 0 0 1 seg.dat"), -1);  // the old rest went
        }
    }
}

TEST(PathContent, CleanBlockIsNotRewritten) {
    Fixture f;
    TLDSubFile* s = f.load(straightHose(100, kPathContentSkin));
    TPathGenerator* g = Fixture::generator(s);
    g->regenerate(nullptr);
    TLDLineBase* first = s->lineAt(g->getContentStart() + 1);
    g->regenerate(nullptr);
    EXPECT_EQ(s->lineAt(g->getContentStart() + 1), first);
    // A changed point makes the next save write the block again.
    auto* point = dynamic_cast<TPathPointMetaLine*>(s->lineAt(5));
    ASSERT_NE(point, nullptr);
    TMatrix m = point->posOri;
    m.setPos(TPoint3(0, -60, 0));
    point->setMatrix(m);
    EXPECT_TRUE(g->contentDirty);
    g->regenerate(nullptr);
    EXPECT_NE(indexOf(texts(s), "0 // The path is approx 24.00 mm (60.00) and exists out of 3 segments."), -1);
}

TEST(PathContent, FixedColourSkinsGoToSubParts) {
    Fixture f;
    const std::string skins =
        "0 !ZARVO PATH_SKIN [donPart=seg.dat] [segsCnt=1] [segsGrp=0]\n"
        "0 !ZARVO PATH_SKIN [donCol=4] [donPart=seg.dat] [segsCnt=1]\n"
        "0 !ZARVO PATH_SKIN [donPart=seg.dat]\n";
    TLDSubFile* s = f.load(straightHose(100, skins));
    Fixture::generator(s)->regenerate(nullptr);
    const std::vector<std::string> lines = texts(s);
    EXPECT_EQ(lines.front(), "0 FILE main.ldr");
    EXPECT_EQ(s->subFileName().toUtf8(), "main.ldr");
    const int fixed = indexOf(lines, "0 //Fixed color segments");
    ASSERT_GT(fixed, 0);
    EXPECT_EQ(lines[size_t(fixed) + 1], "0 //  Skin meta #2 is using a static color.");
    EXPECT_EQ(lines[size_t(fixed) + 3], "1 4 0 0 0 1 0 0 0 1 0 0 0 1 main_subPart1.ldr");
    const int sub = indexOf(lines, "0 FILE main_subPart1.ldr");
    ASSERT_GT(sub, fixed);
    EXPECT_EQ(lines[size_t(sub) + 1], "0 Hose_subPart1");
    EXPECT_EQ(lines[size_t(sub) + 2], "0 Name: main_subPart1.ldr");
    EXPECT_EQ(lines[size_t(sub) + 3], "0 Author: Tester");
    EXPECT_EQ(lines[size_t(sub) + 5], "0 !ZARVO GENERATED [generator=Zarvo 1.6d] [master=main.ldr]");
    EXPECT_EQ(lines[size_t(sub) + 6],
              "0 //This is additional fallback LDraw content for the \"main.ldr\" PATH configuration.");
    // The sub part holds the colour 4 segment only, the part the others.
    int partSegments = 0, subSegments = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind("1 16 ", 0) == 0 && lines[i].find("seg.dat") != std::string::npos)
            ++(int(i) < sub ? partSegments : subSegments);
    EXPECT_EQ(subSegments, 1);
    EXPECT_GE(partSegments, 2);
}

TEST(PathContent, SubPartNamesAvoidTakenOnes) {
    Fixture f;
    TLDFile* file = f.docs.load("\\tmp\\multi.ldr",
                                "0 FILE hose.ldr\n" + straightHose(40, kPathContentSkin) + "0 FILE HOSE_subPart1.ldr\n0 taken\n");
    auto* g = Fixture::generator(file->mainSubFile());
    ASSERT_NE(g, nullptr);
    TString suffix("_subPart1"), full;
    g->makeSubPartName(suffix, full);
    EXPECT_EQ(full.toUtf8(), "hose_subPart11.ldr");
    EXPECT_EQ(suffix.toUtf8(), "_subPart11");
}

TEST(PathContent, InsertMetaLineModes) {
    Fixture f;
    TLDSubFile* s = f.load(straightHose(100, kPathContentSkin, "0 !ZARVO PATH_SKIN [donPart=seg.dat] [donCol=2]\n") +
                           "\n0 !ZARVO GENERATED\n0 // block\n");
    auto* g = Fixture::generator(s);
    const int gen = g->getContentStart();
    auto newLength = [&] { return makeLine(s, TString("0 !ZARVO PATH_LENGTH")); };
    auto newSkin = [&] { return makeLine(s, TString("0 !ZARVO PATH_SKIN [donPart=x.dat]")); };
    int pos = 99;
    EXPECT_EQ(g->insertMetaLine(pos, makeLine(s, TString("0 // zero")), 0), gen);  // never behind the meta
    pos = 0;
    EXPECT_EQ(g->insertMetaLine(pos, makeLine(s, TString("0 // one")), 1), gen + 1);
    // Mode 2 after the last skin, mode 3 before the last of two.
    pos = 0;
    EXPECT_EQ(g->insertMetaLine(pos, newSkin(), 2), 8);
    pos = 0;
    EXPECT_EQ(g->insertMetaLine(pos, newSkin(), 3), 8);
    // The first length option: behind an empty line in front of the GENERATED meta.
    pos = 0;
    const int at = g->insertMetaLine(pos, newLength(), 2);
    EXPECT_EQ(s->lineAt(at - 1)->text().toUtf8(), "");
    EXPECT_EQ(s->lineAt(at - 2)->text().toUtf8(), "0 // one");
    EXPECT_EQ(s->lineAt(at + 1)->getMetaID(), metaGenerated);
    pos = 0;
    EXPECT_EQ(g->insertMetaLine(pos, newLength(), 4), -1);
}

// Hoses of library parts (donors placed as references, and a donor bent along the curve),
// saved by the file and compared with golden files.
TEST(PathContent, SavedHosesMatchTheGoldenFiles) {
    const std::string library = zarvo_test::unpackedLibraryDir();
    if (library.empty())
        GTEST_SKIP() << "the LDraw library (ZARVO_LDRAW_DATA) is not available";
    for (const std::string name : {"hose", "hose_deform"}) {
        SCOPED_TRACE(name);
        Fixture f;
        f.docs.libraryRoot = library;
        const std::string data = ZARVO_TEST_DATA_DIR "/generated/";
        zarvo_test::TempDir dir;
        std::filesystem::copy_file(data + name + ".ldr", dir.file(name + ".ldr"));
        std::string internal = dir.file(name + ".ldr");
        for (char& c : internal)
            c = c == '/' ? '\\' : c;
        TLDFile* file = f.docs.load(internal, zarvo_test::readBytes(data + name + ".ldr"));
        TLDSubFile* s = file->mainSubFile();
        ASSERT_NE(Fixture::generator(s), nullptr);
        // No block yet: the file can be saved with no edit.
        EXPECT_TRUE(file->mainChanged());
        ASSERT_TRUE(file->save(false));
        const std::string once = zarvo_test::readBytes(dir.file(name + ".ldr"));
        const std::string actual = ZARVO_TEST_OUTPUT_DIR "/" + name + "_saved.actual.ldr";
        const bool same = once == zarvo_test::readBytes(data + name + "_saved.ldr");
        if (!same)
            zarvo_test::writeBytes(actual, once);
        EXPECT_TRUE(same) << "written: " << actual;
        s->lineAt(0)->markChanged();
        ASSERT_TRUE(file->save(false));
        EXPECT_EQ(zarvo_test::readBytes(dir.file(name + ".ldr")), once);
    }
}

}  // namespace

// Every file type line of the header goes with the first regeneration (the generated block
// carries its own), a second one written with a leading blank too: a clean part saves the same
// text again.
TEST(PathContent, SecondRegenerationChangesNoHeaderLine) {
    const char* headers[] = {" 0 OFFICIAL PART\n", "0 !LDRAW_ORG Part UPDATE 2004-01\n 0 OFFICIAL PART\n",
                             "0 UNOFFICIAL PART\n0  UNOFFICIAL   PART\n 0 OFFICIAL PART\n"};
    for (const char* header : headers) {
        SCOPED_TRACE(header);
        Fixture f;
        std::string text = straightHose(100, kSkin);
        text.insert(text.find("0 !ZARVO CONTENT"), header);
        TLDSubFile* s = f.load(text);
        TPathGenerator* g = Fixture::generator(s);
        auto saved = [s] {
            TStringList list;
            s->file()->getLines(list, false);
            std::string out;
            for (int i = 0; i < list.count(); ++i)
                out += list.strings[i]->toUtf8() + "\n";
            return out;
        };
        g->regenerate(nullptr);
        const std::string first = saved();
        EXPECT_EQ(first.find("OFFICIAL PART"), first.find("0 UNOFFICIAL PART\n0 BFC CERTIFY CCW") + 4) << first;
        EXPECT_EQ(first.find("OFFICIAL PART"), first.rfind("OFFICIAL PART")) << first;
        EXPECT_EQ(first.find("LDRAW_ORG"), std::string::npos) << first;
        g->regenerate(nullptr);
        EXPECT_EQ(saved(), first);
        EXPECT_FALSE(g->contentDirty);
    }
}
