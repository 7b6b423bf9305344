#include "render/gl/TGLRenderer.h"

#include <GL/glew.h>

#include "foundation/TLogManager.h"
#include "render/gl/TGLContextLock.h"
#include "render/gl/TRenderMeshGL.h"
#include "render/texture/TTexture.h"

namespace {
// Each thread drawing on its own context has its own renderer.
thread_local TGLRenderer* globalRenderer = nullptr;
}

TGLRenderer* glRenderer() { return globalRenderer; }
void setGlRenderer(TGLRenderer* renderer) { globalRenderer = renderer; }

TGLRenderer::TGLRenderer() { initDefaults(); }

TGLRenderer::~TGLRenderer() {
    // The textures' OpenGL names went with deinitPlatform; only the objects are freed here.
    textures.clear();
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
    // Buffers of meshes that went meanwhile: deleted now, while their context is still current,
    // so that no name of this context reaches the next one.
    deleteOrphanedBuffers();
    conLineShaderVer.reset();
    conLineShaderGeo.reset();
    frameBuffer.release();
    freeTextures();
    platformReady = false;
}

TTexture* TGLRenderer::getTexture(const TString& name, bool load, bool useBlank, int width, int height) {
    const TImageData* image = links_.images ? links_.images->loadImage(name, load) : nullptr;
    if (!image && useBlank && links_.images) {
        TString key;
        image = links_.images->getBlankImage(width, height < 0 ? width : height, true, 2, key);
    }
    return textureFor(image);
}

TTexture* TGLRenderer::textureFor(const TImageData* image) {
    if (!image)
        return nullptr;
    for (const auto& t : textures)
        if (t->image() == image)
            return t.get();
    textures.push_back(std::make_unique<TTexture>(image, false, false));
    return textures.back().get();
}

void TGLRenderer::freeTextures() {
    for (const auto& t : textures) {
        GLuint name = t->glName();
        if (name != 0) {
            glDeleteTextures(1, &name);
            t->forgetGLName();
        }
    }
    textures.clear();
    ++texturesFreed_;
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
