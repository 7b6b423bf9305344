/*
 * Does the arithmetic of a 4x4 double matrix: filling it, composing it, repairing its 3x3 part and
 * judging it. The elements in m are the whole state and nothing is cached, so each call works on
 * the values as they stand. Full products go through mul and 3x3 products through mulRot; the
 * rotating methods first build a temporary R with rotationMatrix. Setters for the 3x3 part leave
 * the translation and column 3 alone, so those must already hold valid values. Products do not
 * re-normalise their result; orthonormalize, makeProperRotation and snapRotation do that on
 * request.
 */
#include "foundation/TMatrix.h"

#include <cmath>
#include <cstring>

#include "foundation/TString.h"

namespace {

constexpr double kDegToRad = 0.017453292519943295;

// 3x3 rotation R of angle about axis, as the upper-left block of a full matrix.
void rotationMatrix(double m[4][4], double angle, double x, double y, double z, bool inDegrees) {
    // The axis is used as given, so it must have unit length or the result is not a rotation. Rows
    // are the images of the axes: 90 degrees about (0, 0, 1) gives c = 0, s = 1, t = 1 and row 0 =
    // (0, 1, 0), so X turns to Y. Flipping the signs of the s terms would reverse the turn. All 16
    // elements are written, so m may be uninitialised.
    if (inDegrees)
        angle *= kDegToRad;
    const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    m[0][0] = x * x + c * (1 - x * x);
    m[0][1] = x * y * t + z * s;
    m[0][2] = x * z * t - y * s;
    m[1][0] = x * y * t - z * s;
    m[1][1] = y * y + c * (1 - y * y);
    m[1][2] = y * z * t + x * s;
    m[2][0] = x * z * t + y * s;
    m[2][1] = y * z * t - x * s;
    m[2][2] = z * z + c * (1 - z * z);
    m[0][3] = m[1][3] = m[2][3] = 0;
    m[3][0] = m[3][1] = m[3][2] = 0;
    m[3][3] = 1;
}

double det3(double a, double b, double c, double d, double e, double f, double g, double h, double i) {
    return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}

// Minor of the 4x4 matrix without row r and column c.
double minor4(const double m[4][4], int r, int c) {
    // The nine remaining elements are collected row by row, the order det3 takes them in.
    double v[9];
    int k = 0;
    for (int i = 0; i < 4; ++i) {
        if (i == r)
            continue;
        for (int j = 0; j < 4; ++j) {
            if (j == c)
                continue;
            v[k++] = m[i][j];
        }
    }
    return det3(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
}

// Mirrors the top-left n x n part at its diagonal.
void transposeCorner(double (&m)[4][4], int n) {
    // Column c starts right of the diagonal so that each pair is swapped once; starting at 0 would
    // swap it back.
    for (int r = 0; r < n; ++r)
        for (int c = r + 1; c < n; ++c) {
            double t = m[r][c];
            m[r][c] = m[c][r];
            m[c][r] = t;
        }
}

}  // namespace

TMatrix::TMatrix(const TPoint3& r0, const TPoint3& r1, const TPoint3& r2) {
    // setAxes writes only the 3x3 part, so translation and column 3 must be set first.
    setIdentity();
    setAxes(r0, r1, r2);
}

void TMatrix::setIdentity() {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] = r == c ? 1.0 : 0.0;
}

void TMatrix::set(double x, double y, double z, double a, double b, double c, double d, double e, double f,
                  double g, double h, double i) {
    set3x3(a, b, c, d, e, f, g, h, i);
    m[0][3] = m[1][3] = m[2][3] = 0;
    m[3][0] = x;
    m[3][1] = y;
    m[3][2] = z;
    m[3][3] = 1;
}

void TMatrix::set3x3(double a, double b, double c, double d, double e, double f, double g, double h,
                     double i) {
    // Each LDraw triple goes down a column, not along a row: (a, b, c) fills m[0][0], m[1][0],
    // m[2][0].
    m[0][0] = a; m[1][0] = b; m[2][0] = c;
    m[0][1] = d; m[1][1] = e; m[2][1] = f;
    m[0][2] = g; m[1][2] = h; m[2][2] = i;
}

void TMatrix::setAxes(const TPoint3& r0, const TPoint3& r1, const TPoint3& r2) {
    const TPoint3* rows[3] = {&r0, &r1, &r2};
    for (int r = 0; r < 3; ++r) {
        m[r][0] = rows[r]->x;
        m[r][1] = rows[r]->y;
        m[r][2] = rows[r]->z;
    }
}

void TMatrix::setColumns(const TPoint3& c0, const TPoint3& c1, const TPoint3& c2) {
    const TPoint3* cols[3] = {&c0, &c1, &c2};
    for (int c = 0; c < 3; ++c) {
        m[0][c] = cols[c]->x;
        m[1][c] = cols[c]->y;
        m[2][c] = cols[c]->z;
    }
}

