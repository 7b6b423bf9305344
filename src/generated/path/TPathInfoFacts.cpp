// What the editing view reads of a prepared path part: the info panel's lengths and pieces, and
// the skin a pick of the part's mesh lands on. Both read the last preparation's results, only
// while no worker prepares the part.
#include <algorithm>
#include <cmath>
#include <vector>

#include "generated/path/TPath.h"
#include "generated/path/TPathGenerator.h"
#include "generated/path/TPathSkin.h"
#include "ldraw/meta/TPathMetas.h"
#include "ldraw/model/TLDSubFile.h"
#include "ldraw/model/TSubFileStats.h"
#include "render/TRenderMesh.h"

namespace {

// A null owner or any state but lsReady counts as not prepared, so callers that ask first stay off
// the lists and the path while a worker may be filling them.
bool prepared(const TLDSubFile* owner) { return owner && owner->loadState() == lsReady; }

// Whether the point lies inside the box (in the part's space) as the line places the part.
bool insidePlacedBox(const TLDLineBase& line, const TBoundBox& box, const TPoint3& point) {
    if (!box.valid || !line.getMatrix())
        return false;
    // The line's matrix leads from the part's space to the model, so the inverse, taken on a copy,
    // brings the point to the box. A turned cap is then tested against its own box.
    TMatrix toPart = *line.getMatrix();
    toPart.invert();
    TPoint3 q = point;
    q.transform(toPart);
    const TVec3 lo = box.extMin(), hi = box.extMax();
    // Picked points lie on the surface, where rounding can put them just outside a face. The slack
    // applies after the inverse, so it is measured in the part's units.
    const double slack = 0.5;
    return q.x >= lo.x - slack && q.x <= hi.x + slack && q.y >= lo.y - slack && q.y <= hi.y + slack &&
           q.z >= lo.z - slack && q.z <= hi.z + slack;
}

}  // namespace

bool TPathGenerator::getInfoFacts(TGenInfoFacts& out) const {
    // Cleared before the checks, so a false return leaves no facts of an earlier call and
    // countPieces starts from fresh counts.
    out = TGenInfoFacts();
    if (!prepared(owner) || !built)
        return false;
    out.pathLength = path.length;
    out.drawnLength = path.coveredLength;
    out.shownLength = getShownLength().toLdu(TUnitValue());
    const TPathGenMetaLine* settings = pathSettings();
    if (settings && settings->displayKind != pldMm) {
        // Reads only: the text is made from the same results.
        const_cast<TPathGenerator*>(this)->getLengthText(out.lengthText, false);
        out.hasLengthText = true;
    }
    out.segments = int(path.segments.size());
    countPieces(out.pieces, out.pieceParts);
    return true;
}

// Adds to pieces but overwrites partCount, so the caller must hand in a started count. Two caps of
// one part and three segments showing a ready skin of another donor add 5 to pieces and give
// partCount 2.
void TPathGenerator::countPieces(int& pieces, int& partCount) const {
    std::vector<const TLDSubFile*> parts;
    auto note = [&](const TLDSubFile* part) {
        if (part && std::find(parts.begin(), parts.end(), part) == parts.end())
            parts.push_back(part);
    };
    for (const TPathCapMetaLine* cap : caps) {
        const TLDSubFile* part = cap->getRefSubFile();
        if (part && part->loadState() != lsMissing) {
            ++pieces;
            note(part);
        }
    }
    for (const auto& segment : path.segments)
        if (segment->skin && segment->skin->state == TPathSkin::dsReady) {
            ++pieces;
            note(segment->skin->donor);
        }
    partCount = int(parts.size());
}

