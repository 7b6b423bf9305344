/*
 * Exercises containers that hold their elements through pointers, plus a small list of integer
 * ids. The value pools look up an equal item before adding a copy, either rounded to a number of
 * decimals or exactly, and return its index. Other checks cover growth, clamped insert positions,
 * the null or zeroed state of new slots, and who deletes the elements. Several steps build on the
 * contents left by earlier ones, so their order matters.
 */
#include "foundation/TPtrArray.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Copies the list into a vector so that whole sequences can be compared.
std::vector<int> ids(const TIdList& list) { return std::vector<int>(list.begin(), list.end()); }

TEST(TPtrArray, ValuePoolsHandOutStableIndices) {
    TPtrArray<TPoint3> points;
    EXPECT_EQ(points.findOrAdd(TPoint3(0.1234561, 0, 0), 6), 0);
    EXPECT_EQ(points.findOrAdd(TPoint3(0.1234561, 0, 0), 6), 0);
    EXPECT_EQ(points.findOrAdd(TPoint3(0.1234564, 0, 0), 6), 0);  // both round to 123456
    // A precision of 0 selects exact comparison, not rounding to whole numbers, so this close
    // value gets an entry of its own.
    EXPECT_EQ(points.findOrAdd(TPoint3(0.1234564, 0, 0), 0), 1);  // exact comparison
    EXPECT_EQ(points.indexOfRounded(TPoint3(1, 2, 3), 3), -1);
    EXPECT_EQ(points.count(), 2);
    const TPoint3* first = points[0];
    for (int i = 0; i < 200; ++i)
        points.findOrAdd(TPoint3(i, i, i), 0);
    EXPECT_EQ(points[0], first);  // items stay where they are when the pointer buffer grows
    // Two points were stored before the loop, and (i, i, i) matched neither, so the point for i =
    // 7 sits at 2 + 7.
    EXPECT_EQ(points.indexOfRounded(TPoint3(7, 7, 7), 2), 2 + 7);
    points.add(*points[5]);  // a copy of an own item
    EXPECT_EQ(*points[points.count() - 1], *points[5]);

    TPtrArray<TVec4> colours;
    EXPECT_EQ(colours.findOrAdd(TVec4(0.501f, 0.2f, 0.3f, 1), 2), 0);
    // Both 0.501 and 0.499 round to 0.50 at two decimals; the next line differs only in the fourth
    // component, which also takes part in the match.
    EXPECT_EQ(colours.indexOfRounded(TVec4(0.499f, 0.2f, 0.3f, 1), 2), 0);
    EXPECT_EQ(colours.indexOfRounded(TVec4(0.499f, 0.2f, 0.3f, 0.5f), 2), -1);
    points.clear();
    EXPECT_EQ(points.count(), 0);
}

TEST(TPtrArray, ResizeAndSetCount) {
    TPtrArray<TVec3> v;
    v.resize(3);
    ASSERT_EQ(v.count(), 3);
    // New slots made by resize hold null and must be checked before use, whereas setCount below
    // fills them with zeroed objects.
    EXPECT_EQ(v[0], nullptr);
    EXPECT_EQ(v[2], nullptr);
    EXPECT_EQ(v.list.capacity, 32);

    TPtrArray<TVec3> w;
    w.setCount(3, true);
    ASSERT_EQ(w.count(), 3);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(w[i], nullptr);
        EXPECT_EQ(*w[i], TVec3(0, 0, 0));
    }
    *w[1] = TVec3(1, 2, 3);
    w.setCount(40, false);  // shrinking and growing delete and allocate exactly what changes (ASan)
    EXPECT_EQ(w.list.capacity, 128);
    EXPECT_EQ(*w[1], TVec3(1, 2, 3));
    w.resize(1);
    EXPECT_EQ(w.count(), 1);
    w.resize(2);
    // The pointer once held in slot 1 must not reappear after shrinking and growing again.
    EXPECT_EQ(w[1], nullptr);
    w.resize(-1);
    EXPECT_EQ(w.count(), 0);
}

TEST(TRectList, GrowsOnAccessAndSizesExactly) {
    TRectList rects;
    // Asking for index 4 creates the rectangles 0 to 4, with a buffer of exactly that size; a
    // negative index creates nothing and gives null.
    TRect* fifth = rects.at(4);
    ASSERT_EQ(rects.count(), 5);
    EXPECT_EQ(rects.list.capacity, 5);
    EXPECT_EQ(fifth, rects[4]);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(*rects[i], TRect(0, 0, 0, 0));
    EXPECT_EQ(rects.at(-1), nullptr);

    rects.setCount(4);
    rects.setCount(2);
    EXPECT_EQ(rects.count(), 2);
    EXPECT_EQ(rects.list.capacity, 2);
    TRect* kept = rects[1];
    rects.setCount(2);
    EXPECT_EQ(rects[1], kept);

    EXPECT_EQ(rects.add(TRect(1, 2, 3, 4)), 2);
    rects.add(5, 6, 7, 8);
    // Positions out of range are clamped to the front or the end. The front insert moves (1, 2, 3,
    // 4) from index 2 to 3.
    rects.insert(-3, 9, 9, 9, 9);
    rects.insert(99, 7, 7, 7, 7);
    ASSERT_EQ(rects.count(), 6);
    EXPECT_EQ(*rects[0], TRect(9, 9, 9, 9));
    EXPECT_EQ(*rects[3], TRect(1, 2, 3, 4));
    EXPECT_EQ(*rects[4], TRect(5, 6, 7, 8));
    EXPECT_EQ(*rects[5], TRect(7, 7, 7, 7));
    rects.setCount(0);
    // A count of zero also releases the pointer buffer, and the list has to accept new items
    // afterwards.
    EXPECT_EQ(rects.list.items, nullptr);
    rects.add(1, 1, 1, 1);
    rects.clear();
    EXPECT_EQ(rects.count(), 0);
}

