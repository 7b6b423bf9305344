/*
 * Exercises the resolver that turns a referenced file name into a folder, a correctly spelled
 * name, a location kind and the directory node holding the file. The configured entries become
 * primary nodes in a fixed order, and folders met later during lookups get secondary nodes behind
 * them. A lookup tries the subfiles of an MPD, then the folder of the referencing file, then the
 * primary nodes. Since lookups can extend the node list, threads sharing one list must hold a lock
 * around locate, but not while reading the file found.
 */
#include "ldraw/library/TLDSearchPathList.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "LibraryFixture.h"
#include "foundation/TStringList.h"
#include "ldraw/library/TDirListCache.h"
#include "ldraw/library/TZipDirListCache.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDSubFile.h"
#include "support/LogCapture.h"

using libtest::utf8;
using zarvo_test::LogCapture;

namespace {

// Two libraries, a models folder and a folder of the referencing file:
//   lib1 (official):   parts/3001.dat, parts/s/3001s01.dat, parts/both.dat, parts/shared.dat, p/both.dat, p/4-4disc.dat
//   lib2 (unofficial): parts/shared.dat, parts/only2.dat, p/
//   models/car.ldr, models/sub/wheel.dat
//   work/3001.DAT, work/x.ldr
struct Library {
    // The folders must exist before addEntry, because a missing one gets no node; that is why the
    // empty lib2/p/ is created. The primary nodes are then 0 lib1/parts, 1 lib1/p, 2 lib2/parts
    // and 3 lib2/p, while models and work stay unregistered.
    Library() {
        tree.add({"lib1/parts/3001.dat", "lib1/parts/s/3001s01.dat", "lib1/parts/both.dat", "lib1/parts/shared.dat",
                  "lib1/p/both.dat", "lib1/p/4-4disc.dat", "lib2/parts/shared.dat", "lib2/parts/only2.dat", "lib2/p/",
                  "models/car.ldr", "models/sub/wheel.dat", "work/3001.DAT", "work/x.ldr"});
        list.addEntry(TLDSearchPathEntry(1, tree.folder("lib1"), TString()), nullptr);
        list.addEntry(TLDSearchPathEntry(2, tree.folder("lib2"), TString()), nullptr);
    }

    struct Found {
        bool ok = false;
        std::string folder;  // relative to the tree, "/" separated, or "?" for an MPD subfile
        std::string name;
        // Starts at a value other than the lkPlain expected for a miss, so a locate that leaves
        // the kind unset is noticed.
        TLDLocationKind kind = lkNoLocation;
        TDirListCache* node = nullptr;
    };
    // Wraps locate for the tables: the name is copied because locate rewrites it in place, and the
    // folder is cut down to its part below the tree with forward slashes, so "lib1/parts/" can be
    // compared directly. For an MPD subfile the folder is reduced to "?".
    Found locate(const TString& name, const TString& folder, TLDSubFile* referencing = nullptr) {
        Found f;
        TString n(name);
        TString outFolder;
        TLDSubFile* sub = nullptr;
        f.ok = list.locate(referencing, folder, outFolder, n, sub, f.kind, f.node);
        f.name = utf8(n);
        TString rel(outFolder);
        rel.removePrefix(tree.folder());
        rel.setPathDelim(false);
        f.folder = sub ? "?" : utf8(rel);
        return f;
    }

    // The declaration order matters: list is built from the address of sources, so it has to come
    // after it, and it is then destroyed first.
    libtest::TempTree tree;
    libtest::FakeSources sources;
    TLDSearchPathList list{&sources};
};

}  // namespace

