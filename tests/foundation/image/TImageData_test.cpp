/*
 * Checks the picture buffer and the classes that decode into it: colour keying, resizing, test
 * patterns, allocation and PNG loading. Pixels lie row by row as three or four bytes, and the
 * helpers turn them from and into lists of ints, so that expected pictures can be written out and
 * compared whole. A rule that runs through the tests is that a failed resize or decode leaves the
 * picture empty, not with its old contents.
 */
#include "foundation/image/TImageData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "foundation/image/TImageFile.h"
#include "foundation/platform/FileSys.h"
#include "support/LogCapture.h"
#include "support/PngFixture.h"
#include "support/TestSupport.h"

namespace {

using zarvo_test::LogCapture;

// The loop stops at the shorter of the two sizes, so a list of the wrong length fails the check
// above without writing past the buffer.
TImageData imageOf(int width, int height, bool alpha, const std::vector<int>& bytes) {
    TImageData image;
    EXPECT_TRUE(image.create(width, height, alpha));
    EXPECT_EQ(bytes.size(), image.byteCount());
    for (size_t i = 0; i < bytes.size() && i < image.byteCount(); ++i)
        image.pixels()[i] = static_cast<uint8_t>(bytes[i]);
    return image;
}

// Ints are printed as numbers when a comparison fails, where bytes could show up as characters. An
// empty picture gives an empty list.
std::vector<int> bytesOf(const TImageData& image) {
    return std::vector<int>(image.pixels(), image.pixels() + image.byteCount());
}

TEST(TImageData, ApplyColorKeyMakesTheFirstPixelsColourTransparent) {
    struct Case {
        const char* name;
        TImageData image;
        bool alphaAfter;
        std::vector<int> after;
    };
    // The key is the first pixel's colour. In "rgb" it is (1, 2, 3): pixels 0 and 2 get alpha 0,
    // while (1, 2, 4) differs by one and stays opaque. Colours are left as they are and RGB
    // pictures gain an alpha channel. A single alpha of 254 is enough for the picture to count as
    // having its own transparency, and then nothing changes.
    const Case cases[] = {
        {"rgb", imageOf(4, 1, false, {1, 2, 3, 4, 5, 6, 1, 2, 3, 1, 2, 4}), true,
         {1, 2, 3, 0, 4, 5, 6, 255, 1, 2, 3, 0, 1, 2, 4, 255}},
        {"rgb of one colour", imageOf(2, 2, false, {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}), true,
         {9, 9, 9, 0, 9, 9, 9, 0, 9, 9, 9, 0, 9, 9, 9, 0}},
        {"opaque rgba", imageOf(3, 1, true, {7, 7, 7, 255, 1, 1, 1, 255, 7, 7, 7, 255}), true,
         {7, 7, 7, 0, 1, 1, 1, 255, 7, 7, 7, 0}},
        {"rgba with its own transparency", imageOf(3, 1, true, {7, 7, 7, 255, 1, 1, 1, 254, 7, 7, 7, 255}), true,
         {7, 7, 7, 255, 1, 1, 1, 254, 7, 7, 7, 255}},
        {"empty", TImageData(), false, {}},
    };
    for (const Case& c : cases) {
        // Worked on as a copy, so that the width can be compared with the untouched original.
        TImageData image = c.image;
        image.applyColorKey();
        EXPECT_EQ(image.hasAlpha(), c.alphaAfter) << c.name;
        EXPECT_EQ(bytesOf(image), c.after) << c.name;
        EXPECT_EQ(image.width(), c.image.width()) << c.name;
    }
}

// Every source pixel has its own red value (its index + 1); a destination pixel is either the
// source pixel it shows or -1 for the margin (opaque black).
TEST(TImageData, CopyResizedSamplesDownAndPadsWithOpaqueBlack) {
    struct Case {
        const char* name;
        int sw, sh;
        bool alpha;
        int w, h;
        std::vector<int> from;  // per destination pixel, row by row
    };
    // The axes are handled separately and a picture is not enlarged: 4x2 into 2x4 takes each
    // second column but both rows, then pads the two rows below. 4x4 into 2x2 takes pixels 0, 2, 8
    // and 10 without averaging. 3x3 into 4x2 drops the third row and pads the fourth column.
    const Case cases[] = {
        {"3x3 into 4x2", 3, 3, false, 4, 2, {0, 1, 2, -1, 3, 4, 5, -1}},
        {"3x3 into 4x2 with alpha", 3, 3, true, 4, 2, {0, 1, 2, -1, 3, 4, 5, -1}},
        {"4x2 into 2x4", 4, 2, false, 2, 4, {0, 2, 4, 6, -1, -1, -1, -1}},
        {"2x2 into 3x3 with alpha", 2, 2, true, 3, 3, {0, 1, -1, 2, 3, -1, -1, -1, -1}},
        {"4x4 into 2x2", 4, 4, true, 2, 2, {0, 2, 8, 10}},
        {"same size", 2, 1, false, 2, 1, {0, 1}},
    };
    for (const Case& c : cases) {
        TImageData source;
        ASSERT_TRUE(source.create(c.sw, c.sh, c.alpha));
        for (int i = 0; i < c.sw * c.sh; ++i) {
            uint8_t* p = source.pixels() + i * source.bytesPerPixel();
            p[0] = static_cast<uint8_t>(i + 1);
            p[1] = 100;
            p[2] = 200;
            if (c.alpha)
                p[3] = 50;
        }
        TImageData copy;
        // Starts with the opposite alpha setting, so a format left over from the old picture would
        // show.
        copy.create(1, 1, !c.alpha);  // replaced whole
        ASSERT_TRUE(copy.copyResized(source, c.w, c.h)) << c.name;
        ASSERT_EQ(copy.width(), c.w);
        ASSERT_EQ(copy.height(), c.h);
        ASSERT_EQ(copy.hasAlpha(), c.alpha) << c.name;
        for (int i = 0; i < c.w * c.h; ++i) {
            const uint8_t* p = copy.pixels() + i * copy.bytesPerPixel();
            const int from = c.from[static_cast<size_t>(i)];
            // Source pixel 3 is expected as {4, 100, 200, 50}. The margin has alpha 255, not the
            // 50 of the source; for RGB the fourth value is dropped.
            std::vector<int> want = from < 0 ? std::vector<int>{0, 0, 0, 255} : std::vector<int>{from + 1, 100, 200, 50};
            if (!c.alpha)
                want.pop_back();
            EXPECT_EQ(std::vector<int>(p, p + copy.bytesPerPixel()), want) << c.name << " pixel " << i;
        }
    }
    // Onto itself: the picture is read before it is replaced.
    TImageData self = imageOf(2, 1, false, {1, 2, 3, 4, 5, 6});
    ASSERT_TRUE(self.copyResized(self, 1, 1));
    EXPECT_EQ(bytesOf(self), (std::vector<int>{1, 2, 3}));
    // A side of 0 is refused, and the picture that was there is lost as well.
    EXPECT_FALSE(self.copyResized(self, 0, 3));
    EXPECT_TRUE(self.isEmpty());
}

TEST(TImageData, FillPatterns) {
    struct Case {
        const char* name;
        int kind;
        int w, h;
        std::vector<std::string> rows;  // X: 255 in every channel, .: 0, ?: unchanged
    };
    const Case cases[] = {
        {"cross, both diagonals through the centre", TImageData::fillCross, 5, 5,
         {"X...X", ".X.X.", "..X..", ".X.X.", "X...X"}},
        {"cross on an even side", TImageData::fillCross, 4, 4, {"X..X", ".XX.", ".XX.", "X..X"}},
        {"black", TImageData::fillBlack, 3, 2, {"...", "..."}},
        {"checkerboard", TImageData::fillChecker, 3, 3, {"X.X", ".X.", "X.X"}},
        {"unknown kind", 9, 2, 2, {"??", "??"}},
    };
    for (const bool alpha : {false, true})
        for (const Case& c : cases) {
            TImageData image;
            ASSERT_TRUE(image.create(c.w, c.h, alpha));
            // 7 differs from both pattern values, so a pixel that was not written can be told from
            // one set to 0 or 255.
            std::fill(image.pixels(), image.pixels() + image.byteCount(), uint8_t(7));
            image.fillPattern(c.kind);
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x) {
                    const char want = c.rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
                    const int value = want == 'X' ? 255 : want == '.' ? 0 : 7;
                    // Alpha follows the pattern like the colours do, so the dark parts of an RGBA
                    // picture are also fully transparent.
                    for (int ch = 0; ch < image.bytesPerPixel(); ++ch)
                        EXPECT_EQ(image.pixelAt(x, y)[ch], value)
                            << c.name << (alpha ? " rgba" : " rgb") << " at " << x << "," << y << " channel " << ch;
                }
        }
    // A cross on a long strip still reaches all four corners.
    TImageData strip;
    ASSERT_TRUE(strip.create(16, 4, true));
    strip.fillPattern(TImageData::fillCross);
    for (const auto& corner : {std::pair<int, int>{0, 0}, {15, 0}, {0, 3}, {15, 3}})
        EXPECT_EQ(strip.pixelAt(corner.first, corner.second)[3], 255) << corner.first << "," << corner.second;
    // By x = 7 of 16 the diagonals have left the top row, so this pixel must stay dark; a filled
    // row would pass the corner checks alone.
    EXPECT_EQ(strip.pixelAt(7, 0)[3], 0);
}

