// The box selection of an editing view: a rectangle dragged on the pane (Control with the
// right button) catches the parts whose bounds centre lies inside the box between the near
// plane and the back face, which the wheel pulls from the far plane toward the viewer. The
// caught parts are added to the session's selection on release. In nested mode the box reaches
// into the edited submodels as a click does: it catches their parts, and takes a reference
// excluded from nesting (or one into a subfile without a session) whole.
#pragma once

#include <vector>

#include "foundation/TBoundVolume.h"
#include "foundation/TRect.h"
#include "foundation/TVector.h"

class TEditorView;
class TFrustumStack;
class TLDLineBase;
class TLDSubFile;
class TMatrix;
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
    // The lines caught by the last evaluation: top-level lines, and in nested mode the lines
    // reached inside edited submodels.
    const std::vector<TLDLineBase*>& found() const { return found_; }
    // The reference chain of each found line (one entry for a top-level line).
    const std::vector<std::vector<TLDLineBase*>>& foundChains() const { return chains_; }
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
    // A line caught inside a submodel: its bounds placed in the session's space.
    struct Nested {
        TBoundBox box;
    };

    void evaluate();
    // Whether the nested walk goes into the subfile that line references.
    bool entersNested(const TLDLineBase& line) const;
    void collectNested(TLDSubFile& subFile, const TMatrix& placed, std::vector<TLDLineBase*>& chain,
                       TFrustumStack& box);
    // Whether a part under subFile (placed so) has its bounds centre in the box; its bounds
    // are added to bounds.
    bool anyPartInside(TLDSubFile& subFile, const TMatrix& placed, TFrustumStack& box, int depth, TBoundBox& bounds);

    TEditorView& view_;
    int startX_ = 0, startY_ = 0, endX_ = 0, endY_ = 0;
    int depth_ = 0;
    bool evaluated_ = false;
    std::vector<TLDLineBase*> found_;
    std::vector<std::vector<TLDLineBase*>> chains_;
    std::vector<Nested> nested_;  // per found line; empty box for top-level lines
};
