// The library's two inventories, parts (0) and templates (1), with their cache files in the
// configuration folder. Installed as the manager's inventory link: when a header batch
// finishes, the manager has them brought up to date and saved.
//
// Threads: GUI thread; the header jobs it queues run on the manager's loading pool.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "ldraw/library/TLDManagerLinks.h"
#include "ldraw/library/TPartInventory.h"

class TLDrawManager;
class TStringList;

class TLDInventories : public TLDInventoryLink, public TPartInventoryHost {
public:
    enum TKind : int { ikParts = 0, ikTemplates = 1 };

    // configFolder: where "parts.inv" and "templates.inv" live (internal path ending in "\").
    TLDInventories(TLDrawManager& manager, const TString& configFolder);
    ~TLDInventories() override;  // waits for header jobs still running
    TLDInventories(const TLDInventories&) = delete;
    TLDInventories& operator=(const TLDInventories&) = delete;

    // Null for a kind other than 0 and 1.
    TPartInventory* getInventory(int kind) const;
    TString cachePath(TKind kind) const;

    // Start-up: loads the caches (when asked), compares both inventories with the library and
    // template files and queues the header loads; the batch is closed, so saveInventories runs
    // at the manager's next result pass. Always true.
    bool validateInventories(bool loadCaches);
    // The template files: the program's templates folder (kind 6) and every user template
    // location (kind 7), with their sub-folders; files ending in "ldr" or "dat".
    std::vector<TInventoryFile> collectTemplateFiles() const;
    // A header batch finished: each inventory finishes its update and, when it changed, saves
    // its cache; then the refresh hook (the part bin) runs.
    void saveInventories() override;
    // The template whose name, or else whose file name, is nameLower (compared lower-cased).
    TPartInventoryItem* findTemplate(const TString& nameLower) override;
    void setRefreshHook(std::function<void()> hook) { refresh_ = std::move(hook); }

    // Distinct keywords, respectively categories, of both inventories (parts first).
    void collectKeywords(TStringList& list) const;
    void collectCategories(TStringList& list) const;

    // ---- TPartInventoryHost ----
    TDirListCache* checkLocation(int kind, int storage, const TString& folder, const TString& archivePath) override;
    void queueHeaderLoad(TLDHeaderJob* item) override;
    void clearHeaderJobs() override;

private:
    TLDrawManager& manager_;
    TString configFolder_;
    std::unique_ptr<TPartInventory> inventories_[2];
    std::function<void()> refresh_;
};
