// The reload dialog over the monitor's pending reactions: rows, ticks, rows that come and go
// while it is open, the "Reload nothing" question, a single dialog at a time, a list that goes
// before the dialog's deferred deletion; and a file changed on disk reaching the dialog through
// the platform watcher and being reloaded.
#include "dialogs/common/TFileReloadDlg.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/evtloop.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>

#include <ctime>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "DialogDisplay.h"
#include "app/TAppHubClients.h"
#include "app/TEnvQuestionAdapters.h"
#include "app/TEnvironmentManager.h"
#include "app/TNotifyHub.h"
#include "dialogs/common/TCommonDialogRunner.h"
#include "foundation/platform/FileSys.h"
#include "foundation/wx/TFileMonitorSink.h"
#include "ldraw/library/ManagerFixture.h"
#include "ldraw/library/TFileMonitor.h"
#include "ldraw/library/TFileReloadList.h"
#include "support/LogCapture.h"

namespace {

using dialogtest::press;
using dialogtest::whenModal;

struct Reaction : TFileChangeReaction {
    Reaction(const TString& path, bool wanted) : TFileChangeReaction(path) { setWanted(wanted); }
    bool execute(TLogSink*) override {
        executed.push_back(path().toUtf8());
        return true;
    }
    static std::vector<std::string> executed;
};
std::vector<std::string> Reaction::executed;

// Every change gets one reaction, wanted unless its name says "skip".
struct Host : TFileMonitorHost {
    bool mainWindowExists() const override { return true; }
    bool scriptsOrAnimationsActive() const override { return false; }
    void consultClients(const TString& path, TFileChangeType, bool, TFileChangeList& reactions) override {
        reactions.add(new Reaction(path, path.find(TString("skip")) < 0));
    }
    std::unique_ptr<TFolderWatcher> createWatcher(TFolderChangeReceiver*) override {
        struct Quiet : TFolderWatcher {
            bool addFolder(const TString&) override { return true; }
            bool removeFolder(const TString&) override { return true; }
        };
        return std::make_unique<Quiet>();
    }
    void processScheduledReloads() override {}
};

// Confirmations answered from a script; the reload list shown in the real dialog.
struct Questions : TLibraryQuestions {
    bool selectFolder(const TString&, const TString&, TString&) override { return false; }
    TConfirmAnswer confirm(const TString&, const TString& text, bool) override {
        asked.push_back(text.toUtf8());
        const bool yes = !answers.empty() && answers.front();
        if (!answers.empty())
            answers.pop_front();
        return yes ? caYes : caNo;
    }
    bool runFileReloadDlg(TFileReloadList& list) override { return ::runFileReloadDlg(nullptr, list); }
    std::deque<bool> answers;
    std::vector<std::string> asked;
};

std::vector<std::string> shownRows(wxCheckListBox* items) {
    std::vector<std::string> rows;
    for (unsigned i = 0; i < items->GetCount(); ++i)
        rows.push_back(std::string(items->IsChecked(i) ? "[x] " : "[ ] ") + items->GetString(i).utf8_string());
    return rows;
}

void clickRow(wxCheckListBox* items, unsigned row, bool on) {
    items->Check(row, on);
    wxCommandEvent e(wxEVT_CHECKLISTBOX, items->GetId());
    e.SetEventObject(items);
    e.SetInt(static_cast<int>(row));
    items->GetEventHandler()->ProcessEvent(e);
}

TEST(FileReloadDlg, RowsFollowTheBatchAndTheTicksDecideWhatIsProcessed) {
    ZARVO_NEED_DISPLAY();
    Reaction::executed.clear();
    Host host;
    Questions questions;
    TFileMonitor monitor(&host, &questions);
    ASSERT_TRUE(monitor.setWatched(TString("\\"), true));  // the root folder exists everywhere
    monitor.onFileChange(TString("\\m\\a.ldr"), fctChange);
    monitor.onFileChange(TString("\\m\\skip.ldr"), fctChange);
    monitor.onFileChange(TString("\\m\\gone.ldr"), fctChange);
    questions.answers = {false, true};  // keep the dialog open once, then agree

    whenModal([&](wxDialog* shown) {
        TFileReloadDlg* dlg = openFileReloadDlg();
        ASSERT_EQ(dlg, shown);
        EXPECT_EQ(dlg->GetTitle().utf8_string(), "File reload");
        EXPECT_EQ(dlg->messageText()->GetLabel().utf8_string(),
                  "The following files have been externally changed, do you want to reload them?");
        EXPECT_EQ(shownRows(dlg->itemList()),
                  (std::vector<std::string>{"[x] \"a.ldr\" in \"/m\"", "[ ] \"skip.ldr\" in \"/m\"",
                                            "[x] \"gone.ldr\" in \"/m\""}));
        // A second request while it is open shows nothing.
        TFileReloadList other(monitor, &questions);
        EXPECT_FALSE(runFileReloadDlg(nullptr, other));

        // A change while it is open comes first; a dropped reaction takes its row along.
        monitor.onFileChange(TString("\\m\\late.ldr"), fctChange);
        EXPECT_EQ(monitor.dropPendingFor(TString("\\M\\GONE.LDR")), 3);
        EXPECT_EQ(shownRows(dlg->itemList()),
                  (std::vector<std::string>{"[x] \"late.ldr\" in \"/m\"", "[x] \"a.ldr\" in \"/m\"",
                                            "[ ] \"skip.ldr\" in \"/m\""}));
        EXPECT_TRUE(dialogtest::screenshot(dlg, "file_reload_dialog.png"));
        dialogtest::expectNothingCut(dlg);

        // Nothing ticked: Accept asks first; "no" keeps the dialog open.
        clickRow(dlg->itemList(), 0, false);
        clickRow(dlg->itemList(), 1, false);
        press(dlg->acceptButton());
        EXPECT_TRUE(dlg->IsModal());
        EXPECT_EQ(questions.asked, std::vector<std::string>{"Reload nothing, are you sure?"});
        // One ticked again: Accept closes without asking.
        clickRow(dlg->itemList(), 1, true);
        press(dlg->acceptButton());
    });
    monitor.onActivated();
    EXPECT_EQ(questions.asked.size(), 1u);
    EXPECT_EQ(openFileReloadDlg(), nullptr);
    EXPECT_EQ(monitor.pendingCount(), 0);
    EXPECT_EQ(Reaction::executed, std::vector<std::string>{"\\m\\a.ldr"});

    // Discard, confirmed: nothing is processed.
    Reaction::executed.clear();
    monitor.onFileChange(TString("\\m\\a.ldr"), fctChange);
    questions.answers = {true};
    whenModal([&](wxDialog*) { press(openFileReloadDlg()->discardButton()); });
    monitor.onActivated();
    EXPECT_TRUE(Reaction::executed.empty());
    EXPECT_EQ(monitor.pendingCount(), 0);
}

// The dialog's deletion waits for the next idle pass, and the list it shows (a local of the
// monitor) is gone by then: the dialog lets go of the list when its modal run ends.
TEST(FileReloadDlg, TheListMayDieBeforeTheDialogIsDeleted) {
    ZARVO_NEED_DISPLAY();
    Host host;
    Questions questions;
    TFileMonitor monitor(&host, &questions);
    ASSERT_TRUE(monitor.setWatched(TString("\\"), true));
    monitor.onFileChange(TString("\\m\\a.ldr"), fctChange);
    auto list = std::make_unique<TFileReloadList>(monitor, &questions);
    TFileReloadDlg* shown = nullptr;
    whenModal([&](wxDialog*) {
        shown = openFileReloadDlg();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->list(), list.get());
        press(shown->acceptButton());
    });
    ASSERT_TRUE(runFileReloadDlg(nullptr, *list));
    ASSERT_TRUE(wxTheApp->IsScheduledForDestruction(shown));
    EXPECT_EQ(shown->list(), nullptr);
    list.reset();
    wxTheApp->ProcessIdle();  // deletes the dialog
    EXPECT_FALSE(wxTheApp->IsScheduledForDestruction(shown));
    EXPECT_EQ(openFileReloadDlg(), nullptr);
}

