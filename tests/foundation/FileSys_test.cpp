#include "foundation/platform/FileSys.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>

#include "support/TestSupport.h"

using zarvo_test::TempDir;

TEST(FileSys, PathSeparatorsConvertAtTheBoundary) {
    EXPECT_EQ(zplat::toNativePath("\\home\\u\\a.ldr"), "/home/u/a.ldr");
    EXPECT_EQ(zplat::fromNativePath("/home/u/a.ldr"), "\\home\\u\\a.ldr");
    EXPECT_EQ(zplat::toNativePath("rel\\x"), "rel/x");
}

TEST(FileSys, AtomicWriterReplacesTargetAndKeepsPermissions) {
    TempDir dir;
    std::string target = dir.file("model.ldr");
    ASSERT_TRUE(zarvo_test::writeBytes(target, "old"));
    ::chmod(target.c_str(), 0640);
    {
        zplat::AtomicFileWriter w(zplat::fromNativePath(target));
        ASSERT_TRUE(w.isOpen());
        EXPECT_EQ(zarvo_test::readBytes(target), "old");  // untouched until commit
        ASSERT_TRUE(w.write("new", 3));
        ASSERT_TRUE(w.commit());
    }
    EXPECT_EQ(zarvo_test::readBytes(target), "new");
    EXPECT_EQ(zplat::fileInfo(target).mode, 0640u);
    int entries = 0;
    zplat::listDir(dir.path(), [&](const std::string&, bool, bool) { ++entries; });
    EXPECT_EQ(entries, 1);  // no temporary file left behind
}

TEST(FileSys, AbandonedWriterLeavesOldFile) {
    TempDir dir;
    std::string target = dir.file("a.txt");
    ASSERT_TRUE(zarvo_test::writeBytes(target, "keep"));
    {
        zplat::AtomicFileWriter w(target);
        w.write("partial", 7);
    }
    EXPECT_EQ(zarvo_test::readBytes(target), "keep");
    int entries = 0;
    zplat::listDir(dir.path(), [&](const std::string&, bool, bool) { ++entries; });
    EXPECT_EQ(entries, 1);
}

TEST(FileSys, WriterInUnwritableFolderFailsWithReason) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root ignores folder permissions";
    TempDir dir;
    ::chmod(dir.path().c_str(), 0500);
    zplat::AtomicFileWriter w(dir.file("x.ldr"));
    EXPECT_FALSE(w.isOpen());
    EXPECT_FALSE(w.error().empty());
    EXPECT_FALSE(w.commit());
}

TEST(FileSys, InfoListAndFolders) {
    TempDir dir;
    std::string sub = dir.file("sub");
    ASSERT_TRUE(zplat::makeDir(sub));
    EXPECT_FALSE(zplat::makeDir(sub));
    ASSERT_TRUE(zarvo_test::writeBytes(dir.file("f.dat"), "12345"));
    auto fi = zplat::fileInfo(dir.file("f.dat"));
    EXPECT_TRUE(fi.exists && fi.isFile && !fi.isDir);
    EXPECT_EQ(fi.size, 5);
    EXPECT_TRUE(zplat::setFileTime(dir.file("f.dat"), 1000000000, 0));
    EXPECT_EQ(zplat::fileInfo(dir.file("f.dat")).mtime, 1000000000);
    int dirs = 0, files = 0;
    ASSERT_TRUE(zplat::listDir(dir.path(), [&](const std::string&, bool isDir, bool) { isDir ? ++dirs : ++files; }));
    EXPECT_EQ(dirs, 1);
    EXPECT_EQ(files, 1);
    EXPECT_TRUE(zplat::removeDir(sub));
    EXPECT_TRUE(zplat::removeFile(dir.file("f.dat")));
    EXPECT_FALSE(zplat::fileInfo(dir.file("f.dat")).exists);
    EXPECT_FALSE(zplat::listDir(dir.file("nope"), [](const std::string&, bool, bool) {}));
}

TEST(FileSys, AtomicWriterThroughSymlinkReplacesLinkTarget) {
    TempDir dir;
    std::string real = dir.file("real.ldr");
    std::string link = dir.file("link.ldr");
    ASSERT_TRUE(zarvo_test::writeBytes(real, "old"));
    ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
    zplat::AtomicFileWriter w(link);
    ASSERT_TRUE(w.write("new", 3));
    ASSERT_TRUE(w.commit());
    EXPECT_TRUE(zplat::fileInfo(link).isSymlink);
    EXPECT_EQ(zarvo_test::readBytes(real), "new");
}

TEST(FileSys, WritableFilesAndFolders) {
    TempDir dir;
    std::string file = dir.file("a.ldr");
    ASSERT_TRUE(zarvo_test::writeBytes(file, "x"));
    EXPECT_TRUE(zplat::isWritable(zplat::fromNativePath(file)));
    EXPECT_TRUE(zplat::isWritable(dir.path()));
    EXPECT_FALSE(zplat::isWritable(dir.file("absent.ldr")));
    if (::geteuid() != 0) {
        ::chmod(file.c_str(), 0444);
        EXPECT_FALSE(zplat::isWritable(file));
    }
}

TEST(FileSys, ListedKindsFollowLinksAndKeepOddEntriesApart) {
    TempDir dir;
    ASSERT_TRUE(zplat::makeDir(dir.file("sub")));
    ASSERT_TRUE(zarvo_test::writeBytes(dir.file("f.dat"), "x"));
    ASSERT_EQ(::symlink("sub", dir.file("toSub").c_str()), 0);
    ASSERT_EQ(::symlink("f.dat", dir.file("toFile").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", dir.file("dangling").c_str()), 0);
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
    std::map<std::string, zplat::EntryKind> kinds;
    ASSERT_TRUE(zplat::listDirKinds(dir.path(), [&](const std::string& n, zplat::EntryKind k) { kinds[n] = k; }));
    using K = zplat::EntryKind;
    EXPECT_EQ(kinds, (std::map<std::string, K>{{"sub", K::folder}, {"f.dat", K::file}, {"toSub", K::folder},
                                                {"toFile", K::file}, {"dangling", K::other}, {"pipe", K::other}}));
    EXPECT_FALSE(zplat::listDirKinds(dir.file("nope"), [](const std::string&, K) {}));
}
