// A reference chain from a path of lines (the outermost reference first), as the hot objects,
// the selection tools and the source window hand them to the selection.
#pragma once

#include <vector>

#include "ldraw/model/TLDRefChain.h"

inline TLDRefChain linePathChain(const std::vector<TLDLineBase*>& path) {
    TLDRefChain chain;
    for (TLDLineBase* line : path)
        chain.add(line);
    return chain;
}
