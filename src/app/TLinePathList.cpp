/*
 * Tests whether given lines are the ends of the listed paths.
 */
#include "app/TLinePathList.h"

namespace {

const TLDLineBase* lastLine(const TLinePath* path) { return path && path->count > 0 ? path->last() : nullptr; }

}  // namespace

// Compares pointers, not line contents, and stops at the first line that no path ends in.
bool TLinePathList::containsAllLines(const TDynArray<TLDLineBase*>& lines) const {
    for (const TLDLineBase* line : lines) {
        bool found = false;
        for (const TLinePath* path : *this)
            if (lastLine(path) == line) {
                found = true;
                break;
            }
        if (!found)
            return false;
    }
    return true;
}
