// The run-time side of a PATH_SKIN meta during one path preparation: its donor mesh and box,
// the segment size it asks for, and the geometry it puts on each segment.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/TMatrix.h"
#include "foundation/TPtrArray.h"
#include "foundation/TVector.h"
#include "generated/TContentGenerator.h"
#include "ldraw/model/TLDrawColorRef.h"

class TGenPolySet;
class TLDSubFile;
class TLogSink;
class TPath;
class TPathSegment;
class TRenderMesh;
struct TRenderMeshSettings;
class TZRVPathSkinMetaLine;

class TPathSkin {
public:
    enum TDonorState : int { dsNotPrepared = 0, dsMissing = 1, dsMeshFailed = 2, dsReady = 3 };

    explicit TPathSkin(TZRVPathSkinMetaLine* meta) : meta(meta) {}

    // The donor's height under donOri (its Y extent); 0 while the donor is not ready.
    double donorHeight() const { return state == dsReady ? boxMax.y - boxMin.y : 0; }
    double ySizeLdu() const;
    // One segment's length in LDU: below 0.5 it is 2.
    double segmentLength() const;
    // The allowed segment sizes; false for a fixed size.
    bool getSegmentSizeRange(double& minimum, double& maximum) const;
    // Takes the donor's mesh (prepared elsewhere, not owned) and its box under donOri.
    void setDonor(TLDSubFile* subFile, std::shared_ptr<const TRenderMesh> mesh);
    // The mesh of a donor part, prepared once by the generator; null when it could not be.
    using TMeshOf = std::function<std::shared_ptr<const TRenderMesh>(TLDSubFile*)>;
    // Lets go of the previous donor, then resolves the meta's donor part and takes its mesh;
    // true when the donor is ready. A missing donor is logged and drawn as plain lines.
    bool prepDonor(TLogSink* log, const TMeshOf& meshOf);
    // The donor's mesh let go: the skin is not prepared.
    void releaseDonorMesh();
    // The skin's own mesh (bent segments) let go.
    void releaseSkinMesh();
    // Starts the skin's own mesh for count bent segments (a ready donor placed by deforming);
    // false when the skin fills no mesh of its own or it could not be sized.
    bool beginMesh(int count, TLDSubFile* owner, const TRenderMeshSettings& settings, TLogSink* log);
    // The donor the generated block depends on, added once to list (a deformed donor, or an
    // inline one made of references only); with filterByColour only for a skin of colour.
    void collectDeps(std::vector<TContentGenerator::TCredit>& list, int colour, bool filterByColour) const;

    // The geometry of one segment: into the mesh (instances of the donor, or bent primitives into
    // the skin mesh) or, with a collector, as references or polygon records for the content.
    void addSegment(const TPath& path, size_t index, TRenderMesh* mesh, TGenPolySet* collector, TLogSink* log);

    // The bent primitives of every segment, gathered by addSegment between beginBent and
    // finishBent, which builds skinMesh from them.
    struct TBent {
        struct TPrim {
            int kind;
            int32_t v[4];
            TLDrawColorRef color;
        };
        std::vector<TVec3> positions, normals;  // normals: sums of face normals until finishBent
        std::vector<char> seam;                 // at a segment's start or end
        std::vector<TVec3> linePositions;
        std::vector<char> lineBounds;  // widens the bounds (an end of a line)
        std::vector<TPrim> polys, lines;
        static TVec3 faceNormal(const TVec3* p);
    };
    // False (with the message in log) when the skin is too large to gather.
    bool beginBent(TLogSink* log);
    // Vertices with the normals of their faces (joined across segment ends), then the
    // primitives; false when the mesh refused them.
    bool finishBent();

    TZRVPathSkinMetaLine* meta;  // not owned
    int state = dsNotPrepared;
    TLDSubFile* donor = nullptr;                   // not owned
    std::shared_ptr<const TRenderMesh> donorMesh;  // shared with the generator's part meshes
    TVec3 boxMin, boxMax;
    bool donorCertified = false;
    // Bent primitives of every segment, placed into the part's mesh as one instance.
    std::unique_ptr<TRenderMesh> skinMesh;
    std::unique_ptr<TBent> bent;
    int segmentCount = 0;  // segments showing this skin
    // The placements of the donor copies of the last mesh build (placed skins).
    TMatrixList placements;
};
