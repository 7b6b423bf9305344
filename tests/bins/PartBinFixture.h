// A part bin over a temporary part bin folder and configuration folder, with a fake library:
// two inventories filled by the test and a pool that runs the queued group jobs when asked.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/TNotifyHub.h"
#include "bins/TPartBin.h"
#include "bins/TPartBinGroupKinds.h"
#include "bins/TPartBinItem.h"
#include "bins/TPartBinLibrary.h"
#include "foundation/platform/FileSys.h"
#include "ldraw/library/TPartInventory.h"
#include "support/TestSupport.h"

namespace pbtest {

inline TString internalFolder(const std::string& native) {
    TString path(zplat::fromNativePath(native), true);
    if (path.last() != u'\\')
        path += u'\\';
    return path;
}

// One inventory entry of a fixture.
struct Entry {
    const char* name;
    const char* description;
    const char* category = "";
    int kind = lkOffParts;
    std::vector<const char*> keywords = {};
    bool loaded = true;
};

// Fills an inventory with the entries (every one up to date unless not loaded).
inline void fill(TPartInventory& inventory, const std::vector<Entry>& entries, int32_t stamp = 1000) {
    std::vector<TInventoryFile> files;
    for (const Entry& e : entries)
        files.push_back({TString("\\lib\\"), TString(e.name, true), nullptr, e.kind});
    inventory.checkUpToDate(files);
    for (const Entry& e : entries) {
        TPartInventoryItem* item = inventory.find(TString("\\lib\\") + TString(e.name, true));
        item->setDescription(TString(e.description, true));
        item->setCategory(TString(e.category, true));
        std::vector<TString> words;
        for (const char* k : e.keywords)
            words.push_back(TString(k, true));
        item->setKeywords(words);
        item->state = e.loaded ? TPartInventoryItem::stUpToDate : TPartInventoryItem::stNeedsLoad;
    }
    inventory.finishUpdate();
    (void)stamp;
}

class FakeLibrary : public TPartBinLibrary {
public:
    TPartInventory parts{nullptr};
    TPartInventory templates{nullptr};
    std::vector<TLDGroupJob*> queued;
    int endJobs = 0;
    TPartBin* bin = nullptr;

    TPartInventory* inventory(int kind) override { return kind == 0 ? &parts : kind == 1 ? &templates : nullptr; }
    TLDSubFile* resolve(const TString&, int, bool) override { return nullptr; }
    void queueGroup(TLDGroupJob* job) override {
        if (job)
            queued.push_back(job);
        else
            ++endJobs;
    }
    void waitGroupsIdle() override { runPool(); }
    // The pool's workers, then the result pass: every job's two halves, then the batch's end.
    void runPool() {
        std::vector<TLDGroupJob*> jobs;
        jobs.swap(queued);
        for (TLDGroupJob* job : jobs)
            job->syncContent();
        for (TLDGroupJob* job : jobs)
            job->finishSync();
        if (endJobs > 0) {
            endJobs = 0;
            if (bin)
                bin->backgroundSyncDone();
        }
    }
};

class PartBinFolder {
public:
    PartBinFolder() : binDir(internalFolder(dir.file("partBin"))), cfgDir(internalFolder(dir.file("config"))) {
        zplat::makeDir(dir.file("partBin"));
        zplat::makeDir(dir.file("config"));
    }
    // Writes a file below the part bin folder ("/" separated), folders made as needed.
    void write(const std::string& relative, const std::string& text) {
        std::string path = dir.file("partBin/" + relative);
        for (size_t at = path.find('/', dir.path().size() + 1); at != std::string::npos; at = path.find('/', at + 1))
            zplat::makeDir(path.substr(0, at));
        ASSERT_TRUE(zarvo_test::writeBytes(path, text)) << path;
    }
    std::string read(const std::string& relative) const { return zarvo_test::readBytes(dir.file("partBin/" + relative)); }
    bool exists(const std::string& relative) const { return zplat::fileInfo(dir.file("partBin/" + relative)).exists; }
    std::string native(const std::string& relative) const { return dir.file(relative); }

    zarvo_test::TempDir dir;
    TString binDir;
    TString cfgDir;
};

}  // namespace pbtest
