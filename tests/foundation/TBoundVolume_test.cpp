/*
 * Checks the box geometry, its line hits, view fitting and drawing, and the projection matrices of
 * TFrustum, against values worked out by hand or from formulas. Fakes stand at the edges:
 * DrawRecorder takes the place of the draw sink, FakeTexture that of a face texture and FakeTester
 * that of a hit tester, and each records what the box asks of it. Most tests start from unitBox
 * and change it through the calls under test. Derived values such as extents and normals depend on
 * the dirty flag, which several tests watch or set.
 */
#include "foundation/TBoundVolume.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/TDrawSink.h"
#include "foundation/TPluckerRay.h"
#include "foundation/TString.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Records what a volume draws, one text line per call.
class DrawRecorder : public TDrawSink {
public:
    std::vector<std::string> calls;
    std::vector<TVec3> vertices;
    std::vector<TVec2> uvs;
    void beginQuads() override { calls.push_back("begin"); }
    void end() override { calls.push_back("end"); }
    void vertex2(float, float) override { calls.push_back("v2"); }
    void vertex3(const TVec3& v) override {
        calls.push_back("v");
        vertices.push_back(v);
    }
    void normal(const TVec3&) override { calls.push_back("n"); }
    void texCoord(float u, float v) override {
        calls.push_back("t");
        uvs.emplace_back(u, v);
    }
    void color(const TVec4&) override { calls.push_back("c"); }
    void bindTexture(unsigned name) override { calls.push_back("bind " + std::to_string(name)); }
    // Resolves the indices at once, so vertices holds the corners in drawing order although calls
    // gains just one entry.
    void drawIndexedQuads(const TVec3* v, const unsigned char* idx, int n) override {
        calls.push_back("indexed " + std::to_string(n));
        for (int i = 0; i < n; ++i)
            vertices.push_back(v[idx[i]]);
    }
};

// The name stays 0 until an upload succeeds and sets it to 77. A failing upload sets hasFailed, so
// a caller that asks failed() first does not try again. uMax and vMax lie below 1 so that unscaled
// texture coordinates would show up.
class FakeTexture : public TFaceTexture {
public:
    unsigned name = 0;
    bool hasFailed = false, uploadWorks = true;
    int uploads = 0;
    unsigned glName() const override { return name; }
    float uMax() const override { return 0.5f; }
    float vMax() const override { return 0.25f; }
    bool failed() const override { return hasFailed; }
    bool upload() override {
        ++uploads;
        if (!uploadWorks) {
            hasFailed = true;
            return false;
        }
        name = 77;
        return true;
    }
};

// A hit tester along one line that counts the quads offered to it.
class FakeTester : public THitTesterBase {
public:
    TVec3 o, d;
    TPluckerRay ray;
    int quadsTested = 0;
    std::vector<int> answers;  // per offered quad
    // The sphere test uses o and d while currentRay hands out ray; both are set from the same two
    // points and so describe one line.
    FakeTester(TVec3 from, TVec3 to) : o(from), d(to - from) { ray.setLine(from, to); }
    const TPluckerRay& currentRay() const override { return ray; }
    bool passesSphere(const TVec3& c, double r) const override { return linePassesSphere(o, d, c, r); }
    // Answers by the order of the calls, not by the geometry of the quad. Calls beyond the end of
    // the list give 0, so an empty list means no hit.
    int testQuad(const TVec3&, const TVec3&, const TVec3&, const TVec3&, int, int) override {
        const int i = quadsTested++;
        return i < int(answers.size()) ? answers[size_t(i)] : 0;
    }
};

// The half-extents are 1, so the sides are 2 long and the corners lie sqrt(3) from the centre.
TBoundBox unitBox() {
    TBoundBox b;
    b.setBox({-1, -1, -1}, {1, 1, 1});
    return b;
}

}  // namespace

