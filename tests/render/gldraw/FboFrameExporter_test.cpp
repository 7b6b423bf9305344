// The picture exporter: rows turned over, the background made transparent, the view's frustum cut
// to the picture, and a one-triangle model drawn off screen and saved as a PNG file.
#include "render/gl/TFboFrameExporter.h"

#include "GLDrawFixture.h"
#include "PictureFixture.h"

#include <GL/glew.h>

#include <filesystem>
#include <fstream>

#include "foundation/TLogManager.h"
#include "foundation/image/TImageFile.h"
#include "foundation/platform/FileSys.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TSubFileRenderPrep.h"
#include "render/gl/TGLOffscreenContext.h"
#include "render/gl/TModelPainter.h"
#include "support/TestSupport.h"

using gldraw::GLDrawTest;

namespace {

TString internal(const std::string& nativePath) { return TString(zplat::fromNativePath(nativePath), true); }


// One red triangle over the middle of the front view.
struct TriangleModel {
    // Members are destroyed in reverse order, so the order here matters: the manager goes before
    // the preparer it was given a pointer to, and the folder holding the library goes last.
    zarvo_test::TempDir dir;
    TRenderPrepLink preparer;
    TLDrawManager manager;
    TLibraryInstall installed{manager};
    // Borrowed from the manager, so it must not be used after this struct is gone.
    TLDSubFile* top = nullptr;

    TriangleModel() {
        std::filesystem::create_directories(dir.file("lib/parts"));
        std::filesystem::create_directories(dir.file("lib/p"));
        // The model places the part in colour 4, and the part's triangle has colour 16, which in
        // LDraw takes the colour of the placing line. The triangle therefore comes out red rather
        // than in the grey of Main_Colour.
        writeFile(dir.file("lib/LDConfig.ldr"),
                  "0 !COLOUR Red CODE 4 VALUE #E00000 EDGE #000000\n"
                  "0 !COLOUR Main_Colour CODE 16 VALUE #7F7F7F EDGE #333333\n"
                  "0 !COLOUR Edge_Colour CODE 24 VALUE #7F7F7F EDGE #333333\n");
        // LDraw's Y axis points down, so the corner at y -60 is the upper one.
        writeFile(dir.file("lib/parts/tri.dat"), "0 Triangle\n3 16 -60 40 0 60 40 0 0 -60 0\n");
        writeFile(dir.file("model.ldr"), "0 Model\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 tri.dat\n");
        TLDManagerLinks links;
        links.preparer = &preparer;
        manager.setLinks(links);
        manager.configuredLocations().add(
            TLDSearchPathEntry(TLDSearchPathEntry::sptOfficial, internal(dir.file("lib") + "/"), TString()));
        manager.editSettings().defThreadCount = 1;
        manager.init();
        top = manager.loadFileByPath(internal(dir.file("model.ldr")), true, nullptr);
        // The meshes are prepared from the loaded files, so the loads have to be finished first.
        manager.waitLoadsIdle();
        prepareModelMeshes(manager, top);
    }
};

// Front view, orthographic, x and y from -100 to 100 in a square view.
TFboExportCamera frontCamera() {
    TFboExportCamera c;
    // A hundred units become 1, the edge of the frustum. Y changes sign because LDraw counts it
    // downwards: the apex at y -60 lands at 0.6, above the middle.
    c.modelView.setScale(0.01, -0.01, -0.01);
    c.frustum = TFrustum(-1, 1, -1, 1, -1, 1);
    c.perspective = false;
    c.viewWidth = c.viewHeight = 100;
    return c;
}

// Built on first use and never deleted, like the environment whose renderer it refers to, so no
// destructor runs at program exit. The first call needs a working context, which SetUp has checked
// by then.
TModelPainter& painter() {
    static TModelPainter* p = new TModelPainter(gldraw::glEnv().renderer);
    return *p;
}

}  // namespace

