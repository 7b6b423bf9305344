// The subfile structure of a multi-part file: names, new, removed, main, renamed, embedded
// and detached subfiles.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DocFixture.h"
#include "FileTestSupport.h"
#include "foundation/TStringList.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

namespace {

using zarvo_test::DocFixture;
using zarvo_test::lineTexts;

// The line has no line break, so it can be compared with what lineTexts() and saved() return.
// fileMpdRef() is the form with a line break, for building the text of a file to load.
std::string refLine(const std::string& name) { return "1 16 0 0 0 1 0 0 0 1 0 0 0 1 " + name; }
std::string fileMpdRef(const std::string& name) { return refLine(name) + "\n"; }

// The windows start at 0, 4 and 8 and hold 4, 4 and 3 lines. Only the wheel has a "0 Name:" line,
// at its own index 2, and both the wheel and 3001.dat are referenced from the main subfile. Tests
// below rely on these positions, so a line added here shifts the numbers they expect.
const std::string kCar = "0 FILE main.ldr\n0 Car\n" + fileMpdRef("wheel.ldr") + fileMpdRef("3001.dat") +  // 0..3
                         "0 FILE wheel.ldr\n0 Wheel\n0 Name: wheel.ldr\n" + fileMpdRef("hub.ldr") +  // 4..7
                         "0 FILE hub.ldr\n0 Hub\n" + fileMpdRef("3001.dat");                       // 8..10

// Every window is what its lines say, the windows (removed ones included) cover the line
// array without gaps or overlaps, and the first line of each is its FILE line.
void expectWindows(const TLDFile& file, const std::vector<int>& firsts) {
    // One counter for each line of the file. Each window, removed or not, adds one to the lines it
    // covers.
    std::vector<int> owner(size_t(file.lineCount()), 0);
    for (const TOwnedView<TLDSubFile>& list : {file.subFiles(), file.removedSubFiles()})
        for (const TLDSubFile* s : list)
            for (int i = 0; i < s->lineCount(); ++i)
                ++owner[size_t(s->firstIndex() + i)];
    // Only lines with exactly one owner are counted. A gap leaves a 0 and an overlap leaves a 2 or
    // more, so either one brings the count below lineCount().
    EXPECT_EQ(std::count(owner.begin(), owner.end(), 1), file.lineCount());
    // The loop below indexes both lists with the same k, so the sizes have to agree first. A
    // failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(int(file.subFiles().count()), int(firsts.size()));
    for (size_t k = 0; k < firsts.size(); ++k) {
        const TLDSubFile* s = file.subFiles()[k];
        SCOPED_TRACE(s->subFileName().toUtf8());
        EXPECT_EQ(s->firstIndex(), firsts[k]);
        for (int i = 0; i < s->lineCount(); ++i) {
            // A line's index counts from the start of its own window, while firstIndex() counts
            // from the start of the file. In kCar the first line of the hub has index 0 and stands
            // at file position 8.
            EXPECT_EQ(s->lineAt(i)->getSubFile(), s);
            EXPECT_EQ(s->lineAt(i)->getIndex(), i);
        }
        // A single file has no FILE line, so there is nothing to compare its first line with.
        if (file.isMPD()) {
            EXPECT_EQ(s->lineAt(0), s->fileLine());
        }
    }
    // Lines of a removed subfile still name it as their owner. Their indices are not checked here.
    for (const TLDSubFile* s : file.removedSubFiles())
        for (int i = 0; i < s->lineCount(); ++i)
            EXPECT_EQ(s->lineAt(i)->getSubFile(), s);
}

// The text of the whole file as getLines() gives it. Lines of removed subfiles are missing from it
// although they stay in the line array, so its positions can differ from firstIndex().
std::vector<std::string> saved(const TLDFile& file) {
    TStringList list;
    file.getLines(list, false);
    std::vector<std::string> out;
    for (int i = 0; i < list.count(); ++i)
        out.push_back(list[i].toUtf8());
    return out;
}

// Answers every confirmation with a fixed answer.
class ScriptedUi : public TLDDocUi {
public:
    // The object registers itself for its lifetime, and the destructor sets the UI to null rather
    // than to the one before. Two of them must therefore not overlap: the end of the first would
    // also unregister the second. The tests use inner blocks for this.
    explicit ScriptedUi(bool yes) : yes_(yes) { ldservices::setUi(this); }
    ~ScriptedUi() override { ldservices::setUi(nullptr); }
    void showMessage(const TString&, const TString&) override {}
    bool runLineDialog(const std::string&, TLDLineBase*, TEditManagerSession*, const TString&) override {
        return false;
    }
    bool confirm(const TString& text, const TString&) override {
        // The question is recorded before it is answered, so a test can check both how often it
        // was asked and its wording.
        asked.push_back(text.toUtf8());
        return yes_;
    }
    std::vector<std::string> asked;

private:
    bool yes_;
};

}  // namespace

