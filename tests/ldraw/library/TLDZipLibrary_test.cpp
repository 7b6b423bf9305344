#include "ldraw/library/TLDZipLibrary.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "foundation/TStringList.h"
#include "LibraryFixture.h"
#include "support/LogCapture.h"
#include "support/StringListItems.h"

using libtest::ZipItem;
using zarvo_test::LogCapture;

namespace {

// An archive written into a temporary folder.
struct ZipFile {
    explicit ZipFile(const std::string& bytes) {
        EXPECT_TRUE(zarvo_test::writeBytes(dir.file("lib.zip"), bytes));
        path = libtest::internal(dir.file("lib.zip"));
    }
    explicit ZipFile(const std::vector<ZipItem>& items) : ZipFile(libtest::buildZip(items).bytes) {}
    std::string shown() const { return dir.file("lib.zip"); }

    zarvo_test::TempDir dir;
    TString path;
};

std::vector<std::string> listed(const TLDZipLibrary& zip, const char* folder, bool files, bool folders) {
    TStringList list;
    zip.listFolder(TString(folder), list, files, folders);
    std::vector<std::string> out;
    for (int i = 0; i < list.count(); ++i)
        out.push_back(list[i].toUtf8());
    return out;
}

}  // namespace

TEST(TLDZipLibrary, FindsTheLibraryRootDepthFirstInIndexOrder) {
    struct Case {
        const char* what;
        std::vector<ZipItem> items;
        const char* root;
        bool found;
    };
    const Case cases[] = {
        {"below a top folder", {{"ldraw/parts/3001.dat", "x"}, {"ldraw/p/4-4disc.dat", "x"}}, "ldraw\\", true},
        {"at the top", {{"parts/3001.dat", "x"}, {"p/1-4edge.dat", "x"}}, "", true},
        {"p alone", {{"lib/P/box.dat", "x"}}, "lib\\", true},
        {"a Mac archive", {{"__MACOSX/parts/._3001.dat", "x"}, {"ldraw/parts/3001.dat", "x"}}, "ldraw\\", true},
        // a folder sorted before the top-level "parts" is searched completely first
        {"depth first", {{"parts/3001.dat", "x"}, {"a/b/p/x.dat", "x"}}, "a\\b\\", true},
        {"no library", {{"models/car.ldr", "x"}}, "", false},
    };
    for (const Case& c : cases) {
        ZipFile file(c.items);
        TLDZipLibrary zip(file.path, nullptr);
        EXPECT_TRUE(zip.isOpen()) << c.what;
        EXPECT_EQ(zip.internalRoot().toUtf8(), c.root) << c.what;
        EXPECT_EQ(zip.rootFound(), c.found) << c.what;
        EXPECT_EQ(zip.rootPath(), file.path + TString(u"\\") + TString(c.root)) << c.what;
    }
}

TEST(TLDZipLibrary, LogsHowTheRootWasChosen) {
    {
        ZipFile file(std::vector<ZipItem>{{"ldraw/parts/3001.dat", "x"}});
        LogCapture log;
        TLDZipLibrary zip(file.path, log.sink());
        EXPECT_TRUE(log.has(logLevelInfo, "Compressed library file \"" + file.shown() +
                                              "\" is not absolute, will use \"" + file.shown() +
                                              "/ldraw/\" as internal root."))
            << log.dump();
    }
    {
        ZipFile file(std::vector<ZipItem>{{"models/car.ldr", "x"}});
        LogCapture log;
        TLDZipLibrary zip(file.path, log.sink());
        EXPECT_TRUE(log.has(logLevelInfo, "Could not find \"p\" or \"parts\" folders in compressed library file \"" +
                                              file.shown() +
                                              "\". Will assume the root folder is 'parts', it might be unusable "
                                              "though."))
            << log.dump();
    }
}

