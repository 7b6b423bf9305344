#include "foundation/image/TPngDecoder.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "foundation/image/TImageData.h"

// libpng reports errors by longjmp. Only the small functions below call setjmp, and between
// their setjmp and any longjmp no object with a destructor is alive in their frames: the
// buffers belong to decodePng, whose frame is never jumped over.

namespace {

// No deflate stream expands more than 1032 times, plus a few bytes for tiny streams.
constexpr uint64_t kMaxInflateRatio = 1032;
constexpr uint64_t kInflateSlack = 1024;
// Largest ancillary chunk libpng may allocate for (text, profiles).
constexpr png_alloc_size_t kMaxChunkAlloc = png_alloc_size_t(8) << 20;
// First allocation of the decoded rows; the buffer then doubles as rows arrive.
constexpr size_t kFirstRowsAlloc = size_t(64) << 10;

struct TPngSource {
    const unsigned char* data;
    size_t size;
    size_t pos;
    char message[160];
};

void onError(png_structp png, png_const_charp message) {
    auto* src = static_cast<TPngSource*>(png_get_error_ptr(png));
    if (src) {
        std::strncpy(src->message, message ? message : "unknown error", sizeof src->message - 1);
        src->message[sizeof src->message - 1] = '\0';
    }
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

void readBytes(png_structp png, png_bytep out, png_size_t count) {
    auto* src = static_cast<TPngSource*>(png_get_io_ptr(png));
    if (count > src->size - src->pos)
        png_error(png, "the data end too early");
    std::memcpy(out, src->data + src->pos, count);
    src->pos += count;
}

uint32_t be32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// What the chunk walk learns before libpng reads anything.
struct TChunkScan {
    uint64_t idatBytes = 0;  // compressed pixel data
    // The header's fields, when the first chunk is a header of the right length.
    bool haveHeader = false;
    uint32_t width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
};

// Walks the chunks up to the end chunk: every announced length must fit the bytes that are
// there, so that nothing is allocated or awaited for data the file does not hold.
bool scanChunks(const unsigned char* bytes, size_t size, TChunkScan& scan, std::string& reason) {
    size_t pos = 8;
    for (;;) {
        if (size - pos < 8) {
            reason = "the data end too early";
            return false;
        }
        const uint32_t length = be32(bytes + pos);
        char type[5];
        for (int i = 0; i < 4; ++i) {
            const unsigned char c = bytes[pos + 4 + size_t(i)];
            type[i] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ? char(c) : '?';
        }
        type[4] = '\0';
        if (length > 0x7FFFFFFFu || size - pos < 12 || length > size - pos - 12) {
            reason = std::string("chunk \"") + type + "\" announces " + std::to_string(length) +
                     " bytes, more than the file holds";
            return false;
        }
        const unsigned char* data = bytes + pos + 8;
        if (pos == 8 && std::memcmp(type, "IHDR", 4) == 0 && length == 13) {
            scan.haveHeader = true;
            scan.width = be32(data);
            scan.height = be32(data + 4);
            scan.bitDepth = data[8];
            scan.colorType = data[9];
            scan.interlace = data[12];
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            scan.idatBytes += length;
        }
        pos += 12 + size_t(length);
        if (std::memcmp(type, "IEND", 4) == 0)
            return true;
    }
}

// Bytes of filtered rows (a filter byte and the packed samples of each row) the header asks
// the compressed data for; 0 when the header's fields make no picture.
uint64_t filteredBytes(const TChunkScan& scan) {
    int samples = 0;
    switch (scan.colorType) {
    case 0: samples = 1; break;
    case 2: samples = 3; break;
    case 3: samples = 1; break;
    case 4: samples = 2; break;
    case 6: samples = 4; break;
    default: return 0;
    }
    const uint64_t bits = uint64_t(samples) * uint64_t(scan.bitDepth);
    auto rows = [bits](uint64_t width, uint64_t height) {
        return width == 0 || height == 0 ? 0 : height * (1 + (width * bits + 7) / 8);
    };
    if (scan.interlace == 0)
        return rows(scan.width, scan.height);
    // the seven passes of the interlaced order: first column and row, and their steps
    static const int pass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                   {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    uint64_t total = 0;
    for (const auto& p : pass) {
        const uint64_t w = scan.width > uint32_t(p[0]) ? (scan.width - p[0] + p[2] - 1) / p[2] : 0;
        const uint64_t h = scan.height > uint32_t(p[1]) ? (scan.height - p[1] + p[3] - 1) / p[3] : 0;
        total += rows(w, h);
    }
    return total;
}

// How many bytes the compressed pixel data give, counting no further than limit: the data
// are inflated into a small scratch buffer, nothing is kept.
uint64_t inflatedBytes(const unsigned char* bytes, size_t size, uint64_t limit) {
    z_stream z;
    std::memset(&z, 0, sizeof z);
    if (inflateInit(&z) != Z_OK)
        return 0;
    unsigned char scratch[1 << 15];
    uint64_t produced = 0;
    bool done = false;
    for (size_t pos = 8; !done && size - pos >= 12;) {
        const uint32_t length = be32(bytes + pos);
        const bool idat = std::memcmp(bytes + pos + 4, "IDAT", 4) == 0;
        const bool end = std::memcmp(bytes + pos + 4, "IEND", 4) == 0;
        if (idat) {
            z.next_in = const_cast<Bytef*>(bytes + pos + 8);
            z.avail_in = length;
            while (!done && z.avail_in > 0) {
                z.next_out = scratch;
                z.avail_out = sizeof scratch;
                const int rc = inflate(&z, Z_NO_FLUSH);
                produced += sizeof scratch - z.avail_out;
                done = rc != Z_OK || produced >= limit;
            }
        }
        pos += 12 + size_t(length);
        done = done || end;
    }
    inflateEnd(&z);
    return produced;
}

struct TPngHeader {
    png_uint_32 width;
    png_uint_32 height;
    bool alpha;
    bool interlaced;
    size_t rowBytes;
};

// Reads the header and sets the conversions to 8-bit RGB(A).
bool readHeader(png_structp png, png_infop info, TPngHeader* header) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_user_limits(png, pngMaxSide, pngMaxSide);
    png_set_chunk_malloc_max(png, kMaxChunkAlloc);
    png_read_info(png, info);
    const int colorType = png_get_color_type(png, info);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    header->interlaced = png_set_interlace_handling(png) > 1;
    png_read_update_info(png, info);
    header->width = png_get_image_width(png, info);
    header->height = png_get_image_height(png, info);
    header->alpha = (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) != 0;
    header->rowBytes = png_get_rowbytes(png, info);
    return true;
}

// The interlaced order revisits every row in each pass: the whole picture is there at once.
bool readAllRows(png_structp png, png_infop info, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    png_read_end(png, info);
    return true;
}

// Rows in order, each appended to pixels as it is decoded: damaged or missing data end the
// read with no more memory taken than the rows before them.
bool readRowsInOrder(png_structp png, png_infop info, png_uint_32 height, size_t rowBytes,
                     std::vector<uint8_t>* pixels) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    const size_t total = size_t(height) * rowBytes;
    for (png_uint_32 y = 0; y < height; ++y) {
        const size_t used = pixels->size();
        if (used + rowBytes > pixels->capacity()) {
            size_t want = pixels->capacity() * 2;
            if (want < kFirstRowsAlloc)
                want = kFirstRowsAlloc;
            pixels->reserve(want < total ? want : total);  // may throw bad_alloc: no libpng frame inside
        }
        pixels->resize(used + rowBytes);
        png_read_row(png, pixels->data() + used, nullptr);
    }
    png_read_end(png, info);
    return true;
}

}  // namespace

