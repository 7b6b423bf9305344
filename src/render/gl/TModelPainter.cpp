#include "render/gl/TModelPainter.h"

#include <GL/glew.h>

#include "render/TRenderLists.h"
#include "render/gl/TGLRenderer.h"

void loadViewPass(TGLRenderer& renderer, const TViewMatrices& view, bool clearDepth) {
    if (clearDepth)
        glClear(GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(&view.projection.m[0][0]);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glLightfv(GL_LIGHT0, GL_POSITION, view.light);
    renderer.setCap(TGLCap::depthTest, true);
}

void loadWorldMatrix(const TViewMatrices& view) {
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(&view.modelView.m[0][0]);
}

TModelPainter::TModelPainter(TGLRenderer& renderer) : renderer_(renderer), painter_(renderer) {}

bool TModelPainter::paint(TLDSubFileRenderHelper& lists, const TViewMatrices& view, const TRenderPassOptions& options,
                          TLDSubFileRenderHelper* preview) {
    loadViewPass(renderer_, view);
    lists.setRendererHasVbo(renderer_.vboInUse());
    lists.setBaseMatrix(view.modelView);
    lists.setView(view.projection, 0);
    if (preview)
        preview->setRendererHasVbo(renderer_.vboInUse());
    return painter_.render(lists, options, preview);
}
