// The mouse input record the canvas hands to the OpenGL-drawn GUI, copied whole by value.
#pragma once

#include "foundation/TString.h"

class TGuiWidget;

enum TGuiMouseEventKind : int {
    mouseNone = 0,
    mouseLeftDown = 1,
    mouseLeftUp = 2,
    mouseRightDown = 3,
    mouseRightUp = 4,
    mouseMiddleDown = 5,
    mouseMiddleUp = 6,
    mouseMove = 7,
    mouseWheel = 8,
    mouseLeftDClick = 9
};

struct TGuiMouseState {
    // Written by the canvas.
    int kind = mouseNone;
    int canvasHeight = 0;
    int prevX = 0, prevY = 0;
    int x = 0, y = 0;  // origin at the bottom-left corner
    bool leftDown = false, rightDown = false, middleDown = false;
    bool shift = false, control = false, alt = false;
    int wheelStep = 0;  // -1, 0 or 1
    // Filled by the GUI.
    bool result = false;
    int number = 0;
    TString statusText;
    TString gridPosText;
    int cursorKind = 0;
    TGuiWidget* hoverWindow = nullptr;
    TGuiWidget* prevHoverWindow = nullptr;

    // Clears the result, the number and the two texts; positions and flags stay.
    void reset();
    void forgetWindow(const TGuiWidget* window);
};
