// Every part at mesh level measures as the box x 0 .. 20, y -4 .. 4, z 0 while this lives, the
// way the renderer measures a part's mesh.
#pragma once

#include "foundation/TBoundVolume.h"
#include "ldraw/model/TLDPartMeasure.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"

namespace zarvo_test {

struct BoxMeasure : TLDPartMeasure {
    BoxMeasure() { ldservices::setPartMeasure(this); }
    ~BoxMeasure() override { ldservices::setPartMeasure(nullptr); }
    bool partBounds(TLDSubFile*, TBoundBox&) override { return false; }
    bool updateDeps(TLDSubFile*) override { return true; }
    bool boundsStale(TLDSubFile* part) override { return part->boundsStale(); }
    TLDStandIn standInBounds(const TLDSubFile& s, TBoundBox& out) override {
        if (!s.isMeshLevel())
            return siNone;
        out.setBox(TVec3(0, -4, 0), TVec3(20, 4, 0));
        return siMesh;
    }
};

}  // namespace zarvo_test
