// The GUI draw list played back by the GL backend into an off-screen frame buffer.
#include "GLDrawFixture.h"

#include <algorithm>

#include "foundation/TString.h"
#include "foundation/image/TImageData.h"
#include "render/TDrawList.h"
#include "render/font/TFontTexture.h"
#include "render/font/TGlyphAtlas.h"
#include "render/gl/TDrawListGL.h"
#include "render/gl/TGLTexture.h"
#include "render/gl/TGlyphDraw.h"
#include "render/texture/TTexture.h"

namespace gldraw {
namespace {

using Px = std::vector<int>;

// Clears its rectangle blue and leaves state behind that the GUI does not want.
class BluePainter : public TDrawPainter3D {
public:
    explicit BluePainter(TGLRenderer& r) : r_(r) {}
    TRect rect;
    int viewId = -1;
    void paint3D(const TRect& area, int id) override {
        rect = area;
        viewId = id;
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        r_.setCap(TGLCap::depthTest, true);
        r_.setCap(TGLCap::lighting, true);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-5, 5, -5, 5, -1, 1);
    }

private:
    TGLRenderer& r_;
};

class DrawListGLTest : public GLDrawTest {};

TEST_F(DrawListGLTest, ListIsDrawnWhereItsCommandsSay) {
    TFontTexture face(nullptr, TString(), 16);  // the dummy face: a crossed box per character
    face.loadFont(nullptr);
    TDynArray<int32_t> slots;
    face.toGlyphs(TString("X"), slots);
    BluePainter painter(r());
    // A picture of two columns: yellow on the left, cyan on the right.
    TImageData picture;
    ASSERT_TRUE(picture.create(2, 1, true));
    const uint8_t rgba[8] = {255, 255, 0, 255, 0, 255, 255, 255};
    std::copy(rgba, rgba + 8, picture.pixels());
    TTexture texture(&picture, false, false);
    TDrawTexture pictureTexture;
    pictureTexture.picture = &texture;

    for (TDrawIndexWidth width : {TDrawIndexWidth::bits16, TDrawIndexWidth::bits32}) {
        SCOPED_TRACE(width == TDrawIndexWidth::bits16 ? "16-bit indices" : "32-bit indices");
        TDrawList list(width);
        list.setViewport(TRect(0, 0, kSize, kSize));
        list.clear(TDrawColor{0, 0, 0, 255}, true, true);
        list.addRect(TRect(8, 8, 16, 16), TDrawColor{255, 0, 0, 255});
        list.pushWindow(TRect(64, 64, 32, 32));
        list.addRect(TRect(-100, -100, 300, 300), TDrawColor{0, 255, 0, 255});  // clipped to the window
        list.popWindow();
        list.addText(face, slots, 100, 8, TDrawColor{0, 255, 0, 255});
        list.paint3D(TRect(0, 96, 32, 32), painter, 3);
        list.addRect(TRect(40, 100, 8, 8), TDrawColor{255, 255, 255, 255});
        list.addTexturedQuad(TRect(40, 40, 16, 8), 0, 0, 1, 1, pictureTexture);
        list.setViewport(TRect(96, 0, 32, 32));
        list.clear(TDrawColor{50, 50, 50, 255}, true, false);

        drawDrawList(r(), list);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

        // Rows of the frame buffer count from the bottom: a list row y is row kSize - 1 - y.
        EXPECT_EQ(pixel(12, 112), (Px{255, 0, 0}));
        EXPECT_EQ(pixel(30, 112), (Px{0, 0, 0}));
        EXPECT_EQ(pixel(80, 48), (Px{0, 255, 0}));    // inside the window
        EXPECT_EQ(pixel(100, 48), (Px{0, 0, 0}));     // beside it
        EXPECT_EQ(pixel(80, 70), (Px{0, 0, 0}));      // above it
        EXPECT_EQ(pixel(100, 119), (Px{0, 255, 0}));  // the glyph's diagonals
        EXPECT_EQ(pixel(101, 118), (Px{0, 255, 0}));
        EXPECT_EQ(pixel(101, 119), (Px{0, 0, 0}));  // transparent between them
        EXPECT_EQ(painter.rect, TRect(0, 0, 32, 32));
        EXPECT_EQ(painter.viewId, 3);
        EXPECT_EQ(pixel(16, 16), (Px{0, 0, 255}));
        EXPECT_EQ(pixel(44, 24), (Px{255, 255, 255}));  // drawn after the painter, unlit
        EXPECT_EQ(pixel(42, 84), (Px{255, 255, 0}));    // the picture's left column
        EXPECT_EQ(pixel(53, 84), (Px{0, 255, 255}));    // and its right one
        EXPECT_EQ(pixel(110, 10), (Px{50, 50, 50}));    // the second viewport's clear
        EXPECT_EQ(pixel(90, 10), (Px{0, 0, 0}));

        // The renderer's default state holds again.
        EXPECT_TRUE(r().capOn(TGLCap::depthTest));
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_FALSE(r().capOn(TGLCap::blend));
        EXPECT_FALSE(r().capOn(TGLCap::texture2D));
        EXPECT_FALSE(r().clientArrayOn(TGLClientArray::color));
        EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
        r().setCap(TGLCap::lighting, false);
    }
    releaseTextureGL(texture);
    for (int i = 0; i < face.pageCount(); ++i)
        releaseGlyphTexture(face.page(i)->texture());
}

TEST_F(DrawListGLTest, AWideLineIsDrawnAtItsWidthAndTheWidthIsResetAfterwards) {
    TDrawList list;
    list.setViewport(TRect(0, 0, kSize, kSize));
    list.clear(TDrawColor{0, 0, 0, 255}, true, true);
    list.addLine(10, 20.5f, 60, 20.5f, TDrawColor{255, 0, 0, 255}, 3);
    list.addLine(10, 60.5f, 60, 60.5f, TDrawColor{0, 255, 0, 255});
    drawDrawList(r(), list);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // Rows of the frame buffer count from the bottom: a list row y is row kSize - 1 - y.
    auto rowsLit = [&](int listY, int channel) {
        int n = 0;
        for (int y = listY - 4; y <= listY + 4; ++y)
            n += pixel(30, kSize - 1 - y)[size_t(channel)] > 0;
        return n;
    };
    EXPECT_EQ(rowsLit(20, 0), 3);
    EXPECT_EQ(rowsLit(60, 1), 1);
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 1.0f);
}