// The three names are chosen so that both the plain name and the first numbered name of "part" are
// taken, the latter only when case is ignored.
TEST(TLDFileMpd, MakeUniqueNameAndCheckSubFileName) {
    DocFixture docs;
    TLDFile* file = docs.load("\\m\\m.mpd", "0 FILE part.ldr\n0 FILE PART-1.ldr\n0 FILE x.ldr\n");
    const struct {
        const char* base;
        bool plainFirst, dash;
        const char* unique;
    } unique[] = {
        {"part", true, true, "part-2.ldr"},  // part.ldr and PART-1.ldr are taken, case ignored
        {"part", false, false, "part1.ldr"},
        {"door", true, true, "door.ldr"},
        {"door", false, true, "door-1.ldr"},
    };
    // Without plainFirst the bare name is not tried: "door" gives "door-1.ldr" though "door.ldr"
    // is free. Without dash the number follows directly, so "part1.ldr" does not collide with
    // "PART-1.ldr".
    for (const auto& c : unique)
        EXPECT_EQ(file->makeUniqueName(TString(c.base), TString(".ldr"), c.plainFirst, c.dash).toUtf8(), c.unique)
            << c.base;

    // The two results are independent. "clean" is the return value and says that the name needed
    // no correction; "unique" says that no other subfile has the resulting name. "Wheel.LDR" is
    // corrected but unique, "X.ldr" is clean but taken.
    const struct {
        const char* name;
        bool clean;
        const char* result;
        bool unique;
    } names[] = {
        {"a:b", false, "a_b.ldr", true},
        {"Wheel.LDR", false, "Wheel.ldr", true},
        {"x.dat", true, "x.dat", true},  // a model keeps a .dat extension
        {"a/b\\c?*", false, "a_b_c__.ldr", true},
        {"end.", false, "end.ldr", true},
        {"X.ldr", true, "X.ldr", false},  // another subfile is x.ldr
        {"part.ldr", true, "part.ldr", true},  // the subfile's own name
    };
    // The names are checked on behalf of part.ldr, which is why "part.ldr" counts as unique in the
    // last row.
    const TLDSubFile* s = file->mainSubFile();
    for (const auto& c : names) {
        // The name goes in as typed and comes back corrected in the same variable, so each row
        // needs a fresh copy.
        TString name(c.name);
        bool isUnique = false;
        EXPECT_EQ(s->checkSubFileName(name, isUnique), c.clean) << c.name;
        EXPECT_EQ(name.toUtf8(), c.result) << c.name;
        EXPECT_EQ(isUnique, c.unique) << c.name;
    }
}

