#include "ldraw/model/TStrPool.h"

int TStringPool::indexOf(const TString& text) {
    TString key = text.trimmed();
    if (key.isEmpty())
        return -1;
    TString stored = key;
    if (ignoreCase_)
        key.setCase(-1);
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = byKey_.find(key);
    if (it != byKey_.end())
        return it->second;
    int index = int(texts_.size());
    texts_.push_back(stored);
    byKey_.emplace(key, index);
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
