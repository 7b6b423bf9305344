// Eight-corner bounding volumes.
//
// TBoundVolume is a box that may be transformed arbitrarily (its faces need not be axis-aligned)
// with lazily derived extents; it fits views, draws itself and answers pick lines. TBoundBox is
// the axis-aligned box that grows by points and boxes.
//
// Corner numbering (lower case the min coordinate, upper case the max):
// 0 (X, Y, z), 1 (x, Y, z), 2 (x, y, z), 3 (X, y, z), 4 (X, Y, Z), 5 (x, Y, Z), 6 (x, y, Z), 7 (X, y, Z).
#pragma once

#include "foundation/TMatrix.h"
#include "foundation/TVector.h"

class TDrawSink;
class THitTesterBase;

// Faces of four corner indices: +X, -X, -Y, +Y, -Z, +Z (the numbering of zAxisDirIndex).
// Also the index list of the GL draw.
extern const unsigned char kBoxFaces[6][4];

// The six values of a view volume from which a view builds its projection.
class TFrustum {
public:
    float left = 0, right = 0, bottom = 0, top = 0, zNear = 0, zFar = 0;

    TFrustum() = default;
    TFrustum(float l, float r, float b, float t, float n, float f)
        : left(l), right(r), bottom(b), top(t), zNear(n), zFar(f) {}

    // The glFrustum and glOrtho matrices of the box (row-vector layout, memory order equal to
    // OpenGL's). A box with no width, height or depth gives the identity.
    void getPerspectiveMatrix(TMatrix& out) const;
    void getOrthoMatrix(TMatrix& out) const;
    // max(far - near, far atan(near / half width), far atan(near / half height)); 0 for a
    // box without width or height.
    double getExtent() const;
};

// A texture for one face of a textured box (implemented by the renderer's texture class).
class TFaceTexture {
public:
    virtual ~TFaceTexture() = default;
    virtual unsigned glName() const = 0;  // 0 when not uploaded
    virtual float uMax() const = 0;       // the part of the texture the image fills
    virtual float vMax() const = 0;
    virtual bool failed() const = 0;
    // Creates, binds and fills the GL texture; false (and failed) when that is impossible.
    virtual bool upload() = 0;
};

class TBoundVolume {
public:
    // Derived extents: valid after the dirty check (update()).
    mutable bool dirty = true;
    mutable float diameter = 0;
    mutable TVec3 centre, min, max;
    mutable TVec3 faceNormals[6];  // derived only when keepNormals; they point into a setBox box
    TVec3 corners[8];
    bool keepNormals = false;

    TBoundVolume() = default;
    virtual ~TBoundVolume() = default;
    TBoundVolume(const TBoundVolume&) = default;
    TBoundVolume& operator=(const TBoundVolume&) = default;

    // Derives min, max, centre, diameter (and face normals) from the corners; leaves dirty alone.
    virtual void calcExtents() const;
    // Every corner by the full transform with division.
    virtual void transform(const TMatrix& m);
    virtual void translate(const TVec3& v);
    // The six faces as quads of the corner array.
    virtual void draw(TDrawSink& sink) const;
    // Offers every face to the hit tester; the result of the last face that registered a hit, else 0.
    virtual int pick(THitTesterBase& tester, int value, int extra) const;
    // True when the tester's current pick line crosses a face.
    virtual bool isHitBy(const THitTesterBase& tester) const;
    // True when the line through p and q passes through the volume; hit and distance (|hit - p|)
    // of the nearer of the two face crossings.
    virtual bool hitByLine(const TVec3& p, const TVec3& q, TVec3& hit, double& distance) const;
    // Corner i = other's corner i by the full transform of m.
    virtual void setTransformed(const TBoundVolume& other, const TMatrix& m);
    virtual void setBox(const TVec3& min, const TVec3& max);
    virtual void setCube(float h);
    virtual void setHalfExtents(float hx, float hy, float hz);
    virtual void clear();

    // The dirty check: derive the extents when the corners changed.
    void update() const {
        if (dirty) {
            calcExtents();
            dirty = false;
        }
    }
    const TVec3& extMin() const { update(); return min; }
    const TVec3& extMax() const { update(); return max; }
    const TVec3& extCentre() const { update(); return centre; }
    float extDiameter() const { update(); return diameter; }

    // Eye distance on the z axis of a view looking along -z at which every corner lies within the
    // half-angles a (horizontal) and b (vertical). With a frustum it is set (and the eye when given
    // to (0, 0, factor * D)); otherwise outWidth receives the view width at the eye distance.
    float fitView(double a, double b, float* outWidth, TFrustum* frustum, TVec3* eye, double aspect,
                  double factor) const;
    // Each face as one quad with its texture (colours and normals when given/kept). A face whose
    // texture is not uploaded is skipped unless loadMissing and the upload succeeds.
    void drawTextured(TDrawSink& sink, TFaceTexture* const textures[6], const TVec4* colours, bool loadMissing) const;

protected:
    void writeBoxCorners(const TVec3& lo, const TVec3& hi);
};

class TBoundBox : public TBoundVolume {
public:
    bool valid = false;  // false until a point or box is added

    void setBox(const TVec3& min, const TVec3& max) override;
    void setCube(float h) override;
    void setHalfExtents(float hx, float hy, float hz) override;
    void clear() override;
    // clear, then the box around other transformed by m (when other is given and valid).
    virtual void setTransformedBox(const TBoundBox* other, const TMatrix& m);

    void addPoint(const TVec3& p);
    void addPoint(const TPoint3& p) { addPoint(TVec3(p)); }
    // Nothing when other is null or not valid.
    void addBox(const TBoundBox* other);
    void addTransformedBox(const TBoundBox* other, const TMatrix& m);
    void addTransformedBoxUnchecked(const TBoundBox& other, const TMatrix& m);

private:
    bool growBy(const TVec3& p);
};
