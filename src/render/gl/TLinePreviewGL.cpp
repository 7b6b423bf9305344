/*
 * Draws one line, triangle or quad in immediate mode: it loads the given matrices, sets the
 * renderer's cached state, fills the face if there is one and then draws the edges. The caller's
 * matrices are overwritten, not pushed and restored.
 */
#include "render/gl/TLinePreviewGL.h"

#include <GL/glew.h>

#include <algorithm>

#include "foundation/TMatrix.h"
#include "ldraw/library/TLDrawColor.h"
#include "ldraw/model/TLDGeometryLines.h"
#include "ldraw/model/TLDLineKinds.h"
#include "render/gl/TGLRenderer.h"

void drawLinePreview(TGLRenderer& renderer, const TLDLineBase& line, const TLDrawColor* color,
                     const TMatrix& projection, const TMatrix& modelView) {
    const TLDLineKind kind = line.getLineKind();
    // Guards the cast below, and returns before any GL state is changed.
    if (kind != lkLine && kind != lkTriangle && kind != lkQuad)
        return;
    const auto& shape = static_cast<const TLDPointLine&>(line);
    // Keeps the count to the shapes handled below: 2 a segment, 3 a triangle, 4 a quad.
    const int n = std::clamp(int(shape.getBasePointCount()), 2, 4);
    const TVec4 face = color ? color->color() : TVec4(0.8f, 0.8f, 0.8f, 1);
    const TVec4 edge = color ? color->edgeColor() : TVec4(0.15f, 0.15f, 0.15f, 1);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(&projection.m[0][0]);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(&modelView.m[0][0]);
    renderer.setCap(TGLCap::texture2D, false);
    renderer.setCap(TGLCap::blend, false);
    renderer.setCap(TGLCap::lighting, false);
    renderer.setCap(TGLCap::depthTest, true);
    renderer.setTwoSideLighting(true);  // no face culling: a face turned away still shows
    renderer.setClientArray(TGLClientArray::vertex, false);
    renderer.setClientArray(TGLClientArray::normal, false);
    renderer.setClientArray(TGLClientArray::color, false);
    renderer.setClientArray(TGLClientArray::texCoord, false);
    const auto drawPoints = [&shape, n](GLenum mode) {
        glBegin(mode);
        for (int i = 0; i < n; ++i) {
            const TVec3& p = shape.point(i);
            glVertex3f(p.x, p.y, p.z);
        }
        glEnd();
    };
    if (n >= 3) {
        // The face behind its outline.
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pushes the fill slightly back in depth, so that the outline on the same plane is not
        // hidden in places.
        glPolygonOffset(1, 1);
        glColor4f(face.x, face.y, face.z, 1);
        drawPoints(n == 4 ? GL_QUADS : GL_TRIANGLES);
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
    // Two pixels wide, so that a line alone reads in a small cell.
    glLineWidth(2);
    glColor4f(edge.x, edge.y, edge.z, 1);
    // A loop closes the outline; with two points it would run over the same segment twice.
    drawPoints(n == 2 ? GL_LINES : GL_LINE_LOOP);
    glLineWidth(1);
    // The colours were set by direct GL calls, so the renderer's remembered colour no longer
    // holds.
    renderer.forgetColor();
}
