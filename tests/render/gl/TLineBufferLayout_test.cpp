// Line data in the layout of each conditional-line method: counts, index order, copied vertices.
#include "render/gl/TLineBufferLayout.h"

#include <gtest/gtest.h>

#include <string>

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

// x / 10 of the copied edge line vertices (3 floats each, before the conditional line points).
std::vector<int> xs(const TLineBufferLayout& l) {
    const size_t edgeFloats = l.conFirst > 0 ? size_t(l.conFirst - conPointFloats) : l.vertexCopy.size();
    std::vector<int> out;
    for (size_t i = 0; i < edgeFloats; i += 3)
        out.push_back(int(l.vertexCopy[i]) / 10);
    return out;
}

// What the vertex shader makes of drawn point i: its position and the line it reads (end 1,
// end 2, control 1, control 2) from the point before it and the three after it.
struct TShaderView {
    float position[3];
    float line[4][3];
};
TShaderView shaderView(const TLineBufferLayout& l, int32_t i) {
    auto point = [&](int32_t k) { return l.vertexCopy.data() + l.conFirst + k * conPointFloats; };
    const bool second = point(i)[3] > 0.5f;
    const int32_t first = second ? i - 1 : i;
    TShaderView v;
    for (int c = 0; c < 3; ++c) {
        v.position[c] = point(i)[c];
        for (int p = 0; p < 4; ++p)
            v.line[p][c] = point(first + p)[c];
    }
    return v;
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
        // Edge vertices 0, 1, 2 copied once (vertex 1 is shared), then four points per
        // conditional line between two more, numbered from the first line's.
        {"vertex shader", conLineVertexShader, false, false, 13, 8, {0, 1, 1, 2, 0, 1, 4, 5}, {0, 1, 2}, 0, 4, 4, 4},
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

TEST(TLineBufferLayout, EitherDrawnEndSeesItsWholeConditionalLine) {
    Fixture f;
    TLineBufferLayout out;
    ASSERT_TRUE(layoutLines(conLineVertexShader, f.source, f.groups, out, nullptr));
    EXPECT_EQ(out.conFirst, 3 * 3 + conPointFloats);
    EXPECT_EQ(out.floatsUsed, out.conFirst + (2 * 4 + 1) * conPointFloats);
    EXPECT_EQ(out.vertexCopy.size(), size_t(out.floatsUsed));
    // (c1, e1, e2, c2) of each line as x / 10; its two drawn indices.
    const int lines[2][4] = {{3, 0, 2, 4}, {5, 1, 2, 3}};
    for (int n = 0; n < 2; ++n) {
        for (int end = 0; end < 2; ++end) {
            SCOPED_TRACE("line " + std::to_string(n) + " end " + std::to_string(end));
            const int32_t drawn = out.indexCopy[size_t(f.groups[1].bufferFirst + 2 * n + end)];
            const TShaderView v = shaderView(out, drawn);
            EXPECT_EQ(v.position[0], 10.0f * lines[n][1 + end]);
            const int expected[4] = {lines[n][1], lines[n][2], lines[n][0], lines[n][3]};
            for (int p = 0; p < 4; ++p)
                EXPECT_EQ(v.line[p][0], 10.0f * expected[p]) << "point " << p;
        }
    }
    // The attributes of the first and the last drawn point stay inside the data.
    const int32_t last = out.indexCopy.back();
    EXPECT_GE(out.conFirst - conPointFloats, 0);
    EXPECT_LE(out.conFirst + (last + 3 + 1) * conPointFloats, out.floatsUsed);
}

TEST(TLineBufferLayout, WithoutConditionalLinesTheVertexShaderLayoutIsTheEdgeLines) {
    Fixture f;
    f.groups.pop_back();
    f.source.conLineCount = 0;
    TLineBufferLayout out;
    ASSERT_TRUE(layoutLines(conLineVertexShader, f.source, f.groups, out, nullptr));
    EXPECT_EQ(out.vertexUsed, 3);
    EXPECT_EQ(out.floatsUsed, 9);
    EXPECT_EQ(out.vertexCopy.size(), 9u);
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
