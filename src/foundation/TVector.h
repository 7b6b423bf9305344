// Small geometric value types: points and vectors, colours, texture coordinates,
// quaternions, planar quads, frustum planes and RGB/HSL conversion.
//
// Transforms use the row-vector convention of TMatrix: a point is the row (x, y, z, 1)
// multiplied by the matrix; rows 0..2 are the images of the axes, row 3 the translation.
#pragma once

#include <cmath>

class TMatrix;
class TString;

// Rounding shared by the rounded comparisons of matrices and vectors: v * 10^digits taken
// to the nearest integer, halves away from zero.
double roundedScaled(double v, double factor);
double roundingFactor(int digits);

// Double precision point or vector (placements, paths, everything stored in LDraw files).
class TPoint3 {
public:
    double x = 0, y = 0, z = 0;

    TPoint3() = default;
    TPoint3(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
    explicit TPoint3(const class TVec3& v);

    TPoint3 operator+(const TPoint3& b) const { return {x + b.x, y + b.y, z + b.z}; }
    TPoint3 operator-(const TPoint3& b) const { return {x - b.x, y - b.y, z - b.z}; }
    TPoint3 operator-() const { return {-x, -y, -z}; }
    TPoint3 operator*(double s) const { return {x * s, y * s, z * s}; }
    TPoint3 operator/(double s) const { return {x / s, y / s, z / s}; }
    TPoint3& operator+=(const TPoint3& b) { x += b.x; y += b.y; z += b.z; return *this; }
    TPoint3& operator-=(const TPoint3& b) { x -= b.x; y -= b.y; z -= b.z; return *this; }
    TPoint3& operator*=(double s) { x *= s; y *= s; z *= s; return *this; }
    // Exact comparison; see sameAs and equalsRounded for tolerant ones.
    bool operator==(const TPoint3& b) const { return x == b.x && y == b.y && z == b.z; }
    bool operator!=(const TPoint3& b) const { return !(*this == b); }

    double dot(const TPoint3& b) const { return x * b.x + y * b.y + z * b.z; }
    TPoint3 cross(const TPoint3& b) const { return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x}; }
    double length() const { return std::sqrt(x * x + y * y + z * z); }
    // Divides by the length unless it is exactly 0 (a zero vector stays zero).
    TPoint3& normalize();
    TPoint3 normalized() const { TPoint3 r = *this; return r.normalize(); }

    void setCross(const TPoint3& a, const TPoint3& b) { *this = a.cross(b); }
    // normalise((b - a) x (c - a))
    void setTriNormal(const TPoint3& a, const TPoint3& b, const TPoint3& c);
    // this * 3x3 part of m (no translation).
    void rotateBy(const TMatrix& m);
    // Full transform with division by w.
    void transform(const TMatrix& m);
    // The translation row of m.
    void setFromPos(const TMatrix& m);
    // z'/w of the full transform.
    double projectedDepth(const TMatrix& m) const;

    // Every component difference strictly inside (-tol, tol).
    bool sameAs(const TPoint3& b, double tol) const;
    // A null b stands for (0, 0, 0).
    bool sameAs(const TPoint3* b, double tol) const;
    bool isZero(double tol) const;
    // digits <= 0: bit-for-bit; otherwise compared after rounding to digits decimals.
    bool equalsRounded(const TPoint3& b, int digits) const;

    // Vector from this point to its foot on the line through p along the unit direction d.
    void perpToLine(const TPoint3& p, const TPoint3& d, TPoint3& out, bool normalize) const;
    // Unsigned angle in radians in [0, pi]; NaN when either vector has length 0.
    double angleTo(const TPoint3& b) const;
    // Signed angle from u to v about this axis.
    double angleAround(const TPoint3& u, const TPoint3& v, bool alreadyPerpendicular) const;
    // "x; y; z" with three decimals, trailing zeros trimmed.
    TString toText() const;
};

inline TPoint3 operator*(double s, const TPoint3& p) { return p * s; }

// Single precision vector (render meshes, bounding volumes, picking, GUI drawing).
// Intermediate arithmetic of the operations is done in double precision.
class TVec3 {
public:
    float x = 0, y = 0, z = 0;

    TVec3() = default;
    TVec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    // Narrows a double point to floats.
    explicit TVec3(const TPoint3& p) : x(float(p.x)), y(float(p.y)), z(float(p.z)) {}

    TVec3 operator+(const TVec3& b) const { return {x + b.x, y + b.y, z + b.z}; }
    TVec3 operator-(const TVec3& b) const { return {x - b.x, y - b.y, z - b.z}; }
    TVec3 operator-() const { return {-x, -y, -z}; }
    TVec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    TVec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    TVec3& operator+=(const TVec3& b) { x += b.x; y += b.y; z += b.z; return *this; }
    TVec3& operator-=(const TVec3& b) { x -= b.x; y -= b.y; z -= b.z; return *this; }
    TVec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    bool operator==(const TVec3& b) const { return x == b.x && y == b.y && z == b.z; }
    bool operator!=(const TVec3& b) const { return !(*this == b); }

