// The window manager's windows and layouts: the default layout with its placeholders, drawing
// through the draw list, closing and removing windows, undocking, the settings in "main.cfg"
// and the files that arrive from the command line or a drop.
#include <gtest/gtest.h>

#include "EnvWindowsFixture.h"
#include "app/TAppNotification.h"
#include "app/TNotifyHub.h"
#include "foundation/TIniFile.h"
#include "foundation/TStringList.h"
#include "ldraw/library/TFileMonitor.h"
#include "support/LogCapture.h"
#include "support/ShouldNotHappenWatch.h"

using envtest::EnvWindows;
using envtest::FakeWindow;

namespace {

// Turns the window list into text, one word per placeholder as leaf name, "@" and layer. Windows
// of other types fail the cast and are skipped, and the order is the list's own, so a changed
// window order fails a comparison just as a wrong name or layer does.
std::vector<std::string> placeholderWords(const TEnvironmentManager& env) {
    std::vector<std::string> words;
    for (TGuiWidget* w : env.windows())
        if (auto* p = dynamic_cast<TGuiPlaceholder*>(w))
            words.push_back(p->leafName().toUtf8() + "@" + std::to_string(p->getLayer()));
    return words;
}

// Runs the write pass of configIO (false stores, true reads) into an empty TIniFile and fetches
// one key of "envMan". The tests thus see what a save would store rather than the text that was
// set. A key that was not written comes back as an empty string, the same as a key with an empty
// value.
TString savedText(TEnvironmentManager& env, const char* key) {
    TIniFile ini;
    env.configIO(ini, false);
    return ini.getKeyGroup(TString("envMan"))->store.getValue(TString(key), TString());
}

}  // namespace

TEST_F(EnvWindows, DefaultLayoutPlacesItsPlaceholders) {
    env.initLayouts();
    env.resize(1000, 700, false);
    EXPECT_EQ(placeholderWords(env), (std::vector<std::string>{"colBin@0", "partBin@0", "win@2"}));
    // Bottom-up: the colour bin on top of the left column, the part bin below, the edit area right.
    EXPECT_EQ(env.windows().at(0)->bounds(), TRect(0, 450, 275, 250));
    // A TRect here is x, y, width, height with y growing upwards. The column's heights 450 and 250
    // add up to the canvas height 700, and the widths 275 and 725 to its width 1000, so the panes
    // meet without gap or overlap.
    EXPECT_EQ(env.windows().at(1)->bounds(), TRect(0, 0, 275, 450));
    EXPECT_EQ(env.windows().at(2)->bounds(), TRect(275, 0, 725, 700));
    // The edit layout is a single "[win]", so the edit area and its one window share the same
    // rectangle.
    EXPECT_EQ(env.editAreaRect(), TRect(275, 0, 725, 700));
    // Each draws its panel through the draw list.
    TDrawList list;
    env.drawWindows(list);
    std::vector<TRect> viewports;
    for (const TDrawCommand& c : list.commands())
        if (c.op == TDrawOp::viewport)
            viewports.push_back(c.rect);
    // One viewport per window, in the order of the window list. A panel drawn twice or in another
    // order would break the match.
    EXPECT_EQ(viewports, (std::vector<TRect>{TRect(0, 450, 275, 250), TRect(0, 0, 275, 450), TRect(275, 0, 725, 700)}));
    EXPECT_GT(list.indexCount(), 0);
    // The text survives the trip through layout and resize unchanged: the split sizes are stored
    // as they were given, not scaled to the canvas.
    EXPECT_EQ(savedText(env, "mainLayout").toUtf8(), defaultMainLayout);
    EXPECT_EQ(savedText(env, "editLayout").toUtf8(), "[win]");
}

