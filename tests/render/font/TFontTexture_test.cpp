// A face's glyph slots and pages: the page grid from the texture limit, slots in order of
// first use, a second page after 64 glyphs, glyph pixels inside their cells, spaces without
// quads, quad batches per page and new slots after the pages were released.
#include "render/font/TFontTexture.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <set>
#include <string>

#include "foundation/platform/FileSys.h"
#include "render/font/TGlyphAtlas.h"
#include "render/font/TGuiQuadBuilder.h"
#include "render/font/TestFonts.h"
#include "render/texture/TTexture.h"
#include "support/LogCapture.h"

namespace {

// FreeType and the published texture limit for one test; both restored afterwards.
class FaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (zarvo_test::dejaVuSansFile().empty())
            GTEST_SKIP() << "DejaVu Sans is not installed (package fonts-dejavu-core); skipping";
        saved_ = textureLimits();
        setTextureLimits(TTextureLimits{false, 4096});
        ASSERT_EQ(FT_Init_FreeType(&library_), 0);
    }
    void TearDown() override {
        faces_.clear();
        if (library_)
            FT_Done_FreeType(library_);
        setTextureLimits(saved_);
    }
    TFontTexture& load(int size, TLogSink* log = nullptr) {
        faces_.push_back(std::make_unique<TFontTexture>(
            library_, TString(zplat::fromNativePath(zarvo_test::dejaVuSansFile()), true), size));
        faces_.back()->loadFont(log);
        return *faces_.back();
    }
    static int alphaAt(const TGlyphAtlas& page, int x, int y) { return page.image().pixelAt(x, y)[3]; }
    // Pixels with coverage inside and outside a cell.
    static void inkOfCell(const TGlyphAtlas& page, int cell, int& inside, int& outsideRight) {
        const int x0 = (cell % page.cols()) * page.cellW(), y0 = (cell / page.cols()) * page.cellH();
        inside = outsideRight = 0;
        for (int y = y0; y < y0 + page.cellH(); ++y)
            for (int x = x0; x < x0 + page.cellW(); ++x)
                inside += alphaAt(page, x, y) > 0;
        if (x0 + page.cellW() < page.image().width())
            for (int y = y0; y < y0 + page.cellH(); ++y)
                outsideRight += alphaAt(page, x0 + page.cellW(), y) > 0;
    }

    FT_Library library_ = nullptr;
    TTextureLimits saved_;
    std::vector<std::unique_ptr<TFontTexture>> faces_;
};

}  // namespace

TEST_F(FaceTest, FourteenPixelsGiveAnEightByEightGridOfTwentyBySixteenCells) {
    zarvo_test::LogCapture log;
    TLogWriter section(logLevelProgress, TLogWriter::closeDone, "load");
    TFontTexture& face = load(14, &section);
    ASSERT_TRUE(face.hasFace()) << log.dump();
    EXPECT_TRUE(log.has(logLevelInfo, "Using 8x8=64 chars per texture.")) << log.dump();
    EXPECT_EQ(face.cellWidth(), 18);
    EXPECT_EQ(face.cellHeight(), 14);
    EXPECT_EQ(face.lineHeight(), 18);
    EXPECT_GT(face.baseline(), 8);
    EXPECT_LT(face.baseline(), 14);
    EXPECT_GT(face.spaceAdvance(), 0);
    EXPECT_TRUE(face.hasGlyph('A'));
    EXPECT_FALSE(face.hasGlyph(0xE000));  // private use: not in DejaVu Sans
    EXPECT_EQ(face.glyphSlot('A'), 0);
    ASSERT_EQ(face.pageCount(), 1);
    TGlyphAtlas& page = *face.page(0);
    EXPECT_EQ(page.cellW(), 20);
    EXPECT_EQ(page.cellH(), 16);
    EXPECT_EQ(page.image().width(), 160);
    EXPECT_EQ(page.image().height(), 128);
    EXPECT_EQ(page.texture().texWidth(), 160);
}

