// Text strings without a context: slots kept while nothing changed and rebuilt after the pages
// were released, measuring, shortening to a width, and quad building.
#include "render/font/TGLText.h"

#include <gtest/gtest.h>

#include "render/font/TFontManager.h"
#include "render/font/TGuiQuadBuilder.h"
#include "render/font/TestFonts.h"
#include "render/texture/TTexture.h"
#include "support/LogCapture.h"

namespace {

class TextTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (zarvo_test::dejaVuSansFile().empty())
            GTEST_SKIP() << "DejaVu Sans is not installed (package fonts-dejavu-core); skipping";
        saved_ = textureLimits();
        setTextureLimits(TTextureLimits{false, 4096});
        TStringList none;
        fonts_.init(none);
        ref_.set(TString("test"), TString("DejaVuSans"), 14);
        face_ = fonts_.prepFace(ref_);
        ASSERT_TRUE(face_->hasFace());
    }
    void TearDown() override {
        fonts_.deinit();
        setTextureLimits(saved_);
    }
    int widthOf(const char* text) {
        TGLText t;
        t.updateText(TString(text), face_);
        t.getSize();
        return t.width();
    }

    zarvo_test::LogCapture log_;
    TFontManager fonts_;
    TFontRef ref_;
    TFontTexture* face_ = nullptr;
    TTextureLimits saved_;
};

}  // namespace

TEST_F(TextTest, SlotsAreKeptUntilTheTextTheFaceOrTheGenerationChanges) {
    TGLText t;
    EXPECT_FALSE(t.updateText(TString(), nullptr));
    t.getSize();
    EXPECT_EQ(t.width(), 0);  // no face
    EXPECT_EQ(t.height(), 0);
    EXPECT_TRUE(t.updateText(TString("Hello"), face_));
    t.getSize();
    EXPECT_EQ(t.glyphGeneration(), 0);
    const int width = t.width();
    EXPECT_GT(width, 20);
    EXPECT_GT(t.height(), 8);
    const int32_t* items = t.glyphs().items;
    t.setText(TString("Hello"));  // the same text: nothing is redone
    EXPECT_EQ(t.width(), width);
    EXPECT_EQ(t.glyphGeneration(), 0);
    EXPECT_FALSE(t.updateText(TString("Hello"), face_));
    EXPECT_EQ(t.glyphs().items, items);

    t.setText(TString("hello"));  // case counts
    EXPECT_EQ(t.width(), -1);
    EXPECT_EQ(t.glyphGeneration(), -1);
    t.setChar(0, u'H');
    t.setChar(9, u'x');  // outside: ignored
    EXPECT_EQ(t.text(), TString("Hello"));
    t.getSize();
    EXPECT_EQ(t.width(), width);

    // Released pages: the next use renders the glyphs again in new slots.
    const int slotsBefore = face_->slotCount();
    fonts_.releaseGlyphPages();
    EXPECT_EQ(face_->slotCount(), 0);
    t.getSize();
    EXPECT_EQ(t.glyphGeneration(), 1);
    EXPECT_EQ(t.width(), width);
    EXPECT_EQ(face_->slotCount(), 4);  // H, e, l, o
    EXPECT_LE(face_->slotCount(), slotsBefore);

    // Another face replaces the current one.
    TFontRef big;
    big.set(TString("big"), TString("DejaVuSans"), 28);
    EXPECT_FALSE(t.updateText(TString("Hello"), fonts_.prepFace(big)));
    t.getSize();
    EXPECT_GT(t.width(), width * 3 / 2);
}

TEST_F(TextTest, OnlySpacesMeasureTheirAdvanceAndNoHeight) {
    TGLText t;
    t.updateText(TString("    "), face_);
    t.getSize();
    EXPECT_EQ(t.width(), 4 * face_->spaceAdvance());
    EXPECT_EQ(t.height(), 0);
}

TEST_F(TextTest, FitWidthShortensTheTextToEndInDots) {
    const int letter = widthOf("a");
    const int dots = widthOf("..");
    const struct Case {
        const char* text;
        int maxWidth;
        const char* expect;
    } cases[] = {
        {"abcdef", 3 * letter, nullptr},  // one or two letters and ".." (checked below)
        {"abcdef", 100 * letter, "abcdef"},
        {"abcdef", 0, "abcdef"},
        {"abcdef", -5, "abcdef"},
        {"abcdef", 1, ".."},  // nothing fits: the two dots are left
        {"ab", 1, "a."},
        {"ab", widthOf("ab") - 1, "a."},
        {"a", 1, "a"},
        {"", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.maxWidth));
        TGLText t;
        t.updateText(TString(c.text), face_);
        const int result = t.fitWidth(c.maxWidth);
        t.getSize();
        EXPECT_EQ(result, t.width());
        if (c.expect) {
            EXPECT_EQ(t.text().toUtf8(), c.expect);
            continue;
        }
        const std::string s = t.text().toUtf8();
        EXPECT_TRUE(s == "a.." || s == "ab..") << s;
        EXPECT_LE(result, c.maxWidth);
        EXPECT_GT(result + letter, c.maxWidth - dots);  // not cut more than needed
    }
    // A character beyond the basic plane is never split in half.
    TGLText pair;
    pair.updateText(TString(u"a\U0001D400bc"), face_);
    pair.fitWidth(widthOf("a") + dots + 1);
    EXPECT_EQ(pair.text(), TString(u"a.."));
}

TEST_F(TextTest, QuadsAreCountedThenWrittenBelowTheBaseline) {
    TGLText a, b;
    a.updateText(TString("Hi there"), face_);
    b.updateText(TString("   "), face_);
    TGuiQuadBuilder builder;
    EXPECT_TRUE(a.buildQuads(true, builder));
    builder.setPenX(0);
    EXPECT_FALSE(b.buildQuads(true, builder));  // spaces make no quads
    builder.finishCounting();
    builder.setPen(5, 100);
    EXPECT_TRUE(a.buildQuads(false, builder));
    EXPECT_FLOAT_EQ(builder.penY(), 100);  // restored after the pass
    EXPECT_EQ(builder.quadCount(), 7);
    // The H stands on the baseline: its bottom edge is at penY + baseline.
    EXPECT_FLOAT_EQ(builder.vertices()[1].y, 100.0f + float(face_->baseline()));

    TGLText none;
    none.setText(TString("x"));
    EXPECT_FALSE(none.buildQuads(true, builder));
}
