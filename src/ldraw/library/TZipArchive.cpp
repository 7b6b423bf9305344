/*
 * Finds a zip's directory from the back of the file: the end record gives its size, and its start
 * is counted back from there, so bytes in front of the archive do no harm. open() runs
 * readDirectory, which turns records into members, then dropOverlaps, which sets the data limits
 * readStored depends on. A member's content then takes two steps, readStored for the file access
 * and unpack for decompression and checks. A broken record ends the listing but not the opening.
 */
#include "ldraw/library/TZipArchive.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "foundation/platform/FileSys.h"

namespace {

// Signatures as get32 returns them: the bytes 50 4B 05 06 in the file read as 0x06054b50.
constexpr uint32_t kEndSig = 0x06054b50;
constexpr uint32_t kEnd64Sig = 0x06064b50;
constexpr uint32_t kEnd64LocatorSig = 0x07064b50;
constexpr uint32_t kCentralSig = 0x02014b50;
constexpr uint32_t kLocalSig = 0x04034b50;
constexpr size_t kEndSize = 22;
constexpr size_t kEnd64LocatorSize = 20;
constexpr size_t kEnd64Size = 56;
constexpr size_t kCentralSize = 46;
constexpr size_t kLocalSize = 30;
constexpr size_t kMaxComment = 0xFFFF;
// No deflate stream expands more than 1032 times (plus a few bytes for tiny members).
constexpr uint64_t kMaxDeflateRatio = 1032;

uint16_t get16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Assembled byte by byte, so the host's byte order does not matter. The casts come before the
// shifts because a top byte of 0x80 or more would not fit a signed int.
uint32_t get32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
uint64_t get64(const unsigned char* p) { return get32(p) | (static_cast<uint64_t>(get32(p + 4)) << 32); }

}  // namespace

TZipArchive::~TZipArchive() { close(); }

void TZipArchive::close() {
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
    fileSize_ = 0;
    bias_ = 0;
    announced_ = 0;
    damaged_ = false;
    members_.clear();
    overlapping_.clear();
}

// Closes the previous archive first, so a failure leaves the object empty. fileSize_ has to be set
// before readDirectory, since readAt checks its requests against it.
TZipArchive::TOpenResult TZipArchive::open(const std::string& path) {
    close();
    const zplat::FileInfo info = zplat::fileInfo(path);
    if (!info.isFile)
        return zoNoFile;
    file_ = zplat::fileOpen(path, "rb");
    if (!file_)
        return zoNoFile;
    if (::fseeko(file_, 0, SEEK_END) != 0) {
        close();
        return zoNoFile;
    }
    fileSize_ = ::ftello(file_);
    if (fileSize_ < 0 || !readDirectory()) {
        close();
        return zoNotZip;
    }
    return zoOpened;
}

bool TZipArchive::readAt(uint64_t offset, unsigned char* buffer, size_t size) const {
    // Compared by subtraction because offset + size could wrap around. In a file of 100 bytes,
    // offset 90 with size 20 fails since 20 > 10.
    if (!file_ || offset > static_cast<uint64_t>(fileSize_) || size > static_cast<uint64_t>(fileSize_) - offset)
        return false;
    if (::fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0)
        return false;
    return std::fread(buffer, 1, size, file_) == size;
}

