// An OpenGL frame buffer object with a depth and a colour render buffer, optionally
// multisampled. Frame presentation keeps one; the exports make their own.
#pragma once

#include "foundation/TRect.h"

class TLogSink;

class TFrameBuffer {
public:
    TFrameBuffer() = default;
    TFrameBuffer(const TFrameBuffer&) = delete;
    TFrameBuffer& operator=(const TFrameBuffer&) = delete;

    // (Re)creates the object for that size; samples > 0 asks for a multisampled one. On success
    // the framebuffer stays bound as the draw framebuffer. Reads the renderer's capabilities.
    bool init(int width, int height, int samples);
    // Deletes the render buffers and the framebuffer; width and height stay.
    void release();
    bool exists() const { return framebuffer_ != 0; }
    unsigned framebuffer() const { return framebuffer_; }
    unsigned depthBuffer() const { return depthBuffer_; }
    unsigned colorBuffer() const { return colorBuffer_; }
    // The size of the last init.
    int width() const { return width_; }
    int height() const { return height_; }

    // OpenGL 3.0 or the framebuffer extension; logged through the sink.
    static bool isSupported(const TVersionNr& glVersion, bool hasFramebufferExtension, TLogSink* log);

private:
    unsigned framebuffer_ = 0;
    unsigned depthBuffer_ = 0;
    unsigned colorBuffer_ = 0;
    int width_ = 0;
    int height_ = 0;
};
