// Pickable handle shapes: the sphere's mesh, its bounds, its depth range and its picking.
#include <gtest/gtest.h>

#include "ldraw/meta/TPathMetas.h"
#include "render/THitTester.h"
#include "render/THotShape.h"
#include "render/TPathHandleDrawing.h"
#include "render/TRenderColors.h"

TEST(THotShape, SphereMeshSizesAndBounds) {
    struct Case {
        int resolution;
        size_t vertices, triangles;
    };
    for (const Case& c : {Case{8, 58, 112}, Case{1, 4, 4}, Case{2, 4, 4}}) {
        TSphereShape s;
        s.setup(2.5, TVec3(1, 2, 3), c.resolution);
        EXPECT_EQ(s.vertices.size(), c.vertices) << c.resolution;
        EXPECT_EQ(s.triangles.size() / 3, c.triangles) << c.resolution;
        s.calcBounds();
        EXPECT_EQ(s.boundsMin, TVec3(-1.5f, -0.5f, 0.5f));
        EXPECT_EQ(s.boundsMax, TVec3(3.5f, 4.5f, 5.5f));
        for (const TVec3& v : s.vertices)
            EXPECT_NEAR((v - TVec3(1, 2, 3)).length(), 2.5, 1e-5);
    }
}

TEST(THotShape, DepthRangeHoldsTheSphereAndTheMargin) {
    TSphereShape s;
    s.setup(2.5, TVec3(0, 0, 0), 8);
    double lo = 0, hi = 0;
    s.extendDepthRange(TVec3(0, 0, 1), lo, hi, true, 1);
    EXPECT_DOUBLE_EQ(lo, -3.5);
    EXPECT_DOUBLE_EQ(hi, 3.5);
    s.translate(TVec3(0, 0, 10));
    s.extendDepthRange(TVec3(0, 0, 1), lo, hi, false, 0);
    EXPECT_DOUBLE_EQ(lo, -3.5);
    EXPECT_DOUBLE_EQ(hi, 12.5);
}

TEST(THotShape, PathPointHandlesFollowTheControlDistances) {
    TPathPointMetaLine point(nullptr, TString(), nullptr);
    point.type = pptBezier;
    point.prevCPDist = 40;
    point.nextCPDist = 30;
    TPathHandleDrawing drawing;
    buildPathHandleDrawing(point, 0, renderColors(), drawing);
    // Three balls (the point and both control points) of 112 triangles.
    EXPECT_EQ(drawing.triPositions.size(), 3u * 112 * 3);
    bool prev = false, next = false;
    for (size_t i = 0; i + 1 < drawing.linePositions.size(); i += 2) {
        prev = prev || drawing.linePositions[i + 1] == TVec3(0, 40, 0);
        next = next || drawing.linePositions[i + 1] == TVec3(0, -30, 0);
    }
    EXPECT_TRUE(prev);
    EXPECT_TRUE(next);
}