TEST_F(EnvWindows, EditLayoutGivesEveryPaneAnEditingWindow) {
    // A negative split size is measured from the far edge: on a canvas 1000 wide, -300 gives the
    // second child the right 300 and leaves 700 for the edit area.
    env.setLayoutTexts(TString("[ver -300 [editArea] [partBin]]"), TString("[quad 400 300 [win] [win] [win] [win]]"));
    env.initLayouts();
    env.resize(1000, 700, false);
    // The layer 0 bin comes before the four layer 2 panes, although the layout text names it after
    // the edit area. Each "[win]" of the quad yields its own window.
    EXPECT_EQ(placeholderWords(env), (std::vector<std::string>{"partBin@0", "win@2", "win@2", "win@2", "win@2"}));
    EXPECT_EQ(env.windows().at(0)->bounds(), TRect(700, 0, 300, 700));
    // The two layouts are stored under separate keys. The main text keeps the bare word
    // "[editArea]" and does not absorb the quad that fills it.
    EXPECT_EQ(savedText(env, "mainLayout").toUtf8(), "[ver -300 [editArea] [partBin]]");
    EXPECT_EQ(savedText(env, "editLayout").toUtf8(), "[quad 400 300 [win] [win] [win] [win]]");
}

TEST_F(EnvWindows, MalformedLayoutTextsStillGiveAnEditArea) {
    // The main texts cover an empty string, a word without brackets, a split cut off in its child,
    // opening brackets alone and closing brackets first. The edit layout is an unclosed "[hor" in
    // each round, so both texts are broken at the same time.
    for (const char* text : {"", "garbage", "[ver 10 [colBin", "[[[[", "]]]][ver"}) {
        TEnvironmentManager other;
        // The local manager has to be the current one while its layouts are built and sized, in
        // place of the fixture's.
        setEnvironmentManager(&other);
        other.setLayoutTexts(TString(text), TString("[hor"));
        other.initLayouts();
        other.resize(640, 480, true);
        EXPECT_NE(other.editArea(), nullptr) << text;
        EXPECT_GE(other.windows().count(), 1) << text;
    }
    // The last local manager is gone by now, so the global pointer has to go back to the fixture's
    // manager before anything else uses it.
    setEnvironmentManager(&env);
}

TEST_F(EnvWindows, ClosedWindowsWaitForTheLastDialog) {
    FakeWindow* w = add("w", layerFloating, TRect(0, 0, 50, 50));
    // Empties the journal of what adding the window wrote, so that the comparisons below see just
    // the events of closing and deleting.
    take();
    TDrawList list;
    env.runModal([&] {
        w->close();
        // Drawing normally deletes closed windows. Inside the modal bracket it must not, because
        // code that is still waiting for the dialog to return may hold a pointer to the window.
        env.drawWindows(list);
        EXPECT_TRUE(env.closedWindows().contains(w)) << "kept alive while the dialog runs";
    });
    // close() runs the beforeClose and release steps at once, even under a dialog; just the
    // deletion is put off.
    EXPECT_EQ(take(), (std::vector<std::string>{"w:beforeClose", "w:release"}));
    // The modal count is back to zero, so this draw is the first one that may delete the window.
    env.drawWindows(list);
    EXPECT_EQ(take(), std::vector<std::string>{"w:deleted"});
}

TEST_F(EnvWindows, RemovingAWindowNotInTheListIsIgnored) {
    FakeWindow* w = add("w", layerFloating, TRect(0, 0, 50, 50));
    // Leaves the list without this window before the stranger is tried, and the take() below drops
    // the journal entries it caused.
    env.deleteWindow(w);
    take();
    std::vector<std::string> journal2;
    // Lives on the stack and was never added. If one of the three calls below took it over and
    // deleted it, it would be destroyed a second time at the end of the test. Its own journal
    // keeps its events apart from those of the fixture's windows.
    FakeWindow stranger(journal2, "stranger");
    zarvo_test::LogCapture log;
    // Has to be in scope before the calls, since the "Should not happen" report they cause is the
    // expected outcome here.
    zarvo_test::ExpectShouldNotHappen expected;
    env.deleteWindow(&stranger);
    env.closeWindow(&stranger);
    env.bringToFront(&stranger);
    // An empty journal shows that neither closing nor deletion was started on the stranger: no
    // beforeClose, release or deleted entry was written.
    EXPECT_TRUE(journal2.empty());
    EXPECT_TRUE(log.contains("Should not happen (TEnvironmentManager::deleteWindow"));
}

