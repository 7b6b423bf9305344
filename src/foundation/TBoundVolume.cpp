/*
 * Keeps boxes as eight corners and derives min, max, centre and diameter from them on demand.
 * Methods that change corners set dirty, and methods that read the derived values call update()
 * first, so the corners are the source and the extents a cache. A TBoundBox works the other way
 * round while it grows: growBy widens min and max, and writeBoxCorners then rebuilds the corners
 * from them. The face table kBoxFaces is shared by drawing, picking, normals and texturing.
 * TFrustum holds the view volume that fitView can fill and turns it into projection matrices.
 */
#include "foundation/TBoundVolume.h"

#include <algorithm>
#include <cmath>

#include "foundation/TDrawSink.h"
#include "foundation/TPluckerRay.h"

// Each row runs round the edge of its face, and the order matters beyond drawing: the first three
// corners give the face normal, and the position in the row picks the texture corner.
const unsigned char kBoxFaces[6][4] = {
    {4, 0, 3, 7},  // +X
    {1, 5, 6, 2},  // -X
    {3, 2, 6, 7},  // -Y
    {4, 5, 1, 0},  // +Y
    {0, 1, 2, 3},  // -Z
    {5, 4, 7, 6},  // +Z
};

// ---------------------------------------------------------------- TBoundVolume

void TBoundVolume::calcExtents() const {
    min = max = corners[0];
    for (const TVec3& c : corners) {
        if (c.x < min.x) min.x = c.x;
        if (c.y < min.y) min.y = c.y;
        if (c.z < min.z) min.z = c.z;
        if (c.x > max.x) max.x = c.x;
        if (c.y > max.y) max.y = c.y;
        if (c.z > max.z) max.z = c.z;
    }
    const TVec3 size = max - min;
    centre = min + size * 0.5f;
    // The diameter is the diagonal of the extents, so the sphere round centre with half of it as
    // radius encloses every corner; a 2 x 3 x 6 box gives 7. pick and isHitBy rely on this for
    // their early rejection.
    diameter = float(size.length());
    if (keepNormals)
        for (int f = 0; f < 6; ++f)
            faceNormals[f].setTriNormal(corners[kBoxFaces[f][0]], corners[kBoxFaces[f][1]], corners[kBoxFaces[f][2]]);
}

void TBoundVolume::transform(const TMatrix& m) {
    for (TVec3& c : corners)
        c.transform(m);
    dirty = true;
}

void TBoundVolume::translate(const TVec3& v) {
    for (TVec3& c : corners)
        c += v;
    dirty = true;
}

void TBoundVolume::draw(TDrawSink& sink) const {
    update();
    sink.drawIndexedQuads(corners, &kBoxFaces[0][0], 24);
}

int TBoundVolume::pick(THitTesterBase& tester, int value, int extra) const {
    update();
    if (!tester.passesSphere(centre, diameter / 2.0))
        return 0;
    int result = 0;
    // The loop goes on after a hit, so the tester is offered every face; isHitBy needs only a yes
    // or no and stops at the first.
    for (const auto& f : kBoxFaces) {
        const int r = tester.testQuad(corners[f[0]], corners[f[1]], corners[f[2]], corners[f[3]], value, extra);
        if (r != 0)
            result = r;
    }
    return result;
}

bool TBoundVolume::isHitBy(const THitTesterBase& tester) const {
    update();
    if (!tester.passesSphere(centre, diameter / 2.0))
        return false;
    const TPluckerRay& ray = tester.currentRay();
    for (const auto& f : kBoxFaces)
        if (ray.crossesQuad(corners[f[0]], corners[f[1]], corners[f[2]], corners[f[3]]))
            return true;
    return false;
}

// Only the corners are read, so no update() is needed. The first crossing is stored at once and a
// second distinct one decides the result, which means hit and distance may be written although the
// method returns false.
bool TBoundVolume::hitByLine(const TVec3& p, const TVec3& q, TVec3& hit, double& distance) const {
    // Edges and corners count as crossed, so that a line through the middle of a face (which lies
    // on the diagonal of its two triangles) is not missed; a line that only touches the surface
    // meets it in a single point and does not pass through.
    TPluckerRay ray;
    ray.setLine(p, q);
    double scale = 1;
    for (const TVec3& c : corners)
        scale = std::fmax(scale, std::fmax(std::fabs(c.x), std::fmax(std::fabs(c.y), std::fabs(c.z))));
    // Rounding can put one edge point at slightly different places on two faces, so the tolerance
    // grows with the largest coordinate: 1e-5 up to 1, 0.002 for 200.
    const double sameTol = scale * 1e-5;
    bool haveFirst = false;
    TVec3 first;
    for (const auto& f : kBoxFaces) {
        TVec3 h;
        if (!ray.hitQuadInclusive(corners[f[0]], corners[f[1]], corners[f[2]], corners[f[3]], h))
            continue;
        const double d = (TPoint3(h) - TPoint3(p)).length();
        if (!haveFirst) {
            haveFirst = true;
            first = h;
            hit = h;
            distance = d;
            continue;
        }
        if (h.sameAs(first, sameTol))
            continue;  // the same point again, on a neighbouring face
        if (d < distance) {
            hit = h;
            distance = d;
        }
        return true;
    }
    return false;
}

