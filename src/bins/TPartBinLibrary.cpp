/*
 * Finds inventory entries by part name and turns names into subfiles and back. findEntry works
 * from a map per inventory, built on first use and kept in index_ between calls. The manager's
 * class passes name resolving and group jobs on to the library manager and its thread pool.
 */
#include "bins/TPartBinLibrary.h"

#include "ldraw/library/TLDInventories.h"
#include "ldraw/library/TLDThreadPool.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/library/TPartInventory.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDSubFile.h"

TPartInventoryItem* TPartBinLibrary::findEntry(int kind, const TString& name) {
    if (kind != 0 && kind != 1)
        return nullptr;
    TPartInventory* inv = inventory(kind);
    if (!inv)
        return nullptr;
    Index& index = index_[kind];
    // The map holds plain item pointers, so it is rebuilt once the inventory object or its
    // generation differs; an old map could hand out items that are gone.
    if (index.inventory != inv || index.generation != inv->generation()) {
        index.byName.clear();
        for (TPartInventoryItem* item : inv->items()) {
            TString key = item->nameLower();
            key.replaceChar(u'/', u'\\');
            // When two names fold to the same key, emplace keeps the first item.
            index.byName.emplace(key, item);
        }
        index.inventory = inv;
        index.generation = inv->generation();
    }
    // The key is folded like the stored ones: S/3001S01.dat is looked up as s\3001s01.dat.
    TString key = name;
    key.setCase(-1);
    key.replaceChar(u'/', u'\\');
    auto it = index.byName.find(key);
    return it == index.byName.end() ? nullptr : it->second;
}

TString TPartBinLibrary::refName(const TLDSubFile* subFile, int kind) {
    (void)kind;
    return subFile && subFile->file() ? subFile->file()->name() : TString();
}

TPartInventory* TPartBinManagerLibrary::inventory(int kind) {
    return inventories_ ? inventories_->getInventory(kind) : nullptr;
}

TLDSubFile* TPartBinManagerLibrary::resolve(const TString& name, int kind, bool lookupOnly) {
    // Templates have their own lookup, which takes no lookupOnly.
    if (kind == 1)
        return manager_.getTemplateSubFile(name);
    TString found;
    return manager_.getSubFile(name, TString(), nullptr, found, true, lookupOnly);
}

TString TPartBinManagerLibrary::refName(const TLDSubFile* subFile, int kind) {
    if (!subFile || !subFile->file())
        return TString();
    if (kind == 1)
        return subFile->file()->name();
    return TLDSubFile::getRefNameFrom(subFile, nullptr);
}

void TPartBinManagerLibrary::queueGroup(TLDGroupJob* job) { manager_.pool().queuePartBinGroup(job); }

void TPartBinManagerLibrary::waitGroupsIdle() { manager_.pool().waitGroupsIdle(); }
