// Two program-wide pools of short texts: snap metas keep their group name in the first and
// their ID in the second as an index instead of a text. Loading threads add to
// them concurrently, so every access is locked; an index, once given, never changes.
#pragma once

#include <deque>
#include <mutex>
#include <unordered_map>

#include "foundation/TString.h"

class TStringPool {
public:
    explicit TStringPool(bool ignoreCase) : ignoreCase_(ignoreCase) {}
    TStringPool(const TStringPool&) = delete;
    TStringPool& operator=(const TStringPool&) = delete;

    // The index of the text trimmed at both ends, added when absent; -1 for an empty text.
    int indexOf(const TString& text);
    // The text at an index (as first added); empty for an index outside the pool.
    TString textAt(int index) const;
    int count() const;

private:
    bool ignoreCase_;
    mutable std::mutex mutex_;
    std::deque<TString> texts_;
    std::unordered_map<TString, int> byKey_;
};

namespace TStrPool {

TStringPool& names();  // exact comparison: snap group names
TStringPool& texts();  // ASCII case ignored, first spelling kept: snap IDs

inline int nameIndex(const TString& text) { return names().indexOf(text); }
inline int textIndex(const TString& text) { return texts().indexOf(text); }
inline TString nameOf(int index) { return names().textAt(index); }
inline TString textOf(int index) { return texts().textAt(index); }

}  // namespace TStrPool
