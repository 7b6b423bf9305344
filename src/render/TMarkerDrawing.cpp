/*
 * Turns a marker's mesh into flat vertex arrays for drawing. The marker's hot handle selects white
 * over the configured colours, and addTriangle writes three vertices with a shared normal and
 * colour for each mesh triangle. The output is emptied first, so one drawing can be reused from
 * marker to marker.
 */
#include "render/TMarkerDrawing.h"

#include "ldraw/meta/TMarkerMetaLine.h"
#include "render/TRenderColors.h"

namespace {

TVec3 rgb(const TVec4& c) { return TVec3(c.x, c.y, c.z); }

// Wound so that its normal points out of its front: two-sided lighting then lights either side.
void addTriangle(TMarkerDrawing& out, const TMarkerTri& t, const TVec3& color) {
    // A negative dot product means that the corners run the wrong way round for the stored normal;
    // swapping the last two reverses the winding and leaves the normal as it is.
    const TVec3 winding = (t.p[1] - t.p[0]).cross(t.p[2] - t.p[0]);
    const bool flip = winding.dot(t.normal) < 0;
    const TVec3* order[3] = {&t.p[0], flip ? &t.p[2] : &t.p[1], flip ? &t.p[1] : &t.p[2]};
    for (const TVec3* p : order) {
        out.positions.push_back(*p);
        out.normals.push_back(t.normal);
        out.colors.push_back(color);
    }
}

}  // namespace

void buildMarkerDrawing(TMarkerMetaLine& marker, int highlight, const TRenderColors& colors, TMarkerDrawing& out) {
    out.positions.clear();
    out.normals.clear();
    out.colors.clear();
    out.outline.clear();
    const TMarkerMesh& mesh = marker.mesh();
    const TVec3 white(1, 1, 1);
    static const char* const axisKeys[3] = {"xAxis", "yAxis", "zAxis"};
    static const char* const scaleKeys[3] = {"marker_xScale", "marker_yScale", "marker_zScale"};
    static const char* const scaleAllKeys[3] = {"marker_xScaleAll", "marker_yScaleAll", "marker_zScaleAll"};
    for (int d = 0; d < 6; ++d) {
        // Two faces share an axis colour: d of 0 and 1 take xAxis, 2 and 3 yAxis, 4 and 5 zAxis.
        const TVec3 c = marker.hotHandle == markerFaceHandleId + d ? white : rgb(colors.color(axisKeys[d / 2]));
        for (const TMarkerTri& t : mesh.faceHandles[d])
            addTriangle(out, t, c);
    }
    for (int j = 0; j < 12; ++j) {
        // Four edge handles belong to each axis, even ones in the scale colour and odd ones in the
        // scale-all colour: j = 6 gives marker_yScale, j = 7 marker_yScaleAll.
        const int axis = j / 4;
        const TVec3 c = marker.hotHandle == markerEdgeHandleId + j
                            ? white
                            : rgb(colors.color(j % 2 == 0 ? scaleKeys[axis] : scaleAllKeys[axis]));
        for (const TMarkerTri& t : mesh.edgeHandles[j])
            addTriangle(out, t, c);
    }
    const TVec3 frame = rgb(colors.color(marker.isTemp ? "marker_frameTemp" : "marker_frameStat"));
    for (const TMarkerTri& t : mesh.frame)
        addTriangle(out, t, frame);
    if (highlight != 0) {
        // outlineColor is set only here, so it means something only while the outline is not
        // empty.
        out.outline.assign(mesh.outline, mesh.outline + TMarkerMesh::outlineCount);
        out.outlineColor = colors.color(highlight > 0 ? "editor_partSel" : "editor_partHot");
    }
}
