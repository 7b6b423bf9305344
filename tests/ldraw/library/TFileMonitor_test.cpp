/*
 * Runs the file monitor without a window or a real folder watcher, by calling its event methods
 * directly. setWatched counts requests and passes a folder to the watcher, and onFileChange asks
 * the host's clients for reactions and keeps them pending. onActivated then shows the pending ones
 * in the reload list and executes those left ticked. While scripts or animations run it defers
 * this, and onIdle takes it up later. Fakes record each step, and the last test puts the real
 * library manager in the client's place.
 */
#include "ldraw/library/TFileMonitor.h"

#include <gtest/gtest.h>

#include <ctime>
#include <deque>
#include <functional>

#include "ManagerFixture.h"
#include "ldraw/library/LibraryPaths.h"
#include "ldraw/library/TFileReloadList.h"
#include "ldraw/library/TLibraryQuestions.h"
#include "support/LogCapture.h"

using namespace mantest;
using zarvo_test::LogCapture;

namespace {

// Records the folders it is given instead of watching them. A refused folder is recorded too, so
// the list of added folders shows requests and not successes.
class FakeFolderWatcher : public TFolderWatcher {
public:
    bool addFolder(const TString& folder) override {
        added.push_back(folder.toUtf8());
        return !refuse;
    }
    bool removeFolder(const TString& folder) override {
        removed.push_back(folder.toUtf8());
        return true;
    }
    std::vector<std::string> added, removed;
    bool refuse = false;
};

// A reaction of a test client: records what happened to it.
class FileMonitorReaction : public TFileChangeReaction {
public:
    // Without a file the reaction belongs to none and survives any closing of files. wanted
    // becomes the initial tick of its row in the reload list.
    FileMonitorReaction(const TString& path, std::vector<std::string>* executed, TLDFile* file = nullptr, bool wanted = true)
        : TFileChangeReaction(path, wanted), executed_(executed), file_(file) {}
    bool execute(TLogSink*) override {
        executed_->push_back(path().toUtf8());
        return true;
    }
    bool isFor(const std::vector<TLDFile*>& files) const override {
        // The null test comes first, so a reaction without a file never matches, whatever the list
        // holds.
        return file_ && std::find(files.begin(), files.end(), file_) != files.end();
    }

private:
    std::vector<std::string>* executed_;
    TLDFile* file_;
};

// Plays the application around the monitor. The flags set what the monitor is told, the counters
// show how often it asked, and each function in clients may add reactions for a path.
class FakeHost : public TFileMonitorHost {
public:
    bool mainWindowExists() const override { return mainWindow; }
    bool scriptsOrAnimationsActive() const override { return busy; }
    void consultClients(const TString& path, TFileChangeType type, bool isFolder,
                        TFileChangeList& reactions) override {
        // Counted before the clients run, so an event that no client wants still shows as a
        // consultation, unlike one the monitor skipped as a duplicate.
        ++consulted;
        lastType = type;
        lastIsFolder = isFolder;
        for (auto& client : clients)
            client(path, reactions);
    }
    std::unique_ptr<TFolderWatcher> createWatcher(TFolderChangeReceiver*) override {
        ++watchersMade;
        auto w = std::make_unique<FakeFolderWatcher>();
        w->refuse = refuse;
        // The monitor receives ownership. The plain pointer kept here is for looking at the
        // records, and is valid only as long as the monitor keeps the watcher.
        watcher = w.get();
        return w;
    }
    void processScheduledReloads() override {
        ++reloadRuns;
        // Tests without a library leave the manager null and only count the run.
        if (manager)
            manager->processScheduledReloads();
    }

