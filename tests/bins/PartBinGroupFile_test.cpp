// Group files, item lines, the loader's messages and the group info cache.
#include <gtest/gtest.h>

#include "bins/PartBinFixture.h"
#include "support/LogCapture.h"

using namespace pbtest;

namespace {

// One stored line, what it should parse to, and the normalised form it is written back as. The
// colour and count are compared for parts only, so in a group link row they are mere fillers.
struct LineCase {
    const char* line;
    int kind;
    const char* name;
    int color;
    int count;
    const char* written;
};

TEST(PartBinItemLine, ReadsAndWritesTheStoredForms) {
    FakeLibrary library;
    PartBinFolder folder;
    TPartBin bin(folder.binDir, folder.cfgDir, &library);
    TPartBinBasicGroup group(bin, TString("g"), nullptr, gkBasic);
    // Default values vanish on writing: colour 16 and count 0 leave the bare name, and an
    // unreadable colour such as "abc" falls back to 16. A hexadecimal stamp is accepted, so 0x10
    // comes back as 16. Slashes turn into backslashes and a trailing one is dropped.
    const LineCase cases[] = {
        {"3001.dat:[color=4] [count=2]", pbkPart, "3001.dat", 4, 2, "3001.dat:[color=4] [count=2]"},
        {"  3001.dat  ", pbkPart, "3001.dat", 16, 0, "3001.dat"},
        {"3001.dat:[color=16]", pbkPart, "3001.dat", 16, 0, "3001.dat"},
        {"3001.dat:[count=0] [color=abc]", pbkPart, "3001.dat", 16, 0, "3001.dat"},
        {"s/3001s01.dat", pbkPart, "s\\3001s01.dat", 16, 0, "s\\3001s01.dat"},
        {"3001.dat:[sourceInv=templates]", pbkPart, "3001.dat", 16, 0, "3001.dat:[sourceInv=templates]"},
        {"3001.dat:[ts=0x10]", pbkPart, "3001.dat", 16, 0, "3001.dat:[ts=16]"},
        {"sub/grp/", pbkGroupLink, "sub\\grp", 16, 0, "sub\\grp"},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line);
        auto item = TPartBinItemBase::fromLine(&group, TString(c.line));
        ASSERT_TRUE(item);
        EXPECT_EQ(item->kind(), c.kind);
        EXPECT_EQ(item->getName().toUtf8(), c.name);
        // The cast to TPartBinItem is valid only once the kind is known to be a part.
        if (item->kind() == pbkPart) {
            auto* part = static_cast<TPartBinItem*>(item.get());
            EXPECT_EQ(part->colorCode(), c.color);
            EXPECT_EQ(part->count(), c.count);
            EXPECT_EQ(part->hasColor(), c.color != 16);
        }
        EXPECT_EQ(item->toLine().toUtf8(), c.written);
    }
    // A line needs a name to give an item: blank text and text that starts with the colon both
    // yield null.
    EXPECT_FALSE(TPartBinItemBase::fromLine(&group, TString("   ")));
    EXPECT_FALSE(TPartBinItemBase::fromLine(&group, TString(":[color=4]")));
}

