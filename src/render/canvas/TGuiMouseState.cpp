/*
 * Clears the GUI's answer between events, leaving cursorKind and the hover pointers, which are
 * dropped separately when their widget goes.
 */
#include "render/canvas/TGuiMouseState.h"

void TGuiMouseState::reset() {
    result = false;
    number = 0;
    statusText = TString();
    gridPosText = TString();
}

void TGuiMouseState::forgetWindow(const TGuiWidget* window) {
    if (hoverWindow == window)
        hoverWindow = nullptr;
    if (prevHoverWindow == window)
        prevHoverWindow = nullptr;
}
