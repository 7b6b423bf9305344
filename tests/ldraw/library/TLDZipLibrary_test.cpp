/*
 * Tests TLDZipLibrary on zip archives that are built in memory, written to a temporary folder by
 * ZipFile and opened from there. Sound archives come from libtest::buildZip; damaged ones are
 * patched copies of these, or are put together from localHeader, centralRecord and endRecord where
 * the directory must contradict the data. The TLDZipLibrary constructor reads the directory,
 * chooses the internal root and logs what it found, so a test that checks those messages creates
 * its LogCapture first. Look-ups, listings and reads then run on the open object, and tables of
 * cases carry the expected result beside each input.
 */
#include "ldraw/library/TLDZipLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "LibraryFixture.h"
#include "foundation/TStringList.h"
#include "support/LogCapture.h"
#include "support/MemoryCap.h"
#include "support/StringListItems.h"

using libtest::ZipItem;
using zarvo_test::LogCapture;

namespace {

// An archive written into a temporary folder.
struct ZipFile {
    // Writes the bytes unchanged, so an archive may be damaged in any way before it gets here. A
    // failed write is recorded by EXPECT_TRUE but does not stop the test.
    explicit ZipFile(const std::string& bytes) {
        EXPECT_TRUE(zarvo_test::writeBytes(dir.file("lib.zip"), bytes));
        path = libtest::internal(dir.file("lib.zip"));
    }
    // Keeps only the bytes that buildZip returns. A test that patches an archive needs the offsets
    // too, so it calls buildZip itself and passes the changed bytes to the other constructor.
    explicit ZipFile(const std::vector<ZipItem>& items) : ZipFile(libtest::buildZip(items).bytes) {}
    // The path as log messages print it, with forward slashes, whereas the path member is the form
    // handed to TLDZipLibrary and found again in the paths it returns.
    std::string shown() const { return dir.file("lib.zip"); }

    zarvo_test::TempDir dir;
    TString path;
};

// Copies the names in list order, so comparing the result with a vector checks the order of a
// listing as well as its content.
std::vector<std::string> listed(const TLDZipLibrary& zip, const char* folder, bool files, bool folders) {
    TStringList list;
    zip.listFolder(TString(folder), list, files, folders);
    std::vector<std::string> out;
    for (int i = 0; i < list.count(); ++i)
        out.push_back(list[i].toUtf8());
    return out;
}

// A raw deflate stream of size zero bytes, made piecewise.
std::string deflatedZeros(size_t size) {
    // Zeroing the struct also sets the allocator fields to null, which makes zlib use its default
    // allocation.
    z_stream z;
    std::memset(&z, 0, sizeof z);
    // Negative window bits give a raw stream without zlib header and trailer, which is the form a
    // zip member of method 8 holds.
    deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // One block of 1 MiB serves as input for each piece, so the uncompressed data never exist in
    // memory as a whole.
    const std::string zeros(1 << 20, '\0');
    std::string out;
    char buffer[1 << 16];
    // The loop is left through the break after Z_FINISH. The <= lets a size of 0 enter once, since
    // even an empty stream needs its final block.
    for (size_t done = 0; done <= size;) {
        const size_t piece = std::min(zeros.size(), size - done);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        z.avail_in = static_cast<uInt>(piece);
        done += piece;
        // done already includes the current piece here, so the last piece itself carries Z_FINISH.
        // For 256 MiB that is the 256th piece.
        const int flush = done == size ? Z_FINISH : Z_NO_FLUSH;
        // A completely filled buffer may mean that deflate has more to give, so it is called again
        // until some room is left over. Only then is the input used up and may next_in be set
        // anew.
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            deflate(&z, flush);
            out.append(buffer, sizeof buffer - z.avail_out);
        } while (z.avail_out == 0);
        if (flush == Z_FINISH)
            break;
    }
    deflateEnd(&z);
    return out;
}