TEST(TImageData, AllocateResizeAndRelease) {
    TImageData image;
    // A refused allocation does not take over the requested alpha flag.
    EXPECT_FALSE(image.allocate(0, 5, true));
    EXPECT_TRUE(image.isEmpty());
    EXPECT_FALSE(image.hasAlpha());
    EXPECT_EQ(image.pixels(), nullptr);
    // 2^20 by 2^20 pixels of four bytes are 2^42 bytes, far beyond what a 32-bit product can hold.
    EXPECT_FALSE(image.create(1 << 20, 1 << 20, true));  // refused, not attempted

    // Without pixels resize allocates.
    ASSERT_TRUE(image.resize(2, 2, false));
    EXPECT_EQ(image.byteCount(), 12u);
    image.pixels()[0] = 42;
    const uint8_t* buffer = image.pixels();
    ASSERT_TRUE(image.resize(2, 2, false));  // nothing changes: the same buffer
    EXPECT_EQ(image.pixels(), buffer);
    // The bytes stay but their meaning shifts: a row grows from 6 bytes to 12, so the old picture
    // is no longer readable as one. copyResized is the call that keeps the image.
    ASSERT_TRUE(image.resize(3, 2, true));  // the first bytes stay
    EXPECT_EQ(image.byteCount(), 24u);
    EXPECT_EQ(image.pixels()[0], 42);
    EXPECT_TRUE(image.hasAlpha());
    // A negative side fails and also gives up the existing buffer.
    EXPECT_FALSE(image.resize(-1, 2, true));
    EXPECT_TRUE(image.isEmpty());
    EXPECT_EQ(image.byteCount(), 0u);

    ASSERT_TRUE(image.allocate(2, 1, true));
    image.release();
    EXPECT_TRUE(image.isEmpty());
    EXPECT_EQ(image.pixels(), nullptr);
    EXPECT_TRUE(image.hasAlpha());  // the format flag stays
    // Unlike release, this also resets the format flag.
    image.clear();
    EXPECT_FALSE(image.hasAlpha());
}

