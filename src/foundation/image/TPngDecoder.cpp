#include "foundation/image/TPngDecoder.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "foundation/image/TImageData.h"

// libpng reports errors by longjmp. Only the two small functions below call setjmp, and
// between their setjmp and any longjmp no object with a destructor is alive: the buffers
// belong to decodePng, whose frame is never jumped over.

namespace {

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

struct TPngHeader {
    png_uint_32 width;
    png_uint_32 height;
    bool alpha;
    size_t rowBytes;
};

// Reads the header and sets the conversions to 8-bit RGB(A).
bool readHeader(png_structp png, png_infop info, TPngHeader* header) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_user_limits(png, pngMaxSide, pngMaxSide);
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
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    header->width = png_get_image_width(png, info);
    header->height = png_get_image_height(png, info);
    header->alpha = (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) != 0;
    header->rowBytes = png_get_rowbytes(png, info);
    return true;
}

bool readRows(png_structp png, png_infop info, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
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
    std::vector<png_bytep> rows;
    if (!readHeader(png, info, &header)) {
        reason = src.message;
    } else if (header.width == 0 || header.height == 0) {
        reason = "the picture has no size";
    } else if (header.rowBytes != static_cast<size_t>(header.width) * (header.alpha ? 4u : 3u)) {
        reason = "unsupported pixel format";
    } else if (!out.create(static_cast<int>(header.width), static_cast<int>(header.height), header.alpha)) {
        reason = "the picture is too large";
    } else {
        rows.resize(header.height);
        for (png_uint_32 y = 0; y < header.height; ++y)
            rows[y] = out.pixels() + static_cast<size_t>(y) * out.rowBytes();
        ok = readRows(png, info, rows.data());
        if (!ok)
            reason = src.message;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok)
        out.clear();
    return ok;
}
