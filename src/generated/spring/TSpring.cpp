/*
 * Turns a start point, an end point and a list of sections into a coiled wire of rings joined by
 * quads, with conditional lines and a cap at both ends. Preparing fixes the axis matrix and the
 * section lengths, and each build then plans a resolution, starts a run and adds the sections in
 * list order. The run carries height, step count and the last two rings across each section
 * boundary, so sections cannot be built alone or out of order. The same coil code feeds a render
 * mesh, one mesh per section or written content lines, because it talks to a sink and not to the
 * target.
 */
#include "generated/spring/TSpring.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/TLogManager.h"
#include "foundation/TStopRequest.h"
#include "generated/TGenPolySet.h"
#include "generated/spring/TSpringGenerator.h"
#include "render/TRenderMesh.h"

namespace {

constexpr double kSpringPi = 3.14159265358979323846;

// Two decimals, zeros kept (the comments' "%.2f").
std::string f2(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", std::isfinite(v) ? v : 0.0);
    return buf;
}

TPoint3 under(const TPoint3& p, const TMatrix& m) {
    TPoint3 r = p;
    r.transform(m);
    return r;
}

// Applies the rotation of m without its translation, as a direction needs, and scales the result
// to unit length. The caller may therefore pass a vector of any length except zero.
TPoint3 turned(const TPoint3& p, const TMatrix& m) {
    TPoint3 r = p;
    r.rotateBy(m);
    return r.normalize();
}

// Passes coil geometry straight into a render mesh that has already been begun. The indices the
// mesh returns are the ones later handed back for faces and lines. Colour 16 is LDraw's current
// colour, so the coil takes the colour of whatever places it. The mesh is held by reference and
// must outlive the sink.
class TMeshSink : public TCoilSink {
public:
    explicit TMeshSink(TRenderMesh& mesh) : mesh_(mesh) {}
    int32_t surface(const TPoint3& p, const TPoint3& n) override { return mesh_.addVertex(TVec3(p), TVec3(n)); }
    int32_t edge(const TPoint3& p) override { return mesh_.addLineVertex(TVec3(p), false); }
    void triangle(int32_t a, int32_t b, int32_t c) override { mesh_.addTriangleIdx(a, b, c, TLDrawColorRef(16)); }
    void quad(int32_t a, int32_t b, int32_t c, int32_t d) override {
        mesh_.addQuadIdx(a, b, c, d, TLDrawColorRef(16));
    }
    void line(int32_t a, int32_t b) override { mesh_.addLineIdx(a, b, TLDrawColorRef(16), true); }
    void conLine(int32_t a, int32_t b, int32_t c, int32_t d) override {
        mesh_.addConLineIdx(a, b, c, d, TLDrawColorRef(16), true);
    }

private:
    TRenderMesh& mesh_;
};

// Collects the same geometry as polygon records for written content. The normal is dropped because
// the set takes positions alone. Surface and edge vertices are added by separate calls, so their
// indices must not be mixed.
class TPolySink : public TCoilSink {
public:
    explicit TPolySink(TGenPolySet& set) : set_(set) {}
    int32_t surface(const TPoint3& p, const TPoint3& n) override {
        (void)n;
        return set_.addSurfaceVertex(TVec3(p));
    }
    int32_t edge(const TPoint3& p) override { return set_.addEdgeVertex(TVec3(p)); }
    void triangle(int32_t a, int32_t b, int32_t c) override { set_.addTriangle(a, b, c, TLDrawColorRef(16)); }
    void quad(int32_t a, int32_t b, int32_t c, int32_t d) override { set_.addQuad(a, b, c, d, TLDrawColorRef(16)); }
    void line(int32_t a, int32_t b) override { set_.addLine(a, b, TLDrawColorRef(16)); }
    void conLine(int32_t a, int32_t b, int32_t c, int32_t d) override {
        set_.addCondLine(a, b, c, d, TLDrawColorRef(16));
    }

private:
    TGenPolySet& set_;
};

}  // namespace

TCoilCounts& TCoilCounts::operator+=(const TCoilCounts& o) {
    vertices += o.vertices;
    lineVertices += o.lineVertices;
    triangles += o.triangles;
    quads += o.quads;
    lines += o.lines;
    conLines += o.conLines;
    return *this;
}

