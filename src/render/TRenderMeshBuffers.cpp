/*
 * Keeps the buffer names given up by meshes in one process-wide list behind a mutex until a caller
 * takes the whole list for deletion.
 */
#include "render/TRenderMeshBuffers.h"

#include <mutex>

namespace {

std::mutex& orphanMutex() {
    static std::mutex m;
    return m;
}

std::vector<uint32_t>& orphans() {
    static std::vector<uint32_t> names;
    return names;
}

}  // namespace

void queueOrphanedBuffers(const uint32_t* names, int count) {
    std::lock_guard<std::mutex> lock(orphanMutex());
    for (int i = 0; i < count; ++i)
        if (names[i] != 0)
            orphans().push_back(names[i]);
}

std::vector<uint32_t> takeOrphanedBuffers() {
    std::lock_guard<std::mutex> lock(orphanMutex());
    std::vector<uint32_t> out;
    // Swapping with an empty vector clears the queue under the same lock, so a queued name leaves
    // it with one caller only.
    out.swap(orphans());
    return out;
}

void TRenderMeshBuffers::orphan() {
    const uint32_t names[6] = {positionBuffer, normalBuffer, polyIndexBuffer, texCoordBuffer, linePositionBuffer,
                               lineIndexBuffer};
    if (holdsBufferObjects())
        queueOrphanedBuffers(names, 6);
    *this = TRenderMeshBuffers();
}