bool TZipArchive::readDirectory() {
    const uint64_t fileSize = static_cast<uint64_t>(fileSize_);
    if (fileSize < kEndSize)
        return false;
    // The end record sits in the last 22 bytes plus at most a 64 KiB comment.
    const size_t tailSize = static_cast<size_t>(std::min<uint64_t>(fileSize, kEndSize + kMaxComment));
    std::vector<unsigned char> tail(tailSize);
    const uint64_t tailStart = fileSize - tailSize;
    if (!readAt(tailStart, tail.data(), tailSize))
        return false;
    size_t endPos = std::string::npos;
    // Searched from the back so that the last fitting record wins. A signature counts only if its
    // comment fits into the tail; bytes after the comment are tolerated. With tailSize 22 the loop
    // tests just i = 0.
    for (size_t i = tailSize - kEndSize + 1; i-- > 0;) {
        if (get32(&tail[i]) == kEndSig && i + kEndSize + get16(&tail[i + 20]) <= tailSize) {
            endPos = i;
            break;
        }
    }
    if (endPos == std::string::npos)
        return false;
    const unsigned char* end = &tail[endPos];
    const uint64_t endOffset = tailStart + endPos;
    uint64_t count = get16(end + 10);
    uint64_t dirSize = get32(end + 12);
    uint64_t dirOffset = get32(end + 16);
    uint64_t dirEnd = endOffset;  // where the directory is expected to end

    // zip64: the locator right in front of the end record names the zip64 end record.
    if ((count == 0xFFFF || dirSize == 0xFFFFFFFF || dirOffset == 0xFFFFFFFF) && endOffset >= kEnd64LocatorSize) {
        unsigned char loc[kEnd64LocatorSize];
        // Without a locator the plain fields stand, so an archive with exactly 65535 members and
        // no zip64 records still opens.
        if (readAt(endOffset - kEnd64LocatorSize, loc, sizeof loc) && get32(loc) == kEnd64LocatorSig) {
            // where the locator says, or right in front of it when bytes precede the archive
            uint64_t rec64 = get64(loc + 8);
            unsigned char e64[kEnd64Size];
            const uint64_t behind = endOffset - kEnd64LocatorSize;
            // The fallback assumes a record of exactly 56 bytes in front of the locator: with
            // behind at 5000 it tries 4944. When fewer than 56 bytes are there, rec64 = behind
            // makes the next test fail.
            if (!(rec64 < behind && readAt(rec64, e64, sizeof e64) && get32(e64) == kEnd64Sig))
                rec64 = behind >= kEnd64Size ? behind - kEnd64Size : behind;
            if (rec64 < behind && readAt(rec64, e64, sizeof e64) && get32(e64) == kEnd64Sig) {
                count = get64(e64 + 32);
                dirSize = get64(e64 + 40);
                dirOffset = get64(e64 + 48);
                // The directory ends at the zip64 record now; counting back from the end record
                // would put its start at least 76 bytes too late (56 + 20).
                dirEnd = rec64;
            } else {
                return false;
            }
        }
    }
    if (dirSize > dirEnd)
        return false;
    // Bytes in front of the archive shift every recorded offset by the same amount.
    const uint64_t actualStart = dirEnd - dirSize;
    // Example: an end record at 700, dirSize 100 and dirOffset 500 give a start of 600 and a bias
    // of 100. A recorded offset behind the actual start would make the unsigned bias wrap.
    if (dirOffset > actualStart)
        return false;
    bias_ = actualStart - dirOffset;
    announced_ = count;

    std::vector<unsigned char> dir(static_cast<size_t>(dirSize));
    if (dirSize > 0 && !readAt(actualStart, dir.data(), dir.size()))
        return false;
    // No more records than fit into the directory.
    members_.reserve(static_cast<size_t>(std::min<uint64_t>(count, dirSize / kCentralSize)));
    std::vector<uint16_t> nameLengths;
    nameLengths.reserve(members_.capacity());
    size_t pos = 0;
    for (uint64_t n = 0; n < count; ++n) {
        if (pos + kCentralSize > dir.size() || get32(&dir[pos]) != kCentralSig) {
            damaged_ = true;
            break;
        }
        const unsigned char* r = &dir[pos];
        const size_t nameLen = get16(r + 28);
        const size_t extraLen = get16(r + 30);
        const size_t commentLen = get16(r + 32);
        if (pos + kCentralSize + nameLen + extraLen + commentLen > dir.size()) {
            damaged_ = true;
            break;
        }
        TZipMember m;
        m.flags = get16(r + 8);
        m.method = get16(r + 10);
        m.crc = get32(r + 16);
        m.compressedSize = get32(r + 20);
        m.size = get32(r + 24);
        m.headerOffset = get32(r + 42);
        m.name.assign(reinterpret_cast<const char*>(r + kCentralSize), nameLen);
        // zip64 sizes and offset follow in the extra field, each only where the record holds all ones.
        const unsigned char* extra = r + kCentralSize + nameLen;
        for (size_t e = 0; e + 4 <= extraLen;) {
            const uint16_t id = get16(extra + e);
            const size_t len = get16(extra + e + 2);
            if (e + 4 + len > extraLen)
                break;
            if (id == 0x0001) {
                const unsigned char* f = extra + e + 4;
                size_t left = len;
                // The 64-bit values are packed in the order size, compressed size, offset, with
                // absent ones left out, so the three calls must keep this order. If only the
                // offset is all ones, the first two calls consume nothing and the third reads the
                // first 8 bytes.
                auto take = [&](uint64_t& value) {
                    if (value != 0xFFFFFFFF || left < 8)
                        return;
                    value = get64(f);
                    f += 8;
                    left -= 8;
                };
                take(m.size);
                take(m.compressedSize);
                take(m.headerOffset);
            }
            e += 4 + len;
        }
        // The first test keeps the addition in the second from wrapping; a local header has to
        // start in front of the directory.
        if (m.headerOffset > std::numeric_limits<uint64_t>::max() - bias_ || m.headerOffset + bias_ >= actualStart) {
            damaged_ = true;
            break;
        }
        m.headerOffset += bias_;
        // Names cut at a NUL byte would address another member.
        if (std::memchr(m.name.data(), 0, m.name.size()) != nullptr) {
            damaged_ = true;
            break;
        }
        members_.push_back(std::move(m));
        nameLengths.push_back(static_cast<uint16_t>(nameLen));
        pos += kCentralSize + nameLen + extraLen + commentLen;
    }
    dropOverlaps(actualStart, nameLengths);
    return true;
}

