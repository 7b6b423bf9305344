/*
 * Checks how the array template grows, edits, searches and copies, mostly with short lists of
 * integers whose expected content is written out in tables. make builds a TDynList and content
 * reads it back through a TDynArray reference, so whole arrays can be compared as vectors.
 * Capacity is checked apart from count, because growth goes in steps and removals keep the buffer.
 * The last tests cover reallocation while an array reads its own items, and who owns the buffer
 * after a copy or move.
 */
#include "foundation/TDynArray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

std::vector<int> content(const TDynArray<int>& a) { return std::vector<int>(a.begin(), a.end()); }

TDynList<int> make(std::initializer_list<int> values) {
    TDynList<int> a;
    for (int v : values)
        a.add(v);
    return a;
}

TEST(TDynArray, CapacityGrowsOnlyWhenAnAddFindsTheArrayFull) {
    struct Step {
        int adds;      // items added one by one to a new array
        int capacity;  // capacity afterwards
    };
    // The first add allocates 32 places, and each add to a full array multiplies the capacity by
    // four: the 33rd gives 128, the 129th 512 and the 513th 2048.
    const Step steps[] = {{0, 0},     {1, 32},     {32, 32},     {33, 128},    {128, 128},
                          {129, 512}, {512, 512},  {513, 2048},  {2049, 8192}};
    for (const Step& s : steps) {
        TDynArray<int> a;
        for (int i = 0; i < s.adds; ++i)
            a.add(i);
        EXPECT_EQ(a.capacity, s.capacity) << s.adds << " adds";
        EXPECT_EQ(a.count, s.adds);
    }

    // insert follows the same steps
    TDynList<int> b;
    // Each insert at 0 pushes the earlier items up, so the last value, 32, ends in front and the
    // first, 0, at index 32.
    for (int i = 0; i < 33; ++i)
        b.insert(0, i);
    EXPECT_EQ(b.capacity, 128);
    EXPECT_EQ(b[0], 32);
    EXPECT_EQ(b[32], 0);
}

TEST(TDynArray, ReserveSetCapacityAndAddAllCapacityRules) {
    struct Case {
        int initialAdds;
        int reserve;
        int capacity;
    };
    // The result is a growth step, not the number asked for: 33 gives 128, and 600 passes over 512
    // to 2048. Even reserve(0) gives a new array its first 32 places.
    const Case cases[] = {{0, 33, 128}, {0, 10, 32}, {0, 0, 32}, {1, 5, 32}, {1, 129, 512}, {40, 600, 2048}};
    for (const Case& c : cases) {
        TDynArray<int> a;
        for (int i = 0; i < c.initialAdds; ++i)
            a.add(i);
        a.reserve(c.reserve);
        EXPECT_EQ(a.capacity, c.capacity) << "reserve(" << c.reserve << ") after " << c.initialAdds;
        EXPECT_EQ(a.count, c.initialAdds);
    }

    TDynArray<int> src;
    for (int i = 0; i < 40; ++i)
        src.add(i);
    TDynArray<int> dst;
    dst.addAll(src);
    EXPECT_EQ(dst.capacity, 40);  // exact, not a growth step
    EXPECT_EQ(content(dst), content(src));
    dst.addAll(TDynArray<int>());  // empty other changes nothing
    EXPECT_EQ(dst.capacity, 40);

    dst.setCapacity(100);
    EXPECT_EQ(dst.capacity, 100);
    EXPECT_EQ(dst.count, 40);
    // Giving up the buffer drops the items with it, so count falls to 0 as well.
    dst.setCapacity(0);
    EXPECT_EQ(dst.items, nullptr);
    EXPECT_EQ(dst.count, 0);

    // removals and clear keep the buffer
    TDynArray<int> c;
    for (int i = 0; i < 200; ++i)
        c.add(i % 3);
    c.remove(1, true);
    c.removeRange(0, 10);
    // Of the 200 items, 67 ones and then ten more are gone. The remaining 123 would fit into 128
    // places, yet the capacity stays at 512.
    EXPECT_EQ(c.capacity, 512);
    c.clear();
    EXPECT_EQ(c.capacity, 512);
    EXPECT_EQ(c.count, 0);
}

