/*
 * Checks the path functions of TString, first those that work on text alone, then those that look
 * at or change the disk. Paths are in the internal form with backslashes, and a helper converts
 * the native path of a temporary folder into it. The disk tests each make their own TempDir,
 * prepare files by native path and reach the same files through TString paths under that root.
 * Their steps build on each other: a file made, deleted or moved early decides what later calls
 * must return.
 */
#include "foundation/TString.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/platform/FileSys.h"
#include "support/TestSupport.h"

using zarvo_test::TempDir;

namespace {

std::string stringPathsText(const TString& s) { return s.toUtf8(); }

// Internal form ("\") of a native path.
TString stringPathsInternal(const std::string& native) { return TString(zplat::fromNativePath(native), true); }

}  // namespace

// A folder path loses its outer blanks, has slashes turned into backslashes, and gains or loses
// the separator at the end. The root is an exception, since removing its separator would leave
// nothing. Blank text stays empty instead of turning into the root.
TEST(TStringPaths, FolderForm) {
    struct Case {
        const char* in;
        bool trailing;
        const char* out;
    } cases[] = {
        {"/home/u/a", true, "\\home\\u\\a\\"},
        {"\\share\\x", true, "\\share\\x\\"},  // a single leading separator stays single
        {"\\\\server\\x", true, "\\\\server\\x\\"},
        {"  a  ", true, "a\\"},
        {"\\home\\a\\", false, "\\home\\a"},
        {"\\home\\a\\", true, "\\home\\a\\"},
        {"/", false, "\\"},  // the root stays the root
        {"/", true, "\\"},
        {"   ", true, ""},
    };
    for (const Case& c : cases) {
        TString s(c.in);
        s.toFolderPath(c.trailing, false);
        EXPECT_EQ(stringPathsText(s), c.out) << c.in;
    }
}

TEST(TStringPaths, Tests) {
    EXPECT_TRUE(TString("\\home\\x").isAbsPath());
    EXPECT_TRUE(TString("/home/x").isAbsPath());
    EXPECT_FALSE(TString("home\\x").isAbsPath());
    EXPECT_FALSE(TString("C:\\x").isAbsPath());  // no drives here
    EXPECT_FALSE(TString().isAbsPath());

    EXPECT_TRUE(TString("..\\x").startsWithParentRef());
    EXPECT_TRUE(TString("../x").startsWithParentRef());
    // The two dots must be followed by a separator to count, so neither ".." alone nor a name such
    // as "..x" does.
    EXPECT_FALSE(TString("..").startsWithParentRef());
    EXPECT_FALSE(TString("..x").startsWithParentRef());

    // A colon passes as the second character, as in "a:b", but not further on. Wildcards and an
    // empty name are refused, while separators are allowed.
    struct Valid {
        const char* in;
        bool ok;
    } valid[] = {{"\\home\\a\\b", true}, {"a:b", true}, {"ab:c", false}, {"a?b", false}, {"a*", false}, {"", false}};
    for (const Valid& v : valid)
        EXPECT_EQ(TString(v.in).isValidFileName(), v.ok) << v.in;

    // The result tells whether the name was already good: false means characters were replaced,
    // here the slash and the colon.
    TString f("a/b:c");
    EXPECT_FALSE(f.fixFileName(u'_'));
    EXPECT_EQ(stringPathsText(f), "a_b_c");
    TString clean("abc");
    EXPECT_TRUE(clean.fixFileName(u'_'));

    // The result tells whether anything changed, so a second call in the same direction returns
    // false, and so does a call on an empty text.
    TString d("a/b\\c");
    EXPECT_TRUE(d.setPathDelim(true));
    EXPECT_EQ(stringPathsText(d), "a\\b\\c");
    EXPECT_FALSE(d.setPathDelim(true));
    EXPECT_TRUE(d.setPathDelim(false));
    EXPECT_EQ(stringPathsText(d), "a/b/c");
    EXPECT_FALSE(TString().setPathDelim(true));
    EXPECT_EQ(stringPathsText(TString("a/b").withBackslashes()), "a\\b");

    // The extension is compared without regard to case and is looked for in the last part of the
    // path, so the ".ldr" in a folder name does not count.
    EXPECT_TRUE(TString("\\s\\Init.LUA").isLuaFile());
    EXPECT_TRUE(TString("m.MPD").isLDrawFile());
    EXPECT_TRUE(TString("3001.dat").isLDrawFile());
    EXPECT_FALSE(TString("\\a.ldr\\readme").isLDrawFile());
    EXPECT_FALSE(TString("\\usr\\bin\\zarvo").isLuaFile());
}

