// The projection of a view: its matrices and viewport, and the way back from a screen position
// to the line of points it shows. Plain maths (no OpenGL call); the view fills it.
#pragma once

#include <cstdint>

#include "foundation/TMatrix.h"
#include "foundation/TVector.h"

class TGLProjection {
public:
    const TMatrix& projection() const { return projection_; }
    const TMatrix& modelView() const { return modelView_; }
    void setProjection(const TMatrix& projection) { projection_ = projection; }
    void setModelView(const TMatrix& modelView) { modelView_ = modelView; }

    // The viewport in window coordinates, y from the bottom.
    void setViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
        viewportX_ = x;
        viewportY_ = y;
        viewportWidth_ = width;
        viewportHeight_ = height;
    }
    int32_t viewportX() const { return viewportX_; }
    int32_t viewportY() const { return viewportY_; }
    int32_t viewportWidth() const { return viewportWidth_; }
    int32_t viewportHeight() const { return viewportHeight_; }

    // The frustum's sides at the near plane, as the view set them up.
    void setFrustum(float left, float right, float bottom, float top) {
        frustumLeft_ = left;
        frustumRight_ = right;
        frustumBottom_ = bottom;
        frustumTop_ = top;
    }
    float frustumLeft() const { return frustumLeft_; }
    float frustumRight() const { return frustumRight_; }
    float frustumBottom() const { return frustumBottom_; }
    float frustumTop() const { return frustumTop_; }

    // The distances of the near and far planes from the eye.
    void setDepthRange(float nearDist, float farDist) {
        nearDist_ = nearDist;
        farDist_ = farDist;
    }
    float nearDist() const { return nearDist_; }
    float farDist() const { return farDist_; }

    // The near and far points of window position (x, y) (OpenGL window coordinates: y from the
    // bottom). withModelView: in the space the model-view matrix takes in, else in eye space.
    // False (points at the origin) for an empty viewport or a singular matrix.
    bool unproject(double x, double y, TPoint3& nearPoint, TPoint3& farPoint, bool withModelView) const;
    bool unproject(double x, double y, TVec3& nearPoint, TVec3& farPoint, bool withModelView) const;
    // The plane through the eye-space pick line of (x, y) and the screen's X axis (useXAxis) or
    // Y axis: a point of it (the near point) and its unit normal.
    void screenPlaneNormal(bool useXAxis, double x, double y, TPoint3& point, TPoint3& normal) const;

    // An eye-space point to the viewport: through the projection (with the division by w), then
    // x = (x + 1) * width / 2, y = (y + 1) * height / 2 (flipY: y = height - y, from the top) and
    // z = (z + 1) / 2, the depth unprojectPoint takes. The viewport origin is not added.
    void projectToWindow(TPoint3& point, bool flipY) const;
    void projectToWindowF(TVec3& point, bool flipY) const;
    // A model point to a whole pixel through model-view x projection: x = trunc((x + 1) * width) / 2
    // and y likewise, integer division; addOrigin adds the viewport's x and y.
    void projectToPixel(const TPoint3& point, int32_t& x, int32_t& y, bool addOrigin) const;
    // The inverse of model-view x projection (useModelView) or of the projection; false, with the
    // identity out, when the matrix is singular.
    bool inverseMatrix(bool useModelView, TMatrix& out) const;
    // Window coordinates (viewport origin included) back to space: x = (x - viewport x) * 2 /
    // width - 1, y likewise, with depth z = z * 2 - 1 (else z as given), then by inverseMatrix.
    // False, with the point untouched, for an empty viewport or a singular matrix.
    bool unprojectPoint(TPoint3& point, bool useModelView, bool hasDepth) const;
    bool unprojectPoint(TVec3& point, bool useModelView, bool hasDepth) const;

private:
    TMatrix projection_;
    TMatrix modelView_;
    int32_t viewportX_ = 0, viewportY_ = 0, viewportWidth_ = 0, viewportHeight_ = 0;
    float frustumLeft_ = 0, frustumRight_ = 0, frustumBottom_ = 0, frustumTop_ = 0;
    float nearDist_ = 0, farDist_ = 0;
};
