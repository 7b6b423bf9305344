/*
 * Manages one packed pixel buffer together with its width, height and alpha flag, which have to
 * change together because row and pixel offsets are computed from them. create, resize and adopt
 * set the size only once the buffer is in place, and leave an empty image on failure. The pattern,
 * colour key and resampling code then works directly on those bytes, using create or resize when
 * it needs a different layout.
 */
#include "foundation/image/TImageData.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Pixels beyond this many bytes are refused rather than risked.
constexpr size_t maxImageBytes = size_t(1) << 30;

// The byte count of width x height pixels, or 0 when the size is not positive or too large.
size_t bytesFor(int width, int height, bool alpha) {
    if (width <= 0 || height <= 0)
        return 0;
    const size_t bpp = alpha ? 4u : 3u;
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * bpp;
    // Dividing back exposes a product that wrapped around in size_t. The limit itself is allowed:
    // 16384 x 16384 with alpha is exactly 1 << 30 bytes and passes, one more row does not.
    if (bytes / static_cast<size_t>(height) / bpp != static_cast<size_t>(width) || bytes > maxImageBytes)
        return 0;
    return bytes;
}

}  // namespace

bool TImageData::load(TLogSink*) { return false; }

bool TImageData::loadFromBuffer(const void*, size_t, TLogSink*) { return false; }

bool TImageData::create(int width, int height, bool alpha) {
    clear();
    const size_t bytes = bytesFor(width, height, alpha);
    if (bytes == 0)
        return false;
    try {
        pixels_.assign(bytes, 0);
    } catch (const std::bad_alloc&) {
        pixels_.clear();
        return false;
    }
    width_ = width;
    height_ = height;
    hasAlpha_ = alpha;
    return true;
}

// Keeps bytes, not pixel positions. Going from 2 x 2 to 3 x 2 in RGB, the old second row still
// starts at byte 6, which is now the third pixel of the first row. Use copyResized to keep the
// picture intact.
bool TImageData::resize(int width, int height, bool alpha) {
    if (pixels_.empty())
        return create(width, height, alpha);
    if (width == width_ && height == height_ && alpha == hasAlpha_)
        return true;
    const size_t bytes = bytesFor(width, height, alpha);
    if (bytes == 0) {
        clear();
        return false;
    }
    try {
        pixels_.resize(bytes, 0);
    } catch (const std::bad_alloc&) {
        clear();
        return false;
    }
    width_ = width;
    height_ = height;
    hasAlpha_ = alpha;
    return true;
}

bool TImageData::adopt(int width, int height, bool alpha, std::vector<uint8_t>&& pixels) {
    clear();
    if (width <= 0 || height <= 0 ||
        pixels.size() / static_cast<size_t>(height) / (alpha ? 4u : 3u) != static_cast<size_t>(width) ||
        pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * (alpha ? 4u : 3u))
        return false;
    // The move happens only after the size check, so a refused vector stays with the caller
    // unchanged.
    pixels_ = std::move(pixels);
    width_ = width;
    height_ = height;
    hasAlpha_ = alpha;
    return true;
}

void TImageData::clear() {
    release();
    hasAlpha_ = false;
}

void TImageData::release() {
    // Swapping with a temporary gives the memory back; clearing the vector would keep its
    // capacity.
    std::vector<uint8_t>().swap(pixels_);
    width_ = height_ = 0;
}

void TImageData::fillPattern(int kind) {
    if (kind != fillBlack && kind != fillCross && kind != fillChecker)
        return;
    const int bpp = bytesPerPixel();
    for (int y = 0; y < height_; ++y) {
        uint8_t* row = pixels_.data() + static_cast<size_t>(y) * rowBytes();
        for (int x = 0; x < width_; ++x) {
            bool on = false;
            if (kind == fillCross) {
                // Both diagonals, scaled to the longer side so that a cross shows on any shape;
                // on a square exactly the pixels x == y and x == width - 1 - y.
                const long long a = static_cast<long long>(x) * height_;
                const long long b = static_cast<long long>(y) * width_;
                const long long c = static_cast<long long>(width_ - 1 - x) * height_;
                const long long span = width_ > height_ ? width_ : height_;
                // Compares squares to avoid taking absolute values. For 8 x 4 the span is 8: in
                // row 0, b is 0 and a is 4x, so x = 0 and 1 are lit, and the other diagonal lights
                // 6 and 7.
                on = (a - b) * (a - b) < span * span || (c - b) * (c - b) < span * span;
            } else if (kind == fillChecker) {
                on = (x + y) % 2 == 0;
            }
            std::memset(row + static_cast<size_t>(x) * bpp, on ? 255 : 0, static_cast<size_t>(bpp));
        }
    }
}

