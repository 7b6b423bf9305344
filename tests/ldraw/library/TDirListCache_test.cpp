/*
 * Looks up files through cached folder listings, on temporary folder trees and on a zip archive
 * written for the test. A node added to a TLDSearchPathList reads its folder when a look-up needs
 * it and goes down through sub-folder nodes kept in the same list. A folder on disk is listed
 * again once it has changed, while an archive is listed once. The log messages of the listings are
 * the evidence of how often that happened. The same nodes also translate a file name into its
 * place in a shadow library.
 */
#include "ldraw/library/TDirListCache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LibraryFixture.h"
#include "foundation/TStringList.h"
#include "ldraw/library/TLDSearchPathList.h"
#include "ldraw/library/TZipDirListCache.h"
#include "support/LogCapture.h"

using libtest::utf8;
using zarvo_test::LogCapture;

namespace {

// Splits a relative path into the pieces findFile takes: "S\X\DEEP.DAT" gives "S", "X" and
// "DEEP.DAT". A name without a separator gives one piece, and a separator at the end would give an
// empty last one.
std::vector<TString> parts(const char* name) {
    std::vector<TString> out;
    TString n = TString(name).withBackslashes();
    int start = 0;
    for (;;) {
        const int at = n.find(u'\\', start);
        // For the last piece no separator is left, and the length of -1 takes the rest of the
        // string.
        out.push_back(n.mid(start, at < 0 ? -1 : at - start));
        if (at < 0)
            return out;
        start = at + 1;
    }
}

// How many listings of a folder were read, from the log.
int listings(const LogCapture& log, const TString& folder) {
    // The message shows the folder with other delimiters than TString paths use, so a copy is
    // converted before the search. The closing quote in the searched text keeps "parts" from also
    // counting the listings of "parts/s".
    TString shown(folder);
    shown.setPathDelim(false);
    int n = 0;
    for (const std::string& m : log.messages(logLevelInfo))
        if (m.find("files in directory \"" + shown.toUtf8() + "\"") != std::string::npos)
            ++n;
    return n;
}

}  // namespace

TEST(TDirListCache, FindsNamesIgnoringCaseWithTheSpellingOnDisk) {
    // The tree holds names that differ only in case, and a folder "Sub" beside a file "sub", so
    // the expectations count on a file system that keeps case apart.
    libtest::TempTree tree;
    tree.add({"parts/3001.dat", "parts/s/3001s01.dat", "parts/TWIN.dat", "parts/Twin.dat", "parts/twin.dat",
              "parts/Sub/x.dat", "parts/sub"});
    TLDSearchPathList list(nullptr);
    TDirListCache* node = list.addDir(tree.folder("parts"), nullptr);
    struct Case {
        const char* asked;
        const char* found;  // nullptr: not found
    };
    const Case cases[] = {
        {"3001.DAT", "3001.dat"},
        {"S\\3001s01.DAT", "s\\3001s01.dat"},
        {"3001.dat\\x.dat", nullptr},  // a file is no folder
        {"s", nullptr},                // a folder is no file
        {"twin.dat", "twin.dat"},      // the exact spelling wins
        {"Twin.dat", "Twin.dat"},
        {"TWIN.DAT", "TWIN.dat"},      // else the first in sorted order, whatever the disk's order
        {"SUB\\X.DAT", "Sub\\x.dat"},  // the folder of two spellings
        {"SUB", "sub"},                // and the file
        {"s\\missing.dat", nullptr},
    };
    for (const Case& c : cases) {
        // Both results start with a marker text, so that a failed search can be seen to leave the
        // name as it was.
        TString folder("unchanged");
        TString name("unchanged");
        const bool found = node->findFile(parts(c.asked), folder, name);
        EXPECT_EQ(found, c.found != nullptr) << c.asked;
        if (!found) {
            EXPECT_EQ(utf8(name), "unchanged") << c.asked;
            continue;
        }
        EXPECT_EQ(utf8(name), c.found) << c.asked;
        // The folder stays that of the node asked, and the sub-folder goes into the name:
        // "S\3001s01.DAT" gives the parts folder and "s\3001s01.dat".
        EXPECT_EQ(folder, tree.folder("parts")) << c.asked;
    }
    // the sub-folder got a node of its own, found by its path
    EXPECT_NE(list.findByPath(tree.folder("parts/s"), false), nullptr);
    TStringList lines;
    // readFileLines takes forward slashes as well, without going through parts().
    ASSERT_TRUE(node->readFileLines(TString("s/3001s01.dat"), lines, nullptr));
    EXPECT_EQ(utf8(lines[0]), "0 parts/s/3001s01.dat");
    // The path leads back to a file that exists, yet it is refused because it climbs out of the
    // node's folder with "..".
    EXPECT_FALSE(node->readFileLines(TString("..\\parts\\3001.dat"), lines, nullptr));
}

