// The bounds of a subfile's content, for lines that stand in for a placed part. The subfile's
// bounds walk implements it and installs it; tests fake it. With none installed parts have no
// bounds.
#pragma once

class TBoundBox;
class TLDSubFile;

class TLDPartMeasure {
public:
    virtual ~TLDPartMeasure() = default;
    // The content's box in the subfile's own space; false when it has none.
    virtual bool partBounds(TLDSubFile* part, TBoundBox& out) = 0;
    // Brings the subfile's dependencies and bounds up to date; false when that is not possible
    // yet (something below is still loading).
    virtual bool updateDeps(TLDSubFile* part) = 0;
    // The subfile's bounds must be measured again.
    virtual bool boundsStale(TLDSubFile* part) = 0;
};

namespace ldservices {

TLDPartMeasure* partMeasure();  // null until installed
void setPartMeasure(TLDPartMeasure* measure);

}  // namespace ldservices
