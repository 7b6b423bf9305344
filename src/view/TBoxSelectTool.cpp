/*
 * Builds a box in model space from the dragged rectangle and the wheel's depth, and tests document
 * lines against it. The first query after a change rebuilds the eight corners and the frustum in
 * buildBox(); later queries reuse them until the geometry is marked dirty again. containsLine()
 * pushes the placement of the references above a line, passes the line to the test for its kind
 * and pops the placement again. That push and pop must stay balanced, since the same frustum stack
 * serves the next line.
 */
#include "view/TBoxSelectTool.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "ldraw/meta/TSnapMetaLine.h"
#include "ldraw/meta/TSnapRefMetas.h"
#include "ldraw/model/TGeneratorBase.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TGLProjection.h"
#include "render/TRenderLists.h"
#include "render/TSnapInfoDrawing.h"
#include "view/TEditorView.h"
#include "view/TFrustumPickTester.h"
#include "view/TFrustumStack.h"
#include "edit/TEditManagerSession.h"

namespace {

// The box's frustum as the generators test their metas against it.
class TBoxSelectVolume : public TLDVolumeTest {
public:
    explicit TBoxSelectVolume(TFrustumStack& stack) : stack_(stack) {}
    void push(const TMatrix& placement) override { stack_.push(placement); }
    void pop() override { stack_.pop(false); }
    bool pointInside(const TVec3& point, float margin) override { return stack_.vecInside(point, margin); }
    bool anyPointInside(const void* base, int stride, int count) override {
        return stack_.anyPointInsideStrided(base, stride, 0, count);
    }
    bool boxOutside(const TBoundBox& box) override { return stack_.boxOutside(box, true); }

private:
    TFrustumStack& stack_;
};

}  // namespace

TBoxSelectTool::TBoxSelectTool(TEditorView& view) : TRectSelectTool(view) {}

TBoxSelectTool::~TBoxSelectTool() = default;

void TBoxSelectTool::begin(int x, int y) {
    depth_ = 0;
    TRectSelectTool::begin(x, y);
}

// With near 10 and far 1000 the limit is 1000 - 10 - 40 = 950. A range of zero or less gives 0,
// which keeps the upper bound that wheel() passes to std::clamp from falling below its lower
// bound.
int TBoxSelectTool::maxDepth() const {
    const TGLProjection& p = view_.camera().projection();
    const double range = double(p.farDist()) - double(p.nearDist()) - kWheelStep;
    return range > 0 ? int(std::trunc(range)) : 0;
}

bool TBoxSelectTool::wheel(int direction) {
    // A direction of 1 or more lowers the depth by 40, anything else raises it. With a limit of
    // 950, a step from 930 stops at 950, and the next step the same way changes nothing and
    // returns false.
    const int next = std::clamp(depth_ + (direction >= 1 ? -kWheelStep : kWheelStep), 0, maxDepth());
    if (next == depth_)
        return false;
    depth_ = next;
    // Set before evaluate(), so that the next line tested rebuilds the box with the new depth. If
    // nothing is evaluated now, the flag stays for the next query.
    geometryDirty_ = true;
    // A box still inside the threshold square has no size: it is not evaluated.
    if (endX_ != startX_ || endY_ != startY_)
        evaluate();
    return true;
}

void TBoxSelectTool::buildBox() {
    geometryDirty_ = false;
    // Drops the cached SNAP_CLEAR result, because hiding and visibility may have changed since the
    // last box.
    clearedOf_ = nullptr;
    const TGLProjection& p = view_.camera().projection();
    const int h = p.viewportHeight();
    // Window coordinates: y from the bottom.
    const double x0 = std::min(startX_, endX_) + p.viewportX(), x1 = std::max(startX_, endX_) + p.viewportX();
    // Pane y counts from the top, so it is subtracted from the height: with height 600 and
    // viewport y 0, a drag from 100 to 250 gives y0 = 500 and y1 = 350.
    const double y0 = h - std::min(startY_, endY_) + p.viewportY(), y1 = h - std::max(startY_, endY_) + p.viewportY();
    double back = 1.0;  // window depth of the far plane
    if (depth_ > 0) {
        TPoint3 far(p.viewportX() + p.viewportWidth() / 2.0, p.viewportY() + h / 2.0, 1.0);
        // Window depth is not linear in distance under perspective, so the depth cannot be
        // subtracted from 1.0 directly. The middle of the far plane is unprojected, moved by
        // depth_ and projected back. If unprojecting fails, the back face stays on the far plane.
        if (p.unprojectPoint(far, false, true)) {
            far.z += depth_;
            p.projectToWindow(far, false);
            back = far.z;
        }
    }
    // Maps -0.99 from the range -1 to 1 into window depth, giving 0.005: the front face lies just
    // behind the near plane.
    const double front = (-0.99 + 1) / 2;
    // The corners run round the rectangle, and i % 4 repeats them for the back face, so corner i +
    // 4 lies behind corner i.
    const double xs[4] = {x0, x0, x1, x1}, ys[4] = {y0, y1, y1, y0};
    for (int i = 0; i < 8; ++i) {
        TPoint3 c(xs[i % 4], ys[i % 4], i < 4 ? front : back);
        p.unprojectPoint(c, true, true);
        corners_[i] = TVec3(c);
    }
    frustum_ = std::make_unique<TFrustumStack>();
    // Works on a copy: the swaps below may reorder it, while corners_ keeps the order that
    // corners() hands out.
    TVec3 planes[8];
    std::copy(std::begin(corners_), std::end(corners_), planes);
    frustum_->setBase(planes);
    // A mirroring model-view turns the faces inside out: the centre must lie inside.
    TVec3 centre(0, 0, 0);
    for (const TVec3& c : planes)
        centre = centre + c;
    centre = centre * (1.0f / 8);
    if (!frustum_->vecInside(centre, 0)) {
        // Swapping 1 with 3 and 5 with 7 reverses the winding of both faces and still keeps each
        // front corner paired with its back corner.
        std::swap(planes[1], planes[3]);
        std::swap(planes[5], planes[7]);
        frustum_->setBase(planes);
    }
}

