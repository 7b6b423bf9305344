// Textures drawn as GUI pictures and as quads in space: where the picture lands in pixels
// (half-pixel offset, fitting into a rectangle), its orientation, and nothing at all for a
// texture that can not be made current.
#include "render/gl/TGLTexture.h"

#include "GLDrawFixture.h"

#include <GL/glew.h>

#include <vector>

#include "foundation/image/TImageData.h"
#include "render/texture/TTexture.h"

using gldraw::GLDrawTest;
using gldraw::kSize;

namespace {

// w x h, the left half red and the right half blue.
TImageData halves(int w, int h) {
    TImageData image;
    image.create(w, h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = image.pixels() + size_t(y) * image.rowBytes() + size_t(3 * x);
            p[0] = x < w / 2 ? 255 : 0;
            p[2] = x < w / 2 ? 0 : 255;
        }
    return image;
}

bool red(const std::vector<int>& p) { return p[0] > 200 && p[2] < 50; }
bool blue(const std::vector<int>& p) { return p[2] > 200 && p[0] < 50; }
bool black(const std::vector<int>& p) { return p[0] + p[1] + p[2] == 0; }

class TextureDrawTest : public GLDrawTest {
protected:
    // Pixels of the frame buffer with y down, as the GUI draws (front faces as it winds them).
    void pixelProjection() {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, kSize, kSize, 0, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        r().setCap(TGLCap::depthTest, false);
        r().setCap(TGLCap::lighting, false);
        r().setCap(TGLCap::texture2D, true);
    }
    // The pixel at (x, y), y counted from the top.
    static std::vector<int> px(int x, int y) { return pixel(x, kSize - 1 - y); }
    void TearDown() override {
        if (gldraw::glEnv().ready) {
            r().setCap(TGLCap::texture2D, false);
            r().setCap(TGLCap::depthTest, true);
        }
    }
};

}  // namespace

TEST_F(TextureDrawTest, PicturesLandOnWholePixelsAndFitTheirRectangles) {
    const TImageData image = halves(8, 8);
    TTexture texture(&image, false, false);
    pixelProjection();
    ASSERT_TRUE(draw2D(texture, true, 20, 20, true));
    EXPECT_NE(texture.glName(), 0u);  // uploaded on first use
    // Texels on pixel centres: pixels 19 .. 26 hold the picture, 19 .. 22 red, 23 .. 26 blue.
    EXPECT_TRUE(red(px(19, 22)));
    EXPECT_TRUE(red(px(22, 22)));
    EXPECT_TRUE(blue(px(23, 22)));
    EXPECT_TRUE(blue(px(26, 22)));
    EXPECT_TRUE(black(px(27, 22)));
    EXPECT_TRUE(black(px(18, 22)));

    // 8 x 8 into 64 x 32 with no limit on the scale: 32 x 32, centred (x 16 .. 48 of the rectangle).
    pixelProjection();
    ASSERT_TRUE(draw2DPart(texture, true, 50, 60, 64, 32, 100, true));
    EXPECT_TRUE(black(px(50 + 8, 70)));
    EXPECT_TRUE(red(px(50 + 20, 70)));
    EXPECT_TRUE(blue(px(50 + 40, 70)));
    EXPECT_TRUE(black(px(50 + 56, 70)));
    // maxScale 1 keeps the picture's size: 8 x 8 centred in 64 x 32.
    pixelProjection();
    ASSERT_TRUE(draw2DPart(texture, true, 0, 0, 64, 32, 1, true));
    EXPECT_TRUE(red(px(28 - 1, 16)));
    EXPECT_TRUE(blue(px(35 - 1, 16)));
    EXPECT_TRUE(black(px(20, 16)));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TextureDrawTest, QuadsInSpaceAndTexturesThatCanNotBeBound) {
    const TImageData image = halves(4, 4);
    TTexture texture(&image, false, false);
    pixelProjection();
    r().setTwoSideLighting(true);  // no culling: the quads are seen from either side
    ASSERT_TRUE(draw3D(texture, true, TRect(10, 10, 40, 20), true, 0));
    EXPECT_TRUE(red(px(20, 20)));
    EXPECT_TRUE(blue(px(40, 20)));
    EXPECT_TRUE(black(px(60, 20)));

    // Corners in the order of the texture coordinates (0,0), (0,v), (u,v), (u,0): here turned
    // a quarter, so the red half lies at the bottom.
    pixelProjection();
    r().setTwoSideLighting(true);
    const TVec3 corners[4] = {TVec3(100, 100, 0), TVec3(120, 100, 0), TVec3(120, 80, 0), TVec3(100, 80, 0)};
    ASSERT_TRUE(drawQuad3D(texture, true, corners, TVec3(0, 0, -1)));
    EXPECT_TRUE(red(px(110, 95)));
    EXPECT_TRUE(blue(px(110, 85)));

    // Without a picture the upload fails once, then nothing is tried or drawn.
    TTexture empty(nullptr, false, false);
    pixelProjection();
    EXPECT_FALSE(draw2D(empty, true, 0, 0, true));
    EXPECT_TRUE(empty.uploadFailed());
    EXPECT_FALSE(draw3D(empty, true, TRect(0, 0, 50, 50), true, 0));
    EXPECT_TRUE(black(px(10, 10)));
    // Not uploaded and not asked to: nothing drawn.
    TTexture later(&image, false, false);
    EXPECT_FALSE(draw2D(later, false, 0, 0, true));
    EXPECT_EQ(later.glName(), 0u);
}
