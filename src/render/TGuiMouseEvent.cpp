/*
 * Keeps one mouse event in three coordinate systems: canvas, rectangle from the bottom-left and
 * rectangle from the top-left; localise derives the last two from the canvas position and must run
 * before pointIn, which works back from them.
 */
#include "render/TGuiMouseEvent.h"

void TGuiMouseEvent::reset() {
    kind = mouseNone;
    canvasHeight = 0;
    prevX = prevY = x = y = 0;
    prevLocalX = prevLocalY = localX = localY = 0;
    prevTopX = prevTopY = topX = topY = 0;
    leftHeld = rightHeld = middleHeld = false;
    shiftDown = ctrlDown = altDown = false;
    wheel = 0;
    hoverWidget = prevHoverWidget = nullptr;
    resetAnswers();
}

void TGuiMouseEvent::resetAnswers() {
    cursor = 0;
    hint = TString();
    tooltip = TString();
    gridPosText = TString();
    handled = false;
}

void TGuiMouseEvent::localise(const TRect& rect) {
    rectX = rect.x;
    rectY = rect.y;
    rectWidth = rect.w;
    rectHeight = rect.h;
    prevLocalX = prevX - rect.x;
    prevLocalY = prevY - rect.y;
    localX = x - rect.x;
    localY = y - rect.y;
    prevTopX = prevLocalX;
    prevTopY = rect.h - prevLocalY;
    topX = localX;
    // The y axis flips here: in a rectangle at y 50 with height 80, canvas y 60 gives localY 10
    // and topY 70.
    topY = rect.h - localY;
}

void TGuiMouseEvent::forgetWidget(const TGuiWidget* widget) {
    // Only addresses are compared. Both references may name the same widget, so both are checked.
    if (hoverWidget == widget)
        hoverWidget = nullptr;
    if (prevHoverWidget == widget)
        prevHoverWidget = nullptr;
}

void TGuiMouseEvent::pointIn(const TRect& rect, int& outX, int& outY) const {
    // Back from the localised values to the canvas position.
    const int canvasX = localX + rectX;
    const int canvasY = localY + rectY;
    outX = canvasX - rect.x;
    outY = rect.y + rect.h - canvasY;
}
