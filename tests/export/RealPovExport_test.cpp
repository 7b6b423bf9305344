// Whole POV-Ray exports rendered by a real POV-Ray 3.7 at 320 x 240: the fixture model, the
// Moon Buggy and a textured brick of the library (from library.zip and from a folder library).
// Skipped when povray or the real LDraw data is absent.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "ExportRunFixture.h"
#include "edit/THiddenLines.h"
#include "export/TPovExportAnimation.h"
#include "foundation/image/TImageFile.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/model/TLDPartMeasure.h"
#include "render/TRenderLists.h"
#include "render/TSubFileMeasure.h"
#include "render/TSubFileRenderPrep.h"

namespace {

// Asks the shell whether povray is on the path and looks only at the exit status; the output is
// thrown away.
bool havePovray() { return std::system("command -v povray > /dev/null 2>&1") == 0; }

// Has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper
// function it would leave the test running. The do/while makes it a single statement.
#define REQUIRE_POVRAY()                                                                              \
    do {                                                                                              \
        if (!havePovray())                                                                            \
            GTEST_SKIP() << "povray is not installed (Debian package povray); skipping the real renders"; \
    } while (0)

// Renders the script of the folder at 320 x 240 into out.png (extra: more options); the exit
// status, with the end of POV-Ray's messages.
int render(const std::string& dir, const std::string& script, std::string& messages, const std::string& extra = "") {
    // Changing into the folder first lets the script find its neighbouring files and puts out.png
    // and the log beside it. -D keeps the preview window closed, +FN selects PNG and -A turns
    // antialiasing off. extra comes last, after the fixed options.
    const std::string cmd = "cd '" + dir + "' && povray +I'" + script + "' +Oout.png +W320 +H240 -D +FN -A " + extra +
                            " > povray.log 2>&1";
    // std::system() gives a wait status, not an exit code, hence the macros below.
    const int rc = std::system(cmd.c_str());
    messages = zarvo_test::readBytes(dir + "/povray.log");
    // Keeps the tail, where the reason for a failed render is normally found: of a 10000 byte log,
    // the bytes from 7000 on.
    if (messages.size() > 3000)
        messages = messages.substr(messages.size() - 3000);
    // A shell that did not exit normally gives -1, so callers that compare with 0 see a failure
    // there too.
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// False for an empty file or one that cannot be decoded; out is then left as it was.
bool decodePng(const std::string& path, TImageData& out) {
    const std::string bytes = zarvo_test::readBytes(path);
    TImageFile file(povtest::internal(path));
    if (bytes.empty() || !file.loadFromBuffer(bytes.data(), bytes.size(), nullptr))
        return false;
    out = std::move(file);
    return true;
}

// Pixels that differ from the top-left corner (the background).
int drawnPixels(const TImageData& picture) {
    // The model must leave this corner free, because every pixel is measured against it.
    const uint8_t* bg = picture.pixelAt(0, 0);
    int n = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const uint8_t* p = picture.pixelAt(x, y);
            // The three channel differences are summed, so 10 + 10 + 10 still counts as background
            // and 11 + 10 + 10 as drawn. Small shade differences are ignored this way.
            if (std::abs(p[0] - bg[0]) + std::abs(p[1] - bg[1]) + std::abs(p[2] - bg[2]) > 30)
                ++n;
        }
    return n;
}

// A model of the real library in an edit session with a fitted 800 x 600 view.
struct RealModel {
    // prepare: the meshes are prepared before the view is made (else the export finds them waiting).
    RealModel(const std::string& modelPath, const std::string& folderLibrary = "", bool prepare = true) {
        // The hub and the part measure are installed before the manager loads anything, and the
        // links and library locations are set before init().
        setNotifyHub(&hub);
        ldservices::setPartMeasure(&measure);
        TLDManagerLinks links;
        links.preparer = &preparer;
        manager.setLinks(links);
        // The folder library goes in ahead of the zip, which is added in either case and supplies
        // whatever the folder lacks.
        if (!folderLibrary.empty())
            manager.configuredLocations().add(
                TLDSearchPathEntry(TLDSearchPathEntry::sptOfficial, povtest::internal(folderLibrary), TString()));
        manager.configuredLocations().add(TLDSearchPathEntry(
            TLDSearchPathEntry::sptOfficial, povtest::internal(zarvo_test::ldrawDataDir() + "/library.zip"), TString()));
        manager.init();
        top = manager.loadFileByPath(povtest::internal(modelPath), true, nullptr);
        // After a failed load the helper, session and view stay null, so a test has to check top
        // before it uses them.
        if (!top)
            return;
        manager.waitLoadsIdle();
        helper = std::make_unique<TLDSubFileRenderHelper>(top, TLDSubFileRenderHelper::Flags{});
        // Each round waits for the workers and then takes over their results on this thread, until
        // refresh() reports that nothing is missing. The limit of 50 keeps a mesh that never gets
        // ready from hanging the test. With prepare false the loop is left at once, without a call
        // to refresh().
        for (int round = 0; prepare && !helper->refresh() && round < 50; ++round) {
            manager.waitIdle();
            manager.processResults();
        }
        session = std::make_unique<TEditManagerSession>(top);
        view = std::make_unique<TEditorView>(nullptr, session.get());
        view->camera().setViewport(800, 600);
        // Bounds worked out before the meshes were ready would give the camera the wrong frame, so
        // they are marked stale and recomputed before the fit.
        top->markBoundsStale();
        top->refreshBounds();
        view->camera().fitToModel(top->boundVolume(), false);
    }
    // Takes things down against the order of use: the exporter, then the view, which was built on
    // the session, then the session and the helper. The global pointers are cleared while the hub
    // and the measure they refer to still exist, as members are destroyed only after this body.
    ~RealModel() {
        exporter.exporter.reset();
        view.reset();
        session.reset();
        helper.reset();
        ldservices::setPartMeasure(nullptr);
        setNotifyHub(nullptr);
    }
    // Writes a one-frame export in the order the exporter needs: exportModel(), the frames, then
    // the main script. A cancelled run returns false before the script is written, so error may be
    // empty then.
    bool exportTo(const std::string& folder, TString& error) {
        // The exporter's mainColor link reads this field when it is called, so setting it after
        // the exporter was built is early enough.
        exporter.mainColour = manager.getCurMainColor();
        exporter.options.dstDir = povtest::internal(folder + "/");
        exporter.options.doRadiosity = false;
        bool cancelled = false;
        if (!exporter->exportModel(view.get(), error, 1, 1))
            return false;
        exporter->writeFrames(cancelled);
        return !cancelled && exporter->writeMainScript(error, cancelled);
    }

