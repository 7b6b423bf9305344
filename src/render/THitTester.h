// One pick: the ray of a screen position through a view's projection, carried into the local
// coordinates of whatever is tested by a stack of transforms, and the nearest hit so far.
//
//     THitTester tester(x, y, projection);   // window coordinates, y from the bottom
//     tester.pushMatrix(placement, true);     // local -> outer space, combined with the level below
//     tester.testTriangle(a, b, c, kind, object, sub);
//     tester.popMatrix();
//     if (tester.hasHit()) ... tester.hitObject(), tester.hitPoint() (eye space), tester.bestDepth()
//
// Depths are eye-space z values (the eye looks along -z, so a larger depth is nearer). A hit
// counts only between the near and far planes; a later hit at exactly the same depth does not
// replace an earlier one. Batch tests go on after a hit, so the nearest primitive of the batch
// wins. Index arrays are checked against the point count: an index outside it ends the batch.
//
// What a hit records is the line the caller names (the reference line through which a mesh was
// reached, a marker), its pick kind and a sub index. CPU only; lives on the stack for one pick.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/TMatrix.h"
#include "foundation/TPluckerRay.h"
#include "foundation/TVector.h"
#include "render/TGLProjection.h"

class TBoundBox;
class TBoundVolume;
class TLDLineBase;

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
    bool testTriangle(const TVec3& a, const TVec3& b, const TVec3& c, int kind, TLDLineBase* object, int sub);
    // Non-zero when a hit was recorded.
    int testQuad(const TVec3& a, const TVec3& b, const TVec3& c, const TVec3& d, int kind, TLDLineBase* object,
                 int sub);
    // The six faces of a bounding volume (after its sphere pre-test); whether one recorded a hit.
    bool testBox(const TBoundVolume& box, int kind, TLDLineBase* object, int sub);
    bool testTriangles(const TVec3* points, size_t pointCount, const uint8_t* indices, size_t start, size_t triangles,
                       int kind, TLDLineBase* object, int sub);
    bool testTrianglesIdx(const TVec3* points, size_t pointCount, const int32_t* indices, size_t start,
                          size_t triangles, int kind, TLDLineBase* object, int sub);
    bool testQuadsBytes(const TVec3* points, size_t pointCount, const uint8_t* indices, size_t start, size_t quads,
                        int kind, TLDLineBase* object, int sub);
    bool testQuadsIdx(const TVec3* points, size_t pointCount, const int32_t* indices, size_t start, size_t quads,
                      int kind, TLDLineBase* object, int sub);
    bool testLine(const TVec3& a, const TVec3& b, double maxDist, int kind, TLDLineBase* object, int sub);
    bool testLines(const TVec3* points, size_t pointCount, const uint8_t* indices, size_t start, size_t lines,
                   double maxDist, int kind, TLDLineBase* object, int sub);
    bool testLinesIdx(const TVec3* points, size_t pointCount, const int32_t* indices, size_t start, size_t lines,
                      double maxDist, int kind, TLDLineBase* object, int sub);
    // Line k joins the points 2 (first + k) and 2 (first + k) + 1.
    bool testLineList(const TVec3* points, size_t pointCount, size_t first, size_t lines, double maxDist, int kind,
                      TLDLineBase* object, int sub);
    // The same with the tolerance in window pixels: a line counts when it passes within that
    // many pixels of the pick position on screen (parts behind the near plane are skipped).
    bool testLineListPixels(const TVec3* points, size_t pointCount, size_t first, size_t lines, double pixels,
                            int kind, TLDLineBase* object, int sub);
    // Line k joins the points at byte offsets (first + k) 2 stride and (first + k) 2 stride + stride
    // of base; bytes is the size of the block at base.
    bool testLinesStrided(const unsigned char* base, size_t bytes, size_t stride, size_t first, size_t lines,
                          double maxDist, int kind, TLDLineBase* object, int sub);

    // Whether the current ray passes through the box (grown by margin on every side).
    bool rayMeetsBox(const TBoundBox& box, double margin) const;
    // The same, and once there is a hit, some of the ray's way through the box lies no farther
    // than the hit: only then can something inside replace it.
    bool boxMayHoldNearerHit(const TBoundBox& box, double margin) const;

    // ---- THitTesterBase ----
    const TPluckerRay& currentRay() const override { return rays_.back(); }
    bool passesSphere(const TVec3& centre, double radius) const override;
    // A face of the volume testBox offers, recorded for the object testBox was given.
    int testQuad(const TVec3& c0, const TVec3& c1, const TVec3& c2, const TVec3& c3, int value, int extra) override;

    // ---- the result ----
    bool hasHit() const { return !noHitYet_; }
    const TVec3& origin() const { return origins_.back(); }        // ray start, local
    const TVec3& direction() const { return directions_.back(); }  // far minus near, local
    TLDLineBase* hitObject() const { return hitObject_; }
    int hitKind() const { return hitKind_; }
    int hitSub() const { return hitSub_; }
    const TVec3& hitPoint() const { return hitPoint_; }  // eye space
    double bestDepth() const { return bestDepth_; }      // eye-space depth of the hit
    double lastDepth() const { return lastDepth_; }      // of the last intersection, taken or not

    // The current hit kept aside (saveHit) and made the current hit again (restoreSavedHit), so
    // that it wins over whatever was hit in between; restoring without a saved hit does nothing.
    void saveHit();
    bool hasSavedHit() const { return saved_.valid; }
    bool restoreSavedHit();

    // Every accepted hit is new until the render helper's path recording consumes it.
    bool newHit() const { return newHit_; }
    void consumeNewHit() { newHit_ = false; }
    // Suspends (true) or resumes the path recording.
    bool pathsOff() const { return pathsOff_; }
    void setPathsOff(bool off) { pathsOff_ = off; }

private:
    void pushRay(const TMatrix* inverse);
    // The level of a flattened placement has no ray.
    bool noRay() const {
        const TVec3& d = directions_.back();
        return d.x == 0 && d.y == 0 && d.z == 0;
    }
    // The slab test of the infinite line; entry and exit: the ray parameters of the crossings.
    bool slab(const TBoundBox& box, double margin, double& entry, double& exit) const;
    // Depth test and record of an intersection point given in local coordinates.
    bool consider(const TVec3& local, int kind, TLDLineBase* object, int sub);

    TGLProjection projection_;
    double windowX_ = 0, windowY_ = 0;  // the pick position in the viewport, y from the bottom
    TVec3 nearPoint_, farPoint_;  // the screen position's near and far points (model-view input space)
    TVec3 hitPoint_;
    TMatrix baseMatrix_;     // the projection's model-view
    TMatrix currentMatrix_;  // local -> eye space
    double minDepth_ = 0, maxDepth_ = 0;
    double nearDepth_ = 0, farDepth_ = 0;  // eye-space depths of the near and far points
    double bestDepth_ = 0;
    double lastDepth_ = 0;
    TLDLineBase* hitObject_ = nullptr;
    int hitSub_ = 0;
    int hitKind_ = 0;
    bool noHitYet_ = true;
    bool newHit_ = false;
    bool pathsOff_ = false;
    TLDLineBase* boxObject_ = nullptr;  // the object of the box testBox offers
    struct TSavedHit {
        bool valid = false;
        bool noHitYet = true;
        double depth = 0;
        TVec3 point;
        TLDLineBase* object = nullptr;
        int kind = 0, sub = 0;
    } saved_;

    std::vector<TPluckerRay> rays_;
    std::vector<TMatrix> matrices_;
    std::vector<TVec3> origins_;
    std::vector<TVec3> directions_;
};
