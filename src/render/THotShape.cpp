/*
 * Builds sphere handles as small indexed triangle meshes, then picks them, appends them to a
 * drawing batch and widens a depth range around them. setup must run first, since pick, hitTest
 * and render all walk the index triples it makes. Picking and drawing can both shift the shape by
 * an offset without changing its vertices: pickAt does it with a matrix on the tester, render by
 * adding the batch's offset.
 */
#include "render/THotShape.h"

#include <algorithm>
#include <cmath>

#include "render/THitTester.h"

void THotShapeBatch::clear() {
    positions.clear();
    normals.clear();
    colors.clear();
    pickIds.clear();
}

void THotShape::extendDepthRange(const TVec3& direction, double& minimum, double& maximum, bool first, double margin) {
    if (boundsDirty)
        calcBounds();
    // The centre projected on the direction, plus and minus the radius and margin: a projection of
    // 10, a diameter of 4 and a margin of 1 give 7 to 13. This needs a direction of unit length.
    const double d = centre.dot(direction), r = margin + size / 2;
    // The first shape sets the range, so the caller's old values need no starting value.
    if (first) {
        minimum = d - r;
        maximum = d + r;
    } else {
        minimum = std::min(minimum, d - r);
        maximum = std::max(maximum, d + r);
    }
}

bool THotShape::pickAt(const TVec3& offset, THitTester& tester, int kind, TLDLineBase* object, int id) const {
    TMatrix m;
    m.setPos(TPoint3(offset));
    tester.pushMatrix(m, true);
    // The result is held so that the matrix can be popped before returning; push and pop must stay
    // paired.
    const bool hit = pick(tester, kind, object, id);
    tester.popMatrix();
    return hit;
}

void TSphereShape::setup(double radius, const TVec3& c, int n) {
    // The upper limit keeps vertex indexes within uint8_t: 16 gives 16 * 15 + 2 = 242 vertices,
    // while 17 would give 274.
    n = std::max(2, std::min(n, 16));
    resolution = n;
    size = 2 * radius;
    centre = c;
    boundsDirty = true;
    const double pi = 3.14159265358979323846;
    const int count = n * (n - 1) + 2;
    vertices.assign(size_t(count), TVec3());
    normals.assign(size_t(count), TVec3());
    vertices[0] = c + TVec3(0, float(radius), 0);
    normals[0] = TVec3(0, 1, 0);
    vertices[size_t(count - 1)] = c - TVec3(0, float(radius), 0);
    normals[size_t(count - 1)] = TVec3(0, -1, 0);
    // The poles are the first and last vertices; between them lie n - 1 rings of n vertices, ring
    // s starting at index 1 + (s - 1) * n.
    for (int s = 1; s < n; ++s) {
        const double m = s * pi / n;
        for (int i = 0; i < n; ++i) {
            const double b = i * 2 * pi / n;
            const TVec3 offset(float(std::sin(b) * std::sin(m) * radius), float(std::cos(m) * radius),
                               float(std::cos(b) * std::sin(m) * radius));
            const size_t v = size_t(1 + (s - 1) * n + i);
            normals[v] = offset.normalized();
            vertices[v] = c + offset;
        }
    }
    triangles.clear();
    auto tri = [&](int a, int b, int d) {
        triangles.push_back(uint8_t(a));
        triangles.push_back(uint8_t(b));
        triangles.push_back(uint8_t(d));
    };
    // The modulo closes the ring: the neighbour after its last vertex is its first.
    auto ring = [&](int s, int i) { return 1 + (s - 1) * n + (i % n); };
    for (int i = 0; i < n; ++i)
        tri(0, ring(1, i + 1), ring(1, i));
    // Two triangles fill each quad between neighbouring rings. With n = 2 there is one ring, so
    // this loop does nothing and the two caps share that ring.
    for (int s = 1; s + 1 < n; ++s)
        for (int i = 0; i < n; ++i) {
            tri(ring(s, i), ring(s, i + 1), ring(s + 1, i + 1));
            tri(ring(s, i), ring(s + 1, i + 1), ring(s + 1, i));
        }
    for (int i = 0; i < n; ++i)
        tri(count - 1, ring(n - 1, i), ring(n - 1, i + 1));
}

void TSphereShape::calcBounds() {
    const float h = float(size / 2);
    boundsMin = centre - TVec3(h, h, h);
    boundsMax = centre + TVec3(h, h, h);
    boundsDirty = false;
}

void TSphereShape::transform(const TMatrix& matrix) {
    for (TVec3& v : vertices) {
        TPoint3 p(v);
        p.transform(matrix);
        v = TVec3(p);
    }
    for (TVec3& v : normals)
        v.rotateBy(matrix);
}

void TSphereShape::translate(const TVec3& v) {
    centre += v;
    boundsDirty = true;
}

bool TSphereShape::pick(THitTester& tester, int kind, TLDLineBase* object, int id) const {
    bool hit = false;
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        hit = tester.testTriangle(vertices[triangles[t]], vertices[triangles[t + 1]], vertices[triangles[t + 2]], kind,
                                  object, id) ||
              hit;
    return hit;
}

bool TSphereShape::hitTest(const THitTester& tester) const {
    const TPluckerRay& ray = tester.currentRay();
    TVec3 hit;
    // A yes or no is enough here, so the first triangle hit ends the search, unlike in pick.
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        if (ray.hitTriangle(vertices[triangles[t]], vertices[triangles[t + 1]], vertices[triangles[t + 2]], hit))
            return true;
    return false;
}

void TSphereShape::render(THotShapeBatch& batch) const {
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        // One pick id for three vertices: triangleCount counts these ids, so the arrays must grow
        // in this ratio.
        batch.pickIds.push_back(batch.pickId);
        for (size_t k = 0; k < 3; ++k) {
            const uint8_t v = triangles[t + k];
            batch.positions.push_back(vertices[v] + batch.offset);
            batch.normals.push_back(normals[v]);
            batch.colors.push_back(batch.color);
        }
    }
}
