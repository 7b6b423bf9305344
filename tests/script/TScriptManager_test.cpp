/*
 * Drives the script manager with real files in a temporary folder and with notifications posted to
 * the hub, as the program would send them. Making a session current loads the script its model
 * names, closing the session removes the environment, and a changed file yields reactions that
 * reload or load a script when executed. Results are read from the console text, the recorded
 * notifications and the questions put to the user. Environments refer to sessions and sessions to
 * loaded models, so they are taken down in that order. Some tests pass file changes through a real
 * file monitor to check how reloads are batched.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <utime.h>

#include <ctime>
#include <utility>

#include "app/TActionRegistry.h"
#include "app/TAppHubClients.h"
#include "app/THotKeyGroup.h"
#include "app/TScriptHubNotifier.h"
#include "edit/TEditManagerSession.h"
#include "foundation/TIniFile.h"
#include "ldraw/library/TFileChangeNotification.h"
#include "ldraw/library/TFileMonitor.h"
#include "ldraw/library/TFileReloadList.h"
#include "ldraw/library/TLibraryQuestions.h"
#include "ldraw/meta/TScriptMetaLine.h"
#include "ldraw/model/DocFixture.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDHeaderInfo.h"
#include "ldraw/model/TLDSubFile.h"
#include "script/ScriptFixture.h"
#include "script/TScriptReloadRequest.h"
#include "support/LogCapture.h"
#include "edit/TEditNotifications.h"

using namespace zarvo_test;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Does nothing and reports success, so a batch can process the model's entry without really
// reloading the model.
class OtherReaction : public TFileChangeReaction {
public:
    using TFileChangeReaction::TFileChangeReaction;
    bool execute(TLogSink*) override { return true; }
};

struct ScriptManagerTest : ScriptFixture, ::testing::Test {
    ScriptManagerTest() { TScriptMetaLine::setNotifier(&notifier); }
    // Environments point to their sessions and so go first. The notifier is a member reached
    // through a static pointer, which has to be reset before the member is destroyed.
    ~ScriptManagerTest() override {
        manager->clear();
        sessions.clear();
        TScriptMetaLine::setNotifier(nullptr);
    }

    // A model in folder (below the temporary folder) naming main.lua beside it.
    TEditManagerSession* openModel(const std::string& folder, const std::string& script) {
        ::mkdir(dir.file(folder).c_str(), 0755);
        write(folder + "/main.lua", script);
        const std::string model = internalPath(dir.file(folder + "/m.ldr")).toUtf8();
        TLDFile* file = docs.load(model, "0 Model\n0 !ZARVO SCRIPT [source=main.lua]\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 x.dat\n");
        // The fixture owns the session. The raw pointer handed out stays valid when the vector
        // grows, because only the unique pointers move, not the sessions.
        sessions.push_back(std::make_unique<TEditManagerSession>(file->mainSubFile()));
        // As the editing manager binds them.
        file->mainSubFile()->setSession(sessions.back().get());
        return sessions.back().get();
    }
    // Goes through the hub and not straight to the manager, so the manager's subscription is
    // exercised too.
    void makeCurrent(TEditManagerSession* session) {
        TSessionNotice notice;
        notice.session = session;
        TSessionNotification msg(nkCurrentSession, notice);
        hub.post(msg);
    }
    void closeSession(TEditManagerSession* session) {
        TSessionNotice notice;
        notice.session = session;
        notice.other = session;
        TSessionNotification msg(nkSessionClosed, notice);
        hub.post(msg);
    }
    // The reactions the changed file gets.
    std::vector<std::unique_ptr<TFileChangeReaction>> changed(const TString& path) {
        TFileChangeNotification msg(nkFileChanged, TFileChangeNotification::fcChange, path, false);
        hub.post(msg);
        std::vector<std::unique_ptr<TFileChangeReaction>> out;
        for (int i = 0; i < msg.reactions().count(); ++i)
            out.emplace_back(msg.reactions().at(i));
        // The reactions now belong to the unique pointers in the result; emptying the message's
        // list keeps them from having two owners.
        msg.reactions().clear();
        return out;
    }
    // Moves the file's time into the future, so it counts as newer than the last load without the
    // test having to wait. The content stays the same.
    static void touchLater(const TString& path, int seconds = 10) {
        const std::string native = zplat::toNativePath(path.toUtf8());
        utimbuf times{std::time(nullptr) + seconds, std::time(nullptr) + seconds};
        ::utime(native.c_str(), &times);
    }

    TScriptHubNotifier notifier;
    DocFixture docs;
    // Declared after the documents, so the sessions are destroyed before the models they were
    // built on.
    std::vector<std::unique_ptr<TEditManagerSession>> sessions;
};

TEST_F(ScriptManagerTest, MaxExecTimeFromMainCfg) {
    // A small positive value is raised, 3 becoming 5; zero and negative values give 0, and 120 is
    // kept. Text that is no number gives 250, and not the 120 left by the pass before, since one
    // manager serves the whole loop.
    for (auto [stored, used] : {std::pair{"3", 5}, {"-1", 0}, {"0", 0}, {"120", 120}, {"junk", 250}}) {
        TIniFile cfg;
        cfg.getKeyGroup(TString("scripting"))->store.setValue(TString("maxExecTime"), TString(stored));
        manager->configIO(cfg, true);
        EXPECT_EQ(manager->getMaxExecTime(), used) << stored;
    }
}

TEST_F(ScriptManagerTest, AModelsScriptLoadsOnceAndFollowsItsScriptLine) {
    TEditManagerSession* session = openModel("scripts/base/models", "print('main ran')\n");
    makeCurrent(session);
    makeCurrent(session);
    ASSERT_EQ(manager->envCount(), 1);
    EXPECT_EQ(manager->envAt(0)->session(), session);
    // A single line of output proves that the second notification for the same session did not run
    // the script again.
    EXPECT_THAT(console(), ElementsAre("main ran"));
    EXPECT_TRUE(ui.asked.empty());  // inside the scripts folder: nothing asked

    auto* line = dynamic_cast<TScriptMetaLine*>(session->subFile()->headerInfo().getLine(hsScript));
    ASSERT_NE(line, nullptr);
    const TString source = line->getSource();
    // Written directly, not through a change group as the header dialog does.
    ExpectShouldNotHappen direct;
    // Emptying the source removes the environment at once, without any session notification.
    // Putting it back adds a new one, which is why two additions are counted below.
    line->setSource(TString(), false);
    EXPECT_EQ(manager->envCount(), 0);
    EXPECT_EQ(recorder->count(nkScriptEnvRemoved), 1);
    line->setSource(source, false);
    EXPECT_EQ(manager->envCount(), 1);
    EXPECT_EQ(recorder->count(nkScriptEnvAdded), 2);
    // Another script: the environment follows it.
    const TString other = write("scripts/base/models/other.lua", "print('other ran')\n");
    line->setSource(other, false);
    // The environment is kept and given the new path, so this counts as one reload and not as a
    // removal with an addition.
    ASSERT_EQ(manager->envCount(), 1);
    EXPECT_EQ(manager->envAt(0)->path(), other);
    EXPECT_EQ(recorder->count(nkScriptReloaded), 1);
    EXPECT_EQ(console().back(), "other ran");
    // The script menus list it under the session's scripts, a global one beside it.
    TLuaEnv* global = manager->addEnv(write("scripts/base/global/g.lua", "\n"), nullptr);
    std::vector<TLuaEnv*> globals, locals;
    manager->listGlobalEnvs(globals);
    manager->listSessionEnvs(locals);
    EXPECT_THAT(globals, ElementsAre(global));
    EXPECT_THAT(locals, ElementsAre(manager->envAt(0)));
    // Removed by hand so that the count of zero below depends only on closing the session.
    manager->removeEnv(manager->indexOf(global->path()));

    closeSession(session);
    EXPECT_EQ(manager->envCount(), 0);
}

TEST_F(ScriptManagerTest, AModelsScriptOutsideTheScriptsFolderRunsOnlyOnceTheUserAgreed) {
    TEditManagerSession* session = openModel("downloads", "print('ran')\n");
    // The downloads folder lies beside the scripts folder and not in it, so the model's script
    // needs the user's consent.
    makeCurrent(session);
    ASSERT_EQ(ui.asked.size(), 1u);
    EXPECT_THAT(ui.asked[0], HasSubstr("wants to run the script"));
    EXPECT_THAT(ui.asked[0], HasSubstr("The model \"m.ldr\""));
    EXPECT_EQ(manager->envCount(), 0);
    makeCurrent(session);  // No holds: not asked again
    EXPECT_EQ(ui.asked.size(), 1u);
    EXPECT_TRUE(console().empty());

    // Yes is kept with the content's hash across a restart.
    auto fresh = [&] {
        TIniFile cfg;
        manager->configIO(cfg, false);
        // Closed while the old manager still listens, so its environment goes the normal way. The
        // session object itself stays in the fixture and can be made current again.
        closeSession(session);
        // The old manager is destroyed by this assignment, and the new one subscribes only
        // afterwards, so the two never handle the same notification.
        manager = std::make_unique<TScriptManager>();
        manager->subscribe();
        setScriptManager(manager.get());
        manager->setScriptsDir(internalPath(dir.path() + "/scripts/"));
        manager->configIO(cfg, true);
    };
    fresh();
    ui.yes = true;
    makeCurrent(session);
    // The earlier No was not carried over by the configuration, so the new manager asks again; the
    // count goes from 1 to 2.
    EXPECT_EQ(ui.asked.size(), 2u);
    EXPECT_EQ(manager->envCount(), 1);
    fresh();
    makeCurrent(session);
    // Still two questions: the Yes was read back from the configuration and the script loads
    // without asking.
    EXPECT_EQ(ui.asked.size(), 2u);
    EXPECT_EQ(manager->envCount(), 1);
    // A changed file asks again.
    write("downloads/main.lua", "print('changed')\n");
    // The stored agreement is read back here too, but the script's content no longer matches its
    // hash, so the third question comes.
    fresh();
    ui.yes = false;
    makeCurrent(session);
    EXPECT_EQ(ui.asked.size(), 3u);
    EXPECT_EQ(manager->envCount(), 0);
}

// The question says what a script may do, and the agreement covers the Lua files beside the
// script: a module changed after the user agreed is not loaded, and the next open asks again.
TEST_F(ScriptManagerTest, TheAgreementCoversTheModulesBesideTheScript) {
    TEditManagerSession* session = openModel("downloads", "print(require('helper'))\n");
    // Written before the session becomes current, since the agreement takes in the Lua files found
    // beside the script at that moment.
    write("downloads/helper.lua", "return 'v1'\n");
    ui.yes = true;
    makeCurrent(session);
    ASSERT_EQ(ui.asked.size(), 1u);
    EXPECT_THAT(ui.asked[0], HasSubstr("A script may read and write files and start programs"));
    ASSERT_EQ(manager->envCount(), 1);
    EXPECT_THAT(console(), ElementsAre("v1"));

    // Its text can't be part of a temporary folder's name, which the message shows.
    write("downloads/helper.lua", "return 'second helper'\n");
    TLuaEnv* env = manager->envAt(0);
    scriptConsole().viewClosed();
    // The main script is unchanged and the reload puts no question; it is the require of the
    // changed module that is refused.
    env->reload();
    EXPECT_THAT(consoleText(), HasSubstr("is not part of what the user agreed to run"));
    // If the module had been loaded, the script's print would have shown its text.
    EXPECT_THAT(consoleText(), ::testing::Not(HasSubstr("second helper")));

    // A fresh start: the changed folder is asked about again.
    closeSession(session);
    // Writes the same main script again, so the helper is the only difference from what was
    // agreed.
    TEditManagerSession* again = openModel("downloads", "print(require('helper'))\n");
    ui.yes = false;
    makeCurrent(again);
    EXPECT_EQ(ui.asked.size(), 2u);
    EXPECT_EQ(manager->envCount(), 0);
}

// The question's own event loop brings the session's notifications again: it is not asked a
// second time and the script runs once.
TEST_F(ScriptManagerTest, TheScriptQuestionIsAskedOnceWhileItIsOpen) {
    TEditManagerSession* session = openModel("downloads", "print('ran')\n");
    ui.yes = true;
    bool again = true;
    ui.during = [&] {
        // Posts the notification from inside the question, once only: exchange clears the flag
        // first, so a wrongly repeated question could not recurse without end.
        if (std::exchange(again, false))
            makeCurrent(session);
    };
    makeCurrent(session);
    // The callback refers to locals of this test, while ui belongs to the fixture and outlives
    // them.
    ui.during = nullptr;
    EXPECT_EQ(ui.asked.size(), 1u);
    ASSERT_EQ(manager->envCount(), 1);
    EXPECT_EQ(manager->envAt(0)->session(), session);
    EXPECT_THAT(console(), ElementsAre("ran"));
}

TEST_F(ScriptManagerTest, SavingAGlobalScriptReloadsItAndANewOneLoads) {
    const TString path = write("scripts/base/global/g.lua", "print('g')\n");
    manager->loadGlobalScripts();
    ASSERT_EQ(manager->envCount(), 1);
    EXPECT_TRUE(changed(path).empty());  // not newer than its load
    touchLater(path);
    // Posting the change only collects the reaction. The script is reloaded when the reaction is
    // executed, which is what lets the file monitor batch or drop it.
    auto reactions = changed(path);
    ASSERT_EQ(reactions.size(), 1u);
    reactions[0]->execute(nullptr);
    EXPECT_EQ(recorder->count(nkScriptReloading), 1);
    EXPECT_EQ(recorder->count(nkScriptReloaded), 1);
    EXPECT_THAT(console(), ElementsAre("g", "g"));

    const TString fresh = write("scripts/base/global/new.lua", "print('new')\n");
    // An upper-case extension is not taken as a new script, and neither is a file in the modules
    // folder, though both paths end in some form of lua.
    write("scripts/base/global/CAPS.LUA", "print('caps')\n");
    EXPECT_TRUE(changed(internalPath(dir.file("scripts/base/global/CAPS.LUA"))).empty());
    EXPECT_TRUE(changed(internalPath(dir.file("scripts/base/modules/m.lua"))).empty());
    reactions = changed(fresh);
    ASSERT_EQ(reactions.size(), 1u);
    reactions[0]->execute(nullptr);
    EXPECT_EQ(manager->envCount(), 2);
}

// The program's file monitor over the fixture's hub: the clients give their reactions, the
// reload list is accepted as it is.
struct MonitorForScripts : TLibraryQuestions {
    // Accepts every folder but watches nothing; the tests report changes themselves by calling
    // onFileChange.
    struct Folders : TFolderWatcher {
        bool addFolder(const TString&) override { return true; }
        bool removeFolder(const TString&) override { return true; }
    };
    bool selectFolder(const TString&, const TString&, TString&) override { return false; }
    TConfirmAnswer confirm(const TString&, const TString&, bool) override { return caNo; }
    bool runFileReloadDlg(TFileReloadList& list) override { return list.accept(); }
    THubFileMonitorHost host{[] { return true; }, [](TFolderChangeReceiver*) { return std::make_unique<Folders>(); },
                             nullptr};
    // The monitor keeps to the host above and to this object for its questions, so the host has to
    // be declared first.
    TFileMonitor monitor{&host, this};
};

// A client that reloads the model file: its reaction, wanted or not.
struct ModelReloadClient : TNotifyClient {
    ModelReloadClient(const TString& model, bool wanted) : model(model), wanted(wanted) { subscribe(nkFileChanged); }
    // Adds its reaction only for the model's own path, so the script's change carries no entry
    // from this client.
    void onNotify(TAppNotification* msg) override {
        auto* change = notificationCast<TFileChangeNotification>(msg);
        if (change && change->path().equals(model, true))
            change->addReaction(new OtherReaction(model, wanted), false);
    }
    TString model;
    bool wanted;
};

// A script saved with its model is reloaded by the model's reload, unless the user leaves that
// out of the batch.
TEST_F(ScriptManagerTest, AScriptChangedWithItsModelWaitsForTheModelsReload) {
    for (bool modelWanted : {true, false}) {
        LogCapture log;
        MonitorForScripts files;
        manager->setWatcher(&files.monitor);
        // Each pass uses its own folder, so the second one starts with a model and a script that
        // the first has not touched.
        TEditManagerSession* session = openModel(modelWanted ? "scripts/base/m1" : "scripts/base/m2", "x = 1\n");
        makeCurrent(session);
        ASSERT_EQ(manager->envCount(), 1);
        TLDFile* file = session->subFile()->file();
        ModelReloadClient client(file->path() + file->name(), modelWanted);
        const TString script = manager->envAt(0)->path();
        touchLater(script);
        files.monitor.onFileChange(script, fctChange);
        files.monitor.onFileChange(file->path() + file->name(), fctChange);
        ASSERT_EQ(files.monitor.pendingCount(), 2);
        // The recorder counts across both passes, so the reloads are measured from here.
        const int reloads = recorder->count(nkScriptReloading);
        files.monitor.processExternalChanges();
        EXPECT_EQ(files.monitor.pendingCount(), 0);
        // If the model's reload is wanted, the script's own reload is skipped and logged, giving 0
        // reloads. If it is left out, nothing else would refresh the script, so it reloads itself
        // once.
        EXPECT_EQ(log.contains("Skipping script reload, as script owner"), modelWanted);
        EXPECT_EQ(recorder->count(nkScriptReloading) - reloads, modelWanted ? 0 : 1);
        manager->clear();
        // The monitor is local to this pass while the manager lives on, so the link must not
        // outlast it.
        manager->setWatcher(nullptr);
    }
}

// A reload or a removal of the environment takes its waiting reload out of the batch.
TEST_F(ScriptManagerTest, AResetOrRemovedScriptDropsItsWaitingReload) {
    MonitorForScripts files;
    manager->setWatcher(&files.monitor);
    const TString path = write("scripts/base/global/g.lua", "print('g')\n");
    manager->loadGlobalScripts();
    ASSERT_EQ(manager->envCount(), 1);
    touchLater(path);
    files.monitor.onFileChange(path, fctChange);
    ASSERT_EQ(files.monitor.pendingCount(), 1);
    ASSERT_TRUE(manager->envAt(0)->reload());
    EXPECT_EQ(files.monitor.pendingCount(), 0);
    // The first touch set the time 10 seconds ahead, so this one goes to 20 to make the file newer
    // than it was at the reload.
    touchLater(path, 20);
    files.monitor.onFileChange(path, fctChange);
    ASSERT_EQ(files.monitor.pendingCount(), 1);
    manager->removeEnv(0);
    EXPECT_EQ(files.monitor.pendingCount(), 0);
    const int reloads = recorder->count(nkScriptReloading);
    // The file still lies in the global scripts folder, so a reaction left over from the removed
    // environment could have brought it back as a new script.
    files.monitor.processExternalChanges();
    EXPECT_EQ(manager->envCount(), 0) << "not loaded again as a new script";
    EXPECT_EQ(recorder->count(nkScriptReloading), reloads);
    manager->setWatcher(nullptr);
}

TEST_F(ScriptManagerTest, TheActionsJoinTheGlobalChainAndNeedACurrentSession) {
    TActionRegistry registry;
    {
        // Lives only in the inner block, while the registry stays outside it, so the end of the
        // block shows what the manager's destructor takes out.
        TScriptManager withActions(&registry);
        EXPECT_EQ(registry.globalChainGroup(gksScript), withActions.actions());
        const std::pair<const char*, int> ids[] = {
            {"scriptMan_showConsole", 90000}, {"scriptMan_curReload", 90001}, {"scriptMan_curOpen", 90002}};
        for (const auto& [id, number] : ids) {
            TAction* action = registry.findAction(TString(id));
            ASSERT_NE(action, nullptr) << id;
            EXPECT_EQ(action->getId(), number);
            EXPECT_EQ(action->isEnabled(), number == 90000) << id;  // no editing manager: no session
        }
        EXPECT_FALSE(hasScriptConsole());
        // The console does not exist until its action runs, as the checks on either side show.
        EXPECT_TRUE(registry.findAction(TString("scriptMan_showConsole"))->execute(1));
        EXPECT_TRUE(hasScriptConsole());
        EXPECT_FALSE(registry.findAction(TString("scriptMan_curReload"))->execute(1));
    }
    // Destroying the manager takes its group out of the global chain and its three actions out of
    // the registry; otherwise both would point at dead objects.
    EXPECT_EQ(registry.globalChainGroup(gksScript), nullptr);
    EXPECT_EQ(registry.actionCount(), 0);
}

// The questions and messages of a copy go through the environment manager (the header
// dialog's tests answer them); without one an existing script is never overwritten.
TEST_F(ScriptManagerTest, OpeningAScriptTellsTheUserWhenNoHandlerStartsOrTheFileIsNoScript) {
    TLuaEnv* env = load("open.lua", "x = 1\n");
    const std::string native = dir.file("s/open.lua");
    const std::string launcher = dir.file("launcher.sh");
    // A script that exits at once serves as the .lua handler, so no real editor is started.
    writeBytes(launcher, "#!/bin/sh\nexit 0\n");
    ::chmod(launcher.c_str(), 0755);
    EXPECT_TRUE(manager->openEnvScript(env, launcher.c_str()));
    EXPECT_TRUE(ui.asked.empty());
    EXPECT_FALSE(manager->openEnvScript(env, dir.file("no-such-launcher").c_str()));
    ASSERT_EQ(ui.asked.size(), 1u);
    EXPECT_EQ(ui.asked.back(), "message||Could not open the \"" + native +
                                   "\" lua script: the system's default .lua handler (\"" + dir.file("no-such-launcher") +
                                   "\") is missing or could not be started.");
    TLuaEnv* other = load("notes.txt", "x = 1\n");
    // The working launcher is passed again, so the refusal can only come from the file's
    // extension, although the script itself loaded.
    EXPECT_FALSE(manager->openEnvScript(other, launcher.c_str()));
    EXPECT_EQ(ui.asked.back(), "message||The script \"" + dir.file("s/notes.txt") + "\" is not a .lua file that can be opened.");
    // A null environment returns false without a message, so the count stays at the two shown
    // before.
    EXPECT_FALSE(manager->openEnvScript(nullptr, launcher.c_str()));
    EXPECT_EQ(ui.asked.size(), 2u);
}

TEST_F(ScriptManagerTest, TemplatesAreListedAndCopiedWithCrLfWithoutOverwritingUnasked) {
    write("scripts/base/templates/t.lua", "a = 1\nb = 2\n");
    write("scripts/base/templates/a.lua", "x\n");
    write("scripts/base/other.lua", "y\n");
    TStringList list;
    manager->listTemplates(list);
    // The script outside the templates folder is left out. The list is sorted by name, a before t,
    // although t was written first, and its paths are relative to the scripts folder.
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.at(0).toUtf8(), "base\\templates\\a.lua");
    EXPECT_EQ(list.at(1).toUtf8(), "base\\templates\\t.lua");
    const TString dest = internalPath(dir.file("copy.lua"));
    EXPECT_TRUE(manager->createFromTemplate(list.at(1), dest, true));
    // The template was written with bare line feeds; the copy turns each of them into a carriage
    // return and line feed.
    EXPECT_EQ(readBytes(dir.file("copy.lua")), "a = 1\r\nb = 2\r\n");
    writeBytes(dir.file("copy.lua"), "mine\n");
    EXPECT_FALSE(manager->createFromTemplate(list.at(1), dest, true));
    EXPECT_EQ(readBytes(dir.file("copy.lua")), "mine\n");
    // A missing template fails before the destination is touched: the existing file keeps its text
    // even with false as the last argument.
    EXPECT_FALSE(manager->createFromTemplate(TString("base\\templates\\none.lua"), dest, false));
    EXPECT_EQ(readBytes(dir.file("copy.lua")), "mine\n");
}

}  // namespace
