// The renderer's cache of fixed-function state.
#include <GL/glew.h>

#include "render/gl/TGLRenderer.h"

namespace {
// Indexed by int(TGLCap), so the entries have to follow the order of the enumerators; otherwise
// setCap would switch one capability and record another in capOn_.
constexpr GLenum capEnum[glCapCount] = {GL_DEPTH_TEST,  GL_LIGHTING, GL_POLYGON_STIPPLE,
                                        GL_TEXTURE_2D, GL_BLEND,    GL_COLOR_LOGIC_OP};
constexpr GLenum arrayEnum[glClientArrayCount] = {GL_VERTEX_ARRAY, GL_COLOR_ARRAY, GL_NORMAL_ARRAY,
                                                  GL_TEXTURE_COORD_ARRAY};
}  // namespace

// The cached flag alone decides whether GL is called, so code that toggles one of these
// capabilities directly can make setCap skip a call that is needed.
void TGLRenderer::setCap(TGLCap cap, bool on) {
    bool& flag = capOn_[int(cap)];
    if (flag == on)
        return;
    if (on)
        glEnable(capEnum[int(cap)]);
    else
        glDisable(capEnum[int(cap)]);
    flag = on;
}

void TGLRenderer::unbindBuffers() {
    if (vboInUse()) {
        // With buffer 0 bound, GL reads array and index pointers as client memory addresses
        // instead of offsets into a buffer object.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
}

void TGLRenderer::setClientArray(TGLClientArray array, bool on) {
    bool& flag = arrayOn_[int(array)];
    if (flag == on)
        return;
    if (on)
        glEnableClientState(arrayEnum[int(array)]);
    else
        glDisableClientState(arrayEnum[int(array)]);
    flag = on;
    // Drawing from the colour array leaves GL's current colour undefined, so the cached one must
    // not serve to skip a later glColor4f.
    if (on && array == TGLClientArray::color)
        colorKnown_ = false;
}

// Culling and two-sided lighting change together, because back faces have to survive culling to be
// lit at all.
void TGLRenderer::setTwoSideLighting(bool on) {
    if (twoSideLightingOn_ == on)
        return;
    if (on)
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, on ? 1 : 0);
    twoSideLightingOn_ = on;
}

void TGLRenderer::setWireframe(bool on) {
    if (wireframeOn_ == on)
        return;
    glPolygonMode(GL_FRONT_AND_BACK, on ? GL_LINE : GL_FILL);
    wireframeOn_ = on;
}

void TGLRenderer::setTexEnvMode(int mode) {
    if (texEnvMode_ == mode)
        return;
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, mode);
    texEnvMode_ = mode;
}

void TGLRenderer::setColor(float red, float green, float blue, float alpha) {
    const float c[4] = {red, green, blue, alpha};
    if (colorKnown_ && !arrayOn_[int(TGLClientArray::color)] && c[0] == color_[0] && c[1] == color_[1] &&
        c[2] == color_[2] && c[3] == color_[3])
        return;
    glColor4f(red, green, blue, alpha);
    for (int i = 0; i < 4; ++i)
        color_[i] = c[i];
    colorKnown_ = true;
}

void TGLRenderer::bindTexture2D(unsigned name) {
    if (boundTexture_ == name)
        return;
    glBindTexture(GL_TEXTURE_2D, name);
    boundTexture_ = name;
}

// Sends the states to GL unconditionally instead of through the setters, which trust the cache: if
// GL_LIGHTING was turned on elsewhere while capOn_ still says false, setCap(lighting, false) would
// return without a GL call.
void TGLRenderer::resetStateCache() {
    for (int i = 0; i < glCapCount; ++i) {
        const bool on = TGLCap(i) == TGLCap::depthTest;
        if (on)
            glEnable(capEnum[i]);
        else
            glDisable(capEnum[i]);
        capOn_[i] = on;
    }
    for (int i = 0; i < glClientArrayCount; ++i) {
        glDisableClientState(arrayEnum[i]);
        arrayOn_[i] = false;
    }
    glEnable(GL_CULL_FACE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
    twoSideLightingOn_ = false;
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    wireframeOn_ = false;
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    texEnvMode_ = GL_MODULATE;
    // No colour is sent here; the next setColor reaches GL whatever its value.
    colorKnown_ = false;
    glBindTexture(GL_TEXTURE_2D, 0);
    boundTexture_ = 0;
}