// The running state of one coil build, handed from section to section.
struct TSpring::TRun {
    // The wire's cross-section around the origin in the xy plane, shared by all rings of the run.
    std::vector<TPoint3> circle;
    // The last two rings of the section before (positions and normals, placed).
    std::vector<TPoint3> carriedBefore, carriedLast, carriedLastNormals;
    // Placement of the last ring, kept so that a last section without steps can still put its cap
    // there.
    TMatrix carriedFrame;
    // Centre and height of the ring before, from which the next ring's slope is taken. They stay
    // valid across a section boundary.
    TPoint3 prevCentre;
    double prevH = 0;
    // Height along the axis at which the current section begins; it grows by the section's length
    // once the section is added.
    double startHeight = 0;
    // Steps taken by the earlier sections, so the turning angle continues where the last section
    // stopped.
    int64_t stepOffset = 0;
    TMatrix placement;
    bool stopped = false;
};

// ---------------------------------------------------------------- preparing

void TSpring::prepare(TLogSink* log, const TSpringSettings& raw, const std::vector<TSpringSectionMetaLine*>& list,
                      const TSpringPointMetaLine& start, const TSpringPointMetaLine& end) {
    settings = raw.effective();
    sections = list;
    sectionLengths.clear();
    sumWindings = 0;
    const double cDia = settings.cDiaLdu(), wDia = settings.wDiaLdu();
    wireRadius = wDia / 2;
    outerDiameter = cDia + 2 * wireRadius;
    if (logWanted(log, logLevelInfo))
        logMessage(log, logLevelInfo, "Spring specs: cRes=%i cDia=%.2f mm (%.2f) cRoll=%.2f wRes=%i wDia=%.2f mm (%.2f)",
                   settings.cRes, cDia * 0.4, cDia, settings.cRoll, settings.wRes, wDia * 0.4, wDia);
    TPoint3 direction;
    start.getDirectionTo(end, direction, pointDistance);
    // The length is measured along the wire's centre, which stays one wire radius away from both
    // points so that the wire's surface reaches them. A distance of 100 with a wire of 4 leaves
    // 96.
    length = pointDistance - 2 * wireRadius;
    // The comparison rejects zero, negative and NaN lengths, and the second test rejects infinity.
    // The build methods that go through planCoil refuse to run while this is false.
    valid = length > 0 && std::isfinite(length);
    if (!valid) {
        logIf(log, logLevelError, "Zero length spring, will render fallback.");
        return;
    }
    // The coil is built along its local y axis, which this matrix turns towards the end point. The
    // position is the start point, and the roll then turns the coil about its own axis.
    matrix.setFromDirection(direction);
    matrix.setPos(start.posOri.pos());
    if (settings.cRoll != 0)
        matrix.rotate(settings.cRoll, 0, 1, 0, true);
    if (sections.empty()) {
        logIf(log, logLevelError, "Spring has no section(s), will render fallback.");
        valid = false;
        return;
    }
    double sumMin = 0, sumProp = 0, sumTight = 0;
    int proportional = 0;
    for (const TSpringSectionMetaLine* s : sections) {
        const double minLength = s->getMinLength(wDia);
        sumMin += minLength;
        sumProp += s->proportion;
        sumWindings += s->windingCnt;
        // A proportion of 0 marks a section that keeps its minimal length; the others share what
        // remains.
        if (s->proportion == 0)
            sumTight += minLength;
        else
            ++proportional;
    }
    if (sumMin > length) {
        logIf(log, logLevelWarning,
              "Current spring length (%f) is below the minimal needed length (%f), the spring will be drawn using the "
              "minimal length anyway.",
              length, sumMin);
        for (const TSpringSectionMetaLine* s : sections)
            sectionLengths.push_back(s->getMinLength(wDia));
        length = sumMin;
    } else {
        // With a length of 100, one tight section of 20 and two others of proportion 1 and 3, the
        // rest is 80 and the sections get 20, 60 and 20 in their own order: 80 * 1/4 = 20 and 80 *
        // 3/4 = 60. The division by sumProp is reached for non-zero proportions alone.
        const double rest = length - sumTight;
        for (const TSpringSectionMetaLine* s : sections)
            sectionLengths.push_back(s->proportion == 0 ? s->getMinLength(wDia) : s->proportion / sumProp * rest);
        // Nothing can stretch, so the space left over stays empty and the length becomes the sum
        // of the minimal lengths.
        if (proportional == 0) {
            logIf(log, logLevelWarning,
                  "Current spring length (%f) is above the maximum length (%f), the spring will be drawn using the "
                  "maximum length anyway.",
                  length, sumMin);
            length = sumMin;
        }
    }
    if (logWanted(log, logLevelInfo))
        logMessage(log, logLevelInfo, "Spring has %f windings, and has a render length of %f (%s).", sumWindings,
                   length, TUnitValue(length, unitLdu).toText(unitLdu, 2, true, true, true).toUtf8().c_str());
}

