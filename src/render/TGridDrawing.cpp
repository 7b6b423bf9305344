/*
 * Turns a grid description into coloured line segments in one of three coordinate planes. A range
 * function first fills the extents of the spec, around the cursor for perspective views or from
 * the corners of the view box for orthographic ones. buildGridDrawing then turns the extents into
 * whole line indices and emits step lines, axis lines and any cursor line still missing. Both
 * stages take their axes from gridPlaneAxes, so the plane must not change between them.
 */
#include "render/TGridDrawing.h"

#include <algorithm>
#include <cmath>

namespace {

double& comp(TPoint3& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }
double comp(const TPoint3& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

constexpr double kAxisReach = 100000;

}  // namespace

void gridPlaneAxes(int plane, int& a, int& b, int& n) {
    switch (plane) {
        case 0: a = 2, b = 1, n = 0; break;
        case 1: a = 0, b = 2, n = 1; break;
        default: a = 0, b = 1, n = 2; break;
    }
}

TGridIndices gridIndices(double min, double max, double step, double cursor) {
    TGridIndices r;
    // Written as a negation so that NaN is replaced too, along with zero and negative steps.
    if (!(step > 0))
        step = 1;
    r.lo = int(std::floor(min / step));
    r.hi = int(std::ceil(max / step));
    const int idx = int(std::trunc(cursor / step));
    r.cursor = std::fabs(cursor - idx * step) > 0.01 ? r.lo - 1 : idx;
    return r;
}

void gridPerspectiveRange(TGridSpec& spec) {
    int a, b, n;
    gridPlaneAxes(spec.plane, a, b, n);
    // Steps 1 and 5 reach 50 each way; steps 1 and 2 would reach only 20 and are raised to 40.
    const double e = std::max(10 * std::max(spec.stepA, spec.stepB), 40.0);
    spec.minA = comp(spec.cursor, a) - e;
    spec.maxA = comp(spec.cursor, a) + e;
    spec.minB = comp(spec.cursor, b) - e;
    spec.maxB = comp(spec.cursor, b) + e;
}

void gridOrthoRange(TGridSpec& spec, const TMatrix& projection, const TMatrix& modelView, const TPoint3& lookAt,
                    const TMatrix& gridToWorld) {
    int a, b, n;
    gridPlaneAxes(spec.plane, a, b, n);
    TPoint3 eyeLook = lookAt;
    eyeLook.transform(modelView);
    TMatrix eyeToWorld = modelView;
    eyeToWorld.invert();
    TMatrix worldToGrid = gridToWorld;
    worldToGrid.invert();
    const double sx = projection.m[0][0] != 0 ? projection.m[0][0] : 1;
    const double sy = projection.m[1][1] != 0 ? projection.m[1][1] : 1;
    bool first = true;
    // The grid frame may be rotated against the view, so any of the four corners can hold an
    // extreme.
    for (int cx : {-1, 1})
        for (int cy : {-1, 1}) {
            // Solves x * m[0][0] + m[3][0] = cx for the eye-space x, and y likewise; this holds
            // for an orthographic projection, where w stays 1.
            TPoint3 p((cx - projection.m[3][0]) / sx, (cy - projection.m[3][1]) / sy, eyeLook.z);
            p.transform(eyeToWorld);
            p.transform(worldToGrid);
            const double u = comp(p, a), v = comp(p, b);
            if (first) {
                spec.minA = spec.maxA = u;
                spec.minB = spec.maxB = v;
                first = false;
            }
            spec.minA = std::min(spec.minA, u);
            spec.maxA = std::max(spec.maxA, u);
            spec.minB = std::min(spec.minB, v);
            spec.maxB = std::max(spec.maxB, v);
        }
}

void buildGridDrawing(const TGridSpec& spec, const TGridColours& colours, const TMatrix& gridToWorld,
                      TManipDrawing& out) {
    out.clear();
    out.matrix = gridToWorld;
    int axis[2], n;
    gridPlaneAxes(spec.plane, axis[0], axis[1], n);
    const double depth = comp(spec.cursor, n);
    const double step[2] = {spec.stepA > 0 ? spec.stepA : 1, spec.stepB > 0 ? spec.stepB : 1};
    // A minimum of 1 keeps the remainder i % major defined.
    const int major[2] = {std::max(spec.majorA, 1), std::max(spec.majorB, 1)};
    const double lo[2] = {spec.minA, spec.minB}, hi[2] = {spec.maxA, spec.maxB};
    const TGridIndices idx[2] = {gridIndices(spec.minA, spec.maxA, step[0], comp(spec.cursor, axis[0])),
                                 gridIndices(spec.minB, spec.maxB, step[1], comp(spec.cursor, axis[1]))};
    const TVec4* current = nullptr;
    auto line = [&](int along, double at, double from, double to, const TVec4& c) {
        // along: the axis slot (0 a, 1 b) whose value is fixed at `at`; the line spans the other.
        if (!current || *current != c) {
            out.begin(TManipDrawing::lines, c, 1);
            current = &c;
        }
        TPoint3 p, q;
        comp(p, n) = comp(q, n) = depth;
        comp(p, axis[along]) = comp(q, axis[along]) = at;
        comp(p, axis[1 - along]) = from;
        comp(q, axis[1 - along]) = to;
        out.add(TVec3(float(p.x), float(p.y), float(p.z)));
        out.add(TVec3(float(q.x), float(q.y), float(q.z)));
    };
    bool cursorDrawn[2] = {false, false};
    for (int d = 0; d < 2; ++d)
        for (int i = idx[d].lo; i <= idx[d].hi; ++i) {
            // Index 0 belongs to the axis loop below. Skipping it also leaves cursorDrawn false
            // for a cursor lying there, so the last loop draws that line.
            if (i == 0)
                continue;
            const bool isCursor = i == idx[d].cursor;
            cursorDrawn[d] |= isCursor;
            // With major 5, lines -5, 5 and 10 take the large-step colour; the cursor test comes
            // first, so the cursor's colour wins on such a line.
            const TVec4& c = isCursor ? colours.mousePos : i % major[d] == 0 ? colours.largeStep : colours.smallStep;
            line(d, i * step[d], lo[1 - d], hi[1 - d], c);
        }
    // The axis lines through the origin; where the cursor line lies on one, it takes the grid's range.
    for (int d = 0; d < 2; ++d) {
        // The line at index 0 of slot d runs along the other axis, in that axis's colour.
        const TVec4& c = colours.axis[axis[1 - d]];
        if (idx[d].cursor == 0) {
            line(d, 0, -kAxisReach, lo[1 - d], c);
            line(d, 0, hi[1 - d], kAxisReach, c);
        } else {
            line(d, 0, -kAxisReach, kAxisReach, c);
        }
    }
    // Covers a cursor between grid lines, such as 3.5 with step 1, at its exact position, and one
    // on index 0, filling the gap left in the axis line.
    for (int d = 0; d < 2; ++d)
        if (!cursorDrawn[d])
            line(d, comp(spec.cursor, axis[d]), lo[1 - d], hi[1 - d], colours.mousePos);
}
