/*
 * Builds small folder trees in temporary directories and checks what is listed from them.
 * TDirIterator steps through one folder, TDirScanner collects sub-folders and TDirWalker collects
 * files, the last two being string lists that items can read. Native paths go in through internal,
 * and results are compared as UTF-8 with backslashes. They are mostly sorted first, since the
 * order within a directory is up to the file system. A scan replaces the former list, whereas
 * walks add to it.
 */
#include "foundation/TDirScanner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/platform/FileSys.h"
#include "support/TestSupport.h"

using zarvo_test::TempDir;

namespace {

using Texts = std::vector<std::string>;

// Items as UTF-8, with the folder prefix replaced by "@\" so expectations stay short.
Texts items(const TStringList& list, const TString& root, bool sorted = true) {
    // The prefix ends in a separator, so the root itself does not match it and stays in the result
    // as a full path.
    TString prefix(root);
    prefix.toFolderPath(true, true);
    Texts out;
    for (int i = 0; i < list.count(); ++i) {
        TString t(list[i]);
        if (t.removePrefix(prefix))
            t = TString("@\\") + t;
        out.push_back(t.toUtf8());
    }
    if (sorted)
        std::sort(out.begin(), out.end());
    return out;
}

TString internal(const std::string& nativePath) { return TString(zplat::fromNativePath(nativePath), true); }

// root: A.LDR b.dat c.mpd d link.ldr -> A.LDR, dangling -> nowhere, pipe (a fifo),
//       a/ (x.DAT, a1/ (deep.ldr)), b/
class Tree {
public:
    Tree() {
        // The folders have to exist before files are written into them.
        dirs({"a", "a/a1", "b"});
        files({"A.LDR", "b.dat", "c.mpd", "d", "a/x.DAT", "a/a1/deep.ldr"});
        // A relative target is resolved from the folder that holds the link, so this works
        // wherever the temporary directory lies. symlink does not check its target, which is why
        // the dangling link can be created too.
        EXPECT_EQ(::symlink("A.LDR", dir.file("link.ldr").c_str()), 0);
        EXPECT_EQ(::symlink("nowhere", dir.file("dangling").c_str()), 0);
        EXPECT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
    }
    void dirs(std::initializer_list<const char*> names) {
        for (const char* n : names)
            EXPECT_TRUE(zplat::makeDir(dir.file(n))) << n;
    }
    void files(std::initializer_list<const char*> names) {
        for (const char* n : names)
            EXPECT_TRUE(zarvo_test::writeBytes(dir.file(n), "0 x\r\n")) << n;
    }
    TString root() const { return internal(dir.path()); }

