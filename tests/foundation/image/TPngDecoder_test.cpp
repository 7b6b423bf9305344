/*
 * Feeds decodePng PNG files built in memory and checks the pixels it returns or the reason it
 * gives for refusing them. Files come from pngtest::encode, from raw rows, or from a good file
 * whose bytes are changed at offsets found by chunk name. A changed chunk has its checksum
 * recomputed where the test is about the content, so that the checksum is not what fails. On
 * success the tests compare size, alpha and channel values; on failure they want a non-empty
 * reason and an empty image.
 */
#include "foundation/image/TPngDecoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/image/TImageData.h"
#include "support/MemoryCap.h"
#include "support/PngFixture.h"

namespace {

using pngtest::pixelOf;

// Grey input must come out with its one value repeated in R, G and B, so each colour channel is
// compared with source channel 0.
TEST(TPngDecoder, DecodesEveryColourFormatTo8BitRgbOrRgba) {
    struct Case {
        const char* name;
        png_uint_32 format;
        bool alpha;
        bool grey;
    };
    const Case cases[] = {
        {"rgb", PNG_FORMAT_RGB, false, false},
        {"rgba", PNG_FORMAT_RGBA, true, false},
        {"grey", PNG_FORMAT_GRAY, false, true},
        {"grey with alpha", PNG_FORMAT_GA, true, true},
    };
    for (const Case& c : cases) {
        const std::string png = pngtest::encode(5, 3, c.format);
        ASSERT_FALSE(png.empty()) << c.name;
        TImageData image;
        std::string reason;
        ASSERT_TRUE(decodePng(png.data(), png.size(), image, reason)) << c.name << ": " << reason;
        EXPECT_EQ(image.width(), 5) << c.name;
        EXPECT_EQ(image.height(), 3) << c.name;
        EXPECT_EQ(image.hasAlpha(), c.alpha) << c.name;
        // Rows top first, packed: pixel (4, 2) is the last one.
        const uint8_t* p = image.pixelAt(4, 2);
        // No padding between rows: for RGB, pixel (4, 2) starts at byte (2 * 5 + 4) * 3 = 42, for
        // RGBA at 56.
        EXPECT_EQ(p, image.pixels() + (2 * 5 + 4) * image.bytesPerPixel()) << c.name;
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_EQ(p[ch], pixelOf(4, 2, c.grey ? 0 : ch)) << c.name << " channel " << ch;
        if (c.alpha) {
            // The source alpha is channel 1 in grey with alpha but channel 3 in RGBA; the decoded
            // one is at index 3 for both.
            EXPECT_EQ(p[3], pixelOf(4, 2, c.grey ? 1 : 3)) << c.name;
        }
    }
}

TEST(TPngDecoder, TransparentColoursBecomeAlphaAndWideChannelsNarrow) {
    using pngtest::chunk;
    using pngtest::rawPng;
    struct Case {
        const char* name;
        std::string png;
        bool alpha;
        std::vector<int> first, second;  // R G B (A) of pixels (0, 0) and (1, 0)
    };
    // Lengths are given because the data hold zero bytes, which would end a plain literal. The
    // palette is red, green, blue; the tRNS chunk covers entry 0 only, and PNG treats entries it
    // leaves out as opaque.
    const std::string palette =
        chunk("PLTE", std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF", 9)) + chunk("tRNS", std::string("\x00", 1));
    // The 16-bit case expects the high byte of each sample: 0x03E8 (1000) gives 3, where rounding
    // 1000 / 257 would give 4. In the grey case 0x40 starts with the bits 0 and 1, which widen to
    // 0 and 255.
    const Case cases[] = {
        // 2-bit palette indices 0 1 2 3; entry 0 is transparent, the others opaque.
        {"palette with a transparent entry",
         rawPng(3, 1, 2, 3, {std::string("\x18", 1)}, palette),
         true,
         {255, 0, 0, 0},
         {0, 255, 0, 255}},
        {"rgb with a transparent colour",
         rawPng(2, 1, 8, 2, {std::string("\x01\x02\x03\x01\x02\x04", 6)},
                chunk("tRNS", std::string("\0\x01\0\x02\0\x03", 6))),
         true,
         {1, 2, 3, 0},
         {1, 2, 4, 255}},
        {"16-bit rgb",
         rawPng(2, 1, 16, 2, {std::string("\xFF\xFF\x00\x00\x03\xE8\x00\x00\x75\x30\xFF\xFF", 12)}),
         false,
         {255, 0, 3},
         {0, 117, 255}},
        {"1-bit grey", rawPng(2, 1, 1, 0, {std::string("\x40", 1)}), false, {0, 0, 0}, {255, 255, 255}},
    };
    for (const Case& c : cases) {
        TImageData image;
        std::string reason;
        ASSERT_TRUE(decodePng(c.png.data(), c.png.size(), image, reason)) << c.name << ": " << reason;
        EXPECT_EQ(image.hasAlpha(), c.alpha) << c.name;
        // The length of first sets how many channels are compared, so second must be as long: four
        // values with alpha, three without.
        for (size_t ch = 0; ch < c.first.size(); ++ch) {
            EXPECT_EQ(image.pixelAt(0, 0)[ch], c.first[ch]) << c.name << " channel " << ch;
            EXPECT_EQ(image.pixelAt(1, 0)[ch], c.second[ch]) << c.name << " channel " << ch;
        }
    }
}

TEST(TPngDecoder, DamagedDataFailsWithAReasonAndAnEmptyImage) {
    const std::string good = pngtest::encode(16, 8, PNG_FORMAT_RGBA);
    ASSERT_FALSE(good.empty());
    const size_t ihdr = pngtest::findChunk(good, "IHDR");
    const size_t idat = pngtest::findChunk(good, "IDAT");
    // npos + 10 would wrap round to 9, and the loop below would damage the wrong bytes.
    ASSERT_NE(idat, std::string::npos);

    std::string badCrc = good;
    // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum, and findChunk
    // gives the offset of the length. Offset 9 is thus the second byte of the width.
    badCrc[ihdr + 9] ^= 0x01;  // header field changed, checksum left as it was
    std::string badData = good;
    // Data start at offset 8 with the two-byte zlib header; the damage begins behind it, in the
    // compressed stream. With the checksum made right again, only decompression can notice.
    for (size_t i = idat + 10; i < idat + 14; ++i)
        badData[i] = static_cast<char>(badData[i] ^ 0x5A);
    pngtest::fixCrc(badData, idat);
    std::string bitDepth = good;
    // Offset 16 is 8 bytes of length and type, then 8 bytes of width and height.
    bitDepth[ihdr + 16] = 3;  // no such bit depth
    pngtest::fixCrc(bitDepth, ihdr);

    struct Case {
        const char* name;
        std::string bytes;
    };
    // An end chunk carries no data, so the 12 bytes cut off the end are its length, type and
    // checksum.
    const Case cases[] = {
        {"empty", std::string()},
        {"not a PNG", std::string("0 !TEXMAP is not a picture at all")},
        {"signature only", good.substr(0, 8)},
        {"cut inside the header", good.substr(0, ihdr + 10)},
        {"cut before the pixel data", good.substr(0, idat)},
        {"cut inside the pixel data", good.substr(0, idat + 12)},
        {"cut before the end chunk", good.substr(0, good.size() - 12)},
        {"header checksum wrong", badCrc},
        {"pixel data damaged", badData},
        {"unknown bit depth", bitDepth},
        {"width zero", pngtest::withSize(good, 0, 8)},
        {"height zero", pngtest::withSize(good, 16, 0)},
        {"larger than the data", pngtest::withSize(good, 64, 64)},
        {"wider than any texture", pngtest::withSize(good, pngMaxSide + 1, 8)},
        {"huge both ways", pngtest::withSize(good, 0x7FFFFFFF, 0x7FFFFFFF)},
    };
    for (const Case& c : cases) {
        TImageData image;
        // A fresh image is empty already; filling it first makes the checks below show that
        // decodePng cleared it.
        image.create(2, 2, false);  // emptied by a failure
        std::string reason;
        EXPECT_FALSE(decodePng(c.bytes.data(), c.bytes.size(), image, reason)) << c.name;
        EXPECT_FALSE(reason.empty()) << c.name;
        EXPECT_TRUE(image.isEmpty()) << c.name;
        EXPECT_EQ(image.pixels(), nullptr) << c.name;
    }
    TImageData image;
    std::string reason;
    // A null pointer is refused even though the size claims 100 bytes.
    EXPECT_FALSE(decodePng(nullptr, 100, image, reason));
    // The intact file still decodes after all that.
    EXPECT_TRUE(decodePng(good.data(), good.size(), image, reason)) << reason;
}

}  // namespace

namespace {

using pngtest::chunk;

std::string signature() { return std::string("\x89PNG\r\n\x1a\n", 8); }

// Bytes 10 and 11, the compression and filter methods, stay zero, the one value PNG defines for
// each.
std::string header(uint32_t width, uint32_t height, int bitDepth, int colorType, int interlace) {
    std::string h(13, '\0');
    pngtest::set32(h, 0, width);
    pngtest::set32(h, 4, height);
    h[8] = static_cast<char>(bitDepth);
    h[9] = static_cast<char>(colorType);
    h[12] = static_cast<char>(interlace);
    return chunk("IHDR", h);
}

// Bytes no decompressor takes for long (a fixed seed: the same every run).
std::string noise(size_t size) {
    std::string out(size, '\0');
    // The seed must not be zero: shifts and exclusive-ors would keep a zero state at zero for
    // good.
    uint32_t x = 2463534242u;
    for (char& c : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x);
    }
    return out;
}

// Each file is small but announces far more than it holds; 16384 x 16384 RGBA alone would take 1
// GiB.
TEST(TPngDecoder, HostileSizesAreRefusedBeforeMemoryIsTaken) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;  // part of the reason
    };
    std::string bigText = signature() + header(16, 16, 8, 2, 0);
    bigText += std::string("\x80\x00\x00\x00tEXt", 8);  // 2 GiB of text announced, none there
    std::string tiny = signature() + header(16384, 16384, 8, 6, 0) +
                       chunk("IDAT", std::string("\x78\x9c\x03\x00\x00", 5)) + chunk("IEND", std::string());
    // 800 kB of data that are no deflate stream: enough, by their size, for 16k x 16k RGB
    const std::string junk = noise(800000);
    const Case cases[] = {
        {"41 bytes announcing a 2 GiB text", bigText, "chunk \"tEXt\" announces 2147483648 bytes"},
        {"62 bytes declaring 16k x 16k", tiny, "too short for a picture of 16384 x 16384"},
        {"16k x 16k of junk", signature() + header(16384, 16384, 8, 2, 0) + chunk("IDAT", junk) + chunk("IEND", ""),
         ""},
        {"16k x 16k interlaced junk",
         signature() + header(16384, 16384, 8, 2, 1) + chunk("IDAT", junk) + chunk("IEND", ""),
         "end before the picture's last pass"},
        {"a chunk longer than the rest",
         signature() + header(4, 4, 8, 2, 0) + std::string("\x00\x00\x10\x00IDAT", 8) + std::string(100, 'x'),
         "chunk \"IDAT\" announces 4096 bytes, more than the file holds"},
    };
    // Signature 8, header chunk 13 + 12 and the text's length and type 8 make 41. The second file
    // has 8 + 25, then 5 + 12 of data and 12 of end chunk: 62.
    EXPECT_EQ(cases[0].bytes.size(), 41u);
    EXPECT_EQ(cases[1].bytes.size(), 62u);
    for (const Case& c : cases) {
        EXPECT_UNDER_MEMORY_CAP([&] {
            TImageData image;
            std::string reason;
            EXPECT_FALSE(decodePng(c.bytes.data(), c.bytes.size(), image, reason)) << c.name;
            // An empty expected part is found in any string, so for plain junk only the next check
            // says something about the reason.
            EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
            EXPECT_FALSE(reason.empty()) << c.name;
            EXPECT_TRUE(image.isEmpty()) << c.name;
        });
    }
}