// The fixed part is 30 bytes and the name follows it directly. The extra length is 0, so the
// member's data begin at 30 + name.size() from the start of the header. The values are written as
// given, whether or not they fit the data.
std::string localHeader(const std::string& name, unsigned method, unsigned long crc, size_t stored, size_t size) {
    std::string h;
    libtest::put32(h, 0x04034b50);
    libtest::put16(h, 20);
    libtest::put16(h, 0);
    libtest::put16(h, method);
    // One 32-bit zero fills the two 16-bit fields for time and date.
    libtest::put32(h, 0);
    libtest::put32(h, crc);
    libtest::put32(h, static_cast<unsigned long>(stored));
    libtest::put32(h, static_cast<unsigned long>(size));
    libtest::put16(h, static_cast<unsigned>(name.size()));
    libtest::put16(h, 0);
    return h + name;
}

// The fixed part is 46 bytes, followed by the name. localOffset is not checked against anything,
// which lets several records point to the same local header.
std::string centralRecord(const std::string& name, unsigned method, unsigned long crc, size_t stored, size_t size,
                          size_t localOffset) {
    std::string c;
    libtest::put32(c, 0x02014b50);
    libtest::put16(c, 20);
    libtest::put16(c, 20);
    libtest::put16(c, 0);
    libtest::put16(c, method);
    libtest::put32(c, 0);
    libtest::put32(c, crc);
    libtest::put32(c, static_cast<unsigned long>(stored));
    libtest::put32(c, static_cast<unsigned long>(size));
    libtest::put16(c, static_cast<unsigned>(name.size()));
    // Four 16-bit zeros: extra length, comment length, disk number and internal attributes. The
    // 32-bit zero after them is the external attributes.
    for (int i = 0; i < 4; ++i)
        libtest::put16(c, 0);
    libtest::put32(c, 0);
    libtest::put32(c, static_cast<unsigned long>(localOffset));
    return c + name;
}

// Gives the 22 bytes that close an archive without a comment. The count goes in twice, for this
// disk and for the whole archive, and the 32-bit zero before it covers both disk numbers.
std::string endRecord(unsigned count, size_t directorySize, size_t directoryOffset) {
    std::string e;
    libtest::put32(e, 0x06054b50);
    libtest::put32(e, 0);
    libtest::put16(e, count);
    libtest::put16(e, count);
    libtest::put32(e, static_cast<unsigned long>(directorySize));
    libtest::put32(e, static_cast<unsigned long>(directoryOffset));
    libtest::put16(e, 0);
    return e;
}

}  // namespace

// Finding the root, reading and listing must cope with a name of 25000 nested folders. Each "a/"
// is two characters, so the name takes 50000 plus the file name and still fits the 16-bit length
// field, whose limit is 65535.
TEST(TLDZipLibrary, MembersUnderTensOfThousandsOfFoldersOpenWithoutDeepRecursion) {
    std::string deep;
    for (int i = 0; i < 25000; ++i)
        deep += "a/";
    std::string deepRoot;
    for (int i = 0; i < 25000; ++i)
        deepRoot += "a\\";
    struct Case {
        const char* what;
        std::vector<ZipItem> items;
        std::string root;
    };
    // In the first case the search has to go down the whole chain of "a" folders, find nothing and
    // come back up before it reaches "ldraw". In the second the root itself lies 25000 levels
    // down.
    const Case cases[] = {
        {"a deep member beside the library", {{deep + "x.dat", "x"}, {"ldraw/parts/3001.dat", "x"}}, "ldraw\\"},
        {"the library at the bottom", {{deep + "parts/3001.dat", "x"}, {deep + "p/", ""}}, deepRoot},
    };
    for (const Case& c : cases) {
        ZipFile file(c.items);
        EXPECT_UNDER_MEMORY_CAP([&] {
            LogCapture log;
            TLDZipLibrary zip(file.path, log.sink());
            ASSERT_TRUE(zip.isOpen()) << c.what;
            EXPECT_TRUE(zip.rootFound()) << c.what;
            EXPECT_EQ(zip.internalRoot().toUtf8(), c.root) << c.what;
            std::string bytes;
            // The third argument is false because the name counts from the top of the archive;
            // true would look it up below the internal root. Forward slashes are accepted here.
            EXPECT_TRUE(zip.readMemberBytes(TString(c.items[0].name), bytes, false, nullptr, log.sink(), true))
                << c.what;
            EXPECT_EQ(bytes, "x") << c.what;
            EXPECT_EQ(log.count(logLevelError), 0) << log.dump();
        });
    }
    // the deep folder is listed level by level like any other
    ZipFile file(std::vector<ZipItem>{{deep + "x.dat", "x"}});
    TLDZipLibrary zip(file.path, nullptr);
    EXPECT_EQ(listed(zip, "", false, true), std::vector<std::string>{"a"});
    // The cut must fall behind a backslash: 20000 characters are 10000 whole "a\" levels, and the
    // folder there holds just the next "a".
    EXPECT_EQ(listed(zip, (deepRoot.substr(0, 20000)).c_str(), true, true), std::vector<std::string>{"a"});
    EXPECT_EQ(listed(zip, deepRoot.c_str(), true, true), std::vector<std::string>{"x.dat"});
}

