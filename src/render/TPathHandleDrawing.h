// The handles of a path part's points and anchors as arrays: the axis cross with its arrow
// heads, the control lines, a circle point's circle, and the balls of the point and its control
// points as lit triangles. All in the meta's own space (the GL side multiplies its placement in).
//
// GUI thread only. Read from the meta's own values, never from what a worker derives.
#pragma once

#include <vector>

#include "foundation/TVector.h"
#include "ldraw/meta/TPathMetas.h"
#include "render/THotShape.h"

class TLDLineBase;
class TRenderColors;

// The pick sub-ids of a path point's handles: its previous and next control points, and its
// four circle points (from the negative first axis, turning as the quarters do).
enum TPathHandleId : int {
    phPrevControl = 7000,
    phNextControl = 7001,
    phCircleFirst = 7010,
    phCircleLast = 7013
};

struct TPathHandleDrawing {
    std::vector<TVec3> linePositions;  // pairs
    std::vector<TVec4> lineColors;     // one per position
    std::vector<int> linePickIds;      // one per line: 0, or the id of the control point it leads to
    THotShapeBatch balls;  // pick id 0 the point, else the handle's id
    TSphereShape ball;     // radius 2.5, resolution 8, at the origin; rendered into balls

    void clear();
};

// A path point's tangents and control points as its neighbours in its part's lines give them;
// false when it has no path generator. The path generators install it.
using TPathPointSides = bool (*)(const TPathPointMetaLine& point, TPathPointMetaLine::Derived& out);
void setPathPointSides(TPathPointSides sides);
// Through the installed function; false without one.
bool pathPointSidesOf(const TPathPointMetaLine& point, TPathPointMetaLine::Derived& out);

// PATH_POINT, PATH_ANCHOR, SPRING_POINT and SPRING_ANCHOR lines in the parsed state: their
// handles are drawn while their part is edited.
bool isPathHandleMeta(const TLDLineBase& line);
// A spring point's or anchor's cross (half sizes and colour of its kind); any other line as
// buildPathHandleDrawing.
void buildFlexHandleDrawing(const TLDLineBase& line, int highlight, const TRenderColors& colors,
                            TPathHandleDrawing& out);
// highlight: 0 plain, other values draw the cross in the selection colour. The control line and
// ball of a side come only with the neighbour on that side (a bezier point's balls always).
void buildPathHandleDrawing(const TLDLineBase& line, int highlight, const TRenderColors& colors,
                            TPathHandleDrawing& out);

// The centres of a path point's handle balls in its own space: the previous and next control
// points of a bezier point; of a circle point the entry and exit control points of the sides
// it has, then its four circle handles. Answers the count.
int pathHandleCentres(const TPathPointMetaLine& point, TVec3 (&out)[6]);
