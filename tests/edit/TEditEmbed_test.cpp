/*
 * Runs the two operations that move content between a model file and other files: embedding copies
 * unofficial parts into the file as subfiles, and detaching writes subfiles out into a folder.
 * Replies are queued in ScriptedStructureDialogs before the session's operation is called, and the
 * questions, messages and offered values it records are checked afterwards. The tests on a real
 * model share a set-up that already fills one history entry, so a successful operation there makes
 * the second. Undo restores the lines of the model, but embedded subfiles and written files
 * remain, which is why undo is checked on the parsed lines.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "edit/EditFixture.h"
#include "edit/ScriptedStructureDialogs.h"
#include "ldraw/model/FileTestSupport.h"
#include "ldraw/model/TLDLineParser.h"
#include "support/TestSupport.h"

namespace {

using zarvo_test::EditFixture;
using zarvo_test::savedText;
using zarvo_test::ScriptedStructureDialogs;

// Embedding and detaching refuse a prefix with the same words, so tests of both compare against
// this one text.
const char* const kPrefixRefused = "The prefix must be a filename safe string, \":?*/\\\" are invalid characters.";

// A line taken out by an edit can still be found in the subfile, in a state other than tsParsed.
// Filtering on the state gives the lines that count now, which makes the list fit for comparing
// before an edit and after its undo.
std::vector<std::string> present(TLDSubFile* s) {
    std::vector<std::string> out;
    for (int i = 0; i < s->lineCount(); ++i)
        if (s->lineAt(i)->getTextState() == tsParsed)
            out.push_back(s->lineAt(i)->text().toUtf8());
    return out;
}

int subFileCount(TLDFile* file) {
    std::vector<TLDSubFile*> subFiles;
    file->getSubFiles(subFiles);
    return int(subFiles.size());
}

// f owns the documents; s, part and refs are plain pointers into them and are valid only while
// this object lives. They are filled by open(), which has to succeed before a test uses them.
struct RealModel {
    EditFixture f;
    ScriptedStructureDialogs dialogs;
    TEditManagerSession* s = nullptr;
    TLDSubFile* part = nullptr;
    std::vector<TLDLineBase*> refs;

    // The Vintage Car with two references to an unofficial part (which uses a subpart of its
    // own) added as one entry.
    bool open() {
        const std::string bytes =
            zarvo_test::readBytes(zarvo_test::ldrawDataDir() + "/models/40448 - Vintage Car.mpd");
        if (bytes.empty())
            return false;
        // The subpart is loaded before the part that refers to it. As the part brings one subpart
        // along, embedding it later adds two subfiles.
        f.docs.load("\\unoff\\parts\\s\\u9001s01.dat", "0 ~Custom sub\r\n0 !LDRAW_ORG Unofficial_Subpart\r\n"
                                                       "3 16 0 0 0 1 0 0 0 1 0\r\n", {4, true});
        part = f.docs.load("\\unoff\\parts\\u9001.dat", "0 Custom\r\n0 !LDRAW_ORG Unofficial_Part\r\n"
                                                        "1 16 0 0 0 1 0 0 0 1 0 0 0 1 s\\u9001s01.dat\r\n",
                           {4, true})
                   ->mainSubFile();
        s = f.open("\\m\\car.mpd", bytes);
        std::vector<std::unique_ptr<TLDLineBase>> add;
        TString rest;
        for (const char* t : {"1 4 0 -24 0 1 0 0 0 1 0 0 0 1 u9001.dat", "1 1 40 -24 0 1 0 0 0 1 0 0 0 1 u9001.dat"}) {
            // Parsing takes two steps: parseLDLine() makes the line object and puts the text still
            // to be read into rest, which parseText() then works through. rest is used up at once
            // and can serve the next line.
            add.push_back(parseLDLine(s->subFile()->file(), s->subFile(), TString(t), rest));
            add.back()->parseText(rest, true, nullptr);
        }
        // Ownership of the lines goes to the subfile; the returned plain pointers are kept in
        // refs. Both lines go in with one call and so form one history entry.
        refs = s->insertLines(std::move(add), 3);
        // The new references have to be resolved before they lead to the part. The return value
        // checks this on the first one, so a test does not go on with a reference that points
        // nowhere.
        f.docs.resolveAll();
        return refs.size() == 2 && refs[0]->getRefSubFile() == part;
    }
};

