// The box selection of a path part's describing metas: points and anchors by their handles as the
// editing view draws them, skins by the meshes of the last preparation (read only while no
// worker prepares the part).
#include <algorithm>
#include <vector>

#include "generated/path/TPath.h"
#include "generated/path/TPathGenerator.h"
#include "generated/path/TPathSkin.h"
#include "ldraw/meta/TPathMetas.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TPathHandleDrawing.h"
#include "render/TRenderMesh.h"

namespace {

constexpr float kPathBoxHandleRadius = 2.5f;
constexpr double kPathBoxCrossHalf = 15;

// The cross ends, then the handle balls (control points or circle handles), in the point's
// own space.
bool pathPointInVolume(const TPathPointMetaLine& point, TLDVolumeTest& volume) {
    const float h = float(kPathBoxCrossHalf);
    const TVec3 ends[6] = {TVec3(-h, 0, 0), TVec3(h, 0, 0),  TVec3(0, -h, 0),
                           TVec3(0, h, 0),  TVec3(0, 0, -h), TVec3(0, 0, h)};
    volume.push(point.posOri);
    bool hit = volume.anyPointInside(ends, 0, 6);
    TVec3 handles[6];
    const int n = pathHandleCentres(point, handles);
    for (int i = 0; i < n && !hit; ++i)
        hit = volume.pointInside(handles[i], kPathBoxHandleRadius);
    volume.pop();
    return hit;
}

bool pathPrepared(const TLDSubFile* owner) { return owner && owner->loadState() == lsReady; }

}  // namespace

bool TPathGenerator::metaInVolume(const TLDLineBase& meta, TLDVolumeTest& volume, bool handles, bool& handled) const {
    handled = false;
    if (meta.getSubFile() != owner || meta.getTextState() != tsParsed)
        return false;
    switch (meta.getMetaID()) {
    case metaPathPoint:
        handled = true;
        return handles && pathPointInVolume(static_cast<const TPathPointMetaLine&>(meta), volume);
    case metaPathAnchor: handled = true; return handles && crossInVolume(meta, volume);
    case metaPathSkin: handled = true; break;
    default: return false;
    }
    if (!pathPrepared(owner) || !built)
        return false;
    for (const auto& skin : skins) {
        if (skin->meta != &meta)
            continue;
        if (skin->state == TPathSkin::dsReady && skin->skinMesh)
            return meshInVolume(*skin->skinMesh, volume);
        if (skin->state == TPathSkin::dsReady && skin->donorMesh) {
            for (int k = 0; k < skin->placements.count(); ++k) {
                volume.push(*skin->placements[k]);
                const bool hit = meshInVolume(*skin->donorMesh, volume);
                volume.pop();
                if (hit)
                    return true;
            }
            return false;
        }
        // Without a donor its segments are drawn as plain lines.
        for (const auto& segment : path.segments) {
            if (segment->skin != skin.get())
                continue;
            if (volume.pointInside(TVec3(segment->startPoint), 0) || volume.pointInside(TVec3(segment->endPoint), 0))
                return true;
        }
        return false;
    }
    return false;
}
