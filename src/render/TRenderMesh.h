// The render-ready geometry of one subfile (a part, a primitive, a generated part), flattened
// into the subfile's own coordinate system. Built on a worker thread without any OpenGL call:
// begin (beginPrep or beginDirect), add primitives, finish (finishPrep or finishDirect). The
// result is a set of plain arrays that the GUI thread uploads:
//
//   positions      float x, y, z per polygon vertex (vertexCount vertices)
//   normals        float x, y, z per polygon vertex
//   texCoords      float u, v for the vertices 0 .. texCoordCount - 1 (textured vertices first)
//   polyIndices    int32 vertex indices: 3 per triangle, 4 per quad
//   linePositions  float x, y, z per line vertex (lineVertexCount vertices)
//   lineIndices    int32 line vertex indices: 2 per edge line, 4 per conditional line written
//                  as (control 1, end 1, end 2, control 2)
//
// and the draw batches in groups(): untextured polygon groups, textured polygon groups, edge
// line groups, conditional line groups, in that order; each group addresses its range
// [first, first + count) of polyIndices (kinds 0 and 1) or lineIndices (kinds 2 and 3).
// Groups of colour 16 (no colour definition) take the colour of whatever draws the mesh.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/TBoundVolume.h"
#include "foundation/TMatrix.h"
#include "foundation/TVector.h"
#include "ldraw/model/TLDrawColorRef.h"
#include "render/TRenderGroupKind.h"
#include "render/TRenderMeshBuffers.h"

class THitTester;
class TLDSubFile;
class TLDLineBase;
class TLDTexMapMetaLine;
class TLDTexture;
class TLogSink;
class TTexmapProjection;
class TRenderMesh;
class TRenderFrustum;
struct TRenderMeshPrepData;

// What the mesh needs to know of a texture: the part of its image in use when the renderer
// pads images to power-of-two sizes. The texture side installs it in the settings.
class TRenderTextureInfo {
public:
    virtual ~TRenderTextureInfo() = default;
    // (used width / padded width, used height / padded height); (1, 1) when not padded.
    virtual TVec2 usedFraction(const TLDTexture* texture) const = 0;
};

// Vertex processing modes of the "vertexProcessingMode" setting.
enum TVertexProcessingMode : int32_t { vpmNone = 0, vpmMin = 1, vpmSmooth = 2 };

// The rendering settings a preparation reads, taken once when its job starts.
struct TRenderMeshSettings {
    int32_t vertexProcessingMode = vpmSmooth;
    bool useTextures = true;
    int32_t vpmPotVCntWarn = 250000;
    int32_t vpmPotVCntAutoDisable = 2500000;
    int32_t vpmPotVCntLimit = 5000000;
    const TRenderTextureInfo* textures = nullptr;  // not owned; null: textures are not padded
};

// One draw batch: primitives of one kind, colour and texture projection (or edge colour flag).
struct TRenderMeshGroup {
    TRenderMesh* mesh = nullptr;
    int32_t kind = rgTriangles;
    TLDrawColorRef color;
    TTexmapProjection* projection = nullptr;  // polygon groups; owned by the mesh's projections
    bool edgeColor = false;                   // line groups: the lines were given colour 24
    std::vector<int32_t> indices;             // corner indices while the mesh is built
    std::vector<int32_t> texCoordIndices;     // one texture-coordinate entry per corner (textured)
    int32_t indexCount = 0;
    int32_t primitiveCount = 0;
    int32_t first = 0;  // range in polyIndices (kinds 0, 1) or lineIndices (kinds 2, 3)
    int32_t count = 0;
    int32_t bufferFirst = 0;  // range in the prepared line index buffer
    int32_t bufferCount = 0;

    bool isPolygon() const { return kind == rgTriangles || kind == rgQuads; }
    // Fills this group for an instance of the source group (see TRenderMesh::addInstance).
    void initFromInstance(TRenderMesh* owner, const TRenderMeshGroup& source, const TLDrawColor* instanceColor,
                          int32_t polyIndexBase, int32_t lineIndexBase);
};

// A primitive of the generators: kind 0 to 3 and up to four points.
struct TRenderPrimitive {
    int32_t kind = rgTriangles;
    TVec3 points[4];
    TLDrawColorRef color;
    bool edgeColor = false;
};

