/*
 * Gives each distinct trimmed text an index, with byKey_ leading from comparison key to index and
 * texts_ back to the first spelling, both growing together under one mutex.
 */
#include "ldraw/model/TStrPool.h"

int TStringPool::indexOf(const TString& text) {
    const std::u16string_view trimmed = TString::trimmed(text.view());
    if (trimmed.empty())
        return -1;
    TString key(trimmed);
    if (ignoreCase_)
        key.setCase(-1);
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = byKey_.find(key);
    if (it != byKey_.end())
        return it->second;
    // The text as first added is kept only for a new entry.
    int index = int(texts_.size());
    // Appending puts the text at the index just taken from the size: with 3 texts held, the new
    // one gets 3.
    texts_.emplace_back(trimmed);
    byKey_.emplace(std::move(key), index);
    return index;
}

TString TStringPool::textAt(int index) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (index < 0 || index >= int(texts_.size()))
        return TString();
    return texts_[size_t(index)];
}

int TStringPool::count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return int(texts_.size());
}

namespace TStrPool {

TStringPool& names() {
    static TStringPool pool(false);
    return pool;
}

TStringPool& texts() {
    static TStringPool pool(true);
    return pool;
}

}  // namespace TStrPool
