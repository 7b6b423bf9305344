// Render meshes built from primitives: limits, vertex merging, normals and smoothing, groups,
// texture coordinates and instances.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "ldraw/library/TLDrawColor.h"
#include "ldraw/meta/TTexmapProjection.h"
#include "render/TRenderMesh.h"
#include "render/TRenderMeshPrepData.h"
#include "support/LogCapture.h"

namespace {

// Colour 16 is LDraw's main colour, which stands for the colour of whatever places the part.
const TLDrawColorRef kMain(16);

TRenderMeshSettings settingsFor(int mode, bool textures = true) {
    TRenderMeshSettings s;
    s.vertexProcessingMode = mode;
    s.useTextures = textures;
    return s;
}

// The comparison is strict, so a NaN in either vector gives false and fails the check.
bool near3(const TVec3& a, const TVec3& b, double tol = 1e-5) {
    return std::fabs(a.x - b.x) < tol && std::fabs(a.y - b.y) < tol && std::fabs(a.z - b.z) < tol;
}

std::string renderMeshText(const TVec3& v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

// The face normal of the primitive starting at polyIndices[at], from the final arrays.
TVec3 faceNormalAt(const TRenderMesh& mesh, int at) {
    const std::vector<int32_t>& idx = mesh.polyIndices();
    const TVec3 a = mesh.position(idx[size_t(at)]), b = mesh.position(idx[size_t(at) + 1]),
                c = mesh.position(idx[size_t(at) + 2]);
    // The direction follows the winding: swapping two corners turns the normal round. For a quad
    // only the first three corners count.
    return (b - a).cross(c - a).normalized();
}

// A unit cube of twelve triangles, outward winding.
void addCube(TRenderMesh& mesh) {
    // Corners 0 to 3 lie at z 0 and 4 to 7 above them at z 1, in the same order.
    const TVec3 v[8] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    // Listed so that the cross product points outwards. For 4, 5, 6 the sides (1, 0, 0) and (1, 1,
    // 0) give (0, 0, 1); for 0, 3, 2 the result is (0, 0, -1).
    const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};
    for (const auto& f : faces) {
        // Both triangles of a face share the corners f[0] and f[2], so a face needs 4 vertices
        // when equal corners are merged and 6 when they are not.
        mesh.addTriangle(v[f[0]], v[f[1]], v[f[2]], kMain, nullptr);
        mesh.addTriangle(v[f[0]], v[f[2]], v[f[3]], kMain, nullptr);
    }
}

// An octagonal prism of eight quads (45 degrees between neighbours), radius 10, height 10;
// with seams, an edge line (or a conditional line) along every vertical edge.
enum class Seams { none, edgeLines, conLines };
void addCylinder(TRenderMesh& mesh, Seams seams) {
    // Index 8 is a full turn, but rounding leaves its z about 6e-14 away from that of index 0. The
    // ring closes only because the mesh merges corners within a tolerance.
    auto at = [](int i, float y) {
        const double a = i * 3.14159265358979 / 4;
        return TVec3(float(10 * std::cos(a)), y, float(10 * std::sin(a)));
    };
    for (int i = 0; i < 8; ++i) {
        mesh.addQuad(at(i, 0), at(i + 1, 0), at(i + 1, 10), at(i, 10), kMain, nullptr);
        // Both kinds of line run up the seam at corner i. The conditional line takes the
        // neighbouring corners i - 1 and i + 1 as its control points.
        if (seams == Seams::edgeLines)
            mesh.addLine(at(i, 0), at(i, 10), TLDrawColorRef(24), true);
        else if (seams == Seams::conLines)
            mesh.addConLine(at(i, 0), at(i, 10), at(i - 1, 0), at(i + 1, 0), TLDrawColorRef(24), true);
    }
}

}  // namespace