TEST(TDynArray, EditOperations) {
    using V = std::vector<int>;
    const int a = 1, b = 2, c = 3, d = 4, x = 9, y = 8;

    auto ab = make({a, b});
    // An index out of range is clamped, -5 to 0 and 9 to the count of 2, and the place actually
    // used is returned.
    EXPECT_EQ(ab.insert(-5, x), 0);
    EXPECT_EQ(content(ab), (V{x, a, b}));
    ab = make({a, b});
    EXPECT_EQ(ab.insert(9, x), 2);
    EXPECT_EQ(content(ab), (V{a, b, x}));

    auto r = make({x, x, y, x});
    // With true every match goes, including neighbouring ones; with false only the first does.
    r.remove(x, true);
    EXPECT_EQ(content(r), (V{y}));
    r = make({x, x, y, x});
    r.remove(x, false);
    EXPECT_EQ(content(r), (V{x, y, x}));
    r.remove(7, false);
    EXPECT_EQ(content(r), (V{x, y, x}));

    struct RangeCase {
        int index, n;
        V expected;
    };
    // A range that runs past the end is cut short, so {3, 10} removes the two items left. A start
    // outside the array or a length of 0 changes nothing.
    const RangeCase ranges[] = {{3, 10, {0, 1, 2}}, {1, 2, {0, 3, 4}}, {5, 1, {0, 1, 2, 3, 4}},
                                {-1, 1, {0, 1, 2, 3, 4}}, {0, 0, {0, 1, 2, 3, 4}}, {0, 5, {}}};
    for (const RangeCase& rc : ranges) {
        auto arr = make({0, 1, 2, 3, 4});
        arr.removeRange(rc.index, rc.n);
        EXPECT_EQ(content(arr), rc.expected) << "removeRange(" << rc.index << ", " << rc.n << ")";
    }
    auto abcd = make({a, b, c, d});
    abcd.removeRange(1, 2);
    EXPECT_EQ(content(abcd), (V{a, d}));

    struct MoveRangeCase {
        int from, to, n;
        V expected;
    };
    // to is where the block starts in the finished array: moving 1, 2 to index 4 gives 0, 3, 4, 5,
    // 1, 2, 6, 7. A block that does not fit in the array is not moved at all.
    const MoveRangeCase moves[] = {{5, 2, 3, {0, 1, 5, 6, 7, 2, 3, 4}},
                                   {1, 4, 2, {0, 3, 4, 5, 1, 2, 6, 7}},
                                   {2, 2, 3, {0, 1, 2, 3, 4, 5, 6, 7}},
                                   {0, 7, 1, {1, 2, 3, 4, 5, 6, 7, 0}},
                                   {6, 5, 3, {0, 1, 2, 3, 4, 5, 6, 7}}};  // block beyond the end
    for (const MoveRangeCase& m : moves) {
        auto arr = make({0, 1, 2, 3, 4, 5, 6, 7});
        arr.moveRange(m.from, m.to, m.n);
        EXPECT_EQ(content(arr), m.expected) << "moveRange(" << m.from << ", " << m.to << ", " << m.n << ")";
    }

    struct MoveCase {
        int from, to;
        V expected;
    };
    // Unlike insert, move does not clamp: 3 is no valid index in three items, so {0, 3} leaves the
    // order alone.
    const MoveCase singles[] = {{0, 2, {b, c, a}}, {2, 0, {c, a, b}}, {0, 3, {a, b, c}}, {-1, 0, {a, b, c}},
                                {1, 1, {a, b, c}}};
    for (const MoveCase& m : singles) {
        auto arr = make({a, b, c});
        arr.move(m.from, m.to);
        EXPECT_EQ(content(arr), m.expected) << "move(" << m.from << ", " << m.to << ")";
    }

    struct ToEndCase {
        V start;
        int index;
        V expected;
    };
    // The items behind the moved one close the gap and keep their order.
    const ToEndCase toEnd[] = {{{a, b}, 0, {b, a}}, {{a, b}, 1, {a, b}}, {{a, b, c, d}, 1, {a, c, d, b}},
                               {{a}, 0, {a}}, {{a, b}, -1, {a, b}}};
    for (const ToEndCase& t : toEnd) {
        TDynList<int> arr;
        for (int v : t.start)
            arr.add(v);
        arr.moveToEnd(t.index);
        EXPECT_EQ(content(arr), t.expected) << "moveToEnd(" << t.index << ")";
    }
}

