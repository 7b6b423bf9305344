// The part bin's start-up, sync protocol and shutdown over temporary bin folders: with a fake
// pool, with the real loading pool under threads, and over the real library.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>

#include "bins/PartBinFixture.h"
#include "bins/TPartBinLibrary.h"
#include "ldraw/library/TLDInventories.h"
#include "ldraw/library/TLDThreadPool.h"
#include "ldraw/library/TLDrawManager.h"
#include "support/LogCapture.h"

using namespace pbtest;

namespace {

// Records the order in which the two part bin notifications arrive and, while a bin is set, the
// sync state at that moment. Checking the state inside the call shows what a listener would see,
// not just how things stand afterwards.
class KindRecorder : public TNotifyClient {
public:
    // Subscribing happens on construction, so the tests install the hub before they create a
    // recorder.
    KindRecorder() {
        subscribe(nkPartBinList);
        subscribe(nkPartBinSyncDone);
    }
    void onNotify(TAppNotification* msg) override {
        kinds.push_back(msg->kind());
        if (bin)
            states.push_back(bin->syncState());
    }
    std::vector<int> kinds;
    std::vector<int> states;  // the part bin's sync state at each
    // Borrowed. The recorder outlives the bin in the test below, so the pointer is cleared there
    // before the bin goes.
    const TPartBin* bin = nullptr;
};

// Installs a hub for the length of a scope. Declared first in a test, it is removed last, after
// the clients and bins that use it, and the global pointer is cleared before the hub member itself
// is destroyed.
struct HubInstall {
    HubInstall() { setNotifyHub(&hub); }
    ~HubInstall() { setNotifyHub(nullptr); }
    TNotifyHub hub;
};

// The root of a bin with two group links and a plain part. The bricks link comes first, and a
// later check relies on it being item 0.
const char* const kBrickBin =
    "[options]\r\nkind=basic\r\n\r\n<items>\r\nbricks\r\nsearch\r\n3001.dat\r\n";
const char* const kBricks = "[options]\r\nkind=filter\r\nsortOn=name\r\n\r\n<rules>\r\ninclude category brick\r\n";

// Three bricks with a read header, one plate and one unread brick. The category filter therefore
// yields 3 items and the search group 5.
std::vector<Entry> smallInventory() {
    return {{"3001.dat", "Brick 2 x 4", "Brick"},     {"3010.dat", "Brick 1 x 4", "Brick"},
            {"3020.dat", "Plate 2 x 4", "Plate"},     {"30010.dat", "Brick 1 x 2 Window", "Brick"},
            {"late.dat", "Brick unread", "Brick", lkOffParts, {}, false}};
}

// Joins the names in the group's order, so comparing the result checks the sorting as well as the
// contents.
std::string itemNames(TPartBinGroup* group) {
    std::string out;
    for (int i = 0; i < group->count(); ++i)
        out += (i ? " " : "") + group->itemAt(i)->getName().toUtf8();
    return out;
}

TEST(PartBinSync, RunsInTheBackgroundAndSkipsUnchangedGroupsNextTime) {
    zarvo_test::LogCapture log;
    HubInstall hub;
    KindRecorder recorder;
    PartBinFolder folder;
    folder.write("sysRoot.pbg", "[options]\r\nkind=sysRoot\r\n");
    folder.write("bin/root.pbg", kBrickBin);
    folder.write("bin/bricks.pbg", kBricks);
    folder.write("bin/search.pbg", "[options]\r\nkind=search\r\n");
    {
        FakeLibrary library;
        fill(library.parts, smallInventory());
        TPartBin bin(folder.binDir, folder.cfgDir, &library);
        library.bin = &bin;
        recorder.bin = &bin;
        bin.syncAll();  // before init: runs after it
        EXPECT_EQ(bin.syncState(), TPartBin::ssNeverSynced);
        bin.init();
        // init() starts the sync that was asked for earlier. The fake pool holds the job until
        // runPool(), which is why the background state can be examined here without a race.
        EXPECT_EQ(bin.syncState(), TPartBin::ssBackground);
        EXPECT_FALSE(bin.ready());
        EXPECT_EQ(recorder.kinds, std::vector<int>{nkPartBinList});
        EXPECT_TRUE(log.contains("Some work will be done in the background, please wait.")) << log.dump();
        ASSERT_EQ(library.queued.size(), 1u);
        bin.syncAll();  // ignored while the first runs
        EXPECT_EQ(library.queued.size(), 1u);
        // The second argument is the link of the bin in which the name is looked up, here the
        // first item of the root.
        TPartBinGroup* bricks = bin.findGroup(TString("bricks"), bin.root()->itemAt(0) ? static_cast<TPartBinGroupItem*>(bin.root()->itemAt(0)) : nullptr);
        ASSERT_TRUE(bricks);
        library.runPool();
        EXPECT_EQ(bin.syncState(), TPartBin::ssIdle);
        EXPECT_TRUE(bin.ready());
        EXPECT_EQ(recorder.kinds, (std::vector<int>{nkPartBinList, nkPartBinSyncDone}));
        EXPECT_EQ(recorder.states, (std::vector<int>{TPartBin::ssNeverSynced, TPartBin::ssIdle}));  // 45 goes out first
        // Detached before the syncs that follow and before the bin is destroyed at the end of the
        // block.
        recorder.bin = nullptr;
        EXPECT_TRUE(log.has(logLevelProgress, "Partbin background syncing is done."));
        EXPECT_TRUE(log.has(logLevelProgress, "Syncing part bin group \"bricks\" content."));
        EXPECT_TRUE(log.has(logLevelProgress, "Done syncing part bin group \"bricks\" content. It now contains 3 items."))
            << log.dump();
        // Digits sort by their value: 3010 comes before 30010, where a comparison character by
        // character would put 30010 first.
        EXPECT_EQ(itemNames(bricks), "3001.dat 3010.dat 30010.dat");
        TPartBinGroup* search = bin.findGroup(TString("search"), bricks->parentRef());
        ASSERT_TRUE(search);
        // The search group holds the whole inventory, including the plate and the unread entry.
        EXPECT_EQ(search->count(), 5);

        // Rebuilt inventories: the next sync brings the computed groups and the search up to date.
        std::vector<Entry> more = smallInventory();
        // The new entry is a brick, so it must raise both results by one: the search from 5 to 6
        // and the filter from 3 to 4.
        more.push_back({"3002.dat", "Brick 2 x 3", "Brick"});
        fill(library.parts, more);
        bin.syncAll();
        library.runPool();
        EXPECT_EQ(search->count(), 6);
        EXPECT_EQ(itemNames(bricks), "3001.dat 3002.dat 3010.dat 30010.dat");

        // A dropped group goes at the next sync; its link loads the file again.
        bricks->dropped = true;
        bin.syncAll();
        library.runPool();
        TPartBinGroup* reloaded = bin.findGroup(TString("bricks"), search->parentRef());
        ASSERT_TRUE(reloaded);
        for (const auto& group : bin.groups())
            EXPECT_FALSE(group->dropped);
        // parentRef() leads to the bin's link and its child() to the bin's root group. Item 0
        // there is the bricks link, which must now point to the reloaded group and not to the
        // removed one.
        EXPECT_EQ(static_cast<TPartBinGroupItem*>(reloaded->parentRef()->child()->itemAt(0))->child(), reloaded);
        bin.deinit();
    }
    // Read only after the block has ended, when deinit() has run and the files are in their final
    // state. The rules must survive the rewrite, and the search group's file must still be exactly
    // the text it started with.
    const std::string written = folder.read("bin/bricks.pbg");
    EXPECT_NE(written.find("<rules>\r\ninclude category brick\r\n"), std::string::npos) << written;
    EXPECT_EQ(folder.read("bin/search.pbg"), "[options]\r\nkind=search\r\n");
    // The cache keeps a line for each synced group under its path with a backslash. The second
    // start below relies on this file being in the same folder.
    const std::string info = zarvo_test::readBytes(folder.native("config/partBinGroups.inf"));
    EXPECT_NE(info.find("bin\\bricks="), std::string::npos) << info;

    // A second start over the same files and cache syncs nothing in the background.
    log.clear();
    {
        FakeLibrary library;
        fill(library.parts, smallInventory());
        TPartBin bin(folder.binDir, folder.cfgDir, &library);
        library.bin = &bin;
        bin.init();
        bin.syncAll();
        library.runPool();
        EXPECT_TRUE(bin.ready());
        EXPECT_FALSE(log.contains("Syncing part bin group")) << log.dump();
    }
}

// Calls syncNow() directly, without init() or a pool. The listed part old.dat is dropped because
// no rule accepts it, the link sub stays, and 3020.dat is added after it; the change sets the
// modified flag. A filter without rules ends up empty.
TEST(PartBinSync, FilterGroupKeepsLinksAndTakesPartsOnlyFromItsSync) {
    FakeLibrary library;
    fill(library.parts, smallInventory());
    PartBinFolder folder;
    folder.write("f.pbg", "[options]\r\nkind=filter\r\n\r\n<items>\r\nold.dat\r\nsub\r\n\r\n<rules>\r\ninclude partName 3020.dat\r\n");
    folder.write("none.pbg", "[options]\r\nkind=filter\r\n");
    TPartBin bin(folder.binDir, folder.cfgDir, &library);
    bool isNew = false;
    auto* f = static_cast<TPartBinFilterGroup*>(bin.loadGroupFile(TString("f"), nullptr, isNew, false));
    auto* none = static_cast<TPartBinFilterGroup*>(bin.loadGroupFile(TString("none"), nullptr, isNew, false));
    // Both pointers must be checked before use, and the casts above rely on the files saying
    // kind=filter.
    ASSERT_TRUE(f && none);
    f->syncNow();
    none->syncNow();
    EXPECT_EQ(itemNames(f), "sub 3020.dat");
    EXPECT_TRUE(f->modified);
    EXPECT_EQ(none->count(), 0);
    EXPECT_TRUE(f->needsResync(0));
}

// Each folder holds one special case: an ignored bin, a folder without root.pbg, a directory
// listing with an exclusion, a cycle of links, and paths that climb out. The test ends by checking
// that saving stays inside the part bin folder.
TEST(PartBinFolders, IgnoresBinsRefusesEscapesAndEndsCyclicLinks) {
    zarvo_test::LogCapture log;
    FakeLibrary library;
    PartBinFolder folder;
    folder.write("sysRoot.pbg", "[options]\r\nkind=sysRoot\r\n\r\n<ignore>\r\nskip\r\n");
    folder.write("skip/root.pbg", "[options]\r\nkind=basic\r\n");
    folder.write("noroot/other.pbg", "[options]\r\nkind=basic\r\n");
    folder.write("dirs/root.pbg",
                 "[options]\r\nkind=dirList\r\nlistGroupsIn=sub\r\n\r\n<exclude>\r\nsub/skip\r\n");
    // The extension is matched in any case and cut off, while the name keeps its spelling. Of the
    // three files in sub only this one is listed: skip.pbg is excluded and notes.txt is no group
    // file.
    folder.write("dirs/sub/Plates.PBG", "[options]\r\nkind=basic\r\n");
    folder.write("dirs/sub/skip.pbg", "[options]\r\nkind=basic\r\n");
    folder.write("dirs/sub/notes.txt", "x");
    // The second bad link climbs out only after entering x, so looking at the start of the path
    // would not be enough. Only the link to a may remain.
    folder.write("cyc/root.pbg", "[options]\r\nkind=basic\r\n\r\n<items>\r\na\r\n../../escape\r\nx/../../y\r\n");
    // a links to b and b links back to a, so any walk through the groups has to notice that it has
    // been there before.
    folder.write("cyc/a.pbg", "[options]\r\nkind=basic\r\nmascot=nothing\r\n\r\n<items>\r\nb\r\n");
    folder.write("cyc/b.pbg", "[options]\r\nkind=basic\r\n\r\n<items>\r\na\r\n");
    folder.write("esc/root.pbg", "[options]\r\nkind=dirList\r\nlistGroupsIn=../..\r\n");
    TPartBin bin(folder.binDir, folder.cfgDir, &library);
    library.bin = &bin;
    bin.init();
    std::vector<std::string> bins;
    for (int i = 0; i < bin.root()->count(); ++i)
        bins.push_back(bin.root()->itemAt(i)->getName().toUtf8());
    // The order matters below: item 0 is cyc and item 1 is dirs.
    EXPECT_EQ(bins, (std::vector<std::string>{"cyc", "dirs", "esc"}));
    bin.syncAll();
    library.runPool();
    ASSERT_TRUE(bin.ready());

    TPartBinGroup* dirs = static_cast<TPartBinGroupItem*>(bin.root()->itemAt(1))->child();
    ASSERT_TRUE(dirs);
    EXPECT_EQ(itemNames(dirs), "sub\\Plates");
    ASSERT_TRUE(static_cast<TPartBinGroupItem*>(dirs->itemAt(0))->child());
    // Named as they lie on disk, with "/".
    EXPECT_TRUE(log.has(logLevelWarning,
                        "The group link \"../../escape\" leads outside the part bin folder and is dropped."))
        << log.dump();
    EXPECT_TRUE(log.has(logLevelWarning,
                        "The folder \"../../\" lies outside the part bin folder and is not listed."));

    TPartBinGroup* cyc = static_cast<TPartBinGroupItem*>(bin.root()->itemAt(0))->child();
    ASSERT_TRUE(cyc);
    EXPECT_EQ(itemNames(cyc), "a");
    TPartBinGroup* a = static_cast<TPartBinGroupItem*>(cyc->itemAt(0))->child();
    ASSERT_TRUE(a);
    // Looks for a name that does not exist, which forces the search through the whole cycle. That
    // the call returns at all is part of the check.
    EXPECT_FALSE(cyc->findItemByName(TString("missing"), true, nullptr));
    EXPECT_EQ(a->getMascotItem(), nullptr);  // "nothing" names no item; a link of a cycle shows no part
    std::vector<TPartBinGroup*> path;
    // The address of a local serves as a pointer that no item can hold. It may only be compared,
    // never followed. A failed search must leave the path empty.
    EXPECT_FALSE(cyc->findItemForSubFile(reinterpret_cast<const TLDSubFile*>(&path), nullptr, path));
    EXPECT_TRUE(path.empty());
    EXPECT_FALSE(cyc->itemAt(0)->canBeMascot());

    // Marks everything as changed so that deinit() has a reason to write every group, including
    // those with refused paths.
    for (const auto& group : bin.groups())
        group->modified = true;
    bin.deinit();
    std::vector<std::string> top;
    for (const auto& entry : std::filesystem::directory_iterator(folder.dir.path()))
        top.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted before the comparison.
    std::sort(top.begin(), top.end());
    EXPECT_EQ(top, (std::vector<std::string>{"config", "partBin"}));
    EXPECT_TRUE(folder.exists("cyc/b.pbg"));
    // The exclusion was read with a slash and is written back with a backslash.
    EXPECT_NE(folder.read("dirs/root.pbg").find("<exclude>\r\nsub\\skip"), std::string::npos) << folder.read("dirs/root.pbg");
}

// ---------------------------------------------------------------- the real pool under threads

class PoolOwner : public TLDPoolOwner {
public:
    void postResult(TLDSubFile*, TLDResultKind, int) override {}
    void postInventoryResult(TLDHeaderJob*, TLDResultKind) override {}
    // Called on the worker threads. It only stores the result under the lock; the work itself
    // waits for processResults() on the test's thread.
    void postPartBinResult(TLDGroupJob* group, TLDResultKind kind) override {
        std::lock_guard<std::mutex> lock(mutex_);
        results_.push_back({group, kind});
    }
    // Swaps the list out under the lock and handles it afterwards, so workers can go on posting
    // while finishSync() runs. Results are taken in order, and the end of a batch is passed to the
    // bin after the groups posted before it have been finished.
    bool processResults() override {
        std::vector<std::pair<TLDGroupJob*, TLDResultKind>> taken;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            taken.swap(results_);
        }
        for (const auto& r : taken) {
            // A result may come without a job, so the kind is looked at separately.
            if (r.first)
                r.first->finishSync();
            if (r.second == rkGroupBatchDone && bin)
                bin->backgroundSyncDone();
        }
        return false;
    }
    void loadFile(TLDFile*) override {}
    bool prepData(TLDSubFile*) override { return true; }
    TPartBin* bin = nullptr;

private:
    std::mutex mutex_;
    std::vector<std::pair<TLDGroupJob*, TLDResultKind>> results_;
};

