// Location nodes of the library search: one folder on disk (TFolderDirListCache) or one
// folder inside a zip library (TZipDirListCache, TZipDirListCache.h), with a cached listing
// of its entries and a child node for each sub-folder. The search path list
// (TLDSearchPathList) owns every node; a folder has at most one node.
//
// Look-ups ignore ASCII case and give back the names as the disk (or archive) writes them.
// The listing is sorted by the lower-cased name, then by the exact name, and searched by
// halving; of names that differ only in case the exact spelling of the request wins, else the
// first in that order, so answers never depend on the order in which the folder was read.
// Only regular files and folders are listed; a folder is never taken for a file.
//
// Threads. The listing (refresh, findPath, findFile, collectFiles, collectPartFiles, the
// entry accessors) changes on look-ups and has no lock of its own: callers hold the library
// manager's file-registry lock. Everything else (readFileLines, readShadow, the shadow and
// path queries) reads fields fixed at construction and may be called from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "foundation/TString.h"
#include "ldraw/model/TLDLocationKind.h"
#include "ldraw/model/TLDServices.h"

class TLDSearchPathList;
class TLDShadowLibrary;
class TLogSink;
class TStringList;

class TDirListCache {
public:
    enum TStorage : int { stFolder = 0, stArchive = 1 };  // "fs" and "zip" in the inventory cache

    virtual ~TDirListCache();
    TDirListCache(const TDirListCache&) = delete;
    TDirListCache& operator=(const TDirListCache&) = delete;

    // ---- fixed at construction ----
    int storageType() const { return storage_; }
    TLDSearchPathList* owner() const { return owner_; }
    const TString& path() const { return path_; }  // ends with "\"
    TLDLocationKind kind() const { return kind_; }
    const TString& subPath() const { return subPath_; }  // "parts\", "p\" or empty
    int shadowIndex() const { return shadowIndex_; }     // -1: no shadow library

    // ---- listing (under the file-registry lock) ----
    // Re-reads the listing when needsRefresh says so, logging the count.
    void refresh();
    // Looks components[depth..] up below this node and appends their names on disk (joined by
    // "\") to out: every component but the last must be a folder, the last a file.
    bool findPath(int depth, const std::vector<TString>& components, TString& out);
    // findPath from depth 0: outFolder = this node's path, outName = the relative name on disk.
    bool findFile(const std::vector<TString>& components, TString& outFolder, TString& outName);
    // Appends the part inventory files of this node (prefix + name, "\" separated) that the list
    // does not hold yet; each item's object is prefixOwner, or this node without one.
    void collectFiles(TStringList& list, TDirListCache* prefixOwner, const TString& prefix);
    // collectFiles of this node, then of each sub-folder but "s", one level deep.
    void collectPartFiles(TStringList& list);
    int entryCount() const { return static_cast<int>(entries_.size()); }
    TString entryName(int index) const { return TString(nameOf(entries_[static_cast<size_t>(index)])); }
    TDirListCache* entryChild(int index) const { return entries_[static_cast<size_t>(index)].child; }

    // ---- any thread ----
    // Reads the file node path + name (slashes become backslashes) as text lines.
    virtual bool readFileLines(const TString& name, TStringList& lines, TLogSink* log) const = 0;
    // The archive of an archive node, empty for a folder node.
    virtual TString getArchivePath() const;
    // Reads the shadow file of the entry name through the node's shadow library; false without one.
    bool readShadow(const TString& name, TStringList& lines, TString& outPath, TLogSink* log) const;
    // The node has a shadow library and it is a ".csl" archive, respectively a shadow folder.
    bool hasArchiveShadow() const;
    bool hasFolderShadow() const;
    // The folder that holds the shadow files of this node's entries; empty without one.
    TString getShadowFolder() const;
    // getShadowFolder + name with "/" turned into "\"; empty without a shadow folder.
    TString getShadowPath(const TString& name) const;
    // What a file found through this node needs to know of it.
    TLDLocationInfo locationInfo() const;

protected:
    TDirListCache(TLDSearchPathList* owner, int storage, const TString& path, TLDLocationKind kind, const TString& subPath,
                  int shadowIndex);

    // True when the listing must be read (again); may update the node's own bookkeeping.
    virtual bool needsRefresh() = 0;
    // Adds every entry of the folder with addListed.
    virtual void readListing(TLogSink* log) = 0;
    // One listed entry: a file (child null) or a sub-folder with its node.
    void addListed(const TString& name, TDirListCache* child);

private:
    // The names as on disk lie back to back in names_; an entry keeps where its name lies.
    // The sort and search key is the name ASCII lower-cased, folded as it is compared.
    struct Entry {
        uint32_t offset;       // into names_
        uint32_t length;       // in units
        TDirListCache* child;  // the sub-folder's node, null for a file; not owned
    };

    std::u16string_view nameOf(const Entry& e) const {
        return std::u16string_view(names_).substr(e.offset, e.length);
    }

    // The best entry for a component among files or folders, -1 when none.
    int findEntry(const TString& component, bool wantFolder) const;
    void collectInto(TStringList& list, std::unordered_set<std::u16string>& held, TDirListCache* prefixOwner,
                     const TString& prefix);
    const TLDShadowLibrary* shadowLibrary() const;

    const int storage_;
    TLDSearchPathList* const owner_;
    const TString path_;
    const TLDLocationKind kind_;
    const TString subPath_;
    const int shadowIndex_;
    std::vector<Entry> entries_;
    std::u16string names_;
};

// A folder on disk. It re-lists when the folder's modification time changed since the last
// listing, or when that time was so close to the listing that a change in the same clock tick
// could have been missed; a folder whose time cannot be read is listed once. The time is read
// once per check stamp of the search list (TLDSearchPathList::setCheckStamp).
class TFolderDirListCache : public TDirListCache {
public:
    TFolderDirListCache(TLDSearchPathList* owner, const TString& path, TLDLocationKind kind, const TString& subPath,
                        int shadowIndex);

    bool readFileLines(const TString& name, TStringList& lines, TLogSink* log) const override;

protected:
    bool needsRefresh() override;
    void readListing(TLogSink* log) override;

private:
    int64_t folderTime_ = 0;  // nanoseconds since 1970, 0 when it could not be read
    uint64_t checkedStamp_ = 0;  // the list's check stamp when the time was last read
    int64_t listedAt_ = 0;    // clock time when the last refresh decided to list
    bool listed_ = false;
};