TEST(TLDSearchPathList, ResolvesInTheOrderOfTheLocations) {
    Library lib;
    const TString work = lib.tree.folder("work");
    const TString models = lib.tree.folder("models");
    const std::string absolute = utf8(lib.tree.folder());
    struct Case {
        const char* what;
        std::string name;
        TString folder;
        bool found;
        const char* inFolder;
        const char* asName;
        int kind;
    };
    // Taking "S\3001S01.DAT" from models: that folder has no s below it, so node 0 answers. The
    // folder stays lib1/parts/ and the sub-folder moves into the name as "s\3001s01.dat". An
    // absolute path into a parts folder still gets the kind of that library. A miss leaves the
    // folder empty, the kind lkPlain and the node null.
    const Case cases[] = {
        {"the referencing folder beats the library", "3001.dat", work, true, "work/", "3001.DAT", lkPlain},
        {"library when the folder lacks it", "3001.dat", models, true, "lib1/parts/", "3001.dat", lkOffParts},
        {"sub-folder of a parts folder", "S\\3001S01.DAT", models, true, "lib1/parts/", "s\\3001s01.dat", lkOffParts},
        {"parts before p", "BOTH.dat", models, true, "lib1/parts/", "both.dat", lkOffParts},
        {"p after parts", "4-4disc.dat", models, true, "lib1/p/", "4-4disc.dat", lkOffPrims},
        {"the first library wins", "shared.dat", models, true, "lib1/parts/", "shared.dat", lkOffParts},
        {"the second library", "only2.dat", TString(), true, "lib2/parts/", "only2.dat", lkUnoffParts},
        {"relative to the referencing file", "..\\models\\car.ldr", work, true, "models/", "car.ldr", lkPlain},
        {"relative with slashes", "../models/CAR.LDR", work, true, "models/", "car.ldr", lkPlain},
        {"a name with a folder part", "sub/wheel.dat", models, true, "models/", "sub\\wheel.dat", lkPlain},
        {"absolute into a parts folder", absolute + "lib1\\parts\\3001.dat", work, true, "lib1/parts/", "3001.dat",
         lkOffParts},
        {"absolute in another case", absolute + "MODELS\\Car.ldr", TString(), true, "models/", "car.ldr", lkPlain},
        {"missing", "Missing.DAT", work, false, "", "missing.dat", lkPlain},
        {"above the root", "..\\..\\..\\..\\..\\..\\..\\..\\..\\x.dat", work, false, "",
         "..\\..\\..\\..\\..\\..\\..\\..\\..\\x.dat", lkPlain},
        {"empty", "", work, false, "", "", lkPlain},
    };
    for (const Case& c : cases) {
        const Library::Found f = lib.locate(TString(c.name, true), c.folder);
        EXPECT_EQ(f.ok, c.found) << c.what;
        EXPECT_EQ(f.folder, c.inFolder) << c.what;
        EXPECT_EQ(f.name, c.asName) << c.what;
        EXPECT_EQ(f.kind, c.kind) << c.what;
        EXPECT_EQ(f.node != nullptr, c.found) << c.what;
    }
}

TEST(TLDSearchPathList, AnMpdSubfileWinsOverEveryFolder) {
    Library lib;
    // Both places that a normal lookup would try get a wheel.dat, so a wrong order would return a
    // file from disk.
    lib.tree.add("work/wheel.dat", "0 wheel on disk\r\n");
    lib.tree.add("lib1/parts/wheel.dat", "0 wheel in the library\r\n");
    // The first section references Wheel.dat and the second defines it, so the lookup starts from
    // the main subfile and must end at its sibling.
    lib.tree.add("work/car.mpd",
                 "0 FILE car.ldr\r\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 Wheel.dat\r\n0 FILE Wheel.dat\r\n4 16 0 0 0 1 0 0 1 1 0 "
                 "0 1 0\r\n");
    // The subfiles come into being when the file is loaded, so load has to succeed before they can
    // take part in a lookup.
    TLDFile file(lib.tree.file("work/car.mpd"), TString("car.mpd"), lkPlain, dkUnknown, false, false);
    ASSERT_TRUE(file.load());
    ASSERT_TRUE(file.isMPD());
    const Library::Found f = lib.locate(TString("WHEEL.DAT"), lib.tree.folder("work"), file.mainSubFile());
    EXPECT_TRUE(f.ok);
    EXPECT_EQ(f.folder, "?");
    // The spelling comes from the FILE line, not from the name asked for.
    EXPECT_EQ(f.name, "Wheel.dat");
    EXPECT_EQ(f.kind, lkPlain);
    // No directory node holds a subfile, so a caller must look at sub before using the node.
    EXPECT_EQ(f.node, nullptr);
    // Called directly this time, because the wrapper drops the subfile and shortens the folder.
    TString name("wheel.dat"), folder;
    TLDSubFile* sub = nullptr;
    TLDLocationKind kind = lkNoLocation;
    TDirListCache* node = nullptr;
    ASSERT_TRUE(lib.list.locate(file.mainSubFile(), file.path(), folder, name, sub, kind, node));
    // The folder of a subfile is the full path of its MPD followed by a question mark, which no
    // folder on disk would produce.
    EXPECT_EQ(folder, file.path() + file.name() + TString("?"));
    EXPECT_EQ(sub, file.subFiles()[1]);
}

