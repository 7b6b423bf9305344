// The library manager over temporary libraries: the resolution order, the registry, closing,
// opening configured files, the results taken in, file watches and queries.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ManagerFixture.h"
#include "foundation/TIniFile.h"
#include "ldraw/library/TDirListCache.h"
#include "ldraw/library/TLDrawColor.h"
#include "ldraw/model/TLDRefLine.h"
#include "support/LogCapture.h"

using mantest::ManagedLibrary;
using zarvo_test::LogCapture;

namespace {

// A type 1 line in colour 16 at the origin with the identity matrix: only the name matters to
// these tests.
std::string refLine(const std::string& name) { return "1 16 0 0 0 1 0 0 0 1 0 0 0 1 " + name + "\r\n"; }

// The index counts the lines of the subfile from 0, and the result is the subfile the reference is
// bound to at that moment. Ask again after a reload, as the binding can change.
TLDSubFile* boundAt(TLDSubFile* s, int index) { return s->lineAt(index)->getRefSubFile(); }

// Counts messages, not occurrences: a message holding the fragment twice adds one.
int countContaining(const LogCapture& log, const std::string& fragment) {
    int n = 0;
    for (const std::string& m : log.messages())
        n += m.find(fragment) != std::string::npos;
    return n;
}

}  // namespace

// Every rule of the search order at once, resolved by worker threads:
//   lib1 (official): parts/{brick,local,both,first,brick2}.dat, parts/s/sub.dat, p/{both,prim}.dat
//   lib2 (unofficial): parts/{first,only2}.dat
//   models/house.mpd (subfile brick.dat), models/local.dat, models/car.ldr, other/x.ldr
TEST(TLDrawManager, ThreadsResolveNamesInSearchOrder) {
    // The files must be on disk before start, because the library folders are searched from then
    // on. A name ending in a slash makes an empty folder.
    ManagedLibrary lib{"lib1/parts/brick.dat", "lib1/parts/local.dat", "lib1/parts/both.dat", "lib1/parts/first.dat",
                       "lib1/parts/brick2.dat", "lib1/parts/s/sub.dat", "lib1/p/both.dat", "lib1/p/prim.dat",
                       "lib2/parts/first.dat", "lib2/parts/only2.dat", "lib2/p/", "models/local.dat",
                       "models/car.ldr"};
    const struct {
        const char* name;
        const char* file;
    } cases[] = {
        {"brick.dat", "models/house.mpd"},          // a subfile of the referencing MPD beats a disk file
        {"local.dat", "models/local.dat"},          // the referencing folder beats the library
        {"both.dat", "lib1/parts/both.dat"},        // "parts" before "p"
        {"first.dat", "lib1/parts/first.dat"},      // the first of two libraries wins
        {"only2.dat", "lib2/parts/only2.dat"},
        {"s\\sub.dat", "lib1/parts/s/sub.dat"},
        {"prim.dat", "lib1/p/prim.dat"},
        {"BRICK2.DAT", "lib1/parts/brick2.dat"},
        {"..\\other\\x.ldr", "other/x.ldr"},        // relative to the referencing file
        {"Nowhere.dat", "<missing>"},
        {"nowhere.DAT", "<missing>"},
        {"first.dat", "lib1/parts/first.dat"},
    };
    std::string text = "0 FILE house.ldr\r\n";
    for (const auto& c : cases)
        text += refLine(c.name);
    text += "0 FILE brick.dat\r\n";
    lib.tree.add("models/house.mpd", text);
    // A reference inside a referenced file: its ".." has to start from other/, not from the folder
    // of house.mpd.
    lib.tree.add("other/x.ldr", refLine("..\\models\\car.ldr"));  // resolved from other/

    LogCapture log(logLevelWarning);
    lib.start({{1, "lib1"}, {2, "lib2"}});
    TLDSubFile* house = lib.open("models/house.mpd");
    ASSERT_TRUE(house);
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(lib.rel(boundAt(house, i + 1)), cases[i].file) << cases[i].name;
    // The name is bound to the second subfile of the same MPD, although lib1 has a brick.dat too.
    EXPECT_EQ(boundAt(house, 1), house->file()->subFiles()[1]);
    EXPECT_EQ(boundAt(house, 10), boundAt(house, 11));  // one placeholder for every spelling
    EXPECT_EQ(boundAt(house, 4), boundAt(house, 12));   // a registered file is reused
    TLDSubFile* x = boundAt(house, 9);
    EXPECT_EQ(lib.rel(boundAt(x, 0)), "models/car.ldr");
    // The name is missing in two spellings, but the warning comes once, for the one placeholder.
    EXPECT_EQ(countContaining(log, "Could not locate"), 1) << log.dump();
    EXPECT_TRUE(log.hasWarning("Could not locate \"Nowhere.dat\".")) << log.dump();
    EXPECT_TRUE(log.hasWarning("Case mismatch detected, should be \"brick2.dat\".")) << log.dump();

    // One file object per path, each loaded and announced once.
    std::vector<TLDFile*> files = lib.manager->registeredFiles();
    // The twelve references lead to eight files besides house.mpd: local, both, first, only2, sub,
    // prim, brick2 and x. Together with house.mpd and car.ldr, which x.ldr references, that makes
    // 10. The placeholder is not counted.
    EXPECT_EQ(files.size(), 10u);
    std::vector<std::string> paths;
    for (TLDFile* f : files) {
        paths.push_back(lib.rel(f->mainSubFile()));
        EXPECT_TRUE(f->ready()) << paths.back();
        EXPECT_EQ(f->mainSubFile()->loadState(), lsReady) << paths.back();
    }
    std::sort(paths.begin(), paths.end());
    // On a sorted list, std::unique returns the old end only when no path occurs twice.
    EXPECT_EQ(std::unique(paths.begin(), paths.end()), paths.end());
    EXPECT_EQ(lib.editor.loaded.size(), files.size());
    EXPECT_EQ(lib.manager->placeholderCount(), 1);
    // References are counted here, not names: both spellings of the missing file remain
    // unresolved.
    EXPECT_EQ(lib.manager->countUnresolvedRefs(), 2);
    EXPECT_EQ(lib.manager->findOpenSubFile(lib.tree.file("lib2/parts/only2.dat")), boundAt(house, 5));
    // The part after the question mark selects a subfile within the file.
    EXPECT_EQ(lib.manager->findOpenSubFile(lib.tree.file("models/house.mpd") + TString("?brick.dat")),
              house->file()->subFiles()[1]);
    // The answer has the letter case of the disk, whatever the spelling of the request.
    EXPECT_EQ(lib.manager->locateFullPath(TString("S/SUB.DAT"), TString()), lib.tree.file("lib1/parts/s/sub.dat"));
    EXPECT_TRUE(lib.manager->locateFullPath(TString("nowhere.dat"), TString()).isEmpty());
}