TEST(PartBinGroupFile, WritesKindFirstIdOnlyWhenSetAndNoEmptyItems) {
    FakeLibrary library;
    PartBinFolder folder;
    TPartBin bin(folder.binDir, folder.cfgDir, &library);
    TPartBinGroup* group = bin.createGroup(TString("empty"), nullptr, gkBasic);
    group->caption = TString("Empty");
    // Assigning the caption is a plain member write, so the group has to be marked as changed by
    // hand before it is saved.
    group->modified = true;
    bool saved = false;
    // The return value tells success and saved tells whether a file was written; the two differ
    // for an unchanged group.
    ASSERT_TRUE(bin.saveGroupFile(group, saved));
    EXPECT_TRUE(saved);
    const std::string text = folder.read("empty.pbg");
    // Position 0 means the options section opens the file with kind as its first key.
    EXPECT_EQ(text.find("[options]\r\nkind=basic\r\n"), 0u) << text;
    EXPECT_EQ(text.find("id="), std::string::npos);
    EXPECT_EQ(text.find("<items>"), std::string::npos);
    EXPECT_EQ(text.find("sourceInv"), std::string::npos);

    group->id = 7;
    group->appendItem(TPartBinItemBase::fromLine(group, TString("3001.dat:[color=4] [count=2]")));
    group->modified = true;
    ASSERT_TRUE(bin.saveGroupFile(group, saved));
    const std::string again = folder.read("empty.pbg");
    EXPECT_NE(again.find("id=7\r\n"), std::string::npos);
    EXPECT_NE(again.find("<items>\r\n3001.dat:[color=4] [count=2]\r\n"), std::string::npos) << again;

    // Unchanged groups are left alone.
    ASSERT_TRUE(bin.saveGroupFile(group, saved));
    // Nothing has set modified since the previous save, so that save must have cleared it.
    // Skipping the write still counts as success.
    EXPECT_FALSE(saved);
}

TEST(PartBinLoader, RejectsWrongKindsAndFindsLinksIgnoringCase) {
    zarvo_test::LogCapture log;
    FakeLibrary library;
    PartBinFolder folder;
    // The top file has the wrong kind, so init reports it and carries on with a top group made in
    // memory, captioned "Bin selection" and holding a single link to the bin's root.
    folder.write("sysRoot.pbg", "[options]\r\nkind=basic\r\n");
    // Each of the four links fails in its own way: A names a sysRoot group below the top, b and c
    // have kinds that are not known, and d has no file. "A" still reaches a.pbg, and "SYSROOT" is
    // still recognised, because case is ignored in both.
    folder.write("bin/root.pbg", "[options]\r\nkind=basic\r\n\r\n<items>\r\nA\r\nb\r\nc\r\nd\r\n");
    folder.write("bin/a.pbg", "[options]\r\nkind=SYSROOT\r\n");
    folder.write("bin/b.pbg", "[options]\r\nkind=unkown\r\n");
    folder.write("bin/c.pbg", "[options]\r\nkind=foo\r\n");
    folder.write("bin/Grp.pbg", "[options]\r\nkind=basic\r\ncaption=G\r\n");
    TPartBin bin(folder.binDir, folder.cfgDir, &library);
    bin.init();
    EXPECT_TRUE(log.hasError("The toplevel group must be of \"sysRoot\" kind."));
    ASSERT_TRUE(bin.root());
    EXPECT_EQ(bin.root()->caption.toUtf8(), "Bin selection");
    ASSERT_EQ(bin.root()->count(), 1);
    auto* binLink = static_cast<TPartBinGroupItem*>(bin.root()->itemAt(0));
    ASSERT_TRUE(binLink->child());
    TPartBinGroup* binRoot = binLink->child();
    binRoot->loadChildren();
    EXPECT_TRUE(log.hasError("The \"sysRoot\" group kind can only be used as the toplevel group."));
    EXPECT_TRUE(log.hasError("Unknown group kind \"unkown\""));
    EXPECT_TRUE(log.hasError("Unknown group kind \"foo\""));
    EXPECT_TRUE(log.hasError("File not found.")) << log.dump();

    bool isNew = false;
    // isNew is an output: true when the group was read from disk, false when an already loaded one
    // is returned. Asking again as "GRP" gives the same object, so the search among loaded groups
    // ignores case as well.
    TPartBinGroup* first = bin.loadGroupFile(TString("grp"), binLink, isNew, false);
    ASSERT_TRUE(first);  // "Grp.pbg" found for "grp"
    EXPECT_TRUE(isNew);
    EXPECT_EQ(first->caption.toUtf8(), "G");
    EXPECT_EQ(bin.loadGroupFile(TString("GRP"), binLink, isNew, false), first);
    EXPECT_FALSE(isNew);
    // The path name keeps the spelling first asked for, not that of the file Grp.pbg. Saving
    // therefore cannot derive the file name from it alone, which the checks after deinit cover.
    EXPECT_EQ(first->getPathName().toUtf8(), "bin\\grp");
    EXPECT_EQ(bin.root()->getPathName().toUtf8(), "sysRoot");

    // The in-memory top group is written only when it changed; a group goes back to the file
    // it was read from.
    bin.root()->modified = false;
    first->modified = true;
    bin.deinit();
    // The rejected file stays as it was on disk; the in-memory replacement does not overwrite it.
    EXPECT_EQ(folder.read("sysRoot.pbg"), "[options]\r\nkind=basic\r\n");
    EXPECT_FALSE(folder.exists("bin/grp.pbg"));
    EXPECT_NE(folder.read("bin/Grp.pbg").find("caption=G"), std::string::npos);
}

