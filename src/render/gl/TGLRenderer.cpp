#include "render/gl/TGLRenderer.h"

#include <GL/glew.h>

#include "foundation/TLogManager.h"
#include "render/gl/TGLContextLock.h"

namespace {
TGLRenderer* globalRenderer = nullptr;
}

TGLRenderer* glRenderer() { return globalRenderer; }
void setGlRenderer(TGLRenderer* renderer) { globalRenderer = renderer; }

TGLRenderer::TGLRenderer() { initDefaults(); }

TGLRenderer::~TGLRenderer() {
    // The OpenGL objects went with deinitPlatform while the context was current; without a
    // context only the names are forgotten.
    if (platformReady)
        frameBuffer.release();
    if (globalRenderer == this)
        globalRenderer = nullptr;
}

bool TGLRenderer::conLineMethodAvailable(int method) const {
    switch (method) {
        case 0: return true;
        case 1: return glslUsable && conLineShaderVer != nullptr;
        case 2: return geometryShaderAvailable && conLineShaderGeo != nullptr;
        default: return false;
    }
}

void TGLRenderer::reserveAttribFlag(int location) {
    if (location < 0)
        return;
    if (location >= attribArrayCapacity())
        attribArrayOn_.resize(size_t(location) + 4, 0);
    attribArrayOn_[size_t(location)] = 0;
}

bool TGLRenderer::attribArrayFlag(int location) const {
    return location >= 0 && location < attribArrayCapacity() && attribArrayOn_[size_t(location)] != 0;
}

void TGLRenderer::setAttribArrayFlag(int location, bool on) {
    if (location >= 0 && location < attribArrayCapacity())
        attribArrayOn_[size_t(location)] = on ? 1 : 0;
}

void TGLRenderer::deinitPlatform() {
    TLogWriter log(logLevelProgress, TLogWriter::closeDone, "Deinitializing render manager");
    if (links_.fonts)
        links_.fonts->dropGlyphTextures();
    if (links_.windows)
        links_.windows->resetAllDisplayLists();
    if (links_.library)
        links_.library->releaseGL();
    conLineShaderVer.reset();
    conLineShaderGeo.reset();
    frameBuffer.release();
    platformReady = false;
}

void TGLRenderer::libraryOptionChanged(int option) {
    if (option != 9)
        return;
    {
        TGLContextLock lock;
        frameBuffer.release();
    }
    if (links_.windows)
        links_.windows->requestRedraw(-1);
}
