// The line data of a render mesh in the layout its conditional-line method draws from:
// "always" (conditional lines as plain segments), "vertexShader" (four points per conditional
// line feeding the vertex shader's attributes) and "geometryShader" (lines with adjacency, no
// copies). CPU only; the mesh uploads the result on the GUI thread.
#pragma once

#include <cstdint>
#include <vector>

#include "render/TRenderGroupKind.h"

class TLogSink;

enum TConLineMethod : int { conLineAlways = 0, conLineVertexShader = 1, conLineGeometryShader = 2 };

// One line group of a mesh: edge lines (rgLines, 2 indices each) or conditional lines
// (rgConLines, 4 each, stored as control 1, end 1, end 2, control 2); first and count index the
// mesh's line indices. Any other kind makes the layout fail.
struct TLineGroupLayout {
    int32_t kind = rgLines;
    int first = 0;
    int count = 0;
    int indexCount = 0;
    int primitiveCount = 0;
    // Set by the layout: the group's range in the index data drawn from.
    int bufferFirst = 0;
    int bufferCount = 0;
};

// The mesh's own line arrays.
struct TLineSource {
    const float* positions = nullptr;  // x, y, z per line vertex
    int vertexCount = 0;
    const int32_t* indices = nullptr;
    int lineCount = 0;
    int conLineCount = 0;
};

// The vertex method's conditional lines, after the edge lines' vertices (3 floats each): a
// point of 4 floats before them, 4 points a line (end 1, end 2, control 1, control 2; x, y, z
// and 0 at end 1, 1 at end 2, 0 at the controls), a point after them. Their indices, from
// conFirst on, number these points: each line's two drawn vertices are its ends; the shader's
// attribute a (conLineAttributeNames) reads the point a - 1 further on.
constexpr int conPointFloats = 4;
constexpr int conLineAttributes = 5;
extern const char* const conLineAttributeNames[conLineAttributes];

struct TLineBufferLayout {
    // Copies made for the method; empty where the mesh's own array is drawn from.
    std::vector<float> vertexCopy;
    std::vector<int32_t> indexCopy;
    bool ownVertices = true;
    bool ownIndices = true;
    int vertexUsed = 0;  // edge line vertices and conditional line points
    int floatsUsed = 0;
    int indexUsed = 0;
    int conFirst = 0;  // the vertex method's first conditional line point, in floats
};

// Fills out and every group's buffer range; false (and a logged error) when the copies cannot
// be allocated or the source does not hold what its counts say.
bool layoutLines(int method, const TLineSource& source, std::vector<TLineGroupLayout>& groups,
                 TLineBufferLayout& out, TLogSink* log);