    // The declaration order matters. The manager is given a pointer to the preparer, so the
    // preparer comes first and outlives it; installed is built from the manager and has to follow
    // it.
    TNotifyHub hub;
    TSubFileMeasure measure;
    TRenderPrepLink preparer;
    TLDrawManager manager;
    TLibraryInstall installed{manager};
    TLDSubFile* top = nullptr;
    std::unique_ptr<TLDSubFileRenderHelper> helper;
    std::unique_ptr<TEditManagerSession> session;
    std::unique_ptr<TEditorView> view;
    povtest::Exporter exporter;
};

}  // namespace

// The brick spans y = 0 to 24, so its centre is at y = 12. The 800 x 600 view and the 320 x 240
// picture share the ratio 4:3, which puts the point looked at on pixel 160, 120.
TEST(RealPovExport, FixtureRendersWithTheRedBrickWhereItProjects) {
    REQUIRE_POVRAY();
    povtest::ExportRun run;
    run.exporter.options.doRadiosity = false;
    // the view looks at the red brick's centre: it projects to the picture's centre
    run.view->camera().setLookAt(TPoint3(0, 12, 0), false);
    TString error;
    bool cancelled = false;
    ASSERT_TRUE(run.still(error, cancelled)) << error.toUtf8();
    std::string messages;
    ASSERT_EQ(render(run.dir.path() + "/out", "car.pov", messages), 0) << messages;
    TImageData picture;
    ASSERT_TRUE(decodePng(run.outFile("out.png"), picture));
    ASSERT_EQ(picture.width(), 320);
    // 2000 of the 76800 pixels, a low bar that only rules out an almost empty picture.
    EXPECT_GT(drawnPixels(picture), 2000);
    const uint8_t* p = picture.pixelAt(160, 120);
    EXPECT_GT(p[0], 80) << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
    // Lighting changes the brightness, so the ratio of the channels is tested instead of an exact
    // colour. The defined red is 201, 26, 9, well beyond the factor 2.
    EXPECT_GT(p[0], 2 * p[1]) << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
    EXPECT_GT(p[0], 2 * p[2]) << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
}

