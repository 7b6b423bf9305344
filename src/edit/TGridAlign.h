// The grid frame set from three selection centres: origin p0, the editing plane's first
// in-plane axis along p1 - p0 and the plane through the three points as the editing plane.
#pragma once

#include <vector>

#include "foundation/TMatrix.h"
#include "foundation/TVector.h"

class TEditManagerSession;

// The frame's orientation for the points on plane (0 YZ, 1 XZ, 2 XY); false when fewer than three
// points are given, two of the first three coincide or they lie on one line.
bool gridFrameFrom3Points(const std::vector<TPoint3>& centres, int plane, TPoint3& origin, TMatrix& orientation);
// Sets the session's grid frame from them; false (frame unchanged) when they give none.
bool alignGridFrameTo3Points(TEditManagerSession& session, const std::vector<TPoint3>& centres, int plane);
