// hdr-tags: the categories and keywords of both inventories collected, sorted and made unique.
// pbin-filter-sync: a filter group with four rules over the whole parts inventory (taken from
// its cache before the clock starts), worker half and GUI half. pbin-display-filter: a search
// group of every part and template; "brick 2x4" typed key by key, every item tested per key.
// pbin-catlist: a category-list group's update over the parts inventory (a group per category,
// made the first time). pbin-overview: the overview group of the loaded model rebuilt in BOM
// mode with counts, the session's usage list made again each time.
#include "PartBinBench.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "BenchLibrary.h"
#include "BenchSupport.h"
#include "bins/TPartBin.h"
#include "edit/THeaderTags.h"
#include "foundation/TStringList.h"
#include "bins/TPartBinDisplayFilter.h"
#include "bins/TPartBinGroupKinds.h"
#include "bins/TPartBinItem.h"
#include "bins/TPartBinLibrary.h"
#include "bins/TPartBinCatList.h"
#include "bins/TPartBinOverview.h"
#include "EditBench.h"
#include "edit/TEditManager.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDSubFile.h"
#include "ldraw/library/TLDInventories.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/library/TPartInventory.h"

int runPartBinCases(const std::string& library) {
    BenchFolder folder;
    // The inventory caches survive between runs, so that only the first run reads every header.
    const std::string cacheDir = (std::filesystem::temp_directory_path() / "zarvo-pbin-bench-cache").string();
    std::error_code ec;
    std::filesystem::create_directories(cacheDir, ec);
    std::filesystem::create_directories(folder.file("partBin"), ec);

    TLDrawEnvDefaults env;
    env.templatesDir = internalPath(folder.file("templates"), true);
    std::filesystem::create_directories(folder.file("templates"), ec);
    TLDrawManager manager(env);
    TLibraryInstall installed(manager);
    addOfficialLibrary(manager, library);
    TLDInventories inventories(manager, internalPath(cacheDir, true));
    TLDManagerLinks links;
    links.inventories = &inventories;
    manager.setLinks(links);
    manager.init();
    inventories.validateInventories(true);
    for (int i = 0; i < 100 && inventories.getInventory(0)->loading(); ++i) {
        manager.waitIdle();
        manager.processResults();
    }
    TPartInventory& parts = *inventories.getInventory(0);
    {
        // hdr-tags: the header dialog's first visit of "Tags".
        TStringList categories, keywords;
        auto tags = std::chrono::steady_clock::now();
        collectHeaderTags(inventories, categories, keywords);
        std::printf("hdr-tags ms %.2f\n", msSince(tags));
        std::printf("hdr-tags categories %d keywords %d\n", categories.count(), keywords.count());
    }

    TPartBinManagerLibrary binLibrary(manager, &inventories);
    TPartBin bin(internalPath(folder.file("partBin"), true), internalPath(folder.file("partBin"), true), &binLibrary);
    auto* filter = static_cast<TPartBinFilterGroup*>(bin.createGroup(TString("filter"), nullptr, gkFilter));
    for (const char* rule : {"include all", "exclude category minifig", "keep partName 3001*", "exclude locKind unOffLib"})
        filter->parseRule(TString(rule), nullptr);
    filter->syncNow();  // warm
    auto start = std::chrono::steady_clock::now();
    filter->syncOnWorker();
    const double worker = msSince(start);
    auto gui = std::chrono::steady_clock::now();
    filter->syncDone();
    const double guiMs = msSince(gui);
    std::printf("pbin-filter-sync ms %.2f\n", worker + guiMs);
    std::printf("pbin-filter-sync worker ms %.2f gui ms %.2f entries %d items %d\n", worker, guiMs, parts.count(),
                filter->count());

    auto* search = static_cast<TPartBinSearchGroup*>(bin.createGroup(TString("search"), nullptr, gkSearch));
    search->listInventories();
    TPartBinDisplayFilter display;
    const std::u16string text = u"brick 2x4";
    // The text typed five times over; per key the median of the five, so that a busy machine
    // does not decide the figure.
    constexpr int kRounds = 5;
    std::vector<std::vector<double>> perKey(text.size());
    int shown = 0;
    for (int round = 0; round < kRounds; ++round) {
        display.clear();
        for (size_t k = 0; k < text.size(); ++k) {
            const char16_t c = text[k];
            start = std::chrono::steady_clock::now();
            display.onKey(c == u' ' ? dkSpace : dkChar, c);
            shown = 0;
            for (const auto& item : search->items()) {
                bool pass = false;
                item->matchesFilter(display, pass);
                shown += pass ? 1 : 0;
            }
            perKey[k].push_back(msSince(start));
        }
    }
    double sum = 0, worst = 0;
    for (const auto& samples : perKey) {
        const double m = median(samples);
        sum += m;
        worst = std::max(worst, m);
    }
    std::printf("pbin-display-filter ms %.2f\n", sum / double(text.size()));
    std::printf("pbin-display-filter keys %zu worst-key ms %.2f items %d shown %d\n", text.size(), worst, search->count(),
                shown);

    // pbin-catlist: the first update makes a filter group per category; then the rerun.
    auto* cats = static_cast<TPartBinCatListGroup*>(bin.createGroup(TString("cats"), nullptr, gkCatList));
    cats->storeGroupsIn = TString("cats\\");
    cats->basicSortOn = TPartBinBasicGroup::soDescription;
    for (const char* rule : {"include all", "exclude category minifig"}) {
        std::unique_ptr<TPartBinRule> r = parsePartBinFilterRule(TString(rule), nullptr);
        cats->rules.add(std::move(r));
    }
    start = std::chrono::steady_clock::now();
    cats->updateContent();
    const double firstMs = msSince(start);
    std::vector<double> reruns;
    for (int i = 0; i < 5; ++i) {
        start = std::chrono::steady_clock::now();
        cats->updateContent();
        reruns.push_back(msSince(start));
    }
    std::printf("pbin-catlist ms %.2f\n", firstMs);
    std::printf("pbin-catlist rerun ms %.2f categories %d entries %d\n", median(reruns), cats->count(), parts.count());
    return 0;
}