// The file is built in memory and starts without a FILE line. The first added subfile turns it
// into a multi-part file, which also gives the existing content a FILE line of its own.
TEST(TLDFileMpd, NewSubfilesOfASingleFile) {
    TLDFile file(TString("\\m\\single.ldr"), TString(), lkPlain, dkModel, true, false);
    TLDInsertPos pos;
    file.mainSubFile()->addNewLine(TString("1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat"), pos, true);
    TLDSubFile* part = file.addNewMPDSubFileCore(dkPart, TString("door"), true, nullptr, false);
    ASSERT_TRUE(part);
    EXPECT_TRUE(file.isMPD());
    // The main subfile is named "main.ldr" here, not after the file's own name "single.ldr".
    EXPECT_EQ(lineTexts(file.mainSubFile())[0], "0 FILE main.ldr");
    // A new part: ".dat" and an unofficial part type line of the "!LDRAW_ORG" form.
    EXPECT_EQ(lineTexts(part), (std::vector<std::string>{"0 FILE door.dat", "0 !LDRAW_ORG Unofficial_Part"}));
    // "door.dat" does not block "door.ldr", because the names are compared with their extensions.
    // Only the second model called "door" needs a number.
    TLDSubFile* model = file.addNewMPDSubFileCore(dkModel, TString("door"), true, nullptr, false);
    EXPECT_EQ(model->subFileName().toUtf8(), "door.ldr");
    EXPECT_EQ(file.addNewMPDSubFileCore(dkModel, TString("door"), true, nullptr, false)->subFileName().toUtf8(),
              "door-1.ldr");
    // The main subfile has its new FILE line and the reference (0 and 1), the part has two lines
    // (2 and 3), and the two models have only their FILE lines (4 and 5).
    expectWindows(file, {0, 2, 4, 5});
}

// An added subfile withdrawn (the undo of the add) leaves the file's text as before the add,
// a single file again; put back, it is found by its name, or by a free one when a subfile
// added meanwhile took the name.
TEST(TLDFileMpd, AWithdrawnSubfileLeavesTheFileAsBeforeAndComesBack) {
    DocFixture docs;
    TLDFile* file = docs.load("\\m\\car.ldr", "0 Car\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n");
    const std::vector<std::string> before = lineTexts(file->mainSubFile());
    TLDSubFile* door = file->addNewMPDSubFileCore(dkModel, TString("door"), true, nullptr, false);
    ASSERT_TRUE(door);
    TLDInsertPos pos;
    door->addNewLine(TString("1 1 0 0 0 1 0 0 0 1 0 0 0 1 3003.dat"), pos, true);
    // withdrawSubFile() fills this record and reinstateSubFile() needs it to put the same subfile
    // back, so it has to live from one call to the other.
    TLDSubFileWithdrawal out;
    ASSERT_TRUE(file->withdrawSubFile(door, true, true, out));
    // With the only other subfile gone, the FILE line that the add gave the main subfile is gone
    // too; the comparison with "before" would fail if it stayed.
    EXPECT_FALSE(file->isMPD());
    EXPECT_EQ(file->subFiles().count(), 1);
    EXPECT_EQ(lineTexts(file->mainSubFile()), before);
    TStringList saved;
    file->getLines(saved, false);
    EXPECT_EQ(saved.count(), 2);
    // While the first door is out its name is free, so the second one gets "door.ldr" without a
    // number. This sets up the name clash for the return.
    TLDSubFile* other = file->addNewMPDSubFileCore(dkModel, TString("door"), true, nullptr, false);
    ASSERT_EQ(other->subFileName().toUtf8(), "door.ldr");
    ASSERT_TRUE(file->reinstateSubFile(door, out));
    EXPECT_EQ(file->subFiles().count(), 3);
    EXPECT_EQ(door->subFileName().toUtf8(), "door-1.ldr");
    // Both names are looked up, so that the returning subfile neither hides the one added
    // meanwhile nor stays listed under its old name.
    for (const char* name : {"door.ldr", "door-1.ldr"}) {
        TString wanted(name);
        EXPECT_EQ(file->findSubFile(wanted), std::string(name) == "door.ldr" ? other : door);
    }
    EXPECT_EQ(lineTexts(door), (std::vector<std::string>{"0 FILE door-1.ldr", "1 1 0 0 0 1 0 0 0 1 0 0 0 1 3003.dat"}));
    // The main subfile is refused even though two others could take its place; removeSubFile(), in
    // contrast, lets another subfile become main first.
    EXPECT_FALSE(file->withdrawSubFile(file->mainSubFile(), true, true, out)) << "the main subfile stays";
}

