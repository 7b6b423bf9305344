// The real parts library read straight from library.zip and unpacked into the build folder:
// both must give the same answers. Skipped when the data is absent.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "LibraryFixture.h"
#include "foundation/TStringList.h"
#include "ldraw/library/TDirListCache.h"
#include "ldraw/library/TLDSearchPathList.h"
#include "support/LogCapture.h"

using libtest::utf8;

namespace {

// The names of every type 1 line of a file (the rest of the line after the 14 numbers).
std::vector<TString> referencedNames(const std::string& nativePath) {
    TStringList lines;
    EXPECT_TRUE(lines.loadFromFile(libtest::internal(nativePath)));
    // The set drops repeats while out keeps the order of first use. The comparison is exact, so
    // names differing only in case are both kept.
    std::set<std::u16string> seen;
    std::vector<TString> out;
    for (int i = 0; i < lines.count(); ++i) {
        TString line = lines[i].trimmed();
        int pos = 0;
        if (line.readToken(pos) != TString("1"))
            continue;
        // The line type is already read; 13 more tokens skip the colour, the 3 position values and
        // the 9 matrix values. The name is the whole rest of the line, so names with spaces stay
        // in one piece.
        for (int k = 0; k < 13; ++k)
            line.readToken(pos);
        TString name = line.mid(pos).trimmed();
        if (!name.isEmpty() && seen.insert(name.str()).second)
            out.push_back(name);
    }
    return out;
}

// The result of one lookup, reduced to what must not depend on where the library lies.
struct Answer {
    bool found = false;
    std::string name;
    TLDLocationKind kind = lkNoLocation;
    std::string relFolder;  // the node's path below the library root
    // Up to three lines, then the line count as the last element: a file of two lines gives three
    // elements. Empty when the file was not found or not read.
    std::vector<std::string> firstLines;

    bool operator==(const Answer& o) const {
        return found == o.found && name == o.name && kind == o.kind && relFolder == o.relFolder &&
               firstLines == o.firstLines;
    }
};

class BothLibraries : public ::testing::Test {
protected:
    // A skip or a failed assertion here keeps the test body from running, so the tests can rely on
    // both lists being filled.
    void SetUp() override {
        ZARVO_REQUIRE_LDRAW_DATA();
        unpacked_ = zarvo_test::unpackedLibraryDir();
        if (unpacked_.empty())
            GTEST_SKIP() << "the library could not be unpacked into the build folder (is unzip installed?); skipping";
        // Folders inside the archive are reported as if the archive were a folder, with "ldraw"
        // below it. Cutting off this root makes them comparable with paths below folderRoot_.
        zipRoot_ = libtest::internal(zarvo_test::ldrawDataDir() + "/library.zip") + TString("\\ldraw\\");
        folderRoot_ = libtest::internal(unpacked_) + TString("\\");
        zipList_.addEntry(TLDSearchPathEntry(1, libtest::internal(zarvo_test::ldrawDataDir() + "/library.zip"),
                                             TString()),
                          nullptr);
        folderList_.addEntry(TLDSearchPathEntry(1, folderRoot_, TString()), nullptr);
        ASSERT_EQ(zipList_.primaryCount(), 2);
        ASSERT_EQ(folderList_.primaryCount(), 2);
    }

    static Answer ask(TLDSearchPathList& list, const TString& root, const TString& asked, bool read) {
        Answer a;
        // locate takes the name by reference, and the answer reports what it leaves there, so both
        // libraries must also agree on the resulting name.
        TString name(asked), folder;
        TLDSubFile* sub = nullptr;
        TDirListCache* node = nullptr;
        a.found = list.locate(nullptr, TString(), folder, name, sub, a.kind, node);
        a.name = utf8(name);
        // A miss leaves relFolder and firstLines empty, so two misses are equal when name and kind
        // agree.
        if (!a.found)
            return a;
        TString rel(folder);
        // Also checks that the folder found really lies in the library asked; otherwise the full
        // path would stay in the answer.
        EXPECT_TRUE(rel.removePrefix(root)) << utf8(folder);
        a.relFolder = utf8(rel);
        if (read) {
            TStringList lines;
            EXPECT_TRUE(node->readFileLines(name, lines, nullptr)) << a.name;
            for (int i = 0; i < std::min(lines.count(), 3); ++i)
                a.firstLines.push_back(utf8(lines[i]));
            // The count reveals files that agree in their first three lines but differ in length.
            a.firstLines.push_back(std::to_string(lines.count()));
        }
        return a;
    }

