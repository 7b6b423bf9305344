// The line filter of the selection commands: select all, invert, by colour, part, step or file
// property. A fresh filter accepts every line.
#pragma once

#include <vector>

#include "edit/TWorkPart.h"
#include "foundation/TDynArray.h"
#include "ldraw/model/TLDRefChain.h"
#include "ldraw/model/TLDSubFileScan.h"
#include "foundation/TString.h"

class TLDLineBase;
class TLDrawColor;

struct TSelFilter {
    TSelFilter() : scan(nullptr) {}
    // The file-property switches and the library kind; colours go in colors.
    TLDSubFileScan scan;
    std::vector<TLDrawColor*> colors;   // empty: any colour
    std::vector<TWorkPart> parts;       // empty: any line
    std::vector<int> steps;             // empty: any step
    bool invertSteps = false;
    // Only the lines the editing views show (not hidden).
    bool shownOnly = false;

    bool accepts(TLDLineBase* line, int step) const;
};

class TEditSelection;
class TLDSubFile;
class TSelItem;

// Full paths from the session's subfile to every selected line (group items descended into),
// plus the path of the innermost main item.
class TSelPathList {
public:
    TSelPathList() = default;
    TSelPathList(const TSelPathList&) = delete;
    TSelPathList& operator=(const TSelPathList&) = delete;

    // Appends; plainRefsOnly: type 1 lines only, else refsOnly: lines referring to a subfile.
    void collect(const TEditSelection& selection, bool refsOnly, bool coloredOnly, bool placeableOnly,
                 bool plainRefsOnly);
    void clear();
    int count() const { return int(paths_.size()); }
    const TLDRefChain& at(int i) const { return paths_[size_t(i)]; }
    // -1 when no collected path belongs to the main item.
    int mainIndex() const { return main_; }
    // The group of the collected set the path was reached through (its outermost nested set),
    // or null for a plain item of that set.
    TEditSelection* groupAt(int i) const { return groups_[size_t(i)]; }
    // Paths whose last line references a subfile of that name, as the line's own subfile
    // writes it, ignoring ASCII case: the occurrence-th one (1-based), -1 when none.
    int findByName(const TString& name, int occurrence) const;
    int countByName(const TString& name) const;

private:
    std::vector<TLDRefChain> paths_;
    std::vector<TEditSelection*> groups_;
    int main_ = -1;
};

// One matcher per distinct part.
class TWorkPartList {
public:
    // -1 when a held matcher takes the line already, else the index of the new one.
    int add(TLDLineBase* line);
    void clear() { parts_.clear(); }
    int count() const { return int(parts_.size()); }
    const TWorkPart& at(int i) const { return parts_[size_t(i)]; }

private:
    std::vector<TWorkPart> parts_;
};

// The first line of the item's path owned by the subfile; for a group item without one, the
// first such line among its set's items.
TLDLineBase* findLineIn(const TSelItem& item, const TLDSubFile* subFile);
// For every item (group items recursed into with their own last chain line as key when none is
// given): key, else the last chain line (useLast) or the one before it. Each added once.
void collectItemKeys(std::vector<TLDLineBase*>& out, const TEditSelection& set, TLDLineBase* key, bool useLast);
// Items whose line refers to a subfile named name (ignoring case) as written from subFile.
int indexOfRefName(const TEditSelection& items, const TString& name, const TLDSubFile* subFile, int n);
int countRefName(const TEditSelection& items, const TString& name, const TLDSubFile* subFile);
