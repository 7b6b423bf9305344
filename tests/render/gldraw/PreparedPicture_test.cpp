// A small model with smooth, flat, textured, transparent and mirrored parts, prepared on the
// workers and drawn at the default three-quarter view: the picture must stay the same byte for
// byte (tests/data/render/prepared_fixture.png), whatever is done to make preparation or
// drawing faster. A differing picture is written to the build folder for inspection.
#include "render/gl/TRenderListPainter.h"

#include "GLDrawFixture.h"

#include <GL/glew.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "foundation/TString.h"
#include "foundation/image/TImageData.h"
#include "foundation/image/TPngDecoder.h"
#include "foundation/image/TPngEncoder.h"
#include "foundation/platform/FileSys.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TRenderLists.h"
#include "render/TSubFileRenderPrep.h"
#include "render/TViewFit.h"
#include "support/TestSupport.h"

using gldraw::GLDrawTest;
using gldraw::kSize;

namespace {

const char* const kColors =
    "0 !COLOUR Black CODE 0 VALUE #1B2A34 EDGE #000000\n"
    "0 !COLOUR Blue CODE 1 VALUE #0055BF EDGE #333333\n"
    "0 !COLOUR Red CODE 4 VALUE #C91A09 EDGE #333333\n"
    "0 !COLOUR Yellow CODE 14 VALUE #F2CD37 EDGE #333333\n"
    "0 !COLOUR White CODE 15 VALUE #FFFFFF EDGE #333333\n"
    "0 !COLOUR Main_Colour CODE 16 VALUE #7F7F7F EDGE #333333\n"
    "0 !COLOUR Edge_Colour CODE 24 VALUE #7F7F7F EDGE #333333\n"
    "0 !COLOUR Trans_Clear CODE 47 VALUE #FCFCFC EDGE #C3C3C3 ALPHA 128\n";

// A unit cylinder side of 16 segments (radius 1, y 0 to 1) with its conditional lines, and a
// disc: smoothing joins the sides, the disc keeps a hard edge against them.
std::string cylinder() {
    std::string out = "0 Cylinder\n0 BFC CERTIFY CCW\n";
    char line[256];
    const double step = 2 * 3.14159265358979 / 16;
    for (int i = 0; i < 16; ++i) {
        const double a0 = i * step, a1 = (i + 1) * step, a2 = (i + 2) * step, am = (i - 1) * step;
        std::snprintf(line, sizeof line, "4 16 %.4f 1 %.4f %.4f 1 %.4f %.4f 0 %.4f %.4f 0 %.4f\n", std::cos(a0),
                      std::sin(a0), std::cos(a1), std::sin(a1), std::cos(a1), std::sin(a1), std::cos(a0), std::sin(a0));
        out += line;
        std::snprintf(line, sizeof line, "5 24 %.4f 0 %.4f %.4f 1 %.4f %.4f 0 %.4f %.4f 0 %.4f\n", std::cos(a1),
                      std::sin(a1), std::cos(a1), std::sin(a1), std::cos(a0), std::sin(a0), std::cos(a2),
                      std::sin(a2));
        out += line;
        std::snprintf(line, sizeof line, "2 24 %.4f 0 %.4f %.4f 0 %.4f\n2 24 %.4f 1 %.4f %.4f 1 %.4f\n", std::cos(a0),
                      std::sin(a0), std::cos(a1), std::sin(a1), std::cos(a0), std::sin(a0), std::cos(a1), std::sin(a1));
        out += line;
        std::snprintf(line, sizeof line, "3 16 0 0 0 %.4f 0 %.4f %.4f 0 %.4f\n", std::cos(a0), std::sin(a0),
                      std::cos(a1), std::sin(a1));
        out += line;
        (void)am;
    }
    return out;
}

// A round brick: the cylinder scaled twice, one turned inside out, on a box with a stud.
const char* const kRound =
    "0 Round\n0 BFC CERTIFY CCW\n"
    "1 16 0 0 0 10 0 0 0 -24 0 0 0 10 cyl.dat\n"
    "0 BFC INVERTNEXT\n"
    "1 16 0 0 0 6 0 0 0 -24 0 0 0 6 cyl.dat\n"
    "1 16 0 -24 0 6 0 0 0 -4 0 0 0 6 cyl.dat\n"
    "4 16 -12 0 -12 12 0 -12 12 0 12 -12 0 12\n"
    "2 24 -12 0 -12 12 0 -12\n2 24 12 0 -12 12 0 12\n";

// A tile with a picture on its top, projected along x: red on the left, blue on the right.
const char* const kTile =
    "0 Tile\n0 BFC CERTIFY CCW\n"
    "4 16 -20 8 20 20 8 20 20 8 -20 -20 8 -20\n"
    "0 !TEXMAP START PLANAR -20 0 -20 20 0 -20 -20 0 20 tex.png\n"
    "4 16 -20 0 -20 20 0 -20 20 0 20 -20 0 20\n"
    "0 !TEXMAP END\n"
    "4 16 -20 0 -20 -20 8 -20 20 8 -20 20 0 -20\n"
    "4 16 20 0 20 20 8 20 -20 8 20 -20 0 20\n"
    "2 24 -20 0 -20 20 0 -20\n2 24 20 0 -20 20 0 20\n2 24 20 0 20 -20 0 20\n2 24 -20 0 20 -20 0 -20\n";

const char* const kModel =
    "0 Fixture\n"
    "1 4 0 0 0 1 0 0 0 1 0 0 0 1 round.dat\n"
    "1 1 40 0 0 1 0 0 0 1 0 0 0 1 round.dat\n"
    "1 14 -40 0 10 0 0 1 0 1 0 -1 0 0 round.dat\n"
    "1 47 0 -40 0 1 0 0 0 1 0 0 0 1 round.dat\n"
    "1 15 0 8 30 1 0 0 0 1 0 0 0 1 tile.dat\n"
    "1 0 40 8 30 -1 0 0 0 1 0 0 0 1 tile.dat\n"
    "1 15 -40 8 40 1 0 0 0 -1 0 0 0 1 tile.dat\n";

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

TString internal(const std::string& nativePath) { return TString(zplat::fromNativePath(nativePath), true); }

bool readPng(const std::string& path, TImageData& image, std::string& reason) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) {
        reason = "no picture at " + path;
        return false;
    }
    return decodePng(bytes.data(), bytes.size(), image, reason);
}

