// A bill of materials: how often each combination of a referenced subfile and a colour is used.
// Entries keep the order of their first addition and compare by pointer identity; neither
// pointer is owned. TLDSubFile::visitLinesEx fills one through entries().
#pragma once

#include <vector>

#include "ldraw/model/TLDSubFile.h"

class TPartUsageList {
public:
    // Counts one more use: the index of the entry (appended with count 1 when new).
    int add(TLDSubFile* subFile, TLDrawColor* color);
    // The entry's index, -1 when none.
    int indexOf(const TLDSubFile* subFile, const TLDrawColor* color) const;
    void clear() { entries_.clear(); }  // the capacity stays

    int count() const { return static_cast<int>(entries_.size()); }
    const TLDPartUsage& at(int index) const { return entries_[static_cast<size_t>(index)]; }
    std::vector<TLDPartUsage>& entries() { return entries_; }
    const std::vector<TLDPartUsage>& entries() const { return entries_; }

private:
    std::vector<TLDPartUsage> entries_;
};
