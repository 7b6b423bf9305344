// An OpenGL frame buffer object with a depth and a colour render buffer, optionally
// multisampled. Frame presentation keeps one; the exports make their own.
#pragma once

#include "foundation/TRect.h"

class TLogSink;

class TFrameBuffer {
public:
    unsigned framebuffer = 0;
    unsigned depthBuffer = 0;
    unsigned colorBuffer = 0;
    int width = 0;
    int height = 0;

    TFrameBuffer() = default;
    TFrameBuffer(const TFrameBuffer&) = delete;
    TFrameBuffer& operator=(const TFrameBuffer&) = delete;

    // (Re)creates the object for that size; samples > 0 asks for a multisampled one. On success
    // the framebuffer stays bound as the draw framebuffer. Reads the renderer's capabilities.
    bool init(int width, int height, int samples);
    // Deletes the render buffers and the framebuffer; width and height stay.
    void release();
    bool exists() const { return framebuffer != 0; }

    // OpenGL 3.0 or the framebuffer extension; logged through the sink.
    static bool isSupported(const TVersionNr& glVersion, bool hasFramebufferExtension, TLogSink* log);
};
