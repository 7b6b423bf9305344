// The prepared meshes of the parts a generated part places (caps, donors): each made once and
// kept until a file changes. The loading workers and the GUI thread share it under its lock.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "render/TRenderMesh.h"

class TLDrawColor;
class TLDSubFile;
class TLogSink;

// The colour object of a colour code; null for 16 (the inherited colour) or without a library.
TLDrawColor* genColourObject(int code);

class TGenPartMeshes {
public:
    // The part's mesh, prepared with settings on first use; null for a missing or placeholder
    // part, or one whose preparation failed.
    std::shared_ptr<const TRenderMesh> get(TLDSubFile* part, const TRenderMeshSettings& settings, TLogSink* log);
    // The mesh made for the part so far; null when none.
    std::shared_ptr<const TRenderMesh> made(const TLDSubFile* part) const;
    void clear();

    // Each cap's part mesh into mesh, placed by the cap in its colour; kept holds them until the
    // mesh is finished. False when one of them does not allow culling.
    template <class Cap>
    bool addCaps(TRenderMesh& mesh, const std::vector<Cap*>& caps, const TRenderMeshSettings& settings,
                 TLogSink* log, std::vector<std::shared_ptr<const TRenderMesh>>& kept) {
        bool certified = true;
        for (Cap* cap : caps) {
            std::shared_ptr<const TRenderMesh> capMesh = get(cap->getRefSubFile(), settings, log);
            if (!capMesh)
                continue;
            certified = certified && capMesh->cullingAllowed();
            mesh.addInstance(capMesh.get(), *cap->getMatrix(), genColourObject(cap->colorCode()), false);
            kept.push_back(std::move(capMesh));
        }
        return certified;
    }

private:
    mutable std::mutex mutex_;
    std::map<const TLDSubFile*, std::shared_ptr<const TRenderMesh>> meshes_;
};