// A folder must map to the same node however it is reached, or repeated lookups would keep growing
// the list.
TEST(TLDSearchPathList, EveryFolderKeepsOneNode) {
    Library lib;
    const std::string root = utf8(lib.tree.folder());
    // The models folder is not a configured location, so this first lookup brings in its node; the
    // count is taken afterwards.
    lib.locate(TString(root + "models\\car.ldr", true), TString());
    const int nodes = lib.list.count();
    // The four lookups reach one file by exact absolute path, by absolute path in another case,
    // through the referencing folder and by a relative path.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(lib.locate(TString(root + "models\\car.ldr", true), TString()).ok);
        EXPECT_TRUE(lib.locate(TString(root + "Models\\CAR.ldr", true), TString()).ok);
        EXPECT_TRUE(lib.locate(TString("car.ldr"), lib.tree.folder("models")).ok);
        EXPECT_TRUE(lib.locate(TString("..\\models\\car.ldr"), lib.tree.folder("work")).ok);
    }
    EXPECT_EQ(lib.list.count(), nodes);
    // once the parts folder is listed, its "s" child is the node of an absolute path into it
    ASSERT_TRUE(lib.locate(TString("s\\3001s01.dat"), TString()).ok);
    // With false the path is compared exactly, so the child node must carry the spelling found on
    // disk.
    TDirListCache* child = lib.list.findByPath(lib.tree.folder("lib1/parts/s"), false);
    ASSERT_NE(child, nullptr);
    const int listed = lib.list.count();
    const Library::Found f = lib.locate(TString(root + "lib1\\parts\\s\\3001s01.dat", true), TString());
    EXPECT_TRUE(f.ok);
    EXPECT_EQ(f.node, child);
    // Reached through the s folder itself, the file is lkPlain and its name has no folder part;
    // asked for as "s\3001s01.dat" it would belong to the parts node with lkOffParts.
    EXPECT_EQ(f.kind, lkPlain);
    EXPECT_EQ(f.name, "3001s01.dat");
    EXPECT_EQ(lib.list.count(), listed);
}

