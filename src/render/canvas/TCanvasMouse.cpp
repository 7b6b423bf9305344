/*
 * Keeps two records: one rewritten by each handled event, and one gathering moves until
 * deliverQueued copies it over the first and sends it. Buttons, double clicks and wheel steps go
 * straight to the sink, input before status.
 */
#include "render/canvas/TCanvasMouse.h"

namespace {
// The first match wins, so a press that also moved the pointer is reported as the press.
int eventKind(const TCanvasMouseEvent& e, const TGuiMouseEvent& s) {
    if (e.leftDClick)
        return mouseLeftDClick;
    if (e.leftPressed)
        return mouseLeftDown;
    if (e.rightPressed)
        return mouseRightDown;
    if (e.middlePressed)
        return mouseMiddleDown;
    if (e.leftReleased)
        return mouseLeftUp;
    if (e.rightReleased)
        return mouseRightUp;
    if (e.middleReleased)
        return mouseMiddleUp;
    if (s.wheel != 0)
        return mouseWheel;
    if (s.x == s.prevX && s.y == s.prevY)
        return mouseNone;
    return mouseMove;
}
}  // namespace

int TCanvasMouse::handle(const TCanvasMouseEvent& e, int canvasHeight, TCanvasInputSink& sink) {
    TGuiMouseEvent& s = current_;
    s.resetAnswers();
    s.prevX = s.x;
    s.prevY = s.y;
    s.altDown = e.alt;
    s.shiftDown = e.shift;
    s.ctrlDown = e.control;
    s.canvasHeight = canvasHeight;
    s.x = e.x;
    // The record's y counts up from the bottom: at height 600, wx y 10 becomes 590.
    s.y = canvasHeight - e.y;
    // Integer division drops partial steps: 60 of 120 gives 0, while 360 of 120 gives 3, clamped
    // to 1.
    int step = e.wheelDelta != 0 ? e.wheelRotation / e.wheelDelta : 0;
    s.wheel = step < -1 ? -1 : step > 1 ? 1 : step;
    s.leftHeld = e.leftDown;
    s.rightHeld = e.rightDown;
    s.middleHeld = e.middleDown;
    s.kind = eventKind(e, s);

    if (s.kind == mouseNone)
        return s.kind;
    if (s.kind != mouseMove) {
        // This record already has the newer position; a move left waiting would arrive after it
        // with an older one.
        moveQueued_ = false;
        sink.processInput(s);
        sink.statusUpdate(s);
        return s.kind;
    }
    if (!moveQueued_) {
        queued_ = s;
        queued_.kind = mouseMove;
        queued_.wheel = 0;
        moveQueued_ = true;
    } else {
        // prevX and prevY stay from the first merged move: 10 to 12 to 15 arrives as 10 to 15.
        queued_.x = s.x;
        queued_.y = s.y;
        queued_.canvasHeight = s.canvasHeight;
        queued_.leftHeld = queued_.leftHeld || s.leftHeld;
        queued_.rightHeld = queued_.rightHeld || s.rightHeld;
        queued_.middleHeld = queued_.middleHeld || s.middleHeld;
        queued_.shiftDown = queued_.shiftDown || s.shiftDown;
        queued_.ctrlDown = queued_.ctrlDown || s.ctrlDown;
        queued_.altDown = queued_.altDown || s.altDown;
    }
    return s.kind;
}

bool TCanvasMouse::deliverQueued(TCanvasInputSink& sink) {
    if (!moveQueued_)
        return false;
    current_ = queued_;
    sink.processInput(current_);
    moveQueued_ = false;
    sink.statusUpdate(current_);
    return true;
}

void TCanvasMouse::dropInput() {
    moveQueued_ = false;
    // queued_ can stay stale, since the next first move overwrites it whole.
    current_.leftHeld = current_.rightHeld = current_.middleHeld = false;
}

void TCanvasMouse::setPosition(int x, int y) {
    current_.x = x;
    current_.y = y;
}

void TCanvasMouse::forgetWidget(const TGuiWidget* widget) {
    current_.forgetWidget(widget);
    queued_.forgetWidget(widget);
}