TEST(TLDZipLibrary, MembersWhoseDataOverlapAreLeftOutWhenTheDirectoryIsRead) {
    // Eight directory records name the one local header of a 256 MiB deflate stream; a ninth
    // member is sound. Reading the eight would decompress 2 GiB from a quarter megabyte.
    const unsigned long size = 256ul << 20;
    const std::string stream = deflatedZeros(size);
    // The checksum is the true one for 256 pieces of 1 MiB, so the eight members are sound apart
    // from sharing their data, and only the overlap can get them refused.
    uLong crc = crc32(0L, Z_NULL, 0);
    const std::string mib(1 << 20, '\0');
    for (int i = 0; i < 256; ++i)
        crc = crc32(crc, reinterpret_cast<const Bytef*>(mib.data()), static_cast<uInt>(mib.size()));
    const std::string ok = "0 ok\r\n";
    const unsigned long okCrc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(ok.data()), 6);

    // The local header is named bomb0, a name that no directory record uses. It is as long as
    // bomb1 to bomb8, so the data offset is the same whichever length is used to compute it.
    std::string bytes = localHeader("parts/bomb0.dat", 8, crc, stream.size(), size) + stream;
    const size_t okHeader = bytes.size();
    bytes += localHeader("parts/ok.dat", 0, okCrc, ok.size(), ok.size()) + ok;
    std::string central;
    for (int i = 1; i <= 8; ++i)
        central += centralRecord("parts/bomb" + std::to_string(i) + ".dat", 8, crc, stream.size(), size, 0);
    central += centralRecord("parts/ok.dat", 0, okCrc, ok.size(), ok.size(), okHeader);
    // bytes.size() is evaluated before anything is appended, so it is the offset at which the
    // directory begins.
    bytes += central + endRecord(9, central.size(), bytes.size());

    ZipFile file(bytes);
    EXPECT_UNDER_MEMORY_CAP([&] {
        LogCapture log;
        TLDZipLibrary zip(file.path, log.sink());
        ASSERT_TRUE(zip.isOpen());
        // All eight sharing members are dropped, including the first one; none is kept as the
        // rightful owner of the data.
        EXPECT_EQ(zip.entryCount(), 1);
        EXPECT_TRUE(log.hasWarning("Compressed file \"" + file.shown() +
                                   "\" is damaged: 8 members share their stored data with another member or the "
                                   "directory and are left out, the first is \"parts/bomb1.dat\"."))
            << log.dump();
        std::string read;
        EXPECT_TRUE(zip.readMemberBytes(TString("parts\\ok.dat"), read, true, nullptr, log.sink(), true));
        EXPECT_EQ(read, ok);
        // read still holds the text of ok.dat at this point, so the check after this one also
        // shows that a failed read empties its output.
        EXPECT_FALSE(zip.readMemberBytes(TString("parts\\bomb1.dat"), read, true, nullptr, log.sink(), false));
        EXPECT_TRUE(read.empty());
    });
}

