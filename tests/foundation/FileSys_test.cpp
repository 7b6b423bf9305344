/*
 * Exercises path conversion, file queries and atomic writing against real files, links, pipes and
 * sockets. A writer is opened on a target, takes bytes through write() and makes them the target's
 * content only at commit(), so the tests look at the target before, between and after these steps.
 * The writer tests that count folder entries do so last, because a leftover temporary file would
 * show up there as one entry too many. While an AtomicWriteBatch is active, commits join it
 * without being handed the batch, and the targets change in finish(). Permissions behave
 * differently for root, so some tests skip or pick other values when the effective user is 0.
 */
#include "foundation/platform/FileSys.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include <map>
#include <string>
#include <vector>

#include "support/TestSupport.h"

using zarvo_test::TempDir;

TEST(FileSys, PathSeparatorsConvertAtTheBoundary) {
    EXPECT_EQ(zplat::toNativePath("\\home\\u\\a.ldr"), "/home/u/a.ldr");
    EXPECT_EQ(zplat::fromNativePath("/home/u/a.ldr"), "\\home\\u\\a.ldr");
    // A relative path is converted too and does not gain a leading separator.
    EXPECT_EQ(zplat::toNativePath("rel\\x"), "rel/x");
}

TEST(FileSys, AtomicWriterReplacesTargetAndKeepsPermissions) {
    TempDir dir;
    std::string target = dir.file("model.ldr");
    ASSERT_TRUE(zarvo_test::writeBytes(target, "old"));
    ::chmod(target.c_str(), 0640);
    {
        // The block ends the writer's life before the folder is counted, so the count also covers
        // what its destructor does.
        zplat::AtomicFileWriter w(zplat::fromNativePath(target));
        ASSERT_TRUE(w.isOpen());
        EXPECT_EQ(zarvo_test::readBytes(target), "old");  // untouched until commit
        ASSERT_TRUE(w.write("new", 3));
        ASSERT_TRUE(w.commit());
    }
    EXPECT_EQ(zarvo_test::readBytes(target), "new");
    // 0640 differs from the 0644 a new file gets under the common umask 022, so this match shows
    // the old file's bits were carried over.
    EXPECT_EQ(zplat::fileInfo(target).mode, 0640u);
    int entries = 0;
    // Expecting exactly one entry also relies on listDir not reporting "." and "..".
    zplat::listDir(dir.path(), [&](const std::string&, bool, bool) { ++entries; });
    EXPECT_EQ(entries, 1);  // no temporary file left behind
}

TEST(FileSys, AbandonedWriterLeavesOldFile) {
    TempDir dir;
    std::string target = dir.file("a.txt");
    ASSERT_TRUE(zarvo_test::writeBytes(target, "keep"));
    {
        // The path goes in with forward slashes, unlike in the test above, so the writer has to
        // take both forms. Nothing calls commit(): leaving the block with bytes already written
        // has to discard them.
        zplat::AtomicFileWriter w(target);
        w.write("partial", 7);
    }
    EXPECT_EQ(zarvo_test::readBytes(target), "keep");
    int entries = 0;
    zplat::listDir(dir.path(), [&](const std::string&, bool, bool) { ++entries; });
    EXPECT_EQ(entries, 1);
}

TEST(FileSys, WriterInUnwritableFolderFailsWithReason) {
    // Root may create files in a folder without write permission, so the failure expected below
    // could not be provoked.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root ignores folder permissions";
    TempDir dir;
    ::chmod(dir.path().c_str(), 0500);
    // Mode 0500 lets the owner list and enter the folder but create nothing in it, so the writer
    // fails on opening, before a byte is written.
    zplat::AtomicFileWriter w(dir.file("x.ldr"));
    EXPECT_FALSE(w.isOpen());
    EXPECT_FALSE(w.error().empty());
    // Calling commit() on a writer that never opened is allowed and reports failure.
    EXPECT_FALSE(w.commit());
}

