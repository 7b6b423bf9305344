/*
 * Checks rectangles, version numbers, random ids, byte buffers and a point rotation through their
 * results. Where many inputs matter, a test walks a table: it builds a value, makes the call and
 * compares the outcome with the expected entry, printing the input on failure. Drawing calls go to
 * a sink that stores the 2D vertices, so the emitted sequence can be compared as a list. The id
 * test reseeds the process-wide rand() state to make generation repeatable.
 */
#include "foundation/TRect.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <utility>
#include <vector>

#include "foundation/TDrawSink.h"
#include "foundation/TString.h"

namespace {

// Records the 2D vertices a rectangle emits.
class Vertex2Recorder : public TDrawSink {
public:
    std::vector<std::pair<float, float>> v;
    void beginQuads() override {}
    void end() override {}
    void vertex2(float x, float y) override { v.emplace_back(x, y); }
    void vertex3(const TVec3&) override {}
    void normal(const TVec3&) override {}
    void texCoord(float, float) override {}
    void color(const TVec4&) override {}
    void bindTexture(unsigned) override {}
    void drawIndexedQuads(const TVec3*, const unsigned char*, int) override {}
};

using Pts = std::vector<std::pair<float, float>>;

}  // namespace

TEST(TRect, CornersAndText) {
    TRect r;
    // The corners may come in either order: the smaller coordinates become x and y, the
    // differences the size. Here x = 2, y = 3, width = 5 - 2 = 3 and height = 8 - 3 = 5.
    r.setFromCorners(5, 8, 2, 3);
    EXPECT_EQ(r, TRect(2, 3, 3, 5));
    r.setFromCorners(-4, 0, 4, 0);
    EXPECT_EQ(r, TRect(-4, 0, 8, 0));

    struct Case {
        const char* text;
        TRect expected;
    };
    const TRect def(10, 20, 30, 40);
    // A field that is absent or no whole number takes the default at its own position, and later
    // fields do not shift: "1 x 3 4" keeps y = 20 and still reads 3 as the width. Both "#10" and
    // "0x10" read as 16, "1.5" falls back to 30, and a fifth number is ignored.
    const std::vector<Case> cases = {
        {"1 2", {1, 2, 30, 40}},
        {"1 x 3 4", {1, 20, 3, 4}},
        {"  -5\t6 7   8 9", {-5, 6, 7, 8}},
        {"", {10, 20, 30, 40}},
        {"#10 0x10 1.5 4", {16, 16, 30, 4}},
    };
    for (const Case& c : cases) {
        TRect t(1, 1, 1, 1);
        t.fromText(TString(c.text), def);
        EXPECT_EQ(t, c.expected) << c.text;
    }
    TRect self(7, 8, 9, 10);
    self.fromText(TString("1"), self);  // the default may be the rectangle itself
    EXPECT_EQ(self, TRect(1, 8, 9, 10));

    EXPECT_EQ(TRect(10, 20, 300, 200).toText(), TString("10 20 300 200"));
    EXPECT_EQ(TRect(-1, 0, 0, -7).toText(), TString("-1 0 0 -7"));
}

TEST(TRect, IntersectionAndEdges) {
    struct Case {
        TRect a, b;
        bool intersects;
    };
    // Rectangles are half-open, so sharing an edge is no overlap, and a width or height of zero or
    // less intersects nothing.
    const std::vector<Case> cases = {
        {{0, 0, 10, 10}, {10, 0, 10, 10}, false},  // touching
        {{0, 0, 10, 10}, {0, 10, 10, 10}, false},
        {{0, 0, 10, 10}, {9, 9, 10, 10}, true},
        {{0, 0, 10, 10}, {2, 2, 2, 2}, true},     // inside
        {{0, 0, 10, 10}, {5, 5, 0, 0}, false},    // empty, even strictly inside
        {{0, 0, 10, 10}, {5, 5, 3, -2}, false},
        {{0, 0, 10, 10}, {-5, -5, 5, 20}, false},
        {{INT_MAX - 1, 0, 10, 10}, {INT_MAX - 2, 0, 5, 5}, true},  // no overflow
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.intersects(c.b), c.intersects) << c.b.x << "," << c.b.y;
        // The relation has to be symmetric, so each pair is also tried the other way round.
        EXPECT_EQ(c.b.intersects(c.a), c.intersects) << c.b.x << "," << c.b.y;
    }

    struct EdgeCase {
        int px, py;
        int vertical, horizontal;
        bool hit;
    };
    const TRect r(0, 0, 100, 50);
    // With a tolerance of 3, -3 still hits and -4 does not. The results are -1 for left or top, 1
    // for right or bottom and 0 for no edge: (101, 52) is within 3 of both x = 100 and y = 50,
    // giving 1 and 1.
    const std::vector<EdgeCase> edges = {
        {2, 25, 0, -1, true}, {50, 25, 0, 0, false}, {101, 52, 1, 1, true},
        {-3, -3, -1, -1, true}, {-4, 25, 0, 0, false}, {500, 48, 1, 0, true},  // other span not required
    };
    for (const EdgeCase& c : edges) {
        // Starting from 9 shows that both outputs are written as 0 even when no edge is hit.
        int v = 9, h = 9;
        EXPECT_EQ(r.edgeHit(c.px, c.py, v, h, 3), c.hit) << c.px << "," << c.py;
        EXPECT_EQ(v, c.vertical) << c.px << "," << c.py;
        EXPECT_EQ(h, c.horizontal) << c.px << "," << c.py;
    }

    struct NearCase {
        int px, py, distance, edge;
    };
    // Distances run to the midpoint of each edge, not to the nearest point on it; edges count 0
    // left, 1 right, 2 top, 3 bottom. From (100, 0) the top midpoint (50, 0) is 50 away and the
    // right one 25, so the answer is 1 although the point lies on the top line.
    const std::vector<NearCase> nearest = {
        {50, 0, 0, 2},
        {50, 25, 25, 2},   // top and bottom tie: top stays
        {50, 26, 24, 3},
        {0, 25, 0, 0},
        {100, 0, 25, 1},   // right edge midpoint (100, 25)
        {3, 4, 21, 0},     // sqrt(9 + 441) = 21.2 truncated
    };
    for (const NearCase& c : nearest) {
        int d = -1, e = -1;
        r.nearestEdge(c.px, c.py, d, e);
        EXPECT_EQ(e, c.edge) << c.px << "," << c.py;
        EXPECT_EQ(d, c.distance) << c.px << "," << c.py;
    }
    int d, e;
    TRect(0, 0, 0, 0).nearestEdge(0, 0, d, e);  // all midpoints equal: left/right tie goes to right
    EXPECT_EQ(e, 1);
}