TEST_F(EnvWindows, UndockingTakesOnlyALeafOfASplit) {
    env.initLayouts();
    env.resize(1000, 700, false);
    const std::string before = savedText(env, "mainLayout").toUtf8();
    // Not a leaf of the layout, or the edit area's node: nothing changes.
    FakeWindow* floating = add("f", layerFloating, TRect(0, 0, 50, 50));
    env.undockWindow(floating);
    EXPECT_EQ(savedText(env, "mainLayout").toUtf8(), before);
    // A bin leaves its split; its sibling takes the split's place.
    TGuiWidget* colBin = env.windows().at(0);
    env.undockWindow(colBin);
    // The default column was "[hor 250 [colBin] [partBin]]". With the colour bin gone a split of
    // one child would be left, so the part bin moves up into its place and gets the full column,
    // while the outer 275 stays.
    EXPECT_EQ(savedText(env, "mainLayout").toUtf8(), "[ver 275 [partBin] [editArea]]");
    // The only leaf of a layout stays.
    TEnvironmentManager single;
    setEnvironmentManager(&single);
    // Here the root of the layout is the edit area itself, so there is no split whose other child
    // could take over the space.
    single.setLayoutTexts(TString("[editArea]"), TString());
    single.initLayouts();
    single.resize(500, 400, false);
    single.undockWindow(single.windows().at(0));
    EXPECT_EQ(single.mainLayout()->toText(true, single.editArea()).toUtf8(), "[editArea]");
    // The text alone would not prove the refusal, since the node could keep its word and still
    // lose its window. The node must also point to the same window as before.
    EXPECT_EQ(single.editArea()->window(), single.windows().at(0));
    // Has to run before the local manager goes out of scope, or the global pointer would be left
    // on a destroyed object.
    setEnvironmentManager(&env);
}

TEST_F(EnvWindows, SettingsGroupsAndUndockedWindows) {
    TIniFile ini;
    ini.getKeyGroup(TString("source"))->store.setValue(TString("defHorWidth"), TString("-5"));
    ini.getKeyGroup(TString("envMan"))->store.setValue(TString("lockDocking"), TString("true"));
    env.configIO(ini, true);
    // The negative width "-5" read from the file is raised to 0 instead of being passed on to the
    // source windows.
    EXPECT_EQ(env.srcWinDefHorWidth(), 0);
    EXPECT_TRUE(env.lockDocking());
    // The file holds no "mainLayout" key, so reading it leaves the default text in force rather
    // than an empty one.
    EXPECT_EQ(env.mainLayoutText().toUtf8(), defaultMainLayout);

    // Floating windows of the four kinds are saved by kind and number; others are not.
    TEnvWindowLinks links;
    // Makes the window for a kind, docked or floating by the layer it is given. The save below
    // counts on dockKind and persists being set, as they decide whether a window is written and
    // under which kind name.
    links.createWindow = [this](int kind, int, const TString&, bool floating) -> TGuiWidget* {
        auto* w = new FakeWindow(journal, "k" + std::to_string(kind), floating ? layerFloating : layerDocked);
        w->dockKind = kind;
        w->persists = true;
        return w;
    };
    env.setWindowLinks(links);
    // The links are already set at this point, so the two bins of the default layout come from the
    // factory and can take part in the save, where they are numbered and asked for their state.
    env.initLayouts();
    env.resize(1000, 700, false);
    TIniFile cfg;
    cfg.getTextGroup(TString("unDockedWindows"))->lines.add(TString("partBin 4"));
    cfg.getTextGroup(TString("unDockedWindows"))->lines.add(TString("7 srcWin"));  // the older order
    // Names no known kind, so no window is made for it; the count of 2 further down depends on
    // that.
    cfg.getTextGroup(TString("unDockedWindows"))->lines.add(TString("nonsense"));
    env.undockedWindowsIO(cfg, true);
    take();
    TIniFile out;
    // The write pass of configIO also fills the "unDockedWindows" group, so no separate call of
    // undockedWindowsIO is needed for saving.
    env.configIO(out, false);
    const TStringList& lines = out.getTextGroup(TString("unDockedWindows"))->lines;
    ASSERT_EQ(lines.count(), 2);
    // Numbered in list order: the two docked bins first (0, 1), then the floating ones.
    EXPECT_EQ(lines.at(0).toUtf8(), "partBin 2");
    // The numbers 4 and 7 that were read do not survive. The save numbers the windows afresh:
    // colour bin 0, part bin 1, floating part bin 2, source window 3.
    EXPECT_EQ(lines.at(1).toUtf8(), "srcWin 3");
    // The layout text carries the numbers 0 and 1 from the same numbering, so a docked bin and a
    // floating one of the same kind can be told apart when the file is read.
    EXPECT_EQ(out.getKeyGroup(TString("envMan"))->store.getValue(TString("mainLayout"), TString()).toUtf8(),
              "[ver 275 [hor 250 [colBin 0] [partBin 1]] [editArea]]");
    int saves = 0;
    for (const std::string& s : take())
        saves += s.find(":stateSave") != std::string::npos;
    // Two docked bins and two floating windows, each asked once to save its state. The journal was
    // emptied after loading, so entries from creating the windows do not count.
    EXPECT_EQ(saves, 4);
    // The group holds the six keys in their order.
    const TIniValueIO& keys = out.getKeyGroup(TString("envMan"))->store;
    ASSERT_EQ(keys.count(), 6);
    EXPECT_EQ(keys.keyAt(0).toUtf8(), "mainLayout");
    EXPECT_EQ(keys.keyAt(5).toUtf8(), "hideMainTitleBar");
}

