/*
 * Builds shadow libraries over temporary trees and checks what readShadowFile hands back: the
 * lines, the path it reports and its verdict. A library reads either from a plain folder or from
 * an archive in that folder, and archive() tells the two apart. A library file without a shadow is
 * an ordinary, silent false, while a named folder that is missing or a file that can not be read
 * leaves an error in the log.
 */
#include "ldraw/library/TLDShadowLibrary.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "LibraryFixture.h"
#include "foundation/TStringList.h"
#include "support/LogCapture.h"

using zarvo_test::LogCapture;

TEST(TLDShadowLibrary, ReadsShadowFilesFromAFolderOrACslArchive) {
    libtest::TempTree tree;
    tree.add("shadow/parts/s/3001s01.dat", "0 !ZARVO shadow line\r\n");
    tree.add("csl/", "");
    ASSERT_TRUE(zarvo_test::writeBytes(
        tree.native("csl/lib.csl"), libtest::buildZip({{"parts/s/3001s01.dat", "0 from the archive\r\n"}}).bytes));

    TLDShadowLibrary folder(0, TString("key"), tree.folder("shadow"), TString(), nullptr);
    TLDShadowLibrary archive(1, TString("key2"), tree.folder("csl"), TString("lib.csl"), nullptr);
    ASSERT_NE(archive.archive(), nullptr);
    EXPECT_EQ(folder.archive(), nullptr);

    LogCapture log;
    TStringList lines;
    TString path;
    ASSERT_TRUE(folder.readShadowFile(TString("parts/s/3001s01.dat"), lines, path, log.sink()));
    EXPECT_EQ(lines[0].toUtf8(), "0 !ZARVO shadow line");
    EXPECT_EQ(path, tree.file("shadow/parts/s/3001s01.dat"));
    // The archive stores the member with forward slashes and is asked with backslashes, so
    // separators are matched across both forms. lines still holds the folder's text here; finding
    // the archive's text at index 0 shows that a read replaces the old lines instead of appending.
    ASSERT_TRUE(archive.readShadowFile(TString("parts\\s\\3001s01.dat"), lines, path, log.sink()));
    EXPECT_EQ(lines[0].toUtf8(), "0 from the archive");
    EXPECT_EQ(path, tree.file("csl/lib.csl") + TString("\\parts\\s\\3001s01.dat"));

    // most library files have no shadow file: no message
    EXPECT_FALSE(folder.readShadowFile(TString("parts\\3001.dat"), lines, path, log.sink()));
    EXPECT_FALSE(archive.readShadowFile(TString("parts\\3001.dat"), lines, path, log.sink()));
    // a folder is not a shadow file
    EXPECT_FALSE(folder.readShadowFile(TString("parts\\s"), lines, path, log.sink()));
    EXPECT_EQ(log.count(), 0) << log.dump();
}

TEST(TLDShadowLibrary, MissingOrEmptyFolderGivesNoShadowContent) {
    zarvo_test::TempDir dir;
    const TString missing = libtest::internal(dir.file("gone")) + TString(u"\\");
    LogCapture log;
    TLDShadowLibrary absent(0, TString("k"), missing, TString("lib.csl"), log.sink());
    EXPECT_TRUE(log.hasError("Could not locate shadow \"" + dir.file("gone") + "/\".")) << log.dump();
    EXPECT_EQ(absent.archive(), nullptr);
    TLDShadowLibrary none(1, TString("k"), TString(), TString(), log.sink());
    TStringList lines;
    TString path;
    EXPECT_FALSE(absent.readShadowFile(TString("parts\\a.dat"), lines, path, nullptr));
    EXPECT_FALSE(none.readShadowFile(TString("parts\\a.dat"), lines, path, nullptr));
    // The one message came from the missing folder; the library built with an empty folder name
    // added none.
    EXPECT_EQ(log.count(), 1);
}

TEST(TLDShadowLibrary, UnreadableShadowFileIsReported) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    libtest::TempTree tree;
    tree.add("shadow/parts/a.dat", "0 x\r\n");
    // Mode 0 keeps the file in place but denies reading it, which separates this failure from an
    // absent shadow file, where nothing is logged.
    ASSERT_EQ(::chmod(tree.native("shadow/parts/a.dat").c_str(), 0), 0);
    TLDShadowLibrary folder(0, TString("key"), tree.folder("shadow"), TString(), nullptr);
    LogCapture log;
    TStringList lines;
    TString path;
    EXPECT_FALSE(folder.readShadowFile(TString("parts\\a.dat"), lines, path, log.sink()));
    EXPECT_TRUE(log.hasError("Could not read shadow file \"" + tree.native("shadow/parts/a.dat") + "\".")) << log.dump();
}