TEST(TBoundVolume, ExtentsCornersAndFaces) {
    TBoundVolume v;
    EXPECT_TRUE(v.dirty);
    v.keepNormals = true;
    v.setBox({0, 0, 0}, {1, 2, 3});
    EXPECT_EQ(v.extMin(), TVec3(0, 0, 0));
    EXPECT_EQ(v.extMax(), TVec3(1, 2, 3));
    EXPECT_EQ(v.extCentre(), TVec3(0.5f, 1, 1.5f));
    // The diagonal from (0, 0, 0) to (1, 2, 3) is sqrt(1 + 4 + 9).
    EXPECT_FLOAT_EQ(v.extDiameter(), std::sqrt(14.0f));
    EXPECT_FALSE(v.dirty);
    EXPECT_EQ(v.corners[0], TVec3(1, 2, 0));  // (X, Y, z)
    EXPECT_EQ(v.corners[6], TVec3(0, 0, 3));  // (x, y, Z)

    // Face f looks along direction f of zAxisDirIndex: +X, -X, -Y, +Y, -Z, +Z; normals point inwards.
    const TVec3 outward[6] = {{1, 0, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
    for (int f = 0; f < 6; ++f) {
        EXPECT_EQ(v.faceNormals[f], -outward[f]) << f;
        TVec3 faceCentre;
        // Averages the four corners to the middle of the face. Its offset from the centre must
        // point along outward[f], which ties the corner indices in kBoxFaces to the same face
        // order as the normals.
        for (int k = 0; k < 4; ++k)
            faceCentre += v.corners[kBoxFaces[f][k]] * 0.25f;
        EXPECT_GT((faceCentre - v.centre).dot(outward[f]), 0) << f;
    }

    v.translate({1, 0, 0});
    EXPECT_TRUE(v.dirty);
    EXPECT_EQ(v.extMin(), TVec3(1, 0, 0));
    TMatrix rot;
    // A quarter turn about z takes (x, y, z) to (-y, x, z), so the box from (1, 0, 0) to (2, 2, 3)
    // ends up from (-2, 1, 0) to (0, 2, 3).
    rot.setRotation(90, 0, 0, 1, true);
    v.transform(rot);
    EXPECT_TRUE(v.extMax().sameAs(TVec3(0, 2, 3), 1e-6));
    EXPECT_TRUE(v.extMin().sameAs(TVec3(-2, 1, 0), 1e-6));
    v.clear();
    EXPECT_EQ(v.extDiameter(), 0);

    TBoundVolume t;
    t.setTransformed(unitBox(), rot);
    // Corners keep their index through a transform: corner 0 was (1, 1, -1) and is still corner 0
    // at (-1, 1, -1), though it no longer has the largest x.
    EXPECT_TRUE(t.corners[0].sameAs(TVec3(-1, 1, -1), 1e-6));
}

TEST(TBoundBox, GrowingCases) {
    TBoundBox b;
    EXPECT_FALSE(b.valid);
    b.addPoint(TVec3(1, 1, 1));
    EXPECT_TRUE(b.valid);
    EXPECT_EQ(b.extMin(), TVec3(1, 1, 1));
    EXPECT_EQ(b.extMax(), TVec3(1, 1, 1));
    b.addPoint(TVec3(1, 1, 1));
    EXPECT_FALSE(b.dirty);  // nothing changed, nothing rebuilt
    b.addPoint(TPoint3(-2, 3, 0.5));
    // Each axis grows on its own: the new point lowers x and z of the minimum and raises only y of
    // the maximum.
    EXPECT_EQ(b.extMin(), TVec3(-2, 1, 0.5f));
    EXPECT_EQ(b.extMax(), TVec3(1, 3, 1));

    // Empty boxes are ignored, on both sides.
    TBoundBox empty, other;
    TBoundBox before = b;
    b.addBox(&empty);
    b.addBox(nullptr);
    EXPECT_EQ(b.extMin(), before.extMin());
    EXPECT_EQ(b.extMax(), before.extMax());
    other.addBox(&empty);
    EXPECT_FALSE(other.valid);
    other.addBox(&b);
    EXPECT_TRUE(other.valid);
    EXPECT_EQ(other.extMin(), b.extMin());
    EXPECT_EQ(other.extMax(), b.extMax());
    other.addBox(&other);  // adding itself changes nothing
    EXPECT_EQ(other.extMax(), b.extMax());

    TBoundBox c = unitBox();
    c.setCube(2);
    EXPECT_EQ(c.extMin(), TVec3(-2, -2, -2));
    // The x half-extent falls from 2 to 1 here, so the call replaces the box instead of growing
    // it.
    c.setHalfExtents(1, 2, 3);
    EXPECT_EQ(c.extMax(), TVec3(1, 2, 3));
    c.clear();
    EXPECT_FALSE(c.valid);
    c.addPoint(TVec3(5, 5, 5));
    EXPECT_EQ(c.extMin(), TVec3(5, 5, 5));  // no trace of the cleared content
}

TEST(TBoundBox, TransformedBoxes) {
    const TBoundBox unit = unitBox();
    TMatrix rot;
    rot.setRotation(45, 0, 1, 0, true);
    TBoundBox t;
    // Lies far outside the expected result; if it were kept, extMax would stay at 100.
    t.addPoint(TVec3(100, 100, 100));
    t.setTransformedBox(&unit, rot);  // clears first
    // The corners lie sqrt(2) from the y axis. Turned by 45 degrees they point along x or z, so
    // these extents grow from 1 to 1.414 while y stays at 1.
    const float r2 = std::sqrt(2.0f);
    EXPECT_TRUE(t.extMax().sameAs(TVec3(r2, 1, r2), 1e-5));
    EXPECT_TRUE(t.extMin().sameAs(TVec3(-r2, -1, -r2), 1e-5));
    // A null source empties the target rather than leaving its former content.
    t.setTransformedBox(nullptr, rot);
    EXPECT_FALSE(t.valid);

    TBoundBox acc;
    TMatrix move;
    move.setPos({10, 0, 0});
    // The unmoved copy spans -1 to 1 in x and the moved one 9 to 11, which together gives -1 to
    // 11.
    acc.addTransformedBox(&unit, TMatrix());
    acc.addTransformedBox(&unit, move);
    acc.addTransformedBox(nullptr, move);
    EXPECT_EQ(acc.extMin(), TVec3(-1, -1, -1));
    EXPECT_EQ(acc.extMax(), TVec3(11, 1, 1));

    // A box moved by a transform grows from where it is now.
    TBoundBox moved = unitBox();
    // Leaves x at 9 to 11. The origin then stretches only the x minimum, to 0, because 0 already
    // lies within the y and z ranges.
    moved.transform(move);
    moved.addPoint(TVec3(0, 0, 0));
    EXPECT_EQ(moved.extMin(), TVec3(0, -1, -1));
    EXPECT_EQ(moved.extMax(), TVec3(11, 1, 1));
}

TEST(TBoundVolume, LineHits) {
    const TBoundBox box = unitBox();
    // p and q name an endless line, not a segment: "off centre" hits 8 units from p although q is
    // only 1 away, and "starting inside" hits behind p. distance is measured from p, and hit and
    // distance are compared only where hits is true.
    struct Case {
        const char* name;
        TVec3 p, q;
        bool hits;
        TVec3 hit;
        double distance;
    };
    const std::vector<Case> cases = {
        {"through the middle of two faces", {0, 0, -5}, {0, 0, 5}, true, {0, 0, -1}, 4},
        {"from the other side", {0, 0, 5}, {0, 0, -5}, true, {0, 0, 1}, 4},
        {"off centre", {0.3f, -0.6f, 9}, {0.3f, -0.6f, 8}, true, {0.3f, -0.6f, 1}, 8},
        {"slanted through two faces", {-3, 0.5f, 0}, {3, 0.2f, 0.1f}, true, {-1, 0.4f, 1 / 30.0f}, 2.002776},
        {"through two corners", {-2, -2, -2}, {2, 2, 2}, true, {-1, -1, -1}, std::sqrt(3.0)},
        {"starting inside: the nearer face", {0.5f, 0, 0}, {-0.5f, 0, 0}, true, {1, 0, 0}, 0.5},
        {"touching an edge only", {2, 0, 0}, {0, 2, 0}, false, {}, 0},
        {"touching a corner only", {2, 0, 0}, {0, 2, 2}, false, {}, 0},
        {"missing", {0, 3, -5}, {0, 3, 5}, false, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TVec3 hit;
        double distance = -1;
        EXPECT_EQ(box.hitByLine(c.p, c.q, hit, distance), c.hits);
        if (c.hits) {
            EXPECT_TRUE(hit.sameAs(c.hit, 1e-5)) << hit.x << " " << hit.y << " " << hit.z;
            EXPECT_NEAR(distance, c.distance, 1e-4);
        }
    }
}

TEST(TBoundVolume, PickAndHitTests) {
    const TBoundBox box = unitBox();
    // Runs parallel to z about 7.07 from the centre, while the corners lie at 1.73. The prepared
    // answers would all report a hit, so a 0 from pick means that no face was asked.
    FakeTester miss({5, 5, -10}, {5, 5, 10});
    miss.answers = {1, 1, 1, 1, 1, 1};
    EXPECT_FALSE(box.isHitBy(miss));
    EXPECT_EQ(box.pick(miss, 1, 0), 0);
    EXPECT_EQ(miss.quadsTested, 0);  // the sphere test rejects it before any face

    FakeTester through({0.2f, 0.1f, -10}, {0.2f, 0.1f, 10});
    EXPECT_TRUE(box.isHitBy(through));
    through.answers = {0, 3, 0, 5, 0, 0};
    EXPECT_EQ(box.pick(through, 1, 0), 5);          // the last face that registered a hit
    // The count covers pick alone, so isHitBy above reached its verdict without calling testQuad.
    EXPECT_EQ(through.quadsTested, 6);              // every face is offered

    // Inside the bounding sphere but outside the box.
    FakeTester corner({1.2f, 1.2f, -10}, {1.2f, 1.2f, 10});
    EXPECT_FALSE(box.isHitBy(corner));
}

TEST(TBoundVolume, FitView) {
    const TBoundBox box = unitBox();
    TFrustum f;
    TVec3 eye;
    const float D = box.fitView(kPi / 4, kPi / 4, nullptr, &f, &eye, 1, 1);
    // With a half-angle of 45 degrees the front face at z = 1, reaching 1 to each side, just fits
    // when seen from 1 in front of it, so the eye is at 1 + 1 = 2.
    EXPECT_FLOAT_EQ(D, 2);
    EXPECT_FLOAT_EQ(f.zNear, 1);  // -1 raised to 1
    EXPECT_FLOAT_EQ(f.zFar, 5.5f);
    // The sides are taken at the near plane: 1 * tan(45 degrees) = 1.
    EXPECT_FLOAT_EQ(f.left, -1);
    EXPECT_FLOAT_EQ(f.right, 1);
    EXPECT_FLOAT_EQ(f.bottom, -1);
    EXPECT_FLOAT_EQ(f.top, 1);
    EXPECT_TRUE(eye.sameAs(TVec3(0, 0, 2), 1e-6));

    float width = 0;
    // Each output pointer may be null on its own; asking for the width alone gives the same
    // distance as before.
    const float D2 = box.fitView(kPi / 4, kPi / 4, &width, nullptr, nullptr, 1, 1);
    EXPECT_FLOAT_EQ(D2, 2);
    EXPECT_FLOAT_EQ(width, 4);

    // A wide aspect with the thumbnail set-up: the vertical half-angle is narrower.
    TBoundBox wide;
    wide.setBox({-4, -1, -1}, {4, 1, 1});
    // 0.4142 is tan(pi / 8), so tan(b) is half of tan(a), in keeping with the aspect of 2 passed
    // below.
    const double a = kPi / 8, b = std::atan(0.41421356237309503 / 2);
    TFrustum g;
    const float Dw = wide.fitView(a, b, nullptr, &g, nullptr, 2, 1.1);
    EXPECT_NEAR(g.right / g.top, 2, 1e-5);
    // Every corner ends up inside the view volume seen from (0, 0, Dw).
    for (const TVec3& c : wide.corners) {
        const double depth = Dw - c.z;
        EXPECT_LE(std::fabs(c.x) / depth, std::tan(a) + 1e-6);
        EXPECT_LE(std::fabs(c.y) / depth, std::tan(b) + 1e-6);
    }
}

TEST(TBoundVolume, Drawing) {
    TBoundBox box = unitBox();
    DrawRecorder plain;
    box.draw(plain);
    // Without textures the six faces go out in one call of 6 x 4 indices.
    ASSERT_EQ(plain.calls, std::vector<std::string>{"indexed 24"});
    EXPECT_EQ(plain.vertices[0], box.corners[4]);
    EXPECT_EQ(plain.vertices[23], box.corners[6]);

    FakeTexture loaded, missing, failed, broken;
    loaded.name = 5;
    failed.hasFailed = true;
    broken.uploadWorks = false;
    // The slots cover the states a face can be in: already uploaded (0 and 5), not yet uploaded
    // (1), failed before (2), failing now (3) and without a texture (4).
    TFaceTexture* textures[6] = {&loaded, &missing, &failed, &broken, nullptr, &loaded};
    // The values do not matter, only that a non-null array adds a color call to each drawn face.
    const TVec4 colours[6];
    box.keepNormals = true;
    // The box was built before keepNormals was turned on, so it is marked for rebuilding.
    box.dirty = true;

    DrawRecorder skip;
    box.drawTextured(skip, textures, nullptr, false);
    EXPECT_EQ(skip.calls.size(), 2u * 12u);  // faces 0 and 5 only: bind, begin, 4 x (t, v), n, end
    EXPECT_EQ(missing.uploads, 0);

    DrawRecorder load;
    box.drawTextured(load, textures, colours, true);
    // The last argument permits uploads, so face 1, passed over above, is now uploaded and drawn.
    EXPECT_EQ(missing.uploads, 1);
    EXPECT_EQ(failed.uploads, 0);  // failed before: not tried again
    EXPECT_EQ(broken.uploads, 1);
    const std::vector<std::string> face1 = {"begin", "c", "n", "t", "v", "t", "v", "t", "v", "t", "v", "end"};
    // Face 0 bound, face 1 uploaded (left bound by the upload, so no bind), face 5 bound.
    ASSERT_EQ(load.calls.size(), 13u + 12u + 13u);
    EXPECT_EQ(load.calls[0], "bind 5");
    EXPECT_EQ(std::vector<std::string>(load.calls.begin() + 13, load.calls.begin() + 25), face1);
    // The coordinates run from the far end of the used texture area back to (0, 0), with 0.5 and
    // 0.25 coming from uMax and vMax.
    EXPECT_EQ(load.uvs[0], TVec2(0.5f, 0.25f));
    EXPECT_EQ(load.uvs[1], TVec2(0, 0.25f));
    EXPECT_EQ(load.uvs[2], TVec2(0, 0));
    EXPECT_EQ(load.uvs[3], TVec2(0.5f, 0));
    EXPECT_EQ(load.vertices[4], box.corners[1]);  // face 1 starts at corner 1
}

// The projection matrices of a view box, compared with the glFrustum and glOrtho matrices in
// OpenGL's column-major memory order, and checked on the box's corners.
TEST(Frustum, MatricesFollowTheOpenGLFormulas) {
    const TFrustum boxes[] = {
        {-1, 1, -1, 1, 1, 100},
        {-0.3f, 0.5f, -0.2f, 0.4f, 2, 50},  // off-centre
        {-400, 400, -300, 300, 1, 401},
    };
    for (const TFrustum& f : boxes) {
        const double l = f.left, r = f.right, b = f.bottom, t = f.top, n = f.zNear, fa = f.zFar;
        const double glFrustum[16] = {2 * n / (r - l), 0, 0, 0,
                                      0, 2 * n / (t - b), 0, 0,
                                      (r + l) / (r - l), (t + b) / (t - b), -(fa + n) / (fa - n), -1,
                                      0, 0, -2 * fa * n / (fa - n), 0};
        const double glOrtho[16] = {2 / (r - l), 0, 0, 0,
                                    0, 2 / (t - b), 0, 0,
                                    0, 0, -2 / (fa - n), 0,
                                    -(r + l) / (r - l), -(t + b) / (t - b), -(fa + n) / (fa - n), 1};
        TMatrix persp, ortho;
        f.getPerspectiveMatrix(persp);
        f.getOrthoMatrix(ortho);
        // Walking the 16 elements from m[0][0] checks the storage order as well; a transposed
        // matrix would fail.
        for (int i = 0; i < 16; ++i) {
            EXPECT_DOUBLE_EQ((&persp.m[0][0])[i], glFrustum[i]) << "perspective element " << i;
            EXPECT_DOUBLE_EQ((&ortho.m[0][0])[i], glOrtho[i]) << "orthographic element " << i;
        }
        // The near plane's top right corner lands on (1, 1, -1); the far plane's bottom left
        // corner of the box on (-1, -1, 1).
        TPoint3 nearCorner(r, t, -n), farCorner(l * fa / n, b * fa / n, -fa);
        nearCorner.transform(persp);
        farCorner.transform(persp);
        EXPECT_TRUE(nearCorner.sameAs(TPoint3(1, 1, -1), 1e-6)) << nearCorner.toText().toUtf8();
        EXPECT_TRUE(farCorner.sameAs(TPoint3(-1, -1, 1), 1e-6)) << farCorner.toText().toUtf8();
        // An orthographic view does not widen with depth, so the sides are used unscaled at the
        // far plane.
        TPoint3 orthoCorner(l, t, -fa);
        orthoCorner.transform(ortho);
        EXPECT_TRUE(orthoCorner.sameAs(TPoint3(-1, 1, 1), 1e-6)) << orthoCorner.toText().toUtf8();
    }
}

TEST(Frustum, EmptyBoxGivesIdentityAndExtentFollowsTheLargerTerm) {
    TMatrix m;
    // left equals right, and the matrix formula would divide by their difference; below, near
    // equals far does the same to the depth terms.
    TFrustum(-1, -1, -1, 1, 1, 10).getPerspectiveMatrix(m);
    EXPECT_TRUE(m.isIdentity(false));
    TFrustum(-1, 1, -1, 1, 5, 5).getOrthoMatrix(m);
    EXPECT_TRUE(m.isIdentity(false));

    // Deep box: far - near wins; wide and shallow: far atan(near / half width) wins.
    EXPECT_DOUBLE_EQ(TFrustum(-1, 1, -1, 1, 1, 100).getExtent(), 99);
    // The half height of 0.25 counts here, being smaller than the half width of 0.5: 12 * atan(40)
    // is about 18.55 against a depth of 2. In the deep box above, 100 * atan(1) = 78.5 stays below
    // 99.
    EXPECT_DOUBLE_EQ(TFrustum(-0.5f, 0.5f, -0.25f, 0.25f, 10, 12).getExtent(), 12 * std::atan(10 / 0.25));
    EXPECT_EQ(TFrustum(0, 0, -1, 1, 1, 2).getExtent(), 0);
}
