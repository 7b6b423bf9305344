// What the part bin asks of the library: the two inventories with a name index, resolving
// part names to subfiles, and the loading pool's part-bin queue. The program installs the one
// over the library manager (TPartBinManagerLibrary); tests install fakes.
//
// Threads: inventory, findEntry and queueGroup are called on the GUI thread; a worker reads
// the inventory that inventory() answered while its group job runs (the inventories are not
// rebuilt while part-bin jobs are queued or running).
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "foundation/TString.h"

class TLDGroupJob;
class TLDSubFile;
class TLDrawManager;
class TLDInventories;
class TPartInventory;
class TPartInventoryItem;

class TPartBinLibrary {
public:
    virtual ~TPartBinLibrary() = default;
    // 0 parts, 1 templates; null when there is none.
    virtual TPartInventory* inventory(int kind) = 0;
    // The entry of a name (letter case ignored) in an inventory; null when there is none.
    virtual TPartInventoryItem* findEntry(int kind, const TString& name);
    // The subfile of a part name (templates: kind 1); lookupOnly gives none for a file not
    // held yet instead of loading it.
    virtual TLDSubFile* resolve(const TString& name, int kind, bool lookupOnly) = 0;
    // The name another file refers to the subfile by (templates: relative to their folder).
    virtual TString refName(const TLDSubFile* subFile, int kind);
    // With a group: queues its job on the part-bin queue; without: the end job (result kind 7
    // once no part-bin job is left).
    virtual void queueGroup(TLDGroupJob* job) = 0;
    // Blocks until no part-bin job is queued or running, taking results in.
    virtual void waitGroupsIdle() = 0;
    // The library manager (colours, settings, edge distances); null in tests without one.
    virtual TLDrawManager* manager() { return nullptr; }

private:
    struct Index {
        const TPartInventory* inventory = nullptr;
        int generation = -1;
        std::map<TString, TPartInventoryItem*> byName;
    };
    Index index_[2];
};

// The library manager's side.
class TPartBinManagerLibrary : public TPartBinLibrary {
public:
    TPartBinManagerLibrary(TLDrawManager& manager, TLDInventories* inventories)
        : manager_(manager), inventories_(inventories) {}
    TPartInventory* inventory(int kind) override;
    TLDSubFile* resolve(const TString& name, int kind, bool lookupOnly) override;
    TString refName(const TLDSubFile* subFile, int kind) override;
    void queueGroup(TLDGroupJob* job) override;
    void waitGroupsIdle() override;
    TLDrawManager* manager() override { return &manager_; }

private:
    TLDrawManager& manager_;
    TLDInventories* inventories_;
};