// Polls the event loop until the condition holds or about five seconds have passed.
template <class Cond>
bool waitFor(Cond cond) {
    for (int i = 0; i < 100 && !cond(); ++i)
        dialogtest::pump(50);
    return cond();
}

// The program's road: the platform watcher reports the save of an open file, the library
// manager claims it, the user accepts the reload dialog (the real one, through the environment
// manager's gateway) and the file is read again for the model that uses it.
TEST(FileReloadDlg, AFileChangedOnDiskIsOfferedAndReloaded) {
    ZARVO_NEED_DISPLAY();
    mantest::ManagedLibrary lib;
    lib.tree.add("m/wheel.ldr", "0 Old wheel\r\n");
    lib.tree.add("m/car.ldr", "0 Car\r\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 wheel.ldr\r\n");
    lib.start({}, 0);  // no worker threads: loads run while waiting for them
    TLDSubFile* car = lib.open("m/car.ldr");
    ASSERT_NE(car, nullptr);
    auto usedWheel = [&]() -> TLDSubFile* {
        for (int i = 0; i < car->getEditableCount(); ++i)
            if (TLDSubFile* s = car->lineAt(i)->getRefSubFile())
                return s;
        return nullptr;
    };
    ASSERT_NE(usedWheel(), nullptr);
    EXPECT_EQ(usedWheel()->getDescription().toUtf8(), "Old wheel");

    TNotifyHub hub;
    setNotifyHub(&hub);
    TLibraryHubClient libraryClient(*lib.manager);
    TEnvironmentManager env;
    TCommonDialogRunner common([] { return static_cast<wxWindow*>(nullptr); });
    TEnvDialogLinks links;
    links.common = &common;
    env.setDialogLinks(links);
    TEnvLibraryQuestions questions(env);
    THubFileMonitorHost host([] { return true; },
                             [](TFolderChangeReceiver* r) -> std::unique_ptr<TFolderWatcher> {
                                 return std::make_unique<TFileMonitorSink>(r);
                             },
                             [&] { lib.manager->processScheduledReloads(); });
    // The watcher reports through the running event loop, as under the program's main loop.
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    {
        TFileMonitor monitor(&host, &questions);
        ASSERT_TRUE(monitor.setWatched(lib.tree.folder("m"), true));

        lib.tree.add("m/wheel.ldr", "0 New wheel\r\n");
        zplat::setFileTime(lib.tree.native("m/wheel.ldr"), std::time(nullptr) + 100, 0);
        ASSERT_TRUE(waitFor([&] { return monitor.pendingCount() > 0; })) << "the watcher reported nothing";
        EXPECT_EQ(monitor.pendingCount(), 1);

        whenModal([&](wxDialog*) {
            TFileReloadDlg* dlg = openFileReloadDlg();
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(env.modalCount(), 1);
            const std::string row = dlg->itemList()->GetString(0).utf8_string();
            EXPECT_NE(row.find("\"wheel.ldr\" in \""), std::string::npos) << row;
            EXPECT_TRUE(dlg->itemList()->IsChecked(0));
            EXPECT_EQ(dlg->itemList()->GetCount(), 1u);
            EXPECT_TRUE(dialogtest::screenshot(dlg, "file_reload_changed_on_disk.png"));
            press(dlg->acceptButton());
        });
        monitor.onActivated();  // the application comes to the front
        EXPECT_EQ(env.modalCount(), 0);
        EXPECT_EQ(monitor.pendingCount(), 0);
        lib.manager->waitLoadsIdle();
    }
    setNotifyHub(nullptr);
    ASSERT_NE(usedWheel(), nullptr);
    EXPECT_EQ(usedWheel()->getDescription().toUtf8(), "New wheel");
}

}  // namespace