// A prepared mesh placed into this one when it is finished.
struct TRenderMeshInstance {
    TMatrix matrix;
    const TLDrawColor* color = nullptr;
    bool reverseWinding = false;
    const TRenderMesh* source = nullptr;
};

class TRenderMesh {
public:
    // noLimits: the generators' and exporters' thresholds (no refusal) instead of the settings'.
    TRenderMesh(TLDSubFile* owner, bool cullingAllowed, bool noLimits, const TRenderMeshSettings& settings);
    // A copy of a prepared mesh: arrays, counts, bounds, groups and copies of their projections
    // (the copy outlives its source).
    TRenderMesh(const TRenderMesh& source, bool cullingAllowed);
    ~TRenderMesh();
    TRenderMesh& operator=(const TRenderMesh&) = delete;

    void applySettings(bool noLimits, const TRenderMeshSettings& settings);
    // Empties everything; a given owner replaces the owner.
    void reset(TLDSubFile* newOwner = nullptr);

    // ---- building from primitives ----
    // The vertices a mesh of these primitives may need at most (the limits compare it).
    static int64_t potentialVertices(int64_t triangles, int64_t quads, int64_t lines, int64_t conLines) {
        return triangles * 3 + quads * 4 + lines * 2 + conLines * 4;
    }
    // Checks the potential vertex count against the limits; false cancels the preparation.
    bool beginPrep(int64_t triangles, int64_t quads, int64_t lines, int64_t conLines, bool cancelIfEmpty,
                   TLogSink* log);
    void addTriangle(const TVec3& p0, const TVec3& p1, const TVec3& p2, const TLDrawColorRef& color,
                     TTexmapProjection* projection);
    void addQuad(const TVec3& p0, const TVec3& p1, const TVec3& p2, const TVec3& p3, const TLDrawColorRef& color,
                 TTexmapProjection* projection);
    void addLine(const TVec3& p0, const TVec3& p1, const TLDrawColorRef& color, bool edgeColor);
    // Line ends, then control points.
    void addConLine(const TVec3& p0, const TVec3& p1, const TVec3& c0, const TVec3& c1, const TLDrawColorRef& color,
                    bool edgeColor);
    void addPrimitive(const TRenderPrimitive& primitive);
    // The projection of a TEXMAP START or NEXT line placed by the matrix, kept by the mesh;
    // null when the line gives none.
    TTexmapProjection* addTexmapProjection(const TLDTexMapMetaLine& line, const TMatrix& matrix);
    // Takes over a projection made elsewhere; answers it.
    TTexmapProjection* addProjection(std::unique_ptr<TTexmapProjection> projection);
    // A prepared mesh merged into this one by finishPrep.
    void addInstance(const TRenderMesh* source, const TMatrix& matrix, const TLDrawColor* color, bool reverseWinding);
    bool finishPrep();
    // The whole mesh from a subfile's tree at the identity placement in colour 16 (a donor or
    // cap part of a generated part); false when it could not be prepared.
    bool prepFromSubfile(TLDSubFile* subFile, TLogSink* log);

    // ---- building from indices ----
    bool beginDirect(int32_t vertices, int32_t lineVertices, int32_t triangles, int32_t quads, int32_t lines,
                     int32_t conLines, bool cancelIfEmpty, TLogSink* log);
    int32_t addVertex(const TVec3& position, const TVec3& normal);
    int32_t addLineVertex(const TVec3& position, bool extendBounds);
    void addTriangleIdx(int32_t a, int32_t b, int32_t c, const TLDrawColorRef& color);
    void addQuadIdx(int32_t a, int32_t b, int32_t c, int32_t d, const TLDrawColorRef& color);
    void addLineIdx(int32_t a, int32_t b, const TLDrawColorRef& color, bool edgeColor);
    void addConLineIdx(int32_t a, int32_t b, int32_t c, int32_t d, const TLDrawColorRef& color, bool edgeColor);
    bool finishDirect();

    // For each array: a negative count leaves it, 0 frees it, a positive count resizes it,
    // copying the source's content of that size when one is given. False (logged) when memory
    // runs out; every array is then freed.
    bool resizeArrays(int64_t vertices, int64_t texCoords, int64_t polyIndices, int64_t lineVertices,
                      int64_t lineIndices, const TRenderMesh* source);