// Without init there are no workers to hand the reading to, so getSubFile does it before it
// returns. The file still counts as loading until processResults takes in the result, exactly as
// with workers.
TEST(TLDrawManager, BeforeInitFilesLoadOnTheCallingThread) {
    ManagedLibrary lib{"lib/parts/a.dat"};
    lib.tree.add("lib/parts/b.dat", refLine("a.dat"));
    TLDrawManager manager;
    TLibraryInstall managerInstalled{manager};
    manager.configuredLocations().add(TLDSearchPathEntry(1, lib.tree.folder("lib"), TString()));
    // The search list is built from the configured locations, so it has to be rebuilt after one is
    // added.
    manager.rebuildSearchList(nullptr);
    TString found;
    TLDSubFile* b = manager.getSubFile(TString("B.dat"), TString(), nullptr, found, true, false);
    ASSERT_TRUE(b);
    EXPECT_EQ(found.toUtf8(), "b.dat");
    EXPECT_EQ(b->file()->lineCount(), 1);  // read before the call returned, its reference too
    // b.dat and the a.dat it references.
    EXPECT_EQ(manager.registeredFiles().size(), 2u);
    EXPECT_EQ(b->loadState(), lsLoading);  // finished when the results are taken in
    EXPECT_TRUE(manager.processResults());
    EXPECT_EQ(b->loadState(), lsReady);
    // The file is registered by now, so the same subfile comes back instead of a second copy.
    EXPECT_EQ(manager.getSubFile(TString("b.dat"), TString(), nullptr, found, false, true), b);
    EXPECT_EQ(manager.getSubFile(TString("gone.dat"), TString(), nullptr, found, false, false), nullptr);
    // The failed lookup of gone.dat was asked not to create anything, so it left no placeholder
    // behind.
    EXPECT_EQ(manager.placeholderCount(), 0);
}

TEST(TLDrawManager, MissingNamesShareOnePlaceholderPerName) {
    TLDrawManager manager;
    TLibraryInstall managerInstalled{manager};
    LogCapture log;
    TLDSubFile* a = manager.getMissingSubFile(TString("parts/Gone.dat"), true);
    // Differs from the first request in slash and letter case only, and both count as the same
    // name.
    TLDSubFile* b = manager.getMissingSubFile(TString("PARTS\\gone.DAT"), true);
    TLDSubFile* c = manager.getMissingSubFile(TString("other.dat"), false);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(a->loadState(), lsMissing);
    // The placeholder keeps the spelling of the first request, with its slash turned into a
    // backslash.
    EXPECT_EQ(a->file()->name().toUtf8(), "parts\\Gone.dat");
    // The request for other.dat passes false and stays silent, so the only warning is the one for
    // Gone.dat.
    EXPECT_EQ(log.count(logLevelWarning), 1) << log.dump();
    EXPECT_TRUE(log.hasWarning("Could not locate \"parts\\Gone.dat\".")) << log.dump();
    TString found;
    // An empty name follows the same rule as a missing file: a placeholder if one may be created,
    // otherwise null.
    EXPECT_EQ(manager.getSubFile(TString(), TString(), nullptr, found, true, false)->loadState(), lsMissing);
    EXPECT_EQ(manager.getSubFile(TString(), TString(), nullptr, found, false, false), nullptr);
}

// Closing a file that another open model references: the model lets go of it and looks the
// name up again, which loads the file anew.
TEST(TLDrawManager, ThreadsReloadWhatAClosedFileStillServes) {
    ManagedLibrary lib;
    lib.tree.add("m/a.ldr", refLine("b.ldr"));
    lib.tree.add("m/b.ldr", refLine("c.ldr"));
    lib.tree.add("m/c.ldr", "");
    // No library is configured, so the names can only be found in the folder of the referencing
    // file.
    lib.start({});
    TLDSubFile* a = lib.open("m/a.ldr");
    TLDSubFile* b = boundAt(a, 0);
    ASSERT_EQ(lib.rel(b), "m/b.ldr");
    {
        LogCapture quiet(logLevelAll);
        // An empty list closes nothing, answers false and writes nothing to the log.
        EXPECT_FALSE(lib.manager->closeFiles({}));
        EXPECT_EQ(quiet.count(), 0);
    }
    LogCapture log(logLevelAll);
    ASSERT_TRUE(lib.manager->closeFiles({b->file()}));
    EXPECT_TRUE(log.contains("Preparing to close 1 LDraw file(s)...")) << log.dump();
    EXPECT_TRUE(log.contains("Schedule reloading of file(s) still used by 1 dependencies...")) << log.dump();
    EXPECT_TRUE(log.contains("Updating references used by \"a.ldr\".")) << log.dump();
    EXPECT_EQ(lib.hub.kinds.back(), nkFilesClosing);
    ASSERT_EQ(lib.hub.closing.size(), 1u);
    // The new lookup runs on the workers, so the reference is checked only after they are done.
    lib.manager->waitLoadsIdle();
    // Fetched again from the line, because b belongs to the closed file.
    TLDSubFile* again = boundAt(a, 0);
    EXPECT_EQ(lib.rel(again), "m/b.ldr");
    EXPECT_EQ(again->loadState(), lsReady);
    EXPECT_EQ(lib.rel(boundAt(again, 0)), "m/c.ldr");
    // a.ldr and c.ldr stayed open, and the new b.ldr took the place of the old one, so the count
    // is the same as before.
    EXPECT_EQ(lib.manager->registeredFiles().size(), 3u);
}

TEST(TLDrawManager, ThreadsReloadScheduledFiles) {
    ManagedLibrary lib;
    lib.tree.add("m/a.ldr", refLine("b.ldr"));
    lib.tree.add("m/b.ldr", "0 old\r\n");
    lib.start({});
    TLDSubFile* a = lib.open("m/a.ldr");
    TLDFile* b = boundAt(a, 0)->file();
    TFileChangeList reactions;
    lib.manager->onFileChanged(lib.tree.file("m/b.ldr"), reactions);
    EXPECT_EQ(reactions.count(), 0);  // not changed since it was read
    lib.tree.add("m/b.ldr", "0 new\r\n0 more\r\n");
    // The time is set 100 seconds ahead so that the file counts as changed even when both versions
    // were written within the same second.
    zplat::setFileTime(lib.tree.native("m/b.ldr"), std::time(nullptr) + 100, 0);
    lib.manager->onFileChanged(lib.tree.file("m/b.ldr"), reactions);
    // A change gives a reaction object that the caller can run or ignore. Nothing is read again
    // until it is executed.
    ASSERT_EQ(reactions.count(), 1);
    EXPECT_TRUE(reactions.at(0)->isFor({b}));
    EXPECT_TRUE(reactions.at(0)->execute(nullptr));
    // The list holds plain pointers, and the test deletes the reaction it has run.
    delete reactions.at(0);
    EXPECT_FALSE(lib.manager->scheduleReload(b));  // already scheduled
    // Executing the reaction only put the file on the schedule; the idle call starts the reload
    // itself.
    lib.manager->onIdle();
    lib.manager->waitLoadsIdle();
    // The old version had one line, so two lines show that the new content was read and bound.
    EXPECT_EQ(boundAt(a, 0)->file()->lineCount(), 2);
    EXPECT_TRUE(lib.editor.reopened.empty());  // no edit session: only closed and read again
    EXPECT_EQ(lib.editor.redraws, 1);
}

