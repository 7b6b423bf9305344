// One frame: the GUI's windows drawn into the back buffer, or into the frame buffer object
// that is then blitted; the front-buffer copy of frame render method 1.
#include <GL/glew.h>
#include <GL/glu.h>

#include <cstdlib>

#include "foundation/TLogManager.h"
#include "render/gl/TGLProbeApi.h"
#include "render/gl/TGLRenderer.h"

namespace {
const char* const fboFailedText =
    "FBO initialization failed, option disabled. If you want to try it again re-enable the option in the OpenGL "
    "preferences menu.";
}

void TGLRenderer::presentFrame(int width, int height) {
    // A window with no area (minimised, not laid out yet) has nothing to show.
    if (width <= 0 || height <= 0)
        return;
    auto drawWindows = [this] {
        if (links_.windows)
            links_.windows->drawWindows();
    };
    if (frameRenderMethod != frameFBO) {
        drawWindows();
        glFlush();
    } else {
        const int samples = links_.library ? links_.library->frameSampleCount() : 0;
        bool ready = frameBuffer.exists() && frameBuffer.width() == width && frameBuffer.height() == height;
        if (!ready)
            ready = frameBuffer.init(width, height, samples);
        if (!ready) {
            setFrameRenderMethod(frameBasic);
            pendingNotice_ = TString(fboFailedText);
            if (fboSupported)
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
            drawWindows();
            glFlush();
        } else {
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frameBuffer.framebuffer());
            drawWindows();
            glFlush();
            glDisable(GL_SCISSOR_TEST);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, frameBuffer.framebuffer());
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            glEnable(GL_SCISSOR_TEST);
        }
    }
    if (links_.animation && links_.animation->isPlaying())
        links_.animation->checkPlaybackSpeed();
}

TString TGLRenderer::takePendingNotice() {
    TString notice = pendingNotice_;
    pendingNotice_ = TString();
    return notice;
}

void TGLRenderer::showPendingNotice() {
    const TString notice = takePendingNotice();
    if (!notice.isEmpty() && links_.windows)
        links_.windows->showMessage(notice);
}

// ---------------------------------------------------------------- front buffer re-use

namespace {
// A colour no clear or GUI colour is likely to leave behind by chance.
constexpr unsigned char probeColor[3] = {23, 231, 117};
}  // namespace

bool TGLRenderer::frontBufferCheckDue() const { return !frontChecked_ && frameRenderMethod == frameReUseFront; }

bool TGLRenderer::checkFrontBufferReuse(TFrontBufferProbe& probe, int width, int height) {
    if (!frontBufferCheckDue())
        return frameRenderMethod == frameReUseFront;
    // Nothing to probe yet; a single buffer is the front buffer itself.
    if (width <= 0 || height <= 0)
        return true;
    frontChecked_ = true;
    if (!doubleBuffered)
        return true;
    // A band of at most 64 rows across the middle.
    const int rows = height < 64 ? height : 64;
    const int y = (height - rows) / 2;
    probe.fillBack(probeColor[0], probeColor[1], probeColor[2]);
    probe.swapBuffers();
    std::vector<unsigned char> front;
    const bool readOk = probe.readFront(y, width, rows, front) && front.size() >= size_t(width) * size_t(rows) * 4;
    std::vector<unsigned char> expected(size_t(width) * size_t(rows) * 4);
    for (size_t i = 0; i < expected.size(); i += 4) {
        expected[i] = probeColor[0];
        expected[i + 1] = probeColor[1];
        expected[i + 2] = probeColor[2];
        expected[i + 3] = 255;
    }
    const bool kept = readOk && framesMatch(expected.data(), front.data(), width * rows);
    if (kept) {
        logIf(defaultLog(), logLevelInfo, "The front buffer keeps the last frame, it will be re-used.");
        // The front buffer shows the probe: the next frame draws everything.
        if (links_.windows)
            links_.windows->requestRedraw(-1);
        return true;
    }
    logIf(defaultLog(), logLevelWarning,
          "The front buffer does not keep the last frame here (compositing), the basic frame render method will "
          "be used.");
    setFrameRenderMethod(frameBasic);
    return false;
}

bool framesMatch(const unsigned char* a, const unsigned char* b, int pixels) {
    // Colour channels only; a few units of difference are rounding of a converting copy.
    for (int i = 0; i < pixels; ++i)
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(a[i * 4 + c]) - int(b[i * 4 + c])) > 2)
                return false;
    return true;
}

void TGLRenderer::copyFromFrontBuffer(const TRect& r) {
    if (frameRenderMethod != frameReUseFront)
        return;
    glViewport(r.x, r.y, r.w, r.h);
    glScissor(r.x, r.y, r.w, r.h);
    glClear(GL_DEPTH_BUFFER_BIT);
    setCap(TGLCap::blend, false);
    setCap(TGLCap::texture2D, false);
    setClientArray(TGLClientArray::vertex, false);
    setClientArray(TGLClientArray::normal, false);
    setClientArray(TGLClientArray::texCoord, false);
    setCap(TGLCap::depthTest, false);
    setCap(TGLCap::lighting, false);
    setTwoSideLighting(false);
    setCap(TGLCap::polygonStipple, false);
    setWireframe(false);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0, r.w, 0, r.h);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glReadBuffer(GL_FRONT);
    glRasterPos4f(0, 0, 0, 1);
    glCopyPixels(r.x, r.y, r.w, r.h, GL_COLOR);
}