// A member's data may not reach into another member or the directory. What the directory alone
// reveals is settled when the archive is opened; what only the local header reveals is settled
// when the member is read.
TEST(TLDZipLibrary, DataRunningIntoTheNextMemberAreRefused) {
    // The false in each item stores the data uncompressed, so the stored sizes are known exactly:
    // 300 bytes for a and 5 for b.
    const libtest::ZipBytes good =
        libtest::buildZip({{"parts/a.dat", std::string(300, 'a'), false}, {"parts/b.dat", "0 b\r\n", false}});
    struct Case {
        const char* what;
        std::string bytes;
        int entries;          // left after the directory was read
        bool warned;          // the overlap warning
        bool aReads, bReads;  // each member's read
    };
    std::vector<Case> cases;
    cases.push_back({"sound", good.bytes, 2, false, true, true});
    {
        // a's recorded stored size covers b's local header and data
        std::string b = good.bytes;
        // The sum is a's own data, then b's fixed header, name and data: 346 bytes instead of 300.
        // Both members take part in the overlap, so none is left.
        libtest::set32(b, good.central[0] + libtest::kCentralCompressedSize, 300 + 30 + 11 + 5);
        cases.push_back({"a covers b", b, 0, true, false, false});
    }
    {
        // b's stored bytes reach into the directory (one member left out: the singular)
        std::string b = good.bytes;
        // b is the last member, so the 20 extra bytes come from the directory. Only b is dropped
        // and a stays readable.
        libtest::set32(b, good.central[1] + libtest::kCentralCompressedSize, 5 + 20);
        cases.push_back({"b runs into the directory", b, 1, true, true, false});
    }
    {
        // a's local header claims an extra field: the data it then names run into b
        std::string b = good.bytes;
        // Offset 28 is the low byte of the extra length in the first local header. It moves a's
        // data 10 bytes on, so its 300 bytes would end 10 bytes inside b's header. The directory
        // does not hold this length, so both entries stay and no warning comes; only reading a
        // fails.
        b[28] = 10;
        cases.push_back({"a's local extra field", b, 2, false, false, true});
    }
    for (const Case& c : cases) {
        ZipFile file(c.bytes);
        LogCapture log;
        TLDZipLibrary zip(file.path, log.sink());
        ASSERT_TRUE(zip.isOpen()) << c.what;
        EXPECT_EQ(zip.entryCount(), c.entries) << c.what;
        EXPECT_EQ(log.contains("stored data with another member"), c.warned) << c.what << log.dump();
        if (c.entries == 1) {
            EXPECT_TRUE(log.contains("damaged: 1 member shares its")) << log.dump();
        }
        std::string bytes;
        EXPECT_EQ(zip.readMemberBytes(TString("parts\\a.dat"), bytes, true, nullptr, nullptr, true), c.aReads)
            << c.what;
        EXPECT_EQ(zip.readMemberBytes(TString("parts\\b.dat"), bytes, true, nullptr, nullptr, true), c.bReads)
            << c.what;
    }
}

// The root is the parent of the first folder called "p" or "parts" in any letter case. It ends
// with a backslash, or is empty when that folder is at the top.
TEST(TLDZipLibrary, FindsTheLibraryRootDepthFirstInIndexOrder) {
    struct Case {
        const char* what;
        std::vector<ZipItem> items;
        const char* root;
        // Needed beside root, because an empty root stands both for a library at the top of the
        // archive and for no library at all.
        bool found;
    };
    // In the Mac case "__MACOSX" has a "parts" folder of its own, yet the root must come out as
    // "ldraw\".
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
        // The backslash behind the archive path is there even for an empty root, so the path then
        // ends in "lib.zip\".
        EXPECT_EQ(zip.rootPath(), file.path + TString(u"\\") + TString(c.root)) << c.what;
    }
}