void TBoxSelectTool::corners(TVec3 out[8]) {
    if (geometryDirty_ || !frustum_)
        buildBox();
    std::copy(std::begin(corners_), std::end(corners_), out);
}

bool TBoxSelectTool::containsLine(const std::vector<TLDLineBase*>& path) {
    if (path.empty())
        return false;
    if (geometryDirty_ || !frustum_)
        buildBox();
    // The matrix of the references above the line.
    TMatrix parent;
    // Stops before the last entry: the line's own matrix is not part of the parent placement, and
    // the tests below take it from the line itself. A reference without a matrix makes the whole
    // path miss.
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        const TMatrix* m = path[i]->getMatrix();
        if (!m)
            return false;
        if (i == 0) {
            parent = *m;
        } else {
            // Copied first, so that mul() does not read the matrix it is writing.
            const TMatrix outer = parent;
            parent.mul(*m, outer);
        }
    }
    TLDLineBase& line = *path.back();
    const bool placed = path.size() > 1;
    if (placed)
        frustum_->push(parent);
    bool inside = false;
    bool handled = false;
    const TEditManagerSession* own = view_.session();
    TLDSubFile* content = line.getSubFile();
    if (content && content->generator() && line.getMetaID() != metaUnknown) {
        // A describing meta of a flexible part: its generator knows its shape. Handles count
        // only in the part the view edits.
        TBoxSelectVolume volume(*frustum_);
        const bool handles = !placed && own && content == own->subFile();
        inside = content->generator()->metaInVolume(line, volume, handles, handled);
    }
    // A generator that leaves handled false passes the line on to the general tests; once it sets
    // the flag, its answer is final.
    if (!handled && isPlacedSnapMeta(line)) {
        inside = snapMetaMeets(line);
    } else if (!handled && line.isSubFileRef() && line.getRefSubFile()) {
        TFrustumPickTester tester(*frustum_, own ? own->subFile() : nullptr,
                                  view_.renderHelper().sessionState().hiddenStamp);
        inside = tester.lineMeets(line);
    } else if (!handled && line.hasMatrix() && line.getMatrix()) {
        inside = frustum_->pointInside(line.getMatrix()->pos(), 0);
    }
    if (placed)
        frustum_->pop(false);
    return inside;
}

bool TBoxSelectTool::snapMetaMeets(TLDLineBase& line) {
    const TEditManagerSession* own = view_.session();
    const TLDSubFileRenderHelper& helper = view_.renderHelper();
    const TLDSubFile* s = line.getSubFile();
    if (!own || !s || s != own->subFile() || !helper.editorView() || !helper.sessionState().showSnapInfo)
        return false;
    // The hidden set is worked out at the first snap meta tested against a box and shared by the
    // following ones, instead of being collected again for each line.
    if (clearedOf_ != s) {
        const int hidden = helper.sessionState().hiddenStamp;
        // True for a line whose hideStamp equals the current stamp, unless that stamp is -2, or
        // whose visibility lacks the bit of value 2.
        clearedSnapMetas(*s, [hidden](const TLDLineBase& l) {
            return (hidden != -2 && l.hideStamp == hidden) || (l.visibility & 2) == 0;
        }, cleared_);
        clearedOf_ = s;
    }
    if (cleared_.count(&line) != 0)
        return false;
    return snapMetaInBox(*dynamic_cast<TSnapMetaLineBase*>(&line));
}

bool TBoxSelectTool::snapMetaInBox(TSnapMetaLineBase& meta) {
    const TBoundBox& box = meta.ownBounds();
    if (!box.valid)
        return false;
    box.update();
    // From here on the tests run in the meta's own coordinates, so its bounds and preview lines
    // need no transforming. Both returns above come before the push and need no pop.
    frustum_->push(meta.placement);
    TFrustumStack& f = *frustum_;
    // A cheap rejection by the sphere round the bounds: a diameter of 20 lets the centre lie up to
    // 10 outside.
    bool inside = f.vecInside(box.centre, box.diameter * 0.5f);
    if (inside) {
        if (auto* include = dynamic_cast<TSnapInclMetaLine*>(&meta)) {
            // An include is caught through the metas it includes, on any cell.
            inside = include->anyIncludedMeta([this](TSnapMetaLineBase& included, const TMatrix& cell) {
                // The cell goes on top of the include's placement, and the recursive call adds the
                // included meta's own. Includes within includes therefore accumulate their
                // placements.
                frustum_->push(cell);
                const bool in = snapMetaInBox(included);
                frustum_->pop(false);
                return in;
            });
        } else {
            inside = meta.anyPreviewLine([&f](const TVec3& a, const TVec3& b) {
                // Only the ends count: a preview line that crosses the box with both ends outside
                // does not catch the meta.
                return f.vecInside(a, 0) || f.vecInside(b, 0);
            });
        }
    }
    frustum_->pop(false);
    return inside;
}
