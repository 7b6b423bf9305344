/*
 * Finds the placement at which dragged parts meet placed ones. Each search first runs update,
 * which compares the view's counters and the dragged frame with the stored ones and rebuilds only
 * the lists that are out of date. The pointer ray then yields one probe per dragged point and a
 * union probe that discards parts and points early; the remaining pairs go to the matcher. A match
 * is remembered for the next search, a failure forgets it. Matrices multiply with the innermost
 * placement on the left.
 */
#include "edit/TPartSnapper.h"

#include <algorithm>
#include <cmath>

#include "foundation/TNotifyKinds.h"
#include "ldraw/meta/TSnapInfo.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TRenderLists.h"
#include "render/TRenderMesh.h"

namespace {

// Dragged subfiles nested deeper than this are not followed.
const int maxDragDepth = 64;

TPoint3 transformed(TPoint3 p, const TMatrix& m) {
    p.transform(m);
    return p;
}

// The axis-aligned box (view space) of a box given by centre and half extents placed by m:
// the same box as that of its eight placed corners.
TBoundBox placedBox(const TPoint3& centre, const TPoint3& half, const TMatrix& m) {
    const TPoint3 c = transformed(centre, m);
    const double h[3] = {half.x, half.y, half.z};
    double e[3] = {0, 0, 0};
    // Each view axis collects what the three half extents contribute to it, signs dropped. Half
    // extents (1, 2, 0) under a quarter turn about z, with rows (0, 1, 0), (-1, 0, 0) and (0, 0,
    // 1), give e = (2, 1, 0).
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row)
            e[col] += std::fabs(m.m[row][col]) * h[row];
    TBoundBox box;
    box.addPoint(TPoint3(c.x - e[0], c.y - e[1], c.z - e[2]));
    box.addPoint(TPoint3(c.x + e[0], c.y + e[1], c.z + e[2]));
    return box;
}

// Compares exactly, without a tolerance: the smallest difference in the dragged frame counts as a
// new one and has the dragged list rebuilt.
bool sameMatrix(const TMatrix& a, const TMatrix& b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (a.m[r][c] != b.m[r][c])
                return false;
    return true;
}

}  // namespace

const TSnapInfoList* TSnapViewLink::snapPointsOf(const TLDSubFile* subFile) const {
    return subFile ? subFile->snapInfoList() : nullptr;
}

bool TSnapViewLink::passesOn(const TLDSubFile*, const TLDLineBase*) const { return true; }

void snapCandidatesOf(const TLDSubFileRenderHelper& helper, bool excludeSelected, std::vector<TSnapCandidate>& out) {
    out.clear();
    for (int i = 0; i < helper.itemCount(); ++i) {
        const TRenderListItem& item = helper.item(i);
        if (!item.visible || !item.mesh || !item.mesh->owner())
            continue;
        const TSnapInfoList* points = item.mesh->owner()->snapInfoList();
        if (!points || points->count() == 0)
            continue;
        if (excludeSelected && helper.isSelected(item))
            continue;
        TSnapCandidate c;
        c.part = item.topLine ? item.topLine : item.line;
        c.points = points;
        c.model = item.matrix;
        if (item.bounds && item.bounds->valid) {
            // The sphere around the placed box: its centre placed, its radius at the largest scale.
            const TVec3& centre = item.bounds->extCentre();
            c.centre = transformed(TPoint3(centre.x, centre.y, centre.z), item.matrix);
            // A row's length is the stretch along that axis, and the largest is used so that
            // uneven scaling does not shrink the sphere: row lengths 1, 2 and 1 with a diameter of
            // 10 give a radius of 10.
            double scale = 0;
            for (int r = 0; r < 3; ++r)
                scale = std::max(scale, std::sqrt(item.matrix.m[r][0] * item.matrix.m[r][0] +
                                                  item.matrix.m[r][1] * item.matrix.m[r][1] +
                                                  item.matrix.m[r][2] * item.matrix.m[r][2]));
            c.radius = item.bounds->extDiameter() / 2.0 * scale;
            c.hasSphere = true;
        }
        out.push_back(c);
    }
}

TPartSnapper::TPartSnapper(TSnapViewLink& view) : view_(view) {
    subscribe(nkChangeReference);
    subscribe(nkCurrentSession);
}

TPartSnapper::~TPartSnapper() = default;

// Only marks the lists as stale; they are rebuilt by the next update, when the counters differ
// from the view's. This relies on the view's counters not being -1 themselves.
void TPartSnapper::onNotify(TAppNotification*) {
    contentCounter_ = -1;
    selectionCounter_ = -1;
}

int TPartSnapper::candidatePointCount() const {
    int n = 0;
    for (const TSnapCandidate& c : candidates_)
        n += c.points ? c.points->count() : 0;
    return n;
}

void TPartSnapper::clearLast() {
    lastCandidate_ = nullptr;
    lastCandidatePart_ = nullptr;
    lastDraggedEntry_ = -1;
}