TEST(TDynArray, IndexOfAndAddUnique) {
    auto a = make({5, 6, 5});
    EXPECT_EQ(a.indexOf(5), 0);
    // The second argument is where the search starts; starting at the end of the array finds
    // nothing.
    EXPECT_EQ(a.indexOf(5, 1), 2);
    EXPECT_EQ(a.indexOf(7), -1);
    EXPECT_EQ(a.indexOf(5, 3), -1);

    TDynArray<double> d;
    // Returns the index of the equal item if there is one, otherwise that of the item just added.
    EXPECT_EQ(d.addUnique(1.5), 0);
    EXPECT_EQ(d.addUnique(2.5), 1);
    EXPECT_EQ(d.addUnique(1.5), 0);
    EXPECT_EQ(d.addUnique(std::nan("")), 2);
    EXPECT_EQ(d.addUnique(std::nan("")), 3);  // NaN never matches
    EXPECT_EQ(d.count, 4);
}

TEST(TDynArray, AddingToItselfReadsNoFreedMemory) {
    // exactly full, so each of these must reallocate while reading its own items
    TDynList<int> a;
    for (int i = 0; i < 32; ++i)
        a.add(i);
    // Source and target share one count, which must not be seen growing during the copy; 64 shows
    // that each item was taken once.
    a.addAll(a);
    ASSERT_EQ(a.count, 64);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(a[i], i % 32);

    TDynList<int> b;
    for (int i = 0; i < 32; ++i)
        b.add(i + 100);
    b.add(b[5]);  // reference into the buffer that the add reallocates
    EXPECT_EQ(b.count, 33);
    EXPECT_EQ(b.last(), 105);

    TDynList<int> c;
    for (int i = 0; i < 32; ++i)
        c.add(i + 100);
    // The insert both moves to a new buffer and shifts the items, so the value 131 has to be read
    // before either happens.
    EXPECT_EQ(c.insert(0, c[31]), 0);
    EXPECT_EQ(c[0], 131);
    EXPECT_EQ(c[1], 100);
}

TEST(TDynArray, OwnsOnlyItsBufferAndCopiesDeeply) {
    auto alive = std::make_unique<int>(42);
    {
        TDynArray<int*> ptrs;
        ptrs.add(alive.get());
    }
    EXPECT_EQ(*alive, 42);  // the pointee survives the array (ASan would flag a free)

    auto a = make({1, 2, 3});
    TDynList<int> copy = a;
    copy[0] = 7;
    EXPECT_EQ(a[0], 1);
    EXPECT_EQ(copy.count, 3);
    TDynList<int> moved = std::move(copy);
    EXPECT_EQ(moved[0], 7);
    // The source is left empty with a null buffer, so the memory has a single owner and is not
    // freed twice.
    EXPECT_EQ(copy.count, 0);
    EXPECT_EQ(copy.items, nullptr);
    a = a;  // self-assignment keeps the content
    EXPECT_EQ(content(a), (std::vector<int>{1, 2, 3}));
}

}  // namespace
