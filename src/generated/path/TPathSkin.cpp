/*
 * Lays a donor part along a path, segment by segment, either as placed references or bent to
 * follow the curve. prepDonor fetches the donor mesh and measures its box, on which all scaling
 * and centring rest. To build a bent mesh, beginMesh reserves the buffers, addSegment gathers
 * primitives into them, and finishBent smooths the joints and fills skinMesh. Given a collector,
 * addSegment writes generated content instead and leaves those buffers alone.
 */
#include "generated/path/TPathSkin.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "foundation/TLogManager.h"
#include "generated/TGenPolySet.h"
#include "generated/path/TPath.h"
#include "ldraw/meta/TPathMetas.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDSubFile.h"
#include "ldraw/model/TLDServices.h"
#include "render/TRenderGroupKind.h"
#include "render/TRenderMesh.h"

// A percentage is taken of the donor's height: 50 percent of a donor 24 high gives 12.
double TPathSkin::ySizeLdu() const {
    const TUnitValue& v = meta->donYSize;
    return v.unit == unitPercent ? v.value / 100 * donorHeight() : v.toLdu(TUnitValue());
}

// A percentage is taken of the y size, not of the raw donor height. Results below 0.5 are replaced
// by 2, which keeps a tiny, zero or negative setting from cutting the path into countless
// segments: 50 percent of 20 gives 10, but 1 percent gives 0.2 and so 2.
double TPathSkin::segmentLength() const {
    const TUnitValue& s = meta->segSize;
    const double l = s.unit == unitPercent ? s.value / 100 * ySizeLdu() : s.toLdu(TUnitValue());
    return l < 0.5 ? 2.0 : l;
}

// Answers whether the length may vary at all. A percentage tolerance is relative to the segment
// length, so a length of 10 with 10 percent gives 9 to 11. Below 0.001 both bounds are the length
// itself and the answer is false.
bool TPathSkin::getSegmentSizeRange(double& minimum, double& maximum) const {
    const double s = segmentLength();
    const TUnitValue& tol = meta->segSizeTol;
    const double t = tol.unit == unitPercent ? tol.value / 100 * s : tol.toLdu(TUnitValue());
    if (std::fabs(t) < 0.001) {
        minimum = maximum = s;
        return false;
    }
    minimum = s - t;
    maximum = s + t;
    return true;
}

// The box is measured after donOri has been applied, so it holds only for that orientation; a
// later change of donOri needs the donor set again. Without a mesh the state becomes dsMeshFailed
// and nothing is measured.
void TPathSkin::setDonor(TLDSubFile* subFile, std::shared_ptr<const TRenderMesh> mesh) {
    donor = subFile;
    donorMesh = std::move(mesh);
    if (!donorMesh) {
        state = dsMeshFailed;
        return;
    }
    state = dsReady;
    donorCertified = donorMesh->cullingAllowed();
    bool first = true;
    auto take = [&](const std::vector<float>& xyz) {
        for (size_t i = 0; i + 2 < xyz.size(); i += 3) {
            TPoint3 p(xyz[i], xyz[i + 1], xyz[i + 2]);
            p.transform(meta->donOri);
            const TVec3 v(p);
            if (first) {
                boxMin = boxMax = v;
                first = false;
            } else {
                boxMin = TVec3(std::min(boxMin.x, v.x), std::min(boxMin.y, v.y), std::min(boxMin.z, v.z));
                boxMax = TVec3(std::max(boxMax.x, v.x), std::max(boxMax.y, v.y), std::max(boxMax.z, v.z));
            }
        }
    };
    // Line vertices count as well, so a donor made of edges alone still gets a box. With no
    // vertices at all the box collapses to the origin.
    take(donorMesh->positions());
    take(donorMesh->linePositions());
    if (first)
        boxMin = boxMax = TVec3(0, 0, 0);
}

