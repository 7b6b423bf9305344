// A picture in memory: 8-bit RGB or RGBA pixels, rows top to bottom, each row left to right,
// rows packed without gaps (width * height * 3 or 4 bytes). Textures upload the buffer as it is.
//
// The resource manager keeps its pictures under their name (a path or a cache key); the image
// classes derived from this one know how to load their pixels (TImageFile.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/TString.h"

class TLogSink;

// What a cached picture is; every picture so far is a plain image.
enum TImageKind : int { ikImage = 0 };

class TImageData {
public:
    // The patterns of fillPattern.
    enum TFill : int {
        fillBlack = 1,   // every byte 0 (transparent with alpha)
        fillCross = 2,   // a white cross along both diagonals on black; opaque cross, rest transparent
        fillChecker = 3  // a one-pixel checkerboard, white (and opaque) where row + column is even
    };

    TImageData() = default;
    explicit TImageData(const TString& name) : name_(name) {}
    virtual ~TImageData() = default;
    // Copies are plain pictures: the pixels, size and format; the name goes along.
    TImageData(const TImageData&) = default;
    TImageData& operator=(const TImageData&) = default;
    TImageData(TImageData&&) = default;
    TImageData& operator=(TImageData&&) = default;

    const TString& name() const { return name_; }
    void setName(const TString& name) { name_ = name; }
    TImageKind kind() const { return kind_; }
    void setKind(TImageKind kind) { kind_ = kind; }

    // Loads the pixels from the source the name gives; the base has no source (false).
    virtual bool load(TLogSink* log);
    // Decodes the pixels from the bytes; the base knows no format (false).
    virtual bool loadFromBuffer(const void* data, size_t size, TLogSink* log);

    int width() const { return width_; }
    int height() const { return height_; }
    bool hasAlpha() const { return hasAlpha_; }
    bool isEmpty() const { return width_ <= 0 || height_ <= 0; }
    int bytesPerPixel() const { return hasAlpha_ ? 4 : 3; }
    size_t rowBytes() const { return static_cast<size_t>(width_) * static_cast<size_t>(bytesPerPixel()); }
    size_t byteCount() const { return pixels_.size(); }
    const uint8_t* pixels() const { return pixels_.data(); }
    uint8_t* pixels() { return pixels_.data(); }
    // The bytes of pixel (x, y); the caller keeps inside the image.
    const uint8_t* pixelAt(int x, int y) const {
        return pixels_.data() + static_cast<size_t>(y) * rowBytes() + static_cast<size_t>(x) * bytesPerPixel();
    }
    uint8_t* pixelAt(int x, int y) {
        return pixels_.data() + static_cast<size_t>(y) * rowBytes() + static_cast<size_t>(x) * bytesPerPixel();
    }

    // Allocates width x height pixels, all bytes 0; a size that is not positive, or one whose
    // buffer can not be had, gives the empty image (answer false).
    bool create(int width, int height, bool alpha);
    // create for an image that holds no pixels yet.
    bool allocate(int width, int height, bool alpha) { return create(width, height, alpha); }
    // Changes size and format; the buffer stays when nothing changes, else it keeps the bytes
    // of the common start and the rest is 0. Without pixels, or for a size that is not
    // positive or can not be had, the same as create.
    bool resize(int width, int height, bool alpha);
    // Takes pixels decoded elsewhere; false (and the image left empty) unless they hold exactly
    // width x height pixels of the format.
    bool adopt(int width, int height, bool alpha, std::vector<uint8_t>&& pixels);
    // Frees the pixels: size 0 x 0, no alpha.
    void clear();
    // Frees the pixels: size 0 x 0, the alpha flag kept.
    void release();

    // Fills with a TFill pattern; other kinds leave the pixels as they are.
    void fillPattern(int kind);
    // The colour of the first pixel becomes transparent. An RGB image becomes RGBA (alpha 0 on
    // that colour, 255 elsewhere); an RGBA image changes only when every pixel is opaque.
    void applyColorKey();
    // Becomes a copy of source at another size, with its alpha flag: in a dimension where it is
    // smaller the picture is sampled down (nearest pixel); where it is larger the picture sits
    // 1:1 in the top left corner and the rest is opaque black (0 bytes for RGB).
    bool copyResized(const TImageData& source, int width, int height);

private:
    TString name_;
    TImageKind kind_ = ikImage;
    std::vector<uint8_t> pixels_;
    int width_ = 0;
    int height_ = 0;
    bool hasAlpha_ = false;
};
