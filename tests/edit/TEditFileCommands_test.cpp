// Save, save as, save all and close through a scripted dialog gateway, on files in a
// temporary folder.
#include "edit/TEditFileCommands.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/TEnvironmentManager.h"
#include "edit/EditFixture.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "foundation/platform/FileSys.h"
#include "ldraw/model/DocFixture.h"
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TSubFileRenderPrep.h"
#include "support/TestSupport.h"

namespace {

using zarvo_test::DocFixture;

// Answers questions and save dialogs from scripts and records what was shown.
class ScriptedDialogs : public TStdDialogs {
public:
    // One scripted reply: the button pressed and whether Shift counts as held from then on. The
    // pair is needed because the commands read the Shift key separately from the answer.
    struct Answer {
        TQuestionAnswer answer;
        bool shift;
    };
    // The message is recorded before the script is looked at, so an unexpected question still
    // shows up in the list. With no answer left it cancels and leaves shiftDown as the last
    // scripted answer set it.
    TQuestionAnswer runQuestionBox(const TString&, const TString& message, int) override {
        questions.push_back(message.toUtf8());
        if (answers.empty())
            return qaCancel;
        Answer a = answers.front();
        answers.pop_front();
        // This must be set before returning: the commands can ask for the Shift state only once
        // they have the answer, and the fixture's query reads this field at that moment.
        shiftDown = a.shift;
        return a.answer;
    }
    void runMessageBox(const TString& message, const TString&) override { messages.push_back(message.toUtf8()); }
    bool runOpenFileDlg(const TString&, const TString&, const TString&, TString&) override { return false; }
    // Each scripted name is offered until the validator accepts one; an empty one cancels.
    bool runSaveFileDlg(const TString&, const TString&, TString& path, TFileNameCheck& validator) override {
        // Counts dialogs opened, not names tried: a name the validator refuses moves on to the
        // next one inside the same dialog.
        ++saveDialogs;
        while (!names.empty()) {
            std::string name = names.front();
            names.pop_front();
            if (name.empty())
                return false;
            // The path is written only for an accepted name, so on a cancel the caller's value
            // stays untouched. Refused names are used up, and a script that runs out ends as a
            // cancel too.
            if (validator.check(TString(name, true))) {
                path = TString(name, true);
                return true;
            }
        }
        return false;
    }
    bool runTextInputDlg(const TString&, const TString&, TString&) override { return false; }
    bool runFolderDlg(const TString&, const TString&, TString&) override { return false; }