// The extension starts at the last dot of the last part, so "x.tar.gz" gives "gz" and "x.tar", and
// ".cfg" is an extension with an empty base name. The folder comes without its separator, which
// makes it empty for "\x".
TEST(TStringPaths, TakingApart) {
    struct Case {
        const char* path;
        const char* name;
        const char* folder;     // folderOf(false)
        const char* ext;        // fileExt()
        const char* baseName;
    } cases[] = {
        {"\\home\\u\\m.ldr", "m.ldr", "\\home\\u", "ldr", "m"},
        {"\\a.b\\file", "file", "\\a.b", "", "file"},
        {"x.tar.gz", "x.tar.gz", "", "gz", "x.tar"},
        {"\\home\\.cfg", ".cfg", "\\home", "cfg", ""},
        {"\\usr\\bin\\zarvo", "zarvo", "\\usr\\bin", "", "zarvo"},
        {"\\a\\", "", "\\a", "", ""},
        {"\\x", "x", "", "", "x"},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        TString p(c.path);
        EXPECT_EQ(stringPathsText(p.fileName()), c.name) << c.path;
        EXPECT_EQ(stringPathsText(p.folderOf(false)), c.folder) << c.path;
        EXPECT_EQ(stringPathsText(p.fileExt()), c.ext) << c.path;
        EXPECT_EQ(stringPathsText(p.fileBaseName()), c.baseName) << c.path;
    }
    // The -1 asks for lower case and the true for the dot in front.
    EXPECT_EQ(stringPathsText(TString("\\a\\m.LDR").fileExt(-1, true)), ".ldr");
    EXPECT_EQ(stringPathsText(TString("\\a\\b").folderOf(true)), "\\a\\");

    TString folder("keep"), name("keep");
    // Without a separator in the path both outputs are emptied, the name as well, so the old
    // "keep" must not survive in either.
    TString("file.ldr").splitPath(folder, name, true);
    EXPECT_TRUE(folder.isEmpty());
    EXPECT_TRUE(name.isEmpty());
    TString self("\\m\\a.ldr");
    self.splitPath(self, name, true);  // the object as an output
    EXPECT_EQ(stringPathsText(self), "\\m\\");
    EXPECT_EQ(stringPathsText(name), "a.ldr");

    struct Parent {
        const char* path;
        int n;
        const char* out;
    } parents[] = {
        {"a\\b\\c\\", 1, "a\\b"}, {"a\\b\\c\\", 5, ""},   {"a\\b\\c", 2, "a"},  {"a\\b", 0, "a\\b"},
        {"\\home\\u", 1, "\\home"}, {"\\home\\u", 2, "\\"}, {"\\home\\u", 3, ""},
    };
    for (const Parent& c : parents)
        EXPECT_EQ(stringPathsText(TString(c.path).parentPath(c.n)), c.out) << c.path << " " << c.n;

    // Parts count from 0 and empty ones between separators are skipped, so in "\\x\\y\" index 1 is
    // "y". Index -1 is the last part; -2 and indexes past the end give an empty text.
    struct Part {
        const char* path;
        int index;
        bool withSep;
        const char* out;
    } parts[] = {
        {"\\home\\a\\b.ldr", -1, false, "b.ldr"}, {"\\home\\a\\b.ldr", 3, false, ""}, {"\\home\\a\\b.ldr", 0, true, "home\\"},
        {"\\\\x\\\\y\\", 1, false, "y"},          {"a", -2, false, ""},
    };
    for (const Part& c : parts)
        EXPECT_EQ(stringPathsText(TString(c.path).pathPart(c.index, c.withSep)), c.out) << c.path << " " << c.index;
}

