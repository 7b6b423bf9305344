// Looking up every part reference of a real model in the official library, once from the
// library unpacked into a folder and once straight from library.zip; and reading the distinct
// parts found. "warm" looks up in listings already read; "cold" builds the search list (and
// opens the archive) anew each time.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "foundation/TStringList.h"
#include "ldraw/library/TDirListCache.h"
#include "ldraw/library/TLDLibrarySources.h"
#include "ldraw/library/TLDSearchPathEntry.h"
#include "ldraw/library/TLDSearchPathList.h"
#include "ldraw/library/TLDShadowLibrary.h"
#include "ldraw/library/TLDZipLibrary.h"

namespace {

namespace fs = std::filesystem;

const std::string kLibraryLookupModel = "10179-1 - Millennium Falcon - UCS.mpd";

// Archives opened on request, no shadow libraries, "dat" files in the inventory.
class Sources : public TLDLibrarySources {
public:
    // Opens an archive on the first request for its path and hands out the same object afterwards.
    // The pointer stays valid when zips_ grows, since the vector holds owning pointers and not the
    // archives themselves.
    TLDZipLibrary* getZipLibrary(const TString& path) override {
        if (TLDZipLibrary* z = findZipLibrary(path))
            return z;
        zips_.push_back(std::make_unique<TLDZipLibrary>(path, nullptr));
        return zips_.back().get();
    }
    TLDZipLibrary* findZipLibrary(const TString& path) const override {
        for (const auto& z : zips_)
            if (z->archivePath() == path)
                return z.get();
        return nullptr;
    }
    // The index -1 means no shadow library, in keeping with the null that shadowLibraryAt answers
    // for any index.
    int getShadowLibrary(const TLDSearchPathEntry&, const TString&) override { return -1; }
    const TLDShadowLibrary* shadowLibraryAt(int) const override { return nullptr; }
    bool isInventoryFile(const TString& path) const override { return path.fileExt(-1) == TString("dat"); }

private:
    std::vector<std::unique_ptr<TLDZipLibrary>> zips_;
};

// Every type 1 reference name of the model, in file order (repeats included).
const std::vector<TString>& modelReferences() {
    // Parsed once, on the first call, and shared by both benchmarks. If the file cannot be read
    // the list stays empty for the whole run, which haveData reports as missing data.
    static std::vector<TString> names = [] {
        std::vector<TString> out;
        TStringList lines;
        if (!lines.loadFromFile(internalPath(std::string(ZARVO_LDRAW_DATA) + "/models/" + kLibraryLookupModel)))
            return out;
        for (int i = 0; i < lines.count(); ++i) {
            TString line = lines[i].trimmed();
            int pos = 0;
            if (line.readToken(pos) != TString("1"))
                continue;
            // Skips the colour, three position values and nine matrix values. In "1 16 0 0 0 1 0 0
            // 0 1 0 0 0 1 3001.dat" this leaves "3001.dat"; the rest of the line is taken whole,
            // so a name with spaces survives.
            for (int k = 0; k < 13; ++k)
                line.readToken(pos);
            TString name = line.mid(pos).trimmed();
            if (!name.isEmpty())
                out.push_back(name);
        }
        return out;
    }();
    return names;
}

struct Library {
    explicit Library(bool fromZip) : list(&sources) {
        // An unpacked library is given as a folder with a closing backslash, the archive as the
        // path of the zip file itself.
        const TString path = fromZip ? internalPath(zipPath()) : internalPath(unpackedLibrary()) + TString(u"\\");
        list.addEntry(TLDSearchPathEntry(TLDSearchPathEntry::sptOfficial, path, TString()), nullptr);
    }
    // Looks every name up; answers how many were found.
    int lookUpAll(const std::vector<TString>& names, std::vector<std::pair<TDirListCache*, TString>>* found = nullptr) {
        int hits = 0;
        for (const TString& n : names) {
            // locate gets a copy because the names are const here, and the name as it stands after
            // the call is what goes into found, next to the node that can read it.
            TString name(n);
            TString folder;
            TLDSubFile* sub = nullptr;
            TLDLocationKind kind = lkPlain;
            TDirListCache* node = nullptr;
            if (list.locate(nullptr, TString(), folder, name, sub, kind, node)) {
                ++hits;
                // The node is a raw pointer that is not owned by the pair, so the Library has to
                // outlive any use of found.
                if (found)
                    found->emplace_back(node, name);
            }
        }
        return hits;
    }