TEST(TLDrawManager, ThreadsOpenConfiguredFileSpecs) {
    ManagedLibrary lib{"lib1/parts/", "lib1/p/", "lib2/LDConfig.ldr", "lib2/parts/", "lib2/p/"};
    lib.start({{1, "lib1"}, {2, "lib2"}});
    LogCapture log(logLevelAll);
    // A spec needs an arrow and a name behind it. No arrow, an empty text, or only a space after
    // the arrow is refused.
    EXPECT_FALSE(lib.manager->openFile(TString("auto"), defaultLog()));
    EXPECT_FALSE(lib.manager->openFile(TString(""), defaultLog()));
    EXPECT_FALSE(lib.manager->openFile(TString("auto-> "), defaultLog()));
    // init read the colour definitions already; opening them again makes a second file.
    ASSERT_EQ(lib.manager->registeredFiles().size(), 1u);
    // Spaces around the arrow and the letter case of the name do not matter. lib1 has no such
    // file, so the search goes on and finds it in lib2.
    ASSERT_TRUE(lib.manager->openFile(TString("auto -> ldconfig.ldr"), defaultLog()));
    EXPECT_TRUE(log.has(logLevelProgress, "Locating \"ldconfig.ldr\"")) << log.dump();
    EXPECT_TRUE(log.has(logLevelInfo, "Found \"LDConfig.ldr\" in \"" + lib.tree.native("lib2") + "/\""))
        << log.dump();
    ASSERT_EQ(lib.manager->registeredFiles().size(), 2u);
    // Files are registered in the order they were opened: index 0 is the one init read, index 1
    // the one opened here.
    TLDFile* config = lib.manager->registeredFiles()[1];
    EXPECT_TRUE(config->ready());
    EXPECT_TRUE(config->noSessionOnLoad());
    EXPECT_TRUE(lib.editor.loaded.empty());  // internal: not announced
    EXPECT_TRUE(lib.manager->recentFiles().isEmpty());
    EXPECT_FALSE(lib.manager->openFile(TString("auto->absent.ldr"), defaultLog()));
    EXPECT_TRUE(log.hasError("Not found")) << log.dump();
    // A full path behind the arrow opens that file, even with a word in front that is not "auto".
    EXPECT_TRUE(lib.manager->openFile(TString("x->") + lib.tree.file("lib2/LDConfig.ldr"), defaultLog()));

    // A model opened by path is announced and goes to the recent files.
    lib.tree.add("m.ldr", "");
    ASSERT_TRUE(lib.open("m.ldr"));
    EXPECT_EQ(lib.editor.loaded.size(), 1u);
    EXPECT_EQ(lib.manager->recentFiles()[0], lib.tree.file("m.ldr"));
    EXPECT_EQ(lib.hub.kinds.back(), nkRecentFiles);
    // A missing file gives null and a warning that names the full path, and no placeholder.
    EXPECT_EQ(lib.manager->loadFileByPath(lib.tree.file("absent.ldr"), false, nullptr), nullptr);
    EXPECT_TRUE(log.hasWarning("Could not find \"" + lib.tree.native("absent.ldr") + "\".")) << log.dump();
}

// An inventory item opens its file once; a template is found by its name in any letter case,
// and a name the templates inventory lacks gets a placeholder.
TEST(TLDrawManager, ThreadsOpenTemplatesAndInventoryItems) {
    mantest::ManagedLibrary lib;
    lib.tree.add("t/wheel.ldr", "0 Wheel template\r\n");
    lib.start({}, 1);
    // A null item is answered with null instead of an error.
    EXPECT_EQ(lib.manager->openInventoryItem(nullptr), nullptr);
    TPartInventoryItem item(nullptr);
    item.fullPath = lib.tree.file("t/wheel.ldr");
    item.setName(TString("Wheel.ldr"));
    TLDSubFile* opened = lib.manager->openInventoryItem(&item);
    ASSERT_NE(opened, nullptr);
    // The subfile is returned before its content is read, so the description is only available
    // after the wait.
    lib.manager->waitLoadsIdle();
    EXPECT_EQ(opened->getDescription().toUtf8(), "Wheel template");
    // Opening the item again gives the subfile already open, not a second file.
    EXPECT_EQ(lib.manager->openInventoryItem(&item), opened);

    lib.inventories.templateItem = &item;
    // Leads to the same subfile as opening the item directly: a template is shared with whoever
    // opened its file.
    EXPECT_EQ(lib.manager->getTemplateSubFile(TString("WHEEL.LDR")), opened);
    zarvo_test::LogCapture log;
    TLDSubFile* missing = lib.manager->getTemplateSubFile(TString("nothing.ldr"));
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->file()->placeholder());
    EXPECT_TRUE(log.hasWarning("Could not locate \"nothing.ldr\"."));
}

