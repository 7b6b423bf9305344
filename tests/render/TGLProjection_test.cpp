// Point projection to the window and back: the round trip through a perspective view, the pixel
// of the view's centre, the flipped y and the refusals for empty viewports and singular matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "foundation/TMatrix.h"
#include "foundation/TVector.h"
#include "render/TGLProjection.h"

namespace {

// glFrustum(l, r, b, t, n, f) in the row-vector convention.
TMatrix frustum(double l, double r, double b, double t, double n, double f) {
    TMatrix m;
    for (auto& row : m.m)
        for (double& v : row)
            v = 0;
    m.m[0][0] = 2 * n / (r - l);
    m.m[1][1] = 2 * n / (t - b);
    m.m[2][0] = (r + l) / (r - l);
    m.m[2][1] = (t + b) / (t - b);
    m.m[2][2] = -(f + n) / (f - n);
    m.m[2][3] = -1;
    m.m[3][2] = -2 * f * n / (f - n);
    return m;
}

TGLProjection perspectiveView(int32_t x, int32_t y, int32_t w, int32_t h) {
    TGLProjection p;
    p.setProjection(frustum(-2, 2, -1.5, 1.5, 5, 5000));
    TMatrix view;
    view.setPos(TPoint3(10, -20, -400));
    p.setModelView(view);
    p.setViewport(x, y, w, h);
    return p;
}

void expectNear(const TPoint3& a, const TPoint3& b, double tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace

TEST(TGLProjectionTest, UnprojectingTheWindowPointOfAnEyeSpacePointGivesThePointBack) {
    const TGLProjection view = perspectiveView(0, 0, 640, 480);
    const struct {
        const char* name;
        TPoint3 eye;
    } cases[] = {
        {"on the axis near", {0, 0, -6}},
        {"on the axis far", {0, 0, -4000}},
        {"left top", {-150, 100, -400}},
        {"right bottom", {200, -140, -500}},
        {"outside the view", {900, 700, -300}},
        {"fraction", {0.25, -0.75, -12.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TPoint3 window = c.eye;
        view.projectToWindow(window, false);
        EXPECT_GE(window.z, 0.0);
        EXPECT_LE(window.z, 1.0);
        TPoint3 back = window;
        ASSERT_TRUE(view.unprojectPoint(back, false, true));
        expectNear(back, c.eye, 1e-6 * (1 + std::fabs(c.eye.z)));

        TVec3 f(c.eye);
        view.projectToWindowF(f, false);
        EXPECT_NEAR(f.x, window.x, 1e-2);
        ASSERT_TRUE(view.unprojectPoint(f, false, true));
        EXPECT_NEAR(f.x, c.eye.x, 0.05 * (1 + std::fabs(c.eye.z) / 100));

        // projectToWindow measures from the viewport's corner; unprojectPoint takes window
        // coordinates, so a viewport away from the origin is added in between.
        const TGLProjection moved = perspectiveView(30, 40, 640, 480);
        TPoint3 shifted = window;
        shifted.x += 30;
        shifted.y += 40;
        ASSERT_TRUE(moved.unprojectPoint(shifted, false, true));
        expectNear(shifted, c.eye, 1e-6 * (1 + std::fabs(c.eye.z)));
    }
}

TEST(TGLProjectionTest, PixelsAndFlippedWindowPoints) {
    TGLProjection view = perspectiveView(7, 9, 640, 480);
    // The model point the eye looks at through the view's centre.
    const TPoint3 centre(-10, 20, 0);
    int32_t x = 0, y = 0;
    view.projectToPixel(centre, x, y, false);
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 240);
    view.projectToPixel(centre, x, y, true);
    EXPECT_EQ(x, 327);
    EXPECT_EQ(y, 249);

    // The pixel unprojected through model-view and projection lies on the line of the point.
    TPoint3 p(-60, 60, -100);
    view.projectToPixel(p, x, y, true);
    TPoint3 nearPoint(x, y, 0), farPoint(x, y, 1);
    ASSERT_TRUE(view.unprojectPoint(nearPoint, true, true));
    ASSERT_TRUE(view.unprojectPoint(farPoint, true, true));
    const TPoint3 dir = farPoint - nearPoint;
    const TPoint3 toP = p - nearPoint;
    EXPECT_LT(dir.cross(toP).length() / dir.length(), 2.0);  // within a pixel's width at that depth

    TPoint3 a(-150, 100, -400), b = a;
    view.projectToWindow(a, false);
    view.projectToWindow(b, true);
    EXPECT_DOUBLE_EQ(b.y, 480 - a.y);
    EXPECT_DOUBLE_EQ(b.x, a.x);
    EXPECT_LT(a.x, 320);  // left of the centre
    EXPECT_GT(a.y, 240);  // above it, y up
}

TEST(TGLProjectionTest, SingularMatricesAndEmptyViewportsLeaveThePoint) {
    TGLProjection view = perspectiveView(0, 0, 640, 480);
    TMatrix inverse;
    ASSERT_TRUE(view.inverseMatrix(true, inverse));
    TPoint3 p(1, 2, 3);
    p.transform(view.modelView() * view.projection());
    p.transform(inverse);
    expectNear(p, TPoint3(1, 2, 3), 1e-9);

    TMatrix flat;
    flat.setScale(1, 1, 0);
    view.setProjection(flat);
    EXPECT_FALSE(view.inverseMatrix(false, inverse));
    EXPECT_EQ(inverse.m[0][1], 0.0);
    EXPECT_EQ(inverse.m[0][0], 1.0);
    TPoint3 q(5, 6, 0.5);
    EXPECT_FALSE(view.unprojectPoint(q, false, true));
    expectNear(q, TPoint3(5, 6, 0.5), 0);

    TGLProjection empty = perspectiveView(0, 0, 0, 480);
    EXPECT_FALSE(empty.unprojectPoint(q, true, true));
    expectNear(q, TPoint3(5, 6, 0.5), 0);
    int32_t x = -1, y = -1;
    empty.projectToPixel(TPoint3(0, 0, 0), x, y, false);
    EXPECT_EQ(x, 0);
}
