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
    return (uint32_t(uint8_t(s[at])) << 24) | (uint32_t(uint8_t(s[at + 1])) << 16) |
           (uint32_t(uint8_t(s[at + 2])) << 8) | uint32_t(uint8_t(s[at + 3]));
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

inline std::string chunk(const char* type, const std::string& data) {
    std::string out(4, '\0');
    set32(out, 0, static_cast<uint32_t>(data.size()));
    out += std::string(type, 4) + data + std::string(4, '\0');
    fixCrc(out, 0);
    return out;
}

// A picture written chunk by chunk: rows of raw bytes (each gets filter 0), the header fields
// as given, extra chunks (PLTE, tRNS, ...) between header and data.
inline std::string rawPng(uint32_t width, uint32_t height, int bitDepth, int colorType,
                          const std::vector<std::string>& rows, const std::string& extra = std::string()) {
    std::string header(13, '\0');
    set32(header, 0, width);
    set32(header, 4, height);
    header[8] = static_cast<char>(bitDepth);
    header[9] = static_cast<char>(colorType);
    std::string raw;
    for (const std::string& row : rows)
        raw += '\0' + row;
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    compress(reinterpret_cast<Bytef*>(&packed[0]), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
             static_cast<uLong>(raw.size()));
    packed.resize(packedSize);
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + extra + chunk("IDAT", packed) +
           chunk("IEND", std::string());
}

}  // namespace pngtest
