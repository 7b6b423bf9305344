/*
 * Checks the start and end of the application: the fixed orders in which managers are created and
 * deleted, and the steps that run around them. StartupWorld fills a TAppLifecycle with callbacks
 * that append to one list of events, so a whole run can be compared as a sequence. initApplication
 * reads the environment file, settles the file names, asks about another instance, and then
 * creates the managers and loads the configuration. shutdownApplication saves before it deletes
 * any recorded manager. The remaining tests stop the start early and check that nothing has been
 * created by then.
 */
#include <gtest/gtest.h>

#include <set>

#include "app/AppEnvFixture.h"
#include "app/TAppLifecycle.h"
#include "app/TNotifyHub.h"
#include "foundation/TLogManager.h"

namespace {

// Translates an order into names, which makes a failed comparison readable. The array must hold
// amManagerCount entries, as its length cannot be checked here.
std::vector<std::string> names(const TAppManager* order) {
    std::vector<std::string> out;
    for (int i = 0; i < amManagerCount; ++i)
        out.push_back(appManagerNames[order[i]]);
    return out;
}

TEST(ManagerOrder, CreationAndDeletionOrdersAreFixedAndHoldEveryManagerOnce) {
    EXPECT_EQ(names(managerCreationOrder),
              (std::vector<std::string>{"TLogManager", "TAppEnv", "TLogFile", "TNotifyHub", "TEnvironmentManager",
                                        "TGuiTemplateManager", "TResourceManager", "TFontManager", "TGLRenderer",
                                        "TLDrawManager", "TColorBin", "TPartBin", "TGroupManager", "TEditManager",
                                        "TMenuBarManager", "TScriptManager", "TAnimationManager", "TMacroManager"}));
    // The deletion order is not the creation order reversed. TAppEnv is created second but deleted
    // eleventh, ahead of several managers created after it, so those must not use it while they
    // are being deleted.
    EXPECT_EQ(names(managerDeletionOrder),
              (std::vector<std::string>{"TMenuBarManager", "TEditManager", "TGroupManager", "TPartBin", "TColorBin",
                                        "TLDrawManager", "TResourceManager", "TGLRenderer", "TFontManager",
                                        "TGuiTemplateManager", "TAppEnv", "TNotifyHub", "TScriptManager",
                                        "TAnimationManager", "TMacroManager", "TEnvironmentManager", "TLogFile",
                                        "TLogManager"}));
    for (const TAppManager* order : {managerCreationOrder, managerDeletionOrder}) {
        // A set drops duplicates, so its size equals the number of managers only if no manager is
        // listed twice.
        std::set<int> seen(order, order + amManagerCount);
        EXPECT_EQ(static_cast<int>(seen.size()), amManagerCount);
    }
}

class StartupWorld : public apptest::EnvWorld {
protected:
    // Records every manager's creation and deletion and every step.
    void record(TAppLifecycle& app) {
        // The loop begins at amEnvironmentManager, which leaves the log manager, environment, log
        // file and hub to the lifecycle itself; they therefore never show up in events.
        for (int id = amEnvironmentManager; id < amManagerCount; ++id) {
            const std::string name = appManagerNames[id];
            app.setManager(
                static_cast<TAppManager>(id), [this, name] { events.push_back("+" + name); },
                [this, name] {
                    events.push_back("-" + name);
                    // TMenuBarManager is deleted first, so its callback sees the state just before
                    // the deletions begin. TScriptManager comes right after the environment and
                    // the hub, so it can tell whether both are gone.
                    if (name == "TMenuBarManager") {
                        hubEnabledAtFirstDeletion = notifyHub() && notifyHub()->isEnabled();
                        cfgSavedBeforeDeletions = zplat::fileInfo(native("config/zarvo/config/main.cfg")).exists;
                    }
                    if (name == "TScriptManager")
                        envAndHubGone = !appEnv() && !notifyHub();
                });
        }
        app.addInitStep([this] { events.push_back("init"); });
        app.addSaveStep([this] { events.push_back("save"); });
        app.addReleaseStep([this] { events.push_back("release"); });
        app.setCheckSingleInstance([this](TStringList& n) {
            events.push_back("single " + std::to_string(n.count()));
            return true;
        });
        app.setReleaseSingleInstance([this] { events.push_back("releaseInstance"); });
        app.setShowStartupError([this](const std::string& text) { errors.push_back(text); });
        // This and the callbacks above must be set before initApplication, which already uses
        // them.
        app.setExePath(exePath());
    }