TEST_F(DrawListGLTest, ATriangleIsFilledWhicheverWayItsCornersRun) {
    TDrawList list;
    list.setViewport(TRect(0, 0, kSize, kSize));
    list.clear(TDrawColor{0, 0, 0, 255}, true, true);
    list.addTriangle(10, 10, 50, 10, 10, 50, TDrawColor{255, 0, 0, 255});  // clockwise on screen
    list.addTriangle(70, 10, 70, 50, 110, 10, TDrawColor{0, 255, 0, 255});  // counter-clockwise
    drawDrawList(r(), list);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(pixel(20, kSize - 1 - 20), (Px{255, 0, 0}));
    EXPECT_EQ(pixel(80, kSize - 1 - 20), (Px{0, 255, 0}));
    EXPECT_EQ(pixel(45, kSize - 1 - 45), (Px{0, 0, 0}));  // beyond the first one's long edge
}

// A 3D view drawn after a GUI picture starts untextured: faces that set no texture of their own
// would otherwise be tinted by the picture's texels.
TEST_F(DrawListGLTest, PaintingIn3DStartsWithoutTheLastPicturesTexture) {
    struct TextureProbe : TDrawPainter3D {
        bool texturing = true, texCoords = true;
        void paint3D(const TRect&, int) override {
            texturing = glIsEnabled(GL_TEXTURE_2D);
            texCoords = glIsEnabled(GL_TEXTURE_COORD_ARRAY);
        }
    } probe;
    TImageData picture;
    ASSERT_TRUE(picture.create(2, 2, true));
    TTexture texture(&picture, false, false);
    TDrawTexture pictureTexture;
    pictureTexture.picture = &texture;
    TDrawList list(TDrawIndexWidth::bits16);
    list.setViewport(TRect(0, 0, kSize, kSize));
    list.addTexturedQuad(TRect(4, 4, 8, 8), 0, 0, 1, 1, pictureTexture);
    list.paint3D(TRect(32, 32, 32, 32), probe, 1);
    drawDrawList(r(), list);
    EXPECT_FALSE(probe.texturing);
    EXPECT_FALSE(probe.texCoords);
    EXPECT_FALSE(r().capOn(TGLCap::texture2D));
    releaseTextureGL(texture);
}

