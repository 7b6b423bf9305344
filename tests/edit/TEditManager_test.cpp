/*
 * Exercises the edit manager: which sessions it opens, makes current and closes, and how it keeps
 * working part, colour, stepping presets, window lists and saved state. Document text goes from
 * FakeSource::texts through DocFixture::load to a main subfile, which the manager wraps in a
 * session; assertions then read the manager, the session or the notifications heard. The tests
 * share process-wide state: the notify hub, the registered edit manager, the open sessions and in
 * places the environment manager or metadata defaults. The hub is installed first and taken out
 * last, and an inner block ends the objects that use it in between. Within a block the fixture
 * comes before the source and the source before the manager, because the later ones refer to the
 * earlier.
 */
#include <gtest/gtest.h>

#include "edit/EditFixture.h"
#include "app/TEnvironmentManager.h"
#include "edit/TEditActions.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "foundation/TIniFile.h"
#include "ldraw/meta/TCommentMetaLine.h"
#include "ldraw/model/TEmbedOptions.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineParser.h"
#include "ldraw/model/TLDSubFile.h"
#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <stdexcept>

#include "support/LogCapture.h"
#include "edit/TEditNotifications.h"

namespace {

using zarvo_test::DocFixture;

// Documents read from text, looked up by path.
class FakeSource : public TEditDocSource {
public:
    // Keeps a reference to the fixture, not a copy, so the fixture must outlive the source. Both
    // lookups work on the fixture's own file list, which is why a document opened here is found as
    // loaded afterwards.
    explicit FakeSource(DocFixture& docs) : docs_(docs) {}
    // Compares the joined path and name exactly, so path() has to end in its separator: "\m\" and
    // "car.ldr" together match "\m\car.ldr". Files without a main subfile are skipped, and the
    // first match wins.
    TLDSubFile* findLoadedSubFile(const TString& path) override {
        for (const auto& f : docs_.files)
            if (f->mainSubFile() && f->path() + f->name() == path)
                return f->mainSubFile();
        return nullptr;
    }
    TLDSubFile* openDocument(const TString& path) override {
        // Counted before the lookup, so a path that has no text counts as an attempt too.
        ++opened;
        auto it = texts.find(path.toUtf8());
        // An unlisted path gives null, which plays the part of a document that cannot be opened. A
        // listed one is loaded afresh on each call, so it is up to the manager not to ask twice
        // for the same path.
        return it == texts.end() ? nullptr : docs_.load(it->first, it->second)->mainSubFile();
    }
    // Does not wait at all: it counts the call and runs the hook. The hook lets a test change a
    // document's state at exactly the point where the manager believes it is waiting.
    void waitPrepIdle() override {
        ++waits;
        if (duringWait)
            duringWait();
    }
    // Keyed by the full path in UTF-8; fill it before the manager is asked to open that path.
    std::map<std::string, std::string> texts;
    std::function<void()> duringWait;
    int opened = 0;
    int waits = 0;

private:
    DocFixture& docs_;
};

// Records the kinds it hears in order of arrival, starting from its construction. Tests create it
// after their setup when the notifications of that setup should not be counted.
struct Kinds : TNotifyClient {
    Kinds() {
        for (TNotifyKind k : {nkWorkPart, nkWorkColor, nkCurrentSession, nkSessionOpened, nkSessionClosed, nkCurrentSessionLeaving})
            subscribe(k);
    }
    void onNotify(TAppNotification* msg) override { seen.push_back(msg->kind()); }
    // Takes a plain int, so a test can pass either a named kind or its raw number.
    int count(int kind) const { return int(std::count(seen.begin(), seen.end(), kind)); }
    std::vector<int> seen;
};

// Three subfiles: the main one refers to a.ldr and b.ldr, and each of those places the same part
// in its own colour (1 and 2). The file therefore yields three sessions, with a.ldr at index 1 and
// b.ldr at index 2.
const char* const kMpd =
    "0 FILE main.ldr\r\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 a.ldr\r\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 b.ldr\r\n"
    "0 FILE a.ldr\r\n1 1 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
    "0 FILE b.ldr\r\n1 2 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n";

TEST(TEditManager, OpeningAPathTwiceGivesOneSession) {
    TNotifyHub hub;
    // Installed outside the inner block and removed after it, so the manager and the listener are
    // both built and destroyed while a hub is in place.
    setNotifyHub(&hub);
    {
        DocFixture docs;
        FakeSource source(docs);
        source.texts["\\m\\car.ldr"] = "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n";
        TEditManager manager(&source);
        setEditManager(&manager);
        setOpenSessions(&manager);
        Kinds kinds;
        TEditManagerSession* first = manager.openFile(TString("\\m\\car.ldr"));
        ASSERT_NE(first, nullptr);
        // The second open must return the same pointer without reaching openDocument again; the
        // counter on the next line would be 2 otherwise.
        EXPECT_EQ(manager.openFile(TString("\\m\\car.ldr")), first);
        EXPECT_EQ(source.opened, 1);
        EXPECT_EQ(manager.sessionCount(), 1);
        EXPECT_EQ(manager.currentSession(), first);
        // Two opens but one notification of each of these kinds: finding an existing session that
        // is already current announces nothing.
        EXPECT_EQ(kinds.count(61), 1);
        EXPECT_EQ(kinds.count(60), 1);
        // No text is registered for this path, so the source returns null. The failure must leave
        // the current session as it was and not clear it.
        EXPECT_EQ(manager.openFile(TString("\\m\\none.ldr")), nullptr);
        EXPECT_EQ(manager.currentSession(), first);
    }
    setNotifyHub(nullptr);
}

TEST(TEditManager, ALoadedMpdGetsOneSessionPerSubfileNoneCurrent) {
    TNotifyHub hub;
    setNotifyHub(&hub);
    {
        DocFixture docs;
        TEditManager manager;
        setEditManager(&manager);
        setOpenSessions(&manager);
        TLDFile* file = docs.load("\\m\\model.mpd", kMpd);
        manager.onFileLoaded(file);
        EXPECT_EQ(manager.sessionCount(), 3);
        // Loading a file prepares sessions without choosing one; a session becomes current only by
        // a separate step.
        EXPECT_EQ(manager.currentSession(), nullptr);
        // Reporting the same file again must not double its sessions, so the count stays at 3.
        manager.onFileLoaded(file);
        EXPECT_EQ(manager.sessionCount(), 3);
        // A single-part file wants none.
        manager.onFileLoaded(docs.load("\\m\\one.ldr", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n"));
        EXPECT_EQ(manager.sessionCount(), 3);
    }
    setNotifyHub(nullptr);
}

TEST(TEditManager, ClosingPicksTheNextCurrentSession) {
    TNotifyHub hub;
    setNotifyHub(&hub);
    {
        DocFixture docs;
        TEditManager manager;
        setEditManager(&manager);
        setOpenSessions(&manager);
        TLDFile* mpd = docs.load("\\m\\model.mpd", kMpd);
        TLDFile* other = docs.load("\\m\\one.ldr", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n");
        manager.onFileLoaded(mpd);
        // Sessions 0 to 2 belong to the multi-part file, so this one is the fourth. Adding it also
        // makes it current, which is why it is the previous session once another is chosen below.
        TEditManagerSession* one = manager.addSession(other->mainSubFile(), false);
        TEditManagerSession* a = manager.sessionAt(1);
        manager.setCurrentSession(a, false);
        EXPECT_EQ(manager.previousSession(), one);
        // Removing the current session returns to the previous one.
        Kinds kinds;
        // The current session goes, and the remembered previous one takes over. The count drops
        // from 4 to 3, and the listener, created just before, hears kind 62 once.
        manager.removeSession(a);
        EXPECT_EQ(manager.currentSession(), one);
        EXPECT_EQ(manager.sessionCount(), 3);
        EXPECT_EQ(kinds.count(62), 1);
        // Closing the current file: the first session of another file becomes current.
        std::vector<TLDFile*> closing = {other};
        // The notice only points at the vector, so the vector has to live until post returns. The
        // assertions follow directly after the post, which relies on the manager handling the
        // notification within that call.
        TLDFileNotification msg(25, TLDFileNotice{nullptr, &closing});
        hub.post(msg);
        EXPECT_EQ(manager.sessionCount(), 2);
        // With the file of the current session closed and no previous session left to return to,
        // index 0 is taken: the main subfile of the multi-part file, whose a.ldr session was
        // removed above.
        EXPECT_EQ(manager.currentSession(), manager.sessionAt(0));
        EXPECT_EQ(manager.currentSession()->subFile()->file(), mpd);
    }
    setNotifyHub(nullptr);
}

// Every subfile names its session while the session lives; removing the session, closing its
// file or ending the manager lets go, so no subfile keeps a dangling session.
TEST(TEditManager, EachSubfileAnswersItsSessionUntilTheSessionCloses) {
    TNotifyHub hub;
    setNotifyHub(&hub);
    {
        DocFixture docs;
        // The files are loaded before the manager exists and belong to the fixture, so they
        // outlive the manager and their subfiles can still be asked for a session after it has
        // ended.
        TLDFile* mpd = docs.load("\\m\\model.mpd", kMpd);
        TLDFile* other = docs.load("\\m\\one.ldr", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n");
        std::vector<TLDSubFile*> subs;
        mpd->getSubFiles(subs);
        ASSERT_EQ(subs.size(), 3u);
        {
            TEditManager manager;
            setEditManager(&manager);
            setOpenSessions(&manager);
            manager.onFileLoaded(mpd);
            TEditManagerSession* one = manager.addSession(other->mainSubFile(), false);
            ASSERT_EQ(manager.sessionCount(), 4);
            // The link is kept on both sides, in the subfile and in the manager's list, and the
            // two must name the same session.
            for (TLDSubFile* s : subs)
                EXPECT_EQ(s->session(), manager.sessionOf(s));
            EXPECT_NE(subs[1]->session(), subs[2]->session());
            EXPECT_EQ(other->mainSubFile()->session(), one);
            // Adding a subfile that already has a session hands back that session, whatever the
            // flag, so callers may add without checking first.
            EXPECT_EQ(manager.addSession(subs[1], true), subs[1]->session()) << "one session per subfile";

            // Only the removed session's subfile is unlinked; its sibling in the same file keeps
            // its own.
            manager.removeSession(manager.sessionOf(subs[1]));
            EXPECT_EQ(subs[1]->session(), nullptr);
            EXPECT_NE(subs[2]->session(), nullptr);
            // A reopened subfile names its new session.
            TEditManagerSession* again = manager.addSession(subs[1], true);
            EXPECT_EQ(subs[1]->session(), again);

            std::vector<TLDFile*> closing = {other};
            TLDFileNotification msg(25, TLDFileNotice{nullptr, &closing});
            // Closing a file releases the link of its subfile, while sessions of files not in the
            // list stay untouched.
            hub.post(msg);
            EXPECT_EQ(other->mainSubFile()->session(), nullptr);
            EXPECT_NE(subs[0]->session(), nullptr);
        }
        // The manager is gone here but the subfiles are not, so a link left behind would be a
        // pointer to a destroyed session.
        for (TLDSubFile* s : subs)
            EXPECT_EQ(s->session(), nullptr) << "the manager's end closes every session";
    }
    setNotifyHub(nullptr);
}

TEST(TEditManager, WorkingPartAndColourAreAnnouncedOnlyOnChange) {
    TNotifyHub hub;
    setNotifyHub(&hub);
    {
        DocFixture docs;
        TEditManager manager;
        setEditManager(&manager);
        setOpenSessions(&manager);
        TLDFile* file = docs.load("\\m\\one.ldr", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n");
        // The working part is the subfile that the line refers to, not the line's own file. That
        // makes it possible to close the part's file further down while one.ldr stays loaded.
        TLDSubFile* brick = file->mainSubFile()->lineAt(0)->getRefSubFile();
        Kinds kinds;
        manager.setWorkPart(brick, false);
        manager.setWorkPart(brick, false);
        manager.setWorkPartLine(file->mainSubFile()->lineAt(0), false);  // the same part
        // Three calls name the same part, twice as a subfile and once through a line that refers
        // to it, and together they make one notification.
        EXPECT_EQ(kinds.count(52), 1);
        manager.setWorkColor(docs.getColor(4));
        manager.setWorkColor(docs.getColor(4));
        // A null colour is ignored, not taken as "no colour": the colour is still 4 at the end and
        // nothing further is announced.
        manager.setWorkColor(nullptr);
        manager.setWorkColorLocked(true);
        // With the lock on, a different colour is refused silently, so the count below stays at 1
        // and colour 4 remains.
        manager.setWorkColor(docs.getColor(1));
        EXPECT_EQ(kinds.count(53), 1);
        EXPECT_EQ(manager.workColor(), docs.getColor(4));
        // Closing the part's file lets the working part go.
        std::vector<TLDFile*> closing = {brick->file()};
        TLDFileNotification msg(25, TLDFileNotice{nullptr, &closing});
        hub.post(msg);
        EXPECT_TRUE(manager.workPart().isEmpty());
        // Letting the part go is a change as well and is announced, which takes the count from 1
        // to 2.
        EXPECT_EQ(kinds.count(52), 2);
    }
    setNotifyHub(nullptr);
}

TEST(TEditManager, WaitingForTheCurrentFileNeverHangsOnAFailedLoad) {
    TNotifyHub hub;
    setNotifyHub(&hub);
    {
        DocFixture docs;
        FakeSource source(docs);
        TEditManager manager(&source);
        setEditManager(&manager);
        setOpenSessions(&manager);
        TLDFile* file = docs.load("\\m\\one.ldr", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n");
        // createSession makes a session without choosing it; the switch is a separate call here so
        // that its wait can be observed alone.
        TEditManagerSession* s = manager.createSession(file->mainSubFile());
        manager.setCurrentSession(s, true);
        // Passing true makes the manager ask the source to wait exactly once. It must not repeat
        // the call until the file is ready, because a file that never becomes ready would then
        // keep it in a loop.
        EXPECT_EQ(source.waits, 1);
        EXPECT_EQ(manager.currentSession(), s);
    }
    setNotifyHub(nullptr);
}

// The wait for the current file takes no results in after it: a preparation that ran during
// it is not yet taken in and is no reason for a warning; one that never started is.
TEST(TEditManager, APreparationThatRanDuringTheWaitIsNoCauseForAWarning) {
    TNotifyHub hub;
    setNotifyHub(&hub);
    // Each pass builds its own fixture, source and manager, so the part is unprepared again at the
    // start of the second pass.
    for (const bool runs : {true, false}) {
        DocFixture docs;
        FakeSource source(docs);
        TEditManager manager(&source);
        setEditManager(&manager);
        setOpenSessions(&manager);
        TLDSubFile* part =
            docs.load("\\m\\p.dat", "0 a part\r\n0 !LDRAW_ORG Part\r\n3 16 0 0 0 1 0 0 0 1 0\r\n")->mainSubFile();
        // Guards the premise: a part that was already prepared after loading would make both
        // passes succeed without a warning and prove nothing.
        ASSERT_EQ(part->loadState(), lsNeedsPrep);
        TEditManagerSession* s = manager.createSession(part);
        // Runs inside the manager's wait. In the first pass the preparation is started there but
        // its result is not taken in, and in the second pass nothing is started.
        source.duringWait = [part, runs] {
            if (runs)
                part->startPrep();
        };
        // Capturing starts after the setup, so only messages logged by the switch itself can
        // decide the result.
        zarvo_test::LogCapture log;
        manager.setCurrentSession(s, true);
        // Expects the warning only when nothing was started: runs true gives no message, runs
        // false gives one.
        EXPECT_EQ(log.contains("still not ready"), !runs) << runs << log.dump();
    }
    setNotifyHub(nullptr);
}

}  // namespace

namespace {

TEST(TEditManager, InsertingPicksTheWorkingPartAndColourFromTheNewLine) {
    TNotifyHub hub;
    setNotifyHub(&hub);
    {
        DocFixture docs;
        TEditManager manager;
        setEditManager(&manager);
        setOpenSessions(&manager);
        TLDFile* file = docs.load("\\m\\one.ldr", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n");
        TEditManagerSession* s = manager.addSession(file->mainSubFile(), false);
        Kinds kinds;
        TMatrix at;
        // Negative Y points up in LDraw, so the copy lands 24 units above the original, the height
        // of one brick.
        at.translate(0, -24, 0);
        std::vector<std::unique_ptr<TLDLineBase>> lines;
        // The copy gets colour 2 while the original has 4, so the assertions below can tell that
        // the colour came from the new line.
        lines.push_back(file->mainSubFile()->lineAt(0)->duplicate(&at, nullptr, docs.getColor(2), dmClone));
        // Ownership of the lines moves into the session. The returned list is used from here on,
        // because the local vector no longer holds them.
        auto placed = s->insertLines(std::move(lines), -1);
        ASSERT_EQ(placed.size(), 1u);
        EXPECT_EQ(manager.workPart().subFile(), placed[0]->getRefSubFile());
        EXPECT_EQ(manager.workColor(), docs.getColor(2));
        // Inserting announces the part and the colour once each.
        EXPECT_EQ(kinds.count(52), 1);
        EXPECT_EQ(kinds.count(53), 1);
        // A move keeps both.
        TMatrix m;
        m.translate(0, 8, 0);
        // Moving lines runs through the session as inserting does, but it must not pick a working
        // part again, so the count stays at 1.
        s->transformSelection(m, false);
        EXPECT_EQ(kinds.count(52), 1);
        // Rotation steps come from the manager's presets, the index clamped to them.
        manager.settings().rotatePresets.clear();
        // A rotation preset is written as step and kind: "15,3" is a step of 15 with kind 3.
        manager.settings().rotatePresets.addFromText(TString("15,3"));
        manager.settings().rotatePresets.addFromText(TString("90,1"));
        // Two presets give the valid indexes 0 and 1, so 99 becomes 1 and the step and kind are
        // read from "90,1".
        s->setStepRotateIndex(99);
        EXPECT_EQ(s->stepRotateIndex(), 1);
        EXPECT_EQ(s->getRotStep(), 90);
        EXPECT_EQ(s->getRotStepKind(), 1);
    }
    setNotifyHub(nullptr);
}

}  // namespace

namespace {

// The common dialogs answering from a script: the choice made and the notices accepted.
struct EditManagerScriptedDialogs : TCommonDialogs {
    // Stands for the notice shown after a choice: the scripted answer decides whether the manager
    // goes on. The text is kept so a test can look at it.
    bool runQuestionDlg(bool&, const TString& text, const TString&, const TString&, int) override {
        questions.push_back(text.toUtf8());
        return acceptNotice;
    }
    // Returns the position in the offered list, or -1 for a cancelled dialog. The captions and
    // items of all calls are appended, so a test that wants the first dialog reads from the front.
    int runChoiceDlg(const TString& caption, const TString&, const TStringList& items, const TStringList*,
                     int) override {
        captions.push_back(caption.toUtf8());
        for (int i = 0; i < items.count(); ++i)
            offered.push_back(items.at(i).toUtf8());
        return choice;
    }
    bool runFileReloadDlg(TFileReloadList&) override { return false; }
    int choice = -1;
    bool acceptNotice = true;
    std::vector<std::string> questions, captions, offered;
};

// Adds the making of new documents to the fake source. The fixture becomes the owner of the new
// file, so the returned subfile stays valid as long as the fixture does.
struct NewDocSource : FakeSource {
    using FakeSource::FakeSource;
    // An in-memory file with the header values, as the library makes one.
    TLDSubFile* newDocument(int kind, const TTemplateUse* header) override {
        // Recorded before anything is made, so an empty list proves that the manager gave up
        // before asking for a document.
        kinds.push_back(kind);
        // Path and name are empty because the document has never been saved. The header values
        // come from the manager and are passed on unchanged.
        docs->files.push_back(
            std::make_unique<TLDFile>(TString(), TString(), lkPlain, TLDDocKind(kind), true, false, header));
        docs->files.back()->markChanged();
        return docs->files.back()->mainSubFile();
    }
    // Has to be set before the first newDocument call; the base class keeps its own reference
    // private, so it cannot be used here.
    DocFixture* docs = nullptr;
    std::vector<int> kinds;
};

}  // namespace

TEST(TEditManager, NewDocumentsFollowTheKindChoiceAndItsNotices) {
    TNotifyHub hub;
    setNotifyHub(&hub);
    TEnvironmentManager env;
    setEnvironmentManager(&env);
    EditManagerScriptedDialogs dialogs;
    TEnvDialogLinks links;
    links.common = &dialogs;
    // The links go in before the manager is used, and the environment is declared outside the
    // block so that it outlives the manager.
    env.setDialogLinks(links);
    {
        DocFixture docs;
        NewDocSource source(docs);
        source.docs = &docs;
        TEditManager manager(&source);
        setEditManager(&manager);
        setOpenSessions(&manager);
        struct Case {
            int choice;
            bool accept;
            // choice is a position in the offered list (0 model, 1 path, 2 spring) and not a
            // document kind. Position 1 with the notice refused makes nothing, while the same
            // position with it accepted makes ndPath.
            int made;  // -1: nothing
        } cases[] = {{-1, true, -1}, {0, true, ndModel}, {1, false, -1}, {1, true, ndPath}, {2, true, ndSpring}};
        for (const Case& c : cases) {
            dialogs.choice = c.choice;
            dialogs.acceptNotice = c.accept;
            // Emptied for each case, so the comparison below also proves that exactly one document
            // was made.
            source.kinds.clear();
            // An empty path means a new document, and ndAsk makes the manager ask for its kind.
            TEditManagerSession* s = manager.openFile(TString(), ndAsk);
            if (c.made < 0) {
                EXPECT_EQ(s, nullptr) << c.choice;
                EXPECT_TRUE(source.kinds.empty()) << c.choice;
            } else {
                ASSERT_NE(s, nullptr) << c.choice;
                EXPECT_EQ(manager.currentSession(), s);
                EXPECT_EQ(source.kinds, std::vector<int>{c.made});
            }
        }
        EXPECT_EQ(dialogs.captions.front(), "Start a new LDraw (sub)file.");
        // Only the first three items are compared, because the list keeps growing with the dialogs
        // of the later cases.
        EXPECT_EQ(std::vector<std::string>(dialogs.offered.begin(), dialogs.offered.begin() + 3),
                  (std::vector<std::string>{"Model", "Path part", "Spring part"}))
            << "\"Part\" is never offered";
        // A given kind asks nothing.
        const size_t asked = dialogs.captions.size();
        EXPECT_NE(manager.openFile(TString(), ndModel), nullptr);
        // An unchanged number of captions shows that the choice dialog was skipped.
        EXPECT_EQ(dialogs.captions.size(), asked);
        // Without the open dialog's answer nothing opens.
        EXPECT_EQ(manager.askOpenFile(), nullptr);
    }
    setEnvironmentManager(nullptr);
    setNotifyHub(nullptr);
}

// The default author the user chose reaches the header of every new file and new subfile.
TEST(TEditManager, NewFilesAndSubfilesTakeTheDefaultAuthor) {
    TNotifyHub hub;
    setNotifyHub(&hub);
    TLDMetaDefaults& defaults = metaDefaults();
    // The defaults are shared by the whole process, so a copy is kept here and written back at the
    // end of the test; later tests then see the original values.
    const TLDMetaDefaults kept = defaults;
    defaults.defAuthor = TString("Jane Doe");
    defaults.defUser = TString("jdoe");
    defaults.defUserIsLDraw = true;
    {
        DocFixture docs;
        NewDocSource source(docs);
        source.docs = &docs;
        TEditManager manager(&source);
        setEditManager(&manager);
        setOpenSessions(&manager);
        TEditManagerSession* s = manager.openFile(TString(), ndModel);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->subFile()->getAuthor().toUtf8(), "Jane Doe");
        // The file is named explicitly here, so the new subfile does not depend on which session
        // is current.
        TEditManagerSession* sub = manager.newSubFileInFile(ndModel, s->subFile()->file());
        ASSERT_NE(sub, nullptr);
        ASSERT_NE(sub->subFile(), s->subFile());
        EXPECT_EQ(sub->subFile()->getAuthor().toUtf8(), "Jane Doe");
        // getAuthor gives the plain name, while the written header joins it with the user name in
        // brackets. The line breaks on both sides make the search match a whole line.
        EXPECT_NE(zarvo_test::savedText(s->subFile()->file()).find("\n0 Author: Jane Doe [jdoe]\n"), std::string::npos)
            << zarvo_test::savedText(s->subFile()->file());
        // Both registrations are cleared while the manager is still alive, so neither refers to it
        // once the block ends.
        setEditManager(nullptr);
        setOpenSessions(nullptr);
    }
    defaults = kept;
    setNotifyHub(nullptr);
}

TEST(TEditManager, NineRegisteredContextsAndUsageListsRebuiltOnlyWhenDirty) {
    TNotifyHub hub;
    setNotifyHub(&hub);
    {
        DocFixture docs;
        FakeSource source(docs);
        source.texts["\\m\\car.ldr"] = "1 4 0 0 0 1 0 0 0 1 0 0 0 1 a.ldr\r\n";
        TEditManager manager(&source);
        setEditManager(&manager);
        setOpenSessions(&manager);
        // The expected kind for each context index. Index and kind are different numberings: index
        // 3 holds kind 12, which contextOfKind finds as hkcSourceWin further down.
        const int kinds[] = {0, 5, 6, 12, 7, 11, 8, 9, 10};
        for (int i = 0; i < TEditManager::contextCount; ++i) {
            THotKeyGroup* c = manager.context(i);
            EXPECT_TRUE(c->isRegistered());
            EXPECT_EQ(c->getKind(), kinds[i]);
            // The manager's own tables fill the global and edit-session contexts.
            const int tables = kinds[i] == hkcGlobal ? editManActionCount
                               : kinds[i] == hkcEditSession
                                   ? editSesActionCount + editSesModeActionCount + 2 * steppingPresetActionCount
                                   : 0;
            EXPECT_EQ(c->count(), tables);
            TString key;
            c->getContextKey(key);
            // The key names are indexed by the kind, not by the context's position.
            EXPECT_EQ(key.toUtf8(), hotKeyContextKeys[kinds[i]]);
        }
        EXPECT_EQ(manager.contextOfKind(hkcSourceWin), manager.context(3));

        TEditManagerSession* s = manager.openFile(TString("\\m\\car.ldr"));
        ASSERT_NE(s, nullptr);
        TEditUsageLists& usage = manager.usage();
        // Keeps the address of the list to show later that a rebuild refills the same object. Code
        // holding this reference sees new contents, not a new list.
        const auto* used = &usage.getSessionSubFiles(false, true);
        EXPECT_FALSE(usage.isDirty(TEditUsageLists::ulSession));
        // The generation steps as the invalidation table says.
        struct Step {
            int kind;
            int raise;
            bool sessionDirty;
        } steps[] = {{nkCurStep, 1, false}, {nkChangeColor, 3, false}, {87, 4, true}, {nkSessionOpened, 4, true}};
        for (const Step& st : steps) {
            // Asking for the list cleans it, so each step starts clean and a dirty mark afterwards
            // can only come from that step.
            usage.getSessionSubFiles(false, true);
            const int before = manager.usageGeneration();
            TSessionNotice notice;
            notice.session = s;
            TSessionNotification msg(st.kind, notice);
            // Given straight to the manager and not posted on the hub, so no other listener can
            // add to the generation and the difference belongs to this one message.
            manager.onNotify(&msg);
            EXPECT_EQ(manager.usageGeneration() - before, st.raise) << st.kind;
            EXPECT_EQ(usage.isDirty(TEditUsageLists::ulSession), st.sessionDirty) << st.kind;
        }
        EXPECT_EQ(&usage.getSessionSubFiles(false, true), used) << "rebuilt in place";

        // A switch between files raises 3 and marks the file's list; the title names the file.
        const int before = manager.usageGeneration();
        // Having no current session counts as a switch between files too, although the session
        // itself stays in the list and can be chosen again below.
        manager.setCurrentSession(nullptr, false);
        EXPECT_EQ(manager.usageGeneration() - before, 3);
        EXPECT_TRUE(usage.isDirty(TEditUsageLists::ulFile));
        TString title;
        // Without a current session there is no title, and the return value says so.
        EXPECT_FALSE(manager.currentFileTitle(title));
        manager.setCurrentSession(s, false);
        ASSERT_TRUE(manager.currentFileTitle(title));
        EXPECT_NE(title.toUtf8().find("car.ldr"), std::string::npos) << title.toUtf8();
    }
    setNotifyHub(nullptr);
}

TEST(TEditManager, SessionStateRecordsTravelBetweenSessions) {
    TNotifyHub hub;
    setNotifyHub(&hub);
    {
        DocFixture docs;
        FakeSource source(docs);
        source.texts["\\m\\a.ldr"] = "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n";
        source.texts["\\m\\b.ldr"] = "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n";
        TEditManager manager(&source);
        setEditManager(&manager);
        setOpenSessions(&manager);
        for (const char* preset : {"A->1,1,1", "B->2,2,2", "C->4,4,4", "D->8,8,8"})  // indexes clamp to these
            manager.settings().movePresets.addFromText(TString(preset));
        TStringList record;
        // With nothing current the call fails and adds nothing, so the caller's list stays empty.
        EXPECT_FALSE(manager.storeSessionState(record)) << "no current session";
        EXPECT_EQ(record.count(), 0);

        TEditManagerSession* a = manager.openFile(TString("\\m\\a.ldr"));
        ASSERT_NE(a, nullptr);
        // The source code tells where the session's state came from. In this test it is 1 for the
        // first session, 2 for one that took over another's state and 3 after restoring a record.
        EXPECT_EQ(a->viewStateSource(), 1);
        // Three settings of different types are changed (mode, flag and index), so the record and
        // its transfer are checked for each form of value.
        a->setIntMode(imView);
        a->setEditPinWanted(false);
        a->setStepMoveIndex(2);
        ASSERT_TRUE(manager.storeSessionState(record));
        // One line only, the session's own: no edit window is listed, and each listed window would
        // add a line after it.
        ASSERT_EQ(record.count(), 1);
        const std::string text = record.at(0).toUtf8();
        EXPECT_NE(text.find("[intMode=view]"), std::string::npos) << text;
        EXPECT_NE(text.find("[editPinWanted=false]"), std::string::npos) << text;
        EXPECT_NE(text.find("[stepMoveIndex=2]"), std::string::npos) << text;

        // A new session takes the state of the one it follows; the switch stores the last record.
        TEditManagerSession* b = manager.openFile(TString("\\m\\b.ldr"));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->viewStateSource(), 2);
        EXPECT_EQ(b->intMode(), imView);
        EXPECT_FALSE(b->editPinWanted());
        EXPECT_EQ(b->stepMoveIndex(), 2);
        // The stored record equals the one taken by hand above, so switching writes the same text
        // as storing.
        EXPECT_EQ(manager.lastSessionState().at(0).toUtf8(), text);

        // Restoring reads line 0 (a missing key keeps its value, a saved nested mode is normal
        // editing) and marks the source.
        TStringList stored;
        // The record names a nested mode and an unknown key. The unknown key is skipped, and the
        // pin flag, which is not mentioned, keeps the value it took over from the other session.
        stored.add(TString("[intMode=editNest] [bogus=1]"));
        ASSERT_TRUE(manager.restoreSessionState(stored));
        // The mode was imView before, so imNormal shows that the saved nested mode was replaced
        // and not merely ignored.
        EXPECT_EQ(b->intMode(), imNormal);
        EXPECT_FALSE(b->editPinWanted());
        EXPECT_EQ(b->viewStateSource(), 3);

        // The settings group: "state=" before every line, taken off on reading.
        TStringList group, back;
        // The last argument gives the direction: false writes the state lines into the group, true
        // reads them back from it.
        TEditManager::ioSessionStateList(stored, group, false);
        EXPECT_EQ(group.at(0).toUtf8(), "state=[intMode=editNest] [bogus=1]");
        TEditManager::ioSessionStateList(back, group, true);
        EXPECT_EQ(back.at(0).toUtf8(), stored.at(0).toUtf8());
    }
    setNotifyHub(nullptr);
}

// "main.cfg": the editing group, the two state records (the last one captured with the
// windows' lines when saving) and the dialog record survive a save and a load by a new manager.
TEST(TEditManager, SettingsAndStateRecordsRoundTripThroughMainCfg) {
    TNotifyHub hub;
    setNotifyHub(&hub);
    {
        DocFixture docs;
        FakeSource source(docs);
        source.texts["\\m\\a.ldr"] = "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n";
        // Declared outside the inner block, so the first manager is gone before the second one
        // reads and only the file's contents connect the two.
        TIniFile ini;
        {
            TEditManager manager(&source);
            setEditManager(&manager);
            setOpenSessions(&manager);
            int captured = 0;
            int window = 0;
            // The address of a local serves as a window handle. The callback below ignores it, so
            // it only has to be distinct.
            manager.addEditWindow(reinterpret_cast<TEditWindow*>(&window));
            TEditManager::TWindowLinks links;
            links.storeViewState = [&](TEditWindow*, TString& line) {
                ++captured;
                line = TString("[window=1]");
            };
            manager.setWindowLinks(links);
            ASSERT_NE(manager.openFile(TString("\\m\\a.ldr")), nullptr);
            // The presets must exist before the index is set: index 3 needs at least four of them,
            // or clamping would lower it.
            for (const char* preset : {"A->1,1,1", "B->2,2,2", "C->4,4,4", "D->8,8,8"})
                manager.settings().movePresets.addFromText(TString(preset));
            manager.currentSession()->setStepMoveIndex(3);
            manager.settings().horFov = 70;
            manager.settings().showSnapInfo = true;
            manager.defSessionState().add(TString("[intMode=view]"));
            manager.moveSel2NewSfOptions().doMPD = false;
            // Cleared just before saving, so captures made by earlier steps do not count.
            captured = 0;
            manager.configIO(ini, false, false);
            // One listed window gives one capture: saving takes the current view state itself and
            // does not rely on the last switch.
            EXPECT_EQ(captured, 1);
        }
        TEditManager loaded(&source);
        setEditManager(&loaded);
        setOpenSessions(&loaded);
        loaded.configIO(ini, true, false);
        EXPECT_EQ(loaded.settings().horFov, 70);
        EXPECT_TRUE(loaded.settings().showSnapInfo);
        ASSERT_EQ(loaded.defSessionState().count(), 1);
        EXPECT_EQ(loaded.defSessionState().at(0).toUtf8(), "[intMode=view]");
        ASSERT_EQ(loaded.lastSessionState().count(), 2);
        EXPECT_NE(loaded.lastSessionState().at(0).toUtf8().find("[stepMoveIndex=3]"), std::string::npos);
        EXPECT_EQ(loaded.lastSessionState().at(1).toUtf8(), "[window=1]");
        EXPECT_FALSE(loaded.moveSel2NewSfOptions().doMPD);
        // Saved state lines carry the group's prefix.
        TStringList lines;
        // Reads the raw lines from the group, past the manager, to see the form in which they are
        // stored.
        ini.getTextGroup(TString("editingSessionLastState"))->exchangeLines(true, lines);
        ASSERT_EQ(lines.count(), 2);
        EXPECT_EQ(lines.at(1).toUtf8(), "state=[window=1]");
    }
    setNotifyHub(nullptr);
}

// The window lists: made windows become active, a closing active one hands over to the last
// remaining one, the source-window switch is announced, and the state records carry one view
// line per editing window in list order.
TEST(TEditManager, WindowListsKeepTheActiveWindowsAndTheViewLines) {
    TNotifyHub hub;
    setNotifyHub(&hub);
    {
        struct Switches : TNotifyClient {
            Switches() { subscribe(nkSrcWinSwitch); }
            void onNotify(TAppNotification*) override { ++count; }
            int count = 0;
        } switches;
        DocFixture docs;
        FakeSource source(docs);
        source.texts["\\m\\a.ldr"] = "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n";
        TEditManager manager(&source);
        setEditManager(&manager);
        setOpenSessions(&manager);
        // The addresses of these six integers act as window handles; the callbacks compare or pass
        // them on but never read through them as windows.
        int slots[6] = {};
        auto edit = [&](int i) { return reinterpret_cast<TEditWindow*>(&slots[i]); };
        auto src = [&](int i) { return reinterpret_cast<TSourceWindow*>(&slots[i]); };
        int made = 0, placed = 0, closed = 0;
        std::vector<TEditWindow*> invalidated;
        std::map<TEditWindow*, std::string> views;
        TEditManager::TWindowLinks links;
        links.createEditWindow = [&] { return edit(made++); };
        // The counter is shared with the edit windows. After two of those it stands at 2, so the
        // source windows get slots 5, 3 and 4: three different handles.
        links.createSrcWindow = [&](int) { return src(3 + made++ % 3); };
        links.moveSrcWindowToEdge = [&](TSourceWindow*) { ++placed; };
        links.invalidate = [&](TEditWindow* w) { invalidated.push_back(w); };
        links.closeSrcWindow = [&](TSourceWindow*) { ++closed; };
        links.storeViewState = [&](TEditWindow* w, TString& line) { line = TString(views[w].c_str()); };
        links.restoreViewState = [&](TEditWindow* w, const TString& line) { views[w] = line.toUtf8(); };

        // Without the view layer nothing is made.
        EXPECT_EQ(manager.newEditWindow(), nullptr);
        EXPECT_EQ(manager.newSrcWin(0, true), nullptr);
        EXPECT_FALSE(manager.closeActiveSrcWin());
        manager.setWindowLinks(links);

        TEditWindow* first = manager.newEditWindow();
        TEditWindow* second = manager.newEditWindow();
        EXPECT_EQ(manager.activeEditWindow(), second);
        ASSERT_EQ(manager.editWindows().size(), 2u);
        manager.refreshViews();
        // Comparing whole vectors checks that each listed window is invalidated once and in list
        // order.
        EXPECT_EQ(invalidated, (std::vector<TEditWindow*>{first, second}));
        // The first window is made active before it is removed, so the hand-over really has to
        // choose another one.
        manager.setActiveEditWindow(first);
        manager.removeEditWindow(first);
        EXPECT_EQ(manager.activeEditWindow(), second);
        manager.removeEditWindow(second);
        EXPECT_EQ(manager.activeEditWindow(), nullptr);
        manager.addEditWindow(first);
        manager.addEditWindow(second);
        manager.addEditWindow(first);  // listed once
        EXPECT_EQ(manager.editWindows().size(), 2u);

        // Views by window index; the current view is the active window's.
        links.currentViewOf = [&](TEditWindow* w) { return reinterpret_cast<TEditorView*>(w); };
        manager.setWindowLinks(links);
        EXPECT_EQ(manager.getWindowView(0), reinterpret_cast<TEditorView*>(first));
        EXPECT_EQ(manager.getWindowView(1), reinterpret_cast<TEditorView*>(second));
        EXPECT_EQ(manager.getWindowView(2), nullptr);
        EXPECT_EQ(manager.getWindowView(-1), nullptr);
        manager.setActiveEditWindow(second);
        EXPECT_EQ(manager.getCurrentView(), reinterpret_cast<TEditorView*>(second));

        // Source windows: a docked one is never moved; the active one closes on request.
        TSourceWindow* floating = manager.newSrcWin(0, true);
        TSourceWindow* docked = manager.newSrcWin(1, true);
        manager.newSrcWin(0, false);
        EXPECT_EQ(placed, 1);
        EXPECT_EQ(manager.srcWindows().size(), 3u);
        EXPECT_EQ(switches.count, 3);
        manager.setActiveSrcWin(docked);
        // Asks the view layer to close the window. The callback only counts, so the window stays
        // listed until removeSrcWin is called, as a real window would do when it goes.
        EXPECT_TRUE(manager.closeActiveSrcWin());
        EXPECT_EQ(closed, 1);
        manager.removeSrcWin(docked);
        EXPECT_EQ(manager.activeSrcWindow(), manager.srcWindows().back());
        EXPECT_EQ(manager.activeFocus(), afSourceWindow);
        manager.removeSrcWin(floating);  // not active: no switch
        // Three new windows gave 3 switches; activating the docked one and handing over on its
        // removal bring the count to 5. Removing the floating window adds none.
        EXPECT_EQ(switches.count, 5);
        manager.removeSrcWin(manager.srcWindows().back());
        EXPECT_EQ(manager.activeSrcWindow(), nullptr);
        // The focus kind follows the list: once the last source window is gone, it must not go on
        // naming one.
        EXPECT_EQ(manager.activeFocus(), afNone);

        // Records: line 0 the session, then each window's view in list order.
        ASSERT_NE(manager.openFile(TString("\\m\\a.ldr")), nullptr);
        views[first] = "[perspective=false]";
        views[second] = "[perspective=true]";
        TStringList record;
        ASSERT_TRUE(manager.storeSessionState(record));
        // One session line plus one for each of the two edit windows makes 3.
        ASSERT_EQ(record.count(), 3);
        EXPECT_EQ(record.at(1).toUtf8(), "[perspective=false]");
        EXPECT_EQ(record.at(2).toUtf8(), "[perspective=true]");
        TString line;
        manager.getWindowStateLine(second, line, record);
        EXPECT_EQ(line.toUtf8(), "[perspective=true]");
        // The line still holds the text of the previous call, so an empty result shows that it is
        // cleared for an unlisted window and not left alone.
        manager.getWindowStateLine(edit(5), line, record);  // not listed
        EXPECT_TRUE(line.isEmpty());
        // Restoring a short record gives the second window an empty line.
        views.clear();
        // Cuts off the second window's line, as in a record saved with fewer windows than are open
        // now.
        record.setCount(2);
        ASSERT_TRUE(manager.restoreSessionState(record));
        EXPECT_EQ(views[first], "[perspective=false]");
        EXPECT_EQ(views[second], "");
        EXPECT_EQ(manager.currentSession()->viewStateSource(), 3);
    }
    setNotifyHub(nullptr);
}

TEST(TEditManager, DefaultSteppingPresetsAndSettingSetters) {
    TNotifyHub hub;
    setNotifyHub(&hub);
    {
        TEditManager manager(nullptr);
        setEditManager(&manager);
        setOpenSessions(&manager);
        struct Case {
            std::vector<const char*> rotations;
            int expected;
        } cases[] = {{{"22.5,4", "7.5,4"}, 0}, {{"15.9,1", "14.5,1"}, 0}, {{"90,1", "10,1", "15,1"}, 2}, {{"45,1"}, 0}};
        for (const Case& c : cases) {
            manager.settings().rotatePresets.clear();
            for (const char* line : c.rotations)
                manager.settings().rotatePresets.addFromText(TString(line));
            // Both start at -1, which is no valid index, so a result that was never written would
            // fail the comparison.
            int move = -1, rotate = -1;
            manager.getDefaultSteppingPresets(move, rotate);
            EXPECT_EQ(rotate, c.expected) << c.rotations.front();
        }
        TGridStepping& moves = manager.settings().movePresets;
        moves.clear();
        moves.addFromText(TString("Coarse->20,24,20, 4,6,4, 10"));
        moves.addFromText(TString("Fine->5,8,5, 4,6,4, 10"));
        int move = -1, rotate = -1;
        manager.getDefaultSteppingPresets(move, rotate);
        EXPECT_EQ(move, 1);
        // Without a preset named "Normal" index 1 was chosen from the two; adding one at index 2
        // moves the choice to it.
        moves.addFromText(TString("Normal->10,8,10, 4,6,4, 10"));
        manager.getDefaultSteppingPresets(move, rotate);
        EXPECT_EQ(move, 2);

        struct Options : TNotifyClient {
            Options() { subscribe(nkEditOption); }
            void onNotify(TAppNotification* msg) override {
                codes.push_back(notificationCast<TEditOptionNotification>(msg)->payload().option);
            }
            std::vector<int> codes;
        } options;
        manager.settings().useXorGridLines = false;
        // The second argument says whether the background permits such lines. Here it does not, so
        // the request is refused and no option change is announced.
        manager.setUseXorGridLines(true, false);
        EXPECT_FALSE(manager.settings().useXorGridLines) << "not on a coloured background";
        EXPECT_TRUE(options.codes.empty());
        manager.setUseXorGridLines(true, true);
        EXPECT_TRUE(manager.settings().useXorGridLines);
        // Called with a background that does not permit the lines, this switches the option off
        // again.
        manager.checkXorGridLines(false);
        EXPECT_FALSE(manager.settings().useXorGridLines);
        // Switching on and the later check together make a single announcement, so the two calls
        // do not both report.
        EXPECT_EQ(options.codes, std::vector<int>{12});
    }
    setNotifyHub(nullptr);
}

// A session reads its steps, frequencies and texts from the manager's presets at its indexes,
// and from its own values while the manager has none.
TEST(TEditManager, SessionSteppingFollowsTheCurrentPresets) {
    TNotifyHub hub;
    setNotifyHub(&hub);
    {
        DocFixture docs;
        TEditManager manager;
        setEditManager(&manager);
        setOpenSessions(&manager);
        TLDFile* file = docs.load("\\m\\steps.ldr", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n");
        TEditManagerSession* s = manager.addSession(file->mainSubFile(), false);
        TEditSettings& settings = manager.settings();
        settings.movePresets.clear();
        settings.movePresets.addFromText(TString("Coarse->20,24,20, 4,6,4, 10"));
        // The order of the values is three steps, three frequencies and the slide step. The odd
        // steps separate the exact value from its text: 0.126 is returned unrounded but shown as
        // "0.13".
        settings.movePresets.addFromText(TString("Fine->2.5,0.126,0.333, 3,7,2, 1.5"));
        settings.rotatePresets.clear();
        settings.rotatePresets.addFromText(TString("22.5,4"));
        settings.rotatePresets.addFromText(TString("90,2"));

        s->setStepMoveIndex(1);
        s->setStepRotateIndex(0);
        const double steps[3] = {2.5, 0.126, 0.333};
        const int freqs[3] = {3, 7, 2};
        const char* texts[3] = {"2.5", "0.13", "0.33"};
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_EQ(s->getMoveStep(axis), steps[axis]) << axis;
            EXPECT_EQ(s->getMoveFreq(axis), freqs[axis]) << axis;
            EXPECT_EQ(s->moveStepText(axis, true).toUtf8(), texts[axis]) << axis;
        }
        EXPECT_EQ(s->getSlideStep(), 1.5);
        EXPECT_EQ(s->getRotStep(), 22.5);
        EXPECT_EQ(s->getRotStepKind(), 4);
        EXPECT_EQ(s->rotStepText(true).toUtf8(), "22.5");
        // Changing the index is enough: step, kind and text are read from the presets when asked
        // for and are not copied into the session.
        s->setStepRotateIndex(1);
        EXPECT_EQ(s->getRotStepKind(), 2);
        EXPECT_EQ(s->rotStepText(true).toUtf8(), "90");
        // The test runs in the "C" locale: the user's format writes a point too.
        EXPECT_EQ(s->moveStepText(0, false).toUtf8(), "2.5");

        // Without presets the session's own values answer.
        settings.movePresets.clear();
        settings.rotatePresets.clear();
        TPosStepPreset own;
        // stepY and freqY belong to axis 1, which is the axis queried below.
        own.stepY = 8;
        own.freqY = 6;
        own.slide = 4;
        s->setMovePreset(own);
        s->setRotateStep(15);
        EXPECT_EQ(s->getMoveStep(1), 8);
        EXPECT_EQ(s->getMoveFreq(1), 6);
        EXPECT_EQ(s->getSlideStep(), 4);
        EXPECT_EQ(s->getRotStep(), 15);
        // The session was given only an angle here, so the kind is expected to be 1.
        EXPECT_EQ(s->getRotStepKind(), 1);
    }
    setNotifyHub(nullptr);
}

// Step texts: two decimals at most, trailing zeros and a bare point dropped; a value that is no
// number writes 0.
TEST(TEditManager, StepValueTexts) {
    const struct {
        double value;
        const char* text;
    } rows[] = {{10, "10"}, {0.5, "0.5"}, {2.256, "2.26"}, {-3.1, "-3.1"}, {0.004, "0"}, {std::numeric_limits<double>::infinity(), "0"}};
    for (const auto& row : rows)
        EXPECT_EQ(TEditManagerSession::valueText(row.value, true).toUtf8(), row.text) << row.value;
}

TEST(TEditManager, FieldOfViewIsClampedAndAnnouncedOnlyOnChange) {
    TNotifyHub hub;
    setNotifyHub(&hub);
    TEnvironmentManager env;
    setEnvironmentManager(&env);
    // Scripts the text input; the other dialogs decline. It fills in the value even when it
    // reports a cancel, so the manager has to go by the return value and not by the text.
    struct Typed : TStdDialogs {
        TQuestionAnswer runQuestionBox(const TString&, const TString&, int) override { return qaNo; }
        void runMessageBox(const TString&, const TString&) override {}
        bool runOpenFileDlg(const TString&, const TString&, const TString&, TString&) override { return false; }
        bool runSaveFileDlg(const TString&, const TString&, TString&, TFileNameCheck&) override { return false; }
        bool runTextInputDlg(const TString&, const TString&, TString& value) override {
            value = TString(answer);
            return ok;
        }
        bool runFolderDlg(const TString&, const TString&, TString&) override { return false; }
        const char* answer = "";
        bool ok = true;
    } typed;
    TEnvDialogLinks links;
    links.standard = &typed;
    links.hasMainWindow = true;
    env.setDialogLinks(links);
    {
        TEditManager manager(nullptr);
        setEditManager(&manager);
        setOpenSessions(&manager);
        struct Case {
            const char* typed;
            bool ok;
            double stored;
            bool answer;
        } cases[] = {{"0", true, 1, true}, {"500", true, 120, true}, {"120", true, 120, true}, {"60", false, 120, false}};
        for (const Case& c : cases) {
            typed.answer = c.typed;
            typed.ok = c.ok;
            EXPECT_EQ(manager.editHorFov(), c.answer) << c.typed;
            EXPECT_EQ(manager.settings().horFov, c.stored) << c.typed;
        }
    }
    setEnvironmentManager(nullptr);
    setNotifyHub(nullptr);
}

TEST(TEditManager, ReopenOrderPutsThePreviousThenTheCurrentFileLast) {
    TNotifyHub hub;
    setNotifyHub(&hub);
    {
        DocFixture docs;
        FakeSource source(docs);
        for (const char* name : {"\\m\\a.ldr", "\\m\\b.ldr", "\\m\\c.ldr"})
            source.texts[name] = "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n";
        TEditManager manager(&source);
        setEditManager(&manager);
        setOpenSessions(&manager);
        TEditManagerSession* a = manager.openFile(TString("\\m\\a.ldr"));
        TEditManagerSession* b = manager.openFile(TString("\\m\\b.ldr"));
        TEditManagerSession* c = manager.openFile(TString("\\m\\c.ldr"));
        ASSERT_TRUE(a && b && c);
        TLDFile* fa = a->subFile()->file();
        TLDFile* fb = b->subFile()->file();
        TLDFile* fc = c->subFile()->file();
        // After the three opens c is current and b is the previous session. The list starts in the
        // reverse of the expected order, so an ordering that did nothing would fail.
        std::vector<TLDFile*> files{fc, fb, fa};
        manager.orderFilesForReopen(files);
        EXPECT_EQ(files, (std::vector<TLDFile*>{fa, fb, fc}));
        // Neither the current nor the previous file is in this list. They must not be added to it;
        // only files already present are moved.
        files = {fa};
        manager.orderFilesForReopen(files);
        EXPECT_EQ(files, std::vector<TLDFile*>{fa});
        // The main subfile's session is made current unless the current one edits the file.
        EXPECT_EQ(manager.activateSessionOfFile(fa, false), a);
        EXPECT_EQ(manager.currentSession(), a);
    }
    setNotifyHub(nullptr);
}

TEST(TEditManager, ANewSubfileGoesIntoTheCurrentFileAndIsEdited) {
    TNotifyHub hub;
    setNotifyHub(&hub);
    {
        DocFixture docs;
        FakeSource source(docs);
        source.texts["\\m\\car.ldr"] = "0 Car\r\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n";
        TEditManager manager(&source);
        setEditManager(&manager);
        setOpenSessions(&manager);
        // A null file means the file of the current session, and there is no session yet, so
        // nothing can be made.
        EXPECT_EQ(manager.newSubFileInFile(ndModel, nullptr), nullptr) << "no current session";
        TEditManagerSession* car = manager.openFile(TString("\\m\\car.ldr"));
        ASSERT_NE(car, nullptr);
        TEditManagerSession* sub = manager.newSubFileInFile(ndModel, nullptr);
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(manager.currentSession(), sub);
        EXPECT_EQ(sub->subFile()->file(), car->subFile()->file());
        EXPECT_EQ(sub->subFile()->subFileName().toUtf8(), "subModel.ldr");
        // The current session is now the first new subfile. It lies in the same file, so both
        // additions end up in car.ldr and their names would collide.
        TEditManagerSession* second = manager.newSubFileInFile(ndModel, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_NE(second->subFile()->subFileName().toUtf8(), "subModel.ldr") << "names are made unique";
        EXPECT_EQ(manager.newSubFileInFile(ndAsk, nullptr), nullptr) << "no dialog answers: cancelled";
    }
    setNotifyHub(nullptr);
}

// A subfile added by "Add new .." and edited in its own session, everything undone: the
// file's text as read (the main subfile's "FILE" and "Name:" lines as they were), the session
// on the new subfile closed; redo brings the subfile back (with a session) as it was added.
TEST(TEditManager, AnAddedSubfileUndoesToTheFileReadAndRedoes) {
    // Each text is what undo must give back. Line ends are plain newlines, unlike in the other
    // tests, because the text is compared directly with savedText.
    struct Case {
        const char* name;
        const char* text;
        int kind;
        const char* added;
    } cases[] = {
        {"model into a single file", "0 Car\n0 Name: car.ldr\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n", ndModel,
         "subModel.ldr"},
        {"model into a multi-part file", "0 FILE main.ldr\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 a.ldr\n0 FILE a.ldr\n"
                                         "1 1 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n", ndModel, "subModel.ldr"},
        {"part into a single file", "0 Car\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n", ndPart, "subModel.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TNotifyHub hub;
        setNotifyHub(&hub);
        {
            DocFixture docs;
            FakeSource source(docs);
            source.texts["\\m\\car.ldr"] = c.text;
            TEditManager manager(&source);
            setEditManager(&manager);
            setOpenSessions(&manager);
            TEditManagerSession* car = manager.openFile(TString("\\m\\car.ldr"));
            ASSERT_NE(car, nullptr);
            manager.setCurrentSession(car, false);
            TLDFile* file = car->subFile()->file();
            // Adding the subfile is recorded where the main subfile's session can undo it, which
            // the loop further down depends on.
            TEditManagerSession* edited = manager.newSubFileInFile(c.kind, nullptr);
            ASSERT_NE(edited, nullptr);
            TString name(c.added);
            TLDSubFile* added = file->findSubFile(name);
            ASSERT_EQ(added, edited->subFile());
            // The text with the subfile added but still unedited. Both the undo inside the new
            // session and the later redo must return to exactly this.
            const std::string whenAdded = savedText(file);
            // An edit in the new subfile's session, undone there.
            std::vector<std::unique_ptr<TLDLineBase>> lines;
            TString rest;
            lines.push_back(parseLDLine(file, added, TString("1 4 0 -24 0 1 0 0 0 1 0 0 0 1 3001.dat"), rest));
            // Made and undone in the new subfile's own session, so the file is back at the added
            // state before the main session starts to undo.
            ASSERT_EQ(edited->insertLines(std::move(lines), -1).size(), 1u);
            EXPECT_NE(savedText(file), whenAdded);
            ASSERT_TRUE(edited->undo());
            EXPECT_EQ(savedText(file), whenAdded);
            // Makes the subfile that is about to disappear the working part, so undoing its
            // addition has to clear that too.
            manager.setWorkPart(added, false);
            // Undoes until the session reports nothing left, because the number of steps is not
            // what this test is about.
            while (car->undo()) {
            }
            EXPECT_EQ(savedText(file), c.text);
            EXPECT_EQ(file->findSubFile(name), nullptr);
            EXPECT_EQ(manager.sessionOf(added), nullptr) << "its session closed";
            EXPECT_TRUE(manager.workPart().isEmpty()) << "nothing inserts a reference to it";
            EXPECT_EQ(manager.currentSession(), car);
            ASSERT_TRUE(car->redo());
            // The same pointer as before: redo brings back the very object that undo took out, not
            // a new subfile with an equal name.
            EXPECT_EQ(file->findSubFile(name), added);
            EXPECT_NE(manager.sessionOf(added), nullptr);
            EXPECT_EQ(savedText(file), whenAdded);
            // One undo now suffices, and it must reach the text as read a second time, so undo and
            // redo can be repeated.
            ASSERT_TRUE(car->undo());
            EXPECT_EQ(savedText(file), c.text);
        }
        // Both registrations are dropped in each pass, since the next one sets up its own hub and
        // manager.
        setEditManager(nullptr);
        setOpenSessions(nullptr);
        setNotifyHub(nullptr);
    }
}

namespace {

// Records the library's holds.
struct HoldingDocs : DocFixture {
    void holdPreparations(bool hold) override { holds.push_back(hold); }
    std::vector<bool> holds;
};

}  // namespace

// The export flag holds background preparation for its whole run and is cleared on every way
// out, an exception included; an inner scope leaves the outer run's flag alone.
TEST(TEditManager, ExportFlagHoldsPreparationUntilEveryWayOut) {
    TNotifyHub hub;
    setNotifyHub(&hub);
    {
        HoldingDocs docs;
        TEditManager manager;
        setEditManager(&manager);
        try {
            TExportRunningScope outer;
            EXPECT_TRUE(manager.exportRunning());
            {
                TExportRunningScope inner;
            }
            // The inner scope has already ended here. Had it cleared the flag, preparation could
            // start again in the middle of the outer run.
            EXPECT_TRUE(manager.exportRunning());
            // Leaves the block by an exception, so only the destructor of the outer scope can
            // clear the flag; no ordinary statement after it runs.
            throw std::runtime_error("export failed");
        } catch (const std::runtime_error&) {
        }
        EXPECT_FALSE(manager.exportRunning());
        // One hold and one release for two nested scopes: the inner one requests neither.
        EXPECT_EQ(docs.holds, (std::vector<bool>{true, false}));
        EXPECT_EQ(manager.getCurrentView(), nullptr);  // no editing window
        setEditManager(nullptr);
    }
    setNotifyHub(nullptr);
}

TEST(TEditManager, EditorsHotTrackOnlyWhileTheRendererAllowsIt) {
    TNotifyHub hub;
    setNotifyHub(&hub);
    {
        DocFixture docs;
        FakeSource source(docs);
        TEditManager manager(&source);
        // own option, renderer's switch (-1: not linked) -> effective
        const struct {
            bool own;
            int allow;
            bool want;
        } cases[] = {{true, -1, true}, {false, -1, false}, {true, 1, true}, {true, 0, false}, {false, 1, false}};
        for (const auto& c : cases) {
            TEditManager::TWindowLinks links;
            if (c.allow >= 0)
                links.allowHotTracking = [&c] { return c.allow == 1; };
            manager.setWindowLinks(std::move(links));
            manager.setUseHotTracking(c.own);
            EXPECT_EQ(manager.hotTrackEditors(), c.want) << c.own << " " << c.allow;
        }
        // Drops the last callback while the table is still alive; the table is declared after the
        // manager and is therefore destroyed before it.
        manager.setWindowLinks({});
    }
    setNotifyHub(nullptr);
}

// A new session starts on the manager's default stepping presets ("Normal", the turn nearest
// 15 degrees), not on the first of each list.
TEST(TEditManager, ANewSessionStartsOnTheDefaultSteppingPresets) {
    TNotifyHub hub;
    setNotifyHub(&hub);
    {
        DocFixture docs;
        TEditManager manager;
        setEditManager(&manager);
        setOpenSessions(&manager);
        // The presets are filled in before the session is made, because the session takes its
        // starting indexes at creation.
        TGridStepping& moves = manager.settings().movePresets;
        moves.clear();
        moves.addFromText(TString("Fine->1,1,1, 1,1,1, 1"));
        moves.addFromText(TString("Normal->10,8,10, 4,6,4, 10"));
        manager.settings().rotatePresets.clear();
        for (const char* line : {"1,1", "5,1", "15,1", "90,1"})
            manager.settings().rotatePresets.addFromText(TString(line));
        TLDFile* file = docs.load("\\m\\a.ldr", "0 a\r\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n");
        TEditManagerSession* s = manager.addSession(file->mainSubFile(), false);
        ASSERT_NE(s, nullptr);
        // "Normal" is at index 1 and the 15 degree turn at index 2. Neither is first in its list,
        // so an index that was simply left at 0 would fail.
        EXPECT_EQ(s->stepMoveIndex(), 1);
        EXPECT_EQ(s->stepRotateIndex(), 2);
    }
    setEditManager(nullptr);
    setNotifyHub(nullptr);
}

// A licence a clean-up (or the header props) gives a header joins the known licences once; an
// empty one and one the settings file could not read back do not.
TEST(TEditManager, ALicenceAppliedToAHeaderJoinsTheKnownLicences) {
    TNotifyHub hub;
    setNotifyHub(&hub);
    {
        DocFixture docs;
        FakeSource source(docs);
        source.texts["\\m\\car.ldr"] = "0 Car\r\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n";
        TEditManager manager(&source);
        setEditManager(&manager);
        setOpenSessions(&manager);
        TEditManagerSession* s = manager.openFile(TString("\\m\\car.ldr"));
        ASSERT_NE(s, nullptr);
        // The manager may bring licences of its own, so only the growth from this count is
        // checked.
        const int before = manager.settings().licenses.count();
        zarvo_test::LogCapture log;
        // The first text joins and its repetition does not; the empty one and the bracketed one
        // are refused. Four clean-ups therefore add one entry.
        for (const char* text : {"Audit licence X", "Audit licence X", "", "[not kept]"}) {
            TEmbedOptions options;
            options.license = TString(text);
            options.forceLicense = true;
            // Opened anew in each pass, so the changes of one clean-up are grouped by themselves
            // and the group is closed before the next begins.
            TLDChangeGroupScope scope(*s->subFile()->file());
            // The clean-up must succeed for the refused texts as well: not joining the known
            // licences is no error for the file.
            ASSERT_TRUE(s->subFile()->file()->cleanUp(options)) << text;
        }
        const TStringList& licenses = manager.settings().licenses;
        EXPECT_EQ(licenses.count(), before + 1);
        EXPECT_GE(licenses.indexOf(TString("Audit licence X")), 0);
        setEditManager(nullptr);
        setOpenSessions(nullptr);
    }
    setNotifyHub(nullptr);
}
