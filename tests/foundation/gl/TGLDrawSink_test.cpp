// Draws through the OpenGL sink into an off-screen GLX pbuffer and reads the pixels back.
// Needs an X display (the test script runs the tests under xvfb-run); skips without one.
#include "foundation/gl/TGLDrawSink.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <vector>

#include "foundation/TBoundVolume.h"
#include "foundation/TRect.h"

namespace {

// Side of the pbuffer, the viewport and the projected area alike, so one unit is one pixel.
constexpr int kSize = 64;

// Gives each test its own pbuffer and context, cleared to black with white as the drawing colour.
// GTEST_SKIP returns from SetUp but TearDown still runs, so the members start as null and are
// tested before they are released.
class GLContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        display_ = sharedDisplay();
        if (!display_)
            GTEST_SKIP() << "no X display could be opened (run under xvfb-run); skipping OpenGL test";
        // Name and value pairs ended by None. Eight bits per channel let the tests compare byte
        // values.
        const int attribs[] = {GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_RED_SIZE, 8,
                               GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, None};
        int count = 0;
        GLXFBConfig* configs = glXChooseFBConfig(display_, DefaultScreen(display_), attribs, &count);
        if (!configs || count == 0) {
            if (configs)
                XFree(configs);
            GTEST_SKIP() << "the X display offers no pbuffer configuration; skipping OpenGL test";
        }
        const int pbAttribs[] = {GLX_PBUFFER_WIDTH, kSize, GLX_PBUFFER_HEIGHT, kSize, None};
        pbuffer_ = glXCreatePbuffer(display_, configs[0], pbAttribs);
        context_ = glXCreateNewContext(display_, configs[0], GLX_RGBA_TYPE, nullptr, True);
        // Frees only the array, and only after both objects have been created from its first
        // entry.
        XFree(configs);
        if (!pbuffer_ || !context_ || !glXMakeContextCurrent(display_, pbuffer_, pbuffer_, context_))
            GTEST_SKIP() << "no OpenGL context on the X display; skipping OpenGL test";

        // Pixel coordinates with y growing downwards; integer vertices at pixel centres.
        glViewport(0, 0, kSize, kSize);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // Bottom and top are swapped to make y grow downwards. The depth range of -10 to 10 leaves
        // room for the boxes, which reach from z = -1 to 1.
        glOrtho(0, kSize, kSize, 0, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // Without the half-pixel shift integer vertices would fall on the edges between pixels,
        // and which pixel a line lights would be a matter of rounding.
        glTranslatef(0.5f, 0.5f, 0);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor4f(1, 1, 1, 1);
    }

    void TearDown() override {
        if (display_) {
            // The context is released from the thread before it is destroyed; a context that is
            // still current is only marked for deletion.
            glXMakeContextCurrent(display_, None, None, nullptr);
            if (context_)
                glXDestroyContext(display_, context_);
            if (pbuffer_)
                glXDestroyPbuffer(display_, pbuffer_);
        }
    }

    // One connection for the whole run: closing it unloads the GL driver, whose remaining
    // allocations would then show up as leaks of an unknown module.
    static Display* sharedDisplay() {
        // Opened on the first call only. A failed attempt is remembered too, so the remaining
        // tests skip without trying again.
        static Display* display = XOpenDisplay(nullptr);
        return display;
    }

    // RGB of the pixel at (x, y) counted from the top.
    std::vector<unsigned char> pixel(int x, int y) {
        glFinish();
        std::vector<unsigned char> rgb(3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // OpenGL counts rows from the bottom, so y = 0 from the top is row 63.
        glReadPixels(x, kSize - 1 - y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        return rgb;
    }
    // Looks at red only: white drawing counts as lit, while the black background and the green
    // texture do not.
    bool lit(int x, int y) { return pixel(x, y)[0] > 128; }

    Display* display_ = nullptr;
    GLXPbuffer pbuffer_ = 0;
    GLXContext context_ = nullptr;
};

// A 2 x 2 opaque green texture. Its name stays 0 until upload creates it, and the test deletes it
// because the class has no destructor that does.
class SolidTexture : public TFaceTexture {
public:
    unsigned name = 0;
    unsigned glName() const override { return name; }
    float uMax() const override { return 1; }
    float vMax() const override { return 1; }
    bool failed() const override { return false; }
    bool upload() override {
        const unsigned char green[4 * 4] = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        // The default minifying filter needs mipmaps. Only level 0 is supplied, so without this
        // the texture would be incomplete and would not be applied.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, green);
        return glGetError() == GL_NO_ERROR;
    }
};

}  // namespace

TEST_F(GLContextTest, RectOutlineCoversTheLastPixelInside) {
    const TRect r(10, 20, 6, 5);  // pixels 10..15 by 20..24
    glBegin(GL_LINES);
    r.emitOutline(glDrawSink(), 0, false);
    // Must come before lit: reading pixels between glBegin and glEnd is an error.
    glEnd();
    EXPECT_TRUE(lit(10, 20));
    EXPECT_TRUE(lit(15, 20));
    EXPECT_TRUE(lit(15, 24));
    EXPECT_TRUE(lit(10, 24));
    EXPECT_TRUE(lit(12, 24));
    EXPECT_FALSE(lit(12, 22));  // inside
    EXPECT_FALSE(lit(16, 22));  // outside
    EXPECT_FALSE(lit(12, 25));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLContextTest, BoxFacesThroughVertexArrays) {
    TBoundVolume box;
    box.setBox({20, 20, -1}, {40, 40, 1});
    box.draw(glDrawSink());
    // One point in the middle and one near a corner, so a face filled only in part would be
    // noticed.
    EXPECT_TRUE(lit(30, 30));
    EXPECT_TRUE(lit(21, 38));
    EXPECT_FALSE(lit(10, 10));
    EXPECT_FALSE(lit(45, 30));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLContextTest, TexturedBoxUploadsAndDraws) {
    TBoundVolume box;
    box.setBox({8, 8, -1}, {56, 56, 1});
    SolidTexture tex;
    // All six faces share one texture, not yet uploaded; a non-zero name afterwards shows that
    // drawing called upload.
    TFaceTexture* textures[6] = {&tex, &tex, &tex, &tex, &tex, &tex};
    glEnable(GL_TEXTURE_2D);
    box.drawTextured(glDrawSink(), textures, nullptr, true);
    glDisable(GL_TEXTURE_2D);
    EXPECT_NE(tex.name, 0u);
    const std::vector<unsigned char> centre = pixel(32, 32);
    // Little red and much green means the texture's colour arrived. The white drawing colour alone
    // would have given high red as well.
    EXPECT_LT(centre[0], 64);
    EXPECT_GT(centre[1], 192);
    EXPECT_FALSE(lit(4, 4));
    glDeleteTextures(1, &tex.name);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
