/*
 * Makes, adopts and frees GLX contexts that need no window of their own. create() builds a pbuffer
 * context and sets up GLEW, createShared() builds one that shares objects with a ready context,
 * and adoptCurrent() records a context that someone else owns. Each of the three starts with
 * release() and sets ready_ only at the end, after its checks have passed. Being ready does not
 * mean being current: after createShared() the drawing thread still has to call makeCurrent().
 */
#include "render/gl/TGLOffscreenContext.h"

#include <GL/glew.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

namespace {

// One connection for the whole run: closing it unloads the driver while it still holds memory.
// Contexts of several threads use it: Xlib locks it once XInitThreads ran before opening.
Display* sharedDisplay() {
    // Runs once, so a failed open is kept as null and each later create() fails as well.
    static Display* display = XInitThreads() ? XOpenDisplay(nullptr) : nullptr;
    return display;
}

// The sizes asked for are minimums, and the first match is taken. XFree drops only the array; the
// chosen handle stays valid. Null when nothing matches.
GLXFBConfig pbufferConfig(Display* display) {
    const int attribs[] = {GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_RED_SIZE, 8,
                           GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, GLX_DEPTH_SIZE, 24, None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), attribs, &count);
    GLXFBConfig config = configs && count > 0 ? configs[0] : nullptr;
    if (configs)
        XFree(configs);
    return config;
}

}  // namespace

// A context made here uses pbuffer and leaves draw and read at 0; an adopted one uses draw and
// read and leaves pbuffer at 0.
struct TGLOffscreenContext::TNative {
    Display* display = nullptr;
    GLXPbuffer pbuffer = 0;
    GLXContext context = nullptr;
    // Adopted: the owner's drawables, nothing destroyed here.
    bool adopted = false;
    GLXDrawable draw = 0;
    GLXDrawable read = 0;
};

TGLOffscreenContext::TGLOffscreenContext() = default;
TGLOffscreenContext::~TGLOffscreenContext() { release(); }

bool TGLOffscreenContext::create(std::string& error) {
    release();
    Display* display = sharedDisplay();
    if (!display) {
        error = "no X display could be opened (run under xvfb-run)";
        return false;
    }
    const GLXFBConfig config = pbufferConfig(display);
    if (!config) {
        error = "the X display offers no pbuffer configuration";
        return false;
    }
    const int pbAttribs[] = {GLX_PBUFFER_WIDTH, 16, GLX_PBUFFER_HEIGHT, 16, None};
    const GLXPbuffer pbuffer = glXCreatePbuffer(display, config, pbAttribs);
    const GLXContext context = glXCreateNewContext(display, config, GLX_RGBA_TYPE, nullptr, True);
    // Stored before the check below, so that release() can free whichever of the two was made.
    native_ = std::make_unique<TNative>();
    native_->display = display;
    native_->pbuffer = pbuffer;
    native_->context = context;
    if (!pbuffer || !context || !glXMakeContextCurrent(display, pbuffer, pbuffer, context)) {
        release();
        error = "no OpenGL context on the X display";
        return false;
    }
    glewExperimental = GL_TRUE;
    // GLEW loads its function pointers through the current context, so this has to follow
    // glXMakeContextCurrent.
    const GLenum glewResult = glewInit();
    // GLEW may leave an error behind on a compatibility context; it is not the caller's.
    while (glGetError() != GL_NO_ERROR) {
    }
    // GLEW finding no GLX display is tolerated as long as the context answers with a version
    // string.
    if (glewResult != GLEW_OK && !(glewResult == GLEW_ERROR_NO_GLX_DISPLAY && glGetString(GL_VERSION))) {
        release();
        error = "GLEW could not be initialised";
        return false;
    }
    ready_ = true;
    return true;
}

// Passing the object itself as share fails, because release() empties it before share is looked
// at.
bool TGLOffscreenContext::createShared(const TGLOffscreenContext& share, std::string& error) {
    release();
    if (!share.native_ || !share.ready_) {
        error = "no context to share with";
        return false;
    }
    Display* display = share.native_->display;
    const GLXFBConfig config = pbufferConfig(display);
    if (!config) {
        error = "the X display offers no pbuffer configuration";
        return false;
    }
    const int pbAttribs[] = {GLX_PBUFFER_WIDTH, 16, GLX_PBUFFER_HEIGHT, 16, None};
    native_ = std::make_unique<TNative>();
    native_->display = display;
    native_->pbuffer = glXCreatePbuffer(display, config, pbAttribs);
    native_->context = glXCreateNewContext(display, config, GLX_RGBA_TYPE, share.native_->context, True);
    if (!native_->pbuffer || !native_->context) {
        release();
        error = "no shared OpenGL context on the X display";
        return false;
    }
    ready_ = true;
    return true;
}

// If the current context is one this object made, release() destroys it first and the call then
// fails.
bool TGLOffscreenContext::adoptCurrent(std::string& error) {
    release();
    Display* display = glXGetCurrentDisplay();
    const GLXContext context = glXGetCurrentContext();
    if (!display || !context) {
        error = "no GLX context is current";
        return false;
    }
    native_ = std::make_unique<TNative>();
    native_->display = display;
    native_->context = context;
    native_->adopted = true;
    native_->draw = glXGetCurrentDrawable();
    native_->read = glXGetCurrentReadDrawable();
    ready_ = true;
    return true;
}

bool TGLOffscreenContext::makeCurrent() {
    if (native_ && native_->adopted)
        return glXMakeContextCurrent(native_->display, native_->draw, native_->read, native_->context);
    return native_ && glXMakeContextCurrent(native_->display, native_->pbuffer, native_->pbuffer, native_->context);
}

// Unbinds whatever context the calling thread has current, even another object's. A context can be
// current on one thread at a time, so call this before a different thread takes it over.
void TGLOffscreenContext::doneCurrent() {
    if (native_)
        glXMakeContextCurrent(native_->display, None, None, nullptr);
}

void TGLOffscreenContext::release() {
    ready_ = false;
    if (!native_)
        return;
    // Only the record is dropped: the owner's context stays alive and, if it was current, stays
    // current.
    if (native_->adopted) {
        native_.reset();
        return;
    }
    Display* display = native_->display;
    // Only the calling thread's binding can be undone here. GLX puts off destroying a context that
    // is current on another thread until it no longer is.
    if (native_->context && glXGetCurrentContext() == native_->context)
        glXMakeContextCurrent(display, None, None, nullptr);
    if (native_->context)
        glXDestroyContext(display, native_->context);
    if (native_->pbuffer)
        glXDestroyPbuffer(display, native_->pbuffer);
    native_.reset();
}
