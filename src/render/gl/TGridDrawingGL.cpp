/*
 * Draws the grid's line batches from client memory, one colour per batch. Capabilities, arrays and
 * colours go through the renderer's cache so that it stays in step with GL, while matrix, line
 * width and logic function are set directly and put back by hand.
 */
#include "render/gl/TGridDrawingGL.h"

#include <GL/glew.h>

#include "render/TManipDrawing.h"
#include "render/gl/TGLRenderer.h"

void drawGridDrawing(TGLRenderer& renderer, const TManipDrawing& grid, bool xorLines) {
    if (grid.points.empty())
        return;
    renderer.setCap(TGLCap::lighting, false);
    renderer.setCap(TGLCap::texture2D, false);
    renderer.setCap(TGLCap::blend, false);
    renderer.setCap(TGLCap::polygonStipple, false);
    renderer.setClientArray(TGLClientArray::vertex, true);
    renderer.setClientArray(TGLClientArray::normal, false);
    renderer.setClientArray(TGLClientArray::color, false);
    renderer.setClientArray(TGLClientArray::texCoord, false);
    // Has to precede glVertexPointer: with a buffer still bound, the address of grid.points would
    // be read as an offset into it.
    renderer.unbindBuffers();
    if (xorLines) {
        // XOR drawing is its own inverse, so the same lines drawn a second time restore the
        // picture.
        glLogicOp(GL_XOR);
        renderer.setCap(TGLCap::colorLogicOp, true);
    }
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glMultMatrixd(&grid.matrix.m[0][0]);
    glLineWidth(1);
    glVertexPointer(3, GL_FLOAT, sizeof(TVec3), grid.points.data());
    for (const TManipDrawing::Batch& b : grid.batches) {
        if (b.count <= 0)
            continue;
        renderer.setColor(b.colour.x, b.colour.y, b.colour.z, b.colour.w);
        glDrawArrays(GL_LINES, b.first, b.count);
    }
    glPopMatrix();
    glLineWidth(1);
    if (xorLines) {
        renderer.setCap(TGLCap::colorLogicOp, false);
        glLogicOp(GL_COPY);
    }
    // The vertex pointer still refers to grid.points, which belongs to the caller and may be gone
    // by the next draw.
    renderer.setClientArray(TGLClientArray::vertex, false);
}
