/*
 * Draws a marker as lit, coloured triangles and, if it has one, an unlit outline of three loops.
 * buildMarkerDrawing first fills the caller's scratch arrays, and GL reads straight from them, so
 * they must stay unchanged until the last draw call. Lighting and two-sided lighting are left on.
 */
#include "render/gl/TMarkerGL.h"

#include <GL/glew.h>

#include "ldraw/meta/TMarkerMetaLine.h"
#include "render/TMarkerDrawing.h"
#include "render/gl/TGLRenderer.h"

// The arrays are passed as three floats per element with sizeof(TVec3) as the stride.
static_assert(sizeof(TVec3) == 3 * sizeof(float), "the marker arrays are tightly packed");

void drawMarker(TGLRenderer& renderer, TMarkerMetaLine& marker, int highlight, TMarkerDrawing& scratch) {
    buildMarkerDrawing(marker, highlight, renderer.colors(), scratch);
    renderer.setCap(TGLCap::polygonStipple, false);
    renderer.setCap(TGLCap::lighting, true);
    renderer.setTwoSideLighting(true);
    renderer.setClientArray(TGLClientArray::vertex, true);
    renderer.setClientArray(TGLClientArray::normal, true);
    renderer.setClientArray(TGLClientArray::color, true);
    renderer.setClientArray(TGLClientArray::texCoord, false);
    // The array pointers below are client addresses, not offsets into a bound buffer.
    renderer.unbindBuffers();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glMultMatrixd(&marker.getMatrix()->m[0][0]);
    glVertexPointer(3, GL_FLOAT, sizeof(TVec3), scratch.positions.data());
    glNormalPointer(GL_FLOAT, sizeof(TVec3), scratch.normals.data());
    glColorPointer(3, GL_FLOAT, sizeof(TVec3), scratch.colors.data());
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(scratch.positions.size()));
    renderer.setClientArray(TGLClientArray::normal, false);
    renderer.setClientArray(TGLClientArray::color, false);
    renderer.forgetColor();  // the colour array left the current colour undefined
    if (!scratch.outline.empty()) {
        // The outline has no normals and takes one flat colour, so lighting is off while it is
        // drawn.
        renderer.setCap(TGLCap::lighting, false);
        glLineWidth(3);
        const TVec4& c = scratch.outlineColor;
        glColor4f(c.x, c.y, c.z, c.w);
        glVertexPointer(3, GL_FLOAT, sizeof(TVec3), scratch.outline.data());
        // The loops lie one after another in a single array, so loop 2 starts at 2 * loopPoints;
        // separate calls keep them from being joined.
        for (int loop = 0; loop < 3; ++loop)
            glDrawArrays(GL_LINE_LOOP, loop * TMarkerMesh::loopPoints, TMarkerMesh::loopPoints);
        glLineWidth(1);
        renderer.setCap(TGLCap::lighting, true);
    }
    renderer.setClientArray(TGLClientArray::vertex, false);
    glPopMatrix();
}
