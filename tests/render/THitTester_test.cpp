// The pick ray: unprojection, the nearest hit between the planes, transform levels, line
// distance, hostile index arrays and the mesh tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/TBoundVolume.h"
#include "foundation/TMatrix.h"
#include "ldraw/meta/TCommentMetaLine.h"
#include "render/TGLProjection.h"
#include "render/THitTester.h"
#include "render/TRenderMesh.h"

namespace {

// Identity matrices on a 100 x 100 viewport: window (50 + 50 x, 50 + 50 y) looks along the
// line (x, y, -1) .. (x, y, 1), and the eye-space depth of a point is its z.
TGLProjection unitView(float nearDist = -1, float farDist = 1) {
    TGLProjection p;
    p.setViewport(0, 0, 100, 100);
    p.setDepthRange(nearDist, farDist);
    return p;
}

// Lines that stand for the objects a hit names.
struct Objects {
    TCommentMetaLine a{nullptr, TString("0 a"), nullptr}, b{nullptr, TString("0 b"), nullptr};
    TCommentMetaLine c{nullptr, TString("0 c"), nullptr};
};

// A square of side 2 around (0, 0) at height z, as a quad.
struct Square {
    TVec3 c[4];
    explicit Square(float z) : c{{-1, -1, z}, {1, -1, z}, {1, 1, z}, {-1, 1, z}} {}
};

TEST(HitTester, UnprojectsTheViewportIntoTheModelViewSpace) {
    TGLProjection p = unitView();
    p.setViewport(10, 0, 100, 100);
    TMatrix modelView;
    modelView.translate(0, 0, -5);  // the model lies 5 units in front of the eye
    p.setModelView(modelView);
    TPoint3 n, f;
    ASSERT_TRUE(p.unproject(60, 75, n, f, true));
    EXPECT_DOUBLE_EQ(n.x, 0);
    EXPECT_DOUBLE_EQ(n.y, 0.5);
    EXPECT_DOUBLE_EQ(n.z, 4);
    EXPECT_DOUBLE_EQ(f.z, 6);
    ASSERT_TRUE(p.unproject(60, 75, n, f, false));
    EXPECT_DOUBLE_EQ(n.z, -1);

    TGLProjection empty;
    EXPECT_FALSE(empty.unproject(1, 1, n, f, true));
    TPoint3 point, normal;
    p.screenPlaneNormal(true, 60, 75, point, normal);
    EXPECT_DOUBLE_EQ(normal.y, -1);  // x axis cross (0, 0, 2)
}

TEST(HitTester, NearestHitWinsInEitherOrderAndEqualDepthKeepsTheFirst) {
    Objects o;
    TLDLineBase* const a = &o.a;
    TLDLineBase* const b = &o.b;
    struct Case {
        float first, second;
        TLDLineBase* winner;
    } cases[] = {{-0.5f, 0.25f, b}, {0.25f, -0.5f, a}, {0.1f, 0.1f, a}};
    for (const Case& c : cases) {
        THitTester t(60, 70, unitView());
        EXPECT_NE(
            t.testQuad(Square(c.first).c[0], Square(c.first).c[1], Square(c.first).c[2], Square(c.first).c[3], 1, a, 0),
            0);
        t.testQuad(Square(c.second).c[0], Square(c.second).c[1], Square(c.second).c[2], Square(c.second).c[3], 2, b, 7);
        EXPECT_EQ(t.hitObject(), c.winner) << c.first << " then " << c.second;
        EXPECT_EQ(t.hitKind(), c.winner == a ? 1 : 2);
        EXPECT_EQ(t.hitSub(), c.winner == a ? 0 : 7);
        EXPECT_DOUBLE_EQ(t.bestDepth(), std::max(c.first, c.second));
        EXPECT_FLOAT_EQ(t.hitPoint().x, 0.2f);
        EXPECT_TRUE(t.newHit());
        t.consumeNewHit();
        EXPECT_FALSE(t.newHit());
    }
}

// A saved hit (a handle) comes back as the hit after nearer hits replaced it; saved before any
// hit it brings back "no hit"; restoring twice does nothing the second time.
TEST(HitTester, ASavedHitIsRestoredOverNearerLaterHits) {
    Objects o;
    const Square far(-0.5f), nearer(0.25f);
    THitTester t(60, 70, unitView());
    t.testQuad(far.c[0], far.c[1], far.c[2], far.c[3], 3, &o.a, 7010);
    t.saveHit();
    EXPECT_TRUE(t.hasSavedHit());
    t.testQuad(nearer.c[0], nearer.c[1], nearer.c[2], nearer.c[3], 1, &o.b, 0);
    EXPECT_EQ(t.hitObject(), &o.b);
    ASSERT_TRUE(t.restoreSavedHit());
    EXPECT_EQ(t.hitObject(), &o.a);
    EXPECT_EQ(t.hitKind(), 3);
    EXPECT_EQ(t.hitSub(), 7010);
    EXPECT_DOUBLE_EQ(t.bestDepth(), -0.5);
    EXPECT_FALSE(t.restoreSavedHit());
    EXPECT_EQ(t.hitObject(), &o.a);

    THitTester empty(60, 70, unitView());
    empty.saveHit();
    empty.testQuad(nearer.c[0], nearer.c[1], nearer.c[2], nearer.c[3], 1, &o.b, 0);
    ASSERT_TRUE(empty.restoreSavedHit());
    EXPECT_FALSE(empty.hasHit());
    EXPECT_EQ(empty.hitObject(), nullptr);
}

// After a hit at depth 0.25 only boxes reaching that depth or nearer may hold a better hit,
// also seen through a transform level (the ray parameter does not change between levels).
TEST(HitTester, BoxesWhollyBehindTheHitHoldNoNearerHit) {
    Objects o;
    const auto box = [](float zLo, float zHi) {
        TBoundBox b;
        b.addPoint(TVec3(-1, -1, zLo));
        b.addPoint(TVec3(1, 1, zHi));
        return b;
    };
    struct Case {
        float zLo, zHi;
        bool mayHold;
    } cases[] = {{0.5f, 0.75f, true}, {-0.75f, -0.5f, false}, {-0.5f, 0.25f, true}, {-0.5f, 0.2f, false}};
    THitTester t(60, 70, unitView());
    EXPECT_TRUE(t.boxMayHoldNearerHit(box(-0.75f, -0.5f), 0));  // no hit yet
    const Square s(0.25f);
    ASSERT_NE(t.testQuad(s.c[0], s.c[1], s.c[2], s.c[3], 1, &o.a, 0), 0);
    for (const Case& c : cases) {
        EXPECT_EQ(t.boxMayHoldNearerHit(box(c.zLo, c.zHi), 0), c.mayHold) << c.zLo << " .. " << c.zHi;
        TMatrix lift;  // the same box seen from a level that moved it up by 10
        lift.translate(0, 0, 10);
        t.pushMatrix(lift, true);
        EXPECT_EQ(t.boxMayHoldNearerHit(box(c.zLo - 10, c.zHi - 10), 0), c.mayHold) << c.zLo << " lifted";
        t.popMatrix();
    }
    EXPECT_FALSE(t.boxMayHoldNearerHit(TBoundBox(), 0));  // no box
}

TEST(HitTester, HitsOutsideTheNearAndFarPlanesAreIgnoredEvenFirst) {
    // Accepted depths: -farDist .. -nearDist = -0.6 .. 0.4.
    THitTester t(50.5, 52, unitView(-0.4f, 0.6f));
    Objects o;
    TLDLineBase* const tooNear = &o.a;
    TLDLineBase* const tooFar = &o.b;
    TLDLineBase* const inside = &o.c;
    const Square n(0.5f), f(-0.7f), in(-0.2f);
    EXPECT_EQ(t.testQuad(n.c[0], n.c[1], n.c[2], n.c[3], 0, tooNear, 0), 0);
    EXPECT_DOUBLE_EQ(t.lastDepth(), 0.5);
    EXPECT_FALSE(t.hasHit());
    EXPECT_EQ(t.testQuad(f.c[0], f.c[1], f.c[2], f.c[3], 0, tooFar, 0), 0);
    EXPECT_FALSE(t.hasHit());
    EXPECT_NE(t.testQuad(in.c[0], in.c[1], in.c[2], in.c[3], 0, inside, 0), 0);
    EXPECT_EQ(t.hitObject(), inside);
}

TEST(HitTester, TransformLevelsCarryTheRayAndPopBackToTheBase) {
    THitTester t(75, 60, unitView());                                            // the line x = 0.5, y = 0.2
    const TVec3 a(-0.1f, -1, 0), b(0.1f, -1, 0), c(0.1f, 1, 0), d(-0.1f, 1, 0);  // a thin strip at x = 0
    EXPECT_EQ(t.testQuad(a, b, c, d, 0, nullptr, 0), 0);
    TMatrix outer;
    outer.translate(0.25, 0, 0);
    t.pushMatrix(outer, false);
    TMatrix inner;
    inner.translate(0.25, 0, 0.5);
    t.pushMatrix(inner, true);  // local x 0 is outer x 0.5
    Objects o;
    EXPECT_NE(t.testQuad(a, b, c, d, 0, &o.a, 0), 0);
    EXPECT_DOUBLE_EQ(t.bestDepth(), 0.5);  // eye space, through both levels
    EXPECT_FLOAT_EQ(t.hitPoint().x, 0.5f);
    EXPECT_EQ(t.depth(), 2);
    t.popMatrix();
    t.popMatrix();
    t.popMatrix();  // the construction's level stays
    EXPECT_EQ(t.depth(), 0);
    EXPECT_EQ(t.testQuad(a, b, c, d, 0, nullptr, 0), 0);

    // A skewed, scaled and turned placement: the hit lies on the pick line and, taken back into
    // the local space, on the tested triangle's plane z = 0.
    TMatrix skew;
    skew.set(0.3, -0.2, 0.1, 0.8, 0.6, 0.1, -0.6, 0.8, 0.2, 0.1, -0.3, 0.5);
    THitTester s(75, 60, unitView());
    s.pushMatrix(skew, false);
    ASSERT_TRUE(s.testTriangle(TVec3(-50, -50, 0), TVec3(50, -50, 0), TVec3(0, 50, 0), 0, nullptr, 0));
    EXPECT_NEAR(s.hitPoint().x, 0.5, 1e-5);
    EXPECT_NEAR(s.hitPoint().y, 0.2, 1e-5);
    TMatrix back = skew;
    back.invert();
    TPoint3 local(s.hitPoint());
    local.transform(back);
    EXPECT_NEAR(local.z, 0, 1e-5);

    // A flattened placement has nothing to hit.
    TMatrix flat;
    flat.setScale(1, 0, 1);
    t.pushMatrix(flat, false);
    EXPECT_FALSE(t.testTriangle(TVec3(-5, -5, 0), TVec3(5, -5, 0), TVec3(0, 5, 0), 0, nullptr, 0));
}

TEST(HitTester, LinesCountWithinTheirDistance) {
    THitTester t(50, 50, unitView());
    const TVec3 points[] = {{1.5f, -1, 0.2f}, {1.5f, 1, 0.2f}, {0.5f, -1, -0.3f}, {0.5f, 1, -0.3f}};
    EXPECT_FALSE(t.testLine(points[0], points[1], 1.0, 0, nullptr, 0));
    Objects o;
    TLDLineBase* const near = &o.a;
    EXPECT_TRUE(t.testLineList(points, 4, 0, 2, 1.0, 3, near, 1));
    EXPECT_EQ(t.hitObject(), near);
    EXPECT_DOUBLE_EQ(t.bestDepth(), -0.30000001192092896);
    // Strided: the same pairs inside records of 16 bytes.
    struct Rec {
        TVec3 p;
        float pad;
    } recs[4] = {{points[0], 0}, {points[1], 0}, {points[2], 0}, {points[3], 0}};
    THitTester s(50, 50, unitView());
    EXPECT_TRUE(s.testLinesStrided(reinterpret_cast<const unsigned char*>(recs), sizeof recs, sizeof(Rec), 0, 2, 2.0, 0,
                                   near, 0));
    EXPECT_DOUBLE_EQ(s.bestDepth(), 0.20000000298023224);
    // Lines past the end of the block are not read.
    EXPECT_FALSE(s.testLinesStrided(reinterpret_cast<const unsigned char*>(recs), sizeof recs, sizeof(Rec), 2, 5, 2.0,
                                    0, near, 0));
}

TEST(HitTester, IndexArraysOutsideThePointsEndTheBatch) {
    const TVec3 points[] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    const int32_t bad[] = {0, 1, 99, 0, 1, -4};
    const int32_t good[] = {0, 1, 2, 0, 2, 3};
    const uint8_t bytes[] = {0, 1, 2, 3, 0, 1, 2, 200};
    THitTester t(60, 70, unitView());
    EXPECT_FALSE(t.testTrianglesIdx(points, 4, bad, 0, 2, 0, nullptr, 0));
    EXPECT_FALSE(t.testLinesIdx(points, 4, bad, 4, 1, 5.0, 0, nullptr, 0));
    EXPECT_FALSE(t.testQuadsBytes(points, 4, bytes, 4, 1, 0, nullptr, 0));
    EXPECT_TRUE(t.testTrianglesIdx(points, 4, good, 0, 2, 0, nullptr, 0));
    THitTester q(60, 70, unitView());
    EXPECT_TRUE(q.testQuadsBytes(points, 4, bytes, 0, 2, 0, nullptr, 0));
}

// A mesh of one quad at z = 0 (x, y in -1..1), an edge line along x = 3 and a conditional line
// along x = -3, placed by direct indices.
std::unique_ptr<TRenderMesh> pickMesh() {
    TRenderMeshSettings settings;
    auto mesh = std::make_unique<TRenderMesh>(nullptr, true, true, settings);
    mesh->beginDirect(4, 6, 0, 1, 1, 1, false, nullptr);
    int v[4];
    const TVec3 corners[] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    for (int i = 0; i < 4; ++i)
        v[i] = mesh->addVertex(corners[i], TVec3(0, 0, 1));
    mesh->addQuadIdx(v[0], v[1], v[2], v[3], TLDrawColorRef(16));
    const int e0 = mesh->addLineVertex(TVec3(3, -1, 0.5f), true), e1 = mesh->addLineVertex(TVec3(3, 1, 0.5f), true);
    mesh->addLineIdx(e0, e1, TLDrawColorRef(24), true);
    const int c0 = mesh->addLineVertex(TVec3(-3, -1, 0), true), c1 = mesh->addLineVertex(TVec3(-3, 1, 0), true);
    const int k0 = mesh->addLineVertex(TVec3(-4, 0, 0), true), k1 = mesh->addLineVertex(TVec3(-2, 0, 1), true);
    mesh->addConLineIdx(c0, c1, k0, k1, TLDrawColorRef(24), true);
    EXPECT_TRUE(mesh->finishDirect());
    return mesh;
}

TEST(HitTester, MeshTestsPolygonsAndEdgeLinesButNeverConditionalLines) {
    const auto mesh = pickMesh();
    TGLProjection view = unitView();
    TMatrix scale;
    scale.setScale(0.2, 0.2, 0.2);  // the mesh spans -0.8 .. 0.8 on screen
    view.setModelView(scale);
    Objects o;
    TLDLineBase* const object = &o.a;
    struct Case {
        double x, y;
        bool polygons, lines;
    } cases[] = {
        {55, 58, true, false},   // on the quad
        {80, 50, false, true},   // x 0.6 in view: 3.0 in the mesh, on the edge line
        {84, 50, false, true},   // 3.4: within 2.0 of it
        {20, 50, false, false},  // -3.0: the conditional line
        {50, 95, false, false},  // beyond everything
    };
    for (const Case& c : cases) {
        THitTester t(c.x, c.y, view);
        EXPECT_EQ(mesh->hitTestPolygons(t, 5, object), c.polygons) << c.x << "," << c.y;
        THitTester l(c.x, c.y, view);
        EXPECT_EQ(mesh->hitTestLines(l, 6, object), c.lines) << c.x << "," << c.y;
        if (c.polygons) {
            EXPECT_EQ(t.hitKind(), 5);
        }
        if (c.lines) {
            EXPECT_EQ(l.hitObject(), object);
        }
    }
}

}  // namespace

