// An OpenGL frame buffer object with a depth and a colour render buffer, optionally
// multisampled. Frame presentation keeps one; the exports make their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/TRect.h"
#include "foundation/TString.h"

class TLogSink;

// Turns a picture of rows (bottom row first, as OpenGL reads them) upside down in place.
void flipPictureRows(uint8_t* pixels, size_t rowBytes, int rows);
// RGB pixels to RGBA: alpha 0 where a pixel is exactly the colour 0xRRGGBB, else 255.
void alphaFromBackground(const uint8_t* rgb, size_t pixelCount, uint32_t bgColor, uint8_t* rgba);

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

    // Reads the picture back and writes it as a PNG file (RGB; RGBA with the pixels of exactly
    // bgColor transparent). False without a frame buffer object (nothing logged) or when the file
    // could not be written.
    bool savePng(const TString& fileName, bool transparent, uint32_t bgColor) const;

    // A picture read before (rows from the bottom, 3 bytes a pixel, no padding) written as
    // savePng writes this buffer's.
    static bool savePixelsPng(std::vector<uint8_t> rgb, int width, int height, const TString& fileName,
                              bool transparent, uint32_t bgColor);

    // OpenGL 3.0 or the framebuffer extension; logged through the sink.
    static bool isSupported(const TVersionNr& glVersion, bool hasFramebufferExtension, TLogSink* log);

private:
    unsigned framebuffer_ = 0;
    unsigned depthBuffer_ = 0;
    unsigned colorBuffer_ = 0;
    int width_ = 0;
    int height_ = 0;
};
