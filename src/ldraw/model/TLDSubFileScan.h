// The criteria of a select-by-criteria operation over the lines of a subfile.
#pragma once

#include <cstdint>

#include "ldraw/model/TLDLocationKind.h"
#include "foundation/TDynArray.h"

class TLDLineBase;
class TLDSubFile;
class TLDrawColor;

// One test of the selection code; a scan with predicates needs one of them to accept a line.
class TLDLinePredicate {
public:
    virtual ~TLDLinePredicate() = default;
    virtual bool accepts(const TLDLineBase* line) const = 0;
};

// Where a referenced subfile's file comes from.
enum TLDSourceKind : int32_t {
    skUserFolder = 0,
    skOfficial = 1,
    skUnofficial = 2,
    skDonor = 3,
    skAny = 4
};

class TLDSubFileScan {
public:
    explicit TLDSubFileScan(TLDSubFile* subFile) : subFile(subFile) {}
    virtual ~TLDSubFileScan() = default;

    // Whether the line meets the criteria (inverted when invert is set); object is the item
    // the objects list is tested against.
    bool matches(TLDLineBase* line, const TLDLineBase* object) const;
    // The source kind of a file's library location kind.
    static int sourceKindOf(TLDLocationKind locationKind);

    TLDSubFile* subFile;                                   // not owned
    const TDynList<TLDLinePredicate*>* predicates = nullptr;  // none, or a list (not owned)
    const TDynList<TLDrawColor*>* colors = nullptr;        // none, or a list (not owned)
    const TLDSubFile* onlyInSubFile = nullptr;
    const TLDSubFile* refTarget = nullptr;
    TDynList<const TLDLineBase*> objects;
    int32_t sourceKind = skAny;
    bool invert = false;
    bool missingOnly = false;
    bool partsOnly = false;
    bool aliasesOnly = false;
    bool movedOnly = false;
    bool modelsOnly = false;
    bool physicalColourOnly = false;
    bool unofficialOnly = false;  // unofficial part content
    bool shortcutOnly = false;    // the file type line says "Shortcut"
};