// Embedding adds the part and its subpart as subfiles; without a prefix every reference to the
// part follows, with one only the selected. A prefix with a path separator is refused and
// offered again. Undo puts every reference back; the subfiles stay.
TEST(TEditEmbed, EmbedOnARealModelRepointsReferencesAndUndoes) {
    ZARVO_REQUIRE_LDRAW_DATA();
    struct Case {
        const char* name;
        std::vector<std::string> inputs;
        const char* subFilePrefix;
        bool secondFollows;
    } cases[] = {
        {"no prefix", {"..\\up", ""}, "", true},
        {"prefix", {" x_ "}, "x_", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RealModel m;
        ASSERT_TRUE(m.open());
        TLDFile* file = m.s->subFile()->file();
        const int before = subFileCount(file);
        // Taken after open() added its two references, since one undo must lead back to this state
        // and not to the model as loaded.
        const std::vector<std::string> mainBefore = present(m.s->subFile());
        m.dialogs.answers = {qaYes};
        m.dialogs.inputs.assign(c.inputs.begin(), c.inputs.end());
        ASSERT_TRUE(m.s->selection()->selectLine(m.refs[0], false, 0));
        EXPECT_TRUE(m.s->embedSelection());
        ASSERT_EQ(subFileCount(file), before + 2);
        EXPECT_EQ(m.s->historyCount(), 2);
        // The selected reference moved to the end of the step, selected and pointed at the copy.
        EXPECT_NE(m.refs[0]->getTextState(), tsParsed);
        m.s->selection()->recount();
        ASSERT_NE(m.s->selection()->mainItem(), nullptr);
        // Reached through the selection because refs[0] is no longer a current line; the line that
        // took its place is now the main item.
        TLDSubFile* embedded = m.s->selection()->mainItem()->last()->getRefSubFile();
        ASSERT_NE(embedded, m.part);
        EXPECT_EQ(embedded->file(), file);
        // The prefix, then the name the test library gives the part.
        const std::string name = embedded->subFileName().toUtf8();
        // rfind() with position 0 tests whether the name starts with the prefix; an empty prefix
        // passes for any name. The next check compares the last nine characters, the length of
        // "u9001.dat", so whatever stands in between does not matter.
        EXPECT_EQ(name.rfind(c.subFilePrefix, 0), 0u) << name;
        EXPECT_EQ(name.substr(name.size() - 9), "u9001.dat");
        // The unselected reference moves to the copy only without a prefix. With "x_" it must
        // still lead to the original part.
        EXPECT_EQ(m.refs[1]->getRefSubFile() == embedded, c.secondFollows);
        if (c.inputs.size() == 2) {
            EXPECT_EQ(m.dialogs.messages, std::vector<std::string>{kPrefixRefused});
            EXPECT_EQ(m.dialogs.offered[1], "..\\up") << "the refused text is offered again";
        }
        EXPECT_TRUE(m.s->undo());
        EXPECT_EQ(m.refs[0]->getRefSubFile(), m.part);
        EXPECT_EQ(m.refs[1]->getRefSubFile(), m.part);
        EXPECT_EQ(present(m.s->subFile()), mainBefore);
        EXPECT_EQ(subFileCount(file), before + 2) << "the embedded subfiles stay";
    }
}

// Refusals: nothing embeddable, the question declined, the prefix input cancelled.
TEST(TEditEmbed, EmbedRefusalsChangeNothing) {
    ZARVO_REQUIRE_LDRAW_DATA();
    RealModel m;
    ASSERT_TRUE(m.open());
    const std::string text = savedText(m.s->subFile()->file());
    // A line of the model itself, with no unofficial part behind it. The refusal comes as a
    // message and needs no scripted answer.
    ASSERT_TRUE(m.s->selection()->selectLine(m.s->subFile()->lineAt(1), false, 0));
    EXPECT_FALSE(m.s->embedSelection());
    EXPECT_EQ(m.s->lastMessage().toUtf8(), "Current selection holds no embeddable items.");
    ASSERT_TRUE(m.s->selection()->selectLine(m.refs[1], false, 0));
    m.dialogs.answers = {qaNo};
    EXPECT_FALSE(m.s->embedSelection());
    // The question is accepted this time, but no input is queued, which the scripted dialogs treat
    // as cancelling the prefix prompt. The last recorded question shows that the prompt was
    // reached.
    m.dialogs.answers = {qaYes};
    EXPECT_FALSE(m.s->embedSelection());
    EXPECT_EQ(m.dialogs.questions.back(), "Optional prefix, leave empty for none.");
    // Nothing was embedded, so the whole saved text can be compared here. The single history entry
    // is the one made by open().
    EXPECT_EQ(savedText(m.s->subFile()->file()), text);
    EXPECT_EQ(m.s->historyCount(), 1);
}

// An unofficial part reached only through one of the file's own subfiles is embeddable: the
// references to it follow the copy in place. Undo puts them back.
TEST(TEditEmbed, APartUsedThroughAnOwnSubfileIsEmbedded) {
    EditFixture f;
    ScriptedStructureDialogs dialogs;
    TLDSubFile* part = f.docs.load("\\unoff\\parts\\u9001.dat",
                                   "0 Custom\r\n0 !LDRAW_ORG Unofficial_Part\r\n3 16 0 0 0 1 0 0 0 1 0\r\n", {4, true})
                           ->mainSubFile();
    TEditManagerSession* s = f.open("\\m\\car.mpd", "0 FILE main.ldr\r\n"
                                                    "1 1 0 -24 0 1 0 0 0 1 0 0 0 1 wheel.ldr\r\n"
                                                    "1 4 10 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
                                                    "0 FILE wheel.ldr\r\n"
                                                    "1 2 0 0 0 1 0 0 0 1 0 0 0 1 u9001.dat\r\n");
    f.docs.resolveAll();
    TLDFile* file = s->subFile()->file();
    TLDLineBase* wheelRef = s->subFile()->lineAt(1);
    // Index 1 in both subfiles, as index 0 is the "0 FILE" line. The pointer is kept because this
    // line is not selected: it stays in place and only its target changes, so the same pointer
    // serves before the embedding, after it and after undo.
    TLDLineBase* partRef = wheelRef->getRefSubFile()->lineAt(1);
    ASSERT_EQ(partRef->getRefSubFile(), part);
    const std::vector<std::string> mainBefore = present(s->subFile());
    dialogs.answers = {qaYes};
    dialogs.inputs = {""};
    ASSERT_TRUE(s->selection()->selectLine(wheelRef, false, 0));
    ASSERT_TRUE(s->embedSelection());
    // main.ldr, wheel.ldr and the embedded part, which has no subpart in this test.
    EXPECT_EQ(subFileCount(file), 3);
    TLDSubFile* embedded = partRef->getRefSubFile();
    EXPECT_NE(embedded, part);
    EXPECT_EQ(embedded->file(), file);
    ASSERT_TRUE(s->undo());
    EXPECT_EQ(partRef->getRefSubFile(), part);
    EXPECT_EQ(present(s->subFile()), mainBefore);
}

// In nested mode the lines go to the nest destination: a path part there refuses the embedding
// before anything is asked.
TEST(TEditEmbed, EmbedIntoAGeneratedDestinationIsRefused) {
    EditFixture f;
    ScriptedStructureDialogs dialogs;
    f.docs.load("\\unoff\\parts\\u9001.dat", "0 Custom\r\n0 !LDRAW_ORG Unofficial_Part\r\n3 16 0 0 0 1 0 0 0 1 0\r\n",
                {4, true});
    TEditManagerSession* s = f.open("\\m\\hose.mpd", "0 FILE main.ldr\r\n"
                                                     "1 4 0 0 0 1 0 0 0 1 0 0 0 1 u9001.dat\r\n"
                                                     "1 1 0 -24 0 1 0 0 0 1 0 0 0 1 hose.ldr\r\n"
                                                     "0 FILE hose.ldr\r\n"
                                                     "0 !ZARVO CONTENT [type=path]\r\n");
    f.docs.resolveAll();
    TLDLineBase* hoseRef = s->subFile()->lineAt(2);
    TLDSubFile* hose = hoseRef->getRefSubFile();
    ASSERT_NE(hose, nullptr);
    // The path content line gives the subfile a generator, and that makes its lines generated
    // content. Without it the destination would be an ordinary subfile and the refusal would not
    // be tested.
    ASSERT_NE(hose->generator(), nullptr);
    s->setIntMode(imNested);
    const std::vector<TLDLineBase*> path{hoseRef};
    ASSERT_TRUE(s->setNestInsertTarget(hose, &path, false));
    const std::string text = savedText(s->subFile()->file());
    // This reference leads to an unofficial part and could be embedded otherwise, so the refusal
    // is due to the destination. The empty question list then shows that the destination is
    // checked before the user is asked.
    ASSERT_TRUE(s->selection()->selectLine(s->subFile()->lineAt(1), false, 0));
    EXPECT_FALSE(s->embedSelection());
    EXPECT_EQ(s->lastMessage().toUtf8(), "This operation is not supported / allowed on dynamic generated content.");
    EXPECT_TRUE(dialogs.questions.empty());
    EXPECT_EQ(savedText(s->subFile()->file()), text);
}

// Detaching writes the subfile into the chosen folder and points the references at the new
// file; undo restores the reference lines and leaves the file on disk.
TEST(TEditEmbed, DetachOnARealModelWritesIntoTheFolderAndUndoes) {
    ZARVO_REQUIRE_LDRAW_DATA();
    zarvo_test::TempDir dir;
    RealModel m;
    ASSERT_TRUE(m.open());
    TLDSubFile* main = m.s->subFile();
    TLDFile* file = main->file();
    const int before = subFileCount(file);
    const std::vector<std::string> mainBefore = present(main);
    // Looks for the first reference whose target lives in this same file. References to library
    // parts have a target in another file and are passed over, as there is no subfile of the model
    // to detach behind them.
    TLDLineBase* ref = nullptr;
    for (int i = 0; i < main->lineCount() && !ref; ++i)
        if (main->lineAt(i)->getRefSubFile() && main->lineAt(i)->getRefSubFile()->file() == file)
            ref = main->lineAt(i);
    ASSERT_NE(ref, nullptr);
    ASSERT_EQ(ref->getRefSubFile()->subFileName().toUtf8(), "40448 - step4.ldr");
    ASSERT_TRUE(m.s->selection()->selectLine(ref, false, 0));
    // Two runs of the dialog: the first gives a prefix with a path separator and is refused, the
    // second the same folder with no prefix. removeFromMPD keeps its default, which takes the
    // subfile out of the model, as the count of before - 1 shows.
    TDetachOptions refused;
    refused.folder = filetest::internal(dir.path());
    refused.prefix = TString("../");
    TDetachOptions ok = refused;
    ok.prefix = TString();
    m.dialogs.detach = {refused, ok};
    m.dialogs.answers = {qaYes};
    EXPECT_TRUE(m.s->detachSelection());
    EXPECT_EQ(m.dialogs.messages, std::vector<std::string>{kPrefixRefused});
    const std::string written = dir.file("40448 - step4.ldr");
    ASSERT_TRUE(std::filesystem::exists(written));
    // A file of its own: the subfile's content without the multi-part line.
    EXPECT_EQ(zarvo_test::readBytes(written).rfind("0 step4", 0), 0u);
    EXPECT_EQ(subFileCount(file), before - 1);
    EXPECT_EQ(m.s->historyCount(), 2);
    ASSERT_EQ(m.s->selection()->count(), 1);
    TString name;
    // The selected reference now names the written file by its full path in the library's internal
    // form, not by the bare subfile name.
    m.s->selection()->itemAt(0)->last()->getRefName(name);
    EXPECT_EQ(name, filetest::internal(written));
    EXPECT_TRUE(m.s->undo());
    EXPECT_EQ(present(main), mainBefore);
    EXPECT_TRUE(std::filesystem::exists(written)) << "the file stays";
}

// Subfile names from inside a model never lead out of the chosen folder; an unsaved file and
// a single file refuse.
TEST(TEditEmbed, DetachStaysInsideTheFolderAndRefuses) {
    zarvo_test::TempDir dir;
    // The target folder is one level below the temporary one. If "..\evil.ldr" were followed, the
    // file would land in the temporary folder itself, where the test can look for it; instead it
    // must be "evil.ldr" inside "out".
    std::filesystem::create_directory(dir.file("out"));
    EditFixture f;
    ScriptedStructureDialogs dialogs;
    const std::string evil = "0 FILE main.ldr\r\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 ..\\evil.ldr\r\n"
                             "0 FILE ..\\evil.ldr\r\n0 Evil\r\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n";
    TEditManagerSession* s = f.open("\\m\\evil.mpd", evil);
    ASSERT_TRUE(s->selection()->selectLine(s->subFile()->lineAt(1), false, 0));
    TDetachOptions options;
    options.folder = filetest::internal(dir.file("out"));
    options.removeFromMPD = false;
    dialogs.detach = {options};
    dialogs.answers = {qaYes};
    EXPECT_TRUE(s->detachSelection());
    EXPECT_TRUE(std::filesystem::exists(dir.file("out/evil.ldr")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("evil.ldr")));
    EXPECT_EQ(subFileCount(s->subFile()->file()), 2) << "kept in the file when asked to";

    // A name without a folder leaves the file's path empty, which is how the session recognises a
    // file that is not on disk yet. The content is the same as above, so the missing path alone
    // causes the refusal.
    TEditManagerSession* unsaved = f.open("new.mpd", evil);
    ASSERT_TRUE(unsaved->subFile()->file()->path().isEmpty());
    ASSERT_TRUE(unsaved->selection()->selectLine(unsaved->subFile()->lineAt(1), false, 0));
    EXPECT_FALSE(unsaved->detachSelection());
    EXPECT_EQ(unsaved->lastMessage().toUtf8(), "Operation not available for a new file, please save it to disk first.");
    TEditManagerSession* single = f.open("\\m\\one.ldr", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n");
    // Index 0 here: a single file has no "0 FILE" line in front of its content.
    ASSERT_TRUE(single->selection()->selectLine(single->subFile()->lineAt(0), false, 0));
    EXPECT_FALSE(single->detachSelection());
    EXPECT_EQ(single->lastMessage().toUtf8(), "This operation is only available in a MPD file.");
}


// A file that cannot be created is named before anything is written, and the dialog comes
// back with the values just accepted.
TEST(TEditEmbed, DetachIntoAPlaceThatTakesNoFileAsksAgain) {
    const std::string mpd = "0 FILE main.ldr\r\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 sub.ldr\r\n"
                            "0 FILE sub.ldr\r\n0 Sub\r\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n";
    struct Case {
        const char* name;
        const char* folder;  // below the temporary folder
        const char* shown;   // the path named, below the temporary folder
    };
    for (const Case& c : {Case{"missing folder", "gone", "gone/sub.ldr"},
                          Case{"a folder in the way", "in", "in/sub.ldr"}}) {
        SCOPED_TRACE(c.name);
        zarvo_test::TempDir dir;
        // Creates a folder that bears the name of the file to be written. "gone" is not created,
        // so the two cases fail for different reasons: no folder to write into, and a name already
        // taken by a folder.
        std::filesystem::create_directories(dir.file("in/sub.ldr"));
        EditFixture f;
        ScriptedStructureDialogs dialogs;
        TEditManagerSession* s = f.open("\\m\\cw.mpd", mpd);
        TLDSubFile* main = s->subFile();
        main->setSession(s, dkModel);
        const std::vector<std::string> before = present(main);
        ASSERT_TRUE(s->selection()->selectLine(main->lineAt(1), false, 0));
        TDetachOptions refused;
        refused.folder = filetest::internal(dir.file(c.folder));
        refused.prefix = TString();
        refused.removeFromMPD = false;
        dialogs.detach = {refused};
        // The second yes is for the overwrite question, which comes up when something with that
        // name exists. With the missing folder that question does not arise.
        dialogs.answers = {qaYes, qaYes};
        EXPECT_FALSE(s->detachSelection());  // the second run of the dialog is cancelled
        EXPECT_EQ(dialogs.messages,
                  std::vector<std::string>{"Could not create or write \"" + dir.file(c.shown) + "\""});
        if (std::string(c.folder) == "in") {  // the folder in the way is asked about first, by its shown path
            EXPECT_EQ(dialogs.questions.back(), "File \"" + dir.file(c.shown) +
                                                    "\" exists, do you want to overwrite? No will cancel the "
                                                    "detachment operation.");
        }
        ASSERT_EQ(dialogs.detachOffered.size(), 2u);
        // The second run starts from the accepted values, and by then the folder has a backslash
        // at its end. removeFromMPD is false on purpose: it differs from the default, so finding
        // it false shows that the user's choice was kept.
        EXPECT_EQ(dialogs.detachOffered[1].folder.toUtf8(), refused.folder.toUtf8() + "\\");
        EXPECT_FALSE(dialogs.detachOffered[1].removeFromMPD);
        EXPECT_EQ(present(main), before) << "nothing detached";
        EXPECT_EQ(subFileCount(main->file()), 2);
        EXPECT_FALSE(s->undo()) << "nothing to undo";
    }
}

// A prefix names the written files and the references to them; kept in the file only the
// selected reference follows, taken out of it every reference does (none is left dangling).
TEST(TEditEmbed, DetachWithAPrefixNamesFilesAndReferences) {
    const std::string mpd = "0 FILE main.ldr\r\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 sub.ldr\r\n"
                            "1 1 40 0 0 1 0 0 0 1 0 0 0 1 sub.ldr\r\n"
                            "0 FILE sub.ldr\r\n0 Sub\r\n1 2 0 0 0 1 0 0 0 1 0 0 0 1 inner.ldr\r\n"
                            "0 FILE inner.ldr\r\n0 Inner\r\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n";
    struct Case {
        const char* name;
        bool removeFromMPD;
        const char* secondRef;  // the unselected reference afterwards
    };
    // sub.ldr is used twice and only the first reference is selected. Kept in the file, it can
    // still serve the second one, which stays "sub.ldr". Taken out, that name would lead nowhere,
    // so the second reference changes to "p_sub.ldr" too.
    for (const Case& c : {Case{"kept", false, "sub.ldr"}, Case{"removed", true, "p_sub.ldr"}}) {
        SCOPED_TRACE(c.name);
        zarvo_test::TempDir dir;
        EditFixture f;
        ScriptedStructureDialogs dialogs;
        TEditManagerSession* s = f.open("\\m\\pre.mpd", mpd);
        TLDSubFile* main = s->subFile();
        // Registered as the editing manager does: every write must come inside a change group.
        main->setSession(s, dkModel);
        const std::vector<std::string> before = present(main);
        ASSERT_TRUE(s->selection()->selectLine(main->lineAt(1), false, 0));
        // The first prefix has a backslash and is refused. The second is accepted with its blanks
        // removed, so " p_ " gives names starting with "p_".
        TDetachOptions bad;
        bad.folder = filetest::internal(dir.path());
        bad.prefix = TString("a\\b");
        bad.removeFromMPD = c.removeFromMPD;
        TDetachOptions options = bad;
        options.prefix = TString(" p_ ");
        dialogs.detach = {bad, options};
        dialogs.answers = {qaYes};
        ASSERT_TRUE(s->detachSelection());
        EXPECT_EQ(dialogs.messages, std::vector<std::string>{kPrefixRefused});
        ASSERT_TRUE(std::filesystem::exists(dir.file("p_sub.ldr")));
        // inner.ldr was not selected, but sub.ldr refers to it, so it is written along with it and
        // under the same prefix.
        ASSERT_TRUE(std::filesystem::exists(dir.file("p_inner.ldr")));
        EXPECT_NE(zarvo_test::readBytes(dir.file("p_sub.ldr")).find("p_inner.ldr"), std::string::npos)
            << "references between the written files follow the prefix";
        std::vector<std::string> refNames;
        for (int i = 0; i < main->lineCount(); ++i) {
            TLDLineBase* line = main->lineAt(i);
            TString name;
            // Lines replaced by the detaching may still be in the subfile and would add their old
            // names, so only parsed references are collected.
            if (line->getTextState() != tsParsed || !line->isSubFileRef())
                continue;
            line->getRefName(name);
            // A reference may now hold a path with either kind of slash. With backslashes
            // throughout, fileName() cuts off the folder, so a reference to the written file and a
            // plain "sub.ldr" can be compared in the same way.
            name.replaceChar(u'/', u'\\');
            refNames.push_back(name.fileName().toUtf8());
        }
        ASSERT_EQ(refNames.size(), 2u);
        EXPECT_EQ(refNames[0], "p_sub.ldr");
        EXPECT_EQ(refNames[1], c.secondRef);
        EXPECT_TRUE(s->undo());
        EXPECT_EQ(present(main), before);
    }
}

}  // namespace
