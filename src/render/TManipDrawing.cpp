/*
 * Collects vertices in parallel arrays and cuts them into batches, each holding its first vertex
 * and a count that add raises.
 */
#include "render/TManipDrawing.h"

void TManipDrawing::clear() {
    matrix.setIdentity();
    points.clear();
    normals.clear();
    uvs.clear();
    batches.clear();
}

TManipDrawing::Batch& TManipDrawing::begin(Prim prim, const TVec4& colour, float lineWidth, bool lit) {
    Batch b;
    b.prim = prim;
    b.colour = colour;
    b.lineWidth = lineWidth;
    b.lit = lit;
    b.first = vertexCount();
    batches.push_back(b);
    // The reference holds only until the next begin, which may move the batches.
    return batches.back();
}

void TManipDrawing::add(const TVec3& p, const TVec3& normal, const TVec2& uv) {
    points.push_back(p);
    normals.push_back(normal);
    uvs.push_back(uv);
    if (!batches.empty())
        ++batches.back().count;
}