TEST(TLDZipLibrary, FindsEntriesIgnoringCasePreferringTheExactSpelling) {
    ZipFile file(std::vector<ZipItem>{{"ldraw/parts/3001.dat", "a"},
                                      {"ldraw/parts/s/3001s01.dat", "b"},
                                      {"ldraw/parts/Twin.dat", "upper"},
                                      {"ldraw/parts/twin.dat", "lower"},
                                      {"ldraw/p/", ""}});
    TLDZipLibrary zip(file.path, nullptr);
    struct Case {
        const char* asked;
        bool ignoreCase;
        const char* found;  // nullptr: not found
    };
    const Case cases[] = {
        {"PARTS\\3001.DAT", true, "parts\\3001.dat"},
        {"parts/s/3001S01.dat", true, "parts\\s\\3001s01.dat"},
        {"PARTS\\3001.DAT", false, nullptr},
        {"parts\\3001.dat", false, "parts\\3001.dat"},
        {"parts\\twin.dat", true, "parts\\twin.dat"},
        {"parts\\Twin.dat", true, "parts\\Twin.dat"},
        {"PARTS\\TWIN.DAT", true, "parts\\Twin.dat"},  // first in order: "T" sorts before "t"
        {"parts\\3002.dat", true, nullptr},
    };
    for (const Case& c : cases) {
        TString name(c.asked);
        const int index = zip.findEntry(name, c.ignoreCase);
        if (!c.found) {
            EXPECT_EQ(index, -1) << c.asked;
            EXPECT_EQ(name.toUtf8(), c.asked);
            continue;
        }
        ASSERT_GE(index, 0) << c.asked;
        EXPECT_EQ(name.toUtf8(), c.found) << c.asked;
        EXPECT_EQ(zip.entryName(index).toUtf8(), std::string("ldraw\\") + c.found);
    }
    TString folder("p\\");
    EXPECT_TRUE(zip.entryIsFolder(zip.findEntry(folder, true)));
}

TEST(TLDZipLibrary, ListsOneFolderLevelWithFoldersDerivedFromDeeperMembers) {
    // no folder entries at all, except an explicit one for "p\48"
    ZipFile file(std::vector<ZipItem>{{"ldraw/parts/3001.dat", "x"},
                                      {"ldraw/parts/s/3001s01.dat", "x"},
                                      {"ldraw/parts/s/3002s01.dat", "x"},
                                      {"ldraw/p/4-4disc.dat", "x"},
                                      {"ldraw/p/48/", ""},
                                      {"ldraw/LDConfig.ldr", "x"}});
    TLDZipLibrary zip(file.path, nullptr);
    using V = std::vector<std::string>;
    EXPECT_EQ(listed(zip, "", false, true), (V{"p", "parts"}));
    EXPECT_EQ(listed(zip, "", true, false), (V{"LDConfig.ldr"}));
    EXPECT_EQ(listed(zip, "parts\\", true, true), (V{"3001.dat", "s"}));
    EXPECT_EQ(listed(zip, "PARTS\\", true, false), (V{"3001.dat"}));
    EXPECT_EQ(listed(zip, "p\\", false, true), (V{"48"}));
    EXPECT_EQ(listed(zip, "parts\\", false, false), V{});
    // a folder the list already holds is not added again
    TStringList list;
    list.add(TString("s"));
    zip.listFolder(TString("parts\\"), list, false, true);
    EXPECT_EQ(list.count(), 1);
}

TEST(TLDZipLibrary, ReadsStoredAndDeflatedMembersAsLines) {
    const std::string text = "0 Brick 2 x 4\r\n0 Name: 3001.dat\r\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 s\\3001s01.dat\r\n";
    ZipFile file(std::vector<ZipItem>{{"ldraw/parts/3001.dat", text, true},
                                      {"ldraw/parts/3002.dat", text, false},
                                      {"ldraw/parts/empty.dat", "", true}});
    TLDZipLibrary zip(file.path, nullptr);
    const std::pair<const char*, const char*> reads[] = {{"parts\\3001.dat", "\\ldraw\\parts\\3001.dat"},
                                                         {"PARTS/3002.DAT", "\\ldraw\\parts\\3002.dat"}};
    for (const auto& r : reads) {
        TStringList lines;
        TString path;
        ASSERT_TRUE(zip.readMember(TString(r.first), lines, &path, nullptr, true)) << r.first;
        ASSERT_EQ(lines.count(), 3);
        EXPECT_EQ(lines[1].toUtf8(), "0 Name: 3001.dat");
        EXPECT_EQ(path, file.path + TString(r.second));
    }
    std::string bytes = "junk";
    EXPECT_TRUE(zip.readMemberBytes(TString("ldraw\\parts\\empty.dat"), bytes, false, nullptr, nullptr, true));
    EXPECT_TRUE(bytes.empty());
}

