// Camera matrices that show a whole model: the default three-quarter angle (from the front
// left, above) with a perspective projection fitted to the model's bounding sphere.
#pragma once

#include "foundation/TBoundVolume.h"
#include "foundation/TMatrix.h"

class TLDSubFileRenderHelper;

struct TViewFit {
    TMatrix view;        // model to eye space (row-vector convention, glLoadMatrixd order)
    TMatrix projection;  // eye to clip space
    double nearPlane = 1;
    double farPlane = 1000;
};

// The box of every item of the lists (mesh boxes under their matrices, meta items by their own
// boxes, placeholders as points); not valid when the lists hold nothing.
void renderListBounds(const TLDSubFileRenderHelper& lists, TBoundBox& box);

// The model's -Y axis (LDraw's up) points up on the screen; the camera turns yawDeg about the
// vertical axis and looks down by pitchDeg; fovDeg is the vertical field of view.
TViewFit fitView(const TBoundBox& box, double aspect, double fovDeg = 30, double yawDeg = 45, double pitchDeg = 30);
