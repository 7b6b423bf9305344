/*
 * Keeps one OpenGL framebuffer with its depth and colour render buffers and turns its pixels into
 * PNG files. init either builds all three objects or releases what it made, so a framebuffer name
 * other than 0 marks a complete buffer. savePng reads the pixels back and hands them to
 * savePixelsPng, where pictures put together elsewhere enter too; there the rows are turned over,
 * alpha is added on request and the file is written. The objects live until release or the next
 * init, and both need the OpenGL context current.
 */
#include "render/gl/TFrameBuffer.h"

#include <GL/glew.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "foundation/image/TImageData.h"
#include "foundation/image/TPngEncoder.h"
#include "foundation/platform/FileSys.h"

#include "foundation/TLogManager.h"
#include "render/gl/TGLRenderer.h"

bool TFrameBuffer::isSupported(const TVersionNr& glVersion, bool hasFramebufferExtension, TLogSink* log) {
    if (glVersion.key() > 29999 || hasFramebufferExtension) {
        logIf(log, logLevelInfo, "Frame Buffer Objects are supported.");
        return true;
    }
    logIf(log, logLevelWarning, "Frame Buffer Objects are not supported, related features will not be used.");
    return false;
}

void TFrameBuffer::release() {
    if (depthBuffer_ != 0)
        glDeleteRenderbuffers(1, &depthBuffer_);
    if (colorBuffer_ != 0)
        glDeleteRenderbuffers(1, &colorBuffer_);
    if (framebuffer_ != 0)
        glDeleteFramebuffers(1, &framebuffer_);
    // Zeroed names make a second release harmless and let exists() answer false.
    depthBuffer_ = colorBuffer_ = framebuffer_ = 0;
}

namespace {

// Storage for the bound render buffer; multisampled when asked.
GLenum allocateStorage(bool multisampled, int samples, GLenum format, int width, int height) {
    if (multisampled)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
    else
        glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
    // Tells of this allocation alone only when no older error is pending; init empties the queue
    // and checks after each step for that reason.
    return glGetError();
}

}  // namespace

bool TFrameBuffer::init(int w, int h, int samples) {
    TLogWriter log(logLevelProgress, TLogWriter::closeDone, "Frame Buffer Object init");
    const TGLRenderer* r = glRenderer();
    // Checked before release, so a refusal here leaves an existing buffer as it was.
    if (!r || !r->caps().fboSupported) {
        logIf(&log, logLevelError, "Frame Buffer Objects are not supported, related features will not be used.");
        return false;
    }
    release();
    width_ = w;
    height_ = h;

    // Errors left over from earlier calls would otherwise be blamed on the steps below.
    while (glGetError() != GL_NO_ERROR) {
    }
    glGenFramebuffers(1, &framebuffer_);
    GLenum err = glGetError();
    if (err == GL_NO_ERROR) {
        glGenRenderbuffers(1, &depthBuffer_);
        err = glGetError();
    }
    if (err == GL_NO_ERROR) {
        glGenRenderbuffers(1, &colorBuffer_);
        err = glGetError();
    }
    // release skips names that are 0, so it also cleans up when only some of the objects were
    // made.
    if (err != GL_NO_ERROR || framebuffer_ == 0 || depthBuffer_ == 0 || colorBuffer_ == 0) {
        logIf(&log, logLevelError, "Error #%i in the glGenFramebuffers/glGenRenderbuffers stage.", int(err));
        release();
        return false;
    }

    // A request for samples becomes a plain buffer when the driver reports a maximum of 0.
    const bool multisampled = samples > 0 && r->caps().fboSupported && r->caps().maxSamples > 0;
    bool ok = true;
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
    err = allocateStorage(multisampled, samples, GL_DEPTH_COMPONENT24, w, h);
    // Only depth has this second try with plain storage. If the colour buffer then does get
    // several samples, the counts differ and the completeness check below refuses the pair.
    if (err != GL_NO_ERROR)
        err = allocateStorage(false, 0, GL_DEPTH_COMPONENT24, w, h);
    if (err != GL_NO_ERROR) {
        logIf(&log, logLevelError, "Error #%i while setting up the depth buffer component.", int(err));
        release();
        return false;
    }

    glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer_);
    err = allocateStorage(multisampled, samples, GL_RGBA8, w, h);
    if (err != GL_NO_ERROR) {
        logIf(&log, logLevelError, "Error #%i while setting up the color buffer component.", int(err));
        ok = false;
    } else {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer_);
        const GLenum status = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER);
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            // The window's buffer becomes the draw target again before the incomplete object is
            // deleted.
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            logIf(&log, logLevelError, "Error while attaching the render buffers, frame buffer status code #%i",
                  int(status));
            ok = false;
        }
    }
    // Reached after success and after a colour or attachment error alike: drawing code that wants
    // multisampling has to enable it itself.
    glDisable(GL_MULTISAMPLE);
    if (!ok) {
        release();
        return false;
    }
    return true;
}

