#include "foundation/image/TImageData.h"

#include <cstring>
#include <new>

namespace {

// Pixels beyond this many bytes are refused rather than risked.
constexpr size_t maxImageBytes = size_t(1) << 30;

}  // namespace

bool TImageData::create(int width, int height, bool alpha) {
    clear();
    if (width <= 0 || height <= 0)
        return false;
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * (alpha ? 4u : 3u);
    if (bytes / static_cast<size_t>(height) / (alpha ? 4u : 3u) != static_cast<size_t>(width) || bytes > maxImageBytes)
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

bool TImageData::adopt(int width, int height, bool alpha, std::vector<uint8_t>&& pixels) {
    clear();
    if (width <= 0 || height <= 0 ||
        pixels.size() / static_cast<size_t>(height) / (alpha ? 4u : 3u) != static_cast<size_t>(width) ||
        pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * (alpha ? 4u : 3u))
        return false;
    pixels_ = std::move(pixels);
    width_ = width;
    height_ = height;
    hasAlpha_ = alpha;
    return true;
}

void TImageData::clear() {
    std::vector<uint8_t>().swap(pixels_);
    width_ = height_ = 0;
    hasAlpha_ = false;
}

void TImageData::fillPattern(int kind) {
    const int bpp = bytesPerPixel();
    for (int y = 0; y < height_; ++y) {
        uint8_t* row = pixels_.data() + static_cast<size_t>(y) * rowBytes();
        for (int x = 0; x < width_; ++x) {
            bool on = false;
            if (kind == fillCross) {
                // Both diagonals, scaled to the longer side so that a cross shows on any shape.
                const long long a = static_cast<long long>(x) * height_;
                const long long b = static_cast<long long>(y) * width_;
                const long long c = static_cast<long long>(width_ - 1 - x) * height_;
                const long long span = width_ > height_ ? width_ : height_;
                on = (a - b) * (a - b) < span * span || (c - b) * (c - b) < span * span;
            } else if (kind == fillChecker) {
                on = (x + y) % 2 == 0;
            }
            uint8_t* p = row + static_cast<size_t>(x) * bpp;
            const uint8_t v = on ? 255 : 0;
            p[0] = p[1] = p[2] = v;
            if (hasAlpha_)
                p[3] = (kind == fillChecker) ? 255 : v;
        }
    }
}

bool TImageData::copyResized(const TImageData& source, int width, int height) {
    if (!create(width, height, source.hasAlpha()))
        return false;
    if (source.isEmpty())
        return true;
    const int bpp = bytesPerPixel();
    const int copyW = width < source.width() ? width : source.width();
    const int copyH = height < source.height() ? height : source.height();
    for (int y = 0; y < copyH; ++y) {
        const int sy =
            height < source.height() ? static_cast<int>(static_cast<long long>(y) * source.height() / height) : y;
        uint8_t* dst = pixels_.data() + static_cast<size_t>(y) * rowBytes();
        if (width >= source.width()) {
            std::memcpy(dst, source.pixelAt(0, sy), source.rowBytes());
            continue;
        }
        for (int x = 0; x < copyW; ++x) {
            const int sx = static_cast<int>(static_cast<long long>(x) * source.width() / width);
            std::memcpy(dst + static_cast<size_t>(x) * bpp, source.pixelAt(sx, sy), static_cast<size_t>(bpp));
        }
    }
    return true;
}
