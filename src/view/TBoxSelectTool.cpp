#include "view/TBoxSelectTool.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>
#include <unordered_set>

#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDRefChain.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TGLProjection.h"
#include "render/TRenderLists.h"
#include "render/TRenderMesh.h"
#include "render/TSubFileRenderPrep.h"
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
        if (at != slot.end() && at->second < nested_.size() && nested_[at->second].box.valid)
            continue;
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
    for (size_t i = 0; i < nested_.size() && i < boxes.size(); ++i) {
        if (!nested_[i].box.valid)
            continue;
        Box& b = boxes[i];
        for (const TVec3& corner : nested_[i].box.corners) {
            int x = 0, yUp = 0;
            p.projectToPixel(TPoint3(corner), x, yUp, false);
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

namespace {

// A line the walks may look at: parsed, not hidden and visible at its level (bit 2 in the
// edited subfile, which also limits it to the current step; bit 1 below).
bool shown(const TLDLineBase& line, bool top, int hideStamp) {
    return line.getTextState() == tsParsed && line.hideStamp != hideStamp && (line.visibility & (top ? 2 : 1)) != 0;
}

// Calls visit(line, target, matrix) for each shown reference below the edited level of
// subFile placed at placed, matrix being where it places its target.
template <class Visit>
void forEachShownRef(TLDSubFile& subFile, const TMatrix& placed, int hideStamp, Visit&& visit) {
    for (int i = 0; i < subFile.lineCount(); ++i) {
        TLDLineBase* line = subFile.lineAt(i);
        TLDSubFile* target = line->isSubFileRef() ? line->getRefSubFile() : nullptr;
        if (!target || !line->getMatrix() || !shown(*line, false, hideStamp))
            continue;
        TMatrix m;
        m.mul(*line->getMatrix(), placed);
        visit(line, *target, m);
    }
}

bool centreInside(const TBoundBox& b, const TMatrix& placed, TFrustumStack& box, TBoundBox& bounds) {
    if (!b.valid)
        return false;
    bounds.addTransformedBox(&b, placed);
    TPoint3 centre(b.extCentre());
    centre.transform(placed);
    return box.pointInside(centre, 0);
}

}  // namespace

bool TBoxSelectTool::entersNested(const TLDLineBase& line) const {
    TLDSubFile* target = line.isSubFileRef() ? line.getRefSubFile() : nullptr;
    if (!target || !line.getMatrix() || statePlaceholder(*target) || target->isMeshLevel() || target->generator() ||
        !target->session() || target->isPartLevel())
        return false;
    const TEditManagerSession* session = view_.session();
    const std::vector<TLDLineBase*>* excluded = session ? session->nestExclusion() : nullptr;
    if (excluded && std::find(excluded->begin(), excluded->end(), &line) != excluded->end())
        return false;
    return target->refsChecked() || target->checkCircularRefs();
}

bool TBoxSelectTool::anyPartInside(TLDSubFile& subFile, const TMatrix& placed, TFrustumStack& box, int depth,
                                   TBoundBox& bounds) {
    if (const TRenderPlaceholder* placeholder = statePlaceholder(subFile)) {
        const TLDLoadState state = subFile.loadState();
        return state != lsLoading && state != lsNeedsPrep && state != lsInPrep &&
               centreInside(placeholder->box, placed, box, bounds);
    }
    if (subFile.isMeshLevel() || subFile.generator()) {
        // The drawn mesh's bounds, as the items of the top level are judged.
        if (const TRenderMesh* mesh = renderMeshOf(&subFile))
            if (mesh->bounds().valid)
                return centreInside(mesh->bounds(), placed, box, bounds);
        return subFile.refreshBounds() && centreInside(subFile.boundVolume(), placed, box, bounds);
    }
    if (depth >= TLDSubFile::kMaxReferenceDepth || (!subFile.refsChecked() && !subFile.checkCircularRefs()))
        return false;
    bool any = false;
    forEachShownRef(subFile, placed, view_.renderHelper().sessionState().hiddenStamp,
                    [&](TLDLineBase*, TLDSubFile& target, const TMatrix& m) {
                        any = anyPartInside(target, m, box, depth + 1, bounds) || any;
                    });
    return any;
}

void TBoxSelectTool::collectNested(TLDSubFile& subFile, const TMatrix& placed, std::vector<TLDLineBase*>& chain,
                                   TFrustumStack& box) {
    if (int(chain.size()) >= TLDSubFile::kMaxReferenceDepth)
        return;
    forEachShownRef(subFile, placed, view_.renderHelper().sessionState().hiddenStamp,
                    [&](TLDLineBase* line, TLDSubFile& target, const TMatrix& m) {
                        chain.push_back(line);
                        if (entersNested(*line)) {
                            collectNested(target, m, chain, box);
                        } else {
                            Nested caught;
                            if (anyPartInside(target, m, box, int(chain.size()), caught.box)) {
                                found_.push_back(line);
                                chains_.push_back(chain);
                                nested_.push_back(caught);
                            }
                        }
                        chain.pop_back();
                    });
}

void TBoxSelectTool::evaluate() {
    evaluated_ = true;
    found_.clear();
    chains_.clear();
    nested_.clear();
    TVec3 c[8];
    corners(c);
    TFrustumStack box;
    box.setBase(c);
    TLDSubFileRenderHelper& helper = view_.renderHelper();
    TEditManagerSession* session = view_.session();
    const bool nested = session && session->intMode() == imNested && session->subFile();
    std::unordered_set<TLDLineBase*> seen;
    for (int i = 0; i < helper.itemCount(); ++i) {
        const TRenderListItem& item = helper.item(i);
        TLDLineBase* line = item.rootLine;
        if (!line || !item.visible || seen.count(line) || (nested && entersNested(*line)))
            continue;
        TPoint3 centre = item.bounds && item.bounds->valid ? TPoint3(item.bounds->extCentre()) : TPoint3(0, 0, 0);
        centre.transform(item.matrix);
        if (box.pointInside(centre, 0)) {
            seen.insert(line);
            found_.push_back(line);
            chains_.push_back({line});
            nested_.emplace_back();
        }
    }
    if (!nested)
        return;
    TLDSubFile* top = session->subFile();
    const int hideStamp = helper.sessionState().hiddenStamp;
    std::vector<TLDLineBase*> chain;
    for (int i = 0; i < top->lineCount(); ++i) {
        TLDLineBase* line = top->lineAt(i);
        if (!shown(*line, true, hideStamp) || !entersNested(*line))
            continue;
        chain.assign(1, line);
        collectNested(*line->getRefSubFile(), *line->getMatrix(), chain, box);
    }
}

bool TBoxSelectTool::finish() {
    if (endX_ != startX_ || endY_ != startY_)
        evaluate();
    TEditManagerSession* session = view_.session();
    if (found_.empty() || !session)
        return false;
    const bool chained = std::any_of(chains_.begin(), chains_.end(), [](const auto& c) { return c.size() > 1; });
    if (!chained)
        return session->selection()->selectLines(found_, true, srAdded);
    // Chains come from nested mode only, where the selection may change.
    TEditSelection* sel = session->selection();
    sel->recount();
    const TLDLineBase* oldMain = sel->mainItem() ? sel->mainItem()->line() : nullptr;
    bool added = false;
    for (size_t i = 0; i < chains_.size(); ++i) {
        TLDRefChain chain;
        for (TLDLineBase* line : chains_[i])
            chain.add(line);
        added = sel->addChainCopy(chain, true, i + 1 == chains_.size()) || added;
    }
    if (added)
        sel->afterChange(oldMain, srAdded, true);
    return added;
}
