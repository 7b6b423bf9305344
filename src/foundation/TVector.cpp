/*
 * Carries out transforms, tolerant and rounded comparisons, angles, quaternion blending and HSL
 * conversion for the small geometry types. TVec3 methods do their arithmetic here in double,
 * through the same matrix helpers as TPoint3, and narrow when the result is stored. The normals of
 * quads and frustum planes come from setTriNormal, so the order of the corners decides which way
 * they face. The rounded searches at the end scale values as equalsRounded does, so both agree on
 * what is equal.
 */
#include "foundation/TVector.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "foundation/TMatrix.h"
#include "foundation/TString.h"

double roundingFactor(int digits) {
    return std::pow(10.0, digits);
}

// With factor 10, 1.25 becomes 12.5 and rounds to 13, and -1.25 gives -13.
double roundedScaled(double v, double factor) {
    return std::round(v * factor);  // halves away from zero
}

namespace {

// Both bounds are exclusive, so a tolerance of 0 rejects even identical values, and NaN is never
// within.
inline bool strictlyWithin(double d, double tol) {
    return d > -tol && d < tol;
}

// Full transform with division of the point (x, y, z, 1).
inline void fullTransform(const TMatrix& mat, double x, double y, double z, double& ox, double& oy, double& oz) {
    const auto& m = mat.m;
    const double xp = x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0];
    const double yp = x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1];
    const double zp = x * m[0][2] + y * m[1][2] + z * m[2][2] + m[3][2];
    const double w = x * m[0][3] + y * m[1][3] + z * m[2][3] + m[3][3];
    // No check on w: a point that the matrix maps to w = 0 comes out as infinity or NaN.
    ox = xp / w;
    oy = yp / w;
    oz = zp / w;
}

// The coordinates are taken by value because TPoint3::rotateBy passes its own members as input and
// output; by reference, writing ox would spoil the sums for oy and oz.
inline void rotateOnly(const TMatrix& mat, double x, double y, double z, double& ox, double& oy, double& oz) {
    const auto& m = mat.m;
    ox = x * m[0][0] + y * m[1][0] + z * m[2][0];
    oy = x * m[0][1] + y * m[1][1] + z * m[2][1];
    oz = x * m[0][2] + y * m[1][2] + z * m[2][2];
}

template <class V>
double angleBetween(const V& a, const V& b) {
    // atan2 of the cross length and the dot product stays accurate near 0 and pi, where acos loses
    // digits. Dividing both by L does not change the angle, but it turns a zero vector into 0/0
    // and so into NaN instead of an angle of 0.
    const double L = a.length() * b.length();
    const double cx = a.y * double(b.z) - a.z * double(b.y);
    const double cy = a.z * double(b.x) - a.x * double(b.z);
    const double cz = a.x * double(b.y) - a.y * double(b.x);
    const double cl = std::sqrt(cx * cx + cy * cy + cz * cz);
    return std::atan2(cl / L, a.dot(b) / L);
}

}  // namespace

// ---------------------------------------------------------------- TPoint3

TPoint3& TPoint3::normalize() {
    const double l = length();
    if (l != 0) {
        x /= l;
        y /= l;
        z /= l;
    }
    return *this;
}

// The points (0,0,0), (1,0,0), (0,1,0) give (0,0,1); swapping two of them flips the sign. Points
// exactly on one line give a zero cross product, which normalize leaves as zero.
void TPoint3::setTriNormal(const TPoint3& a, const TPoint3& b, const TPoint3& c) {
    *this = (b - a).cross(c - a).normalize();
}

void TPoint3::rotateBy(const TMatrix& m) {
    rotateOnly(m, x, y, z, x, y, z);
}

void TPoint3::transform(const TMatrix& m) {
    fullTransform(m, x, y, z, x, y, z);
}

void TPoint3::setFromPos(const TMatrix& m) {
    *this = m.pos();
}

double TPoint3::projectedDepth(const TMatrix& m) const {
    double a, b, c;
    fullTransform(m, x, y, z, a, b, c);
    return c;
}

bool TPoint3::sameAs(const TPoint3& b, double tol) const {
    return strictlyWithin(x - b.x, tol) && strictlyWithin(y - b.y, tol) && strictlyWithin(z - b.z, tol);
}

bool TPoint3::sameAs(const TPoint3* b, double tol) const {
    return b ? sameAs(*b, tol) : isZero(tol);
}

bool TPoint3::isZero(double tol) const {
    return strictlyWithin(x, tol) && strictlyWithin(y, tol) && strictlyWithin(z, tol);
}

