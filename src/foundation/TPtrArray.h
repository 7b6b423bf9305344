// Small owning lists built on TDynList:
//   TPtrArray<T>  a pool of heap copies of values with stable indices (colours, points)
//   TPoint3List, TFloatColorList  pools with rounded look-up
//   TRectList     owned rectangles
//   TMatrixList   owned matrices
//   TObjList<T>   polymorphic objects deleted in clear (not in the destructor)
//   TIdList       ids where a negative id becomes a leading -1
// None of them can be copied: each owns what its pointers point to.
#pragma once

#include "foundation/TDynArray.h"
#include "foundation/TMatrix.h"
#include "foundation/TRect.h"
#include "foundation/TVector.h"

#include <memory>
#include <type_traits>
#include <vector>

// The owning core of the lists below: every pointer in list is a heap item of the list's own,
// deleted in clear and in the destructor.
template <class T>
class TOwnedPtrList {
public:
    TDynList<T*> list;

    TOwnedPtrList() = default;
    TOwnedPtrList(const TOwnedPtrList&) = delete;
    TOwnedPtrList& operator=(const TOwnedPtrList&) = delete;
    virtual ~TOwnedPtrList() { clear(); }

    int count() const { return list.count; }
    // The item at index; index must lie in 0 .. count-1.
    T* operator[](int i) const { return list[i]; }

    // A copy of value appended (value may be one of the items); its index.
    int add(const T& value) {
        auto copy = std::make_unique<T>(value);
        list.add(copy.get());
        copy.release();
        return list.count - 1;
    }

    void clear() {
        for (int i = 0; i < list.count; ++i)
            delete list.items[i];
        list.clear();
    }
};

// A pool of copies; a slot made by resize holds null.
template <class T>
class TPtrArray : public TOwnedPtrList<T> {
public:
    using TOwnedPtrList<T>::list;
    using TOwnedPtrList<T>::add;

    // Index of the first value equal to value, exactly (decimals <= 0) or after rounding to
    // decimals places; -1 when none. For TPoint3 and TVec4.
    int indexOfRounded(const T& value, int decimals) const {
        return ::indexOfRounded(list.items, list.count, value, decimals);
    }

    // indexOfRounded, or a copy of value appended and its index.
    int findOrAdd(const T& value, int decimals) {
        const int i = indexOfRounded(value, decimals);
        if (i >= 0)
            return i;
        return add(value);
    }

    // Items from n on are deleted; new slots are null.
    void resize(int n) { setSlots(n, false, false); }
    // As resize, but every new slot gets a new item (all zeros when zero is set).
    void setCount(int n, bool zero) { setSlots(n, true, zero); }

private:
    void setSlots(int n, bool allocate, bool zero) {
        if (n < 0)
            n = 0;
        for (int i = n; i < list.count; ++i)
            delete list.items[i];
        if (n < list.count) {
            list.count = n;
            return;
        }
        list.reserve(n);
        while (list.count < n) {
            T* item = nullptr;
            if (allocate)
                item = zero ? new T() : new T;
            list.add(item);
        }
    }
};

// Points kept as copies; find compares after rounding.
class TPoint3List : public TPtrArray<TPoint3> {
public:
    // First point whose x, y and z equal point's after rounding to decimals places; -1 if none.
    int find(const TPoint3& point, int decimals) const { return indexOfRounded(point, decimals); }
};

// Four-float colours kept as copies; find ignores the fourth component (alpha).
class TFloatColorList : public TPtrArray<TVec4> {
public:
    // First colour whose red, green and blue equal colour's after rounding to decimals places;
    // -1 if none.
    int find(const TVec4& colour, int decimals) const;
};

class TRectList : public TOwnedPtrList<TRect> {
public:
    using TOwnedPtrList<TRect>::add;
    void add(int x, int y, int w, int h);
    // index clamped to 0 .. count.
    void insert(int index, int x, int y, int w, int h);
    // The rectangle at index; the list first grows to index + 1 rectangles when it is shorter.
    // Null for a negative index.
    TRect* at(int index);
    // Exactly n rectangles (the pointer buffer too); new ones are 0, 0, 0, 0.
    void setCount(int n);
    // The first rectangle holding the point (right and bottom edges outside); -1 when none.
    int indexAt(int x, int y) const;
};

class TMatrixList : public TOwnedPtrList<TMatrix> {
public:
    // Copies of all of other's matrices (other may be this list); the index of the first.
    int addCopies(const TMatrixList& other);
    // A new matrix; the identity when identity is set (a new TMatrix is the identity anyway).
    void addNew(bool identity);
    int insert(int index, const TMatrix& matrix);
    // First matrix equal to matrix: bit for bit when decimals <= 0, else after rounding.
    int findMatrix(const TMatrix& matrix, int decimals) const;
    int findOrAdd(const TMatrix& matrix, int decimals);
    // Out-of-range indices do nothing.
    void removeAt(int index);
};

// Deletes its objects in clear only; the destructor frees the pointer buffer, so owners call
// clear first.
template <class T>
class TObjList : public TDynList<T*> {
    static_assert(std::has_virtual_destructor<T>::value || std::is_final<T>::value,
                  "TObjList deletes through T*: T needs a virtual destructor");

public:
    TObjList() = default;
    TObjList(const TObjList&) = delete;
    TObjList& operator=(const TObjList&) = delete;
    ~TObjList() override = default;

    void clear() {
        // Detached first, so a destructor that looks at the list finds it empty.
        std::vector<T*> doomed(this->begin(), this->end());
        TDynList<T*>::clear();
        for (T* item : doomed)
            delete item;
    }
};

class TIdList : public TDynList<int> {
public:
    TIdList() = default;
    TIdList(const TIdList&) = default;
    TIdList& operator=(const TIdList&) = default;
    ~TIdList() override = default;

    // id >= 0 is appended; a negative id puts -1 in front of all ids.
    void push(int id) {
        if (id >= 0)
            add(id);
        else
            insert(0, -1);
    }
    void assign(const TIdList& other) {
        if (&other == this)
            return;
        clear();
        addAll(other);
    }
};
