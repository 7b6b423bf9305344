// The editing pin drawn off screen from its plain drawing: tilted so that the wheel on the
// editing plane shows. The picture goes to the build folder (gui_edit_pin.png).
#include <GL/glew.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/image/TImageData.h"
#include "foundation/image/TPngEncoder.h"
#include "render/TRenderColors.h"
#include "render/gl/TManipDrawingGL.h"
#include "render/gl/TGLTexture.h"
#include "render/texture/TTexture.h"
#include "render/gldraw/GLDrawFixture.h"
#include "view/ManipHost.h"
#include "view/TEditingPin.h"

using gldraw::kSize;

namespace {

class PinDraw : public gldraw::GLDrawTest {
protected:
    // Pixels whose colour is within 40 of the GUI colour (lighting changes lit faces).
    static int pixelsNear(const TVec4& c, int tolerance) {
        int n = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const std::vector<int> p = pixel(x, y);
                n += std::abs(p[0] - int(c.x * 255)) <= tolerance && std::abs(p[1] - int(c.y * 255)) <= tolerance &&
                             std::abs(p[2] - int(c.z * 255)) <= tolerance
                         ? 1
                         : 0;
            }
        return n;
    }
    void frame(TEditingPin& pin, TTexture* const* textures = nullptr) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        TMatrix view;
        view.preRotate(-25, 1, 0, 0, true);
        view.scale(1.0 / 90, -1.0 / 90, -1.0 / 90);
        view.translate(0, -0.4, 0);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        const GLfloat light[4] = {0, 0, 1, 0};  // from the viewer
        glLightfv(GL_LIGHT0, GL_POSITION, light);
        glLoadMatrixd(&view.m[0][0]);
        TManipDrawing drawing;
        pin.render(drawing, nullptr);
        drawManipDrawing(r(), drawing, textures, textures ? 3 : 0);
        glFinish();
    }
    static void save(const char* name) {
        TImageData image;
        ASSERT_TRUE(image.create(kSize, kSize, false));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        for (int y = 0; y < kSize; ++y)
            glReadPixels(0, kSize - 1 - y, kSize, 1, GL_RGB, GL_UNSIGNED_BYTE,
                         image.pixels() + size_t(y) * image.rowBytes());
        std::string reason;
        EXPECT_TRUE(writePngFile(image, std::string(ZARVO_TEST_OUTPUT_DIR) + "/" + name, reason)) << reason;
    }
};

TEST_F(PinDraw, TheWheelAndTheShaftShow) {
    zarvo_test::FakeManipHost host;
    host.mode = TKbEditMode::rotate;
    TEditingPin pin(&host);
    frame(pin);
    save("gui_edit_pin.png");
    const TRenderColors& colors = renderColors();
    EXPECT_GT(pixelsNear(colors.color("editor_pinLine"), 10), 10) << "the shaft and the origin cross";
    // The wheel's two colour blocks (unlit from straight above, lit otherwise: a wide tolerance).
    EXPECT_GT(pixelsNear(colors.color("editor_pinRotateWheelSegA"), 60) +
                  pixelsNear(colors.color("editor_pinRotateWheelSegB"), 60),
              200);

    // Move mode: the cross replaces the wheel.
    host.mode = TKbEditMode::move;
    frame(pin);
    EXPECT_GT(pixelsNear(colors.color("editor_pinMoveArrows"), 60), 100);
}

// The mode buttons show their pictures; a picture that fills only part of its texture (a
// driver that wants power-of-two sides) covers the buttons as a picture of the full size does.
TEST_F(PinDraw, TheModeButtonsShowTheirPictures) {
    zarvo_test::FakeManipHost host;
    host.mode = TKbEditMode::move;
    TEditingPin pin(&host);
    auto greenPicture = [](int side) {
        TImageData image;
        image.create(side, side, true);
        for (int i = 0; i < side * side; ++i) {
            uint8_t* p = image.pixels() + 4 * i;
            p[0] = 0, p[1] = 255, p[2] = 0, p[3] = 255;
        }
        return image;
    };
    auto greenPixels = [] {
        int n = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const std::vector<int> p = pixel(x, y);
                n += p[1] > p[0] + 20 && p[1] > p[2] + 20 ? 1 : 0;
            }
        return n;
    };
    frame(pin);
    const int plain = greenPixels();
    const TImageData full = greenPicture(4), part = greenPicture(3);
    // As a driver that wants power-of-two sides publishes it.
    const TTextureLimits saved = textureLimits();
    setTextureLimits(TTextureLimits{true, 0});
    TTexture fullTexture(&full, false, false), partTexture(&part, false, false);
    ASSERT_LT(partTexture.uMax(), 1.0f);
    TTexture* fulls[3] = {&fullTexture, &fullTexture, &fullTexture};
    TTexture* parts[3] = {&partTexture, &partTexture, &partTexture};
    frame(pin, fulls);
    const int withFull = greenPixels();
    EXPECT_GT(withFull, plain + 30) << "the pictures show on the buttons";
    frame(pin, parts);
    EXPECT_NEAR(greenPixels(), withFull, withFull / 10);
    setTextureLimits(saved);
    releaseTextureGL(fullTexture);
    releaseTextureGL(partTexture);
}

}  // namespace
