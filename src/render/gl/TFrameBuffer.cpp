#include "render/gl/TFrameBuffer.h"

#include <GL/glew.h>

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
    depthBuffer_ = colorBuffer_ = framebuffer_ = 0;
}

namespace {

// Storage for the bound render buffer; multisampled when asked.
GLenum allocateStorage(bool multisampled, int samples, GLenum format, int width, int height) {
    if (multisampled)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
    else
        glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
    return glGetError();
}

}  // namespace

bool TFrameBuffer::init(int w, int h, int samples) {
    TLogWriter log(logLevelProgress, TLogWriter::closeDone, "Frame Buffer Object init");
    const TGLRenderer* r = glRenderer();
    if (!r || !r->caps().fboSupported) {
        logIf(&log, logLevelError, "Frame Buffer Objects are not supported, related features will not be used.");
        return false;
    }
    release();
    width_ = w;
    height_ = h;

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
    if (err != GL_NO_ERROR || framebuffer_ == 0 || depthBuffer_ == 0 || colorBuffer_ == 0) {
        logIf(&log, logLevelError, "Error #%i in the glGenFramebuffers/glGenRenderbuffers stage.", int(err));
        release();
        return false;
    }

    const bool multisampled = samples > 0 && r->caps().fboSupported && r->caps().maxSamples > 0;
    bool ok = true;
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
    err = allocateStorage(multisampled, samples, GL_DEPTH_COMPONENT24, w, h);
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
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            logIf(&log, logLevelError, "Error while attaching the render buffers, frame buffer status code #%i",
                  int(status));
            ok = false;
        }
    }
    glDisable(GL_MULTISAMPLE);
    if (!ok) {
        release();
        return false;
    }
    return true;
}
