// Small models with smooth, flat, textured, transparent and mirrored parts, prepared on the
// workers and drawn at the default three-quarter view: the pictures must stay the same byte for
// byte (tests/data/render/*_fixture.png), whatever is done to make loading, preparation or
// drawing faster. A differing picture is written to the build folder for inspection.
#include "render/gl/TRenderListPainter.h"

#include "GLDrawFixture.h"
#include "PictureFixture.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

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
#include "render/gl/TFrameBuffer.h"
#include "render/gl/TTiledPicture.h"
#include "support/TestSupport.h"

using gldraw::GLDrawTest;
using gldraw::kSize;

namespace {

TString preparedPictureInternal(const std::string& nativePath) {
    return TString(zplat::fromNativePath(nativePath), true);
}

bool readPng(const std::string& path, TImageData& image, std::string& reason) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) {
        reason = "no picture at " + path;
        return false;
    }
    return decodePng(bytes.data(), bytes.size(), image, reason);
}

// Loads the model with the library at location, prepares it on the workers, draws it at the
// default three-quarter view into a frame buffer of width x height and compares the pixels
// with tests/data/render/<golden>; a differing or missing picture is written to the build folder.
// hidden: the items the tiles left out as hidden behind their faces.
void drawAndCompare(TGLRenderer& renderer, const TString& location, const std::string& modelPath, int width, int height,
                    int expectedParts, const std::string& golden, int tiles = 1, int* hidden = nullptr) {
    TRenderPrepLink preparer;
    TLDrawManager manager;
    TLibraryInstall managerInstalled{manager};
    TLDManagerLinks links;
    links.preparer = &preparer;
    manager.setLinks(links);
    manager.configuredLocations().add(TLDSearchPathEntry(TLDSearchPathEntry::sptOfficial, location, TString()));
    manager.editSettings().defThreadCount = 2;
    manager.init();
    TLDSubFile* top = manager.loadFileByPath(preparedPictureInternal(modelPath), true, nullptr);
    ASSERT_NE(top, nullptr);
    manager.waitLoadsIdle();
    EXPECT_EQ(prepareModelMeshes(manager, top), expectedParts);
    TLDSubFileRenderHelper lists(top, TLDSubFileRenderHelper::Flags());
    lists.setSettings(std::make_shared<TLDrawSettings>(manager.settings()));
    lists.setFixedColor(manager.getCurMainColor());
    lists.setRendererHasVbo(renderer.vboInUse());
    ASSERT_TRUE(lists.refresh());

    TFrameBuffer ownFbo;
    if (width != kSize || height != kSize) {
        ASSERT_TRUE(ownFbo.init(width, height, 0));
        glBindFramebuffer(GL_FRAMEBUFFER, ownFbo.framebuffer());
        glViewport(0, 0, width, height);
        glScissor(0, 0, width, height);
    }
    TBoundBox box;
    renderListBounds(lists, box);
    const TViewFit fit = fitView(box, double(width) / height);
    lists.setBaseMatrix(fit.view);
    lists.setView(fit.projection, fit.nearPlane);
    TImageData drawn;
    ASSERT_TRUE(drawn.create(width, height, false));
    if (tiles > 1) {
        // The same picture drawn in tiles on parallel contexts.
        TPictureView view;
        view.width = width;
        view.height = height;
        view.projection = fit.projection;
        std::vector<unsigned char> rgb(size_t(width) * size_t(height) * 3);
        std::string error;
        TFrameBuffer& fbo = width != kSize || height != kSize ? ownFbo : gldraw::glEnv().fbo;
        TTilePool pool;
        ASSERT_TRUE(pool.draw(gldraw::glEnv().context, renderer, fbo, lists,
                              passOptionsFrom(manager.settings(), false, renderer), view, tiles, rgb.data(), error))
            << error;
        if (hidden)
            *hidden = pool.hiddenItems();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        for (int y = 0; y < height; ++y)
            std::copy_n(rgb.data() + size_t(height - 1 - y) * size_t(width) * 3, size_t(width) * 3,
                        drawn.pixels() + size_t(y) * drawn.rowBytes());
    } else {
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixd(&fit.projection.m[0][0]);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        const GLfloat headlight[4] = {0.3f, 0.5f, 1, 0};
        glLightfv(GL_LIGHT0, GL_POSITION, headlight);
        TRenderListPainter painter(renderer);
        ASSERT_TRUE(painter.render(lists, passOptionsFrom(manager.settings(), false, renderer)));
        glFinish();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        for (int y = 0; y < height; ++y)
            glReadPixels(0, height - 1 - y, width, 1, GL_RGB, GL_UNSIGNED_BYTE,
                         drawn.pixels() + size_t(y) * drawn.rowBytes());
        painter.releaseGL();
    }
    ownFbo.release();

    const std::string stem = golden.substr(0, golden.rfind('.'));
    const std::string actualPath = std::string(ZARVO_TEST_OUTPUT_DIR) + "/" + stem + "_actual.png";
    TImageData expected;
    std::string reason;
    const bool haveGolden = readPng(std::string(ZARVO_TEST_DATA_DIR) + "/render/" + golden, expected, reason);
    if (!haveGolden || expected.width() != width || expected.height() != height ||
        expected.rowBytes() != drawn.rowBytes()) {
        writePngFile(drawn, actualPath, reason);
        FAIL() << "no usable reference picture (" << reason << "); this run's picture is at " << actualPath;
    }
    int differing = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * 3; ++x)
            differing += expected.pixels()[size_t(y) * expected.rowBytes() + size_t(x)] !=
                         drawn.pixels()[size_t(y) * drawn.rowBytes() + size_t(x)];
    if (differing > 0)
        writePngFile(drawn, actualPath, reason);
    EXPECT_EQ(differing, 0) << "bytes differ from the reference picture; this run's picture is at " << actualPath;
}