bool TPoint3::equalsRounded(const TPoint3& b, int digits) const {
    if (digits <= 0) {
        // Comparing bytes differs from operator==: 0.0 and -0.0 are unequal here, while NaNs with
        // the same bits are equal.
        const double a3[3] = {x, y, z}, b3[3] = {b.x, b.y, b.z};
        return std::memcmp(a3, b3, sizeof a3) == 0;
    }
    // With 2 digits, 0.996 and 1.004 both scale to 100 and match, while 1.004 and 1.006 give 100
    // and 101 and do not, although they lie closer together.
    const double f = roundingFactor(digits);
    return roundedScaled(x, f) == roundedScaled(b.x, f) && roundedScaled(y, f) == roundedScaled(b.y, f) &&
           roundedScaled(z, f) == roundedScaled(b.z, f);
}

void TPoint3::perpToLine(const TPoint3& p, const TPoint3& d, TPoint3& out, bool normalize) const {
    // The dot product is the distance along the line only if d has length 1. For the point (3,4,0)
    // and the x axis through the origin, the foot is (3,0,0) and out is (0,-4,0).
    const TPoint3 foot = p + d * (*this - p).dot(d);
    out = foot - *this;
    if (normalize)
        out.normalize();
}

double TPoint3::angleTo(const TPoint3& b) const {
    return angleBetween(*this, b);
}

double TPoint3::angleAround(const TPoint3& u, const TPoint3& v, bool alreadyPerpendicular) const {
    const TPoint3& n = *this;
    if (!alreadyPerpendicular) {
        // Three crosses with n give -|n|² times n x u: u without its part along n, turned a
        // quarter about the axis. Both vectors are turned alike, so the angle between them
        // survives, and normalize provides the unit length that the acos below relies on.
        const TPoint3 pu = n.cross(n.cross(n.cross(u))).normalize();
        const TPoint3 pv = n.cross(n.cross(n.cross(v))).normalize();
        return angleAround(pu, pv, true);
    }
    // Rounding can push the dot product of two unit vectors slightly past 1, where acos would
    // return NaN.
    const double a = std::acos(std::clamp(u.dot(v), -1.0, 1.0));
    // The sign is negative for a right-handed turn: with n = z, u = x and v = y, n x v is -x, its
    // dot with u is -1 and the result is -pi/2.
    return n.cross(v).dot(u) < 0 ? -a : a;
}

TString TPoint3::toText() const {
    TString t(x, 3, false, true);
    t += "; ";
    t += TString(y, 3, false, true);
    t += "; ";
    t += TString(z, 3, false, true);
    return t;
}

// ---------------------------------------------------------------- TVec3

TVec3 TVec3::cross(const TVec3& b) const {
    return {float(double(y) * b.z - double(z) * b.y), float(double(z) * b.x - double(x) * b.z),
            float(double(x) * b.y - double(y) * b.x)};
}

TVec3& TVec3::normalize() {
    const double l = length();
    if (l != 0) {
        x = float(x / l);
        y = float(y / l);
        z = float(z / l);
    }
    return *this;
}

void TVec3::setTriNormal(const TVec3& a, const TVec3& b, const TVec3& c) {
    // Widening the corners first lets the edges be subtracted in double, so small triangles far
    // from the origin lose less precision than with the float operator-.
    const TPoint3 pa(a), pb(b), pc(c);
    TPoint3 n;
    n.setTriNormal(pa, pb, pc);
    *this = TVec3(n);
}

void TVec3::rotateBy(const TMatrix& m) {
    // Double temporaries are needed because the float members cannot bind to the helper's double
    // references.
    double a, b, c;
    rotateOnly(m, x, y, z, a, b, c);
    *this = TVec3(float(a), float(b), float(c));
}

void TVec3::transform(const TMatrix& m) {
    setTransformed(*this, m);
}

void TVec3::setTransformed(const TVec3& v, const TMatrix& m) {
    double a, b, c;
    fullTransform(m, v.x, v.y, v.z, a, b, c);
    *this = TVec3(float(a), float(b), float(c));
}

void TVec3::setFromPos(const TMatrix& m) {
    *this = TVec3(m.pos());
}

double TVec3::projectedDepth(const TMatrix& m) const {
    double a, b, c;
    fullTransform(m, x, y, z, a, b, c);
    return c;
}

double TVec3::projectedY(const TMatrix& m) const {
    double a, b, c;
    fullTransform(m, x, y, z, a, b, c);
    return b;
}