TEST(FboPicture, RowsTurnOverAroundTheMiddle) {
    // An even and an odd count: with 65 rows, row 32 is the middle one and has to stay where it
    // is.
    for (int rows : {64, 65}) {
        std::vector<uint8_t> p(size_t(rows) * 2);
        for (int y = 0; y < rows; ++y)
            p[size_t(y) * 2] = p[size_t(y) * 2 + 1] = uint8_t(y);
        // Both bytes of a row hold its number, so with 64 rows the first row must hold 63
        // afterwards. The loop below looks at the second byte, which shows that the full row width
        // was moved.
        flipPictureRows(p.data(), 2, rows);
        for (int y = 0; y < rows; ++y)
            ASSERT_EQ(p[size_t(y) * 2 + 1], rows - 1 - y) << rows;
    }
}

TEST(FboPicture, OnlyExactBackgroundPixelsTurnTransparent) {
    // Four pixels: the background itself, one with blue off by one, black, and the background with
    // red and blue exchanged. The last would turn transparent if the channels were compared in the
    // wrong order.
    const uint8_t rgb[] = {0x10, 0x20, 0x30, 0x10, 0x20, 0x31, 0, 0, 0, 0x30, 0x20, 0x10};
    uint8_t rgba[16];
    alphaFromBackground(rgb, 4, 0x102030, rgba);
    EXPECT_EQ(rgba[3], 0);
    EXPECT_EQ(rgba[7], 255);
    EXPECT_EQ(rgba[11], 255);
    EXPECT_EQ(rgba[15], 255);
    // The colour bytes have to come through as well: this is the red of the fourth pixel.
    EXPECT_EQ(rgba[12], 0x30);
    // With black as the background the roles change: the third pixel turns transparent and the
    // first one opaque.
    alphaFromBackground(rgb, 4, 0, rgba);
    EXPECT_EQ(rgba[3], 255);
    EXPECT_EQ(rgba[11], 0);
}

TEST(FboPicture, FrustumKeepsTheViewsWidthOrHeight) {
    const TFrustum view(-4, 4, -3, 3, 1, 100);
    // The view is 4:3 and the picture 16:9, so the width stays at 4 and the height shrinks to 4 /
    // 1.778 = 2.25.
    const TFrustum wide = fitExportFrustum(view, 800, 600, 1920, 1080);
    EXPECT_FLOAT_EQ(wide.right, 4);
    EXPECT_FLOAT_EQ(wide.left, -4);
    EXPECT_FLOAT_EQ(wide.top, float(4 / (1920.0 / 1080.0)));
    EXPECT_FLOAT_EQ(wide.bottom, -wide.top);
    // A square picture is narrower than the view, so now the height stays at 3 and the sides come
    // in from 4 to 3. The depth range is not touched.
    const TFrustum square = fitExportFrustum(view, 800, 600, 1000, 1000);
    EXPECT_FLOAT_EQ(square.top, 3);
    EXPECT_FLOAT_EQ(square.right, 3);
    EXPECT_FLOAT_EQ(square.left, -3);
    EXPECT_FLOAT_EQ(square.zNear, 1);
    EXPECT_FLOAT_EQ(square.zFar, 100);
}

class FboFrameExporterTest : public GLDrawTest {};

