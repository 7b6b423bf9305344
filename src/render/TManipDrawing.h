// A manipulator's drawing as plain arrays (the editing pin, the edit rectangle): batches of
// triangles, lines and line loops with their colour, width and switches, in the manipulator's
// own space under one matrix. Built headless by the view; render/gl plays it back.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/TMatrix.h"
#include "foundation/TVector.h"

// Pin space for the pin, y-up window pixels at z 0 for the rectangle.
struct TManipDrawing {
    enum Prim : uint8_t { triangles, lines, lineLoop };
    struct Batch {
        Prim prim = triangles;
        float lineWidth = 1;
        TVec4 colour;
        bool lit = false;
        bool stipple = false;   // see-through
        int texture = -1;       // the manipulator's texture index, -1 none
        int first = 0, count = 0;
    };
    // Pin space -> world (identity for window-pixel drawings).
    TMatrix matrix;
    std::vector<TVec3> points;
    std::vector<TVec3> normals;
    std::vector<TVec2> uvs;
    std::vector<Batch> batches;

    void clear();
    // Starts a batch; the following add calls extend it.
    Batch& begin(Prim prim, const TVec4& colour, float lineWidth = 1, bool lit = false);
    void add(const TVec3& p, const TVec3& normal = TVec3(0, 0, 1), const TVec2& uv = TVec2());
    int vertexCount() const { return int(points.size()); }
};
