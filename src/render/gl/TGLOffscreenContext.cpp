#include "render/gl/TGLOffscreenContext.h"

#include <GL/glew.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

namespace {

// One connection for the whole run: closing it unloads the driver while it still holds memory.
Display* sharedDisplay() {
    static Display* display = XOpenDisplay(nullptr);
    return display;
}

}  // namespace

struct TGLOffscreenContext::TNative {
    Display* display = nullptr;
    GLXPbuffer pbuffer = 0;
    GLXContext context = nullptr;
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
    const int attribs[] = {GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_RED_SIZE, 8,
                           GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, GLX_DEPTH_SIZE, 24, None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), attribs, &count);
    if (!configs || count == 0) {
        if (configs)
            XFree(configs);
        error = "the X display offers no pbuffer configuration";
        return false;
    }
    const int pbAttribs[] = {GLX_PBUFFER_WIDTH, 16, GLX_PBUFFER_HEIGHT, 16, None};
    const GLXPbuffer pbuffer = glXCreatePbuffer(display, configs[0], pbAttribs);
    const GLXContext context = glXCreateNewContext(display, configs[0], GLX_RGBA_TYPE, nullptr, True);
    XFree(configs);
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
    const GLenum glewResult = glewInit();
    // GLEW may leave an error behind on a compatibility context; it is not the caller's.
    while (glGetError() != GL_NO_ERROR) {
    }
    if (glewResult != GLEW_OK && !(glewResult == GLEW_ERROR_NO_GLX_DISPLAY && glGetString(GL_VERSION))) {
        release();
        error = "GLEW could not be initialised";
        return false;
    }
    ready_ = true;
    return true;
}

void TGLOffscreenContext::release() {
    ready_ = false;
    if (!native_)
        return;
    Display* display = native_->display;
    glXMakeContextCurrent(display, None, None, nullptr);
    if (native_->context)
        glXDestroyContext(display, native_->context);
    if (native_->pbuffer)
        glXDestroyPbuffer(display, native_->pbuffer);
    native_.reset();
}