// The old donor is dropped before any check, so a failed call leaves no stale mesh behind. True
// means the state is dsReady, which beginMesh and collectDeps require.
bool TPathSkin::prepDonor(TLogSink* log, const TMeshOf& meshOf) {
    releaseDonorMesh();
    logIf(log, logLevelProgress, "Prepping donor for skin #%i.", std::abs(meta->genIndex));
    TLDSubFile* part = meta->getRefSubFile();
    if (!part || !part->file() || part->file()->placeholder() || part->loadState() == lsMissing) {
        logIf(log, logLevelWarning, "Donor part is not available or could not be found, will render fallback.");
        state = dsMissing;
        return false;
    }
    logIf(log, logLevelInfo, "Using \"%s\".", part->subFileName().toUtf8().c_str());
    setDonor(part, meshOf(part));
    logIf(log, logLevelProgress, "Done prepping donor.");
    return state == dsReady;
}

void TPathSkin::releaseDonorMesh() {
    donorMesh.reset();
    donor = nullptr;
    donorCertified = false;
    boxMin = boxMax = TVec3(0, 0, 0);
    state = dsNotPrepared;
}

void TPathSkin::releaseSkinMesh() {
    skinMesh.reset();
    bent.reset();
    placements.clear();
}

// The old skin mesh goes first, even when the answer is false. Only sdpDeform needs a mesh of its
// own; the other placements add instances of the donor. The buffers are sized from segmentCount
// rather than count, so that field must be set beforehand. If reserving fails, skinMesh exists
// without bent and finishBent answers false.
bool TPathSkin::beginMesh(int count, TLDSubFile* owner, const TRenderMeshSettings& settings, TLogSink* log) {
    releaseSkinMesh();
    if (state != dsReady || count <= 0 || meta->donPlace != sdpDeform)
        return false;
    skinMesh = std::make_unique<TRenderMesh>(owner, donorCertified, true, settings);
    return beginBent(log);
}

void TPathSkin::collectDeps(std::vector<TContentGenerator::TCredit>& list, int colour, bool filterByColour) const {
    if (state != dsReady || !donor || (filterByColour && meta->donCol != colour))
        return;
    // A donor that is only referenced is not credited here, unless it is inlined and consists of
    // references alone.
    if (meta->donPlace != sdpDeform && !(meta->donInline && donor->hasOnlyRefs()))
        return;
    auto known = [&](const TLDSubFile* s) {
        return std::any_of(list.begin(), list.end(),
                           [&](const TContentGenerator::TCredit& credit) { return credit.subFile == s; });
    };
    // A donor already in the list ends the call, so the files it uses are not visited again.
    if (known(donor))
        return;
    list.push_back({donor, meta->partRef.writtenName()});
    if (meta->donPlace != sdpDeform)
        return;
    // A deformed donor's lines go into the content: so do the files they use.
    std::vector<TLDSubFile*> deps;
    donor->visitLines(deps, true, 0, false, 0, false);
    for (TLDSubFile* s : deps)
        if (s != donor && !known(s))
            list.push_back({s, s->subFileName()});
}

namespace {

// Placing one donor point on a bent segment.
struct TBend {
    const TPathSegment* seg = nullptr;
    double segLen = 0, align = 0;
    TQuaternion qs, qe;
    TMatrix m;  // donOri, scaled and centred