TEST(TLDFileMpd, RemoveMakeMainAndRenameKeepTheWindowsRight) {
    DocFixture docs;
    TLDFile* file = docs.load("\\m\\car.mpd", kCar);
    TLDSubFile* main = file->mainSubFile();
    TLDSubFile* wheel = file->subFiles()[1];
    TLDSubFile* hub = file->subFiles()[2];
    expectWindows(*file, {0, 4, 8});

    ASSERT_TRUE(file->makeMainSubFile(hub));
    expectWindows(*file, {0, 3, 7});
    EXPECT_EQ(file->mainSubFile(), hub);
    // The name of the file on disk belongs to whichever subfile is main, so it passes to the hub
    // and the former main subfile is left without one.
    EXPECT_EQ(hub->fileName().toUtf8(), "car.mpd");
    EXPECT_TRUE(main->fileName().isEmpty());
    EXPECT_EQ(saved(*file)[0], "0 FILE hub.ldr");
    EXPECT_FALSE(file->makeMainSubFile(hub));  // already main

    ASSERT_TRUE(file->removeSubFile(hub));  // the main one: main.ldr becomes main first
    EXPECT_EQ(file->mainSubFile(), main);
    // The order is now main.ldr (0..3), the removed hub (4..6) and the wheel (7..10). Removing
    // takes no lines out of the array, so the wheel does not move up to 4.
    expectWindows(*file, {0, 7});  // hub's lines stay at 4..6
    ASSERT_EQ(int(file->removedSubFiles().count()), 1);
    EXPECT_EQ(file->removedSubFiles()[0], hub);
    const std::vector<std::string> text = saved(*file);
    EXPECT_EQ(std::count(text.begin(), text.end(), "0 FILE hub.ldr"), 0);  // not written ...
    EXPECT_EQ(hub->lineCount(), 3);                                         // ... but kept
    // The flag is set although the subfile that was main after loading is main again.
    EXPECT_TRUE(file->mainChanged());

    // With the automatic name on, a rename changes the FILE line, the "0 Name:" line and the
    // references to the subfile. With it off, the "0 Name:" line keeps its old text, as the rename
    // to "gate.ldr" shows.
    wheel->setAutoName(true);
    wheel->setMPDSubModelFileName(TString("door.ldr"));
    EXPECT_EQ(lineTexts(wheel)[0], "0 FILE door.ldr");
    EXPECT_EQ(lineTexts(wheel)[2], "0 Name: door.ldr");
    EXPECT_EQ(lineTexts(main)[2], "1 16 0 0 0 1 0 0 0 1 0 0 0 1 door.ldr");  // the reference follows
    wheel->setAutoName(false);
    wheel->setMPDSubModelFileName(TString("gate.ldr"));
    EXPECT_EQ(lineTexts(wheel)[2], "0 Name: door.ldr");

    ASSERT_TRUE(file->removeSubFile(wheel));
    EXPECT_FALSE(file->removeSubFile(main));  // the last subfile stays
    // Only one window is listed, but the helper also counts the lines of the removed hub and
    // wheel, so the whole array is still covered.
    expectWindows(*file, {0});
}