TEST(TLDrawManager, SettingsAreReadCorrectedAndWrittenBack) {
    libtest::TempTree tree;
    tree.add({"r/0", "r/1", "r/2", "r/3", "r/4", "r/5", "r/6", "r/7", "r/8", "r/9", "r/10", "r/11", "r/12", "r/13",
              "r/14", "r/15", "r/16", "r/17", "r/18", "r/19", "r/20", "r/21", "r/22", "r/23", "r/24", "r/25", "r/26",
              "r/27", "r/28", "r/29"});
    TIniFile ini;
    TIniValueIO& keys = ini.getKeyGroup(TString("LDraw"))->store;
    // Above the highest thread count, so it is cut to 25 below.
    keys.setValue(TString("defThreadCount"), TString("40"));
    // These three limits do not fit together (10, 0 and 5), and all of them are replaced by
    // defaults, not only the one that is wrong.
    keys.setValue(TString("vpmPotVCntWarn"), TString("10"));
    keys.setValue(TString("vpmPotVCntAutoDisable"), TString("0"));
    keys.setValue(TString("vpmPotVCntLimit"), TString("5"));
    // Becomes "dat" and "ldr": the list is split at the comma, trimmed and put in lower case.
    keys.setValue(TString("partInvExt"), TString("DAT, Ldr"));
    keys.setValue(TString("drawEdges"), TString("sometimes"));
    keys.setValue(TString("aaKind"), TString("edges"));
    keys.setValue(TString("modelFileDecCnt"), TString("2"));
    TIniTextGroup* paths = ini.getTextGroup(TString("LDrawPaths"));
    // Four lines give two locations. The second repeats the first in another letter case, the
    // third has the same path but another type and stays, and the last has no path and is dropped.
    paths->lines.add(TString("off->") + tree.folder("lib"));
    paths->lines.add(TString("off->") + TString(tree.folder("LIB")));
    paths->lines.add(TString("user->") + tree.folder("lib"));
    paths->lines.add(TString("user->"));
    TIniTextGroup* recent = ini.getTextGroup(TString("recentFiles"));
    // The missing file is dropped and so is the repeated r/0 at the end. Of the 30 files left, the
    // first 25 are kept.
    recent->lines.add(tree.file("gone.ldr"));
    for (int i = 0; i < 30; ++i)
        recent->lines.add(tree.file("r/" + std::to_string(i)));
    recent->lines.add(tree.file("r/0"));

    TLDrawEnvDefaults env;
    // Used only when the ini has no location. The first read below has two and ignores it; the
    // second has none and falls back to it.
    env.mainLib = TString("\\unused\\");
    TLDrawManager manager(env);
    TLibraryInstall managerInstalled{manager};
    LogCapture log;
    manager.configIO(ini, true, false);
    // A reference to the manager's own settings, so the later reads are visible through it too.
    const TLDrawSettings& s = manager.settings();
    EXPECT_EQ(s.defThreadCount, 25);
    EXPECT_EQ(s.vpmPotVCntWarn, 250000);
    EXPECT_EQ(s.vpmPotVCntAutoDisable, 2500000);
    EXPECT_EQ(s.vpmPotVCntLimit, 5000000);
    EXPECT_EQ(s.partInvExt, (std::vector<TString>{TString("dat"), TString("ldr")}));
    EXPECT_EQ(s.drawEdges, 1);  // an unknown word keeps the default
    EXPECT_TRUE(log.hasWarning("Invalid value \"sometimes\" for \"drawEdges\", \"enabled\" will be used.")) << log.dump();
    EXPECT_EQ(s.aaKind, 2);
    EXPECT_EQ(ldservices::docSettings()->numbers.modelFileDecCnt, 2);  // published for documents
    ASSERT_EQ(manager.configuredLocations().count(), 2);  // the same type and path ignoring case once
    EXPECT_EQ(manager.configuredLocations().at(1).type, TLDSearchPathEntry::sptUser);
    EXPECT_EQ(manager.recentFiles().count(), 25);
    EXPECT_EQ(manager.recentFiles()[0], tree.file("r/0"));
    // No colour definition file is configured in the ini, so the list gets the default spec.
    EXPECT_EQ(manager.colorDefSpecs().count(), 1);
    EXPECT_EQ(manager.colorDefSpecs()[0].toUtf8(), "auto->LDConfig.ldr");

    // Limits that hold together stay; -3 threads read as 0; no location gives "defMainLib".
    TIniFile second;
    TIniValueIO& other = second.getKeyGroup(TString("LDraw"))->store;
    other.setValue(TString("defThreadCount"), TString("-3"));
    other.setValue(TString("vpmPotVCntWarn"), TString("0"));
    other.setValue(TString("vpmPotVCntAutoDisable"), TString("0"));
    // With the other two limits at 0, even 100 is accepted as it stands. Compare the set of 10, 0
    // and 5 above, which was replaced.
    other.setValue(TString("vpmPotVCntLimit"), TString("100"));
    manager.configIO(second, true, false);
    EXPECT_EQ(s.defThreadCount, 0);
    EXPECT_EQ(s.vpmPotVCntLimit, 100);
    ASSERT_EQ(manager.configuredLocations().count(), 1);
    EXPECT_EQ(manager.configuredLocations().at(0).path.toUtf8(), "\\unused\\");
    EXPECT_EQ(manager.configuredLocations().at(0).type, TLDSearchPathEntry::sptOfficial);

    // What is written reads back the same.
    manager.editSettings().conEdgesRenderMethod = 2;
    // These components are exact in binary and short in decimal, so they can be compared for
    // equality after being written as text.
    manager.editSettings().staticEdgeCol = TVec4(0.5f, 0.25f, 1, 0.75f);
    TIniFile written;
    manager.configIO(written, false, false);
    TLDrawManager reader;
    TLibraryInstall readerInstalled{reader};
    reader.configIO(written, true, false);
    EXPECT_EQ(reader.settings().conEdgesRenderMethod, 2);
    EXPECT_EQ(reader.settings().staticEdgeCol, TVec4(0.5f, 0.25f, 1, 0.75f));
    EXPECT_EQ(reader.settings().vpmPotVCntLimit, 100);
    EXPECT_EQ(reader.configuredLocations().at(0).getConfigLine(), manager.configuredLocations().at(0).getConfigLine());
    // The renderer known: a method it lacks switches conditional edges off.
    reader.configIO(written, true, true);
    // Method 2 was read back unchanged while the renderer was unknown. Now that it is known and
    // absent, the method falls back to 0 and the drawing of conditional edges is turned off as
    // well.
    EXPECT_EQ(reader.settings().conEdgesRenderMethod, 0);
    EXPECT_EQ(reader.settings().drawConEdges, 0);
}

