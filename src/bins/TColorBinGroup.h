// The groups of the colour bin: every group is a named, captioned list of owned items stored in
// one ".cbg" file (an ini file). TBinGroupList is the base (load and save sequence, modified
// flag), TBinSortedGroupList adds the sort order and the content counter the wheel watches,
// TBinGroupLinkItem makes one group a child of another. The kinds live in TColorBinKinds.h.
//
// GUI thread only.
#pragma once

#include <memory>
#include <vector>

#include "foundation/TString.h"

class TBinFolderItem;
class TBinGroupList;
class TColorBinGroupView;
class TColorBinViewStack;
class TColorBinWindow;
class TIniFile;
class TLDrawColor;
class TLogSink;
struct TGuiMouseEvent;

// Index into the kind-name table; written back as the key "kind".
enum TColorBinGroupKind : int {
    cbkUnknown = 0,
    cbkSysRoot = 1,
    cbkMenu = 2,
    cbkStatic = 3,
    cbkFilter = 4,
    cbkHistory = 5,
    cbkFavorites = 6,
    cbkCount = 7
};
// "unkown", "sysRoot", "menu", "static", "filter", "history", "favorites".
extern const char* const colorBinKindNames[cbkCount];
// Looked up ignoring ASCII case; 0 for an unknown or empty name.
int colorBinKindOfName(const TString& name);

enum TBinItemKind : int { bikLink = 1, bikColor = 2 };

// Reads a colour number or time stamp text ("#" or "0x": hexadecimal); def when it is no number.
int readBinNumber(const TString& text, int def);

class TBinGroupItem {
public:
    TBinGroupItem(TBinGroupList* owner, int itemKind) : owner_(owner), itemKind_(itemKind) {}
    virtual ~TBinGroupItem() = default;
    TBinGroupItem(const TBinGroupItem&) = delete;
    TBinGroupItem& operator=(const TBinGroupItem&) = delete;

    virtual bool isSavable(int index) const {
        (void)index;
        return true;
    }
    // Takes the state from one text line; false rejects the item.
    virtual bool parse(const TString& text) = 0;
    virtual TString getText() const = 0;
    virtual TString getHint() const = 0;
    // The user picked the item in a window; e is the picking mouse event (may be null).
    virtual bool activate(TColorBinWindow& window, const TGuiMouseEvent* e) = 0;
    virtual TString getCaption() const { return getText(); }

    TBinGroupList* owner() const { return owner_; }
    int itemKind() const { return itemKind_; }

protected:
    // Activating an item that leads to a group: the window shows it; false without one.
    static bool showChildGroup(TColorBinWindow& window, TBinGroupList* child);

private:
    TBinGroupList* owner_;
    int itemKind_;
};

// Makes the child group (owned by the colour bin's registry) a sub-group of the owner.
class TBinGroupLinkItem : public TBinGroupItem {
public:
    explicit TBinGroupLinkItem(TBinGroupList* owner, TBinGroupList* child = nullptr)
        : TBinGroupItem(owner, bikLink), child_(child) {}
    // Loads (or finds) the named group with the owner's parentRef.
    bool parse(const TString& text) override;
    TString getText() const override;
    TString getHint() const override;
    TString getCaption() const override;
    bool activate(TColorBinWindow& window, const TGuiMouseEvent* e) override;
    TBinGroupList* child() const { return child_; }

private:
    TBinGroupList* child_;
};

class TBinGroupList {
public:
    TBinGroupList(const TString& name, TBinFolderItem* parentRef, int kind);
    virtual ~TBinGroupList();
    TBinGroupList(const TBinGroupList&) = delete;
    TBinGroupList& operator=(const TBinGroupList&) = delete;

    // The whole exchange with an opened ini file; log: the caller's section.
    bool load(TIniFile& ini, TLogSink* log);
    bool save(TIniFile& ini, TLogSink* log);
    void clearItems();
    bool captionIO(TIniFile& ini, bool read);
    // Posts kind 43 for this group.
    void notifyChanged();

    // ---- what the kinds fill in
    virtual bool optionsIO(TIniFile& ini, bool read, TLogSink* log);
    virtual std::unique_ptr<TBinGroupItem> newItem(const TString& text) = 0;
    virtual bool readItems(TIniFile& ini, TLogSink* log);
    virtual bool writeItems(TIniFile& ini, TLogSink* log);
    virtual void afterLoad() {}
    virtual void sortItems() {}
    virtual bool readsItems() const { return true; }
    virtual bool persistsItems() const { return true; }
    virtual void initContent() {}
    virtual std::unique_ptr<TColorBinGroupView> newView(TColorBinViewStack& owner) = 0;
    virtual void syncPending() {}

