// Keeps the canvas's OpenGL context current for a stretch of code outside the paint handler.
// Nested holders (and the canvas's own stretches, which raise the counter directly) do not
// switch the context again.
#pragma once

#include <functional>

class TGLContextLock {
public:
    TGLContextLock();
    ~TGLContextLock();
    TGLContextLock(const TGLContextLock&) = delete;
    TGLContextLock& operator=(const TGLContextLock&) = delete;

    // The nesting counter; GUI thread only.
    static int nesting();
    static void raise();
    static void lower();
    // Makes the context current; installed by whoever owns the context (none: nothing is done).
    static void setMakeCurrent(std::function<bool()> makeCurrent);
};