TEST(TLDrawManager, ResultsAreTakenInOnceEach) {
    ManagedLibrary lib;
    lib.start({}, 1);
    TLDrawManager& m = *lib.manager;
    // A file made directly by the test, not through the manager. It is local, so work on it must
    // be finished before the test ends.
    TLDFile part(TString("\\lib\\p.dat"), TString(), lkPlain, dkUnknown, false, false);
    part.markChanged();
    TLDSubFile* s = part.mainSubFile();
    // A subfile waiting for render data: two requests give one preparation.
    ASSERT_EQ(s->loadState(), lsReady);
    // The request is taken from the queue but has no effect on a subfile that is already ready,
    // hence the false below.
    m.postResult(s, rkPrepRequest, 0);
    EXPECT_FALSE(m.processResults());  // ready: nothing to prepare
    TLDFile loading(TString("\\lib\\q.dat"), TString(), lkPlain, dkUnknown, false, false);
    TLDSubFile* q = loading.mainSubFile();
    m.postResult(q, rkPrepRequest, 0);
    // Both requests are queued before results are processed. The first moves the subfile to
    // lsInPrep, and the second then finds the work already under way.
    m.postResult(q, rkPrepRequest, 0);
    EXPECT_TRUE(m.processResults());
    EXPECT_EQ(q->loadState(), lsInPrep);
    // Besides waiting, this takes in the results: the subfile is ready without a further
    // processResults.
    m.waitIdle();
    EXPECT_EQ(q->loadState(), lsReady);  // no renderer: nothing to build, ready
    EXPECT_TRUE(q->prepSucceeded());

    // Colour changes: one record, none before the manager is initialised.
    m.postSimpleResult(rkColorsChanged);
    // Several colour changes between two rounds of results lead to one refresh of the colour bin.
    m.postSimpleResult(rkColorsChanged);
    m.processResults();
    EXPECT_EQ(lib.bins.colorRefreshes, 1);
    TLDrawManager fresh;
    TLibraryInstall freshInstalled{fresh};
    fresh.postSimpleResult(rkColorsChanged);
    EXPECT_FALSE(fresh.processResults());

    // A header batch with nothing to load still saves the inventories.
    m.pool().queueHeaderLoads(nullptr);
    m.processResults();
    EXPECT_EQ(lib.inventories.saved, 1);
    m.pool().queuePartBinGroup(nullptr);
    m.processResults();
    EXPECT_EQ(lib.bins.partBinRefreshes, 1);

    // Changed subfiles: flushed once, each once; nothing pending does nothing.
    m.flushChangedSubFiles();
    // Nothing is marked yet, so the editor is not called at all.
    EXPECT_TRUE(lib.editor.refreshed.empty());
    m.markSubFileChanged(s);
    m.markSubFileChanged(s);
    // Null is accepted and ignored: the list below has s alone, and once only although it was
    // marked twice.
    m.markSubFileChanged(nullptr);
    m.flushChangedSubFiles();
    // The first flush emptied the set, so this one must not announce s again.
    m.flushChangedSubFiles();
    EXPECT_EQ(lib.editor.refreshed, std::vector<TLDSubFile*>{s});
}

// An export holds background preparation: requests wait, prepareNow runs one at once, a
// wait for everything does not hang, and the end of the hold lets the rest run.
TEST(TLDrawManager, ThreadsHoldPreparationsWhileAnExportRuns) {
    ManagedLibrary lib;
    lib.start({}, 2);
    TLDrawManager& m = *lib.manager;
    // The three files are destroyed before the library and its workers. The last waitIdle makes
    // sure that no job still points at them then.
    TLDFile a(TString("\\lib\\a.dat"), TString(), lkPlain, dkUnknown, false, false);
    TLDFile b(TString("\\lib\\b.dat"), TString(), lkPlain, dkUnknown, false, false);
    TLDFile c(TString("\\lib\\c.dat"), TString(), lkPlain, dkUnknown, false, false);
    m.holdPreparations(true);
    // The hold does not stop the request from being taken in: the subfile goes to lsInPrep and its
    // job is queued. Only running the job is held back.
    m.postResult(a.mainSubFile(), rkPrepRequest, 0);
    m.postResult(b.mainSubFile(), rkPrepRequest, 0);
    m.processResults();
    // Gives the two idle workers time to take the jobs. If the hold did not work, a and b would be
    // ready after the next processResults.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    m.processResults();
    EXPECT_EQ(a.mainSubFile()->loadState(), lsInPrep);
    EXPECT_TRUE(m.pool().isBusy());  // queued, not run
    // Runs the job of this one subfile in spite of the hold and leaves the other queued. Its
    // result still has to be taken in by processResults.
    m.prepareNow(a.mainSubFile());
    m.processResults();
    EXPECT_EQ(a.mainSubFile()->loadState(), lsReady);
    EXPECT_EQ(b.mainSubFile()->loadState(), lsInPrep);
    m.waitIdle();  // returns: the held job runs for it
    EXPECT_EQ(b.mainSubFile()->loadState(), lsReady);
    m.postResult(c.mainSubFile(), rkPrepRequest, 0);  // still held after the wait
    m.processResults();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    m.processResults();
    EXPECT_EQ(c.mainSubFile()->loadState(), lsInPrep);
    m.holdPreparations(false);
    m.waitIdle();
    EXPECT_EQ(c.mainSubFile()->loadState(), lsReady);
}

namespace {

// A part-bin job that runs until the test lets it end.
struct HeldGroupJob : TLDGroupJob {
    // Runs on a worker. It reports its start and then sleeps until release(). The wait gives up
    // the mutex, so release() can take it, and the condition is tested first, so a release before
    // the start is not lost.
    void syncContent() override {
        std::unique_lock<std::mutex> lock(mutex);
        started = true;
        changed.notify_all();
        changed.wait(lock, [this] { return released; });
    }
    void finishSync() override { ++finished; }
    // Limited to ten seconds, so that a job that never starts fails the test instead of hanging
    // it.
    bool waitStarted() {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [this] { return started; });
    }
    void release() {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
    }
    std::mutex mutex;
    std::condition_variable changed;
    // Both flags are read and written only under the mutex.
    bool started = false, released = false;
    int finished = 0;
};

}  // namespace

// Waiting for preparations ends when they are done, however long a part-bin job still runs;
// the preparation is taken in with the next results, not by the wait.
TEST(TLDrawManager, ThreadsWaitForPreparationsAloneWhileAPartBinJobRuns) {
    HeldGroupJob job;  // outlives the workers
    ManagedLibrary lib;
    // Declared after the library, so its destructor runs first. When an ASSERT leaves the test
    // early, the job is still released before the manager stops its workers, which would otherwise
    // wait for it without end. A second release does no harm.
    struct ReleaseAtEnd {
        HeldGroupJob& job;
        ~ReleaseAtEnd() { job.release(); }
    } releaseAtEnd{job};
    // Two workers are needed: the held job occupies one, and the other does the preparations.
    lib.start({}, 2);
    TLDrawManager& m = *lib.manager;
    m.pool().queuePartBinGroup(&job);
    m.pool().queuePartBinGroup(nullptr);
    // From here on one worker is surely blocked, so what follows cannot succeed just because the
    // job had not begun.
    ASSERT_TRUE(job.waitStarted());
    TLDFile q(TString("\\lib\\q.dat"), TString(), lkPlain, dkUnknown, false, false);
    m.postResult(q.mainSubFile(), rkPrepRequest, 0);
    // The request has only been posted so far. The wait itself turns it into a job and sees it
    // done, but leaves the result in the queue, so the state is still lsInPrep.
    m.waitPrepIdle();
    EXPECT_EQ(q.mainSubFile()->loadState(), lsInPrep);
    EXPECT_TRUE(m.pool().isBusy()) << "the part-bin job still runs";
    m.processResults();
    EXPECT_EQ(q.mainSubFile()->loadState(), lsReady);
    // Held preparations do not hang the wait either.
    TLDFile r(TString("\\lib\\r.dat"), TString(), lkPlain, dkUnknown, false, false);
    m.holdPreparations(true);
    // With the hold on, no worker would take this job. The wait must get it done anyway, as
    // waitIdle does.
    m.postResult(r.mainSubFile(), rkPrepRequest, 0);
    m.waitPrepIdle();
    m.processResults();
    EXPECT_EQ(r.mainSubFile()->loadState(), lsReady);
    m.holdPreparations(false);
    // Neither the waits nor processResults may finish the part-bin job before its content is
    // ready.
    EXPECT_EQ(job.finished, 0);
    job.release();
    m.waitIdle();
    EXPECT_EQ(job.finished, 1);
}

