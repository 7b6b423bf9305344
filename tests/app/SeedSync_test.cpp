/*
 * Checks how the program fills its folders from zip archives, the seeds, and keeps them up to date
 * without losing what the user changed. A test writes a seed with a chosen modification time, runs
 * a sync and then looks at the files on disk, the captured log and the sync state of that folder.
 * The seed's time is compared with the state's lastFullUpdate: a newer seed overwrites files, an
 * equal or older one at most restores missing ones. The states are kept between runs in seeds.cfg,
 * so some tests make a second environment to see what was saved. A seed must therefore be written,
 * with its time, before the sync that is to see it.
 */
#include <gtest/gtest.h>

#include "app/AppEnvFixture.h"
#include "foundation/TIniFile.h"
#include "ldraw/library/LibraryFixture.h"

namespace {

constexpr int examples = 3;  // the seeded folder most tests use
// Fixed times make the order of two seeds certain and can be compared as text with the values in
// seeds.cfg. Both fit the 32-bit lastFullUpdate.
constexpr int64_t seedTimeA = 1500000000;
constexpr int64_t seedTimeB = 1600000000;

// Provides one environment per test and helpers bound to the examples folder. The relative names
// given to them use "/" and are resolved below data/zarvo/examples.
class SeedWorld : public apptest::EnvWorld {
protected:
    void SetUp() override {
        EnvWorld::SetUp();
        env = makeEnv();
        env->folders().cfgDir.makeFolders(true);
    }

    // Writes the seed archive of a folder with the given modification time.
    void writeSeed(int index, const std::vector<libtest::ZipItem>& items, int64_t time) {
        const std::string file = zplat::toNativePath(env->seedPath(index).toUtf8());
        // A failed ASSERT in a helper only leaves the helper, so the test itself would run on
        // without a proper seed.
        ASSERT_TRUE(zarvo_test::writeBytes(file, libtest::buildZip(items).bytes));
        // The time is set after writing, because writing the file stamps it with the current time.
        zplat::setFileTime(zplat::fromNativePath(file), time, 0);
    }
    std::string inFolder(const std::string& rel) const { return native("data/zarvo/examples/" + rel); }
    std::string read(const std::string& rel) const { return zarvo_test::readBytes(inFolder(rel)); }
    bool exists(const std::string& rel) const { return zplat::fileInfo(zplat::fromNativePath(inFolder(rel))).exists; }
    // Goes straight to ensureFolder for one folder, without the other folders and seeds.cfg. The
    // result tells whether the folder is there, not whether each entry worked: it can be true with
    // errors in the log.
    bool sync(int index = examples) {
        return env->ensureFolder(seedFolders[index].title, env->seededFolder(index), false, env->seedPath(index),
                                 &env->seedState(index));
    }
    bool has(const std::string& piece) const { return log.contains(piece); }
    std::string shownIn(const std::string& rel) const { return "\"" + inFolder(rel) + "\""; }

