// An OpenGL buffer object holding one uploaded array; the owner deletes it.
#pragma once

#include <cstddef>

class TGLBuffer {
public:
    unsigned name = 0;
    unsigned target = 0;  // GL_ARRAY_BUFFER or GL_ELEMENT_ARRAY_BUFFER, set by the last upload

    // Creates the buffer and fills it (static draw); false, with no buffer left, when the
    // driver refuses. unbind: the target is bound to 0 afterwards.
    bool upload(bool elements, size_t byteSize, const void* data, bool unbind);
    // Deletes the buffer object when there is one.
    void release();
    bool exists() const { return name != 0; }
    // Where a draw call reads the array from: binds the buffer and answers offset 0, or, with no
    // buffer (never uploaded, or the upload failed), unbinds the target and answers the client array.
    const void* source(bool elements, const void* clientArray) const;
};
