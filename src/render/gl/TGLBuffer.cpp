#include "render/gl/TGLBuffer.h"

#include <GL/glew.h>

bool TGLBuffer::uploadBytes(bool elements, const unsigned char* bytes, size_t byteSize, bool unbind) {
    target_ = elements ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
    name_ = 0;
    pinned_ = false;
    GLuint id = 0;
    glGenBuffers(1, &id);
    if (id == 0)
        return false;
    name_ = id;
    while (glGetError() != GL_NO_ERROR) {
    }
    glBindBuffer(target_, name_);
    glBufferData(target_, GLsizeiptr(byteSize), bytes, GL_STATIC_DRAW);
    if (glGetError() != GL_NO_ERROR) {
        glBindBuffer(target_, 0);
        glDeleteBuffers(1, &id);
        name_ = 0;
        return false;
    }
    if (unbind)
        glBindBuffer(target_, 0);
    return true;
}

bool TGLBuffer::wrapBytes(bool elements, const unsigned char* bytes, size_t byteSize, bool unbind) {
    if (!GLEW_AMD_pinned_memory || byteSize == 0)
        return uploadBytes(elements, bytes, byteSize, unbind);
    target_ = elements ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
    name_ = 0;
    pinned_ = false;
    GLuint id = 0;
    glGenBuffers(1, &id);
    if (id == 0)
        return false;
    while (glGetError() != GL_NO_ERROR) {
    }
    glBindBuffer(GL_EXTERNAL_VIRTUAL_MEMORY_BUFFER_AMD, id);
    glBufferData(GL_EXTERNAL_VIRTUAL_MEMORY_BUFFER_AMD, GLsizeiptr(byteSize), bytes, GL_STATIC_DRAW);
    const bool ok = glGetError() == GL_NO_ERROR;
    glBindBuffer(GL_EXTERNAL_VIRTUAL_MEMORY_BUFFER_AMD, 0);
    if (!ok) {
        glDeleteBuffers(1, &id);
        return uploadBytes(elements, bytes, byteSize, unbind);
    }
    name_ = id;
    pinned_ = true;
    if (!unbind)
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
    glBindBuffer(elements ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER, name_);
    return name_ != 0;
}
