/*
 * Decides which lines of a subfile have content inside a selection volume, and builds that volume
 * from a window rectangle. screenRectVolume unprojects the rectangle's corners into the stack's
 * base; linesInVolume then filters the top-level lines and asks the tester about the rest. For a
 * reference, the tester pushes the line's matrix and hands itself to the target's pickTest, so the
 * shared stack must be balanced again when pickLine returns.
 */
#include "view/TFrustumPickTester.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "foundation/TBoundVolume.h"
#include "ldraw/model/TLDGeometryLines.h"
#include "ldraw/model/TLDLineBase.h"
#include "render/TGLProjection.h"
#include "render/TRenderLists.h"
#include "render/TRenderMesh.h"
#include "render/TSubFileRenderPrep.h"
#include "view/TFrustumStack.h"

TFrustumPickTester::TFrustumPickTester(TFrustumStack& stack, const TLDSubFile* ownSubFile, int hideStamp)
    : stack_(stack), own_(ownSubFile), hideStamp_(hideStamp) {}

bool TFrustumPickTester::acceptsSubFile(const TLDSubFile& subFile) {
    // pickLine measured the subfile before it asked; bounds still stale are incomplete. No box
    // (no measure of parts installed, or nothing measurable) leaves the decision to the content.
    if (subFile.boundsStale())
        return false;
    return !subFile.boundVolume().valid || !stack_.boxOutside(subFile.boundVolume(), true);
}

bool TFrustumPickTester::pickGenerated(const TLDSubFile& subFile) {
    // Generated content is tested by the mesh it was prepared into.
    return hasMesh(subFile) && pickMesh(subFile);
}

bool TFrustumPickTester::hasMesh(const TLDSubFile& subFile) {
    return (subFile.isMeshLevel() || subFile.generator()) && renderMeshOf(&subFile) != nullptr;
}

bool TFrustumPickTester::pickMesh(const TLDSubFile& subFile) {
    const TRenderMesh* mesh = renderMeshOf(&subFile);
    if (!mesh || mesh->vertexCount() <= 0)
        return false;
    if (mesh->bounds().valid && stack_.boxOutside(mesh->bounds(), true))
        return false;
    const std::vector<float>& positions = mesh->positions();
    // The smaller count keeps the read inside the array: 100 vertices with 270 floats test 90
    // points. Since vertices alone are tested, a large triangle that merely crosses the volume is
    // not a hit.
    const int count = int(std::min(size_t(mesh->vertexCount()), positions.size() / 3));
    return stack_.anyPointInsideStrided(positions.data(), int(3 * sizeof(float)), 0, count);
}

bool TFrustumPickTester::preTest(TLDLineBase& line) {
    if (line.isSubFileRef())
        return line.getRefSubFile() && line.getMatrix();
    return dynamic_cast<TLDPointLine*>(&line) != nullptr;
}

bool TFrustumPickTester::pickLine(TLDLineBase& line) {
    if (auto* points = dynamic_cast<TLDPointLine*>(&line)) {
        TVec3 p[4];
        const int n = std::min(points->getBasePointCount(), 4);
        for (int i = 0; i < n; ++i)
            p[i] = points->point(i);
        return stack_.anyPointInside(p, n, 0);
    }
    TLDSubFile* target = line.isSubFileRef() ? line.getRefSubFile() : nullptr;
    const TMatrix* matrix = line.getMatrix();
    // These refusals come before the push, so returning here leaves the stack and depth_ balanced.
    // The depth limit bounds the recursion through nested references.
    if (!target || !matrix || depth_ >= TLDSubFile::kMaxReferenceDepth)
        return false;
    if (target->loadState() > lsLoading && !target->refsChecked() && !target->checkCircularRefs())
        return false;
    bool hit = false;
    stack_.push(*matrix);
    ++depth_;
    // Bounds are refreshed before pickTest because acceptsSubFile refuses a subfile whose bounds
    // are stale. Between the push and the pop there must be no return.
    if (const TRenderPlaceholder* placeholder = statePlaceholder(*target)) {
        // Missing and failed subfiles are shown by their placeholder box.
        const TLDLoadState state = target->loadState();
        // While the target is loading or being prepared, its placeholder is not a hit.
        hit = state != lsLoading && state != lsNeedsPrep && state != lsInPrep && placeholder->box.valid &&
              !stack_.boxOutside(placeholder->box, true);
    } else if (target->refreshBounds()) {
        hit = target->pickTest(*this);
    }
    --depth_;
    stack_.pop(false);
    return hit;
}

bool screenRectVolume(const TGLProjection& projection, double x0, double y0, double x1, double y1,
                      TFrustumStack& stack) {
    stack.pop(true);
    if (!(std::fabs(x1 - x0) > 0) || !(std::fabs(y1 - y0) > 0))
        return false;
    // The corners run around the rectangle from its lowest x and y, whichever way it was given:
    // (110,70)-(10,20) yields (10,20), (110,20), (110,70), (10,70).
    const double xs[4] = {std::min(x0, x1), std::max(x0, x1), std::max(x0, x1), std::min(x0, x1)};
    const double ys[4] = {std::min(y0, y1), std::min(y0, y1), std::max(y0, y1), std::max(y0, y1)};
    TVec3 corners[8];
    for (int i = 0; i < 4; ++i) {
        TVec3 nearPoint, farPoint;
        if (!projection.unproject(xs[i], ys[i], nearPoint, farPoint, true))
            return false;
        corners[i] = nearPoint;
        corners[i + 4] = farPoint;
    }
    stack.setBase(corners);
    // A mirroring model-view turns the faces inside out: the centre must lie inside.
    TVec3 centre(0, 0, 0);
    for (const TVec3& c : corners)
        centre = centre + c;
    centre = centre * (1.0f / 8);
    // Swapping corners 1 and 3, and 5 and 7, reverses the winding of both faces while near and far
    // corners stay paired, so the rebuilt planes face the other way.
    if (!stack.vecInside(centre, 0)) {
        std::swap(corners[1], corners[3]);
        std::swap(corners[5], corners[7]);
        stack.setBase(corners);
    }
    return stack.vecInside(centre, 0);
}

void linesInVolume(TLDSubFile& subFile, TFrustumPickTester& tester, std::vector<TLDLineBase*>& out) {
    for (int i = 0; i < subFile.lineCount(); ++i) {
        TLDLineBase* line = subFile.lineAt(i);
        if (line->getTextState() != tsParsed || line->hideStamp == tester.hideStamp())
            continue;
        // A line with visibility 1 is therefore considered in other subfiles but skipped in the
        // tester's own one, which needs bit 2.
        const int bit = tester.isOwnSubFile(subFile) ? 2 : 1;
        if ((line->visibility & bit) != 0 && tester.lineMeets(*line))
            out.push_back(line);
    }
}
