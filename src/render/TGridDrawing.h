// The editing grid as plain arrays: lines in the editing plane of a grid frame around the
// cursor, coloured by the small and large steps, the cursor line and the axis lines. Built
// headless; render/gl plays it back (TGridDrawingGL.h).
#pragma once

#include "foundation/TMatrix.h"
#include "foundation/TVector.h"
#include "render/TManipDrawing.h"

// Axes of a grid plane (0 YZ, 1 XZ, 2 XY): first a, second b, normal n.
void gridPlaneAxes(int plane, int& a, int& b, int& n);

// Line indices along one axis: lo = floor(min / step), hi = ceil(max / step); cursor = the
// index of the line the cursor lies on (within 0.01), or lo - 1 ("none").
struct TGridIndices {
    int lo = 0, hi = 0, cursor = -1;
    bool hasCursor() const { return cursor >= lo; }
};
TGridIndices gridIndices(double min, double max, double step, double cursor);

struct TGridSpec {
    int plane = 2;
    double stepA = 1, stepB = 1;
    int majorA = 5, majorB = 5;
    TPoint3 cursor;  // grid-frame coordinates
    // Range along a and b (grid-frame coordinates).
    double minA = 0, maxA = 0, minB = 0, maxB = 0;
};

// Perspective views: cursor +/- 10 x the larger step (at least 40) along both axes.
void gridPerspectiveRange(TGridSpec& spec);
// Orthographic views: the view box at the look-at depth taken into grid-frame coordinates.
// projection and modelView: the camera's (row-vector convention); gridToWorld: the grid frame's
// orientation with its origin as translation.
void gridOrthoRange(TGridSpec& spec, const TMatrix& projection, const TMatrix& modelView, const TPoint3& lookAt,
                    const TMatrix& gridToWorld);

struct TGridColours {
    TVec4 mousePos, largeStep, smallStep;
    TVec4 axis[3];  // X, Y, Z
};

// The grid's lines into out (cleared first); points are grid-frame coordinates at the cursor's
// depth along the plane normal.
void buildGridDrawing(const TGridSpec& spec, const TGridColours& colours, const TMatrix& gridToWorld,
                      TManipDrawing& out);
