// Pickable handle shapes: the sphere's mesh, its bounds, its depth range, its triangle batch and
// its ray test.
#include <gtest/gtest.h>

#include "ldraw/meta/TPathMetas.h"
#include "render/TGLProjection.h"
#include "render/THitTester.h"
#include "render/THotShape.h"
#include "render/TPathHandleDrawing.h"
#include "render/TRenderColors.h"

// Exercises the pickable sphere from its mesh to its use: bounds, depth range, triangles appended
// to a batch, ray tests, and the balls drawn for a path point's handles. A sphere must be set up
// before anything else is asked of it. Rendering copies its triangles into the batch under the
// colour, offset and pick id the batch holds at that moment, while hit tests go through the
// tester's current matrix.
TEST(THotShape, SphereMeshSizesAndBounds) {
    struct Case {
        int resolution;
        size_t vertices, triangles;
    };
    // A closed triangle mesh with shared vertices has 2 * V - 4 triangles: 58 vertices give 112,
    // and 4 give 4. Resolutions 1 and 2 both end up at that smallest solid.
    for (const Case& c : {Case{8, 58, 112}, Case{1, 4, 4}, Case{2, 4, 4}}) {
        TSphereShape s;
        s.setup(2.5, TVec3(1, 2, 3), c.resolution);
        EXPECT_EQ(s.vertices.size(), c.vertices) << c.resolution;
        EXPECT_EQ(s.triangles.size() / 3, c.triangles) << c.resolution;
        s.calcBounds();
        // The bounds are centre plus and minus radius, 1 - 2.5 = -1.5 in x. Four vertices cannot
        // touch all six sides of that box, so the bounds must not be taken from the vertices.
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
    // The sphere now spans 7.5 to 12.5 along z. This call only widens the range, so lo keeps the
    // -3.5 of the first call, which was -2.5 less the margin of 1.
    s.extendDepthRange(TVec3(0, 0, 1), lo, hi, false, 0);
    EXPECT_DOUBLE_EQ(lo, -3.5);
    EXPECT_DOUBLE_EQ(hi, 12.5);
}

TEST(THotShape, SphereRendersItsTrianglesInTheBatchState) {
    TSphereShape s;
    s.setup(2.5, TVec3(0, 0, 0), 8);
    THotShapeBatch batch;
    batch.color = TVec4(1, 0, 0, 1);
    s.render(batch);
    // Changing the batch state must leave the triangles already appended as they were.
    batch.color = TVec4(0, 0, 1, 0.5f);
    batch.offset = TVec3(10, 0, 0);
    batch.pickId = 7;
    s.render(batch);
    ASSERT_EQ(batch.triangleCount(), 224u);
    ASSERT_EQ(batch.positions.size(), 3u * 224);
    ASSERT_EQ(batch.normals.size(), batch.positions.size());
    ASSERT_EQ(batch.colors.size(), batch.positions.size());
    for (size_t t = 0; t < 224; ++t) {
        const bool second = t >= 112;
        // Pick ids are stored per triangle, the other arrays per corner; 0 is the id of a batch
        // that was given none.
        EXPECT_EQ(batch.pickIds[t], second ? 7 : 0);
        for (size_t k = 0; k < 3; ++k) {
            // Both copies come from the same 112 triangles, so triangle 115 is compared with the
            // sphere's triangle 3.
            const size_t corner = 3 * t + k, v = s.triangles[3 * (t % 112) + k];
            EXPECT_EQ(batch.positions[corner], s.vertices[v] + (second ? TVec3(10, 0, 0) : TVec3()));
            EXPECT_EQ(batch.normals[corner], s.normals[v]);
            EXPECT_EQ(batch.colors[corner].z, second ? 1.f : 0.f);
        }
    }
}

// Identity matrices on a 100 x 100 viewport with the depth range -1 .. 1: window (50 + 50 x,
// 50 + 50 y) looks along z through (x, y).
TEST(THotShape, SphereHitTestMeetsTheCurrentRayAndRecordsNothing) {
    TGLProjection view;
    view.setViewport(0, 0, 100, 100);
    view.setDepthRange(-1, 1);
    TSphereShape s;
    s.setup(0.5, TVec3(0, 0, 0), 8);
    TSphereShape far;  // beyond the far plane: met, but not picked
    far.setup(0.5, TVec3(0, 0, 5), 8);
    struct Case {
        double x;
        float shift;  // a level that moves the sphere along x
        bool hits;
    };
    // Window x 90 is (90 - 50) / 50 = 0.8, outside the radius of 0.5 unless the sphere is shifted
    // by 0.8 as well.
    for (const Case& c : {Case{50, 0, true}, Case{90, 0, false}, Case{90, 0.8f, true}, Case{50, 0.8f, false}}) {
        // A new tester for each case keeps matrices and hits from carrying over.
        THitTester tester(c.x, 50, view);
        TMatrix m;
        m.setPos(TPoint3(c.shift, 0, 0));
        tester.pushMatrix(m, true);
        EXPECT_EQ(s.hitTest(tester), c.hits) << c.x << " " << c.shift;
        EXPECT_EQ(far.hitTest(tester), c.hits) << c.x << " " << c.shift;
        EXPECT_FALSE(far.pick(tester, 1, nullptr, 0));
        // Asked before s.pick, so it covers both hit tests and the rejected pick of the far
        // sphere.
        EXPECT_FALSE(tester.hasHit());
        EXPECT_EQ(s.pick(tester, 1, nullptr, 0), c.hits);
    }
}

TEST(THotShape, PathPointHandlesFollowTheControlDistances) {
    TPathPointMetaLine point(nullptr, TString(), nullptr);
    point.type = pptBezier;
    point.prevCPDist = 40;
    point.nextCPDist = 30;
    TPathHandleDrawing drawing;
    buildPathHandleDrawing(point, 0, renderColors(), drawing);
    // Three balls (the point and both control points) of 112 triangles.
    ASSERT_EQ(drawing.balls.positions.size(), 3u * 112 * 3);
    // The previous control point's ball, picked as that handle.
    TVec3 sum;
    for (size_t t = 112; t < 224; ++t) {
        EXPECT_EQ(drawing.balls.pickIds[t], phPrevControl);
        for (size_t k = 0; k < 3; ++k)
            sum += drawing.balls.positions[3 * t + k];
    }
    // The mean over the ball's 336 corners stands for its centre, which lies prevCPDist up the y
    // axis.
    EXPECT_NEAR(sum.y / (3 * 112), 40, 0.1);
    // Without neighbours (no part holds the point) no control line.
    bool prev = false, next = false;
    // Line positions come in pairs, and the second of each pair is compared with the control
    // points at y 40 and -30.
    for (size_t i = 0; i + 1 < drawing.linePositions.size(); i += 2) {
        prev = prev || drawing.linePositions[i + 1] == TVec3(0, 40, 0);
        next = next || drawing.linePositions[i + 1] == TVec3(0, -30, 0);
    }
    EXPECT_FALSE(prev);
    EXPECT_FALSE(next);
}