TEST_F(FboFrameExporterTest, TriangleIsSavedAtThePictureSizeOnItsBackground) {
    TriangleModel m;
    ASSERT_NE(m.top, nullptr);
    struct Case {
        int aaKind;
        bool transparent;
    };
    for (const Case c : {Case{0, false}, Case{1, false}, Case{0, true}, Case{1, true}}) {
        TFboExportStyle style;
        style.width = 64;
        // An odd height, so that turning the rows over has a middle row to deal with here too.
        style.height = 65;
        style.aaKind = c.aaKind;
        style.msaaSamples = 4;
        style.transparent = c.transparent;
        style.bgColor = 0x2040A0;
        TFboFrameExporter fbo(style);
        ASSERT_TRUE(fbo.begin(m.top, std::make_shared<TLDrawSettings>(m.manager.settings()), nullptr,
                              TRenderSessionState()));
        fbo.renderFrame(painter(), frontCamera());
        const std::string file = m.dir.file("pic.png");
        ASSERT_TRUE(fbo.savePng(internal(file)));
        // The frame buffer binding is read after end(), which has to leave buffer 0 bound and not
        // the exporter's own.
        fbo.end();
        GLint bound = -1;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(bound, 0);

        TImageFile png(TString(file.c_str()));
        ASSERT_TRUE(png.load(nullptr)) << png.failure();
        EXPECT_EQ(png.width(), 64);
        EXPECT_EQ(png.height(), 65);
        EXPECT_EQ(png.hasAlpha(), c.transparent);
        const int bpp = c.transparent ? 4 : 3;
        // The first pixel lies outside the triangle and must be the background to the exact value.
        // In a transparent picture its colour is kept and only alpha is 0.
        const uint8_t* corner = png.pixels();
        EXPECT_EQ(corner[0], 0x20);
        EXPECT_EQ(corner[1], 0x40);
        EXPECT_EQ(corner[2], 0xA0);
        if (c.transparent) {
            EXPECT_EQ(corner[3], 0);
        }
        // The triangle's middle (its apex is up: rows from the top).
        const uint8_t* mid = png.pixels() + size_t(36) * png.rowBytes() + size_t(32) * bpp;
        // Lighting may change the red, so the limits are loose. Row 36 of 65 lies between the
        // apex, near row 13, and the base, near row 45.
        EXPECT_GT(mid[0], 100) << c.aaKind;
        EXPECT_LT(mid[1], 40) << c.aaKind;
        EXPECT_LT(mid[2], 40) << c.aaKind;
        if (c.transparent) {
            EXPECT_EQ(mid[3], 255);
        }
    }
}

TEST_F(FboFrameExporterTest, NoPictureWithoutABufferOrAboveTheDriversLimit) {
    // A buffer that was never initialised has nothing to save and must answer false.
    TFrameBuffer never;
    EXPECT_FALSE(never.savePng(TString("/tmp/never.png"), false, 0));

    TriangleModel m;
    GLint limit = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &limit);
    ASSERT_GT(limit, 0);
    TFboExportStyle style;
    // One pixel over the driver's limit in one direction is enough for begin to refuse.
    style.width = limit + 1;
    style.height = 64;
    TFboFrameExporter fbo(style);
    EXPECT_FALSE(fbo.begin(m.top, nullptr, nullptr, TRenderSessionState()));
    // end() is called after a refused begin too, so it has to cope with a frame that never
    // started.
    fbo.end();
}

