// A subfile's bounds drawn as a box in the colour its mode names; nothing for content without
// bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "foundation/TDrawSink.h"
#include "ldraw/model/DocFixture.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDPartMeasure.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TRenderColors.h"
#include "render/TSubFileBounds.h"
#include "render/TSubFileMeasure.h"

namespace {

class Recorder : public TDrawSink {
public:
    void beginQuads() override {}
    void end() override {}
    void vertex2(float, float) override {}
    void vertex3(const TVec3&) override {}
    void normal(const TVec3&) override {}
    void texCoord(float, float) override {}
    void color(const TVec4& rgba) override { colors.push_back(rgba); }
    void bindTexture(unsigned) override {}
    void drawIndexedQuads(const TVec3* vertices, const unsigned char* indices, int indexCount) override {
        for (int i = 0; i < indexCount; ++i)
            points.push_back(vertices[indices[i]]);
    }
    std::vector<TVec4> colors;
    std::vector<TVec3> points;
};

}  // namespace

// The program's measure of parts and placeholders, for the subfiles' cached bounds.
struct MeasureInstalled {
    MeasureInstalled() { ldservices::setPartMeasure(&measure); }
    ~MeasureInstalled() { ldservices::setPartMeasure(nullptr); }
    TSubFileMeasure measure;
};

TEST(TSubFileBoundsTest, TheBoxIsDrawnInTheColourOfItsMode) {
    MeasureInstalled measure;
    zarvo_test::DocFixture docs;
    // A reference to a part that is not there: its placeholder box, 20 units wide, stands at x 100.
    TLDSubFile* model = docs.load("\\tmp\\m.ldr", "0 m\n1 4 100 0 0 1 0 0 0 1 0 0 0 1 nosuch.dat\n")->mainSubFile();
    TRenderColors colors;
    const struct {
        const char* name;
        int mode;
        int colorCalls;
        float green;  // editor_partSel2DBorder 1 1 1, editor_partSel 0 1 1: told apart by red
        float red;
    } cases[] = {{"2D border", 1, 1, 1, 1}, {"selection", -1, 1, 1, 0}, {"current colour", 0, 0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder sink;
        ASSERT_TRUE(drawSubFileBounds(*model, c.mode, colors, sink));
        ASSERT_EQ(int(sink.colors.size()), c.colorCalls);
        if (c.colorCalls) {
            EXPECT_EQ(sink.colors[0].x, c.red);
            EXPECT_EQ(sink.colors[0].y, c.green);
        }
        ASSERT_EQ(sink.points.size(), 24u);  // six faces
        float minX = 1e9f, maxX = -1e9f;
        for (const TVec3& p : sink.points) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
        }
        EXPECT_FLOAT_EQ(minX, 90);
        EXPECT_FLOAT_EQ(maxX, 110);
    }

    // Drawn from the cache: a second draw measures nothing; a write that marks the bounds
    // stale is measured again.
    const uint32_t generation = model->boundsGeneration();
    Recorder again;
    ASSERT_TRUE(drawSubFileBounds(*model, 1, colors, again));
    EXPECT_EQ(model->boundsGeneration(), generation);
    TMatrix moved = *model->lineAt(1)->getMatrix();
    moved.setPos(TPoint3(300, 0, 0));
    model->lineAt(1)->setMatrix(moved);
    model->markBoundsStale();
    Recorder after;
    ASSERT_TRUE(drawSubFileBounds(*model, 1, colors, after));
    EXPECT_NE(model->boundsGeneration(), generation);
    ASSERT_FALSE(after.points.empty());
    EXPECT_FLOAT_EQ(std::min_element(after.points.begin(), after.points.end(),
                                     [](const TVec3& a, const TVec3& b) { return a.x < b.x; })->x,
                    290);

    Recorder empty;
    TLDSubFile* nothing = docs.load("\\tmp\\e.ldr", "0 empty\n0 just a comment\n")->mainSubFile();
    EXPECT_FALSE(drawSubFileBounds(*nothing, 1, colors, empty));
    EXPECT_TRUE(empty.points.empty());
    EXPECT_TRUE(empty.colors.empty());
}
