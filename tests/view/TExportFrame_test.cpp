/*
 * Checks how an export frame is read from text, written back and laid out as a rectangle. parse
 * sets the kind, the two whole numbers and the ratio; the rectangle test sets just the ratio by
 * hand, as the layout follows from it.
 */
#include "view/TExportFrame.h"

#include <gtest/gtest.h>

TEST(ExportFrame, ParsesSizesAspectsAndDecimalRatios) {
    struct Case {
        const char* text;
        bool ok;
        TExportFrameKind kind;
        int a, b;
        double ratio;
    };
    // The separator picks the kind: x or X a size, a colon an aspect, otherwise a decimal with
    // point or comma. Refused text keeps that kind with ratio 0, and a side that is not a positive
    // number becomes 0: "4x-3" leaves 4 and 0.
    const Case cases[] = {
        {"1920x1080", true, TExportFrameKind::size, 1920, 1080, 1920.0 / 1080},
        {"640X480", true, TExportFrameKind::size, 640, 480, 640.0 / 480},
        {"16:9", true, TExportFrameKind::aspect, 16, 9, 16.0 / 9},
        {"1.5", true, TExportFrameKind::decimal, 0, 0, 1.5},
        {"2,35", true, TExportFrameKind::decimal, 0, 0, 2.35},
        {"abc", false, TExportFrameKind::decimal, 0, 0, 0},
        {"", false, TExportFrameKind::decimal, 0, 0, 0},
        {"-1.5", false, TExportFrameKind::decimal, 0, 0, 0},
        {"0x5", false, TExportFrameKind::size, 0, 5, 0},
        {"-4x3", false, TExportFrameKind::size, 0, 3, 0},
        {"4x-3", false, TExportFrameKind::size, 4, 0, 0},
        {"4:", false, TExportFrameKind::aspect, 4, 0, 0},
        {"wx3", false, TExportFrameKind::size, 0, 3, 0},
    };
    for (const Case& c : cases) {
        TExportFrame f;
        EXPECT_EQ(f.parse(TString(c.text)), c.ok) << c.text;
        EXPECT_EQ(f.kind, c.kind) << c.text;
        EXPECT_EQ(f.a, c.a) << c.text;
        EXPECT_EQ(f.b, c.b) << c.text;
        EXPECT_DOUBLE_EQ(f.ratio, c.ratio) << c.text;
    }
}

TEST(ExportFrame, TextFormsReadBack) {
    // Text read, then text written: decimals come out with two places. None here has more, so the
    // second reading loses nothing.
    const char* texts[][2] = {{"1920x1080", "1920x1080"}, {"16:9", "16:9"}, {"1.5", "1.50"}, {"1.85", "1.85"}};
    for (const auto& t : texts) {
        TExportFrame f;
        ASSERT_TRUE(f.parse(TString(t[0])));
        EXPECT_EQ(f.toText(), TString(t[1])) << t[0];
        TExportFrame again;
        ASSERT_TRUE(again.parse(f.toText()));
        EXPECT_EQ(again, f) << t[0];
    }
    EXPECT_EQ(TExportFrame().toText(), TString("1920x1080"));
}

TEST(ExportFrame, FrameRectangles) {
    TExportFrame f;
    TRect r;
    f.ratio = 16.0 / 9;
    ASSERT_TRUE(f.fitRect(TRect(0, 0, 800, 600), r, false, 0, 0.01));
    // The height is 800 * 9 / 16 = 450, with (600 - 450) / 2 = 75 above it.
    EXPECT_EQ(r, TRect(0, 75, 800, 450));
    ASSERT_TRUE(f.fitRect(TRect(30, 40, 800, 600), r, false, 0, 0.01));
    EXPECT_EQ(r, TRect(30, 115, 800, 450));
    ASSERT_TRUE(f.fitRect(TRect(30, 40, 800, 600), r, true, 0, 0.01));
    // With true the view's origin of 30, 40 is left out of the result.
    EXPECT_EQ(r, TRect(0, 75, 800, 450));
    f.ratio = 4.0 / 3;
    EXPECT_FALSE(f.fitRect(TRect(0, 0, 800, 600), r, false, 0, 0.01));  // the view has the frame's shape
    f.ratio = 1;
    ASSERT_TRUE(f.fitRect(TRect(0, 0, 800, 600), r, false, 10, 0.01));
    // A border of 10 leaves 780 x 580; the square takes 580 and starts at 10 + (780 - 580) / 2 =
    // 110.
    EXPECT_EQ(r, TRect(110, 10, 580, 580));

    // In a pane: 4 pixels in, full width for 16:9 in a square, height rounded down, centred.
    f.ratio = 16.0 / 9;
    ASSERT_TRUE(f.paneRect(400, 400, r));
    EXPECT_EQ(r, TRect(4, 90, 392, 220));
    // An empty pane, a ratio of 0 or a border larger than the pane draw nothing.
    EXPECT_FALSE(f.paneRect(0, 400, r));
    // The borders need 4 + 4 = 8 pixels, more than the 6 there are.
    EXPECT_FALSE(f.paneRect(6, 6, r));
    f.ratio = 0;
    EXPECT_FALSE(f.paneRect(400, 400, r));
}
