// The mouse input record of the OpenGL-drawn GUI: the canvas describes one mouse event in it,
// the window manager localises it to a widget, and the widget answers in it (cursor, hint,
// tooltip). Plain data, no toolkit types; copied whole by value.
#pragma once

#include "foundation/TRect.h"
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

struct TGuiMouseEvent {
    bool handled = false;
    int kind = mouseNone;
    int canvasHeight = 0;
    // Canvas pixels, origin bottom-left, y up.
    int prevX = 0, prevY = 0;
    int x = 0, y = 0;
    // The widget rectangle the record is localised to (bottom-left corner, y up).
    int rectX = 0, rectY = 0, rectWidth = 0, rectHeight = 0;
    // Relative to the rectangle's bottom-left corner, y up.
    int prevLocalX = 0, prevLocalY = 0, localX = 0, localY = 0;
    // Relative to the rectangle's top-left corner, y down: the widgets' own coordinates.
    int prevTopX = 0, prevTopY = 0, topX = 0, topY = 0;
    bool leftHeld = false, rightHeld = false, middleHeld = false;
    bool shiftDown = false, ctrlDown = false, altDown = false;
    int wheel = 0;  // -1, 0 or 1
    // Answers of the widget.
    int cursor = 0;  // the main window's cursor kind; 0 none
    TString hint;    // status-bar text
    TString tooltip;
    TString gridPosText;  // the relative grid position the status bar shows
    // Kept by the window manager: the widget under the pointer and the one before it.
    TGuiWidget* hoverWidget = nullptr;
    TGuiWidget* prevHoverWidget = nullptr;

    // Zeroes the event, positions, flags and widget references, then resetAnswers; the widget
    // rectangle stays.
    void reset();
    // cursor 0, no hint, tooltip or grid text, not handled. The canvas calls it before it
    // fills in a new event.
    void resetAnswers();
    void localise(const TRect& rect);
    // Clears either widget reference that equals the widget.
    void forgetWidget(const TGuiWidget* widget);
    // The pointer relative to the top-left corner of another rectangle (y down).
    void pointIn(const TRect& rect, int& outX, int& outY) const;
};
