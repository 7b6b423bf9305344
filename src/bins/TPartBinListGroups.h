// The favourites and history group kinds: part entries shown from the part bin's two lists.
// Their items are never read from nor written to their group files; a pending rebuild makes
// them from the list, and the lists' change notices (kinds 47 and 48) keep them in step item
// by item. A history group may show only recent entries and one item per part and colour.
//
// GUI thread only.
#pragma once

#include <cstdint>

#include "app/TNotifyHub.h"
#include "bins/TPartBinGroupKinds.h"

struct TPartBinListEntry;
class TPartBinItem;

class TPartBinListGroup : public TPartBinBasicGroup, public TNotifyClient {
public:
    TPartBinListGroup(TPartBin& bin, const TString& name, TPartBinGroupItem* parentRef, int kind);

    bool readsItems() const override { return false; }
    bool hasFile() const override { return false; }
    bool usesTimeStamps() const override { return false; }
    bool sortsAfterLoad() const override { return false; }
    bool keepsStoredOrder() const override { return false; }
    void onNotify(TAppNotification* msg) override;
    virtual void onListChanged(int operation, TPartBinListEntry* entry, TLDSubFile* subFile) = 0;

protected:
    // A part entry of the name, in the colour (16: none), with the time stamp.
    std::unique_ptr<TPartBinItem> makeEntry(const TString& name, TLDSubFile* subFile, int colorCode, int64_t stamp);
    // After a change at index: the counters, the mascot when it was the first, the notice.
    void changedAt(int index);
};

class TPartBinFavoritesGroup : public TPartBinListGroup {
public:
    TPartBinFavoritesGroup(TPartBin& bin, const TString& name, TPartBinGroupItem* parentRef);
    void syncContent() override;
    void onListChanged(int operation, TPartBinListEntry* entry, TLDSubFile* subFile) override;
};

class TPartBinHistoryGroup : public TPartBinListGroup {
public:
    TPartBinHistoryGroup(TPartBin& bin, const TString& name, TPartBinGroupItem* parentRef);
    bool optionsIO(TPartBinGroupFile& file, bool read, TLogSink* log) override;
    void syncContent() override;
    void onListChanged(int operation, TPartBinListEntry* entry, TLDSubFile* subFile) override;
    // Whether an entry of that time lies within timeFrame whole days of now.
    bool inTimeFrame(int64_t time) const;

    int timeFrame = 0;  // days; 0: no limit
    bool splitOnColor = false;
};