    // Declared before list, which is built with its address: sources is constructed first and
    // destroyed last.
    Sources sources;
    TLDSearchPathList list;
};

// Run this before building a Library and return when it answers false, as the state is then
// already marked as skipped. It also gets the model parsed, and the library unpacked for a folder
// run, outside the timed loop. A zip run never asks for the unpacked folder.
bool haveData(benchmark::State& state, bool fromZip) {
    if (modelReferences().empty()) {
        state.SkipWithError("real LDraw data not found");
        return false;
    }
    if (!fromZip && unpackedLibrary().empty()) {
        state.SkipWithError("the library could not be unpacked into the build folder");
        return false;
    }
    return true;
}

// range(0): 0 folder, 1 zip; range(1): 0 warm, 1 cold.
void BM_LookUpModelParts(benchmark::State& state) {
    const bool fromZip = state.range(0) == 1;
    const bool cold = state.range(1) == 1;
    if (!haveData(state, fromZip))
        return;
    const std::vector<TString>& names = modelReferences();
    std::unique_ptr<Library> warm;
    if (!cold) {
        warm = std::make_unique<Library>(fromZip);
        // The first pass is left out of the timing, so the loop measures lookups in listings that
        // are already in memory.
        warm->lookUpAll(names);  // reads the listings
    }
    int hits = 0;
    for (auto _ : state) {
        if (cold) {
            // Built and destroyed inside the iteration, so a cold time includes setting up the
            // search list and tearing it down.
            Library lib(fromZip);
            hits = lib.lookUpAll(names);
        } else {
            hits = warm->lookUpAll(names);
        }
        benchmark::DoNotOptimize(hits);
    }
    // Counts every reference, repeats and names not found included, so the rate is lookups per
    // second and not hits per second.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(names.size()));
    state.SetLabel(std::string(fromZip ? "zip" : "folder") + (cold ? ", cold: " : ", warm: ") +
                   std::to_string(names.size()) + " references, " + std::to_string(hits) + " in the library");
}
BENCHMARK(BM_LookUpModelParts)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

// Reading the lines of every distinct part the model references directly.
void BM_ReadModelParts(benchmark::State& state) {
    const bool fromZip = state.range(0) == 1;
    if (!haveData(state, fromZip))
        return;
    // Keeps the first occurrence of each name in file order: "3001.dat", "3003.dat", "3001.dat"
    // gives two entries. The comparison is exact, so spellings that differ in case count as
    // different names.
    std::set<std::u16string> seen;
    std::vector<TString> distinct;
    for (const TString& n : modelReferences())
        if (seen.insert(n.str()).second)
            distinct.push_back(n);
    Library lib(fromZip);
    std::vector<std::pair<TDirListCache*, TString>> found;
    // Locating happens once, before the timing. Names the library does not have drop out here, so
    // found can be shorter than distinct.
    lib.lookUpAll(distinct, &found);
    int64_t lines = 0;
    for (auto _ : state) {
        // Starts from zero in each iteration, so the label shows the lines of one pass over the
        // parts.
        lines = 0;
        for (const auto& f : found) {
            // A new list for each part, so building and freeing its strings is part of the
            // measured time.
            TStringList text;
            if (!f.first->readFileLines(f.second, text, nullptr))
                state.SkipWithError("read failed");
            lines += text.count();
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(found.size()));
    state.SetLabel(std::string(fromZip ? "zip: " : "folder: ") + std::to_string(found.size()) + " parts, " +
                   std::to_string(lines) + " lines");
}
BENCHMARK(BM_ReadModelParts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