TEST(HitTester, LineListsInWindowPixels) {
    // The pick at window (60, 50) is model x 0.2; a model unit is 50 pixels.
    Objects o;
    // Vertical lines at x 0.5 (15 pixels off, depth 0) and x 0.6 (20 pixels off, nearer).
    const TVec3 lines[] = {{0.5f, -1, 0}, {0.5f, 1, 0}, {0.6f, -1, 0.5f}, {0.6f, 1, 0.5f}};
    struct Case {
        double pixels;
        size_t first, count;
        TLDLineBase* hit;
    };
    const Case cases[] = {
        {18, 0, 1, &o.a},    // within the tolerance
        {14, 0, 1, nullptr}, // just outside it
        {18, 1, 1, nullptr}, // 20 pixels off
        {21, 0, 2, &o.b},    // both within: the nearer wins
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pixels << " px, lines " << c.first << " + " << c.count);
        THitTester t(60, 50, unitView());
        TLDLineBase* objects[] = {&o.a, &o.b};
        for (size_t k = c.first; k < c.first + c.count; ++k)
            t.testLineListPixels(lines, 4, k, 1, c.pixels, 0, objects[k], 0);
        EXPECT_EQ(t.hasHit() ? t.hitObject() : nullptr, c.hit);
        if (c.hit == &o.a) {
            EXPECT_FLOAT_EQ(t.hitPoint().x, 0.5f);  // on the line, level with the pick
            EXPECT_NEAR(t.hitPoint().y, 0, 1e-6);
        }
    }
    // A transform level moves the line 15 more pixels away.
    THitTester moved(60, 50, unitView());
    TMatrix shift;
    shift.translate(0.3, 0, 0);
    moved.pushMatrix(shift, false);
    EXPECT_FALSE(moved.testLineListPixels(lines, 4, 0, 1, 18, 0, &o.a, 0));
    EXPECT_TRUE(moved.testLineListPixels(lines, 4, 0, 1, 31, 0, &o.a, 0));
}