// path holds the subfiles on the way down from the dragged part, so a subfile that leads back to
// itself is not followed again, while the same subfile referenced twice side by side is gathered
// twice, once per placement.
void TPartSnapper::collectDragged(TLDSubFile* subFile, const TMatrix& matrix, std::vector<const TLDSubFile*>& path) {
    if (!subFile || int(path.size()) >= maxDragDepth ||
        std::find(path.begin(), path.end(), subFile) != path.end())
        return;
    if (const TSnapInfoList* points = view_.snapPointsOf(subFile)) {
        for (int i = 0; i < points->count(); ++i) {
            DraggedEntry e;
            e.point = points->at(i);
            e.frame = matrix;
            e.snap = e.point->placement * matrix;
            dragged_.push_back(e);
        }
        // A subfile with a list of its own speaks for everything below it: its references are not
        // followed, even when that list is empty.
        return;
    }
    path.push_back(subFile);
    for (int i = 0; i < subFile->lineCount(); ++i) {
        TLDLineBase* line = subFile->lineAt(i);
        if (!line || !line->isSubFileRef() || line->getTextState() != tsParsed || !view_.passesOn(subFile, line))
            continue;
        const TMatrix* m = line->getMatrix();
        if (m)
            collectDragged(line->getRefSubFile(), *m * matrix, path);
    }
    // Taken off again so that a sibling reference to this subfile is not mistaken for a cycle.
    path.pop_back();
}

const TPartSnapper::PointBox* TPartSnapper::pointBoxesOf(size_t c) {
    // Boxes are appended in the order candidates are first reached, not in candidate order: if
    // candidate 5 with 3 points comes first it starts at 0, and candidate 2, reached in a later
    // search, starts at 3. Appending may move the array, so a returned pointer holds only until
    // the next call.
    if (boxStart_[c] < 0) {
        boxStart_[c] = (long long)pointBoxes_.size();
        const TSnapCandidate& cand = candidates_[c];
        for (int p = 0; cand.points && p < cand.points->count(); ++p) {
            TBoundBox local;
            cand.points->at(p)->getBounds(local);
            PointBox b;
            if (local.valid) {
                const TVec3 lo = local.extMin(), hi = local.extMax();
                b.centre = TPoint3((double(lo.x) + hi.x) / 2, (double(lo.y) + hi.y) / 2, (double(lo.z) + hi.z) / 2);
                b.half = TPoint3((double(hi.x) - lo.x) / 2, (double(hi.y) - lo.y) / 2, (double(hi.z) - lo.z) / 2);
                b.valid = true;
            }
            // Pushed even when the point has no valid bounds, so that box p always belongs to
            // point p.
            pointBoxes_.push_back(b);
        }
    }
    return pointBoxes_.data() + boxStart_[c];
}

bool TPartSnapper::update(bool fromSelection, const TMatrix& frame) {
    std::vector<TSnapDraggedPart> parts;
    TLDSubFile* subFile = nullptr;
    view_.draggedParts(fromSelection, parts, subFile);
    const int content = view_.contentCounter(), selection = view_.selectionCounter();
    // Changing between a selection drag and a working part drag counts as changed content, because
    // the candidates depend on it too: a selection drag leaves the selected parts out.
    const bool contentChanged = content != contentCounter_ || !draggedValid_ || fromSelection != draggedForSelection_;
    const bool selectionChanged = selection != selectionCounter_;
    // The selection is placed in the dragged frame the caller gives; the working part in its own.
    const TMatrix dragFrame = fromSelection ? frame : TMatrix();
    const bool draggedSourceChanged = subFile != draggedSubFile_ || !sameMatrix(dragFrame, draggedFrame_);
    contentCounter_ = content;
    selectionCounter_ = selection;
    bool rebuildCandidates = false, rebuildDragged = false;
    if (contentChanged) {
        rebuildCandidates = rebuildDragged = true;
    } else if (selectionChanged && candidatesForSelection_) {
        // Candidates gathered for a selection drag lack the selected parts, so a new selection
        // outdates them. Those gathered for the working part do not depend on the selection and
        // are kept in the next case.
        rebuildCandidates = true;
        rebuildDragged = fromSelection || draggedSourceChanged;
    } else if (selectionChanged) {
        rebuildDragged = fromSelection || draggedSourceChanged;
    } else {
        rebuildDragged = draggedSourceChanged;
    }
    if (rebuildCandidates) {
        view_.candidates(candidates_, fromSelection);
        candidatesForSelection_ = fromSelection;
        // The boxes are indexed by candidate, so they have to go together with the old list.
        pointBoxes_.clear();
        boxStart_.assign(candidates_.size(), -1);
        ++listBuilds_;
    }
    if (rebuildDragged) {
        // The parts' matrices are combined with the frame here, which is why a changed frame alone
        // is enough to rebuild this list.
        dragged_.clear();
        std::vector<const TLDSubFile*> path;
        for (const TSnapDraggedPart& p : parts)
            collectDragged(p.subFile, p.matrix * dragFrame, path);
        draggedForSelection_ = fromSelection;
        draggedSubFile_ = subFile;
        draggedFrame_ = dragFrame;
        draggedValid_ = true;
        ++listBuilds_;
    }
    return !candidates_.empty() && !dragged_.empty();
}

