/*
 * Looks up, grows and trims lists whose pointers own heap colours, rectangles and matrices. A new
 * item stays in a unique_ptr until the list has taken its pointer, and an item is deleted before
 * its slot is dropped, because the pointer list itself frees no items. Look-ups scan from the
 * front and return the first match or -1.
 */
#include "foundation/TPtrArray.h"

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// TFloatColorList

int TFloatColorList::find(const TVec4& colour, int decimals) const {
    for (int i = 0; i < list.count; ++i) {
        const TVec4* c = list.items[i];
        // resize leaves null slots in the pool, so they have to be skipped here.
        if (!c)
            continue;
        // Copying three components into points is what keeps alpha out of the comparison.
        const TPoint3 a(c->x, c->y, c->z), b(colour.x, colour.y, colour.z);
        if (a.equalsRounded(b, decimals))
            return i;
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------
// TRectList

void TRectList::add(int x, int y, int w, int h) { add(TRect(x, y, w, h)); }

void TRectList::insert(int index, int x, int y, int w, int h) {
    auto rect = std::make_unique<TRect>(x, y, w, h);
    list.insert(index, rect.get());
    // Ownership is given up only after insert returns; if insert throws, the rectangle is still
    // freed.
    rect.release();
}

TRect* TRectList::at(int index) {
    if (index < 0)
        return nullptr;
    // Reading past the end therefore changes the list: at(4) on two rectangles adds three empty
    // ones.
    if (index >= list.count)
        setCount(index + 1);
    return list.items[index];
}

int TRectList::indexAt(int x, int y) const {
    for (int i = 0; i < list.count; ++i) {
        const TRect& r = *list.items[i];
        // Half-open test: x 10 with w 5 covers 10 to 14, and a rectangle of zero width or height
        // holds no point.
        if (x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h)
            return i;
    }
    return -1;
}

void TRectList::setCount(int n) {
    if (n < 0)
        n = 0;
    if (n == list.count)
        return;
    for (int i = n; i < list.count; ++i)
        delete list.items[i];
    const int old = std::min(list.count, n);
    list.setCapacity(n);
    // Counting restarts at the surviving items, so the loop fills just the missing slots. Going
    // from 2 to 4 keeps two and creates two.
    list.count = old;
    while (list.count < n)
        list.items[list.count++] = new TRect();
}

// ---------------------------------------------------------------------------------------------
// TMatrixList

int TMatrixList::addCopies(const TMatrixList& other) {
    const int first = list.count;
    const int n = other.list.count;  // taken first: other may be this list
    list.reserve(first + n);
    // add receives a reference to a heap matrix, not into the pointer buffer, so copying the list
    // onto itself works even if the buffer moves.
    for (int i = 0; i < n; ++i)
        add(*other.list.items[i]);
    return first;
}

void TMatrixList::addNew(bool identity) {
    auto m = std::make_unique<TMatrix>();
    if (identity)
        m->setIdentity();
    list.add(m.get());
    m.release();
}

int TMatrixList::insert(int index, const TMatrix& matrix) {
    auto copy = std::make_unique<TMatrix>(matrix);
    const int used = list.insert(index, copy.get());
    copy.release();
    return used;
}

int TMatrixList::findMatrix(const TMatrix& matrix, int decimals) const {
    for (int i = 0; i < list.count; ++i)
        if (list.items[i]->equalsRounded(matrix, decimals))
            return i;
    return -1;
}

int TMatrixList::findOrAdd(const TMatrix& matrix, int decimals) {
    const int i = findMatrix(matrix, decimals);
    // A match within the rounding returns the stored matrix's index, and the caller's slightly
    // different values are not kept.
    return i >= 0 ? i : add(matrix);
}

void TMatrixList::removeAt(int index) {
    if (index < 0 || index >= list.count)
        return;
    // The matrix has to go first, since removeRange discards the only pointer to it.
    delete list.items[index];
    list.removeRange(index, 1);
}
