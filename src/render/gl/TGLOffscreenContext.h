// An OpenGL context without a window, for off-screen work outside the GUI (benchmarks, tests):
// a small GLX pbuffer on the X display, made current, with GLEW initialised. The drawing itself
// goes into a frame buffer object of the wanted size.
#pragma once

#include <memory>
#include <string>

class TGLOffscreenContext {
public:
    TGLOffscreenContext();
    ~TGLOffscreenContext();
    TGLOffscreenContext(const TGLOffscreenContext&) = delete;
    TGLOffscreenContext& operator=(const TGLOffscreenContext&) = delete;

    // Opens the display, makes the context current and initialises GLEW; false with a reason.
    bool create(std::string& error);
    // A context sharing share's objects (buffers, textures, programs), for another thread: not
    // made current here (makeCurrent on the thread that draws with it; GLEW is already set up).
    bool createShared(const TGLOffscreenContext& share, std::string& error);
    // The context current on this thread (a window's), taken as it is and never destroyed here:
    // other threads' contexts can then share its objects. False when none is current on a GLX
    // display.
    bool adoptCurrent(std::string& error);
    bool makeCurrent();
    void doneCurrent();
    bool ready() const { return ready_; }
    void release();

private:
    struct TNative;  // the X display, the pbuffer (or adopted drawables) and the GLX context
    std::unique_ptr<TNative> native_;
    bool ready_ = false;
};
