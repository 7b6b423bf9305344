#include "ldraw/library/TPartInventory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

#include "ManagerFixture.h"
#include "foundation/TStringList.h"
#include "ldraw/library/TDirListCache.h"
#include "ldraw/library/TLDInventories.h"
#include "support/LogCapture.h"

void PrintTo(const TString& text, std::ostream* os) { *os << '"' << text.toUtf8() << '"'; }

using namespace mantest;
using zarvo_test::LogCapture;

namespace {

std::vector<std::string> record(const TPartInventoryItem& item) {
    TStringList lines;
    item.writeTo(lines);
    std::vector<std::string> out;
    for (int i = 0; i < lines.count(); ++i)
        out.push_back(lines[i].toUtf8());
    return out;
}

TStringList& linesOf(TStringList& list, std::initializer_list<const char*> lines) {
    for (const char* l : lines)
        list.add(TString(l, true));
    return list;
}

// Every record of an inventory, in order: what its cache file holds.
std::vector<std::string> allRecords(const TPartInventory& inventory) {
    std::vector<std::string> out;
    for (const TPartInventoryItem* item : inventory.items())
        for (const std::string& line : record(*item))
            out.push_back(line);
    return out;
}

const char* kPart =
    "0 Brick  2 x  4\r\n"
    "0 Name: 3001.dat\r\n"
    "0 Author: James Jessiman\r\n"
    "0 !LDRAW_ORG Part UPDATE 2004-03\r\n"
    "0 !KEYWORDS Brick, Basic\r\n"
    "0 !KEYWORDS Classic\r\n"
    "1 16 0 0 0 1 0 0 0 1 0 0 0 1 stud.dat\r\n";

}  // namespace

TEST(TPartInventoryItem, RecordsReadBackExactly) {
    TPartInventoryItem item(nullptr);
    item.fullPath = TString("\\lib\\parts\\s\\3001s01.dat");
    item.fileTime = 1234567;
    item.kind = lkUserTemplate;
    item.setName(TString("s\\3001s01.dat"));
    item.setDescription(TString(u"~Brick 2 x 4 Caf\u00e9 "));  // a trailing blank stays
    item.setCategory(TString("Brick"));
    item.setFileType(TString("Subpart UPDATE 2004-03"));
    item.setKeywords({TString("Basic"), TString(""), TString("Classic Town")});
    item.flags[TPartInventoryItem::ifPart] = true;
    item.flags[TPartInventoryItem::ifPhysicalColour] = true;
    const std::vector<std::string> written = record(item);
    EXPECT_EQ(written[2], "usrTemplate");
    EXPECT_EQ(written[3], "fs");
    EXPECT_EQ(written[5], "1,0,0,1");
    EXPECT_EQ(written.back(), "");

    TStringList lines;
    item.writeTo(lines);
    item.writeTo(lines);
    TPartInventoryItem back(nullptr);
    int position = 0;
    ASSERT_TRUE(back.readFrom(lines, position, nullptr));
    EXPECT_EQ(position, lines.count() / 2);
    EXPECT_EQ(record(back), written);
    EXPECT_EQ(back.descriptionLower(), TString(u"~brick 2 x 4 caf\u00e9 "));
    EXPECT_EQ(back.keywordsLower()[2], TString("classic town"));
    EXPECT_EQ(back.nameLower(), TString("s\\3001s01.dat"));
}

TEST(TPartInventoryItem, DamagedRecordsReadSafely) {
    struct Case {
        const char* name;
        std::initializer_list<const char*> lines;
        bool taken;
        int time, kind;
        const char* flags;  // part, alias, shortcut, physical colour
        int keywords;
    };
    const Case cases[] = {
        {"keywords cut by the end of the list", {"\\p\\a.dat", "7", "nor", "fs", "", "1,0,0,0", "a.dat", "", "", "",
                                                 "3", "one", "two"}, true, 7, 0, "1000", 3},
        {"two flags only", {"\\p\\a.dat", "#10", "OFFLIBPARTS", "fs", "", "1,1", "a.dat", "", "", "", "0", ""},
         true, 16, 2, "1100", 0},
        {"unknown kind, storage and time", {"\\p\\a.dat", "soon", "attic", "ftp", "", "x,1, 1", "a.dat", "", "", "",
                                            "many", ""}, true, 0, 9, "0100", 0},
        {"hexadecimal time, empty kind", {"\\p\\a.dat", "0x20", "", "zip", "\\z.zip", "", "a.dat", "", "", "", "0"},
         true, 32, 9, "0000", 0},
        {"ends before the keyword count", {"\\p\\a.dat", "7", "nor", "fs", "", "1,0,0,0", "a.dat", "", "", ""},
         false, 0, 0, "", 0},
        {"negative keyword count", {"\\p\\a.dat", "7", "nor", "fs", "", "", "a.dat", "", "", "", "-3", ""}, false, 0,
         0, "", 0},
        {"absurd keyword count", {"\\p\\a.dat", "7", "nor", "fs", "", "", "a.dat", "", "", "", "2000000000", ""},
         false, 0, 0, "", 0},
    };
    for (const Case& c : cases) {
        TStringList lines;
        linesOf(lines, c.lines);
        TPartInventoryItem item(nullptr);
        int position = 0;
        ASSERT_EQ(item.readFrom(lines, position, nullptr), c.taken) << c.name;
        if (!c.taken) {
            EXPECT_EQ(position, 0) << c.name;
            continue;
        }
        EXPECT_EQ(position, lines.count()) << c.name;
        EXPECT_EQ(item.fileTime, c.time) << c.name;
        EXPECT_EQ(item.kind, c.kind) << c.name;
        std::string flags;
        for (bool f : item.flags)
            flags += f ? '1' : '0';
        EXPECT_EQ(flags, c.flags) << c.name;
        ASSERT_EQ(int(item.keywords().size()), c.keywords) << c.name;
        if (c.keywords == 3) {
            EXPECT_EQ(item.keywords()[2], TString()) << c.name;
        }
    }
}

