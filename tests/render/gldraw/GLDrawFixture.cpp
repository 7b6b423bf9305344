/*
 * Sets up one off-screen OpenGL environment on first use and gives each drawing test the same
 * starting state. The context, the renderer and the frame buffer are made in that order, because
 * each needs the one before; the first failure leaves a message, which SetUp turns into a skip.
 * The drawing and reading helpers work on the buffer that SetUp bound.
 */
#include "GLDrawFixture.h"

#include "foundation/TString.h"
#include "render/gl/TShader.h"

namespace gldraw {

GLEnv& glEnv() {
    // Never deleted, so no OpenGL object is destroyed at program exit.
    static GLEnv* env = [] {
        auto* e = new GLEnv;
        setGlRenderer(&e->renderer);
        setResourcesFolder(TString(ZARVO_SOURCE_RESOURCES, true));  // the conditional-line shaders
        if (!e->context.create(e->skipReason)) {
            e->skipReason += "; skipping OpenGL drawing test";
            return e;
        }
        if (!e->renderer.initPlatform()) {
            e->skipReason = "the OpenGL driver was refused by the renderer; skipping OpenGL drawing test";
            return e;
        }
        if (!e->renderer.caps().fboSupported || !e->fbo.init(kSize, kSize, 0)) {
            e->skipReason = "no frame buffer object; skipping OpenGL drawing test";
            return e;
        }
        e->ready = true;
        return e;
    }();
    return *env;
}

void GLDrawTest::SetUp() {
    if (!glEnv().ready)
        GTEST_SKIP() << glEnv().skipReason;
    glBindFramebuffer(GL_FRAMEBUFFER, glEnv().fbo.framebuffer());
    glViewport(0, 0, kSize, kSize);
    glScissor(0, 0, kSize, kSize);
    // The state the renderer's cache records, whatever the last test left.
    glEnv().renderer.resetStateCache();
    // Errors left by an earlier test are drained, so a later check sees this test's own.
    while (glGetError() != GL_NO_ERROR) {
    }
}

void GLDrawTest::clearOrtho() {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

std::vector<int> GLDrawTest::pixel(int x, int y) {
    glFinish();
    unsigned char rgb[3] = {0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    return {rgb[0], rgb[1], rgb[2]};
}

}  // namespace gldraw