// Notes the state it is handed and fills its area with an opaque red square, untextured.
class StateProbePainter : public TDrawPainter3D {
public:
    explicit StateProbePainter(TGLRenderer& r) : r_(r) {}
    struct Seen {
        bool texture = true, blend = true, depth = false, texCoords = true, colors = true;
    };
    Seen cache, gl;
    void paint3D(const TRect&, int) override {
        cache = {r_.capOn(TGLCap::texture2D), r_.capOn(TGLCap::blend), r_.capOn(TGLCap::depthTest),
                 r_.clientArrayOn(TGLClientArray::texCoord), r_.clientArrayOn(TGLClientArray::color)};
        gl = {bool(glIsEnabled(GL_TEXTURE_2D)), bool(glIsEnabled(GL_BLEND)), bool(glIsEnabled(GL_DEPTH_TEST)),
              bool(glIsEnabled(GL_TEXTURE_COORD_ARRAY)), bool(glIsEnabled(GL_COLOR_ARRAY))};
        glClear(GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        r_.setColor(1, 0, 0, 1);
        glBegin(GL_QUADS);
        glTexCoord2f(0.5f, 0.5f);
        glVertex2f(-1, -1);
        glVertex2f(1, -1);
        glVertex2f(1, 1);
        glVertex2f(-1, 1);
        glEnd();
    }

private:
    TGLRenderer& r_;
};

// Text and pictures drawn before a 3D view in the same list (a menu bar above the editing view)
// must not leave their texture and blending to the view's untextured faces.
TEST_F(DrawListGLTest, ThreeDPainterGetsTheBaseStateAfterTexturedTwoDDrawing) {
    TFontTexture face(nullptr, TString(), 16);
    face.loadFont(nullptr);
    TDynArray<int32_t> slots;
    face.toGlyphs(TString("X"), slots);
    // A fully transparent picture: textured faces would vanish.
    TImageData picture;
    ASSERT_TRUE(picture.create(2, 2, true));
    std::fill(picture.pixels(), picture.pixels() + 16, uint8_t(0));
    TTexture texture(&picture, false, false);
    TDrawTexture pictureTexture;
    pictureTexture.picture = &texture;
    StateProbePainter painter(r());

    for (bool picturesLast : {false, true}) {
        SCOPED_TRACE(picturesLast ? "picture drawn last" : "text drawn last");
        TDrawList list;
        list.setViewport(TRect(0, 0, kSize, kSize));
        list.clear(TDrawColor{0, 0, 0, 255}, true, true);
        if (picturesLast)
            list.addText(face, slots, 4, 4, TDrawColor{0, 255, 0, 255});
        list.addTexturedQuad(TRect(40, 4, 16, 16), 0, 0, 1, 1, pictureTexture);
        if (!picturesLast)
            list.addText(face, slots, 4, 4, TDrawColor{0, 255, 0, 255});
        list.paint3D(TRect(0, 32, kSize, kSize - 32), painter, 0);
        drawDrawList(r(), list);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

        for (const StateProbePainter::Seen* seen : {&painter.cache, &painter.gl}) {
            SCOPED_TRACE(seen == &painter.cache ? "state cache" : "GL");
            EXPECT_FALSE(seen->texture);
            EXPECT_FALSE(seen->blend);
            EXPECT_TRUE(seen->depth);
            EXPECT_FALSE(seen->texCoords);
            EXPECT_FALSE(seen->colors);
        }
        EXPECT_EQ(pixel(64, 40), (Px{255, 0, 0}));
    }
    releaseTextureGL(texture);
    for (int i = 0; i < face.pageCount(); ++i)
        releaseGlyphTexture(face.page(i)->texture());
}

}  // namespace
}  // namespace gldraw
