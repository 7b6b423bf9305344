// A part bin thumbnail drawn off screen with the model painter: 3001.dat in colour 4 from the
// real library, compared with tests/data/bins/thumb_3001_red.png within a tolerance. While the
// part still loads the cell draws what exists and asks for another frame.
#include <GL/glew.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "bins/PartBinFixture.h"
#include "bins/TPartBin.h"
#include "bins/TPartBinCells.h"
#include "bins/TPartBinLibrary.h"
#include "foundation/image/TImageData.h"
#include "foundation/image/TPngDecoder.h"
#include "foundation/image/TPngEncoder.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/model/TLDPartMeasure.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TRenderLists.h"
#include "render/TSubFileMeasure.h"
#include "render/TSubFileRenderPrep.h"
#include "render/gl/TModelPainter.h"
#include "render/gldraw/GLDrawFixture.h"
#include "support/TestSupport.h"

namespace {

using gldraw::GLDrawTest;
using gldraw::kSize;

class PartBinThumbThreadTest : public GLDrawTest {};

// Plays the paint3D commands of a draw list with the viewport on the whole frame buffer.
void play(const TDrawList& list) {
    for (const TDrawCommand& c : list.commands())
        if (c.op == TDrawOp::paint3D && c.painter) {
            glViewport(0, 0, kSize, kSize);
            c.painter->paint3D(c.rect, c.viewId);
        }
}

TEST_F(PartBinThumbThreadTest, BrickInRedMatchesTheStoredPictureAfterLoading) {
    ZARVO_REQUIRE_LDRAW_DATA();
    const std::string zip = zarvo_test::ldrawDataDir() + "/library.zip";
    TRenderPrepLink preparer;
    TLDrawManager manager{TLDrawEnvDefaults()};
    TLibraryInstall installed{manager};
    TLDManagerLinks links;
    links.preparer = &preparer;
    manager.setLinks(links);
    manager.configuredLocations().add(
        TLDSearchPathEntry(TLDSearchPathEntry::sptOfficial, TString(zplat::fromNativePath(zip), true), TString()));
    manager.init();
    TSubFileMeasure measure;
    ldservices::setPartMeasure(&measure);
    struct MeasureOff {
        ~MeasureOff() { ldservices::setPartMeasure(nullptr); }
    } measureOff;

    pbtest::PartBinFolder folder;
    TPartBinManagerLibrary binLibrary(manager, nullptr);
    TPartBin bin(folder.binDir, folder.cfgDir, &binLibrary);
    TModelPainter painter(r());
    TPartBinLinks binLinks;
    binLinks.paintThumb = [&](TLDSubFileRenderHelper& lists, const TMatrix& projection, const TMatrix& modelView) {
        TViewMatrices view{projection, modelView, {0.5f, 1.0f, 1.0f, 0.0f}};
        return painter.paint(lists, view, passOptionsFrom(manager.settings(), false, r()));
    };
    bin.setLinks(binLinks);

    TLDSubFile* part = binLibrary.resolve(TString("3001.dat"), 0, false);
    ASSERT_TRUE(part);
    TPartBinThumb thumb;
    thumb.setBin(&bin);
    const TLDrawColor* red = manager.getColor(4u, true);
    TDrawList list;
    auto frame = [&]() {
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        list.reset();
        bool redraw = false;
        thumb.draw(list, TRect(0, 0, kSize, kSize), part, red, bin.defOri, 0, redraw);
        play(list);
        return redraw;
    };
    // Just asked for: drawn as far as it goes, another frame wanted.
    EXPECT_TRUE(frame());
    bool more = true;
    for (int i = 0; i < 200 && more; ++i) {
        manager.waitIdle();
        manager.processResults();
        more = frame();
    }
    ASSERT_FALSE(more) << "the thumbnail never completed";
    EXPECT_TRUE(thumb.fitted());
    EXPECT_TRUE(thumb.complete());
    glFinish();

    TImageData drawn;
    ASSERT_TRUE(drawn.create(kSize, kSize, false));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (int y = 0; y < kSize; ++y)
        glReadPixels(0, kSize - 1 - y, kSize, 1, GL_RGB, GL_UNSIGNED_BYTE, drawn.pixels() + size_t(y) * drawn.rowBytes());
    painter.releaseGL();
    thumb.release();

    // The brick is red where it shows, and the corners keep the background.
    long redPixels = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const unsigned char* p = drawn.pixels() + size_t(y) * drawn.rowBytes() + size_t(x) * 3;
            redPixels += p[0] > 80 && p[1] < 60 && p[2] < 60;
        }
    EXPECT_GT(redPixels, kSize * kSize / 6);
    EXPECT_EQ(drawn.pixels()[0], 255);

    const std::string actualPath = std::string(ZARVO_TEST_OUTPUT_DIR) + "/thumb_3001_red_actual.png";
    std::string reason;
    std::ifstream in(std::string(ZARVO_TEST_DATA_DIR) + "/bins/thumb_3001_red.png", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TImageData expected;
    if (bytes.empty() || !decodePng(bytes.data(), bytes.size(), expected, reason) || expected.width() != kSize ||
        expected.height() != kSize || expected.rowBytes() != drawn.rowBytes()) {
        writePngFile(drawn, actualPath, reason);
        FAIL() << "no usable reference picture; this run's picture is at " << actualPath;
    }
    // Drivers differ in the last bits of shading and in edge rasterisation: a pixel counts as
    // different beyond 24 levels in a channel, and at most 2% of the pixels may.
    int differing = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            for (int c = 0; c < 3; ++c) {
                const size_t at = size_t(y) * drawn.rowBytes() + size_t(x) * 3 + size_t(c);
                if (std::abs(int(expected.pixels()[at]) - int(drawn.pixels()[at])) > 24) {
                    ++differing;
                    break;
                }
            }
    if (differing > kSize * kSize / 50)
        writePngFile(drawn, actualPath, reason);
    EXPECT_LE(differing, kSize * kSize / 50) << "this run's picture is at " << actualPath;
}

}  // namespace
