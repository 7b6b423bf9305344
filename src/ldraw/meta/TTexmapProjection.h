// The texture projections of TEXMAP lines: planar, cylindrical and spherical. A projection is
// made for one placement of the line (its points already transformed) when a subfile's render
// data are prepared, and turns the vertices of each textured polygon into texture coordinates.
// It holds the library's texture of its image, looked up with the wrap modes it needs.
#pragma once

#include <memory>

#include "foundation/TMatrix.h"
#include "foundation/TString.h"
#include "foundation/TVector.h"

class TLDTexture;

// Holds the texture of an image file, as the library shares it for a pair of wrap modes.
class TFileRefBase {
public:
    virtual ~TFileRefBase() = default;
    virtual bool repeatU() const { return false; }
    virtual bool repeatV() const { return false; }

    // Asks the library (through its link) for the texture of the path with this object's wrap
    // modes and keeps it; null for an empty path or when there is none.
    TLDTexture* resolve(const TString& path);
    TLDTexture* texture() const { return texture_; }

protected:
    TLDTexture* texture_ = nullptr;  // not owned
};

class TTexmapProjection : public TFileRefBase {
public:
    // count (u, v) pairs for the vertices of one polygon, in vertex order.
    virtual void computeTexCoords(const TVec3* const* vertices, int count, TVec2* out) const = 0;
    // A copy whose points are transformed by the matrix (directions by its 3x3 part); the
    // texture is shared.
    virtual std::unique_ptr<TTexmapProjection> clone(const TMatrix& matrix) const = 0;

    TPoint3 origin;  // the first point
};

// u along p1 -> p2, v along p1 -> p3; p1 maps to (0, 0).
class TTexmapPlanarProjection : public TTexmapProjection {
public:
    TTexmapPlanarProjection(const TPoint3& p1, const TPoint3& p2, const TPoint3& p3);
    void computeTexCoords(const TVec3* const* vertices, int count, TVec2* out) const override;
    std::unique_ptr<TTexmapProjection> clone(const TMatrix& matrix) const override;

    TPoint3 uAxis, vAxis;
    double uLength = 0, vLength = 0;
};

// Around the axis from p2 (top) to p1 (bottom); the middle of the image faces p3; angle1 the
// extent around the axis in degrees.
class TTexmapCylindricalProjection : public TTexmapProjection {
public:
    TTexmapCylindricalProjection(const TPoint3& p1, const TPoint3& p2, const TPoint3& p3, double angle1);
    void computeTexCoords(const TVec3* const* vertices, int count, TVec2* out) const override;
    std::unique_ptr<TTexmapProjection> clone(const TMatrix& matrix) const override;
    bool repeatU() const override { return fullWrap; }

    TPoint3 top, axis, refDir;
    double height = 0, sweep = 0;
    bool fullWrap = false;
};

// Around the centre p1; the middle of the image faces p2; p3 fixes the plane of the equator;
// angle1 and angle2 the extents in degrees.
class TTexmapSphericalProjection : public TTexmapProjection {
public:
    TTexmapSphericalProjection(const TPoint3& p1, const TPoint3& p2, const TPoint3& p3, double angle1, double angle2);
    void computeTexCoords(const TVec3* const* vertices, int count, TVec2* out) const override;
    std::unique_ptr<TTexmapProjection> clone(const TMatrix& matrix) const override;
    bool repeatU() const override { return fullWrapU; }
    bool repeatV() const override { return fullWrapV; }

    TPoint3 centreDir, normal, equator;
    double sweepU = 0, sweepV = 0;
    bool fullWrapU = false, fullWrapV = false;
};
