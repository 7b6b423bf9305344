// Growable arrays of plain values: TDynArray and TDynList.
//
// Items are trivially copyable values (mostly pointers, ints and doubles); they are moved as raw
// bytes and never constructed or destroyed. The array owns its buffer only, never what pointer
// items point to. Capacity grows from 0 to 32, then four-fold, only when an add finds the array
// full; removals never shrink it.
#pragma once

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <type_traits>

template <class T>
class TDynArray {
    static_assert(std::is_trivially_copyable<T>::value, "TDynArray holds trivially copyable items only");

public:
    T* items = nullptr;
    int capacity = 0;
    int count = 0;

    TDynArray() = default;
    TDynArray(const TDynArray& other) { copyFrom(other); }
    TDynArray(TDynArray&& other) noexcept { take(other); }
    TDynArray& operator=(const TDynArray& other) {
        if (this != &other) {
            count = 0;
            copyFrom(other);
        }
        return *this;
    }
    TDynArray& operator=(TDynArray&& other) noexcept {
        if (this != &other) {
            std::free(items);
            take(other);
        }
        return *this;
    }
    virtual ~TDynArray() { setCapacity(0); }

    T& operator[](int i) {
        assert(i >= 0 && i < count);
        return items[i];
    }
    const T& operator[](int i) const {
        assert(i >= 0 && i < count);
        return items[i];
    }
    T& last() {
        assert(count > 0);
        return items[count - 1];
    }
    const T& last() const {
        assert(count > 0);
        return items[count - 1];
    }
    T* begin() { return items; }
    T* end() { return items + count; }
    const T* begin() const { return items; }
    const T* end() const { return items + count; }
    bool isEmpty() const { return count == 0; }

    // The item is taken by value, so adding a reference to one's own item survives the growth.
    void add(T item) {
        if (count == capacity)
            grow();
        items[count++] = item;
    }

    int insert(int index, T item) {
        index = std::clamp(index, 0, count);
        if (count == capacity)
            grow();
        if (index < count)
            std::memmove(static_cast<void*>(items + index + 1), items + index, sizeof(T) * (count - index));
        items[index] = item;
        ++count;
        return index;
    }

    // Appending an array to itself doubles its content: other's count is taken first and its
    // items are read only after the buffer has been enlarged.
    void addAll(const TDynArray& other) {
        const int n = other.count;
        if (n <= 0)
            return;
        if (n > INT_MAX - count)
            throw std::length_error("TDynArray too large");
        const int newCount = count + n;
        if (newCount > capacity)
            setCapacity(newCount);
        std::memcpy(static_cast<void*>(items + count), other.items, sizeof(T) * n);
        count = newCount;
    }

    void grow() {
        if (capacity <= 0)
            setCapacity(32);
        else
            setCapacity(nextStep(capacity));
    }

    void reserve(int n) {
        int cap = capacity;
        if (cap <= 0)
            cap = 32;
        while (cap < n)
            cap = nextStep(cap);
        if (cap != capacity)
            setCapacity(cap);
    }

    // Exact capacity; n <= 0 frees the buffer. count is left alone unless it would exceed the buffer.
    void setCapacity(int n) {
        if (n <= 0) {
            std::free(items);
            items = nullptr;
            capacity = 0;
            if (count > 0)
                count = 0;
            return;
        }
        if (n == capacity)
            return;
        void* p = std::realloc(static_cast<void*>(items), sizeof(T) * static_cast<size_t>(n));
        if (!p)
            throw std::bad_alloc();
        items = static_cast<T*>(p);
        capacity = n;
        if (count > n)
            count = n;
    }

    void clear() { count = 0; }

    int indexOf(const T& value, int start = 0) const {
        for (int i = std::max(start, 0); i < count; ++i)
            if (items[i] == value)
                return i;
        return -1;
    }

    void remove(T value, bool all = false) {
        if (!all) {
            int i = indexOf(value);
            if (i >= 0)
                removeRange(i, 1);
            return;
        }
        int kept = 0;
        for (int i = 0; i < count; ++i) {
            if (items[i] == value)
                continue;
            if (kept != i)
                items[kept] = items[i];
            ++kept;
        }
        count = kept;
    }

    void removeRange(int index, int n) {
        if (index < 0 || index >= count || n <= 0)
            return;
        if (n < count - index) {
            moveRange(index + n, index, count - index - n);
            count -= n;
        } else {
            count = index;
        }
    }

    // Moves items[from .. from+n-1] so that the block starts at to; the items in between shift
    // the other way. Calls with a block outside 0 .. count-1 do nothing.
    void moveRange(int from, int to, int n) {
        if (from == to || n <= 0)
            return;
        if (from < 0 || to < 0 || n > count || from > count - n || to > count - n)
            return;
        if (to < from)
            std::rotate(items + to, items + from, items + from + n);
        else
            std::rotate(items + from, items + from + n, items + to + n);
    }

    void move(int from, int to) {
        if (from == to || from < 0 || to < 0 || from >= count || to >= count)
            return;
        T held = items[from];
        if (from < to)
            moveRange(from + 1, from, to - from);
        else
            moveRange(to, to + 1, from - to);
        items[to] = held;
    }

    void moveToEnd(int index) {
        if (count < 2 || index < 0 || index >= count - 1)
            return;
        move(index, count - 1);
    }

    void swapItems(int i, int j) {
        if (i == j || i < 0 || j < 0 || i >= count || j >= count)
            return;
        std::swap(items[i], items[j]);
    }

    // Index of the first item equal to value (==, so a NaN never matches), else value is appended.
    int addUnique(T value) {
        int i = indexOf(value);
        if (i >= 0)
            return i;
        add(value);
        return count - 1;
    }

private:
    static int nextStep(int cap) {
        if (cap == INT_MAX)
            throw std::length_error("TDynArray too large");
        return cap > INT_MAX / 4 ? INT_MAX : cap * 4;
    }

    void copyFrom(const TDynArray& other) {
        if (other.count > capacity)
            setCapacity(other.count);
        if (other.count > 0)
            std::memcpy(static_cast<void*>(items), other.items, sizeof(T) * other.count);
        count = other.count;
    }

    void take(TDynArray& other) noexcept {
        items = other.items;
        capacity = other.capacity;
        count = other.count;
        other.items = nullptr;
        other.capacity = 0;
        other.count = 0;
    }
};

// The array type that classes hold as members; same data and operations as TDynArray.
template <class T>
class TDynList : public TDynArray<T> {
public:
    TDynList() = default;
    TDynList(const TDynList&) = default;
    TDynList(TDynList&&) noexcept = default;
    TDynList& operator=(const TDynList&) = default;
    TDynList& operator=(TDynList&&) noexcept = default;
    ~TDynList() override = default;
};
