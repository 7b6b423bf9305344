// The JSON mesh dump: vertex numbers, quads written as two triangles, group offsets and counts,
// and a file that python3's json module reads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <limits>
#include <memory>
#include <string>

#include "foundation/platform/FileSys.h"
#include "render/TRenderMesh.h"
#include "support/TestSupport.h"

namespace {

std::string readText(const std::string& path) {
    // Binary mode keeps the \r\n pairs that the tests compare. A file that cannot be opened gives
    // an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Parses with python3's json module when there is one: 0 parsed, 1 refused, -1 no python3.
int pythonParses(const std::string& path) {
    // The shell's own lookup decides whether python3 exists, so a machine without it gives -1.
    // Callers test for "not 1" and therefore pass there.
    if (std::system("command -v python3 >/dev/null 2>&1") != 0)
        return -1;
    const std::string cmd = "python3 -c 'import json,sys; json.load(open(sys.argv[1]))' '" + path + "' 2>/dev/null";
    return std::system(cmd.c_str()) == 0 ? 0 : 1;
}

// writeJson() gets the path converted from its native form, while readText() and python3 use the
// native one.
TString renderMeshJsonInternal(const std::string& path) { return TString(zplat::fromNativePath(path), true); }

}  // namespace

TEST(RenderMeshJson, QuadsBecomeTrianglePairsAndGroupsCountWhatWasWritten) {
    TRenderMeshSettings settings;
    TRenderMesh mesh(nullptr, true, true, settings);
    // The announced sizes are 6 vertices, 2 line vertices, 1 triangle, 2 quads, 1 line and no
    // conditional lines.
    ASSERT_TRUE(mesh.beginDirect(6, 2, 1, 2, 1, 0, false, nullptr));
    int v[6];
    const TVec3 p[6] = {{0.5f, 20, -0.0004f}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}};
    for (int i = 0; i < 6; ++i)
        v[i] = mesh.addVertex(p[i], TVec3(0, 0, -1));
    mesh.addQuadIdx(v[0], v[1], v[2], v[3], TLDrawColorRef(16));
    mesh.addQuadIdx(v[1], v[4], v[5], v[2], TLDrawColorRef(16));
    mesh.addTriangleIdx(v[3], v[2], v[5], TLDrawColorRef(4));
    mesh.addLineIdx(mesh.addLineVertex(TVec3(0, 0, 0), true), mesh.addLineVertex(TVec3(1, 0, 0), true),
                    TLDrawColorRef(24), true);
    ASSERT_TRUE(mesh.finishDirect());
    zarvo_test::TempDir dir;
    const std::string file = dir.file("m.jld");
    ASSERT_TRUE(mesh.writeJson(renderMeshJsonInternal(file)));
    const std::string text = readText(file);
    // Each vertex is written as position, then normal. The z of -0.0004 comes out as a plain 0,
    // neither in full nor as "-0".
    EXPECT_NE(text.find("\"vertex\": [\r\n0.5, 20, 0, 0, 0, -1, 1, 0, 0, "), std::string::npos) << text;
    // A quad a, b, c, d becomes a, b, c and c, d, a: 0 1 2 3 gives 0, 1, 2, 2, 3, 0. The triangle
    // 3, 2, 5 follows unchanged.
    EXPECT_NE(text.find(", \"index\": [\r\n0, 1, 2, 2, 3, 0, 1, 4, 5, 5, 2, 1, 3, 2, 5\r\n]"), std::string::npos)
        << text;
    // Offset and count are in written indices, not in quads: two quads make 4 triangles or 12
    // indices, so the triangle group starts at 12.
    EXPECT_NE(text.find("{\r\n\"color\": 16, \r\n\"kind\": \"quad\", \r\n\"ofs\": 0, \r\n\"cnt\": 12\r\n}\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(",{\r\n\"color\": 4, \r\n\"kind\": \"triangle\", \r\n\"ofs\": 12, \r\n\"cnt\": 3\r\n}\r\n]\r\n}\r\n"),
              std::string::npos)
        << text;
    // The mesh does hold a line, but the dump leaves lines out.
    EXPECT_EQ(text.find("line"), std::string::npos);
    EXPECT_NE(pythonParses(file), 1);
}

TEST(RenderMeshJson, ALinesOnlyMeshWritesEmptyListsAndABadFileFails) {
    TRenderMeshSettings settings;
    TRenderMesh mesh(nullptr, true, true, settings);
    ASSERT_TRUE(mesh.beginDirect(0, 2, 0, 0, 1, 0, false, nullptr));
    mesh.addLineIdx(mesh.addLineVertex(TVec3(0, 0, 0), true), mesh.addLineVertex(TVec3(1, 0, 0), true),
                    TLDrawColorRef(24), true);
    ASSERT_TRUE(mesh.finishDirect());
    zarvo_test::TempDir dir;
    const std::string file = dir.file("lines.jld");
    ASSERT_TRUE(mesh.writeJson(renderMeshJsonInternal(file)));
    // Without polygons the three lists are still written, empty, so the text remains valid JSON.
    EXPECT_EQ(readText(file), "{\r\n\"vertex\": [\r\n\r\n]\r\n, \"index\": [\r\n\r\n]\r\n, \"mesh\": [\r\n]\r\n}\r\n");
    EXPECT_NE(pythonParses(file), 1);
    // The folders do not exist in the new temporary directory, so the file cannot be created and
    // writeJson() has to report that.
    EXPECT_FALSE(mesh.writeJson(renderMeshJsonInternal(dir.file("no/such/folder/x.jld"))));
}

// A mesh whose dump spans several write blocks (about 540 kB): numbers of every form (negative,
// large, tiny, "-0", whole) in quads and triangles of several colours. The bytes are those the
// dump wrote when it was built in memory, known by their size and FNV-1a hash.
TEST(RenderMeshJson, ALargeDumpKeepsItsBytes) {
    TRenderMeshSettings settings;
    TRenderMesh mesh(nullptr, true, true, settings);
    constexpr int kVertices = 12000, kQuads = 2000, kTriangles = 2000;
    ASSERT_TRUE(mesh.beginDirect(kVertices, 0, kTriangles, kQuads, 0, 0, false, nullptr));
    uint32_t seed = 12345;
    // A linear congruential generator whose unsigned product wraps at 32 bits. The low 8 bits are
    // dropped because they repeat after short periods.
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    const float forms[] = {-0.0004f, 1e6f, 0.001f, -123.4567f, 40.0f, 0.0005f, -0.0f, 7.25f};
    for (int i = 0; i < kVertices; ++i) {
        // x goes through the eight forms in turn; y is a multiple of 0.001 from -100 to 100.
        const float x = forms[i % 8], y = float(int(next() % 200001) - 100000) / 1000.0f;
        const float z = float(next() % 1000) * 0.37f;
        mesh.addVertex(TVec3(x, y, z), TVec3(0.6f, -0.8f, float(i % 2)));
    }
    const int colors[] = {16, 4, 71, 0x2FF00FF};
    // The colour changes every 300 quads, so 2000 quads make seven runs and the first three
    // colours come back. Triangles change every 500 and use only the first three colours.
    for (int q = 0; q < kQuads; ++q)
        mesh.addQuadIdx(int(next() % kVertices), int(next() % kVertices), int(next() % kVertices),
                        int(next() % kVertices), TLDrawColorRef(colors[(q / 300) % 4]));
    for (int t = 0; t < kTriangles; ++t)
        mesh.addTriangleIdx(int(next() % kVertices), int(next() % kVertices), int(next() % kVertices),
                            TLDrawColorRef(colors[(t / 500) % 3]));
    ASSERT_TRUE(mesh.finishDirect());
    zarvo_test::TempDir dir;
    const std::string file = dir.file("large.jld");
    ASSERT_TRUE(mesh.writeJson(renderMeshJsonInternal(file)));
    const std::string text = readText(file);
    uint64_t hash = 14695981039346656037ull;
    // unsigned char matters here: a signed char above 127 would be sign-extended and disturb the
    // upper bits of the hash.
    for (unsigned char c : text)
        hash = (hash ^ c) * 1099511628211ull;
    EXPECT_EQ(text.size(), 541939u);
    EXPECT_EQ(hash, 7865893560882169027ull);
    EXPECT_NE(pythonParses(file), 1);
}