// changeExt takes the extension with or without its dot and replaces from the last dot of the file
// name, or appends if there is none. An empty extension leaves the path alone.
TEST(TStringPaths, ChangingExtensions) {
    struct Change {
        const char* path;
        const char* ext;
        const char* out;
    } changes[] = {
        {"\\a.b\\file", "ldr", "\\a.b\\file.ldr"},  // a dot in a folder name is no extension
        {"\\m\\x.dat", "ldr", "\\m\\x.ldr"},
        {"\\m\\x.dat", ".ldr", "\\m\\x.ldr"},
        {"\\usr\\bin\\zarvo", "cfg", "\\usr\\bin\\zarvo.cfg"},
        {"x", ".cfg", "x.cfg"},
        {"x.", "ldr", "x.ldr"},
        {"x.dat", "", "x.dat"},
    };
    for (const Change& c : changes) {
        TString s(c.path);
        s.changeExt(TString(c.ext));
        EXPECT_EQ(stringPathsText(s), c.out) << c.path;
    }

    // An extension that is there already is kept, even if it is not the one given: "model.DAT"
    // does not become ".ldr". The mode sets the case: -1 lower, 0 unchanged, 1 upper. The result
    // is true where the path needed no change.
    struct Ensure {
        const char* path;
        int caseMode;
        bool result;
        const char* out;
    } ensures[] = {
        {"model", 0, false, "model.ldr"},  {"model.", 0, false, "model.ldr"}, {"model.DAT", 0, true, "model.DAT"},
        {"model.DAT", -1, false, "model.dat"}, {"model.dat", -1, true, "model.dat"}, {"\\a.b\\model", 1, false, "\\a.b\\model.LDR"},
    };
    for (const Ensure& c : ensures) {
        TString s(c.path);
        EXPECT_EQ(s.ensureExt(TString("ldr"), c.caseMode), c.result) << c.path;
        EXPECT_EQ(stringPathsText(s), c.out) << c.path;
    }
}

// Leading "." and ".." parts are worked off against the base: "..\x.ldr" in "\m\n" drops "n" and
// gives "\m\x.ldr". A ".." behind a name stays in the text. Climbing too far fails and leaves the
// path as it was; an absolute base can be climbed up to its root, but a relative one must keep at
// least one folder. Absolute and empty paths count as done and are not altered, not even in their
// slashes.
TEST(TStringPaths, MakingAbsolute) {
    struct Case {
        const char* path;
        const char* base;
        bool ok;
        const char* out;
    } cases[] = {
        {"x.ldr", "\\m\\n", true, "\\m\\n\\x.ldr"},
        {"x.ldr", "\\m\\n\\", true, "\\m\\n\\x.ldr"},
        {"..\\x.ldr", "\\m\\n", true, "\\m\\x.ldr"},
        {".\\sub\\x.ldr", "\\m\\n", true, "\\m\\n\\sub\\x.ldr"},
        {"..\\..\\x.ldr", "\\m\\n", true, "\\x.ldr"},  // up to the root
        {"..\\..\\..\\x.ldr", "\\m\\n", false, "..\\..\\..\\x.ldr"},
        {"a\\..\\x.ldr", "\\m\\n", true, "\\m\\n\\a\\..\\x.ldr"},
        {"..\\x.ldr", "\\", false, "..\\x.ldr"},
        {"sub\\x.ldr", "\\", true, "\\sub\\x.ldr"},
        {"..\\x.ldr", "rel\\n", true, "rel\\x.ldr"},
        {"..\\..\\x.ldr", "rel\\n", false, "..\\..\\x.ldr"},
        {"\\abs\\x.ldr", "\\m", true, "\\abs\\x.ldr"},
        {"/abs/x.ldr", "\\m", true, "/abs/x.ldr"},
        {"", "\\m", true, ""},
        {".", "\\m", false, "."},
        {"..", "\\m\\n", true, "\\m\\n\\.."},  // the last part never climbs
        {"C:x", "\\m", true, "\\m\\C:x"},      // no drives here
    };
    for (const Case& c : cases) {
        TString s(c.path);
        EXPECT_EQ(s.makeAbsolute(TString(c.base)), c.ok) << c.path << " in " << c.base;
        EXPECT_EQ(stringPathsText(s), c.out) << c.path << " in " << c.base;
    }
}