TEST(TDirListCache, RelistsOnlyAFolderThatChanged) {
    libtest::TempTree tree;
    tree.add({"parts/3001.dat", "parts/s/3001s01.dat"});
    // A folder changed just before its listing may have to be read again, as the clock tick test
    // below shows. Ageing the folders first keeps that case out of the counts here.
    tree.ageFolders();
    TLDSearchPathList list(nullptr);
    TDirListCache* node = list.addDir(tree.folder("parts"), nullptr);
    LogCapture log;
    TString folder, name;
    ASSERT_TRUE(node->findFile(parts("s\\3001s01.dat"), folder, name));
    // The repeated search must be answered from the listings already read, which is why both
    // counts below are 1 and not 2.
    ASSERT_TRUE(node->findFile(parts("s\\3001s01.dat"), folder, name));
    EXPECT_EQ(listings(log, tree.folder("parts")), 1) << log.dump();
    EXPECT_EQ(listings(log, tree.folder("parts/s")), 1);
    // The number covers sub-folders too: 3001.dat and the folder s make 2.
    EXPECT_TRUE(log.has(logLevelInfo, "Found 2 files in directory \"" + tree.native("parts") + "/\""));

    // a new file changes only its own folder's time
    tree.add({"parts/s/3002s01.dat"});
    EXPECT_TRUE(node->findFile(parts("S\\3002S01.DAT"), folder, name));
    EXPECT_EQ(utf8(name), "s\\3002s01.dat");
    EXPECT_EQ(listings(log, tree.folder("parts")), 1);
    // Only s was read a second time. A cache that dropped the whole branch on a change would show
    // 2 for parts as well.
    EXPECT_EQ(listings(log, tree.folder("parts/s")), 2);
}

TEST(TDirListCache, SeesAFileAddedInTheClockTickOfTheListing) {
    libtest::TempTree tree;
    tree.add({"parts/3001.dat"});
    TLDSearchPathList list(nullptr);
    TDirListCache* node = list.addDir(tree.folder("parts"), nullptr);
    TString folder, name;
    ASSERT_TRUE(node->findFile(parts("3001.dat"), folder, name));
    // the new file leaves the folder with the time it had when it was listed
    const zplat::FileInfo before = zplat::fileInfo(tree.native("parts"));
    tree.add({"parts/3002.dat"});
    // Putting the old time back imitates a file system whose clock did not advance between the
    // listing and the new file. Comparing folder times alone would then miss 3002.dat.
    ASSERT_TRUE(zplat::setFileTime(tree.native("parts"), before.mtime, before.mtimeNs));
    EXPECT_TRUE(node->findFile(parts("3002.dat"), folder, name));
}