void TImageData::applyColorKey() {
    if (isEmpty())
        return;
    const size_t count = static_cast<size_t>(width_) * static_cast<size_t>(height_);
    // The key is copied out because the conversion below can move the buffer and overwrites the
    // first pixel.
    const uint8_t key[3] = {pixels_[0], pixels_[1], pixels_[2]};
    if (hasAlpha_) {
        for (size_t i = 0; i < count; ++i)
            if (pixels_[i * 4 + 3] != 255)
                return;  // the picture brings its own transparency
        for (size_t i = 0; i < count; ++i) {
            uint8_t* p = &pixels_[i * 4];
            if (p[0] == key[0] && p[1] == key[1] && p[2] == key[2])
                p[3] = 0;
        }
        return;
    }
    // Here resize serves only to enlarge the buffer: the RGB bytes stay packed at its start, still
    // 3 per pixel, until the loop spreads them out. If it fails, the image is left empty.
    if (!resize(width_, height_, true))
        return;
    // In place from the last pixel to the first: an RGBA pixel never overwrites an RGB pixel
    // that is still to be read.
    for (size_t i = count; i-- > 0;) {
        // All three bytes are read before any write because the ranges can overlap: pixel 1 is
        // read from bytes 3 to 5 and written to 4 to 7.
        const uint8_t r = pixels_[i * 3], g = pixels_[i * 3 + 1], b = pixels_[i * 3 + 2];
        uint8_t* p = &pixels_[i * 4];
        p[0] = r;
        p[1] = g;
        p[2] = b;
        p[3] = (r == key[0] && g == key[1] && b == key[2]) ? 0 : 255;
    }
}

bool TImageData::copyResized(const TImageData& source, int width, int height) {
    // create below clears this image, so resizing an image from itself has to work from a copy.
    if (&source == this) {
        const TImageData original(source);
        return copyResized(original, width, height);
    }
    if (!create(width, height, source.hasAlpha()))
        return false;
    if (source.isEmpty())
        return true;
    const int bpp = bytesPerPixel();
    const int sw = source.width(), sh = source.height();
    const int copyW = std::min(width, sw);
    const int copyH = std::min(height, sh);
    for (int y = 0; y < copyH; ++y) {
        // Scaling down from 5 rows to 2 takes source rows 0 and 2 (1 * 5 / 2). As y stays below
        // height, the result stays below sh; the wide type keeps the product from overflowing.
        const int sy = height < sh ? static_cast<int>(static_cast<long long>(y) * sh / height) : y;
        uint8_t* dst = pixels_.data() + static_cast<size_t>(y) * rowBytes();
        if (width >= sw) {
            // Whole rows can be copied because create used the source's alpha flag, so both images
            // have the same bytes per pixel.
            std::memcpy(dst, source.pixelAt(0, sy), source.rowBytes());
            continue;
        }
        for (int x = 0; x < copyW; ++x) {
            const int sx = static_cast<int>(static_cast<long long>(x) * sw / width);
            std::memcpy(dst + static_cast<size_t>(x) * bpp, source.pixelAt(sx, sy), static_cast<size_t>(bpp));
        }
    }
    // The margin beyond the picture: opaque black (the bytes are 0 already).
    if (hasAlpha_)
        for (int y = 0; y < height; ++y)
            for (int x = (y < copyH ? copyW : 0); x < width; ++x)
                pixelAt(x, y)[3] = 255;
    return true;
}
