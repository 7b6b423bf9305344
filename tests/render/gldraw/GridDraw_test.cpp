// The editing grid played back into the frame buffer: lines at their places in their colours,
// XOR drawing that a second pass takes away again, the GL state left as it was promised
// (grid.png in the build folder), and orthographic views of each plane covered edge to edge
// wherever they look (grid_ortho_*.png).
#include "render/gl/TGridDrawingGL.h"

#include "GLDrawFixture.h"

#include <GL/glew.h>

#include <cmath>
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

namespace {

double& comp(TPoint3& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }
double comp(const TPoint3& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// An orthographic view of half size 80 (0.8 pixels an LDU) looking at lookAt; rot: the rows are
// the eye-space images of the world axes.
struct OrthoView {
    TMatrix projection, modelView;
    OrthoView(const TPoint3& lookAt, const TMatrix& rot) {
        projection.m[0][0] = projection.m[1][1] = 1.0 / 80;
        projection.m[2][2] = -0.001;
        modelView = rot;
        TPoint3 t = -lookAt;
        t.transform(rot);  // rot has no translation
        modelView.setPos(t);
    }
    // The viewport pixel of a world point.
    void pixelOf(const TPoint3& world, double& x, double& y) const {
        TPoint3 p = world;
        p.transform(modelView);
        p.transform(projection);
        x = (p.x + 1) * kSize / 2;
        y = (p.y + 1) * kSize / 2;
    }
};

}  // namespace

// Grid steps of 10 (8 pixels); the cursor lies 70 off the look-at, so that a range taken around
// the cursor would leave part of the view bare.
TEST_F(GridDrawTest, OrthographicViewsAreCoveredEdgeToEdgeWhereverTheyLook) {
    const TMatrix front;  // XY plane, looking along -Z
    TMatrix top;          // XZ: world Y is the depth, Z runs down the screen
    top.setAxes(TPoint3(1, 0, 0), TPoint3(0, 0, 1), TPoint3(0, -1, 0));
    TMatrix side;  // YZ: world X is the depth, Z runs to the left
    side.setAxes(TPoint3(0, 0, 1), TPoint3(0, 1, 0), TPoint3(-1, 0, 0));
    struct Case {
        const char* name;
        int plane;
        const TMatrix* rot;
        TPoint3 lookAt;
        TPoint3 cursor;  // grid-frame coordinates
    } cases[] = {
        {"front_origin", 2, &front, TPoint3(0, 0, 0), TPoint3(20, 10, 0)},
        {"front_panned", 2, &front, TPoint3(370, -520, 5), TPoint3(440, -450, 0)},
        {"top_panned", 1, &top, TPoint3(-1200, 8, 600), TPoint3(-1270, 0, 670)},
        {"side_panned", 0, &side, TPoint3(30, -2000, -750), TPoint3(0, -1930, -820)},
    };
    // Half a pixel over: the lines fall on pixel centres.
    const double h = 80.0 / kSize;
    TMatrix gridToWorld;
    gridToWorld.setPos(TPoint3(h, h, h));
    TMatrix worldToGrid = gridToWorld;
    worldToGrid.invert();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OrthoView view(c.lookAt, *c.rot);
        TGridSpec spec;
        spec.plane = c.plane;
        spec.stepA = spec.stepB = 10;
        spec.majorA = spec.majorB = 4;
        spec.cursor = c.cursor;
        gridOrthoRange(spec, view.projection, view.modelView, c.lookAt, gridToWorld);
        TGridColours colours;
        colours.mousePos = TVec4(1, 1, 1, 1);
        colours.largeStep = TVec4(0.5f, 0.5f, 0.5f, 1);
        colours.smallStep = TVec4(0.25f, 0.25f, 0.25f, 1);
        colours.axis[0] = TVec4(1, 0, 0, 1);
        colours.axis[1] = TVec4(0, 1, 0, 1);
        colours.axis[2] = TVec4(0, 0, 1, 1);
        TManipDrawing grid;
        buildGridDrawing(spec, colours, gridToWorld, grid);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixd(&view.projection.m[0][0]);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixd(&view.modelView.m[0][0]);
        drawGridDrawing(r(), grid, false);
        savePicture((std::string("grid_ortho_") + c.name + ".png").c_str());
        glLoadIdentity();

        int a = 0, b = 0, n = 0;
        gridPlaneAxes(c.plane, a, b, n);
        TPoint3 look = c.lookAt;
        look.transform(worldToGrid);
        // Every line of either direction that falls inside the view is there; the sample lies
        // between lines of the other direction.
        for (int d = 0; d < 2; ++d) {
            const int along = d == 0 ? a : b, across = d == 0 ? b : a;
            const int mid = int(std::floor(comp(look, along) / 10));
            int seen = 0;
            for (int k = mid - 10; k <= mid + 10; ++k) {
                TPoint3 g;
                comp(g, n) = comp(c.cursor, n);
                comp(g, along) = k * 10;
                comp(g, across) = std::floor(comp(look, across) / 10) * 10 + 3.7;
                TPoint3 world = g;
                world.transform(gridToWorld);
                double x = 0, y = 0;
                view.pixelOf(world, x, y);
                if (x < 0 || x >= kSize || y < 0 || y >= kSize)
                    continue;
                const std::vector<int> p = pixel(int(x), int(y));
                EXPECT_GT(p[0] + p[1] + p[2], 0) << "line " << k << " at " << x << "," << y;
                if (k * 10 == int(comp(c.cursor, along))) {
                    EXPECT_TRUE(near(p, 255, 255, 255)) << "the cursor line " << k;
                }
                ++seen;
            }
            EXPECT_EQ(seen, 16) << "sixteen lines across 128 pixels";
        }
        // Between the lines nothing.
        TPoint3 g;
        comp(g, n) = comp(c.cursor, n);
        comp(g, a) = std::floor(comp(look, a) / 10) * 10 + 5;
        comp(g, b) = std::floor(comp(look, b) / 10) * 10 + 5;
        g.transform(gridToWorld);
        double x = 0, y = 0;
        view.pixelOf(g, x, y);
        EXPECT_TRUE(near(pixel(int(x), int(y)), 0, 0, 0));
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
}
