#include "view/TBoxSelectTool.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>
#include <unordered_set>

#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "render/TGLProjection.h"
#include "render/TRenderLists.h"
#include "view/TEditorView.h"
#include "view/TFrustumStack.h"

void TBoxSelectTool::begin(int x, int y) {
    depth_ = 0;
    startX_ = endX_ = x;
    startY_ = endY_ = y;
    evaluated_ = false;
    found_.clear();
}

bool TBoxSelectTool::move(int x, int y) {
    if (std::abs(x - startX_) <= kThreshold && std::abs(y - startY_) <= kThreshold)
        return false;
    endX_ = x;
    endY_ = y;
    evaluate();
    return true;
}

int TBoxSelectTool::maxDepth() const {
    const TGLProjection& p = view_.camera().projection();
    const double range = double(p.farDist()) - double(p.nearDist()) - kWheelStep;
    return range > 0 ? int(std::trunc(range)) : 0;
}

bool TBoxSelectTool::wheel(int direction) {
    const int next = std::clamp(depth_ + (direction >= 1 ? -kWheelStep : kWheelStep), 0, maxDepth());
    if (next == depth_)
        return false;
    depth_ = next;
    // A box still inside the threshold square has no size: it is not evaluated.
    if (endX_ != startX_ || endY_ != startY_)
        evaluate();
    return true;
}

void TBoxSelectTool::corners(TVec3 out[8]) const {
    const TGLProjection& p = view_.camera().projection();
    const int h = p.viewportHeight();
    // Window coordinates: y from the bottom.
    const double x0 = std::min(startX_, endX_) + p.viewportX(), x1 = std::max(startX_, endX_) + p.viewportX();
    const double y0 = h - std::min(startY_, endY_) + p.viewportY(), y1 = h - std::max(startY_, endY_) + p.viewportY();
    double back = 1.0;  // window depth of the far plane
    if (depth_ > 0) {
        TPoint3 far(p.viewportX() + p.viewportWidth() / 2.0, p.viewportY() + h / 2.0, 1.0);
        if (p.unprojectPoint(far, false, true)) {
            far.z += depth_;
            p.projectToWindow(far, false);
            back = far.z;
        }
    }
    const double front = (-0.99 + 1) / 2;
    const double xs[4] = {x0, x0, x1, x1}, ys[4] = {y0, y1, y1, y0};
    for (int i = 0; i < 8; ++i) {
        TPoint3 c(xs[i % 4], ys[i % 4], i < 4 ? front : back);
        p.unprojectPoint(c, true, true);
        out[i] = TVec3(c);
    }
}

TRect TBoxSelectTool::screenRect() const {
    if (!evaluated_)
        return TRect();
    const int x0 = std::min(startX_, endX_), y0 = std::min(startY_, endY_);
    return TRect(x0, y0, std::abs(endX_ - startX_), std::abs(endY_ - startY_));
}

std::vector<TRect> TBoxSelectTool::foundScreenRects() const {
    if (found_.empty())
        return {};
    // One box per caught line, round all of its items (a submodel draws many).
    std::unordered_map<const TLDLineBase*, size_t> slot;
    for (size_t i = 0; i < found_.size(); ++i)
        slot.emplace(found_[i], i);
    struct Box {
        int x0 = 1 << 30, y0 = 1 << 30, x1 = -(1 << 30), y1 = -(1 << 30);
    };
    std::vector<Box> boxes(found_.size());
    const TGLProjection& p = view_.camera().projection();
    const int h = p.viewportHeight();
    TLDSubFileRenderHelper& helper = view_.renderHelper();
    for (int i = 0; i < helper.itemCount(); ++i) {
        const TRenderListItem& item = helper.item(i);
        const auto at = slot.find(item.rootLine);
        if (!item.visible || !item.bounds || !item.bounds->valid || at == slot.end())
            continue;
        Box& b = boxes[at->second];
        for (const TVec3& corner : item.bounds->corners) {
            TPoint3 c(corner);
            c.transform(item.matrix);
            int x = 0, yUp = 0;
            p.projectToPixel(c, x, yUp, false);
            b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x);
            b.y0 = std::min(b.y0, h - yUp), b.y1 = std::max(b.y1, h - yUp);
        }
    }
    std::vector<TRect> out;
    for (const Box& b : boxes)
        if (b.x1 >= b.x0 && b.y1 >= b.y0)
            out.emplace_back(b.x0, b.y0, b.x1 - b.x0 + 1, b.y1 - b.y0 + 1);
    return out;
}

void TBoxSelectTool::evaluate() {
    evaluated_ = true;
    found_.clear();
    TVec3 c[8];
    corners(c);
    TFrustumStack box;
    box.setBase(c);
    TLDSubFileRenderHelper& helper = view_.renderHelper();
    std::unordered_set<TLDLineBase*> seen;
    for (int i = 0; i < helper.itemCount(); ++i) {
        const TRenderListItem& item = helper.item(i);
        TLDLineBase* line = item.rootLine;
        if (!line || !item.visible || seen.count(line))
            continue;
        TPoint3 centre = item.bounds && item.bounds->valid ? TPoint3(item.bounds->extCentre()) : TPoint3(0, 0, 0);
        centre.transform(item.matrix);
        if (box.pointInside(centre, 0)) {
            seen.insert(line);
            found_.push_back(line);
        }
    }
}

bool TBoxSelectTool::finish() {
    if (endX_ != startX_ || endY_ != startY_)
        evaluate();
    TEditManagerSession* session = view_.session();
    if (found_.empty() || !session)
        return false;
    return session->selection()->selectLines(found_, true, srAdded);
}