// Fixture: 100,000 lines naming two windows over and over, then 200 distinct source windows.
TEST_F(EnvWindows, UndockedWindowsAreOnePerKindAndNumberAndFew) {
    zarvo_test::LogCapture log;
    int made = 0;
    TEnvWindowLinks links;
    links.createWindow = [&](int kind, int, const TString&, bool floating) -> TGuiWidget* {
        ++made;
        auto* w = new FakeWindow(journal, "k" + std::to_string(kind), floating ? layerFloating : layerDocked);
        w->dockKind = kind;
        w->persists = true;
        return w;
    };
    env.setWindowLinks(links);
    TIniFile cfg;
    TStringList& lines = cfg.getTextGroup(TString("unDockedWindows"))->lines;
    // Both spellings name the same pair, part bin number 4, so the 100,000 lines must come down to
    // a single window. This covers repeats within one word order and across the two.
    for (int i = 0; i < 50000; ++i) {
        lines.add(TString("partBin 4"));
        lines.add(TString("4 partBin"));
    }
    env.undockedWindowsIO(cfg, true);
    EXPECT_EQ(made, 1);
    for (int i = 0; i < 200; ++i)
        lines.add(TString("srcWin " + std::to_string(i), true));
    made = 0;
    const int before = env.windows().count();
    // The reference named lines points into cfg, so this pass sees the 200 added source windows
    // behind the 100,000 old lines. Duplicates are tracked per read: the bin is made again and
    // takes one place, which leaves the limit minus one for source windows.
    env.undockedWindowsIO(cfg, true);
    // Read again: the bin's pair counts toward the limit once more.
    EXPECT_EQ(made, TEnvironmentManager::maxUndockedWindows);
    // Checks the list as well as the factory calls, so surplus windows are neither made and thrown
    // away nor added by another route.
    EXPECT_EQ(env.windows().count() - before, TEnvironmentManager::maxUndockedWindows);
    bool warned = false;
    for (const std::string& m : log.messages(logLevelWarning))
        warned = warned || m.find("unDockedWindows") != std::string::npos;
    // Lines beyond the limit are not dropped silently: a warning naming the group has to be in the
    // log.
    EXPECT_TRUE(warned);
    take();
}