namespace {

// A manager over a small folder library and a templates folder, with the inventories installed.
struct InventoryLibrary {
    InventoryLibrary() {
        tree.add("lib/parts/3001.dat", kPart);
        tree.add("lib/parts/3002.dat", "0 ~Brick  2 x  3 Moved\r\n0 !CATEGORY Bricks Special\r\n");
        tree.add("lib/parts/32000.dat", "0 =~Technic  Brick  1 x  2 with Holes\r\n");
        tree.add("lib/parts/s/3001s01.dat", "0 ~Brick  2 x  4 without Front Face\r\n");
        tree.add("lib/parts/readme.txt", "not a part\r\n");
        tree.add("lib/p/stud.dat", "0 Stud\r\n");
        tree.add("templates/model.ldr", "0 Model template\r\n");
        tree.add("templates/sub/part.dat", "0 Part template\r\n0 !KEYWORDS template\r\n");
        tree.add({"cfg/"});
    }
    void start() {
        TLDrawEnvDefaults env;
        env.templatesDir = tree.folder("templates");
        manager = std::make_unique<TLDrawManager>(env);
        installed = std::make_unique<TLibraryInstall>(*manager);
        inventories = std::make_unique<TLDInventories>(*manager, tree.folder("cfg"));
        TLDManagerLinks links;
        links.inventories = inventories.get();
        manager->setLinks(links);
        manager->configuredLocations().add(TLDSearchPathEntry(TLDSearchPathEntry::sptOfficial, tree.folder("lib"), TString()));
        manager->editSettings().defThreadCount = 2;
        manager->init();
    }
    // Validates and waits until the header batch is taken in (and the caches saved).
    void validate(bool loadCaches = true) {
        inventories->validateInventories(loadCaches);
        manager->waitIdle();
        manager->processResults();
    }
    TPartInventory& parts() { return *inventories->getInventory(TLDInventories::ikParts); }
    TPartInventory& templates() { return *inventories->getInventory(TLDInventories::ikTemplates); }
    TPartInventoryItem* part(const char* rel) { return parts().find(tree.file("lib/parts/" + std::string(rel))); }

    libtest::TempTree tree;
    std::unique_ptr<TLDrawManager> manager;
    std::unique_ptr<TLibraryInstall> installed;
    std::unique_ptr<TLDInventories> inventories;
};

}  // namespace

