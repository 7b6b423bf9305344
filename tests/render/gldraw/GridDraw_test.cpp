// The editing grid played back into the frame buffer: lines at their places in their colours,
// XOR drawing that a second pass takes away again, and the GL state left as it was promised
// (grid.png in the build folder).
#include "render/gl/TGridDrawingGL.h"

#include "GLDrawFixture.h"

#include <GL/glew.h>

#include <string>

#include "foundation/image/TImageData.h"
#include "foundation/image/TPngEncoder.h"
#include "render/TGridDrawing.h"

using gldraw::GLDrawTest;
using gldraw::kSize;

namespace {

// XY grid over the whole [-1, 1] box, steps 0.25 (32 pixels), major every 2, cursor at x 0.5.
TManipDrawing gridFixture() {
    TGridSpec spec;
    spec.plane = 2;
    spec.stepA = spec.stepB = 0.25;
    spec.majorA = spec.majorB = 2;
    spec.cursor = TPoint3(0.5, 0, 0);
    spec.minA = spec.minB = -1;
    spec.maxA = spec.maxB = 1;
    TGridColours c;
    c.mousePos = TVec4(1, 1, 1, 1);
    c.largeStep = TVec4(0.5f, 0.5f, 0.5f, 1);
    c.smallStep = TVec4(0.25f, 0.25f, 0.25f, 1);
    c.axis[0] = TVec4(1, 0, 0, 1);
    c.axis[1] = TVec4(0, 1, 0, 1);
    c.axis[2] = TVec4(0, 0, 1, 1);
    TManipDrawing d;
    // Half a pixel over: the lines fall on pixel centres.
    TMatrix shift;
    shift.setPos(TPoint3(1.0 / kSize, 1.0 / kSize, 0));
    buildGridDrawing(spec, c, shift, d);
    return d;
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

bool near(const std::vector<int>& p, int r, int g, int b) {
    return std::abs(p[0] - r) <= 3 && std::abs(p[1] - g) <= 3 && std::abs(p[2] - b) <= 3;
}

}  // namespace

class GridDrawTest : public GLDrawTest {};

TEST_F(GridDrawTest, LinesInTheirColoursAndStateRestored) {
    clearOrtho();
    r().setCap(TGLCap::lighting, true);
    const TManipDrawing grid = gridFixture();
    drawGridDrawing(r(), grid, false);
    savePicture("grid.png");
    // Pixel column of x: (x + 1) * 64.
    struct Case {
        int x, y;
        int r, g, b;
    } cases[] = {
        {96, 20, 255, 255, 255},  // the cursor line at x 0.5
        {80, 20, 64, 64, 64},     // x 0.25: a small step
        {32, 20, 128, 128, 128},  // x -0.5: a large step
        {64, 20, 0, 255, 0},      // x 0: the Y axis line
        {20, 64, 255, 255, 255},  // y 0 inside the range: the cursor line over the X axis
        {20, 80, 64, 64, 64},     // y 0.25
        {20, 20, 0, 0, 0},        // between the lines
    };
    for (const Case& c : cases)
        EXPECT_TRUE(near(pixel(c.x, c.y), c.r, c.g, c.b)) << c.x << "," << c.y << ": " << pixel(c.x, c.y)[0] << " "
                                                          << pixel(c.x, c.y)[1] << " " << pixel(c.x, c.y)[2];
    EXPECT_EQ(glIsEnabled(GL_LIGHTING), GL_FALSE);
    EXPECT_EQ(glIsEnabled(GL_COLOR_LOGIC_OP), GL_FALSE);
    EXPECT_EQ(glIsEnabled(GL_VERTEX_ARRAY), GL_FALSE);
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 1.0f);
}

TEST_F(GridDrawTest, XorLinesComeOffWithASecondPass) {
    clearOrtho();
    // The second pass lies at the same depth as the first.
    r().setCap(TGLCap::depthTest, false);
    glClearColor(0.5f, 0.5f, 0.5f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const TManipDrawing grid = gridFixture();
    drawGridDrawing(r(), grid, true);
    // White XOR grey (128) gives 127.
    EXPECT_TRUE(near(pixel(96, 20), 127, 127, 127)) << pixel(96, 20)[0];
    EXPECT_TRUE(near(pixel(20, 20), 128, 128, 128));
    EXPECT_EQ(glIsEnabled(GL_COLOR_LOGIC_OP), GL_FALSE);
    drawGridDrawing(r(), grid, true);

    for (int x : {96, 80, 64, 32})
        EXPECT_TRUE(near(pixel(x, 20), 128, 128, 128)) << x << ": " << pixel(x, 20)[0];
    glClearColor(0, 0, 0, 1);
    r().setCap(TGLCap::depthTest, true);
}
