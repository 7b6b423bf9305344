// mesh2 objects of prepared render meshes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "PovFixture.h"
#include "ldraw/library/TLDTexture.h"
#include "ldraw/meta/TTexmapProjection.h"

using povtest::colourFromDef;
using povtest::colourRef;
using povtest::Exporter;
using Lines = std::vector<std::string>;

namespace {

// Triangles given by corners, all normals (0, 0, -1), one group per colour reference.
struct Tri {
    TVec3 a, b, c;
    // A bare code such as 16 means the inherited colour; colourRef also passes the colour
    // definition along with the code.
    TLDrawColorRef colour;
};

// Fills a mesh directly, without the preparation step that merges and groups. Corners are not
// shared, so the indices follow from the order of adding: triangles first, then quads, each
// starting at the next free vertex. All quads share one colour, and the lines use code 24.
std::unique_ptr<TRenderMesh> directMesh(const std::vector<Tri>& tris, const std::vector<std::array<TVec3, 4>>& quads,
                                        const TLDrawColorRef& quadColour, int lines = 0) {
    TRenderMeshSettings settings;
    auto mesh = std::make_unique<TRenderMesh>(nullptr, true, true, settings);
    const int vertices = int(tris.size() * 3 + quads.size() * 4);
    // The sizes are announced before anything is added, so they must match the loops below: three
    // vertices for a triangle, four for a quad and two line vertices for a line.
    mesh->beginDirect(vertices, lines * 2, int(tris.size()), int(quads.size()), lines, 0, false, nullptr);
    const TVec3 n(0, 0, -1);
    for (const Tri& t : tris) {
        const int a = mesh->addVertex(t.a, n);
        const int b = mesh->addVertex(t.b, n);
        const int c = mesh->addVertex(t.c, n);
        mesh->addTriangleIdx(a, b, c, t.colour);
    }
    for (const auto& q : quads) {
        // The four corners must be in the mesh first, because the quad is added by their indices.
        int v[4];
        for (int i = 0; i < 4; ++i)
            v[i] = mesh->addVertex(q[size_t(i)], n);
        mesh->addQuadIdx(v[0], v[1], v[2], v[3], quadColour);
    }
    for (int i = 0; i < lines; ++i) {
        const int a = mesh->addLineVertex(TVec3(float(i), 0, 0), true);
        const int b = mesh->addLineVertex(TVec3(float(i), 1, 0), true);
        mesh->addLineIdx(a, b, TLDrawColorRef(24), true);
    }
    // ASSERT_TRUE returns without a value and so cannot be used in a function that returns the
    // mesh; a failure is recorded and the mesh is still handed back.
    EXPECT_TRUE(mesh->finishDirect());
    return mesh;
}

// A planar projection whose texture is given directly.
struct FixedProjection : TTexmapPlanarProjection {
    // The three points give the base class a plane in x and y. The texture is assigned in the body
    // because a constructor's initialiser list cannot name a member of the base class.
    explicit FixedProjection(TLDTexture* texture)
        : TTexmapPlanarProjection(TPoint3(0, 0, 0), TPoint3(1, 0, 0), TPoint3(0, 1, 0)) {
        texture_ = texture;
    }
};

}  // namespace

TEST(PovMesh2, RedTriangleGolden) {
    TLDrawColor red = colourFromDef("0 !COLOUR Red CODE 4 VALUE #C91A09 EDGE #333333");
    auto mesh = directMesh({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, colourRef(4, &red)}}, {}, TLDrawColorRef(16));
    Exporter e;
    e->writeMesh2(*mesh, TString(), false);
    // The number behind the face is an index into texture_list, so 0 selects ldTex4. In a mesh
    // without texture images a colour is referred to by its declared name. The count in
    // texture_list has no comma, unlike the counts of the vectors and faces.
    const Lines expected = {"mesh2 {",
                            " vertex_vectors {",
                            "  3,",
                            "  <0,0,0>,<1,0,0>,<0,1,0>",
                            " }",
                            " normal_vectors {",
                            "  3,",
                            "  <0,0,-1>,<0,0,-1>,<0,0,-1>",
                            " }",
                            " texture_list {",
                            "  1",
                            "  texture {ldTex4}",
                            " }",
                            " face_indices {",
                            "  1,",
                            "  <0, 1, 2>,0",
                            " }",
                            "}"};
    EXPECT_EQ(e.lines(), expected);
}