    std::deque<Answer> answers;
    std::deque<std::string> names;
    std::vector<std::string> questions;
    std::vector<std::string> messages;
    int saveDialogs = 0;
    bool shiftDown = false;
};

// Document source over the files of a DocFixture. Closing and dumping are recorded instead of
// carried out, unless realDump is set, so a test can check what the commands asked for.
class Source : public TEditDocSource {
public:
    explicit Source(DocFixture& docs) : docs_(docs) {}
    TLDSubFile* findLoadedSubFile(const TString&) override { return nullptr; }
    TLDSubFile* openDocument(const TString&) override { return nullptr; }
    void waitPrepIdle() override {}
    // Searches the fixture's own files by full path and gives null when none matches. The pointer
    // stays owned by docs_. This lookup knows files that exist only in memory as well as those on
    // disk.
    TLDFile* findLoadedFile(const TString& path) override {
        for (const auto& f : docs_.files)
            if ((f->path() + f->name()).equals(path, true))
                return f.get();
        return nullptr;
    }
    // Reports success but frees nothing: the files stay in docs_ with their changes, so a test can
    // go on to close the same documents again.
    bool closeFiles(const std::vector<TLDFile*>& files) override {
        closed.insert(closed.end(), files.begin(), files.end());
        return true;
    }
    bool loadingBusy() override { return busy; }
    // The request is recorded first, so even a dump that throws is counted. After that dumpThrows
    // wins over realDump, and the scripted result comes last.
    bool writeMeshJson(TLDSubFile* subFile, const TString& fileName, TString& reason) override {
        dumps.push_back({subFile, fileName.toUtf8()});
        if (dumpThrows)
            throw std::bad_alloc();
        if (realDump)
            return TRenderPrepLink().writeMeshJson(subFile, TLDrawSettings(), fileName, reason);
        // The reason is filled in whatever dumpOk says, which lets a test combine success with a
        // text, as for a dump that leaves a part out.
        reason = TString(dumpRefusal.c_str(), true);
        return dumpOk;
    }
    std::vector<TLDFile*> closed;
    bool busy = false;
    std::vector<std::pair<TLDSubFile*, std::string>> dumps;
    bool dumpOk = true;
    bool dumpThrows = false;  // as when memory runs out
    bool realDump = false;    // the program's dump writer
    std::string dumpRefusal;

private:
    // Only a reference, so the DocFixture has to outlive this object; Fixture declares docs before
    // source for that.
    DocFixture& docs_;
};

// These three texts are compared in full with what the dialogs recorded, so a change of wording in
// the commands has to be made here too.
const char* const kSaveAllCanceled = "Saving of files canceled, not all changes have been saved.";
const char* const kSaveFirst = "Current file has been changed, save first?";
const char* const kSaveBeforeClose = "File has unsaved changes, do you want to save it before closing.";

// Sets up one editor with its own folder, documents and dialogs. The global environment, hub and
// manager point into this object, so only one may live at a time: a second one would take the
// globals over and set the hub and environment to null when it ends.
struct Fixture {
    Fixture() {
        env.setDialogLinks(links());
        // The lambda reads shiftDown when asked, not now, so it follows the latest scripted
        // answer. It holds this, which ties it to the fixture's address.
        env.setShiftKeyQuery([this] { return dialogs.shiftDown; });
        setEnvironmentManager(&env);
        setNotifyHub(&hub);
        manager = std::make_unique<TEditManager>(&source);
        setEditManager(manager.get());
        setOpenSessions(manager.get());
    }
    ~Fixture() {
        // The manager goes first, while the hub and the environment are still registered, so its
        // destructor can still reach them.
        manager.reset();
        setNotifyHub(nullptr);
        setEnvironmentManager(nullptr);
    }
    TEnvDialogLinks links() {
        TEnvDialogLinks l;
        l.standard = &dialogs;
        return l;
    }
    // Native path, for looking at the disk; names given to documents and to the save dialog go
    // through internal() instead.
    std::string path(const std::string& name) const { return dir.file(name); }
    TString internal(const std::string& name) const { return TString(zplat::fromNativePath(path(name)), true); }
    // A file on disk with the text, loaded, with a session and an unsaved change.
    TLDFile* changed(const std::string& name, const std::string& text) {
        // The disk and the document start from the same text, so onDiskChanged() with that text
        // later tells whether a save has reached the file. The returned pointer belongs to docs.
        zarvo_test::writeBytes(path(name), text);
        TLDFile* file = docs.load(internal(name).toUtf8(), text);
        manager->addSession(file->mainSubFile(), false);
        edit(file);
        return file;
    }
    // Moves the first placed line by 10.
    static void edit(TLDFile* file) {
        // Index 1 because the texts here put a "0" line first and the part reference second. The
        // matrix is dereferenced without a check, so the line there has to be a placed one.
        TLDLineBase* line = file->mainSubFile()->lineAt(1);
        TMatrix m = *line->getMatrix();
        TPoint3 p = m.pos();
        p.x += 10;
        m.setPos(p);
        // The group stays open until edit() returns and so covers both the new matrix and the
        // lineChanged() call that reports it.
        TLDChangeGroupScope group(*file);
        line->setMatrix(m);
        file->lineChanged(line);
    }
    // Compares bytes, so a difference in line endings alone counts as a change as well.
    bool onDiskChanged(const std::string& name, const std::string& text) const {
        return zarvo_test::readBytes(path(name)) != text;
    }

