// A set of subfiles without duplicates, in the order they were added: the collector of a
// reference walk, filled by the file clean-up and the edit sessions before embedding.
#pragma once

#include <cstddef>
#include <vector>

class TLDFile;
class TLDSubFile;

class TLDSubFileSet {
public:
    // Appends a subfile not held yet; false when it was held (or null).
    bool add(TLDSubFile* subFile);
    bool contains(const TLDSubFile* subFile) const;
    int count() const { return static_cast<int>(items_.size()); }
    TLDSubFile* at(int index) const { return items_[static_cast<size_t>(index)]; }
    const std::vector<TLDSubFile*>& items() const { return items_; }

    // Appends every subfile that the subfiles held when the call starts reach through
    // references, directly or below, in walk order.
    void collectDependencies();
    // Keeps, in order, only the subfiles that are external to file (TLDSubFile::isExternalTo).
    void removeUnrelated(const TLDFile* file, bool unofficialParts, bool modelContent);

private:
    std::vector<TLDSubFile*> items_;
};