// A quad of the inherited colour: two faces (A, B, C) and (C, D, A), no texture list, and with
// bounds the seam call.
TEST(PovMesh2, QuadSplitAndBounds) {
    auto mesh = directMesh({}, {{TVec3(0, 0, 0), TVec3(2, 0, 0), TVec3(2, 3, 0), TVec3(0, 3, 0)}}, TLDrawColorRef(16));
    Exporter e;
    // The text is put directly in front of "mesh2", and the flag asks for the bounds and the seam
    // call.
    e->writeMesh2(*mesh, TString("#declare sf_q=") , true);
    // The bounds are the smallest and largest corner coordinates, (0,0,0) and (2,3,0). They are
    // declared ahead of the lists because the call at the end uses them. With code 16 there is no
    // texture index behind a face, so the object can take its colour where it is used.
    const Lines expected = {"#declare sf_q=mesh2 {",
                            " #local sfMin=<0,0,0>;",
                            " #local sfMax=<2,3,0>;",
                            " vertex_vectors {",
                            "  4,",
                            "  <0,0,0>,<2,0,0>,<2,3,0>,<0,3,0>",
                            " }",
                            " normal_vectors {",
                            "  4,",
                            "  <0,0,-1>,<0,0,-1>,<0,0,-1>,<0,0,-1>",
                            " }",
                            " face_indices {",
                            "  2,",
                            "  <0, 1, 2>,<2, 3, 0>",
                            " }",
                            " #if (doSeams) sfSeam(sfMin, sfMax) #end",
                            "}"};
    EXPECT_EQ(e.lines(), expected);
}

TEST(PovMesh2, ListsWrapAtTenItems) {
    for (int n : {10, 11}) {
        std::string line;
        std::vector<std::string> written;
        // The function returns true when a line is complete, after ten items or at the end of the
        // list. The line is not cleared here: the next item starts it afresh, which is why the
        // second line for n = 11 holds only "<10,0,0>".
        for (int i = 0; i < n; ++i)
            if (TPovRayExporter::appendVectorItem(line, float(i), 0, 0, i, n))
                written.push_back(line);
        if (n == 10) {
            ASSERT_EQ(written.size(), 1u);
            EXPECT_EQ(written[0].back(), '>');
        } else {
            ASSERT_EQ(written.size(), 2u);
            // The comma stays at the end of a full line while more items follow; the last item of
            // the list has none.
            EXPECT_EQ(written[0].back(), ',');
            EXPECT_EQ(written[1], "<10,0,0>");
        }
    }
    std::string line;
    // A texture index of -1 is left out, any other follows the face. Item 0 also replaces what the
    // line held before, so the second call does not append to the first.
    EXPECT_TRUE(TPovRayExporter::appendFaceItem(line, 0, 1, 2, -1, 0, 1));
    EXPECT_EQ(line, "<0, 1, 2>");
    EXPECT_TRUE(TPovRayExporter::appendFaceItem(line, 0, 1, 2, 3, 0, 1));
    EXPECT_EQ(line, "<0, 1, 2>,3");
}

