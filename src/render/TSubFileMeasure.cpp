/*
 * Answers questions about a part's bounds from its cached volume, its prepared mesh or its
 * placeholder.
 */
#include "render/TSubFileMeasure.h"

#include "foundation/TBoundVolume.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TRenderLists.h"
#include "render/TRenderMesh.h"
#include "render/TSubFileRenderPrep.h"

bool TSubFileMeasure::partBounds(TLDSubFile* part, TBoundBox& out) {
    out.clear();
    if (!part)
        return false;
    part->refreshBounds();
    out = part->boundVolume();
    return out.valid;
}

bool TSubFileMeasure::updateDeps(TLDSubFile* part) {
    if (!part)
        return true;
    // The cycle check comes before measuring and is left out while a worker may hold the subfile.
    if (part->loadState() > lsLoading && part->loadState() != lsInPrep && !part->refsChecked())
        part->checkCircularRefs();
    return part->refreshBounds();
}

bool TSubFileMeasure::boundsStale(TLDSubFile* part) { return part && part->boundsStale(); }

TLDStandIn TSubFileMeasure::standInBounds(const TLDSubFile& subFile, TBoundBox& out) {
    // The placeholder is asked for first, so a mesh-level subfile that is not ready answers with
    // it.
    if (const TRenderPlaceholder* placeholder = statePlaceholder(subFile)) {
        out = placeholder->box;
        return siPlaceholder;
    }
    const TRenderMesh* mesh = renderMeshOf(&subFile);
    if (subFile.isMeshLevel() || (subFile.generator() && mesh)) {
        // Without a mesh, out keeps the caller's value although the answer is siMesh.
        if (mesh)
            out = mesh->bounds();
        return siMesh;
    }
    return siNone;
}
