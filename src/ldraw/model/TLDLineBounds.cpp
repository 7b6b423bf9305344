/*
 * Brings a line's own box into a caller's space and merges it into a growing box, both by way of
 * getBounds.
 */
#include "foundation/TBoundVolume.h"
#include "ldraw/model/TLDLineBase.h"

bool TLDLineBase::getTransformedBounds(TBoundBox& out, const TMatrix* matrix) {
    const TBoundBox* box = nullptr;
    bool ok = getBounds(box);
    // With no box, out keeps its old contents while the result of getBounds is still returned.
    if (!box)
        return ok;
    out = *box;
    if (matrix)
        out.transform(*matrix);
    return ok;
}

void TLDLineBase::addToBounds(TBoundBox& box, const TMatrix* matrix, bool fast) {
    if (fast) {
        TBoundBox own;
        getTransformedBounds(own, matrix);
        if (own.valid)
            box.addBox(&own);
        return;
    }
    const TBoundBox* own = nullptr;
    getBounds(own);
    if (own)
        box.addTransformedBox(own, matrix ? *matrix : TMatrix());
}
