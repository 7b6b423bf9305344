// A library manager over a temporary library, with fakes of the subsystems above it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "LibraryFixture.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/library/TPartInventory.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"

namespace mantest {

class FakeEditor : public TLDEditorLink {
public:
    void fileLoaded(TLDFile* file) override { loaded.push_back(file); }
    bool reopenFile(const TString& path) override {
        reopened.push_back(path.toUtf8());
        return true;
    }
    double horFOV() const override { return fov; }
    void redrawAll() override { ++redraws; }
    void refreshSubFile(TLDSubFile* subFile) override { refreshed.push_back(subFile); }

    std::vector<TLDFile*> loaded;
    std::vector<std::string> reopened;
    std::vector<TLDSubFile*> refreshed;
    double fov = 45.0;
    int redraws = 0;
};

class FakeHub : public TLDNotifyPoster {
public:
    void post(TLDFileNotification& msg) override {
        kinds.push_back(msg.kind());
        options.push_back(msg.payload().secondCode);
        subFiles.emplace_back(msg.payload().subFile, msg.payload().secondSubFile);
        if (msg.payload().files)
            closing = *msg.payload().files;
    }
    std::vector<int> kinds;
    std::vector<int> options;
    std::vector<std::pair<TLDSubFile*, TLDSubFile*>> subFiles;  // subfile and second subfile
    std::vector<TLDFile*> closing;
};

class FakeWatcher : public TLDFileWatcher {
public:
    void watchFolder(const TString& folder, bool add) override { calls.push_back({folder.toUtf8(), add}); }
    int dropPendingFor(const TString&) override { return 0; }
    int findPending(const TString&) const override { return -1; }
    std::vector<std::pair<std::string, bool>> calls;
};

class FakeInventories : public TLDInventoryLink {
public:
    void saveInventories() override { ++saved; }
    TPartInventoryItem* findTemplate(const TString& nameLower) override {
        return templateItem && templateItem->nameLower() == nameLower ? templateItem : nullptr;
    }
    int saved = 0;
    TPartInventoryItem* templateItem = nullptr;
};

class FakeBins : public TLDBinLink {
public:
    void refreshColorGroups() override { ++colorRefreshes; }
    void finishGroupSync() override { ++partBinRefreshes; }
    int colorRefreshes = 0;
    int partBinRefreshes = 0;
};

// A manager with the fakes installed over locations of a temporary tree.
struct ManagedLibrary {
    explicit ManagedLibrary(std::initializer_list<const char*> paths = {}) { tree.add(paths); }

    // Configures the locations (type, folder below the tree) and starts the manager. Links that
    // the workers use (a preparer) are set by `more`, before any worker runs; the objects they
    // name must outlive the manager.
    void start(std::vector<std::pair<int, std::string>> locations, int threads = 3,
               const std::function<void(TLDManagerLinks&)>& more = {}) {
        manager = std::make_unique<TLDrawManager>();
        installed = std::make_unique<TLibraryInstall>(*manager);
        TLDManagerLinks links;
        links.hub = &hub;
        links.editor = &editor;
        links.watcher = &watcher;
        links.inventories = &inventories;
        links.bins = &bins;
        if (more)
            more(links);
        manager->setLinks(links);
        for (const auto& l : locations)
            manager->configuredLocations().add(TLDSearchPathEntry(l.first, tree.folder(l.second), TString()));
        manager->editSettings().defThreadCount = threads;
        manager->init();
    }
    // Opens a file of the tree and waits until it and everything it uses is loaded.
    TLDSubFile* open(const std::string& rel) {
        TLDSubFile* s = manager->loadFileByPath(tree.file(rel), false, nullptr);
        manager->waitLoadsIdle();
        return s;
    }
    // The path of a file relative to the tree, "/" separated; "<missing>" for a placeholder.
    std::string rel(const TLDSubFile* s) const {
        if (!s)
            return "<none>";
        if (s->file()->placeholder())
            return "<missing>";
        TString path = s->file()->path() + s->file()->name();
        path.removePrefix(tree.folder());
        path.setPathDelim(false);
        return path.toUtf8();
    }

    libtest::TempTree tree;
    FakeEditor editor;
    FakeHub hub;
    FakeWatcher watcher;
    FakeInventories inventories;
    FakeBins bins;
    std::unique_ptr<TLDrawManager> manager;
    std::unique_ptr<TLibraryInstall> installed;  // goes before the manager
};

}  // namespace mantest
