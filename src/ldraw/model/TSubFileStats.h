// Statistics of a model as its information panel shows them: counts of part and model
// references (visible, in the requested step, selected), distinct subfiles and colours, and
// the size of the model's bounding box in studs, bricks and millimetres.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "foundation/TBoundVolume.h"
#include "foundation/TMatrix.h"

class TLDSubFile;
class TLDrawColor;

struct TSubFileStats {
    int32_t selectedPartRefs = 0, selectedParts = 0;
    int32_t stepPartRefs = 0, stepParts = 0;
    int32_t visiblePartRefs = 0, visibleParts = 0;
    int32_t selectedModelRefs = 0, selectedModels = 0;
    int32_t stepModelRefs = 0, stepModels = 0;
    int32_t visibleModelRefs = 0, visibleModels = 0;
    int32_t selectedColours = 0, stepColours = 0, visibleColours = 0;
    // Filled from the bounding box (TLDSubFile::getModelStats).
    int32_t sizeStudsX = 0, sizeBricksY = 0, sizeStudsZ = 0;
    int32_t sizeMmX = 0, sizeMmY = 0, sizeMmZ = 0;

    // The six sizes from box extents in LDU: studs of 20 LDU (a fraction of 0.5 or more counts),
    // bricks of 24 LDU (a fraction of 0.33 or more counts), millimetres rounded up.
    void setSizes(double extentX, double extentY, double extentZ);
};

// What one statistics walk shares over its whole run: the distinct subfiles and colours met
// so far, the growing box, the chain of model subfiles entered and a cache of part bounds.
struct TSubFileStatsWalk {
    std::vector<const TLDSubFile*> visibleSubFiles, stepSubFiles, selectedSubFiles;
    std::vector<const TLDrawColor*> visibleColours, stepColours, selectedColours;
    TBoundBox box;
    std::vector<const TLDSubFile*> chain;
    // Bounds of part content in its own coordinates; an invalid box for none.
    std::unordered_map<const TLDSubFile*, TBoundBox> partBounds;

    // What a generator adds for one reference (TGeneratorBase::collectExportDeps): the subfile
    // or colour joins the visible list and, with bothLists, the in-step list; each addition
    // counted in counters. Null adds nothing.
    void addPart(TSubFileStats& counters, const TLDSubFile* part, bool bothLists);
    void addColour(TSubFileStats& counters, const TLDrawColor* colour, bool bothLists);
};

// The bounds of a subfile's content in its own coordinates: its geometry lines and the parts
// it references, each part measured once per cache. An invalid box when there is nothing.
const TBoundBox& contentBounds(const TLDSubFile* subFile,
                               std::unordered_map<const TLDSubFile*, TBoundBox>& cache);