// Leaves the spring invalid and without sections, while the wire radius and outer diameter still
// follow the new settings. A new prepare is needed before a coil can be built.
void TSpring::reset(const TSpringSettings& raw) {
    settings = raw.effective();
    valid = false;
    sections.clear();
    sectionLengths.clear();
    sumWindings = 0;
    pointDistance = 0;
    length = 0;
    wireRadius = settings.wDiaLdu() / 2;
    outerDiameter = settings.cDiaLdu() + 2 * wireRadius;
    matrix = TMatrix();
}

// Rounds the running total of windings and gives each section the difference, so rounding errors
// do not add up. Two sections of 1.5 windings at resolution 3 give totals of 4.5 and 9, rounded to
// 5 and 9, hence 5 and 4 steps; rounding each alone would give 10. Steps are never negative, and
// their sum is the returned value.
int64_t TSpring::distributeCoilSteps(int resolution, std::vector<int64_t>& steps) const {
    steps.clear();
    double sum = 0;
    int64_t before = 0;
    for (const TSpringSectionMetaLine* s : sections) {
        sum += s->windingCnt;
        const int64_t r = int64_t(std::llround(sum * resolution));
        steps.push_back(std::max<int64_t>(0, r - before));
        before = std::max(before, r);
    }
    return before;
}

// The first point is not repeated at the end, so users of the circle wrap their index from the
// last point to the first.
void TSpring::makeWireCircle(double radius, int resolution, std::vector<TPoint3>& out) {
    out.clear();
    for (int k = 0; k < resolution; ++k) {
        const double a = 2 * kSpringPi * k / resolution;
        out.push_back(TPoint3(radius * std::cos(a), radius * std::sin(a), 0));
    }
}

// Predicts what addCoilMesh emits for s steps and w wire points, and must be changed together with
// it because the meshes are sized from these numbers beforehand. A single section of 10 steps and
// 8 points has 11 rings and two caps of 9 vertices: 8 * 11 + 2 * 9 = 106 vertices, 80 quads, 16
// triangles and 8 * (1 + 20) = 168 conditional lines.
TCoilCounts TSpring::sectionCounts(int64_t s, int w, bool isFirst, bool isLast) {
    const int64_t caps = int64_t(isFirst) + int64_t(isLast);
    TCoilCounts c;
    c.vertices = w * (s + 1) + caps * (w + 1);
    c.lineVertices = w * (s + 1) + caps + (isFirst ? 0 : 2 * w);
    c.triangles = caps * w;
    c.quads = s * w;
    c.lines = caps * w;
    c.conLines = w * (int64_t(isLast) + 2 * s);
    return c;
}