// A big picture drawn in tiles on parallel contexts is saved with the same bytes as in one
// piece, multisampled or not, on a transparent background as well; also when the threads
// share a context adopted as it is current (a window's), which stays usable afterwards.
TEST_F(FboFrameExporterTest, PicturesTiledOnThreadsEqualTheOnePiecePicture) {
    zarvo_test::TempDir dir;
    std::string reason;
    ASSERT_TRUE(writeFixtureLibrary(dir.file("lib"), reason)) << reason;
    writeFile(dir.file("model.ldr"), kModel);
    TRenderPrepLink preparer;
    TLDrawManager manager;
    TLibraryInstall installed{manager};
    TLDManagerLinks links;
    links.preparer = &preparer;
    manager.setLinks(links);
    manager.configuredLocations().add(
        TLDSearchPathEntry(TLDSearchPathEntry::sptOfficial, internal(dir.file("lib") + "/"), TString()));
    manager.init();
    TLDSubFile* top = manager.loadFileByPath(internal(dir.file("model.ldr")), true, nullptr);
    ASSERT_NE(top, nullptr);
    manager.waitLoadsIdle();
    prepareModelMeshes(manager, top);
    TFboExportCamera camera;
    camera.modelView.setScale(0.012, -0.012, -0.012);
    camera.modelView.rotate(35, 0, 1, 0, true);
    camera.modelView.rotate(25, 1, 0, 0, true);
    // The depth range is twice that of the front view, which leaves room for the model turned by
    // the two rotations.
    camera.frustum = TFrustum(-1, 1, -1, 1, -2, 2);
    camera.perspective = false;
    camera.viewWidth = camera.viewHeight = 100;
    TGLOffscreenContext adopted;
    ASSERT_TRUE(adopted.adoptCurrent(reason)) << reason;
    // The checks inside are EXPECT and not ASSERT, because ASSERT returns without a value and this
    // lambda returns the file's bytes. Calls write to the same file, so the bytes are read before
    // the next picture replaces them.
    auto picture = [&](int aaKind, bool transparent, int tiles, TGLOffscreenContext* shared) {
        TFboExportStyle style;
        style.width = 150;
        // 97 rows cannot be divided evenly by 2, 3 or 4, so tiles cut across the height differ in
        // size.
        style.height = 97;
        style.aaKind = aaKind;
        style.msaaSamples = 4;
        style.transparent = transparent;
        style.bgColor = 0xFFFFFF;
        TFboFrameExporter fbo(style);
        if (tiles > 1)
            fbo.setTiling(shared, tiles);
        EXPECT_TRUE(fbo.begin(top, std::make_shared<TLDrawSettings>(manager.settings()), nullptr,
                              TRenderSessionState()));
        fbo.renderFrame(painter(), camera);
        // Without this check an exporter that fell back to one piece would pass the comparison of
        // bytes unnoticed.
        EXPECT_EQ(fbo.lastTiles(), tiles);
        const std::string file = dir.file("pic.png");
        EXPECT_TRUE(fbo.savePng(internal(file)));
        fbo.end();
        return zarvo_test::readBytes(file);
    };
    for (const int aaKind : {0, 1}) {
        // Two combinations are covered: single-sampled on an opaque background and multisampled on
        // a transparent one.
        const std::string onePiece = picture(aaKind, aaKind == 1, 1, nullptr);
        for (const int tiles : {2, 3, 4}) {
            SCOPED_TRACE(std::to_string(aaKind) + " aa, tiles " + std::to_string(tiles));
            // Compared with == inside EXPECT_TRUE, so that a failure does not print two whole PNG
            // files.
            EXPECT_TRUE(picture(aaKind, aaKind == 1, tiles, &gldraw::glEnv().context) == onePiece);
        }
        SCOPED_TRACE(std::to_string(aaKind) + " aa, adopted context");
        EXPECT_TRUE(picture(aaKind, aaKind == 1, 3, &adopted) == onePiece);
    }
    adopted.release();
    // Drawn after the adopted context was released, which shows that the current context still
    // works.
    const std::string unlit = picture(0, false, 1, nullptr);
    EXPECT_TRUE(unlit == picture(0, false, 2, &gldraw::glEnv().context));
    // A scene's lights light the tiles as they light the one piece, and go with the frame.
    TSceneLight blue;
    blue.kind = TSceneLight::directional;
    blue.position = TPoint3(0, -100, -100);
    // Red and green are lowered and blue keeps its default, which gives the light its tint.
    blue.color[0] = blue.color[1] = 0.2f;
    TSceneLight spot;
    spot.kind = TSceneLight::spot;
    spot.position = TPoint3(0, 0, -200);
    spot.cutoff = 20;
    // The lambda captures the camera by reference, so the lights reach the next picture without
    // being passed.
    camera.lights = {blue, spot};
    const std::string lit = picture(0, false, 1, nullptr);
    // The lights must change the picture, or the comparison of tiles below would prove nothing.
    EXPECT_FALSE(lit == unlit);
    EXPECT_TRUE(picture(0, false, 2, &gldraw::glEnv().context) == lit);
    camera.lights.clear();
    // Lights left behind in the painter or in OpenGL would show up here as a difference from the
    // first unlit picture.
    EXPECT_TRUE(picture(0, false, 1, nullptr) == unlit);
    EXPECT_TRUE(picture(0, false, 3, &gldraw::glEnv().context) == unlit);
}