TEST(TRect, EmittedVertices) {
    Vertex2Recorder quad;
    TRect(10, 20, 5, 4).emitQuad(quad, 1, false);
    // The far corner is the last pixel, x + width - 1, and the margin moves every side outward: 10
    // - 1 = 9 on the left, 10 + 5 - 1 + 1 = 15 on the right.
    EXPECT_EQ(quad.v, (Pts{{9, 19}, {15, 19}, {15, 24}, {9, 24}}));

    Vertex2Recorder origin;
    TRect(10, 20, 5, 4).emitQuad(origin, 0, true);
    EXPECT_EQ(origin.v, (Pts{{0, 0}, {4, 0}, {4, 3}, {0, 3}}));

    Vertex2Recorder outline;
    TRect(10, 20, 5, 4).emitOutline(outline, -1, false);
    // Four separate segments, two vertices each, so every corner appears twice. A margin of -1
    // shrinks the outline: x runs from 11 to 13, y from 21 to 22.
    EXPECT_EQ(outline.v, (Pts{{11, 21}, {13, 21}, {13, 21}, {13, 22}, {13, 22}, {11, 22}, {11, 22}, {11, 21}}));

    float buf[40] = {};
    // The index counts floats, not vertices: four vertices of x, y, u, v take 16 places and move
    // it from 4 to 20. Unlike the emitted quad, the far corner is x + width = 4 and y + height =
    // 6.
    int index = 4;
    TRect(1, 2, 3, 4).appendTexQuad(index, buf);
    EXPECT_EQ(index, 20);
    const float expected[16] = {1, 2, 0, 0, 1, 6, 0, 1, 4, 6, 1, 1, 4, 2, 1, 0};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(buf[4 + i], expected[i]) << i;
    EXPECT_EQ(buf[3], 0);
    EXPECT_EQ(buf[20], 0);
}

TEST(TVersionNr, TextCases) {
    struct Case {
        const char* text;
        TVersionNr start, expected;
    };
    // A part missing from the text can keep its old value: "2" read into 1.6 gives 2.6 and ".5"
    // gives 1.5. Empty text, however, sets major to 0 and keeps minor.
    const std::vector<Case> cases = {
        {"1.6", {0, 0}, {1, 6}},    {"1.60", {0, 0}, {1, 6}},   {"4.50", {0, 0}, {4, 5}},
        {"1.05", {0, 0}, {1, 0}},   {"3.3.0", {0, 0}, {3, 0}},  {"2", {1, 6}, {2, 6}},
        {".5", {1, 6}, {1, 5}},     {"4.00", {9, 9}, {4, 0}},   {"1.20", {0, 0}, {1, 2}},
        {"1.10", {0, 0}, {1, 1}},   {"", {1, 6}, {0, 6}},       {"x.7", {3, 3}, {0, 7}},
    };
    for (const Case& c : cases) {
        TVersionNr v = c.start;
        v.fromText(TString(c.text));
        EXPECT_EQ(v.major, c.expected.major) << c.text;
        EXPECT_EQ(v.minor, c.expected.minor) << c.text;
    }
    EXPECT_EQ(TVersionNr(1, 6).toText(), TString("1.6"));
    EXPECT_EQ(TVersionNr(4, 0).toText(), TString("4.0"));
    // Comparison uses one combined number, major * 10000 + minor, so 1.6 and 0.10006 both count as
    // 10006.
    EXPECT_EQ(TVersionNr(1, 6), TVersionNr(0, 10006));
    EXPECT_NE(TVersionNr(1, 6), TVersionNr(1, 7));
}

