// The base of every describing meta of a flexible part (points, skins, caps, anchors, lengths,
// sections): the ordinal its generator gives it among the metas of its kind.
#pragma once

#include "ldraw/meta/TZarvoMetaLine.h"

class TGenContentMetaLine : public TZarvoMetaLine {
public:
    TGenContentMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile, TLDMetaID metaID)
        : TZarvoMetaLine(file, text, subFile, metaID, false) {}

    // 1, 2, ... in content order; the last one negated.
    virtual void setIndex(int position, bool isLast) { genIndex = isLast ? -(position + 1) : position + 1; }

    int genIndex = 0;
};