TEST(PartBinSettings, HistoryAgeStaysZeroAndExportFolderIsNormalised) {
    FakeLibrary library;
    PartBinFolder folder;
    TPartBin bin(folder.binDir, folder.cfgDir, &library);
    TIniFile cfg;
    // A reference to the store inside cfg, so the values set through it are what settingsIO reads.
    TIniValueIO& g = cfg.getKeyGroup(TString("partBin"))->store;
    g.setValue(TString("hisMaxAge"), TString("30"));
    g.setValue(TString("hisMaxCnt"), TString("50"));
    g.setValue(TString("useHotTracking"), TString("false"));
    // Exercises three steps at once: the blanks are trimmed, slashes become backslashes and a
    // closing backslash is added.
    g.setValue(TString("lastExportDir"), TString(" /home/u/out "));
    bin.settingsIO(cfg, true);
    EXPECT_EQ(bin.hisMaxAge, 0);
    EXPECT_EQ(bin.hisMaxCnt, 50);
    EXPECT_FALSE(bin.useHotTracking);
    EXPECT_EQ(bin.lastExportDir.toUtf8(), "\\home\\u\\out\\");
    // A nonzero member shows that the written "0" is forced on saving too and is not just the
    // value left by reading.
    bin.hisMaxAge = 30;
    TIniFile out;
    bin.settingsIO(out, false);
    EXPECT_EQ(out.getKeyGroup(TString("partBin"))->store.getValue(TString("hisMaxAge"), TString()).toUtf8(), "0");
}

TEST(PartBinMascot, FallsBackToAPossibleItemAndResolvesAgainAfterRemovals) {
    FakeLibrary library;
    PartBinFolder folder;
    folder.write("g.pbg", "[options]\r\nkind=basic\r\nmascot=9999.dat\r\n\r\n<items>\r\nlink\r\n3001.dat\r\n3002.dat\r\n");
    TPartBin bin(folder.binDir, folder.cfgDir, &library);
    bool isNew = false;
    TPartBinGroup* group = bin.loadGroupFile(TString("g"), nullptr, isNew, false);
    ASSERT_TRUE(group);
    ASSERT_TRUE(group->getMascotItem());
    EXPECT_EQ(group->getMascotItem()->getName().toUtf8(), "3001.dat");  // a link without child is none
    // hasMascot speaks of the stored name alone, so it is false even though getMascotItem returns
    // the fallback.
    EXPECT_FALSE(group->hasMascot);
    // Index 1 is 3001.dat, the current fallback. Removing it must drop the remembered item, or
    // getMascotItem would point to one that is gone.
    group->removeAt(1, true);
    EXPECT_EQ(group->getMascotItem()->getName().toUtf8(), "3002.dat");
    group->modified = true;
    bool saved = false;
    ASSERT_TRUE(bin.saveGroupFile(group, saved));
    // The fallback is not written back; the file keeps the name it was given.
    EXPECT_NE(folder.read("g.pbg").find("mascot=9999.dat\r\n"), std::string::npos);
}

