/*
 * Builds the handles of path and spring points as coloured lines and ball triangles, both carrying
 * pick ids. buildFlexHandleDrawing draws spring points and anchors as plain crosses and passes
 * other lines on to buildPathHandleDrawing, which draws a cross for an anchor and adds control
 * points, and for circles the ring and its radial handles, for a point. Where control points lie
 * on a circle comes from a callback set with setPathPointSides. pathHandleCentres repeats the ball
 * positions without drawing, so the two must be changed together.
 */
#include "render/TPathHandleDrawing.h"

#include <cmath>

#include "ldraw/meta/TGeneratedMetaLine.h"
#include "ldraw/meta/TPathMetas.h"
#include "render/TRenderColors.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Shared by the drawing and pathHandleCentres; while it is null, points are treated as having no
// sides.
TPathPointSides pointSides = nullptr;

void addLine(TPathHandleDrawing& out, const TVec3& a, const TVec3& b, const TVec4& c, int pickId = 0) {
    out.linePositions.push_back(a);
    out.linePositions.push_back(b);
    out.lineColors.push_back(c);
    out.lineColors.push_back(c);
    // One id for a line, against two positions and two colours; id 0 is the default for parts that
    // are not a handle.
    out.linePickIds.push_back(pickId);
}

TVec3 vec(const TPoint3& p) { return TVec3(float(p.x), float(p.y), float(p.z)); }

void ball(TPathHandleDrawing& out, const TVec3& at, const TVec4& c, int pickId = 0) {
    // The shared ball mesh is built around the origin, so the batch offset alone places it.
    out.balls.offset = at;
    out.balls.color = c;
    out.balls.pickId = pickId;
    out.ball.render(out.balls);
}

// The cross of half size h along each axis, with arrow heads on the axes asked for.
void cross(TPathHandleDrawing& out, float h, const TVec4 (&c)[3], const bool (&arrows)[3]) {
    for (int axis = 0; axis < 3; ++axis) {
        // Both vectors start at zero and get one component each: tip along the axis, side across
        // it, which is y except for the y axis, where it is x.
        TVec3 tip, side;
        (axis == 0 ? tip.x : axis == 1 ? tip.y : tip.z) = h;
        (axis == 1 ? side.x : side.y) = h * 0.2f;
        addLine(out, -tip, tip, c[axis]);
        if (!arrows[axis])
            continue;
        // The head's two strokes start at 80 percent of the arm: with h = 15, 12 along it and 3 to
        // either side.
        const TVec3 base = tip * 0.8f;
        addLine(out, base + side, tip, c[axis]);
        addLine(out, base - side, tip, c[axis]);
    }
}

}  // namespace

void TPathHandleDrawing::clear() {
    linePositions.clear();
    lineColors.clear();
    linePickIds.clear();
    balls.clear();
}

void setPathPointSides(TPathPointSides sides) { pointSides = sides; }

bool pathPointSidesOf(const TPathPointMetaLine& point, TPathPointMetaLine::Derived& out) {
    return pointSides && pointSides(point, out);
}

bool isPathHandleMeta(const TLDLineBase& line) {
    // The state is tested as well as the id, so a line whose text did not parse is not treated as
    // a handle.
    const int id = line.getMetaID();
    return (id == metaPathPoint || id == metaPathAnchor || id == metaSpringPoint || id == metaSpringAnchor) &&
           line.getTextState() == tsParsed;
}

void buildFlexHandleDrawing(const TLDLineBase& line, int highlight, const TRenderColors& colors,
                            TPathHandleDrawing& out) {
    const int id = line.getMetaID();
    const auto* point = dynamic_cast<const TGenPointMetaLineBase*>(&line);
    // Both the cast and the id must fit, since other generated points may share the base class.
    if (!point || (id != metaSpringPoint && id != metaSpringAnchor)) {
        buildPathHandleDrawing(line, highlight, colors, out);
        return;
    }
    out.clear();
    const TVec4 c = highlight ? colors.color("editor_partSel")
                              : colors.color(id == metaSpringPoint ? "springPoint_crossNor" : "springAnchor_crossNor");
    const TVec4 all[3] = {c, c, c};
    // The three half sizes may differ, so the arms are drawn here and not with cross, which takes
    // a single size.
    const float half[3] = {float(point->crossHalfX()), float(point->crossHalfY()), float(point->crossHalfZ())};
    for (int axis = 0; axis < 3; ++axis) {
        TVec3 tip;
        (axis == 0 ? tip.x : axis == 1 ? tip.y : tip.z) = half[axis];
        addLine(out, -tip, tip, all[axis]);
    }
}