namespace {

// The editing manager's side of incoming files, answering from a script.
struct FakeEditing : TEnvEditing {
    // One number drives both answers below: 0 means nothing is open and incoming files are simply
    // opened, 1 means a current session exists that can take a script or references.
    int sessions = 0;
    std::vector<std::string> calls;
    int sessionCount() const override { return sessions; }
    bool currentHasSubfile() const override { return sessions > 0; }
    void setScriptFile(const TString& name) override { calls.push_back("script:" + name.toUtf8()); }
    void useByReference(const TStringList& names) override {
        calls.push_back("reference:" + std::to_string(names.count()));
    }
    bool openFile(const TString& name, int mode) override {
        calls.push_back("open:" + name.toUtf8() + ":" + std::to_string(mode));
        return true;
    }
};

// Implements both dialog interfaces in one object, so box, notice and choice land in one list and
// their order can be compared. The file, text and folder dialogs are not part of these tests and
// answer as if cancelled.
struct ScriptedDialogs : TStdDialogs, TCommonDialogs {
    std::vector<std::string> asked;
    TQuestionAnswer box = qaYes;
    int choice = 0;
    bool noticeAnswer = true;
    TQuestionAnswer runQuestionBox(const TString& caption, const TString& message, int) override {
        asked.push_back("box:" + caption.toUtf8() + ":" + message.toUtf8());
        return box;
    }
    void runMessageBox(const TString& message, const TString&) override { asked.push_back("message:" + message.toUtf8()); }
    bool runOpenFileDlg(const TString&, const TString&, const TString&, TString&) override { return false; }
    bool runSaveFileDlg(const TString&, const TString&, TString&, TFileNameCheck&) override { return false; }
    bool runTextInputDlg(const TString&, const TString&, TString&) override { return false; }
    bool runFolderDlg(const TString&, const TString&, TString&) override { return false; }
    bool runQuestionDlg(bool& dontAsk, const TString& text, const TString&, const TString&, int) override {
        // Leaves the "Don't ask again" tick off, so that an answer given here is not remembered
        // for a later call.
        dontAsk = false;
        asked.push_back("notice:" + text.toUtf8());
        return noticeAnswer;
    }
    int runChoiceDlg(const TString& caption, const TString&, const TStringList& items, const TStringList*, int) override {
        asked.push_back("choice:" + caption.toUtf8() + ":" + std::to_string(items.count()));
        return choice;
    }
    bool runFileReloadDlg(TFileReloadList&) override { return false; }
};

}  // namespace

TEST_F(EnvWindows, IncomingFilesReachTheEditingManager) {
    FakeEditing editing;
    ScriptedDialogs dialogs;
    TEnvWindowLinks links;
    links.editing = &editing;
    env.setWindowLinks(links);
    TEnvDialogLinks dl;
    dl.canvas = &canvas;
    dl.standard = &dialogs;
    dl.common = &dialogs;
    dl.hasMainWindow = true;
    env.setDialogLinks(dl);
    TStringList l;
    // Refills one shared list and returns a reference to it. The result is good until the next
    // call, which is enough because each use hands it straight to handleFiles.
    auto list = [&l](std::initializer_list<const char*> names) -> const TStringList& {
        l.clear();
        for (const char* n : names)
            l.add(TString(n));
        return l;
    };
    // An empty list is not handled at all: the result is false, and no dialog or open call
    // follows.
    EXPECT_FALSE(env.handleFiles(TStringList(), true));

    // Command line, no session: both opened, no question.
    EXPECT_TRUE(env.handleFiles(list({"/m/a.LDR", "/m/b.mpd"}), false));
    // The upper-case "LDR" counts as a known extension, and the files are opened in the order they
    // were given.
    EXPECT_EQ(editing.calls, (std::vector<std::string>{"open:/m/a.LDR:4", "open:/m/b.mpd:4"}));
    EXPECT_TRUE(dialogs.asked.empty());

    // Dropped with a session open: the script question comes first, then the "File drop" choice.
    editing.calls.clear();
    editing.sessions = 1;
    dialogs.choice = 1;
    EXPECT_TRUE(env.handleFiles(list({"/m/a.LDR", "/m/b.lua"}), true));
    ASSERT_EQ(dialogs.asked.size(), 2u);
    EXPECT_EQ(dialogs.asked[0],
              "box:Confirm:Would you like to use \"/m/b.lua\" with the current session, replacing the current script if "
              "any.");
    // Two ways of using the files are offered. The scripted answer 1 picks the second, use by
    // reference.
    EXPECT_EQ(dialogs.asked[1], "choice:File drop:2");
    // The box was answered Yes, so the Lua file went to the session as its script and left the
    // list. Of the two dropped files one remains, hence "reference:1".
    EXPECT_EQ(editing.calls, (std::vector<std::string>{"script:/m/b.lua", "reference:1"}));

    // Cancelling the choice opens nothing; "Open the file(s)" opens.
    editing.calls.clear();
    dialogs.choice = -1;
    env.handleFiles(list({"/m/a.dat"}), true);
    EXPECT_TRUE(editing.calls.empty());
    dialogs.choice = 0;
    env.handleFiles(list({"/m/a.dat"}), true);
    EXPECT_EQ(editing.calls, std::vector<std::string>{"open:/m/a.dat:4"});

    // Other extensions: one notice for the whole list; refused, there is nothing to do.
    editing.calls.clear();
    dialogs.asked.clear();
    dialogs.noticeAnswer = false;
    env.handleFiles(list({"/m/x.txt", "/m/y.png"}), true);
    // Comparing the whole list also proves what was not asked: two unknown files cause one notice,
    // and after its refusal no "File drop" choice follows.
    EXPECT_EQ(dialogs.asked, (std::vector<std::string>{
                                 "notice:Not all dropped files have a known LDraw file extension, use those files "
                                 "anyway?",
                                 "message:Nothing to do."}));
    EXPECT_TRUE(editing.calls.empty());
}

