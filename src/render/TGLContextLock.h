// Keeps the canvas's OpenGL context current for a stretch of code outside the paint handler.
// Not a mutex: a hold count on the GUI thread. Only the outermost holder makes the context
// current and counts itself; an inner holder (or one taken inside the canvas's own stretch,
// which raises the counter directly) neither switches the context again nor counts.
// No OpenGL here: whoever owns the context installs the call that makes it current.
#pragma once

#include <functional>

class TGLContextLock {
public:
    TGLContextLock();
    ~TGLContextLock();
    TGLContextLock(const TGLContextLock&) = delete;
    TGLContextLock& operator=(const TGLContextLock&) = delete;

    // This holder made the context current and counts in the nesting counter.
    bool held() const { return held_; }
    // Gives the context back early; the destructor then does nothing.
    void unlock();

    // The nesting counter (0 or 1 through holders); GUI thread only.
    static int nesting();
    static void raise();
    static void lower();
    // Makes the context current; installed by whoever owns the context (none: no holder counts).
    static void setMakeCurrent(std::function<bool()> makeCurrent);

private:
    bool held_ = false;
};
