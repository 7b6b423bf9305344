/*
 * Exercises the editing of a list of LDraw search locations: adding, moving, retyping and
 * validating rows, judging whether each location is usable, and browsing for a new one. An edit
 * object works directly on the list it is given, so the tests drive the edit and then read the
 * list or the row texts. Locations on disk come from temporary trees, and pickers and questions
 * are scripted, so no window is needed. The last test carries an accepted edit through a manager,
 * its configuration and a second manager, where the new order decides which part file is loaded.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ManagerFixture.h"
#include "foundation/TIniFile.h"
#include "ldraw/library/TLDrawPathsEdit.h"
#include "ldraw/library/TLibraryQuestions.h"
#include "ldraw/model/TLDRefLine.h"

namespace {

using E = TLDSearchPathEntry;

// Keeps the spelling of rel, so "lib" gives a folder as typed without a final separator and
// "user/" one with it.
TString native(const libtest::TempTree& tree, const std::string& rel) { return TString(tree.native(rel), true); }

TEST(TLDrawPathsEdit, NewDeleteMoveAndButtons) {
    TLDSearchPathEntryList list;
    TLDrawPathsEdit edit(list);
    // empty list: no current row, the editor shows an official library, nothing to move
    EXPECT_FALSE(edit.hasCurrent());
    EXPECT_EQ(edit.currentType(), E::sptOfficial);
    EXPECT_FALSE(edit.canMoveUp() || edit.canMoveDown() || edit.shadowEditable());
    EXPECT_TRUE(edit.validate().isEmpty());

    // New without a current row: an empty user folder with no shadow
    EXPECT_EQ(edit.addNew(), 0);
    EXPECT_EQ(list.at(0).type, E::sptUser);
    EXPECT_EQ(list.at(0).shadow.toUtf8(), "none");
    EXPECT_TRUE(edit.rowText(0, 1).isEmpty());
    EXPECT_TRUE(edit.rowText(0, 2).isEmpty());
    EXPECT_EQ(edit.rowText(0, 3).toUtf8(), "No location given");

    // The type changes between the two calls because a user folder carries no shadow; only as an
    // official library can the row take shadow.csl.
    edit.applyTexts(TString("/a/b"), TString());
    edit.setType(E::sptOfficial);
    edit.applyTexts(TString("/a/lib.zip"), TString("/a/shadow.csl"));
    // New with a current row copies it: Accept refuses until one of them changes
    EXPECT_EQ(edit.addNew(), 1);
    EXPECT_EQ(list.at(1).getConfigLine(), list.at(0).getConfigLine());
    EXPECT_EQ(edit.validate().toUtf8(), "All locations must be unqiue.");
    edit.setType(E::sptUnofficial);  // another type may share the location
    EXPECT_TRUE(edit.validate().isEmpty());

    // Row 1 of two is current here, so it can go up but not down. A refused move returns false,
    // and after a successful one the selection follows the moved row to 0.
    EXPECT_TRUE(edit.canMoveUp());
    EXPECT_FALSE(edit.canMoveDown());
    EXPECT_FALSE(edit.moveCurrent(+1));
    EXPECT_TRUE(edit.moveCurrent(-1));
    EXPECT_EQ(edit.current(), 0);
    EXPECT_EQ(list.at(0).type, E::sptUnofficial);
    EXPECT_FALSE(edit.canMoveUp());
    EXPECT_FALSE(edit.moveCurrent(-1));

    // Deleting row 0 selects no neighbour, although the official row is still there. With one row
    // left, index 5 is out of range and also leaves current() at -1.
    edit.deleteCurrent();
    EXPECT_EQ(edit.current(), -1);
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.at(0).type, E::sptOfficial);
    edit.setCurrent(5);
    EXPECT_EQ(edit.current(), -1);
}

TEST(TLDrawPathsEdit, UniquenessIgnoresCaseWithinOneType) {
    struct Case {
        int typeA, typeB;
        const char *a, *b;
        bool accepted;
    } cases[] = {
        {E::sptUser, E::sptUser, "\\x\\Lib\\", "\\x\\lib\\", false},
        {E::sptUser, E::sptDonors, "\\x\\Lib\\", "\\x\\lib\\", true},
        {E::sptOfficial, E::sptOfficial, "\\x\\a.zip", "\\x\\A.ZIP", false},
        {E::sptOfficial, E::sptOfficial, "\\x\\a.zip", "\\x\\b.zip", true},
    };
    for (const Case& c : cases) {
        TLDSearchPathEntryList list;
        list.add(E(c.typeA, TString(c.a), TString()));
        list.add(E(c.typeB, TString(c.b), TString()));
        // No row is selected and no text applied, so validate() must compare the entries already
        // in the list.
        TLDrawPathsEdit edit(list);
        EXPECT_EQ(edit.validate().isEmpty(), c.accepted) << c.a << " " << c.b;
    }
}

TEST(TLDrawPathsEdit, TypeChangesAndTypedPaths) {
    libtest::TempTree tree;
    tree.add({"lib/parts/", "lib/p/", "user/", "notalib/x.txt"});
    TLDSearchPathEntryList list;
    TLDrawPathsEdit edit(list);
    edit.addNew();
    edit.setType(E::sptOfficial);
    // an existing folder typed without its separator stays a folder, even for a library
    edit.applyTexts(native(tree, "lib"), native(tree, "user"));
    EXPECT_FALSE(list.at(0).isArchive);
    EXPECT_EQ(list.at(0).path, tree.folder("lib"));
    EXPECT_TRUE(list.at(0).hasShadow);
    EXPECT_EQ(edit.shadowText(), native(tree, "user/"));
    EXPECT_TRUE(edit.rowText(0, 3).isEmpty());

    // a library location that names no folder is an archive
    edit.applyTexts(native(tree, "gone/lib.zip"), edit.shadowText());
    // Nothing exists under gone/, so the text cannot be matched to a folder. Passing shadowText()
    // back in keeps the shadow while only the location changes.
    EXPECT_TRUE(list.at(0).isArchive);
    EXPECT_EQ(edit.rowText(0, 3).toUtf8(), "Archive not found");

    // to a user folder: the archive becomes a folder and the shadow goes; back, it stays "none"
    edit.setType(E::sptUser);
    EXPECT_FALSE(list.at(0).isArchive);
    // Folder paths are stored with a final backslash, so gone/lib.zip gains one once it counts as
    // a folder.
    EXPECT_EQ(list.at(0).path.last(), u'\\');
    EXPECT_TRUE(edit.rowText(0, 2).isEmpty());
    EXPECT_FALSE(edit.shadowEditable());
    edit.setType(E::sptOfficial);
    EXPECT_EQ(list.at(0).shadow.toUtf8(), "none");
    EXPECT_TRUE(edit.shadowText().isEmpty());

    // "None" on a library with a shadow empties the shadow column
    edit.applyTexts(native(tree, "lib"), native(tree, "user"));
    EXPECT_FALSE(edit.rowText(0, 2).isEmpty());
    // The location goes back in unchanged, so the empty second text is what clears the shadow.
    edit.applyTexts(edit.locationText(), TString());
    EXPECT_TRUE(edit.rowText(0, 2).isEmpty());
}

TEST(TLDrawPathsEdit, RowsTellWhatIsWrongWithALocation) {
    libtest::TempTree tree;
    tree.add({"lib/parts/", "lib/p/", "user/", "plain/", "file.zip"});
    struct Case {
        int type;
        std::string path, shadow;
        const char* state;
    } cases[] = {
        {E::sptOfficial, "lib/", "", ""},
        {E::sptUser, "user/", "", ""},
        {E::sptUser, "nowhere/", "", "Folder not found"},
        {E::sptOfficial, "plain/", "", "Not an LDraw library"},
        {E::sptOfficial, "file.zip", "", "Not an LDraw library"},
        {E::sptUnofficial, "missing.zip", "", "Archive not found"},
        {E::sptOfficial, "lib/", "noshadow/", "Shadow not found"},
    };
    TLDSearchPathEntryList list;
    for (const Case& c : cases) {
        // No shadow has to stay an empty string, since a path built from it would count as a
        // shadow location.
        const TString shadow = c.shadow.empty() ? TString() : tree.folder(c.shadow);
        // The final slash in the table chooses between a folder and a file path. "nowhere/",
        // "missing.zip" and "noshadow/" are not in the tree, while file.zip exists but holds no
        // library.
        const TString path = c.path.back() == '/' ? tree.folder(c.path) : tree.file(c.path);
        list.add(E(c.type, path, shadow));
    }
    TLDrawPathsEdit edit(list);
    // Rows were added in table order, so i indexes both the list and cases.
    for (int i = 0; i < list.count(); ++i)
        EXPECT_EQ(edit.rowText(i, 3).toUtf8(), cases[i].state) << cases[i].path;
}

TEST(TLDrawPathsEdit, BrowsingAsksAboutWhatIsNoLibrary) {
    libtest::TempTree tree;
    tree.add({"lib/parts/", "lib/p/", "top/plain/", "file.zip"});
    // pickers that answer from a script and note where they started
    std::vector<TString> answers, starts;
    // An empty script acts as Cancel. That ends the loop after a No, because the browse functions
    // open the picker again until something is accepted or the user gives up.
    auto pick = [&](const TString& start, TString& chosen) {
        starts.push_back(start);
        if (answers.empty())
            return false;
        chosen = answers.front();
        answers.erase(answers.begin());
        return true;
    };
    int asked = 0;
    bool yes = false;
    // Captures yes by reference, so changing it later changes the answer of the same callback.
    auto ask = [&] {
        ++asked;
        return yes;
    };

    // a library folder: no question
    TString path = tree.folder("top");
    answers = {tree.folder("lib")};
    EXPECT_TRUE(TLDrawPathsEdit::browseFolder(path, true, pick, ask));
    EXPECT_EQ(path, tree.folder("lib"));
    EXPECT_EQ(asked, 0);
    // No reopens the picker at the refused folder's parent; cancelling keeps the path
    answers = {tree.folder("top/plain")};
    starts.clear();
    EXPECT_FALSE(TLDrawPathsEdit::browseFolder(path, true, pick, ask));
    EXPECT_EQ(asked, 1);
    // Two starts for one scripted answer: the first picker returned top/plain, the second found
    // the script empty and cancelled.
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[1], tree.folder("top"));
    EXPECT_EQ(path, tree.folder("lib"));
    // a user folder is not checked; Yes keeps a folder that is no library
    answers = {tree.folder("top/plain")};
    EXPECT_TRUE(TLDrawPathsEdit::browseFolder(path, false, pick, ask));
    // The count stays at 1 because passing false skips the library check.
    EXPECT_EQ(asked, 1);
    yes = true;
    answers = {tree.folder("top/plain")};
    EXPECT_TRUE(TLDrawPathsEdit::browseFolder(path, true, pick, ask));
    EXPECT_EQ(asked, 2);

    // an archive that is no library: No starts again at it
    yes = false;
    answers = {tree.file("file.zip")};
    starts.clear();
    TLDSearchPathEntryList none;
    // Unlike browseFolder, browseArchive is called on an edit object; an empty list is enough for
    // it.
    EXPECT_FALSE(TLDrawPathsEdit(none).browseArchive(path, pick, ask));
    EXPECT_EQ(asked, 3);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[1], tree.file("file.zip"));
}

// An archive the manager has open is judged by the open archive, not by what lies on disk now;
// any other archive is opened for the test.
TEST(TLDrawPathsEdit, TheManagersOpenArchiveDecidesItsRow) {
    libtest::TempTree tree;
    const std::string library =
        libtest::buildZip({{"ldraw/parts/3001.dat", "0 brick\r\n"}, {"ldraw/p/x.dat", "0 x\r\n"}}).bytes;
    ASSERT_TRUE(zarvo_test::writeBytes(tree.native("open.zip"), library));
    ASSERT_TRUE(zarvo_test::writeBytes(tree.native("other.zip"), library));
    TLDrawManager manager;
    // This must come before the file is overwritten, so that the manager holds the archive with
    // its valid content.
    ASSERT_NE(manager.getZipLibrary(tree.file("open.zip")), nullptr);
    ASSERT_TRUE(zarvo_test::writeBytes(tree.native("open.zip"), "no archive"));
    TLDSearchPathEntryList list;
    list.add(E(E::sptOfficial, tree.file("open.zip"), TString()));
    list.add(E(E::sptOfficial, tree.file("other.zip"), TString()));
    TLDrawPathsEdit alone(list), managed(list, &manager);
    // Without a manager the row can only be judged by the bytes on disk, which are no longer an
    // archive.
    EXPECT_EQ(alone.rowText(0, 3).toUtf8(), "Not an LDraw library");
    EXPECT_EQ(managed.rowText(0, 3).toUtf8(), "");
    EXPECT_EQ(managed.rowText(1, 3).toUtf8(), "");
    // Row 1 was found good just before. The changed answer shows that the check neither left
    // other.zip open in the manager nor remembered its result.
    ASSERT_TRUE(zarvo_test::writeBytes(tree.native("other.zip"), "no archive"));
    EXPECT_EQ(managed.rowText(1, 3).toUtf8(), "Not an LDraw library");
}

// Runs the dialog's steps: a new first location, accepted.
class EditingDialogs : public TLibraryDialogs {
public:
    // addNew() copies row 0, so the new folder must replace the copied location or validate()
    // would report a duplicate. The loop ends when moveCurrent() returns false at the top, and the
    // result tells the caller whether the list was accepted.
    bool runLDrawPathsDlg(TLDSearchPathEntryList& list) override {
        TLDrawPathsEdit edit(list);
        edit.setCurrent(0);
        edit.addNew();
        edit.applyTexts(newFolder, TString());
        while (edit.moveCurrent(-1)) {
        }
        return edit.validate().isEmpty();
    }
    bool runConfigFilesDlg(TStringList&) override { return false; }
    bool runTemplateLocationsDlg(TStringList&) override { return false; }
    bool runCopyPasteDefaultsDlg() override { return false; }
    // Must be set before the dialog runs.
    TString newFolder;
};

TEST(TLDrawPathsEdit, AcceptedLocationsAreUsedAfterARestart) {
    mantest::ManagedLibrary lib({"old/parts/", "old/p/", "new/parts/", "new/p/"});
    lib.tree.add("old/parts/brick.dat", "0 old brick\r\n");
    lib.tree.add("new/parts/brick.dat", "0 new brick\r\n");
    lib.tree.add("models/m.ldr", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 brick.dat\r\n");
    lib.start({{E::sptOfficial, "old"}});
    // Both folders hold a brick.dat and the model names it without a path, so the configured
    // locations decide which one is found; only old is listed so far.
    EXPECT_EQ(lib.rel(lib.open("models/m.ldr")->lineAt(0)->getRefSubFile()), "old/parts/brick.dat");

    EditingDialogs dialogs;
    dialogs.newFolder = native(lib.tree, "new");
    // Changing a copy of the current links keeps the others as they were. They hold the address of
    // dialogs, which must outlive their use.
    TLDManagerLinks links = lib.manager->links();
    links.dialogs = &dialogs;
    lib.manager->setLinks(links);
    ASSERT_TRUE(lib.manager->editSearchPaths());
    TIniFile config;
    // With false as its second argument configIO writes the settings into config; the later call
    // with true reads them back.
    lib.manager->configIO(config, false, false);
    const TStringList& lines = config.getTextGroup(TString("LDrawPaths"))->lines;
    ASSERT_EQ(lines.count(), 2);
    EXPECT_EQ(TLDSearchPathEntry(lines[0]).path, lib.tree.folder("new"));

    // the next start reads the stored locations
    const TLDManagerLinks kept = lib.manager->links();
    // The links were copied while the manager still existed. The install object goes first because
    // it was built on a reference to the manager.
    lib.installed.reset();
    lib.manager.reset();
    mantest::ManagedLibrary restarted;
    restarted.manager = std::make_unique<TLDrawManager>();
    restarted.installed = std::make_unique<TLibraryInstall>(*restarted.manager);
    restarted.manager->setLinks(kept);
    // The stored locations have to be read before init(), and nothing else gives this manager its
    // search paths.
    restarted.manager->configIO(config, true, false);
    restarted.manager->init();
    TLDSubFile* model = restarted.manager->loadFileByPath(lib.tree.file("models/m.ldr"), false, nullptr);
    // References may still be loading when loadFileByPath returns, so the brick is looked at only
    // once the loads are idle.
    restarted.manager->waitLoadsIdle();
    ASSERT_TRUE(model);
    const TLDSubFile* brick = model->lineAt(0)->getRefSubFile();
    // A reference can be non-null and still stand on a placeholder file, so both are checked
    // before the path is compared.
    ASSERT_TRUE(brick && !brick->file()->placeholder());
    EXPECT_EQ(brick->file()->path(), lib.tree.folder("new/parts"));
}

}  // namespace
