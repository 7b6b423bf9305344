// Render preparation of a subfile at mesh level: one render mesh holding the triangles, quads,
// edge lines and conditional lines of its whole reference tree, transformed into the
// subfile's own space. It runs on a loading worker of the library manager (installed as its
// preparer), reading the settings snapshot its job took, and makes no OpenGL call.
//
// The walk keeps its own stack: a chain of references nested deeper than
// TLDSubFile::kMaxReferenceDepth ends there with an error, and a reference back into a
// subfile on the current path is skipped with an error, so hostile files neither overflow
// the stack nor loop.
#pragma once

#include <cstdint>
#include <memory>

#include "ldraw/library/TLDManagerLinks.h"
#include "ldraw/model/TLDRenderData.h"
#include "render/TRenderMesh.h"

class TLogContext;

class TLDCullingWalk;
class TLDrawManager;
class TLDSubFile;
class TLogSink;
struct TLDrawSettings;

// What a preparation leaves on its subfile.
class TSubFileRenderData : public TLDRenderData {
public:
    TSubFileRenderData();
    ~TSubFileRenderData() override;
    const TSnapInfoList* snapInfoList() const override { return snapInfos.get(); }
    void releaseGL() override {
        if (mesh)
            mesh->glData().orphan();
    }

    std::unique_ptr<TRenderMesh> mesh;
    std::unique_ptr<TSnapInfoList> snapInfos;
};

// The mesh of a subfile's last preparation; null when it has none.
TRenderMesh* renderMeshOf(const TLDSubFile* subFile);

// The mesh settings of the library manager's "LDraw" settings.
TRenderMeshSettings meshSettingsFrom(const TLDrawSettings& settings, const TRenderTextureInfo* textures);

// Potential geometry of a subfile's tree: valid lines of the whole window, references
// resolved recursively (unresolved ones add nothing). A quad counts as a quad unless it
// renders as a single triangle. Added to the counts given.
struct TGeometryCount {
    int64_t triangles = 0;
    int64_t quads = 0;
    int64_t lines = 0;
    int64_t conLines = 0;
};
// With preparedGenerated, a reference to a generated part counts the polygons of its prepared
// mesh (none without one) instead of its lines (the mesh dump's count).
void countGeometry(const TLDSubFile* subFile, TGeometryCount& counts, bool preparedGenerated = false);

// Walks the subfile's tree into the mesh (which must be preparing): top matrix identity,
// colour 16, no texture, no inversion. The culling walk gets every subfile and quad met.
void addToRenderMesh(TRenderMesh& mesh, TLDSubFile* subFile, TLDCullingWalk& culling, TLogSink* log);

// The preparation of subfiles whose content a generator makes (path and spring parts);
// installed by the generators at start-up, called on the loading workers.
class TGeneratedPrep {
public:
    virtual ~TGeneratedPrep() = default;
    // Handles the subfile when its generator manages its content: fills data and answers
    // through ok; false leaves the subfile to the ordinary preparation.
    virtual bool prep(TLDSubFile* subFile, TSubFileRenderData& data, const TRenderMeshSettings& settings,
                      TLogSink* log, bool& ok) = 0;
};
void setGeneratedPrep(TGeneratedPrep* prep);  // not owned; null: none
TGeneratedPrep* generatedPrep();

// Builds the subfile's render data; false when the mesh refused the data or could not be
// finished. Model-level subfiles answer true at once and get none.
bool prepSubFileData(TLDSubFile* subFile, const TRenderMeshSettings& settings);

// Prepares the meshes of everything the model draws, on the manager's loading workers, and
// waits for them: library files, and subfiles of the model's own file that hold geometry or
// are parts, reached through subfiles that only place others (those get no mesh). Answers the number of
// subfiles prepared.
int prepareModelMeshes(TLDrawManager& manager, TLDSubFile* top);

// GUI thread: waits, taking the workers' results in, until every mesh the model's tree draws
// with (its parts and generated parts; for a part or generated part its own) is prepared; one
// still waiting is asked for first. The levels stay as loaded. Answers the number left
// unprepared (no worker took them).
int waitForModelMeshes(TLDrawManager& manager, TLDSubFile* top);

// The used part of the library's textures: how far the picture reaches into the texture the
// renderer makes for it under the published driver limits (padded to powers of two).
class TLibraryTextureInfo : public TRenderTextureInfo {
public:
    TVec2 usedFraction(const TLDTexture* texture) const override;
};

// The library manager's preparer; without texture information given, the library's.
class TRenderPrepLink : public TLDPrepLink {
public:
    explicit TRenderPrepLink(const TRenderTextureInfo* textures = nullptr) : textures_(textures) {}
    bool prepData(TLDSubFile* subFile, const TLDrawSettings& settings) override;
    void workerIdle() override;
    // A model's tree is refused (with the reason) when the dump would hold more vertices than
    // "vpmPotVCntLimit"; a model without polygons gives an empty dump. Generated parts go in as
    // their prepared meshes; a dump written without one (no mesh) answers true with the note
    // in reason.
    bool writeMeshJson(TLDSubFile* subFile, const TLDrawSettings& settings, const TString& fileName,
                       TString& reason) override;

private:
    bool writeMeshJsonOf(TLDSubFile* subFile, const TLDrawSettings& settings, const TString& fileName,
                         TLogContext& log, TString& reason);

    const TRenderTextureInfo* textures_;
};