TEST(TRectList, IndexAtTakesTheFirstRectangleHoldingThePoint) {
    TRectList rects;
    EXPECT_EQ(rects.indexAt(0, 0), -1);
    rects.add(10, 10, 20, 10);  // x 10..29, y 10..19
    rects.add(0, 0, 100, 100);
    // The right and bottom edges are exclusive: x = 29 is inside the first rectangle, x = 30 falls
    // through to the second, and x = 100 is outside both.
    const struct {
        int x, y, want;
    } cases[] = {{10, 10, 0}, {29, 19, 0}, {30, 15, 1}, {20, 20, 1}, {9, 15, 1}, {100, 50, -1}, {-1, 0, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(rects.indexAt(c.x, c.y), c.want) << c.x << "," << c.y;
}

TEST(TMatrixList, CopiesFindsAndRemoves) {
    TMatrix moved;
    moved.m[3][0] = 10.0000004;
    TMatrixList list;
    list.addNew(true);
    EXPECT_TRUE(list[0]->isIdentity(false));
    EXPECT_EQ(list.add(moved), 1);
    EXPECT_EQ(list.findMatrix(TMatrix(), 0), 0);

    TMatrix near = moved;
    near.m[3][0] = 10.0000001;
    // The entries 10.0000004 and 10.0000001 differ exactly but agree at six decimals.
    EXPECT_EQ(list.findMatrix(near, 0), -1);
    EXPECT_EQ(list.findMatrix(near, 6), 1);
    EXPECT_EQ(list.findOrAdd(near, 6), 1);
    EXPECT_EQ(list.findOrAdd(near, 0), 2);
    TMatrix negZero;
    negZero.m[3][1] = -0.0;
    // Negative zero equals zero under ==, so only a comparison of the bits tells these matrices
    // apart.
    EXPECT_EQ(list.findMatrix(negZero, 0), -1);  // bit for bit
    EXPECT_EQ(list.findMatrix(negZero, 3), 0);

    EXPECT_EQ(list.insert(-1, moved), 0);
    EXPECT_EQ(list.insert(50, moved), 4);
    EXPECT_EQ(list.count(), 5);

    // The source grows while it is being read, so the copying has to stop at the original five
    // items.
    EXPECT_EQ(list.addCopies(list), 5);  // appending the list to itself doubles it
    ASSERT_EQ(list.count(), 10);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(list[i + 5]->equalsRounded(*list[i], 0));
    EXPECT_NE(list[5], list[0]);  // copies, not shared pointers

    // This drops the copy inserted at the front, which brings the identity back to index 0; the
    // out-of-range removal after it is ignored.
    list.removeAt(0);
    list.removeAt(99);
    EXPECT_EQ(list.count(), 9);
    EXPECT_TRUE(list[0]->isIdentity(false));
    list.add(*list[0]);
    EXPECT_EQ(list.count(), 10);
    list.clear();
    EXPECT_EQ(list.count(), 0);
}

// Counts destructor calls in a variable owned by the test, which has to outlive the object.
class Counted {
public:
    explicit Counted(int& deaths) : deaths_(deaths) {}
    virtual ~Counted() { ++deaths_; }

private:
    int& deaths_;
};

// Whoever fills the list with heap objects must call clear, since destroying the list leaves them
// alive.
TEST(TObjList, DeletesInClearOnly) {
    int deaths = 0;
    Counted keep1(deaths), keep2(deaths);
    {
        TObjList<Counted> list;
        list.add(&keep1);
        list.add(&keep2);
    }  // the destructor deletes none (deleting these stack objects would crash)
    EXPECT_EQ(deaths, 0);

    TObjList<Counted> list;
    list.add(new Counted(deaths));
    list.add(nullptr);
    list.add(new Counted(deaths));
    // Null entries are skipped in the tally, and the count drops to 0 so that a second clear
    // deletes nothing twice.
    list.clear();
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(list.count, 0);
    list.clear();
    EXPECT_EQ(deaths, 2);
}

TEST(TIdList, NegativeIdsBecomeALeadingMinusOne) {
    TIdList list;
    list.push(3);
    list.push(4);
    // The value -7 itself is not kept: it becomes a single -1 at the front, and later ids still go
    // to the end.
    list.push(-7);
    EXPECT_EQ(ids(list), (std::vector<int>{-1, 3, 4}));
    list.push(5);
    EXPECT_EQ(ids(list), (std::vector<int>{-1, 3, 4, 5}));

    TIdList other;
    other.push(9);
    other.assign(list);
    EXPECT_EQ(ids(other), ids(list));
    // Assigning a list to itself must not empty it before the copy is made.
    other.assign(other);
    EXPECT_EQ(ids(other), ids(list));
}

}  // namespace
