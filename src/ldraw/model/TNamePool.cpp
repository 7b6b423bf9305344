/*
 * Interns texts in a fixed set of shards chosen by hash, each with its own mutex and map. Equal
 * texts hash alike and so meet in one shard. Their callers therefore get the same address back and
 * may compare addresses.
 */
#include "ldraw/model/TNamePool.h"

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace {

struct Shard {
    std::mutex mutex;
    // Keyed by a view of the pooled text itself, which lives on the heap and never changes.
    std::unordered_map<std::u16string_view, std::unique_ptr<const TString>> names;
};

constexpr size_t kShards = 16;

std::array<Shard, kShards>& shards() {
    static std::array<Shard, kShards> pool;
    return pool;
}

}  // namespace

namespace TNamePool {

const TString& intern(std::u16string_view text) {
    static const TString empty;
    if (text.empty())
        return empty;
    const size_t hash = std::hash<std::u16string_view>()(text);
    Shard& shard = shards()[hash % kShards];
    std::lock_guard<std::mutex> lock(shard.mutex);
    auto it = shard.names.find(text);
    if (it != shard.names.end())
        return *it->second;
    auto pooled = std::make_unique<const TString>(text);
    const TString& result = *pooled;
    // The key views the heap copy, not the caller's text, which may be gone after the call.
    shard.names.emplace(result.view(), std::move(pooled));
    return result;
}

size_t count() {
    size_t n = 0;
    // Shards are locked in turn, so the sum is no snapshot while other threads intern.
    for (Shard& shard : shards()) {
        std::lock_guard<std::mutex> lock(shard.mutex);
        n += shard.names.size();
    }
    return n;
}

}  // namespace TNamePool