// Vertex i lies at x = i: ten vertices fill one line, eleven need a second one.
TEST(PovMesh2, TenAndElevenVertices) {
    auto at = [](int i) { return TVec3(float(i), 0, 0); };
    for (int n : {10, 11}) {
        std::vector<Tri> tris;
        std::vector<std::array<TVec3, 4>> quads;
        // Ten vertices are two triangles and a quad (6 + 4), eleven are one triangle and two quads
        // (3 + 8).
        const int triCount = n == 10 ? 2 : 1;
        for (int t = 0; t < triCount; ++t)
            tris.push_back({at(3 * t), at(3 * t + 1), at(3 * t + 2), TLDrawColorRef(16)});
        // For n = 11 the quads start at 3 and 7 and so end with vertex 10.
        for (int first = 3 * triCount; first < n; first += 4)
            quads.push_back({at(first), at(first + 1), at(first + 2), at(first + 3)});
        auto mesh = directMesh(tris, quads, TLDrawColorRef(16));
        ASSERT_EQ(mesh->vertexCount(), n);
        Exporter e;
        e->writeMesh2(*mesh, TString(), false);
        const Lines lines = e.lines();
        EXPECT_EQ(lines[2], "  " + std::to_string(n) + ",");
        const std::string ten = "  <0,0,0>,<1,0,0>,<2,0,0>,<3,0,0>,<4,0,0>,<5,0,0>,<6,0,0>,<7,0,0>,<8,0,0>,<9,0,0>";
        if (n == 10) {
            EXPECT_EQ(lines[3], ten);
            EXPECT_EQ(lines[4], " }");
        } else {
            EXPECT_EQ(lines[3], ten + ",");
            EXPECT_EQ(lines[4], "  <10,0,0>");
        }
    }
}

// Without faces a mesh2 has nothing to hold, but the name in front must still be declared for
// scenes that refer to it. Although bounds are requested, neither they nor the seam call appear.
TEST(PovMesh2, LinesOnlyMeshIsAnEmptyUnion) {
    auto mesh = directMesh({}, {}, TLDrawColorRef(16), 2);
    Exporter e;
    e->writeMesh2(*mesh, TString("#declare sf_e="), true);
    EXPECT_EQ(e.lines(), (Lines{"#declare sf_e=union {", " //subfile has no polygons, nothing to export", "}"}));
}

// A textured triangle of the inherited colour beside an untextured red one: the texture list
// calls the plastic macro with ldCode and the image's position, and the untextured face takes
// the uv indices 0, 0, 0.
TEST(PovMesh2, TexturedAndUntexturedFaces) {
    TLDrawColor red = colourFromDef("0 !COLOUR Red CODE 4 VALUE #C91A09 EDGE #333333");
    TLDTexture first(TString("\\t\\a.png"), false, false), second(TString("\\t\\b.png"), false, false),
        used(TString("\\t\\logo.png"), false, false);
    // The projection carries the third texture, so its position in the exporter's list will be 2
    // and cannot be mistaken for a default of 0.
    FixedProjection projection(&used);
    TRenderMeshSettings settings;
    TRenderMesh mesh(nullptr, true, true, settings);
    // This mesh goes through preparation, which sorts the faces into groups; the red triangle is
    // added first but the order of the output comes from the groups.
    ASSERT_TRUE(mesh.beginPrep(2, 0, 0, 0, false, nullptr));
    mesh.addTriangle(TVec3(5, 0, 0), TVec3(6, 0, 0), TVec3(5, 1, 0), colourRef(4, &red), nullptr);
    mesh.addTriangle(TVec3(0, 0, 0), TVec3(1, 0, 0), TVec3(0, 1, 0), TLDrawColorRef(16), &projection);
    ASSERT_TRUE(mesh.finishPrep());
    ASSERT_EQ(mesh.texturedPolyGroups(), 1);
    Exporter e;
    // The order of these calls fixes the positions 0, 1 and 2. They must come before writeMesh2,
    // which looks up the position of the image for its macro call.
    e->addColor(nullptr, &first, false);
    e->addColor(nullptr, &second, false);
    e->addColor(nullptr, &used, false);
    e->writeMesh2(mesh, TString(), false);
    const Lines lines = e.lines();
    // Returns the lines from the given head through the first " }", the end of a list at that
    // depth. If the head is missing the result is empty, and the size checks below stop the test
    // before an index goes out of range.
    auto block = [&](const std::string& head) {
        Lines out;
        size_t i = 0;
        while (i < lines.size() && lines[i] != head)
            ++i;
        for (; i < lines.size(); ++i) {
            out.push_back(lines[i]);
            if (lines[i] == " }")
                break;
        }
        return out;
    };
    // As soon as the mesh has a textured group, the plain red group is written as a macro call
    // too, with -1 for no image, and not as ldTex4.
    EXPECT_EQ(block(" texture_list {"), (Lines{" texture_list {", "  2", "  texture {ldrawTexPlastic(4, -1, false)},",
                                               "  texture {ldrawTexPlastic(ldCode, 2, false)}", " }"}));
    const Lines faces = block(" face_indices {");
    ASSERT_EQ(faces.size(), 4u);
    EXPECT_EQ(faces[1], "  2,");
    const Lines uvIndices = block(" uv_indices {");
    ASSERT_EQ(uvIndices.size(), 4u);
    EXPECT_EQ(uvIndices[1], "  2,");
    // the untextured face first (group order), the textured one with its own indices
    EXPECT_EQ(uvIndices[2].substr(0, 12), "  <0, 0, 0>,");
    // Cuts the second face out of the face line and expects the same three indices in the uv list.
    // In "  <3, 4, 5>,0,<0, 1, 2>,1" the first ">" is at 10 and the last at 22: the cut starts at
    // 10 + 4 = 14 and takes 22 - 10 - 3 = 9 characters, "<0, 1, 2>". The 12 skipped on the left
    // are the length of "  <0, 0, 0>,".
    EXPECT_EQ(uvIndices[2].substr(12), faces[2].substr(faces[2].find(">,0,") + 4, faces[2].rfind(">,1") - faces[2].find(">,0,") - 3));
    const Lines uv = block(" uv_vectors {");
    ASSERT_GE(uv.size(), 4u);
    EXPECT_EQ(uv[1], "  3");  // no comma behind the texture coordinate count
}

