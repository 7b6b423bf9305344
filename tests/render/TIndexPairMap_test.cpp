// The index pair map against a sorted-insertion reference, and the prepared meshes of the
// Falcon, whose digest was recorded with the earlier sorted merge.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "ModelMeshes.h"
#include "foundation/platform/FileSys.h"
#include "render/TIndexPairMap.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

namespace {

// Pairs numbered by first appearance through keys kept ascending (unsigned 64-bit) and
// found by halving, the new key inserted in place.
class SortedInsertionReference {
public:
    // Halving finds the first key not below k. That is either the pair itself, whose number is
    // returned, or the place where inserting k keeps the keys ascending.
    int findOrAdd(int32_t a, int32_t b) {
        const uint64_t k = TIndexPairMap::pairKey(a, b);
        size_t lo = 0, hi = keys_.size();
        while (lo < hi) {
            const size_t mid = lo + (hi - lo) / 2;
            if (keys_[mid] < k)
                lo = mid + 1;
            else
                hi = mid;
        }
        // lo equals the size when k is above every key or there are none yet, so the bound is
        // tested before the read.
        if (lo < keys_.size() && keys_[lo] == k)
            return indexOfKey_[lo];
        // Taken before the pair is appended, so the number is also its index in firsts and
        // seconds.
        const int n = int(firsts.size());
        // Key and number go in at the same position; otherwise keys_ and indexOfKey_ would no
        // longer match.
        keys_.insert(keys_.begin() + std::ptrdiff_t(lo), k);
        indexOfKey_.insert(indexOfKey_.begin() + std::ptrdiff_t(lo), n);
        firsts.push_back(a);
        seconds.push_back(b);
        return n;
    }
    const std::vector<uint64_t>& keys() const { return keys_; }

    // In order of first appearance, indexed by pair number, unlike the sorted keys.
    std::vector<int32_t> firsts, seconds;

private:
    std::vector<uint64_t> keys_;
    // The number of the pair whose key stands at the same position in keys_.
    std::vector<int> indexOfKey_;
};

}  // namespace

// The 14 asks hold 11 different pairs. Order within a pair counts, (1, 2) and (2, 1) being two
// pairs, and -1 is an ordinary value.
TEST(TIndexPairMap, NumbersPairsByFirstAppearance) {
    TIndexPairMap map;
    const struct {
        int32_t a, b;
        int expected;
    } asks[] = {{5, 0, 0}, {1, 0, 1}, {5, 0, 0}, {3, 7, 2}, {1, 2, 3}, {2, 1, 4}, {1, 2, 3}, {4, -1, 5}, {3, -1, 6},
                {4, 0, 7}, {-1, 0, 8}, {0, -1, 9}, {-1, -1, 10}, {4, -1, 5}};
    for (const auto& ask : asks)
        EXPECT_EQ(map.findOrAdd(ask.a, ask.b), ask.expected) << ask.a << ", " << ask.b;
    EXPECT_EQ(map.count(), 11);
    // The pair number indexes both arrays: number 5 reads 4 here and -1 in the seconds, the pair
    // (4, -1).
    EXPECT_EQ(map.firsts(), (std::vector<int32_t>{5, 1, 3, 1, 2, 4, 3, 4, -1, 0, -1}));
    EXPECT_EQ(map.seconds(), (std::vector<int32_t>{0, 0, 7, 2, 1, -1, -1, 0, 0, -1, -1}));
}

TEST(TIndexPairMap, KeysPutTheFirstInTheHighWordWithTheSecondSignExtended) {
    // (4, -1) is the key of (3, 2^32 - 1): between (3, 5) and (4, 0).
    EXPECT_EQ(TIndexPairMap::pairKey(4, -1), (uint64_t(3) << 32) | 0xFFFFFFFFu);
    EXPECT_LT(TIndexPairMap::pairKey(3, 5), TIndexPairMap::pairKey(4, -1));
    EXPECT_LT(TIndexPairMap::pairKey(4, -1), TIndexPairMap::pairKey(4, 0));
    // Compared unsigned: a negative first sorts after every non-negative one.
    EXPECT_LT(TIndexPairMap::pairKey(0x7FFFFFFF, 0), TIndexPairMap::pairKey(-1, 0));
}