TCoilResolution TSpring::meshResolution(int coilRes, int wireRes, int64_t maxQuads, TLogSink* log) const {
    const double windings = sumWindings > 0 ? sumWindings : 0;
    const double quads = windings * coilRes * double(wireRes);
    // A spring without windings has no quads and leaves here, so the divisions below have a
    // positive number of windings.
    if (windings * coilRes <= double(kMaxSteps) && quads <= double(maxQuads))
        return {coilRes, wireRes};
    // The coil first within the step limit, then both alike until the quads fit; the wire keeps
    // at least 4 points while the coil can give way, the coil at least 4 steps a turn.
    const double coilMax = std::min(double(coilRes), double(kMaxSteps) / windings);
    // The quad count is the product of both resolutions, so each shrinks by the square root of the
    // excess. For 100 windings, coil 100 and wire 16 there are 160000 quads; if 40000 were allowed
    // and the step limit did not bind, shrink is 0.5, the wire becomes 8 and the coil 40000 / 800
    // = 50.
    const double shrink = std::sqrt(double(maxQuads) / (windings * coilMax * wireRes));
    int wire = std::min(wireRes, std::max(4, int(wireRes * std::min(1.0, shrink))));
    // Computed from the wire value already rounded down, so the coil wins back what that rounding
    // gave up.
    int coil = int(std::min(coilMax, double(maxQuads) / (windings * wire)));
    // The wire's minimum of 4 has squeezed the coil too far, so the coil is put back to 4 where
    // the step limit allows it and the wire takes the reduction.
    if (coil < 4) {
        coil = int(std::min(coilMax, 4.0));
        wire = int(std::min(double(wireRes), double(maxQuads) / (windings * std::max(coil, 1))));
    }
    // Either value below 4 is refused. Callers recognise the refusal by a coil resolution of 0.
    if (coil < 4 || wire < 4) {
        logIf(log, logLevelWarning, "The spring would need more than %i coil steps or %lld quads, will render fallback.",
              int(kMaxSteps), (long long)maxQuads);
        return {};
    }
    if (wire == wireRes)
        logIf(log, logLevelWarning,
              "The spring would need more than %i coil steps or %lld quads; its coil resolution is lowered to %i.",
              int(kMaxSteps), (long long)maxQuads, coil);
    else
        logIf(log, logLevelWarning,
              "The spring would need more than %i coil steps or %lld quads; its coil resolution is lowered to %i and "
              "its wire resolution to %i.",
              int(kMaxSteps), (long long)maxQuads, coil, wire);
    return {coil, wire};
}

// Follows the same resolution, step distribution and per-section counts as buildRenderMesh, so a
// change to the planning there belongs here too.
TCoilCounts TSpring::renderCounts() const {
    std::vector<int64_t> steps;
    const TCoilResolution res = meshResolution(settings.cRes, settings.wRes, kMaxDrawQuads, nullptr);
    TCoilCounts total;
    if (res.coil == 0)
        return total;
    distributeCoilSteps(res.coil, steps);
    for (size_t i = 0; i < steps.size(); ++i)
        total += sectionCounts(steps[i], res.wire, i == 0, i + 1 == steps.size());
    return total;
}

// ---------------------------------------------------------------- one section