void TZipArchive::dropOverlaps(uint64_t directoryStart, const std::vector<uint16_t>& nameLengths) {
    // Each member takes at least its local header, its name (the local copy is as long as the
    // directory's) and its stored bytes; the local extra field, known only when the member is
    // read, is checked against the data limit then.
    const size_t n = members_.size();
    std::vector<uint64_t> ends(n);
    for (size_t i = 0; i < n; ++i) {
        const TZipMember& m = members_[i];
        const uint64_t header = kLocalSize + nameLengths[i];
        // Saturates instead of wrapping: a huge compressed size would otherwise yield a small end
        // and hide the overlap.
        ends[i] = m.compressedSize > std::numeric_limits<uint64_t>::max() - m.headerOffset - header
                      ? std::numeric_limits<uint64_t>::max()
                      : m.headerOffset + header + m.compressedSize;
    }
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [this](size_t a, size_t b) {
        return members_[a].headerOffset < members_[b].headerOffset ||
               (members_[a].headerOffset == members_[b].headerOffset && a < b);
    });
    std::vector<char> drop(n, 0);
    // A run of members whose extents chain into each other is dropped as a whole: which of
    // them holds the genuine data cannot be told.
    for (size_t k = 0; k < n;) {
        size_t run = k + 1;
        uint64_t reach = ends[order[k]];
        // With extents 0 to 100, 80 to 200 and 200 to 250, the first two form a run, as 80 < 100;
        // the third starts at the reach of 200 and begins a new one.
        while (run < n && members_[order[run]].headerOffset < reach) {
            reach = std::max(reach, ends[order[run]]);
            ++run;
        }
        // A single member is dropped too when its extent runs past the directory's start.
        const bool intoDirectory = reach > directoryStart;
        if (run - k > 1 || intoDirectory)
            for (size_t j = k; j < run; ++j)
                drop[order[j]] = 1;
        const uint64_t limit = run < n ? members_[order[run]].headerOffset : directoryStart;
        for (size_t j = k; j < run; ++j)
            members_[order[j]].dataLimit = limit;
        k = run;
    }
    // Compacted in place: a second array of every member would double the directory's memory.
    size_t kept = 0;
    // kept stays at or below i, so a move overwrites only a slot already dealt with: with the
    // middle one of three dropped, member 2 moves to slot 1. The survivors keep their directory
    // order.
    for (size_t i = 0; i < n; ++i) {
        if (drop[i])
            overlapping_.push_back(std::move(members_[i].name));
        else if (kept++ != i)
            members_[kept - 1] = std::move(members_[i]);
    }
    members_.resize(kept);
    members_.shrink_to_fit();
}