TEST(TIndexPairMap, PairArraysGrowToThirtyTwoThenFourfold) {
    TIndexPairMap map;
    EXPECT_EQ(map.capacity(), 0u);
    map.findOrAdd(0, 0);
    EXPECT_EQ(map.capacity(), 32u);
    for (int i = 1; i < 32; ++i)
        map.findOrAdd(i, 0);
    // A full array does not grow yet; only the next new pair makes it.
    EXPECT_EQ(map.capacity(), 32u);
    map.findOrAdd(0, 0);  // known: no growth
    map.findOrAdd(32, 0);
    EXPECT_EQ(map.capacity(), 128u);
    EXPECT_EQ(map.count(), 33);

    // A size given at construction is used as it is, and the 101st pair takes it to 4 * 100.
    TIndexPairMap sized(100);
    EXPECT_EQ(sized.capacity(), 100u);
    for (int i = 0; i <= 100; ++i)
        EXPECT_EQ(sized.findOrAdd(i, i), i);
    EXPECT_EQ(sized.capacity(), 400u);
}

TEST(TIndexPairMap, MatchesTheSortedInsertionOnRandomPairs) {
    // Narrow ranges make repeats likely; the edges of the int range test the key arithmetic.
    std::mt19937 random(37);
    // The remainder keeps its sign, so b falls in -7 to 7. With 441 values of a that leaves 6615
    // narrow pairs, far fewer than the 100000 asks.
    std::uniform_int_distribution<int32_t> narrow(-40, 400), wide(INT32_MIN, INT32_MAX);
    std::uniform_int_distribution<int> pick(0, 9);
    TIndexPairMap map(16);
    SortedInsertionReference reference;
    int repeats = 0;
    for (int i = 0; i < 100000; ++i) {
        int32_t a = narrow(random), b = narrow(random) % 8;
        // Kinds 0 to 3 each alter the pair; the other six of ten keep it narrow.
        const int kind = pick(random);
        if (kind == 0) {
            a = wide(random);
        } else if (kind == 1) {
            b = wide(random);
        } else if (kind == 3) {  // multiples of the bucket counts
            // Shifted as unsigned because a may be negative; 3 becomes 3145728, with the low 20
            // bits clear.
            a = int32_t(uint32_t(a) << 20);
        } else if (kind == 2 && !reference.firsts.empty()) {  // a pair seen before
            const size_t at = size_t(random()) % reference.firsts.size();
            a = reference.firsts[at];
            b = reference.seconds[at];
        }
        const int expected = reference.findOrAdd(a, b);
        // A new pair gets the highest number, size - 1, so a lower one is a repeat. Asking again
        // for the newest pair is not counted, which makes this a lower bound.
        repeats += expected < int(reference.firsts.size()) - 1 ? 1 : 0;
        ASSERT_EQ(map.findOrAdd(a, b), expected) << "ask " << i << ": " << a << ", " << b;
    }
    EXPECT_GT(repeats, 20000);
    EXPECT_EQ(map.count(), int(reference.firsts.size()));
    EXPECT_EQ(map.firsts(), reference.firsts);
    EXPECT_EQ(map.seconds(), reference.seconds);
    // Strictly ascending keys show that the reference itself stayed sorted and took no pair twice.
    for (size_t i = 1; i < reference.keys().size(); ++i)
        ASSERT_LT(reference.keys()[i - 1], reference.keys()[i]);
}