TEST(TLDZipLibrary, ReadsZip64AndArchivesBehindAStub) {
    const std::vector<ZipItem> items{{"ldraw/parts/3001.dat", "0 deflated\r\n"},
                                     {"ldraw/p/4-4disc.dat", "0 stored\r\n", false}};
    const std::pair<const char*, std::string> archives[] = {
        {"zip64", libtest::buildZip(items, true).bytes},
        {"behind a stub", "MZ a self-extracting stub" + libtest::buildZip(items).bytes},
        {"zip64 behind a stub", std::string(300, 'x') + libtest::buildZip(items, true).bytes},
    };
    for (const auto& a : archives) {
        ZipFile file(a.second);
        TLDZipLibrary zip(file.path, nullptr);
        ASSERT_TRUE(zip.isOpen()) << a.first;
        EXPECT_EQ(zip.internalRoot().toUtf8(), "ldraw\\") << a.first;
        std::string bytes;
        EXPECT_TRUE(zip.readMemberBytes(TString("parts\\3001.dat"), bytes, true, nullptr, nullptr, true)) << a.first;
        EXPECT_EQ(bytes, "0 deflated\r\n") << a.first;
        EXPECT_TRUE(zip.readMemberBytes(TString("p\\4-4disc.dat"), bytes, true, nullptr, nullptr, true)) << a.first;
        EXPECT_EQ(bytes, "0 stored\r\n") << a.first;
    }
}

TEST(TLDZipLibrary, MissingMembersAreReportedOnlyWhenAsked) {
    ZipFile file(std::vector<ZipItem>{{"ldraw/parts/3001.dat", "x"}});
    TLDZipLibrary zip(file.path, nullptr);
    LogCapture log;
    TStringList lines;
    EXPECT_FALSE(zip.readMember(TString("parts\\9999.dat"), lines, nullptr, log.sink(), false));
    EXPECT_EQ(log.count(), 0);
    EXPECT_FALSE(zip.readMember(TString("parts\\9999.dat"), lines, nullptr, log.sink(), true));
    EXPECT_TRUE(log.hasError("Could not locate \"ldraw/parts/9999.dat\" in \"" + file.shown() + "\".")) << log.dump();
}

TEST(TLDZipLibrary, DamagedArchivesGiveMessagesNeverGarbage) {
    const std::string text(3000, 'a');
    const std::vector<ZipItem> items{{"parts/a.dat", text, true}, {"parts/b.dat", "0 b\r\n", false}};
    const libtest::ZipBytes good = libtest::buildZip(items);
    struct Case {
        const char* what;
        std::string bytes;
        bool opens;
        const char* member;  // read and expected to fail
    };
    std::vector<Case> cases;
    cases.push_back({"not a zip", "0 just text\r\n", false, nullptr});
    cases.push_back({"cut in the directory", good.bytes.substr(0, good.bytes.size() - 10), false, nullptr});
    {
        std::string b = good.bytes;  // recorded size larger than the deflated data give
        libtest::set32(b, good.central[0] + libtest::kCentralSize, 3001);
        cases.push_back({"short data", b, true, "parts\\a.dat"});
    }
    {
        std::string b = good.bytes;  // recorded size smaller than the data give
        libtest::set32(b, good.central[0] + libtest::kCentralSize, 2999);
        cases.push_back({"long data", b, true, "parts\\a.dat"});
    }
    {
        std::string b = good.bytes;  // stored bytes claimed beyond the end of the archive
        libtest::set32(b, good.central[0] + libtest::kCentralCompressedSize, 0x7FFF0000);
        libtest::set32(b, good.central[0] + libtest::kCentralSize, 0x7FFF0000);
        cases.push_back({"size beyond the archive", b, true, "parts\\a.dat"});
    }
    {
        std::string b = good.bytes;  // a huge size from a few stored bytes
        libtest::set32(b, good.central[1] + libtest::kCentralSize, 0x7FFFFFF0);
        cases.push_back({"impossible ratio", b, true, "parts\\b.dat"});
    }
    {
        std::string b = good.bytes;  // one changed byte of stored data
        b[good.data[1]] = 'X';
        cases.push_back({"wrong checksum", b, true, "parts\\b.dat"});
    }
    {
        std::string b = good.bytes;
        b[good.central[1] + libtest::kCentralMethod] = 12;  // bzip2
        cases.push_back({"unsupported method", b, true, "parts\\b.dat"});
    }
    for (const Case& c : cases) {
        ZipFile file(c.bytes);
        LogCapture log;
        TLDZipLibrary zip(file.path, log.sink());
        EXPECT_EQ(zip.isOpen(), c.opens) << c.what;
        if (!c.opens) {
            EXPECT_TRUE(log.hasError("Could not open compressed file \"" + file.shown() + "\".")) << c.what;
            TStringList lines;
            EXPECT_FALSE(zip.readMember(TString("parts\\a.dat"), lines, nullptr, log.sink(), true));
            EXPECT_EQ(zip.entryCount(), 0);
            continue;
        }
        std::string bytes;
        EXPECT_FALSE(zip.readMemberBytes(TString(c.member), bytes, true, nullptr, log.sink(), true)) << c.what;
        EXPECT_TRUE(bytes.empty()) << c.what;
        EXPECT_TRUE(log.hasError("Could not decompress data from file \"" + file.shown() + "\".")) << c.what;
    }
}

