/*
 * Turns decoded pictures into GL textures and draws them as single quads. The draw functions go
 * through bindTexture, which binds an existing GL name or, when allowed, uploads the picture once;
 * a failed upload is marked in the texture and not tried again from there. The GL name lives in
 * the TTexture, so deleting the GL texture and forgetting the name belong together. Textures of
 * library entries are owned by a binding object stored with the entry, which deletes the GL
 * texture when it is destroyed.
 */
#include "render/gl/TGLTexture.h"

#include <GL/glew.h>

#include "foundation/TLogManager.h"
#include "foundation/image/TImageData.h"
#include "ldraw/library/TLDTexture.h"
#include "render/gl/TGLRenderer.h"
#include "render/texture/TTexture.h"

namespace {

// Values other than clamp to edge and repeat, unknown ones included, end up as clamp to border.
GLint glWrap(TTextureWrap wrap) {
    switch (wrap) {
        case twClampToEdge: return GL_CLAMP_TO_EDGE;
        case twRepeat: return GL_REPEAT;
        default: return GL_CLAMP_TO_BORDER;
    }
}

// GL can hold several error flags and glGetError returns one at a time, so the loop runs until
// none is left; a later glGetError then speaks only of calls made after this.
void clearErrors() {
    while (glGetError() != GL_NO_ERROR) {
    }
}

// Keeps the GL texture of a library entry with the entry.
class TGLEntryBinding : public TLDTextureBinding {
public:
    explicit TGLEntryBinding(std::unique_ptr<TTexture> texture) : texture_(std::move(texture)) {}
    // The GL texture has to go before texture_ does, since its name is stored in that object; the
    // context must be current here.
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
        // The mark keeps bindTexture from trying the same hopeless upload again on every draw.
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
    // Rows are read as packed without padding: an RGB picture 3 pixels wide has rows of 9 bytes,
    // where an alignment of 4 would make GL step 12 bytes and skew the picture.
    if (alignment != 1)
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Declared out here because the returned pointer may refer to it; it has to live until
    // glTexImage2D has copied the pixels.
    TImageData scratch;
    const TImageData* pixels = texture.uploadPixels(scratch, log ? log : defaultLog());
    bool ok = false;
    if (pixels) {
        const GLenum format = pixels->hasAlpha() ? GL_RGBA : GL_RGB;
        // An older error would otherwise be taken for a failure of glTexImage2D.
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
    // Runs on the failure path too, so the caller gets its alignment back either way.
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
    // A successful upload leaves the new texture bound, so no further bind is needed; the null log
    // selects defaultLog().
    return uploadTexture(texture, nullptr);
}

void releaseTextureGL(TTexture& texture) {
    GLuint name = texture.glName();
    if (name == 0)
        return;
    glDeleteTextures(1, &name);
    // With the name forgotten, bindTexture sees 0 and uploads again instead of binding a deleted
    // name.
    texture.forgetGLName();
}

TTexture* textureOfEntry(TLDTexture& entry) {
    // The cast gives null both for an entry without a binding and for a binding of another class;
    // either gets a new one below, once the entry has left tsNotLoaded.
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

namespace {

// The quad's corners (x0, y0) .. (x1, y1) in the corner order of the texture coordinates.
void texturedQuad(const TTexture& texture, const TVec3 corners[4]) {
    const float u = texture.uMax(), v = texture.vMax();
    const float coords[4][2] = {{0, 0}, {0, v}, {u, v}, {u, 0}};
    glBegin(GL_QUADS);
    for (int i = 0; i < 4; ++i) {
        glTexCoord2f(coords[i][0], coords[i][1]);
        glVertex3f(corners[i].x, corners[i].y, corners[i].z);
    }
    glEnd();
}

void setWhiteColor(bool alpha) {
    if (alpha)
        glColor4f(1, 1, 1, 1);
    else
        glColor3f(1, 1, 1);
    // The colour was set past the renderer's cache; without this, a setColor with the formerly
    // cached value could return early and leave white in force.
    if (TGLRenderer* renderer = glRenderer())
        renderer->forgetColor();
}

// Binds before touching the colour or the matrix, so a false answer leaves both as they were.
bool drawPixelRect(TTexture& texture, bool uploadIfNeeded, float x, float y, float w, float h, bool setWhite) {
    if (!bindTexture(texture, uploadIfNeeded))
        return false;
    if (setWhite)
        setWhiteColor(true);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // For x = 10 and w = 16 the quad spans 9.5 to 25.5.
    glTranslatef(-0.5f, -0.5f, 0);
    const TVec3 corners[4] = {TVec3(x, y, 0), TVec3(x, y + h, 0), TVec3(x + w, y + h, 0), TVec3(x + w, y, 0)};
    texturedQuad(texture, corners);
    glPopMatrix();
    return true;
}

}  // namespace

bool draw2D(TTexture& texture, bool uploadIfNeeded, float x, float y, bool setWhite) {
    return drawPixelRect(texture, uploadIfNeeded, x, y, float(texture.imageWidth()), float(texture.imageHeight()),
                         setWhite);
}

bool draw2DPart(TTexture& texture, bool uploadIfNeeded, float x, float y, float width, float height, float maxScale,
                bool setWhite) {
    const TTexturePlacement p = texture.placeInRect(x, y, width, height, maxScale);
    return drawPixelRect(texture, uploadIfNeeded, p.x, p.y, p.width, p.height, setWhite);
}

bool draw3D(TTexture& texture, bool uploadIfNeeded, const TRect& rect, bool setWhite, float z) {
    if (!bindTexture(texture, uploadIfNeeded))
        return false;
    if (setWhite)
        setWhiteColor(false);
    glNormal3f(0, 0, -1);
    const float x = float(rect.x), y = float(rect.y), w = float(rect.w), h = float(rect.h);
    const TVec3 corners[4] = {TVec3(x, y, z), TVec3(x, y + h, z), TVec3(x + w, y + h, z), TVec3(x + w, y, z)};
    texturedQuad(texture, corners);
    return true;
}

// Leaves the current colour alone, so under GL_MODULATE the caller's colour tints the picture.
bool drawQuad3D(TTexture& texture, bool uploadIfNeeded, const TVec3 corners[4], const TVec3& normal) {
    if (!bindTexture(texture, uploadIfNeeded))
        return false;
    glNormal3f(normal.x, normal.y, normal.z);
    texturedQuad(texture, corners);
    return true;
}
