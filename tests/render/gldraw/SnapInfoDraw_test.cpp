// Snap points drawn by the render-list painter: a plate with two studs and an axle hole through
// it, loaded through the library manager, drawn from the front with and without the option
// (snap_info.png in the build folder); a 2 x 4 brick of library.zip with the default shadow
// archive's points (snap_info_3001.png).
#include "render/gl/TRenderListPainter.h"

#include "GLDrawFixture.h"

#include <GL/glew.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "foundation/TString.h"
#include "foundation/image/TImageData.h"
#include "foundation/image/TPngEncoder.h"
#include "foundation/platform/FileSys.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TRenderLists.h"
#include "render/TSubFileRenderPrep.h"
#include "support/TestSupport.h"

using gldraw::GLDrawTest;
using gldraw::kSize;

namespace {

// A 40 x 8 x 20 plate (x -20..20, y 0..8) with two studs on top at x -10 and 10 and an axle
// hole through its middle, drawn from y -12 to y 20 so that it sticks out on both sides.
const char* const kPlate =
    "0 Plate\n"
    "4 16 -20 0 -10 20 0 -10 20 8 -10 -20 8 -10\n"
    "4 16 -20 0 10 20 0 10 20 8 10 -20 8 10\n"
    "4 16 -20 0 -10 20 0 -10 20 0 10 -20 0 10\n"
    "4 16 -20 8 -10 20 8 -10 20 8 10 -20 8 10\n"
    "2 24 -20 0 -10 20 0 -10\n2 24 -20 8 -10 20 8 -10\n"
    "0 !ZARVO SNAP_CYL [ID=stud] [gender=M] [secs=R 6 4] [pos=-10 0 0]\n"
    "0 !ZARVO SNAP_CYL [ID=stud] [gender=M] [secs=R 6 4] [pos=10 0 0]\n"
    "0 !ZARVO SNAP_CYL [ID=axleHole] [gender=F] [caps=none] [secs=A 6 32] [pos=0 20 0]\n";

const char* const kSnapInfoDrawColors =
    "0 !COLOUR Main_Colour CODE 16 VALUE #7F7F7F EDGE #333333\n"
    "0 !COLOUR Edge_Colour CODE 24 VALUE #7F7F7F EDGE #333333\n"
    "0 !COLOUR Black CODE 0 VALUE #1B2A34 EDGE #000000\n";

void snapInfoDrawWriteFile(const std::string& path, const char* text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

TString snapInfoDrawInternal(const std::string& nativePath) { return TString(zplat::fromNativePath(nativePath), true); }

TLDrawEnvDefaults envWithShadow(const std::string& shadowFolder) {
    TLDrawEnvDefaults env;
    if (!shadowFolder.empty())
        env.setup.shadowDir = snapInfoDrawInternal(shadowFolder + "/");
    return env;
}

// One part placed at the origin, from a fixture library (a folder written here) or from a given
// library with the default shadow archive.
struct PartModel {
    zarvo_test::TempDir dir;
    TRenderPrepLink preparer;
    TLDrawManager manager;
    TLibraryInstall managerInstalled{manager};
    TLDSubFile* top = nullptr;
    std::unique_ptr<TLDSubFileRenderHelper> lists;

    // The fixture plate.
    PartModel() : PartModel("plate.dat", std::string(), std::string()) {}
    PartModel(const char* part, const std::string& library, const std::string& shadowFolder)
        : manager(envWithShadow(shadowFolder)) {
        std::string root = library;
        if (root.empty()) {
            std::filesystem::create_directories(dir.file("lib/parts"));
            std::filesystem::create_directories(dir.file("lib/p"));
            snapInfoDrawWriteFile(dir.file("lib/LDConfig.ldr"), kSnapInfoDrawColors);
            snapInfoDrawWriteFile(dir.file("lib/parts/plate.dat"), kPlate);
            root = dir.file("lib") + "/";
        }
        snapInfoDrawWriteFile(dir.file("model.ldr"), ("0 Model\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 " + std::string(part) + "\n").c_str());
        TLDManagerLinks links;
        links.preparer = &preparer;
        manager.setLinks(links);
        manager.configuredLocations().add(TLDSearchPathEntry(TLDSearchPathEntry::sptOfficial, snapInfoDrawInternal(root), TString()));
        manager.editSettings().defThreadCount = 1;
        manager.init();
        top = manager.loadFileByPath(snapInfoDrawInternal(dir.file("model.ldr")), true, nullptr);
        manager.waitLoadsIdle();
        prepareModelMeshes(manager, top);
        lists = std::make_unique<TLDSubFileRenderHelper>(top, TLDSubFileRenderHelper::Flags());
        lists->setSettings(std::make_shared<TLDrawSettings>(manager.settings()));
        lists->setFixedColor(manager.getCurMainColor());
    }
};

// Front view, 4 px per 3 LDU: LDraw x to the right, -y up; x and y from -48 to 48.
constexpr double kScale = 1.0 / 48;

std::vector<int> snapInfoDrawAt(double x, double y) {
    return GLDrawTest::pixel(int(kSize / 2 + x * kScale * kSize / 2), int(kSize / 2 - y * kScale * kSize / 2));
}

class SnapInfoDrawTest : public GLDrawTest {
protected:
    // turn: the part seen from the front (identity) or turned first.
    void drawFrame(PartModel& m, bool showSnapInfo, const TMatrix& turn = TMatrix(), double scale = kScale) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        TMatrix flip, projection;
        flip.setScale(scale, -scale, -scale);
        const TMatrix view = turn * flip;
        projection.setScale(1, 1, -1);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixd(&projection.m[0][0]);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        m.lists->setRendererHasVbo(r().vboInUse());
        m.lists->setBaseMatrix(view);
        m.lists->setView(projection, 0);
        TRenderPassOptions options;
        options.useVbo = r().vboInUse();
        options.useLighting = false;
        options.showSnapInfo = showSnapInfo;
        painter().render(*m.lists, options);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    TRenderListPainter& painter() {
        static TRenderListPainter* p = new TRenderListPainter(r());
        return *p;
    }
    void savePicture(const char* name) {
        TImageData image;
        ASSERT_TRUE(image.create(kSize, kSize, false));
        glFinish();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        for (int y = 0; y < kSize; ++y)
            glReadPixels(0, kSize - 1 - y, kSize, 1, GL_RGB, GL_UNSIGNED_BYTE,
                         image.pixels() + size_t(y) * image.rowBytes());
        std::string reason;
        EXPECT_TRUE(writePngFile(image, std::string(ZARVO_TEST_OUTPUT_DIR) + "/" + name, reason)) << reason;
    }
};

bool isMaleBlue(const std::vector<int>& p) { return p[2] > 200 && p[0] < 120 && p[1] < 120; }
bool isFemaleRed(const std::vector<int>& p) { return p[0] > 200 && p[1] < 120 && p[2] < 120; }
bool isWhite(const std::vector<int>& p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }

}  // namespace

TEST_F(SnapInfoDrawTest, StudAxesAndTheHoleShowOnlyWithTheOption) {
    PartModel m;
    ASSERT_NE(m.top, nullptr);
    drawFrame(m, false);
    EXPECT_FALSE(isMaleBlue(snapInfoDrawAt(10, -2)));
    EXPECT_FALSE(isFemaleRed(snapInfoDrawAt(0, 16)));

    drawFrame(m, true);
    savePicture("snap_info.png");
    // Each stud: its axis from the top face up to y -4 and the cross there, in the male colour.
    for (int x : {-10, 10}) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(isMaleBlue(snapInfoDrawAt(x, -2)));
        EXPECT_TRUE(isMaleBlue(snapInfoDrawAt(x - 4, -4)));
        EXPECT_TRUE(isMaleBlue(snapInfoDrawAt(x + 4, -4)));
        EXPECT_FALSE(isMaleBlue(snapInfoDrawAt(x, -8)));  // nothing above the stud
    }
    // The hole: its start cross (white) below the plate, its axis in the female colour where it
    // leaves the plate, hidden inside it, and its end cross above the plate.
    EXPECT_TRUE(isWhite(snapInfoDrawAt(-4, 20)));
    EXPECT_TRUE(isFemaleRed(snapInfoDrawAt(0, 14)));
    EXPECT_FALSE(isFemaleRed(snapInfoDrawAt(0, 4)));
    EXPECT_TRUE(isFemaleRed(snapInfoDrawAt(4, -12)));
}

