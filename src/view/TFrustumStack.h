// A convex volume of six planes seen through a stack of transforms: the owner builds the base
// volume once (the volume under a selection rectangle), a walk through nested references pushes
// each reference's transform and pops it afterwards, and points and boxes are tested against
// the volume in the current local coordinates.
//
//     TFrustumStack stack;
//     stack.setBase(corners);          // c0-c3 one face, c4-c7 the opposite one in the same order
//     stack.push(placement);           // local -> outer coordinates
//     if (!stack.boxOutside(box, true)) ...
//     stack.pop(false);
//
// The plane set of a pushed transform is derived lazily, at the first test or push after it; a
// push followed by a pop without a test derives nothing. Points are tested in single precision.
#pragma once

#include <vector>

#include "foundation/TMatrix.h"
#include "foundation/TVector.h"

class TBoundBox;

class TFrustumStack {
public:
    TFrustumStack();

    // Empties the stack and makes the volume of the eight corners its base.
    void setBase(const TVec3 corners[8]);
    // The new top is transform x top (the inner transform applies first).
    void push(const TMatrix& transform);
    // One: removes the top transform (and its plane set when it was derived). all: removes
    // every transform and plane set, the base included.
    void pop(bool all);

    // (P - point i) . normal i < threshold for all six planes of the top set.
    bool vecInside(const TVec3& point, float threshold);
    bool pointInside(const TPoint3& point, float threshold) { return vecInside(TVec3(point), threshold); }
    // Any of count points from first on inside (threshold 0); false for count 0.
    bool anyPointInside(const TVec3* points, int count, int first);
    // The same for points every stride bytes from base (stride 0: consecutive TVec3).
    bool anyPointInsideStrided(const void* base, int stride, int first, int count);
    // True when the box certainly lies outside; a corner on a plane counts as inside.
    bool boxOutside(const TBoundBox& box, bool sphereFirst);

    int transformCount() const { return int(transforms_.size()); }
    int planeSetCount() const { return int(planeSets_.size()); }
    bool hasBase() const { return !planeSets_.empty(); }

private:
    // Derives the plane set of the top transform when it has none yet.
    void derive();
    const TFrustumPlanes& top();

    std::vector<TMatrix> transforms_;
    std::vector<TFrustumPlanes> planeSets_;
    bool dirty_ = false;
};
