// A multimap kept as two parallel arrays (keys and values). Sorted, the keys stay in the
// order of the key type's comparison and a key equal to stored keys goes in front of them,
// so equal keys come out newest first. Unsorted, entries are appended and found by a linear
// search. One alias per key type below.
#pragma once

#include <cstdint>
#include <vector>

template <class Key, class Value, class Less>
class TSortedKeyMap {
public:
    explicit TSortedKeyMap(bool sorted = true) : sorted_(sorted) {}

    bool sorted() const { return sorted_; }
    int count() const { return int(keys_.size()); }
    const Key& keyAt(int i) const { return keys_[size_t(i)]; }
    const Value& valueAt(int i) const { return values_[size_t(i)]; }
    Value& valueAt(int i) { return values_[size_t(i)]; }

    // Sorted: the lower bound of the key (0 for an empty map) and whether the key is there.
    // Unsorted: the first equal key's position, or -1 and false.
    bool find(const Key& key, int& position) const {
        if (!sorted_) {
            for (size_t i = 0; i < keys_.size(); ++i)
                if (!Less()(keys_[i], key) && !Less()(key, keys_[i])) {
                    position = int(i);
                    return true;
                }
            position = -1;
            return false;
        }
        size_t lo = 0, hi = keys_.size();
        while (lo < hi) {
            const size_t mid = lo + (hi - lo) / 2;
            if (Less()(keys_[mid], key))
                lo = mid + 1;
            else
                hi = mid;
        }
        position = int(lo);
        return lo < keys_.size() && !Less()(key, keys_[lo]);
    }

    // The position the entry went to.
    int insert(const Key& key, const Value& value) {
        int at = int(keys_.size());
        if (sorted_)
            find(key, at);
        keys_.insert(keys_.begin() + at, key);
        values_.insert(values_.begin() + at, value);
        return at;
    }

    // Empties both arrays and keeps their capacity.
    void clear() {
        keys_.clear();
        values_.clear();
    }

private:
    std::vector<Key> keys_;
    std::vector<Value> values_;
    bool sorted_;
};

namespace sortedkeys {
struct Ascending {
    template <class T>
    bool operator()(const T& a, const T& b) const { return a < b; }
};
struct FloatDescending {
    bool operator()(float a, float b) const { return a > b; }
};
}  // namespace sortedkeys

// Items by depth, the largest first; Value is the item (a pointer to it or its number).
template <class Value>
using TSortedFloatKeyMap = TSortedKeyMap<float, Value, sortedkeys::FloatDescending>;
using TSortedIntKeyMap = TSortedKeyMap<int32_t, int32_t, sortedkeys::Ascending>;
using TSortedUIntKeyMap = TSortedKeyMap<uint32_t, int32_t, sortedkeys::Ascending>;
