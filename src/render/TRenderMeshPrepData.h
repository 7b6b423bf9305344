// The scratch data of one mesh preparation, from beginPrep (or beginDirect) to the finish.
// A thread keeps the scratch of its last preparation when it is small enough
// (takePrepScratch / keepPrepScratch): the next preparation on that thread reuses its arrays
// instead of allocating, touching and freeing fresh pages for every part.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/TVector.h"
#include "render/TRenderMesh.h"
#include "render/TSpatialHashGrid.h"

struct TRenderMeshPrepData {
    TSpatialHashGrid positionHash{0.005625f, 10};  // merges points closer than 0.075
    TSpatialHashGrid2D texCoordHash{65535, 0.0001};
    std::vector<int32_t> vertexEntry;      // vertex -> hash entry
    std::vector<TVec3> vertexNormals;      // vertex -> normal
    std::vector<int32_t> vertexTexCoord;   // vertex -> texture coordinate entry
    std::vector<int32_t> cornerVertex;     // polygon corner -> vertex (-1: none)
    std::vector<int32_t> cornerPolygon;    // polygon corner -> polygon
    std::vector<int32_t> entryVertex;      // hash entry -> polygon vertex, -1 where none
    std::vector<int32_t> entryLineVertex;  // hash entry -> line vertex, -1 where none
    std::vector<TVec3> polygonNormals;     // polygon -> face normal
    std::vector<TRenderMeshGroup*> polygonGroup;
    std::vector<int32_t> polygonFirstCorner;
    std::vector<int32_t> lineVertexEntry;  // line vertex -> hash entry
    std::vector<int32_t> edgeCorners;      // 2 line vertices per edge line
    std::vector<int32_t> conLineCorners;   // 4 per conditional line
    int64_t polyIndicesWritten = 0;        // without indexing
    int64_t lineIndicesWritten = 0;
    std::vector<TRenderMeshInstance> instances;
    // The potential counts of beginPrep, for the percentages of the finish.
    int64_t potential = 0;
    TRenderMeshGroup* lastGroup = nullptr;  // the group found last (most primitives follow it)

    // Scratch arrays of the finish, kept here so that they are reused with the rest.
    std::vector<int32_t> cornerRunStart, cornerRunValues, partnerRunStart, partnerRunValues, runFill, cornerEntry;

    // Empties everything and keeps the arrays' capacity.
    void clear();
    size_t capacityBytes() const;

    // The hash entry of a position; a new one has neither a polygon nor a line vertex yet.
    int32_t entryFor(const TVec3& point) {
        int32_t entry;
        if (positionHash.findOrAdd(point, entry)) {
            entryVertex.push_back(-1);
            entryLineVertex.push_back(-1);
        }
        return entry;
    }

    int32_t polygonCount() const { return int32_t(polygonFirstCorner.size()); }
    int32_t polygonEnd(int32_t polygon) const {
        return polygon + 1 < polygonCount() ? polygonFirstCorner[size_t(polygon) + 1] : int32_t(cornerPolygon.size());
    }
};

// Scratch for a preparation: the calling thread's kept one, emptied, or a new one.
std::unique_ptr<TRenderMeshPrepData> takePrepScratch();
// Keeps the scratch for the calling thread's next preparation, or frees it when the thread
// already keeps one or it holds more than kKeptPrepScratchBytes.
void keepPrepScratch(std::unique_ptr<TRenderMeshPrepData> scratch);
constexpr size_t kKeptPrepScratchBytes = size_t(16) << 20;
// Frees the calling thread's kept scratch (a worker with nothing more to prepare: a dozen
// workers keeping up to 16 MB each would hold it for good); the next preparation makes a new one.
void releasePrepScratch();
// The bytes the calling thread keeps for its next preparation.
size_t keptPrepScratchBytes();