    std::vector<std::string> events;
    std::vector<std::string> errors;
    // Each of the three flags starts with the opposite of what the test expects, so a callback
    // that never runs makes the test fail.
    bool hubEnabledAtFirstDeletion = true;
    bool cfgSavedBeforeDeletions = false;
    bool envAndHubGone = false;
};

TEST_F(StartupWorld, InvalidEnvironmentFileEndsTheStartWithItsMessageAndNoLogFile) {
    zarvo_test::writeBytes(native("inst/bin/zarvo.cfg"), "[paths]\r\ncfgDir=<appDir>/c?fg\r\n");
    TStringList files;
    {
        // The inner block destroys the lifecycle before the checks, so they see what remains after
        // a failed start.
        TAppLifecycle app;
        record(app);
        EXPECT_FALSE(app.initApplication(binFolder(), files));
    }
    EXPECT_EQ(errors, std::vector<std::string>{"Fatal error: \"" + native("inst/bin/zarvo.cfg") +
                                               "\" contains invalid information."});
    EXPECT_TRUE(events.empty());  // neither the hand-over nor any manager
    EXPECT_FALSE(zplat::fileInfo(native("state/zarvo")).exists);
    EXPECT_EQ(logManager(), nullptr);  // nothing left behind
}

TEST_F(StartupWorld, ManagersComeAndGoInTheirOrderAroundTheConfiguration) {
    TStringList files;
    files.add(TString("a.ldr"));
    files.add(TString("."));  // cannot be made absolute
    files.add(TString("/models/b.ldr"));  // as the command line gives it
    TAppLifecycle app;
    record(app);
    struct Party : TSettingsParty {
        explicit Party(std::vector<std::string>& e) : events(e) {}
        void exchangeSettings(TIniFile&, bool load, bool firstRun) override {
            events.push_back(std::string(load ? "cfg load" : "cfg save") + (firstRun ? " first" : ""));
        }
        std::vector<std::string>& events;
    } party(events);
    // Replaces the pair that record put into this slot, whereas addToManager below adds to a slot.
    // The party can be registered here because the environment exists before the edit manager is
    // created.
    app.setManager(
        amEditManager,
        [&] {
            events.push_back("+TEditManager");
            appEnv()->setSettingsParty(ssEditManager, &party);
        },
        [&] { events.push_back("-TEditManager"); });
    // A second pair in a slot comes after the first and goes before it.
    app.addToManager(
        amLDrawManager, [&] { events.push_back("+links"); }, [&] { events.push_back("-links"); });

    ASSERT_TRUE(app.initApplication(binFolder(), files));
    // The name "." has been dropped, and "single 2" in the events shows that this happens before
    // the other instance is asked.
    ASSERT_EQ(files.count(), 2);
    EXPECT_EQ(files.at(0), TAppEnv::getCurrentFolder() + TString("\\a.ldr"));
    EXPECT_EQ(files.at(1), TString("\\models\\b.ldr"));
    EXPECT_EQ(appEnv(), app.env());
    EXPECT_EQ(notifyHub(), app.hub());
    ASSERT_TRUE(logManager() && logManager()->isOpen());
    // The path is copied now because the log manager no longer exists after the shutdown.
    const std::string logFile = zplat::toNativePath(logManager()->path());

    app.shutdownApplication();
    // The configuration is loaded after the last manager is created, so that parties registered
    // during creation take part, and the init steps follow. At shutdown the instance is released
    // first, then come saving and the release steps, and only then the deletions.
    EXPECT_EQ(events,
              (std::vector<std::string>{
                  "single 2", "+TEnvironmentManager", "+TGuiTemplateManager", "+TResourceManager", "+TFontManager",
                  "+TGLRenderer", "+TLDrawManager", "+links", "+TColorBin", "+TPartBin", "+TGroupManager", "+TEditManager",
                  "+TMenuBarManager", "+TScriptManager", "+TAnimationManager", "+TMacroManager", "cfg load first",
                  "init", "releaseInstance", "cfg save", "save", "release", "-TMenuBarManager", "-TEditManager",
                  "-TGroupManager", "-TPartBin", "-TColorBin", "-links", "-TLDrawManager", "-TResourceManager",
                  "-TGLRenderer", "-TFontManager", "-TGuiTemplateManager", "-TScriptManager",
                  "-TAnimationManager", "-TMacroManager", "-TEnvironmentManager"}));
    EXPECT_FALSE(hubEnabledAtFirstDeletion);
    EXPECT_TRUE(cfgSavedBeforeDeletions);
    EXPECT_TRUE(envAndHubGone);
    EXPECT_EQ(logManager(), nullptr);
    EXPECT_EQ(defaultLog(), nullptr);

    const std::string text = zarvo_test::readBytes(logFile);
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.find("Starting log for "), std::string::npos);
    // The search starts before the final line break, at the third character from the end, and so
    // finds the break that closes the line before. Adding 1 moves to the first character of the
    // last line.
    const std::string lastLine = text.substr(text.rfind('\n', text.size() - 3) + 1);
    EXPECT_NE(lastLine.find("Ending log for "), std::string::npos) << lastLine;
}

TEST_F(StartupWorld, AnotherInstanceTakesTheNamesBeforeAnyLogOrManager) {
    TStringList files;
    files.add(TString("/m/a.ldr"));
    files.add(TString("/etc\\hostname"));  // the internal form cannot hold it
    files.add(TString("/m/b.ldr"));
    TAppLifecycle app;
    record(app);
    std::vector<std::string> handed;
    // Returning false means that another instance has taken the files, so this start must end.
    app.setCheckSingleInstance([this, &handed](TStringList& names) {
        events.push_back("handed over");
        for (int i = 0; i < names.count(); ++i)
            handed.push_back(names.at(i).toUtf8());
        return false;
    });
    EXPECT_FALSE(app.initApplication(binFolder(), files));
    EXPECT_EQ(events, std::vector<std::string>{"handed over"});
    // The other instance receives the names in internal form. The one with a backslash is not
    // among them and is reported through inputProblems instead.
    EXPECT_EQ(handed, (std::vector<std::string>{"\\m\\a.ldr", "\\m\\b.ldr"}));
    EXPECT_EQ(app.inputProblems(),
              std::vector<std::string>{
                  "\"/etc\\hostname\" cannot be opened: file names holding a backslash (\\) are not supported."});
    EXPECT_EQ(notifyHub(), nullptr);
    EXPECT_FALSE(zplat::fileInfo(native("state/zarvo")).exists);

    // With the option off the hand-over is not asked.
    zarvo_test::writeBytes(native("inst/bin/zarvo.cfg"), "[options]\r\nuseSingleInstance=false\r\n");
    events.clear();
    TAppLifecycle second;
    record(second);
    EXPECT_TRUE(second.initApplication(binFolder(), files));
    // If the other instance had been asked, the "single" event from record would stand here in
    // front of the first manager.
    EXPECT_EQ(events.front(), "+TEnvironmentManager");
}

}  // namespace