void TMatrix::setRotFrom(const TMatrix& src) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[r][c] = src.m[r][c];
}

void TMatrix::resetRotation() {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            m[r][c] = r == c ? 1.0 : 0.0;
        m[r][3] = 0;
    }
    m[3][3] = 1;
}

void TMatrix::setScale(double sx, double sy, double sz) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] = 0;
    m[0][0] = sx;
    m[1][1] = sy;
    m[2][2] = sz;
    m[3][3] = 1;
}

void TMatrix::setRotation(double angle, double x, double y, double z, bool inDegrees) {
    rotationMatrix(m, angle, x, y, z, inDegrees);
}

// q must have unit length, since the terms are not divided by its norm. With z = w = sqrt(0.5) row
// 0 becomes (0, -1, 0), the opposite sense to setRotation by 90 degrees about +Z.
void TMatrix::setFromQuat(const TQuaternion& q) {
    const double x = q.x, y = q.y, z = q.z, w = q.w;
    setIdentity();
    m[0][0] = 1 - 2 * (y * y + z * z);
    m[0][1] = 2 * (x * y - z * w);
    m[0][2] = 2 * (x * z + y * w);
    m[1][0] = 2 * (x * y + z * w);
    m[1][1] = 1 - 2 * (z * z + x * x);
    m[1][2] = 2 * (y * z - x * w);
    m[2][0] = 2 * (x * z - y * w);
    m[2][1] = 2 * (y * z + x * w);
    m[2][2] = 1 - 2 * (x * x + y * y);
}

void TMatrix::setFromDirection(const TPoint3& d) {
    TPoint3 r0, r2;
    // The helper axis must not be parallel to d, or the cross product vanishes. When |d.z| <
    // |d.x|, d cannot lie along Z; otherwise a nonzero d cannot lie along X. For d = (0, 1, 0) the
    // second branch gives r2 = (0, 0, 1) and r0 = (1, 0, 0), the identity. d is stored as row 1
    // without being normalised.
    if (std::fabs(d.z) < std::fabs(d.x)) {
        r0 = d.cross(TPoint3(0, 0, 1)).normalize();
        r2 = r0.cross(d).normalize();
    } else {
        r2 = TPoint3(1, 0, 0).cross(d).normalize();
        r0 = d.cross(r2).normalize();
    }
    setIdentity();
    setAxes(r0, d, r2);
}

void TMatrix::withPos(const TMatrix& src, const TPoint3& pos) {
    if (&src != this)
        *this = src;
    setPos(pos);
}

void TMatrix::rotationOnly(TMatrix& out) const {
    out = *this;
    out.m[3][0] = out.m[3][1] = out.m[3][2] = 0;
    out.m[0][3] = out.m[1][3] = out.m[2][3] = 0;
    out.m[3][3] = 1;
}

void TMatrix::mul(const TMatrix& a, const TMatrix& b) {
    // The product is built aside because a or b may be this matrix; writing directly would
    // overwrite elements still to be read.
    double t[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            t[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c] + a.m[r][3] * b.m[3][c];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] = t[r][c];
}

