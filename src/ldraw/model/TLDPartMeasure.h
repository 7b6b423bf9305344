// The bounds of a subfile's content where the document cannot measure them itself: the box of
// a prepared render mesh or of the placeholder shown for a subfile that is not ready. The
// render layer implements it and the program installs it; tests fake it. With none installed
// such subfiles have empty bounds, and the lines that stand in for a placed part have none.
#pragma once

class TBoundBox;
class TLDSubFile;

// What stands for a subfile's content when it is not measured through its lines.
enum TLDStandIn : int {
    siNone = 0,         // measured through its lines (model level)
    siPlaceholder = 1,  // the placeholder of its load state
    siMesh = 2          // its prepared render mesh (part level, or generated content with a mesh)
};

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
    // What stands for the subfile's content, with its box (untransformed) in out; out is left
    // cleared for siNone and for a mesh not there yet.
    virtual TLDStandIn standInBounds(const TLDSubFile& subFile, TBoundBox& out) = 0;
};

namespace ldservices {

TLDPartMeasure* partMeasure();  // null until installed
void setPartMeasure(TLDPartMeasure* measure);

}  // namespace ldservices