TEST(TLDSearchPathList, BuildsPrimaryNodesAndLogsTheOrder) {
    libtest::TempTree tree;
    tree.add({"lib/parts/", "lib/P/", "user/", "unoff/parts/"});  // "P" in another case
    libtest::FakeSources sources;
    TLDSearchPathList list(&sources);
    LogCapture log;
    list.logOrder(log.sink());
    EXPECT_TRUE(log.hasWarning("No search paths known."));
    // Added first on purpose, yet it must end up at index 4, behind the primary nodes.
    list.addDir(tree.folder("user"), nullptr);  // secondary nodes stay behind the primary ones
    list.addEntry(TLDSearchPathEntry(1, tree.folder("lib"), TString("\\sh\\")), log.sink());
    list.addEntry(TLDSearchPathEntry(2, tree.folder("unoff"), TString()), log.sink());
    list.addEntry(TLDSearchPathEntry(0, tree.folder("user"), TString()), log.sink());
    // A folder that does not exist is reported and gets no node, so the donors entry adds nothing
    // to the counts below.
    list.addEntry(TLDSearchPathEntry(3, tree.folder("gone"), TString()), log.sink());
    EXPECT_TRUE(log.hasWarning("Directory \"" + tree.native("unoff") + "/p/\" does not exist.")) << log.dump();
    EXPECT_TRUE(log.hasWarning("Directory \"" + tree.native("gone") + "/\" does not exist."));
    // The primary nodes are the two of lib, the parts folder of unoff and the user folder. The
    // user folder also keeps its earlier secondary node, which makes five in total.
    ASSERT_EQ(list.primaryCount(), 4);
    ASSERT_EQ(list.count(), 5);
    const std::pair<std::string, int> expected[] = {
        {"lib/parts/", lkOffParts}, {"lib/P/", lkOffPrims}, {"unoff/parts/", lkUnoffParts}, {"user/", lkUserSource}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list.node(i)->path(), tree.folder(expected[i].first)) << i;
        EXPECT_EQ(list.node(i)->kind(), expected[i].second) << i;
    }
    // The path keeps the spelling "P" from disk, while the sub-path has the standard lower-case
    // form.
    EXPECT_EQ(utf8(list.node(1)->subPath()), "p\\");
    EXPECT_EQ(list.node(4)->kind(), lkPlain);
    // The library root is given without its closing delimiter, so the last character is cut off
    // for the comparison.
    EXPECT_EQ(list.getLibraryRoot(), tree.folder("lib").mid(0, tree.folder("lib").length() - 1));

    // Without this, the warnings from the set-up would be counted among the lines checked next.
    log.clear();
    list.logOrder(log.sink());
    const std::vector<std::string> lines = log.messages();
    // One heading and four primary nodes make five lines; the secondary node is not part of the
    // search order.
    ASSERT_EQ(lines.size(), 5u) << log.dump();
    EXPECT_EQ(lines[0], "Current search order (4 directories):");
    EXPECT_EQ(lines[1], "\"" + tree.native("lib") + "/parts/\" (using shadow: \"/sh/parts/\")");
    EXPECT_EQ(lines[4], "\"" + tree.native("user") + "/\"");
}

