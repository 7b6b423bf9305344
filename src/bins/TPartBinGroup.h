// The base of every part bin group (one ".pbg" group file each), the opened group file, and
// the group info cache "partBinGroups.inf" that remembers for each group key the time stamp
// of the file the part bin last wrote or found current.
//
// A group is identified by its bin's link item (parentRef, none for the top-level group) and
// its name; its key is the link's key, "\" and the name. Keys keep "\" inside the program.
//
// Threads: GUI thread. A sync's worker half (the basic kind) never touches the item list.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "foundation/TIniFile.h"
#include "foundation/TString.h"

class TLDFile;
class TLDSubFile;
class TLogSink;
class TPartBin;
class TPartBinGroupItem;
class TPartBinItemBase;

// The kinds of the kind table ("kind" of "options"), by index.
enum TPartBinGroupKind : int {
    gkUnknown = 0,
    gkSysRoot = 1,
    gkBasic = 2,
    gkFilter = 3,
    gkDirList = 4,
    gkCatList = 5,
    gkFavorites = 6,
    gkHistory = 7,
    gkOverview = 8,
    gkTools = 9,
    gkSearch = 10,
    gkCount = 11
};
extern const char* const partBinKindNames[gkCount];
// The index of a kind name (ASCII case ignored); 0 when it is none.
int partBinKindIndex(const TString& name);

// Most item lines one group reads; the rest is dropped with a warning.
inline constexpr int partBinMaxItemLines = 100000;

class TPartBinGroupFile : public TIniFile {
public:
    TString path;
    TIniKeyGroup* options();
    TIniTextGroup* itemsGroup();
    // The lines of the "items" group as read; none without the group.
    const TStringList& itemLines();
    // The lines of the text group name (none without the group); blank ones left out when asked.
    std::vector<TString> textLines(const char* name, bool skipBlank);
    // The file, unless it is larger than any group file can sensibly be; false when it cannot
    // be read.
    bool read(const TString& filePath);

private:
    TIniKeyGroup* options_ = nullptr;
    TIniTextGroup* items_ = nullptr;
};

class TPartBinGroup {
public:
    TPartBinGroup(TPartBin& bin, const TString& name, TPartBinGroupItem* parentRef, int kind);
    virtual ~TPartBinGroup();
    TPartBinGroup(const TPartBinGroup&) = delete;
    TPartBinGroup& operator=(const TPartBinGroup&) = delete;

    // ---- the kinds' operations ----
    virtual void syncContent() {}
    virtual bool readsItems() const { return true; }
    virtual bool persistsItems() const { return true; }
    virtual bool hasFile() const { return true; }
    virtual bool isSorted() const { return false; }
    virtual int compareItems(const TPartBinItemBase& a, const TPartBinItemBase& b) const { (void)a, (void)b; return 0; }
    virtual bool optionsIO(TPartBinGroupFile& file, bool read, TLogSink* log) { (void)file, (void)read, (void)log; return true; }
    virtual bool itemsIO(TPartBinGroupFile& file, TLogSink* log) { (void)file, (void)log; return true; }
    virtual bool writeItems(TPartBinGroupFile& file, TLogSink* log);
    virtual void afterLoad() {}
    virtual bool usesTimeStamps() const { return true; }
    virtual bool sortsAfterLoad() const { return true; }
    virtual bool keepsStoredOrder() const { return true; }
    virtual void loadChildren() {}
    virtual bool isOutdated(int64_t stamp) { (void)stamp; return false; }
    virtual void updateContent() { modified = true; }
    virtual bool needsResync(int64_t stamp) { (void)stamp; return false; }
    virtual void requestSync() { modified = true; }
    virtual void syncPhase(bool begin) { (void)begin; }
    virtual void allowSearch(bool& allowed) { (void)allowed; }
    virtual void onFileChanged(TLDFile* file, bool wasTemplate, bool isTemplate) { (void)file, (void)wasTemplate, (void)isTemplate; }
    virtual void releaseFiles(const std::vector<const TLDFile*>& files);
    virtual bool followsSession() const { return false; }

