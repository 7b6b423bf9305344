/*
 * Tries to draw an editing view's whole frame as tiles from a pool; a false answer leaves the
 * frame to be drawn in one piece. drawWhole first weighs the bound framebuffer, earlier failures
 * and the number of tiles, then picks the context to share with, gathers viewport, camera and
 * lights from GL and the renderer, and hands all of it to the pool. Failures are remembered in
 * failedTarget_ and cannotShare_, so they are not repeated at each frame.
 */
#include "render/gl/TViewTiles.h"

#include <GL/glew.h>

#include "foundation/TLogManager.h"
#include "render/TRenderLists.h"
#include "render/gl/TGLRenderer.h"

// The pool's threads end before the adopted context they may share with is released. Forgetting
// both failures lets the next frame try tiles again.
void TViewTiles::releaseGL() {
    pool_.stop();
    adopted_.release();
    failedTarget_ = 0;
    cannotShare_ = false;
}

bool TViewTiles::drawWhole(TGLRenderer& renderer, TLDSubFileRenderHelper& lists, const TViewMatrices& view,
                           const TRenderPassOptions& options) {
    lastTiles_ = 1;
    GLint bound = 0, viewport[4] = {0, 0, 0, 0}, samples = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    const TFrameBuffer& frame = renderer.frameBufferObject();
    if (bound == 0 || !frame.exists() || unsigned(bound) != frame.framebuffer() || unsigned(bound) == failedTarget_ ||
        cannotShare_ || tilesWanted_ == 1)
        return false;
    const int tiles = tilesWanted_ > 1 ? tilesWanted_ : viewTilesFor(lists);
    if (tiles < 2)
        return false;
    std::string error;
    TGLOffscreenContext* context = external_;
    if (!context) {
        if (!adopted_.ready() && !adopted_.adoptCurrent(error)) {
            // Kept until releaseGL, so a failed adoption costs one attempt and one log line
            // instead of one per frame.
            cannotShare_ = true;
            logIf(defaultLog(), logLevelInfo, "Views are drawn in one piece: %s.", error.c_str());
            return false;
        }
        context = &adopted_;
    }
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_SAMPLES, &samples);
    TPictureView picture;
    picture.x = viewport[0];
    picture.y = viewport[1];
    picture.width = viewport[2];
    picture.height = viewport[3];
    picture.projection = view.projection;
    glGetFloatv(GL_COLOR_CLEAR_VALUE, picture.clearColor);
    for (int i = 0; i < 4; ++i)
        picture.lightPosition[i] = view.light[i];
    picture.lights = renderer.sceneLights();
    picture.modelView = view.modelView;
    TTileTarget target;
    target.framebuffer = unsigned(bound);
    target.width = frame.width();
    target.height = frame.height();
    target.samples = samples;
    if (!pool_.drawInto(*context, renderer, lists, options, picture, target, tiles, error)) {
        // Whatever was drawn goes; the frame is drawn in one piece from now on for this target.
        logIf(defaultLog(), logLevelInfo, "Views are drawn in one piece: %s.", error.c_str());
        failedTarget_ = unsigned(bound);
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
        // glClear ignores the viewport, so the scissor box confines the clearing to this view's
        // rectangle.
        glEnable(GL_SCISSOR_TEST);
        glScissor(viewport[0], viewport[1], viewport[2], viewport[3]);
        glClearColor(picture.clearColor[0], picture.clearColor[1], picture.clearColor[2], picture.clearColor[3]);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return false;
    }
    // The view's matrices and lights as the painter leaves them, for the overlays.
    loadProjection(renderer, view);
    renderer.forgetColor();
    if (tiles != loggedTiles_) {
        logIf(defaultLog(), logLevelInfo, "Whole view frames are drawn in %i tiles.", tiles);
        loggedTiles_ = tiles;
    }
    lastTiles_ = tiles;
    return true;
}