void TVec3::projectedXY(const TMatrix& m, double& outX, double& outY) const {
    double c;
    fullTransform(m, x, y, z, outX, outY, c);
}

bool TVec3::sameAs(const TVec3& b, double tol) const {
    return strictlyWithin(double(x) - b.x, tol) && strictlyWithin(double(y) - b.y, tol) &&
           strictlyWithin(double(z) - b.z, tol);
}

bool TVec3::sameAs(const TVec3* b, double tol) const {
    return b ? sameAs(*b, tol) : isZero(tol);
}

bool TVec3::isZero(double tol) const {
    return strictlyWithin(x, tol) && strictlyWithin(y, tol) && strictlyWithin(z, tol);
}

double TVec3::angleTo(const TVec3& b) const {
    return angleBetween(*this, b);
}

TString TVec3::toText() const {
    return TPoint3(*this).toText();
}

// ---------------------------------------------------------------- TVec4, TVec2

bool TVec4::equalsRounded(const TVec4& b, int digits) const {
    if (digits <= 0) {
        // Bytes are compared as in TPoint3::equalsRounded, so the sign of a zero counts here too.
        const float a4[4] = {x, y, z, w}, b4[4] = {b.x, b.y, b.z, b.w};
        return std::memcmp(a4, b4, sizeof a4) == 0;
    }
    const double f = roundingFactor(digits);
    return roundedScaled(x, f) == roundedScaled(b.x, f) && roundedScaled(y, f) == roundedScaled(b.y, f) &&
           roundedScaled(z, f) == roundedScaled(b.z, f) && roundedScaled(w, f) == roundedScaled(b.w, f);
}

bool TVec4::sameAs(const TVec4* b, bool checkW, double tol) const {
    const TVec4 o = b ? *b : TVec4(0, 0, 0, 1);
    return strictlyWithin(double(x) - o.x, tol) && strictlyWithin(double(y) - o.y, tol) &&
           strictlyWithin(double(z) - o.z, tol) && (!checkW || strictlyWithin(double(w) - o.w, tol));
}

bool TVec2::sameAs(const TVec2& b, double tol) const {
    return strictlyWithin(double(u) - b.u, tol) && strictlyWithin(double(v) - b.v, tol);
}

// ---------------------------------------------------------------- TQuaternion

void TQuaternion::setMul(const TQuaternion& a, const TQuaternion& b) {
    // All four results are computed before the first member is written, so a or b may be this same
    // object.
    const double nx = a.x * b.w + b.x * a.w + a.z * b.y - a.y * b.z;
    const double ny = a.x * b.z - a.z * b.x + b.w * a.y + a.w * b.y;
    const double nz = a.y * b.x - a.x * b.y + b.w * a.z + a.w * b.z;
    const double nw = b.w * a.w - (a.x * b.x + b.y * a.y + a.z * b.z);
    x = nx;
    y = ny;
    z = nz;
    w = nw;
}

void TQuaternion::slerp(const TQuaternion& a, const TQuaternion& bIn, double t) {
    if (t >= 0.9999) {
        *this = bIn;
        return;
    }
    if (t <= 0.0001) {
        *this = a;
        return;
    }
    TQuaternion b = bIn;
    double c = a.dot(b);
    // For unit quaternions a dot of 1 or -1 means the same rotation, so a already is the answer.
    // It also keeps c inside the domain of acos and the root below.
    if (c >= 1 || c <= -1) {
        *this = a;
        return;
    }
    // q and -q are the same rotation. Negating b when the dot is negative picks the nearer of the
    // two: a dot of -0.5 (120 degrees apart) becomes 0.5 (60 degrees).
    if (c < 0) {
        b = TQuaternion(-b.x, -b.y, -b.z, -b.w);
        c = -c;
    }
    const double h = std::acos(c), s = std::sqrt(1 - c * c);
    double ka, kb;
    // After the sign flip a tiny sine means nearly equal inputs; equal weights avoid dividing by
    // almost zero, and t has no influence here.
    if (std::fabs(s) < 0.001) {
        ka = kb = 0.5;
    } else {
        // Halfway between inputs 60 degrees apart, both weights are sin 30 / sin 60, about 0.577,
        // which keeps the result at unit length.
        ka = std::sin((1 - t) * h) / s;
        kb = std::sin(t * h) / s;
    }
    *this = TQuaternion(ka * a.x + kb * b.x, ka * a.y + kb * b.y, ka * a.z + kb * b.z, ka * a.w + kb * b.w);
}

