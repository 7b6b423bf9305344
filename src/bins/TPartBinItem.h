// The items of a part bin group: the base, the part entry (a library part, optionally in a
// colour and with a count) and the link to a child group, with the one-line text form under
// which a group file keeps them: the key alone, or the key, ":" and "[key=value]" pairs.
//
// Threads: GUI thread; a filter group's worker makes new part entries that no other thread
// sees until the group takes them over on the GUI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/TString.h"

class TIniValueIO;
class TLDFile;
class TLDSubFile;
class TPartBinCellBase;
class TPartBinDisplayFilter;
class TPartBinGroup;
class TPartBinGroupGrid;
class TPartInventoryItem;

enum TPartBinItemKind : int { pbkPart = 1, pbkGroupLink = 2, pbkUsage = 3, pbkTool = 4 };

// The "sourceInv" names of part entries and filter groups (matched exactly).
extern const char* const partBinSourceInvNames[2];

class TPartBinItemBase {
public:
    TPartBinItemBase(TPartBinGroup* owner, int kind) : owner_(owner), kind_(kind) {}
    virtual ~TPartBinItemBase() = default;
    TPartBinItemBase(const TPartBinItemBase&) = delete;
    TPartBinItemBase& operator=(const TPartBinItemBase&) = delete;

    virtual void ioProps(bool read, TIniValueIO& props) { (void)read, (void)props; }
    // False rejects the line.
    virtual bool setFromKey(const TString& key) { (void)key; return true; }
    virtual TString getKeyText() const { return TString(); }
    // Forgets the resolved subfile when its file is in the list; count + 1 for each.
    virtual void releaseFiles(const std::vector<const TLDFile*>& files, int& count) { (void)files, (void)count; }
    virtual TString getHintText() const { return getName(); }
    // The item stands for the editing manager's working part (or working line).
    virtual bool isCurrent() const { return false; }
    virtual void onFileUnloaded(const TLDFile* file, bool flag, bool& changed) { (void)file, (void)flag, (void)changed; }
    // The display filter's test.
    virtual void matchesFilter(const TPartBinDisplayFilter& filter, bool& result) const;
    virtual int getId() const { return 0; }
    virtual TString getName() const { return TString(); }
    virtual TString getDescription() const { return getName(); }
    virtual const TPartBinItemBase* getIconItem() const { return this; }
    virtual bool canBeMascot() const { return true; }
    virtual bool hasColor() const { return false; }
    virtual int compareColor(const TPartBinItemBase& other) const { (void)other; return 0; }
    virtual void getExportRow(int& count, int& color, TString& name, TString& description) const;
    virtual TLDSubFile* getSubFile() const { return nullptr; }
    // The grid cell that shows the item (null: none); any item without a kind of its own
    // shows its name.
    virtual std::unique_ptr<TPartBinCellBase> createCell(TPartBinGroupGrid& grid);

    bool isPartEntry() const { return kind_ == pbkPart || kind_ == pbkUsage; }
    TPartBinGroup* owner() const { return owner_; }
    int kind() const { return kind_; }

    // The stored line: the key, and ":" with the pairs when the item writes any.
    TString toLine() const;
    // An item of a stored line (trimmed, split at the first ":"): a key with a file extension
    // makes a part entry, any other a group link. Null for an empty or rejected key.
    static std::unique_ptr<TPartBinItemBase> fromLine(TPartBinGroup* owner, const TString& line);

private:
    TPartBinGroup* owner_;
    int kind_;
};

class TPartBinItem : public TPartBinItemBase {
public:
    enum : int { siParts = 0, siTemplates = 1, siNone = 2 };
    static constexpr int noColor = 16;

    explicit TPartBinItem(TPartBinGroup* owner, int kind = pbkPart) : TPartBinItemBase(owner, kind) {}
    // An entry of an inventory: its name, and the entry itself already looked up.
    TPartBinItem(TPartBinGroup* owner, const TPartInventoryItem* entry, int sourceInv, int generation);

    void ioProps(bool read, TIniValueIO& props) override;
    bool setFromKey(const TString& key) override;
    TString getKeyText() const override;
    void releaseFiles(const std::vector<const TLDFile*>& files, int& count) override;
    TString getHintText() const override;
    bool isCurrent() const override;
    void onFileUnloaded(const TLDFile* file, bool flag, bool& changed) override;
    void matchesFilter(const TPartBinDisplayFilter& filter, bool& result) const override;
    TString getName() const override;
    TString getDescription() const override;
    bool hasColor() const override { return colorCode_ != noColor; }
    int compareColor(const TPartBinItemBase& other) const override;
    void getExportRow(int& count, int& color, TString& name, TString& description) const override;
    TLDSubFile* getSubFile() const override;
    std::unique_ptr<TPartBinCellBase> createCell(TPartBinGroupGrid& grid) override;

    // Resolves the name through the library when not done yet.
    TLDSubFile* resolveSubFile(bool lookupOnly) const;
    // The inventory record, looked up again when the inventory changed since.
    const TPartInventoryItem* findInvItem() const;

    const TString& name() const { return name_; }
    // The subfile already known for the name (null: looked up when first needed).
    void setSubFile(TLDSubFile* subFile) { subFile_ = subFile; }
    int colorCode() const { return colorCode_; }
    void setColorCode(int code) { colorCode_ = code; }
    int count() const { return count_; }
    void setCount(int count) { count_ = count; }
    int sourceInv() const { return sourceInv_; }
    void setSourceInv(int inv) { sourceInv_ = inv; }
    int64_t timeStamp() const { return ts_; }
    void setTimeStamp(int64_t ts) { ts_ = ts; }

private:
    TString name_;
    mutable TLDSubFile* subFile_ = nullptr;
    mutable const TPartInventoryItem* invItem_ = nullptr;
    mutable int invGeneration_ = -1;  // -1: look up again
    int colorCode_ = noColor;
    int count_ = 0;
    int sourceInv_ = siParts;
    int64_t ts_ = 0;
};

class TPartBinGroupItem : public TPartBinItemBase {
public:
    explicit TPartBinGroupItem(TPartBinGroup* owner) : TPartBinItemBase(owner, pbkGroupLink) {}

    bool setFromKey(const TString& key) override;
    TString getKeyText() const override { return key_; }
    TString getHintText() const override;
    TString getName() const override { return key_; }
    TString getDescription() const override { return getName(); }
    int getId() const override;
    const TPartBinItemBase* getIconItem() const override;
    bool canBeMascot() const override;
    void getExportRow(int& count, int& color, TString& name, TString& description) const override;
    std::unique_ptr<TPartBinCellBase> createCell(TPartBinGroupGrid& grid) override;

    // Loads the child group through the part bin (refresh: a newly made child is brought up
    // to date and loads its own children).
    TPartBinGroup* loadGroup(bool refresh);
    const TString& key() const { return key_; }
    TPartBinGroup* child() const { return child_; }
    void setChild(TPartBinGroup* child) { child_ = child; loadTried_ = true; }
    void forgetChild() { child_ = nullptr; loadTried_ = false; }
    bool loadTried() const { return loadTried_; }
    bool syncChild() const { return syncChild_; }
    void setSyncChild(bool on) { syncChild_ = on; }

private:
    TString key_;
    TPartBinGroup* child_ = nullptr;
    bool loadTried_ = false;
    bool syncChild_ = false;
};