class PreparedPictureTest : public GLDrawTest {};

}  // namespace

TEST_F(PreparedPictureTest, FixtureModelDrawsTheSamePictureByteForByte) {
    zarvo_test::TempDir dir;
    std::string reason;
    ASSERT_TRUE(writeFixtureLibrary(dir.file("lib"), reason)) << reason;
    writeFile(dir.file("model.ldr"), kModel);

    drawAndCompare(r(), preparedPictureInternal(dir.file("lib") + "/"), dir.file("model.ldr"), kSize, kSize, 2,
                   "prepared_fixture.png");
    // In tiles on parallel contexts: every tile count splits the parts differently.
    for (int tiles : {2, 3, 4, 8}) {
        SCOPED_TRACE(tiles);
        drawAndCompare(r(), preparedPictureInternal(dir.file("lib") + "/"), dir.file("model.ldr"), kSize, kSize, 2,
                       "prepared_fixture.png", tiles);
    }
}

// Real library parts: studs, smooth round and curved faces, a picture mapped from the
// library's textures, a transparent plate on top and a mirrored slope, read from library.zip.
TEST_F(PreparedPictureTest, RealPartsDrawTheSamePictureByteForByte) {
    ZARVO_REQUIRE_LDRAW_DATA();
    zarvo_test::TempDir dir;
    writeFile(dir.file("model.ldr"),
              "0 Real parts\n"
              "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n"
              "1 47 -30 -8 10 1 0 0 0 1 0 0 0 1 3024.dat\n"
              "1 14 60 0 0 1 0 0 0 1 0 0 0 1 3062b.dat\n"
              "1 15 0 0 -40 1 0 0 0 1 0 0 0 1 3622p06.dat\n"
              "1 1 -60 0 0 -1 0 0 0 1 0 0 0 1 3040b.dat\n"
              "1 14 60 -24 0 1 0 0 0 1 0 0 0 1 3626c.dat\n");
    drawAndCompare(r(), preparedPictureInternal(zarvo_test::ldrawDataDir() + "/library.zip"), dir.file("model.ldr"),
                   320, 240, 6, "real_parts_fixture.png");
    drawAndCompare(r(), preparedPictureInternal(zarvo_test::ldrawDataDir() + "/library.zip"), dir.file("model.ldr"),
                   320, 240, 6, "real_parts_fixture.png", 4);
}

// Small parts shut inside a stack of bricks: the tiles leave them out once the faces are drawn,
// and the picture stays the one drawn in one piece.
TEST_F(PreparedPictureTest, PartsHiddenInsideOthersAreLeftOutOfTheTiles) {
    ZARVO_REQUIRE_LDRAW_DATA();
    zarvo_test::TempDir dir;
    writeFile(dir.file("model.ldr"),
              "0 Hidden parts\n"
              "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n"
              "1 1 0 -24 0 1 0 0 0 1 0 0 0 1 3001.dat\n"
              "1 4 0 -48 0 1 0 0 0 1 0 0 0 1 3001.dat\n"
              "1 2 0 -40 0 0.25 0 0 0 0.25 0 0 0 0.25 3005.dat\n"
              "1 14 0 -16 0 0.3 0 0 0 0.3 0 0 0 0.3 3062b.dat\n");
    const TString library = preparedPictureInternal(zarvo_test::ldrawDataDir() + "/library.zip");
    drawAndCompare(r(), library, dir.file("model.ldr"), 320, 240, 3, "hidden_parts_fixture.png");
    for (int tiles : {2, 4}) {
        SCOPED_TRACE(tiles);
        int hidden = 0;
        drawAndCompare(r(), library, dir.file("model.ldr"), 320, 240, 3, "hidden_parts_fixture.png", tiles, &hidden);
        EXPECT_GE(hidden, 2);
    }
}
