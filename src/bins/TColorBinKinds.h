// The six kinds of colour bin groups: the top group that lists the bins ("sysRoot"), menus of
// sub-groups ("menu"), colours stored in the file ("static"), colours computed from rules over
// the colour table ("filter"), and the usage history and favourites ("history", "favorites").
#pragma once

#include <vector>

#include "app/TNotifyHub.h"
#include "bins/TColorBinGroup.h"
#include "foundation/TStringList.h"

class TColorBin;
class TColorUsageList;
struct TColorBinNotice;
struct TColorUsage;

// One bin of the top group: a subfolder of the colour bin folder holding "root.cbg".
class TBinFolderItem : public TBinGroupItem {
public:
    TBinFolderItem(TBinGroupList* owner, const TString& name) : TBinGroupItem(owner, bikLink), name_(name) {}
    bool parse(const TString& text) override {
        name_ = text;
        return true;
    }
    TString getText() const override { return name_; }
    TString getCaption() const override { return name_; }
    TString getHint() const override;
    bool activate(TColorBinWindow& window, const TGuiMouseEvent* e) override;

    const TString& name() const { return name_; }
    TBinGroupList* child() const { return child_; }
    void setChild(TBinGroupList* child) { child_ = child; }

private:
    TString name_;
    TBinGroupList* child_ = nullptr;
};

class TColorBinRootGroup : public TBinGroupList {
public:
    TColorBinRootGroup(const TString& name, TBinFolderItem* parentRef) : TBinGroupList(name, parentRef, cbkSysRoot) {}

    bool optionsIO(TIniFile& ini, bool read, TLogSink* log) override;
    std::unique_ptr<TBinGroupItem> newItem(const TString& text) override;
    bool readItems(TIniFile& ini, TLogSink* log) override;
    std::unique_ptr<TColorBinGroupView> newView(TColorBinViewStack& owner) override;

    // Adapts the folder items to the bin folders on disk and loads each bin's top group.
    void syncBins(const TString& binFolder);
    TBinFolderItem* findItem(const TString& name, bool ignoreCase) const;
    TBinFolderItem* folderAt(int i) const { return static_cast<TBinFolderItem*>(itemAt(i)); }

    TStringList& ignore() { return ignore_; }
    bool sorted() const { return sorted_; }
    bool sortInsens() const { return sortInsens_; }

private:
    void sortFolders(int lo, int hi);

    TStringList ignore_;
    bool sorted_ = true;
    bool sortInsens_ = true;
};

class TColorBinMenuGroup : public TBinGroupList {
public:
    TColorBinMenuGroup(const TString& name, TBinFolderItem* parentRef) : TBinGroupList(name, parentRef, cbkMenu) {}
    std::unique_ptr<TBinGroupItem> newItem(const TString& text) override;
    std::unique_ptr<TColorBinGroupView> newView(TColorBinViewStack& owner) override;
    void addLink(TBinGroupList* group);
};

class TColorBinStaticGroup : public TBinSortedGroupList {
public:
    TColorBinStaticGroup(const TString& name, TBinFolderItem* parentRef)
        : TBinSortedGroupList(name, parentRef, cbkStatic) {}
};

// Property 0..11 of the filter table, or 12 for a test of one colour number.
struct TColorFilterRule {
    static constexpr int colorNumberProperty = 12;
    int property = 0;
    int colorNumber = 0;
    bool include = true;
    bool negate = false;
};
// "all", "transparent", "plastic", "chrome", "pearl", "rubber", "metal", "matteMetal", "system",
// "decoded", "calcedDither", "calcedTransparent".
extern const char* const colorFilterPropertyNames[12];
// Reads one "filter" line; false when it is ignored.
bool parseColorFilterRule(const TString& line, TColorFilterRule& rule);
TString colorFilterRuleText(const TColorFilterRule& rule);
// Whether the rules accept the colour (a matching exclude rejects at once).
bool colorFilterAccepts(const std::vector<TColorFilterRule>& rules, const TLDrawColor& color);

class TColorBinFilterGroup : public TBinSortedGroupList {
public:
    TColorBinFilterGroup(const TString& name, TBinFolderItem* parentRef)
        : TBinSortedGroupList(name, parentRef, cbkFilter) {}
    bool optionsIO(TIniFile& ini, bool read, TLogSink* log) override;
    bool persistsItems() const override { return false; }
    void initContent() override { rebuild(); }
    // The colours of the colour table the rules accept, in table order (then sorted).
    void rebuild();
    std::vector<TColorFilterRule>& rules() { return rules_; }

private:
    std::vector<TColorFilterRule> rules_;
};

// A group shown from one of the colour bin's usage lists (the history, the favourites): built
// from the list when it is first drawn, then kept up to date by the list's notifications.
class TColorBinUsageGroup : public TBinSortedGroupList, public TNotifyClient {
public:
    TColorBinUsageGroup(const TString& name, TBinFolderItem* parentRef, int kind, TNotifyKind listKind);
    bool readsItems() const override { return false; }
    bool persistsItems() const override { return false; }
    void syncPending() override;
    void onNotify(TAppNotification* msg) override;
    // The items again from the list.
    void rebuild();

protected:
    virtual TColorUsageList& usageList(TColorBin& bin) const = 0;
    // Whether a record of the list is shown.
    virtual bool shows(const TColorUsage& record) const {
        (void)record;
        return true;
    }
    // Follows a notice of the list other than its clearing; false when nothing changed.
    virtual bool followNotice(const TColorBinNotice& notice) = 0;

private:
    TNotifyKind listKind_;
    bool needsRebuild_ = true;
};

class TColorBinHistoryGroup : public TColorBinUsageGroup {
public:
    TColorBinHistoryGroup(const TString& name, TBinFolderItem* parentRef)
        : TColorBinUsageGroup(name, parentRef, cbkHistory, nkColorHistory) {}
    bool optionsIO(TIniFile& ini, bool read, TLogSink* log) override;
    int timeFrame() const { return timeFrame_; }
    void setTimeFrame(int days) { timeFrame_ = days; }

protected:
    TColorUsageList& usageList(TColorBin& bin) const override;
    bool shows(const TColorUsage& record) const override { return inFrame(record.timeStamp); }
    bool followNotice(const TColorBinNotice& notice) override;

private:
    bool inFrame(int stamp) const;

    int timeFrame_ = 0;
};

class TColorBinFavoritesGroup : public TColorBinUsageGroup {
public:
    TColorBinFavoritesGroup(const TString& name, TBinFolderItem* parentRef)
        : TColorBinUsageGroup(name, parentRef, cbkFavorites, nkColorBinList) {}

protected:
    TColorUsageList& usageList(TColorBin& bin) const override;
    bool followNotice(const TColorBinNotice& notice) override;
};

// A new group of the kind (2..6 and 1); null for 0.
std::unique_ptr<TBinGroupList> newColorBinGroup(int kind, const TString& name, TBinFolderItem* parentRef);