TEST(PartBinGroupInfo, ReadsVersionsStampsAndPrunes) {
    zarvo_test::LogCapture log;
    zarvo_test::TempDir dir;
    const TString path = internalFolder(dir.path()) + TString("partBinGroups.inf");
    ASSERT_TRUE(zarvo_test::writeBytes(dir.file("partBinGroups.inf"), "[info]\r\nversion=1\r\n\r\n<timeStamps>\r\na=5\r\n"));
    TPartBinGroupInfo info;
    // An unsupported version is not a load failure: the stamps are discarded, so "a" reads as 0,
    // and modified is set so that the next save replaces the file with version 2.
    EXPECT_TRUE(info.load(path));
    EXPECT_TRUE(log.hasWarning(
        "Version not supported, ignoring content. This will trigger re-caching of all part bin group items."));
    EXPECT_EQ(info.stamp(TString("a")), 0);
    EXPECT_TRUE(info.modified);
    ASSERT_TRUE(info.save(path));
    EXPECT_NE(zarvo_test::readBytes(dir.file("partBinGroups.inf")).find("version=2"), std::string::npos);

    // The line without a key is dropped, and the other three count. "abc" is kept with stamp 0,
    // 0x10 is read as 16, and blanks around "=" are ignored.
    ASSERT_TRUE(zarvo_test::writeBytes(dir.file("partBinGroups.inf"),
                                       "[info]\r\nversion=2\r\n\r\n<timeStamps>\r\n=5\r\nk=abc\r\nh=0x10\r\nbin\\root = 42\r\n"));
    TPartBinGroupInfo second;
    ASSERT_TRUE(second.load(path));
    EXPECT_FALSE(second.modified);
    EXPECT_EQ(second.count(), 3);
    EXPECT_EQ(second.stamp(TString("k")), 0);
    EXPECT_EQ(second.stamp(TString("h")), 16);
    EXPECT_EQ(second.stamp(TString("bin\\root")), 42);
    // The argument lists the keys to keep, so k goes and the count falls from 3 to 2.
    second.prune({TString("h"), TString("bin\\root")});
    EXPECT_TRUE(second.modified);
    EXPECT_EQ(second.count(), 2);
    second.touch(TString("new"), 7);
    EXPECT_EQ(second.stamp(TString("new")), 7);

    TPartBinGroupInfo missing;
    EXPECT_FALSE(missing.load(internalFolder(dir.path()) + TString("none.inf")));
    EXPECT_TRUE(log.hasError("Could not open or read from file."));
}

// A sorted group whose file is newer than its stamp is sorted on load without being marked
// modified; with a current stamp its stored order stays.
TEST(PartBinGroupInfo, StaleStampSortsWithoutMarkingModified) {
    FakeLibrary library;
    PartBinFolder folder;
    // The stored order is the reverse of the name order, so the first item tells whether a sort
    // took place.
    folder.write("g.pbg", "[options]\r\nkind=basic\r\nsortOn=name\r\n\r\n<items>\r\n3010.dat\r\n3001.dat\r\n");
    for (bool stale : {true, false}) {
        SCOPED_TRACE(stale);
        TPartBin bin(folder.binDir, folder.cfgDir, &library);
        // Each pass has a new bin with no stamps. Left alone, the missing stamp makes the file
        // count as newer; recording the file's own time makes the stamp current.
        if (!stale)
            bin.groupInfo().touch(TString("g"), zplat::fileInfo(folder.native("partBin/g.pbg")).mtime);
        bool isNew = false;
        TPartBinGroup* group = bin.loadGroupFile(TString("g"), nullptr, isNew, false);
        ASSERT_TRUE(group);
        EXPECT_FALSE(group->modified);
        EXPECT_EQ(group->itemAt(0)->getName().toUtf8(), stale ? "3001.dat" : "3010.dat");
    }
}

struct SortItem {
    const char* line;
};

