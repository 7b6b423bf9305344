// Category-list groups over a fixture inventory: which categories get a link, the keys made of
// the category names, the generated filter groups, reruns, and the out-of-date test.
#include <gtest/gtest.h>

#include <utime.h>

#include "bins/PartBinFixture.h"
#include "bins/TPartBinCatList.h"
#include "support/LogCapture.h"

using namespace pbtest;

namespace {

const char* kCatList =
    "[options]\r\nkind=catList\r\nstoreGroupsIn=cats\r\n\r\n[basicCatOptions]\r\nsortOn=name\r\n\r\n"
    "<basicCatRules>\r\n  exclude partName 3001b.dat  \r\n\r\n\r\n<rules>\r\ninclude all\r\nexclude category minifig\r\n"
    "include keyword x\r\nbogus all\r\n";

struct CatFixture {
    explicit CatFixture(const char* catList = kCatList) {
        folder.write("sysRoot.pbg", "[options]\r\nkind=sysRoot\r\n");
        folder.write("bin/root.pbg", "[options]\r\nkind=basic\r\n\r\n<items>\r\nlist\r\n");
        folder.write("bin/list.pbg", catList);
        fill(library.parts, {{"3001.dat", "Brick 2 x 4", "Brick"},
                             {"3023.dat", "Plate 1 x 2", "Plate"},
                             {"973.dat", "Minifig Torso", "Minifig"},
                             {"3001b.dat", "Brick 2 x 4 b", "brick"},
                             {"32523.dat", "Technic Beam 3", "Technic Beam"},
                             {"3004.dat", "Brick 1 x 2", "Brick 1 x 2"},
                             {"x1.dat", "Tool", "Minifig Accessory, Tool"},
                             {"x2.dat", "Digits", "123"},
                             {"x3.dat", "Digits", "4-5"}});
        bin = std::make_unique<TPartBin>(folder.binDir, folder.cfgDir, &library);
        library.bin = bin.get();
        bin->init();
        bin->syncAll();
        library.runPool();
    }
    TPartBinCatListGroup* list() {
        auto* link = static_cast<TPartBinGroupItem*>(bin->root()->itemAt(0));
        return dynamic_cast<TPartBinCatListGroup*>(bin->findGroup(TString("list"), link));
    }
    std::vector<std::string> keys() {
        std::vector<std::string> out;
        for (const auto& item : list()->items())
            out.push_back(item->getName().toUtf8());
        return out;
    }
    TPartBinGroup* child(int i) { return static_cast<TPartBinGroupItem*>(list()->itemAt(i))->child(); }
    PartBinFolder folder;
    FakeLibrary library;
    std::unique_ptr<TPartBin> bin;
};

TEST(PartBinCatList, IdentifiersOfCategoryNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"Technic Beam", "technicBeam"}, {"Brick 1 x 2", "brick1X2"}, {"Minifig Accessory, Tool", "minifigAccessoryTool"},
        {"123", ""},                     {"  ", ""},                  {"Sticker.Sheet x", "sticker.sheetX"}};
    for (const auto& [text, want] : cases)
        EXPECT_EQ(TString(text).toIdentifier().toUtf8(), want) << text;
}

TEST(PartBinCatList, EverySelectedCategoryGetsAFilterGroupOfItsParts) {
    zarvo_test::LogCapture log;
    CatFixture f;
    ASSERT_TRUE(f.list());
    // The first run makes the category groups: no group file is looked for yet.
    EXPECT_EQ(log.count(logLevelError), 0) << log.dump();
    // In inventory order: Minifig is excluded; "Brick" and "brick" share one key; of two names
    // without letters the later one gets a suffix.
    EXPECT_EQ(f.keys(), (std::vector<std::string>{"cats\\brick", "cats\\brick", "cats\\brick1X2", "cats\\plate",
                                                  "cats\\technicBeam", "cats\\minifigAccessoryTool", "cats\\_",
                                                  "cats\\__2"}));
    ASSERT_EQ(f.child(0), f.child(1));
    EXPECT_NE(f.child(6), f.child(7));
    auto* brick = dynamic_cast<TPartBinFilterGroup*>(f.child(0));
    ASSERT_TRUE(brick);
    EXPECT_EQ(brick->caption.toUtf8(), "brick");  // the later category's texts
    EXPECT_EQ(brick->description.toUtf8(), "All parts in the \"brick\" category");
    EXPECT_EQ(brick->sortOn, int(TPartBinBasicGroup::soName));
    ASSERT_EQ(brick->rules.count(), 2);  // the basic rule, then the category
    EXPECT_EQ(brick->rules.at(1)->toLine().toUtf8(), "include category brick");
    // The filter groups list the parts of their category (3001b.dat excluded by the basic rule).
    f.bin->syncAll();
    f.library.runPool();
    std::vector<std::string> parts;
    for (const auto& item : brick->items())
        parts.push_back(item->getName().toUtf8());
    EXPECT_EQ(parts, (std::vector<std::string>{"3001.dat"}));
    EXPECT_EQ(f.child(3)->caption.toUtf8(), "Plate");
    // The log names a group by its file's place in the bin folder, with "/".
    EXPECT_TRUE(log.has(logLevelProgress, "Syncing part bin group \"cats/brick\" content.")) << log.dump();
}

