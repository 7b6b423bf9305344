#include "render/gl/TGLBuffer.h"

#include <GL/glew.h>

bool TGLBuffer::upload(bool elements, size_t byteSize, const void* data, bool unbind) {
    target = elements ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
    name = 0;
    GLuint id = 0;
    glGenBuffers(1, &id);
    if (id == 0)
        return false;
    name = id;
    while (glGetError() != GL_NO_ERROR) {
    }
    glBindBuffer(target, name);
    glBufferData(target, GLsizeiptr(byteSize), data, GL_STATIC_DRAW);
    if (glGetError() != GL_NO_ERROR) {
        glBindBuffer(target, 0);
        glDeleteBuffers(1, &id);
        name = 0;
        return false;
    }
    if (unbind)
        glBindBuffer(target, 0);
    return true;
}

void TGLBuffer::release() {
    if (name == 0)
        return;
    GLuint id = name;
    glDeleteBuffers(1, &id);
    name = 0;
}

const void* TGLBuffer::source(bool elements, const void* clientArray) const {
    const GLenum t = elements ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
    glBindBuffer(t, name);
    return name != 0 ? nullptr : clientArray;
}