TEST_F(FaceTest, SlotsFollowFirstUseAndThe65thCharacterOpensASecondPage) {
    TFontTexture& face = load(14);
    TDynArray<int32_t> slots;
    face.toGlyphs(TString("abca"), slots);
    ASSERT_EQ(slots.count, 4);
    EXPECT_EQ(slots[0], 0);
    EXPECT_EQ(slots[1], 1);
    EXPECT_EQ(slots[2], 2);
    EXPECT_EQ(slots[3], 0);  // rendered once, used again
    std::u16string many;
    for (char16_t c = u'!'; many.size() < 70; ++c)
        many += c;  // '!' onwards: a, b and c come again among them
    face.toGlyphs(TString(many), slots);
    EXPECT_EQ(face.slotCount(), 70);
    EXPECT_EQ(face.pageCount(), 2);
    int cell = -1;
    const std::u16string chars = u"abc" + many;
    std::set<int32_t> distinct(chars.begin(), chars.end());
    ASSERT_EQ(distinct.size(), 70u);
    EXPECT_EQ(face.pageOfSlot(63, cell), face.page(0));
    EXPECT_EQ(cell, 63);
    EXPECT_EQ(face.pageOfSlot(64, cell), face.page(1));
    EXPECT_EQ(cell, 0);
    EXPECT_EQ(face.pageOfSlot(70, cell), nullptr);
    // Slots keep the order of first use.
    std::vector<int32_t> order;
    for (char16_t c : chars)
        if (std::find(order.begin(), order.end(), int32_t(c)) == order.end())
            order.push_back(int32_t(c));
    EXPECT_EQ(face.charCodes(), order);
}

TEST_F(FaceTest, GlyphPixelsStayInTheirCellsAndMatchTheirQuads) {
    TFontTexture& face = load(14);
    TDynArray<int32_t> slots;
    face.toGlyphs(TString("HW"), slots);
    TGlyphAtlas& page = *face.page(0);
    for (int cell = 0; cell < 2; ++cell) {
        SCOPED_TRACE(cell);
        int inside = 0, outside = 0;
        inkOfCell(page, cell, inside, outside);
        EXPECT_GT(inside, 20);
        const TGlyphPoint size = page.glyphSize(cell);
        // The texture coordinates span the glyph's bitmap inside its cell.
        const TGlyphPoint* uv = page.texCoords(cell);
        EXPECT_FLOAT_EQ(uv[0].x, float(cell) / 8);
        EXPECT_FLOAT_EQ(uv[2].x - uv[0].x, size.x / 160);
        EXPECT_FLOAT_EQ(uv[2].y - uv[0].y, size.y / 128);
        EXPECT_EQ(page.metrics(cell).yOffset, -int(size.y));  // capitals sit on the baseline
    }
    int inside = 0, outside = 0;
    inkOfCell(page, 1, inside, outside);
    EXPECT_EQ(outside, 0);  // the W stops at its cell's edge
    inkOfCell(page, 2, inside, outside);
    EXPECT_EQ(inside, 0);
    // The first uploaded picture covers everything; what a later glyph adds is its own cell.
    EXPECT_FALSE(page.takeDirtyArea().isEmpty());
    face.glyphSlot('x');
    const TPixelArea area = page.dirtyArea();
    EXPECT_EQ(area.left, 40);
    EXPECT_EQ(area.right, 60);
    EXPECT_EQ(area.top, 0);
    EXPECT_EQ(area.bottom, 16);
}

TEST(TGlyphAtlas, BitmapsLargerThanTheCellAreCutAndPlaceholdersCrossTheCell) {
    TGlyphAtlas page(2, 2, 6, 4);
    std::vector<uint8_t> wide(10 * 7, 200);
    page.setGlyph(0, 10, 7, wide.data(), 10, 1, -7, 11);
    EXPECT_FLOAT_EQ(page.glyphSize(0).x, 6);
    EXPECT_FLOAT_EQ(page.glyphSize(0).y, 4);
    EXPECT_EQ(page.image().pixelAt(5, 3)[3], 200);
    EXPECT_EQ(page.image().pixelAt(6, 0)[3], 0);  // the neighbour cell stays blank
    EXPECT_EQ(page.image().pixelAt(0, 4)[3], 0);
    EXPECT_EQ(page.metrics(0).advance, 11);

    page.setPlaceholderGlyph(3);
    const int x0 = 6, y0 = 4;
    std::string rows;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x)
            rows += page.image().pixelAt(x0 + x, y0 + y)[3] ? '#' : '.';
        rows += '/';
    }
    EXPECT_EQ(rows, "#....#/.#..#./..##../.#..#./");
    EXPECT_EQ(page.metrics(3).advance, 8);

    TGlyphVertex quad[4];
    page.glyphQuad(0, quad, 10, 20);
    EXPECT_FLOAT_EQ(quad[0].x, 11);
    EXPECT_FLOAT_EQ(quad[0].y, 13);
    EXPECT_FLOAT_EQ(quad[2].x, 17);
    EXPECT_FLOAT_EQ(quad[2].y, 17);
}