void TBoundVolume::setTransformed(const TBoundVolume& other, const TMatrix& m) {
    for (int i = 0; i < 8; ++i)
        corners[i].setTransformed(other.corners[i], m);
    dirty = true;
}

void TBoundVolume::writeBoxCorners(const TVec3& lo, const TVec3& hi) {
    corners[0] = TVec3(hi.x, hi.y, lo.z);
    corners[1] = TVec3(lo.x, hi.y, lo.z);
    corners[2] = TVec3(lo.x, lo.y, lo.z);
    corners[3] = TVec3(hi.x, lo.y, lo.z);
    corners[4] = TVec3(hi.x, hi.y, hi.z);
    corners[5] = TVec3(lo.x, hi.y, hi.z);
    corners[6] = TVec3(lo.x, lo.y, hi.z);
    corners[7] = TVec3(hi.x, lo.y, hi.z);
    dirty = true;
}

void TBoundVolume::setBox(const TVec3& lo, const TVec3& hi) {
    writeBoxCorners(lo, hi);
}

void TBoundVolume::setCube(float h) {
    setBox(TVec3(-h, -h, -h), TVec3(h, h, h));
}

void TBoundVolume::setHalfExtents(float hx, float hy, float hz) {
    setBox(TVec3(-hx, -hy, -hz), TVec3(hx, hy, hz));
}

void TBoundVolume::clear() {
    for (TVec3& c : corners)
        c = TVec3();
    dirty = true;
}

float TBoundVolume::fitView(double a, double b, float* outWidth, TFrustum* frustum, TVec3* eye, double aspect,
                            double factor) const {
    update();
    const double z0 = min.z;
    const double sa = std::sin(a), ca = std::cos(a), sb = std::sin(b), cb = std::cos(b);
    double lowX = 0, highX = 0, lowY = 0, highY = 0;
    for (int i = 0; i < 8; ++i) {
        const TVec3& c = corners[i];
        const double d = c.z - z0;
        const double ex = (d / ca) * sa, ey = (d / cb) * sb;
        const double l = c.x - ex, h = c.x + ex, ly = c.y - ey, hy = c.y + ey;
        if (i == 0 || l < lowX) lowX = l;
        if (i == 0 || h > highX) highX = h;
        if (i == 0 || ly < lowY) lowY = ly;
        if (i == 0 || hy > highY) highY = hy;
    }
    const double hx = std::fmax(std::fabs(highX), std::fabs(lowX));
    const double hy = std::fmax(std::fabs(highY), std::fabs(lowY));
    const float D = float(std::fmax(hx * ca / sa + z0, hy * cb / sb + z0));
    if (frustum) {
        double zNear = D - (double(max.z) - min.z) * 0.5 - 2;
        // The near plane of a perspective view must lie in front of the eye, so it is held at 1 or
        // more.
        if (zNear < 1)
            zNear = 1;
        const float zFar = float(factor * D + max.z - min.z * 0.5 + 2);
        const double halfW = std::tan(a) * zNear, halfH = halfW / aspect;
        *frustum = TFrustum(float(-halfW), float(halfW), float(-halfH), float(halfH), float(zNear), zFar);
        if (eye)
            *eye = TVec3(0, 0, float(factor * D));
    } else if (outWidth) {
        *outWidth = float(2 * std::tan(a) * D);
    }
    return D;
}

void TBoundVolume::drawTextured(TDrawSink& sink, TFaceTexture* const textures[6], const TVec4* colours,
                                bool loadMissing) const {
    update();
    if (!textures)
        return;
    for (int f = 0; f < 6; ++f) {
        TFaceTexture* tex = textures[f];
        if (!tex)
            continue;
        if (tex->glName() != 0)
            sink.bindTexture(tex->glName());
        else if (!loadMissing || tex->failed() || !tex->upload())
            continue;  // a successful upload leaves the new texture bound
        const float u = tex->uMax(), v = tex->vMax();
        // On the +X face this puts (u, v) at corner 4 and (0, 0) at corner 3, so u grows with z
        // and v with y.
        const float uv[4][2] = {{u, v}, {0, v}, {0, 0}, {u, 0}};
        sink.beginQuads();
        if (colours)
            sink.color(colours[f]);
        if (keepNormals)
            sink.normal(faceNormals[f]);
        for (int k = 0; k < 4; ++k) {
            sink.texCoord(uv[k][0], uv[k][1]);
            sink.vertex3(corners[kBoxFaces[f][k]]);
        }
        sink.end();
    }
}

// ---------------------------------------------------------------- TBoundBox

void TBoundBox::setBox(const TVec3& lo, const TVec3& hi) {
    TBoundVolume::setBox(lo, hi);
    min = lo;
    max = hi;
    valid = true;
}

void TBoundBox::setCube(float h) {
    clear();
    setBox(TVec3(-h, -h, -h), TVec3(h, h, h));
}