    bool mainWindow = true;
    bool busy = false;
    bool refuse = false;
    int consulted = 0;
    int watchersMade = 0;
    int reloadRuns = 0;
    TFileChangeType lastType = fctChange;
    bool lastIsFolder = false;
    FakeFolderWatcher* watcher = nullptr;
    TLDrawManager* manager = nullptr;
    std::vector<std::function<void(const TString&, TFileChangeList&)>> clients;
};

// Scripted answers; the reload list is handed to a script that plays the user.
class ScriptedQuestions : public TLibraryQuestions {
public:
    bool selectFolder(const TString&, const TString&, TString&) override { return false; }
    // Answers are used up in order, and with none left the reply is no. Each question is noted as
    // "caption: text" for the test to compare.
    TConfirmAnswer confirm(const TString& caption, const TString& text, bool) override {
        asked.push_back(caption.toUtf8() + ": " + text.toUtf8());
        if (answers.empty())
            return caNo;
        const TConfirmAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    bool runFileReloadDlg(TFileReloadList& list) override {
        ++shown;
        // Without a script the user accepts the list as shown. The result stands for how the
        // dialog was closed.
        return user ? user(list) : list.accept();
    }
    std::deque<TConfirmAnswer> answers;
    std::vector<std::string> asked;
    std::function<bool(TFileReloadList&)> user;
    int shown = 0;
};

// The monitor is the last member on purpose: it receives pointers to host and questions, so these
// must be built before it and destroyed after it. The client function holds this object's address,
// so a Monitored must not be copied or moved.
struct Monitored {
    Monitored() : monitor(&host, &questions) {
        tree.add({"m/"});
        // every event under m/ concerns the test client
        host.clients.push_back([this](const TString& path, TFileChangeList& reactions) {
            // Any other path adds no reaction, which is how the monitor learns that an event is
            // irrelevant.
            if (path.startsWith(tree.folder("m")))
                reactions.add(new FileMonitorReaction(path, &executed));
        });
    }
    libtest::TempTree tree;
    FakeHost host;
    ScriptedQuestions questions;
    std::vector<std::string> executed;
    TFileMonitor monitor;
};

// Gives each row as its text and its tick, such as "a.ldr" in "folder" [x], so that order and
// ticks are compared together.
std::vector<std::string> rowTexts(const TFileReloadList& list) {
    std::vector<std::string> out;
    for (const auto& r : list.rows())
        out.push_back(r.text.toUtf8() + (r.ticked ? " [x]" : " [ ]"));
    return out;
}

}  // namespace

TEST(TFileMonitor, WatchesFoldersByRequestCount) {
    LogCapture log;
    Monitored t;
    const TString m = t.tree.folder("m");
    // An empty folder name is refused, and so is the release of a folder nobody asked for.
    EXPECT_FALSE(t.monitor.setWatched(TString(), true));
    EXPECT_FALSE(t.monitor.setWatched(m, false));  // not watched
    EXPECT_TRUE(t.monitor.setWatched(m, true));
    EXPECT_TRUE(t.monitor.setWatched(m, true));
    ASSERT_NE(t.host.watcher, nullptr);
    EXPECT_EQ(t.host.watcher->added.size(), 1u);  // the platform is asked once
    EXPECT_TRUE(t.monitor.setWatched(m, false));
    EXPECT_TRUE(t.host.watcher->removed.empty());  // still wanted once
    EXPECT_TRUE(t.monitor.setWatched(m, false));
    EXPECT_EQ(t.host.watcher->removed.size(), 1u);
    EXPECT_EQ(t.monitor.watchList().count(), 0);
    EXPECT_NE(log.dump().find("Removing \"" + ldlib::shownPath(m) + "\" from file change watch list."), std::string::npos)
        << log.dump();
    // The watcher is made with the first folder handed over and used again for the second request.
    EXPECT_EQ(t.host.watchersMade, 1);
}

TEST(TFileMonitor, RefusedWatchesAreLoggedAndNotKept) {
    struct Case {
        const char* name;
        bool mainWindow, refuse, folderExists;
        int level;
        const char* message;
    };
    // The main window exists in both rows because without it the folder would only be noted, as
    // the next test shows, and the refusal by the watcher would not be reached.
    const Case cases[] = {
        {"missing folder", true, false, false, logLevelWarning,
         "does not exists, will not add it to the file change watch list."},
        {"refused", true, true, true, logLevelError, "Path watch add operation failed."},
    };
    for (const Case& c : cases) {
        LogCapture log;
        Monitored t;
        t.host.mainWindow = c.mainWindow;
        t.host.refuse = c.refuse;
        const TString folder = c.folderExists ? t.tree.folder("m") : t.tree.folder("gone");
        EXPECT_FALSE(t.monitor.setWatched(folder, true)) << c.name;
        // A failed request must leave no count behind, or a later one would take the folder for
        // watched and never ask the platform.
        EXPECT_EQ(t.monitor.watchList().count(), 0) << c.name;
        EXPECT_TRUE(log.contains(c.message)) << c.name << "\n" << log.dump();
        // The message check above ignores the level, so the entries are searched for one that has
        // both the text and the level.
        bool atLevel = false;
        for (const auto& e : log.entries())
            atLevel = atLevel || (e.level == c.level && e.message.find(c.message) != std::string::npos);
        EXPECT_TRUE(atLevel) << c.name;
    }
}

TEST(TFileMonitor, FoldersAskedForBeforeTheMainWindowAreWatchedOnceItExists) {
    LogCapture log;
    Monitored t;
    t.host.mainWindow = false;
    const TString m = t.tree.folder("m");
    // The request succeeds and is counted although nothing can watch yet; the folder waits in the
    // list for the window.
    EXPECT_TRUE(t.monitor.setWatched(m, true));
    EXPECT_EQ(t.host.watchersMade, 0);
    EXPECT_EQ(t.monitor.watchList().count(), 1);
    t.monitor.onIdle();  // still no main window
    EXPECT_EQ(t.host.watchersMade, 0);
    t.host.mainWindow = true;
    t.monitor.onIdle();
    ASSERT_NE(t.host.watcher, nullptr);
    EXPECT_EQ(t.host.watcher->added.size(), 1u);
    t.monitor.onIdle();  // once only
    EXPECT_EQ(t.host.watcher->added.size(), 1u);
    EXPECT_TRUE(t.monitor.setWatched(m, false));
    // One release reaches the watcher, so handing the folder over late did not count as a second
    // request.
    EXPECT_EQ(t.host.watcher->removed.size(), 1u);
    EXPECT_EQ(log.count(logLevelError), 0) << log.dump();

    // Released before the window came: never handed to a watcher.
    Monitored u;
    u.host.mainWindow = false;
    EXPECT_TRUE(u.monitor.setWatched(u.tree.folder("m"), true));
    EXPECT_TRUE(u.monitor.setWatched(u.tree.folder("m"), false));
    u.host.mainWindow = true;
    u.monitor.onIdle();
    // Making no watcher is as good as making one that was given no folder, so the test accepts
    // both.
    EXPECT_TRUE(u.host.watcher == nullptr || u.host.watcher->added.empty());
}

TEST(TFileMonitor, CollectsOneRowPerPathAndIgnoresIrrelevantEvents) {
    LogCapture log;
    Monitored t;
    ASSERT_TRUE(t.monitor.setWatched(t.tree.folder("m"), true));
    const TString a = t.tree.file("m/a.ldr");
    t.monitor.onFileChange(a, fctChange);
    t.monitor.onFileChange(t.tree.file("M/A.LDR"), fctChange);  // second save: already pending
    t.monitor.onFileChange(t.tree.file("other/x.ldr"), fctCreate);
    // Of the three events only the first is kept: the second is the same path in other case, and
    // the third lies outside m/.
    EXPECT_EQ(t.monitor.pendingCount(), 1);
    EXPECT_TRUE(log.contains("A similar event is already scheduled, skipping."));
    EXPECT_TRUE(log.contains("Event is not relevant, ignoring."));
    EXPECT_TRUE(log.contains("Notify (create) for \"" + ldlib::shownPath(t.tree.file("other/x.ldr")) + "\"."));
    EXPECT_EQ(t.host.consulted, 2);  // the skipped event asks nobody
    EXPECT_EQ(t.monitor.findPending(t.tree.file("m/A.ldr")), 0);

    t.monitor.onActivated();
    EXPECT_EQ(t.questions.shown, 1);
    // The path executed has the spelling of the first event. The later "M/A.LDR" did not replace
    // it.
    EXPECT_EQ(t.executed, std::vector<std::string>{a.toUtf8()});
    EXPECT_EQ(t.monitor.pendingCount(), 0);
    // The host's scheduled reloads are run once for the activation that carried out the reaction.
    EXPECT_EQ(t.host.reloadRuns, 1);
    EXPECT_TRUE(log.contains("1 files pending"));
    // nothing pending: no question
    t.monitor.onActivated();
    EXPECT_EQ(t.questions.shown, 1);
    EXPECT_TRUE(log.contains("Nothing to do."));
}

TEST(TFileMonitor, WaitsForAnimationsAndScripts) {
    LogCapture log;
    Monitored t;
    ASSERT_TRUE(t.monitor.setWatched(t.tree.folder("m"), true));
    t.monitor.onFileChange(t.tree.file("m/a.ldr"), fctChange);
    t.monitor.onIdle();  // not deferred: the tick does nothing
    EXPECT_EQ(t.questions.shown, 0);
    t.host.busy = true;
    // Activation while the host is busy only sets the deferred mark. The pending event stays, and
    // no list is shown.
    t.monitor.onActivated();
    EXPECT_TRUE(t.monitor.deferred());
    EXPECT_TRUE(log.contains("Animation and or scripts are active, processing will start after those are done."));
    // Emptied so that the next check sees only what the idle tick writes. Idle ticks come often,
    // and a message from each would flood the log.
    log.clear();
    t.monitor.onIdle();
    EXPECT_EQ(log.count(), 0) << log.dump();  // still busy, already deferred: silent
    EXPECT_EQ(t.questions.shown, 0);
    t.host.busy = false;
    // This tick acts, unlike the first one above, because the activation in between left the
    // deferred mark.
    t.monitor.onIdle();
    EXPECT_EQ(t.questions.shown, 1);
    EXPECT_FALSE(t.monitor.deferred());
    EXPECT_EQ(t.executed.size(), 1u);
}

TEST(TFileMonitor, ReloadListTicksAcceptAndDiscard) {
    LogCapture log;
    Monitored t;
    ASSERT_TRUE(t.monitor.setWatched(t.tree.folder("m"), true));
    t.monitor.onFileChange(t.tree.file("m/a.ldr"), fctChange);
    t.monitor.onFileChange(t.tree.file("m/b.ldr"), fctChange);
    const std::string folder = ldlib::shownPath(t.tree.folder("m").folderOf(false));

    // untick a, accept: only b is carried out
    t.questions.user = [&](TFileReloadList& list) {
        EXPECT_EQ(rowTexts(list), (std::vector<std::string>{"\"a.ldr\" in \"" + folder + "\" [x]",
                                                             "\"b.ldr\" in \"" + folder + "\" [x]"}));
        // Rows are in the order the events came, so index 0 is a.ldr.
        list.setTicked(0, false);
        return list.accept();
    };
    t.monitor.onActivated();
    EXPECT_EQ(t.executed, std::vector<std::string>{t.tree.file("m/b.ldr").toUtf8()});
    // The unticked reaction is dropped and not kept for later, which is why c.ldr is alone in the
    // next list.
    EXPECT_TRUE(log.contains("Ignoring \"" + ldlib::shownPath(t.tree.file("m/a.ldr")) + "\" per client's request."));

    // nothing ticked: "Reload nothing, are you sure?"; no keeps the list open, yes processes nothing
    t.executed.clear();
    t.monitor.onFileChange(t.tree.file("m/c.ldr"), fctChange);
    // Each accept below uses one answer: the first gets no and returns false, the second gets yes
    // and returns true.
    t.questions.answers = {caNo, caYes};
    t.questions.user = [&](TFileReloadList& list) {
        list.setTicked(0, false);
        EXPECT_FALSE(list.accept());
        return list.accept();
    };
    t.monitor.onActivated();
    // The question was asked once per accept, so two equal texts are expected.
    EXPECT_EQ(t.questions.asked, (std::vector<std::string>(2, "Confirm: Reload nothing, are you sure?")));
    EXPECT_TRUE(t.executed.empty());
    // Agreeing to reload nothing still settles the events; otherwise the next activation would ask
    // about the same file again.
    EXPECT_EQ(t.monitor.pendingCount(), 0);
}

TEST(TFileMonitor, ReloadListFollowsReactionsArrivingAndLeavingWhileShown) {
    LogCapture log;
    Monitored t;
    TLDFile* const closingFile = reinterpret_cast<TLDFile*>(&t);  // identity only, never used
    // The common client is replaced by one that ties paths with "closes" to a file and leaves .lua
    // paths unticked, so that rows differ in how they arrive and leave.
    t.host.clients.clear();
    t.host.clients.push_back([&](const TString& path, TFileChangeList& reactions) {
        const bool closes = path.toUtf8().find("closes") != std::string::npos;
        reactions.add(new FileMonitorReaction(path, &t.executed, closes ? closingFile : nullptr, !path.endsWith(TString(".lua"))));
    });
    ASSERT_TRUE(t.monitor.setWatched(t.tree.folder("m"), true));
    t.monitor.onFileChange(t.tree.file("m/closes.ldr"), fctChange);
    t.monitor.onFileChange(t.tree.file("m/keep.ldr"), fctChange);
    // The function runs while onActivated is still showing the list, so the calls to the monitor
    // in it come from inside its own processing, as events do during a dialog's message loop.
    t.questions.user = [&](TFileReloadList& list) {
        EXPECT_EQ(list.count(), 2);
        // a change while the list is shown: its row on top, ticked as its reaction wants
        t.monitor.onFileChange(t.tree.file("m/s.lua"), fctChange);
        // Seven characters cover the name with its two quotes, and the folder text that follows
        // does not matter here.
        EXPECT_EQ(list.rows().front().text.toUtf8().substr(0, 7), "\"s.lua\"");
        EXPECT_FALSE(list.rows().front().ticked);
        // its file closes and a script environment goes: their rows go with them
        t.monitor.onFilesClosing({closingFile});
        // The path is matched without regard to case, and the result is the number of reactions
        // dropped.
        EXPECT_EQ(t.monitor.dropPendingFor(t.tree.file("M/S.LUA")), 1);
        // Three rows were present, for closes.ldr, keep.ldr and s.lua; one went with its file and
        // one with its path.
        EXPECT_EQ(list.count(), 1);
        // activation inside the dialog's loop opens no second list
        t.monitor.onActivated();
        return list.accept();
    };
    t.monitor.onActivated();
    EXPECT_EQ(t.questions.shown, 1);
    // The reactions dropped while the list was shown are not carried out after it closes, even
    // though closes.ldr was in the list when it opened.
    EXPECT_EQ(t.executed, std::vector<std::string>{t.tree.file("m/keep.ldr").toUtf8()});
}

TEST(TFileMonitor, StopAllForgetsWatchesAndPendingReactions) {
    LogCapture log;
    Monitored t;
    ASSERT_TRUE(t.monitor.setWatched(t.tree.folder("m"), true));
    t.monitor.onFileChange(t.tree.file("m/a.ldr"), fctChange);
    t.monitor.stopAll(true);
    EXPECT_EQ(t.monitor.pendingCount(), 0);
    EXPECT_EQ(t.monitor.watchList().count(), 0);
    // The monitor is asked here and not host.watcher, which no longer points to a watcher the
    // monitor keeps.
    EXPECT_FALSE(t.monitor.hasWatcher());
    // Pending reactions are thrown away on stopping, without being executed.
    EXPECT_TRUE(t.executed.empty());
}

// The library manager as client: outside saves of an open file, in place or by renaming a new
// file over it, and a file deleted and made again, each reload it after the user agreed.
TEST(TFileMonitor, ThreadsReloadFilesChangedOnDisk) {
    ManagedLibrary lib;
    lib.tree.add("m/a.ldr", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 b.ldr\r\n");
    lib.tree.add("m/b.ldr", "0 old\r\n");
    lib.start({});
    LogCapture log;
    FakeHost host;
    ScriptedQuestions questions;
    // With the manager set, the host passes the monitor's reload run on to it; otherwise the run
    // would be counted and no file would load.
    host.manager = lib.manager.get();
    host.clients.push_back([&](const TString& path, TFileChangeList& reactions) {
        // The manager decides by itself whether the path concerns an open file that differs from
        // what it loaded.
        lib.manager->onFileChanged(path, reactions);
    });
    TFileMonitor monitor(&host, &questions);
    TLDSubFile* a = lib.open("m/a.ldr");
    ASSERT_TRUE(monitor.setWatched(lib.tree.folder("m"), true));
    // Follows the reference from a.ldr anew at each call, so the count comes from whatever file
    // the line refers to after a reload, not from an object held since before it.
    auto refLines = [&] { return a->lineAt(0)->getRefSubFile()->file()->lineCount(); };
    ASSERT_EQ(refLines(), 1);

    // Each version gets its own time, starting 100 seconds ahead and rising by 10. The steps can
    // run within one second, and equal times could hide a change.
    std::time_t stamp = std::time(nullptr) + 100;
    struct Step {
        const char* name;
        std::function<void()> change;
        TFileChangeType type;
        int lines;
    };
    const std::string b = lib.tree.native("m/b.ldr");
    // The line counts 2, 3 and 1 follow the initial 1, so each step differs from the one before
    // and a reload that did not happen would show.
    const Step steps[] = {
        {"saved in place", [&] { lib.tree.add("m/b.ldr", "0 one\r\n0 two\r\n"); }, fctChange, 2},
        {"renamed over",
         [&] {
             lib.tree.add("m/b.ldr.tmp", "0 one\r\n0 two\r\n0 three\r\n");
             // stamp is captured by reference, so the new file carries the time of the current
             // step before it takes the place of b.ldr. The loop then sets the same time again.
             zplat::setFileTime(lib.tree.native("m/b.ldr.tmp"), stamp, 0);
             ASSERT_TRUE(zplat::renamePath(lib.tree.native("m/b.ldr.tmp"), b));
         },
         fctRename, 3},
        {"deleted and made again",
         [&] {
             ASSERT_TRUE(zplat::removeFile(b));
             lib.tree.add("m/b.ldr", "0 one\r\n");
         },
         fctCreate, 1},
    };
    for (const Step& s : steps) {
        s.change();
        // Set before the event is reported, since the client may look at the file's time while the
        // event is handled.
        zplat::setFileTime(b, stamp, 0);
        stamp += 10;
        monitor.onFileChange(lib.tree.file("m/b.ldr"), s.type);
        ASSERT_EQ(monitor.pendingCount(), 1) << s.name << "\n" << log.dump();
        monitor.onActivated();
        // Loading may still be going on in other threads after the activation, so the lines are
        // counted only once it has finished.
        lib.manager->waitLoadsIdle();
        EXPECT_EQ(refLines(), s.lines) << s.name;
    }
    // the referencing file itself unchanged: no reaction
    monitor.onFileChange(lib.tree.file("m/a.ldr"), fctChange);
    // The event alone is not enough: a.ldr is open and watched, but its content and time did not
    // change.
    EXPECT_EQ(monitor.pendingCount(), 0);
    // One list for each of the three steps, and none for the unchanged file.
    EXPECT_EQ(questions.shown, 3);
}
