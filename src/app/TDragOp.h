// One mouse drag of something out of one OpenGL-drawn widget onto another. The widget where
// the drag starts makes the operation and hands it to the window manager, which owns it while
// the drag runs and calls exactly one hook when it ends. GUI thread only.
#pragma once

class TGuiWidget;

enum TDragOpKind : int { dragNone = 0, dragWorkPart = 1, dragSelection = 2 };

class TDragOp {
public:
    TDragOp(int kind, TGuiWidget* source) : kind_(kind), source_(source), target_(source) {}
    TDragOp(const TDragOp&) = delete;
    TDragOp& operator=(const TDragOp&) = delete;
    virtual ~TDragOp() = default;

    // The drag was cancelled or its drop refused; the widget under the mouse (may be null).
    virtual void onCancel(TGuiWidget* underMouse) { (void)underMouse; }
    // The widget under the mouse accepted the drop.
    virtual void onDrop(TGuiWidget* target) { (void)target; }

    int kind() const { return kind_; }
    TGuiWidget* source() const { return source_; }
    TGuiWidget* target() const { return target_; }
    // Moves the target; a widget (not null) also takes the window manager's mouse capture.
    void setTarget(TGuiWidget* widget);

private:
    int kind_;
    TGuiWidget* source_;  // not owned
    TGuiWidget* target_;  // not owned
};