// A green hose bent from a square tube and capped, alone in the picture: it is written skin by
// skin (the bent mesh, the cap's part) and POV-Ray draws it where the view looks.
TEST(RealPovExport, HoseRendersWhereTheViewLooks) {
    REQUIRE_POVRAY();
    // Four sides of a tube 8 wide, 8 deep and 20 long, open at both ends.
    const std::string tube = "0 Square tube\n0 BFC CERTIFY CCW\n"
                             "4 16 -4 -10 -4 4 -10 -4 4 10 -4 -4 10 -4\n4 16 -4 10 4 4 10 4 4 -10 4 -4 -10 4\n"
                             "4 16 -4 -10 4 -4 -10 -4 -4 10 -4 -4 10 4\n4 16 4 10 4 4 10 -4 4 -10 -4 4 -10 4\n";
    // The path runs from 0,0,0 to 40,-60,0. Both points have the same orientation and control
    // distances, so the curve is symmetrical and passes through the middle, 20,-30,0, where the
    // camera looks.
    const std::string hose =
        "0 Hose\n0 Name: bent.ldr\n0 Author: Tester\n0 !ZARVO CONTENT [type=path] [addFallBack=always]\n"
        "0 !ZARVO PATH_POINT [type=bezier] [posOri=0 0 0 1 0 0 0 1 0 0 0 1] [prevCPDist=20] [nextCPDist=20]\n"
        "0 !ZARVO PATH_POINT [type=bezier] [posOri=40 -60 0 1 0 0 0 1 0 0 0 1] [prevCPDist=20] [nextCPDist=20]\n"
        "0 !ZARVO PATH_SKIN [donPart=tube.dat] [donPlace=deform] [segSize=10] [segsMaxMerge=1]\n"
        "0 !ZARVO PATH_CAP [group=end] [part=end.dat]\n";
    // The extra parts are loaded and prepared in list order, so the tube has to stand before the
    // hose that is skinned with it.
    povtest::ExportRun run("0 FILE car.ldr\n0 Name: car.ldr\n1 2 0 0 0 1 0 0 0 1 0 0 0 1 bent.ldr\n0 NOFILE\n",
                           {{"tube.dat", tube}, {"bent.ldr", hose}});
    run.exporter.options.doRadiosity = false;
    run.view->camera().setLookAt(TPoint3(20, -30, 0), false);
    TString error;
    bool cancelled = false;
    ASSERT_TRUE(run.still(error, cancelled)) << error.toUtf8();
    const std::string script = zarvo_test::readBytes(run.outFile("car.pov"));
    EXPECT_NE(script.find(" mesh2 {"), std::string::npos);  // the bent skin, inline in the hose
    std::string messages;
    ASSERT_EQ(render(run.dir.path() + "/out", "car.pov", messages), 0) << messages;
    TImageData picture;
    ASSERT_TRUE(decodePng(run.outFile("out.png"), picture));
    EXPECT_GT(drawnPixels(picture), 1000);
    const uint8_t* p = picture.pixelAt(160, 120);
    EXPECT_GT(p[1], 50) << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
    // Margins are used here because a factor of 2 would not fit this green: it is defined as 37,
    // 122, 62, and 122 is less than 2 * 62.
    EXPECT_GT(p[1], p[0] + 20) << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
    EXPECT_GT(p[1], p[2] + 20) << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
}

