// The part bin's two part lists: the favourites (in the order the user added them) and the
// usage history (most recent first, one entry per part and colour, with the time of the last
// use), and their one-line text form "name:colour[:time]" of "partBin.fav" and "partBin.his".
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/TString.h"

class TLDrawColor;
class TLDSubFile;
class TPartBinLibrary;
class TStringList;

struct TPartBinListEntry {
    TString name;             // the reference name of the part
    unsigned colour = 16;     // 16 for favourites
    int64_t time = 0;         // seconds since 1970 of the last use; 0 for favourites
    TLDSubFile* subFile = nullptr;     // resolved on first use, not owned
    TLDrawColor* colourObj = nullptr;  // looked up on first use, not owned
    bool resolved = false;

    // The subfile of the name (looked up once; none stays none until the library changes).
    TLDSubFile* resolve(TPartBinLibrary* library);
};

class TPartBinUsageList {
public:
    int count() const { return int(entries_.size()); }
    TPartBinListEntry* at(int i) const { return entries_[size_t(i)].get(); }
    int indexOfName(const TString& name) const;
    int indexOfNameColour(const TString& name, unsigned colour) const;
    // Appends {name, 16, 0} unless an entry of that name exists (null then).
    TPartBinListEntry* addFavorite(TLDSubFile* subFile, const TString& name);
    // Removes every entry resolving to the subfile; true when one went.
    bool removeSubFile(const TLDSubFile* subFile, TPartBinLibrary* library);
    // The entry of name and colour moves to the front (a new one when there is none) with the
    // time now.
    TPartBinListEntry* touch(TLDSubFile* subFile, const TString& name, unsigned colour, int64_t now);
    void clear() { entries_.clear(); }
    // Load replaces the entries by the lines; save writes one line per entry. maxCount <= 0:
    // no limit.
    void io(TStringList& lines, bool load, bool isFavorites, int maxCount);
    // Every resolved subfile is forgotten (the library's files went).
    void forgetSubFiles();

private:
    std::vector<std::unique_ptr<TPartBinListEntry>> entries_;
};
