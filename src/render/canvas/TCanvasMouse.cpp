#include "render/canvas/TCanvasMouse.h"

namespace {
int eventKind(const TCanvasMouseEvent& e, const TGuiMouseState& s) {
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
    if (s.wheelStep != 0)
        return mouseWheel;
    if (s.x == s.prevX && s.y == s.prevY)
        return mouseNone;
    return mouseMove;
}
}  // namespace

int TCanvasMouse::handle(const TCanvasMouseEvent& e, int canvasHeight, TCanvasInputSink& sink) {
    TGuiMouseState& s = current;
    s.reset();
    s.prevX = s.x;
    s.prevY = s.y;
    s.alt = e.alt;
    s.shift = e.shift;
    s.control = e.control;
    s.canvasHeight = canvasHeight;
    s.x = e.x;
    s.y = canvasHeight - e.y;
    int step = e.wheelDelta != 0 ? e.wheelRotation / e.wheelDelta : 0;
    s.wheelStep = step < -1 ? -1 : step > 1 ? 1 : step;
    s.leftDown = e.leftDown;
    s.rightDown = e.rightDown;
    s.middleDown = e.middleDown;
    s.kind = eventKind(e, s);

    if (s.kind == mouseNone)
        return s.kind;
    if (s.kind != mouseMove) {
        moveQueued = false;
        sink.processInput(s);
        sink.statusUpdate(s);
        return s.kind;
    }
    if (!moveQueued) {
        queued = s;
        queued.kind = mouseMove;
        queued.wheelStep = 0;
        moveQueued = true;
    } else {
        queued.x = s.x;
        queued.y = s.y;
        queued.canvasHeight = s.canvasHeight;
        queued.leftDown = queued.leftDown || s.leftDown;
        queued.rightDown = queued.rightDown || s.rightDown;
        queued.middleDown = queued.middleDown || s.middleDown;
        queued.shift = queued.shift || s.shift;
        queued.control = queued.control || s.control;
        queued.alt = queued.alt || s.alt;
    }
    return s.kind;
}

bool TCanvasMouse::deliverQueued(TCanvasInputSink& sink) {
    if (!moveQueued)
        return false;
    current = queued;
    sink.processInput(current);
    moveQueued = false;
    sink.statusUpdate(current);
    return true;
}

void TCanvasMouse::dropInput() {
    moveQueued = false;
    current.leftDown = current.rightDown = current.middleDown = false;
}

void TCanvasMouse::forgetWindow(const TGuiWidget* window) {
    current.forgetWindow(window);
    queued.forgetWindow(window);
}