    // ---- loading and saving ----
    bool load(TPartBinGroupFile& file, TLogSink* log);
    bool save(TPartBinGroupFile& file, TLogSink* log);
    bool readHeader(TPartBinGroupFile& file, TLogSink* log);
    bool readContent(TPartBinGroupFile& file, TLogSink* log);
    bool writeHeader(TPartBinGroupFile& file, TLogSink* log);
    bool writeContent(TPartBinGroupFile& file, TLogSink* log);
    bool captionIO(TPartBinGroupFile& file, bool read);
    // The basic kind's reading of the "items" lines (at most partBinMaxItemLines).
    bool readItemLines(TPartBinGroupFile& file, TLogSink* log);

    // ---- the item list ----
    int count() const { return static_cast<int>(items_.size()); }
    TPartBinItemBase* itemAt(int i) const { return items_[static_cast<size_t>(i)].get(); }
    // Runs a pending syncContent first.
    const std::vector<std::unique_ptr<TPartBinItemBase>>& items();
    void appendItem(std::unique_ptr<TPartBinItemBase> item);
    void removeItems(int kind);
    void removeAt(int index, bool counted);
    void removeItem(TPartBinItemBase* item, bool counted);
    int insertSorted(std::unique_ptr<TPartBinItemBase> item);
    bool findInsertPos(const TPartBinItemBase& item, int& index);
    int indexOfItem(const TPartBinItemBase* item);
    TPartBinItemBase* findPartItemByName(const TString& name);
    int indexOfPart(const TLDSubFile* subFile, int colorCode);
    TPartBinItemBase* findItemByName(const TString& name, bool recursive, const TPartBinGroup* exclude);
    TPartBinItemBase* findItemForSubFile(const TLDSubFile* subFile, const TPartBinGroup* exclude,
                                         std::vector<TPartBinGroup*>& path);
    void sortItems(bool countAsChange);
    void resolveMascot();
    TPartBinItemBase* getMascotItem();
    // Runs syncContent when pending (the flag cleared before and after).
    void runPendingSync();

    // ---- identity and cache ----
    TString getPathName() const;
    int64_t getCachedTimeStamp() const;
    bool isCacheStale(const TPartBinGroupFile& file) const;
    void notifyChanged();
    void onFileNotice(TLDFile* file, bool wasTemplate, bool isTemplate, bool& changed);

    TPartBin& bin() const { return bin_; }
    TPartBinGroupItem* parentRef() const { return parentRef_; }
    const TString& name() const { return name_; }
    int kind() const { return kind_; }

    TPartBinItemBase* mascotItem = nullptr;
    bool modified = false;
    bool dropped = false;
    bool hasMascot = false;
    bool pendingSync = true;
    int contentVersion = 0;
    int mascotVersion = -1;
    // The file the group was read from (its name's case as found on disk); empty: none yet.
    TString loadedPath;
    TString picture;
    TString mascot;
    TString caption;
    TString description;
    int id = 0;

protected:
    using ItemList = std::vector<std::unique_ptr<TPartBinItemBase>>;
    // The quicksort of the list by compareItems; each swap counted in contentVersion when asked.
    void sortList(ItemList& list, bool countSwaps) const;
    ItemList items_;

private:
    TPartBinItemBase* findItemByNameWalk(const TString& name, bool recursive, const TPartBinGroup* exclude,
                                         std::vector<const TPartBinGroup*>& seen);
    TPartBin& bin_;
    TPartBinGroupItem* parentRef_;
    TString name_;
    int kind_;
};

// For a link's child group: no group gives true; else its pending sync runs and the answer is
// whether it has no items.
bool partBinGroupSync(TPartBinGroupItem* holder);

class TPartBinGroupInfo {
public:
    static constexpr int version = 2;

    bool load(const TString& path);
    bool save(const TString& path);
    void touch(const TString& key, int64_t stamp);
    // Drops every entry whose key is not in keys.
    void prune(const std::vector<TString>& keys);
    // 0 when absent.
    int64_t stamp(const TString& key) const;
    int count() const { return static_cast<int>(stamps_.size()); }

    bool modified = false;

private:
    std::map<TString, int64_t> stamps_;
};
