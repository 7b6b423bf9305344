// The POV-Ray export run over a real edit session: the whole still script against its golden
// copy, the ini file, and the run's ways to stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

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

}  // namespace