    // Where along the segment a donor point under m goes (0 start, 1 end).
    double eOf(const TPoint3& q) const {
        // Donor y runs against the path. With segLen 20 and align 0, y 10 gives 0 (start), y 0
        // gives 0.5 and y -10 gives 1 (end). With align 1 the zero point moves to y 20, so y 0
        // lands on the end. Points past either end give values outside 0 to 1, which callers rely
        // on.
        return segLen > 0 ? (segLen * align / 2 + segLen / 2 - q.y) / segLen : 0;
    }
    // The parts of the slerp from qs to qe that do not depend on where it is taken.
    TQuaternion qb;
    double c = 0, h = 0, s = 0;
    bool fixed = false;
    TMatrix rs, re;
    void prepare() {
        rs.setFromQuat(qs);
        re.setFromQuat(qe);
        qb = qe;
        c = qs.dot(qb);
        // At a dot product of 1 or -1 both quaternions mean the same rotation, and the sine used
        // as divisor would be zero. Rounding can also push the value past 1, where acos has no
        // result.
        fixed = c >= 1 || c <= -1;
        if (fixed)
            return;
        // A quaternion and its negative are the same rotation. Flipping qb when the dot product is
        // negative makes the blend take the shorter way round.
        if (c < 0) {
            qb = TQuaternion(-qb.x, -qb.y, -qb.z, -qb.w);
            c = -c;
        }
        h = std::acos(c);
        s = std::sqrt(1 - c * c);
    }
    // Rotations already made: donor points in one ring share their place along the segment.
    mutable std::vector<std::pair<double, TMatrix>> made;
    // TQuaternion::slerp (qs, qe, e) as a matrix.
    const TMatrix& rotation(double e, TMatrix& scratch) const {
        if (e >= 0.9999)
            return re;
        if (e <= 0.0001 || fixed)
            return rs;
        // Exact comparison is enough, since points with the same donor y yield the same e. A miss
        // only costs a new computation.
        for (const auto& r : made)
            if (r.first == e)
                return r.second;
        double ka, kb;
        if (std::fabs(s) < 0.001) {
            ka = kb = 0.5;
        } else {
            // Slerp weights: for an angle h of 60 degrees and e 0.5 both are sin 30 / sin 60,
            // about 0.577, which keeps the blended quaternion at unit length. The branch above
            // avoids dividing by a sine close to zero.
            ka = std::sin((1 - e) * h) / s;
            kb = std::sin(e * h) / s;
        }
        scratch.setFromQuat(TQuaternion(ka * qs.x + kb * qb.x, ka * qs.y + kb * qb.y, ka * qs.z + kb * qb.z,
                                        ka * qs.w + kb * qb.w));
        // The cap keeps the linear search short; further values are computed each time.
        if (made.size() < 64)
            made.emplace_back(e, scratch);
        return scratch;
    }
    // A donor point already under m.
    TPoint3 placeLocal(TPoint3 q, double e) const {
        // The position along y is already expressed by e, so only the cross-section in x and z is
        // rotated. It is then moved along the chord, where direction spans the whole segment: e 1
        // adds all of it.
        q.y = 0;
        TMatrix scratch;
        q.rotateBy(rotation(e, scratch));
        return q + seg->startPoint + seg->direction * e;
    }
    TPoint3 place(const TPoint3& p, double e) const {
        TPoint3 q = p;
        q.transform(m);
        return placeLocal(q, e);
    }
    // A control point in a neighbouring segment, or just beyond the path's end.
    TPoint3 placeOutside(const TPoint3& p, const TPathSegment* neighbour, bool atStart) const {
        TPoint3 q = p;
        q.transform(m);
        q.y = 0;
        if (neighbour) {
            q.rotateBy(slerpFrames(neighbour->startFrame, neighbour->endFrame, 0.5));
            return q + neighbour->startPoint + neighbour->direction * 0.5;
        }
        q.rotateBy(atStart ? seg->startFrame : seg->endFrame);
        const TPoint3 unit = seg->direction.normalized();
        return q + (atStart ? seg->startPoint - unit : seg->endPoint + unit);
    }
};

}  // namespace