TEST(TLDrawManager, WaitingForThePoolUnderTheRegistryLockIsRefused) {
    TLDrawManager manager;
    TLibraryInstall managerInstalled{manager};
    LogCapture log;
    zarvo_test::ExpectShouldNotHappen expected;
    // Held by the waiting thread itself. A worker that needed this lock could never finish, and
    // both would wait for each other, so waitIdle reports the mistake and returns.
    std::lock_guard<TLDRegistryLock> lock(manager.registryLock());
    manager.waitIdle();
    EXPECT_TRUE(log.contains("Should not happen (TLDrawManager::waitIdle)")) << log.dump();
}

// A file whose shadow library is a folder is watched in its own folder and in its shadow
// file's folder.
TEST(TLDrawManager, ThreadsWatchFilesAndTheirShadowFolders) {
    ManagedLibrary lib{"lib/parts/s/sub.dat", "lib/p/", "shadow/parts/s/sub.dat"};
    // Set up by hand instead of with start, because the location needs a shadow folder and the
    // only link wanted is the watcher.
    lib.manager = std::make_unique<TLDrawManager>();
    lib.installed = std::make_unique<TLibraryInstall>(*lib.manager);
    TLDManagerLinks links;
    links.watcher = &lib.watcher;
    lib.manager->setLinks(links);
    // The third value is the shadow library that belongs to this location.
    lib.manager->configuredLocations().add(
        TLDSearchPathEntry(1, lib.tree.folder("lib"), lib.tree.folder("shadow")));
    lib.manager->init();
    TString found;
    TLDSubFile* sub = lib.manager->getSubFile(TString("s\\sub.dat"), TString(), nullptr, found, true, false);
    lib.manager->waitLoadsIdle();
    ASSERT_EQ(lib.rel(sub), "lib/parts/s/sub.dat");
    EXPECT_TRUE(sub->file()->hasShadowContent() || sub->file()->shadowMarker());
    // A call with true begins to watch a folder. The folder of the file comes first, then the one
    // with its shadow file.
    const std::vector<std::pair<std::string, bool>> expected{
        {lib.tree.folder("lib/parts/s").toUtf8(), true}, {lib.tree.folder("shadow/parts/s").toUtf8(), true}};
    EXPECT_EQ(lib.watcher.calls, expected);
    lib.manager.reset();
    // Destroying the manager ends both watches, which adds two calls with false to the two above.
    EXPECT_EQ(lib.watcher.calls.size(), 4u);
    EXPECT_FALSE(lib.watcher.calls.back().second);
}

TEST(TLDrawManager, Queries) {
    TLDrawManager manager;
    TLibraryInstall managerInstalled{manager};
    mantest::FakeEditor editor;
    const struct {
        int width;
        bool partBin;
        double fov;
        // The distances fit width * 1.75 / tan(fov / 2), doubled for a part bin, cut to a whole
        // number and negated. For width 1000 and 45 degrees that is 1750 / 0.41421 = 4224.87, so
        // -4224. For 800, 60 degrees and a part bin it is 2800 / 0.57735 = 4849.7, so -4849.
        int distance;
    } cases[] = {{1000, false, 45, -4224}, {800, true, 60, -4849}, {1, false, 120, -1}, {1, true, 120, -2}};
    for (const auto& c : cases) {
        editor.fov = c.fov;
        TLDManagerLinks links;
        links.editor = &editor;
        manager.setLinks(links);
        EXPECT_EQ(manager.getEdgeMaxVisDist(c.width, c.partBin), c.distance) << c.width << " " << c.fov;
    }
    TString ext;
    EXPECT_TRUE(TLDrawManager::isLDrawFileName(TString("car.LDR"), ext));
    // The extension comes back without its dot and in the letter case of the name.
    EXPECT_EQ(ext.toUtf8(), "LDR");
    EXPECT_FALSE(TLDrawManager::isLDrawFileName(TString("car.ldraw"), ext));
    EXPECT_TRUE(manager.isInventoryFile(TString("\\lib\\parts\\3001.DAT")));
    EXPECT_FALSE(manager.isInventoryFile(TString("\\lib\\parts\\3001")));
    // Only a dot in the last part of the path starts an extension; the one in the folder name does
    // not count.
    EXPECT_FALSE(manager.isInventoryFile(TString("\\lib.dat\\parts\\x")));
    EXPECT_EQ(manager.getMsaaSampleCnt(0), 0);
    EXPECT_EQ(manager.getMsaaSampleCnt(1), 0);  // no renderer
    // Method 0 needs nothing from a renderer, so it is available without one.
    EXPECT_TRUE(manager.isConLineMethodAvailable(0));
    EXPECT_FALSE(manager.isConLineMethodAvailable(1));
    EXPECT_FALSE(manager.validateConEdgesMethod());  // the default needs a renderer
    EXPECT_EQ(manager.settings().drawConEdges, 0);

    libtest::TempTree tree;
    // A library root needs both folders, in any letter case: "half" lacks p and is refused.
    tree.add({"root/PARTS/", "root/p/", "half/parts/"});
    EXPECT_TRUE(TLDrawManager::isLibraryRoot(tree.folder("root")));
    EXPECT_FALSE(TLDrawManager::isLibraryRoot(tree.folder("half")));
    const std::string zip = tree.native("lib.zip");
    // The library inside the archive sits in a folder of its own, which does not keep it from
    // being usable.
    ASSERT_TRUE(zarvo_test::writeBytes(
        zip, libtest::buildZip({{"ldraw/parts/3001.dat", "0 brick\r\n"}, {"ldraw/p/x.dat", "0 x\r\n"}}).bytes));
    EXPECT_TRUE(manager.isUsableZipLibrary(tree.file("lib.zip")));
    EXPECT_FALSE(manager.isUsableZipLibrary(tree.file("none.zip")));
    TLDZipLibrary* opened = manager.getZipLibrary(tree.file("lib.zip"));
    // The archive is opened once, and later requests for the same path get the same object.
    EXPECT_EQ(manager.getZipLibrary(tree.file("lib.zip")), opened);
    EXPECT_EQ(manager.findZipLibraryIndex(tree.file("lib.zip")), 0);
    TString upper = tree.file("lib.zip");
    upper.setCase(1);
    // The index lookup compares exactly, while the search by a path inside the archive, below,
    // ignores letter case.
    EXPECT_EQ(manager.findZipLibraryIndex(upper), -1);
    TString inner;
    EXPECT_EQ(manager.findZipLibraryFor(upper + TString("\\ldraw\\parts\\3001.dat"), inner), opened);
    // The part of the path behind the archive's name, in backslash form.
    EXPECT_EQ(inner.toUtf8(), "ldraw\\parts\\3001.dat");
}

