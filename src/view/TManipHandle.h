// The pointer behaviour of a pin or edit-rectangle handle while it is the session's hot object
// (kinds 3 and 4): the hot-object class of those kinds keeps one of these and forwards to it.
// A press on the pin's tip captures the object and the pin length follows the pointer until the
// release (or, for the view's own resize object, until the next left click); the mode buttons
// switch the keyboard edit mode; the other handles ask the view to start their drag.
#pragma once

#include "view/THotSubId.h"
#include "view/TManipulatorBase.h"

struct TGuiMouseEvent;

class TManipHandle {
public:
    // followWithoutButton: the length follows the pointer with no button held (the view's own
    // pin resize) and the capture ends with the next button state change.
    TManipHandle(TManipulatorBase* target, int kind, int id, bool followWithoutButton = false)
        : target_(target), kind_(kind), id_(id), followWithoutButton_(followWithoutButton) {}

    // What the hot object does after handleMouse.
    struct Result {
        bool capture = false;    // becomes the session's captured hot object
        bool release = false;    // the session drops it
        bool startDrag = false;  // the view starts press.toolMode with this handle
        TManipPress press;
        bool runDialog = false;  // the view runs the placement dialog of dialogMode
        TKbEditMode dialogMode = TKbEditMode::rotate;
        bool redraw = false;
    };

    // A new hit of the same kind: a new target cancels the capture. changed() reports it once.
    void retarget(TManipulatorBase* target, int id);
    bool changed() { return id_.takeChange(); }
    int id() const { return id_.id(); }
    int kind() const { return kind_; }
    TManipulatorBase* target() const { return target_; }
    bool captured() const { return captured_; }
    void cancelCapture() { captured_ = false; }
    void setCaptured(bool on) { captured_ = on; }

    void getHintText(TGuiMouseEvent& e) const;
    // Sets the event's handled flag except for drag starts, whose answer is the view's.
    Result handleMouse(TGuiMouseEvent& e);
    // The dialog a middle click (or the session's properties routing) opens.
    TKbEditMode editPropsMode() const;
    // The drag plane's offset along the plane normal for this handle.
    double dragPlaneOffset() const;

private:
    TManipulatorBase* target_;
    int kind_;
    THotSubId id_;
    bool captured_ = false;
    bool followWithoutButton_;
};