    std::unique_ptr<TAppEnv> env;
};

TEST_F(SeedWorld, FirstStartRestoresEverythingAndRemembersTheSeedTime) {
    writeSeed(0, {{"main.gui", "[colors]\r\n"}, {"images/", ""}, {"images/a.png", "png"}}, seedTimeA);
    writeSeed(examples, {{"car.ldr", "0 Car\r\n"}, {"sub/wheel.ldr", "0 Wheel\r\n"}}, seedTimeB);
    EXPECT_TRUE(env->checkFolders());

    EXPECT_EQ(zarvo_test::readBytes(native("data/zarvo/gui/main.gui")), "[colors]\r\n");
    EXPECT_EQ(zarvo_test::readBytes(native("data/zarvo/gui/images/a.png")), "png");
    EXPECT_EQ(read("sub/wheel.ldr"), "0 Wheel\r\n");
    EXPECT_TRUE(has("Restored file " + shownIn("car.ldr") + "."));
    EXPECT_TRUE(has("Done syncing 2 files; restored 2 files, updated 0 files, deleted 0 files, 0 errors."));
    // Folders without a seed: an error in their own section, and they stay missing.
    EXPECT_TRUE(log.hasError("Could not find \"" + native("inst/share/zarvo/seeds/donors.sf") + "\"."));
    // The missing seeds of the other folders do not make the configuration folder count as bad.
    EXPECT_TRUE(env->configFolderOk());
    EXPECT_TRUE(zplat::fileInfo(native("state/zarvo/logs")).isDir);

    TIniFile seeds;
    ASSERT_TRUE(seeds.loadFromFile(env->folders().cfgDir + TString("seeds.cfg")));
    // There is a group for each seeded folder, also for those whose seed was not found. The last
    // one has an empty name and has to survive the round trip through the file.
    ASSERT_EQ(seeds.groupCount(), 9);
    EXPECT_EQ(seeds.groupAt(0)->name, TString("GUI"));
    EXPECT_EQ(seeds.groupAt(8)->name, TString(""));
    EXPECT_EQ(seeds.getKeyGroup(TString("GUI"))->store.getValue(TString("lastFullUpdate"), TString()),
              TString("1500000000"));
    EXPECT_EQ(seeds.getKeyGroup(TString("examples"))->store.getValue(TString("lastFullUpdate"), TString()),
              TString("1600000000"));
    // Without a seed the time stays 0, so a seed that turns up later counts as newer and leads to
    // a full update.
    EXPECT_EQ(seeds.getKeyGroup(TString("donors"))->store.getValue(TString("lastFullUpdate"), TString()),
              TString("0"));

    // Second start with nothing changed: no archive is opened.
    log.clear();
    // The new environment has no states in memory; the times it compares with the seeds can only
    // come from seeds.cfg.
    auto second = makeEnv();
    second->checkFolders();
    EXPECT_FALSE(has("Syncing with \"" + native("inst/share/zarvo/seeds/gui.sf")));
    EXPECT_TRUE(has("Found at \"" + native("data/zarvo/gui") + "/\"."));
    EXPECT_EQ(second->seedState(0).lastFullUpdate, seedTimeA);
}

TEST_F(SeedWorld, UserChangesSurviveAndMissingFilesComeBackOnlyWhenChecked) {
    writeSeed(examples, {{"a.ldr", "seed a"}, {"b.ldr", "seed b"}}, seedTimeA);
    ASSERT_TRUE(sync());
    zarvo_test::writeBytes(inFolder("a.ldr"), "mine");
    // a.ldr stays behind on purpose: an empty folder would be reason enough for a sync, and b.ldr
    // would come back at once.
    zplat::removeFile(zplat::fromNativePath(inFolder("b.ldr")));

    // The first sync left the state dirty. Clearing the flag lets the check below show that the
    // second one changed nothing in it.
    env->seedState(examples).setDirty(false);
    ASSERT_TRUE(sync());  // same seed, folder not empty: not looked at
    EXPECT_FALSE(exists("b.ldr"));
    EXPECT_FALSE(env->seedState(examples).dirty());

    // This has each entry looked at although the seed is not newer. Missing files return, but
    // existing ones are not compared or overwritten, so "mine" stays.
    env->seedState(examples).alwaysCheckAll = true;
    log.clear();
    ASSERT_TRUE(sync());
    EXPECT_EQ(read("b.ldr"), "seed b");
    EXPECT_EQ(read("a.ldr"), "mine");
    EXPECT_TRUE(has("Restored file " + shownIn("b.ldr") + "."));
    EXPECT_FALSE(has("Updated file"));
}

TEST_F(SeedWorld, NewerSeedOverwritesAllButTheExcludedFiles) {
    writeSeed(examples, {{"a.ldr", "v1"}, {"keep.ldr", "v1"}, {"late.ldr", "v1"}}, seedTimeA);
    ASSERT_TRUE(sync());
    for (const char* f : {"a.ldr", "keep.ldr", "late.ldr"})
        zarvo_test::writeBytes(inFolder(f), "mine");
    // The exclusion list protects only entries behind it.
    const std::vector<libtest::ZipItem> v2 = {{"late.ldr", "v2"},
                                              {"syncOverwriteExcludes.txt", "keep.ldr\r\nlate.ldr\r\ngone.ldr\r\n"},
                                              {"a.ldr", "v2"},
                                              {"keep.ldr", "v2"},
                                              {"gone.ldr", "v2"}};
    writeSeed(examples, v2, seedTimeB);
    log.clear();
    ASSERT_TRUE(sync());
    EXPECT_EQ(read("a.ldr"), "v2");
    EXPECT_EQ(read("late.ldr"), "v2");
    EXPECT_EQ(read("keep.ldr"), "mine");
    EXPECT_EQ(read("gone.ldr"), "v2");  // excluded but missing: restored
    EXPECT_FALSE(exists("syncOverwriteExcludes.txt"));
    EXPECT_TRUE(has("Updated file " + shownIn("a.ldr") + "."));
    // The five are all entries, the list included, though it is not written to the folder.
    // Restored is gone.ldr, updated are late.ldr and a.ldr, and keep.ldr is counted in neither.
    EXPECT_TRUE(has("Done syncing 5 files; restored 1 files, updated 2 files, deleted 0 files, 0 errors."));
    EXPECT_EQ(env->seedState(examples).lastFullUpdate, seedTimeB);
    EXPECT_TRUE(env->seedState(examples).dirty());

    // With ignoreExcludes a full update overwrites them too.
    zarvo_test::writeBytes(inFolder("keep.ldr"), "mine");
    // The later time is needed: lastFullUpdate already equals seedTimeB, so the same time again
    // would not start a full update.
    writeSeed(examples, v2, seedTimeB + 10);
    env->seedState(examples).ignoreExcludes = true;
    ASSERT_TRUE(sync());
    EXPECT_EQ(read("keep.ldr"), "v2");
}

TEST_F(SeedWorld, UnwantedFilesGoAndTheirEmptiedFoldersWithThem) {
    writeSeed(examples, {{"a.ldr", "a"}}, seedTimeA);
    ASSERT_TRUE(sync());
    zplat::makeDir(inFolder("old"));
    zplat::makeDir(inFolder("mixed"));
    zarvo_test::writeBytes(inFolder("old/x.ldr"), "x");
    zarvo_test::writeBytes(inFolder("mixed/y.ldr"), "y");
    zarvo_test::writeBytes(inFolder("mixed/z.ldr"), "z");
    zarvo_test::writeBytes(inFolder("top.ldr"), "t");
    // The listed files never came from a seed; being named is enough for them to go. The last name
    // does not exist, which is neither a deletion nor an error, hence 3 deleted and 0 errors.
    writeSeed(examples,
              {{"syncUnwantedFiles.txt", "old/x.ldr\r\nmixed/y.ldr\r\ntop.ldr\r\nnot/there.ldr\r\n"}, {"a.ldr", "a"}},
              seedTimeB);
    log.clear();
    ASSERT_TRUE(sync());
    EXPECT_FALSE(exists("old"));
    EXPECT_FALSE(exists("mixed/y.ldr"));
    EXPECT_TRUE(exists("mixed/z.ldr"));
    EXPECT_FALSE(exists("top.ldr"));
    EXPECT_TRUE(exists("a.ldr"));
    EXPECT_TRUE(has("Deleted now empty folder " + shownIn("old/") + "."));
    // z.ldr is not listed and keeps the folder from being removed. That is logged as a warning and
    // stays out of the error count.
    EXPECT_TRUE(log.hasWarning("Could not delete folder " + shownIn("mixed/") + "."));
    EXPECT_TRUE(has("deleted 3 files, 0 errors."));
}

TEST_F(SeedWorld, EmptyEntryIsCreatedButCountedAsAnError) {
    writeSeed(examples, {{"empty.ldr", ""}, {"a.ldr", "a"}}, seedTimeA);
    // Calls syncToSeed itself, because its result reports errors, while sync() only tells whether
    // the folder exists. The temporary log writer lives until the end of the full expression, so
    // it outlasts the call.
    EXPECT_FALSE(env->syncToSeed(*std::make_unique<TLogWriter>(logLevelProgress, TLogWriter::closeDone, "t"),
                                 env->seedPath(examples), env->seededFolder(examples), env->seedState(examples)));
    EXPECT_TRUE(exists("empty.ldr"));
    EXPECT_EQ(read("empty.ldr"), "");
    EXPECT_TRUE(log.hasError("Could not open or write to file " + shownIn("empty.ldr") + "."));
    // The one restored file is a.ldr. The empty one exists afterwards but counts only as an error.
    EXPECT_TRUE(has("restored 1 files, updated 0 files, deleted 0 files, 1 errors."));
}

// Names from a seed never lead outside the seeded folder: entries and unwanted-file lines that
// climb out, start at the root or are empty are refused with a log line; the rest is synchronised.
TEST_F(SeedWorld, HostileSeedNamesStayInsideTheFolder) {
    zplat::makeDir(native("data/zarvo"));
    zplat::makeDir(native("data/zarvo/victim"));
    // The folder lies beside the examples folder, so a name that climbs one level and is followed
    // would reach it.
    zarvo_test::writeBytes(native("data/zarvo/victim/precious.txt"), "keep me");
    const std::string rootTarget = native("abs-escape.txt");
    writeSeed(examples,
              {{"../escape.txt", "bad"},
               {"sub/../../escape2.txt", "bad"},
               {rootTarget, "bad"},
               {"./dot.txt", "bad"},
               {"ok/good.ldr", "good"},
               {"syncUnwantedFiles.txt", "../victim/precious.txt\r\n" + native("data/zarvo/victim/precious.txt") +
                                             "\r\nok/../../victim/precious.txt\r\n"}},
              seedTimeA);
    EXPECT_TRUE(sync());  // the folder exists
    EXPECT_EQ(read("ok/good.ldr"), "good");
    EXPECT_FALSE(zplat::fileInfo(native("data/zarvo/escape.txt")).exists);
    EXPECT_FALSE(zplat::fileInfo(native("data/escape2.txt")).exists);
    EXPECT_FALSE(zplat::fileInfo(native("data/zarvo/escape2.txt")).exists);
    EXPECT_FALSE(zplat::fileInfo(rootTarget).exists);
    EXPECT_FALSE(exists("dot.txt"));
    EXPECT_EQ(zarvo_test::readBytes(native("data/zarvo/victim/precious.txt")), "keep me");
    const std::string folder = native("data/zarvo/examples") + "/";
    // The message shows the entry's name in its internal form, with a backslash, although the
    // archive holds "/".
    EXPECT_TRUE(log.hasError("Refusing \"..\\escape.txt\": the name leads outside \"" + folder + "\"."));
    // Four entries are refused, "./dot.txt" among them although it would stay inside, and so are
    // the three unwanted-file lines: 4 + 3 = 7. The 6 files of the summary are the archive's
    // entries, so the lines of the list add errors but no files.
    EXPECT_EQ(log.messages(logLevelError).size(), 7u) << log.dump();
    EXPECT_TRUE(has("Done syncing 6 files; restored 1 files, updated 0 files, deleted 0 files, 7 errors."));
}

TEST_F(SeedWorld, NeedOfASync) {
    writeSeed(examples, {{"a.ldr", "a"}}, seedTimeA);
    const TString seed = env->seedPath(examples);
    const TString folderPath = env->seededFolder(examples);
    // A full update depends only on the times: the seed must be newer than the last update. A sync
    // is also needed for alwaysCheckAll and for an empty or missing folder, and then with equal
    // times it only restores what is missing.
    const struct {
        int32_t last;
        bool always;
        const char* folderState;  // "missing", "empty", "full"
        bool full, needed;
    } cases[] = {
        {0, false, "full", true, true},                 // never updated
        {seedTimeA - 1, false, "full", true, true},     // seed newer
        {seedTimeA, false, "full", false, false},       // nothing to do
        {seedTimeA, true, "full", false, true},         // always check
        {seedTimeA, false, "empty", false, true},       // emptied folder
        {seedTimeA, false, "missing", false, true},     // missing folder
        {seedTimeA + 1, false, "full", false, false},   // older seed
    };
    for (const auto& c : cases) {
        // Each case starts from a missing folder, whatever the one before it left. On the first
        // round there is nothing to remove, so the results are not checked.
        zplat::removeFile(zplat::fromNativePath(inFolder("a.ldr")));
        zplat::removeDir(zplat::fromNativePath(inFolder("")));
        if (std::string(c.folderState) != "missing")
            folderPath.makeFolders(true);
        if (std::string(c.folderState) == "full")
            zarvo_test::writeBytes(inFolder("a.ldr"), "a");
        TSeedSyncState s;
        s.lastFullUpdate = c.last;
        s.alwaysCheckAll = c.always;
        s.checkNeeded(seed, folderPath);
        EXPECT_EQ(s.seedTime(), seedTimeA);
        EXPECT_EQ(s.fullUpdate(), c.full) << c.last << " " << c.folderState;
        EXPECT_EQ(s.syncNeeded(), c.needed) << c.last << " " << c.folderState;
    }
    TSeedSyncState none;
    none.lastFullUpdate = 5;
    // No archive was written for this folder, so its time is 0. That is not newer than 5, and no
    // full update follows.
    none.checkNeeded(env->seedPath(5), folderPath);
    EXPECT_EQ(none.seedTime(), 0);
    EXPECT_FALSE(none.fullUpdate());
}

TEST_F(SeedWorld, WithoutSeedsSeededFoldersAreNotMadeButTheLogFolderIs) {
    writeSeed(0, {{"main.gui", "x"}}, seedTimeA);
    // The GUI seed exists, so it is this option alone that keeps the folder from being made.
    env->options().useSeeds = false;
    env->checkFolders();
    EXPECT_TRUE(log.hasWarning("\"" + native("data/zarvo/gui") + "/\" not available."));
    EXPECT_FALSE(zplat::fileInfo(native("data/zarvo/gui")).exists);
    EXPECT_TRUE(zplat::fileInfo(native("state/zarvo/logs")).isDir);
    EXPECT_FALSE(zplat::fileInfo(native("config/zarvo/config/seeds.cfg")).exists);

    // Read-only: nothing is made at all.
    auto ro = makeEnv();
    ro->options().readOnly = true;
    // The run above has already made the usual log folder; only a name not used before can show
    // that nothing is created.
    ro->folders().logDir = folder("state/zarvo/other-logs");
    ro->checkFolders();
    EXPECT_FALSE(zplat::fileInfo(native("state/zarvo/other-logs")).exists);
    EXPECT_TRUE(log.hasWarning("Readonly mode is not yet completly supported in this version."));
}

TEST_F(SeedWorld, SeedsConfigDefaultsApplyUntilTheFileExists) {
    env->options().seedDefaults.alwaysCheckAll = true;
    env->seedState(2).lastFullUpdate = 77;
    // True reads the file and false writes it. With no file to read, each state takes the
    // defaults, and the 77 set before gives way to 0.
    env->exchangeSeedsCfg(true);
    EXPECT_TRUE(log.hasError("Could not open or read from file."));
    EXPECT_TRUE(env->seedState(2).alwaysCheckAll);
    EXPECT_EQ(env->seedState(2).lastFullUpdate, 0);

    env->seedState(8).lastFullUpdate = 1234;  // the POV-Ray state, under the group "[]"
    env->seedState(4).ignoreExcludes = true;
    env->exchangeSeedsCfg(false);
    const std::string text = zarvo_test::readBytes(native("config/zarvo/config/seeds.cfg"));
    // The group with the empty name is written as "[]". Its alwaysCheckAll=true comes from the
    // defaults taken over by the failed read, so writing also fixes these in the file.
    EXPECT_NE(text.find("[]\r\nalwaysCheckAll=true\r\nignoreExcludes=false\r\nlastFullUpdate=1234\r\n"),
              std::string::npos)
        << text;

    auto again = makeEnv();  // its own defaults are off: the file decides now
    again->exchangeSeedsCfg(true);
    EXPECT_EQ(again->seedState(8).lastFullUpdate, 1234);
    EXPECT_TRUE(again->seedState(2).alwaysCheckAll);
    EXPECT_TRUE(again->seedState(4).ignoreExcludes);
}

}  // namespace

