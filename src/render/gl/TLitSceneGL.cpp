/*
 * Sets up a projection, an identity model-view and one light, then has drawManipDrawing draw the
 * arrays.
 */
#include "render/gl/TLitSceneGL.h"

#include <GL/glew.h>

#include "foundation/TMatrix.h"
#include "render/TManipDrawing.h"
#include "render/gl/TGLRenderer.h"
#include "render/gl/TManipDrawingGL.h"

void drawLitScene(const TManipDrawing& drawing, const TMatrix& projection) {
    TGLRenderer* renderer = glRenderer();
    if (!renderer || drawing.points.empty())
        return;
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(&projection.m[0][0]);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The fourth component 0 makes this a direction. It is set under the identity matrix, so the
    // drawing's own matrix does not turn the light.
    const GLfloat light[4] = {0.0f, 0.5f, 1.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, light);
    renderer->setCap(TGLCap::depthTest, true);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1, 1);
    drawManipDrawing(*renderer, drawing);
    glDisable(GL_POLYGON_OFFSET_FILL);
}
