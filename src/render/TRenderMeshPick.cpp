/*
 * Tests the tester's ray against the mesh, polygons and lines apart. Each method leaves early when
 * the mesh has no group of its sort or the ray misses a valid bounding box, then hands the
 * matching groups to the tester one by one. A hit does not end the walk; the result tells whether
 * at least one group was hit.
 */
#include "render/THitTester.h"
#include "render/TRenderMesh.h"

namespace {

static_assert(sizeof(TVec3) == 3 * sizeof(float), "positions are read as packed TVec3");

const TVec3* packed(const std::vector<float>& xyz) { return reinterpret_cast<const TVec3*>(xyz.data()); }

// Given to the box test as well as the line test, so that a line at the box's edge isn't ruled out
// too early.
constexpr double kLinePickDistance = 2.0;

}  // namespace

bool TRenderMesh::hitTestPolygons(THitTester& tester, int kind, TLDLineBase* object) const {
    if (untexturedPolyGroups_ + texturedPolyGroups_ == 0 || (bounds_.valid && !tester.rayMeetsBox(bounds_, 0)))
        return false;
    const TVec3* points = packed(positions_);
    const size_t pointCount = positions_.size() / 3;
    const int32_t* indices = polyIndices_.data();
    bool any = false;
    for (const auto& group : groups_) {
        // Negative values are ruled out before the casts, which would turn them into huge sizes.
        if (!group->isPolygon() || group->count <= 0 || group->first < 0 ||
            size_t(group->first) + size_t(group->count) > polyIndices_.size())
            continue;
        const size_t n = size_t(group->count) / size_t(indicesPerPrimitive(group->kind));
        const bool hit =
            group->kind == rgTriangles
                ? tester.testTrianglesIdx(points, pointCount, indices, size_t(group->first), n, kind, object, 0)
                : tester.testQuadsIdx(points, pointCount, indices, size_t(group->first), n, kind, object, 0);
        // The tester has already run here; putting its call after "any ||" would skip the groups
        // behind the first hit.
        any = hit || any;
    }
    return any;
}

bool TRenderMesh::hitTestLines(THitTester& tester, int kind, TLDLineBase* object) const {
    if (lineGroups_ == 0 || (bounds_.valid && !tester.rayMeetsBox(bounds_, kLinePickDistance)))
        return false;
    const TVec3* points = packed(linePositions_);
    const size_t pointCount = linePositions_.size() / 3;
    bool any = false;
    for (const auto& group : groups_) {
        if (group->kind != rgLines || group->count <= 0 || group->first < 0 ||
            size_t(group->first) + size_t(group->count) > lineIndices_.size())
            continue;
        any = tester.testLinesIdx(points, pointCount, lineIndices_.data(), size_t(group->first),
                                  size_t(group->count) / 2, kLinePickDistance, kind, object, 0) ||
              any;
    }
    return any;
}