TEST(TRenderMesh, PotentialVertexLimitsAndTheirMessages) {
    struct Case {
        const char* name;
        int64_t tri, lines;
        int32_t limit, autoDisable, warn;
        bool ok, indexingAfter;
        int level;
        std::string message;
    };
    const Case cases[] = {
        {"at the limit", 0, 50, 100, 0, 0, true, true, logLevelInfo,
         "Raw data has 100 potential vertices (tri 0; quad 0; norLine 50; conLine 0)"},
        {"one past the limit", 1, 49, 100, 0, 0, false, true, logLevelError,
         "Mesh is too large, 101 potential vertices (limit set to 100), render prep canceled."},
        {"one past the limit, the hint", 1, 49, 100, 0, 0, false, true, logLevelInfo,
         "Subfile has probably been deemed to be a part while it's a model, you can correct that by fixing the header "
         "for this subfile. But for now the subfile will not be rendered to prevent extremely long loading times and or "
         "memory problems."},
        {"at the auto-disable threshold", 0, 50, 0, 100, 0, true, true, logLevelInfo,
         "Raw data has 100 potential vertices (tri 0; quad 0; norLine 50; conLine 0)"},
        {"past the auto-disable threshold", 1, 49, 0, 100, 0, true, false, logLevelWarning,
         "Large mesh detected, 101 potential vertices (Threshold set to 100), will minimize vertex related processing."},
        {"past the warning threshold", 1, 49, 0, 0, 100, true, true, logLevelWarning,
         "Large mesh detected, 101 potential vertices (Threshold set to 100), vertex related processing could take a "
         "while."},
        {"nothing", 0, 0, 100, 0, 0, false, true, logLevelWarning, "Nothing to do."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zarvo_test::LogCapture log;
        TRenderMeshSettings s = settingsFor(vpmSmooth);
        s.vpmPotVCntLimit = c.limit;
        s.vpmPotVCntAutoDisable = c.autoDisable;
        s.vpmPotVCntWarn = c.warn;
        TRenderMesh mesh(nullptr, false, false, s);
        // Passing the hard limit makes beginPrep() refuse, whereas the auto-disable and warning
        // thresholds let the preparation go on. An empty mesh is refused as well.
        EXPECT_EQ(mesh.beginPrep(c.tri, 0, c.lines, 0, true, log.sink()), c.ok);
        EXPECT_EQ(mesh.preparing(), c.ok);
        EXPECT_EQ(mesh.indexing(), c.indexingAfter);
        // Textures were asked for in settingsFor(), so this shows that auto-disable drops them
        // together with indexing.
        EXPECT_EQ(mesh.useTextures(), c.indexingAfter);
        EXPECT_TRUE(log.has(c.level, c.message)) << log.dump();
    }
}

TEST(TRenderMesh, GeneratorsAndExportersHaveNoLimit) {
    TRenderMeshSettings s = settingsFor(vpmSmooth);
    s.vpmPotVCntLimit = 10;
    TRenderMesh mesh(nullptr, false, true, s);
    // The third constructor argument is true here, and the limit of 10 from the settings is
    // reported as 0. 100 triangles have 300 potential vertices, which would otherwise be refused.
    // The auto-disable threshold, not set by this test, reads 500000.
    EXPECT_EQ(mesh.limit(), 0);
    EXPECT_EQ(mesh.autoDisableThreshold(), 500000);
    EXPECT_TRUE(mesh.beginPrep(100, 0, 0, 0, true, nullptr));
}

TEST(TRenderMesh, CornersMergeWithinTheToleranceOfOneCell) {
    TRenderMesh mesh(nullptr, false, false, settingsFor(vpmMin, false));
    ASSERT_TRUE(mesh.beginPrep(2, 0, 0, 0, true, nullptr));
    mesh.addTriangle({1.00f, 0, 0}, {0, 5, 0}, {0, 0, 5}, kMain, nullptr);
    mesh.addTriangle({1.04f, 0, 0}, {0.0499f, 6, 0}, {0.0501f, 6, 0}, kMain, nullptr);
    ASSERT_TRUE(mesh.finishPrep());
    // (1.04, 0, 0) merged into (1.00, 0, 0); 0.0499 and 0.0501 lie in different cells.
    std::set<std::tuple<float, float, float>> points;
    // The set compares floats exactly, so it shows which position survives a merge: the first
    // corner's own value, not an average.
    for (int v = 0; v < mesh.vertexCount(); ++v)
        points.insert({mesh.position(v).x, mesh.position(v).y, mesh.position(v).z});
    EXPECT_EQ(points.count({1.0f, 0.0f, 0.0f}), 1u);
    EXPECT_EQ(points.count({1.04f, 0.0f, 0.0f}), 0u);
    EXPECT_EQ(points.count({0.0499f, 6.0f, 0.0f}), 1u);
    EXPECT_EQ(points.count({0.0501f, 6.0f, 0.0f}), 1u);
}

TEST(TRenderMesh, CubeSplitsIntoTwentyFourVerticesWithAxisNormals) {
    // Two modes merge corners and one does not, yet the faces and their normals must come out the
    // same in all three.
    for (int mode : {vpmSmooth, vpmMin, vpmNone}) {
        SCOPED_TRACE(mode);
        TRenderMesh mesh(nullptr, true, false, settingsFor(mode));
        ASSERT_TRUE(mesh.beginPrep(12, 0, 0, 0, true, nullptr));
        addCube(mesh);
        ASSERT_TRUE(mesh.finishPrep());
        EXPECT_EQ(mesh.triangleCount(), 12);
        // Six faces with 4 corners each make 24 vertices, since a cube corner needs a separate
        // normal for each of its three faces. Without merging there are 12 * 3 = 36.
        EXPECT_EQ(mesh.vertexCount(), mode == vpmNone ? 36 : 24);
        EXPECT_EQ(mesh.texCoordCount(), 0);
        ASSERT_EQ(mesh.polyIndices().size(), 36u);
        for (int t = 0; t < 12; ++t) {
            const TVec3 face = faceNormalAt(mesh, t * 3);
            // The absolute components of a unit vector add up to 1 only when it lies along an
            // axis; a diagonal such as (0.71, 0.71, 0) would give 1.41.
            EXPECT_NEAR(std::fabs(face.x) + std::fabs(face.y) + std::fabs(face.z), 1.0, 1e-6) << renderMeshText(face);
            for (int k = 0; k < 3; ++k) {
                // Each corner's stored normal must equal its own face's normal, so no smoothing
                // has leaked across the cube's right angles.
                const TVec3 n = mesh.normal(mesh.polyIndices()[size_t(t * 3 + k)]);
                EXPECT_TRUE(near3(n, face)) << renderMeshText(n) << " on a face of " << renderMeshText(face);
            }
        }
        EXPECT_TRUE(near3(mesh.bounds().min, {0, 0, 0}) && near3(mesh.bounds().max, {1, 1, 1}));
    }
}

TEST(TRenderMesh, CylinderSmoothsUnlessEdgeLinesRunAlongItsSeams) {
    struct Case {
        const char* name;
        Seams seams;
        int vertices;
        bool radial;
    };
    // Two rings of 8 corners make 16 vertices when neighbouring quads share them. Edge lines split
    // each corner in two, 8 quads * 4 = 32. Conditional lines do not split.
    const Case cases[] = {
        {"no lines", Seams::none, 16, true},
        {"conditional lines along the seams", Seams::conLines, 16, true},
        {"edge lines along the seams", Seams::edgeLines, 32, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRenderMesh mesh(nullptr, true, false, settingsFor(vpmSmooth));
        // The counts are estimates, not promises: 8 lines of each kind are announced, but a case
        // adds one kind or none.
        ASSERT_TRUE(mesh.beginPrep(0, 8, 8, 8, true, nullptr));
        addCylinder(mesh, c.seams);
        ASSERT_TRUE(mesh.finishPrep());
        EXPECT_EQ(mesh.vertexCount(), c.vertices);
        for (int v = 0; v < mesh.vertexCount(); ++v) {
            const TVec3 p = mesh.position(v), n = mesh.normal(v);
            EXPECT_NEAR(n.length(), 1.0, 1e-5);
            // The axis is Y, so the normals of the side walls have no y part, smoothed or not.
            EXPECT_NEAR(n.y, 0.0, 1e-6);
            // The direction from the axis to the vertex. A shared normal halves the 45 degrees
            // between two faces and lies exactly along it; a flat one has a dot product of
            // cos(22.5) = 0.924 with it.
            const TVec3 out = TVec3(p.x, 0, p.z).normalized();
            // Smoothed: along the radius; split: the face normal, 22.5 degrees off it.
            EXPECT_NEAR(std::fabs(n.dot(out)), c.radial ? 1.0 : std::cos(3.14159265358979 / 8), 1e-4) << renderMeshText(p);
        }
    }
}

// A thread's kept scratch, once freed, is made again by its next preparation, which builds
// the same mesh.
TEST(TRenderMesh, FreedPreparationScratchIsMadeAgain) {
    // Edge lines are used so that the preparation also has to split vertices, giving the 32
    // vertices checked below.
    auto prepared = [] {
        auto mesh = std::make_unique<TRenderMesh>(nullptr, true, false, settingsFor(vpmSmooth));
        EXPECT_TRUE(mesh->beginPrep(0, 8, 8, 8, true, nullptr));
        addCylinder(*mesh, Seams::edgeLines);
        EXPECT_TRUE(mesh->finishPrep());
        return mesh;
    };
    const auto before = prepared();
    // The scratch outlives finishPrep() so the next mesh on the thread can use it again;
    // releasePrepScratch() is what gives the memory back.
    EXPECT_GT(keptPrepScratchBytes(), 0u);
    releasePrepScratch();
    EXPECT_EQ(keptPrepScratchBytes(), 0u);
    const auto after = prepared();
    EXPECT_GT(keptPrepScratchBytes(), 0u);
    EXPECT_EQ(after->vertexCount(), 32);
    // The arrays are compared for exact equality, not within a tolerance: new scratch must change
    // neither a value nor the order.
    EXPECT_EQ(after->positions(), before->positions());
    EXPECT_EQ(after->normals(), before->normals());
    EXPECT_EQ(after->polyIndices(), before->polyIndices());
    EXPECT_EQ(after->linePositions(), before->linePositions());
    EXPECT_EQ(after->lineIndices(), before->lineIndices());
}

TEST(TRenderMesh, SmoothingJoinsNeighboursNotTheSeed) {
    // A fan of four faces around the origin, each 40 degrees from the next (120 overall),
    // without edge lines: one group, so the apex keeps one vertex.
    TRenderMesh mesh(nullptr, true, false, settingsFor(vpmSmooth, false));
    ASSERT_TRUE(mesh.beginPrep(4, 0, 0, 0, true, nullptr));
    // The rim points stand at -60, -20, 20, 60 and 100 degrees. With z 1 they form part of a cone
    // around the origin, so the four faces do not share one plane.
    auto rim = [](int i) {
        const double a = (i * 40.0 - 60.0) * 3.14159265358979 / 180;
        return TVec3(float(std::cos(a)), float(std::sin(a)), 0);
    };
    for (int i = 0; i < 4; ++i)
        mesh.addTriangle({0, 0, 0}, TVec3(rim(i).x, rim(i).y, 1), TVec3(rim(i + 1).x, rim(i + 1).y, 1), kMain,
                         nullptr);
    ASSERT_TRUE(mesh.finishPrep());
    // Each vertex at the origin is one smoothing group there. If faces were measured against the
    // first one instead of their neighbour, the far end of the fan would split off and the count
    // would exceed 1.
    int apex = 0;
    for (int v = 0; v < mesh.vertexCount(); ++v)
        apex += mesh.position(v) == TVec3(0, 0, 0) ? 1 : 0;
    EXPECT_EQ(apex, 1);
}

TEST(TRenderMesh, GroupsByKindColourProjectionAndEdgeColour) {
    TRenderMesh mesh(nullptr, true, false, settingsFor(vpmSmooth));
    // Announces 3 triangles, 1 quad, 2 lines and 1 conditional line, which is exactly what is
    // added below.
    ASSERT_TRUE(mesh.beginPrep(3, 1, 2, 1, true, nullptr));
    TTexmapProjection* planar = mesh.addProjection(
        std::make_unique<TTexmapPlanarProjection>(TPoint3(0, 0, 0), TPoint3(10, 0, 0), TPoint3(0, 0, 10)));
    const TLDrawColorRef red(4);
    mesh.addQuad({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, red, nullptr);
    mesh.addTriangle({5, 0, 0}, {6, 0, 0}, {5, 1, 0}, red, nullptr);
    mesh.addTriangle({8, 0, 0}, {9, 0, 0}, {8, 1, 0}, red, planar);
    mesh.addTriangle({8, 5, 0}, {9, 5, 0}, {8, 6, 0}, red, nullptr);  // joins the first triangle group
    mesh.addLine({0, 0, 0}, {0, 0, 1}, kMain, true);
    mesh.addLine({0, 0, 0}, {0, 0, 2}, kMain, false);
    mesh.addConLine({0, 0, 0}, {0, 0, 3}, {-100, 0, 0}, {100, 0, 0}, kMain, true);
    ASSERT_TRUE(mesh.finishPrep());
    const auto& g = mesh.groups();
    // The order is untextured polygons, textured polygons, lines, conditional lines. Quads and
    // triangles are separate groups even in one colour, and so are lines that differ only in their
    // last argument.
    ASSERT_EQ(g.size(), 6u);
    EXPECT_EQ(mesh.untexturedPolyGroups(), 2);
    EXPECT_EQ(mesh.texturedPolyGroups(), 1);
    EXPECT_EQ(mesh.lineGroups(), 2);
    EXPECT_EQ(mesh.conLineGroups(), 1);
    EXPECT_EQ(g[0]->kind, rgQuads);
    EXPECT_EQ(g[1]->kind, rgTriangles);
    EXPECT_EQ(g[1]->primitiveCount, 2);
    EXPECT_EQ(g[2]->projection, planar);
    EXPECT_TRUE(g[3]->edgeColor);
    EXPECT_FALSE(g[4]->edgeColor);
    EXPECT_EQ(g[5]->kind, rgConLines);
    EXPECT_TRUE(mesh.hasPolygons(false, 2) && mesh.hasPolygons(true, 2));
    // Ranges tile the index arrays in group order; control points leave the bounds alone.
    EXPECT_EQ(g[0]->first, 0);
    // The quad takes indices 0 to 3 and the two untextured triangles 4 to 9, so the textured
    // triangle starts at 10.
    EXPECT_EQ(g[1]->first, 4);
    EXPECT_EQ(g[2]->first, 10);
    EXPECT_EQ(g[5]->first, 4);  // line groups have an array of their own
    // The control points lie at x -100 and 100; had they counted, the bounds would reach that far
    // instead of 0 to 9.
    EXPECT_EQ(mesh.bounds().min.x, 0.0f);
    EXPECT_EQ(mesh.bounds().max.x, 9.0f);
    // A conditional line is written control 1, end 1, end 2, control 2.
    const auto& li = mesh.lineIndices();
    // Two plain lines fill indices 0 to 3, so the conditional line's four start at 4. Positions
    // are stored as three floats per vertex, and only x is read here.
    const auto at = [&](int k) { return TVec3(mesh.linePositions()[size_t(li[size_t(4 + k)]) * 3], 0, 0); };
    EXPECT_EQ(at(0).x, -100.0f);
    EXPECT_EQ(at(3).x, 100.0f);
}

// An exporter keeps a copy of a generated mesh after the generator freed the original.
TEST(TRenderMesh, ACopyOwnsItsProjectionsAndOutlivesItsSource) {
    auto source = std::make_unique<TRenderMesh>(nullptr, true, false, settingsFor(vpmSmooth));
    ASSERT_TRUE(source->beginPrep(2, 0, 0, 0, true, nullptr));
    TTexmapProjection* planar = source->addProjection(
        std::make_unique<TTexmapPlanarProjection>(TPoint3(0, 0, 0), TPoint3(10, 0, 0), TPoint3(0, 10, 0)));
    source->addTriangle({0, 0, 0}, {5, 0, 0}, {0, 5, 0}, TLDrawColorRef(4), planar);
    source->addTriangle({5, 5, 0}, {6, 5, 0}, {5, 6, 0}, TLDrawColorRef(4), planar);
    ASSERT_TRUE(source->finishPrep());
    TRenderMesh copy(*source, false);
    // Destroys the source together with the projections it owns. A copy that merely shared those
    // pointers would use freed memory in computeTexCoords() below.
    source.reset();
    ASSERT_EQ(copy.texturedPolyGroups(), 1);
    const TTexmapProjection* own = nullptr;
    for (const auto& g : copy.groups())
        if (g->projection)
            own = g->projection;
    ASSERT_NE(own, nullptr);
    const TVec3 a(5, 0, 0);
    const TVec3* corner[1] = {&a};
    TVec2 uv;
    own->computeTexCoords(corner, 1, &uv);
    // The image runs from x 0 to 10, so x 5 gives u 0.5; the point lies on the lower edge of the
    // projection, so v is 0.
    EXPECT_FLOAT_EQ(uv.u, 0.5f);
    EXPECT_FLOAT_EQ(uv.v, 0.0f);
}

TEST(TRenderMesh, WithoutIndexingEveryCornerIsAVertexWithItsFaceNormal) {
    zarvo_test::LogCapture log;
    TRenderMesh mesh(nullptr, true, false, settingsFor(vpmNone));
    ASSERT_TRUE(mesh.beginPrep(12, 0, 1, 0, true, log.sink()));
    EXPECT_TRUE(log.has(logLevelInfo,
                        "Vertex indexing disabled. Will use raw positional information as is, in combination with "
                        "their 'flat' normals."));
    addCube(mesh);
    mesh.addLine({0, 0, 0}, {1, 0, 0}, kMain, false);
    mesh.addTriangle({5, 5, 5}, {6, 5, 5}, {5, 6, 5}, kMain, nullptr);  // beyond the estimate
    ASSERT_TRUE(mesh.finishPrep());
    // 13 triangles with 3 corners each, one triangle more than announced, so the arrays have to
    // grow past the estimate. Line vertices are counted apart.
    EXPECT_EQ(mesh.vertexCount(), 39);
    EXPECT_EQ(mesh.lineVertexCount(), 2);
    for (int i = 0; i < 39; ++i)
        EXPECT_EQ(mesh.polyIndices()[size_t(i)], i);
    // Vertex 36 is the first corner of the extra triangle, whose sides along x and y give a normal
    // of +Z.
    EXPECT_TRUE(near3(mesh.normal(36), {0, 0, 1}));
}

TEST(TRenderMesh, PlanarCylindricalAndSphericalTextureCoordinates) {
    TRenderMesh mesh(nullptr, true, false, settingsFor(vpmSmooth));
    ASSERT_TRUE(mesh.beginPrep(4, 1, 0, 0, true, nullptr));
    // On this plane u is x / 10 and v is z / 10; on the shifted one below u is (x + 10) / 20.
    auto* planar = mesh.addProjection(
        std::make_unique<TTexmapPlanarProjection>(TPoint3(0, 0, 0), TPoint3(10, 0, 0), TPoint3(0, 0, 10)));
    auto* shifted = mesh.addProjection(
        std::make_unique<TTexmapPlanarProjection>(TPoint3(-10, 0, 0), TPoint3(10, 0, 0), TPoint3(-10, 0, 10)));
    // Around the Y axis from the top (0, 0, 0) to the bottom (0, 10, 0), image middle towards +Z.
    auto* cylinder = mesh.addProjection(std::make_unique<TTexmapCylindricalProjection>(
        TPoint3(0, 10, 0), TPoint3(0, 0, 0), TPoint3(0, 0, 10), 360.0));
    auto* sphere = mesh.addProjection(std::make_unique<TTexmapSphericalProjection>(
        TPoint3(0, 0, 0), TPoint3(0, 0, 10), TPoint3(10, 0, 0), 360.0, 180.0));
    // (5, 0, 5) is shared by two textured triangles that give it different coordinates.
    mesh.addTriangle({0, 0, 0}, {5, 0, 5}, {10, 0, 0}, kMain, planar);
    mesh.addTriangle({5, 0, 5}, {0, 0, 10}, {10, 0, 10}, kMain, shifted);
    mesh.addTriangle({50, 0, 0}, {51, 0, 0}, {50, 1, 0}, kMain, nullptr);
    // A quad across the cylinder's seam (behind it, at 170 and 190 degrees).
    const float s = float(10 * std::sin(170 * 3.14159265358979 / 180)), c = float(10 * std::cos(170 * 3.14159265358979 / 180));
    // s is about 1.74 and c about -9.85, so the quad lies behind the axis. Its corners go 170,
    // 190, 190, 170 degrees, the first two at y 0 and the others at y 10.
    mesh.addQuad({s, 0, c}, {-s, 0, c}, {-s, 10, c}, {s, 10, c}, kMain, cylinder);
    mesh.addTriangle({0, 0, 10}, {10, 0, 0}, {0, 7.0710678f, 7.0710678f}, kMain, sphere);
    ASSERT_TRUE(mesh.finishPrep());

    auto uvOf = [&](int32_t vertex) {
        // The coordinate array covers only the first texCoordCount() vertices, so a larger index
        // would read past its end.
        EXPECT_LT(vertex, mesh.texCoordCount());
        return TVec2(mesh.texCoords()[size_t(vertex) * 2], mesh.texCoords()[size_t(vertex) * 2 + 1]);
    };
    auto corners = [&](int group) {
        const TRenderMeshGroup& g = *mesh.groups()[size_t(group)];
        std::vector<TVec2> out;
        for (int i = 0; i < g.count; ++i)
            out.push_back(uvOf(mesh.polyIndices()[size_t(g.first + i)]));
        return out;
    };
    ASSERT_EQ(mesh.texturedPolyGroups(), 4);
    const int t = mesh.texturedStart();
    // The textured groups follow each other in the order the projections were first used: planar,
    // shifted, cylinder, sphere.
    const std::vector<TVec2> p = corners(t), q = corners(t + 1), cyl = corners(t + 2), sph = corners(t + 3);
    EXPECT_NEAR(p[1].u, 0.5, 1e-6);
    EXPECT_NEAR(p[1].v, 0.5, 1e-6);  // (5, 0, 5) on p1 (0,0,0), p2 (10,0,0), p3 (0,0,10)
    // The shared point (5, 0, 5) has u 5 / 10 under the first projection and 15 / 20 under the
    // second, so it has to become two vertices.
    EXPECT_NEAR(q[0].u, 0.75, 1e-6);
    EXPECT_NEAR(q[0].v, 0.5, 1e-6);
    EXPECT_NE(mesh.polyIndices()[size_t(mesh.groups()[size_t(t)]->first + 1)],
              mesh.polyIndices()[size_t(mesh.groups()[size_t(t + 1)]->first)]);
    // The seam: both sides continue each other instead of spanning the image backwards.
    EXPECT_NEAR(cyl[0].u, 170.0 / 360 + 0.5, 1e-4);
    // 190 degrees gives 1.028, past the right edge of the image, rather than wrapping to 0.028.
    // With the wrapped value the quad would squeeze nearly the whole image, reversed, between its
    // sides.
    EXPECT_NEAR(cyl[1].u, 190.0 / 360 + 0.5, 1e-4);
    EXPECT_NEAR(cyl[0].v, 1.0, 1e-5);
    EXPECT_NEAR(cyl[2].v, 0.0, 1e-5);
    // The corner towards +Z hits the image middle. A quarter turn to +X adds 90 / 360 to u, giving
    // 0.75, and 45 degrees towards +Y takes 45 / 180 from v, giving 0.25.
    EXPECT_NEAR(sph[0].u, 0.5, 1e-5);
    EXPECT_NEAR(sph[0].v, 0.5, 1e-5);
    EXPECT_NEAR(sph[1].u, 0.75, 1e-5);
    EXPECT_NEAR(sph[2].v, 0.25, 1e-5);
    // Untextured vertices come after the textured ones.
    const TRenderMeshGroup& plain = *mesh.groups()[0];
    for (int i = 0; i < plain.count; ++i)
        EXPECT_GE(mesh.polyIndices()[size_t(plain.first + i)], mesh.texCoordCount());
}

TEST(TRenderMesh, PaddedTexturesScaleTheirCoordinates) {
    // A texture whose image fills half the padded width and a quarter of its height.
    struct Padded : TRenderTextureInfo {
        // Without a texture the whole image counts as used, so its coordinates would stay
        // unscaled.
        TVec2 usedFraction(const TLDTexture* texture) const override {
            return texture ? TVec2(0.5f, 0.25f) : TVec2(1, 1);
        }
    } padded;
    struct WithTexture : TTexmapPlanarProjection {
        WithTexture() : TTexmapPlanarProjection(TPoint3(0, 0, 0), TPoint3(10, 0, 0), TPoint3(0, 0, 10)) {
            texture_ = reinterpret_cast<TLDTexture*>(this);  // any handle: only compared with null
        }
    };
    TRenderMeshSettings s = settingsFor(vpmMin);
    s.textures = &padded;
    TRenderMesh mesh(nullptr, true, false, s);
    ASSERT_TRUE(mesh.beginPrep(1, 0, 0, 0, true, nullptr));
    auto* projection = mesh.addProjection(std::make_unique<WithTexture>());
    // The first corner is the far corner of the projection, (1, 1) before scaling, so its stored
    // pair shows the used fraction itself: 0.5 and 0.25.
    mesh.addTriangle({10, 0, 10}, {10, 0, 0}, {0, 0, 10}, kMain, projection);
    ASSERT_TRUE(mesh.finishPrep());
    ASSERT_EQ(mesh.texCoordCount(), 3);
    EXPECT_FLOAT_EQ(mesh.texCoords()[0], 0.5f);
    EXPECT_FLOAT_EQ(mesh.texCoords()[1], 0.25f);
}

TEST(TRenderMesh, InstancesAreMergedAndAMirrorReversesTheirWinding) {
    TRenderMesh source(nullptr, true, false, settingsFor(vpmSmooth));
    ASSERT_TRUE(source.beginPrep(1, 0, 1, 0, true, nullptr));
    source.addTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, kMain, nullptr);
    source.addLine({0, 0, 0}, {1, 0, 0}, TLDrawColorRef(24), true);
    ASSERT_TRUE(source.finishPrep());

    TLDrawColor blue;
    blue.setCode(1);
    TRenderMesh mesh(nullptr, true, true, settingsFor(vpmSmooth));
    // Only the mesh's own triangle is announced; what the instances bring comes on top, including
    // lines that were announced as 0.
    ASSERT_TRUE(mesh.beginPrep(1, 0, 0, 0, true, nullptr));
    mesh.addTriangle({5, 5, 5}, {6, 5, 5}, {5, 6, 5}, TLDrawColorRef(4), nullptr);
    TMatrix mirror;
    // Scaling first and moving second maps x to 10 - x, so the source's corners at x 0, 1, 0 land
    // at 10, 9, 10.
    mirror.setScale(-1, 1, 1);
    mirror.translate(10, 0, 0);
    mesh.addInstance(&source, TMatrix(), &blue, false);
    // The last argument reverses the winding and is needed because a mirror turns the corner order
    // round; without it this triangle would face -Z.
    mesh.addInstance(&source, mirror, nullptr, true);
    ASSERT_TRUE(mesh.finishPrep());
    EXPECT_EQ(mesh.triangleCount(), 3);
    EXPECT_EQ(mesh.lineCount(), 2);
    // Three triangles with 3 vertices each, none shared between instances; the two lines bring 2
    // line vertices each.
    EXPECT_EQ(mesh.vertexCount(), 9);
    EXPECT_EQ(mesh.lineVertexCount(), 4);
    ASSERT_EQ(mesh.polyIndices().size(), 9u);
    // Both instances face +Z: the mirror flips the corners, the reversed winding flips them back.
    for (int at : {0, 3, 6})
        EXPECT_TRUE(near3(faceNormalAt(mesh, at), {0, 0, 1})) << at << ": " << renderMeshText(faceNormalAt(mesh, at));
    // The stored normals are checked as well as the winding, because both have to agree on +Z
    // after the mirror.
    for (int k = 6; k < 9; ++k)
        EXPECT_TRUE(near3(mesh.normal(mesh.polyIndices()[size_t(k)]), {0, 0, 1}));
    // The source's third corner (0, 1, 0) becomes (10, 1, 0) and leads the reversed triangle; its
    // first corner, now (10, 0, 0), ends it.
    EXPECT_EQ(mesh.position(mesh.polyIndices()[6]), TVec3(10, 1, 0));  // the last corner comes first
    EXPECT_EQ(mesh.position(mesh.polyIndices()[8]), TVec3(10, 0, 0));
    // Instance groups: the instance's colour stands in for 16; none leaves 16.
    int blueGroups = 0, mainGroups = 0;
    for (const auto& g : mesh.groups()) {
        if (g->kind == rgTriangles && g->color.code == 1)
            ++blueGroups;
        if (g->kind == rgTriangles && g->color.code == 16)
            ++mainGroups;
    }
    EXPECT_EQ(blueGroups, 1);
    EXPECT_EQ(mainGroups, 1);
    EXPECT_EQ(mesh.bounds().min.x, 0.0f);
    EXPECT_EQ(mesh.bounds().max.x, 10.0f);
}

TEST(TRenderMesh, NonFiniteAndHugeCornersFinishWithoutHarm) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    for (int mode : {vpmSmooth, vpmMin, vpmNone}) {
        SCOPED_TRACE(mode);
        TRenderMesh mesh(nullptr, true, false, settingsFor(mode));
        ASSERT_TRUE(mesh.beginPrep(4, 1, 1, 0, true, nullptr));
        auto* planar = mesh.addProjection(
            std::make_unique<TTexmapPlanarProjection>(TPoint3(0, 0, 0), TPoint3(10, 0, 0), TPoint3(0, 0, 10)));
        mesh.addTriangle({inf, 0, 0}, {0, inf, 0}, {0, 0, -inf}, kMain, nullptr);
        mesh.addTriangle({nan, 0, 0}, {0, nan, 0}, {0, 0, 1}, kMain, planar);
        // The corners are finite, but their difference is not: 3e38 - (-3e38) is beyond the
        // largest float, about 3.4e38, so side vectors can overflow to infinity.
        mesh.addTriangle({3e38f, 3e38f, 0}, {-3e38f, 3e38f, 0}, {0, -3e38f, 0}, kMain, nullptr);
        mesh.addTriangle({0, 0, 0}, {0, 0, 0}, {0, 0, 0}, kMain, nullptr);  // no face normal
        mesh.addQuad({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, kMain, nullptr);
        mesh.addLine({nan, nan, nan}, {inf, 0, 0}, kMain, false);
        ASSERT_TRUE(mesh.finishPrep());
        // Bad or degenerate triangles are kept, not dropped, so the counts still match what was
        // added: 4 * 3 + 4 = 16 indices.
        EXPECT_EQ(mesh.triangleCount(), 4);
        EXPECT_EQ(mesh.polyIndices().size(), 16u);
        // Positions and normals may hold anything here; what must hold is that no index leaves its
        // vertex array.
        for (int32_t index : mesh.polyIndices())
            EXPECT_TRUE(index >= 0 && index < mesh.vertexCount());
        for (int32_t index : mesh.lineIndices())
            EXPECT_TRUE(index >= 0 && index < mesh.lineVertexCount());
    }
}
