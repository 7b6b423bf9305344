// A sorted string list in natural order: runs of digits compare by their value, so "s2" comes
// before "s10". Case-sensitive unless ignoreCase is set. Objects are not owned.
#pragma once

#include "foundation/TStringList.h"

class TNaturalStringList : public TStringList {
public:
    explicit TNaturalStringList(bool hasObjects = false, bool ignoreCase = false)
        : TStringList(true, hasObjects, ignoreCase) {}

    int compareItems(const TString& a, const TString& b) const override {
        if (&a == &b)
            return 0;
        return a.compareNatural(b, ignoreCase);
    }
};
