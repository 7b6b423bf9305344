// Pickable 3D handle shapes: the balls on path points and their control points. A sphere is
// a small triangle mesh around its centre, drawn lit, picked with the pick ray and fitted
// into a view's depth range.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/TMatrix.h"
#include "foundation/TVector.h"

class THitTester;
class TLDLineBase;

// Lit triangles that a view draws in one batch: three corners a triangle, each with its normal
// and colour, and one pick id a triangle. Shapes render into it in its current colour and pick
// id, moved by its current offset.
struct THotShapeBatch {
    std::vector<TVec3> positions;
    std::vector<TVec3> normals;
    std::vector<TVec4> colors;
    std::vector<int> pickIds;
    TVec4 color{1, 1, 1, 1};
    TVec3 offset;
    int pickId = 0;

    size_t triangleCount() const { return pickIds.size(); }
    void clear();
};

class THotShape {
public:
    virtual ~THotShape() = default;
    virtual void calcBounds() = 0;
    virtual void transform(const TMatrix& matrix) { (void)matrix; }
    virtual void translate(const TVec3& v) { (void)v; }
    // Appends the shape's triangles to the batch.
    virtual void render(THotShapeBatch& batch) const { (void)batch; }
    // Tests the triangles against the tester's ray; a hit is reported with the kind, line and id.
    virtual bool pick(THitTester& tester, int kind, TLDLineBase* object, int id) const = 0;
    // Whether the tester's current ray meets the shape; records nothing.
    virtual bool hitTest(const THitTester& tester) const = 0;
    // The shape moved by offset, picked.
    bool pickAt(const TVec3& offset, THitTester& tester, int kind, TLDLineBase* object, int id) const;
    // Widens minimum..maximum along the unit direction to hold the shape and a margin.
    void extendDepthRange(const TVec3& direction, double& minimum, double& maximum, bool first, double margin);

    bool boundsDirty = true;
    double size = 0;  // diameter
    TVec3 centre;
    TVec3 boundsMin, boundsMax;
};

class TSphereShape : public THotShape {
public:
    // resolution n (at least 2): n (n - 1) + 2 vertices, 2 n (n - 1) triangles.
    void setup(double radius, const TVec3& centre, int resolution);
    void calcBounds() override;
    void transform(const TMatrix& matrix) override;
    void translate(const TVec3& v) override;
    void render(THotShapeBatch& batch) const override;
    bool pick(THitTester& tester, int kind, TLDLineBase* object, int id) const override;
    bool hitTest(const THitTester& tester) const override;

    int resolution = 2;
    std::vector<TVec3> vertices;
    std::vector<TVec3> normals;
    std::vector<uint8_t> triangles;  // index triples
};