void TQuaternion::setFromMatrix(const TMatrix& mat) {
    const auto& m = mat.m;
    // The radicand is rounded to single precision before the root is taken.
    auto root = [](double v) { return std::sqrt(double(float(v))); };
    // The branches divide by a multiple of one component, so each picks a component that is not
    // close to zero. The identity has trace 3, giving r = 2, s = 0.25 and w = 1. A half turn about
    // x has the diagonal (1,-1,-1), takes the second branch with s = 4 and yields x = 1, w = 0.
    const double tr = m[0][0] + m[1][1] + m[2][2];
    if (tr > 0) {
        const double r = root(tr + 1), s = 0.5 / r;
        w = 0.25 / s;
        x = (m[2][1] - m[1][2]) * s;
        y = (m[0][2] - m[2][0]) * s;
        z = (m[1][0] - m[0][1]) * s;
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        const double s = 2 * root(1 + m[0][0] - m[1][1] - m[2][2]);
        w = (m[2][1] - m[1][2]) / s;
        x = s / 4;
        y = (m[0][1] + m[1][0]) / s;
        z = (m[0][2] + m[2][0]) / s;
    } else if (m[1][1] > m[2][2]) {
        const double s = 2 * root(1 + m[1][1] - m[0][0] - m[2][2]);
        w = (m[0][2] - m[2][0]) / s;
        x = (m[0][1] + m[1][0]) / s;
        y = s / 4;
        z = (m[1][2] + m[2][1]) / s;
    } else {
        const double s = 2 * root(1 + m[2][2] - m[0][0] - m[1][1]);
        w = (m[1][0] - m[0][1]) / s;
        x = (m[0][2] + m[2][0]) / s;
        y = (m[1][2] + m[2][1]) / s;
        z = s / 4;
    }
}

// ---------------------------------------------------------------- TQuad3

namespace {
// An axis outside 0..2 gives null, and setCorners then skips that write instead of touching other
// memory.
float* component(TVec3& v, int axis) {
    switch (axis) {
    case 0: return &v.x;
    case 1: return &v.y;
    case 2: return &v.z;
    default: return nullptr;
    }
}
}  // namespace

void TQuad3::calcNormal() {
    normal.setTriNormal(corners[0], corners[1], corners[2]);
}

void TQuad3::setRect(int i, int j, float a, float b, float c, float d) {
    // The corner order fixes the normal: i = 0, j = 1 with (a,b) = (0,0) and (c,d) = (1,1) gives
    // (0,0,-1). Swapping the axes, or reversing one extent, turns it round.
    setCorners(i, j, a, b, a, d, c, d, c, b);
}

void TQuad3::setCorners(int i, int j, float i0, float j0, float i1, float j1, float i2, float j2, float i3,
                        float j3) {
    const float ci[4] = {i0, i1, i2, i3}, cj[4] = {j0, j1, j2, j3};
    for (int k = 0; k < 4; ++k) {
        // Clearing first leaves the third coordinate at 0, so the quad lies in a plane through the
        // origin whatever it held before.
        corners[k] = TVec3();
        if (float* p = component(corners[k], i))
            *p = ci[k];
        if (float* p = component(corners[k], j))
            *p = cj[k];
    }
    calcNormal();
}

void TQuad3::transform(const TMatrix& m) {
    for (TVec3& c : corners)
        c.transform(m);
    // The normal is derived again from the moved corners, because rotating the old one would not
    // keep it perpendicular under skew or perspective.
    calcNormal();
}

// ---------------------------------------------------------------- TFrustumPlanes

void TFrustumPlanes::build(const TVec3 c[8]) {
    // Corners 0..3 go round one face and 4..7 round the opposite one, with 4 joined to 0. For a
    // unit cube with 0..3 at (0,0), (1,0), (1,1), (0,1) on z = 0 and 4..7 above them at z = 1, all
    // six normals point inward. A mirrored numbering turns them all outward.
    static const int kPlanes[6][3] = {{0, 1, 2}, {4, 7, 6}, {0, 4, 5}, {3, 2, 6}, {4, 0, 3}, {1, 5, 6}};
    for (int i = 0; i < 6; ++i) {
        points[i] = c[kPlanes[i][0]];
        normals[i].setTriNormal(c[kPlanes[i][0]], c[kPlanes[i][1]], c[kPlanes[i][2]]);
    }
}

void TFrustumPlanes::copyFrom(const TFrustumPlanes& other) {
    *this = other;
}

void TFrustumPlanes::transform(const TMatrix& m) {
    for (int i = 0; i < 6; ++i) {
        points[i].transform(m);
        // The normals stay perpendicular to their planes under rotation and uniform scaling; skew
        // or uneven scaling can tilt them.
        normals[i].rotateBy(m);
    }
}