void buildPathHandleDrawing(const TLDLineBase& line, int highlight, const TRenderColors& colors,
                            TPathHandleDrawing& out) {
    out.clear();
    // The ball is set up once for each drawing and kept, as clear leaves it alone. Its radius is
    // 2.5, and resolution 8 gives 58 vertices.
    if (out.ball.vertices.empty())
        out.ball.setup(2.5, TVec3(0, 0, 0), 8);
    const TVec4 sel = colors.color("editor_partSel");
    if (auto* anchor = dynamic_cast<const TPathAnchorMetaLine*>(&line)) {
        const TVec4 c = highlight ? sel : colors.color("pathAnchor_crossNor");
        const TVec4 all[3] = {c, c, c};
        const bool none[3] = {false, false, false};
        cross(out, float(anchor->crossHalfX()), all, none);
        return;
    }
    auto* point = dynamic_cast<const TPathPointMetaLine*>(&line);
    if (!point)
        return;
    const bool circle = point->type == pptCircle;
    const TVec4 axes[3] = {highlight ? sel : colors.color("LDrawHL_vecX"),
                           highlight ? sel : colors.color("LDrawHL_vecY"),
                           highlight ? sel : colors.color("LDrawHL_vecZ")};
    // The y axis has an arrow head only on circle points; on other points the control lines carry
    // on from its two ends.
    const bool arrows[3] = {true, circle, true};
    cross(out, 15, axes, arrows);
    const TVec4 ctrl = colors.color("pathPoint_ctrlLine");
    const TVec4 hot = colors.color("pathPoint_ctrlPntHot");
    auto handleColor = [&](int id, const char* key) { return point->hotHandle == id ? hot : colors.color(key); };
    ball(out, TVec3(0, 0, 0), axes[1]);
    TPathPointMetaLine::Derived sides;
    // A failed call may have written part of the result, so it is reset to the defaults before its
    // flags are read.
    if (!pointSides || !pointSides(*point, sides))
        sides = TPathPointMetaLine::Derived();
    if (!circle) {
        // The previous control point lies on positive y and the next one on negative y, hence the
        // minus sign. The lines start at 15, where the cross ends.
        const float prev = float(point->prevCPDist), next = float(point->nextCPDist);
        if (sides.hasPrev)
            addLine(out, TVec3(0, 15, 0), TVec3(0, prev, 0), ctrl, phPrevControl);
        if (sides.hasNext)
            addLine(out, TVec3(0, -15, 0), TVec3(0, -next, 0), ctrl, phNextControl);
        // The balls are drawn even without a neighbour on that side; only the lines depend on the
        // sides.
        ball(out, TVec3(0, prev, 0), handleColor(phPrevControl, "pathPoint_ctrlPntPrv"), phPrevControl);
        ball(out, TVec3(0, -next, 0), handleColor(phNextControl, "pathPoint_ctrlPntNxt"), phNextControl);
        return;
    }
    // A circle point's sides: from the tangent point to the control point on each.
    if (sides.hasPrev) {
        addLine(out, vec(sides.entryLineStart), vec(sides.entryControl), ctrl, phPrevControl);
        ball(out, vec(sides.entryControl), handleColor(phPrevControl, "pathPoint_ctrlPntPrv"), phPrevControl);
    }
    if (sides.hasNext) {
        addLine(out, vec(sides.exitLineStart), vec(sides.exitControl), ctrl, phNextControl);
        ball(out, vec(sides.exitControl), handleColor(phNextControl, "pathPoint_ctrlPntNxt"), phNextControl);
    }
    // The circle, its four turning arrows and the radial handles.
    const double r = point->cirR;
    const bool zy = point->cirDir == cdZyCW || point->cirDir == cdZyCCW;
    const bool ccw = point->cirDir == cdXyCCW || point->cirDir == cdZyCCW;
    // Angles run from the first axis, x or z by the circle's plane, towards y.
    auto at = [&](double angle, double radius) {
        const float a = float(std::cos(angle) * radius), b = float(std::sin(angle) * radius);
        return zy ? TVec3(0, b, a) : TVec3(a, b, 0);
    };
    // Larger circles get finer steps: 8 segments below radius 10, 24 below 50 and 72 from there
    // on. Rounding the division keeps a quotient just under a whole number from losing a segment.
    const double step = (r < 10 ? 45 : r < 50 ? 15 : 5) * kPi / 180;
    const int segments = int(std::lround(2 * kPi / step));
    for (int i = 0; i < segments; ++i)
        addLine(out, at(i * step, r), at((i + 1) * step, r), ctrl);
    for (int q = 0; q < 4; ++q) {
        // The arrows sit at 45, 135, 225 and 315 degrees, clear of the radial handles. The tip
        // lies 0.1 radian further on in the turning direction, and the two strokes reach it from
        // 10 percent outside and inside the circle.
        const double a = (45 + 90 * q) * kPi / 180, d = (ccw ? 1 : -1) * 0.1;
        const TVec3 tip = at(a + d, r);
        addLine(out, at(a, r * 1.1), tip, ctrl);
        addLine(out, at(a, r * 0.9), tip, ctrl);
        const TVec3 handle = at(q * kPi / 2, r + 15);
        addLine(out, at(q * kPi / 2, r), handle, ctrl);
        // The circle ids run from the negative first axis, turning as the quarters do.
        const int id = phCircleFirst + (q + 2) % 4;
        ball(out, handle, handleColor(id, "pathPoint_ctrlPntCir"), id);
    }
}

// Returns how many entries were filled: 2 for a plain point, 4 to 6 for a circle, where the
// control points present come before the four radial handles. Entries past the count are left
// untouched.
int pathHandleCentres(const TPathPointMetaLine& point, TVec3 (&out)[6]) {
    if (point.type != pptCircle) {
        out[0] = TVec3(0, float(point.prevCPDist), 0);
        out[1] = TVec3(0, float(-point.nextCPDist), 0);
        return 2;
    }
    int n = 0;
    TPathPointMetaLine::Derived sides;
    if (pointSides && pointSides(point, sides)) {
        if (sides.hasPrev)
            out[n++] = vec(sides.entryControl);
        if (sides.hasNext)
            out[n++] = vec(sides.exitControl);
    }
    // The same 15 beyond the radius as in the drawing; the centres follow in the order of its
    // quarters q, not in the order of the circle ids.
    const float r = float(point.cirR + 15);
    const bool zy = point.cirDir == cdZyCW || point.cirDir == cdZyCCW;
    out[n++] = zy ? TVec3(0, 0, r) : TVec3(r, 0, 0);
    out[n++] = TVec3(0, r, 0);
    out[n++] = zy ? TVec3(0, 0, -r) : TVec3(-r, 0, 0);
    out[n++] = TVec3(0, -r, 0);
    return n;
}