void TBoundBox::setHalfExtents(float hx, float hy, float hz) {
    clear();
    setBox(TVec3(-hx, -hy, -hz), TVec3(hx, hy, hz));
}

void TBoundBox::clear() {
    valid = false;
    min = max = centre = TVec3();
    diameter = 0;
    TBoundVolume::clear();
}

void TBoundBox::setTransformedBox(const TBoundBox* other, const TMatrix& m) {
    clear();
    if (other && other->valid)
        addTransformedBoxUnchecked(*other, m);
}

// Changes only min and max; the callers write the corners back when it returns true, or a later
// update() would undo the growth. The first point of an empty box becomes both min and max.
bool TBoundBox::growBy(const TVec3& p) {
    if (!valid) {
        min = max = p;
        valid = true;
        return true;
    }
    bool changed = false;
    auto lower = [&changed](float& m, float v) { if (v < m) { m = v; changed = true; } };
    auto raise = [&changed](float& m, float v) { if (v > m) { m = v; changed = true; } };
    lower(min.x, p.x);
    lower(min.y, p.y);
    lower(min.z, p.z);
    raise(max.x, p.x);
    raise(max.y, p.y);
    raise(max.z, p.z);
    return changed;
}

void TBoundBox::addPoint(const TVec3& p) {
    if (valid)
        update();  // min and max must describe the corners, also after a transform
    if (growBy(p))
        writeBoxCorners(min, max);
}

void TBoundBox::addBox(const TBoundBox* other) {
    if (!other || !other->valid)
        return;
    other->update();
    if (valid)
        update();
    const TVec3 omin = other->min, omax = other->max;  // other may be this box
    bool changed = growBy(omin);
    // growBy stands before the || so that it runs even when the first call already changed
    // something.
    changed = growBy(omax) || changed;
    if (changed)
        writeBoxCorners(min, max);
}

void TBoundBox::addTransformedBox(const TBoundBox* other, const TMatrix& m) {
    if (other && other->valid)
        addTransformedBoxUnchecked(*other, m);
}

// The caller must have checked other.valid: a cleared box has all its corners at the origin and
// would add the transformed origin. All eight corners are needed because a rotation can make any
// of them the extreme one; a -1..1 square turned by 45 degrees reaches 1.414.
void TBoundBox::addTransformedBoxUnchecked(const TBoundBox& other, const TMatrix& m) {
    other.update();
    if (valid)
        update();
    TVec3 pts[8];
    for (int i = 0; i < 8; ++i)
        pts[i].setTransformed(other.corners[i], m);  // other may be this box
    bool changed = false;
    for (const TVec3& p : pts)
        changed = growBy(p) || changed;
    if (changed)
        writeBoxCorners(min, max);
}

// ---------------------------------------------------------------- TFrustum

namespace {
// A degenerate frustum projects by the identity (false); any other starts from zeros.
bool startFrustumMatrix(const TFrustum& f, TMatrix& m) {
    // These differences are the divisors in both matrices.
    if (f.right == f.left || f.top == f.bottom || f.zFar == f.zNear) {
        m.setIdentity();
        return false;
    }
    for (auto& row : m.m)
        for (double& v : row)
            v = 0;
    return true;
}
}  // namespace

void TFrustum::getPerspectiveMatrix(TMatrix& out) const {
    if (!startFrustumMatrix(*this, out))
        return;
    const double l = left, r = right, b = bottom, t = top, n = zNear, f = zFar;
    out.m[0][0] = 2 * n / (r - l);
    out.m[1][1] = 2 * n / (t - b);
    out.m[2][0] = (r + l) / (r - l);
    out.m[2][1] = (t + b) / (t - b);
    out.m[2][2] = -(f + n) / (f - n);
    // Makes w equal to -z: a point on the near plane gets z = -n and w = n, and so lands at depth
    // -1.
    out.m[2][3] = -1;
    out.m[3][2] = -2 * f * n / (f - n);
}

void TFrustum::getOrthoMatrix(TMatrix& out) const {
    if (!startFrustumMatrix(*this, out))
        return;
    const double l = left, r = right, b = bottom, t = top, n = zNear, f = zFar;
    out.m[0][0] = 2 / (r - l);
    out.m[1][1] = 2 / (t - b);
    out.m[2][2] = -2 / (f - n);
    out.m[3][0] = -(r + l) / (r - l);
    out.m[3][1] = -(t + b) / (t - b);
    // With n = 1 and f = 3 the depth is -z - 2, which takes z = -1 to -1 and z = -3 to 1.
    out.m[3][2] = -(f + n) / (f - n);
    out.m[3][3] = 1;
}

double TFrustum::getExtent() const {
    if (right == left || top == bottom)
        return 0;
    const double n = zNear, f = zFar;
    const double w = (double(right) - left) * 0.5, h = (double(top) - bottom) * 0.5;
    // With half width, half height and near all 1 and far 4, the candidates are 3, 3.14 and 3.14,
    // so the result is 3.14.
    return std::max({f - n, f * std::atan(n / w), f * std::atan(n / h)});
}