TEST_F(EnvWindows, TheIdlePassAppliesQueuedRedrawsAndDeletesClosedWindows) {
    FakeWindow* a = add("a", layerFloating, TRect(0, 0, 50, 50));
    FakeWindow* b = add("b", layerFloating, TRect(100, 0, 50, 50));
    TDrawList list;
    // Drawing once settles the redraws that adding the windows asked for. Otherwise the check that
    // nothing is pending would fail for a reason unrelated to the idle queue.
    env.drawWindows(list);
    a->invalidateOnIdle();
    a->invalidateOnIdle();  // queued once
    // invalidateOnIdle just queues the request; the window's own flag is not raised until the idle
    // pass runs.
    EXPECT_FALSE(a->redrawPending());
    b->close();
    take();
    // One pass does both jobs. No dialog is open, so the closed window may be deleted here without
    // waiting for a draw.
    env.onIdle();
    EXPECT_TRUE(a->redrawPending());
    EXPECT_EQ(take(), std::vector<std::string>{"b:deleted"});
    EXPECT_TRUE(env.closedWindows().isEmpty());
}

// Records the environment notifications the manager posts.
struct EnvPosts : TNotifyClient {
    EnvPosts() {
        subscribe(nkBusyText);
        subscribe(nkAppActivated);
    }
    void onNotify(TAppNotification* msg) override {
        // The cast filters by payload type, so a notification of one of these kinds without the
        // environment payload is ignored, not misread.
        if (auto* env = notificationCast<TEnvNotification>(msg))
            seen.push_back({msg->kind(), env->payload().code});
    }
    std::vector<std::pair<int, int>> seen;
};