void TSpring::addCoilMesh(TRun& run, size_t index, int64_t steps, int w, int coilRes, TCoilSink& sink) {
    const bool isFirst = index == 0, isLast = index + 1 == sections.size();
    const double R = settings.cDiaLdu() / 2 + wireRadius;
    const double t = wireRadius / 4;
    const double sectionLength = sectionLengths[index];
    const double a = std::atan(wireRadius / t);
    const std::vector<TPoint3>& circle = run.circle;

    std::vector<TPoint3> pos(static_cast<size_t>(w)), before, normals(static_cast<size_t>(w));
    std::vector<int32_t> surfA, surfB(static_cast<size_t>(w)), edgeP, edgeA, edgeB(static_cast<size_t>(w));
    TMatrix placed;
    // Closes an end with a flat cone whose tip stands a quarter of the wire radius beyond the
    // ring. The rim gets surface vertices of its own because its normals differ from those of the
    // tube, while the edge lines reuse edgeB. The ring must therefore have been emitted before
    // this is called.
    auto cap = [&](bool startCap, const TMatrix& frame) {
        const double z = startCap ? -t : t;
        TPoint3 tipNormal(0, 0, startCap ? -1 : 1);
        const int32_t tip = sink.surface(under(TPoint3(0, 0, z), frame), turned(tipNormal, frame));
        std::vector<int32_t> rim(static_cast<size_t>(w));
        for (int k = 0; k < w; ++k) {
            const double phi = 2 * kSpringPi * k / w;
            const TPoint3 n(std::sin(a) * std::cos(phi), std::sin(a) * std::sin(phi),
                            startCap ? -std::cos(a) : std::cos(a));
            rim[size_t(k)] = sink.surface(under(circle[size_t(k)], frame), turned(n, frame));
        }
        const int32_t tipEdge = sink.edge(under(TPoint3(0, 0, z), frame));
        for (int i = 0; i < w; ++i) {
            // Neighbours on the ring, wrapped at both ends: with w = 8, point 0 has 7 before it
            // and 1 after it.
            const size_t p = size_t((i + w - 1) % w), n = size_t((i + 1) % w), ii = size_t(i);
            // The two caps face opposite ways, so the triangle order is reversed for the start.
            if (startCap)
                sink.triangle(tip, rim[ii], rim[p]);
            else
                sink.triangle(rim[p], rim[ii], tip);
            sink.line(edgeB[p], edgeB[ii]);
            sink.conLine(tipEdge, edgeB[ii], edgeB[p], edgeB[n]);
        }
    };

    for (int64_t j = 0; j <= steps; ++j) {
        // Asks once every 1024 rings, first at j = 1023, to keep the test cheap in long coils.
        if (j % 1024 == 1023 && zstop::requested()) {
            run.stopped = true;  // the program is ending: the mesh is of no use
            return;
        }
        // Moves the indices back by one ring: A becomes the previous ring and P the one before
        // that. The B lists are then refilled for the current ring.
        surfA.swap(surfB);
        edgeP.swap(edgeA);
        edgeA.swap(edgeB);
        surfB.assign(size_t(w), 0);
        edgeB.assign(size_t(w), 0);
        // Both rings are needed: the last one to attach the new quads, the one before it as a
        // control point for the conditional lines on the seam. No faces are added here. If the
        // section has no steps, the carried rings stay as they are and pass on to the next
        // section.
        if (j == 0 && !isFirst) {
            // The last two rings of the section before.
            edgeA.assign(size_t(w), 0);
            for (int k = 0; k < w; ++k)
                edgeA[size_t(k)] = sink.edge(run.carriedBefore[size_t(k)]);
            for (int k = 0; k < w; ++k) {
                surfB[size_t(k)] = sink.surface(run.carriedLast[size_t(k)], run.carriedLastNormals[size_t(k)]);
                edgeB[size_t(k)] = sink.edge(run.carriedLast[size_t(k)]);
                pos[size_t(k)] = run.carriedLast[size_t(k)];
                normals[size_t(k)] = run.carriedLastNormals[size_t(k)];
            }
            if (steps == 0 && isLast)  // a last section of no steps closes the ring it took over
                cap(false, run.carriedFrame);
            continue;
        }
        const double h = steps > 0 ? double(j) / double(steps) * sectionLength + run.startHeight : run.startHeight;
        TMatrix frame;
        frame.setPos(TPoint3(-R, 0, 0));
        // The remainder keeps the angle within one turn, so rings one turn apart get exactly the
        // same angle. At resolution 20, step 25 becomes 5, a quarter turn.
        const double theta = double((run.stepOffset + j) % coilRes) * 2 * kSpringPi / coilRes;
        frame.preRotate(theta, 0, 1, 0, false);
        frame.translate(0, h, 0);
        const TPoint3 centre = frame.pos();
        // Tilts the ring to follow the slope of the wire. A rise of 3 over a distance of 5 between
        // centres gives asin(0.6), about 37 degrees. The first ring of the spring has no
        // predecessor and stays level, as do rings that rise by 0.01 or less. The clamp keeps
        // rounding from pushing asin out of its range.
        if (j > 0 && h - run.prevH > 0.01) {
            const double d = (centre - run.prevCentre).length();
            if (d > 0)
                frame.rotate(-std::asin(std::clamp((h - run.prevH) / d, -1.0, 1.0)), 1, 0, 0, false);
        }
        run.prevCentre = centre;
        run.prevH = h;
        placed = frame * run.placement;
        if (j > 0)
            before = pos;
        for (int k = 0; k < w; ++k) {
            pos[size_t(k)] = under(circle[size_t(k)], placed);
            // The circle is centred on the origin, so a turned circle point is also the outward
            // normal of the wire.
            normals[size_t(k)] = turned(circle[size_t(k)], placed);
        }
        for (int k = 0; k < w; ++k) {
            surfB[size_t(k)] = sink.surface(pos[size_t(k)], normals[size_t(k)]);
            edgeB[size_t(k)] = sink.edge(pos[size_t(k)]);
        }
        if (j == 0) {
            cap(true, placed);
        } else {
            // The conditional line around the previous ring needs a ring on either side of it. In
            // the first section this holds from the second step on; later sections have the
            // carried ring from the start.
            const bool withPrev = j > 1 || !isFirst;
            for (int i = 0; i < w; ++i) {
                const size_t p = size_t((i + w - 1) % w), n = size_t((i + 1) % w), ii = size_t(i);
                sink.quad(surfA[p], surfA[ii], surfB[ii], surfB[p]);
                sink.conLine(edgeA[ii], edgeB[ii], edgeB[p], edgeB[n]);
                if (withPrev)
                    sink.conLine(edgeA[ii], edgeA[n], edgeP[ii], edgeB[ii]);
            }
        }
        if (j == steps && isLast)
            cap(false, placed);
        if (j == steps && !isLast) {
            // A first section without steps has a single ring, which then serves as both carried
            // rings.
            run.carriedBefore = j > 0 ? before : pos;
            run.carriedLast = pos;
            run.carriedLastNormals = normals;
            run.carriedFrame = placed;
        }
    }
}

