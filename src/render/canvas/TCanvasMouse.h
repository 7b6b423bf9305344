// The canvas's mouse handling without wx: one event turned into the GUI's record, moves
// coalesced until the next render tick, everything else delivered at once.
#pragma once

#include "render/TGuiMouseEvent.h"

// One wx mouse event as the canvas reads it.
struct TCanvasMouseEvent {
    int x = 0, y = 0;  // wx position, origin top-left
    int wheelRotation = 0, wheelDelta = 0;
    bool leftDown = false, rightDown = false, middleDown = false;
    bool shift = false, control = false, alt = false;
    bool leftDClick = false;
    bool leftPressed = false, rightPressed = false, middlePressed = false;
    bool leftReleased = false, rightReleased = false, middleReleased = false;
};

// Where delivered records go: the window manager's input dispatch and the status panel.
class TCanvasInputSink {
public:
    virtual ~TCanvasInputSink() = default;
    virtual void processInput(TGuiMouseEvent& event) = 0;
    virtual void statusUpdate(const TGuiMouseEvent& event) = 0;
};

class TCanvasMouse {
public:
    // The record of the latest event, and the move waiting for the next render tick.
    const TGuiMouseEvent& current() const { return current_; }
    const TGuiMouseEvent& queued() const { return queued_; }
    bool moveQueued() const { return moveQueued_; }
    // Places the pointer without an event (the position the next event moves from).
    void setPosition(int x, int y);

    // Records the event at that canvas height; delivers it or queues it as a move. Returns the kind.
    int handle(const TCanvasMouseEvent& event, int canvasHeight, TCanvasInputSink& sink);
    // Delivers a queued move; false when none waits.
    bool deliverQueued(TCanvasInputSink& sink);
    // Input stops (modal dialog, focus elsewhere, deactivation): the move is dropped and the
    // buttons count as up.
    void dropInput();
    void forgetWidget(const TGuiWidget* widget);

private:
    TGuiMouseEvent current_;
    TGuiMouseEvent queued_;
    bool moveQueued_ = false;
};
