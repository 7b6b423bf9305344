/*
 * Sets the camera and the lights in fixed-function OpenGL and hands the render lists on to the
 * list painter. paint first runs loadProjection, which leaves the model view at the identity, then
 * gives the lists the view's matrices, since each item is drawn under a final matrix of its own.
 * The number of scene lights in use is kept in the renderer, so that a later call can switch off
 * those no longer needed or go back to the head light.
 */
#include "render/gl/TModelPainter.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "render/TRenderLists.h"
#include "render/gl/TGLRenderer.h"

namespace {

// p * m with the division by w (row-vector convention).
TPoint3 transformed(const TPoint3& p, const TMatrix& m) {
    double out[4];
    for (int c = 0; c < 4; ++c)
        out[c] = p.x * m.m[0][c] + p.y * m.m[1][c] + p.z * m.m[2][c] + m.m[3][c];
    // A w of 0 cannot be divided by; the sums are then returned as they are.
    const double w = out[3] != 0 ? out[3] : 1;
    return {out[0] / w, out[1] / w, out[2] / w};
}

// Rounds each coordinate to single precision before a matrix is applied: 0.1 becomes about
// 0.1000000015.
TPoint3 narrowed(const TPoint3& p) { return {double(float(p.x)), double(float(p.y)), double(float(p.z))}; }

}  // namespace

void setDefaultLight() {
    const GLfloat ambient[4] = {0.1f, 0.1f, 0.1f, 1};
    const GLfloat white[4] = {1, 1, 1, 1};
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_SPECULAR, white);
    glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 180);
    glEnable(GL_LIGHT0);
}

bool setupGLLight(int n, const TSceneLight& light, const TMatrix& m) {
    if (!light.enabled)
        return false;
    const GLenum id = GLenum(GL_LIGHT0 + n);
    const TPoint3 p = transformed(narrowed(light.position), m);
    const TPoint3 t = light.kind == TSceneLight::point ? TPoint3() : transformed(narrowed(light.target), m);
    GLfloat position[4] = {GLfloat(p.x), GLfloat(p.y), GLfloat(p.z), 1};
    // With w at 0 OpenGL takes the vector as the direction towards the light: under an identity m,
    // a light at (0, 10, 0) aimed at the origin gives (0, 10, 0, 0).
    if (light.kind == TSceneLight::directional) {
        position[0] = GLfloat(p.x - t.x);
        position[1] = GLfloat(p.y - t.y);
        position[2] = GLfloat(p.z - t.z);
        position[3] = 0;
    }
    glLightfv(id, GL_POSITION, position);
    if (light.kind == TSceneLight::spot) {
        TPoint3 d = t - p;
        const double len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // A light lying on its target has length 0, and dividing by it would give NaN.
        if (len > 0)
            d = {d.x / len, d.y / len, d.z / len};
        const GLfloat direction[3] = {GLfloat(d.x), GLfloat(d.y), GLfloat(d.z)};
        glLightfv(id, GL_SPOT_DIRECTION, direction);
        // OpenGL takes cone angles of 0 to 90 degrees only.
        glLightf(id, GL_SPOT_CUTOFF, GLfloat(std::clamp(light.cutoff, 0.0, 90.0)));
    } else {
        glLightf(id, GL_SPOT_CUTOFF, 180);
    }
    glLightfv(id, GL_DIFFUSE, light.color);
    glEnable(id);
    return true;
}

void loadProjection(TGLRenderer& renderer, const TViewMatrices& view, bool clearDepth) {
    if (clearDepth)
        glClear(GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(&view.projection.m[0][0]);
    // OpenGL multiplies a light's position by the model view current when it is set, so the
    // identity must be loaded before the lights for their eye-space values to stay unchanged.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (!renderer.sceneLights().empty()) {
        int used = 0;
        const int limit = std::max(renderer.caps().maxLights, 1);
        for (const TSceneLight& light : renderer.sceneLights()) {
            if (used >= limit)
                break;
            // A disabled light takes no number, so the enabled ones are numbered without gaps and
            // only they count towards the limit.
            if (setupGLLight(used, light, view.modelView))
                ++used;
        }
        // Coming from the head light, sceneLightsUsed() is 0 and the loop below has nothing to do,
        // so light 0 is switched off here.
        if (used == 0)
            glDisable(GL_LIGHT0);
        // With three lights set last time and one now, lights 1 and 2 go off.
        for (int n = used; n < renderer.sceneLightsUsed(); ++n)
            glDisable(GLenum(GL_LIGHT0 + n));
        // At least 1 even when no light could be set, so that the other branch still sees that the
        // head light must be restored.
        renderer.setSceneLightsUsed(std::max(used, 1));
    } else {
        // Back to the head light once scene lights were set.
        if (renderer.sceneLightsUsed() > 0) {
            setDefaultLight();
            for (int n = 1; n < renderer.sceneLightsUsed(); ++n)
                glDisable(GLenum(GL_LIGHT0 + n));
            renderer.setSceneLightsUsed(0);
        }
        glLightfv(GL_LIGHT0, GL_POSITION, view.light);
    }
    renderer.setCap(TGLCap::depthTest, true);
}

void loadWorldMatrix(const TViewMatrices& view) {
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(&view.modelView.m[0][0]);
}

TModelPainter::TModelPainter(TGLRenderer& renderer) : renderer_(renderer), painter_(renderer) {}

bool TModelPainter::paint(TLDSubFileRenderHelper& lists, const TViewMatrices& view, const TRenderPassOptions& options,
                          TLDSubFileRenderHelper* preview) {
    loadProjection(renderer_, view);
    lists.setRendererHasVbo(renderer_.vboInUse());
    lists.setBaseMatrix(view.modelView);
    lists.setView(view.projection, 0);
    if (preview)
        preview->setRendererHasVbo(renderer_.vboInUse());
    return painter_.render(lists, options, preview);
}
