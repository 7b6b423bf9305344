// Mirroring a line's placement through the mirror information of what it places.
#include "ldraw/meta/TMirrorInfoMetaLine.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"

bool TLDLineBase::mirror(const TLDMirrorParams& params, TMatrix& matrix, TLDSubFile*& counterpart,
                         const TPoint3* centre) const {
    counterpart = nullptr;
    if (!canMirror(params))
        return false;
    TLDSubFile* target = getRefSubFile();
    const TMirrorInfo info = target ? target->getMirrorInfo(subFile) : TMirrorInfo(static_cast<TLDSubFile*>(nullptr));
    return info.apply(params, matrix, subFile, counterpart, centre);
}