    double dot(const TVec3& b) const { return double(x) * b.x + double(y) * b.y + double(z) * b.z; }
    TVec3 cross(const TVec3& b) const;
    double length() const { return std::sqrt(dot(*this)); }
    TVec3& normalize();
    TVec3 normalized() const { TVec3 r = *this; return r.normalize(); }

    void setCross(const TVec3& a, const TVec3& b) { *this = a.cross(b); }
    void setTriNormal(const TVec3& a, const TVec3& b, const TVec3& c);
    // From three consecutive vectors.
    void setTriNormal(const TVec3* three) { setTriNormal(three[0], three[1], three[2]); }
    void rotateBy(const TMatrix& m);
    void transform(const TMatrix& m);
    // this = v by the full transform of m.
    void setTransformed(const TVec3& v, const TMatrix& m);
    void setFromPos(const TMatrix& m);
    double projectedDepth(const TMatrix& m) const;
    double projectedY(const TMatrix& m) const;
    void projectedXY(const TMatrix& m, double& outX, double& outY) const;

    bool sameAs(const TVec3& b, double tol) const;
    bool sameAs(const TVec3* b, double tol) const;
    bool isZero(double tol) const;
    double angleTo(const TVec3& b) const;
    TString toText() const;
};

inline TPoint3::TPoint3(const TVec3& v) : x(v.x), y(v.y), z(v.z) {}
inline TVec3 operator*(float s, const TVec3& v) { return v * s; }

// Four floats; as a colour red, green, blue, alpha.
class TVec4 {
public:
    float x = 0, y = 0, z = 0, w = 0;

    TVec4() = default;
    TVec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    bool operator==(const TVec4& b) const { return x == b.x && y == b.y && z == b.z && w == b.w; }
    bool operator!=(const TVec4& b) const { return !(*this == b); }

    // All four components; bit-for-bit when digits <= 0.
    bool equalsRounded(const TVec4& b, int digits) const;
    // x, y, z (and w when checkW) strictly within tol; a null b stands for (0, 0, 0, 1).
    bool sameAs(const TVec4* b, bool checkW, double tol) const;
};

// Texture coordinate.
class TVec2 {
public:
    float u = 0, v = 0;

    TVec2() = default;
    TVec2(float u_, float v_) : u(u_), v(v_) {}
    bool operator==(const TVec2& b) const { return u == b.u && v == b.v; }
    bool sameAs(const TVec2& b, double tol) const;
};

// Rotation quaternion; w is the scalar part. Default is the identity rotation.
class TQuaternion {
public:
    double x = 0, y = 0, z = 0, w = 1;

    TQuaternion() = default;
    TQuaternion(double x_, double y_, double z_, double w_) : x(x_), y(y_), z(z_), w(w_) {}
    bool operator==(const TQuaternion& b) const { return x == b.x && y == b.y && z == b.z && w == b.w; }

    double dot(const TQuaternion& b) const { return x * b.x + y * b.y + z * b.z + w * b.w; }
    // Hamilton product b * a (so setMul(step, current) gives current followed by step).
    void setMul(const TQuaternion& a, const TQuaternion& b);
    // Spherical interpolation from a (t = 0) to b (t = 1) along the shorter path.
    void slerp(const TQuaternion& a, const TQuaternion& b, double t);
    // From the 3x3 part of m; TMatrix::setFromQuat converts back.
    void setFromMatrix(const TMatrix& m);
};

// Planar quadrilateral with the normal of its corners 0, 1, 2.
class TQuad3 {
public:
    TVec3 corners[4];
    TVec3 normal;

    void calcNormal();
    // In the plane of coordinate axes i and j (0 x, 1 y, 2 z): corners (a, b), (a, d), (c, d), (c, b).
    void setRect(int i, int j, float a, float b, float c, float d);
    // Corner k = (ik, jk) in the plane of axes i and j.
    void setCorners(int i, int j, float i0, float j0, float i1, float j1, float i2, float j2, float i3, float j3);
    void transform(const TMatrix& m);
};

// Six planes of a view volume: plane i passes through points[i] with normals[i] (not unit).
class TFrustumPlanes {
public:
    TVec3 points[6];
    TVec3 normals[6];

    // From the eight corners of the volume.
    void build(const TVec3 c[8]);
    void copyFrom(const TFrustumPlanes& other);
    // Points by the full transform, normals by the 3x3 part (not renormalised).
    void transform(const TMatrix& m);
};

// An RGB colour (channels 0..1) with conversion to and from hue (degrees), saturation, lightness.
class THslColor {
public:
    float red = 0, green = 0, blue = 0;

    THslColor() = default;
    THslColor(float r, float g, float b) : red(r), green(g), blue(b) {}
    explicit THslColor(const TVec3& v) : red(v.x), green(v.y), blue(v.z) {}
    TVec3 toVec3() const { return {red, green, blue}; }

    void toHsl(float& hue, float& saturation, float& lightness) const;
    void setFromHsl(float hue, float saturation, float lightness);
    static float hueChannel(float p, float q, float h);
};

// Index of the first element equal to value (rounded to digits decimals, or bit for bit when
// digits <= 0), -1 when none. Null elements never match.
int indexOfRounded(const TPoint3* const* items, int count, const TPoint3& value, int digits);
int indexOfRounded(const TVec4* const* items, int count, const TVec4& value, int digits);