TEST(TLDFileMpd, ARemovedSubfileLetsItsMeshGo) {
    DocFixture docs;
    TLDFile* file = docs.load("\\m\\car.mpd", kCar);
    TLDSubFile* hub = file->subFiles()[2];
    // These three calls, in this order, give the subfile a finished preparation with a mesh,
    // without any real rendering.
    hub->startPrep();
    hub->setRenderData(std::make_unique<TLDRenderData>());
    hub->setPrepResult(true);
    // Without this check the null test after the removal would also pass if the mesh had never
    // been stored.
    ASSERT_NE(hub->renderData(), nullptr);

    ASSERT_TRUE(file->removeSubFile(hub));
    EXPECT_EQ(hub->renderData(), nullptr);
    // Only the mesh is dropped. The lines stay with the removed subfile.
    EXPECT_EQ(hub->lineCount(), 3);
}

TEST(TLDFileMpd, EmbeddedFilesReferenceEachOtherByTheirNewNames) {
    DocFixture docs;
    // a.ldr and b.ldr reference each other, so whichever is embedded first refers to a subfile
    // that comes after it. Renaming has to work in both directions.
    docs.load("\\m\\a.ldr", "0 A\n" + fileMpdRef("b.ldr"));
    docs.load("\\m\\b.ldr", "0 B\n" + fileMpdRef("a.ldr") + fileMpdRef("3001.dat"));
    TLDFile* file = docs.load("\\m\\car.mpd", kCar);
    std::vector<TLDSubFile*> sources{docs.files[0]->mainSubFile(), docs.files[1]->mainSubFile()};
    std::vector<TLDSubFile*> added;
    ASSERT_TRUE(file->embedSubFiles(sources, added, TString("x_")));
    ASSERT_EQ(added.size(), 2u);
    // kCar takes 0..10. The copy of a.ldr has 2 lines plus a new FILE line and starts at 11; the
    // copy of b.ldr starts at 14.
    expectWindows(*file, {0, 4, 8, 11, 14});
    EXPECT_EQ(lineTexts(added[0]), (std::vector<std::string>{"0 FILE x_a.ldr", "0 A", refLine("x_b.ldr")}));
    EXPECT_EQ(lineTexts(added[1])[2], refLine("x_a.ldr"));
    EXPECT_EQ(lineTexts(added[1])[3], refLine("3001.dat"));  // other references keep their names
    // The text alone is not enough: the reference has to lead to the embedded copy, not to the
    // loose b.ldr that is also loaded.
    EXPECT_EQ(added[0]->lineAt(2)->getRefSubFile(), added[1]);
}

// An embedded copy is analysed as a loaded subfile is: its BFC certification, its TEXMAP use and
// the generator of its describing metas are those of its source.
TEST(TLDFileMpd, EmbeddedSubfilesAreAnalysedAsLoaded) {
    DocFixture docs;
    docs.load("\\m\\cert.dat", "0 Certified\n0 BFC CERTIFY CCW\n3 16 0 0 0 10 0 0 0 0 10\n");
    docs.load("\\m\\tex.dat",
              "0 Textured\n0 !TEXMAP START PLANAR 0 0 0 10 0 0 0 0 10 tex.png\n3 16 0 0 0 10 0 0 0 0 10\n"
              "0 !TEXMAP END\n");
    docs.load("\\m\\spring.ldr",
              "0 Spring\n0 !ZARVO CONTENT [type=spring]\n"
              "0 !ZARVO SPRING_POINT [group=start] [posOri=0 0 0 1 0 0 0 1 0 0 0 1]\n");
    TLDFile* file = docs.load("\\m\\car.mpd", kCar);
    std::vector<TLDSubFile*> sources{docs.files[0]->mainSubFile(), docs.files[1]->mainSubFile(),
                                     docs.files[2]->mainSubFile()};
    // The sources are checked first, so that a failure further down points to the embedding and
    // not to the loading.
    ASSERT_EQ(sources[0]->bfcCertify(), 1);
    ASSERT_TRUE(sources[1]->hasTexMap());
    ASSERT_NE(sources[2]->generator(), nullptr);
    std::vector<TLDSubFile*> added;
    ASSERT_TRUE(file->embedSubFiles(sources, added, TString()));
    ASSERT_EQ(added.size(), 3u);
    EXPECT_EQ(added[0]->bfcCertify(), 1);
    EXPECT_TRUE(added[0]->isPart());
    EXPECT_TRUE(added[1]->hasTexMap());
    EXPECT_NE(added[2]->generator(), nullptr);
    // The sources are single files without a FILE line, so each copy has to get one and register
    // it as its own.
    for (const TLDSubFile* s : added)
        EXPECT_EQ(s->fileLine(), s->lineAt(0));
}