// Both messages are of level info and come from the constructor. The second case shows that an
// archive without a library folder is reported but not treated as an error.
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
        {"PARTS\\3001.DAT", true, "parts\\3001.dat"}, {"parts/s/3001S01.dat", true, "parts\\s\\3001s01.dat"},
        {"PARTS\\3001.DAT", false, nullptr},          {"parts\\3001.dat", false, "parts\\3001.dat"},
        {"parts\\twin.dat", true, "parts\\twin.dat"}, {"parts\\Twin.dat", true, "parts\\Twin.dat"},
        {"PARTS\\TWIN.DAT", true, "parts\\Twin.dat"},  // first in order: "T" sorts before "t"
        {"parts\\3002.dat", true, nullptr},
    };
    for (const Case& c : cases) {
        TString name(c.asked);
        // findEntry also writes to its first argument: on success name becomes the stored spelling
        // with backslashes, still relative to the root. On failure it returns -1 and leaves name
        // as it was.
        const int index = zip.findEntry(name, c.ignoreCase);
        if (!c.found) {
            EXPECT_EQ(index, -1) << c.asked;
            EXPECT_EQ(name.toUtf8(), c.asked);
            continue;
        }
        ASSERT_GE(index, 0) << c.asked;
        EXPECT_EQ(name.toUtf8(), c.found) << c.asked;
        // entryName gives the full name from the top of the archive, unlike the name that
        // findEntry hands back.
        EXPECT_EQ(zip.entryName(index).toUtf8(), std::string("ldraw\\") + c.found);
    }
    // A folder entry is looked up with its trailing backslash.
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
    // An empty folder name means the internal root, here "ldraw", not the top of the archive.
    // "parts" has no entry of its own and is derived from the members below it.
    EXPECT_EQ(listed(zip, "", false, true), (V{"p", "parts"}));
    EXPECT_EQ(listed(zip, "", true, false), (V{"LDConfig.ldr"}));
    // Two members lie in "parts\s", but the folder is listed once, and their own names do not
    // appear at this level.
    EXPECT_EQ(listed(zip, "parts\\", true, true), (V{"3001.dat", "s"}));
    EXPECT_EQ(listed(zip, "PARTS\\", true, false), (V{"3001.dat"}));
    EXPECT_EQ(listed(zip, "p\\", false, true), (V{"48"}));
    EXPECT_EQ(listed(zip, "parts\\", false, false), V{});
    // a folder the list already holds is not added again
    TStringList list;
    list.add(TString("s"));
    // listFolder adds to the list it is given instead of clearing it, which is why names already
    // there matter.
    zip.listFolder(TString("parts\\"), list, false, true);
    EXPECT_EQ(list.count(), 1);
}

TEST(TLDZipLibrary, ReadsStoredAndDeflatedMembersAsLines) {
    const std::string text = "0 Brick 2 x 4\r\n0 Name: 3001.dat\r\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 s\\3001s01.dat\r\n";
    ZipFile file(std::vector<ZipItem>{{"ldraw/parts/3001.dat", text, true},
                                      {"ldraw/parts/3002.dat", text, false},
                                      {"ldraw/parts/empty.dat", "", true}});
    TLDZipLibrary zip(file.path, nullptr);
    // The second name of each pair is what the returned path must end in: the stored spelling from
    // the top of the archive, whatever slashes and letter case were asked for.
    const std::pair<const char*, const char*> reads[] = {{"parts\\3001.dat", "\\ldraw\\parts\\3001.dat"},
                                                         {"PARTS/3002.DAT", "\\ldraw\\parts\\3002.dat"}};
    for (const auto& r : reads) {
        TStringList lines;
        TString path;
        ASSERT_TRUE(zip.readMember(TString(r.first), lines, &path, nullptr, true)) << r.first;
        // The text ends with a line break, which must not give a fourth, empty line. The line ends
        // themselves are removed too.
        ASSERT_EQ(lines.count(), 3);
        EXPECT_EQ(lines[1].toUtf8(), "0 Name: 3001.dat");
        EXPECT_EQ(path, file.path + TString(r.second));
    }
    // An empty member is a successful read, and it must replace the old content rather than leave
    // it.
    std::string bytes = "junk";
    EXPECT_TRUE(zip.readMemberBytes(TString("ldraw\\parts\\empty.dat"), bytes, false, nullptr, nullptr, true));
    EXPECT_TRUE(bytes.empty());
}

