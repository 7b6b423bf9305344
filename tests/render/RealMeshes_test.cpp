// Render meshes of real data: every part of two large models prepared by the library
// manager's workers, and every .dat file of the library prepared without a crash. Skipped
// when the data is absent.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ModelMeshes.h"
#include "foundation/platform/FileSys.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

TString realMeshesInternal(const std::string& nativePath) { return TString(zplat::fromNativePath(nativePath), true); }

TLDSearchPathEntry zipLibrary() {
    return TLDSearchPathEntry(TLDSearchPathEntry::sptOfficial,
                              realMeshesInternal(zarvo_test::ldrawDataDir() + "/library.zip"), TString());
}

}  // namespace

TEST(RealMeshes, ThreadsPrepareEveryPartOfTheFalconAndTheStarDestroyer) {
    ZARVO_REQUIRE_LDRAW_DATA();
    // One capture spans both models, so the error count checked at the end of each pass is
    // cumulative: an error logged for the first model fails the second pass too.
    zarvo_test::LogCapture log(logLevelError);
    for (const char* model : {"10179-1 - Millennium Falcon - UCS.mpd", "10030-1 - Imperial Star Destroyer - UCS.mpd"}) {
        SCOPED_TRACE(model);
        // Declared before the manager, so it is destroyed after it: the manager is handed a
        // pointer to the preparer through the links.
        TRenderPrepLink preparer;
        TLDrawManager manager;
        TLibraryInstall managerInstalled{manager};
        TLDManagerLinks links;
        links.preparer = &preparer;
        manager.setLinks(links);
        manager.configuredLocations().add(zipLibrary());
        manager.init();
        TLDSubFile* top =
            manager.loadFileByPath(realMeshesInternal(zarvo_test::ldrawDataDir() + "/models/" + model), true, nullptr);
        ASSERT_TRUE(top);
        // The part list is taken only once loading has come to rest, so it comes from a finished
        // model.
        manager.waitLoadsIdle();
        const std::vector<TLDSubFile*> parts = rendertest::modelParts(top);
        // Without a lower bound an empty part list would pass, since the loop below would check
        // nothing.
        ASSERT_GT(parts.size(), 100u);
        // The clock covers the preparation alone; loading the model and collecting its parts are
        // already done.
        const auto start = std::chrono::steady_clock::now();
        rendertest::prepareParts(manager, parts);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        rendertest::MeshTotals totals;
        const TLDSubFile* largest = nullptr;
        for (TLDSubFile* p : parts) {
            // A part without a mesh is passed over here because its absence is only asserted
            // further down. largest is thus set only to a part that has a mesh, and the first of
            // equally large parts is kept.
            if (renderMeshOf(p) && (!largest || renderMeshOf(p)->vertexCount() > renderMeshOf(largest)->vertexCount()))
                largest = p;
            const TRenderMesh* mesh = renderMeshOf(p);
            EXPECT_EQ(p->loadState(), lsReady) << p->subFilePath().toUtf8();
            ASSERT_TRUE(mesh) << p->subFilePath().toUtf8();
            // Surface and line vertices are counted apart, so a part made of edge lines alone
            // still passes.
            EXPECT_GT(mesh->vertexCount() + mesh->lineVertexCount(), 0) << p->subFilePath().toUtf8();
            // Three coordinates per surface vertex: 8 vertices need 24 entries.
            EXPECT_EQ(mesh->positions().size(), size_t(mesh->vertexCount()) * 3);
            totals.add(*mesh);
        }
        std::printf("%-45s %4d meshes %9lld vertices %8lld triangles %7lld quads %8lld edge lines %8lld conditional "
                    "lines  %.0f ms with %d workers\n",
                    model, totals.meshes, totals.vertices, totals.triangles, totals.quads, totals.lines,
                    totals.conLines, ms, manager.pool().workerCountStarted());
        if (largest)
            std::printf("    largest: %s, %d vertices\n", largest->subFileName().toUtf8().c_str(),
                        renderMeshOf(largest)->vertexCount());
        EXPECT_EQ(log.count(logLevelError), 0) << log.dump();
    }
}

// Visits the library in batches, each with a manager of its own, and sorts the outcome of every
// file loaded into prepared, empty or failed.
TEST(RealMeshes, EveryDatFileOfTheLibraryIsPrepared) {
    ZARVO_REQUIRE_LDRAW_DATA();
    const std::string unpacked = zarvo_test::unpackedLibraryDir();
    if (unpacked.empty())
        GTEST_SKIP() << "the library could not be unpacked into the build folder (is unzip installed?); skipping";
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(unpacked))
        if (entry.is_regular_file() && entry.path().extension() == ".dat")
            files.push_back(entry.path().string());
    // Directory iteration has no defined order; sorting keeps the batches and the files picked by
    // the stride the same from run to run.
    std::sort(files.begin(), files.end());
    ASSERT_GT(files.size(), 25000u);
    const size_t stride = size_t(zarvo_test::realDataStride());
    const TLDSearchPathEntry folder(TLDSearchPathEntry::sptOfficial, realMeshesInternal(unpacked) + TString("\\"), TString());
    zarvo_test::LogCapture log(logLevelError);
    rendertest::MeshTotals totals;
    int empty = 0, visited = 0;
    const size_t batch = 3000;
    // The step is counted in list positions, so a manager gets at most 3000 files whatever the
    // stride. With a stride of 10 the first batch takes 0, 10, up to 29990 and the next begins at
    // 30000, as one unbroken walk would.
    for (size_t from = 0; from < files.size(); from += batch * stride) {
        TRenderPrepLink preparer;
        TLDrawManager manager;
        TLibraryInstall managerInstalled{manager};
        TLDManagerLinks links;
        links.preparer = &preparer;
        manager.setLinks(links);
        manager.configuredLocations().add(folder);
        manager.init();
        std::vector<TLDSubFile*> tops;
        for (size_t i = from; i < std::min(files.size(), from + batch * stride); i += stride)
            if (TLDSubFile* s = manager.loadFileByPath(realMeshesInternal(files[i]), true, nullptr))
                tops.push_back(s);
        manager.waitLoadsIdle();
        // Files for which the load answered null are not in tops, so they count neither as visited
        // nor as failures.
        visited += int(tops.size());
        rendertest::prepareParts(manager, tops);
        for (TLDSubFile* s : tops) {
            // A mesh is required even where preparation did not succeed, because its vertex counts
            // tell an empty file from a failed one.
            const TRenderMesh* mesh = renderMeshOf(s);
            ASSERT_TRUE(mesh) << s->subFilePath().toUtf8();
            if (s->prepSucceeded())
                totals.add(*mesh);
            else if (mesh->vertexCount() + mesh->lineVertexCount() == 0)
                ++empty;  // nothing to draw: "Nothing to do."
            else
                ADD_FAILURE() << "not prepared: " << s->subFilePath().toUtf8();
        }
    }
    std::printf("%d files: %d meshes, %d without geometry; %lld vertices %lld triangles %lld quads %lld edge lines "
                "%lld conditional lines\n",
                visited, totals.meshes, empty, totals.vertices, totals.triangles, totals.quads,
                totals.lines, totals.conLines);
    // A file that failed above is in neither count, so the sum also falls short then.
    EXPECT_EQ(totals.meshes + empty, visited);
    // Multiplied before dividing to keep whole-number precision: 25000 visited files need more
    // than 22500 meshes. With none visited, 0 > 0 fails as well.
    EXPECT_GT(totals.meshes, visited * 9 / 10);
}