bool TPartSnapper::findSnap(const TMatrix& dragMatrix, TMatrix& frame, bool fromSelection) {
    // Has to come before the view matrix and the pointer ray are read, or both could belong to an
    // outdated camera.
    view_.refreshCamera();
    // frame is input as well as result: for a selection drag it places the dragged parts, so a
    // caller that passes in a different frame has the dragged list rebuilt.
    if (!update(fromSelection, frame)) {
        clearLast();
        return false;
    }
    const TMatrix viewMatrix = view_.viewMatrix();
    TPoint3 nearView, farView;
    if (!view_.pointerRay(nearView, farView)) {
        clearLast();
        return false;
    }
    // The ray arrives in view space, while the probes also need it in model space; the inverse
    // view matrix takes both ends there.
    TMatrix toModel = viewMatrix;
    toModel.invert();
    const TPoint3 nearModel = transformed(nearView, toModel);
    const TPoint3 farModel = transformed(farView, toModel);

    // Probes: one per dragged entry, and one around all of them.
    probes_.resize(dragged_.size());
    std::vector<std::pair<const TSnapInfo*, TMatrix>> all;
    all.reserve(dragged_.size());
    for (size_t i = 0; i < dragged_.size(); ++i) {
        const TMatrix W = dragged_[i].snap * dragMatrix;
        probes_[i] = buildSnapProbe(*dragged_[i].point, W, nearModel, farModel, viewMatrix);
        all.emplace_back(dragged_[i].point, W);
    }
    unionProbe_ = buildUnionSnapProbe(all, nearModel, farModel, viewMatrix);

    TSnapMatchContext current, best;
    current.dragMatrix = dragMatrix;
    current.viewMatrix = viewMatrix;
    current.snapMode = view_.snapMode();
    current.slideStep = view_.slideStep();
    // The previous match goes along with the search. Failing exits call clearLast, so what is
    // passed on here comes from the search just before or is empty.
    current.lastCandidate = lastCandidate_;
    current.lastCandidatePart = lastCandidatePart_;
    current.lastDraggedEntry = lastDraggedEntry_;
    current.continueSearch = true;
    // Once continueSearch is cleared, all three loops end. Nothing in this function clears it, so
    // an early stop comes from the calls made on the context.
    for (size_t c = 0; c < candidates_.size() && current.continueSearch; ++c) {
        const TSnapCandidate& cand = candidates_[c];
        // A part whose bounds are not known yet stays in the search: its points are each tested.
        if (cand.hasSphere && !unionProbe_.containsSphere(transformed(cand.centre, viewMatrix), cand.radius))
            continue;
        const TMatrix partView = cand.model * viewMatrix;
        const PointBox* boxes = pointBoxesOf(c);
        for (int p = 0; p < cand.points->count() && current.continueSearch; ++p) {
            const TSnapInfo* point = cand.points->at(p);
            // The point's placed box and matrix serve every dragged point; a box outside the
            // probe around all of them meets none.
            current.load(point, cand.part, cand.model, partView);
            if (boxes[p].valid) {
                // Tested before refreshCandidate, so a point outside the union probe costs one box
                // placement and no work per dragged point.
                current.candBox = placedBox(boxes[p].centre, boxes[p].half, point->placement * partView);
                current.candBoxDirty = false;
                if (!unionProbe_.containsBox(current.candBox))
                    continue;
            }
            current.refreshCandidate();
            // Saved outside the inner loop because load is called again for each pair; the copies
            // are put back there instead of being worked out anew.
            const TBoundBox candBox = current.candBox;
            const TMatrix candMatrix = current.candMatrix;
            const bool boxKnown = !current.candBoxDirty;
            for (size_t d = 0; d < dragged_.size() && current.continueSearch; ++d) {
                // Every pair starts with clean intervals: cuts made for one dragged point do
                // not narrow the next one.
                current.load(point, cand.part, cand.model, partView);
                current.candMatrix = candMatrix;
                current.candDirty = false;
                if (boxKnown) {
                    current.candBox = candBox;
                    current.candBoxDirty = false;
                }
                current.dragged = dragged_[d].point;
                current.draggedEntry = int(d);
                current.draggedSnapMatrix = dragged_[d].snap;
                // best goes in so that the new pair can be weighed against it; a true result
                // replaces it with the whole context, including the cuts made for this pair.
                // hasMatch is set on the copy alone.
                if (snapMatches(probes_[d], current, best)) {
                    best = current;
                    best.hasMatch = true;
                }
            }
        }
    }
    if (!best.hasMatch) {
        clearLast();
        return false;
    }
    // The only write to frame, so the failing exits above leave the caller's value as it was.
    frame = snapPlacement(best);
    lastCandidate_ = best.candidate;
    lastCandidatePart_ = best.candidatePart;
    lastDraggedEntry_ = best.draggedEntry;
    return true;
}
