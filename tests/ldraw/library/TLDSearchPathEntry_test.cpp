/*
 * Checks how one configured search location is read from a settings line, written back and given a
 * default shadow, and how a list of such locations finds files and detects duplicates. An entry
 * derives its archive and shadow flags from its type and paths, so the tests compare those flags
 * along with the text. The list asks its entries in order and returns the first hit, which makes
 * the order of the add calls part of the expected results.
 */
#include "ldraw/library/TLDSearchPathEntry.h"

#include <gtest/gtest.h>

#include "LibraryFixture.h"

using libtest::utf8;

TEST(TLDSearchPathEntry, ReadsSettingsLinesIntoNormalisedEntries) {
    struct Case {
        const char* line;
        int type;
        const char* path;
        const char* shadow;
        bool archive, shadowArchive, hasShadow;
    };
    // Keywords match in any letter case and blanks around the arrows are dropped; an unknown
    // keyword falls back to type 0. Folder paths gain a closing backslash, so "donors->\d" yields
    // "\d\". A missing shadow stays empty while "none" is kept as written, though hasShadow is
    // false for both.
    const Case cases[] = {
        {"off->\\lib\\->none", 1, "\\lib\\", "none", false, false, false},
        {"OFF -> \\lib\\complete.zip", 1, "\\lib\\complete.zip", "", true, false, false},
        {"unOff->\\u\\->\\sh\\", 2, "\\u\\", "\\sh\\", false, false, true},
        {"unoff->\\u\\->\\sh\\lib.csl", 2, "\\u\\", "\\sh\\lib.csl", false, true, true},
        // not a library: never an archive, never a shadow
        {"user->\\m\\models.zip->\\sh\\lib.csl", 0, "\\m\\models.zip\\", "", false, false, false},
        {"donors->\\d", 3, "\\d\\", "", false, false, false},
        {"bogus->\\x\\->none", 0, "\\x\\", "", false, false, false},
        {"user->->", 0, "", "", false, false, false},
        // an empty field keeps its place: the later ones do not move forward
        {"->\\home\\lib\\->none", 0, "\\home\\lib\\", "", false, false, false},
        {"off->->\\x\\shadow.csl", 1, "", "\\x\\shadow.csl", false, true, true},
    };
    for (const Case& c : cases) {
        TLDSearchPathEntry e{TString(c.line)};
        EXPECT_EQ(e.type, c.type) << c.line;
        EXPECT_EQ(utf8(e.path), c.path) << c.line;
        EXPECT_EQ(utf8(e.shadow), c.shadow) << c.line;
        EXPECT_EQ(e.isArchive, c.archive) << c.line;
        EXPECT_EQ(e.shadowIsArchive, c.shadowArchive) << c.line;
        EXPECT_EQ(e.hasShadow, c.hasShadow) << c.line;
        // the written line reads back as the same entry
        TLDSearchPathEntry again(e.getConfigLine());
        // Comparing the lines covers type, path and shadow at once; isArchive is derived, not
        // written, so it is compared separately.
        EXPECT_EQ(again.getConfigLine(), e.getConfigLine()) << c.line;
        EXPECT_EQ(again.isArchive, e.isArchive) << c.line;
    }
    EXPECT_EQ(utf8(TLDSearchPathEntry(TString("unOff->\\u\\->none")).getConfigLine()), "unOff->\\u\\->none");
}

TEST(TLDSearchPathEntry, DefaultShadowGoesToLibrariesWithoutOne) {
    // An empty shadow means undecided and may receive the default, while "none" in the next entry
    // is a decision that must hold.
    TLDSearchPathEntry off(1, TString("\\lib\\"), TString());
    TLDSearchPathEntry offNone(1, TString("\\lib2\\"), TString("none"));
    TLDSearchPathEntry unoff(2, TString("\\u\\"), TString());
    TLDSearchPathEntry user(0, TString("\\m\\"), TString());
    const TString csl("\\sh\\offLib\\offLibShadow.csl");
    // The second argument limits the default to one library type; 4 accepts either library type
    // but still not a user folder.
    EXPECT_TRUE(off.assignDefaultShadow(csl, 1));
    EXPECT_TRUE(off.hasShadow && off.shadowIsArchive);
    EXPECT_FALSE(offNone.assignDefaultShadow(csl, 1));
    EXPECT_EQ(utf8(offNone.shadow), "none");
    EXPECT_FALSE(unoff.assignDefaultShadow(csl, 1));  // another library type
    // A refused entry does not stay undecided: its empty shadow becomes "none", the state in which
    // offNone turned its default down.
    EXPECT_EQ(utf8(unoff.shadow), "none");
    EXPECT_FALSE(user.assignDefaultShadow(csl, 4));
    EXPECT_EQ(utf8(user.shadow), "none");
    EXPECT_FALSE(user.hasShadow);
    TLDSearchPathEntry any(2, TString("\\u2\\"), TString());
    EXPECT_TRUE(any.assignDefaultShadow(TString("\\sh\\"), 4));
    // The same call with a folder instead of a .csl file leaves the archive flag off.
    EXPECT_FALSE(any.shadowIsArchive);
}