// Replaces the fake queue with the real pool, which is held by reference and must outlive this
// object.
class PoolLibrary : public FakeLibrary {
public:
    explicit PoolLibrary(TLDThreadPool& pool) : pool_(pool) {}
    void queueGroup(TLDGroupJob* job) override { pool_.queuePartBinGroup(job); }
    void waitGroupsIdle() override { pool_.waitGroupsIdle(); }

private:
    TLDThreadPool& pool_;
};

// Runs fifteen syncs on real workers while this thread keeps reading the groups' current lists. A
// list must stay readable until finishSync() puts the new one in its place on this thread.
TEST(PartBinConcurrent, FilterGroupsSyncOnWorkersWhileTheGuiReadsThem) {
    PoolOwner owner;
    TLDThreadPool pool(&owner);
    pool.start(4, 4);
    PoolLibrary library(pool);
    std::vector<Entry> entries;
    std::vector<std::string> names;
    // Reserved up front so that the strings do not move while pointers from c_str() are handed to
    // the entries. Short strings may store their characters inside the object, and a reallocation
    // would leave such pointers dangling.
    names.reserve(600);
    for (int i = 0; i < 600; ++i) {
        names.push_back("p" + std::to_string(i) + ".dat");
        // Every third entry is a brick, which makes 200 bricks and 400 plates.
        entries.push_back({names.back().c_str(), i % 3 == 0 ? "Brick" : "Plate", i % 3 == 0 ? "Brick" : "Plate"});
    }
    fill(library.parts, entries);
    PartBinFolder folder;
    std::string root = "[options]\r\nkind=basic\r\n\r\n<items>\r\n";
    // Odd groups take the bricks, even ones everything but the bricks.
    for (int g = 0; g < 6; ++g) {
        root += "f" + std::to_string(g) + "\r\n";
        folder.write("bin/f" + std::to_string(g) + ".pbg",
                     std::string("[options]\r\nkind=filter\r\nsortOn=name\r\n\r\n<rules>\r\n") +
                         (g % 2 ? "include category brick\r\n" : "include all\r\nexclude category brick\r\n"));
    }
    folder.write("bin/root.pbg", root);
    TPartBin bin(folder.binDir, folder.cfgDir, &library);
    owner.bin = &bin;
    library.bin = &bin;
    bin.init();
    for (int round = 0; round < 15; ++round) {
        bin.syncAll();
        // The GUI reads every group while the workers build their new lists.
        while (!bin.ready() || bin.syncState() != TPartBin::ssIdle) {
            for (const auto& group : bin.groups())
                for (int i = 0; i < group->count(); ++i)
                    (void)group->itemAt(i)->getName();
            // Results are taken in only here, so without this call the loop would never see the
            // sync finish.
            owner.processResults();
        }
        for (const auto& group : bin.groups())
            if (group->kind() == gkFilter) {
                // Uses the last character of the name as a number. The code of '0' is 48, so
                // digits keep their parity: f1 gives 49, which is odd, and expects 200 items; f2
                // gives 50 and expects 400.
                EXPECT_EQ(group->count(), group->name().toUtf8().back() % 2 ? 200 : 400) << group->name().toUtf8();
            }
    }
    // What the inventories wait for before they change: every group job taken in.
    bin.syncAll();
    // Nothing here calls processResults(), so the wait itself has to take in the finished jobs for
    // the state to be idle afterwards.
    pool.waitGroupsIdle();
    EXPECT_EQ(bin.syncState(), TPartBin::ssIdle);
    // The pool is declared before the bin and would outlive it, so the workers are stopped while
    // the bin still exists.
    pool.stop();
}

