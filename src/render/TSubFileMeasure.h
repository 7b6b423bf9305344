// The bounds the document asks of the renderer: the box of a subfile's prepared mesh, or of
// the placeholder shown while it is not ready, and the cached bounds of a placed part.
#pragma once

#include "ldraw/model/TLDPartMeasure.h"

class TSubFileMeasure : public TLDPartMeasure {
public:
    bool partBounds(TLDSubFile* part, TBoundBox& out) override;
    bool updateDeps(TLDSubFile* part) override;
    bool boundsStale(TLDSubFile* part) override;
    TLDStandIn standInBounds(const TLDSubFile& subFile, TBoundBox& out) override;
};