// ---------------------------------------------------------------- building

bool TSpring::planCoil(int coilSetting, int wireSetting, int64_t maxQuads, TLogSink* log, int& coilRes,
                       int& wireRes, std::vector<int64_t>& steps) const {
    if (!valid)
        return false;
    const TCoilResolution res = meshResolution(coilSetting, wireSetting, maxQuads, log);
    coilRes = res.coil;
    wireRes = res.wire;
    if (coilRes == 0)
        return false;
    distributeCoilSteps(coilRes, steps);
    return true;
}

void TSpring::beginRun(TRun& run, int wireRes, const TMatrix& placement) const {
    makeWireCircle(wireRadius, wireRes, run.circle);
    // The first ring's centre lies one wire radius above the start point, matching the radius
    // taken off at each end in prepare.
    run.startHeight = wireRadius;
    run.placement = placement;
}

// Must be called once per section in ascending order with the same run. The offsets move on after
// the section is complete, because addCoilMesh reads them as the section's start; a stopped run
// leaves them unchanged.
bool TSpring::addSectionCoil(TRun& run, size_t section, const std::vector<int64_t>& steps, int wireRes, int coilRes,
                             TCoilSink& sink) {
    addCoilMesh(run, section, steps[section], wireRes, coilRes, sink);
    if (run.stopped)
        return false;
    run.stepOffset += steps[section];
    run.startHeight += sectionLengths[section];
    return true;
}

bool TSpring::buildRenderMesh(TRenderMesh& mesh, TLogSink* log) {
    int coilRes = 0, wireRes = 0;
    std::vector<int64_t> steps;
    if (!planCoil(settings.cRes, settings.wRes, kMaxDrawQuads, log, coilRes, wireRes, steps))
        return false;
    TCoilCounts total;
    for (size_t i = 0; i < steps.size(); ++i)
        total += sectionCounts(steps[i], wireRes, i == 0, i + 1 == steps.size());
    // Keeps the 64-bit counts well within the 32-bit arguments below. Triangles and lines need no
    // test of their own, as both are caps times wire points and so stay below the vertex count.
    const int64_t limit = INT32_MAX / 4;
    if (total.vertices > limit || total.lineVertices > limit || total.quads > limit || total.conLines > limit) {
        logIf(log, logLevelWarning, "The spring's mesh would be too large to draw, will render fallback.");
        return false;
    }
    if (!mesh.beginDirect(int32_t(total.vertices), int32_t(total.lineVertices), int32_t(total.triangles),
                          int32_t(total.quads), int32_t(total.lines), int32_t(total.conLines), false, nullptr))
        return false;
    TRun run;
    beginRun(run, wireRes, matrix);
    TMeshSink sink(mesh);
    for (size_t i = 0; i < sections.size(); ++i) {
        if (!addSectionCoil(run, i, steps, wireRes, coilRes, sink))
            return false;
    }
    return mesh.finishDirect();
}