// Places one donor copy on segment index. First the donor matrix m is built by orienting, scaling
// in y and centring; then the donor is either added as a reference or instance, or its primitives
// are bent point by point.
void TPathSkin::addSegment(const TPath& path, size_t index, TRenderMesh* mesh, TGenPolySet* collector, TLogSink* log) {
    const TPathSegment& seg = *path.segments[index];
    const double segLen = seg.endDistance - seg.startDistance;
    const double h = donorHeight();
    const double ySize = ySizeLdu();
    double k = 1;
    if (h > 0) {
        switch (meta->donFinScale) {
        case sdfFitDon2Seg: k = segLen / h; break;
        case sdfSegMerge: {
            const TUnitValue& s = meta->segSize;
            const double sl = s.unit == unitPercent ? s.value / 100 * ySize : s.toLdu(TUnitValue());
            // Keeps the amount by which the part exceeds its nominal segment. With y size 24,
            // nominal length 20 and an actual length of 21, the donor is scaled to 25, so the
            // overlap of 4 stays.
            k = (ySize - sl + segLen) / h;
            break;
        }
        default: k = ySize / h; break;
        }
    }
    TMatrix m = meta->donOri;
    m.scale(1, k, 1);
    const TVec3 c = (boxMin + boxMax) * 0.5f;
    double cx = 0, cy = 0, cz = 0;
    switch (meta->donCen) {
    case sdcAbsCen:
        cx = c.x;
        cy = c.y;
        cz = c.z;
        break;
    case sdcAbsYCen: cy = c.y; break;
    case sdcAbsXZCen:
        cx = c.x;
        cz = c.z;
        break;
    default: break;
    }
    const TUnitValue& ofs = meta->donCenYOfs;
    // The translation comes after the scaling, so the box centre must be scaled too. With cy 10, k
    // 0.5 and an offset of 10 percent of y size 20, the shift is 5 + 2 = 7. x and z are not scaled
    // and need no such factor.
    const double yOffset = cy * k + (ofs.unit == unitPercent ? ofs.value / 100 * ySize : ofs.toLdu(TUnitValue()));
    m.translate(-cx, -yOffset, -cz);
    const bool certified = mesh ? mesh->cullingAllowed() && donorCertified : donorCertified;
    // A negative determinant means m mirrors the donor and turns its winding inside out. Only
    // certified geometry has a winding worth preserving, so other donors are not inverted.
    const bool invert = certified && m.determinant() < 0;

    if (meta->donPlace == sdpRefsStat || meta->donPlace == sdpRefsDyn) {
        // Maps the alignment from -1..1 to 0..1 along the segment: -1 is the start, 0 the middle,
        // 1 the end.
        const double v = (meta->donYAlign + 1) / 2;
        const TPoint3 p = seg.startPoint + seg.direction * v;
        const TMatrix r = meta->donPlace == sdpRefsStat ? seg.frame : slerpFrames(seg.startFrame, seg.endFrame, v);
        TMatrix placed;
        placed.mul(m, r);
        placed.translate(p.x, p.y, p.z);
        if (collector) {
            bool cert = certified;
            collector->addRef(16, placed, donor, meta->partRef.writtenName(), cert, meta->donInline, invert);
        } else {
            if (mesh) {
                TLDLibraryLink* lib = ldservices::library();
                // Colour 16 is the LDraw main colour and is passed as null rather than looked up.
                TLDrawColor* colour = meta->donCol == 16 || !lib ? nullptr : lib->getColor(meta->donCol);
                mesh->addInstance(donorMesh.get(), placed, colour, invert);
            }
            placements.add(placed);
        }
        return;
    }
    if (meta->donPlace != sdpDeform)
        return;
    if (!donorMesh) {
        logIf(log, logLevelError,
              "Should not happen (%s), this should never happen and is probably caused by e.g. out of sync enum "
              "handling.",
              "TZRVPathSkinMetaLine::add2RenderMesh");
        return;
    }
    TBend bend;
    bend.seg = &seg;
    bend.segLen = segLen;
    bend.align = meta->donYAlign;
    bend.m = m;
    bend.qs.setFromMatrix(seg.startFrame);
    bend.qe.setFromMatrix(seg.endFrame);
    bend.prepare();
    const size_t count = path.segments.size();
    const TPathSegment* prev = index > 0 ? path.segments[index - 1].get() : nullptr;
    const TPathSegment* next = index + 1 < count ? path.segments[index + 1].get() : nullptr;
    bool dropStart = false, dropEnd = false;
    switch (meta->segsEdgeDelKind) {
    case sedKeepFirstLeft: dropStart = index > 0; break;
    case sedKeepLastRight: dropEnd = index + 1 == count; break;
    default: break;
    }
    // Null when a collector takes the output or when beginMesh has not prepared the buffers; in
    // the second case emit drops what it is given.
    TBent* gather = collector ? nullptr : bent.get();
    const std::vector<float>& pos = donorMesh->positions();
    const std::vector<float>& lpos = donorMesh->linePositions();
    const std::vector<int32_t>& pidx = donorMesh->polyIndices();
    const std::vector<int32_t>& lidx = donorMesh->lineIndices();
    auto at = [](const std::vector<float>& xyz, int32_t i) {
        return TPoint3(xyz[size_t(i) * 3], xyz[size_t(i) * 3 + 1], xyz[size_t(i) * 3 + 2]);
    };
    // Donor corners share vertices: each is measured and placed once per segment, and becomes
    // one vertex of the skin mesh.
    struct TPlaced {
        TPoint3 src, placed;
        double e = 0;
        bool done = false;
        int32_t vertex = -1, lineVertex = -1;
    };
    // refs: the placed donor vertex of each point; null for a point placed on its own.
    auto emit = [&](int kind, TPoint3* p, TPlaced** refs, const TLDrawColorRef& colour) {
        TLDrawColorRef col = collector ? TLDrawColorRef(16) : colour;
        const int n = kind == rgLines ? 2 : kind == rgTriangles ? 3 : 4;
        // Reversing the order restores the winding of a mirrored donor. In a conditional line the
        // last two points are controls, so only its two ends may be swapped. refs has to follow p,
        // or vertices would be stored under the wrong donor corner. Both arrays are changed in
        // place.
        if (invert && kind != rgConLines) {
            std::reverse(p, p + n);
            std::reverse(refs, refs + n);
        } else if (invert) {
            std::swap(p[0], p[1]);
            std::swap(refs[0], refs[1]);
        }
        TVec3 v[4];
        for (int i = 0; i < n; ++i)
            v[i] = TVec3(p[i]);
        if (collector) {
            if (kind == rgTriangles || kind == rgQuads) {
                int ids[4];
                for (int i = 0; i < n; ++i)
                    ids[i] = collector->addSurfaceVertex(v[i]);
                if (kind == rgTriangles)
                    collector->addTriangle(ids[0], ids[1], ids[2], col);
                else
                    collector->addQuad(ids[0], ids[1], ids[2], ids[3], col);
            } else {
                int ids[4];
                for (int i = 0; i < n; ++i)
                    ids[i] = collector->addEdgeVertex(v[i]);
                if (kind == rgLines)
                    collector->addLine(ids[0], ids[1], col);
                else
                    collector->addCondLine(ids[0], ids[1], ids[2], ids[3], col);
            }
            return;
        }
        if (!gather)
            return;
        TBent::TPrim prim{kind, {-1, -1, -1, -1}, col};
        if (kind == rgTriangles || kind == rgQuads) {
            // Taken after any reversal, so it follows the final winding. Each face adds a normal
            // of length 1 to its corners, whatever its area; finishBent brings the sums back to
            // unit length.
            const TVec3 normal = TBent::faceNormal(v);
            for (int i = 0; i < n; ++i) {
                TPlaced& c = *refs[i];
                if (c.vertex < 0) {
                    c.vertex = int32_t(gather->positions.size());
                    gather->positions.push_back(v[i]);
                    gather->normals.push_back(TVec3(0, 0, 0));
                    // Tests the unclamped e, so corners that reach past an end are marked too:
                    // they have been pressed onto that end and can meet the next segment.
                    gather->seam.push_back(c.e < 0.0001 || c.e > 0.9999);
                }
                prim.v[i] = c.vertex;
                gather->normals[size_t(c.vertex)] += normal;
            }
            gather->polys.push_back(prim);
            return;
        }
        for (int i = 0; i < n; ++i) {
            // A point without a ref uses its own slot in prim, which starts at -1 and so always
            // gets a fresh line vertex. A shared point keeps its index in the memo.
            int32_t& slot = refs[i] ? refs[i]->lineVertex : prim.v[i];
            if (slot < 0) {
                slot = int32_t(gather->linePositions.size());
                gather->linePositions.push_back(v[i]);
                gather->lineBounds.push_back(false);
            }
            prim.v[i] = slot;
            if (i < 2)
                gather->lineBounds[size_t(slot)] = true;  // control points never widen the bounds
        }
        gather->lines.push_back(prim);
    };
    // Presses points near or beyond an end exactly onto it, so 1.2 becomes 1. finishBent matches
    // joint vertices by identical coordinates, which tiny deviations in e would spoil.
    auto clampE = [](double e) { return e < 0.0001 ? 0.0 : e > 0.9999 ? 1.0 : e; };
    // Fresh for each segment, because a placed point is valid only for this bend. Polygons and
    // lines index separate donor arrays and need separate memos.
    std::vector<TPlaced> polyMemo(pos.size() / 3), lineMemo(lpos.size() / 3);
    for (const auto& group : donorMesh->groups()) {
        const int kind = group->kind;
        const bool poly = group->isPolygon();
        const std::vector<int32_t>& idx = poly ? pidx : lidx;
        const std::vector<float>& xyz = poly ? pos : lpos;
        const int per = indicesPerPrimitive(kind);
        if (group->first < 0 || size_t(group->first) + size_t(group->count) > idx.size())
            continue;
        std::vector<TPlaced>& memo = poly ? polyMemo : lineMemo;
        // An incomplete primitive at the group's end is left out: 8 indices of triangles give two,
        // starting at 0 and 3.
        for (int32_t s = group->first; s + per <= group->first + group->count; s += per) {
            TPoint3 src[4], p[4], placed[4];
            TPlaced* refs[4] = {nullptr, nullptr, nullptr, nullptr};
            double e[4];
            bool valid = true;
            for (int i = 0; i < per && valid; ++i) {
                const int32_t v = idx[size_t(s + i)];
                valid = v >= 0 && size_t(v) < memo.size();
                if (!valid)
                    break;
                TPlaced& c = memo[size_t(v)];
                if (!c.done) {
                    c.src = at(xyz, v);
                    TPoint3 q = c.src;
                    q.transform(bend.m);
                    // e is kept unclamped while the position uses the clamped value. The raw value
                    // later tells whether a control point lies beyond the segment.
                    c.e = bend.eOf(q);
                    c.placed = bend.placeLocal(q, clampE(c.e));
                    c.done = true;
                }
                refs[i] = &c;
                src[i] = c.src;
                e[i] = c.e;
                placed[i] = c.placed;
            }
            if (!valid)
                continue;
            if (kind == rgLines || kind == rgConLines) {
                // A line counts as lying on a joint only when both of its ends do; lines running
                // along the segment never match.
                const bool onStart = e[0] < 0.001 && e[1] < 0.001;
                const bool onEnd = e[0] > 0.999 && e[1] > 0.999;
                if ((onStart && dropStart) || (onEnd && dropEnd))
                    continue;
                p[0] = placed[0];
                p[1] = placed[1];
                if (kind == rgConLines) {
                    for (int i = 2; i < 4; ++i) {
                        if (!(onStart || onEnd)) {
                            p[i] = placed[i];
                            continue;
                        }
                        // On a joint the control point is placed specially, so it must not share
                        // the memo's line vertex, which holds the clamped position. At the start,
                        // e -0.3 goes to the previous segment and e 0.4 stays in this one; a point
                        // past the opposite end is clamped there.
                        refs[i] = nullptr;
                        if (e[i] >= -0.001 && e[i] <= 1.001) {
                            p[i] = bend.place(src[i], e[i]);
                        } else if (onStart && e[i] < -0.001) {
                            p[i] = bend.placeOutside(src[i], prev, true);
                        } else if (onEnd && e[i] > 1.001) {
                            p[i] = bend.placeOutside(src[i], next, false);
                        } else {
                            p[i] = bend.place(src[i], e[i] < 0 ? 0.0 : 1.0);
                        }
                    }
                }
                emit(kind, p, refs, group->color);
                continue;
            }
            for (int i = 0; i < per; ++i)
                p[i] = placed[i];
            if (kind == rgQuads) {
                TPoint3 normal;
                normal.setTriNormal(p[0], p[1], p[3]);
                // Bending can twist a flat quad. When corner 2 leaves the plane of corners 0, 1
                // and 3, the quad is split along the diagonal 0-2.
                if (std::fabs((p[2] - p[0]).dot(normal)) > 0.0015) {
                    TPoint3 t1[3] = {p[0], p[1], p[2]}, t2[3] = {p[2], p[3], p[0]};
                    // The diagonal becomes a conditional line with corners 1 and 3 as controls, so
                    // it shows only where the fold forms an outline. Its refs come from the
                    // polygon memo, which is why TPlaced holds a line vertex beside the surface
                    // vertex.
                    TPoint3 cl[4] = {p[0], p[2], p[1], p[3]};
                    TPlaced* r1[3] = {refs[0], refs[1], refs[2]};
                    TPlaced* r2[3] = {refs[2], refs[3], refs[0]};
                    TPlaced* rc[4] = {refs[0], refs[2], refs[1], refs[3]};
                    emit(rgTriangles, t1, r1, group->color);
                    emit(rgTriangles, t2, r2, group->color);
                    emit(rgConLines, cl, rc, TLDrawColorRef(24));
                    continue;
                }
            }
            emit(kind, p, refs, group->color);
        }
    }
}