    // ---- state ----
    TLDSubFile* owner() const { return owner_; }
    bool preparing() const { return prepData_ != nullptr; }
    bool indexing() const { return indexing_; }
    bool smoothing() const { return smoothing_; }
    bool useTextures() const { return useTextures_; }
    int32_t warnThreshold() const { return warnThreshold_; }
    int32_t limit() const { return limit_; }
    int32_t autoDisableThreshold() const { return autoDisableThreshold_; }
    bool cullingAllowed() const { return cullingAllowed_; }
    void setCullingAllowed(bool allowed) { cullingAllowed_ = allowed; }

    int32_t vertexCount() const { return vertexCount_; }
    int32_t lineVertexCount() const { return lineVertexCount_; }
    int32_t texCoordCount() const { return texCoordCount_; }
    int32_t triangleCount() const { return triangleCount_; }
    int32_t quadCount() const { return quadCount_; }
    int32_t lineCount() const { return lineCount_; }
    int32_t conLineCount() const { return conLineCount_; }
    const TBoundBox& bounds() const { return bounds_; }

    // Presence of polygon groups: [textured][0 opaque, 1 transparent, 2 without colour definition].
    bool hasPolygons(bool textured, int colorClass) const { return present_[textured ? 1 : 0][colorClass]; }

    const std::vector<std::unique_ptr<TRenderMeshGroup>>& groups() const { return groups_; }
    int32_t texturedStart() const { return texturedStart_; }
    int32_t lineStart() const { return lineStart_; }
    int32_t conLineStart() const { return conLineStart_; }
    int32_t untexturedPolyGroups() const { return untexturedPolyGroups_; }
    int32_t texturedPolyGroups() const { return texturedPolyGroups_; }
    int32_t lineGroups() const { return lineGroups_; }
    int32_t conLineGroups() const { return conLineGroups_; }

    // The final arrays (see the top of this file).
    const std::vector<float>& positions() const { return positions_; }
    const std::vector<float>& normals() const { return normals_; }
    const std::vector<float>& texCoords() const { return texCoords_; }
    const std::vector<int32_t>& polyIndices() const { return polyIndices_; }
    const std::vector<float>& linePositions() const { return linePositions_; }
    const std::vector<int32_t>& lineIndices() const { return lineIndices_; }
    TVec3 position(int32_t vertex) const;
    TVec3 normal(int32_t vertex) const;

    // ---- JSON dump (TRenderMeshJson.cpp)
    // The vertices (position and normal), the polygon groups' triangle indices (a quad A B C D
    // as A B C C D A) and one entry per polygon group: colour, kind, offset and count. Lines
    // end in "\r\n". The text is written in blocks as it is made, never held whole. False when
    // the file could not be written, with why set (kJsonOutOfMemory when memory ran out).
    bool writeJson(const TString& fileName, std::string* why = nullptr) const;
    static constexpr const char* kJsonOutOfMemory = "not enough memory";

    // ---- extents (GUI thread, prepared mesh)
    // Empties the box, then adds every polygon vertex under the matrix (none: as stored); a
    // mesh without polygons adds the vertices of its edge lines instead (never conditional lines).
    void addToBounds(TBoundBox& box, const TMatrix* matrix) const;
    // The mesh may show in the frustum (given in the mesh's space): its box is not wholly
    // outside one of the planes. A mesh without polygon vertices is not visible.
    bool isVisible(const TRenderFrustum& frustum) const;

    // Buffer objects and line data of the GL side (render/gl/TRenderMeshGL.h). A mesh that is
    // destroyed or reset while it holds buffer objects leaves their names to the orphan queue.
    TRenderMeshBuffers& glData() { return glData_; }
    const TRenderMeshBuffers& glData() const { return glData_; }

    // ---- picking (TRenderMeshPick.cpp) ----
    // Every triangle and quad group against the tester's ray (sub 0); the ray must meet the
    // mesh's box first. True when a hit was recorded.
    bool hitTestPolygons(THitTester& tester, int kind, TLDLineBase* object) const;
    // Every edge-line group, lines within 2.0 units of the ray (conditional lines never count).
    bool hitTestLines(THitTester& tester, int kind, TLDLineBase* object) const;