// Translation and column 3 of this matrix stay as they were; they are not taken from a or b.
void TMatrix::mulRot(const TMatrix& a, const TMatrix& b) {
    double t[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            t[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[r][c] = t[r][c];
}

void TMatrix::translate(double x, double y, double z) {
    // this * T: column c gains column 3 times the offset.
    const double t[3] = {x, y, z};
    // Column 3 is only read here, so the update can run in place. In an affine matrix it is 0 for
    // rows 0 to 2, and only the translation moves.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            m[r][c] += m[r][3] * t[c];
}

// The offset is measured along the rows: if row 0 is (0, 1, 0), an x of 5 adds (0, 5, 0) to the
// translation, where translate would add (5, 0, 0).
void TMatrix::preTranslate(double x, double y, double z) {
    // T * this: row 3 gains (x, y, z, 0) * this.
    for (int c = 0; c < 4; ++c)
        m[3][c] += x * m[0][c] + y * m[1][c] + z * m[2][c];
}

// R is the left operand and its row 3 is (0, 0, 0, 1), so row 3 of this matrix comes through
// unchanged.
void TMatrix::rotate(double angle, double x, double y, double z, bool inDegrees) {
    TMatrix r;
    rotationMatrix(r.m, angle, x, y, z, inDegrees);
    mul(r, *this);
}

// R is the right operand here, while preTranslate and preScale put theirs on the left. A
// translation of (1, 0, 0) turned by 90 degrees about +Z becomes (0, 1, 0).
void TMatrix::preRotate(double angle, double x, double y, double z, bool inDegrees) {
    TMatrix r;
    rotationMatrix(r.m, angle, x, y, z, inDegrees);
    mul(*this, r);
}

// Same operand order as preRotate, but mulRot leaves the translation where it is.
void TMatrix::rotateRot(double angle, double x, double y, double z, bool inDegrees) {
    TMatrix r;
    rotationMatrix(r.m, angle, x, y, z, inDegrees);
    mulRot(*this, r);
}

void TMatrix::scale(double sx, double sy, double sz) {
    for (int r = 0; r < 4; ++r) {
        m[r][0] *= sx;
        m[r][1] *= sy;
        m[r][2] *= sz;
    }
}

void TMatrix::preScale(double sx, double sy, double sz) {
    const double s[3] = {sx, sy, sz};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] *= s[r];
}

void TMatrix::scaleAxes(double sx, double sy, double sz) {
    const double s[3] = {sx, sy, sz};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[r][c] *= s[r];
}

// For an orthonormal 3x3 part this inverts the rotation, but the translation is not adjusted, so
// it is not the inverse of the whole matrix.
void TMatrix::transposeRot() { transposeCorner(m, 3); }

// The translation moves into column 3, so an affine matrix with a nonzero translation stops being
// affine.
void TMatrix::transpose() { transposeCorner(m, 4); }

void TMatrix::invert() {
    const double d = determinant();
    // The caller gets no signal of this fallback, and the translation is lost too. The limit
    // applies to the determinant, not the scale: a uniform scale of 1e-20 gives 1e-60 and is still
    // inverted, 1e-40 gives 1e-120 and is not.
    if (std::fabs(d) < 1e-100) {
        setIdentity();
        return;
    }
    // Cofactors are collected aside because minor4 keeps reading m until the last one is done.
    double adj[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            const double cof = ((r + c) % 2 ? -1.0 : 1.0) * minor4(m, r, c);
            adj[c][r] = cof;  // transposed
        }
    const double inv = 1.0 / d;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] = adj[r][c] * inv;
}

// Row 0 is not read but rebuilt as row 1 x row 2, so the result is right-handed even if the input
// mirrored. Scale is lost; the translation stays.
void TMatrix::orthonormalize() {
    TPoint3 r2 = row(2).normalize();
    TPoint3 r0 = row(1).cross(r2).normalize();
    TPoint3 r1 = r2.cross(r0).normalize();
    setAxes(r0, r1, r2);
}

void TMatrix::makeProperRotation() {
    if (determinant() < 0)
        scaleAxes(-1, 1, 1);
    orthonormalize();
}

void TMatrix::snapRotation() {
    auto sign = [](double v) { return v < 0 ? -1.0 : 1.0; };
    // k is the row where column 2 is largest in magnitude. On equal values row 1 wins over row 0,
    // and row 2 must be strictly larger.
    int k = std::fabs(m[0][2]) <= std::fabs(m[1][2]) ? 1 : 0;
    if (std::fabs(m[2][2]) > std::fabs(m[k][2]))
        k = 2;
    // j is picked by column 0 among the two rows other than k, which keeps X and Z perpendicular.
    // Turned 60 degrees about +Z, column 0 is (0.5, -0.866, 0), so with k = 2, j = 1 and X = (0,
    // -1, 0): the result is the 90 degree turn.
    int j;
    if (k == 0)
        j = std::fabs(m[2][0]) < std::fabs(m[1][0]) ? 1 : 2;
    else if (k == 1)
        j = std::fabs(m[2][0]) < std::fabs(m[0][0]) ? 0 : 2;
    else
        j = std::fabs(m[0][0]) > std::fabs(m[1][0]) ? 0 : 1;
    double zc[3] = {0, 0, 0}, xc[3] = {0, 0, 0};
    zc[k] = sign(m[k][2]);
    xc[j] = sign(m[j][0]);
    const TPoint3 Z(zc[0], zc[1], zc[2]), X(xc[0], xc[1], xc[2]);
    // Taking the middle column from Z x X makes the determinant +1, whatever the input's
    // handedness.
    setColumns(X, Z.cross(X), Z);
}

void TMatrix::repairRow(int i) {
    if (i < 0 || i > 2)
        return;
    // The cyclic order (row 1 x row 2 for row 0, row 2 x row 0 for row 1) keeps the result
    // right-handed. The new row has unit length, whatever the old one had.
    TPoint3 r = row((i + 1) % 3).cross(row((i + 2) % 3)).normalize();
    m[i][0] = r.x;
    m[i][1] = r.y;
    m[i][2] = r.z;
}

void TMatrix::repairColumn(int i) {
    if (i < 0 || i > 2)
        return;
    TPoint3 c = column((i + 1) % 3).cross(column((i + 2) % 3)).normalize();
    m[0][i] = c.x;
    m[1][i] = c.y;
    m[2][i] = c.z;
}

