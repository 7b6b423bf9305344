// Small PNG files for tests: encoded in memory, and spoiled in the ways real files get spoiled.
// Users link a target that brings libpng (zarvo_foundation_image).
#pragma once

#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pngtest {

// A width x height picture whose pixel (x, y) has the bytes of pixelOf(x, y, channel).
inline uint8_t pixelOf(int x, int y, int channel) { return static_cast<uint8_t>(x * 16 + y * 4 + channel * 64 + 1); }

// Encodes a picture with the given libpng format (PNG_FORMAT_RGB, PNG_FORMAT_RGBA, PNG_FORMAT_GRAY, ...).
inline std::string encode(int width, int height, png_uint_32 format) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = format;
    const int channels = static_cast<int>(PNG_IMAGE_SAMPLE_CHANNELS(format));
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * channels);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                pixels[(static_cast<size_t>(y) * width + x) * channels + c] = pixelOf(x, y, c);
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr))
        return std::string();
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&image, &out[0], &size, 0, pixels.data(), 0, nullptr))
        return std::string();
    out.resize(size);
    return out;
}

inline uint32_t get32(const std::string& s, size_t at) {
    return (uint32_t(uint8_t(s[at])) << 24) | (uint32_t(uint8_t(s[at + 1])) << 16) | (uint32_t(uint8_t(s[at + 2])) << 8) |
           uint32_t(uint8_t(s[at + 3]));
}
inline void set32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
}

// The offset of the first chunk of the type (its length field), npos when there is none.
inline size_t findChunk(const std::string& png, const char* type) {
    size_t at = 8;
    while (at + 12 <= png.size()) {
        const uint32_t length = get32(png, at);
        if (png.compare(at + 4, 4, type) == 0)
            return at;
        at += 12 + length;
    }
    return std::string::npos;
}

// Recomputes the checksum of the chunk at the offset, so that a changed field reads as written.
inline void fixCrc(std::string& png, size_t chunk) {
    const uint32_t length = get32(png, chunk);
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + chunk + 4), length + 4);
    set32(png, chunk + 8 + length, static_cast<uint32_t>(crc));
}

// The picture with other size fields in its header (checksum made right).
inline std::string withSize(std::string png, uint32_t width, uint32_t height) {
    const size_t ihdr = findChunk(png, "IHDR");
    set32(png, ihdr + 8, width);
    set32(png, ihdr + 12, height);
    fixCrc(png, ihdr);
    return png;
}

}  // namespace pngtest