TEST(TPngDecoder, InterlacedAndSplitDataDecode) {
    // Two pixels: the first in the first pass, the second in the sixth; the data in three chunks
    // behind a text.
    std::string png = pngtest::rawPng(2, 1, 8, 2, {std::string("\x01\x02\x03", 3), std::string("\x04\x05\x06", 3)});
    const size_t ihdr = pngtest::findChunk(png, "IHDR");
    // The interlace byte is the last of the header's 13. Setting it to 1 selects Adam7, where each
    // pass has rows of its own; that is why a picture one row high is given two rows.
    png[ihdr + 8 + 12] = 1;
    pngtest::fixCrc(png, ihdr);
    const size_t idat = pngtest::findChunk(png, "IDAT");
    const std::string data = png.substr(idat + 8, pngtest::get32(png, idat));
    // PNG reads consecutive IDAT chunks as one stream. The cuts after 3 and 7 bytes fall inside
    // it, so no chunk can be decompressed by itself.
    const std::string split = png.substr(0, idat) + chunk("tEXt", std::string("Comment\0x", 9)) +
                              chunk("IDAT", data.substr(0, 3)) + chunk("IDAT", data.substr(3, 4)) +
                              chunk("IDAT", data.substr(7)) + chunk("IEND", std::string());
    TImageData image;
    std::string reason;
    ASSERT_TRUE(decodePng(split.data(), split.size(), image, reason)) << reason;
    ASSERT_EQ(image.width(), 2);
    EXPECT_EQ(image.pixelAt(0, 0)[0], 1);
    EXPECT_EQ(image.pixelAt(1, 0)[2], 6);
}

}  // namespace
