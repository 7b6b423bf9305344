// A marker's plain drawing as arrays: its face handles, edge handles and frame as lit triangles
// coloured by the GUI colours of the marker (a hot handle in white), and its three outline
// loops when it is drawn highlighted. The GL side draws the arrays under the marker's matrix.
//
// GUI thread only (the marker rebuilds its mesh on demand).
#pragma once

#include <vector>

#include "foundation/TVector.h"

class TMarkerMetaLine;
class TRenderColors;

struct TMarkerDrawing {
    // Three vertices per triangle: positions, normals (the triangle's) and RGB colours.
    std::vector<TVec3> positions;
    std::vector<TVec3> normals;
    std::vector<TVec3> colors;
    // The three closed loops of the outline, loopPoints each; empty without highlight.
    std::vector<TVec3> outline;
    TVec4 outlineColor;

    int triangleCount() const { return int(positions.size() / 3); }
};

// Fills the drawing (its arrays keep their capacity). highlight: 0 plain, above 0 selected
// ("editor_partSel" outline), below 0 hot ("editor_partHot" outline).
void buildMarkerDrawing(TMarkerMetaLine& marker, int highlight, const TRenderColors& colors, TMarkerDrawing& out);
