// The box selection of an editing view: a rectangle dragged on the pane (Control with the
// right button) catches the parts whose bounds centre lies inside the box between the near
// plane and the back face, which the wheel pulls from the far plane toward the viewer. The
// caught parts are added to the session's selection on release.
#pragma once

#include <vector>

#include "foundation/TRect.h"
#include "foundation/TVector.h"

class TEditorView;
class TLDLineBase;
struct TGuiMouseEvent;

class TBoxSelectTool {
public:
    // Pixels the pointer may move from the press before a box is evaluated.
    static constexpr int kThreshold = 4;
    // Model units one wheel notch moves the back face.
    static constexpr int kWheelStep = 40;

    explicit TBoxSelectTool(TEditorView& view) : view_(view) {}

    // Pane coordinates, top-left origin.
    void begin(int x, int y);
    // False while the pointer stays within the threshold square of the press.
    bool move(int x, int y);
    // wheel > 0 brings the back face forward (toward the far plane otherwise); clamped to
    // 0 .. far - near - 40. False when the depth stayed.
    bool wheel(int direction);
    // Adds the caught parts to the selection (keeping it); false when nothing was caught.
    bool finish();

    int depth() const { return depth_; }
    bool evaluated() const { return evaluated_; }
    // The top-level lines caught by the last evaluation.
    const std::vector<TLDLineBase*>& found() const { return found_; }
    // The largest depth the view's depth range allows.
    int maxDepth() const;
    void corners(TVec3 out[8]) const;
    // The dragged rectangle in pane pixels (top-left origin); empty until the pointer left the
    // threshold square.
    TRect screenRect() const;
    // The projected bounds of every caught part (pane pixels, top-left origin): what the
    // release will add to the selection.
    std::vector<TRect> foundScreenRects() const;

private:
    void evaluate();

    TEditorView& view_;
    int startX_ = 0, startY_ = 0, endX_ = 0, endY_ = 0;
    int depth_ = 0;
    bool evaluated_ = false;
    std::vector<TLDLineBase*> found_;
};
