// Reading the standard zip format: the central directory (zip64 included) and members that
// are stored or deflated, decompressed with zlib. Nothing is trusted: every offset and size read
// from the archive is checked against the archive's size before it is used, and a member is
// accepted only when it decompresses to exactly its recorded size and checksum.
//
// Not thread-safe: readStored moves the one file position. Its owner serialises the calls;
// unpack works on the caller's buffers only and may run on any thread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct TZipMember {
    std::string name;  // as stored: bytes, "/" separated
    uint16_t flags = 0;
    uint16_t method = 0;  // 0 stored, 8 deflated; others are not supported
    uint32_t crc = 0;
    uint64_t compressedSize = 0;
    uint64_t size = 0;
    uint64_t headerOffset = 0;  // of the local header, from the start of the file
    uint64_t dataLimit = 0;     // where the next member's local header or the directory begins

    bool isFolder() const { return !name.empty() && (name.back() == '/' || name.back() == '\\'); }
    bool isUtf8() const { return (flags & 0x0800) != 0; }
};

class TZipArchive {
    // Larger members are refused (the text readers take int lengths).
    static constexpr uint64_t maxMemberSize = 0x7FFFFFF0u;

public:
    enum TOpenResult {
        zoOpened,  // the directory was read (damaged() tells whether all of it)
        zoNoFile,  // the file cannot be opened for reading
        zoNotZip   // no valid end of the central directory, or it points outside the file
    };

    TZipArchive() = default;
    ~TZipArchive();
    TZipArchive(const TZipArchive&) = delete;
    TZipArchive& operator=(const TZipArchive&) = delete;

    // Opens the file (internal "\" path) and reads its central directory.
    TOpenResult open(const std::string& path);
    void close();
    bool isOpen() const { return file_ != nullptr; }

    int64_t fileSize() const { return fileSize_; }
    const std::vector<TZipMember>& members() const { return members_; }
    // Hands the members over, for an owner whose own index holds them from now on; members()
    // is empty afterwards.
    std::vector<TZipMember> takeMembers() { return std::move(members_); }
    // The directory ended early or held a broken record: members holds the records before it.
    bool damaged() const { return damaged_; }
    // The number of members the directory announced.
    uint64_t announcedCount() const { return announced_; }
    // Members left out because their local header and data overlap those of another member or
    // the directory (a crafted archive that would make a few stored bytes count many times).
    const std::vector<std::string>& overlapping() const { return overlapping_; }

    // The member's bytes as stored in the archive; false when its local header or its data lie
    // outside the archive or run past the member's data limit, or reading falls short. Nothing
    // is allocated before the check.
    bool readStored(const TZipMember& member, std::string& stored) const;
    // Decompresses stored bytes into out; false for an unsupported method, encryption, a size
    // no deflate stream of that length can give, data that end early or run long, or a wrong
    // checksum.
    static bool unpack(const TZipMember& member, const std::string& stored, std::string& out);

private:
    bool readAt(uint64_t offset, unsigned char* buffer, size_t size) const;
    bool readDirectory();
    // Sets each member's data limit and moves overlapping members out of members_.
    void dropOverlaps(uint64_t directoryStart, const std::vector<uint16_t>& nameLengths);

    FILE* file_ = nullptr;
    int64_t fileSize_ = 0;
    uint64_t bias_ = 0;  // bytes in front of the archive (a self-extracting stub)
    uint64_t announced_ = 0;
    bool damaged_ = false;
    std::vector<TZipMember> members_;
    std::vector<std::string> overlapping_;
};
