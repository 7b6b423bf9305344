// Bookkeeping of the multi-part split: the ranges of the line array closed so far, each
// to become a subfile (or to be merged into the subfile whose content it continues).
#pragma once

#include <vector>

#include "foundation/TString.h"

class TLDLineBase;

// Four parallel lists, one entry per closed range, and their count.
struct TLDSubFileRanges {
    std::vector<int> firsts;                 // flat index of the first line; -1 once merged away
    std::vector<int> counts;                 // number of lines
    std::vector<TLDLineBase*> generated;     // the range's GENERATED meta, or null
    std::vector<int> contentTypes;           // "type" of its CONTENT meta: 0 none, 1 path, 2 spring, 3 other
    int count = 0;
};

// Closes the range first .. last (a count of 0 when last is negative): appends it with the
// pending GENERATED and CONTENT metas, then clears both. Nothing for a negative first.
void flushSubFileRange(int first, int last, TLDLineBase*& pendingGenerated, TLDLineBase*& pendingContent,
                       TLDSubFileRanges& ranges);

// The "type" of a CONTENT meta as an index into contentTypeKeys (case matters): 0 for none
// or an empty word, 3 for a word that is not in the table.
int contentTypeOf(const TLDLineBase* contentMeta);
// The "master" property of a GENERATED meta; empty when none.
TString generatedMasterOf(const TLDLineBase* generatedMeta);
// Removes the "master" property of a GENERATED meta and marks the line changed.
void clearGeneratedMaster(TLDLineBase* generatedMeta);