// ---------------------------------------------------------------- bent skin mesh

TVec3 TPathSkin::TBent::faceNormal(const TVec3* p) {
    const double ax = double(p[1].x) - p[0].x, ay = double(p[1].y) - p[0].y, az = double(p[1].z) - p[0].z;
    const double bx = double(p[2].x) - p[0].x, by = double(p[2].y) - p[0].y, bz = double(p[2].z) - p[0].z;
    const double nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
    const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    return len > 0 ? TVec3(float(nx / len), float(ny / len), float(nz / len)) : TVec3(0, 0, 0);
}

bool TPathSkin::beginBent(TLogSink* log) {
    bent.reset();
    if (!donorMesh || segmentCount <= 0)
        return false;
    const TRenderMesh& d = *donorMesh;
    // Upper bounds: every segment may bring each donor vertex, and a split quad or a conditional
    // line's control points more line vertices. Counted in 64 bits, refused beyond the mesh's
    // indices; reserved at once, so gathering never allocates.
    const int64_t k = segmentCount;
    const int64_t vertices = k * int64_t(d.positions().size() / 3);
    // Two extra per conditional line for controls placed on their own, four per quad for the ends
    // and controls of its diagonal. These factors must keep pace with what addSegment can emit.
    const int64_t lineVertices =
        k * (int64_t(d.linePositions().size() / 3) + 2 * int64_t(d.conLineCount()) + 4 * int64_t(d.quadCount()));
    // Every quad is counted as split: 100 quads on 50 segments reserve 10000 polygons and, below,
    // 5000 lines.
    const int64_t polys = k * (int64_t(d.triangleCount()) + 2 * int64_t(d.quadCount()));
    const int64_t lines = k * (int64_t(d.lineCount()) + d.conLineCount() + d.quadCount());
    const double bytes = double(vertices) * (sizeof(TVec3) * 2 + 1) + double(lineVertices) * (sizeof(TVec3) + 1) +
                         double(polys + lines) * sizeof(TBent::TPrim);
    if (vertices > INT32_MAX || lineVertices > INT32_MAX || polys > INT32_MAX || lines > INT32_MAX) {
        if (logWanted(log, logLevelError))
            logMessage(log, logLevelError,
                       "Failed to allocate memory for the base mesh data (%.3fMiB) , will not render this part.",
                       bytes / 1048576.0);
        return false;
    }
    try {
        // Filled under a local name first, so a failed reservation leaves bent null and the skin
        // unbuilt.
        auto made = std::make_unique<TBent>();
        made->positions.reserve(size_t(vertices));
        made->normals.reserve(size_t(vertices));
        made->seam.reserve(size_t(vertices));
        made->linePositions.reserve(size_t(lineVertices));
        made->lineBounds.reserve(size_t(lineVertices));
        made->polys.reserve(size_t(polys));
        made->lines.reserve(size_t(lines));
        bent = std::move(made);
    } catch (const std::bad_alloc&) {
        if (logWanted(log, logLevelError))
            logMessage(log, logLevelError,
                       "Failed to allocate memory for the base mesh data (%.3fMiB) , will not render this part.",
                       bytes / 1048576.0);
        return false;
    }
    return true;
}