TEST(TDirListCache, CollectsPartFilesOneFolderLevelDeepButNotS) {
    libtest::TempTree tree;
    // Three of these six qualify: 3001.dat, 3002.DAT and x/y.dat. The text file has the wrong
    // extension, x/z/w.dat lies two levels down, and the folder s is left out.
    tree.add({"parts/3001.dat", "parts/3002.DAT", "parts/readme.txt", "parts/x/y.dat", "parts/x/z/w.dat",
              "parts/s/a.dat"});
    libtest::FakeSources sources;
    TLDSearchPathList list(&sources);
    TDirListCache* node = list.addDir(tree.folder("parts"), nullptr);
    TStringList files;
    node->collectPartFiles(files);
    node->collectPartFiles(files);  // names already held are not added again
    ASSERT_EQ(files.count(), 3);
    EXPECT_EQ(utf8(files[0]), "3001.dat");
    EXPECT_EQ(utf8(files[1]), "3002.DAT");
    EXPECT_EQ(utf8(files[2]), "x\\y.dat");
    for (int i = 0; i < files.count(); ++i)
        EXPECT_EQ(files.objectAt(i), node);  // the prefix owner for the sub-folder's files too

    TStringList direct;
    // Asked directly, the node of x gives the bare "y.dat". The "x\" seen above is added by the
    // parent's collection.
    list.findByPath(tree.folder("parts/x"), false)->collectFiles(direct, nullptr, TString());
    ASSERT_EQ(direct.count(), 1);
    EXPECT_EQ(utf8(direct[0]), "y.dat");
    // The extensions are asked of the sources at the time of the call: the node and its listing
    // exist already, yet the next collection gives the text file and no .dat file.
    sources.inventoryExt = {"txt"};
    direct.clear();
    node->collectFiles(direct, nullptr, TString());
    ASSERT_EQ(direct.count(), 1);
    EXPECT_EQ(utf8(direct[0]), "readme.txt");
}

TEST(TDirListCache, ShadowFolderAndPathFollowTheShadowLibrary) {
    libtest::TempTree tree;
    // A path ending in a slash makes an empty folder. lib has both parts and p, while lib2 and
    // lib3 have parts only.
    tree.add({"lib/parts/", "lib/p/", "lib2/parts/", "lib3/parts/", "shadow/parts/s/a.dat"});
    libtest::FakeSources sources;
    TLDSearchPathList list(&sources);
    list.addEntry(TLDSearchPathEntry(1, tree.folder("lib"), TString("\\sh\\lib.csl")), nullptr);
    list.addEntry(TLDSearchPathEntry(2, tree.folder("lib2"), tree.folder("shadow")), nullptr);
    list.addEntry(TLDSearchPathEntry(1, tree.folder("lib3"), TString("none")), nullptr);
    // lib contributes two nodes, parts and then p, and the other two libraries one each, which
    // fixes the indices 0 to 3 used below.
    ASSERT_EQ(list.primaryCount(), 4);
    TDirListCache* archiveShadow = list.node(0);
    TDirListCache* primsNode = list.node(1);
    TDirListCache* folderShadow = list.node(2);
    TDirListCache* none = list.node(3);

    struct Case {
        const char* what;
        TDirListCache* node;
        bool archive, folder;
        std::string shadowFolder, shadowPath;  // of "s/a.dat"
    };
    const std::string shadow = utf8(tree.folder("shadow"));
    // The shadow's form decides the case: a .csl path is an archive, a folder path is a folder,
    // and "none" gives empty strings. The .csl file does not exist, so the paths must be built
    // from text without opening it. Each node appends its own part, so the p node gets "\p\" where
    // the parts node gets "\parts\".
    const Case cases[] = {
        {"csl", archiveShadow, true, false, "\\sh\\lib.csl\\parts\\", "\\sh\\lib.csl\\parts\\s\\a.dat"},
        {"csl, p node", primsNode, true, false, "\\sh\\lib.csl\\p\\", "\\sh\\lib.csl\\p\\s\\a.dat"},
        {"folder", folderShadow, false, true, shadow + "parts\\", shadow + "parts\\s\\a.dat"},
        {"none", none, false, false, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.node->hasArchiveShadow(), c.archive) << c.what;
        EXPECT_EQ(c.node->hasFolderShadow(), c.folder) << c.what;
        EXPECT_EQ(utf8(c.node->getShadowFolder()), c.shadowFolder) << c.what;
        EXPECT_EQ(utf8(c.node->getShadowPath(TString("s/a.dat"))), c.shadowPath) << c.what;
        // locationInfo repeats the same facts in one value and must agree with the single getters
        // for each node.
        const TLDLocationInfo info = c.node->locationInfo();
        EXPECT_EQ(info.hasShadow, c.archive || c.folder) << c.what;
        EXPECT_EQ(info.shadowIsFolder, c.folder) << c.what;
        EXPECT_EQ(utf8(info.shadowPrefix), c.shadowFolder) << c.what;
        EXPECT_FALSE(info.isArchive);
    }
    TStringList lines;
    TString path;
    // Reading goes through to the real shadow folder and reports the path it used. Without a
    // shadow it fails, as does a name that climbs out with "..".
    ASSERT_TRUE(folderShadow->readShadow(TString("s/a.dat"), lines, path, nullptr));
    EXPECT_EQ(path, tree.file("shadow/parts/s/a.dat"));
    EXPECT_FALSE(none->readShadow(TString("s/a.dat"), lines, path, nullptr));
    EXPECT_FALSE(folderShadow->readShadow(TString("..\\..\\x.dat"), lines, path, nullptr));
}