TEST_F(FaceTest, SpacesAdvanceWithoutQuadsAndQuadsAreBatchedPerPage) {
    TFontTexture& face = load(14);
    TDynArray<int32_t> spaces;
    face.toGlyphs(TString("   "), spaces);
    int w = 0, h = 0;
    face.measure(spaces, w, h);
    EXPECT_EQ(w, 3 * face.spaceAdvance());
    EXPECT_EQ(h, 0);

    // 64 glyphs fill page 0; "B" then lands on page 1.
    std::u16string fill;
    for (char16_t c = u'!'; fill.size() < 64; ++c)
        fill += c;
    TDynArray<int32_t> slots;
    face.toGlyphs(TString(fill), slots);
    face.toGlyphs(TString(u"A \u00c9A"), slots);  // A on page 0, space and \u00c9 on page 1
    ASSERT_EQ(face.pageCount(), 2);

    TGuiQuadBuilder builder;
    EXPECT_EQ(face.layoutQuads(true, slots, builder), 3);
    ASSERT_EQ(builder.batches().size(), 2u);
    EXPECT_EQ(builder.batches()[0].count, 2);  // both A, one batch
    EXPECT_EQ(builder.batches()[1].count, 1);
    const float countedPen = builder.penX();
    builder.finishCounting();
    builder.setPen(0, 10);
    EXPECT_EQ(face.layoutQuads(false, slots, builder), 3);
    EXPECT_FLOAT_EQ(builder.penX(), countedPen);
    EXPECT_EQ(builder.quadCount(), 3);
    // The second A is written after the first, in page 0's batch.
    const TGlyphVertex* secondA = builder.vertices().data() + 4;
    EXPECT_GT(secondA[0].x, builder.vertices()[0].x + float(face.spaceAdvance()));

    // A right limit stops at the first glyph that reaches it; a negative pen skips glyphs.
    TGuiQuadBuilder limited;
    limited.setRightLimit(12);
    EXPECT_EQ(face.layoutQuads(true, slots, limited), 1);
    TGuiQuadBuilder scrolled;
    scrolled.setPenX(-1);
    EXPECT_EQ(face.layoutQuads(true, slots, scrolled), 2);
}

TEST_F(FaceTest, ReleasedPagesRenderTheGlyphsAgainInNewSlots) {
    TFontTexture& face = load(12);
    TDynArray<int32_t> slots;
    face.toGlyphs(TString("xyz"), slots);
    face.toGlyphs(TString("zx"), slots);
    EXPECT_EQ(slots[0], 2);
    face.releasePages();
    EXPECT_EQ(face.generation(), 1);
    int cell = 0;
    EXPECT_EQ(face.pageOfSlot(2, cell), nullptr);  // old slots lead nowhere
    int w = -1, h = -1;
    face.measure(slots, w, h);
    EXPECT_EQ(w, 0);
    face.toGlyphs(TString("zx"), slots);
    EXPECT_EQ(slots[0], 0);
    EXPECT_EQ(slots[1], 1);
    ASSERT_EQ(face.pageCount(), 1);
    int inside = 0, outside = 0;
    inkOfCell(*face.page(0), 0, inside, outside);
    EXPECT_GT(inside, 5);
}

TEST_F(FaceTest, CharactersBeyondTheBasicPlaneTakeOneGlyphAndAnEmptyUnit) {
    TFontTexture& face = load(14);
    TDynArray<int32_t> slots;
    face.toGlyphs(TString(u"a\U0001D400b"), slots);  // mathematical bold A
    ASSERT_EQ(slots.count, 4);
    EXPECT_EQ(face.charCodes()[size_t(slots[1])], 0x1D400);
    int cell = 0;
    const TGlyphAtlas* page = face.pageOfSlot(slots[2], cell);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->hasBitmap(cell));
    EXPECT_EQ(page->metrics(cell).advance, 0);
}

TEST_F(FaceTest, ATextureLimitBelowOneCellClosesTheFace) {
    setTextureLimits(TTextureLimits{false, 15});
    zarvo_test::LogCapture log;
    TLogWriter section(logLevelProgress, TLogWriter::closeDone, "load");
    TFontTexture& face = load(14, &section);
    EXPECT_TRUE(log.hasError("Using 0x0=0 chars per texture.")) << log.dump();
    EXPECT_FALSE(face.hasFace());
    EXPECT_TRUE(face.failed());
    TDynArray<int32_t> slots;
    face.toGlyphs(TString("abc"), slots);
    EXPECT_EQ(slots.count, 0);
    EXPECT_FALSE(face.hasGlyph('a'));
}