TEST_F(EnvWindows, BusyTextActivationAndHubReactions) {
    TNotifyHub hub;
    setNotifyHub(&hub);
    int wakes = 0;
    hub.openCrossThread([&] { ++wakes; });
    // Built after the hub was installed, because its constructor subscribes straight away.
    EnvPosts posts;
    std::vector<int> cursors;
    TEnvWindowLinks links;
    links.setCursor = [&](int c) { cursors.push_back(c); };
    env.setWindowLinks(links);

    env.setBusyText(true, TString("Loading..."));
    EXPECT_EQ(env.busyText(), TString("Loading..."));
    EXPECT_EQ(cursors, std::vector<int>{7});
    EXPECT_EQ(canvas.refreshes, 1) << "the canvas repaints at once";
    env.setBusyText(false, TString("ignored"));
    EXPECT_TRUE(env.busyText().isEmpty());
    // Ending the busy state sets no cursor, so the single entry 7 from the start is still the last
    // one.
    EXPECT_EQ(cursors.size(), 1u);
    // Start and end post the same kind and code, so a subscriber has to look at busyText() to tell
    // one from the other.
    EXPECT_EQ(posts.seen, (std::vector<std::pair<int, int>>{{nkBusyText, 4}, {nkBusyText, 4}}));

    // Activation arrives through the cross-thread queue; deactivation makes the canvas inactive.
    posts.seen.clear();
    env.onAppActivate(false);
    // Deactivation acts directly on the canvas, without going through the queue: it turns inactive
    // and drops its input at once.
    EXPECT_EQ(canvas.activations, std::vector<bool>{false});
    EXPECT_EQ(canvas.drops, 1);
    env.onAppActivate(true);
    EXPECT_TRUE(posts.seen.empty());
    EXPECT_EQ(canvas.activations.size(), 1u) << "activation waits for the notification";
    EXPECT_EQ(wakes, 1);
    hub.drainCrossThread();
    // A single entry although onAppActivate ran twice: deactivation posts no notification of this
    // kind.
    EXPECT_EQ(posts.seen, (std::vector<std::pair<int, int>>{{nkAppActivated, 4}}));

    // Activation makes the canvas active and takes the focus back; colours and renderer
    // settings only redraw.
    for (int kind : TEnvironmentManager::notifyKinds) {
        // The counters keep growing over the loop, so each kind is judged by the difference from
        // these starting values.
        const int focus = canvas.focus, refreshes = canvas.refreshes;
        canvas.activations.clear();
        env.onNotify(kind);
        EXPECT_EQ(canvas.refreshes - refreshes, 1) << kind;
        EXPECT_EQ(canvas.focus - focus, kind == nkAppActivated ? 1 : 0) << kind;
        EXPECT_EQ(canvas.activations, kind == nkAppActivated ? std::vector<bool>{true} : std::vector<bool>{}) << kind;
    }
    hub.closeCrossThread();
    // The hub is a local object, so the global pointer must be cleared before it is destroyed.
    setNotifyHub(nullptr);
}

TEST(EnvTables, KindNamesLookUpIgnoringCase) {
    EXPECT_EQ(dockKindOfName(TString("COLBIN")), dockKindColBin);
    EXPECT_EQ(dockKindOfName(TString("srcwin")), dockKindSrcWin);
    // "win" is a word of the edit layout, not the name of a dockable kind, so it is rejected like
    // an unknown name.
    EXPECT_EQ(dockKindOfName(TString("win")), dockKindNone);
    EXPECT_EQ(dockKindOfName(TString("")), dockKindNone);
    // Checks the round trip from number to name and back for each kind, which also fails when two
    // kinds share a name.
    for (int k = dockKindEditArea; k < dockKindCount; ++k)
        EXPECT_EQ(dockKindOfName(TString(dockKindName(k))), k);
    for (int k = layoutLeaf; k <= layoutQuad; ++k)
        EXPECT_EQ(layoutKindOfWord(layoutKindName(k)), k);
    EXPECT_EQ(layoutKindOfWord("Quad"), layoutQuad);
    // The whole word must match. A known word with more letters after it gives -1.
    EXPECT_EQ(layoutKindOfWord("quads"), -1);
}

