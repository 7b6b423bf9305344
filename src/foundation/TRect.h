// Small value types: the integer GUI rectangle, a two-part version number, a 64-bit
// random identifier with its base-62 text, an owned byte buffer, and a three-point rotation.
#pragma once

#include <cstdint>

#include "foundation/TVector.h"

class TDrawSink;
class TString;

// Integer rectangle of the OpenGL-drawn GUI; (x, y) is the top-left corner, y grows downwards.
class TRect {
public:
    int32_t x = 0, y = 0, w = 0, h = 0;

    TRect() = default;
    TRect(int32_t x_, int32_t y_, int32_t w_, int32_t h_) : x(x_), y(y_), w(w_), h(h_) {}
    bool operator==(const TRect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
    bool operator!=(const TRect& o) const { return !(*this == o); }

    // Four whitespace-separated numbers x y w h; a missing or invalid one keeps def's field.
    void fromText(const TString& text, const TRect& def);
    // "x y w h" in decimal.
    TString toText() const;

    // The corners may come in any order.
    void setFromCorners(int x1, int y1, int x2, int y2);
    // True when the rectangles share interior area; touching or empty rectangles do not.
    bool intersects(const TRect& other) const;
    bool contains(int px, int py) const;
    // horizontal: -1 near the left edge, 1 near the right edge, else 0; vertical likewise for
    // top and bottom. True when either is not 0.
    bool edgeHit(int px, int py, int& vertical, int& horizontal, int tolerance) const;
    // Edge whose midpoint is nearest: 0 left, 1 right, 2 top, 3 bottom.
    void nearestEdge(int px, int py, int& distance, int& edge) const;

    // The rectangle grown by margin, placed at (0, 0) when atOrigin; right and bottom are the
    // coordinates of the last pixel inside.
    void grownEdges(int margin, bool atOrigin, float& left, float& top, float& right, float& bottom) const;
    // Eight vertices: the four sides as line segments (the caller has begun a line list).
    void emitOutline(TDrawSink& sink, int margin, bool atOrigin) const;
    // Four vertices: left-top, right-top, right-bottom, left-bottom (the caller has begun quads).
    void emitQuad(TDrawSink& sink, int margin, bool atOrigin) const;
    // Writes 16 floats (x, y, u, v per vertex) at array[index]; index grows by 16.
    void appendTexQuad(int& index, float* array) const;
};

// Version "major.minor"; equal when major * 10000 + minor is equal.
class TVersionNr {
public:
    int major = 0, minor = 0;

    TVersionNr() = default;
    TVersionNr(int maj, int min) : major(maj), minor(min) {}
    long long key() const { return (long long)major * 10000 + minor; }
    bool operator==(const TVersionNr& o) const { return key() == o.key(); }
    bool operator!=(const TVersionNr& o) const { return !(*this == o); }
    bool operator<(const TVersionNr& o) const { return key() < o.key(); }

    // "major.minor"; the minor text is cut at its last "0" (so "1.60" reads 1.6). Fields the
    // text does not give keep their values.
    void fromText(const TString& text);
    TString toText() const;
};

// 64-bit random identifier.
class TRandomId {
public:
    uint64_t value = 0;

    TRandomId() = default;
    explicit TRandomId(uint64_t v) : value(v) {}
    uint32_t low() const { return uint32_t(value); }
    uint32_t high() const { return uint32_t(value >> 32); }
    bool operator==(const TRandomId& o) const { return value == o.value; }
    bool operator!=(const TRandomId& o) const { return value != o.value; }

    // A new value from five calls of rand() (15 bits each); the start-up seeds rand once.
    void generate();
    // Composes five 15-bit numbers (only their low 15 bits are used).
    static uint64_t compose(unsigned r1, unsigned r2, unsigned r3, unsigned r4, unsigned r5);
    // Base-62 digits "0-9A-Za-z"; any other character counts as digit 0; "" gives 0.
    void fromText(const TString& text);
};

// Base-62 text of the value ("" for 0), at most 11 digits.
TString toBase62(const TRandomId& id);

// Raw owned bytes.
class TByteBuffer {
public:
    TByteBuffer() = default;
    ~TByteBuffer();
    TByteBuffer(const TByteBuffer& o);
    TByteBuffer& operator=(const TByteBuffer& o);
    TByteBuffer(TByteBuffer&& o) noexcept;
    TByteBuffer& operator=(TByteBuffer&& o) noexcept;

    // Size 0 or less frees the data; otherwise reallocates keeping the bytes that fit
    // (new bytes are zero).
    void setSize(int newSize);
    unsigned char* data() { return data_; }
    const unsigned char* data() const { return data_; }
    int size() const { return size_; }

private:
    unsigned char* data_ = nullptr;
    int size_ = 0;
};

// direction <= 0: (a, b, c) becomes (b, c, a); direction > 0: (c, a, b). Aliasing is allowed.
void rotatePoints3(TVec3& a, TVec3& b, TVec3& c, int direction);