TEST(TRandomId, Base62AndGeneration) {
    struct Case {
        uint64_t value;
        const char* text;
    };
    // Digits run 0-9, A-Z, a-z, hence 10 is "A", 36 is "a" and 61 is "z". Zero is written as empty
    // text, so reading empty text has to store 0 over the 12345 set below.
    const std::vector<Case> cases = {
        {0, ""}, {61, "z"}, {62, "10"}, {3844, "100"}, {10, "A"}, {36, "a"},
        {UINT64_MAX, "LygHa16AHYF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toBase62(TRandomId(c.value)), TString(c.text)) << c.value;
        TRandomId back(12345);
        back.fromText(TString(c.text));
        EXPECT_EQ(back.value, c.value) << c.text;
    }
    TRandomId odd;
    odd.fromText(TString("1-0"));
    EXPECT_EQ(odd.value, 3844u);  // "-" counts as digit 0
    TRandomId wrap;
    wrap.fromText(TString("zzzzzzzzzzzzzzz"));  // 64-bit arithmetic wraps
    EXPECT_EQ(wrap.value, 11575923163018526719u);

    // Each argument fills 15 bits, the last one lowest. The first starts at bit 4 * 15 = 60, which
    // leaves room for 4 bits.
    EXPECT_EQ(TRandomId::compose(0, 0, 0, 0, 0x7FFF), 0x7FFFu);
    EXPECT_EQ(TRandomId::compose(0, 0, 0, 1, 0), uint64_t(1) << 15);
    EXPECT_EQ(TRandomId::compose(0x7FFF, 0, 0, 0, 0), uint64_t(0xF) << 60);  // only 4 bits of r1 survive
    // Bits above the 15 of each call are masked: 31-bit rand() values must not overlap.
    EXPECT_EQ(TRandomId::compose(0, 0, 0, 0, 0x7FFFFFFF), 0x7FFFu);
    EXPECT_EQ(TRandomId::compose(0, 0, 0, 0x40000000, 0), 0u);

    std::srand(7);
    TRandomId a, b;
    a.generate();
    b.generate();
    EXPECT_NE(a, b);
    EXPECT_NE(a.high(), 0u);
    std::srand(7);
    TRandomId again;
    again.generate();
    EXPECT_EQ(again, a);
}

TEST(TByteBuffer, SetSizeKeepsBytes) {
    TByteBuffer b;
    EXPECT_EQ(b.data(), nullptr);
    b.setSize(4);
    ASSERT_NE(b.data(), nullptr);
    for (int i = 0; i < 4; ++i)
        b.data()[i] = static_cast<unsigned char>(i + 1);
    // Growing keeps the old bytes and zeroes the new ones.
    b.setSize(6);
    EXPECT_EQ(b.size(), 6);
    const unsigned char grown[6] = {1, 2, 3, 4, 0, 0};
    EXPECT_EQ(0, memcmp(b.data(), grown, 6));
    b.setSize(2);
    EXPECT_EQ(b.data()[1], 2);
    // A copy has its own storage, so writing to it must not show in b.
    TByteBuffer copy = b;
    copy.data()[0] = 9;
    EXPECT_EQ(b.data()[0], 1);
    TByteBuffer moved = std::move(copy);
    EXPECT_EQ(moved.data()[0], 9);
    // A negative size counts as 0 and leaves no storage behind.
    b.setSize(-3);
    EXPECT_EQ(b.data(), nullptr);
    EXPECT_EQ(b.size(), 0);
}

TEST(RotatePoints3, BothDirectionsAndAliasing) {
    const TVec3 A(1, 0, 0), B(0, 1, 0), C(0, 0, 1);
    TVec3 a = A, b = B, c = C;
    // Direction -1 moves each value one place forward in the argument list, so a gets the old b
    // and c the old a; 1 goes the other way.
    rotatePoints3(a, b, c, -1);
    EXPECT_EQ(a, B);
    EXPECT_EQ(b, C);
    EXPECT_EQ(c, A);
    a = A, b = B, c = C;
    rotatePoints3(a, b, c, 1);
    EXPECT_EQ(a, C);
    EXPECT_EQ(b, A);
    EXPECT_EQ(c, B);
    a = A, c = C;
    // The first value must be saved before any write. Otherwise c would receive C, since a is
    // already overwritten when c's turn comes.
    rotatePoints3(a, a, c, 0);  // (a, a, c) -> (a, c, a): a ends as c's old value last written
    EXPECT_EQ(a, C);
    EXPECT_EQ(c, A);
}
