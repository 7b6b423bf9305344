// Line data in the layout of each conditional-line method: counts, index order, copied vertices.
#include "render/gl/TLineBufferLayout.h"

#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "support/ShouldNotHappenWatch.h"

namespace {

// Vertices 0..5 on the x axis at x = 10 * i; edge lines 0-1 and 1-2 share vertex 1; conditional
// lines (c1, e1, e2, c2) = (3, 0, 2, 4) and (5, 1, 2, 3).
struct Fixture {
    std::vector<float> positions;
    std::vector<int32_t> indices = {0, 1, 1, 2, 3, 0, 2, 4, 5, 1, 2, 3};
    std::vector<TLineGroupLayout> groups;
    TLineSource source;
    Fixture() {
        for (int i = 0; i < 6; ++i)
            positions.insert(positions.end(), {float(10 * i), 0, 0});
        TLineGroupLayout edges;
        edges.kind = rgLines;
        edges.first = 0;
        edges.count = edges.indexCount = 4;
        edges.primitiveCount = 2;
        TLineGroupLayout cond;
        cond.kind = rgConLines;
        cond.first = 4;
        cond.count = cond.indexCount = 8;
        cond.primitiveCount = 2;
        groups = {edges, cond};
        source.positions = positions.data();
        source.vertexCount = 6;
        source.indices = indices.data();
        source.lineCount = 2;
        source.conLineCount = 2;
    }
};

std::vector<int> xs(const TLineBufferLayout& l) {
    std::vector<int> out;
    for (size_t i = 0; i < l.vertexCopy.size(); i += 3)
        out.push_back(int(l.vertexCopy[i]) / 10);
    return out;
}

}  // namespace

TEST(TLineBufferLayout, EachMethod) {
    const struct {
        const char* name;
        int method;
        bool ownVertices, ownIndices;
        int vertexUsed, indexUsed;
        std::vector<int> indices;  // the copy, when there is one
        std::vector<int> vertices;  // x / 10 of the copied vertices
        int edgeFirst, edgeCount, conFirst, conCount;
    } cases[] = {
        {"always: conditional lines become their two ends", conLineAlways, true, false, 6, 8,
         {0, 1, 1, 2, 0, 2, 1, 2}, {}, 0, 4, 4, 4},
        {"geometry shader: the mesh's own arrays", conLineGeometryShader, true, true, 6, 12, {}, {}, 0, 4, 4, 8},
        // Edge vertices 0, 1, 2 copied once (vertex 1 is shared), then ten per conditional line.
        {"vertex shader", conLineVertexShader, false, false, 23, 8,
         {0, 1, 1, 2, 3, 8, 13, 18},
         {0, 1, 2, 0, 0, 2, 3, 4, 2, 0, 2, 3, 4, 1, 1, 2, 5, 3, 2, 1, 2, 5, 3},
         0, 4, 4, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        TLineBufferLayout out;
        ASSERT_TRUE(layoutLines(c.method, f.source, f.groups, out, nullptr));
        EXPECT_EQ(out.ownVertices, c.ownVertices);
        EXPECT_EQ(out.ownIndices, c.ownIndices);
        EXPECT_EQ(out.vertexUsed, c.vertexUsed);
        EXPECT_EQ(out.indexUsed, c.indexUsed);
        EXPECT_EQ(std::vector<int>(out.indexCopy.begin(), out.indexCopy.end()), c.indices);
        EXPECT_EQ(xs(out), c.vertices);
        EXPECT_EQ(f.groups[0].bufferFirst, c.edgeFirst);
        EXPECT_EQ(f.groups[0].bufferCount, c.edgeCount);
        EXPECT_EQ(f.groups[1].bufferFirst, c.conFirst);
        EXPECT_EQ(f.groups[1].bufferCount, c.conCount);
    }
}

TEST(TLineBufferLayout, OneEdgeLineAndOneConditionalLineForTheVertexShader) {
    const std::vector<float> positions = {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0};
    const std::vector<int32_t> indices = {0, 1, 2, 0, 1, 3};
    std::vector<TLineGroupLayout> groups(2);
    groups[0].kind = rgLines;
    groups[0].count = groups[0].indexCount = 2;
    groups[0].primitiveCount = 1;
    groups[1].kind = rgConLines;
    groups[1].first = 2;
    groups[1].count = groups[1].indexCount = 4;
    groups[1].primitiveCount = 1;
    TLineSource s{positions.data(), 4, indices.data(), 1, 1};
    TLineBufferLayout out;
    ASSERT_TRUE(layoutLines(conLineVertexShader, s, groups, out, nullptr));
    EXPECT_EQ(out.vertexUsed, 12);
    EXPECT_EQ(out.vertexCopy.size(), 12u * 3);
    EXPECT_EQ(out.indexCopy, (std::vector<int32_t>{0, 1, 2, 7}));
    // The drawn vertex and the four after it: end 1, end 2, control 1, control 2.
    EXPECT_EQ(out.vertexCopy[2 * 3], 0.0f);   // e1
    EXPECT_EQ(out.vertexCopy[3 * 3], 0.0f);   // e1
    EXPECT_EQ(out.vertexCopy[4 * 3], 1.0f);   // e2
    EXPECT_EQ(out.vertexCopy[5 * 3], 2.0f);   // c1
    EXPECT_EQ(out.vertexCopy[6 * 3], 3.0f);   // c2
    EXPECT_EQ(out.vertexCopy[7 * 3], 1.0f);   // e2, the second drawn vertex
}

TEST(TLineBufferLayout, InconsistentSourcesAreRefused) {
    zarvo_test::ExpectShouldNotHappen expected;
    Fixture f;
    TLineBufferLayout out;
    f.indices[3] = 6;  // beyond the vertices
    EXPECT_FALSE(layoutLines(conLineVertexShader, f.source, f.groups, out, nullptr));
    Fixture g;
    g.groups[1].count = 40;  // beyond the indices
    EXPECT_FALSE(layoutLines(conLineAlways, g.source, g.groups, out, nullptr));
    Fixture h;
    h.source.conLineCount = 1;  // fewer than the groups hold
    h.groups[1].count = 4;
    h.groups[1].primitiveCount = 2;
    EXPECT_FALSE(layoutLines(conLineVertexShader, h.source, h.groups, out, nullptr));
    Fixture k;
    EXPECT_FALSE(layoutLines(7, k.source, k.groups, out, nullptr));
    EXPECT_TRUE(out.indexCopy.empty());
}