TEST(TLDFileMpd, DetachWritesInsideTheChosenFolderOnly) {
    zarvo_test::TempDir dir;
    std::filesystem::create_directory(dir.file("out"));
    DocFixture docs;
    // Both names point out of the target folder, one by going up and one by an absolute path.
    // x.ldr is referenced from the main subfile and from evil.ldr, so its new name matters in a
    // detached file as well.
    TLDFile* file = docs.load("\\m\\evil.mpd", "0 FILE main.ldr\n" + fileMpdRef("..\\evil.ldr") + fileMpdRef("/abs/x.ldr") +
                                                   "0 FILE ..\\evil.ldr\n0 Evil\n" + fileMpdRef("/abs/x.ldr") +
                                                   "0 FILE /abs/x.ldr\n0 X\n");
    std::vector<TLDSubFile*> list{file->subFiles()[1], file->subFiles()[2]};
    std::vector<TLDSubFile*> detached;
    std::vector<TString> written;
    zarvo_test::LogCapture log;
    ASSERT_TRUE(file->detachSubFiles(list, filetest::internal(dir.file("out")), detached, &written));
    EXPECT_EQ(detached.size(), 2u);
    ASSERT_EQ(written.size(), 2u);
    EXPECT_TRUE(std::filesystem::exists(dir.file("out/evil.ldr")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("out/x.ldr")));
    // This is where "..\evil.ldr" would end up if it were resolved against the "out" folder.
    EXPECT_FALSE(std::filesystem::exists(dir.file("evil.ldr")));
    // The FILE line is left out, line ends are written as CR LF though the text was loaded with
    // LF, and the reference to "/abs/x.ldr" becomes "x.ldr", since both files now lie in the same
    // folder.
    EXPECT_EQ(zarvo_test::readBytes(dir.file("out/evil.ldr")), "0 Evil\r\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 x.ldr\r\n");
    EXPECT_TRUE(log.has(logLevelInfo, "Created 2 new file(s)."));
    EXPECT_EQ(int(file->subFiles().count()), 3);  // the caller removes them

    // An existing file is replaced only when the user agrees.
    zarvo_test::writeBytes(dir.file("out/x.ldr"), "keep\r\n");
    // The list still holds the two subfiles of the first call and would make the emptiness check
    // below fail.
    detached.clear();
    {
        ScriptedUi no(false);
        // The call succeeds even when the user declines. Whether a subfile was written shows only
        // in the list of detached ones.
        ASSERT_TRUE(file->detachSubFiles({file->subFiles()[2]}, filetest::internal(dir.file("out")), detached));
        EXPECT_EQ(no.asked.size(), 1u);
    }
    EXPECT_EQ(zarvo_test::readBytes(dir.file("out/x.ldr")), "keep\r\n");
    EXPECT_TRUE(detached.empty());
    ASSERT_TRUE(file->detachSubFiles({file->subFiles()[2]}, filetest::internal(dir.file("out")), detached));
    EXPECT_EQ(zarvo_test::readBytes(dir.file("out/x.ldr")), "keep\r\n");  // no UI: no
    {
        // The earlier ScriptedUi is gone by now, so this one is the only registered UI while the
        // call runs.
        ScriptedUi yes(true);
        ASSERT_TRUE(file->detachSubFiles({file->subFiles()[2]}, filetest::internal(dir.file("out")), detached));
    }
    EXPECT_EQ(zarvo_test::readBytes(dir.file("out/x.ldr")), "0 X\r\n");
}

