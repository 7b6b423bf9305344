// A picture in memory: 8-bit RGB or RGBA pixels, rows top to bottom, each row left to right,
// rows packed without gaps (width * height * 3 or 4 bytes). Textures upload the buffer as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class TImageData {
public:
    // The patterns of fillPattern.
    enum TFill : int {
        fillBlack = 1,   // every byte 0 (transparent with alpha)
        fillCross = 2,   // a white cross along both diagonals on black; opaque cross, rest transparent
        fillChecker = 3  // a one-pixel checkerboard, white where row + column is even
    };

    TImageData() = default;
    virtual ~TImageData() = default;

    int width() const { return width_; }
    int height() const { return height_; }
    bool hasAlpha() const { return hasAlpha_; }
    bool isEmpty() const { return width_ <= 0 || height_ <= 0; }
    int bytesPerPixel() const { return hasAlpha_ ? 4 : 3; }
    size_t rowBytes() const { return static_cast<size_t>(width_) * static_cast<size_t>(bytesPerPixel()); }
    const uint8_t* pixels() const { return pixels_.data(); }
    uint8_t* pixels() { return pixels_.data(); }
    // The bytes of pixel (x, y); the caller keeps inside the image.
    const uint8_t* pixelAt(int x, int y) const {
        return pixels_.data() + static_cast<size_t>(y) * rowBytes() + static_cast<size_t>(x) * bytesPerPixel();
    }

    // Allocates width x height pixels, all bytes 0; a size that is not positive, or one whose
    // buffer can not be had, gives the empty image (answer false).
    bool create(int width, int height, bool alpha);
    // Takes pixels decoded elsewhere; false (and the image left empty) unless they hold exactly
    // width x height pixels of the format.
    bool adopt(int width, int height, bool alpha, std::vector<uint8_t>&& pixels);
    // Frees the pixels: size 0 x 0, no alpha.
    void clear();
    void fillPattern(int kind);
    // A new image of the given size with the same alpha flag: in a dimension where it is
    // smaller the picture is scaled down by nearest sampling; where it is larger the picture is
    // copied 1:1 into the top left corner and the rest stays 0.
    bool copyResized(const TImageData& source, int width, int height);

private:
    std::vector<uint8_t> pixels_;
    int width_ = 0;
    int height_ = 0;
    bool hasAlpha_ = false;
};