TEST(PartBinCatList, ARerunKeepsTheLinksAndANewFolderReplacesThem) {
    CatFixture f;
    TPartBinCatListGroup* list = f.list();
    std::vector<TPartBinItemBase*> before;
    for (const auto& item : list->items())
        before.push_back(item.get());
    TPartBinGroup* plate = f.child(3);
    list->updateContent();
    for (int i = 0; i < list->count(); ++i)
        EXPECT_EQ(list->itemAt(i), before[size_t(i)]) << i;
    EXPECT_EQ(f.child(3), plate);
    list->storeGroupsIn = TString("other\\");
    list->updateContent();
    EXPECT_EQ(f.keys().front(), "other\\brick");
    EXPECT_EQ(list->count(), int(before.size()));
    EXPECT_NE(f.child(3), plate);
}

TEST(PartBinCatList, NoRulesSelectNothingAndAnOutsideFolderIsRefused) {
    zarvo_test::LogCapture log;
    CatFixture f("[options]\r\nkind=catList\r\nstoreGroupsIn=..\\..\\up\r\n\r\n<items>\r\nold\r\n");
    EXPECT_TRUE(f.list()->storeGroupsIn.isEmpty());
    EXPECT_TRUE(log.has(logLevelWarning, "The folder \"../../up/\" lies outside the part bin folder; the category "
                                         "groups are stored beside the list."))
        << log.dump();
    EXPECT_EQ(f.list()->count(), 0);
}

TEST(PartBinCatList, EachOutOfDateConditionTriggersAnUpdate) {
    CatFixture f;
    TPartBinCatListGroup* list = f.list();
    f.bin->saveAll();
    f.folder.write("bin/cats/keep.txt", "x");
    const int64_t stamp = f.library.parts.lastUpdate() + 1000;
    auto setTime = [&](const std::string& relative, int64_t t) {
        utimbuf times{time_t(t), time_t(t)};
        ASSERT_EQ(utime(f.folder.dir.file("partBin/" + relative).c_str(), &times), 0) << relative;
    };
    setTime("bin/list.pbg", stamp);
    setTime("bin/cats", stamp - 10);
    list->modified = false;
    EXPECT_FALSE(list->isOutdated(stamp));
    EXPECT_TRUE(list->isOutdated(0));
    EXPECT_TRUE(list->isOutdated(f.library.parts.lastUpdate() - 1));  // the inventory loaded later
    setTime("bin/list.pbg", stamp + 1);  // its own file changed
    EXPECT_TRUE(list->isOutdated(stamp));
    setTime("bin/list.pbg", stamp);
    setTime("bin/cats", stamp + 5);  // the stored groups' folder changed
    EXPECT_TRUE(list->isOutdated(stamp));
    list->storeGroupsIn.clear();  // no folder: not tested
    EXPECT_FALSE(list->isOutdated(stamp));
}

// Saving every group syncs the disk once for the groups and once for the lists, whatever their
// number; every file is written, stamped with its own time, and the list stays current.
TEST(PartBinCatList, SavingAllGroupsSyncsOnThreadsOnceForGroupsAndOnceForLists) {
    CatFixture f;
    TPartBinCatListGroup* list = f.list();
    const int syncsBefore = zplat::atomicSyncCount();
    f.bin->saveAll();
    EXPECT_EQ(zplat::atomicSyncCount() - syncsBefore, 2);
    for (const char* file : {"sysRoot.pbg", "bin/list.pbg", "bin/cats/brick.pbg", "bin/cats/plate.pbg",
                             "bin/cats/technicBeam.pbg", "bin/cats/__2.pbg"})
        EXPECT_TRUE(f.folder.exists(file)) << file;
    for (int i = 0; i < list->count(); ++i) {
        TPartBinGroup* child = f.child(i);
        EXPECT_FALSE(child->modified) << i;
        EXPECT_EQ(child->getCachedTimeStamp(), zplat::fileInfo(f.bin->groupFile(*child).toUtf8()).mtime) << i;
    }
    EXPECT_FALSE(list->modified);
    EXPECT_FALSE(list->isOutdated(list->getCachedTimeStamp()));
}

}  // namespace