TEST(TLDFileMpd, DetachNamesAreLooseFileNamesInTheFolder) {
    const struct {
        const char* subFileName;
        bool part;
        const char* name;
    } cases[] = {
        {"..\\evil.ldr", false, "evil.ldr"},
        {"/etc/passwd", false, "passwd.ldr"},
        {"..", false, "subModel.ldr"},
        {"parts/3641.dat", true, "3641.dat"},
        {"a:b.LDR", false, "a_b.ldr"},
        {"...ldr", false, "subModel.ldr"},
    };
    // Only the part behind the last slash or backslash is used. A colon becomes "_", the extension
    // is written in lower case and added when missing ("passwd" gives "passwd.ldr"), and a name
    // with nothing left but dots falls back to "subModel.ldr".
    for (const auto& c : cases)
        EXPECT_EQ(TLDFile::detachFileName(TString(c.subFileName), c.part).toUtf8(), c.name) << c.subFileName;
}

namespace {

// A library that takes finished loose files over as the manager does.
class AdoptingDocs : public DocFixture {
public:
    // The fixture's list takes ownership, so the returned pointer stays valid after the detaching
    // call, for as long as the file stays in that list.
    TLDSubFile* adoptFile(std::unique_ptr<TLDFile> file) override {
        files.push_back(std::move(file));
        return files.back()->mainSubFile();
    }
};

}  // namespace

TEST(TLDFileMpd, DetachOneSubfileIntoAFileTheDocumentThenReferences) {
    zarvo_test::TempDir dir;
    std::filesystem::create_directory(dir.file("out"));
    AdoptingDocs docs;
    // The document is loaded from the temporary folder itself, so that the new file in "out" can
    // be referenced by a path relative to it.
    TLDFile* file = docs.load(filetest::internal(dir.file("car.mpd")).toUtf8(), kCar);
    TLDSubFile* wheel = file->subFiles()[1];
    zarvo_test::LogCapture log;
    TLDSubFile* loose = file->detachSubFile(wheel, filetest::internal(dir.file("out")));
    ASSERT_TRUE(loose);
    EXPECT_NE(loose->file(), file);
    // The reference to hub.ldr is written unchanged, because the hub stays behind in the document.
    // This is what the warning below is about.
    EXPECT_EQ(zarvo_test::readBytes(dir.file("out/wheel.ldr")),
              "0 Wheel\r\n0 Name: wheel.ldr\r\n" + refLine("hub.ldr") + "\r\n");
    // What a loose file can not reach is said.
    EXPECT_TRUE(log.has(logLevelWarning,
                        "\"wheel.ldr\" references \"hub.ldr\" of this document, which the new file can not reach."))
        << log.dump();
    // The document references the new file from its folder and no longer holds the subfile.
    EXPECT_EQ(file->mainSubFile()->lineAt(2)->getRefSubFile(), loose);
    EXPECT_EQ(saved(*file), (std::vector<std::string>{"0 FILE main.ldr", "0 Car", refLine("out\\wheel.ldr"),
                                                      refLine("3001.dat"), "0 FILE hub.ldr", "0 Hub",
                                                      refLine("3001.dat")}));
    expectWindows(*file, {0, 8});

    // An existing file stays unless the user agrees; then nothing changes here either.
    TLDSubFile* hub = file->subFiles()[1];
    zarvo_test::writeBytes(dir.file("out/hub.ldr"), "keep\r\n");
    {
        ScriptedUi no(false);
        // Unlike detachSubFiles(), which still returns true, this call reports a refused overwrite
        // with a null result and leaves the subfile in the document.
        EXPECT_EQ(file->detachSubFile(hub, filetest::internal(dir.file("out"))), nullptr);
        EXPECT_EQ(no.asked.size(), 1u);
    }
    EXPECT_EQ(zarvo_test::readBytes(dir.file("out/hub.ldr")), "keep\r\n");
    EXPECT_EQ(int(file->subFiles().count()), 2);
    ScriptedUi yes(true);
    ASSERT_TRUE(file->detachSubFile(hub, filetest::internal(dir.file("out"))));
    EXPECT_EQ(zarvo_test::readBytes(dir.file("out/hub.ldr")), "0 Hub\r\n" + refLine("3001.dat") + "\r\n");
    // A document keeps its last subfile.
    EXPECT_EQ(file->detachSubFile(file->mainSubFile(), filetest::internal(dir.file("out"))), nullptr);
}