TEST(TLDSearchPathList, ArchiveLibrariesGetArchiveNodes) {
    libtest::TempTree tree;
    ASSERT_TRUE(zarvo_test::writeBytes(
        tree.native("lib.zip"),
        libtest::buildZip({{"ldraw/parts/3001.dat", "0 a\r\n"}, {"ldraw/parts/s/3001s01.dat", "0 b\r\n"},
                           {"ldraw/p/4-4disc.dat", "0 c\r\n"}, {"ldraw/LDConfig.ldr", "0 d\r\n"}})
            .bytes));
    // This archive has neither an ldraw folder nor parts and p folders, so its top level itself
    // has to serve as the parts folder.
    ASSERT_TRUE(zarvo_test::writeBytes(tree.native("flat.zip"), libtest::buildZip({{"9999.dat", "0 e\r\n"}}).bytes));
    libtest::FakeSources sources;
    TLDSearchPathList list(&sources);
    list.addEntry(TLDSearchPathEntry(1, tree.file("lib.zip"), TString()), nullptr);
    list.addEntry(TLDSearchPathEntry(2, tree.file("flat.zip"), TString()), nullptr);
    // Two nodes come from lib.zip and one from flat.zip.
    ASSERT_EQ(list.primaryCount(), 3);
    // Inside an archive, the archive file takes the place of a folder in the path.
    const TString root = tree.file("lib.zip") + TString("\\ldraw\\");
    EXPECT_EQ(list.node(0)->path(), root + TString("parts\\"));
    EXPECT_EQ(list.node(1)->path(), root + TString("p\\"));
    EXPECT_EQ(list.node(2)->path(), tree.file("flat.zip") + TString("\\"));
    EXPECT_EQ(list.node(2)->kind(), lkUnoffParts);
    EXPECT_EQ(list.getLibraryRoot(), tree.file("lib.zip") + TString("\\ldraw"));

    TString name("S/3001S01.DAT"), folder;
    TLDSubFile* sub = nullptr;
    TLDLocationKind kind = lkNoLocation;
    TDirListCache* node = nullptr;
    ASSERT_TRUE(list.locate(nullptr, TString(), folder, name, sub, kind, node));
    EXPECT_EQ(folder, root + TString("parts\\"));
    EXPECT_EQ(utf8(name), "s\\3001s01.dat");
    EXPECT_EQ(kind, lkOffParts);
    TStringList lines;
    // Reads with the name locate has corrected, sub-folder included, since it is relative to the
    // folder of the node.
    ASSERT_TRUE(node->readFileLines(name, lines, nullptr));
    EXPECT_EQ(utf8(lines[0]), "0 b");
    // The previous lookup overwrote the name, so it is set again before the next one.
    name = TString("9999.dat");
    ASSERT_TRUE(list.locate(nullptr, TString(), folder, name, sub, kind, node));
    EXPECT_EQ(kind, lkUnoffParts);

    // a file of the archive by its name below the root: the node of its folder, made by the listing
    TString inParts("parts\\s\\3001s01.dat");
    // The archive of the first entry was opened first and therefore sits at index 0. The call
    // shortens its argument to the name within the folder of the returned node.
    EXPECT_EQ(list.nodeForArchiveFile(sources.zips[0].get(), inParts), list.findByPath(root + TString("parts\\s\\"), false));
    EXPECT_EQ(utf8(inParts), "3001s01.dat");
    TString inP("p\\4-4disc.dat");
    // The p folder already has a primary node, which must be reused instead of getting a second
    // one.
    EXPECT_EQ(list.nodeForArchiveFile(sources.zips[0].get(), inP), list.node(1));
    EXPECT_EQ(utf8(inP), "4-4disc.dat");
    // a folder without a node gets one
    TString top("LDConfig.ldr");
    TDirListCache* rootNode = list.nodeForArchiveFile(sources.zips[0].get(), top);
    ASSERT_NE(rootNode, nullptr);
    EXPECT_EQ(rootNode->path(), root);
    EXPECT_EQ(utf8(top), "LDConfig.ldr");
    ASSERT_TRUE(rootNode->readFileLines(top, lines, nullptr));
    EXPECT_EQ(utf8(lines[0]), "0 d");
    // a referencing folder inside the archive is an archive folder, never a folder on disk
    name = TString("3001s01.dat");
    ASSERT_TRUE(list.locate(nullptr, root + TString("parts\\s\\"), folder, name, sub, kind, node));
    EXPECT_EQ(node->storageType(), TDirListCache::stArchive);
}

TEST(TLDSearchPathList, ClassifiesPathsByTheirPrimaryLocation) {
    Library lib;
    struct Case {
        std::string path;  // below the tree
        bool primary;
        const char* folder;
        const char* name;
        int kind;
    };
    // Under a primary node, the rest of the path becomes the name, sub-folders included; otherwise
    // the path is cut at its last delimiter. The file itself need not exist: lib2/p/x.dat is not
    // in the tree and is still classified.
    const Case cases[] = {
        {"lib1/parts/s/3001s01.dat", true, "lib1/parts/", "s\\3001s01.dat", lkOffParts},
        {"lib2/p/x.dat", true, "lib2/p/", "x.dat", lkUnoffPrims},
        {"models/car.ldr", false, "models/", "car.ldr", lkPlain},
        {"LIB1/parts/3001.dat", false, "LIB1/parts/", "3001.dat", lkPlain},  // exact comparison
    };
    for (const Case& c : cases) {
        TString path = lib.tree.file(c.path);
        TString folder, name;
        TLDLocationKind kind = lkNoLocation;
        TDirListCache* node = nullptr;
        EXPECT_EQ(lib.list.splitByLocation(path, folder, name, kind, node), c.primary) << c.path;
        EXPECT_EQ(folder, lib.tree.folder(c.folder)) << c.path;
        EXPECT_EQ(utf8(name), c.name) << c.path;
        EXPECT_EQ(kind, c.kind) << c.path;
        // Outside the primary locations the caller gets a folder and a name but no node.
        EXPECT_EQ(node != nullptr, c.primary) << c.path;
    }
    bool primary = false;
    // Unlike splitByLocation, this search ignores letter case, so LIB1/PARTS leads to node 0.
    EXPECT_EQ(lib.list.findBestMatch(lib.tree.file("LIB1/PARTS/x.dat"), primary), lib.list.node(0));
    EXPECT_TRUE(primary);
    // The true argument makes the comparison ignore letter case.
    EXPECT_EQ(lib.list.findByPath(lib.tree.folder("LIB2/P"), true), lib.list.node(3));
    EXPECT_EQ(lib.list.findBestMatch(lib.tree.file("elsewhere/x.dat"), primary), nullptr);
}

