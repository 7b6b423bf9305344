// Gives every distinct pair of ints (a, b) a dense index, 0, 1, 2 and so on in the order the
// pairs first appear, and keeps the pairs by index. Mesh preparation merges the vertex and
// texture-coordinate indexes of polygon corners with it. The numbering is that of keys kept
// in ascending order with a sorted insertion; an open-addressing hash table finds them in
// constant time per pair instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class TIndexPairMap {
public:
    // capacity: pairs expected; 0 lets the arrays grow from 32 entries.
    explicit TIndexPairMap(int capacity = 0);

    // The key of (a, b): a * 2^32 + b with b signed, in 64-bit two's complement.
    static uint64_t pairKey(int32_t a, int32_t b) { return (uint64_t(uint32_t(a)) << 32) + uint64_t(int64_t(b)); }

    // The index of the pair, adding it when new.
    int findOrAdd(int32_t a, int32_t b);

    int count() const { return int(firsts_.size()); }
    // a and b of the pair with index i, at position i.
    const std::vector<int32_t>& firsts() const { return firsts_; }
    const std::vector<int32_t>& seconds() const { return seconds_; }
    // Room in the pair arrays; full arrays grow to 32 entries, then fourfold.
    size_t capacity() const { return firsts_.capacity(); }

private:
    // The bucket of a pair: a itself when b is 0 and a is below the bucket count, so that the
    // vertex indexes of a mesh, dense from 0, fall into distinct buckets in their own order;
    // the bits above the mask are folded in for the others.
    size_t bucketOf(int32_t a, int32_t b) const {
        const uint32_t x = uint32_t(a) + uint32_t(b) * 0x9E3779B9u;
        return (x ^ (x >> maskBits_) ^ (x >> (2 * maskBits_ < 32 ? 2 * maskBits_ : 31))) & mask_;
    }
    void rehash(size_t bucketCount);

    // Chained hash table: the first pair of each bucket (-1: none), and per pair the next one
    // in its bucket. The pair arrays hold the keys.
    std::vector<int32_t> heads_;
    std::vector<int32_t> next_;
    uint32_t mask_ = 0;
    unsigned maskBits_ = 0;
    std::vector<int32_t> firsts_, seconds_;
};
