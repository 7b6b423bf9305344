// 4x4 double matrix in the row-vector convention.
//
// A point is the row (x, y, z, 1) and is transformed as point * matrix: rows 0..2 of the
// 3x3 part are the images of the X, Y and Z axes and row 3 is the translation, so a * b
// means "first a, then b". Column 3 is the projective column, (0, 0, 0, 1) for every
// affine matrix.
//
// An LDraw type 1 line "x y z a b c d e f g h i" is stored with (x, y, z) as row 3 and
// (a, b, c), (d, e, f), (g, h, i) as columns 0, 1 and 2 (the LDraw 3x3 matrix transposed).
#pragma once

#include "foundation/TVector.h"

class TString;

class TMatrix {
public:
    double m[4][4];

    // The identity.
    TMatrix() { setIdentity(); }
    // Rows 0, 1, 2 of the 3x3 part; translation 0; column 3 (0, 0, 0, 1).
    TMatrix(const TPoint3& r0, const TPoint3& r1, const TPoint3& r2);

    static TMatrix identity() { return TMatrix(); }

    // ---- construction and setting
    void setIdentity();
    // Whole matrix from the LDraw order x y z a b c d e f g h i.
    void set(double x, double y, double z, double a, double b, double c, double d, double e, double f,
             double g, double h, double i);
    // Only the 3x3 part, in LDraw order (a, b, c into column 0 ...).
    void set3x3(double a, double b, double c, double d, double e, double f, double g, double h, double i);
    // Rows 0, 1, 2 of the 3x3 part.
    void setAxes(const TPoint3& r0, const TPoint3& r1, const TPoint3& r2);
    // Columns 0, 1, 2 of the 3x3 part.
    void setColumns(const TPoint3& c0, const TPoint3& c1, const TPoint3& c2);
    // Copies the 3x3 part of another matrix.
    void setRotFrom(const TMatrix& src);
    // 3x3 part identity, column 3 (0, 0, 0, 1); the translation stays.
    void resetRotation();
    // diag(sx, sy, sz, 1).
    void setScale(double sx, double sy, double sz);
    // Rotation by angle about the unit axis (x, y, z); positive turns X towards Y about +Z.
    void setRotation(double angle, double x, double y, double z, bool inDegrees);
    void setFromQuat(const TQuaternion& q);
    // A frame whose Y row is the direction d (a proper rotation for a unit d).
    void setFromDirection(const TPoint3& d);
    // this = src with its translation replaced by pos (src may be this).
    void withPos(const TMatrix& src, const TPoint3& pos);
    // Copy with translation 0 and column 3 (0, 0, 0, 1).
    void rotationOnly(TMatrix& out) const;

    TPoint3 row(int r) const { return {m[r][0], m[r][1], m[r][2]}; }
    TPoint3 column(int c) const { return {m[0][c], m[1][c], m[2][c]}; }
    TPoint3 pos() const { return row(3); }
    void setPos(const TPoint3& p) { m[3][0] = p.x; m[3][1] = p.y; m[3][2] = p.z; }

    // ---- composition (every destination may also be an operand)
    // this = a * b
    void mul(const TMatrix& a, const TMatrix& b);
    // 3x3(this) = 3x3(a) * 3x3(b)
    void mulRot(const TMatrix& a, const TMatrix& b);
    // this = this * T: a move in parent space.
    void translate(double x, double y, double z);
    // this = T * this: a move along the matrix's own axes.
    void preTranslate(double x, double y, double z);
    // this = R * this: rotation about the matrix's own axes; translation unchanged.
    void rotate(double angle, double x, double y, double z, bool inDegrees);
    // this = this * R: rotation about the parent origin; the translation turns too.
    void preRotate(double angle, double x, double y, double z, bool inDegrees);
    // 3x3(this) = 3x3(this) * 3x3(R).
    void rotateRot(double angle, double x, double y, double z, bool inDegrees);
    // this = this * S: columns scaled, the translation included.
    void scale(double sx, double sy, double sz);
    // this = S * this: rows 0..2 scaled (with their column 3 element).
    void preScale(double sx, double sy, double sz);
    // Rows 0..2 of the 3x3 part scaled.
    void scaleAxes(double sx, double sy, double sz);
    void transposeRot();
    void transpose();
    // A matrix whose determinant is below 1e-100 in magnitude becomes the identity.
    void invert();

    // ---- normalisation and repair
    // Row 2 keeps its direction, row 1 gives the plane.
    void orthonormalize();
    // Negates row 0 of a mirroring matrix, then orthonormalises.
    void makeProperRotation();
    // Nearest axis-aligned proper rotation, judged column by column.
    void snapRotation();
    // Row (or column) i of the 3x3 part rebuilt from the cross product of the other two.
    void repairRow(int i);
    void repairColumn(int i);
    void getAxisLengths(double& lx, double& ly, double& lz) const;

    // ---- queries
    double determinant() const;
    double rotDeterminant() const;
    bool isIdentity(bool rotOnly) const;
    bool nearIdentity(bool rotOnly, double tol) const;
    void getDeviation(bool& hasPos, bool& hasRot, bool useTol, double tol) const;
    // A null other stands for the identity; differences must lie strictly inside (-tol, tol).
    bool sameAs(const TMatrix* other, bool checkPos, bool checkRot, double tol) const;
    // digits <= 0: bit-for-bit; otherwise every element compared after rounding.
    bool equalsRounded(const TMatrix& other, int digits) const;
    bool hasUnitDeterminant(bool allowNegative, double tol) const;
    // 0 valid, 1 determinant negative, 2 non orthogonal, 3 both (judged by the 3x3 determinant).
    int validity() const;
    // The message of a validity code ("" for 0).
    static const char* validityMessage(int code);
    // Assigns the message of validity() to out; true when it is empty (the matrix is valid).
    bool validityText(TString& out) const;
    // The class of the 3x3 determinant as validity() gives it, and its message.
    int determinantKind() const { return validity(); }
    bool checkRotation(TString& message) const { return validityText(message); }
    // True when all elements (only the 3x3 part when rotOnly) are exactly 0.
    bool isZero(bool rotOnly) const;
};

inline TMatrix operator*(const TMatrix& a, const TMatrix& b) {
    TMatrix r;
    r.mul(a, b);
    return r;
}

// Direction index of column 2 of the 3x3 part (0 +X, 1 -X, 2 -Y, 3 +Y, 4 -Z, 5 +Z),
// the face numbering of the bounding volume.
int zAxisDirIndex(const TMatrix& m);
