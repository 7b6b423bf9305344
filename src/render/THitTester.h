// One pick: the ray of a screen position through a view's projection, carried into the local
// coordinates of whatever is tested by a stack of transforms, and the nearest hit so far.
//
//     THitTester tester(x, y, projection);   // window coordinates, y from the bottom
//     tester.pushMatrix(placement, true);     // local -> outer space, combined with the level below
//     tester.testTriangle(a, b, c, kind, object, sub);
//     tester.popMatrix();
//     if (tester.hasHit()) ... tester.hitObject, tester.hitPoint (eye space), tester.bestDepth
//
// Depths are eye-space z values (the eye looks along -z, so a larger depth is nearer). A hit
// counts only between the near and far planes; a later hit at exactly the same depth does not
// replace an earlier one. Batch tests go on after a hit, so the nearest primitive of the batch
// wins. Index arrays are checked against the point count: an index outside it ends the batch.
//
// CPU only; lives on the stack for one pick.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/TMatrix.h"
#include "foundation/TPluckerRay.h"
#include "foundation/TVector.h"

class TBoundBox;
class TGLProjection;

class THitTester : public THitTesterBase {
public:
    THitTester(double x, double y, const TGLProjection& projection);
    ~THitTester() override = default;
    THitTester(const THitTester&) = delete;
    THitTester& operator=(const THitTester&) = delete;

    // A transform level: local coordinates -> the level below (combine) or the model-view's
    // input space. Every push is matched by one pop; the level of the construction stays.
    void pushMatrix(const TMatrix& matrix, bool combine);
    void popMatrix();
    int depth() const { return int(matrices_.size()); }

    // ---- tests; each answers whether it recorded a hit ----
    bool testTriangle(const TVec3& a, const TVec3& b, const TVec3& c, int kind, void* object, int sub);
    // Also the bounding volumes' face test (non-zero: a hit was recorded).
    int testQuad(const TVec3& a, const TVec3& b, const TVec3& c, const TVec3& d, int kind, void* object,
                 int sub) override;
    bool testTriangles(const TVec3* points, size_t pointCount, const uint8_t* indices, size_t start,
                       size_t triangles, int kind, void* object, int sub);
    bool testTrianglesIdx(const TVec3* points, size_t pointCount, const int32_t* indices, size_t start,
                          size_t triangles, int kind, void* object, int sub);
    bool testQuadsBytes(const TVec3* points, size_t pointCount, const uint8_t* indices, size_t start,
                        size_t quads, int kind, void* object, int sub);
    bool testQuadsIdx(const TVec3* points, size_t pointCount, const int32_t* indices, size_t start, size_t quads,
                      int kind, void* object, int sub);
    bool testLine(const TVec3& a, const TVec3& b, double maxDist, int kind, void* object, int sub);
    bool testLines(const TVec3* points, size_t pointCount, const uint8_t* indices, size_t start, size_t lines,
                   double maxDist, int kind, void* object, int sub);
    bool testLinesIdx(const TVec3* points, size_t pointCount, const int32_t* indices, size_t start, size_t lines,
                      double maxDist, int kind, void* object, int sub);
    // Line k joins the points 2 (first + k) and 2 (first + k) + 1.
    bool testLineList(const TVec3* points, size_t pointCount, size_t first, size_t lines, double maxDist, int kind,
                      void* object, int sub);
    // Line k joins the points at byte offsets (first + k) 2 stride and (first + k) 2 stride + stride
    // of base; bytes is the size of the block at base.
    bool testLinesStrided(const void* base, size_t bytes, size_t stride, size_t first, size_t lines, double maxDist,
                          int kind, void* object, int sub);

    // Whether the current ray passes through the box (grown by margin on every side).
    bool rayMeetsBox(const TBoundBox& box, double margin) const;

    // ---- THitTesterBase ----
    const TPluckerRay& currentRay() const override { return rays_.back(); }
    bool passesSphere(const TVec3& centre, double radius) const override;

    // ---- the result ----
    bool hasHit() const { return !noHitYet; }
    const TVec3& origin() const { return origins_.back(); }     // ray start, local
    const TVec3& direction() const { return directions_.back(); }  // far minus near, local

    TVec3 nearPoint, farPoint;  // the screen position's near and far points (model-view input space)
    TVec3 hitPoint;             // eye space
    TMatrix baseMatrix;         // the projection's model-view
    TMatrix currentMatrix;      // local -> eye space
    double minDepth = 0, maxDepth = 0;
    double bestDepth = 0;
    double lastDepth = 0;
    void* hitObject = nullptr;
    int hitSub = 0;
    int hitKind = 0;
    bool noHitYet = true;
    bool newHit = false;   // set by every accepted hit; the render helper's path recording consumes it
    bool pathsOff = false; // suspends the path recording

private:
    void pushRay(const TMatrix* inverse);
    // The level of a flattened placement has no ray.
    bool noRay() const {
        const TVec3& d = directions_.back();
        return d.x == 0 && d.y == 0 && d.z == 0;
    }
    // Depth test and record of an intersection point given in local coordinates.
    bool consider(const TVec3& local, int kind, void* object, int sub);

    std::vector<TPluckerRay> rays_;
    std::vector<TMatrix> matrices_;
    std::vector<TVec3> origins_;
    std::vector<TVec3> directions_;
};