TEST(RealPovExport, MoonBuggyRendersAfterThreadedLoad) {
    REQUIRE_POVRAY();
    ZARVO_REQUIRE_LDRAW_DATA();
    RealModel model(zarvo_test::ldrawDataDir() + "/models/1180-1 - Space Port Moon Buggy.mpd");
    ASSERT_TRUE(model.top);
    zarvo_test::TempDir dir;
    TString error;
    ASSERT_TRUE(model.exportTo(dir.path(), error)) << error.toUtf8();
    // The script is found by its extension, so the test does not depend on how the exporter turns
    // the model's name into a file name.
    std::string script;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        if (entry.path().extension() == ".pov")
            script = entry.path().filename().string();
    ASSERT_FALSE(script.empty());
    // POV-Ray's command line takes no blanks in a file name
    std::filesystem::rename(dir.file(script), dir.file("scene.pov"));
    std::string messages;
    ASSERT_EQ(render(dir.path(), "scene.pov", messages), 0) << messages;
    TImageData picture;
    ASSERT_TRUE(decodePng(dir.file("out.png"), picture));
    EXPECT_GT(drawnPixels(picture), 3000);
}

// Started before the part meshes are prepared, the export waits for them (the program's link):
// its bounds, and the floor under them, are those of the prepared model.
TEST(RealPovExport, AnExportStartedBeforeThePreparationWaitsForIt) {
    // Only bounds are compared and nothing is rendered, so this test runs without povray as well.
    ZARVO_REQUIRE_LDRAW_DATA();
    const std::string path = zarvo_test::ldrawDataDir() + "/models/1180-1 - Space Port Moon Buggy.mpd";
    // Both exports write into a folder of their own, never beside the shared model.
    zarvo_test::TempDir out;
    RealModel ready(path);
    ASSERT_TRUE(ready.top);
    ready.exporter.options.dstDir = povtest::internal(out.path() + "/ready/");
    TString error;
    ASSERT_TRUE(ready.exporter->exportModel(ready.view.get(), error, 1, 1)) << error.toUtf8();
    // Taken by value before the second model is made, whose constructor points the global hub and
    // part measure at its own.
    const TVec3 low = ready.exporter->bounds().extMin(), high = ready.exporter->bounds().extMax();

    // Without preparation, the meshes are still outstanding when the export begins.
    RealModel early(path, "", false);
    ASSERT_TRUE(early.top);
    // Starts from the program's own links and replaces what a test cannot use: questions are
    // answered with yes and the configuration comes from the source tree. prepareMeshes waits on
    // this model's manager and is expected to return 0.
    TPovExportLinks links = TPovExportLinks::program();
    links.confirm = [](const TString&, const TString&) { return true; };
    links.povCfgDir = povtest::sourceCfgRoot();
    links.prepareMeshes = [&early](TLDSubFile* top) { EXPECT_EQ(waitForModelMeshes(early.manager, top), 0); };
    early.exporter.options.dstDir = povtest::internal(out.path() + "/early/");
    // A separate exporter, since the one inside the model was built without a prepareMeshes link.
    // It shares that model's options and is declared after it, so it is destroyed first.
    TPovRayExporter exporter(&early.exporter.options, links);
    ASSERT_TRUE(exporter.exportModel(early.view.get(), error, 1, 1)) << error.toUtf8();
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR((&exporter.bounds().extMin().x)[axis], (&low.x)[axis], 0.01) << axis;
        EXPECT_NEAR((&exporter.bounds().extMax().x)[axis], (&high.x)[axis], 0.01) << axis;
    }
}

