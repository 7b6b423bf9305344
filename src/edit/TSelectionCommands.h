// The line filter of the selection commands: select all, invert, by colour, part, step or file
// property. A fresh filter accepts every line.
#pragma once

#include <vector>

#include "edit/TWorkPart.h"
#include "foundation/TDynArray.h"
#include "ldraw/model/TLDSubFileScan.h"

class TLDLineBase;
class TLDrawColor;

struct TSelFilter {
    TSelFilter() : scan(nullptr) {}
    // The file-property switches and the library kind; colours go in colors.
    TLDSubFileScan scan;
    std::vector<TLDrawColor*> colors;   // empty: any colour
    std::vector<TWorkPart> parts;       // empty: any line
    std::vector<int> steps;             // empty: any step
    bool invertSteps = false;
    // Only the lines the editing views show (not hidden).
    bool shownOnly = false;

    bool accepts(TLDLineBase* line, int step) const;
};
