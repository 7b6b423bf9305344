/*
 * Turns mouse events on a manipulator handle into a Result that the caller carries out: captures,
 * releases, drags and dialogs are only requested here. The target manipulator decides what a press
 * starts, and captured_ carries a pin resize from that press through the moves to its release.
 * Without a target the queries give defaults and mouse events are ignored.
 */
#include "view/TManipHandle.h"

#include "render/TGuiMouseEvent.h"
#include "view/TEditingPin.h"

void TManipHandle::retarget(TManipulatorBase* target, int id) {
    if (target != target_) {
        target_ = target;
        // A resize belongs to the old target's pin, so it must not go on with the new one; another
        // id on the same target keeps the capture.
        captured_ = false;
        id_.retarget(id);
    } else {
        id_.set(id);
    }
}

void TManipHandle::getHintText(TGuiMouseEvent& e) const {
    if (!target_)
        return;
    target_->getHintText(id(), e.hint);
    target_->getCursor(id(), e.cursor);
}

TKbEditMode TManipHandle::editPropsMode() const {
    return target_ ? target_->editPropsMode(id()) : TKbEditMode::rotate;
}

double TManipHandle::dragPlaneOffset() const {
    if (kind_ == manipRectKind || !target_)
        return 0;
    return target_->dragPlaneOffset(id());
}

TManipHandle::Result TManipHandle::handleMouse(TGuiMouseEvent& e) {
    Result r;
    if (!target_)
        return r;
    switch (e.kind) {
        case mouseLeftDown: {
            if (captured_)
                break;
            if (kind_ == manipRectKind && id() == 0)
                break;
            r.press = target_->pressHandle(id(), e);
            if (r.press.action == TManipPress::resizePin) {
                captured_ = true;
                r.capture = true;
                e.handled = true;
            } else if (r.press.action == TManipPress::startDrag) {
                r.startDrag = true;
            } else {
                e.handled = r.press.handled;
                r.redraw = r.press.action == TManipPress::setMode;
            }
            break;
        }
        case mouseLeftUp:
            if (captured_) {
                captured_ = false;
                r.release = true;
                e.handled = true;
            }
            break;
        case mouseMiddleDown:
            r.runDialog = true;
            r.dialogMode = editPropsMode();
            e.handled = true;
            break;
        case mouseMove:
            if (!captured_)
                break;
            // The capture ends once the button state equals the flag. An ordinary resize (false)
            // stops at a move with the button up, even if no release event came; the other kind
            // (true) stops at a move with it held.
            if (e.leftHeld == followWithoutButton_) {
                captured_ = false;
                r.release = true;
            } else if (auto* pin = dynamic_cast<TEditingPin*>(target_)) {
                pin->dragLength(e);
                r.redraw = true;
            }
            e.handled = true;
            break;
        default:
            break;
    }
    return r;
}
