/*
 * Keeps the parts and templates inventories in step with the files on disk. A validation gathers
 * the current files, lets each inventory compare itself with them and closes the header batch,
 * whose end leads the manager back to saveInventories. The inventories use this object as their
 * host for checking locations and queuing header jobs. Jobs and posted results hold bare item
 * pointers, so the pool is drained and the results are taken in before items are replaced or
 * destroyed.
 */
#include "ldraw/library/TLDInventories.h"

#include <mutex>

#include "foundation/TDirScanner.h"
#include "foundation/TLogManager.h"
#include "foundation/TStringList.h"
#include "ldraw/library/TDirListCache.h"
#include "ldraw/library/TLDrawManager.h"

namespace {

// Indexed by cachePath in the order of TKind.
const char* const kCacheNames[2] = {"parts.inv", "templates.inv"};

}  // namespace

TLDInventories::TLDInventories(TLDrawManager& manager, const TString& configFolder)
    : manager_(manager), configFolder_(configFolder) {
    // Both slots are filled here and stay filled, so the other methods use them without a null
    // test.
    for (auto& inventory : inventories_)
        inventory = std::make_unique<TPartInventory>(this);
}

TLDInventories::~TLDInventories() {
    // Unlinking comes first, so that the result pass below cannot call saveInventories on an
    // object being destroyed. A link installed by someone else meanwhile is left alone.
    TLDManagerLinks links = manager_.links();
    if (links.inventories == this) {
        links.inventories = nullptr;
        manager_.setLinks(links);
    }
    // No header job may outlive the items it fills, nor a result that names one.
    manager_.pool().dropQueuedHeaderJobs();
    // Dropping the queue does not stop jobs already running: they are waited for, and the results
    // they posted are taken in while their items still exist.
    manager_.waitIdle();
    manager_.processResults();
}

TPartInventory* TLDInventories::getInventory(int kind) const {
    return kind == ikParts || kind == ikTemplates ? inventories_[kind].get() : nullptr;
}

// Plain concatenation, so the folder must end in a backslash: "C:\cfg\" with ikTemplates gives
// "C:\cfg\templates.inv".
TString TLDInventories::cachePath(TKind kind) const {
    return configFolder_ + TString(kCacheNames[kind == ikTemplates ? 1 : 0]);
}

bool TLDInventories::validateInventories(bool loadCaches) {
    // Part-bin jobs read the items: none may be queued or running while they change.
    manager_.pool().waitGroupsIdle();
    // Jobs of an earlier check still running fill items that the new check may replace.
    manager_.pool().dropQueuedHeaderJobs();
    manager_.waitIdle();
    manager_.processResults();
    TLogWriter log(logLevelProgress, TLogWriter::closeDone, "Validating inventories.");
    std::vector<TInventoryFile> files;
    manager_.renewFolderChecks(true);
    {
        std::lock_guard<TLDRegistryLock> lock(manager_.registryLock());
        TStringList list(false, true);
        manager_.searchList().collectPartFiles(list);
        files.reserve(static_cast<size_t>(list.count()));
        for (int i = 0; i < list.count(); ++i) {
            // The folder path comes from the node a file was found through, so a name without a
            // node is left out.
            auto* node = static_cast<TDirListCache*>(list.objectAt(i));
            if (node)
                files.push_back({node->path(), list[i], node, lkNoLocation});
        }
    }
    TPartInventory& parts = *inventories_[ikParts];
    if (loadCaches)
        parts.loadCache(cachePath(ikParts));
    parts.checkUpToDate(files);

    TPartInventory& templates = *inventories_[ikTemplates];
    if (loadCaches)
        templates.loadCache(cachePath(ikTemplates));
    templates.checkUpToDate(collectTemplateFiles());
    // Null closes the batch once both inventories have queued their jobs. An empty batch reports
    // its end too, so saveInventories also runs when no header had to be read.
    manager_.pool().queueHeaderLoads(nullptr);
    return true;
}

std::vector<TInventoryFile> TLDInventories::collectTemplateFiles() const {
    std::vector<TInventoryFile> out;
    auto addFolder = [&](TString folder, int kind) {
        if (folder.isEmpty())
            return;
        // Brings the folder to the internal form: "C:/tpl" becomes "C:\tpl\".
        folder.replaceChar(u'/', u'\\');
        if (folder.last() != u'\\')
            folder += u'\\';
        TDirWalker walker;
        walker.extensions.add(TString("ldr"));
        walker.extensions.add(TString("dat"));
        walker.walk(folder, true, true);
        for (int i = 0; i < walker.count(); ++i) {
            TString name = walker[i];
            name.replaceChar(u'/', u'\\');
            out.push_back({folder, name, nullptr, kind});
        }
    };
    addFolder(manager_.env().templatesDir, lkDefTemplate);
    const TStringList& user = manager_.userTemplateLocations();
    for (int i = 0; i < user.count(); ++i)
        addFolder(user[i], lkUserTemplate);
    return out;
}

// Names are tried over all items before file names, so an item with a matching name wins over an
// earlier one that matches only by its file. The argument must already be lower-case, as it is
// compared as given.
TPartInventoryItem* TLDInventories::findTemplate(const TString& nameLower) {
    const std::vector<TPartInventoryItem*> items = inventories_[ikTemplates]->items();
    for (TPartInventoryItem* item : items)
        if (item->nameLower() == nameLower)
            return item;
    for (TPartInventoryItem* item : items) {
        TString fileName = item->fullPath.fileName();
        fileName.setCase(-1);
        if (fileName == nameLower)
            return item;
    }
    return nullptr;
}

void TLDInventories::saveInventories() {
    for (const TKind kind : {ikParts, ikTemplates}) {
        TPartInventory& inventory = *inventories_[kind];
        // The update is finished before dirty is asked, so that changes it makes reach the cache
        // file as well.
        inventory.finishUpdate();
        if (inventory.dirty())
            inventory.saveCache(cachePath(kind), true);
    }
    if (refresh_)
        refresh_();
}

void TLDInventories::collectKeywords(TStringList& list) const {
    list.clear();
    for (const auto& inventory : inventories_)
        inventory->collectKeywords(&list, nullptr, false);
}

void TLDInventories::collectCategories(TStringList& list) const {
    list.clear();
    for (const auto& inventory : inventories_)
        inventory->collectCategories(&list, nullptr, false);
}

TDirListCache* TLDInventories::checkLocation(int kind, int storage, const TString& folder,
                                             const TString& archivePath) {
    if (storage != TDirListCache::stFolder && storage != TDirListCache::stArchive)
        return nullptr;
    // An archive counts only while the manager has it open; this look-up opens nothing.
    if (storage == TDirListCache::stArchive && !manager_.findZipLibrary(archivePath))
        return nullptr;
    std::lock_guard<TLDRegistryLock> lock(manager_.registryLock());
    TDirListCache* node = manager_.searchList().findByPath(folder, true);
    // A folder that is still listed but under another kind, say lkUnoffParts instead of
    // lkOffParts, is answered with null like a missing one.
    if (node && node->kind() == kind && node->storageType() == storage)
        return node;
    return nullptr;
}

void TLDInventories::queueHeaderLoad(TLDHeaderJob* item) { manager_.pool().queueHeaderLoads(item); }

void TLDInventories::clearHeaderJobs() { manager_.pool().dropQueuedHeaderJobs(); }