TEST(TLDSearchPathEntryList, FirstEntryHoldingARegularFileWinsWithItsSpelling) {
    libtest::TempTree tree;
    tree.add({"a/LDConfig.ldr", "a/parts/", "b/ldconfig.LDR", "b/parts/3001.dat"});
    ASSERT_TRUE(zarvo_test::writeBytes(tree.native("lib.zip"),
                                       libtest::buildZip({{"ldraw/parts/3002.dat", "x"}, {"ldraw/p/", ""}}).bytes));
    TLDSearchPathEntryList list;
    // Both a and b hold an ldconfig.ldr in different spellings, so the returned name shows which
    // entry answered.
    list.add(TLDSearchPathEntry(1, tree.folder("a"), TString()));
    list.add(TLDSearchPathEntry(1, tree.file("lib.zip"), TString()));
    list.add(TLDSearchPathEntry(0, tree.folder("b"), TString()));
    libtest::FakeSources sources;
    struct Case {
        const char* asked;
        int entry;  // -1: not found
        const char* name;
    };
    // For "PARTS/3002.DAT" the first entry has a parts folder but no such file, so the archive
    // answers. The name comes back with a backslash, in the archive's own spelling and without the
    // leading ldraw folder.
    const Case cases[] = {
        {"ldconfig.ldr", 0, "LDConfig.ldr"},
        {"PARTS/3002.DAT", 1, "parts\\3002.dat"},  // from the archive, opened for the test
        {"parts\\3001.dat", 2, "parts\\3001.dat"},
        {"parts", -1, "parts"},  // a folder is not a file
        {"p", -1, "p"},          // nor is a folder entry of an archive
        {"nothing.dat", -1, "nothing.dat"},
    };
    for (const Case& c : cases) {
        TString name(c.asked);
        const TLDSearchPathEntry* found = nullptr;
        // The name is both input and output, hence a fresh copy for each case; found must be null
        // after a miss.
        EXPECT_EQ(list.findFile(name, found, &sources, nullptr), c.entry >= 0) << c.asked;
        EXPECT_EQ(found, c.entry >= 0 ? &list.at(c.entry) : nullptr) << c.asked;
        if (c.entry >= 0) {
            EXPECT_EQ(utf8(name), c.name) << c.asked;
        }
    }
    EXPECT_TRUE(sources.zips.empty());  // the test archive was not kept
    // an archive the manager has open is used as it is
    sources.getZipLibrary(tree.file("lib.zip"));
    TString name("parts/3002.dat");
    EXPECT_TRUE(list.at(1).hasFile(name, &sources, nullptr));
}

TEST(TLDSearchPathEntryList, CopiesAndUniquenessTests) {
    TLDSearchPathEntryList list;
    list.add(TLDSearchPathEntry(TString("off->\\LDraw\\->none")));
    list.add(TLDSearchPathEntry(TString("user->\\models\\")));
    // The copy starts with an entry of its own, so a count of 2 after assign proves that the old
    // content is replaced, not extended.
    TLDSearchPathEntryList copy;
    copy.add(TLDSearchPathEntry(TString("donors->\\d\\")));
    copy.assign(list);
    ASSERT_EQ(copy.count(), 2);
    EXPECT_EQ(copy.at(0).getConfigLine(), list.at(0).getConfigLine());
    copy.at(0).path = TString("\\changed\\");
    EXPECT_EQ(utf8(list.at(0).path), "\\LDraw\\");  // a deep copy

    // Differs from the stored entry in letter case and in its shadow (empty against "none"). With
    // true as second argument it still counts as a duplicate, so the shadow plays no part; with
    // false the letter case makes it unique.
    const TLDSearchPathEntry again(TString("OFF->\\ldraw\\->"));
    EXPECT_FALSE(list.isUniqueEntry(again, true, -1));
    EXPECT_TRUE(list.isUniqueEntry(again, false, -1));
    EXPECT_TRUE(list.isUniqueEntry(again, true, 0));  // its own index is skipped
    EXPECT_TRUE(list.isUniqueEntry(TLDSearchPathEntry(TString("user->\\LDraw\\")), true, -1));  // another type
    // Unlike isUniqueEntry, this test takes no type: the path alone decides.
    EXPECT_FALSE(list.isUniquePath(TString("\\MODELS\\"), true, -1));
    EXPECT_TRUE(list.isUniquePath(TString("\\MODELS\\"), false, -1));
    list.clear();
    EXPECT_EQ(list.count(), 0);
}
