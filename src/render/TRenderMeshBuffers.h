// What the GUI thread makes of a prepared render mesh for drawing: the names of the buffer
// objects holding its polygon arrays, and its line data in the layout of the conditional-line
// method (render/gl/TLineBufferLayout.h). Plain data without any OpenGL call; render/gl
// (TRenderMeshGL.h) fills and releases it on the GUI thread.
#pragma once

#include <cstdint>
#include <vector>

// States of the polygon and line data.
enum TMeshBufferState : int32_t {
    mbsNone = 0,      // not prepared
    mbsClient = 1,    // line data built in client memory only
    mbsReady = 2,     // prepared: buffer objects where they could be made, else client arrays
    mbsFailed = 3     // line data could not be built; the mesh's lines are not drawn
};

struct TRenderMeshBuffers {
    int32_t polyBufferState = mbsNone;
    uint32_t positionBuffer = 0;
    uint32_t normalBuffer = 0;
    uint32_t polyIndexBuffer = 0;  // element array: every polygon group as triangles, in group order
    bool polyIndexShort = false;   // of 16-bit indices
    // Where each group's triangles lie in the element buffer (first and count per group, in
    // group order; line groups 0). A quad (a, b, c, d) is (a, b, d) and (b, c, d), as the
    // rasteriser splits it, so adjacent groups drawn as one call give the same pixels.
    std::vector<int32_t> polyBufferRange;
    uint32_t texCoordBuffer = 0;

    int32_t lineBufferState = mbsNone;
    int32_t lineMethod = -1;  // conditional-line method the line data was built for
    // Kept while its buffer reads it in place (a driver that reads client memory).
    std::vector<float> lineVertexCopy;
    std::vector<int32_t> lineIndexCopy;
    uint32_t linePositionBuffer = 0;
    uint32_t lineIndexBuffer = 0;  // element array
    bool lineIndexShort = false;
    // The line arrays drawn from (the mesh's own or the copies); null once uploaded.
    const float* lineVertexData = nullptr;
    const int32_t* lineIndexData = nullptr;
    int32_t lineVertexUsed = 0;
    int32_t lineFloatsUsed = 0;
    int32_t lineIndexUsed = 0;
    int32_t lineConFirst = 0;  // the vertex method's conditional line points, in floats

    // Smallest and largest vertex index of each group's drawn range (two per group, in group
    // order; polygon groups from the polygon indices, line groups from the line data drawn),
    // so that a draw call processes only the vertices it uses.
    std::vector<int32_t> groupVertexRange;

    bool holdsBufferObjects() const {
        return positionBuffer || normalBuffer || polyIndexBuffer || texCoordBuffer || linePositionBuffer ||
               lineIndexBuffer;
    }
    // Hands every buffer name to the orphan queue (the GL side deletes them on the GUI thread)
    // and returns to the unprepared state. Any thread.
    void orphan();
};

// Buffer names whose mesh went away or was reset without the GL side. Any thread may add; the
// GL side takes them on the GUI thread and deletes them (deleteOrphanedBuffers).
void queueOrphanedBuffers(const uint32_t* names, int count);
std::vector<uint32_t> takeOrphanedBuffers();
