/*
 * Finds a kind by linear search of lineKindNames, where the position of the first match is the
 * kind.
 */
#include "ldraw/model/TLDLineKinds.h"

#include "foundation/TString.h"

TLDLineKind lineKindOfName(const TString& name) {
    for (int i = 0; i < lkCount; ++i) {
        std::string_view key = lineKindNames[i];
        // Equal lengths keep key[k] in range and stop prefixes from matching.
        if (name.length() != int(key.size()))
            continue;
        int k = 0;
        while (k < name.length() && TString::lowerAscii(name[k]) == TString::lowerAscii(char16_t(key[size_t(k)])))
            ++k;
        if (k == name.length())
            return TLDLineKind(i);
    }
    return lkCount;
}
