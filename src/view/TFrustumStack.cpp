/*
 * Tests points and boxes against a six-plane volume in the coordinates of the innermost pushed
 * transform. The first plane set is the base; later ones belong to the transforms in order. push
 * derives any outstanding set before adding a transform, so at most the top one lacks its planes,
 * which is what dirty_ records.
 */
#include "view/TFrustumStack.h"

#include <cstring>

#include "foundation/TBoundVolume.h"

TFrustumStack::TFrustumStack() {
    transforms_.reserve(16);
    planeSets_.reserve(16);
}

void TFrustumStack::setBase(const TVec3 corners[8]) {
    pop(true);
    TFrustumPlanes base;
    base.build(corners);
    planeSets_.push_back(base);
}

void TFrustumStack::push(const TMatrix& transform) {
    derive();
    if (transforms_.empty())
        transforms_.push_back(transform);
    else
        transforms_.push_back(transform * transforms_.back());
    dirty_ = true;
}

void TFrustumStack::pop(bool all) {
    if (all) {
        transforms_.clear();
        planeSets_.clear();
    } else if (!transforms_.empty()) {
        transforms_.pop_back();
        // A dirty top has no plane set yet, so popping one here would take away its parent's. The
        // levels below are already derived, hence dirty_ is cleared.
        if (!dirty_ && planeSets_.size() > 1)
            planeSets_.pop_back();
    }
    dirty_ = false;
}

void TFrustumStack::derive() {
    if (!dirty_ || planeSets_.empty())
        return;
    // The top transform maps local to base coordinates, so its inverse carries the base planes
    // into local space. Starting from the base set avoids piling up rounding from level to level.
    TMatrix inverse = transforms_.back();
    inverse.invert();
    TFrustumPlanes planes = planeSets_.front();
    planes.transform(inverse);
    planeSets_.push_back(planes);
    dirty_ = false;
}

const TFrustumPlanes& TFrustumStack::top() {
    derive();
    return planeSets_.back();
}

bool TFrustumStack::vecInside(const TVec3& p, float threshold) {
    if (planeSets_.empty())
        return false;
    const TFrustumPlanes& planes = top();
    for (int i = 0; i < 6; ++i) {
        const TVec3 d = p - planes.points[i];
        const float side = d.x * planes.normals[i].x + d.y * planes.normals[i].y + d.z * planes.normals[i].z;
        // Normals point outwards, so inside is negative. The negated comparison also rejects NaN.
        if (!(side < threshold))
            return false;
    }
    return true;
}

bool TFrustumStack::anyPointInside(const TVec3* points, int count, int first) {
    for (int i = 0; i < count; ++i)
        if (vecInside(points[first + i], 0))
            return true;
    return false;
}

bool TFrustumStack::anyPointInsideStrided(const void* base, int stride, int first, int count) {
    if (stride == 0)
        return anyPointInside(static_cast<const TVec3*>(base), count, first);
    const auto* bytes = static_cast<const unsigned char*>(base);
    for (int i = 0; i < count; ++i) {
        TVec3 p;
        const unsigned char* at = bytes + size_t(first + i) * size_t(stride);
        std::memcpy(&p, at, sizeof p);
        if (vecInside(p, 0))
            return true;
    }
    return false;
}

bool TFrustumStack::boxOutside(const TBoundBox& box, bool sphereFirst) {
    if (planeSets_.empty())
        return true;
    box.update();
    // The radius serves as threshold: with diameter 10, a centre at distance 4 goes on to the
    // corner test and one at 6 is rejected.
    if (sphereFirst && !vecInside(box.centre, box.diameter * 0.5f))
        return true;
    const TFrustumPlanes& planes = top();
    // One plane with all corners beyond it proves the box outside. A box near an edge of the
    // volume can miss it and still return false.
    for (int i = 0; i < 6; ++i) {
        bool anyIn = false;
        for (const TVec3& c : box.corners) {
            const TVec3 d = c - planes.points[i];
            if (d.x * planes.normals[i].x + d.y * planes.normals[i].y + d.z * planes.normals[i].z <= 0) {
                anyIn = true;
                break;
            }
        }
        if (!anyIn)
            return true;
    }
    return false;
}
