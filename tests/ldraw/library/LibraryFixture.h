// Shared pieces of the library tests: zip archives built in memory, a temporary library folder
// whose folders carry old times (so that only real changes re-list them), and a fake of the
// library manager's archive and shadow lists.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/TString.h"
#include "foundation/platform/FileSys.h"
#include "ldraw/library/TLDLibrarySources.h"
#include "ldraw/library/TLDSearchPathEntry.h"
#include "ldraw/library/TLDShadowLibrary.h"
#include "ldraw/library/TLDZipLibrary.h"
#include "support/TestSupport.h"

namespace libtest {

// ---- zip archives ----

struct ZipItem {
    std::string name;
    std::string data;
    // Only a wish: buildZip stores an item with empty data uncompressed whatever this says, so
    // folder entries and empty files get method 0.
    bool deflate = true;
};

// An archive with positions into it, so that a test can overwrite one field or data byte of a
// chosen item. Both lists have one element per item, in the order given to buildZip.
struct ZipBytes {
    std::string bytes;
    std::vector<size_t> central;  // offset of each item's central directory record
    std::vector<size_t> data;     // offset of each item's stored data
};

// Appends the low byte first, as the zip format wants: 0x0102 becomes the bytes 02 01. Bits above
// the lowest 16 are dropped silently.
inline void put16(std::string& s, unsigned v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
inline void put32(std::string& s, unsigned long v) {
    put16(s, static_cast<unsigned>(v & 0xFFFF));
    put16(s, static_cast<unsigned>((v >> 16) & 0xFFFF));
}
// Overwrites four bytes in place, which keeps all later offsets valid. At least four bytes must
// follow at: nearer to the end the string would grow, and beyond the end replace throws.
inline void set32(std::string& s, size_t at, unsigned long v) {
    std::string b;
    put32(b, v);
    s.replace(at, 4, b);
}

// Needs only one deflate call, because deflateBound sizes the buffer for the worst case; total_out
// then gives the length really used.
inline std::string rawDeflate(const std::string& in) {
    z_stream z;
    // The zeroed allocator fields make zlib use its own default allocation, so this has to come
    // before deflateInit2.
    std::memset(&z, 0, sizeof z);
    // Negative window bits leave out the zlib header and checksum; a zip entry with method 8 holds
    // the bare deflate stream.
    deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, static_cast<uLong>(in.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Low half first, so that with put32 the eight bytes come out in little-endian order.
inline void put64(std::string& s, unsigned long long v) {
    put32(s, static_cast<unsigned long>(v & 0xFFFFFFFFu));
    put32(s, static_cast<unsigned long>(v >> 32));
}

// A zip archive of the items, in order; names ending with "/" are folder entries. With zip64
// the sizes and offsets stand in zip64 extra fields and records.
inline ZipBytes buildZip(const std::vector<ZipItem>& items, bool zip64 = false) {
    ZipBytes z;
    // The central directory grows in a string of its own, because its place in the archive is
    // known only after the last item's data.
    std::string central;
    for (const ZipItem& it : items) {
        // Deflating nothing would still give a few bytes, so empty data is stored and both of its
        // sizes stay 0.
        const bool deflate = it.deflate && !it.data.empty();
        const std::string stored = deflate ? rawDeflate(it.data) : it.data;
        // The checksum covers the data before compression, which is what a reader compares after
        // unpacking.
        const unsigned long crc =
            crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(it.data.data()), static_cast<uInt>(it.data.size()));
        // Taken before the header is appended: the central record must point to the start of the
        // local header, while z.data points past the header and the name.
        const size_t local = z.bytes.size();
        std::string h;
        put32(h, 0x04034b50);
        put16(h, 20);
        put16(h, 0);
        put16(h, deflate ? 8 : 0);
        put16(h, 0);
        put16(h, 0);
        put32(h, crc);
        // The local header keeps the true sizes even with zip64; only the central and end records
        // send the reader to 64-bit values.
        put32(h, static_cast<unsigned long>(stored.size()));
        put32(h, static_cast<unsigned long>(it.data.size()));
        put16(h, static_cast<unsigned>(it.name.size()));
        put16(h, 0);
        z.bytes += h + it.name;
        z.data.push_back(z.bytes.size());
        z.bytes += stored;
        std::string c;
        put32(c, 0x02014b50);
        put16(c, 20);
        put16(c, 20);
        put16(c, 0);
        put16(c, deflate ? 8 : 0);
        put16(c, 0);
        put16(c, 0);
        put32(c, crc);
        // All ones in a 32-bit field tell the reader to take the value from the zip64 extra field.
        put32(c, zip64 ? 0xFFFFFFFFul : static_cast<unsigned long>(stored.size()));
        put32(c, zip64 ? 0xFFFFFFFFul : static_cast<unsigned long>(it.data.size()));
        put16(c, static_cast<unsigned>(it.name.size()));
        // The extra field takes 28 bytes: 2 for its id, 2 for its length and 24 for three 64-bit
        // values.
        put16(c, zip64 ? 28 : 0);
        put16(c, 0);
        put16(c, 0);
        put16(c, 0);
        put32(c, 0);
        put32(c, zip64 ? 0xFFFFFFFFul : static_cast<unsigned long>(local));
        // Still relative to the central directory; the loop after the items makes it an offset
        // into the whole archive.
        z.central.push_back(central.size());
        central += c + it.name;
        if (zip64) {
            // The format fixes the order of the values: full size, compressed size, local header
            // offset. The two sizes stand the other way round in the central record itself.
            put16(central, 0x0001);
            put16(central, 24);
            put64(central, it.data.size());
            put64(central, stored.size());
            put64(central, local);
        }
    }
    const size_t centralStart = z.bytes.size();
    // With two stored items named by one letter and holding 3 bytes, each local part takes 30 + 1
    // + 3 = 34 bytes, so centralStart is 68 and the second record moves from 47 to 115.
    for (size_t& c : z.central)
        c += centralStart;
    z.bytes += central;
    if (zip64) {
        const size_t record = z.bytes.size();
        std::string r;
        put32(r, 0x06064b50);
        // The size counts only what follows this field: 2 + 2 + 4 + 4 bytes and four 64-bit values
        // make 44.
        put64(r, 44);
        put16(r, 45);
        put16(r, 45);
        put32(r, 0);
        put32(r, 0);
        put64(r, items.size());
        put64(r, items.size());
        put64(r, central.size());
        put64(r, centralStart);
        // The locator must stand directly before the end record, since a reader working back from
        // the end of the archive finds the zip64 record through it.
        put32(r, 0x07064b50);
        put32(r, 0);
        put64(r, record);
        put32(r, 1);
        z.bytes += r;
    }
    std::string e;
    put32(e, 0x06054b50);
    put16(e, 0);
    put16(e, 0);
    put16(e, zip64 ? 0xFFFF : static_cast<unsigned>(items.size()));
    put16(e, zip64 ? 0xFFFF : static_cast<unsigned>(items.size()));
    put32(e, zip64 ? 0xFFFFFFFFul : static_cast<unsigned long>(central.size()));
    put32(e, zip64 ? 0xFFFFFFFFul : static_cast<unsigned long>(centralStart));
    put16(e, 0);
    z.bytes += e;
    return z;
}

// Central record field offsets.
constexpr size_t kCentralCompressedSize = 20;
// Counted from the start of a central record: 4 bytes of signature, six 16-bit fields, the
// checksum and the compressed size make 24. Added to an element of ZipBytes::central it gives a
// position for set32.
constexpr size_t kCentralSize = 24;
// This field has 16 bits, so set32 here would overwrite the two bytes after it as well.
constexpr size_t kCentralMethod = 10;

// The internal ("\" separated) form of a native path.
inline TString internal(const std::string& nativePath) { return TString(zplat::fromNativePath(nativePath), true); }

// ---- a temporary library folder ----

class TempTree {
public:
    // Folders ("a/b/") and files ("a/b/x.dat", content "0 x") relative to the root.
    void add(std::initializer_list<const char*> paths) {
        // Folder paths get a content too, but the other overload returns before using it.
        for (const char* p : paths)
            add(std::string(p), "0 " + std::string(p) + "\r\n");
    }
    void add(const std::string& rel, const std::string& content) {
        if (!rel.empty() && rel.back() == '/') {
            makeFolders(rel);
            return;
        }
        size_t slash = rel.rfind('/');
        if (slash != std::string::npos)
            makeFolders(rel.substr(0, slash + 1));
        // A failed assertion leaves only this method; the calling test runs on, marked as failed.
        ASSERT_TRUE(zarvo_test::writeBytes(dir.file(rel), content)) << rel;
    }
    // Gives every folder of the tree an old modification time.
    void ageFolders() { age(dir.path()); }

    std::string native(const std::string& rel = "") const { return rel.empty() ? dir.path() : dir.file(rel); }
    // Internal path of a folder below the root, with a trailing "\".
    TString folder(const std::string& rel = "") const {
        TString f = internal(native(rel));
        if (f.last() != u'\\')
            f += u'\\';
        return f;
    }
    TString file(const std::string& rel) const { return internal(native(rel)); }

    zarvo_test::TempDir dir;

private:
    // Creates one level after another, parents first: "a/b/" makes "a" and then "a/b". The result
    // of makeDir is not looked at, so a failure shows only when a file is written.
    void makeFolders(const std::string& rel) {
        std::string path;
        size_t start = 0;
        while (start < rel.size()) {
            size_t end = rel.find('/', start);
            if (end == std::string::npos)
                end = rel.size();
            path += rel.substr(start, end - start) + "/";
            zplat::makeDir(dir.file(path.substr(0, path.size() - 1)));
            start = end + 1;
        }
    }
    // Files keep their times. Adding an entry to a folder renews that folder's time, so ageing
    // belongs after the last add of the setup.
    void age(const std::string& native) {
        zplat::listDirKinds(native, [&](const std::string& name, zplat::EntryKind kind) {
            if (kind == zplat::EntryKind::folder)
                age(native + "/" + name);
        });
        zplat::setFileTime(native, 1000000000, 0);
    }
};

// ---- the manager's archive and shadow lists ----

class FakeSources : public TLDLibrarySources {
public:
    TLDZipLibrary* getZipLibrary(const TString& archivePath) override {
        if (TLDZipLibrary* open = findZipLibrary(archivePath))
            return open;
        zips.push_back(std::make_unique<TLDZipLibrary>(archivePath, nullptr));
        return zips.back().get();
    }
    TLDZipLibrary* findZipLibrary(const TString& archivePath) const override {
        for (const auto& z : zips)
            if (z->archivePath() == archivePath)
                return z.get();
        return nullptr;
    }
    // The entry's path alone is the key: a second call with the same entry and another shadow path
    // returns the index of the first. An empty shadow path gives -1, which shadowLibraryAt turns
    // into null.
    int getShadowLibrary(const TLDSearchPathEntry& entry, const TString& shadowPath) override {
        if (shadowPath.isEmpty())
            return -1;
        for (const auto& s : shadows)
            if (s->key() == entry.path)
                return s->index();
        // The index is also the position in shadows, which holds as long as nothing is removed
        // from that list.
        const int index = static_cast<int>(shadows.size());
        // An archive is split into its folder and file name; a plain folder is passed whole, with
        // an empty file name.
        if (shadowPath.fileExt() == TString("csl"))
            shadows.push_back(std::make_unique<TLDShadowLibrary>(index, entry.path, shadowPath.folderOf(true),
                                                                 shadowPath.fileName(), nullptr));
        else
            shadows.push_back(std::make_unique<TLDShadowLibrary>(index, entry.path, shadowPath, TString(), nullptr));
        return index;
    }
    const TLDShadowLibrary* shadowLibraryAt(int index) const override {
        return index >= 0 && index < static_cast<int>(shadows.size()) ? shadows[static_cast<size_t>(index)].get()
                                                                       : nullptr;
    }
    bool isInventoryFile(const TString& path) const override {
        const TString ext = path.fileName().fileExt(-1);
        for (const std::string& e : inventoryExt)
            if (ext == TString(e))
                return true;
        return false;
    }

    std::vector<std::string> inventoryExt{"dat"};
    // Owns the libraries through pointers, so those handed out by getZipLibrary stay valid when
    // the vector grows.
    std::vector<std::unique_ptr<TLDZipLibrary>> zips;
    std::vector<std::unique_ptr<TLDShadowLibrary>> shadows;
};

inline std::string utf8(const TString& s) { return s.toUtf8(); }

}  // namespace libtest
