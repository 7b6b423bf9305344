/*
 * Implements small value types: rectangle geometry with its vertex output, the text forms of a
 * version number and a 64-bit identifier, a byte buffer and a three-point rotation. The outline
 * and quad emitters both take their corners from grownEdges, so margin and origin are handled in
 * one place. In the byte buffer all allocation happens in setSize, and copying is built on it.
 */
#include "foundation/TRect.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/TDrawSink.h"
#include "foundation/TString.h"

// ---------------------------------------------------------------- TRect
// Sums of coordinates are formed in 64 bits so that extreme rectangles cannot overflow.

void TRect::fromText(const TString& text, const TRect& def) {
    const TRect d = def;  // def may be this rectangle
    int next = 0;
    // Each wordAt call starts at next and moves it past the word it returns, so these statements
    // must stay in field order. With "5 7" the last two calls find no word, and w and h come from
    // d.
    x = text.wordAt(next, next).toInt(d.x);
    y = text.wordAt(next, next).toInt(d.y);
    w = text.wordAt(next, next).toInt(d.w);
    h = text.wordAt(next, next).toInt(d.h);
}

TString TRect::toText() const {
    TString t(x);
    for (int v : {y, w, h}) {
        t += u' ';
        t += TString(v);
    }
    return t;
}

void TRect::setFromCorners(int x1, int y1, int x2, int y2) {
    x = x1 < x2 ? x1 : x2;
    y = y1 < y2 ? y1 : y2;
    w = int32_t(std::llabs((long long)x2 - x1));
    h = int32_t(std::llabs((long long)y2 - y1));
}

bool TRect::intersects(const TRect& o) const {
    if (w <= 0 || h <= 0 || o.w <= 0 || o.h <= 0)
        return false;  // an empty rectangle has no interior to share
    // Ranges are half open: y 0 with h 10 does not meet a rectangle starting at y 10.
    if ((long long)o.y >= (long long)y + h || (long long)y >= (long long)o.y + o.h)
        return false;
    return (long long)o.x < (long long)x + w && (long long)x < (long long)o.x + o.w;
}

bool TRect::contains(int px, int py) const {
    // The right and bottom sides lie outside: x 0 with w 10 holds px 0 to 9. A zero or negative
    // size holds no point.
    return px >= x && py >= y && (long long)px < (long long)x + w && (long long)py < (long long)y + h;
}

// The axes are tested independently, so a corner sets both results: for (10, 10, 100, 50) and
// tolerance 3, the point (12, 59) gives horizontal -1 and vertical 1. If both sides are within
// tolerance, left and top win because they are tested first.
bool TRect::edgeHit(int px, int py, int& vertical, int& horizontal, int tolerance) const {
    auto near = [tolerance](long long p, long long edge) { return edge - tolerance <= p && p <= edge + tolerance; };
    horizontal = near(px, x) ? -1 : near(px, (long long)x + w) ? 1 : 0;
    vertical = near(py, y) ? -1 : near(py, (long long)y + h) ? 1 : 0;
    return horizontal != 0 || vertical != 0;
}

void TRect::nearestEdge(int px, int py, int& distance, int& edge) const {
    auto dist = [px, py](long long mx, long long my) {
        const long long dx = px - mx, dy = py - my;
        // The distance is cut to a whole number before it is compared, so nearly equal edges can
        // tie.
        return int(std::sqrt(double(dx * dx + dy * dy)));
    };
    const long long midY = (long long)y + h / 2, midX = (long long)x + w / 2;
    const int left = dist(x, midY), right = dist((long long)x + w, midY);
    const int top = dist(midX, y), bottom = dist(midX, (long long)y + h);
    // On a tie right wins over left, while top and bottom must be strictly nearer to replace the
    // choice so far. The centre of a 10 by 10 square is 5 from all four midpoints and yields edge
    // 1.
    if (left < right) {
        distance = left;
        edge = 0;
    } else {
        distance = right;
        edge = 1;
    }
    if (top < distance) {
        distance = top;
        edge = 2;
    }
    if (bottom < distance) {
        distance = bottom;
        edge = 3;
    }
}

void TRect::grownEdges(int margin, bool atOrigin, float& left, float& top, float& right, float& bottom) const {
    const long long X = atOrigin ? 0 : x, Y = atOrigin ? 0 : y;
    // The last pixel is at x + w - 1, so x 10, w 5 and margin 2 give left 8 and right 16: nine
    // pixels, 5 + 2 * 2.
    left = float(X - margin);
    top = float(Y - margin);
    right = float(X + w - 1 + margin);
    bottom = float(Y + h - 1 + margin);
}

void TRect::emitOutline(TDrawSink& sink, int margin, bool atOrigin) const {
    float L, T, R, B;
    grownEdges(margin, atOrigin, L, T, R, B);
    // A line list shares no vertices between segments, so each corner is sent twice.
    sink.vertex2(L, T);
    sink.vertex2(R, T);
    sink.vertex2(R, T);
    sink.vertex2(R, B);
    sink.vertex2(R, B);
    sink.vertex2(L, B);
    sink.vertex2(L, B);
    sink.vertex2(L, T);
}

void TRect::emitQuad(TDrawSink& sink, int margin, bool atOrigin) const {
    float L, T, R, B;
    grownEdges(margin, atOrigin, L, T, R, B);
    sink.vertex2(L, T);
    sink.vertex2(R, T);
    sink.vertex2(R, B);
    sink.vertex2(L, B);
}