bool decodePng(const void* data, size_t size, TImageData& out, std::string& reason) {
    out.clear();
    reason.clear();
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (!bytes || size < 8 || png_sig_cmp(bytes, 0, 8) != 0) {
        reason = "not PNG data";
        return false;
    }
    TChunkScan scan;
    if (!scanChunks(bytes, size, scan, reason))
        return false;
    if (scan.haveHeader && (scan.width == 0 || scan.height == 0)) {
        reason = "the picture has no size";
        return false;
    }
    if (scan.haveHeader && scan.width > 0 && scan.height > 0 && scan.width <= uint32_t(pngMaxSide) &&
        scan.height <= uint32_t(pngMaxSide) &&
        filteredBytes(scan) > scan.idatBytes * kMaxInflateRatio + kInflateSlack) {
        reason = "the pixel data are too short for a picture of " + std::to_string(scan.width) + " x " +
                 std::to_string(scan.height);
        return false;
    }

    TPngSource src{bytes, size, 0, {0}};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &src, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(png ? &png : nullptr, nullptr, nullptr);
        reason = "out of memory";
        return false;
    }
    png_set_read_fn(png, &src, readBytes);

    bool ok = false;
    TPngHeader header{};
    std::vector<uint8_t> pixels;
    std::vector<png_bytep> rows;
    try {
        if (!readHeader(png, info, &header)) {
            reason = src.message;
        } else if (header.width == 0 || header.height == 0) {
            reason = "the picture has no size";
        } else if (header.rowBytes != static_cast<size_t>(header.width) * (header.alpha ? 4u : 3u)) {
            reason = "unsupported pixel format";
        } else if (header.interlaced && inflatedBytes(bytes, size, filteredBytes(scan)) < filteredBytes(scan)) {
            reason = "the pixel data end before the picture's last pass";
        } else if (header.interlaced) {
            pixels.resize(size_t(header.height) * header.rowBytes);
            rows.resize(header.height);
            for (png_uint_32 y = 0; y < header.height; ++y)
                rows[y] = pixels.data() + size_t(y) * header.rowBytes;
            ok = readAllRows(png, info, rows.data());
            if (!ok)
                reason = src.message;
        } else {
            ok = readRowsInOrder(png, info, header.height, header.rowBytes, &pixels);
            if (!ok)
                reason = src.message;
        }
    } catch (const std::bad_alloc&) {
        ok = false;
        reason = "the picture is too large";
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (ok &&
        !out.adopt(static_cast<int>(header.width), static_cast<int>(header.height), header.alpha, std::move(pixels))) {
        ok = false;
        reason = "the picture is too large";
    }
    if (!ok)
        out.clear();
    return ok;
}
