// Fitting a bounding volume into a preview's perspective view: pure arithmetic, no context.
#include "render/gl/TGLHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
// Row vector (x, y, z, 1) times m.
void apply(const TMatrix& m, const double in[4], double out[4]) {
    for (int c = 0; c < 4; ++c) {
        out[c] = 0;
        for (int r = 0; r < 4; ++r)
            out[c] += in[r] * m.m[r][c];
    }
}
}  // namespace

TEST(TGLHelpersFit, EveryCornerLandsInsideTheView) {
    const double angles[] = {0, 0.5, 2.0};
    const double aspects[] = {1.0, 2.0, 0.5};
    for (double angle : angles)
        for (double aspect : aspects) {
            SCOPED_TRACE("angle " + std::to_string(angle) + ", aspect " + std::to_string(aspect));
            TBoundBox box;
            box.setBox(TVec3(100, -40, 5), TVec3(140, 80, 25));
            TMatrix rot;
            rot.m[0][0] = std::cos(angle);
            rot.m[0][2] = -std::sin(angle);
            rot.m[2][0] = std::sin(angle);
            rot.m[2][2] = std::cos(angle);
            TMatrix projection, view;
            fitPerspectiveToVolume(box, projection, view, aspect, rot);
            double widest = 0;
            for (const TVec3& c : box.corners) {
                const double p[4] = {c.x, c.y, c.z, 1};
                double eye[4], clip[4];
                apply(view, p, eye);
                EXPECT_LT(eye[2], 0);  // in front of the eye, which looks along -z
                apply(projection, eye, clip);
                ASSERT_GT(clip[3], 0);
                const double x = clip[0] / clip[3], y = clip[1] / clip[3], z = clip[2] / clip[3];
                EXPECT_LE(std::fabs(x), 1.0);
                EXPECT_LE(std::fabs(y), 1.0);
                EXPECT_GT(z, -1.0);
                EXPECT_LT(z, 1.0);
                widest = std::fmax(widest, std::fmax(std::fabs(x), std::fabs(y)));
            }
            EXPECT_GT(widest, 0.3);  // fitted, not merely somewhere far away
        }
}

TEST(TGLHelpersFit, PerspectiveMatrixOfASymmetricFrustum) {
    const TMatrix p = perspectiveMatrix(TFrustum(-1, 1, -0.5f, 0.5f, 1, 101));
    EXPECT_DOUBLE_EQ(p.m[0][0], 1);
    EXPECT_DOUBLE_EQ(p.m[1][1], 2);
    EXPECT_DOUBLE_EQ(p.m[2][2], -102.0 / 100.0);
    EXPECT_DOUBLE_EQ(p.m[2][3], -1);
    EXPECT_DOUBLE_EQ(p.m[3][2], -2.0 * 101 / 100);
    EXPECT_DOUBLE_EQ(p.m[3][3], 0);
    // A degenerate frustum gives the identity rather than a division by zero.
    EXPECT_DOUBLE_EQ(perspectiveMatrix(TFrustum(1, 1, 0, 1, 1, 2)).m[3][3], 1);
}