TEST(TLDrawManager, ThreadsNameFilesBelowPrimaryLocations) {
    ManagedLibrary lib{"lib/parts/s/sub.dat", "lib/parts/3001.dat", "lib/p/"};
    lib.start({{1, "lib"}});
    TString rel;
    // The name is relative to the parts folder, in the form a reference line would use.
    EXPECT_TRUE(lib.manager->getPrimaryRelativeName(lib.tree.file("lib/parts/s/sub.dat"), rel));
    EXPECT_EQ(rel.toUtf8(), "s\\sub.dat");
    // A file of the parts' subfolder referencing a neighbour makes a node for that subfolder,
    // which is then the longest match and not primary.
    lib.tree.add("lib/parts/s/user.dat", refLine("sub.dat"));
    TString found;
    lib.manager->getSubFile(TString("s\\user.dat"), TString(), nullptr, found, true, false);
    lib.manager->waitLoadsIdle();
    EXPECT_FALSE(lib.manager->getPrimaryRelativeName(lib.tree.file("lib/parts/s/sub.dat"), rel));
    // A failed lookup empties the result, so the name from the call above does not survive in it.
    EXPECT_TRUE(rel.isEmpty());
}

// 2,000 generated parts sharing 50 subparts and 10 primitives, read by 8 workers that race
// for the same names: one file object per path, each read and taken in exactly once.
TEST(TLDrawManager, ConcurrentLoadOfThousandsOfPartsSharingSubparts) {
    constexpr int kParts = 2000, kSubparts = 50, kPrimitives = 10;
    ManagedLibrary lib{"lib/p/"};
    // The number is padded to four digits, so stem "sub" and 7 give sub0007.dat. An upper-case
    // stem gives a name that differs from the disk in letter case only.
    auto name = [](const char* stem, int i) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%s%04d.dat", stem, i);
        return std::string(buffer);
    };
    // A triangle of its own gives a part or subpart geometry, so it waits for render data after
    // loading.
    const std::string triangle = "3 16 0 0 0 1 0 0 0 1 0\r\n";
    for (int i = 0; i < kPrimitives; ++i)
        lib.tree.add("lib/p/" + name("prim", i), triangle);
    // Each subpart references two primitives, the second in upper case. That makes one case
    // mismatch per subpart: sub0000 asks for prim0000.dat and PRIM0003.dat.
    for (int i = 0; i < kSubparts; ++i)
        lib.tree.add("lib/parts/s/" + name("sub", i),
                     triangle + refLine(name("prim", i % kPrimitives)) + refLine(name("PRIM", (i + 3) % kPrimitives)));
    std::string model;
    for (int i = 0; i < kParts; ++i) {
        std::string text = triangle;
        // The steps 0, 13 and 26 stay different modulo 50, so a part references three different
        // subparts. Part 1 gets 7, 20 and 33.
        for (int k = 0; k < 3; ++k)
            text += refLine("s\\" + name("sub", (i * 7 + k * 13) % kSubparts));
        text += refLine(name("prim", i % kPrimitives));
        lib.tree.add("lib/parts/" + name("part", i), text);
        // Every third part is referenced in upper case, beginning with part 0, which gives (2000 +
        // 2) / 3 = 667 mismatches.
        model += refLine(i % 3 == 0 ? name("PART", i) : name("part", i));
    }
    lib.tree.add("m/model.ldr", model);

    LogCapture log(logLevelWarning);
    lib.start({{1, "lib"}}, 8);
    ASSERT_EQ(lib.manager->pool().workerCountStarted(), 8);
    TLDSubFile* top = lib.open("m/model.ldr");
    ASSERT_TRUE(top);
    EXPECT_FALSE(lib.manager->pool().isBusy());

    const std::vector<TLDFile*> files = lib.manager->registeredFiles();
    // 1 model, 2000 parts, 50 subparts and 10 primitives: 2061 files. A race lost between two
    // workers would show up as an extra file or a repeated path.
    EXPECT_EQ(int(files.size()), 1 + kParts + kSubparts + kPrimitives);
    std::vector<std::string> paths;
    for (TLDFile* f : files) {
        paths.push_back(lib.rel(f->mainSubFile()));
        EXPECT_TRUE(f->ready() && f->loadOk()) << paths.back();
        // Parts wait for their render data until a view asks for it.
        for (TLDSubFile* s : f->subFiles())
            EXPECT_EQ(s->loadState(), s->isMeshLevel() ? lsNeedsPrep : lsReady) << paths.back();
        EXPECT_EQ(lib.manager->findOpenSubFile(f->path() + f->name()), f->mainSubFile());
    }
    std::sort(paths.begin(), paths.end());
    // The list is sorted, so two equal paths would stand next to each other.
    EXPECT_EQ(std::adjacent_find(paths.begin(), paths.end()), paths.end());
    // Every file was taken in and announced exactly once.
    std::vector<TLDFile*> announced = lib.editor.loaded;
    std::sort(announced.begin(), announced.end());
    std::vector<TLDFile*> registered = files;
    std::sort(registered.begin(), registered.end());
    // The order of the announcements depends on the threads, so both lists are sorted by pointer
    // first. Being equal, they show that no file was left out and none announced twice.
    EXPECT_EQ(announced, registered);
    EXPECT_EQ(lib.manager->countUnresolvedRefs(), 0);
    EXPECT_EQ(lib.manager->placeholderCount(), 0);
    // References of every spelling share the subfile of their path.
    TLDSubFile* sub = lib.manager->findOpenSubFile(lib.tree.file("lib/parts/s/" + name("sub", 0)));
    ASSERT_TRUE(sub);
    EXPECT_EQ(boundAt(boundAt(top, 0), 1), sub);
    EXPECT_EQ(lib.rel(boundAt(sub, 2)), "lib/p/" + name("prim", 3));
    // 667 from the model and 50 from the subparts: 717. Each referencing line is reported once,
    // even though the subparts are shared by many parts.
    EXPECT_EQ(countContaining(log, "Case mismatch"), (kParts + 2) / 3 + kSubparts) << log.dump();
}