// ---------------------------------------------------------------- the real library

TEST(PartBinRealLibrary, BrickFilterHoldsExactlyTheBrickEntries) {
    ZARVO_REQUIRE_LDRAW_DATA();
    PartBinFolder folder;
    folder.write("sysRoot.pbg", "[options]\r\nkind=sysRoot\r\n");
    folder.write("bin/root.pbg", kBrickBin);
    folder.write("bin/bricks.pbg", kBricks);
    folder.write("bin/search.pbg", "[options]\r\nkind=search\r\n");
    zarvo_test::TempDir templates;
    TLDrawEnvDefaults env;
    env.templatesDir = internalFolder(templates.path());
    TLDrawManager manager(env);
    TLibraryInstall installed(manager);
    TLDInventories inventories(manager, folder.cfgDir);
    TPartBinManagerLibrary library(manager, &inventories);
    TPartBin bin(folder.binDir, folder.cfgDir, &library);
    TPartBinLink link(bin, nullptr);
    TLDManagerLinks links;
    links.inventories = &inventories;
    links.bins = &link;
    manager.setLinks(links);
    // The hook holds a reference to the local bin, so it is removed again at the end of the test.
    inventories.setRefreshHook([&bin] { bin.syncAll(); });
    manager.configuredLocations().add(TLDSearchPathEntry(
        TLDSearchPathEntry::sptOfficial, TString(zplat::fromNativePath(zarvo_test::ldrawDataDir() + "/library.zip"), true),
        TString()));
    manager.init();
    bin.init();
    inventories.validateInventories(true);
    // The time limit turns a sync that never finishes into a failed assertion instead of a test
    // that hangs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
    while (!bin.ready() && std::chrono::steady_clock::now() < deadline) {
        manager.waitIdle();
        manager.processResults();
    }
    ASSERT_TRUE(bin.ready());
    TPartBinGroup* bricks = nullptr;
    for (const auto& group : bin.groups())
        if (group->name() == TString("bricks"))
            bricks = group.get();
    ASSERT_TRUE(bricks);
    std::vector<std::string> expected, got;
    // The expected names come straight from the inventory, without the rule code that is being
    // tested. Unread entries are left out because a category rule does not accept them either.
    for (TPartInventoryItem* item : inventories.getInventory(0)->items())
        if (item->state == TPartInventoryItem::stUpToDate && item->categoryLower() == TString("brick"))
            expected.push_back(item->name().toUtf8());
    for (int i = 0; i < bricks->count(); ++i)
        got.push_back(bricks->itemAt(i)->getName().toUtf8());
    // Both lists are sorted since only their contents matter here; comparing them whole also
    // reveals missing, extra or repeated names.
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
    // Guards against a match between two empty or nearly empty lists.
    EXPECT_GT(expected.size(), 100u);
    EXPECT_EQ(got, expected);
    bin.deinit();
    // The manager and the inventories outlive the bin and its link, so the hook and the links are
    // cleared before the locals they point to are destroyed.
    inventories.setRefreshHook(nullptr);
    manager.setLinks(TLDManagerLinks());
}

}  // namespace