// ---------------------------------------------------------------- THslColor

void THslColor::toHsl(float& hue, float& saturation, float& lightness) const {
    // Channels are cut to whole steps of 0..255, so 0.5 becomes 127 and the HSL values come from
    // those integers. Out-of-range input is clamped, and NaN must not reach the int cast.
    auto to8 = [](float c) {
        if (!(c > 0))  // also NaN
            return 0;
        return c >= 1 ? 255 : int(c * 255);
    };
    const int R = to8(red), G = to8(green), B = to8(blue);
    const int mx = std::max({R, G, B}), mn = std::min({R, G, B}), sum = mx + mn;
    lightness = float(sum) / 510.0f;
    if (mx == mn) {
        saturation = 0;
        hue = 0;
        return;
    }
    const float D = float(mx - mn);
    // The divisor is the widest spread possible at this lightness, so a channel at 0 or 255 gives
    // full saturation.
    saturation = lightness <= 0.5f ? D / float(sum) : D / float(510 - sum);
    float h = 0;
    // On a tie the later test overwrites the earlier one with the same hue: yellow gets 420 from
    // red, then 60 from green. Pure red yields exactly 360, which the strict test below keeps,
    // while greys return 0 above.
    if (R == mx)
        h = (6 + float(G - B) / D) * 60;
    if (G == mx)
        h = (2 + float(B - R) / D) * 60;
    if (B == mx)
        h = (4 + float(R - G) / D) * 60;
    if (h > 360)
        h -= 360;
    hue = h;
}

// Over the hue circle a channel climbs from p to q in 0..60, stays at q until 180, falls back by
// 240 and then rests at p. A single wrap is enough for -120..480, the range setFromHsl produces
// from hues in 0..360.
float THslColor::hueChannel(float p, float q, float h) {
    if (h > 360)
        h -= 360;
    else if (h < 0)
        h += 360;
    if (h < 60)
        return p + (q - p) * h / 60;
    if (h < 180)
        return q;
    if (h < 240)
        return p + (q - p) * (240 - h) / 60;
    return p;
}

void THslColor::setFromHsl(float hue, float saturation, float lightness) {
    const float L = lightness, S = saturation;
    if (S == 0) {
        red = green = blue = L;
        return;
    }
    // q is the strongest channel and p the weakest, placed evenly around L: L = 0.25 and S = 0.5
    // give 0.375 and 0.125.
    const float q = L <= 0.5f ? L + L * S : L + S - L * S;
    const float p = 2 * L - q;
    // The channels read the same curve a third of a circle apart. Hue 60 samples 180, 60 and -60,
    // which gives q, q, p: yellow.
    red = hueChannel(p, q, hue + 120);
    green = hueChannel(p, q, hue);
    blue = hueChannel(p, q, hue - 120);
}

// ---------------------------------------------------------------- searches

// First item equal to value with every component rounded to digits decimals (exact when
// digits <= 0); components(item) lists the components to compare.
template <typename T, typename Components>
static int indexOfRoundedIn(const T* const* items, int count, const T& value, int digits, Components components) {
    if (!items)
        return -1;
    if (digits <= 0) {
        for (int i = 0; i < count; ++i)
            if (items[i] && items[i]->equalsRounded(value, 0))
                return i;
        return -1;
    }
    // The power and the rounded target are worked out once per search, not once per item as calls
    // to equalsRounded would do.
    const double f = roundingFactor(digits);
    auto rounded = [&](const T& v) {
        auto c = components(v);
        for (double& x : c)
            x = roundedScaled(x, f);
        return c;
    };
    const auto wanted = rounded(value);
    // Arrays compare by number, so 0.0 matches -0.0 here, unlike in the exact branch above, and a
    // NaN component never matches.
    for (int i = 0; i < count; ++i)
        if (items[i] && rounded(*items[i]) == wanted)
            return i;
    return -1;
}

int indexOfRounded(const TPoint3* const* items, int count, const TPoint3& value, int digits) {
    return indexOfRoundedIn(items, count, value, digits,
                            [](const TPoint3& p) { return std::array<double, 3>{p.x, p.y, p.z}; });
}

int indexOfRounded(const TVec4* const* items, int count, const TVec4& value, int digits) {
    return indexOfRoundedIn(items, count, value, digits, [](const TVec4& p) {
        return std::array<double, 4>{double(p.x), double(p.y), double(p.z), double(p.w)};
    });
}