TEST(FileSys, InfoListAndFolders) {
    TempDir dir;
    std::string sub = dir.file("sub");
    ASSERT_TRUE(zplat::makeDir(sub));
    // An existing folder counts as failure, so a true result means that this call made it.
    EXPECT_FALSE(zplat::makeDir(sub));
    ASSERT_TRUE(zarvo_test::writeBytes(dir.file("f.dat"), "12345"));
    auto fi = zplat::fileInfo(dir.file("f.dat"));
    EXPECT_TRUE(fi.exists && fi.isFile && !fi.isDir);
    EXPECT_EQ(fi.size, 5);
    EXPECT_TRUE(zplat::setFileTime(dir.file("f.dat"), 1000000000, 0));
    // A fixed moment in the past cannot be mistaken for the time at which the file was just
    // written.
    EXPECT_EQ(zplat::fileInfo(dir.file("f.dat")).mtime, 1000000000);
    int dirs = 0, files = 0;
    ASSERT_TRUE(zplat::listDir(dir.path(), [&](const std::string&, bool isDir, bool) { isDir ? ++dirs : ++files; }));
    EXPECT_EQ(dirs, 1);
    EXPECT_EQ(files, 1);
    // The folder is still empty here, as f.dat lies beside it and not in it.
    EXPECT_TRUE(zplat::removeDir(sub));
    EXPECT_TRUE(zplat::removeFile(dir.file("f.dat")));
    EXPECT_FALSE(zplat::fileInfo(dir.file("f.dat")).exists);
    // A folder that cannot be opened gives false, which lets a caller tell it from one without
    // entries.
    EXPECT_FALSE(zplat::listDir(dir.file("nope"), [](const std::string&, bool, bool) {}));
}

TEST(FileSys, AtomicWriterThroughSymlinkReplacesLinkTarget) {
    TempDir dir;
    std::string real = dir.file("real.ldr");
    std::string link = dir.file("link.ldr");
    ASSERT_TRUE(zarvo_test::writeBytes(real, "old"));
    // Renaming a new file onto the link's own name would replace the link and leave real.ldr with
    // the old bytes, so the writer has to find the file behind the link first.
    ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
    zplat::AtomicFileWriter w(link);
    ASSERT_TRUE(w.write("new", 3));
    ASSERT_TRUE(w.commit());
    // The writer is still alive here: the result has to be in place when commit() returns, not
    // when the writer is destroyed.
    EXPECT_TRUE(zplat::fileInfo(link).isSymlink);
    EXPECT_EQ(zarvo_test::readBytes(real), "new");
}