TEST(TPartInventory, ThreadsBuildsSavesAndReadsBackItsCache) {
    LogCapture log;
    InventoryLibrary lib;
    lib.start();
    lib.validate();
    EXPECT_EQ(lib.parts().count(), 3) << log.dump();  // not parts\s\, no primitives, no .txt
    EXPECT_EQ(lib.templates().count(), 2);
    EXPECT_TRUE(log.contains("Inventory is not up-to-date, will (re)load LDraw file headers where needed."));

    TPartInventoryItem* brick = lib.part("3001.dat");
    ASSERT_NE(brick, nullptr);
    EXPECT_EQ(brick->state, TPartInventoryItem::stUpToDate);
    EXPECT_EQ(brick->description(), TString("Brick  2 x  4"));
    EXPECT_EQ(brick->category(), TString("Brick"));  // from the description
    EXPECT_EQ(brick->fileType(), TString("Part UPDATE 2004-03"));
    EXPECT_EQ(brick->keywords(), (std::vector<TString>{TString("Brick"), TString("Basic"), TString("Classic")}));
    EXPECT_EQ(brick->node->kind(), lkOffParts);
    EXPECT_EQ(lib.part("3002.dat")->category(), TString("Bricks Special"));
    EXPECT_EQ(lib.part("32000.dat")->category(), TString("Technic"));  // the "=~" run is dropped
    EXPECT_EQ(lib.part("s\\3001s01.dat"), nullptr);
    TPartInventoryItem* tpl = lib.templates().find(lib.tree.file("templates/sub/part.dat"));
    ASSERT_NE(tpl, nullptr);
    EXPECT_EQ(tpl->node, nullptr);
    EXPECT_EQ(tpl->kind, lkDefTemplate);
    EXPECT_EQ(tpl->name(), TString("sub\\part.dat"));
    TStringList keywords;
    lib.inventories->collectKeywords(keywords);
    EXPECT_EQ(keywords.count(), 4);  // Brick, Basic, Classic, template
    // A header being read again on a worker is not read meanwhile.
    brick->state = TPartInventoryItem::stNeedsLoad;
    lib.inventories->collectKeywords(keywords);
    EXPECT_EQ(keywords.count(), 1);
    TStringList categories;
    lib.inventories->collectCategories(categories);
    EXPECT_EQ(categories.indexOf(TString("Brick")), -1);
    brick->state = TPartInventoryItem::stUpToDate;
    TStringList names;
    names.add(TString("kept"));
    lib.parts().collectNames(names, false);
    ASSERT_EQ(names.count(), 4);
    EXPECT_EQ(names[0], TString("kept"));
    lib.parts().collectNames(names, true);
    ASSERT_EQ(names.count(), 3);
    EXPECT_GE(names.indexOf(TString("3001.dat")), 0);

    // saved at the end of the batch, read back identical
    const TString cache = lib.inventories->cachePath(TLDInventories::ikParts);
    ASSERT_TRUE(pathExists(cache));
    EXPECT_FALSE(lib.parts().dirty());
    TPartInventory again(lib.inventories.get());
    ASSERT_TRUE(again.loadCache(cache));
    EXPECT_EQ(allRecords(again), allRecords(lib.parts()));
    EXPECT_EQ(again.find(brick->fullPath)->node, brick->node);  // the location is found again
    EXPECT_FALSE(again.dirty());

    // nothing changed: nothing queued, nothing written
    log.clear();
    const int64_t written = zplat::fileInfo(lib.tree.native("cfg/parts.inv")).mtimeNs;
    lib.validate();
    EXPECT_FALSE(log.contains("Inventory is not up-to-date, will (re)load LDraw file headers where needed."));
    EXPECT_EQ(zplat::fileInfo(lib.tree.native("cfg/parts.inv")).mtimeNs, written);

    // a touched file is read again, a removed one leaves, a new one comes
    lib.tree.add("lib/parts/3001.dat", "0 Brick  2 x  4 changed\r\n");
    zplat::setFileTime(lib.tree.native("lib/parts/3001.dat"), std::time(nullptr) + 50, 0);
    ASSERT_TRUE(zplat::removeFile(lib.tree.native("lib/parts/3002.dat")));
    lib.tree.add("lib/parts/3003.dat", "0 Brick  2 x  2\r\n");
    lib.tree.ageFolders();
    zplat::setFileTime(lib.tree.native("lib/parts"), std::time(nullptr) + 60, 0);
    lib.validate();
    EXPECT_EQ(lib.part("3001.dat")->description(), TString("Brick  2 x  4 changed"));
    EXPECT_EQ(lib.part("3002.dat"), nullptr);
    ASSERT_NE(lib.part("3003.dat"), nullptr);
    TPartInventory reread(lib.inventories.get());
    ASSERT_TRUE(reread.loadCache(cache));
    EXPECT_EQ(allRecords(reread), allRecords(lib.parts()));
}

