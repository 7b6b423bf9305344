/*
 * Shares one counter of holds on the GL context between locks; a lock that finds it at zero runs
 * the installed hook and counts itself only if that succeeds.
 */
#include "render/TGLContextLock.h"

#include <utility>

namespace {
int nestingCount = 0;
std::function<bool()>& makeCurrentHook() {
    static std::function<bool()> hook;
    return hook;
}
}  // namespace

TGLContextLock::TGLContextLock() {
    if (nestingCount == 0 && makeCurrentHook() && makeCurrentHook()()) {
        held_ = true;
        ++nestingCount;
    }
}

TGLContextLock::~TGLContextLock() { unlock(); }

void TGLContextLock::unlock() {
    if (!held_)
        return;
    // Cleared so that the destructor, running after an early unlock, does not lower the counter
    // twice.
    held_ = false;
    --nestingCount;
}

int TGLContextLock::nesting() { return nestingCount; }
void TGLContextLock::raise() { ++nestingCount; }
void TGLContextLock::lower() { --nestingCount; }

void TGLContextLock::setMakeCurrent(std::function<bool()> makeCurrent) { makeCurrentHook() = std::move(makeCurrent); }
