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
    // Odd row lengths; noise that does not compress, flat colour that does.
    struct Case {
        int width, height;
        bool alpha, noise;
    };
    for (const Case& c : {Case{5, 3, false, false}, Case{5, 3, true, false}, Case{301, 211, false, true},
                          Case{301, 211, true, true}, Case{640, 480, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << (c.alpha ? " RGBA" : " RGB"));
        TImageData image;
        ASSERT_TRUE(image.create(c.width, c.height, c.alpha));
        const size_t bytes = size_t(c.width) * c.height * image.bytesPerPixel();
        uint32_t seed = 12345;
        for (size_t i = 0; i < bytes; ++i) {
            seed = seed * 1103515245u + 12345u;
            image.pixels()[i] = c.noise ? uint8_t(seed >> 16) : c.width < 10 ? uint8_t(i * 7) : uint8_t(200);
        }
        std::string reason;
        const std::string path = dir.file("p.png");
        ASSERT_TRUE(writePngFile(image, path, reason)) << reason;
        const std::string file = zarvo_test::readBytes(path);
        TImageData back;
        ASSERT_TRUE(decodePng(file.data(), file.size(), back, reason)) << reason;
        EXPECT_EQ(back.width(), c.width);
        EXPECT_EQ(back.height(), c.height);
        EXPECT_EQ(back.hasAlpha(), c.alpha);
        EXPECT_TRUE(std::equal(image.pixels(), image.pixels() + bytes, back.pixels()));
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
