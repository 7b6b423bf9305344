// Building the part and template inventories of the real library: from scratch (every header
// read on the loading workers, the caches written) and from the cache files of a run before.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "ldraw/library/TLDInventories.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/library/TPartInventory.h"

namespace {

// A started manager over the library (zip or unpacked folder) with the inventories installed.
struct InventoryLibrary {
    InventoryLibrary(bool fromZip, const std::string& configFolder) {
        manager = std::make_unique<TLDrawManager>();
        installed = std::make_unique<TLibraryInstall>(*manager);
        const TString location = fromZip ? internalPath(zipPath()) : internalPath(unpackedLibrary()) + TString("\\");
        manager->configuredLocations().add(TLDSearchPathEntry(TLDSearchPathEntry::sptOfficial, location, TString()));
        inventories = std::make_unique<TLDInventories>(*manager, internalPath(configFolder) + TString("\\"));
        TLDManagerLinks links;
        links.inventories = inventories.get();
        manager->setLinks(links);
        manager->init();
    }
    ~InventoryLibrary() {
        inventories.reset();
        installed.reset();
        manager.reset();
    }
    // Validates (reading the caches when there are any) and waits until every header is in.
    int build() {
        inventories->validateInventories(true);
        manager->waitIdle();
        manager->processResults();
        return inventories->getInventory(0)->count() + inventories->getInventory(1)->count();
    }

    std::unique_ptr<TLDrawManager> manager;
    std::unique_ptr<TLibraryInstall> installed;
    std::unique_ptr<TLDInventories> inventories;
};

bool libraryPresent(benchmark::State& state, bool fromZip) {
    std::error_code ec;
    if (!std::filesystem::exists(zipPath(), ec) || (!fromZip && unpackedLibrary().empty())) {
        state.SkipWithError("the LDraw data (library.zip) is absent");
        return false;
    }
    return true;
}

// Arg 0: library.zip, 1: the unpacked folder.
void BM_InventoryFromScratch(benchmark::State& state) {
    const bool fromZip = state.range(0) == 0;
    if (!libraryPresent(state, fromZip))
        return;
    int items = 0;
    for (auto _ : state) {
        BenchFolder config;
        InventoryLibrary lib(fromZip, config.file(""));
        items = lib.build();
        benchmark::DoNotOptimize(items);
    }
    state.SetLabel(std::string(fromZip ? "zip" : "folder") + ": " + std::to_string(items) + " items");
}
BENCHMARK(BM_InventoryFromScratch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_InventoryFromCache(benchmark::State& state) {
    const bool fromZip = state.range(0) == 0;
    if (!libraryPresent(state, fromZip))
        return;
    BenchFolder config;
    {
        InventoryLibrary first(fromZip, config.file(""));
        first.build();
    }
    int items = 0;
    for (auto _ : state) {
        InventoryLibrary lib(fromZip, config.file(""));
        items = lib.build();
        benchmark::DoNotOptimize(items);
    }
    state.SetLabel(std::string(fromZip ? "zip" : "folder") + ": " + std::to_string(items) + " items");
}
BENCHMARK(BM_InventoryFromCache)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
