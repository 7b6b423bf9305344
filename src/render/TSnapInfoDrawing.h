// The snap points of the placed parts as coloured lines, for the "showSnapInfo" editing option:
// per snap point a white cross at its start, then its axis and section crosses (cylinders,
// clips, fingers) or its box and axes (generic points) in the colours of its kind and gender.
// The GL side draws the pairs with line width 2.5 and lighting off.
//
// GUI thread only.
#pragma once

#include <vector>

#include "foundation/TMatrix.h"
#include "foundation/TVector.h"

class TLDSubFileRenderHelper;
class TSnapInfo;

struct TSnapInfoDrawing {
    // Two vertices per line: positions (in the space of the matrix given) and RGB colours.
    std::vector<TVec3> positions;
    std::vector<TVec3> colors;

    int lineCount() const { return int(positions.size() / 2); }
    void clear() {
        positions.clear();
        colors.clear();
    }
};

// Appends the lines of one snap point placed by at (the part's matrix).
void appendSnapInfoLines(const TSnapInfo& info, const TMatrix& at, TSnapInfoDrawing& out);

// Fills the drawing (its arrays keep their capacity) with the snap points of every shown item
// of the helper's edge lists whose subfile has snap points, each under its final matrix; empty
// when showSnapInfo is off.
void buildSnapInfoDrawing(const TLDSubFileRenderHelper& helper, bool showSnapInfo, TSnapInfoDrawing& out);