bool TZipArchive::readStored(const TZipMember& member, std::string& stored) const {
    stored.clear();
    unsigned char local[kLocalSize];
    if (!readAt(member.headerOffset, local, sizeof local) || get32(local) != kLocalSig)
        return false;
    const uint64_t dataOffset = member.headerOffset + kLocalSize + get16(local + 26) + get16(local + 28);
    const uint64_t fileSize = static_cast<uint64_t>(fileSize_);
    const uint64_t limit = std::min(fileSize, member.dataLimit);
    // A member that did not pass through dropOverlaps has a dataLimit of 0 and is refused here,
    // since the data offset is at least 30.
    if (dataOffset > limit || member.compressedSize > limit - dataOffset || member.compressedSize > maxMemberSize)
        return false;
    stored.resize(static_cast<size_t>(member.compressedSize));
    if (!stored.empty() && !readAt(dataOffset, reinterpret_cast<unsigned char*>(&stored[0]), stored.size())) {
        stored.clear();
        return false;
    }
    return true;
}

bool TZipArchive::unpack(const TZipMember& member, const std::string& stored, std::string& out) {
    out.clear();
    if ((member.flags & 0x0001) != 0 || member.size > maxMemberSize || stored.size() != member.compressedSize)
        return false;  // encrypted, too large, or not the member's stored bytes
    if (member.method == 0) {
        if (member.size != member.compressedSize)
            return false;
        out = stored;
    } else if (member.method == 8) {
        // Checked before the output is allocated: 10 stored bytes may claim at most 10 * 1032 + 64
        // = 10384.
        if (member.size > member.compressedSize * kMaxDeflateRatio + 64)
            return false;
        out.resize(static_cast<size_t>(member.size));
        z_stream z;
        std::memset(&z, 0, sizeof z);
        // Negative window bits select raw deflate, as zip members carry no zlib header or trailer.
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK) {
            out.clear();
            return false;
        }
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stored.data()));
        z.avail_in = static_cast<uInt>(stored.size());
        // zlib refuses a null output pointer, so an empty member gets a dummy byte with avail_out
        // 0.
        unsigned char none = 0;
        z.next_out = out.empty() ? &none : reinterpret_cast<Bytef*>(&out[0]);
        z.avail_out = static_cast<uInt>(out.size());
        int rc = inflate(&z, Z_FINISH);
        // inflate can fill the buffer before it has read the end-of-stream mark. The spare byte
        // lets it go on, and stays unused if the stream ends here.
        if ((rc == Z_OK || rc == Z_BUF_ERROR) && z.avail_out == 0) {
            // the output is full: the stream must end right here, without further data
            unsigned char probe = 0;
            z.next_out = &probe;
            z.avail_out = 1;
            rc = inflate(&z, Z_FINISH);
            if (z.avail_out == 0)
                rc = Z_DATA_ERROR;  // more data than the recorded size
        }
        const uint64_t produced = z.total_out;
        inflateEnd(&z);
        if (rc != Z_STREAM_END || produced != member.size) {
            out.clear();
            return false;
        }
    } else {
        return false;
    }
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(out.data()), static_cast<uInt>(out.size()));
    if (static_cast<uint32_t>(crc) != member.crc) {
        out.clear();
        return false;
    }
    return true;
}
