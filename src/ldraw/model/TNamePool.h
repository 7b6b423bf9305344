// The program-wide pool of reference names: one shared copy of each distinct name that a
// reference line writes, kept for the program's life, so that thousands of references to the
// same part hold one text between them. Loading threads intern concurrently; every access
// locks one of a few shards, and a pooled text never moves or changes.
#pragma once

#include <cstddef>
#include <string_view>

#include "foundation/TString.h"

namespace TNamePool {

// The pooled copy of text (exact units); the empty text for an empty one.
const TString& intern(std::u16string_view text);
inline const TString& intern(const TString& text) { return intern(text.view()); }
// The number of distinct names pooled so far.
size_t count();

}  // namespace TNamePool