void flipPictureRows(uint8_t* pixels, size_t rowBytes, int rows) {
    // Besides saving work, this keeps size_t(rows) - 1 from wrapping round to a huge index when
    // rows is 0.
    if (rows < 2 || rowBytes == 0)
        return;
    std::vector<uint8_t> row(rowBytes);
    // The two ends walk towards each other. Of 5 rows, 0 and 4 change places, then 1 and 3, and
    // row 2 stays.
    for (size_t top = 0, bottom = size_t(rows) - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = pixels + top * rowBytes;
        uint8_t* b = pixels + bottom * rowBytes;
        std::memcpy(row.data(), a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, row.data(), rowBytes);
    }
}

// rgba needs room for 4 bytes a pixel. The comparison is exact: on background 0xFFFFFF the pixel
// FF FF FF gets alpha 0 and FF FF FE gets 255. Bits above the lowest 24 in bgColor would keep it
// from ever matching, so the caller masks them off.
void alphaFromBackground(const uint8_t* rgb, size_t pixelCount, uint32_t bgColor, uint8_t* rgba) {
    for (size_t i = 0; i < pixelCount; ++i) {
        const uint8_t* p = rgb + i * 3;
        uint8_t* q = rgba + i * 4;
        q[0] = p[0];
        q[1] = p[1];
        q[2] = p[2];
        const uint32_t c = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        q[3] = c == bgColor ? 0 : 255;
    }
}

bool TFrameBuffer::savePng(const TString& fileName, bool transparent, uint32_t bgColor) const {
    if (framebuffer_ == 0)
        return false;
    // Sizes in 64 bits: a big picture's byte count does not fit an int.
    const size_t pixelCount = size_t(width_) * size_t(height_);
    std::vector<uint8_t> rgb;
    try {
        rgb.resize(pixelCount * 3);
    } catch (const std::bad_alloc&) {
        TLogWriter log(logLevelProgress, TLogWriter::closeWithResult, "FBO PNG Export");
        logIf(&log, logLevelError, "Could not create or write png file \"%s\"", zplat::toNativePath(fileName.toUtf8()).c_str());
        return false;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    // The vector holds rows without padding. With alignment 4, a row of 5 pixels would take 16
    // bytes instead of 15, and the read would run past the end. The old value is put back
    // afterwards for other readers.
    if (alignment != 1)
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    if (alignment != 1)
        glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    // Moved, not copied, because the pixels of a big picture take a lot of memory.
    return savePixelsPng(std::move(rgb), width_, height_, fileName, transparent, bgColor);
}

bool TFrameBuffer::savePixelsPng(std::vector<uint8_t> rgb, int width, int height, const TString& fileName,
                                 bool transparent, uint32_t bgColor) {
    TLogWriter log(logLevelProgress, TLogWriter::closeWithResult, "FBO PNG Export");
    const size_t pixelCount = size_t(width) * size_t(height);
    const size_t rowBytes = size_t(width) * 3;
    // The size must match exactly, since the steps below index the vector by width and height
    // alone.
    if (width <= 0 || height <= 0 || rgb.size() != pixelCount * 3) {
        logIf(&log, logLevelError, "Could not create or write png file \"%s\"", zplat::toNativePath(fileName.toUtf8()).c_str());
        return false;
    }
    // OpenGL delivers the bottom row first, a PNG file starts with the top one.
    flipPictureRows(rgb.data(), rowBytes, height);

    TImageData image;
    bool ok = false;
    if (transparent) {
        std::vector<uint8_t> rgba;
        try {
            rgba.resize(pixelCount * 4);
        } catch (const std::bad_alloc&) {
            // Left empty, it skips the block below; ok stays false and the failure is logged at
            // the end.
            rgba.clear();
        }
        if (!rgba.empty()) {
            alphaFromBackground(rgb.data(), pixelCount, bgColor & 0xFFFFFFu, rgba.data());
            // The RGB pixels are no longer needed and are freed before encoding, so both copies
            // are not held longer than necessary.
            rgb = std::vector<uint8_t>();
            ok = image.adopt(width, height, true, std::move(rgba));
        }
    } else {
        ok = image.adopt(width, height, false, std::move(rgb));
    }
    std::string reason;
    if (ok)
        ok = writePngFile(image, zplat::toNativePath(fileName.toUtf8()), reason);
    if (!ok) {
        logIf(&log, logLevelError, "Could not create or write png file \"%s\"", zplat::toNativePath(fileName.toUtf8()).c_str());
        // Without an image the writer is not called and reason stays empty; only the general
        // message is logged then.
        if (!reason.empty())
            logIf(&log, logLevelError, "%s", reason.c_str());
        return false;
    }
    logIf(&log, logLevelInfo, "\"%s\" successfully created and saved to disk.", zplat::toNativePath(fileName.toUtf8()).c_str());
    return true;
}
