/*
 * Checks how text pieces of one line become coloured glyph quads in a shared batch, with clipping
 * at both sides. The writer places each piece at the batch's pen and moves the pen on, and the
 * batch also holds the line start, the width limit and the current colour. Each test begins the
 * writer, adds runs or gaps, flushes, and then reads the quads back from a draw list grouped by
 * colour. The fixed glyph advance of 14 lets the expected x positions be worked out by hand.
 */
#include "gui/TSrcWinRunWriter.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "gui/TGuiDrawHelpers.h"
#include "render/font/TFontTexture.h"

namespace {

// The dummy face: every glyph is a placeholder of advance 14.
class RunWriterTest : public ::testing::Test {
protected:
    // Loading a null font selects the placeholder face, so the tests need no font file. The width
    // is asserted first because the expected positions are multiples of 14.
    void SetUp() override {
        face_.loadFont(nullptr);
        ASSERT_EQ(writer_.charWidth(), 14);
        writer_.begin();
    }
    // Left x of every quad drawn, by colour.
    std::map<uint32_t, std::vector<float>> quadsByColour() {
        TDrawList list;
        batch_.draw(list);
        std::map<uint32_t, std::vector<float>> out;
        for (const TDrawCommand& c : list.commands())
            for (int i = 0; i < c.indexCount; i += 6) {
                // A quad takes six indices, and its first one leads to a vertex on the left edge.
                // Indices are relative to the command's base vertex, which has to be added.
                const TDrawVertex& v = list.vertices()[size_t(c.baseVertex) + list.index(c.firstIndex + i)];
                const uint32_t key = uint32_t(v.color.r) << 16 | uint32_t(v.color.g) << 8 | v.color.b;
                out[key].push_back(v.x);
            }
        return out;
    }
    // Packs the colour the same way as quadsByColour, without alpha, so a style name can look up
    // its quads.
    static uint32_t key(const char* style) {
        const TDrawColor c = guiDrawColor(style);
        return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
    }

    TFontTexture face_{nullptr, TString(), 12};
    TSrcWinTextBatch batch_;
    // Holds pointers to the batch and the face, so it is declared after them and destroyed before
    // them.
    TSrcWinRunWriter writer_{&batch_, &face_};
};

}  // namespace

TEST_F(RunWriterTest, LongLineIsCutAtTheRightEdgeAndLaterPiecesRefused) {
    batch_.widthLimit = 100;
    // Glyphs at 0, 14, ..., 84 end left of 100; the eighth would reach 112.
    EXPECT_FALSE(writer_.addRun(TString("abcdefgh"), "LDrawHL_lineType"));
    // Once a run has been cut, the line counts as full: even a gap or a one-letter run is refused
    // and no further run is kept.
    EXPECT_FALSE(writer_.advance(1));
    EXPECT_FALSE(writer_.addRun(TString("x"), "LDrawHL_colNr"));
    EXPECT_EQ(writer_.runs().size(), 1u);
    ASSERT_TRUE(writer_.flush());
    auto quads = quadsByColour();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[key("LDrawHL_lineType")], (std::vector<float>{0, 14, 28, 42, 56, 70, 84}));
}

TEST_F(RunWriterTest, PiecesScrolledOutOnTheLeftMoveThePenOnly) {
    batch_.lineStart = -35;
    // reset puts the pen at lineStart, so the new value has no effect before this call.
    batch_.reset();
    // "ab" ends at -7: not kept. "cd" starts at -7: only its glyph right of 0 shows.
    EXPECT_TRUE(writer_.addRun(TString("ab"), "LDrawHL_lineType"));
    EXPECT_EQ(batch_.penX, -7);
    EXPECT_TRUE(writer_.addRun(TString("cd"), "LDrawHL_colNr"));
    EXPECT_EQ(batch_.penX, 21);
    EXPECT_EQ(writer_.runs().size(), 1u);
    ASSERT_TRUE(writer_.flush());
    auto quads = quadsByColour();
    EXPECT_EQ(quads[key("LDrawHL_colNr")], (std::vector<float>{7}));
    EXPECT_EQ(quads.count(key("LDrawHL_lineType")), 0u);
}

TEST_F(RunWriterTest, WithoutALimitEverythingIsTakenInItsOwnColour) {
    EXPECT_TRUE(writer_.addRun(TString("1"), "LDrawHL_lineType"));
    // A gap is measured in character widths: the pen goes from 14 to 28, where "15" starts.
    EXPECT_TRUE(writer_.advance(1));
    EXPECT_TRUE(writer_.addRun(TString("15"), "LDrawHL_colNr"));
    // An empty run is a run at the pen, adding nothing visible.
    EXPECT_TRUE(writer_.addRun(TString(), "LDrawHL_pos"));
    EXPECT_EQ(writer_.runs().size(), 3u);
    EXPECT_EQ(writer_.runs()[2]->x, 56);
    // Moves the pen 7000 pixels on, and the three glyphs of "far" are still drawn.
    EXPECT_TRUE(writer_.advance(500));
    EXPECT_TRUE(writer_.addRun(TString("far"), "LDrawHL_pos"));
    ASSERT_TRUE(writer_.flush());
    auto quads = quadsByColour();
    EXPECT_EQ(quads[key("LDrawHL_lineType")], (std::vector<float>{0}));
    EXPECT_EQ(quads[key("LDrawHL_colNr")], (std::vector<float>{28, 42}));
    EXPECT_EQ(quads[key("LDrawHL_pos")].size(), 3u);
}

TEST_F(RunWriterTest, WithoutRunColoursEveryPieceTakesTheCurrentColour) {
    batch_.currentColour = guiDrawColor("LDrawHL_hidden");
    // The colour is chosen when a run is added, not at the flush. Turning the flag back on before
    // the third run therefore leaves the first two in the current colour.
    writer_.useRunColours = false;
    writer_.addRun(TString("1"), "LDrawHL_lineType");
    writer_.addRun(TString("4"), "LDrawHL_colNr");
    writer_.useRunColours = true;
    batch_.penY = 16;
    batch_.penX = 0;
    writer_.addRun(TString("2"), "LDrawHL_lineType");
    ASSERT_TRUE(writer_.flush());
    auto quads = quadsByColour();
    EXPECT_EQ(quads[key("LDrawHL_hidden")].size(), 2u);
    EXPECT_EQ(quads[key("LDrawHL_lineType")].size(), 1u);
    // begin drops the runs and the quads.
    writer_.begin();
    EXPECT_TRUE(writer_.runs().empty());
    EXPECT_TRUE(quadsByColour().empty());
}