TEST(TLDZipLibrary, ReadsZip64AndArchivesBehindAStub) {
    const std::vector<ZipItem> items{{"ldraw/parts/3001.dat", "0 deflated\r\n"},
                                     {"ldraw/p/4-4disc.dat", "0 stored\r\n", false}};
    // Offsets inside a zip count from its own first byte, so in the last archive each one is 300
    // too small as a position in the file. The reader has to find that shift and apply it to the
    // directory and to each member.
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
    // The name asked for was relative, but the message gives it with the internal root in front
    // and with forward slashes.
    EXPECT_FALSE(zip.readMember(TString("parts\\9999.dat"), lines, nullptr, log.sink(), true));
    EXPECT_TRUE(log.hasError("Could not locate \"ldraw/parts/9999.dat\" in \"" + file.shown() + "\".")) << log.dump();
}

TEST(TLDZipLibrary, DamagedArchivesGiveMessagesNeverGarbage) {
    const std::string text(3000, 'a');
    const std::vector<ZipItem> items{{"parts/a.dat", text, true}, {"parts/b.dat", "0 b\r\n", false}};
    const libtest::ZipBytes good = libtest::buildZip(items);
    // A member of nullptr belongs to the cases where the archive does not open. Cases that leave
    // out the last value get leftOut as false, meaning that the entry exists and fails only when
    // it is read.
    struct Case {
        const char* what;
        std::string bytes;
        bool opens;
        const char* member;    // read and expected to fail
        bool leftOut = false;  // already left out when the directory was read
    };
    std::vector<Case> cases;
    cases.push_back({"not a zip", "0 just text\r\n", false, nullptr});
    // The last 10 bytes belong to the 22-byte end record. Without a complete one the directory
    // can't be located, so nothing opens.
    cases.push_back({"cut in the directory", good.bytes.substr(0, good.bytes.size() - 10), false, nullptr});
    {
        std::string b = good.bytes;  // recorded size larger than the deflated data give
        // Only the directory's size is changed; the stream still gives 3000 bytes. One byte too
        // many here and one too few in the next case check that the length must match exactly.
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
        // The claimed range runs over b and the directory as well as the end of the archive. So b
        // is left out along with a, which is why the warning speaks of 2 members.
        libtest::set32(b, good.central[0] + libtest::kCentralCompressedSize, 0x7FFF0000);
        libtest::set32(b, good.central[0] + libtest::kCentralSize, 0x7FFF0000);
        cases.push_back({"size beyond the archive", b, true, "parts\\a.dat", true});
    }
    {
        std::string b = good.bytes;  // a huge size from a few stored bytes
        // b is stored uncompressed in 5 bytes, so its stored size is still right and it stays in
        // the index. The contradiction shows when it is read.
        libtest::set32(b, good.central[1] + libtest::kCentralSize, 0x7FFFFFF0);
        cases.push_back({"impossible ratio", b, true, "parts\\b.dat"});
    }
    {
        std::string b = good.bytes;  // one changed byte of stored data
        // The lengths all still agree after this change, so the checksum is the only thing that
        // can reveal it.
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
        // Damage to single members does not keep the archive from opening; each is refused on its
        // own.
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
        if (c.leftOut) {
            EXPECT_TRUE(log.hasWarning("Compressed file \"" + file.shown() +
                                       "\" is damaged: 2 members share their stored data with another member or the "
                                       "directory and are left out, the first is \"parts/a.dat\"."))
                << c.what << log.dump();
        } else {
            // The message names the archive and not the member.
            EXPECT_TRUE(log.hasError("Could not decompress data from file \"" + file.shown() + "\".")) << c.what;
        }
    }
}

