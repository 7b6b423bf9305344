/*
 * Groups pairs of a subfile and a subfile it misses, and flattens the groups into rows for
 * display. collectFrom lets the subfile report its pairs to add, which finds or makes the entry of
 * the referencing subfile and drops repeats; rows and find only read the entries. The pointers are
 * not owned, so the subfiles must stay alive while the list holds them.
 */
#include "ldraw/library/TMissingDependencyList.h"

#include <algorithm>

#include "foundation/platform/FileSys.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDSubFile.h"

bool TMissingDependencyList::add(TLDSubFile* referencing, TLDSubFile* missing) {
    if (!missing)
        return false;
    // A null referencing subfile is a key like any other and gets its own entry. Adding (A, X),
    // (A, Y) and (A, X) answers true, true, false and leaves one entry with X and Y.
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

std::vector<TMissingDependencyList::Row> TMissingDependencyList::rows() const {
    std::vector<Row> out;
    if (entries_.empty()) {
        out.push_back({TString("none"), false, nullptr, nullptr});
        return out;
    }
    for (const Entry& e : entries_) {
        Row top;
        top.referencing = e.referencing;
        // An entry without a referencing subfile still gets its top row, with empty text, so its
        // children have a parent.
        if (e.referencing) {
            TString caption;
            e.referencing->getDisplayName(caption, true, false);
            const TString folder = e.referencing->file() ? e.referencing->file()->path() : TString();
            top.text = TString(zplat::toNativePath(folder.toUtf8()), true) + caption;
        }
        out.push_back(top);
        for (TLDSubFile* missing : e.missing)
            out.push_back({TLDSubFile::getRefNameFrom(missing, nullptr), true, e.referencing, missing});
    }
    return out;
}