TEST(TImageFile, LoadsPngFromFileAndFromBytesAndSaysWhyNot) {
    zarvo_test::TempDir dir;
    const std::string good = pngtest::encode(3, 2, PNG_FORMAT_RGBA);
    ASSERT_TRUE(zarvo_test::writeBytes(dir.file("pic.png"), good));
    // Turns a native path in the temporary directory into the internal form that TImageFile takes
    // as its name.
    auto internal = [&dir](const char* name) { return TString(zplat::fromNativePath(dir.file(name)), true); };

    LogCapture log;
    TImageFile file(internal("pic.png"));
    ASSERT_TRUE(file.load(log.sink())) << log.dump();
    EXPECT_EQ(file.width(), 3);
    EXPECT_TRUE(file.hasAlpha());
    // The alpha of the last pixel, which is right only if both rows were decoded in full with the
    // expected layout.
    EXPECT_EQ(file.pixelAt(2, 1)[3], pngtest::pixelOf(2, 1, 3));
    EXPECT_EQ(file.name(), internal("pic.png"));
    EXPECT_EQ(file.kind(), ikImage);

    struct Case {
        const char* name;
        std::string bytes;
        const char* error;
    };
    // The size is looked at before the pixel data. Text, no bytes and a header with width 0 yield
    // no usable size and share one message, while the half file still has a readable header and
    // fails later with the other.
    const Case cases[] = {
        {"text", "0 FILE not a picture\r\n", "Picture's width and/or height is/are zero."},
        {"nothing", "", "Picture's width and/or height is/are zero."},
        {"cut in half", good.substr(0, good.size() / 2), "The resource is of a non supported format."},
        {"no size", pngtest::withSize(good, 0, 2), "Picture's width and/or height is/are zero."},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so an error logged by an earlier one cannot satisfy the check.
        log.clear();
        TImageFile image(TString("x.png"));
        EXPECT_FALSE(image.loadFromBuffer(c.bytes.data(), c.bytes.size(), log.sink())) << c.name;
        EXPECT_TRUE(image.isEmpty()) << c.name;
        EXPECT_FALSE(image.failure().empty()) << c.name;
        EXPECT_TRUE(log.hasError(c.error)) << c.name << " (" << image.failure() << ")\n" << log.dump();
    }
    // A decoded picture is replaced by the next decode, and emptied by a failed one.
    ASSERT_TRUE(file.loadFromBuffer(good.data(), good.size(), log.sink()));
    EXPECT_FALSE(file.loadFromBuffer("xx", 2, log.sink()));
    EXPECT_TRUE(file.isEmpty());

    TImageFile missing(internal("none.png"));
    EXPECT_FALSE(missing.load(log.sink()));
    EXPECT_TRUE(missing.isEmpty());
    // Generated and plain pictures have nothing to load.
    TBlankImage blank(TString("1:1:0:1"));
    EXPECT_FALSE(blank.load(log.sink()));
    // Refused although the bytes are a valid PNG: the kind of picture decides, not the data.
    EXPECT_FALSE(blank.loadFromBuffer(good.data(), good.size(), log.sink()));
    EXPECT_TRUE(blank.isEmpty());
}

}  // namespace
