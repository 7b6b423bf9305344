// The pointer argument by which a GL call reads from the buffer object bound to its target,
// a byte offset past the buffer's start: the one place where an offset becomes a pointer.
#pragma once

#include <GL/glew.h>

#include <cstddef>

inline const GLvoid* bufferOffsetPointer(size_t bytes) { return reinterpret_cast<const GLvoid*>(bytes); }
