/*
 * Checks how a picture size and the driver limits give a texture size, and which pixels are then
 * handed over for upload. The limits, a power-of-two flag and a maximum, are passed to each
 * texture or taken from the published ones, which the whole process shares, so the test that
 * changes them puts them back. Padding and cutting are seen through a scratch image the caller
 * owns. The remaining tests walk the upload state, the placement in a rectangle and the wrap
 * modes.
 */
#include "render/texture/TTexture.h"

#include <gtest/gtest.h>

#include "foundation/image/TImageData.h"
#include "ldraw/library/TLDTexture.h"
#include "support/LogCapture.h"

namespace {

using zarvo_test::LogCapture;

// The first channel runs from 1 to 251 and is never 0, so a 0 in a result can only be padding.
// Pixel (99, 49) holds (99 + 147) % 251 + 1 = 247.
TImageData numbered(int width, int height, bool alpha) {
    TImageData image;
    image.create(width, height, alpha);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            const_cast<uint8_t*>(image.pixelAt(x, y))[0] = static_cast<uint8_t>((x + 3 * y) % 251 + 1);
    return image;
}

TEST(TTexture, SizesArePowersOfTwoWhereNeededAndCutToTheMaximum) {
    struct Case {
        int w, h;
        bool npot;
        int max;
        int texW, texH;
        float uMax, vMax;
    };
    // With powers of two, 100 becomes 128 and the picture covers 100 / 128 = 0.78125 of it. A side
    // that is cut is filled by the scaled picture, so its share is 1. One pixel still gives 2, and
    // an empty side makes the whole texture 0x0.
    const Case cases[] = {
        {100, 50, true, 4096, 128, 64, 0.78125f, 0.78125f},
        {100, 50, false, 4096, 100, 50, 1, 1},
        {5000, 10, false, 4096, 4096, 10, 1, 1},
        {5000, 10, true, 4096, 4096, 16, 1, 0.625f},
        {1, 1, true, 4096, 2, 2, 0.5f, 0.5f},
        {64, 65, true, 4096, 64, 128, 1, 65.0f / 128},
        {2, 3, true, 2, 2, 2, 1, 1},
        // maximum 0: not known yet, nothing is cut
        {5000, 10, false, 0, 5000, 10, 1, 1},
        {3000, 3000, true, 0, 4096, 4096, 3000.0f / 4096, 3000.0f / 4096},
        {0, 10, true, 4096, 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        const TTextureLayout l = textureLayoutFor(c.w, c.h, TTextureLimits{c.npot, c.max});
        const std::string name = std::to_string(c.w) + "x" + std::to_string(c.h) + (c.npot ? " pot" : " npot") +
                                 " max " + std::to_string(c.max);
        EXPECT_EQ(l.texWidth, c.texW) << name;
        EXPECT_EQ(l.texHeight, c.texH) << name;
        EXPECT_FLOAT_EQ(l.uMax, c.uMax) << name;
        EXPECT_FLOAT_EQ(l.vMax, c.vMax) << name;
    }
}

TEST(TTexture, MadeBeforeTheProbeTakesTheLimitsOnceKnown) {
    const TImageData image = numbered(3000, 20, false);
    TTexture texture(&image, true, false, TTextureLimits{false, 0});
    EXPECT_EQ(texture.texWidth(), 3000);
    // Maximum 0 left the size open, so the first real limits apply: 3000 would need 4096 and is
    // cut to 2048, 20 is padded to 32.
    EXPECT_TRUE(texture.applyLimits(TTextureLimits{true, 2048}));
    EXPECT_EQ(texture.texWidth(), 2048);
    EXPECT_EQ(texture.texHeight(), 32);
    EXPECT_FLOAT_EQ(texture.vMax(), 20.0f / 32);
    // Known limits stay: a texture is not resized behind the back of its users.
    EXPECT_FALSE(texture.applyLimits(TTextureLimits{false, 8192}));
    EXPECT_EQ(texture.texWidth(), 2048);

    TTexture known(&image, true, false, TTextureLimits{false, 4096});
    EXPECT_FALSE(known.applyLimits(TTextureLimits{true, 1024}));
    EXPECT_EQ(known.texWidth(), 3000);
}

TEST(TTexture, PublishedLimitsReachTexturesMadeLater) {
    const TImageData image = numbered(100, 50, true);
    const TTextureLimits before = textureLimits();
    // Default limits ask for no power of two, so the width stays 100 until others are published.
    setTextureLimits(TTextureLimits{});
    EXPECT_EQ(TTexture(&image, true, false).texWidth(), 100);
    setTextureLimits(TTextureLimits{true, 4096});
    TTexture texture(&image, true, false);
    EXPECT_EQ(texture.texWidth(), 128);
    EXPECT_EQ(texture.limits().maxTextureSize, 4096);
    setTextureLimits(before);
}

TEST(TTexture, UploadPixelsPadOrSampleToTheTextureSize) {
    LogCapture log;
    TImageData scratch;

    // Padded: the picture unscaled in the corner, the warning logged.
    const TImageData small = numbered(100, 50, true);
    TTexture padded(&small, true, false, TTextureLimits{true, 4096});
    const TImageData* pixels = padded.uploadPixels(scratch, log.sink());
    // The caller's scratch holds the result, so these pixels last only until the next upload that
    // needs scratch.
    ASSERT_EQ(pixels, &scratch);
    EXPECT_EQ(pixels->width(), 128);
    EXPECT_EQ(pixels->height(), 64);
    EXPECT_TRUE(pixels->hasAlpha());
    EXPECT_EQ(pixels->pixelAt(99, 49)[0], small.pixelAt(99, 49)[0]);
    EXPECT_EQ(pixels->pixelAt(37, 11)[0], small.pixelAt(37, 11)[0]);
    // The first column right of the picture must be blank.
    EXPECT_EQ(pixels->pixelAt(100, 49)[0], 0);
    EXPECT_TRUE(
        log.hasWarning("Can't use image size 100x50 as is due to driver limitations, will compensate by using "
                       "a 128x64 texture. Render quality might be affected."))
        << log.dump();

    // Cut: sampled down by nearest pixels.
    const TImageData wide = numbered(5000, 10, false);
    TTexture cut(&wide, true, false, TTextureLimits{false, 4096});
    pixels = cut.uploadPixels(scratch, log.sink());
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels->width(), 4096);
    EXPECT_EQ(pixels->height(), 10);
    // Column 4095 reads source column 4095 * 5000 / 4096 = 4998, rounded down. The height of 10
    // fits and is not sampled.
    EXPECT_EQ(pixels->pixelAt(4095, 9)[0], wide.pixelAt(4095 * 5000 / 4096, 9)[0]);

    // Same size: the picture itself, no warning.
    log.clear();
    TTexture asIs(&small, true, false, TTextureLimits{false, 4096});
    EXPECT_EQ(asIs.uploadPixels(scratch, log.sink()), &small);
    EXPECT_EQ(log.count(logLevelWarning), 0);

    // No picture: nothing to upload.
    TTexture empty(nullptr, true, false, TTextureLimits{true, 4096});
    EXPECT_EQ(empty.uploadPixels(scratch, log.sink()), nullptr);
    EXPECT_EQ(empty.texWidth(), 0);
    EXPECT_FLOAT_EQ(empty.uMax(), 1);
}

TEST(TTexture, UploadStateAndPlacement) {
    const TImageData image = numbered(64, 32, true);
    TTexture texture(&image, true, true, TTextureLimits{false, 4096});
    EXPECT_TRUE(texture.needsUpload());
    EXPECT_EQ(texture.wrapS(), twClampToBorder);
    // Alpha is reported only after an upload, although the picture has it from the start.
    EXPECT_FALSE(texture.imageHasAlpha());
    texture.setUploaded(7);
    EXPECT_EQ(texture.glName(), 7u);
    EXPECT_TRUE(texture.imageHasAlpha());
    EXPECT_FALSE(texture.needsUpload());
    // A forgotten name asks for a new upload, while a failed upload ends the asking.
    texture.forgetGLName();
    EXPECT_TRUE(texture.needsUpload());
    texture.setUploadFailed();
    EXPECT_FALSE(texture.needsUpload());  // never tried again

    // At scale 1 the 64x32 picture fits and is centred: (100 - 64) / 2 = 18 and (100 - 32) / 2 =
    // 34.
    const TTexturePlacement fitted = texture.placeInRect(0, 0, 100, 100, 1);
    EXPECT_FLOAT_EQ(fitted.x, 18);
    EXPECT_FLOAT_EQ(fitted.y, 34);
    EXPECT_FLOAT_EQ(fitted.width, 64);
    EXPECT_FLOAT_EQ(fitted.height, 32);
    // Scale 4 would give 256x128, so the width is held at 100. The height follows as 50, which
    // puts y at 10 + (100 - 50) / 2 = 35.
    const TTexturePlacement grown = texture.placeInRect(10, 10, 100, 100, 4);
    EXPECT_FLOAT_EQ(grown.x, 10);
    EXPECT_FLOAT_EQ(grown.y, 35);
    EXPECT_FLOAT_EQ(grown.width, 100);
}

TEST(TTexture, LibraryEntriesGiveTheirWrapModes) {
    TLDTexture entry(TString("\\lib\\parts\\textures\\a.png"), true, false);
    const auto texture = makeLibraryTexture(entry, TTextureLimits{false, 4096});
    EXPECT_EQ(texture->wrapS(), twRepeat);
    EXPECT_EQ(texture->wrapT(), twClampToEdge);
    // Not loaded (or failed): no picture, so the polygons go without it.
    EXPECT_EQ(texture->image(), nullptr);
    TImageData scratch;
    EXPECT_EQ(texture->uploadPixels(scratch, nullptr), nullptr);
}

}  // namespace