namespace {

// A zero vector is returned as it is, which avoids dividing by zero.
TVec3 unit(const TVec3& v) {
    const double len = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
    return len > 0 ? TVec3(float(v.x / len), float(v.y / len), float(v.z / len)) : v;
}

}  // namespace

// Turns the gathered buffers into skinMesh; call it after the last addSegment. False means there
// was nothing prepared or the mesh refused the data.
bool TPathSkin::finishBent() {
    if (!bent || !skinMesh)
        return false;
    TBent& b = *bent;
    // Needed before the joint pass, whose dot product equals the cosine of the angle only for unit
    // vectors.
    for (TVec3& n : b.normals)
        n = unit(n);
    // A segment's end meets the next one's start: vertices there that share a position and
    // face within 60 degrees of each other are shaded as one.
    std::vector<std::pair<std::array<float, 3>, int32_t>> ends;
    for (size_t v = 0; v < b.seam.size(); ++v)
        if (b.seam[v])
            ends.push_back({{b.positions[v].x, b.positions[v].y, b.positions[v].z}, int32_t(v)});
    // Sorting puts identical positions next to each other, so each group of meeting vertices is
    // one run from..to.
    std::sort(ends.begin(), ends.end());
    std::vector<TVec3> joined;
    for (size_t from = 0; from < ends.size();) {
        size_t to = from + 1;
        while (to < ends.size() && ends[to].first == ends[from].first)
            ++to;
        if (to - from > 1) {
            // Sums are kept apart until the group is done; writing them back at once would change
            // the normals that later members are compared with.
            joined.assign(to - from, TVec3(0, 0, 0));
            for (size_t i = from; i < to; ++i) {
                const TVec3& ni = b.normals[size_t(ends[i].second)];
                for (size_t j = from; j < to; ++j) {
                    const TVec3& nj = b.normals[size_t(ends[j].second)];
                    // 0.5 is the cosine of 60 degrees. Normals 30 degrees apart both become the
                    // direction halfway between; at 90 degrees each keeps its own and the edge
                    // stays sharp. A vertex also matches itself, so its own normal is part of its
                    // sum.
                    if (double(ni.x) * nj.x + double(ni.y) * nj.y + double(ni.z) * nj.z >= 0.5)
                        joined[i - from] += nj;
                }
            }
            for (size_t i = from; i < to; ++i)
                b.normals[size_t(ends[i].second)] = unit(joined[i - from]);
        }
        from = to;
    }
    // The mesh is told exact counts up front, unlike the upper bounds used for reserving.
    int32_t tri = 0, quad = 0, line = 0, con = 0;
    for (const TBent::TPrim& p : b.polys)
        ++(p.kind == rgTriangles ? tri : quad);
    for (const TBent::TPrim& p : b.lines)
        ++(p.kind == rgLines ? line : con);
    TRenderMesh& mesh = *skinMesh;
    if (!mesh.beginDirect(int32_t(b.positions.size()), int32_t(b.linePositions.size()), tri, quad, line, con, false,
                          nullptr))
        return false;
    // The primitives refer to vertices by their place in these arrays, so both arrays must be
    // added whole and in order, before any primitive.
    for (size_t v = 0; v < b.positions.size(); ++v)
        mesh.addVertex(b.positions[v], b.normals[v]);
    for (size_t v = 0; v < b.linePositions.size(); ++v)
        mesh.addLineVertex(b.linePositions[v], b.lineBounds[v] != 0);
    for (const TBent::TPrim& p : b.polys) {
        if (p.kind == rgTriangles)
            mesh.addTriangleIdx(p.v[0], p.v[1], p.v[2], p.color);
        else
            mesh.addQuadIdx(p.v[0], p.v[1], p.v[2], p.v[3], p.color);
    }
    for (const TBent::TPrim& p : b.lines) {
        if (p.kind == rgLines)
            mesh.addLineIdx(p.v[0], p.v[1], p.color, p.color.code == 24);
        else
            mesh.addConLineIdx(p.v[0], p.v[1], p.v[2], p.v[3], p.color, p.color.code == 24);
    }
    // Everything has been handed to the mesh, so the buffers are released before it is finished. b
    // refers to freed memory from here on.
    bent.reset();
    return mesh.finishDirect();
}
