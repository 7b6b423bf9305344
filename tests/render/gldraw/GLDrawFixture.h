// An off-screen OpenGL context with the renderer initialised and a frame buffer object of
// kSize x kSize bound, for the drawing tests (under xvfb-run through tests/run_with_display.sh).
// One context for the whole program; tests skip with a message when there is no display.
#pragma once

#include <GL/glew.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "render/gl/TFrameBuffer.h"
#include "render/gl/TGLOffscreenContext.h"
#include "render/gl/TGLRenderer.h"

namespace gldraw {

constexpr int kSize = 128;

struct GLEnv {
    TGLOffscreenContext context;
    TGLRenderer renderer;
    TFrameBuffer fbo;
    std::string skipReason;
    bool ready = false;
};

GLEnv& glEnv();

class GLDrawTest : public ::testing::Test {
public:
    void SetUp() override;
    TGLRenderer& r() { return glEnv().renderer; }
    // Clears to black and sets an orthographic projection of [-1, 1] on both axes.
    static void clearOrtho();
    // RGB of the pixel at (x, y), rows counted from the bottom.
    static std::vector<int> pixel(int x, int y);
};

}  // namespace gldraw
