/*
 * Builds the handle arrays in scratch and draws them from client memory with fixed-function
 * OpenGL, first the lines unlit, then the balls lit. State changes go through the renderer where
 * it has a call for them, and the placement stays on the matrix stack only for the length of the
 * call.
 */
#include "render/gl/TPathHandleGL.h"

#include <GL/glew.h>

#include "ldraw/model/TLDLineBase.h"
#include "render/TPathHandleDrawing.h"
#include "render/gl/TGLRenderer.h"

static_assert(sizeof(TVec4) == 4 * sizeof(float), "the handle colours are tightly packed");

void drawPathHandle(TGLRenderer& renderer, const TLDLineBase& line, int highlight, TPathHandleDrawing& scratch) {
    buildFlexHandleDrawing(line, highlight, renderer.colors(), scratch);
    const TMatrix* placement = line.getMatrix();
    renderer.setCap(TGLCap::polygonStipple, false);
    renderer.setClientArray(TGLClientArray::texCoord, false);
    // With a buffer bound, OpenGL would read the array pointers below as offsets into it.
    renderer.unbindBuffers();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // A line without a placement is drawn directly in its part's space.
    if (placement)
        glMultMatrixd(&placement->m[0][0]);
    renderer.setClientArray(TGLClientArray::vertex, true);
    renderer.setClientArray(TGLClientArray::color, true);
    if (!scratch.linePositions.empty()) {
        renderer.setCap(TGLCap::lighting, false);
        renderer.setClientArray(TGLClientArray::normal, false);
        glLineWidth(2.5f);
        glVertexPointer(3, GL_FLOAT, sizeof(TVec3), scratch.linePositions.data());
        glColorPointer(4, GL_FLOAT, sizeof(TVec4), scratch.lineColors.data());
        glDrawArrays(GL_LINES, 0, GLsizei(scratch.linePositions.size()));
        glLineWidth(1);
    }
    const THotShapeBatch& balls = scratch.balls;
    if (!balls.positions.empty()) {
        renderer.setCap(TGLCap::lighting, true);
        renderer.setClientArray(TGLClientArray::normal, true);
        glVertexPointer(3, GL_FLOAT, sizeof(TVec3), balls.positions.data());
        glNormalPointer(GL_FLOAT, sizeof(TVec3), balls.normals.data());
        glColorPointer(4, GL_FLOAT, sizeof(TVec4), balls.colors.data());
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(balls.positions.size()));
    }
    renderer.setCap(TGLCap::lighting, true);
    renderer.setClientArray(TGLClientArray::normal, false);
    renderer.setClientArray(TGLClientArray::color, false);
    renderer.setClientArray(TGLClientArray::vertex, false);
    // Drawing with a colour array leaves OpenGL's current colour undefined, so no earlier colour
    // may be taken as still set.
    renderer.forgetColor();
    glPopMatrix();
}