TEST(RealPovExport, TexturedBrickFromZipAndFolderAfterThreadedLoad) {
    REQUIRE_POVRAY();
    ZARVO_REQUIRE_LDRAW_DATA();
    zarvo_test::TempDir lib;
    // a folder library with the part and its picture; the rest comes from the zip
    const std::string unzip = "cd '" + lib.path() + "' && unzip -q '" + zarvo_test::ldrawDataDir() +
                              "/library.zip' ldraw/parts/3622p06.dat ldraw/parts/textures/3622p06.png";
    ASSERT_EQ(std::system(unzip.c_str()), 0);
    // The empty name means the zip alone; the second round puts the unpacked folder in front of
    // it. Both have to give the same result.
    for (const std::string& folder : {std::string(), lib.path() + "/ldraw"}) {
        // A new folder for each round, so a picture left by the first cannot satisfy the check in
        // the second.
        zarvo_test::TempDir dir;
        zarvo_test::writeBytes(dir.file("tex.ldr"), "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3622p06.dat\r\n");
        RealModel model(dir.file("tex.ldr"), folder);
        ASSERT_TRUE(model.top);
        TString error;
        ASSERT_TRUE(model.exportTo(dir.file("out"), error)) << error.toUtf8();
        EXPECT_EQ(model.exporter->textureImages().count(), 1) << folder;
        // The picture is named after the script, tex, with the image's index at the end.
        EXPECT_TRUE(std::filesystem::exists(dir.file("out/tex-texImg0.png"))) << folder;
        std::string messages;
        EXPECT_EQ(render(dir.file("out"), "tex.pov", messages), 0) << messages;
    }
}

namespace {

// An animation without cameras or lights that hides no line. What is missing from a frame in the
// test below is therefore due to the line's own hideStamp.
struct ShowAll : TPovExportAnimation {
    int cameraCount() const override { return 0; }
    TCameraDef* camera(int) const override { return nullptr; }
    int lightCount() const override { return 0; }
    TLightDef* light(int) const override { return nullptr; }
    int outputCameraIndex() const override { return 0; }
    bool lineVisible(const TLDLineBase&) const override { return true; }
};

}  // namespace

// The red brick is first met in frame 3 of 6: absent from frame 0, there in frame 5.
TEST(RealPovExport, LateReferenceRendersOnlyInItsFrames) {
    REQUIRE_POVRAY();
    povtest::ExportRun run;
    ShowAll animation;
    TPovExportLinks links;
    links.clock = [] { return std::time_t(1463800000); };
    links.povCfgDir = povtest::sourceCfgRoot();
    run.exporter.options.doRadiosity = false;
    run.exporter.exporter = std::make_unique<TPovRayExporter>(&run.exporter.options, &animation, links);
    run.view->camera().setLookAt(TPoint3(0, 12, 0), false);
    // The four header lines of car.ldr take the indices 0 to 3, so index 4 is the red brick.
    TLDLineBase* red = run.file->mainSubFile()->lineAt(4);
    TString error;
    bool cancelled = false;
    ASSERT_TRUE(run.exporter->exportModel(run.view.get(), error, 6, 24));
    for (int f = 0; f < 6; ++f) {
        // A stamp equal to the current visibility counter hides the line and -1 shows it. It is
        // set anew for each frame, so frames 0 to 2 are written without the brick and frames 3 to
        // 5 with it.
        red->hideStamp = f < 3 ? visibilityCounter() : -1;
        run.exporter->writeFrames(cancelled);
    }
    ASSERT_TRUE(run.exporter->writeMainScript(error, cancelled)) << error.toUtf8();
    const std::string out = run.dir.path() + "/out";
    std::string messages;
    TImageData frames[2];
    const char* names[2] = {"out0.png", "out5.png"};
    // +KFI and +KFF keep the full range 0 to 5, so the clock runs as in the whole animation, while
    // +SF and +EF pick the one frame to render. With a last frame of 5, the number added to the
    // picture's name has one digit.
    const char* ranges[2] = {"+KFI0 +KFF5 +SF0 +EF0", "+KFI0 +KFF5 +SF5 +EF5"};
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(render(out, "car.pov", messages, ranges[i]), 0) << messages;
        ASSERT_TRUE(decodePng(out + "/" + names[i], frames[i])) << messages;
    }
    // The same red test as for the still picture. In frame 0 the centre may show anything that is
    // not red.
    auto isRed = [](const uint8_t* p) { return p[0] > 80 && p[0] > 2 * p[1] && p[0] > 2 * p[2]; };
    EXPECT_FALSE(isRed(frames[0].pixelAt(160, 120)));
    EXPECT_TRUE(isRed(frames[1].pixelAt(160, 120)));
}
