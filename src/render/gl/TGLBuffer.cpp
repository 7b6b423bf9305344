/*
 * Creates OpenGL vertex or element buffers, either from a copy of the bytes or, with AMD's pinned
 * memory, over the caller's own memory. Each fill starts by setting the name to 0, so a buffer
 * still held must be released first.
 */
#include "render/gl/TGLBuffer.h"

#include <GL/glew.h>

bool TGLBuffer::uploadBytes(bool elements, const unsigned char* bytes, size_t byteSize, bool unbind) {
    return fill(elements, bytes, byteSize, unbind, false);
}

// When pinned, the bytes must stay allocated until the buffer is released. Empty data takes the
// copying way.
bool TGLBuffer::wrapBytes(bool elements, const unsigned char* bytes, size_t byteSize, bool unbind) {
    return fill(elements, bytes, byteSize, unbind, GLEW_AMD_pinned_memory && byteSize > 0);
}

bool TGLBuffer::fill(bool elements, const unsigned char* bytes, size_t byteSize, bool unbind, bool inPlace) {
    target_ = elements ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
    name_ = 0;
    pinned_ = false;
    GLuint id = 0;
    glGenBuffers(1, &id);
    if (id == 0)
        return false;
    while (glGetError() != GL_NO_ERROR) {
    }
    // Client memory read in place is given on its own target; the buffer is then bound where
    // it is used.
    const GLenum target = inPlace ? GL_EXTERNAL_VIRTUAL_MEMORY_BUFFER_AMD : target_;
    glBindBuffer(target, id);
    glBufferData(target, GLsizeiptr(byteSize), bytes, GL_STATIC_DRAW);
    const bool ok = glGetError() == GL_NO_ERROR;
    if (!ok || unbind || inPlace)
        glBindBuffer(target, 0);
    // The second call has inPlace false, so the retry happens at most once.
    if (!ok) {
        glDeleteBuffers(1, &id);
        // A driver that refuses the memory gets a copy.
        return inPlace && fill(elements, bytes, byteSize, unbind, false);
    }
    name_ = id;
    pinned_ = inPlace;
    if (inPlace && !unbind)
        glBindBuffer(target_, name_);
    return true;
}

void TGLBuffer::release() {
    if (name_ == 0)
        return;
    GLuint id = name_;
    glDeleteBuffers(1, &id);
    name_ = 0;
    pinned_ = false;
}

bool TGLBuffer::bind(bool elements) const {
    // Without a buffer this binds 0, which clears the target, and returns false.
    glBindBuffer(elements ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER, name_);
    return name_ != 0;
}
