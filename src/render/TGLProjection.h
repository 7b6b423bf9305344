// The projection of a view: its matrices and viewport, and the way back from a screen position
// to the line of points it shows. Plain maths (no OpenGL call); the view fills it.
#pragma once

#include <cstdint>

#include "foundation/TMatrix.h"
#include "foundation/TVector.h"

class TGLProjection {
public:
    TMatrix projection;
    TMatrix modelView;
    int32_t viewportX = 0, viewportY = 0, viewportWidth = 0, viewportHeight = 0;  // y from the bottom
    float frustumLeft = 0, frustumRight = 0, frustumBottom = 0, frustumTop = 0;
    float nearDist = 0, farDist = 0;

    // The near and far points of window position (x, y) (OpenGL window coordinates: y from the
    // bottom). withModelView: in the space the model-view matrix takes in, else in eye space.
    // False (points at the origin) for an empty viewport or a singular matrix.
    bool unproject(double x, double y, TPoint3& nearPoint, TPoint3& farPoint, bool withModelView) const;
    bool unproject(double x, double y, TVec3& nearPoint, TVec3& farPoint, bool withModelView) const;
    // The plane through the eye-space pick line of (x, y) and the screen's X axis (useXAxis) or
    // Y axis: a point of it (the near point) and its unit normal.
    void screenPlaneNormal(bool useXAxis, double x, double y, TPoint3& point, TPoint3& normal) const;
};
