#include "render/gl/TGLTexture.h"

#include <GL/glew.h>

#include "foundation/TLogManager.h"
#include "foundation/image/TImageData.h"
#include "ldraw/library/TLDTexture.h"
#include "render/texture/TTexture.h"

namespace {

GLint glWrap(TTextureWrap wrap) {
    switch (wrap) {
        case twClampToEdge: return GL_CLAMP_TO_EDGE;
        case twRepeat: return GL_REPEAT;
        default: return GL_CLAMP_TO_BORDER;
    }
}

void clearErrors() {
    while (glGetError() != GL_NO_ERROR) {
    }
}

// Keeps the GL texture of a library entry with the entry.
class TGLEntryBinding : public TLDTextureBinding {
public:
    explicit TGLEntryBinding(std::unique_ptr<TTexture> texture) : texture_(std::move(texture)) {}
    ~TGLEntryBinding() override { releaseGL(); }
    void releaseGL() override {
        if (texture_)
            releaseTextureGL(*texture_);
    }
    TTexture* texture() const { return texture_.get(); }

private:
    std::unique_ptr<TTexture> texture_;
};

}  // namespace

bool uploadTexture(TTexture& texture, TLogSink* log) {
    if (!texture.image() || texture.imageWidth() <= 0) {
        texture.setUploadFailed();
        return false;
    }
    texture.applyLimits(textureLimits());
    clearErrors();
    GLuint name = 0;
    glGenTextures(1, &name);
    if (name == 0 || glGetError() != GL_NO_ERROR) {
        if (name != 0)
            glDeleteTextures(1, &name);
        texture.setUploadFailed();
        return false;
    }
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, glWrap(texture.wrapS()));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, glWrap(texture.wrapT()));
    const GLint filter = texture.linearFilter() ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    texture.makeMipmaps() && texture.linearFilter() ? GL_LINEAR_MIPMAP_LINEAR : filter);

    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    if (alignment != 1)
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    TImageData scratch;
    const TImageData* pixels = texture.uploadPixels(scratch, log ? log : defaultLog());
    bool ok = false;
    if (pixels) {
        const GLenum format = pixels->hasAlpha() ? GL_RGBA : GL_RGB;
        clearErrors();
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), texture.texWidth(), texture.texHeight(), 0, format,
                     GL_UNSIGNED_BYTE, pixels->pixels());
        const GLenum error = glGetError();
        if (error != GL_NO_ERROR) {
            logIf(log ? log : defaultLog(), logLevelError, "Loading of texture data failed (glTexImage2D -> %i).",
                  int(error));
        } else {
            ok = true;
            if (texture.makeMipmaps() && glGenerateMipmap)
                glGenerateMipmap(GL_TEXTURE_2D);
        }
    }
    if (alignment != 1)
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    if (!ok) {
        glBindTexture(GL_TEXTURE_2D, 0);
        glDeleteTextures(1, &name);
        texture.setUploadFailed();
        return false;
    }
    texture.setUploaded(name);
    return true;
}

bool bindTexture(TTexture& texture, bool uploadIfNeeded) {
    if (texture.glName() != 0) {
        glBindTexture(GL_TEXTURE_2D, texture.glName());
        return true;
    }
    if (!uploadIfNeeded || texture.uploadFailed())
        return false;
    return uploadTexture(texture, nullptr);
}

void releaseTextureGL(TTexture& texture) {
    GLuint name = texture.glName();
    if (name == 0)
        return;
    glDeleteTextures(1, &name);
    texture.forgetGLName();
}

TTexture* textureOfEntry(TLDTexture& entry) {
    auto* binding = dynamic_cast<TGLEntryBinding*>(entry.binding());
    if (!binding) {
        // A picture still being read is not bound yet; the next frame asks again.
        if (entry.state() == tsNotLoaded)
            return nullptr;
        entry.setBinding(std::make_unique<TGLEntryBinding>(makeLibraryTexture(entry, textureLimits())));
        binding = static_cast<TGLEntryBinding*>(entry.binding());
    }
    return binding->texture();
}