TEST(TLDSearchPathList, CollectsThePartFilesOfPartsAndDonorNodes) {
    libtest::TempTree tree;
    tree.add({"lib/parts/3001.dat", "lib/parts/s/3001s01.dat", "lib/p/4-4disc.dat", "donors/d.dat", "user/u.dat",
              "lib2/parts/3001.dat", "lib2/parts/x/y.dat"});
    libtest::FakeSources sources;
    TLDSearchPathList list(&sources);
    list.addEntry(TLDSearchPathEntry(1, tree.folder("lib"), TString()), nullptr);
    list.addEntry(TLDSearchPathEntry(3, tree.folder("donors"), TString()), nullptr);
    list.addEntry(TLDSearchPathEntry(0, tree.folder("user"), TString()), nullptr);
    list.addEntry(TLDSearchPathEntry(2, tree.folder("lib2"), TString()), nullptr);
    TStringList files;
    // A leftover entry shows that collectPartFiles empties the list before filling it.
    files.add(TString("stale"));
    list.collectPartFiles(files);
    // Three names remain: the p and user nodes are left out, and so is the s folder with its
    // subparts, while an ordinary sub-folder such as x is included.
    ASSERT_EQ(files.count(), 3);
    EXPECT_EQ(utf8(files[0]), "3001.dat");
    // The object beside a name is the node that holds the file; for a name found twice it is the
    // first node in search order.
    EXPECT_EQ(files.objectAt(0), list.node(0));
    EXPECT_EQ(utf8(files[1]), "d.dat");
    EXPECT_EQ(utf8(files[2]), "x\\y.dat");  // the second 3001.dat is already held
}

TEST(TLDSearchPathList, ConcurrentLoadersResolveUnderTheRegistryLock) {
    Library lib;
    std::mutex registry;  // the manager's file-registry lock
    // The last name leads from models to the unregistered work folder, so its node has to be added
    // while other threads are searching.
    const char* names[] = {"3001.dat", "s\\3001s01.dat", "BOTH.dat", "4-4disc.dat", "only2.dat", "sub\\wheel.dat",
                           "..\\work\\x.ldr"};
    const TString models = lib.tree.folder("models");
    // One counter per thread: the threads write to different elements, so counting needs no lock.
    std::vector<int> bad(6, 0);
    std::vector<std::thread> threads;
    // The index is captured by value, because the loop changes t while the threads already run.
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 30; ++round)
                for (const char* n : names) {
                    // The name is built anew for each lookup, since locate replaces it with the
                    // spelling on disk.
                    TString name(n), folder;
                    TLDSubFile* sub = nullptr;
                    TLDLocationKind kind = lkNoLocation;
                    TDirListCache* node = nullptr;
                    bool found;
                    {
                        // The lock covers just the lookup, which may add nodes and fill listings;
                        // the inner block releases it before the file is read.
                        std::lock_guard<std::mutex> hold(registry);
                        found = lib.list.locate(nullptr, models, folder, name, sub, kind, node);
                    }
                    // reading the file found needs no lock
                    TStringList lines;
                    // The check of found comes first because node is null after a miss. Failures
                    // are counted here and judged once, after the threads have ended.
                    if (!found || !node->readFileLines(name, lines, nullptr) || lines.count() != 1)
                        ++bad[static_cast<size_t>(t)];
                }
        });
    // All threads must be joined before the counters are read and before lib, which they use by
    // reference, goes away.
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(bad, std::vector<int>(6, 0));
}
