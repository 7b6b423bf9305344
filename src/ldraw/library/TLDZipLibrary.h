// An LDraw library (or a ".csl" shadow archive) read straight from a zip archive.
//
// The archive is opened and indexed once, at construction; the index never changes
// afterwards. Member names use "\" separators. The index is sorted by the ASCII lower-cased
// name (then by the exact name), so look-ups ignore case with a halving search, and among
// names that differ only in case the exact spelling wins, else the first in that order.
//
// Threads: every const operation may be called from any thread at the same time. Look-ups and
// folder listings read only the fixed index; reading a member takes the archive lock while it
// reads the stored bytes from the one file handle and decompresses outside of it.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/TString.h"
#include "ldraw/library/TZipArchive.h"

class TLogSink;
class TStringList;

// A name of the zip library's index, held one byte a unit when every name of the archive is
// Latin-1 (LDraw libraries are ASCII), else two.
class TZipName {
public:
    static constexpr size_t npos = size_t(-1);

    TZipName(const char* narrow, const char16_t* wide, size_t length)
        : narrow_(narrow), wide_(wide), length_(length) {}

    size_t size() const { return length_; }
    char16_t operator[](size_t i) const {
        return narrow_ ? char16_t(static_cast<unsigned char>(narrow_[i])) : wide_[i];
    }
    TZipName substr(size_t pos, size_t count = npos) const {
        pos = pos < length_ ? pos : length_;
        count = count < length_ - pos ? count : length_ - pos;
        return TZipName(narrow_ ? narrow_ + pos : nullptr, narrow_ ? nullptr : wide_ + pos, count);
    }
    // The first position of unit at or behind from, npos when none.
    size_t find(char16_t unit, size_t from = 0) const {
        for (size_t i = from; i < length_; ++i)
            if ((*this)[i] == unit)
                return i;
        return npos;
    }
    TString toString() const;

private:
    const char* narrow_;      // null for two-byte names
    const char16_t* wide_;
    size_t length_;
};

class TLDZipLibrary {
public:
    // Opens and indexes the archive and finds its library root; problems go to the log.
    TLDZipLibrary(const TString& archivePath, TLogSink* log);
    virtual ~TLDZipLibrary();
    TLDZipLibrary(const TLDZipLibrary&) = delete;
    TLDZipLibrary& operator=(const TLDZipLibrary&) = delete;

    const TString& archivePath() const { return archivePath_; }
    // Modification time of the archive file when it was opened (seconds).
    int64_t archiveTime() const { return archiveTime_; }
    // The folder inside the archive that holds "parts" and "p", with a trailing "\", or empty.
    const TString& internalRoot() const { return internalRoot_; }
    // archivePath + "\" + internalRoot: the path prefix of every location node of the archive.
    const TString& rootPath() const { return rootPath_; }
    bool rootFound() const { return rootFound_; }
    bool isOpen() const { return open_; }

    // The index: entries in sorted order.
    int entryCount() const { return static_cast<int>(entries_.size()); }
    TString entryName(int index) const { return nameOf(entries_[static_cast<size_t>(index)]).toString(); }
    bool entryIsFolder(int index) const { return entries_[static_cast<size_t>(index)].isFolder; }

    // The index of root + name (ignoring ASCII case, or exactly), -1 when absent or the archive
    // is not open. On success name becomes the entry's name without the root prefix.
    int findEntry(TString& name, bool ignoreCase) const;
    // Appends the names of the files and/or sub-folders directly inside folder (relative to the
    // library root; empty or ending with "\"), in index order. Folders are also derived from
    // deeper member paths and appended once (not when the list already holds them).
    void listFolder(const TString& folder, TStringList& list, bool wantFiles, bool wantFolders) const;

    // Reads a member into bytes. The name is looked up behind the library root when applyRoot
    // is set. outPath, when given, gets archive path + "\" + the member's name. A missing member
    // is logged only with reportMissing; damaged data are always logged (to a given sink).
    bool readMemberBytes(const TString& name, std::string& bytes, bool applyRoot, TString* outPath, TLogSink* log,
                         bool reportMissing) const;
    // A member behind the library root read as UTF-8 text lines (TStringList::loadFromBuffer).
    bool readMember(const TString& name, TStringList& lines, TString* outPath, TLogSink* log, bool reportMissing) const;

private:
    // The names ("\" separated) lie back to back in names_ (or wideNames_); the sort and search key is the name
    // ASCII lower-cased, folded as it is compared. Each entry carries what reading its member
    // needs: the archive's own member list is not kept.
    struct Entry {
        uint64_t headerOffset = 0;
        uint64_t dataLimit = 0;
        uint64_t compressedSize = 0;
        uint64_t size = 0;
        uint32_t offset = 0;  // into names_
        uint32_t crc = 0;
        uint16_t length = 0;  // in units; a stored name takes at most 65535 bytes
        uint16_t method = 0;
        uint16_t flags = 0;
        bool isFolder = false;
    };

    TZipName nameOf(const Entry& e) const {
        return wideNames_.empty() ? TZipName(names_.data() + e.offset, nullptr, e.length)
                                  : TZipName(nullptr, wideNames_.data() + e.offset, e.length);
    }
    // Index of the entry for a full name inside the archive, -1 when none.
    int lookup(const TString& fullName, bool ignoreCase) const;
    // First entry whose folded name is not below the folded key.
    size_t lowerBound(std::u16string_view key) const;
    // The library root: the folder in front of the first "parts" or "p" folder.
    bool findRoot(TString& result) const;

    TString archivePath_;
    int64_t archiveTime_ = 0;
    TString internalRoot_;
    TString rootPath_;
    bool rootFound_ = false;
    bool open_ = false;
    std::vector<Entry> entries_;
    std::string names_;           // one byte a unit; empty when wideNames_ holds the names
    std::u16string wideNames_;
    TZipArchive zip_;  // read under lock_
    mutable std::mutex lock_;
};