// A node that is not a regular file (a pipe, a socket, a link to a pipe, a pipe made while the
// file was written) is refused with a reason and stays what it was; no temporary file is left.
TEST(FileSys, AtomicWriterLeavesPipesAndSocketsAlone) {
    TempDir dir;
    const std::string fifo = dir.file("fifo"), sock = dir.file("sock"), link = dir.file("link"),
                      late = dir.file("late");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Strictly less, because the copy below takes the terminating zero as well: a path of 40
    // characters needs 41 bytes.
    ASSERT_LT(sock.size(), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, sock.c_str(), sock.size() + 1);
    // bind() alone creates the socket node on disk; nobody has to listen for this test.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::symlink(fifo.c_str(), link.c_str()), 0);
    // Uses lstat so that a link is reported as a link and not as the pipe behind it; a missing
    // node gives 0, which matches none of the kinds expected below.
    auto kindOf = [](const std::string& p) {
        struct stat st;
        return ::lstat(p.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
    };
    // A plain blocking open of a pipe for writing waits until a reader appears, and there is none
    // here, so the refusal must come without such an open or the test would hang.
    for (const std::string& target : {fifo, sock, link}) {
        zplat::AtomicFileWriter w(zplat::fromNativePath(target));
        EXPECT_FALSE(w.isOpen()) << target;
        EXPECT_FALSE(w.write("new", 3)) << target;
        EXPECT_FALSE(w.commit()) << target;
        EXPECT_NE(w.error().find("not a regular file"), std::string::npos) << target << ": " << w.error();
    }
    {
        zplat::AtomicFileWriter w(late);
        ASSERT_TRUE(w.isOpen());
        ASSERT_TRUE(w.write("new", 3));
        // The name was free when the writer opened, so the check made then passed. Only a second
        // look at commit can notice the pipe, which a rename would silently replace.
        ASSERT_EQ(::mkfifo(late.c_str(), 0644), 0);
        EXPECT_FALSE(w.commit());
        EXPECT_NE(w.error().find("not a regular file"), std::string::npos) << w.error();
    }
    ::close(fd);
    EXPECT_EQ(kindOf(fifo), unsigned(S_IFIFO));
    EXPECT_EQ(kindOf(sock), unsigned(S_IFSOCK));
    EXPECT_EQ(kindOf(link), unsigned(S_IFLNK));
    EXPECT_EQ(kindOf(late), unsigned(S_IFIFO));
    int entries = 0;
    zplat::listDir(dir.path(), [&](const std::string&, bool, bool) { ++entries; });
    // The four are fifo, sock, link and late.
    EXPECT_EQ(entries, 4);
}

// A read-only file (no write bit: refused for root too), a link to one, a link to nothing and a
// loop of links are refused with a reason and stay as they were; nothing is left behind.
TEST(FileSys, AtomicWriterRefusesReadOnlyFilesAndLinksToNothing) {
    struct Case {
        const char* name;
        const char* error;
    };
    const Case cases[] = {
        {"readonly.ldr", "the file is read-only"},
        {"to-readonly.ldr", "the file is read-only"},
        {"dangling.ldr", "the target is a symbolic link to a file that does not exist; it was left as it is"},
        {"loop-a.ldr", "the target is a loop of symbolic links; it was left as it is"},
    };
    TempDir dir;
    const std::string readOnly = dir.file("readonly.ldr");
    ASSERT_TRUE(zarvo_test::writeBytes(readOnly, "old"));
    ::chmod(readOnly.c_str(), 0444);
    // The links hold absolute paths, so they resolve the same from whatever folder the test runs
    // in.
    ASSERT_EQ(::symlink(readOnly.c_str(), dir.file("to-readonly.ldr").c_str()), 0);
    ASSERT_EQ(::symlink(dir.file("absent.ldr").c_str(), dir.file("dangling.ldr").c_str()), 0);
    // symlink() does not check what it points to, so loop-a can be made first; it dangles until
    // the next line closes the circle.
    ASSERT_EQ(::symlink(dir.file("loop-b.ldr").c_str(), dir.file("loop-a.ldr").c_str()), 0);
    ASSERT_EQ(::symlink(dir.file("loop-a.ldr").c_str(), dir.file("loop-b.ldr").c_str()), 0);
    for (const Case& c : cases) {
        zplat::AtomicFileWriter w(zplat::fromNativePath(dir.file(c.name)));
        EXPECT_FALSE(w.isOpen()) << c.name;
        EXPECT_FALSE(w.write("new", 3)) << c.name;
        EXPECT_FALSE(w.commit()) << c.name;
        // The whole text is compared, so changing a message in the writer means changing the table
        // above too.
        EXPECT_EQ(w.error(), c.error) << c.name;
    }
    EXPECT_EQ(zarvo_test::readBytes(readOnly), "old");
    // fileInfo has to describe the link itself here, since three of these four names lead to no
    // file at all.
    for (const char* link : {"to-readonly.ldr", "dangling.ldr", "loop-a.ldr", "loop-b.ldr"})
        EXPECT_TRUE(zplat::fileInfo(dir.file(link)).isSymlink) << link;
    EXPECT_FALSE(zplat::fileInfo(dir.file("absent.ldr")).exists);
    int entries = 0;
    zplat::listDir(dir.path(), [&](const std::string&, bool, bool) { ++entries; });
    // Five nodes were made: the read-only file and four links. A sixth would be a temporary file
    // or a created absent.ldr.
    EXPECT_EQ(entries, 5);
}

// The name turned into a link while the file was written: at commit it gets the rule a link
// gets when the writer opens. A link to nothing and a loop stay as they are; through a link to
// a file, that file gets the bytes and the link stays.
TEST(FileSys, AtomicWriterLooksAtTheNameAgainAtCommit) {
    struct Case {
        const char* linkTo;  // what the target's name becomes
        const char* error;   // empty: written through the link
    };
    // The second case links model.ldr to its own name, which is the shortest possible loop.
    const Case cases[] = {
        {"absent.ldr", "the target is a symbolic link to a file that does not exist; it was left as it is"},
        {"model.ldr", "the target is a loop of symbolic links; it was left as it is"},
        {"other.ldr", ""},
    };
    for (const Case& c : cases) {
        // Each case gets a new folder, since the previous one turned model.ldr into a link.
        TempDir dir;
        const std::string target = dir.file("model.ldr"), other = dir.file("other.ldr");
        ASSERT_TRUE(zarvo_test::writeBytes(target, "old"));
        ASSERT_TRUE(zarvo_test::writeBytes(other, "other"));
        zplat::AtomicFileWriter w(zplat::fromNativePath(target));
        ASSERT_TRUE(w.isOpen()) << c.linkTo;
        ASSERT_TRUE(w.write("new", 3));
        // symlink() fails on a name that exists, so the old file has to go first; the writer is
        // already open and holds its bytes.
        ASSERT_EQ(::unlink(target.c_str()), 0);
        ASSERT_EQ(::symlink(dir.file(c.linkTo).c_str(), target.c_str()), 0);
        // An empty error string starts with the zero character, so !*c.error is true and commit()
        // is expected to succeed; with any text it is false.
        EXPECT_EQ(w.commit(), !*c.error) << c.linkTo;
        EXPECT_EQ(w.error(), c.error) << c.linkTo;
        EXPECT_TRUE(zplat::fileInfo(target).isSymlink) << c.linkTo;
        EXPECT_EQ(zarvo_test::readBytes(other), *c.error ? "other" : "new") << c.linkTo;
        int entries = 0;
        zplat::listDir(dir.path(), [&](const std::string&, bool, bool) { ++entries; });
        // The two are model.ldr, now a link, and other.ldr.
        EXPECT_EQ(entries, 2) << c.linkTo;  // no temporary file left behind
    }
}

// A file saved by root keeps the owner and group it had, so its owner can still write it; for
// any user the permission bits stay.
TEST(FileSys, AtomicWriterKeepsOwnerGroupAndMode) {
    TempDir dir;
    const std::string target = dir.file("theirs.ldr");
    ASSERT_TRUE(zarvo_test::writeBytes(target, "old"));
    const bool root = ::geteuid() == 0;
    // Root takes ids other than its own, since a file newly made by root would belong to root and
    // a lost owner would show. Another user can only name its own ids, which makes the chown below
    // a permitted no-op.
    const uid_t uid = root ? 4321 : ::geteuid();
    const gid_t gid = root ? 4322 : ::getegid();
    ASSERT_EQ(::chown(target.c_str(), uid, gid), 0);
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    {
        zplat::AtomicFileWriter w(zplat::fromNativePath(target));
        ASSERT_TRUE(w.isOpen()) << w.error();
        ASSERT_TRUE(w.write("new", 3));
        ASSERT_TRUE(w.commit()) << w.error();
    }
    struct stat st;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(zarvo_test::readBytes(target), "new");
    EXPECT_EQ(st.st_uid, uid);
    EXPECT_EQ(st.st_gid, gid);
    // The mask removes the file type: a regular file's 0100640 becomes 0640.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Commits in a batch leave the targets alone until finish(), which syncs once and then
// replaces each target; one that became a folder meanwhile is left, its temporary file removed.
TEST(FileSys, AtomicWriteBatchSyncsOnThreadsAndReplacesAtTheEnd) {
    TempDir dir;
    // Only a and b get old content; c does not exist yet, so the batch has to create a target as
    // well as replace one.
    const std::string a = dir.file("a.pbg"), b = dir.file("b.pbg"), c = dir.file("c.pbg");
    ASSERT_TRUE(zarvo_test::writeBytes(a, "old a"));
    ASSERT_TRUE(zarvo_test::writeBytes(b, "old b"));
    const int syncsBefore = zplat::atomicSyncCount();
    // The batch works from its construction on: the writers below are not given it, yet their
    // commits join it.
    zplat::AtomicWriteBatch batch;
    for (const std::string& target : {a, b, c}) {
        zplat::AtomicFileWriter w(target);
        ASSERT_TRUE(w.isOpen()) << target;
        ASSERT_TRUE(w.write("new", 3));
        EXPECT_TRUE(w.commit()) << target;
    }
    EXPECT_EQ(batch.count(), 3);
    EXPECT_EQ(zarvo_test::readBytes(a), "old a");
    EXPECT_FALSE(zplat::fileInfo(c).exists);
    // A file cannot be renamed onto a folder, so this makes the second queued commit fail in
    // finish() after it was accepted.
    ASSERT_TRUE(zplat::removeFile(b));
    ASSERT_TRUE(zplat::makeDir(b));
    {
        zplat::AtomicWriteBatch inner;  // inactive: its commit joins the outer batch
        zplat::AtomicFileWriter w(a);
        // This is the second commit for a. It is queued as number 3 behind a, b and c, and does
        // not take the place of number 0.
        ASSERT_TRUE(w.write("newer", 5));
        EXPECT_TRUE(w.commit());
        EXPECT_EQ(inner.count(), 0);
    }
    // One failed target makes the whole result false, though the others are still replaced;
    // replaced(i) tells them apart by order of commit.
    EXPECT_FALSE(batch.finish());
    // Four commits, one sync: the counter is compared with its earlier value because it may
    // already have been raised before this test.
    EXPECT_EQ(zplat::atomicSyncCount() - syncsBefore, 1);
    EXPECT_TRUE(batch.replaced(0));
    EXPECT_FALSE(batch.replaced(1));
    EXPECT_TRUE(batch.replaced(2));
    EXPECT_TRUE(batch.replaced(3));
    // a gets "new" from commit 0 and then "newer" from commit 3; in the reverse order "new" would
    // be left.
    EXPECT_EQ(zarvo_test::readBytes(a), "newer");  // in the order of the commits
    EXPECT_EQ(zarvo_test::readBytes(c), "new");
    EXPECT_TRUE(zplat::fileInfo(b).isDir);
    int entries = 0;
    zplat::listDir(dir.path(), [&](const std::string&, bool, bool) { ++entries; });
    EXPECT_EQ(entries, 3);  // no temporary file left behind
    // After the batch, a commit replaces its target at once again.
    zplat::AtomicFileWriter w(c);
    // The batch object is still in scope, so it is finish(), not its destructor, that ends the
    // collecting.
    ASSERT_TRUE(w.write("after", 5));
    ASSERT_TRUE(w.commit());
    EXPECT_EQ(zarvo_test::readBytes(c), "after");
}

// Names up to the longest the file system takes are written: the temporary name is cut to fit.
TEST(FileSys, AtomicWriterTakesTheLongestFileNames) {
    TempDir dir;
    const long longest = ::pathconf(dir.path().c_str(), _PC_NAME_MAX);
    // pathconf gives -1 on an error or when there is no limit, and this stops the test then too;
    // it also keeps the subtractions below positive.
    ASSERT_GT(longest, 20);
    std::vector<std::string> names;
    // Each name is n bytes in all: n - 4 letters and the four of ".ldr". With a limit of 255 the
    // lengths are 243, 244, 254 and 255, from names that leave some room for a suffix to names
    // that leave none.
    for (long n : {longest - 12, longest - 11, longest - 1, longest})
        names.push_back(std::string(size_t(n) - 4, 'a') + ".ldr");
    // two-byte characters, the cut falling inside one
    std::string wide;
    // With a limit of 255 the pairs may fill 251 bytes: they stop at 250, one "b" makes 251, and
    // ".ldr" brings the name to exactly 255.
    while (wide.size() + 2 <= size_t(longest) - 4)
        wide += "\xC3\xA9";
    names.push_back(wide + std::string(size_t(longest) - 4 - wide.size(), 'b') + ".ldr");
    for (const std::string& name : names) {
        const std::string target = dir.file(name);
        ASSERT_TRUE(zarvo_test::writeBytes(target, "old")) << name.size();
        zplat::AtomicFileWriter w(zplat::fromNativePath(target));
        ASSERT_TRUE(w.isOpen()) << name.size() << ": " << w.error();
        ASSERT_TRUE(w.write("new", 3));
        ASSERT_TRUE(w.commit()) << w.error();
        EXPECT_EQ(zarvo_test::readBytes(target), "new") << name.size();
        // Removing each target leaves the folder empty, so the final count has to be 0 and any
        // entry is a leftover.
        ASSERT_TRUE(zplat::removeFile(target));
    }
    int entries = 0;
    zplat::listDir(dir.path(), [&](const std::string&, bool, bool) { ++entries; });
    EXPECT_EQ(entries, 0);
}

TEST(FileSys, WritableFilesAndFolders) {
    TempDir dir;
    std::string file = dir.file("a.ldr");
    ASSERT_TRUE(zarvo_test::writeBytes(file, "x"));
    EXPECT_TRUE(zplat::isWritable(zplat::fromNativePath(file)));
    EXPECT_TRUE(zplat::isWritable(dir.path()));
    // An absent file is not writable, even though its folder would let it be created.
    EXPECT_FALSE(zplat::isWritable(dir.file("absent.ldr")));
    // Root may write a file without write bits, so the read-only check says nothing for it.
    if (::geteuid() != 0) {
        ::chmod(file.c_str(), 0444);
        EXPECT_FALSE(zplat::isWritable(file));
    }
}

TEST(FileSys, ListedKindsFollowLinksAndKeepOddEntriesApart) {
    TempDir dir;
    ASSERT_TRUE(zplat::makeDir(dir.file("sub")));
    ASSERT_TRUE(zarvo_test::writeBytes(dir.file("f.dat"), "x"));
    // Relative link targets are resolved from the folder that holds the link, so these work
    // whatever the current folder is.
    ASSERT_EQ(::symlink("sub", dir.file("toSub").c_str()), 0);
    ASSERT_EQ(::symlink("f.dat", dir.file("toFile").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", dir.file("dangling").c_str()), 0);
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
    std::map<std::string, zplat::EntryKind> kinds;
    ASSERT_TRUE(zplat::listDirKinds(dir.path(), [&](const std::string& n, zplat::EntryKind k) { kinds[n] = k; }));
    using K = zplat::EntryKind;
    // Comparing whole maps also catches names that should not be listed. A link takes the kind of
    // what it leads to; one that leads nowhere is "other", like the pipe, and is still listed.
    EXPECT_EQ(kinds, (std::map<std::string, K>{{"sub", K::folder}, {"f.dat", K::file}, {"toSub", K::folder},
                                                {"toFile", K::file}, {"dangling", K::other}, {"pipe", K::other}}));
    EXPECT_FALSE(zplat::listDirKinds(dir.file("nope"), [](const std::string&, K) {}));
}