TEST(TPartInventory, ThreadsDamagedCachesAreReportedAndRegenerated) {
    InventoryLibrary lib;
    lib.start();
    {
        LogCapture quiet;
        lib.validate();
    }
    const std::string cache = lib.tree.native("cfg/parts.inv");
    const std::string good = zarvo_test::readBytes(cache);
    const std::vector<std::string> expected = allRecords(lib.parts());
    ASSERT_FALSE(good.empty());
    const size_t firstItem = good.find("\r\n\r\n") + 4;
    struct Case {
        const char* name;
        std::string content;
        const char* message;
        int level;
    };
    const Case cases[] = {
        {"cut inside the last item", good.substr(0, good.size() - 40), "will be regenerated.", logLevelWarning},
        {"cut after the header", good.substr(0, firstItem), "The file ends after 0 of 3 items, the missing ones will be regenerated.", logLevelWarning},
        {"older version", std::string(TPartInventory::cacheTitle()) + "\r\n10\r\n0\r\n0\r\n\r\n",
         "File uses an older or non supported version, inventory will be regenerated.", logLevelError},
        {"garbage", "\x01\x02garbage\r\nnot a number\r\n", "File uses an older or non supported version, inventory will be regenerated.", logLevelError},
        {"absurd keyword count", good.substr(0, good.find("\r\n", good.find("\r\n", good.find("Brick  2 x  4") + 1) + 2) + 2) + "999999999\r\n",
         "is damaged, it and the rest of the cache will be regenerated.", logLevelWarning},
        {"count too small", good.substr(0, good.find("\r\n3\r\n")) + "\r\n-1\r\n" + good.substr(good.find("\r\n3\r\n") + 5),
         "does not match the content, the cache will be regenerated where needed.", logLevelWarning},
        {"empty file", "", "File uses an older or non supported version, inventory will be regenerated.", logLevelError},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(zarvo_test::writeBytes(cache, c.content)) << c.name;
        LogCapture log;
        lib.validate();
        bool logged = false;
        for (const auto& e : log.entries())
            logged = logged || (e.level == c.level && e.message.find(c.message) != std::string::npos);
        EXPECT_TRUE(logged) << c.name << "\n" << log.dump();
        EXPECT_EQ(allRecords(lib.parts()), expected) << c.name;
        TPartInventory reread(lib.inventories.get());
        EXPECT_TRUE(reread.loadCache(lib.inventories->cachePath(TLDInventories::ikParts))) << c.name;
        EXPECT_EQ(allRecords(reread), expected) << c.name;
    }
}

// The real library, read straight from library.zip: prints the counts of the inventories.
TEST(TPartInventory, ThreadsInventoryOfTheRealLibrary) {
    ZARVO_REQUIRE_LDRAW_DATA();
    libtest::TempTree tree;
    tree.add({"cfg/", "templates/"});
    tree.add("templates/model.ldr", "0 Model template\r\n");
    TLDrawEnvDefaults env;
    env.templatesDir = tree.folder("templates");
    TLDrawManager manager(env);
    TLibraryInstall managerInstalled{manager};
    TLDInventories inventories(manager, tree.folder("cfg"));
    TLDManagerLinks links;
    links.inventories = &inventories;
    manager.setLinks(links);
    manager.configuredLocations().add(TLDSearchPathEntry(
        TLDSearchPathEntry::sptOfficial, libtest::internal(zarvo_test::ldrawDataDir() + "/library.zip"), TString()));
    manager.editSettings().defThreadCount = 3;
    manager.init();
    const auto start = std::chrono::steady_clock::now();
    inventories.validateInventories(true);
    // The last header batch may report after the pool went idle: results are taken until the
    // cache is written, as the program's idle pass would.
    const auto deadline = start + std::chrono::seconds(120);
    do {
        manager.waitIdle();
        manager.processResults();
    } while (!pathExists(inventories.cachePath(TLDInventories::ikParts)) &&
             std::chrono::steady_clock::now() < deadline);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    TPartInventory& parts = *inventories.getInventory(0);
    TPartInventory& templates = *inventories.getInventory(1);
    TStringList categories;
    inventories.collectCategories(categories);
    std::printf("inventory of library.zip: %d parts, %d templates, %d categories, %.0f ms\n", parts.count(),
                templates.count(), categories.count(), ms);
    EXPECT_GT(parts.count(), 18000);  // the parts folder and its sub-folders but "s"
    EXPECT_EQ(templates.count(), 1);
    int described = 0;
    for (const TPartInventoryItem* item : parts.items())
        described += item->description().isEmpty() ? 0 : 1;
    EXPECT_EQ(described, parts.count());
    TPartInventoryItem* brick = nullptr;
    for (TPartInventoryItem* item : parts.items())
        if (item->name() == TString("3001.dat"))
            brick = item;
    ASSERT_NE(brick, nullptr);
    EXPECT_EQ(brick->description(), TString("Brick  2 x  4"));
    EXPECT_EQ(brick->category(), TString("Brick"));
    EXPECT_NE(brick->node, nullptr);

    TPartInventory again(&inventories);
    ASSERT_TRUE(again.loadCache(inventories.cachePath(TLDInventories::ikParts)));
    EXPECT_EQ(again.count(), parts.count());
    EXPECT_EQ(allRecords(again), allRecords(parts));
    EXPECT_EQ(again.find(brick->fullPath)->node, brick->node);

    // the next start reads the cache and loads no header
    TLDInventories next(manager, tree.folder("cfg"));
    const auto cached = std::chrono::steady_clock::now();
    next.validateInventories(true);
    const double cachedMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - cached).count();
    std::printf("inventory of library.zip from its cache: %d parts, %.0f ms\n", next.getInventory(0)->count(), cachedMs);
    EXPECT_FALSE(next.getInventory(0)->loading());
    EXPECT_FALSE(next.getInventory(0)->dirty());
    EXPECT_EQ(allRecords(*next.getInventory(0)), allRecords(parts));
}
