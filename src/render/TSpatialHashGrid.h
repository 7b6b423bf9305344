// Spatial hash grids that merge points: a point is rounded into a cell of 1/scale, and a
// look-up answers the stored entry of that cell that lies within the tolerance, or stores the
// point as a new entry. Only the point's own cell is searched, newest entry first; an entry
// keeps the point that created it. TSpatialHashGrid holds positions (tolerance is a squared
// distance), TSpatialHashGrid2D texture coordinates (tolerance per component).
//
// The cell key is the one of the sorted-key-map form (32-bit, wrapping: iy << 22 + ix << 11
// + iz, or iu << 16 + iv), computed in unsigned arithmetic with huge and non-finite
// coordinates clamped. A hash table from key to the newest entry with a chain to the older
// ones answers like a sorted key array, without the insertion that moves the array's tail.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/TVector.h"

// Key -> newest entry, with each entry linked to the previous one of its key.
class TCellKeyIndex {
public:
    // The newest entry of a key, -1 when none.
    int32_t head(uint32_t key) const;
    // Makes entry the newest of its key; entries are added in increasing order.
    void push(uint32_t key, int32_t entry);
    int32_t older(int32_t entry) const { return older_[size_t(entry)]; }
    void clear();
    void reserve(size_t entries);
    // Bytes held by the index's arrays, used or not.
    size_t capacityBytes() const { return slots_.capacity() * sizeof(Slot) + older_.capacity() * sizeof(int32_t); }

private:
    size_t slotOf(uint32_t key) const;
    void grow();

    struct Slot {
        uint32_t key;
        int32_t head;  // -1: empty slot
    };
    std::vector<Slot> slots_;
    std::vector<int32_t> older_;
    size_t used_ = 0;
};

// Rounds half away from zero, clamped into the int32 range; NaN gives 0.
int32_t gridCoordinate(double scaled);
uint32_t gridKey3(int32_t ix, int32_t iy, int32_t iz);
uint32_t gridKey2(int32_t iu, int32_t iv);

// The stored points of a grid and their cell index.
template <typename Point>
class TCellPoints {
public:
    const Point& point(int32_t entry) const { return points_[size_t(entry)]; }
    int32_t count() const { return int32_t(points_.size()); }
    void clear() {
        index_.clear();
        points_.clear();
    }
    size_t capacityBytes() const { return index_.capacityBytes() + points_.capacity() * sizeof(Point); }

protected:
    // The newest entry of the key's cell that near accepts; else p becomes a new entry (true).
    template <typename Near>
    bool findOrAddIn(uint32_t key, const Point& p, int32_t& entry, Near near) {
        for (int32_t e = index_.head(key); e >= 0; e = index_.older(e))
            if (near(points_[size_t(e)])) {
                entry = e;
                return false;
            }
        entry = int32_t(points_.size());
        points_.push_back(p);
        index_.push(key, entry);
        return true;
    }

    TCellKeyIndex index_;
    std::vector<Point> points_;
};

class TSpatialHashGrid : public TCellPoints<TVec3> {
public:
    TSpatialHashGrid(float tolerance, int32_t scale) : tolerance_(tolerance), scale_(scale) {}

    // True when the point made a new entry; entry gets the entry's number either way.
    bool findOrAdd(const TVec3& point, int32_t& entry);
    uint32_t keyOf(const TVec3& point) const;
    void reserve(size_t points);

private:
    float tolerance_;
    int32_t scale_;
};

class TSpatialHashGrid2D : public TCellPoints<TVec2> {
public:
    TSpatialHashGrid2D(int32_t scale, double tolerance) : scale_(scale), tolerance_(tolerance) {}

    bool findOrAdd(const TVec2& uv, int32_t& entry);

private:
    int32_t scale_;
    double tolerance_;
};
