/*
 * Finds or adds a point by way of a 32-bit cell key. The grids scale and round the coordinates,
 * pack them with gridKey3 or gridKey2, and hand findOrAddIn a tolerance test to run along the
 * key's chain. The chain starts in a linearly probed slot table and goes on through older_, which
 * is indexed by entry number.
 */
#include "render/TSpatialHashGrid.h"

#include <cmath>
#include <limits>

namespace {

// Spreads the bits of a cell key over the table (keys of neighbouring cells differ in few bits).
size_t spatialHashGridMix(uint32_t key) {
    uint64_t h = uint64_t(key) * 0x9E3779B97F4A7C15ull;
    return size_t(h >> 32);
}

}  // namespace

int32_t gridCoordinate(double scaled) {
    if (std::isnan(scaled))
        return 0;
    const double r = std::round(scaled);  // half away from zero
    // Both limits are tested before the cast, because converting a double outside the int32 range
    // is undefined; infinities are caught here too.
    if (r >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (r <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(r);
}

uint32_t gridKey3(int32_t ix, int32_t iy, int32_t iz) {
    // Far cells can share a key: (ix 1, iz 0) and (ix 0, iz 2048) both give 2048, so the caller's
    // distance test has to tell them apart.
    return (uint32_t(iy) << 22) + (uint32_t(ix) << 11) + uint32_t(iz);
}

uint32_t gridKey2(int32_t iu, int32_t iv) { return (uint32_t(iu) << 16) + uint32_t(iv); }

// ---------------------------------------------------------------- TCellKeyIndex

size_t TCellKeyIndex::slotOf(uint32_t key) const {
    // The mask needs a power of two as size, which 64 and its doublings keep.
    const size_t mask = slots_.size() - 1;
    size_t slot = spatialHashGridMix(key) & mask;
    // Ends only because push leaves at least half of the slots empty.
    while (slots_[slot].head >= 0 && slots_[slot].key != key)
        slot = (slot + 1) & mask;
    return slot;
}

int32_t TCellKeyIndex::head(uint32_t key) const {
    if (slots_.empty())
        return -1;
    return slots_[slotOf(key)].head;
}

void TCellKeyIndex::grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{0, -1});
    for (const Slot& s : old)
        if (s.head >= 0)
            slots_[slotOf(s.key)] = s;
}

void TCellKeyIndex::push(uint32_t key, int32_t entry) {
    // With 32 keys in 64 slots, 33 * 2 exceeds 64 and the table doubles. This must come before the
    // slot reference is taken, since grow replaces the array.
    if ((used_ + 1) * 2 > slots_.size())
        grow();
    Slot& slot = slots_[slotOf(key)];
    if (slot.head < 0) {
        slot.key = key;
        ++used_;
    }
    if (older_.size() <= size_t(entry))
        older_.resize(size_t(entry) + 1, -1);
    older_[size_t(entry)] = slot.head;
    slot.head = entry;
}

void TCellKeyIndex::clear() {
    slots_.clear();
    older_.clear();
    used_ = 0;
}

void TCellKeyIndex::reserve(size_t entries) {
    older_.reserve(entries);
    size_t size = 64;
    while (size < entries * 2)
        size *= 2;
    // 100 entries ask for 256 slots, allocated at once while no key is stored; otherwise grow
    // rehashes.
    if (slots_.size() < size && used_ == 0)
        slots_.assign(size, Slot{0, -1});
    while (slots_.size() < size)
        grow();
}

// ---------------------------------------------------------------- TSpatialHashGrid

uint32_t TSpatialHashGrid::keyOf(const TVec3& p) const {
    const double s = scale_;
    return gridKey3(gridCoordinate(s * p.x), gridCoordinate(s * p.y), gridCoordinate(s * p.z));
}

bool TSpatialHashGrid::findOrAdd(const TVec3& p, int32_t& entry) {
    return findOrAddIn(keyOf(p), p, entry, [&p, this](const TVec3& q) {
        const double dx = double(q.x) - p.x, dy = double(q.y) - p.y, dz = double(q.z) - p.z;
        // The comparison is strict, so a zero tolerance merges nothing, not even equal points.
        return dx * dx + dy * dy + dz * dz < double(tolerance_);
    });
}

void TSpatialHashGrid::reserve(size_t points) {
    points_.reserve(points);
    index_.reserve(points);
}

// ---------------------------------------------------------------- TSpatialHashGrid2D

bool TSpatialHashGrid2D::findOrAdd(const TVec2& uv, int32_t& entry) {
    const double s = scale_;
    const uint32_t key = gridKey2(gridCoordinate(s * uv.u), gridCoordinate(s * uv.v));
    return findOrAddIn(key, uv, entry, [&uv, this](const TVec2& q) {
        return std::fabs(double(q.u) - uv.u) < tolerance_ && std::fabs(double(q.v) - uv.v) < tolerance_;
    });
}
