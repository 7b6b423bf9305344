/*
 * Extracts six planes from a clip matrix and tests points and boxes against them; the planes are
 * not normalised, so only the sign of a result means anything, not its size.
 */
#include "render/TRenderFrustum.h"

TRenderFrustum TRenderFrustum::fromClipMatrix(const TMatrix& m) {
    // clip_j = sum_i p_i m[i][j]; inside: -w <= x, y, z <= w.
    TRenderFrustum f;
    int k = 0;
    for (int axis = 0; axis < 3; ++axis)
        for (int sign = -1; sign <= 1; sign += 2) {
            // For the x axis, sign -1 gives w + x >= 0 and sign 1 gives w - x >= 0.
            for (int i = 0; i < 4; ++i)
                f.planes_[k][i] = float(m.m[i][3] - sign * m.m[i][axis]);
            ++k;
        }
    return f;
}

bool TRenderFrustum::pointInside(const TVec3& p) const {
    for (const auto& pl : planes_)
        if (pl[0] * p.x + pl[1] * p.y + pl[2] * p.z + pl[3] < 0)
            return false;
    return true;
}

bool TRenderFrustum::boxMayBeInside(const TVec3& min, const TVec3& max) const {
    for (const auto& pl : planes_) {
        // The box corner farthest along the plane's normal.
        const float x = pl[0] >= 0 ? max.x : min.x;
        const float y = pl[1] >= 0 ? max.y : min.y;
        const float z = pl[2] >= 0 ? max.z : min.z;
        if (pl[0] * x + pl[1] * y + pl[2] * z + pl[3] < 0)
            return false;
    }
    return true;
}
