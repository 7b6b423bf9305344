#include "ldraw/library/TLDrawManager.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDSubFile.h"

int TLDrawManager::releaseGLData() {
    if (links_.glData)
        return links_.glData->releaseGLData(*this);
    releaseTextureGL();
    return 0;
}

void TLDrawManager::onRenderSettings(bool hasSubject) {
    if (hasSubject || !links_.glData || !links_.glData->buffersInUse())
        return;
    releaseGLData();
    links_.glData->redrawAll();
}

void TLDrawManager::onOptionChanged(int option) {
    const bool regenerate = option == loVertexProcessing || option == loShadowFiles || option == loTextures;
    if (!regenerate && option != loConEdges && option != loConEdgeMethod)
        return;
    releaseGLData();
    if (regenerate) {
        // A mesh still being prepared would keep the old option: the workers finish first and
        // their results are taken in, so that every mesh is dropped.
        waitIdle();
        processResults();
        for (TLDFile* file : registeredFiles())
            file->resetSubFiles();
    }
    if (links_.glData)
        links_.glData->redrawAll();
}
