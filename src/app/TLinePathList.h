// Line paths as the selection keeps them: each path leads from a session's subfile down to one
// line, through the reference lines on the way. The list holds the paths without owning them.
#pragma once

#include "foundation/TDynArray.h"

class TLDLineBase;

using TLinePath = TDynList<TLDLineBase*>;

class TLinePathList : public TDynList<const TLinePath*> {
public:
    ~TLinePathList() override = default;

    // True when every line is the last one of at least one path; an empty path (or a null one)
    // ends in a null line. An empty line list is always contained.
    bool containsAllLines(const TDynArray<TLDLineBase*>& lines) const;
};
