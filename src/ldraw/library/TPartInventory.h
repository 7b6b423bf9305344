// The inventories of library file headers: for every part file (or template) the facts the
// part bin and the template menus filter and search on, without loading the files. Each
// inventory survives between runs in a cache file ("parts.inv", "templates.inv"), read at
// start-up, compared with the files on disk, and written back after the header loads that the
// comparison queued have finished on the loading pool.
//
// The cache file is outside input: a damaged or truncated one is reported and the items it
// could not give are read again from the library; nothing in it can make the reader allocate
// without bound or crash.
//
// Threads: everything runs on the GUI thread except TPartInventoryItem::loadHeader, which a
// loading worker runs on an item no other thread touches until its result is taken in.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "foundation/TString.h"
#include "ldraw/library/TLDJobs.h"
#include "ldraw/model/TLDLocationKind.h"

class TDirListCache;
class TLDSubFile;
class TPartInventory;
class TStringList;

// What an inventory needs around it: the location nodes and the loading pool.
class TPartInventoryHost {
public:
    virtual ~TPartInventoryHost() = default;
    // The configured location node of a folder (ignoring case) with that kind and storage; a
    // "zip" node only while its archive is open. Null when there is none.
    virtual TDirListCache* checkLocation(int kind, int storage, const TString& folder, const TString& archivePath) = 0;
    // Hands an item to the pool as a header job.
    virtual void queueHeaderLoad(TLDHeaderJob* item) = 0;
    // Drops the queued header jobs and waits for the running ones.
    virtual void clearHeaderJobs() = 0;
};

// One file of an inventory check: its location folder and node (none for templates), its
// name relative to that folder, and the location kind to record when there is no node.
struct TInventoryFile {
    TString folder;
    TString name;
    TDirListCache* node = nullptr;
    int kind = lkNoLocation;
};

class TPartInventoryItem : public TLDHeaderJob {
public:
    enum TState : int { stNeedsLoad = 0, stUpToDate = 1, stUnseen = 2 };
    enum TFlag : int { ifPart = 0, ifAlias = 1, ifShortcut = 2, ifPhysicalColour = 3, ifCount = 4 };
    static constexpr int kMaxKeywords = 10000;  // more in a cache record means it is damaged

    explicit TPartInventoryItem(TPartInventory* owner) : owner_(owner) {}

    // ---- the header job ----
    void loadHeader() override;  // worker thread
    void headerDone() override { state = stUpToDate; }

    // Fills the header facts from a loaded subfile; null clears them. An empty name becomes the
    // file name of the full path.
    void setFromFile(const TLDSubFile* subFile);
    void clearHeader();
    // Reads the current time of the file: equal to the stored one gives state 1 and true;
    // otherwise the new time is stored, state 0 and false.
    bool isUpToDate();
    // The archive's time for an item of an archive node, else the file's time (0 when missing).
    int32_t getFileTime() const;
    // The node's kind, else the stored kind.
    TLDLocationKind effectiveKind() const;

    // The record of the cache file, and reading it back; false (position unchanged) when the
    // lines end before the record's text lines or its keyword count is out of range.
    void writeTo(TStringList& lines) const;
    bool readFrom(const TStringList& lines, int& position, TPartInventoryHost* host);

    void setName(const TString& text);
    void setDescription(const TString& text);
    void setCategory(const TString& text);
    void setFileType(const TString& text);
    void setKeywords(const std::vector<TString>& words);

    const TString& name() const { return name_; }
    const TString& nameLower() const { return nameLower_; }
    const TString& description() const { return description_; }
    const TString& descriptionLower() const { return descriptionLower_; }
    const TString& category() const { return category_; }
    const TString& categoryLower() const { return categoryLower_; }
    const TString& fileType() const { return fileType_; }
    const TString& fileTypeLower() const { return fileTypeLower_; }
    const std::vector<TString>& keywords() const { return keywords_; }
    const std::vector<TString>& keywordsLower() const { return keywordsLower_; }
    TPartInventory* owner() const { return owner_; }

    int state = stNeedsLoad;
    TString fullPath;
    int32_t fileTime = 0;
    TDirListCache* node = nullptr;
    int kind = lkNoLocation;  // used when there is no node
    bool flags[ifCount] = {};

private:
    TPartInventory* owner_;
    TString name_, nameLower_;
    TString description_, descriptionLower_;
    TString category_, categoryLower_;
    TString fileType_, fileTypeLower_;
    std::vector<TString> keywords_, keywordsLower_;
};

class TPartInventory {
    static constexpr int kVersion = 11;

public:
    static const char* cacheTitle() {
        return "<This is a cache file DO NOT EDIT, if deleted it will be regenerated>";
    }

    explicit TPartInventory(TPartInventoryHost* host);
    ~TPartInventory();
    TPartInventory(const TPartInventory&) = delete;
    TPartInventory& operator=(const TPartInventory&) = delete;

    // True when there is no file (nothing to load) or it was read with version 11; false when
    // it could not be read or has another version (the inventory is then empty). Damaged
    // content keeps the items read before it, logs what was wrong and marks the inventory
    // changed, so that it is written again after the check.
    bool loadCache(const TString& path);
    // Writes the cache (after dropping the pool's queued header jobs); false when it failed.
    bool saveCache(const TString& path, bool clearDirty);
    // Compares the items with the files: unchanged files keep their items, new and changed
    // ones are queued for a header load, vanished ones are removed. True when nothing was queued.
    bool checkUpToDate(const std::vector<TInventoryFile>& files);
    // After the last header load: lastUpdate = now when changed; loading ends.
    void finishUpdate();
    void clear();

    // Distinct non-empty categories, respectively keywords, in item order (exact comparison);
    // lowered gets the lower-cased copy of each one added. Items waiting for their header are
    // left out: a loading worker writes their facts.
    void collectCategories(TStringList* list, TStringList* lowered, bool clearFirst) const;
    void collectKeywords(TStringList* list, TStringList* lowered, bool clearFirst) const;
    // Every item's relative name, in item order (no duplicate test).
    void collectNames(TStringList& list, bool clearFirst) const;

    int count() const { return static_cast<int>(items_.size()); }
    // Items in the order of their full paths.
    std::vector<TPartInventoryItem*> items() const;
    TPartInventoryItem* find(const TString& fullPath) const;
    bool dirty() const { return dirty_; }
    bool loading() const { return loading_; }
    int32_t lastUpdate() const { return lastUpdate_; }
    // Raised whenever items may have been added, replaced or removed: pointers to items taken
    // under another generation may be gone.
    int generation() const { return generation_; }

private:
    void queue(TPartInventoryItem* item, bool& first);

    TPartInventoryHost* host_;
    std::map<TString, std::unique_ptr<TPartInventoryItem>> items_;
    bool dirty_ = false;
    bool loading_ = false;
    int32_t lastUpdate_;
    int generation_ = 0;
};
