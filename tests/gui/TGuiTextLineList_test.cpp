// The text-line list: lines made on demand for a font and deleted from the end, and its
// layout into the draw list with the fixed metrics of the placeholder face (size 12: line
// height 16, glyph cell 12 x 12, advance 14).
#include "gui/TGuiTextLineList.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "render/font/TFontTexture.h"

namespace {

class TextLineListTest : public ::testing::Test {
protected:
    void SetUp() override {
        face_.loadFont(nullptr);
        other_.loadFont(nullptr);
        ASSERT_EQ(face_.lineHeight(), 16);
    }
    TFontTexture face_{nullptr, TString(), 12};
    TFontTexture other_{nullptr, TString(), 20};
    TGuiTextLineList list_;
};

// Top of the glyphs drawn by each command, in order.
std::vector<float> glyphTops(const TDrawList& list) {
    std::vector<float> tops;
    for (const TDrawCommand& c : list.commands()) {
        if (c.op != TDrawOp::triangles)
            continue;
        float top = 1e9f;
        for (int i = 0; i < c.indexCount; ++i)
            top = std::min(top, list.vertices()[size_t(c.baseVertex) + list.index(c.firstIndex + i)].y);
        tops.push_back(top);
    }
    return tops;
}

}  // namespace

TEST_F(TextLineListTest, LinesAreMadeForTheFontAndDeletedFromTheEnd) {
    TGLText* last = list_.lineAt(5, &face_);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(list_.count(), 6);
    EXPECT_EQ(last, list_.line(5));
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(list_.line(i)->font(), &face_) << i;
        EXPECT_TRUE(list_.line(i)->text().isEmpty()) << i;
    }
    // Existing lines keep font and text; new ones get the font given now.
    list_.line(0)->setText(TString("zero"));
    list_.line(1)->setText(TString("one"));
    TGLText* first = list_.line(0);
    TGLText* second = list_.line(1);
    list_.setCount(2, &other_);
    EXPECT_EQ(list_.count(), 2);
    EXPECT_EQ(list_.line(0), first);
    EXPECT_EQ(list_.line(1), second);
    EXPECT_EQ(first->text(), TString("zero"));
    EXPECT_EQ(first->font(), &face_);
    EXPECT_EQ(list_.line(2), nullptr);
    list_.ensureCount(3, &other_);
    EXPECT_EQ(list_.line(2)->font(), &other_);

    list_.ensureCount(0, &face_);
    list_.ensureCount(-4, &face_);
    EXPECT_EQ(list_.count(), 3);
    list_.setCount(0, &face_);
    EXPECT_EQ(list_.count(), 0);
    list_.setCount(2, &face_);
    list_.clear();
    EXPECT_EQ(list_.count(), 0);
}

TEST_F(TextLineListTest, IndicesOutsideTheListAreRefused) {
    list_.setCount(2, &face_);
    for (int index : {-1, -2147483647 - 1, TGuiTextLineList::maxLines, 2147483647}) {
        EXPECT_EQ(list_.lineAt(index, &face_), nullptr) << index;
        EXPECT_EQ(list_.line(index), nullptr) << index;
    }
    EXPECT_EQ(list_.count(), 2);
    list_.setCount(-3, &face_);
    EXPECT_EQ(list_.count(), 0);
}

TEST_F(TextLineListTest, LayoutStacksWholeLinesFromTheFirstShownOne) {
    const char* texts[] = {"ab", "cde", "f", "gh"};
    for (int i = 0; i < 4; ++i)
        list_.lineAt(i, &face_)->setText(TString(texts[i]));
    struct Case {
        int first, height;
        int drawn;
        std::vector<float> tops;
    };
    // Line height 16 from the area's top at 10; a line only partly inside is not drawn.
    const Case cases[] = {
        {0, 40, 2, {10, 10, 26, 26, 26}},
        {1, 40, 2, {10, 10, 10, 26}},
        {3, 40, 1, {10, 10}},
        {0, 15, 0, {}},
        {4, 100, 0, {}},
        {-2, 16, 1, {10, 10}},
    };
    for (const Case& c : cases) {
        TDrawList draw;
        draw.setViewport(TRect(0, 0, 200, 200));
        EXPECT_EQ(list_.drawLines(draw, TRect(5, 10, 150, c.height), c.first, TDrawColor{}), c.drawn) << c.first;
        EXPECT_EQ(glyphTops(draw), c.tops) << c.first << " " << c.height;
    }
}

TEST_F(TextLineListTest, LayoutShortensLinesWiderThanTheArea) {
    list_.lineAt(0, &face_)->setText(TString("abcdefghij"));  // 10 x 14 = 140 wide
    TDrawList draw;
    draw.setViewport(TRect(0, 0, 200, 200));
    EXPECT_EQ(list_.drawLines(draw, TRect(0, 0, 60, 16), 0, TDrawColor{}), 1);
    const TGLText& line = *list_.line(0);
    EXPECT_LE(line.width(), 60);
    EXPECT_EQ(line.text(), TString("ab.."));
    float right = 0;
    for (const TDrawVertex& v : draw.vertices())
        right = std::max(right, v.x);
    EXPECT_LE(right, 60.0f);
}