// The list items write their numbers through a fast path; it must give the number text of
// every value, ties of the sixth decimal included.
TEST(PovMesh2, ListNumbersEqualTheNumberText) {
    // A fixed seed gives the same values in each run, so a failure can be repeated. The unsigned
    // arithmetic wraps modulo 2^32 by definition.
    uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state;
    };
    // Picked by hand: halves of the sixth decimal on both sides of zero, negative zero, and large
    // values, among them 2^24, from which on a float no longer holds every integer.
    std::vector<float> values = {0.0000005f, -0.0000005f, 0.0000015f, 2.5e-7f, 1.0f / 3, -40.5f, 123456.789f,
                                 -0.0f,      1e9f,        -3e12f,     16777216.0f, 0.1f, 0.7f, 24.0f};
    // The three branches take turns. The middle one gives eighths between -125000 and 125000,
    // which a float holds exactly, so their decimals end after at most three places.
    for (int i = 0; i < 200000; ++i) {
        const uint32_t r = next();
        float f;
        if (i % 3 == 0)
            f = float(int32_t(r)) / 1000000.0f;  // around ties of the sixth decimal
        else if (i % 3 == 1)
            f = float(int32_t(r % 2000001) - 1000000) / 8.0f;
        else
            std::memcpy(&f, &r, sizeof f);  // any bit pattern
        // Random bits can also form infinities and NaNs, which are left out of this comparison.
        if (std::isfinite(f))
            values.push_back(f);
    }
    for (float f : values) {
        std::string line;
        // Item 0 of 1 gives a line without a comma, so it can be compared whole. The second
        // coordinate goes in as 1 and is written as 0, hence the 0.0f in pair.
        TPovRayExporter::appendUvItem(line, f, 1.0f, 0, 1);
        const float pair[2] = {f, 0.0f};
        // ASSERT stops at the first mismatch, so one error does not produce a message for each
        // remaining value.
        ASSERT_EQ(line, TPovRayExporter::vectorText(pair, 2, false).toUtf8()) << f;
    }
}
