// The POV-Ray export run over a real edit session: the whole still script against its golden
// copy, the ini file, and the run's ways to stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

#include "ExportRunFixture.h"

using povtest::ExportRun;

namespace {

TEST(PovExportRun, StillScriptMatchesGolden) {
    ExportRun run;
    TString error;
    bool cancelled = false;
    ASSERT_TRUE(run.still(error, cancelled)) << error.toUtf8();
    std::string script = zarvo_test::readBytes(run.outFile("car.pov"));
    // the temporary folder differs from run to run
    for (size_t at; (at = script.find(run.dir.path())) != std::string::npos;)
        script.replace(at, run.dir.path().size(), "<dir>");
    const std::string golden = std::string(ZARVO_TEST_DATA_DIR) + "/export/still.pov";
    if (std::getenv("ZARVO_UPDATE_GOLDEN"))
        std::ofstream(golden, std::ios::binary) << script;
    const std::vector<std::string> got = povtest::splitLines(script);
    const std::vector<std::string> want = povtest::splitLines(zarvo_test::readBytes(golden));
    for (size_t i = 0; i < std::min(got.size(), want.size()); ++i)
        ASSERT_EQ(got[i], want[i]) << "line " << i + 1;
    EXPECT_EQ(got.size(), want.size());
}

TEST(PovExportRun, StartFailuresSayWhyAndGatherNothing) {
    ExportRun run;
    TString error;
    EXPECT_FALSE(run.exporter->exportModel(nullptr, error, 1, 1));
    EXPECT_EQ(error.toUtf8(), "There is no editing view to export.");
    // a file where the destination folder should be
    zarvo_test::writeBytes(run.dir.file("blocked"), "x");
    run.exporter.options.dstDir = run.folder + TString("\\blocked\\out\\");
    error.clear();
    EXPECT_FALSE(run.exporter->exportModel(run.view.get(), error, 1, 1));
    EXPECT_EQ(error.toUtf8(), "Could not create folder (or one of its parents) \"" + run.dir.path() + "/blocked/out/\"");
    EXPECT_EQ(run.exporter->subfileNames().count(), 0);
}

// A read-only script and a link to nothing in its place are refused and left as they are,
// as a model save leaves them.
TEST(PovExportRun, AReadOnlyScriptOrALinkToNothingIsLeftAsItIs) {
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link ? "a link to nothing" : "a read-only file");
        ExportRun run;
        run.exporter.answer = true;  // overwrite: yes
        const std::string script = run.outFile("car.pov");
        std::filesystem::create_directories(run.dir.file("out"));
        if (link) {
            ASSERT_EQ(::symlink(run.dir.file("absent.pov").c_str(), script.c_str()), 0);
        } else {
            ASSERT_TRUE(zarvo_test::writeBytes(script, "old"));
            ::chmod(script.c_str(), 0444);
        }
        TString error;
        bool cancelled = false;
        EXPECT_FALSE(run.still(error, cancelled));
        EXPECT_EQ(error.toUtf8(), "Could not create or write \"" + run.dir.path() + "/out/car.pov\"");
        if (link) {
            EXPECT_TRUE(std::filesystem::is_symlink(script));
            EXPECT_FALSE(std::filesystem::exists(run.dir.file("absent.pov")));
        } else {
            EXPECT_EQ(zarvo_test::readBytes(script), "old");
        }
    }
}

}  // namespace

namespace {

// A part still waiting for its mesh when the export starts: the export has it prepared before
// it gathers, so the bounds (and the floor under them) take it in.
TEST(PovExportRun, MeshesArePreparedBeforeTheBoundsAreGathered) {
    const std::string tall = "0 Tall\n0 Name: tall.dat\n0 BFC CERTIFY CCW\n4 16 -10 0 -10 10 0 -10 10 500 10 -10 500 10\n";
    ExportRun run(povtest::modelText("1 4 0 0 0 1 0 0 0 1 0 0 0 1 tall.dat\n"), {{"tall.dat", tall}});
    TLDSubFile* part = nullptr;
    for (auto& f : run.paths.docs.files)
        if (f->name().toUtf8() == "tall.dat")
            part = f->mainSubFile();
    ASSERT_NE(part, nullptr);
    for (bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "prepared by the export" : "left unprepared");
        part->resetRenderState();
        part->markBoundsStale();
        int calls = 0;
        TPovExportLinks links;
        links.confirm = [](const TString&, const TString&) { return true; };
        links.clock = [] { return std::time_t(1463800000); };
        links.povCfgDir = povtest::sourceCfgRoot();
        if (linked)
            links.prepareMeshes = [&](TLDSubFile* top) {
                EXPECT_EQ(top, run.file->mainSubFile());
                ++calls;
                ExportRun::prep(part);
            };
        TPovRayExporter exporter(&run.exporter.options, links);
        TString error;
        ASSERT_TRUE(exporter.exportModel(run.view.get(), error, 1, 1)) << error.toUtf8();
        EXPECT_EQ(calls, linked ? 1 : 0);
        ASSERT_TRUE(exporter.bounds().valid);
        EXPECT_EQ(exporter.bounds().extMax().y >= 499.0f, linked) << exporter.bounds().extMax().y;
    }
}

}  // namespace