// The base counts up to its last separator, so a file name at its end makes no difference. Each
// base folder that is not shared becomes one "..": from "\m\a\b\" to "\m\p.dat" the shared part is
// "\m", and a and b give "..\..\p.dat". If no folder is shared, or the path is not absolute, it
// comes back unchanged.
TEST(TStringPaths, RelativePaths) {
    struct Case {
        const char* path;
        const char* base;
        const char* out;
    } cases[] = {
        {"\\m\\parts\\p.dat", "\\m\\models\\", "..\\parts\\p.dat"},
        {"\\m\\parts\\p.dat", "\\m\\models\\a.ldr", "..\\parts\\p.dat"},
        {"\\m\\parts\\p.dat", "\\m\\", "parts\\p.dat"},
        {"\\m\\parts\\p.dat", "\\m\\parts\\", "p.dat"},
        {"\\m\\parts\\p.dat", "\\d\\m\\", "\\m\\parts\\p.dat"},  // nothing in common
        {"\\m\\parts\\p.dat", "\\M\\", "\\m\\parts\\p.dat"},     // names are case-sensitive
        {"\\m\\p.dat", "\\m\\a\\b\\", "..\\..\\p.dat"},
        {"\\m\\parts\\p.dat", "", "\\m\\parts\\p.dat"},
        {"p.dat", "\\m\\", "p.dat"},
        {"rel\\p.dat", "\\m\\", "rel\\p.dat"},
        // Blanks at the ends of folder names belong to the names.
        {"\\m\\x \\ y\\p.dat", "\\m\\", "x \\ y\\p.dat"},
        {"\\m\\p.dat", "\\m\\x \\a.ldr", "..\\p.dat"},
        {"\\m\\x\\p.dat", "\\m\\x \\", "..\\x\\p.dat"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stringPathsText(TString(c.path).relativePath(TString(c.base))), c.out) << c.path << " from " << c.base;
}

TEST(TStringPaths, MatchesCaseOnDisk) {
    TempDir dir;
    ASSERT_EQ(::mkdir(dir.file("Models").c_str(), 0755), 0);
    ASSERT_TRUE(zarvo_test::writeBytes(dir.file("Models/Car.LDR"), "0"));
    // This needs a file system that tells upper from lower case, since the folder "Models" exists
    // already. The pair shows whether a lookup confuses a file with a folder.
    ASSERT_TRUE(zarvo_test::writeBytes(dir.file("models"), "a file named like the folder"));
    ASSERT_EQ(::mkdir(dir.file("Twins").c_str(), 0755), 0);
    ASSERT_TRUE(zarvo_test::writeBytes(dir.file("Twins/car.ldr"), "0"));
    ASSERT_TRUE(zarvo_test::writeBytes(dir.file("Twins/CAR.ldr"), "0"));

    TString root = stringPathsInternal(dir.path());
    // The first part has more path behind it, so it can stand for the folder alone and the file
    // "models" must be passed over.
    TString p(root, TString("\\MODELS\\CAR.ldr"));
    EXPECT_TRUE(p.matchPathCase());
    EXPECT_EQ(stringPathsText(p), stringPathsText(TString(root, TString("\\Models\\Car.LDR"))));  // folders for folders, first match

    for (const char* name : {"\\Twins\\car.ldr", "\\Twins\\CAR.ldr"}) {
        TString exact(root, TString(name));
        EXPECT_TRUE(exact.matchPathCase());  // the exact spelling wins over another case form
        EXPECT_EQ(stringPathsText(exact), stringPathsText(TString(root, TString(name))));
    }

    // "models" is the exact name of the file, but the separator at the end asks for a folder, so
    // "Models" has to win over the exact spelling.
    TString folder(root, TString("\\models\\"));
    EXPECT_TRUE(folder.matchPathCase());
    EXPECT_EQ(stringPathsText(folder), stringPathsText(TString(root, TString("\\Models\\"))));

    // One part that is not found fails the whole path, and the folder that could have been matched
    // keeps its given spelling too.
    TString missing(root, TString("\\models\\bus.ldr"));
    EXPECT_FALSE(missing.matchPathCase());
    EXPECT_EQ(stringPathsText(missing), stringPathsText(TString(root, TString("\\models\\bus.ldr"))));  // unchanged, not upper-cased

    // The "." and ".." parts stay as written, and matching goes on behind them in the folder they
    // lead to.
    TString dotted(root, TString("\\twins\\..\\.\\models\\car.ldr"));
    EXPECT_TRUE(dotted.matchPathCase());
    EXPECT_EQ(stringPathsText(dotted), stringPathsText(TString(root, TString("\\Twins\\..\\.\\Models\\Car.LDR"))));

    TString empty;
    EXPECT_TRUE(empty.matchPathCase());
}

TEST(TStringPaths, FilesAndFolders) {
    TempDir dir;
    TString root = stringPathsInternal(dir.path());
    // The doubled separator must lead to the same folder as a single one, which the next check
    // confirms with the plain spelling. The argument true asks for the missing folders to be made.
    TString deep(root, TString("\\a\\b\\\\c\\file.txt"));
    EXPECT_TRUE(deep.createFile(true));
    EXPECT_TRUE(TString(root, TString("\\a\\b\\c\\file.txt")).exists());
    EXPECT_TRUE(TString(root, TString("\\ s \\f")).createFile(true));  // spaces belong to the name
    EXPECT_TRUE(folderExists(TString(root, TString("\\ s "))));
    EXPECT_TRUE(TString(root, TString("\\a\\b\\")).existsWith(TString("c")));
    EXPECT_TRUE(folderExists(TString(root, TString("\\a\\b"))));
    EXPECT_FALSE(folderExists(TString(root, TString("\\a\\b\\c\\file.txt"))));
    EXPECT_TRUE(pathExists(TString(root, TString("\\a\\b\\c\\file.txt"))));
    EXPECT_FALSE(TString().createFile(true));
    EXPECT_TRUE(TString(root, TString("\\x\\y\\")).makeFolders(true));
    EXPECT_TRUE(TString(root, TString("\\x\\y")).makeFolders(true));  // already there
    EXPECT_TRUE(folderExists(TString(root, TString("\\x\\y"))));
    EXPECT_TRUE(TString(root, TString("\\n\\..\\x\\z")).makeFolders(true));  // "..": a folder that exists
    EXPECT_TRUE(folderExists(TString(root, TString("\\x\\z"))));
    // a file in the way of a folder
    EXPECT_FALSE(TString(root, TString("\\a\\b\\c\\file.txt\\sub")).makeFolders(true));

    // A folder with something in it must not be removed. Once its file is deleted below, the same
    // call succeeds.
    TString c(root, TString("\\a\\b\\c\\"));
    EXPECT_FALSE(c.isEmptyFolder());
    EXPECT_FALSE(c.removeFolder());
    EXPECT_TRUE(c.exists());
    EXPECT_TRUE(deleteFile(TString(root, TString("\\a\\b\\c\\file.txt"))));
    // The second deletion finds no file and reports that as a failure.
    EXPECT_FALSE(deleteFile(TString(root, TString("\\a\\b\\c\\file.txt"))));
    EXPECT_TRUE(c.isEmptyFolder());
    EXPECT_TRUE(c.removeFolder());
    EXPECT_FALSE(c.exists());
    // A missing folder gives false just like a full one, so false alone does not mean that there
    // are files inside.
    EXPECT_FALSE(c.isEmptyFolder());

    TString t(root, TString("\\t.txt"));
    ASSERT_TRUE(zarvo_test::writeBytes(dir.file("t.txt"), "x"));
    // A fixed time in the past cannot be confused with the moment the file was written, nor with
    // the 0 returned for a missing file or an empty path.
    ASSERT_TRUE(zplat::setFileTime(t.toUtf8(), 1000000000, 0));
    EXPECT_EQ(t.fileTime(), 1000000000);
    EXPECT_EQ(TString(root, TString("\\none")).fileTime(), 0);
    EXPECT_EQ(TString().fileTime(), 0);
    // The time is set after the entries under "x" are made, because adding an entry updates the
    // folder's own modification time. The query then uses a separator at the end, which must not
    // matter.
    ASSERT_TRUE(zplat::setFileTime(TString(root, TString("\\x")).toUtf8(), 1200000000, 0));
    EXPECT_EQ(TString(root, TString("\\x\\")).fileTime(), 1200000000);

    // The file held "x" until now, so this shows that createFile empties an existing file.
    EXPECT_TRUE(t.createFile(false));  // cut to zero length
    EXPECT_EQ(zarvo_test::readBytes(dir.file("t.txt")), "");
}

TEST(TStringPaths, UniqueFileNames) {
    TempDir dir;
    TString folder(stringPathsInternal(dir.path()), TString("\\"));
    // A name that is free in the folder comes back unchanged.
    EXPECT_EQ(stringPathsText(TString("m.ldr").uniqueFileName(folder)), "m.ldr");
    ASSERT_TRUE(zarvo_test::writeBytes(dir.file("m.ldr"), "0"));
    ASSERT_TRUE(zarvo_test::writeBytes(dir.file("m1.ldr"), "0"));
    // With the name taken, a number goes in before the extension and counts up to the first free
    // one: m1.ldr exists, so the answer is m2.ldr. An empty name gives "_1".
    EXPECT_EQ(stringPathsText(TString("m.ldr").uniqueFileName(folder)), "m2.ldr");
    EXPECT_EQ(stringPathsText(TString().uniqueFileName(folder)), "_1");
}

TEST(TStringPaths, CopyingAndMoving) {
    TempDir dir;
    TString root = stringPathsInternal(dir.path());
    TString a(root, TString("\\a.bin"));
    TString b(root, TString("\\b.bin"));
    // Multiplying by 7, an odd number, runs through all 256 byte values before the pattern
    // repeats. Zero bytes and line ends are among them, so a copy that treats the content as text
    // would be noticed.
    std::string big(200000, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7);
    ASSERT_TRUE(zarvo_test::writeBytes(dir.file("a.bin"), big));

    EXPECT_TRUE(copyFile(a, b));
    EXPECT_EQ(zarvo_test::readBytes(dir.file("b.bin")), big);
    // Opening the target for writing would empty the source before it was read, so a copy onto
    // itself has to be refused. The next line names the same file through ".\", which a plain
    // comparison of the two texts would miss.
    EXPECT_FALSE(copyFile(a, a));  // onto itself: refused, content kept
    EXPECT_FALSE(copyFile(a, TString(root, TString("\\.\\a.bin"))));
    EXPECT_EQ(zarvo_test::readBytes(dir.file("a.bin")), big);
    EXPECT_FALSE(copyFile(TString(root, TString("\\none")), b));
    EXPECT_FALSE(copyFile(a, TString(root, TString("\\no\\such\\folder\\x"))));
    EXPECT_FALSE(copyFile(root, b));  // a folder is no file
    // The refused copies with b as target must not have emptied it, so it still holds what the
    // first copy wrote.
    EXPECT_EQ(zarvo_test::readBytes(dir.file("b.bin")), big);

    // moving onto an existing target replaces it and keeps the source's time
    ASSERT_TRUE(zarvo_test::writeBytes(dir.file("old.txt"), "old"));
    // The old time lets the check below tell a file that kept its time from one that was written
    // anew.
    ASSERT_TRUE(zplat::setFileTime(a.toUtf8(), 1100000000, 0));
    TString target(root, TString("\\old.txt"));
    EXPECT_TRUE(moveFile(a, target));
    EXPECT_FALSE(a.exists());
    EXPECT_EQ(zarvo_test::readBytes(dir.file("old.txt")), big);
    EXPECT_EQ(target.fileTime(), 1100000000);
    // Moving a file onto itself must fail without deleting it, which the next line checks.
    EXPECT_FALSE(moveFile(target, target));
    EXPECT_TRUE(target.exists());
    EXPECT_FALSE(moveFile(a, b));  // the source is gone
}