int runPartBinOverviewCase(EditBench& bench) {
    // The loaded model opened in an editing manager of its own, as the program holds it.
    TLDFile* file = bench.file();
    if (!file || !file->mainSubFile())
        return 0;
    TEditManager* before = editManager();
    auto owned = std::make_unique<TEditManager>();
    TEditManager* edit = owned.get();
    setEditManager(edit);
    edit->addSession(file->mainSubFile(), false);
    file->mainSubFile()->checkCircularRefs();  // as the program's load does: the walks go below
    BenchFolder folder;
    std::error_code ec;
    std::filesystem::create_directories(folder.file("partBin"), ec);
    TPartBin bin(internalPath(folder.file("partBin"), true), internalPath(folder.file("partBin"), true), nullptr);
    auto* overview = static_cast<TPartBinOverviewGroup*>(bin.createGroup(TString("overview"), nullptr, gkOverview));
    overview->showCounts = true;
    overview->rules.push_back(overview->parseRule(TString("include bomItemKind part"), nullptr));
    overview->syncContent();  // warm
    std::vector<double> samples;
    for (int i = 0; i < 10; ++i) {
        edit->usage().markAllDirty();
        auto start = std::chrono::steady_clock::now();
        overview->syncContent();
        samples.push_back(msSince(start));
    }
    std::vector<double> cached;
    for (int i = 0; i < 10; ++i) {
        auto start = std::chrono::steady_clock::now();
        overview->syncContent();
        cached.push_back(msSince(start));
    }
    std::printf("pbin-overview ms %.2f\n", median(samples));
    std::printf("pbin-overview cached-lists ms %.2f items %d\n", median(cached), overview->count());
    owned.reset();
    setEditManager(before);
    return 0;
}