namespace {

// A running 64-bit hash in which each byte is mixed in by exclusive or and then a multiplication,
// so the order of the data matters. The start value and multiplier are part of the recorded
// digest.
struct Digest {
    uint64_t value = 1469598103934665603ull;
    void add(const void* data, size_t size) {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            value ^= p[i];
            value *= 1099511628211ull;
        }
    }
    template <class T>
    void add(const std::vector<T>& v) {
        // The length goes in first, so {1}, {2, 3} and {1, 2}, {3} differ although their elements
        // are the same. An empty vector still adds its zero length.
        const uint64_t n = v.size();
        add(&n, sizeof n);
        // Hashes the raw bytes, so floats must match bit for bit, and an element type with padding
        // would make the result unstable.
        add(v.data(), v.size() * sizeof(T));
    }
    // Widening to 64 bits makes every integer add eight bytes, whatever its own type.
    void addInt(int64_t n) { add(&n, sizeof n); }
};

TString indexPairMapInternal(const std::string& nativePath) { return TString(zplat::fromNativePath(nativePath), true); }

}  // namespace

// Every part mesh of the Falcon and three textured parts: vertex arrays, index arrays and group ranges. The digest was
// recorded with the sorted merge the pair map replaced; a change in mesh building on purpose
// means recording the printed digest again.
TEST(TIndexPairMap, FalconMeshesAreThoseOfTheSortedMerge) {
    ZARVO_REQUIRE_LDRAW_DATA();
    zarvo_test::LogCapture log(logLevelError);
    // Declared before the manager that links to it, so it is destroyed after the manager.
    TRenderPrepLink preparer;
    TLDrawManager manager;
    TLibraryInstall managerInstalled{manager};
    TLDManagerLinks links;
    links.preparer = &preparer;
    manager.setLinks(links);
    manager.configuredLocations().add(TLDSearchPathEntry(
        TLDSearchPathEntry::sptOfficial, indexPairMapInternal(zarvo_test::ldrawDataDir() + "/library.zip"), TString()));
    manager.init();
    TLDSubFile* top = manager.loadFileByPath(
        indexPairMapInternal(zarvo_test::ldrawDataDir() + "/models/10179-1 - Millennium Falcon - UCS.mpd"), true, nullptr);
    ASSERT_TRUE(top);
    // The parts are collected only once the loads are idle, as the model's references may still be
    // loading when the call returns.
    manager.waitLoadsIdle();
    std::vector<TLDSubFile*> parts = rendertest::modelParts(top);
    // The Falcon has no TEXMAP parts: three textured library parts join it.
    for (const char* name : {"19204p01.dat", "66645ap01.dat", "6092p01.dat"}) {
        TString found;
        TLDSubFile* part = manager.getSubFile(TString(name), TString(), nullptr, found, false, false);
        ASSERT_TRUE(part) << name;
        parts.push_back(part);
    }
    manager.waitLoadsIdle();
    // Must come before the loop, which requires a mesh for every part.
    rendertest::prepareParts(manager, parts);
    Digest digest;
    int textured = 0;
    // The digest depends on the order of the parts, so the textured ones have to stay at the end.
    for (TLDSubFile* p : parts) {
        const TRenderMesh* mesh = renderMeshOf(p);
        ASSERT_TRUE(mesh) << p->subFilePath().toUtf8();
        digest.addInt(mesh->vertexCount());
        digest.addInt(mesh->lineVertexCount());
        digest.add(mesh->positions());
        digest.add(mesh->normals());
        digest.add(mesh->texCoords());
        digest.add(mesh->polyIndices());
        digest.add(mesh->linePositions());
        digest.add(mesh->lineIndices());
        for (const auto& g : mesh->groups()) {
            digest.addInt(g->kind);
            digest.addInt(g->first);
            digest.addInt(g->count);
            // Only whether a group has a projection is hashed, not the projection's values.
            digest.addInt(g->projection ? 1 : 0);
            textured += g->projection ? 1 : 0;
        }
    }
    std::printf("%zu meshes, %d textured groups, digest %016llx\n", parts.size(), textured,
                (unsigned long long)digest.value);
    // Without this, a run whose textured parts gave no textured groups could have its digest
    // recorded unnoticed.
    EXPECT_GT(textured, 0);
    EXPECT_EQ(digest.value, 0x9d81968449f0a82dull) << "digest of the Falcon's meshes changed";
    EXPECT_EQ(log.count(logLevelError), 0) << log.dump();
}
