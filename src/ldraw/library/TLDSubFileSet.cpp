/*
 * Keeps subfile pointers in a vector in insertion order; the linear search in add keeps them
 * unique.
 */
#include "ldraw/library/TLDSubFileSet.h"

#include <algorithm>

#include "ldraw/model/TLDSubFile.h"

bool TLDSubFileSet::contains(const TLDSubFile* subFile) const {
    return std::find(items_.begin(), items_.end(), subFile) != items_.end();
}

bool TLDSubFileSet::add(TLDSubFile* subFile) {
    if (!subFile || contains(subFile))
        return false;
    items_.push_back(subFile);
    return true;
}

void TLDSubFileSet::collectDependencies() {
    // A copy, because add may reallocate items_ and invalidate its iterators; subfiles appended
    // here are not walked in turn.
    const std::vector<TLDSubFile*> start = items_;
    for (TLDSubFile* s : start) {
        std::vector<TLDSubFile*> reached;
        s->visitLines(reached, true, 0, false, 0, true);
        for (TLDSubFile* r : reached)
            add(r);
    }
}

void TLDSubFileSet::removeUnrelated(const TLDFile* file, bool unofficialParts, bool modelContent) {
    // remove_if shifts the kept pointers forward in order; erase cuts the leftover tail.
    items_.erase(std::remove_if(items_.begin(), items_.end(),
                                [&](const TLDSubFile* s) { return !s->isExternalTo(file, unofficialParts, modelContent); }),
                 items_.end());
}
