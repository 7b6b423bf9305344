#include "generated/path/TPathSkin.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/TLogManager.h"
#include "generated/TGenPolySet.h"
#include "generated/path/TPath.h"
#include "ldraw/meta/TPathMetas.h"
#include "ldraw/model/TLDServices.h"
#include "render/TRenderGroupKind.h"
#include "render/TRenderMesh.h"

double TPathSkin::ySizeLdu() const {
    const TUnitValue& v = meta->donYSize;
    return v.unit == unitPercent ? v.value / 100 * donorHeight() : v.toLdu(TUnitValue());
}

double TPathSkin::segmentLength() const {
    const TUnitValue& s = meta->segSize;
    const double l = s.unit == unitPercent ? s.value / 100 * ySizeLdu() : s.toLdu(TUnitValue());
    return l < 0.5 ? 2.0 : l;
}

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
    take(donorMesh->positions());
    take(donorMesh->linePositions());
    if (first)
        boxMin = boxMax = TVec3(0, 0, 0);
}

namespace {

// Placing one donor point on a bent segment.
struct TBend {
    const TPathSegment* seg;
    double segLen, align;
    TQuaternion qs, qe;
    TMatrix m;  // donOri, scaled and centred

    double eOf(const TPoint3& p, double& f) const {
        TPoint3 q = p;
        q.transform(m);
        f = q.y;
        return segLen > 0 ? (segLen * align / 2 + segLen / 2 - f) / segLen : 0;
    }
    TPoint3 place(const TPoint3& p, double e) const {
        TPoint3 q = p;
        q.transform(m);
        q.y = 0;
        TQuaternion r;
        r.slerp(qs, qe, e);
        TMatrix rot;
        rot.setFromQuat(r);
        q.rotateBy(rot);
        return q + seg->startPoint + seg->direction * e;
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
    const double yOffset = cy * k + (ofs.unit == unitPercent ? ofs.value / 100 * ySize : ofs.toLdu(TUnitValue()));
    m.translate(-cx, -yOffset, -cz);
    const bool certified = mesh ? mesh->cullingAllowed() && donorCertified : donorCertified;
    const bool invert = certified && m.determinant() < 0;

    if (meta->donPlace == sdpRefsStat || meta->donPlace == sdpRefsDyn) {
        const double v = (meta->donYAlign + 1) / 2;
        const TPoint3 p = seg.startPoint + seg.direction * v;
        const TMatrix r = meta->donPlace == sdpRefsStat ? seg.frame : slerpFrames(seg.startFrame, seg.endFrame, v);
        TMatrix placed;
        placed.mul(m, r);
        placed.translate(p.x, p.y, p.z);
        if (collector) {
            bool cert = certified;
            collector->addRef(16, placed, donor, meta->partRef.writtenName(), cert, meta->donInline, invert);
        } else if (mesh) {
            TLDLibraryLink* lib = ldservices::library();
            TLDrawColor* colour = meta->donCol == 16 || !lib ? nullptr : lib->getColor(meta->donCol);
            mesh->addInstance(donorMesh.get(), placed, colour, invert);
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
    TBend bend{&seg, segLen, meta->donYAlign, {}, {}, m};
    bend.qs.setFromMatrix(seg.startFrame);
    bend.qe.setFromMatrix(seg.endFrame);
    const size_t count = path.segments.size();
    const TPathSegment* prev = index > 0 ? path.segments[index - 1].get() : nullptr;
    const TPathSegment* next = index + 1 < count ? path.segments[index + 1].get() : nullptr;
    bool dropStart = false, dropEnd = false;
    switch (meta->segsEdgeDelKind) {
    case sedKeepFirstLeft: dropStart = index > 0; break;
    case sedKeepLastRight: dropEnd = index + 1 == count; break;
    default: break;
    }
    TRenderMesh* target = collector ? nullptr : skinMesh.get();
    const std::vector<float>& pos = donorMesh->positions();
    const std::vector<float>& lpos = donorMesh->linePositions();
    const std::vector<int32_t>& pidx = donorMesh->polyIndices();
    const std::vector<int32_t>& lidx = donorMesh->lineIndices();
    auto at = [](const std::vector<float>& xyz, int32_t i) {
        return TPoint3(xyz[size_t(i) * 3], xyz[size_t(i) * 3 + 1], xyz[size_t(i) * 3 + 2]);
    };
    auto emit = [&](int kind, TPoint3* p, const TLDrawColorRef& colour) {
        TLDrawColorRef col = collector ? TLDrawColorRef(16) : colour;
        const int n = kind == rgLines ? 2 : kind == rgTriangles ? 3 : 4;
        if (invert && kind != rgConLines)
            std::reverse(p, p + n);
        else if (invert)
            std::swap(p[0], p[1]);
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
        } else if (target) {
            switch (kind) {
            case rgTriangles: target->addTriangle(v[0], v[1], v[2], col, nullptr); break;
            case rgQuads: target->addQuad(v[0], v[1], v[2], v[3], col, nullptr); break;
            case rgLines: target->addLine(v[0], v[1], col, col.code == 24); break;
            default: target->addConLine(v[0], v[1], v[2], v[3], col, col.code == 24); break;
            }
        }
    };
    auto clampE = [](double e) { return e < 0.0001 ? 0.0 : e > 0.9999 ? 1.0 : e; };
    // Donor corners share vertices: each is measured and placed once per segment.
    struct TPlaced {
        TPoint3 src, placed;
        double e = 0;
        bool done = false;
    };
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
        for (int32_t s = group->first; s + per <= group->first + group->count; s += per) {
            TPoint3 src[4], p[4], placed[4];
            double e[4], f;
            bool valid = true;
            for (int i = 0; i < per && valid; ++i) {
                const int32_t v = idx[size_t(s + i)];
                valid = v >= 0 && size_t(v) < memo.size();
                if (!valid)
                    break;
                TPlaced& c = memo[size_t(v)];
                if (!c.done) {
                    c.src = at(xyz, v);
                    c.e = bend.eOf(c.src, f);
                    c.placed = bend.place(c.src, clampE(c.e));
                    c.done = true;
                }
                src[i] = c.src;
                e[i] = c.e;
                placed[i] = c.placed;
            }
            if (!valid)
                continue;
            if (kind == rgLines || kind == rgConLines) {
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
                        } else if (e[i] >= -0.001 && e[i] <= 1.001) {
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
                emit(kind, p, group->color);
                continue;
            }
            for (int i = 0; i < per; ++i)
                p[i] = placed[i];
            if (kind == rgQuads) {
                TPoint3 normal;
                normal.setTriNormal(p[0], p[1], p[3]);
                if (std::fabs((p[2] - p[0]).dot(normal)) > 0.0015) {
                    TPoint3 t1[3] = {p[0], p[1], p[2]}, t2[3] = {p[2], p[3], p[0]};
                    TPoint3 cl[4] = {p[0], p[2], p[1], p[3]};
                    emit(rgTriangles, t1, group->color);
                    emit(rgTriangles, t2, group->color);
                    emit(rgConLines, cl, TLDrawColorRef(24));
                    continue;
                }
            }
            emit(kind, p, group->color);
        }
    }
}
