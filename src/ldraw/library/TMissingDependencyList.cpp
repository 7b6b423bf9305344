#include "ldraw/library/TMissingDependencyList.h"

#include <algorithm>

#include "ldraw/model/TLDSubFile.h"

bool TMissingDependencyList::add(TLDSubFile* referencing, TLDSubFile* missing) {
    if (!missing)
        return false;
    auto entry = std::find_if(entries_.begin(), entries_.end(),
                              [&](const Entry& e) { return e.referencing == referencing; });
    if (entry == entries_.end()) {
        entries_.push_back(Entry{referencing, {missing}});
        return true;
    }
    if (std::find(entry->missing.begin(), entry->missing.end(), missing) != entry->missing.end())
        return false;
    entry->missing.push_back(missing);
    return true;
}

void TMissingDependencyList::collectFrom(const TLDSubFile* subFile, bool recursive) {
    if (subFile)
        subFile->collectMissing([this](TLDSubFile* referencing, TLDSubFile* missing) { add(referencing, missing); },
                                recursive);
}

const TMissingDependencyList::Entry* TMissingDependencyList::find(const TLDSubFile* referencing) const {
    for (const Entry& e : entries_)
        if (e.referencing == referencing)
            return &e;
    return nullptr;
}