TEST(TLDZipLibrary, KeepsTheMembersBeforeABrokenDirectoryRecord) {
    libtest::ZipBytes z = libtest::buildZip({{"parts/a.dat", "0 a\r\n"}, {"parts/b.dat", "0 b\r\n"}});
    z.bytes[z.central[1]] = 'X';  // the second record loses its signature
    ZipFile file(z.bytes);
    LogCapture log;
    TLDZipLibrary zip(file.path, log.sink());
    ASSERT_TRUE(zip.isOpen());
    EXPECT_TRUE(log.has(logLevelWarning,
                        "Compressed file \"" + file.shown() + "\" is damaged, using the first 1 of its 2 members."))
        << log.dump();
    TStringList lines;
    EXPECT_TRUE(zip.readMember(TString("parts\\a.dat"), lines, nullptr, nullptr, true));
    EXPECT_FALSE(zip.readMember(TString("parts\\b.dat"), lines, nullptr, nullptr, true));
}

TEST(TLDZipLibrary, MissingArchiveStaysClosedAndUsable) {
    zarvo_test::TempDir dir;
    const TString path = libtest::internal(dir.file("nope.zip"));
    LogCapture log;
    TLDZipLibrary zip(path, log.sink());
    EXPECT_FALSE(zip.isOpen());
    EXPECT_TRUE(log.hasError("Could not open compressed file \"" + dir.file("nope.zip") + "\"."));
    TString name("parts\\3001.dat");
    EXPECT_EQ(zip.findEntry(name, true), -1);
    EXPECT_TRUE(listed(zip, "", true, true).empty());
    std::string bytes;
    EXPECT_FALSE(zip.readMemberBytes(name, bytes, true, nullptr, log.sink(), true));
}

TEST(TLDZipLibrary, ConcurrentReadersGetEveryMemberWhole) {
    std::vector<ZipItem> items;
    for (int i = 0; i < 40; ++i)
        items.push_back({"ldraw/parts/" + std::to_string(i) + ".dat", std::string(500 + i * 97, char('a' + i % 26)),
                         i % 3 != 0});
    ZipFile file(items);
    TLDZipLibrary zip(file.path, nullptr);
    std::vector<int> bad(8, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 5; ++round)
                for (int i = 0; i < 40; ++i) {
                    const int k = (i + t * 5) % 40;
                    std::string bytes;
                    if (!zip.readMemberBytes(TString("parts\\" + std::to_string(k) + ".dat"), bytes, true, nullptr,
                                             nullptr, true) ||
                        bytes != items[static_cast<size_t>(k)].data)
                        ++bad[static_cast<size_t>(t)];
                }
        });
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(bad, std::vector<int>(8, 0));
}