TEST(TLDZipLibrary, KeepsTheMembersBeforeABrokenDirectoryRecord) {
    libtest::ZipBytes z = libtest::buildZip({{"parts/a.dat", "0 a\r\n"}, {"parts/b.dat", "0 b\r\n"}});
    // The end record still promises two members, which is where the "1 of its 2" in the warning
    // comes from. Reading stops at the bad record and keeps what came before it.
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

// After a failed open the object can still be called: look-ups return -1, listings stay empty and
// reads return false.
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

// Eight threads share one TLDZipLibrary without a lock around the calls, and each makes 200 reads.
// Members differ in length, from 500 to 4283 bytes, and every third is stored uncompressed, so
// data mixed up between threads would show in the comparison.
TEST(TLDZipLibrary, ConcurrentReadersGetEveryMemberWhole) {
    std::vector<ZipItem> items;
    for (int i = 0; i < 40; ++i)
        items.push_back(
            {"ldraw/parts/" + std::to_string(i) + ".dat", std::string(500 + i * 97, char('a' + i % 26)), i % 3 != 0});
    ZipFile file(items);
    TLDZipLibrary zip(file.path, nullptr);
    // Each thread counts in its own element, so no lock is needed, and the main thread reads the
    // counts only after the joins.
    std::vector<int> bad(8, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 5; ++round)
                for (int i = 0; i < 40; ++i) {
                    // The start is shifted by 5 for each thread: thread 0 begins with member 0 and
                    // thread 7 with member 35, so they tend to be at different members at the same
                    // time.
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

// The index keeps its names one byte a unit when all of them are Latin-1, two bytes otherwise;
// either way every look-up, listing and read gives the names as stored.
TEST(TLDZipLibrary, NarrowAndWideNamesAreFoundListedAndRead) {
    struct Case {
        const char* what;
        const char* member;  // UTF-8, behind "ldraw/parts/"
        const char* asked;   // another letter case
    };
    // The accented letter is U+00E9 and fits one byte, while the character in the second case is
    // U+4E2D and does not. That one name makes the whole index wide, including the plain
    // "3001.dat". The accented letter is the same in both spellings; only ASCII letters change
    // case.
    const Case cases[] = {
        {"latin-1", "Caf\xc3\xa9.dat", "CAF\xc3\xa9.DAT"},
        {"wide", "\xe4\xb8\xad.dat", "\xe4\xb8\xad.DAT"},
    };
    for (const Case& c : cases) {
        const std::string member = std::string("ldraw/parts/") + c.member;
        ZipFile file(std::vector<ZipItem>{{"ldraw/parts/3001.dat", "a"}, {member, "0 found"}, {"ldraw/p/", ""}});
        TLDZipLibrary zip(file.path, nullptr);
        EXPECT_EQ(zip.internalRoot().toUtf8(), "ldraw\\") << c.what;
        TString name(std::string("parts\\") + c.asked, true);
        const int index = zip.findEntry(name, true);
        ASSERT_GE(index, 0) << c.what;
        // The stored spelling comes back complete, with the non-ASCII character unharmed by the
        // index's storage form.
        EXPECT_EQ(name.toUtf8(), std::string("parts\\") + c.member) << c.what;
        EXPECT_EQ(zip.entryName(index).toUtf8(), std::string("ldraw\\parts\\") + c.member) << c.what;
        EXPECT_EQ(listed(zip, "parts\\", true, false), (std::vector<std::string>{"3001.dat", c.member})) << c.what;
        TStringList lines;
        TString path;
        ASSERT_TRUE(zip.readMember(TString(std::string("parts\\") + c.asked, true), lines, &path, nullptr, true))
            << c.what;
        EXPECT_EQ(lines[0].toUtf8(), "0 found") << c.what;
        EXPECT_EQ(path.toUtf8(), file.path.toUtf8() + "\\ldraw\\parts\\" + c.member) << c.what;
    }
}