    // Asks both libraries the same name and compares the whole answers. A name missing from both
    // passes, which is why found_ is counted: a test can then demand enough real hits.
    void expectSame(const TString& asked, bool read) {
        const Answer fromZip = ask(zipList_, zipRoot_, asked, read);
        const Answer fromFolder = ask(folderList_, folderRoot_, asked, read);
        EXPECT_TRUE(fromZip == fromFolder) << utf8(asked) << ": zip " << fromZip.found << " " << fromZip.name << " "
                                           << fromZip.relFolder << ", folder " << fromFolder.found << " "
                                           << fromFolder.name << " " << fromFolder.relFolder;
        ++asked_;
        found_ += fromZip.found ? 1 : 0;
    }

    std::string unpacked_;
    TString zipRoot_;
    TString folderRoot_;
    // Each list has its own sources, so no opened archive is shared between them. The lists keep
    // pointers to these objects, so the sources are declared first and destroyed last.
    libtest::FakeSources zipSources_;
    libtest::FakeSources folderSources_;
    TLDSearchPathList zipList_{&zipSources_};
    TLDSearchPathList folderList_{&folderSources_};
    int asked_ = 0;
    int found_ = 0;
};

}  // namespace

TEST_F(BothLibraries, AnswerEveryPartReferenceOfTheModelsAlike) {
    int models = 0;
    for (const auto& entry : std::filesystem::directory_iterator(zarvo_test::ldrawDataDir() + "/models")) {
        ++models;
        // Only names written in the model file itself are asked; references inside the parts found
        // are not followed.
        for (const TString& name : referencedNames(entry.path().string()))
            expectSame(name, true);
    }
    // Without these two checks an empty models folder, or libraries that find nothing, would pass
    // as agreement.
    EXPECT_GT(models, 0);
    EXPECT_GT(found_, 300);  // most references are library parts; the rest are the models' own subfiles
    RecordProperty("asked", asked_);
}

TEST_F(BothLibraries, AnswerASampleOfLibraryNamesInAnyCaseAlike) {
    TStringList files;
    folderList_.collectPartFiles(files);
    TStringList zipFiles;
    zipList_.collectPartFiles(zipFiles);
    // Two empty lists would be equal too, so the comparison below counts only with a library of
    // real size.
    ASSERT_GT(files.count(), 15000);
    // the same part inventory from both
    std::vector<std::u16string> a, b;
    for (int i = 0; i < files.count(); ++i)
        a.push_back(files[i].str());
    for (int i = 0; i < zipFiles.count(); ++i)
        b.push_back(zipFiles[i].str());
    // The two libraries may list their files in different orders; sorting leaves only the content
    // to compare.
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_TRUE(a == b) << a.size() << " files in the folder, " << b.size() << " in the archive";

    // With a data stride of 1 every 97th file is asked, about 155 of 15,000.
    const int stride = 97 * zarvo_test::realDataStride();
    for (int i = 0; i < files.count(); i += stride) {
        TString upper(files[i]);
        upper.setCase(1);
        // Reading is the slow part, so only every tenth sampled file is read: at a stride of 97
        // those at 0, 970, 1940 and so on.
        expectSame(files[i], i % (stride * 10) == 0);
        expectSame(upper, false);
        expectSame(TString("s\\") + files[i], false);  // mostly missing: both must say so
    }
    // Mixed case, folder prefixes and ".." steps. Whether a name is found is not asserted here,
    // only that both libraries treat it alike.
    for (const char* name : {"S\\3001S01.DAT", "48\\4-4CYLI.DAT", "p\\48\\4-4cyli.dat", "4-4disc.dat",
                             "textures\\..\\3001.dat", "parts\\3001.dat", "LDConfig.ldr", "..\\LDConfig.ldr"})
        expectSame(TString(name), true);
}

TEST_F(BothLibraries, ConfiguredLocationsFindTheColourFileAlike) {
    TLDSearchPathEntryList zip;
    zip.add(TLDSearchPathEntry(1, libtest::internal(zarvo_test::ldrawDataDir() + "/library.zip"), TString()));
    TLDSearchPathEntryList folder;
    folder.add(TLDSearchPathEntry(1, folderRoot_, TString()));
    for (const char* asked : {"ldconfig.ldr", "PARTS/3001.DAT", "p\\48\\1-4CYLI.dat"}) {
        // findFile may rewrite the name it is given, so each search starts with a fresh copy.
        TString inZip(asked), inFolder(asked);
        const TLDSearchPathEntry* e = nullptr;
        EXPECT_TRUE(zip.findFile(inZip, e, &zipSources_, nullptr)) << asked;
        EXPECT_TRUE(folder.findFile(inFolder, e, &folderSources_, nullptr)) << asked;
        // No root is cut off as in ask: the two resulting names must already be the same text.
        EXPECT_EQ(utf8(inZip), utf8(inFolder));
    }
}
