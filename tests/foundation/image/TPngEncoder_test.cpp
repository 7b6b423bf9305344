// PNG files written from pictures read back as the same pixels; an empty picture or a folder
// that does not exist is refused with a reason and leaves no file.
#include "foundation/image/TPngEncoder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/image/TImageData.h"
#include "foundation/image/TPngDecoder.h"
#include "support/TestSupport.h"

TEST(TPngEncoder, PicturesRoundTripAndBadTargetsAreRefused) {
    zarvo_test::TempDir dir;
    for (bool alpha : {false, true}) {
        SCOPED_TRACE(alpha ? "RGBA" : "RGB");
        TImageData image;
        ASSERT_TRUE(image.create(5, 3, alpha));  // odd row length
        for (size_t i = 0; i < size_t(5 * 3 * image.bytesPerPixel()); ++i)
            image.pixels()[i] = uint8_t(i * 7);
        std::string reason;
        const std::string path = dir.file(alpha ? "a.png" : "b.png");
        ASSERT_TRUE(writePngFile(image, path, reason)) << reason;
        const std::string bytes = zarvo_test::readBytes(path);
        TImageData back;
        ASSERT_TRUE(decodePng(bytes.data(), bytes.size(), back, reason)) << reason;
        EXPECT_EQ(back.width(), 5);
        EXPECT_EQ(back.height(), 3);
        EXPECT_EQ(back.hasAlpha(), alpha);
        EXPECT_TRUE(std::equal(image.pixels(), image.pixels() + 5 * 3 * image.bytesPerPixel(), back.pixels()));
    }
    TImageData empty;
    std::string reason;
    EXPECT_FALSE(writePngFile(empty, dir.file("empty.png"), reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.file("empty.png")));
    TImageData one;
    ASSERT_TRUE(one.create(1, 1, false));
    reason.clear();
    EXPECT_FALSE(writePngFile(one, dir.file("no/such/folder/x.png"), reason));
    EXPECT_FALSE(reason.empty());
}
