// A marker's plain drawing: every handle and the frame in the GUI colour of its kind (the
// colour table's defaults until a table is plugged in), the hot handle in white, and the
// outline only when highlighted, in the selection or hot colour.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <algorithm>
#include <cmath>
#include <memory>

#include "foundation/TString.h"
#include "ldraw/model/TLDLineParser.h"
#include "ldraw/meta/TMarkerMetaLine.h"
#include "render/TMarkerDrawing.h"
#include "render/TRenderColors.h"

namespace {

// A marker read from a whole line as a file load does.
std::unique_ptr<TMarkerMetaLine> readMarker(const char* text) {
    TString rest;
    std::unique_ptr<TLDLineBase> line = parseLDLine(nullptr, nullptr, TString(text, true), rest);
    line->parseLine(rest, nullptr);
    auto* marker = dynamic_cast<TMarkerMetaLine*>(line.get());
    if (!marker)
        return nullptr;
    line.release();
    return std::unique_ptr<TMarkerMetaLine>(marker);
}

bool sameColor(const TVec3& a, float r, float g, float b) {
    return std::abs(a.x - r) < 1e-6f && std::abs(a.y - g) < 1e-6f && std::abs(a.z - b) < 1e-6f;
}

// Triangle ranges of the drawing: 6 face handles x 6, 12 edge handles x 4, the frame's 30.
constexpr int faceTri(int d) { return 6 * d; }
constexpr int edgeTri(int j) { return 36 + 4 * j; }
constexpr int frameTri = 36 + 48;

TVec3 colorOfTriangle(const TMarkerDrawing& d, int triangle) { return d.colors[size_t(3 * triangle)]; }

class OneColor : public TRenderColorSource {
public:
    bool color(const char* key, TVec4& rgba) const override {
        if (std::strcmp(key, "marker_frameStat") != 0)
            return false;
        rgba = TVec4(0.5f, 0.25f, 0.125f, 1);
        return true;
    }
};

}  // namespace

TEST(TMarkerDrawingTest, HandlesAndFrameTakeTheirGuiColoursAndTheHotHandleIsWhite) {
    auto read = readMarker("0 !ZARVO MARKER [lengths=10 20 30 40 50 60]");
    ASSERT_NE(read, nullptr);
    TMarkerMetaLine& marker = *read;
    TRenderColors colors;
    TMarkerDrawing d;
    buildMarkerDrawing(marker, 0, colors, d);
    ASSERT_EQ(d.triangleCount(), 36 + 48 + 30);
    ASSERT_EQ(d.normals.size(), d.positions.size());
    ASSERT_EQ(d.colors.size(), d.positions.size());
    EXPECT_TRUE(d.outline.empty());

    const struct {
        const char* name;
        int triangle;
        float r, g, b;
    } cases[] = {
        {"-X face: xAxis", faceTri(0), 1, 0, 0},     {"+Y face: yAxis", faceTri(3), 0, 1, 0},
        {"+Z face: zAxis", faceTri(5), 0, 0, 1},     {"edge 0: marker_xScale", edgeTri(0), 0.8f, 0, 0},
        {"edge 1: marker_xScaleAll", edgeTri(1), 0.6f, 0, 0}, {"edge 6: marker_yScale", edgeTri(6), 0, 0.8f, 0},
        {"edge 11: marker_zScaleAll", edgeTri(11), 0, 0, 0.6f}, {"frame: marker_frameStat", frameTri, 0.4f, 0, 0.4f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(sameColor(colorOfTriangle(d, c.triangle), c.r, c.g, c.b));
    }
    // Every triangle is wound so that its normal is its front (two-sided lighting lights the
    // side facing the viewer whichever it is).
    for (int t = 0; t < d.triangleCount(); ++t) {
        const TVec3* p = &d.positions[size_t(3 * t)];
        EXPECT_GE((p[1] - p[0]).cross(p[2] - p[0]).dot(d.normals[size_t(3 * t)]), 0) << "triangle " << t;
    }
    // The +X face handle's tip lies on the face, 20 units out.
    float maxX = 0;
    for (int v = 0; v < 18; ++v)
        maxX = std::max(maxX, d.positions[size_t(3 * faceTri(1) + v)].x);
    EXPECT_FLOAT_EQ(maxX, 20);

    marker.hotHandle = markerFaceHandleId + 3;
    buildMarkerDrawing(marker, 0, colors, d);
    EXPECT_TRUE(sameColor(colorOfTriangle(d, faceTri(3)), 1, 1, 1));
    EXPECT_TRUE(sameColor(colorOfTriangle(d, faceTri(2)), 0, 1, 0));
    marker.hotHandle = markerEdgeHandleId + 7;
    buildMarkerDrawing(marker, 0, colors, d);
    EXPECT_TRUE(sameColor(colorOfTriangle(d, edgeTri(7)), 1, 1, 1));
    EXPECT_TRUE(sameColor(colorOfTriangle(d, faceTri(3)), 0, 1, 0));
    EXPECT_EQ(d.triangleCount(), 114);  // rebuilt, not appended
}

TEST(TMarkerDrawingTest, TemporaryFramesOutlinesAndAPluggedInTable) {
    auto readTemp = readMarker("0 !ZARVO MARKER [isTemp=true]");
    ASSERT_NE(readTemp, nullptr);
    TMarkerMetaLine& temp = *readTemp;
    ASSERT_TRUE(temp.isTemp);
    TRenderColors colors;
    TMarkerDrawing d;
    buildMarkerDrawing(temp, 1, colors, d);
    EXPECT_TRUE(sameColor(colorOfTriangle(d, frameTri), 0, 0.4f, 0.4f));
    ASSERT_EQ(d.outline.size(), size_t(TMarkerMesh::outlineCount));
    EXPECT_EQ(d.outlineColor.x, 0);  // editor_partSel 0 1 1
    EXPECT_EQ(d.outlineColor.y, 1);
    buildMarkerDrawing(temp, -1, colors, d);
    EXPECT_EQ(d.outlineColor.x, 1);  // editor_partHot 1 0 1
    EXPECT_EQ(d.outlineColor.y, 0);

    auto readStat = readMarker("0 !ZARVO MARKER");
    ASSERT_NE(readStat, nullptr);
    TMarkerMetaLine& stat = *readStat;
    OneColor table;
    colors.setSource(&table);
    buildMarkerDrawing(stat, 0, colors, d);
    EXPECT_TRUE(sameColor(colorOfTriangle(d, frameTri), 0.5f, 0.25f, 0.125f));
    EXPECT_TRUE(sameColor(colorOfTriangle(d, faceTri(0)), 1, 0, 0));  // not in the table: default
    TVec4 unknown = colors.color("no_such_colour");
    EXPECT_EQ(unknown.x + unknown.y + unknown.z, 0);
    EXPECT_EQ(unknown.w, 1);
}