TEST(TLDrawManager, OptionChangesArePublishedAndNewFilesAreReady) {
    mantest::FakeHub hub;
    mantest::FakeEditor editor;
    TLDrawManager manager;
    TLibraryInstall managerInstalled{manager};
    TLDManagerLinks links;
    links.hub = &hub;
    links.editor = &editor;
    manager.setLinks(links);
    EXPECT_TRUE(manager.useShadowFiles());
    manager.editSettings().useShadowFiles = false;
    manager.editSettings().partFileDecCnt = 4;
    manager.editSettings().snapMetaDecCnt = 5;
    // Publishes the edited settings: the documents' copy of the number formats is brought up to
    // date, and the hub gets one notice with the option.
    manager.notifyOptionChanged(loShadowFiles);
    EXPECT_FALSE(manager.useShadowFiles());
    EXPECT_EQ(ldservices::docSettings()->numbers.partFileDecCnt, 4);
    EXPECT_EQ(ldservices::docSettings()->numbers.snapMetaDecCnt, 5);
    EXPECT_EQ(hub.kinds, std::vector<int>{nkLDrawOption});
    EXPECT_EQ(hub.options, std::vector<int>{loShadowFiles});

    // A new file is ready at once, without a pass through the workers or processResults.
    TLDSubFile* part = manager.newFile(dkPart, nullptr);
    ASSERT_TRUE(part);
    EXPECT_TRUE(part->file()->ready());
    EXPECT_EQ(part->loadState(), lsReady);
    EXPECT_TRUE(part->isNew());
    EXPECT_TRUE(part->isPart());
    EXPECT_EQ(manager.registeredFiles(), std::vector<TLDFile*>{part->file()});
    EXPECT_EQ(manager.findOpenSubFile(TString()), nullptr);  // an unsaved file has no path
    EXPECT_TRUE(editor.loaded.empty());  // made, not loaded: nothing to announce
}

TEST(TLDrawManager, ThreadsStartWithTheColoursOfTheLibrarysDefinitionFile) {
    ManagedLibrary lib;
    // Must exist before start, because init reads the colour definitions.
    lib.tree.add("lib/LDConfig.ldr",
                 "0 LDraw colours\r\n"
                 "0 !COLOUR Black CODE 0 VALUE #1B2A34 EDGE #808080\r\n"
                 "0 !COLOUR Red CODE 4 VALUE #C91A09 EDGE #333333\r\n"
                 "0 !COLOUR Trans_Red CODE 36 VALUE #C91A09 EDGE #880000 ALPHA 128\r\n");
    lib.tree.add("lib/parts/brick.dat", "0 Brick\r\n0 !LDRAW_ORG Part\r\n3 4 0 0 0 1 0 0 0 1 0\r\n");
    lib.tree.add("m.ldr", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 brick.dat\r\n1 999 0 0 0 1 0 0 0 1 0 0 0 1 brick.dat\r\n");
    LogCapture log(logLevelAll);
    lib.start({{1, "lib"}});

    TLDrawManager& m = *lib.manager;
    EXPECT_TRUE(log.has(logLevelProgress, "Added 3 colors, updated 0.")) << log.dump();
    // Dithered colours need both sources: only 0 and 4 are defined (0+0, 0+4, 4+0, 4+4).
    EXPECT_TRUE(log.has(logLevelProgress, "Added 4 calculated dithered colors.")) << log.dump();
    // 36 is defined; 32 comes from 0 and 48 from the inherited 16.
    EXPECT_TRUE(log.has(logLevelProgress, "Added 2 calculated transparent colors.")) << log.dump();
    TLDrawColor* red = m.getColor(4u, false);
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->name(), TString("Red"));
    ASSERT_NE(m.getColor(36u, false), nullptr);
    // Keeps the alpha of 128 from its own definition.
    EXPECT_TRUE(m.getColor(36u, false)->isTransparent());
    // The code is 256 + 16 * first + second, here 324. The same source twice is allowed.
    EXPECT_EQ(m.getColor(256u + 16u * 4u + 4u, false)->name(), TString("Dithered (#4+#4)"));
    EXPECT_EQ(m.getCurMainColor()->code(), 16u);
    EXPECT_EQ(m.colorCode(red), 4);
    // No colour object counts as the main colour, code 16.
    EXPECT_EQ(m.colorCode(nullptr), 16);

    // Lines of files loaded later point at the table's colours; an unknown code gets one
    // placeholder object and the colour bin hears of it.
    TLDSubFile* model = lib.open("m.ldr");
    ASSERT_NE(model, nullptr);
    // The same pointer, not just an equal colour: lines share the objects of the table.
    EXPECT_EQ(model->lineAt(0)->getColor(), red);
    TLDrawColor* missing = model->lineAt(1)->getColor();
    ASSERT_NE(missing, nullptr);
    // The placeholder is in the table under its code, so a later request for 999 finds the same
    // object.
    EXPECT_EQ(missing, m.getColor(999u, false));
    EXPECT_EQ(missing->name(), TString("MISSING"));
    m.processResults();
    // At least one, since the colours read at the start can cause a refresh as well.
    EXPECT_GE(lib.bins.colorRefreshes, 1);
}

// A subfile taken out of its file is announced, so that its edit session can go.
TEST(TLDrawManager, ARemovedSubfileIsAnnounced) {
    mantest::FakeHub hub;
    TLDrawManager manager;
    TLibraryInstall managerInstalled{manager};
    TLDManagerLinks links;
    links.hub = &hub;
    manager.setLinks(links);
    TLDSubFile* main = manager.newFile(dkModel, nullptr);
    ASSERT_TRUE(main);
    TLDFile* file = main->file();
    TLDSubFile* second = file->addNewMPDSubFileCore(dkModel, TString("sub"), true, nullptr, false);
    ASSERT_TRUE(second);
    // Creating the file and the subfile may send notices of their own, so the record is emptied
    // just before the step under test.
    hub.kinds.clear();
    ASSERT_TRUE(file->removeSubFile(second));
    EXPECT_EQ(hub.kinds, std::vector<int>{nkSubFileRemoved});
}

// A subfile made main is announced with the former main subfile, so that lists and menus that
// show the main subfile follow.
TEST(TLDrawManager, ANewMainSubfileIsAnnounced) {
    mantest::FakeHub hub;
    TLDrawManager manager;
    TLibraryInstall managerInstalled{manager};
    TLDManagerLinks links;
    links.hub = &hub;
    manager.setLinks(links);
    TLDSubFile* main = manager.newFile(dkModel, nullptr);
    ASSERT_TRUE(main);
    TLDFile* file = main->file();
    TLDSubFile* second = file->addNewMPDSubFileCore(dkModel, TString("sub"), true, nullptr, false);
    ASSERT_TRUE(second);
    hub.kinds.clear();
    // Emptied along with the kinds, so that the single pair checked below comes from this change.
    hub.subFiles.clear();
    ASSERT_TRUE(file->makeMainSubFile(second));
    EXPECT_EQ(hub.kinds, std::vector<int>{nkMainSubFileChanged});
    ASSERT_EQ(hub.subFiles.size(), 1u);
    // The pair holds the new main subfile first and the former one second.
    EXPECT_EQ(hub.subFiles[0].first, second);
    EXPECT_EQ(hub.subFiles[0].second, main);
}
