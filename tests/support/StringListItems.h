// The items of a string list as plain UTF-16 texts, for comparing with expected tables.
#pragma once

#include <string>
#include <vector>

#include "foundation/TStringList.h"

namespace zarvo_test {

using Units = std::vector<std::u16string>;

inline Units items(const TStringList& list) {
    Units out;
    for (int i = 0; i < list.count(); ++i)
        out.push_back(list[i].str());
    return out;
}

}  // namespace zarvo_test