    TempDir dir;
};

TEST(TDirIterator, ListsFilteredEntriesWithBackslashPaths) {
    Tree tree;
    // given with "/" separators and no trailing separator
    TDirIterator it(TString(tree.dir.path(), true), true, true);
    EXPECT_EQ(it.folder.str(), (tree.root() + TString("\\")).str());
    // first tells whether the folder could be read, and valid whether there is a current entry. A
    // readable folder without a matching entry therefore gives true and then an invalid iterator,
    // while a missing one gives false.
    ASSERT_TRUE(it.first());
    Texts all, fileFlags;
    for (; it.valid; it.next()) {
        EXPECT_EQ(it.fullPath.str().substr(0, it.folder.length()), it.folder.str());
        all.push_back(it.fullPath.mid(it.folder.length()).toUtf8());
        if (it.isFile)
            fileFlags.push_back(it.name.toUtf8());
        if (it.name == TString("link.ldr")) {
            EXPECT_TRUE(it.isSymlink);
        }
    }
    std::sort(all.begin(), all.end());
    std::sort(fileFlags.begin(), fileFlags.end());
    // the fifo and the dangling link are neither files nor folders
    EXPECT_EQ(all, (Texts{"A.LDR", "a\\", "b.dat", "b\\", "c.mpd", "d", "link.ldr"}));
    EXPECT_EQ(fileFlags, (Texts{"A.LDR", "b.dat", "c.mpd", "d", "link.ldr"}));
    EXPECT_FALSE(it.next());

    TDirIterator folders(tree.root(), false, true);
    ASSERT_TRUE(folders.first());
    int n = 0;
    for (; folders.valid; folders.next(), ++n)
        EXPECT_FALSE(folders.isFile);
    EXPECT_EQ(n, 2);

    TDirIterator files(tree.root(), true, false);
    ASSERT_TRUE(files.first());
    // Folder paths end in a backslash, so the last character is enough to show that no folder
    // slipped in.
    for (; files.valid; files.next())
        EXPECT_NE(files.fullPath.last(), u'\\');

    TDirIterator nothing(tree.root(), false, false);
    EXPECT_TRUE(nothing.first());
    EXPECT_FALSE(nothing.valid);

    TempDir emptyDir;
    // Even an empty directory contains "." and "..", so this also shows that neither is reported.
    TDirIterator empty(internal(emptyDir.path()), true, true);
    EXPECT_TRUE(empty.first());
    EXPECT_FALSE(empty.valid);
    EXPECT_FALSE(empty.next());

    TDirIterator missing(internal(tree.dir.file("missing")), true, true);
    EXPECT_FALSE(missing.first());
    EXPECT_FALSE(missing.valid);
    EXPECT_FALSE(missing.next());

    TDirIterator closed(tree.root(), true, true);
    EXPECT_FALSE(closed.next());  // before first
    ASSERT_TRUE(closed.first());
    closed.close();
    EXPECT_FALSE(closed.valid);
    EXPECT_FALSE(closed.next());
}

TEST(TDirScanner, ListsSubFoldersDepthFirst) {
    Tree tree;
    const TString root = tree.root();
    TDirScanner scanner;
    // The first scan has to drop this item, or it would turn up in the comparison.
    scanner.add(TString("stale"));

    scanner.scan(root, true, false, false, false);
    EXPECT_EQ(items(scanner, root), (Texts{"@\\a", "@\\a\\a1", "@\\b"}));
    // pre-order: a folder is followed by everything below it
    const Texts listed = items(scanner, root, false);
    // Whether a or b comes first depends on the directory, so only the direct neighbour of a is
    // checked, in the unsorted list.
    const auto a = std::find(listed.begin(), listed.end(), "@\\a");
    ASSERT_NE(a, listed.end());
    ASSERT_NE(a + 1, listed.end());
    EXPECT_EQ(*(a + 1), "@\\a\\a1");

    struct Case {
        // The flags stand in the order of scan's parameters after the root.
        bool recursive, namesOnly, includeRoot, markFolders;
        Texts expected;
    };
    const std::string rootText = root.toUtf8();
    const Case cases[] = {
        {false, false, false, false, {"@\\a", "@\\b"}},
        {true, false, false, true, {"@\\a\\", "@\\a\\a1\\", "@\\b\\"}},
        {true, true, false, false, {"a", "a1", "b"}},
        {true, true, true, true, {"a1\\", "a\\", "b\\"}},  // names only: no root
        {false, false, true, false, {"@\\a", "@\\b", rootText}},
    };
    for (const Case& c : cases) {
        scanner.scan(root, c.recursive, c.namesOnly, c.includeRoot, c.markFolders);
        const Texts shortened = items(scanner, root);
        if (c.includeRoot && !c.namesOnly) {
            EXPECT_EQ(scanner[0].toUtf8(), rootText);  // the root comes first, unchanged
        }
        Texts expected = c.expected;
        // The root's text changes with the temporary directory, so its place among the sorted
        // items is known only at run time.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(shortened, expected) << c.recursive << c.namesOnly << c.includeRoot << c.markFolders;
    }

    scanner.scan(internal(tree.dir.file("missing")), true, false, true, false);
    EXPECT_EQ(scanner.count(), 1);  // only the requested root
}

TEST(TDirWalker, ListsFilesWithAnExtensionFilter) {
    Tree tree;
    const TString root = tree.root();
    TDirWalker walker;
    walker.walk(root, false, false);
    EXPECT_EQ(items(walker, root), (Texts{"@\\A.LDR", "@\\b.dat", "@\\c.mpd", "@\\d", "@\\link.ldr"}));

    walker.clear();
    // Extensions match regardless of case: "LDR" lets link.ldr through and "dat" later finds
    // x.DAT. Once a filter is set, d, which has no extension, is dropped along with c.mpd.
    walker.extensions.add(TString("LDR"), -1);
    walker.extensions.add(TString("dat"), -1);
    walker.walk(root, false, false);
    EXPECT_EQ(items(walker, root), (Texts{"@\\A.LDR", "@\\b.dat", "@\\link.ldr"}));

    // Empties the list but keeps the extensions, so the next walk is still filtered.
    walker.clear();
    walker.walk(root, true, true);
    EXPECT_EQ(items(walker, root), (Texts{"A.LDR", "a\\a1\\deep.ldr", "a\\x.DAT", "b.dat", "link.ldr"}));

    // several walks add up
    walker.walk(internal(tree.dir.file("a")), false, true);
    // Five files from the walk above plus x.DAT. deep.ldr is not added again because this walk
    // does not descend, and the new path is relative to a, not to the root.
    EXPECT_EQ(walker.count(), 6);
    EXPECT_EQ(walker[5].toUtf8(), "x.DAT");

    walker.clear();
    walker.walk(internal(tree.dir.file("missing")), true, false);
    EXPECT_EQ(walker.count(), 0);
}

TEST(TDirScanner, SymbolicLinkLoopsAreNotFollowed) {
    TempDir outside;
    ASSERT_TRUE(zarvo_test::writeBytes(outside.file("g.ldr"), "0\r\n"));
    TempDir dir;
    ASSERT_TRUE(zplat::makeDir(dir.file("sub")));
    ASSERT_TRUE(zarvo_test::writeBytes(dir.file("sub/f.ldr"), "0\r\n"));
    ASSERT_EQ(::symlink("..", dir.file("sub/up").c_str()), 0);    // back to the root
    ASSERT_EQ(::symlink(".", dir.file("sub/self").c_str()), 0);   // to itself
    ASSERT_EQ(::symlink(outside.path().c_str(), dir.file("ext").c_str()), 0);  // a plain link, no loop
    const TString root = internal(dir.path());

    TDirScanner scanner;
    scanner.scan(root, true, false, false, false);
    // self and up are listed but not entered, since their targets, sub and the root, are already
    // on the way down. ext leads outside the tree and is entered, as ext\g.ldr below shows.
    EXPECT_EQ(items(scanner, root), (Texts{"@\\ext", "@\\sub", "@\\sub\\self", "@\\sub\\up"}));

    TDirWalker walker;
    walker.extensions.add(TString("ldr"));
    walker.walk(root, true, true);
    EXPECT_EQ(items(walker, root), (Texts{"ext\\g.ldr", "sub\\f.ldr"}));
}

}  // namespace
