// Which subfiles miss which files: each referencing subfile once, in the order first met, with
// the missing subfiles it references, each once, in the order first met. The missing files
// dialog lists it.
#pragma once

#include <cstddef>
#include <vector>

#include "foundation/TString.h"

class TLDSubFile;

class TMissingDependencyList {
public:
    struct Entry {
        TLDSubFile* referencing;            // not owned; may be null
        std::vector<TLDSubFile*> missing;   // not owned
    };

    // Records that referencing misses missing. A null missing is ignored. Answers true when
    // the pair was new.
    bool add(TLDSubFile* referencing, TLDSubFile* missing);
    // add for every pair {referencing, missing} found below subFile (TLDSubFile::collectMissing).
    void collectFrom(const TLDSubFile* subFile, bool recursive);
    void clear() { entries_.clear(); }

    bool isEmpty() const { return entries_.empty(); }
    int count() const { return int(entries_.size()); }  // referencing subfiles
    const Entry& at(int i) const { return entries_[std::size_t(i)]; }
    // The entry of a referencing subfile; null when it misses nothing.
    const Entry* find(const TLDSubFile* referencing) const;

    // The rows of the overview: per referencing subfile a top row (its native folder and display name),
    // then a child row per missing file (the name it is referenced by); a single "none" row
    // when nothing is missing.
    struct Row {
        TString text;
        bool child = false;
        TLDSubFile* referencing = nullptr;  // null only for the "none" row
        TLDSubFile* missing = nullptr;      // null for top rows
    };
    std::vector<Row> rows() const;

private:
    std::vector<Entry> entries_;
};