class PreparedPictureTest : public GLDrawTest {};

}  // namespace

TEST_F(PreparedPictureTest, FixtureModelDrawsTheSamePictureByteForByte) {
    zarvo_test::TempDir dir;
    std::filesystem::create_directories(dir.file("lib/parts/textures"));
    std::filesystem::create_directories(dir.file("lib/p"));
    writeFile(dir.file("lib/LDConfig.ldr"), kColors);
    writeFile(dir.file("lib/p/cyl.dat"), cylinder());
    writeFile(dir.file("lib/parts/round.dat"), kRound);
    writeFile(dir.file("lib/parts/tile.dat"), kTile);
    TImageData picture;
    ASSERT_TRUE(picture.create(2, 1, false));
    picture.pixels()[0] = 255;  // red, then blue
    picture.pixels()[5] = 255;
    std::string reason;
    ASSERT_TRUE(writePngFile(picture, dir.file("lib/parts/textures/tex.png"), reason)) << reason;
    writeFile(dir.file("model.ldr"), kModel);

    TRenderPrepLink preparer;
    TLDrawManager manager;
    TLibraryInstall managerInstalled{manager};
    TLDManagerLinks links;
    links.preparer = &preparer;
    manager.setLinks(links);
    manager.configuredLocations().add(
        TLDSearchPathEntry(TLDSearchPathEntry::sptOfficial, internal(dir.file("lib") + "/"), TString()));
    manager.editSettings().defThreadCount = 2;
    manager.init();
    TLDSubFile* top = manager.loadFileByPath(internal(dir.file("model.ldr")), true, nullptr);
    ASSERT_NE(top, nullptr);
    manager.waitLoadsIdle();
    EXPECT_EQ(prepareModelMeshes(manager, top), 2);
    TLDSubFileRenderHelper lists(top, TLDSubFileRenderHelper::Flags());
    lists.setSettings(std::make_shared<TLDrawSettings>(manager.settings()));
    lists.setFixedColor(manager.getCurMainColor());
    lists.setRendererHasVbo(r().vboInUse());
    ASSERT_TRUE(lists.refresh());

    TBoundBox box;
    renderListBounds(lists, box);
    const TViewFit fit = fitView(box, 1.0);
    lists.setBaseMatrix(fit.view);
    lists.setView(fit.projection, fit.nearPlane);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(&fit.projection.m[0][0]);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const GLfloat headlight[4] = {0.3f, 0.5f, 1, 0};
    glLightfv(GL_LIGHT0, GL_POSITION, headlight);
    TRenderListPainter painter(r());
    ASSERT_TRUE(painter.render(lists, passOptionsFrom(manager.settings(), false, r())));
    glFinish();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    TImageData drawn;
    ASSERT_TRUE(drawn.create(kSize, kSize, false));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (int y = 0; y < kSize; ++y)
        glReadPixels(0, kSize - 1 - y, kSize, 1, GL_RGB, GL_UNSIGNED_BYTE, drawn.pixels() + size_t(y) * drawn.rowBytes());
    painter.releaseGL();

    const std::string actualPath = std::string(ZARVO_TEST_OUTPUT_DIR) + "/prepared_fixture_actual.png";
    TImageData golden;
    const bool haveGolden =
        readPng(std::string(ZARVO_TEST_DATA_DIR) + "/render/prepared_fixture.png", golden, reason);
    if (!haveGolden || golden.width() != kSize || golden.height() != kSize || golden.rowBytes() != drawn.rowBytes()) {
        writePngFile(drawn, actualPath, reason);
        FAIL() << "no usable reference picture (" << reason << "); this run's picture is at " << actualPath;
    }
    int differing = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize * 3; ++x)
            differing += golden.pixels()[size_t(y) * golden.rowBytes() + size_t(x)] !=
                         drawn.pixels()[size_t(y) * drawn.rowBytes() + size_t(x)];
    if (differing > 0)
        writePngFile(drawn, actualPath, reason);
    EXPECT_EQ(differing, 0) << "bytes differ from the reference picture; this run's picture is at " << actualPath;
}