TEST_F(SnapInfoDrawTest, ALibraryBrickShowsTheStudsOfTheShadowLibrary) {
    ZARVO_REQUIRE_LDRAW_DATA();
    const std::string shadow = ZARVO_SHADOW_STAGE_DIR;
    if (!zplat::fileInfo(shadow + "/offLib/offLibShadow.csl").isFile)
        GTEST_SKIP() << "the shadow archive was not built";
    PartModel m("3001.dat", zarvo_test::ldrawDataDir() + "/library.zip", shadow);
    ASSERT_NE(m.top, nullptr);
    // Turned 30 degrees about Y, then tipped so that the top faces the viewer.
    const double a = M_PI / 6, b = M_PI / 5;
    TMatrix aboutY, aboutX;
    aboutY.setAxes(TPoint3(std::cos(a), 0, -std::sin(a)), TPoint3(0, 1, 0), TPoint3(std::sin(a), 0, std::cos(a)));
    aboutX.setAxes(TPoint3(1, 0, 0), TPoint3(0, std::cos(b), std::sin(b)), TPoint3(0, -std::sin(b), std::cos(b)));
    const auto countMale = [] {
        int n = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                n += isMaleBlue(GLDrawTest::pixel(x, y)) ? 1 : 0;
        return n;
    };
    drawFrame(m, false, aboutY * aboutX, 1.0 / 60);
    EXPECT_EQ(countMale(), 0);
    drawFrame(m, true, aboutY * aboutX, 1.0 / 60);
    savePicture("snap_info_3001.png");
    // Eight stud axes with their top crosses, a few pixels each.
    EXPECT_GT(countMale(), 8 * 6);
}
