// Duplicating, deleting and detaching a subfile: the subfile's own session closes and no other
// session keeps an undo entry or a selected item through the lines that leave.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/TEnvDialogLinks.h"
#include "foundation/TNotifyKinds.h"
#include "edit/EditFixture.h"
#include "edit/ScriptedStructureDialogs.h"
#include "edit/TEditFileCommands.h"
#include "edit/TEditManager.h"
#include "foundation/TIniValueIO.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/model/FileTestSupport.h"
#include "ldraw/model/TLDRefChain.h"
#include "support/TestSupport.h"

namespace {

const char* const kMpd = "0 FILE main.ldr\r\n"
                         "1 4 10 0 -20 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
                         "1 1 0 -24 0 1 0 0 0 1 0 0 0 1 wheel.ldr\r\n"
                         "0 FILE wheel.ldr\r\n"
                         "1 2 80 0 0 1 0 0 0 1 0 0 0 1 3004.dat\r\n";

struct Choices : TCommonDialogs {
    bool runQuestionDlg(bool&, const TString&, const TString&, const TString&, int) override { return true; }
    int runChoiceDlg(const TString& caption, const TString&, const TStringList&, const TStringList*, int) override {
        captions.push_back(caption.toUtf8());
        return choice;
    }
    bool runFileReloadDlg(TFileReloadList&) override { return false; }
    int choice = -1;
    std::vector<std::string> captions;
};

// A library that takes over the files made by a detach.
struct AdoptingDocs : zarvo_test::DocFixture {
    TLDSubFile* adoptFile(std::unique_ptr<TLDFile> file) override {
        files.push_back(std::move(file));
        return files.back()->mainSubFile();
    }
    // As the library manager does: a removed subfile is announced.
    void postDocNotice(const TLDDocNotice& notice) override {
        DocFixture::postDocNotice(notice);
        if (notice.kind == dnSubFileRemoved)
            if (TNotifyHub* hub = notifyHub()) {
                TLDFileNotification msg(nkSubFileRemoved, {notice.file, nullptr, notice.subFile});
                hub->post(msg);
            }
    }
    std::vector<std::unique_ptr<TLDFile>> files;
};

struct Fixture {
    Fixture() {
        setNotifyHub(&hub);
        TEnvDialogLinks links;
        links.standard = &dialogs;
        links.common = &choices;
        links.hasMainWindow = true;
        dialogs.env.setDialogLinks(links);
        manager = std::make_unique<TEditManager>();
        setEditManager(manager.get());
        setOpenSessions(manager.get());
    }
    ~Fixture() {
        manager.reset();
        setNotifyHub(nullptr);
    }
    // The model with a session per subfile; main is current and holds two undo entries: one
    // moving a line of the wheel (reached through the reference) and one of its own.
    void open(const std::string& path) {
        TLDFile* file = docs.load(path, kMpd);
        std::vector<TLDSubFile*> subFiles;
        file->getSubFiles(subFiles);
        wheel = subFiles[1];
        wheelSession = manager->addSession(wheel, true);
        main = manager->addSession(subFiles[0], false);
        TLDLineBase* wheelRef = subFiles[0]->lineAt(2);
        main->setIntMode(imNested);
        TLDRefChain chain;
        chain.add(wheelRef);
        chain.add(wheel->lineAt(1));
        main->selection()->addChainCopy(chain, true, true);
        main->selection()->markDirty();
        main->moveSelectionBy(TPoint3{0, 0, 20});
        main->selection()->clear(0);
        main->selection()->selectLine(subFiles[0]->lineAt(1), false, 0);
        main->moveSelectionBy(TPoint3{20, 0, 0});
        // The wheel's line stays selected through the reference.
        main->selection()->addChainCopy(chain, true, true);
        main->selection()->markDirty();
    }
    TNotifyHub hub;
    AdoptingDocs docs;
    zarvo_test::ScriptedStructureDialogs dialogs;
    Choices choices;
    std::unique_ptr<TEditManager> manager;
    TLDSubFile* wheel = nullptr;
    TEditManagerSession* main = nullptr;
    TEditManagerSession* wheelSession = nullptr;
};

// Deleting asks first; the subfile's session goes, the other session keeps only its own entry
// and selection, and undoing it restores its line.
TEST(TEditSubFileCommands, DeleteClosesTheSessionAndDropsEntriesThroughItsLines) {
    Fixture x;
    x.open("\\m\\del.mpd");
    ASSERT_EQ(x.main->historyCount(), 2);
    ASSERT_EQ(x.main->selection()->count(), 2);
    TEditFileCommands& commands = x.manager->fileCommands();
    x.dialogs.answers = {qaNo};
    EXPECT_FALSE(commands.removeSubFile(x.wheelSession));
    EXPECT_EQ(x.manager->sessionOf(x.wheel), x.wheelSession);
    EXPECT_EQ(x.main->historyCount(), 2);

    x.dialogs.answers = {qaYes};
    ASSERT_TRUE(commands.removeSubFile(x.wheelSession));
    EXPECT_EQ(x.manager->sessionOf(x.wheel), nullptr);
    EXPECT_EQ(x.manager->sessionCount(), 1);
    EXPECT_EQ(x.main->historyCount(), 1);
    x.main->selection()->recount();
    EXPECT_EQ(x.main->selection()->count(), 1);
    std::vector<TLDSubFile*> subFiles;
    x.main->subFile()->file()->getSubFiles(subFiles);
    EXPECT_EQ(subFiles.size(), 1u);
    ASSERT_TRUE(x.main->undo());
    EXPECT_EQ(x.main->subFile()->lineAt(1)->getMatrix()->pos().x, 10);
    EXPECT_FALSE(x.main->undo());

    // The last subfile of a file is refused with its message.
    x.dialogs.answers = {qaYes};
    EXPECT_FALSE(commands.removeSubFile(x.main));
    EXPECT_EQ(x.dialogs.messages.back(), "This operation is only available in a MPD file.");
}

// A subfile taken out of its file by any command leaves no entry behind in other sessions.
TEST(TEditSubFileCommands, AnyRemovalDropsEntriesThroughTheSubfile) {
    Fixture x;
    x.open("\\m\\any.mpd");
    ASSERT_EQ(x.main->historyCount(), 2);
    ASSERT_TRUE(x.main->subFile()->file()->removeSubFile(x.wheel));
    EXPECT_EQ(x.manager->sessionOf(x.wheel), nullptr);
    EXPECT_EQ(x.main->historyCount(), 1);
}

// Detaching writes the subfile beside the file and edits the new file in a current session;
// the reference follows and the main session's entry through the wheel is gone.
TEST(TEditSubFileCommands, DetachWritesBesideTheFileAndEditsTheNewFile) {
    zarvo_test::TempDir dir;
    Fixture x;
    x.open(filetest::internal(dir.file("car.mpd")).toUtf8());
    x.dialogs.answers = {qaYes};
    ASSERT_TRUE(x.manager->fileCommands().detachSubFile(x.wheelSession));
    EXPECT_TRUE(std::filesystem::exists(dir.file("wheel.ldr")));
    TEditManagerSession* current = x.manager->currentSession();
    ASSERT_NE(current, nullptr);
    EXPECT_NE(current, x.main);
    EXPECT_NE(current->subFile()->file(), x.main->subFile()->file());
    EXPECT_EQ(x.main->subFile()->lineAt(2)->getRefSubFile(), current->subFile());
    EXPECT_EQ(x.main->historyCount(), 1);
}

// Duplicating offers where the copy goes; cancelling makes nothing, a new subfile is edited
// in a new current session. The copy is an entry of the duplicated subfile's session: undo
// takes it and its session out again, redo brings it back.
TEST(TEditSubFileCommands, DuplicateGoesWhereTheUserChose) {
    Fixture x;
    x.open("\\m\\dup.mpd");
    TLDFile* file = x.main->subFile()->file();
    const std::string before = zarvo_test::savedText(file);
    std::vector<TLDSubFile*> subFiles;
    EXPECT_FALSE(x.manager->fileCommands().duplicateSubFile(x.wheelSession));
    ASSERT_EQ(x.choices.captions.size(), 1u);
    EXPECT_EQ(x.choices.captions[0], "Duplicate subfile to");
    file->getSubFiles(subFiles);
    EXPECT_EQ(subFiles.size(), 2u);
    x.choices.choice = 0;
    ASSERT_TRUE(x.manager->fileCommands().duplicateSubFile(x.wheelSession));
    file->getSubFiles(subFiles);
    ASSERT_EQ(subFiles.size(), 3u);
    EXPECT_EQ(x.manager->currentSession()->subFile(), subFiles[2]);
    EXPECT_EQ(x.manager->sessionCount(), 3);
    ASSERT_TRUE(x.wheelSession->undo());
    EXPECT_EQ(zarvo_test::savedText(file), before);
    EXPECT_EQ(x.manager->sessionCount(), 2);
    ASSERT_TRUE(x.wheelSession->redo());
    file->getSubFiles(subFiles);
    EXPECT_EQ(subFiles.size(), 3u);
    EXPECT_EQ(x.manager->sessionCount(), 3);
}

// The subfile that a duplicate or a detach makes is a new document: its header dialog opens
// for its own session when the setting shows it for new documents, and not otherwise.
TEST(TEditSubFileCommands, DuplicateAndDetachOpenTheNewSubfilesHeaderDialog) {
    for (int showKind : {0, 2}) {
        zarvo_test::TempDir dir;
        Fixture x;
        std::vector<TEditManagerSession*> headers;
        x.dialogs.env.setHeaderDialogRunner([&headers](TEditManagerSession* s) {
            headers.push_back(s);
            return true;
        });
        x.manager->settings().sfHeaderDlgShowKind = showKind;
        x.open(filetest::internal(dir.file("car.mpd")).toUtf8());
        x.choices.choice = 0;
        ASSERT_TRUE(x.manager->fileCommands().duplicateSubFile(x.wheelSession));
        TEditManagerSession* copy = x.manager->currentSession();
        x.dialogs.answers = {qaYes};
        ASSERT_TRUE(x.manager->fileCommands().detachSubFile(x.wheelSession));
        TEditManagerSession* loose = x.manager->currentSession();
        if (showKind == 0)
            EXPECT_EQ(headers, (std::vector<TEditManagerSession*>{copy, loose}));
        else
            EXPECT_TRUE(headers.empty());
    }
}

// The clean-up asks before it reshapes a changed file, starts from the default template, and
// since it has no undo no session keeps an entry or a selected line of the file.
TEST(TEditSubFileCommands, CleanUpStartsFromTheDefaultTemplateAndDropsTheFilesEntries) {
    Fixture x;
    x.open("\\m\\clean.mpd");
    TLDrawManager templates;
    TEmbedOptions stored;
    stored.author = TString("Template Author");
    templates.setDefaultCleanUpTemplate(templates.setCleanUpTemplate(TString("mine"), stored));
    x.manager->setTemplateLibrary(&templates);
    x.manager->setCurrentSession(x.main, false);
    ASSERT_EQ(x.manager->currentSession(), x.main);
    x.dialogs.answers = {qaNo};
    EXPECT_FALSE(x.manager->cleanUpCurrentFile());
    EXPECT_EQ(x.dialogs.questions.back(),
              "Warning: The current file has changes and there is no undo for this operation, continue?");
    EXPECT_TRUE(x.dialogs.cleanupOffered.empty());
    EXPECT_EQ(x.main->historyCount(), 2);

    x.dialogs.answers = {qaYes};
    x.dialogs.cleanupEdit = [](TEmbedOptions& o) { o.prefixAdd = TString("1234-1 - "); };
    ASSERT_TRUE(x.manager->cleanUpCurrentFile());
    ASSERT_EQ(x.dialogs.cleanupOffered.size(), 1u);
    EXPECT_EQ(x.dialogs.cleanupOffered[0].author.toUtf8(), "Template Author");
    EXPECT_EQ(x.dialogs.cleanupFile, x.main->subFile()->file());
    EXPECT_EQ(x.main->historyCount(), 0);
    x.main->selection()->recount();
    EXPECT_EQ(x.main->selection()->count(), 0);
    EXPECT_EQ(x.wheel->subFileName().toUtf8(), "1234-1 - wheel.ldr");
    TString refs;
    for (int i = 0; i < x.main->subFile()->lineCount(); ++i)
        if (x.main->subFile()->lineAt(i)->getRefSubFile() == x.wheel)
            x.main->subFile()->lineAt(i)->getFileText(refs);
    EXPECT_EQ(refs.toUtf8(), "1 1 0 -24 0 1 0 0 0 1 0 0 0 1 1234-1 - wheel.ldr") << "the reference follows";
    x.manager->setTemplateLibrary(nullptr);
}

// The clean-up runs on a library file and on a path or spring part as on any other file; a busy
// loading pool refuses it with its message and without the dialog.
TEST(TEditSubFileCommands, CleanUpRunsOnLibraryAndFlexiblePartsButWaitsForTheLoader) {
    struct Case {
        const char* name;
        const char* text;
        int location;
        bool busy;
        const char* message;  // null: the clean-up runs
    } cases[] = {
        {"library part", "0 Custom\r\n0 !LDRAW_ORG Unofficial_Part\r\n3 16 0 0 0 1 0 0 0 1 0\r\n", 4, false, nullptr},
        {"path part", "0 Hose\r\n0 !ZARVO CONTENT [type=path]\r\n", 0, false, nullptr},
        {"busy", kMpd, 0, true,
         "Can't close/reload files while LDraw files are being processed in the background, please wait and try "
         "again later."},
    };
    struct Source : TEditDocSource {
        TLDSubFile* findLoadedSubFile(const TString&) override { return nullptr; }
        TLDSubFile* openDocument(const TString&) override { return nullptr; }
        void waitPrepIdle() override {}
        bool loadingBusy() override { return busy; }
        bool busy = false;
    };
    for (const Case& c : cases) {
        Source source;
        source.busy = c.busy;
        Fixture x;
        x.manager = std::make_unique<TEditManager>(&source);
        setEditManager(x.manager.get());
        setOpenSessions(x.manager.get());
        TLDFile* file = x.docs.load(std::string("\\m\\") + c.name + ".ldr", c.text, {c.location, true});
        x.manager->addSession(file->mainSubFile(), false);
        x.dialogs.cleanupEdit = [](TEmbedOptions& o) { o.license = TString("Clean licence"); };
        if (!c.message) {
            EXPECT_TRUE(x.manager->cleanUpCurrentFile()) << c.name;
            EXPECT_TRUE(x.dialogs.messages.empty()) << c.name;
            EXPECT_EQ(x.dialogs.cleanupOffered.size(), 1u) << c.name;
            EXPECT_EQ(file->mainSubFile()->getLicense().toUtf8(), "Clean licence") << c.name;
            continue;
        }
        EXPECT_FALSE(x.manager->cleanUpCurrentFile()) << c.name;
        ASSERT_FALSE(x.dialogs.messages.empty()) << c.name;
        EXPECT_EQ(x.dialogs.messages.back(), c.message) << c.name;
        EXPECT_TRUE(x.dialogs.cleanupOffered.empty()) << c.name;
    }
}

// Subfiles embedded into an open file, by the clean-up or from the selection, get sessions of
// their own; the current session stays current.
TEST(TEditSubFileCommands, EmbeddedSubfilesGetSessionsOfTheirOwn) {
    for (const bool cleanUp : {true, false}) {
        SCOPED_TRACE(cleanUp ? "clean-up" : "embed the selection");
        Fixture x;
        TLDSubFile* part = x.docs.load("\\unoff\\parts\\u9001.dat",
                                       "0 Custom\r\n0 !LDRAW_ORG Unofficial_Part\r\n3 16 0 0 0 1 0 0 0 1 0\r\n",
                                       {4, true})
                               ->mainSubFile();
        TLDFile* file = x.docs.load("\\m\\emb.mpd", "0 FILE main.ldr\r\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 u9001.dat\r\n"
                                                      "1 1 0 -24 0 1 0 0 0 1 0 0 0 1 wheel.ldr\r\n"
                                                      "0 FILE wheel.ldr\r\n1 2 0 0 0 1 0 0 0 1 0 0 0 1 3004.dat\r\n");
        std::vector<TLDSubFile*> subFiles;
        file->getSubFiles(subFiles);
        ASSERT_EQ(subFiles[0]->lineAt(1)->getRefSubFile(), part);
        x.manager->addSession(subFiles[1], true);
        TEditManagerSession* main = x.manager->addSession(subFiles[0], false);
        if (cleanUp) {
            x.dialogs.answers = {qaYes};
            x.dialogs.cleanupEdit = [](TEmbedOptions& o) {
                o.clear();
                o.embedUnOffParts = true;
            };
            ASSERT_TRUE(x.manager->cleanUpCurrentFile());
        } else {
            x.dialogs.answers = {qaYes};
            x.dialogs.inputs = {""};
            ASSERT_TRUE(main->selection()->selectLine(subFiles[0]->lineAt(1), false, 0));
            ASSERT_TRUE(main->embedSelection());
        }
        // Embedding the selection moves the reference to the end of the step, selected.
        main->selection()->recount();
        TLDSubFile* embedded = cleanUp ? subFiles[0]->lineAt(1)->getRefSubFile()
                                       : main->selection()->mainItem()->last()->getRefSubFile();
        ASSERT_NE(embedded, part);
        ASSERT_EQ(embedded->file(), file);
        EXPECT_NE(x.manager->sessionOf(embedded), nullptr);
        EXPECT_EQ(x.manager->currentSession(), main);
    }
}

}  // namespace
