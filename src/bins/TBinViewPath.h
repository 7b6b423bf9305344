// The saved path of a bin view: the names of the groups it shows, outermost first, joined by ':'.
#pragma once

#include <vector>

#include "foundation/TString.h"

// The names of a view path text, each trimmed; none for a blank text.
inline std::vector<TString> binViewPathNames(const TString& text) {
    std::vector<TString> names;
    if (text.trimmed().isEmpty())
        return names;
    TString rest = text;
    for (;;) {
        const int colon = rest.find(u':');
        names.push_back((colon < 0 ? rest : rest.mid(0, colon)).trimmed());
        if (colon < 0)
            return names;
        rest = rest.mid(colon + 1);
    }
}