    // The order of these members matters: they are destroyed from the bottom up, so source goes
    // before the docs it refers to, and the folder outlives everything that works on its files.
    zarvo_test::TempDir dir;
    TNotifyHub hub;
    TEnvironmentManager env;
    ScriptedDialogs dialogs;
    DocFixture docs;
    Source source{docs};
    std::unique_ptr<TEditManager> manager;
};

// A title line and one part of colour 4 at the origin, unrotated; edit() takes its x from 0 to 10.
// The three texts differ only in the title, so content written to the wrong file would be noticed.
const std::string kA = "0 a\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n";
const std::string kB = "0 b\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n";
const std::string kC = "0 c\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n";

TEST(TEditFileCommands, SaveAllCancelledOnTheSecondQuestionWritesOnlyTheFirst) {
    Fixture f;
    TLDFile* a = f.changed("a.ldr", kA);
    TLDFile* b = f.changed("b.ldr", kB);
    f.changed("c.ldr", kC);
    // Yes without Shift covers only a.ldr, so b.ldr gets its own question. The Cancel there ends
    // the run before c.ldr is asked about, which is why two questions are expected for three
    // files.
    f.dialogs.answers = {{qaYes, false}, {qaCancel, false}};
    bool cancelled = false;
    // The result is true although the run was cancelled; the cancel is reported only through the
    // second argument, so a caller has to look at both.
    EXPECT_TRUE(f.manager->fileCommands().saveAll(true, cancelled));
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(f.dialogs.questions, (std::vector<std::string>{kSaveFirst, kSaveFirst}));
    EXPECT_EQ(f.dialogs.messages, std::vector<std::string>{kSaveAllCanceled});
    EXPECT_TRUE(f.onDiskChanged("a.ldr", kA));
    EXPECT_FALSE(f.onDiskChanged("b.ldr", kB));
    EXPECT_FALSE(f.onDiskChanged("c.ldr", kC));
    EXPECT_FALSE(a->mainChanged());
    EXPECT_TRUE(b->mainChanged());
    // The main window's close asks the same and stays open on Cancel.
    f.dialogs.answers = {{qaCancel, false}};
    EXPECT_FALSE(f.manager->fileCommands().canCloseProgram());
    // Shift on Yes saves the rest without further questions.
    f.dialogs.questions.clear();
    f.dialogs.answers = {{qaYes, true}};
    EXPECT_TRUE(f.manager->fileCommands().canCloseProgram());
    // Two files are still changed here, b.ldr and c.ldr, as a.ldr was saved in the first part. One
    // question for both shows that Shift carried the Yes over to the second.
    EXPECT_EQ(f.dialogs.questions.size(), 1u);
    EXPECT_TRUE(f.onDiskChanged("b.ldr", kB));
    EXPECT_TRUE(f.onDiskChanged("c.ldr", kC));
}

TEST(TEditFileCommands, CloseAllWithShiftNoClosesEverythingAndSavesNothing) {
    Fixture f;
    f.changed("a.ldr", kA);
    f.changed("b.ldr", kB);
    f.changed("c.ldr", kC);
    // A single scripted answer for three files: if Shift were ignored, the second question would
    // find the script empty and cancel the close.
    f.dialogs.answers = {{qaNo, true}};
    EXPECT_TRUE(f.manager->fileCommands().closeAllFiles(false));
    EXPECT_EQ(f.dialogs.questions, std::vector<std::string>{kSaveBeforeClose});
    EXPECT_EQ(f.source.closed.size(), 3u);
    // The first letter of the name picks the text the file was created with.
    for (const char* n : {"a.ldr", "b.ldr", "c.ldr"})
        EXPECT_FALSE(f.onDiskChanged(n, n[0] == 'a' ? kA : n[0] == 'b' ? kB : kC)) << n;

    // Cancel on a question closes nothing; busy loading refuses with its message.
    f.source.closed.clear();
    // The No clears the Shift state left from the first part, so the second file is asked about.
    // The Cancel also holds back the file already answered with No: files are closed together
    // after the last question, not one by one.
    f.dialogs.answers = {{qaNo, false}, {qaCancel, false}};
    EXPECT_FALSE(f.manager->fileCommands().closeAllFiles(false));
    EXPECT_TRUE(f.source.closed.empty());
    f.source.busy = true;
    EXPECT_FALSE(f.manager->fileCommands().closeCurrentFile(true));
    // Has to stop the test here, since back() on an empty vector is undefined.
    ASSERT_FALSE(f.dialogs.messages.empty());
    EXPECT_EQ(f.dialogs.messages.back(),
              "Can't close/reload files while LDraw files are being processed in the background, please wait and "
              "try again later.");
    // Unchanged only: nothing changed is closed without a question.
    f.source.busy = false;
    f.dialogs.questions.clear();
    // All three files still hold their changes, as the source only records a close. With true they
    // are passed over, and having nothing to close still counts as success.
    EXPECT_TRUE(f.manager->fileCommands().closeAllFiles(true));
    EXPECT_TRUE(f.dialogs.questions.empty());
    EXPECT_TRUE(f.source.closed.empty());
}

TEST(TEditFileCommands, SaveAsOntoAnotherLoadedFileIsRefused) {
    Fixture f;
    TLDFile* a = f.changed("a.ldr", kA);
    f.changed("b.ldr", kB);
    // The first name belongs to the loaded b.ldr and is refused; the empty one then cancels the
    // dialog.
    f.dialogs.names = {f.internal("b.ldr").toUtf8(), ""};
    // True does not mean that a file was written. In these tests a cancelled save gives true as
    // well, while a failed write, an unsupported save or nothing to save gives false.
    EXPECT_TRUE(f.manager->fileCommands().saveSessionFile(f.manager->sessionOf(a->mainSubFile()), true));
    EXPECT_EQ(f.dialogs.messages,
              std::vector<std::string>{"Can not save file using this name, the file on disk is already loaded."});
    EXPECT_FALSE(f.onDiskChanged("b.ldr", kB));
    EXPECT_FALSE(f.onDiskChanged("a.ldr", kA));
    EXPECT_EQ(a->name().toUtf8(), "a.ldr");

    // A new name is written and taken.
    f.dialogs.names = {f.internal("new.ldr").toUtf8()};
    EXPECT_TRUE(f.manager->fileCommands().saveSessionFile(f.manager->sessionOf(a->mainSubFile()), true));
    EXPECT_EQ(a->name().toUtf8(), "new.ldr");
    EXPECT_TRUE(zplat::fileInfo(f.path("new.ldr")).exists);
    // The moved part went to new.ldr only; the file under the former name keeps its old bytes.
    EXPECT_FALSE(f.onDiskChanged("a.ldr", kA));
}

// Save as of a file without changes still writes the whole file under the new name, and the
// old file stays as it was.
TEST(TEditFileCommands, SaveAsOfAnUnchangedFileWritesItUnderTheNewName) {
    Fixture f;
    // Carriage returns are part of this text because the copy is compared byte for byte below.
    const std::string text = "0 a\r\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n";
    zarvo_test::writeBytes(f.path("a.ldr"), text);
    TLDFile* a = f.docs.load(f.internal("a.ldr").toUtf8(), text);
    f.manager->addSession(a->mainSubFile(), false);
    ASSERT_FALSE(a->mainChanged());
    f.dialogs.names = {f.internal("copy.ldr").toUtf8()};
    EXPECT_TRUE(f.manager->fileCommands().saveSessionFile(f.manager->sessionOf(a->mainSubFile()), true));
    EXPECT_EQ(a->name().toUtf8(), "copy.ldr");
    EXPECT_EQ(zarvo_test::readBytes(f.path("copy.ldr")), text);
    EXPECT_FALSE(f.onDiskChanged("a.ldr", text));
    EXPECT_FALSE(a->mainChanged());
}

// Only a save under a chosen name puts the file at the front of the recent files; a plain save
// of a changed file leaves them as they are.
TEST(TEditFileCommands, OnlyASaveAsReachesTheRecentFiles) {
    Fixture f;
    TLDFile* a = f.changed("a.ldr", kA);
    ASSERT_TRUE(f.manager->fileCommands().saveSessionFile(f.manager->sessionOf(a->mainSubFile()), false));
    EXPECT_FALSE(a->mainChanged());
    EXPECT_TRUE(f.docs.recent.empty());
    f.dialogs.names = {f.internal("copy.ldr").toUtf8()};
    ASSERT_TRUE(f.manager->fileCommands().saveSessionFile(f.manager->sessionOf(a->mainSubFile()), true));
    // Exactly one entry proves both halves: the plain save before added nothing, and the save
    // under a new name added itself once.
    ASSERT_EQ(f.docs.recent.size(), 1u);
    EXPECT_EQ(f.docs.recent[0], f.internal("copy.ldr").toUtf8());
}

// On the first save every new subfile of the file offers its header, each with its session
// made current, before the name is asked for; a cancelled header ends the save.
TEST(TEditFileCommands, TheFirstSaveOffersEveryNewSubfilesHeader) {
    Fixture f;
    // With 1 the headers are offered; the last part of the test sets 0 and expects none.
    f.manager->settings().sfHeaderDlgShowKind = 1;
    // Loaded without a path, so the file has no name. That makes even a plain save ask for one and
    // count as the first save.
    TLDFile* file = f.docs.load("", "0 FILE main.ldr\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 sub.ldr\n"
                                    "0 FILE sub.ldr\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n");
    ASSERT_TRUE(file->name().isEmpty());
    ASSERT_EQ(file->subFiles().count(), 2);
    TEditManagerSession* main = f.manager->addSession(file->subFiles()[0], false);
    TEditManagerSession* sub = f.manager->addSession(file->subFiles()[1], true);
    // A session of an unrelated file, made current before the save, so that the save itself has to
    // switch to each session whose header it offers.
    TLDFile* other = f.changed("o.ldr", kA);
    TEditManagerSession* elsewhere = f.manager->sessionOf(other->mainSubFile());
    ASSERT_TRUE(main->pendingHeader() && sub->pendingHeader());
    Fixture::edit(file);
    ASSERT_TRUE(file->mainChanged());
    std::vector<TEditManagerSession*> offered, current;
    bool accept = false;
    // Notes the current session at the moment of the call; looking after the save would show only
    // the last one.
    f.env.setHeaderDialogRunner([&](TEditManagerSession* s) {
        offered.push_back(s);
        current.push_back(f.manager->currentSession());
        return accept;
    });
    f.manager->setCurrentSession(elsewhere, false);
    // Cancelled at the first header: nothing asked further, nothing written.
    EXPECT_TRUE(f.manager->fileCommands().saveSessionFile(sub, false));
    EXPECT_EQ(offered, std::vector<TEditManagerSession*>{main});
    EXPECT_EQ(f.dialogs.saveDialogs, 0);
    // Accepted: both headers in list order, each session current while asked, then the name.
    offered.clear();
    current.clear();
    accept = true;
    // The empty name cancels after both headers, so the file stays unnamed and the next part is a
    // first save again.
    f.dialogs.names = {""};
    EXPECT_TRUE(f.manager->fileCommands().saveSessionFile(sub, false));
    EXPECT_EQ(offered, (std::vector<TEditManagerSession*>{main, sub}));
    EXPECT_EQ(current, (std::vector<TEditManagerSession*>{main, sub}));
    EXPECT_EQ(f.dialogs.saveDialogs, 1);
    // Without the setting no header is offered.
    offered.clear();
    f.manager->settings().sfHeaderDlgShowKind = 0;
    f.dialogs.names = {""};
    f.manager->fileCommands().saveSessionFile(sub, false);
    EXPECT_TRUE(offered.empty());
}

TEST(TEditFileCommands, UnknownExtensionAnsweredNoAsksAgainAndCancelWritesNothing) {
    Fixture f;
    TLDFile* a = f.changed("a.ldr", kA);
    TEditManagerSession* s = f.manager->sessionOf(a->mainSubFile());
    // No, then Yes for the second odd name.
    f.dialogs.names = {f.internal("x.txt").toUtf8(), f.internal("y.txt").toUtf8()};
    // The No sends the user back to the save dialog, so two dialogs are expected and x.txt is not
    // created. The Yes then lets y.txt through.
    f.dialogs.answers = {{qaNo, false}, {qaYes, false}};
    EXPECT_TRUE(f.manager->fileCommands().saveSessionFile(s, true));
    EXPECT_EQ(f.dialogs.saveDialogs, 2);
    EXPECT_FALSE(zplat::fileInfo(f.path("x.txt")).exists);
    EXPECT_TRUE(zplat::fileInfo(f.path("y.txt")).exists);
    ASSERT_EQ(f.dialogs.questions.size(), 2u);
    EXPECT_EQ(f.dialogs.questions[0], "\"" + f.internal("x.txt").toUtf8() + "\" is not a known LDraw extension, use it anyway?");

    // The save to y.txt cleared the unsaved mark. Without a new edit the final check on
    // mainChanged() could not show that the cancel kept it.
    Fixture::edit(a);
    f.dialogs.names = {f.internal("z.txt").toUtf8()};
    f.dialogs.answers = {{qaCancel, false}};
    EXPECT_TRUE(f.manager->fileCommands().saveSessionFile(s, true));
    EXPECT_FALSE(zplat::fileInfo(f.path("z.txt")).exists);
    EXPECT_EQ(a->name().toUtf8(), "y.txt");
    EXPECT_TRUE(a->mainChanged());
}

// A ".jld" name (any case) dumps the model's mesh there; the document keeps its name, file and
// changes. A dump that fails says so.
TEST(TEditFileCommands, SaveAsAJldNameDumpsTheMeshAndKeepsTheDocument) {
    Fixture f;
    TLDFile* a = f.changed("a.ldr", kA);
    TEditManagerSession* s = f.manager->sessionOf(a->mainSubFile());
    f.dialogs.names = {f.internal("a.JLD").toUtf8()};
    EXPECT_TRUE(f.manager->fileCommands().saveSessionFile(s, true));
    ASSERT_EQ(f.source.dumps.size(), 1u);
    // The dump gets the subfile of the session being saved, and the name with its upper-case
    // ending as typed.
    EXPECT_EQ(f.source.dumps[0].first, a->mainSubFile());
    EXPECT_EQ(f.source.dumps[0].second, f.internal("a.JLD").toUtf8());
    EXPECT_EQ(a->name().toUtf8(), "a.ldr");
    EXPECT_TRUE(a->mainChanged());
    EXPECT_FALSE(f.onDiskChanged("a.ldr", kA));
    // No question means that the ending was not treated as an unknown extension.
    EXPECT_TRUE(f.dialogs.questions.empty());
    EXPECT_TRUE(f.dialogs.messages.empty());

    // No reason is scripted yet, so the general message with the native path is expected.
    f.source.dumpOk = false;
    f.dialogs.names = {f.internal("b.jld").toUtf8()};
    EXPECT_TRUE(f.manager->fileCommands().saveSessionFile(s, true));
    EXPECT_EQ(f.dialogs.messages, std::vector<std::string>{"Could not create or write \"" + f.path("b.jld") + "\""});
    EXPECT_EQ(a->name().toUtf8(), "a.ldr");

    // A refusal says why, not that the file could not be written.
    f.dialogs.messages.clear();
    f.source.dumpRefusal = "too large";
    f.dialogs.names = {f.internal("c.jld").toUtf8()};
    EXPECT_TRUE(f.manager->fileCommands().saveSessionFile(s, true));
    // Once the source gives a reason, that text is shown alone in place of the general message.
    EXPECT_EQ(f.dialogs.messages, std::vector<std::string>{"too large"});

    // A dump written without a part the view shows is no silent success.
    f.dialogs.messages.clear();
    // Success together with a reason: the text still has to be shown, so the commands must look at
    // the reason whatever the result.
    f.source.dumpOk = true;
    f.source.dumpRefusal = "written without hose.ldr";
    f.dialogs.names = {f.internal("e.jld").toUtf8()};
    EXPECT_TRUE(f.manager->fileCommands().saveSessionFile(s, true));
    EXPECT_EQ(f.dialogs.messages, std::vector<std::string>{"written without hose.ldr"});

    // Memory running out while the mesh is dumped is a refusal too; the document stays.
    f.dialogs.messages.clear();
    // The exception leaves writeMeshJson before the reason is set, so the text scripted above
    // cannot appear and the message has to come from the handling of bad_alloc.
    f.source.dumpThrows = true;
    f.dialogs.names = {f.internal("d.jld").toUtf8()};
    EXPECT_TRUE(f.manager->fileCommands().saveSessionFile(s, true));
    EXPECT_EQ(f.dialogs.messages,
              std::vector<std::string>{"There is not enough memory for the mesh dump; nothing was written."});
    EXPECT_EQ(a->name().toUtf8(), "a.ldr");
    EXPECT_TRUE(a->mainChanged());
    EXPECT_FALSE(std::filesystem::exists(f.path("d.jld")));
}

// A dump the target refuses (a read-only file, a link to nothing) says why; the target stays.
TEST(TEditFileCommands, ARefusedJldDumpSaysWhy) {
    struct Case {
        const char* title;
        bool link;
        std::string why;
    };
    const Case cases[] = {
        {"a read-only file", false, "the file is read-only"},
        {"a link to nothing", true, "the target is a symbolic link to a file that does not exist; it was left as it is"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Fixture f;
        // Uses the real writer, as the reasons checked here come from the state of the target on
        // disk.
        f.source.realDump = true;
        TLDFile* a = f.changed("a.ldr", kA);
        if (c.link) {
            // gone.jld is not created, so the link m.jld points to nothing. No answer is scripted
            // for this case: an overwrite question would be cancelled and the expected message
            // would be missing.
            ASSERT_EQ(::symlink(f.path("gone.jld").c_str(), f.path("m.jld").c_str()), 0);
        } else {
            ASSERT_TRUE(zarvo_test::writeBytes(f.path("m.jld"), "old"));
            ::chmod(f.path("m.jld").c_str(), 0444);
            f.dialogs.answers = {{qaYes, false}};  // overwrite: yes
        }
        f.dialogs.names = {f.internal("m.jld").toUtf8()};
        EXPECT_TRUE(f.manager->fileCommands().saveSessionFile(f.manager->sessionOf(a->mainSubFile()), true));
        // Here the general message and the reason are joined, with a colon between them and a full
        // stop at the end.
        EXPECT_EQ(f.dialogs.messages,
                  std::vector<std::string>{"Could not create or write \"" + f.path("m.jld") + "\": " + c.why + "."});
        // For the link, writing through it would have created gone.jld; for the read-only file,
        // the old bytes must still be there.
        if (c.link)
            EXPECT_FALSE(std::filesystem::exists(f.path("gone.jld")));
        else
            EXPECT_EQ(zarvo_test::readBytes(f.path("m.jld")), "old");
    }
}

TEST(TEditFileCommands, AWriteErrorLeavesTheOldFileIntact) {
    Fixture f;
    TLDFile* a = f.changed("a.ldr", kA);
    ::chmod(f.path("a.ldr").c_str(), 0640);
    zplat::failNextAtomicWrites(1);
    EXPECT_FALSE(f.manager->fileCommands().saveSessionFile(f.manager->sessionOf(a->mainSubFile()), false));
    // Sets the count back to 0, so that a failure not used up by the save cannot hit a later
    // write.
    zplat::failNextAtomicWrites(0);
    EXPECT_EQ(zarvo_test::readBytes(f.path("a.ldr")), kA);
    EXPECT_TRUE(a->mainChanged());
    ASSERT_EQ(f.dialogs.messages.size(), 1u);
    EXPECT_NE(f.dialogs.messages[0].find("Could not open or write to file"), std::string::npos);
    // No temporary file is left behind; the next save succeeds and keeps the mode.
    const auto entries = std::distance(std::filesystem::directory_iterator(f.dir.path()),
                                       std::filesystem::directory_iterator());
    // a.ldr is the only file the test made, so a second entry would be a leftover of the failed
    // write.
    EXPECT_EQ(entries, 1);
    EXPECT_TRUE(f.manager->fileCommands().saveSessionFile(f.manager->sessionOf(a->mainSubFile()), false));
    EXPECT_NE(zarvo_test::readBytes(f.path("a.ldr")), kA);
    struct stat st {};
    ASSERT_EQ(::stat(f.path("a.ldr").c_str(), &st), 0);
    // The mask drops the file type bits from st_mode and leaves the permissions, which must be the
    // 0640 set at the start.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // Unchanged now: nothing to do.
    EXPECT_FALSE(f.manager->fileCommands().saveSessionFile(f.manager->sessionOf(a->mainSubFile()), false));
}

// A save as whose write fails leaves the document under its former name, with its Name: line
// and its unsaved mark as they were, changed or not; a new model stays unnamed.
TEST(TEditFileCommands, AFailedSaveAsKeepsTheFormerNameAndState) {
    // Run both ways because a failed save must neither set the unsaved mark on a clean file nor
    // clear it on a changed one.
    for (const bool edited : {false, true}) {
        SCOPED_TRACE(edited);
        Fixture f;
        const std::string text = "0 Name: a.ldr\r\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n";
        zarvo_test::writeBytes(f.path("a.ldr"), text);
        TLDFile* a = f.docs.load(f.internal("a.ldr").toUtf8(), text);
        f.manager->addSession(a->mainSubFile(), false);
        if (edited)
            Fixture::edit(a);
        // Taken after the edit, so the later comparison covers the moved part as well as the Name:
        // line.
        const std::string before = zarvo_test::savedText(a);
        f.dialogs.names = {f.internal("copy.ldr").toUtf8()};
        zplat::failNextAtomicWrites(1);  // as in a folder without write permission
        EXPECT_FALSE(f.manager->fileCommands().saveSessionFile(f.manager->sessionOf(a->mainSubFile()), true));
        zplat::failNextAtomicWrites(0);
        EXPECT_EQ(f.dialogs.messages.size(), 1u);
        EXPECT_EQ(a->name().toUtf8(), "a.ldr");
        EXPECT_EQ(zarvo_test::savedText(a), before) << "the Name: line follows the former name";
        EXPECT_EQ(a->mainChanged(), edited);
        EXPECT_FALSE(zplat::fileInfo(f.path("copy.ldr")).exists);
        EXPECT_FALSE(f.onDiskChanged("a.ldr", text));
    }
    // A new model's first save keeps it unnamed.
    Fixture f;
    f.docs.files.push_back(std::make_unique<TLDFile>(TString(), TString(), lkPlain, dkModel, true, false));
    TLDFile* fresh = f.docs.files.back().get();
    // Nothing is edited in this model, so the unsaved mark is set by hand for the check after the
    // failed save.
    fresh->markChanged();
    f.manager->addSession(fresh->mainSubFile(), false);
    // The chosen name carries a folder too, so the path has to be restored along with the empty
    // name.
    const TString folder = fresh->path();
    f.dialogs.names = {f.internal("new.ldr").toUtf8()};
    zplat::failNextAtomicWrites(1);
    // Called as a plain save; the name is asked for only because the model has none.
    EXPECT_FALSE(f.manager->fileCommands().saveSessionFile(f.manager->sessionOf(fresh->mainSubFile()), false));
    zplat::failNextAtomicWrites(0);
    EXPECT_TRUE(fresh->name().isEmpty()) << fresh->name().toUtf8();
    EXPECT_EQ(fresh->path().toUtf8(), folder.toUtf8());
    EXPECT_TRUE(fresh->mainChanged());
    EXPECT_FALSE(zplat::fileInfo(f.path("new.ldr")).exists);
}

TEST(TEditFileCommands, SaveAsOfALibraryFileIsNotSupported) {
    Fixture f;
    zarvo_test::DocOptions lib;
    lib.locationKind = lkOffParts;
    TLDFile* part = f.docs.load("\\lib\\parts\\3001.dat", "0 part\n", lib);
    f.manager->addSession(part->mainSubFile(), false);
    // Refused by the file's location before a dialog opens, hence no save dialog is counted. The
    // message shows the path with forward slashes although the document was loaded with
    // backslashes.
    EXPECT_FALSE(f.manager->fileCommands().saveSessionFile(f.manager->sessionOf(part->mainSubFile()), true));
    EXPECT_EQ(f.dialogs.messages,
              std::vector<std::string>{"Writing \"/lib/parts/3001.dat\" to a new file (save as) is currently not supported."});
    EXPECT_EQ(f.dialogs.saveDialogs, 0);
}

TEST(TEditFileCommands, DependencyOrderSurvivesReferenceCycles) {
    DocFixture docs;
    TLDFile* c = docs.load("\\m\\c.ldr", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n");
    TLDFile* b = docs.load("\\m\\b.ldr", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 c.ldr\n");
    TLDFile* a = docs.load("\\m\\a.ldr", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 b.ldr\n");
    // Here a refers to b and b to c, and the list starts the wrong way round. Each file must end
    // up behind the one it refers to, giving c, b, a.
    std::vector<TLDFile*> files{a, b, c};
    TEditFileCommands::orderByDependency(files);
    EXPECT_EQ(files, (std::vector<TLDFile*>{c, b, a}));
    // c refers back to a: every file stays in the list once.
    TLDFile* c2 = docs.load("\\n\\z.ldr", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 x.ldr\n");
    TLDFile* b2 = docs.load("\\n\\y.ldr", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 z.ldr\n");
    TLDFile* a2 = docs.load("\\n\\x.ldr", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 y.ldr\n");
    // z.ldr was loaded before the x.ldr it refers to, so the references are resolved again once
    // all three exist; that closes the cycle x, y, z, x.
    docs.resolveAll();
    files = {a2, b2, c2};
    TEditFileCommands::orderByDependency(files);
    // Guards the back() call below, and shows that the cycle neither dropped a file nor listed one
    // twice.
    ASSERT_EQ(files.size(), 3u);
    // No order can satisfy a cycle completely. The file that came first in the list, x.ldr, is
    // expected last, behind the y.ldr it refers to.
    EXPECT_EQ(files.back(), a2);
}

}  // namespace
