/*
 * Builds render meshes for parts on demand and keeps them in a map keyed by the part's address,
 * which one mutex guards. That mutex stays locked during preparation, so two threads cannot
 * prepare the same part twice.
 */
#include "generated/TGenPartMeshes.h"

#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"

TLDrawColor* genColourObject(int code) {
    TLDLibraryLink* lib = ldservices::library();
    return code == 16 || !lib ? nullptr : lib->getColor(code);
}

std::shared_ptr<const TRenderMesh> TGenPartMeshes::get(TLDSubFile* part, const TRenderMeshSettings& settings,
                                                       TLogSink* log) {
    if (!part || !part->file() || part->file()->placeholder() || part->loadState() == lsMissing)
        return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = meshes_.find(part);
    if (it != meshes_.end())
        return it->second;
    auto mesh = std::make_shared<TRenderMesh>(part, part->bfcCertify() != 0, true, settings);
    // The entry is created before preparation, so a failure leaves a null in the map and later
    // calls return that null without trying again until clear().
    std::shared_ptr<const TRenderMesh>& slot = meshes_[part];
    if (mesh->prepFromSubfile(part, log))
        slot = std::move(mesh);
    return slot;
}

std::shared_ptr<const TRenderMesh> TGenPartMeshes::made(const TLDSubFile* part) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = meshes_.find(part);
    return it == meshes_.end() ? nullptr : it->second;
}

void TGenPartMeshes::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    meshes_.clear();
}