// Builds one mesh per section with a single run, so the coil continues smoothly from mesh to mesh
// although each has its own vertices. The result is all or nothing: a failure empties out,
// including sections already finished.
bool TSpring::buildSectionMeshes(const std::function<std::unique_ptr<TRenderMesh>()>& make,
                                 std::vector<std::unique_ptr<TRenderMesh>>& out, TLogSink* log) {
    out.clear();
    int coilRes = 0, wireRes = 0;
    std::vector<int64_t> steps;
    if (!planCoil(settings.cRes, settings.wRes, kMaxDrawQuads, log, coilRes, wireRes, steps))
        return false;
    TRun run;
    beginRun(run, wireRes, matrix);
    const int64_t limit = INT32_MAX / 4;
    for (size_t i = 0; i < sections.size(); ++i) {
        const TCoilCounts c = sectionCounts(steps[i], wireRes, i == 0, i + 1 == steps.size());
        std::unique_ptr<TRenderMesh> mesh = make();
        if (c.vertices > limit || c.lineVertices > limit || c.quads > limit || c.conLines > limit ||
            !mesh->beginDirect(int32_t(c.vertices), int32_t(c.lineVertices), int32_t(c.triangles), int32_t(c.quads),
                               int32_t(c.lines), int32_t(c.conLines), false, nullptr)) {
            out.clear();
            return false;
        }
        TMeshSink sink(*mesh);
        if (!addSectionCoil(run, i, steps, wireRes, coilRes, sink) || !mesh->finishDirect()) {
            out.clear();
            return false;
        }
        out.push_back(std::move(mesh));
    }
    return true;
}

bool TSpring::buildPlaceHolderMesh(TRenderMesh& mesh, const TPoint3& a, const TPoint3& b) {
    if (!mesh.beginPrep(0, 0, 1, 0, false, nullptr))
        return false;
    mesh.addLine(TVec3(a), TVec3(b), TLDrawColorRef(14), false);
    return mesh.finishPrep();
}

// Writes the coil as content, using the separate content resolutions and quad limit instead of
// those for drawing.
bool TSpring::writeMesh(TSpringGenerator& g, bool useSubPart, TLogSink* log) {
    int coilRes = 0, wireRes = 0;
    std::vector<int64_t> steps;
    if (!planCoil(settings.cResLD, settings.wResLD, kMaxContentQuads, log, coilRes, wireRes, steps))
        return false;
    TMatrix placement = matrix;
    if (useSubPart) {
        TString suffix("_springMesh"), fullName;
        g.makeSubPartName(suffix, fullName);
        g.addComment(TString("Spring mesh reference"));
        // The reference belongs to the current part, so it is written before the sub-part starts.
        // It carries the spring's matrix, which is why the coil inside is built with the identity;
        // otherwise the placement would apply twice.
        g.addRefLine(settings.wCol, matrix, fullName);
        g.addEmptyLine();
        g.startSubPart(suffix);
        g.writeHeaderComments(true);
        placement.setIdentity();
    }
    const double cDia = settings.cDiaLdu(), wDia = settings.wDiaLdu();
    g.addComment(TString("Spring section(s)"));
    g.addComment(TString((" Using a coil resolution of " + std::to_string(coilRes) + ", and a wire resolution of " +
                          std::to_string(wireRes) + ".")
                             .c_str()));
    g.addComment(TString((" Using a coil diameter of " + f2(cDia * 0.4) + " mm (" + f2(cDia) +
                          "), and a wire diameter of " + f2(wDia * 0.4) + " mm (" + f2(wDia) + ").")
                             .c_str()));
    g.addComment(TString((" Using a roll of " + f2(settings.cRoll) + " degrees.").c_str()));
    g.addEmptyLine();
    TRun run;
    beginRun(run, wireRes, placement);
    TGenPolySet poly;
    TPolySink sink(poly);
    for (size_t i = 0; i < sections.size(); ++i) {
        // Each section is written as its own set with indices starting afresh, which works because
        // the next section repeats the rings it joins.
        poly.clear();
        if (!addSectionCoil(run, i, steps, wireRes, coilRes, sink))
            return false;
        // For the comment text alone, the first and last sections include the wire radius beyond
        // their centre line. With a radius of 2, lengths of 40 and 60 are reported as 42 and 62; a
        // single section gets both additions.
        double l = sectionLengths[i];
        if (i == 0)
            l += wireRadius;
        if (i + 1 == sections.size())
            l += wireRadius;
        g.addComment(TString((" section " + std::to_string(i + 1) + " using a length of " + f2(l * 0.4) + " mm (" +
                              f2(l) + ") and " + f2(sections[i]->windingCnt) + " windings.")
                                 .c_str()));
        g.addPolySetLines(poly);
        g.addEmptyLine();
    }
    return true;
}