// Caps are tried before the segments, so a cap wins where its box reaches over the curve's end;
// among several matching caps the first in the list is returned.
TLDLineBase* TPathGenerator::contentMetaAt(const TPoint3& point) const {
    if (!prepared(owner) || !built)
        return nullptr;
    // The caps' meshes the preparation made (the mesh cache has its own lock).
    for (TPathCapMetaLine* cap : caps) {
        std::shared_ptr<const TRenderMesh> capMesh = partMeshes_.made(cap->getRefSubFile());
        if (capMesh && insidePlacedBox(*cap, capMesh->bounds(), point))
            return cap;
    }
    const TPathSegment* best = nullptr;
    double bestDistance = 0;
    for (const auto& segment : path.segments) {
        if (!segment->skin || !segment->skin->meta)
            continue;
        // Each segment is taken as the straight chord between its ends, and t is the point's
        // projection on it. From (0,0,0) to (0,-20,0), the point (3,-5,0) gives t = 100 / 400 =
        // 0.25 and a distance of 3. A chord of no length uses t = 0 and so avoids the division.
        const TPoint3 d = segment->endPoint - segment->startPoint, v = point - segment->startPoint;
        const double len2 = d.x * d.x + d.y * d.y + d.z * d.z;
        double t = len2 > 0 ? (v.x * d.x + v.y * d.y + v.z * d.z) / len2 : 0;
        // Beyond the first or last segment's end lie the caps.
        if ((segment == path.segments.front() && t < -0.25) || (segment == path.segments.back() && t > 1.25))
            continue;
        // Clamped only after the end test, which needs the raw value: a 20 LDU end segment still
        // accepts points up to 5 LDU beyond its outer end.
        t = std::clamp(t, 0.0, 1.0);
        const double distance = (point - (segment->startPoint + d * t)).length();
        if (!best || distance < bestDistance) {
            best = segment.get();
            bestDistance = distance;
        }
    }
    return best ? best->skin->meta : nullptr;
}

// An uncovered rest of 0.1 LDU or less counts as none. The negated comparison also returns false
// when either length is not a number.
bool TPathGenerator::deadSpaceAt(const TPoint3& point) const {
    if (!prepared(owner) || !built || !(path.length - 0.1 > path.coveredLength))
        return false;
    const double step = 1;
    TPoint3 a = path.getPointAt(path.coveredLength);
    for (double d = path.coveredLength; d < path.length;) {
        // The last step is cut to land exactly on the path's end, which also ends the loop:
        // covered 10 and length 12.4 give chords ending at 11, 12 and 12.4.
        d = std::min(d + step, path.length);
        const TPoint3 b = path.getPointAt(d);
        const TPoint3 ab = b - a, ap = point - a;
        const double len2 = ab.x * ab.x + ab.y * ab.y + ab.z * ab.z;
        const double t = len2 > 0 ? std::clamp((ap.x * ab.x + ap.y * ab.y + ap.z * ab.z) / len2, 0.0, 1.0) : 0;
        if ((point - (a + ab * t)).length() <= 1.5)
            return true;
        a = b;
    }
    return false;
}

void TPathGenerator::collectExportDeps(TSubFileStats& counters, TSubFileStatsWalk& walk, bool bothLists,
                                       const TMatrix& placement, TLDrawColor* colour) const {
    // The caps and skins from the lines: a loading worker may be preparing from the lists.
    for (int i = -1;;) {
        TLDLineBase* line = nullptr;
        if (!nextContentMeta(i, line))
            break;
        if (auto* cap = dynamic_cast<TPathCapMetaLine*>(line)) {
            walk.addColour(counters, statsColour(cap->colorCode(), colour), bothLists);
            if (const TLDSubFile* part = cap->getRefSubFile()) {
                const TBoundBox& box = contentBounds(part, walk.partBounds);
                if (box.valid)
                    walk.box.addTransformedBox(&box, *cap->getMatrix() * placement);
            }
        } else if (auto* skin = dynamic_cast<TZRVPathSkinMetaLine*>(line)) {
            walk.addColour(counters, statsColour(skin->donCol, colour), bothLists);
        }
    }
    if (!prepared(owner) || !built)
        return;
    for (const auto& skin : skins) {
        if (skin->state != TPathSkin::dsReady || skin->segmentCount == 0)
            continue;
        // A bent skin's mesh already lies in the part's space and needs only placement. A donor
        // mesh is in its own space, so each copy's matrix must come first in the product.
        if (skin->skinMesh) {
            walk.box.addTransformedBox(&skin->skinMesh->bounds(), placement);
        } else if (skin->donorMesh) {
            for (int k = 0; k < skin->placements.count(); ++k)
                walk.box.addTransformedBox(&skin->donorMesh->bounds(), *skin->placements[k] * placement);
        }
    }
}