// What detaching asks and logs names the files on disk in their native form, by both ways in.
TEST(TLDFileMpd, DetachShowsFilesOnDiskInTheirNativeForm) {
    zarvo_test::TempDir dir;
    std::filesystem::create_directory(dir.file("out"));
    AdoptingDocs docs;
    TLDFile* file = docs.load(filetest::internal(dir.file("car.mpd")).toUtf8(), kCar);
    const std::string target = dir.file("out/hub.ldr");
    zarvo_test::writeBytes(target, "keep\r\n");
    // Both rounds decline, so the hub stays in the document and subFiles()[2] is still the hub in
    // the second round.
    for (bool several : {false, true}) {
        SCOPED_TRACE(several ? "several subfiles" : "one subfile");
        TLDSubFile* hub = file->subFiles()[2];
        zarvo_test::LogCapture log;
        ScriptedUi no(false);
        if (several) {
            std::vector<TLDSubFile*> detached;
            file->detachSubFiles({hub}, filetest::internal(dir.file("out")), detached);
        } else {
            file->detachSubFile(hub, filetest::internal(dir.file("out")));
        }
        ASSERT_EQ(no.asked.size(), 1u);
        EXPECT_EQ(no.asked[0], "The file \"" + target + "\" already exists, overwrite it?");
        std::string all;
        for (const std::string& line : log.lines())
            all += line + "\n";
        EXPECT_NE(all.find("| " + dir.file("car.mpd") + " |"), std::string::npos) << all;
        EXPECT_NE(all.find("\"" + target + "\" exists and was not overwritten"), std::string::npos) << all;
        // The internal path form uses backslashes. A single one anywhere in the log would mean
        // that a path was shown without being converted.
        EXPECT_EQ(all.find('\\'), std::string::npos) << all;
    }
}

TEST(TLDFileMpd, DetachedFilesKeepOnlyTheirTopLevelGroups) {
    zarvo_test::TempDir dir;
    DocFixture docs;
    // The group with LID 1 is not a top-level one, so its definition and its GROUP_NXT line are
    // both dropped, while the line it held, 3002.dat, is written without a group. The kept
    // definition gains a "center" value when it is written.
    TLDFile* file = docs.load("\\m\\g.mpd", "0 FILE main.ldr\n" + fileMpdRef("wheel.ldr") +
                                                "0 FILE wheel.ldr\n0 !ZARVO GROUP_DEF [topLevel=true] [LID=0] [GID=a]\n"
                                                "0 !ZARVO GROUP_DEF [topLevel=false] [LID=1] [GID=b]\n"
                                                "0 !ZARVO GROUP_NXT [ids=0] [nrs=1]\n" + fileMpdRef("3001.dat") +
                                                "0 !ZARVO GROUP_NXT [ids=1] [nrs=1]\n" + fileMpdRef("3002.dat"));
    std::vector<TLDSubFile*> detached;
    ASSERT_TRUE(file->detachSubFiles({file->subFiles()[1]}, filetest::internal(dir.path()), detached));
    EXPECT_EQ(zarvo_test::readBytes(dir.file("wheel.ldr")),
              "0 !ZARVO GROUP_DEF [topLevel=true] [LID=0] [GID=a] [center=0 0 0]\r\n"
              "0 !ZARVO GROUP_NXT [ids=0] [nrs=1]\r\n" +
                  refLine("3001.dat") + "\r\n" + refLine("3002.dat") + "\r\n");
}
