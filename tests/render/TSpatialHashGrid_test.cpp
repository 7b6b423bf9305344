// The sorted key maps and the spatial hash grids that merge the vertices of render meshes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "render/TSortedKeyMap.h"
#include "render/TSpatialHashGrid.h"

namespace {

// The grid of render mesh positions: cells of 0.1, points merge below 0.075.
TSpatialHashGrid positionGrid() { return TSpatialHashGrid(0.005625f, 10); }

}  // namespace

TEST(TSortedKeyMap, EqualKeysComeOutNewestFirst) {
    TSortedIntKeyMap map;
    map.insert(5, 100);
    map.insert(3, 101);
    map.insert(5, 102);
    ASSERT_EQ(map.count(), 3);
    EXPECT_EQ(map.keyAt(0), 3);
    EXPECT_EQ(map.keyAt(1), 5);
    EXPECT_EQ(map.keyAt(2), 5);
    EXPECT_EQ(map.valueAt(1), 102);  // the 5 inserted last leads its run
    EXPECT_EQ(map.valueAt(2), 100);
    int at = -2;
    EXPECT_TRUE(map.find(5, at));
    EXPECT_EQ(at, 1);
    EXPECT_FALSE(map.find(4, at));
    EXPECT_EQ(at, 1);  // the lower bound
}

TEST(TSortedKeyMap, FindOnEmptyMapsAndUnsortedOrder) {
    int at = -2;
    TSortedIntKeyMap sorted;
    EXPECT_FALSE(sorted.find(7, at));
    EXPECT_EQ(at, 0);
    TSortedIntKeyMap unsorted(false);
    EXPECT_FALSE(unsorted.find(7, at));
    EXPECT_EQ(at, -1);
    unsorted.insert(9, 0);
    unsorted.insert(2, 1);
    EXPECT_EQ(unsorted.insert(9, 2), 2);  // appended
    EXPECT_TRUE(unsorted.find(9, at));
    EXPECT_EQ(at, 0);  // the first equal key
}

TEST(TSortedKeyMap, FloatKeysDescend) {
    TSortedFloatKeyMap<const int*> depth;
    const int a = 1, b = 2, c = 3;
    depth.insert(1.5f, &a);
    depth.insert(7.0f, &b);
    depth.insert(-2.0f, &c);
    EXPECT_EQ(depth.keyAt(0), 7.0f);
    EXPECT_EQ(depth.valueAt(0), &b);
    EXPECT_EQ(depth.keyAt(2), -2.0f);
}

TEST(TSpatialHashGrid, LookupsAroundTheTolerance) {
    struct Case {
        const char* name;
        TVec3 first, second;
        bool merged;
    };
    const Case cases[] = {
        {"same cell, 0.04 apart", {1.00f, 0, 0}, {1.04f, 0, 0}, true},
        {"neighbouring cells, 0.0002 apart", {0.0499f, 0, 0}, {0.0501f, 0, 0}, false},
        {"same cell, 0.08 apart", {0.96f, 0, 0}, {1.04f, 0, 0}, false},
        {"negative, same cell", {-1.00f, -2.0f, -3.0f}, {-1.03f, -2.02f, -3.0f}, true},
        {"negative, neighbouring cells", {-0.0499f, 0, 0}, {-0.0501f, 0, 0}, false},
        {"negative z against positive z", {0, 0, -0.04f}, {0, 0, 0.04f}, false},
        {"identical", {5, -7, 9}, {5, -7, 9}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSpatialHashGrid grid = positionGrid();
        int32_t e1 = -1, e2 = -1;
        EXPECT_TRUE(grid.findOrAdd(c.first, e1));
        EXPECT_EQ(grid.findOrAdd(c.second, e2), !c.merged);
        EXPECT_EQ(e1 == e2, c.merged);
        EXPECT_EQ(grid.point(e1), c.first);  // an entry keeps the point that made it
    }
}

TEST(TSpatialHashGrid, NewestMatchWinsAndTheDistanceTestIsStrict) {
    TSpatialHashGrid grid = positionGrid();
    int32_t a, b, c;
    grid.findOrAdd({0.96f, 0, 0}, a);
    grid.findOrAdd({1.04f, 0, 0}, b);
    EXPECT_FALSE(grid.findOrAdd({1.00f, 0, 0}, c));
    EXPECT_EQ(c, b);
    EXPECT_EQ(grid.count(), 2);

    // Squared distance exactly the tolerance (0.25 apart, tolerance 0.0625) in one cell.
    TSpatialHashGrid coarse(0.0625f, 1);
    coarse.findOrAdd({0, 0, 0}, a);
    EXPECT_TRUE(coarse.findOrAdd({0.25f, 0, 0}, b));
    EXPECT_FALSE(coarse.findOrAdd({0, 0, 0.2499f}, c));
    EXPECT_EQ(c, a);  // beyond the newer entry, within the older one
}

TEST(TSpatialHashGrid, HugeAndNonFiniteCoordinatesAreClamped) {
    EXPECT_EQ(gridCoordinate(2.5), 3);
    EXPECT_EQ(gridCoordinate(-2.5), -3);  // half away from zero
    EXPECT_EQ(gridCoordinate(1e300), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(gridCoordinate(-1e300), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(gridCoordinate(std::nan("")), 0);
    EXPECT_EQ(gridKey3(-1, 0, 0), uint32_t(0xFFFFF800u));  // wraps as 32-bit arithmetic
    TSpatialHashGrid grid = positionGrid();
    const float inf = std::numeric_limits<float>::infinity();
    int32_t a, b, c;
    EXPECT_TRUE(grid.findOrAdd({inf, 0, 0}, a));
    EXPECT_TRUE(grid.findOrAdd({3e38f, -3e38f, 1}, b));
    EXPECT_TRUE(grid.findOrAdd({std::nanf(""), 0, 0}, c));
    EXPECT_EQ(grid.count(), 3);
    // Cells whose keys coincide after wrapping are told apart by the distance.
    int32_t d, e;
    EXPECT_EQ(grid.keyOf({0.1f, 0, 0}), grid.keyOf({0, 0, 204.8f}));
    EXPECT_TRUE(grid.findOrAdd({0.1f, 0, 0}, d));
    EXPECT_TRUE(grid.findOrAdd({0, 0, 204.8f}, e));
    EXPECT_NE(d, e);
}

TEST(TSpatialHashGrid2D, CellsAreNarrowerThanTheTolerance) {
    struct Case {
        TVec2 first, second;
        bool merged;
    };
    const Case cases[] = {
        {{0.5f, 0.25f}, {0.5f, 0.25f}, true},
        {{0.5f, 0.25f}, {0.500005f, 0.25f}, true},
        {{0.5f, 0.25f}, {0.50005f, 0.25f}, false},  // within the tolerance, another cell
        {{-0.5f, -0.25f}, {-0.5f, -0.25f}, true},
    };
    for (const Case& c : cases) {
        TSpatialHashGrid2D grid(65535, 0.0001);
        int32_t e1, e2;
        grid.findOrAdd(c.first, e1);
        grid.findOrAdd(c.second, e2);
        EXPECT_EQ(e1 == e2, c.merged) << c.second.u;
    }
}