void TRect::appendTexQuad(int& index, float* a) const {
    // Right and bottom are the full x + w and y + h here, not the last pixel as in grownEdges. The
    // vertices run left-top, left-bottom, right-bottom, right-top, the opposite way round from
    // emitQuad.
    const float X = float(x), Y = float(y), R = float((long long)x + w), B = float((long long)y + h);
    const float v[16] = {X, Y, 0, 0, X, B, 0, 1, R, B, 1, 1, R, Y, 1, 0};
    std::memcpy(a + index, v, sizeof v);
    index += 16;
}

// ---------------------------------------------------------------- TVersionNr

void TVersionNr::fromText(const TString& text) {
    const int p = text.find(u'.');
    // Without a dot only major is set; a text that starts with a dot leaves major as it was.
    if (p < 0) {
        major = text.toInt(0);
        return;
    }
    if (p > 0)
        major = text.mid(0, p).toInt(0);
    TString minorText = text.mid(p + 1);
    const int zero = minorText.findLast(u'0');
    if (zero >= 0)
        minorText = minorText.mid(0, zero);
    minor = minorText.toInt(0);
}

TString TVersionNr::toText() const {
    TString t(major);
    t += u'.';
    t += TString(minor);
    return t;
}

// ---------------------------------------------------------------- TRandomId

uint64_t TRandomId::compose(unsigned r1, unsigned r2, unsigned r3, unsigned r4, unsigned r5) {
    const uint64_t mask = 0x7FFF;
    // The shifts are 15 bits apart, so the fields do not overlap and the sum acts as a bitwise or.
    // At shift 60 only the low four bits of r1 fit into the result.
    return ((r1 & mask) << 60) + ((r2 & mask) << 45) + ((r3 & mask) << 30) + ((r4 & mask) << 15) + (r5 & mask);
}

void TRandomId::generate() {
    // glibc's rand() gives 31 bits; the composition expects 15 per call.
    unsigned r[5];
    for (unsigned& v : r)
        v = unsigned(std::rand());
    value = compose(r[0], r[1], r[2], r[3], r[4]);
}

namespace {
int base62Digit(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'Z')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'z')
        return c - u'a' + 36;
    return 0;
}
}  // namespace

void TRandomId::fromText(const TString& text) {
    // The last character has weight 1, so "10" gives 0 * 1 + 1 * 62 = 62. Longer texts wrap modulo
    // 2^64.
    uint64_t v = 0, weight = 1;
    for (int i = text.length() - 1; i >= 0; --i) {
        v += uint64_t(base62Digit(text[i])) * weight;
        weight *= 62;
    }
    value = v;
}

TString toBase62(const TRandomId& id) {
    static const char16_t kDigits[] = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // 62^11 exceeds 2^64, so 11 digits are enough. They come out lowest first and are reversed
    // below.
    char16_t tmp[12];
    int n = 0;
    for (uint64_t v = id.value; v != 0; v /= 62)
        tmp[n++] = kDigits[v % 62];
    std::u16string s;
    for (int i = n - 1; i >= 0; --i)
        s += tmp[i];
    return TString(std::move(s));
}

// ---------------------------------------------------------------- TByteBuffer

TByteBuffer::~TByteBuffer() {
    delete[] data_;
}

// Assignment can run on the new object because the member initializers have already made it empty.
TByteBuffer::TByteBuffer(const TByteBuffer& o) {
    *this = o;
}

TByteBuffer& TByteBuffer::operator=(const TByteBuffer& o) {
    if (this != &o) {
        // Emptying first spares setSize from copying old bytes that are overwritten right after.
        setSize(0);
        setSize(o.size_);
        if (size_ > 0)
            std::memcpy(data_, o.data_, size_t(size_));
    }
    return *this;
}

TByteBuffer::TByteBuffer(TByteBuffer&& o) noexcept : data_(o.data_), size_(o.size_) {
    o.data_ = nullptr;
    o.size_ = 0;
}

TByteBuffer& TByteBuffer::operator=(TByteBuffer&& o) noexcept {
    if (this != &o) {
        delete[] data_;
        data_ = o.data_;
        size_ = o.size_;
        o.data_ = nullptr;
        o.size_ = 0;
    }
    return *this;
}

void TByteBuffer::setSize(int newSize) {
    if (newSize < 0)
        newSize = 0;  // a negative size would lie about the null data
    if (newSize == size_)
        return;
    if (newSize == 0) {
        delete[] data_;
        data_ = nullptr;
        size_ = 0;
        return;
    }
    // The new block is allocated before the old one is deleted, so a throwing new leaves the
    // buffer as it was.
    unsigned char* d = new unsigned char[size_t(newSize)]();
    if (data_)
        std::memcpy(d, data_, size_t(newSize < size_ ? newSize : size_));
    delete[] data_;
    data_ = d;
    size_ = newSize;
}

// ---------------------------------------------------------------- rotatePoints3

void rotatePoints3(TVec3& a, TVec3& b, TVec3& c, int direction) {
    // The copies are needed because the first assignments overwrite values that later ones still
    // read.
    const TVec3 ta = a, tb = b, tc = c;
    if (direction <= 0) {
        a = tb;
        b = tc;
        c = ta;
    } else {
        a = tc;
        b = ta;
        c = tb;
    }
}