TEST(PartBinSort, OrdersByNaturalNameColourAndStamp) {
    FakeLibrary library;
    PartBinFolder folder;
    TPartBin bin(folder.binDir, folder.cfgDir, &library);
    TPartBinBasicGroup group(bin, TString("g"), nullptr, gkBasic);
    // removeItems(0) clears the group from the first index on, so each call starts from exactly
    // the given lines in their given order.
    auto fill = [&](std::vector<const char*> lines) {
        group.removeItems(0);
        for (const char* l : lines)
            group.appendItem(TPartBinItemBase::fromLine(&group, TString(l)));
    };
    // Joins whole lines rather than names, so colours and stamps show up in the expected strings.
    auto names = [&] {
        std::string out;
        for (int i = 0; i < group.count(); ++i)
            out += (i ? " " : "") + group.itemAt(i)->toLine().toUtf8();
        return out;
    };
    fill({"30010.dat", "3010.dat", "3001.dat"});
    group.sortItems(false);
    EXPECT_EQ(names(), "30010.dat 3010.dat 3001.dat");  // file order while "none"
    group.sortOn = TPartBinBasicGroup::soName;
    group.sortItems(false);
    // Digits are compared as numbers. Plain text order would put 30010.dat between 3001.dat and
    // 3010.dat.
    EXPECT_EQ(names(), "3001.dat 3010.dat 30010.dat");
    EXPECT_FALSE(group.modified);
    group.sortDesc = true;
    // The argument decides whether the sort counts as a change: false left modified unset above,
    // true sets it.
    group.sortItems(true);
    EXPECT_EQ(names(), "30010.dat 3010.dat 3001.dat");
    EXPECT_TRUE(group.modified);
    group.sortDesc = false;

    fill({"3001.dat:[color=4]", "3001.dat:[color=1]"});
    // The names are equal, so the colour numbers decide and 1 comes before 4.
    group.sortItems(false);
    EXPECT_EQ(names(), "3001.dat:[color=1] 3001.dat:[color=4]");
    // The tie-break is asked of the first item only.
    auto a = TPartBinItemBase::fromLine(&group, TString("3001.dat:[color=4]"));
    auto plain = TPartBinItemBase::fromLine(&group, TString("3001.dat"));
    EXPECT_LT(group.compareItems(*a, *plain), 0);
    // Swapping the arguments does not flip the sign: the coloured item sorts before the plain one,
    // but the plain one, having no colour of its own, reports a tie.
    EXPECT_EQ(group.compareItems(*plain, *a), 0);
    auto link = TPartBinItemBase::fromLine(&group, TString("sub"));
    EXPECT_EQ(plain->compareColor(*link), 1);

    // With case taken into account, "A.dat" and "a.dat" are no longer equal, and the capital comes
    // first.
    group.sortCaseInSens = false;
    fill({"b.dat", "A.dat", "a.dat"});
    group.sortItems(false);
    EXPECT_EQ(names(), "A.dat a.dat b.dat");

    group.sortOn = TPartBinBasicGroup::soTimeStamp;
    // The link carries no stamp, so comparing it with a stamped item gives 0, while the two parts
    // are ordered by 10 and 30.
    fill({"c.dat:[ts=30]", "link", "a.dat:[ts=10]"});
    EXPECT_EQ(group.compareItems(*group.itemAt(1), *group.itemAt(0)), 0);
    EXPECT_LT(group.compareItems(*group.itemAt(2), *group.itemAt(0)), 0);
}

}  // namespace

namespace {

TEST(PartBinLoader, ReadsAtMostTheItemLineLimit) {
    zarvo_test::LogCapture log;
    FakeLibrary library;
    PartBinFolder folder;
    std::string text = "[options]\r\nkind=basic\r\n\r\n<items>\r\n";
    // The bound is inclusive, so the file holds one line more than the limit, and the last one has
    // to be left out.
    for (int i = 0; i <= partBinMaxItemLines; ++i)
        text += "p" + std::to_string(i) + ".dat\r\n";
    folder.write("big.pbg", text);
    TPartBin bin(folder.binDir, folder.cfgDir, &library);
    bool isNew = false;
    TPartBinGroup* group = bin.loadGroupFile(TString("big"), nullptr, isNew, false);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->count(), partBinMaxItemLines);
    // The number in this text is a literal, while the count above uses the constant, so a changed
    // limit needs this expectation looked at too. The dump is cut to 500 characters to keep a
    // failure readable.
    EXPECT_TRUE(log.contains("only the first 100000 are read")) << log.dump().substr(0, 500);
}

}  // namespace