    // ---- state
    TBinFolderItem* parentRef() const { return parentRef_; }
    int kind() const { return kind_; }
    bool modified() const { return modified_; }
    void setModified(bool on) { modified_ = on; }
    const TString& name() const { return name_; }
    const TString& caption() const { return caption_; }
    void setCaption(const TString& caption) { caption_ = caption; }
    const TString& description() const { return description_; }
    void setDescription(const TString& text) { description_ = text; }
    // The description, or the caption when the description is empty.
    TString displayText() const { return description_.isEmpty() ? caption_ : description_; }
    int count() const { return int(items_.size()); }
    TBinGroupItem* itemAt(int i) const { return items_[size_t(i)].get(); }
    void appendItem(std::unique_ptr<TBinGroupItem> item) { items_.push_back(std::move(item)); }
    void insertItem(int pos, std::unique_ptr<TBinGroupItem> item);
    std::unique_ptr<TBinGroupItem> takeItem(int pos);
    void deleteItem(int pos) { takeItem(pos); }

protected:
    std::vector<std::unique_ptr<TBinGroupItem>> items_;

private:
    TBinFolderItem* parentRef_;
    int kind_;
    bool modified_ = true;
    TString name_;
    TString caption_;
    TString description_;
};

enum TBinSortOn : int { bsoNone = 0, bsoNumber = 1, bsoTimeStamp = 2 };

class TColorBinItem;

// Groups of colour items (static, filter, history, favourites): sort key and direction, and
// the counter the wheel compares.
class TBinSortedGroupList : public TBinGroupList {
public:
    TBinSortedGroupList(const TString& name, TBinFolderItem* parentRef, int kind)
        : TBinGroupList(name, parentRef, kind) {}

    bool optionsIO(TIniFile& ini, bool read, TLogSink* log) override;
    std::unique_ptr<TBinGroupItem> newItem(const TString& text) override;
    void sortItems() override;
    std::unique_ptr<TColorBinGroupView> newView(TColorBinViewStack& owner) override;

    bool isSorted() const { return sortOn_ != bsoNone; }
    virtual int compareItems(const TBinGroupItem* a, const TBinGroupItem* b) const;
    // Where the item belongs: before the first one that compares equal or greater; true when
    // one compares equal. Unsorted or empty: -1 and false.
    bool findInsertPos(const TBinGroupItem* item, int& index) const;
    // The smallest and greatest colour number (unsigned) of positions first .. first+count-1.
    bool getColorRange(int first, int count, uint32_t& lo, uint32_t& hi) const;
    // The colour item at a position (all items of these groups are colour items).
    TColorBinItem* colorAt(int i) const;
    // The position of the first colour item with this colour number; -1 when none.
    int indexOfColor(int number) const;
    // Inserts at findInsertPos when sorted and inside the list, else appends.
    void insertSorted(std::unique_ptr<TBinGroupItem> item);

    int contentVersion() const { return contentVersion_; }
    void bumpVersion() { ++contentVersion_; }
    int sortOn() const { return sortOn_; }
    void setSortOn(int on) { sortOn_ = on; }
    bool sortDesc() const { return sortDesc_; }
    void setSortDesc(bool on) { sortDesc_ = on; }

private:
    void quickSort(int lo, int hi);

    int contentVersion_ = 1;
    int sortOn_ = bsoNone;
    bool sortDesc_ = false;
};

// A colour of a group: number, definition and usage time stamp.
class TColorBinItem : public TBinGroupItem {
public:
    explicit TColorBinItem(TBinGroupList* owner, int number = 16, int timeStamp = 0);
    // "number:stamp" split at the first colon; never rejects a line.
    bool parse(const TString& text) override;
    // The number, then ":" and the stamp when it is not 0.
    TString getText() const override;
    TString getHint() const override;
    TString getCaption() const override;
    // Makes the colour the working colour; a double click or Ctrl also recolours the selection.
    bool activate(TColorBinWindow& window, const TGuiMouseEvent* e) override;

    int colorNumber() const { return colorNumber_; }
    void setColorNumber(int number);
    TLDrawColor* colour() const { return colour_; }
    int timeStamp() const { return timeStamp_; }
    void setTimeStamp(int stamp) { timeStamp_ = stamp; }

private:
    int colorNumber_ = 16;
    TLDrawColor* colour_ = nullptr;
    int timeStamp_ = 0;
};

// Picks a colour: the working colour; recolour also recolours the current session's selection
// (one undo entry). False without a colour.
bool pickBinColor(TLDrawColor* color, bool recolour);
// The current session's selection gets the colour (one undo entry); the windows redraw.
void recolourSelection(TLDrawColor* color);
