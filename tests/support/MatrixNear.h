// Element-wise comparison of two matrices within a tolerance, with the first differing element.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "foundation/TMatrix.h"

namespace zarvo_test {

inline ::testing::AssertionResult matrixNear(const TMatrix& a, const TMatrix& b, double tol = 1e-12) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!(std::fabs(a.m[r][c] - b.m[r][c]) <= tol))
                return ::testing::AssertionFailure() << "element [" << r << "][" << c << "] " << a.m[r][c]
                                                     << " vs " << b.m[r][c];
    return ::testing::AssertionSuccess();
}

}  // namespace zarvo_test