TEST(TZipDirListCache, ListsOnceWithSubFolderNodesOfTheSameArchive) {
    libtest::TempTree tree;
    ASSERT_TRUE(zarvo_test::writeBytes(tree.native("lib.zip"), libtest::buildZip({{"ldraw/parts/3001.dat", "0 a\r\n"},
                                                                                  {"ldraw/parts/s/3001s01.dat", "0 b\r\n"},
                                                                                  {"ldraw/parts/s/x/deep.dat", "0 c\r\n"},
                                                                                  {"ldraw/p/4-4disc.dat", "0 d\r\n"}})
                                                                   .bytes));
    libtest::FakeSources sources;
    TLDSearchPathList list(&sources);
    list.addEntry(TLDSearchPathEntry(1, tree.file("lib.zip"), TString()), nullptr);
    // The archive holds files under ldraw/parts and ldraw/p, and each of these becomes a primary
    // node.
    ASSERT_EQ(list.primaryCount(), 2);
    TDirListCache* node = list.node(0);
    EXPECT_EQ(node->storageType(), TDirListCache::stArchive);
    EXPECT_EQ(node->path(), tree.file("lib.zip") + TString("\\ldraw\\parts\\"));
    EXPECT_EQ(node->getArchivePath(), tree.file("lib.zip"));
    EXPECT_TRUE(node->locationInfo().isArchive);

    // a node made before for a sub-folder is taken up by the listing of its parent
    TDirListCache* made = list.addArchiveDir(sources.zips[0].get(), TString("parts\\s\\"));
    // Capturing starts here, after the nodes were added, so that only messages from the searches
    // below are counted.
    LogCapture log;
    TString folder, name;
    ASSERT_TRUE(node->findFile(parts("S\\X\\DEEP.DAT"), folder, name));
    EXPECT_EQ(utf8(name), "s\\x\\deep.dat");
    ASSERT_TRUE(node->findFile(parts("s\\3001S01.dat"), folder, name));
    EXPECT_EQ(log.count(logLevelInfo), 3) << log.dump();  // parts, parts\s, parts\s\x: once each
    // A sub-folder is an entry like a file, in the same sorted list, and differs by having a child
    // node. The archive's two files below s do not show at this level.
    ASSERT_EQ(node->entryCount(), 2);
    EXPECT_EQ(utf8(node->entryName(0)), "3001.dat");
    EXPECT_EQ(utf8(node->entryName(1)), "s");
    TDirListCache* s = node->entryChild(1);
    ASSERT_EQ(s, made);
    EXPECT_EQ(s->kind(), lkPlain);
    EXPECT_EQ(static_cast<TZipDirListCache*>(s)->innerPath(), TString("parts\\s\\"));

    // The count taken here proves that reading through a sub-folder uses the nodes made by the
    // searches above, and that a failed read leaves no new node behind.
    const int nodes = list.count();
    TStringList lines;
    ASSERT_TRUE(s->readFileLines(TString("x/deep.dat"), lines, nullptr));
    EXPECT_EQ(utf8(lines[0]), "0 c");
    EXPECT_FALSE(s->readFileLines(TString("x/none.dat"), lines, log.sink()));
    EXPECT_TRUE(log.contains("Could not locate \"ldraw/parts/s/x/none.dat\""));
    EXPECT_EQ(list.count(), nodes);
}
