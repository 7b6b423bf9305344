// Every real model loads with all its parts through the library manager, from the library
// unpacked to a folder and straight from library.zip, with every reference resolved. Prints
// the files loaded and the time taken per model. Skipped when the data is absent.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "LibraryFixture.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDSubFile.h"
#include "support/LogCapture.h"

namespace {

namespace fs = std::filesystem;

// Returns the paths sorted before any are picked, because a directory is listed in no fixed order
// and the same models should be chosen on every run.
std::vector<std::string> realModels() {
    std::vector<std::string> models;
    std::error_code ec;
    // With the error code a missing folder gives an empty list instead of an exception; the test
    // then fails on its own check for models.
    for (const auto& entry : fs::directory_iterator(zarvo_test::ldrawDataDir() + "/models", ec))
        if (entry.is_regular_file())
            models.push_back(entry.path().string());
    std::sort(models.begin(), models.end());
    // In the sanitizer builds every 7th model.
    std::vector<std::string> picked;
    // A stride of 7 over 20 models picks those at 0, 7 and 14; the first is picked whenever there
    // is one.
    for (size_t i = 0; i < models.size(); i += size_t(zarvo_test::realDataStride()))
        picked.push_back(models[i]);
    return picked;
}

struct Loaded {
    int files = 0;
    int unresolved = 0;
    double ms = 0;
};

// Every call has its own manager, so no file loaded from one library can serve the run with the
// other. The install object is declared after the manager and so is destroyed before it.
Loaded loadWith(const TLDSearchPathEntry& library, const std::string& model) {
    const auto start = std::chrono::steady_clock::now();
    TLDrawManager manager;
    TLibraryInstall managerInstalled{manager};
    manager.configuredLocations().add(library);
    manager.init();
    TLDSubFile* top = manager.loadFileByPath(libtest::internal(model), true, nullptr);
    EXPECT_TRUE(top) << model;
    // Parts go on loading after loadFileByPath returns, so the counts and the time are final only
    // from here on.
    manager.waitLoadsIdle();
    Loaded loaded;
    // Measured before the checks below, so the time covers setting up the manager and loading, but
    // not the checks.
    loaded.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    loaded.files = int(manager.registeredFiles().size());
    loaded.unresolved = manager.countUnresolvedRefs();
    for (TLDFile* f : manager.registeredFiles())
        EXPECT_TRUE(f->ready() && f->loadOk()) << f->name().toUtf8();
    EXPECT_EQ(manager.placeholderCount(), 0) << model;
    return loaded;
}

}  // namespace

TEST(RealModels, ThreadsLoadEveryModelFromTheFolderAndFromTheZip) {
    ZARVO_REQUIRE_LDRAW_DATA();
    const std::string unpacked = zarvo_test::unpackedLibraryDir();
    if (unpacked.empty())
        GTEST_SKIP() << "the library could not be unpacked into the build folder (is unzip installed?); skipping";
    const std::vector<std::string> models = realModels();
    ASSERT_FALSE(models.empty());
    const TLDSearchPathEntry folder(TLDSearchPathEntry::sptOfficial, libtest::internal(unpacked) + TString("\\"),
                                    TString());
    const TLDSearchPathEntry zip(TLDSearchPathEntry::sptOfficial,
                                 libtest::internal(zarvo_test::ldrawDataDir() + "/library.zip"), TString());
    // One capture spans all models and both libraries, so an error logged in any of these loads
    // fails the check at the end.
    zarvo_test::LogCapture log(logLevelError);
    for (const std::string& model : models) {
        SCOPED_TRACE(model);
        const Loaded fromFolder = loadWith(folder, model);
        const Loaded fromZip = loadWith(zip, model);
        std::printf("%-50s folder: %4d files %7.1f ms   zip: %4d files %7.1f ms\n",
                    fs::path(model).filename().string().c_str(), fromFolder.files, fromFolder.ms, fromZip.files,
                    fromZip.ms);
        // The library must resolve everything in both forms; equal file counts alone would also
        // come out if the same part were missing from both.
        EXPECT_EQ(fromFolder.unresolved, 0);
        EXPECT_EQ(fromZip.unresolved, 0);
        EXPECT_EQ(fromFolder.files, fromZip.files);  // the packed models hold every part themselves
    }
    EXPECT_EQ(log.count(logLevelError), 0) << log.dump();
}
