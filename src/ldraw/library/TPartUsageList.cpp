/*
 * Finds a pair by a linear search over the entries, so the cost of an add grows with their number;
 * a known pair only raises its count.
 */
#include "ldraw/library/TPartUsageList.h"

int TPartUsageList::indexOf(const TLDSubFile* subFile, const TLDrawColor* color) const {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].subFile == subFile && entries_[i].color == color)
            return static_cast<int>(i);
    return -1;
}

int TPartUsageList::add(TLDSubFile* subFile, TLDrawColor* color) {
    const int at = indexOf(subFile, color);
    if (at >= 0) {
        ++entries_[static_cast<size_t>(at)].count;
        return at;
    }
    entries_.push_back({subFile, color, 1});
    return count() - 1;
}
