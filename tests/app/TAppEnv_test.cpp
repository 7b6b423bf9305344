/*
 * Checks how the application environment settles its folders and options, writes and reads
 * main.cfg, tidies old logs and files, and supplies fonts, titles and library defaults. Tests
 * mostly call makeEnv, optionally with the text of an environment file, and read envOk to learn
 * whether that text was accepted. Further parties plug in by address: settings parties for
 * main.cfg, a font source and a title source. Expected paths come in two forms, the internal one
 * with backslashes from folder() and the one for direct file access from native(). A second
 * environment built in the same test finds the files that the first one saved.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/AppEnvFixture.h"
#include "app/TLDrawEnv.h"
#include "app/TNotifyHub.h"
#include "foundation/TIniFile.h"

namespace {

using apptest::EnvWorld;

// Each kind of folder has its own root: logs under state, main.cfg under config, gui and povray
// under data. Seeds and resources belong to the installation, where a "bin" folder leads to its
// sibling, so inst/bin gives inst/share/zarvo/seeds. Folder values end in a separator, which is
// why a file name can be appended directly.
TEST_F(EnvWorld, FoldersFollowTheXdgBaseFoldersAndTheInstallation) {
    auto env = makeEnv();
    EXPECT_TRUE(envOk);
    EXPECT_EQ(env->folders().appDir, binFolder());
    EXPECT_EQ(env->folders().logDir, folder("state/zarvo/logs"));
    EXPECT_EQ(env->folders().cfgDir, folder("config/zarvo/config"));
    EXPECT_EQ(env->folders().guiDir, folder("data/zarvo/gui"));
    EXPECT_EQ(env->folders().povCfgDir, folder("data/zarvo/povray"));
    EXPECT_EQ(env->folders().seedsDir, folder("inst/share/zarvo/seeds"));
    EXPECT_EQ(env->folders().resourcesDir, folder("inst/share/zarvo/resources"));
    EXPECT_EQ(env->getEnvFilePath(), path("inst/bin/zarvo.cfg"));
    EXPECT_EQ(env->getMainCfgPath(), folder("config/zarvo/config") + TString("main.cfg"));
    // No environment file: the web links and disclaimers stay empty.
    EXPECT_EQ(env->options().websites.count(), 0);
    EXPECT_EQ(env->options().disclaimers.count(), 0);
    // The stepping presets, unlike the web links, have built-in values that apply without an
    // environment file.
    EXPECT_EQ(env->options().moveSteppingPresets.count(), 7);
    EXPECT_EQ(env->options().rotateSteppingPresets.at(3), TString("22.5,2"));

    // Outside a "bin" folder the installation's data lie in the application folder.
    TAppEnv plain(folder("inst"));
    EXPECT_EQ(plain.appShareDir(), folder("inst"));
}

// Placeholders in angle brackets are expanded, slashes become backslashes and a closing separator
// is added, so "<appDir>/g" ends as the internal form of inst/bin/g/. A folder that the file does
// not name keeps its default, as templatesDir shows.
TEST_F(EnvWorld, EnvironmentFileFolderValues) {
    // The documents folder is made first so that it exists when <userDocDir> is expanded.
    zplat::makeDir(native("home/Documents"));
    auto env = makeEnv("[paths]\r\nlogDir=<userDocDir>/myLogs\r\ncfgDir=/data//cfg\r\nguiDir=<appDir>/g\r\n"
                       "donorsDir=<appSubDir>\r\n");
    EXPECT_TRUE(envOk);
    EXPECT_EQ(env->folders().logDir, folder("home/Documents/myLogs"));
    EXPECT_EQ(env->folders().cfgDir, TString("\\data\\\\cfg\\"));  // doubled separators are kept
    EXPECT_EQ(env->folders().guiDir, folder("inst/bin/g"));
    // <appSubDir> gives just the last part of the application folder, so this value stays
    // relative.
    EXPECT_EQ(env->folders().donorsDir, TString("bin\\"));
    EXPECT_EQ(env->folders().templatesDir, folder("data/zarvo/templates"));
}

// Folder values are expanded in a fixed order and the first invalid one makes loadEnvFile return
// false. The environment is then partly filled, so a caller must not go on with it. A key with an
// empty value is refused too, whereas an absent key simply leaves the default.
TEST_F(EnvWorld, InvalidFolderValueFailsAndLeavesTheLaterFolders) {
    struct Case {
        const char* text;
        const char* why;
    };
    const Case cases[] = {{"[paths]\r\nscriptsDir=<appDir>/a?b\r\n", "question mark"},
                          {"[paths]\r\nscriptsDir=/a*b\r\n", "asterisk"},
                          {"[paths]\r\nscriptsDir=/a:b\r\n", "colon"},
                          {"[paths]\r\nscriptsDir=\r\n", "empty"}};
    for (const Case& c : cases) {
        TAppEnv env(binFolder());
        env.setExePath(exePath());
        // A marker that no default produces: had loading gone on past scriptsDir, the povray
        // default would have replaced it.
        env.folders().povCfgDir = TString("\\before\\");
        zarvo_test::writeBytes(native("inst/bin/zarvo.cfg"), c.text);
        EXPECT_FALSE(env.loadEnvFile(env.getEnvFilePath())) << c.why;
        EXPECT_EQ(env.folders().shadowDir, folder("data/zarvo/shadow")) << c.why;  // expanded before scripts
        EXPECT_EQ(env.folders().povCfgDir, TString("\\before\\")) << c.why;        // after scripts: untouched
    }
}

// Groups in square brackets hold keys with values, while those in angle brackets hold plain lines
// that become list entries. The test mixes both kinds in one file and also feeds values that need
// repair: blanks around text, a forward slash, a decimal comma and an unknown name.
TEST_F(EnvWorld, EnvironmentFileOptionsDefaultsAndLists) {
    auto env = makeEnv(
        "[options]\r\nreadOnly=true\r\nuseSeeds=false\r\ntitlePostFix=  beta  \r\nalwaysCheckAll=true\r\n"
        "[defaults]\r\nipcIDStr=\r\ndefConfigLDR=cfg/LDConfig.ldr\r\ndefLDrawAAKind=fancy\r\ndefEditHorFOV=30,5\r\n"
        "<websites>\r\nhttps://a.example/\r\nA\r\nhttps://b.example/\r\n"
        "<disclaimers>\r\nd1\r\nd2\r\nd3\r\nd4\r\n"
        "<defEditRotateStepping>\r\n45,2\r\n");
    ASSERT_TRUE(envOk);
    EXPECT_TRUE(env->options().readOnly);
    EXPECT_FALSE(env->options().useSeeds);
    EXPECT_TRUE(env->options().seedDefaults.alwaysCheckAll);
    EXPECT_EQ(env->options().titlePostFix, TString("beta"));
    EXPECT_EQ(env->getWindowTitle(), TString("Zarvo 1.6d beta"));
    EXPECT_EQ(env->options().defConfigLDR, TString("cfg\\LDConfig.ldr"));
    // "fancy" is not a known name, so the value falls back to 1. The known names used in these
    // tests are "none" for 0 and "edges" for 2.
    EXPECT_EQ(env->options().defLDrawAAKind, 1);
    // A comma is accepted as the decimal separator, so "30,5" is read as 30.5 whatever the locale
    // of the writer.
    EXPECT_DOUBLE_EQ(env->options().defEditHorFOV, 30.5);
    // 4 default lines + 3, the last repeated so that every address has a caption.
    ASSERT_EQ(env->options().websites.count(), 8);
    // Addresses and captions alternate. After the four defaults, indexes 4 and 5 hold the first
    // address and its caption "A", and index 6 the second address, which has no caption line;
    // index 7 therefore repeats it to keep the pairs complete.
    EXPECT_EQ(env->options().websites.at(6), TString("https://b.example/"));
    EXPECT_EQ(env->options().websites.at(7), TString("https://b.example/"));
    EXPECT_EQ(env->options().disclaimers.count(), 5);
    // A stepping list in the file replaces the built-in one instead of extending it: one line
    // leaves one preset. The move list is not mentioned and keeps its seven.
    EXPECT_EQ(env->options().rotateSteppingPresets.count(), 1);
    EXPECT_EQ(env->options().moveSteppingPresets.count(), 7);
    // An empty instance id: the executable path with separators made harmless.
    const TString name = env->getSingleInstanceName();
    // The name must not contain a backslash, so each path separator turns into an underscore, as
    // the expected ending shows.
    EXPECT_EQ(name.find(u'\\'), -1);
    EXPECT_TRUE(name.endsWith(TString("_inst_bin_zarvo")));

    // Four defaults and eight given lines would make twelve, but the list is capped at ten, which
    // is five complete pairs.
    auto many = makeEnv("<websites>\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n[defaults]\r\ndefLDrawAAKind=edges\r\n");
    EXPECT_EQ(many->options().websites.count(), 10);
    EXPECT_EQ(many->options().defLDrawAAKind, 2);
}

// The result is the index of the folder named "default" in the sorted list, or -1 when there is
// none. A missing povray folder also gives -1, so the caller cannot tell the two cases apart from
// the result alone.
TEST_F(EnvWorld, PovConfigsListFoldersAndFindDefault) {
    auto env = makeEnv();
    TStringList list;
    EXPECT_EQ(env->listPovConfigs(list), -1);
    env->folders().povCfgDir.makeFolders(true);
    (env->folders().povCfgDir + TString("hq\\")).makeFolders(true);
    EXPECT_EQ(env->listPovConfigs(list), -1);
    (env->folders().povCfgDir + TString("default\\")).makeFolders(true);
    (env->folders().povCfgDir + TString("a-set\\")).makeFolders(true);
    // A plain file with a similar name must not be listed, which the count of three below
    // confirms. That count also shows that the list is refilled on each call, since "hq" was
    // already found by the call before.
    zarvo_test::writeBytes(native("data/zarvo/povray/default.ini"), "x");
    // by name, whatever order the folder listing gives
    EXPECT_EQ(env->listPovConfigs(list), 1);
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list[0].toUtf8(), "a-set");
    EXPECT_EQ(list[2].toUtf8(), "hq");
}

// ---- main.cfg ----

struct RecordingParty : TSettingsParty {
    RecordingParty(std::vector<std::string>& calls, std::string name) : calls(calls), name(std::move(name)) {}
    void exchangeSettings(TIniFile& cfg, bool load, bool firstRun) override {
        // The star marks a first run, so the recorded names show both the order of the calls and
        // that flag.
        calls.push_back(name + (firstRun ? "*" : ""));
        // One call serves both directions, with load deciding between them. Each party keeps to a
        // group of its own name, so two parties can use the same key without clashing.
        cfg.getKeyGroup(TString(name.c_str()))->store.ioInt(load, TString("value"), value, -1);
    }
    // Held by reference so that several parties append to one vector and their relative order can
    // be compared. The vector must outlive them.
    std::vector<std::string>& calls;
    std::string name;
    int value = 0;
};

// Writes settings from one environment and reads them with a second one. The saved file is also
// inspected on its own, because a wrong key used equally for writing and reading would still
// survive the round trip.
TEST_F(EnvWorld, MainConfigurationIsWrittenAndReadBack) {
    auto env = makeEnv();
    env->folders().cfgDir.makeFolders(true);
    env->setConfigFolderOk(true);
    std::vector<std::string> calls;
    RecordingParty lib(calls, "lib"), edit(calls, "edit");
    // Registered in the opposite order to the expected calls: the slot decides when a party is
    // called, not the time of registration.
    env->setSettingsParty(ssEditManager, &edit);
    env->setSettingsParty(ssLDrawManager, &lib);

    env->exchangeMainCfg(true);  // no file yet: a first run, no error, all defaults
    EXPECT_EQ(calls, (std::vector<std::string>{"lib*", "edit*"}));
    EXPECT_FALSE(log.hasError("Could not open or read from file."));
    EXPECT_EQ(env->settings().logLevel, 3);
    EXPECT_EQ(env->settings().guiTemplateName, TString("default"));

    env->settings().logLevel = 1;
    env->settings().keepCount = 7;
    // The two template names differ on purpose. The file stores the next one, so the reading
    // environment starts with "light" as both its current and its next template.
    env->settings().nextGuiTemplateName = TString("light");
    env->settings().guiTemplateName = TString("dark");
    env->settings().userFontLocations.add(TString("\\fonts/extra"));
    env->settings().userFontLocations.add(TString("   "));
    env->settings().nagShow[6] = false;
    env->settings().nagAnswer[6] = true;
    env->settings().nagShow[8] = false;  // a notice without a key is never stored
    env->settings().windowState.hasDims = true;
    env->settings().windowState.x = 5;
    env->settings().windowState.w = 640;
    env->settings().windowState.isMax = false;
    TIniValueIO filter;
    filter.setValue(TString("showParts"), TString("true"));
    // Passing true makes the filter load its state from this store in memory, so it has something
    // to write when main.cfg is saved.
    env->displayFilter().exchange(filter, true);
    lib.value = 11;
    edit.value = 22;
    calls.clear();
    env->exchangeMainCfg(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"lib", "edit"}));

    TIniFile saved;
    ASSERT_TRUE(saved.loadFromFile(env->getMainCfgPath()));
    std::vector<std::string> groups;
    for (int i = 0; i < saved.groupCount(); ++i)
        groups.push_back(saved.groupAt(i)->name.toUtf8());
    // The order of the groups is part of the expectation: the parties write after the
    // environment's own first four groups and before the last two.
    EXPECT_EQ(groups, (std::vector<std::string>{"general", "log", "guiTemplate", "userFontLocations", "lib", "edit",
                                                "partBinDisplayFilterState", "nagMsgState"}));
    std::vector<std::string> nagKeys;
    const TIniValueIO& nags = saved.getKeyGroup(TString("nagMsgState"))->store;
    for (int i = 0; i < nags.count(); ++i)
        nagKeys.push_back(nags.keyAt(i).toUtf8());
    // A notice whose answer is remembered has a second key with the ending "Answer", next to the
    // one for showing it. The others have just the first key.
    EXPECT_EQ(nagKeys, (std::vector<std::string>{
                           "offTemplEditWarn", "newPathDocWarn", "newSpringDocWarn", "nestEditNoSubs",
                           "useNonLDExtFileDrop", "useAsDefAuthor", "useAsDefAuthorAnswer", "useAsDefLic",
                           "useAsDefLicAnswer", "spinCtrlRotStepCor1", "spinCtrlRotStepCor1Answer",
                           "spinCtrlRotStepCor2", "spinCtrlRotStepCor2Answer"}));

    // A fresh environment and fresh parties hold nothing from the first ones, so every changed
    // value found below must have come through the file.
    auto again = makeEnv();
    RecordingParty lib2(calls, "lib"), edit2(calls, "edit");
    again->setSettingsParty(ssLDrawManager, &lib2);
    again->setSettingsParty(ssEditManager, &edit2);
    calls.clear();
    again->exchangeMainCfg(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"lib", "edit"}));  // the file exists: no first run
    EXPECT_EQ(again->settings().logLevel, 1);
    // Loading also passes the level on to the log manager, so the setting takes effect without a
    // separate setLogLevel call.
    EXPECT_EQ(log.manager().level(), 1);
    EXPECT_EQ(again->settings().keepCount, 7);
    EXPECT_EQ(again->settings().guiTemplateName, TString("light"));
    EXPECT_EQ(again->settings().nextGuiTemplateName, TString("light"));
    ASSERT_EQ(again->settings().userFontLocations.count(), 1);
    EXPECT_EQ(again->settings().userFontLocations.at(0), TString("\\fonts\\extra\\"));
    EXPECT_FALSE(again->settings().nagShow[6]);
    EXPECT_TRUE(again->settings().nagAnswer[6]);
    // It was set to false before saving, but with no key to carry that, the new environment shows
    // its default of true.
    EXPECT_TRUE(again->settings().nagShow[8]);
    EXPECT_TRUE(again->settings().windowState.hasDims);
    EXPECT_EQ(again->settings().windowState.w, 640);
    EXPECT_FALSE(again->settings().windowState.isMax);
    EXPECT_EQ(again->displayFilter().kept().getValue(TString("showParts"), TString()), TString("true"));
    EXPECT_EQ(lib2.value, 11);
    EXPECT_EQ(edit2.value, 22);
}

TEST_F(EnvWorld, MainConfigurationLogLevelNamesAndSavingGuards) {
    auto env = makeEnv();
    env->folders().cfgDir.makeFolders(true);
    const TString cfg = env->getMainCfgPath();
    // Named levels become numbers, and an unknown or empty name falls back to 3. The one
    // environment is reused for all cases, so "verbose" is read while the level is still 0 from
    // "error": the fallback is the default, not the previous value.
    const struct {
        const char* line;
        int level;
    } cases[] = {{"level=warning", 1}, {"level=error", 0}, {"level=verbose", 3}, {"level=", 3}};
    for (const auto& c : cases) {
        zarvo_test::writeBytes(zplat::toNativePath(cfg.toUtf8()), std::string("[log]\r\n") + c.line + "\r\n");
        env->exchangeMainCfg(true);
        EXPECT_EQ(env->settings().logLevel, c.level) << c.line;
    }

    // Not saved while the configuration folder is unavailable, nor in read-only mode.
    zarvo_test::writeBytes(zplat::toNativePath(cfg.toUtf8()), "old");
    // The folder does exist on disk here; the flag alone is enough to hold back the save and log
    // the warning.
    env->setConfigFolderOk(false);
    env->exchangeMainCfg(false);
    EXPECT_TRUE(log.hasWarning("Could not write file, its target location is not available."));
    env->setConfigFolderOk(true);
    env->options().readOnly = true;
    env->exchangeMainCfg(false);
    // One comparison covers both attempts, since a save in either of them would have replaced the
    // text "old".
    EXPECT_EQ(zarvo_test::readBytes(zplat::toNativePath(cfg.toUtf8())), "old");
}

// Counts the notifications that reach a subscriber directly, without draining. Level 3 is already
// set and posts nothing, level 2 posts the first, and the changes to "light" and back to "dark"
// post the second and third. Repeating "dark" returns false and posts nothing.
TEST_F(EnvWorld, SettingChangesPostKindFourOnlyWhenSomethingChanged) {
    TNotifyHub hub;
    setNotifyHub(&hub);
    struct Counter : TNotifyClient {
        void onNotify(TAppNotification*) override { ++n; }
        int n = 0;
    } counter;
    counter.subscribe(nkEnvSettingChanged);
    auto env = makeEnv();
    env->setLogLevel(3);
    EXPECT_EQ(counter.n, 0);
    env->setLogLevel(2);
    EXPECT_EQ(counter.n, 1);
    EXPECT_EQ(log.manager().level(), 2);
    env->settings().guiTemplateName = TString("dark");
    env->settings().nextGuiTemplateName = TString("dark");
    EXPECT_TRUE(env->setNextGuiTemplate(TString("light")));
    // This returns true although "dark" is also the current template, because the comparison is
    // made with the next name, which is "light" at this point.
    EXPECT_TRUE(env->setNextGuiTemplate(TString("dark")));
    EXPECT_FALSE(env->setNextGuiTemplate(TString("dark")));
    EXPECT_EQ(counter.n, 3);
    EXPECT_EQ(env->settings().guiTemplateName, TString("dark"));
    // The hub is a local object, so the global pointer is cleared before it goes out of scope;
    // otherwise later code would post to a destroyed hub.
    setNotifyHub(nullptr);
}

// ---- housekeeping ----

TEST_F(EnvWorld, LogCleanupKeepsTheConfiguredNumberOfFiles) {
    // The names are compared as text, so the dated files run from oldest to newest. With keepCount
    // 3, the five files here and the current log make six, and the three lowest names go. With 1
    // just the current log stays, and 0 switches the cleanup off.
    const char* const earlier[] = {"logFile-2020-01-01-10-00-00.txt", "logFile-2020-01-02-10-00-00.txt",
                                   "logFile-2020-01-03-10-00-00.txt", "logFile-2020-01-04-10-00-00.txt",
                                   "logFile-notes.txt"};  // sorts after every name with a digit
    // None of these may be counted or removed: the match is case-sensitive for both the beginning
    // and the ending, and ".txt" must come last.
    const char* const others[] = {"LogFile-2019-01-01-10-00-00.txt", "logFile-x.TXT", "logFile-notes.txt.bak"};
    const char* const current = "logFile-2020-01-05-10-00-00.txt";
    const struct {
        int keep;
        int removed;  // -1: no section at all
        std::vector<std::string> left;
    } cases[] = {
        {3, 3, {"logFile-2020-01-04-10-00-00.txt", "logFile-notes.txt"}},
        {1, 5, {}},
        {0, -1, {earlier[0], earlier[1], earlier[2], earlier[3], earlier[4]}},
    };
    for (const auto& c : cases) {
        auto env = makeEnv();
        env->folders().logDir.makeFolders(true);
        const std::string logs = native("state/zarvo/logs/");
        for (const char* n : earlier)
            zarvo_test::writeBytes(logs + n, "x");
        for (const char* n : others)
            zarvo_test::writeBytes(logs + n, "x");
        ASSERT_TRUE(log.manager().open(zplat::fromNativePath(logs + current)));  // the run's own log
        // Drops the lines logged so far, so that a count of zero really means the cleanup logged
        // nothing.
        log.clear();
        env->settings().keepCount = c.keep;
        env->cleanupLogs();
        log.manager().openForCapture();

        if (c.removed < 0)
            EXPECT_EQ(log.count(), 0) << log.dump();
        else
            EXPECT_TRUE(log.has(logLevelInfo, "removed " + std::to_string(c.removed) + " files.")) << log.dump();
        std::vector<std::string> left;
        zplat::listDir(logs, [&](const std::string& name, bool, bool) { left.push_back(name); });
        std::sort(left.begin(), left.end());
        std::vector<std::string> expected(c.left);
        expected.push_back(current);
        for (const char* n : others)
            expected.push_back(n);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(left, expected) << "keepCount " << c.keep;
        // All cases use the same folder, so it is emptied to let the next one begin from the same
        // state.
        for (const std::string& n : left)
            zplat::removeFile(logs + n);
    }
}

// A file already at the new place wins over the old one, so newer user data is not overwritten.
// The favorites stand for that case and the groups for the plain move, both handled by a single
// moveOldFiles call.
TEST_F(EnvWorld, OldFilesMoveOnceToTheConfigurationFolder) {
    auto env = makeEnv();
    env->folders().cfgDir.makeFolders(true);
    env->folders().partBinDir.makeFolders(true);
    const std::string oldFav = native("data/zarvo/partBin/favorites.inf");
    const std::string newFav = native("config/zarvo/config/partBin.fav");
    const std::string oldGroups = native("data/zarvo/partBin/groups.inf");
    const std::string newGroups = native("config/zarvo/config/partBinGroups.inf");
    zarvo_test::writeBytes(oldFav, "old fav");
    zarvo_test::writeBytes(newFav, "new fav");
    zarvo_test::writeBytes(oldGroups, "groups");
    env->moveOldFiles();
    // Both places hold a file: nothing moves and no section is logged for it.
    EXPECT_EQ(zarvo_test::readBytes(oldFav), "old fav");
    EXPECT_EQ(zarvo_test::readBytes(newFav), "new fav");
    EXPECT_FALSE(log.contains("favorites.inf"));
    // Only the old one: moved, with its section.
    EXPECT_EQ(zarvo_test::readBytes(newGroups), "groups");
    EXPECT_FALSE(zplat::fileInfo(zplat::fromNativePath(oldGroups)).exists);
    const std::vector<std::string> lines = log.lines();
    // Returns the index of the first log line containing the text, or -1, so that the order of two
    // messages can be compared.
    auto at = [&](const std::string& piece) {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find(piece) != std::string::npos)
                return static_cast<int>(i);
        return -1;
    };
    const int section = at("Moving file \"" + oldGroups + "\"");
    const int moved = at("File moved to \"" + newGroups + "\"");
    ASSERT_GE(section, 0) << log.dump();
    EXPECT_GT(moved, section);
    EXPECT_NE(lines[static_cast<size_t>(moved)].find("Moving file"), std::string::npos);  // inside the section
}

}  // namespace

namespace {

using apptest::EnvWorld;

// Folders from the font source come first and the user's locations after them. Missing folders are
// left out, so neither the invented path nor home/missing may appear.
TEST_F(EnvWorld, FontFoldersComeInOrderAndOnlyWhenTheyExist) {
    struct Gui : TFontFolderSource {
        void appendFontFolders(TStringList& list) const override {
            list.add(first);
            list.add(TString("\\no\\such\\fonts\\"));
        }
        TString first;
    } gui;
    zplat::makeDir(native("home/fontsA"));
    zplat::makeDir(native("home/fontsB"));
    gui.first = folder("home/fontsA");
    auto env = makeEnv();
    env->setFontFolderSource(&gui);
    env->settings().userFontLocations.add(folder("home/fontsB"));
    env->settings().userFontLocations.add(folder("home/missing"));
    TStringList list;
    // An entry left from earlier use must disappear, which the check of index 0 proves.
    list.add(TString("stale"));
    env->getFontFolders(list);
    // This is a lower bound because further folders may follow the two expected ones; the loop
    // requires that they exist as well.
    ASSERT_GE(list.count(), 2);
    EXPECT_EQ(list.at(0), folder("home/fontsA"));
    EXPECT_EQ(list.at(1), folder("home/fontsB"));
    for (int i = 0; i < list.count(); ++i)
        EXPECT_TRUE(folderExists(list.at(i))) << list.at(i).toUtf8();

    EXPECT_EQ(env->getAppIconPath(), env->folders().resourcesDir + TString("Zarvo.png"));
    env->options().altIconName = TString("alt.ico");
    EXPECT_EQ(env->getAppIconPath(), env->folders().resourcesDir + TString("alt.ico"));

    struct Session : TTitleSource {
        bool currentFileTitle(TString& title) const override {
            title = TString("[New file]");
            return true;
        }
    } session;
    env->setTitleSource(&session);
    // When the title source returns true, its text goes in front of the program name, separated by
    // a dash.
    EXPECT_EQ(env->getWindowTitle(), TString("[New file] - Zarvo 1.6d"));
}

}  // namespace

namespace {

using apptest::EnvWorld;

// Follows defaults from the environment file into a library manager, then one changed setting
// through main.cfg into a second manager. The dither default is not named in the file and stays
// true.
TEST_F(EnvWorld, LibraryManagerTakesItsDefaultsAndSettingsThroughTheEnvironment) {
    auto env = makeEnv("[defaults]\r\ndefLDrawAAKind=none\r\ndefLDrawCalcTrans=false\r\ndefConfigLDR=my/Colors.ldr\r\n");
    const TLDrawEnvDefaults d = ldrawEnvDefaults(*env);
    EXPECT_EQ(d.aaKind, 0);
    EXPECT_FALSE(d.calcTrans);
    EXPECT_TRUE(d.calcDither);
    EXPECT_EQ(d.configLDR, TString("my\\Colors.ldr"));
    EXPECT_EQ(d.templatesDir, env->folders().templatesDir);

    env->folders().cfgDir.makeFolders(true);
    env->setConfigFolderOk(true);
    {
        TLDrawManager manager(d);
        TLibraryInstall managerInstalled{manager};
        // The manager takes the file's defLDrawCalcTrans=false over into its own setting under
        // this other name.
        EXPECT_FALSE(manager.settings().calcMissingTransMaterial);
        manager.editSettings().partFileDecCnt = 4;
        TLDrawSettingsParty party(manager, nullptr);
        env->setSettingsParty(ssLDrawManager, &party);
        env->exchangeMainCfg(false);
        // The party is destroyed at the end of this block while the environment lives on, so its
        // address must be taken out of the slot first.
        env->setSettingsParty(ssLDrawManager, nullptr);
    }
    auto again = makeEnv();
    TLDrawManager manager(ldrawEnvDefaults(*again));
    TLibraryInstall managerInstalled{manager};
    TLDrawSettingsParty party(manager, [] { return false; });
    again->setSettingsParty(ssLDrawManager, &party);
    again->exchangeMainCfg(true);
    EXPECT_EQ(manager.settings().partFileDecCnt, 4);
}

}  // namespace