namespace {

// The seeds that ship with the program fill every seeded folder on a first start without an error.
TEST_F(SeedWorld, ShippedSeedsFillEveryFolder) {
    const std::string built = ZARVO_SEEDS_DIR;
    // The archives are a product of the build, so the test is skipped where they were not made.
    if (!zplat::fileInfo(built + "/gui.sf").exists)
        GTEST_SKIP() << "the seed archives were not built";
    env->folders().seedsDir = apptest::internal(built) + TString("\\");
    EXPECT_TRUE(env->checkFolders());
    // The only error of a first start: "seeds.cfg" does not exist yet.
    EXPECT_EQ(log.messages(logLevelError), std::vector<std::string>{"Could not open or read from file."})
        << log.dump();
    for (int i = 0; i < seedFolderCount; ++i) {
        EXPECT_TRUE(folderExists(env->seededFolder(i))) << seedFolders[i].seedName;
        EXPECT_FALSE(env->seededFolder(i).isEmptyFolder()) << seedFolders[i].seedName;
        // A time above 0 shows that a seed was found and applied, not just that the folder was
        // made.
        EXPECT_GT(env->seedState(i).lastFullUpdate, 0) << seedFolders[i].seedName;
    }
    EXPECT_NE(zarvo_test::readBytes(native("data/zarvo/gui/default/main.gui")).find("[colors]"), std::string::npos);
    EXPECT_TRUE(zplat::fileInfo(native("data/zarvo/colorBin/basic/root.cbg")).isFile);
    TStringList povConfigs;
    EXPECT_EQ(povConfigs.count(), 0);
    EXPECT_GE(env->listPovConfigs(povConfigs), 0);
}

}  // namespace