    // The render lists' filing of the mesh, one entry per list kind (the mesh never reads them).
    int32_t listGroupSlot(int kind) const { return listGroupSlot_[kind]; }
    int32_t listGeneration(int kind) const { return listGeneration_[kind]; }
    void setListFiling(int kind, int32_t slot, int32_t generation) {
        listGroupSlot_[kind] = slot;
        listGeneration_[kind] = generation;
    }

private:
    int32_t listGroupSlot_[4];
    int32_t listGeneration_[4];
    friend struct TRenderMeshGroup;
    TRenderMeshGroup* findGroup(int32_t kind, const TLDrawColorRef& color, TTexmapProjection* projection,
                                bool edgeColor);
    void addGroup(std::unique_ptr<TRenderMeshGroup> group);
    void addPolygon(const TVec3* points, int n, const TLDrawColorRef& color, TTexmapProjection* projection);
    int32_t lineVertexFor(const TVec3& point);
    void addLinePrimitive(const TVec3* points, int n, const TLDrawColorRef& color, bool edgeColor);
    void logPotential(int64_t potential, int64_t tri, int64_t quad, int64_t line, int64_t con) const;
    bool checkLimit(int64_t potential);
    // A preparation with nothing to add: cancelled, or started with empty scratch data.
    bool beginEmpty(bool cancelIfEmpty);
    bool allocationFailed(double bytes);
    // Frees the vertex and index arrays, capacity included.
    void releaseArrays();
    void endPrep();
    // The box grows while the mesh is built and becomes bounds() when it is finished.
    void extendBounds(const TVec3& p) {
        if (!boxValid_) {
            boxMin_ = boxMax_ = p;
            boxValid_ = true;
            return;
        }
        boxMin_ = TVec3(std::min(boxMin_.x, p.x), std::min(boxMin_.y, p.y), std::min(boxMin_.z, p.z));
        boxMax_ = TVec3(std::max(boxMax_.x, p.x), std::max(boxMax_.y, p.y), std::max(boxMax_.z, p.z));
    }

    // finishing (TRenderMeshFinish.cpp)
    void generateNormalPairs();
    void smoothNormals();
    void finalizeGroups();
    void calcTexCoords();
    bool buildArrays();
    bool finishRawArrays();
    double percentOfPotential(int64_t vertices) const;

    TLDSubFile* owner_;
    bool indexing_ = true;
    bool smoothing_ = true;
    bool useTextures_ = true;
    int32_t warnThreshold_ = 0;
    int32_t limit_ = 0;
    int32_t autoDisableThreshold_ = 0;
    const TRenderTextureInfo* textureInfo_ = nullptr;
    std::unique_ptr<TRenderMeshPrepData> prepData_;
    int32_t vertexCount_ = 0;
    int32_t lineVertexCount_ = 0;
    int32_t texCoordCount_ = 0;
    int32_t triangleCount_ = 0;
    int32_t quadCount_ = 0;
    int32_t lineCount_ = 0;
    int32_t conLineCount_ = 0;
    bool present_[2][3] = {{false, false, false}, {false, false, false}};
    bool cullingAllowed_;
    std::vector<std::unique_ptr<TRenderMeshGroup>> groups_;
    int32_t texturedStart_ = 0;
    int32_t lineStart_ = 0;
    int32_t conLineStart_ = 0;
    int32_t untexturedPolyGroups_ = 0;
    int32_t texturedPolyGroups_ = 0;
    int32_t lineGroups_ = 0;
    int32_t conLineGroups_ = 0;
    TBoundBox bounds_;
    TVec3 boxMin_, boxMax_;
    bool boxValid_ = false;
    std::vector<float> positions_;
    std::vector<float> normals_;
    std::vector<float> texCoords_;
    std::vector<int32_t> polyIndices_;
    std::vector<float> linePositions_;
    std::vector<int32_t> lineIndices_;
    std::vector<std::unique_ptr<TTexmapProjection>> projections_;
    TLogSink* log_ = nullptr;
    TRenderMeshBuffers glData_;
};
