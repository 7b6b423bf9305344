// The configured library locations: official and unofficial libraries (a folder or a zip
// archive each, optionally with shadow content), user folders and donor folders, in the order
// in which they are searched. One line of the "LDrawPaths" settings group per location:
// type word, "->", path, "->", shadow setting ("off->\home\u\ldraw\->none").
#pragma once

#include <memory>
#include <vector>

#include "foundation/TString.h"

class TLDLibrarySources;
class TLogSink;

// A plain record; copies are independent.
class TLDSearchPathEntry {
public:
    enum TType : int { sptUser = 0, sptOfficial = 1, sptUnofficial = 2, sptDonors = 3 };

    TLDSearchPathEntry() = default;
    // Reads a settings line (see getConfigLine); the entry is normalised.
    explicit TLDSearchPathEntry(const TString& line);
    // An entry from its parts, normalised.
    TLDSearchPathEntry(int type, const TString& path, const TString& shadow);

    TString path;    // a folder ending with "\", or a zip archive (no trailing "\")
    TString shadow;  // a shadow folder ending with "\", a ".csl" archive, "none", or empty
    int type = sptUser;
    bool isArchive = false;        // the path names a zip archive (libraries only)
    bool shadowIsArchive = false;  // the shadow setting names an archive
    bool hasShadow = false;        // the shadow setting is neither empty nor "none"

    bool isLibrary() const { return type == sptOfficial || type == sptUnofficial; }

    // Derives the flags from path, shadow and type: a path without a trailing "\" is an archive
    // for a library and gets the "\" otherwise; entries that are not libraries have no shadow;
    // with defaultShadow an empty shadow setting becomes "none".
    void normalize(bool defaultShadow);
    // Gives a library of libraryType (4: any library type) the shadow setting shadowPath when it
    // has none yet; true when it was given. Every other entry without a shadow setting gets "none".
    bool assignDefaultShadow(const TString& shadowPath, int libraryType);
    // True when the location holds the regular file name (relative to the entry, "\" or "/");
    // the name then takes the letter case used on disk or in the archive. An archive that is
    // not open in sources is opened for the test only.
    bool hasFile(TString& name, const TLDLibrarySources* sources, TLogSink* log) const;
    // The settings line of the entry.
    TString getConfigLine() const;
};

class TLDSearchPathEntryList {
public:
    TLDSearchPathEntryList() = default;
    virtual ~TLDSearchPathEntryList();
    TLDSearchPathEntryList(const TLDSearchPathEntryList&) = delete;
    TLDSearchPathEntryList& operator=(const TLDSearchPathEntryList&) = delete;

    int count() const { return static_cast<int>(entries_.size()); }
    TLDSearchPathEntry& at(int index) { return *entries_[static_cast<size_t>(index)]; }
    const TLDSearchPathEntry& at(int index) const { return *entries_[static_cast<size_t>(index)]; }

    TLDSearchPathEntry& add(const TLDSearchPathEntry& entry);
    void clear();
    void removeAt(int index);
    // Exchanges the entries at the two indexes.
    void swap(int a, int b);
    // Clears, then appends a copy of every entry of other, in order.
    void assign(const TLDSearchPathEntryList& other);

    // The first entry, in order, that holds the file; name takes its letter case there.
    bool findFile(TString& name, const TLDSearchPathEntry*& found, const TLDLibrarySources* sources,
                  TLogSink* log) const;
    // False when an entry at another index than skipIndex (-1: none) has the entry's type and
    // an equal path (ignoring ASCII case when asked).
    bool isUniqueEntry(const TLDSearchPathEntry& entry, bool ignoreCase, int skipIndex) const;
    // False when an entry at another index than skipIndex has that path, whatever its type.
    bool isUniquePath(const TString& path, bool ignoreCase, int skipIndex) const;

private:
    std::vector<std::unique_ptr<TLDSearchPathEntry>> entries_;
};
