// A view frustum as six planes in the space of the points tested (eye or model space): a point
// p is inside when a·x + b·y + c·z + d >= 0 for every plane.
#pragma once

#include "foundation/TMatrix.h"
#include "foundation/TVector.h"

class TRenderFrustum {
public:
    // The frustum of clip matrix m (model-view times projection, row-vector convention:
    // clip = p · m), in the space m takes its points from.
    static TRenderFrustum fromClipMatrix(const TMatrix& m);
    bool pointInside(const TVec3& p) const;
    // False only when the box lies wholly outside one plane (conservative: a box crossing a
    // corner of the frustum counts as inside).
    bool boxMayBeInside(const TVec3& min, const TVec3& max) const;

private:
    float planes_[6][4] = {};
};