void TMatrix::getAxisLengths(double& lx, double& ly, double& lz) const {
    lx = row(0).length();
    ly = row(1).length();
    lz = row(2).length();
}

double TMatrix::determinant() const {
    double d = 0;
    for (int c = 0; c < 4; ++c)
        d += (c % 2 ? -1.0 : 1.0) * m[0][c] * minor4(m, 0, c);
    return d;
}

double TMatrix::rotDeterminant() const {
    return det3(m[0][0], m[0][1], m[0][2], m[1][0], m[1][1], m[1][2], m[2][0], m[2][1], m[2][2]);
}

bool TMatrix::isIdentity(bool rotOnly) const {
    const int n = rotOnly ? 3 : 4;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            if (m[r][c] != (r == c ? 1.0 : 0.0))
                return false;
    return true;
}

bool TMatrix::nearIdentity(bool rotOnly, double tol) const {
    const int n = rotOnly ? 3 : 4;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            if (!(std::fabs(m[r][c] - (r == c ? 1.0 : 0.0)) <= tol))
                return false;
    return true;
}

void TMatrix::getDeviation(bool& hasPos, bool& hasRot, bool useTol, double tol) const {
    hasPos = false;
    hasRot = false;
    for (int c = 0; c < 3; ++c)
        if (useTol ? std::fabs(m[3][c]) > tol : m[3][c] != 0)
            hasPos = true;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const double diff = m[r][c] - (r == c ? 1.0 : 0.0);
            if (useTol ? std::fabs(diff) > tol : diff != 0)
                hasRot = true;
        }
}

bool TMatrix::sameAs(const TMatrix* other, bool checkPos, bool checkRot, double tol) const {
    const TMatrix id;
    const TMatrix& o = other ? *other : id;
    // The bounds are exclusive, so with tol = 0 even equal elements fail, unlike in nearIdentity.
    // Column 3 is not compared.
    auto inside = [tol](double d) { return d > -tol && d < tol; };
    if (checkPos)
        for (int c = 0; c < 3; ++c)
            if (!inside(m[3][c] - o.m[3][c]))
                return false;
    if (!checkRot)
        return true;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (!inside(m[r][c] - o.m[r][c]))
                return false;
    return true;
}

bool TMatrix::equalsRounded(const TMatrix& other, int digits) const {
    // Comparing bits makes 0.0 and -0.0 differ.
    if (digits <= 0)
        return std::memcmp(m, other.m, sizeof m) == 0;
    const double f = roundingFactor(digits);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (roundedScaled(m[r][c], f) != roundedScaled(other.m[r][c], f))
                return false;
    return true;
}

bool TMatrix::hasUnitDeterminant(bool allowNegative, double tol) const {
    const double d = rotDeterminant();
    if (d < 0 && !allowNegative)
        return false;
    return std::fabs(std::fabs(d) - 1) < tol;
}

int TMatrix::validity() const {
    const double d = rotDeterminant();
    // The bounds are exclusive: exactly 0.9 falls through to 2 and exactly -0.9 to 3. Only the
    // determinant counts, so diag(2, 0.5, 1) gets 0.
    if (d > 0.9 && d < 1.1)
        return 0;
    if (d > -1.1 && d < -0.9)
        return 1;
    if (d >= 0)
        return 2;
    if (d < 0)
        return 3;
    return 2;  // NaN
}

const char* TMatrix::validityMessage(int code) {
    static const char* const kTexts[4] = {"", "Determinant is negative", "Matrix is non orthogonal",
                                          "Negative and non orthogonal"};
    return code >= 0 && code < 4 ? kTexts[code] : kTexts[0];
}

bool TMatrix::validityText(TString& out) const {
    out = TString(validityMessage(validity()));
    return out.isEmpty();
}

bool TMatrix::isZero(bool rotOnly) const {
    const int n = rotOnly ? 3 : 4;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            if (m[r][c] != 0)
                return false;
    return true;
}

int zAxisDirIndex(const TMatrix& m) {
    auto trunc = [](double v) -> int {
        // Only the sign of the truncated value matters; keep huge values in range.
        if (!(std::fabs(v) >= 1))
            return 0;
        return v < 0 ? -1 : 1;
    };
    // The first component reaching magnitude 1 decides, in the order x, y, z: (0, -1, 0) gives 2.
    // If none does, the result is 0, the same as for +X.
    const int a = trunc(m.m[0][2]), b = trunc(m.m[1][2]), c = trunc(m.m[2][2]);
    if (a)
        return a > 0 ? 0 : 1;
    if (b)
        return b > 0 ? 3 : 2;
    if (c)
        return c > 0 ? 5 : 4;
    return 0;
}
