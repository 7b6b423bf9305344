#include "render/TViewFit.h"

#include <algorithm>
#include <cmath>

#include "ldraw/model/TLDLineBase.h"
#include "render/TRenderLists.h"
#include "render/TRenderMesh.h"
#include "render/TSnapInfoDrawing.h"

namespace {

// A meta item's own box (markers; snap metas while they are shown), placed by the item.
bool addMetaBounds(const TLDSubFileRenderHelper& lists, const TRenderListItem& item, TBoundBox& box) {
    TLDLineBase* meta = item.metaLine;
    if (!meta || !meta->hasBounds() || (isPlacedSnapMeta(*meta) && !lists.sessionState().showSnapInfo))
        return false;
    const TBoundBox* own = nullptr;
    meta->getBounds(own);
    if (!own || !own->valid)
        return false;
    box.addTransformedBox(own, item.matrix);
    return true;
}

}  // namespace

void renderListBounds(const TLDSubFileRenderHelper& lists, TBoundBox& box) {
    box.clear();
    for (int i = 0; i < lists.itemCount(); ++i) {
        const TRenderListItem& item = lists.item(i);
        if (item.mesh && item.mesh->bounds().valid)
            box.addTransformedBox(&item.mesh->bounds(), item.matrix);
        else if (!item.mesh && !addMetaBounds(lists, item, box))
            box.addPoint(item.matrix.pos());
    }
}

TViewFit fitView(const TBoundBox& box, double aspect, double fovDeg, double yawDeg, double pitchDeg) {
    TViewFit fit;
    const double pi = 3.14159265358979323846;
    TVec3 centre(0, 0, 0);
    double radius = 10;
    if (box.valid) {
        centre = TVec3((box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2, (box.min.z + box.max.z) / 2);
        const double dx = box.max.x - box.min.x, dy = box.max.y - box.min.y, dz = box.max.z - box.min.z;
        radius = std::max(0.5 * std::sqrt(dx * dx + dy * dy + dz * dz), 1.0);
    }
    const double halfV = fovDeg * pi / 360.0;
    const double tanV = std::tan(halfV);
    const double tanH = tanV * std::max(aspect, 1e-3);

    // Row-vector order: move the centre to the origin, turn about the vertical (LDraw Y), make
    // -Y up and look down -Z, tilt; then step back far enough that every corner of the box is
    // inside the frustum.
    TMatrix m;
    m.setPos(TPoint3(-centre.x, -centre.y, -centre.z));
    TMatrix yaw;
    yaw.setRotation(yawDeg, 0, 1, 0, true);
    TMatrix flip;
    flip.setScale(1, -1, -1);
    TMatrix pitch;
    pitch.setRotation(pitchDeg, 1, 0, 0, true);
    const TMatrix turn = m * yaw * flip * pitch;
    double distance = 1;
    if (box.valid) {
        for (int c = 0; c < 8; ++c) {
            TVec3 p((c & 1) ? box.max.x : box.min.x, (c & 2) ? box.max.y : box.min.y, (c & 4) ? box.max.z : box.min.z);
            p.transform(turn);
            // The camera at distance d sees the corner at depth d - z.
            distance = std::max(distance, std::fabs(p.x) / tanH + p.z);
            distance = std::max(distance, std::fabs(p.y) / tanV + p.z);
        }
    } else {
        distance = radius / std::sin(halfV);
    }
    distance *= 1.04;
    TMatrix back;
    back.setPos(TPoint3(0, 0, -distance));
    fit.view = turn * back;

    fit.nearPlane = std::max(distance - radius * 1.05, distance * 0.01);
    fit.farPlane = distance + radius * 1.05;
    const double top = fit.nearPlane * tanV;
    const double right = top * aspect;
    // glFrustum in the row-vector layout (the transpose of the usual column form).
    TMatrix& p = fit.projection;
    for (auto& row : p.m)
        for (double& v : row)
            v = 0;
    const double n = fit.nearPlane, f = fit.farPlane;
    p.m[0][0] = n / right;
    p.m[1][1] = n / top;
    p.m[2][2] = -(f + n) / (f - n);
    p.m[2][3] = -1;
    p.m[3][2] = -2 * f * n / (f - n);
    return fit;
}
