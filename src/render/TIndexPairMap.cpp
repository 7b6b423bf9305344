/*
 * Numbers distinct index pairs through a chained hash table whose links are positions in the pair
 * arrays. findOrAdd walks one bucket's chain and appends the pair if it is not found; rehash
 * rebuilds the chains from the stored pairs, so indexes already given out stay the same.
 */
#include "render/TIndexPairMap.h"

namespace {

// At most one pair per bucket on average.
size_t bucketsFor(size_t pairs) {
    // Doubling from 16 keeps the count a power of two, which the bucket mask needs; 17 pairs give
    // 32 buckets.
    size_t n = 16;
    while (n < pairs)
        n *= 2;
    return n;
}

}  // namespace

TIndexPairMap::TIndexPairMap(int capacity) {
    if (capacity > 0) {
        firsts_.reserve(size_t(capacity));
        seconds_.reserve(size_t(capacity));
        next_.reserve(size_t(capacity));
    }
    rehash(bucketsFor(capacity > 0 ? size_t(capacity) : 0));
}

void TIndexPairMap::rehash(size_t bucketCount) {
    heads_.assign(bucketCount, -1);
    mask_ = uint32_t(bucketCount - 1);
    maskBits_ = 0;
    while ((size_t(1) << maskBits_) < bucketCount)
        ++maskBits_;
    for (size_t p = 0; p < firsts_.size(); ++p) {
        int32_t& head = heads_[bucketOf(firsts_[p], seconds_[p])];
        next_[p] = head;
        head = int32_t(p);
    }
}

int TIndexPairMap::findOrAdd(int32_t a, int32_t b) {
    int32_t& head = heads_[bucketOf(a, b)];
    for (int32_t i = head; i >= 0; i = next_[size_t(i)])
        if (firsts_[size_t(i)] == a && seconds_[size_t(i)] == b)
            return i;
    const int32_t n = int32_t(firsts_.size());
    // The three arrays are indexed alike and grow together.
    if (firsts_.size() == firsts_.capacity()) {
        const size_t grown = firsts_.capacity() == 0 ? 32 : firsts_.capacity() * 4;
        firsts_.reserve(grown);
        seconds_.reserve(grown);
        next_.reserve(grown);
    }
    firsts_.push_back(a);
    seconds_.push_back(b);
    next_.push_back(head);
    head = n;
    // This comes after the last use of head, because rehash reassigns the array it refers to. With
    // 16 buckets, the 17th pair doubles them.
    if (firsts_.size() > heads_.size())
        rehash(heads_.size() * 2);
    return n;
}
