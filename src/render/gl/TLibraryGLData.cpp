/*
 * Frees the GL buffers of the meshes prepared for the manager's registered files, then the
 * orphaned buffers and the textures, and passes buffer queries and redraw requests on to the
 * renderer.
 */
#include "render/gl/TLibraryGLData.h"

#include "ldraw/library/TLDrawManager.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TRenderMesh.h"
#include "render/TSubFileRenderPrep.h"
#include "render/gl/TGLContextLock.h"
#include "render/gl/TGLRenderer.h"
#include "render/gl/TRenderMeshGL.h"

bool TLibraryGLData::buffersInUse() const { return renderer_.vboInUse(); }

int TLibraryGLData::releaseGLData(TLDrawManager& manager) {
    // Held until the function returns, so the orphan and texture releases after the loop run under
    // it too.
    TGLContextLock lock;
    int released = 0;
    for (TLDFile* file : manager.registeredFiles())
        for (TLDSubFile* subFile : file->subFiles()) {
            if (subFile->loadState() != lsReady)
                continue;
            TRenderMesh* mesh = renderMeshOf(subFile);
            if (!mesh)
                continue;
            const TRenderMeshBuffers& gl = mesh->glData();
            // A mesh with neither buffer is passed over, so the result counts only meshes that had
            // something to release.
            if (gl.polyBufferState == mbsNone && gl.lineBufferState == mbsNone)
                continue;
            releaseBuffers(*mesh);
            releaseVbo(*mesh);
            ++released;
        }
    deleteOrphanedBuffers();
    manager.releaseTextureGL();
    return released;
}

void TLibraryGLData::redrawAll() {
    if (TRenderWindowHost* windows = renderer_.links().windows)
        windows->requestRedraw(-1);
}