TEST_F(EnvWindows, AZoomedEditAreaFillsTheCanvasUntilTheProgramCloses) {
    env.initLayouts();
    env.resize(1000, 700, false);
    TGuiWidget* editing = env.editArea()->window();
    ASSERT_NE(editing, nullptr);
    env.setEditAreaZoomed(true, true);
    EXPECT_EQ(editing->bounds(), TRect(0, 0, 1000, 700));
    // Docked windows are neither hit nor drawn while zoomed.
    EXPECT_EQ(env.windowAt(100, 600, false), editing);
    TDrawList list;
    env.drawWindows(list);
    int viewports = 0;
    for (const TDrawCommand& c : list.commands())
        viewports += c.op == TDrawOp::viewport;
    EXPECT_EQ(viewports, 1);
    // A guard that refuses (a cancelled save) keeps the program open, the layout as it is.
    int asked = 0;
    // Refuses the first call (1 > 1 is false) and agrees to the second (2 > 1), which gives one
    // cancelled and one successful attempt.
    env.setCloseGuard([&] { return ++asked > 1; });
    EXPECT_FALSE(env.canClose());
    // The zoom may be undone just after the guard has agreed; a cancelled close must leave the
    // user's view alone.
    EXPECT_TRUE(env.editAreaZoomed());
    // Closing lays the unzoomed layout out again, so that it is the one stored.
    EXPECT_TRUE(env.canClose());
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(env.editAreaZoomed());
    EXPECT_EQ(editing->bounds(), TRect(275, 0, 725, 700));
    EXPECT_EQ(savedText(env, "mainLayout").toUtf8(), defaultMainLayout);
}

// Changes made by other programs that the user has not answered yet keep the program open,
// before the editing manager is asked anything; once handled, closing goes on.
TEST_F(EnvWindows, UnprocessedFileChangesKeepTheProgramOpen) {
    struct Reaction : TFileChangeReaction {
        using TFileChangeReaction::TFileChangeReaction;
        bool execute(TLogSink*) override { return true; }
    };
    struct Host : TFileMonitorHost {
        bool mainWindowExists() const override { return false; }
        bool scriptsOrAnimationsActive() const override { return false; }
        void consultClients(const TString& path, TFileChangeType, bool, TFileChangeList& reactions) override {
            // Gives the changed file a reaction that waits for an answer, which is what keeps the
            // change in the pending list.
            reactions.add(new Reaction(path));
        }
        // No folder is watched, so the test reports the change itself through onFileChange.
        std::unique_ptr<TFolderWatcher> createWatcher(TFolderChangeReceiver*) override { return nullptr; }
        void processScheduledReloads() override {}
    } host;
    TFileMonitor monitor(&host, nullptr);
    env.setFileMonitor(&monitor);
    int asked = 0;
    // Agrees from its first call on, so the refusal below can come from nothing but the pending
    // change.
    env.setCloseGuard([&] { return ++asked > 0; });
    monitor.onFileChange(TString("C:\\models\\car.ldr"), fctChange);
    ASSERT_EQ(monitor.pendingCount(), 1);
    EXPECT_FALSE(env.canClose());
    // The order matters: had the guard run first, the user could have been asked about saving for
    // a close that is then refused anyway.
    EXPECT_EQ(asked, 0);
    monitor.dropPendingFor(TString("C:\\models\\car.ldr"));
    EXPECT_TRUE(env.canClose());
    EXPECT_EQ(asked, 1);
    // The manager belongs to the fixture and outlives this local monitor, so it must not keep the
    // pointer.
    env.setFileMonitor(nullptr);
}

// With the menu bar shown, closing a zoomed edit area lays the layout out below the bar again,
// as it was before the zoom.
TEST_F(EnvWindows, ClosingAZoomedEditAreaKeepsTheMenuBarRow) {
    FakeWindow bar(journal, "menuBar");
    env.setMenuBarWindow(&bar);
    env.initLayouts();
    env.resize(1000, 700, false);
    TGuiWidget* editing = env.editArea()->window();
    ASSERT_NE(editing, nullptr);
    const TRect before = editing->bounds();
    // The bar takes 34 of the 700, which leaves 666 for the edit area.
    EXPECT_EQ(before.h, 666);
    env.setEditAreaZoomed(true, true);
    EXPECT_TRUE(env.canClose());
    // Compares with the rectangle taken before the zoom. A layout computed for the full canvas
    // would give a height of 700 and run under the bar.
    EXPECT_EQ(editing->bounds(), before);
    // The bar lives on the stack and the manager does not, so the pointer is withdrawn before the
    // test ends.
    env.setMenuBarWindow(nullptr);
}
