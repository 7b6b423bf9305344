/*
 * Records how a property changes from frame to frame and later merges such recordings into tables
 * shared by a whole export. During recording, a findOrAdd function turns the value of a frame into
 * an index of that property's own list and passes it to addIndexRunLength, so calls must come once
 * per frame and in frame order. Afterwards the add functions of TIdListSet translate these local
 * indices into indices of the shared tables and append them to stateMap. Repeat counts pass
 * through this translation unchanged.
 */
#include "export/TPovStateLists.h"

#include <cmath>

#include "ldraw/library/TLDrawColor.h"

namespace {

// Applies to points, colours and matrices. Plain numbers go through roundTo6, which carries its
// own factor, so the two have to be changed together.
constexpr int kDecimals = 6;

// Records the index of a value already in the list (found), or of the value added now.
template <typename Value, typename List>
bool addFoundOrNew(int found, const Value& value, TRunLengthList& list, List& values) {
    // Relies on a negative search result for an absent value and on add returning the index of the
    // new entry.
    return addIndexRunLength(found < 0 ? values.add(value) : found, list);
}

}  // namespace

double roundTo6(double x) {
    const double scaled = x * 1000000.0;
    // The magnitude is rounded and the sign put back: a scaled -2.5 becomes -floor(3.0) = -3,
    // whereas floor(-2.5 + 0.5) would give -2.
    return (scaled < 0 ? -std::floor(-scaled + 0.5) : std::floor(scaled + 0.5)) / 1000000.0;
}

// The indices 4, 4, 4, 7 build the list as [4], [4,-1], [4,-2], [4,-2,7]. A repeat count thus
// always follows the index it belongs to, and two counts never stand side by side.
bool addIndexRunLength(int index, TRunLengthList& list) {
    const int n = list.count;
    // An open repeat count is the last entry, so the index to compare with lies one place before
    // it.
    if (n >= 2 && list[n - 1] < 0 && list[n - 2] == index) {
        --list[n - 1];
        return false;
    }
    if (n > 0 && list[n - 1] == index) {
        list.add(-1);
        return false;
    }
    list.add(index);
    return true;
}

// Compares addresses, not contents: two distinct objects that look alike start separate runs.
bool findOrAddIndex(const void* object, TRunLengthList& list, TDynList<const void*>& values) {
    const int i = values.addUnique(object);
    return addIndexRunLength(i, list);
}

bool findOrAddInt(int value, TRunLengthList& list, TDynArray<int>& values) {
    const int i = values.addUnique(value);
    return addIndexRunLength(i, list);
}

// Rounding comes before the search, so 1.0 and 1.0000001 share an entry and do not break a run. It
// also makes the exact comparison below dependable.
bool findOrAddNumber(double value, TRunLengthList& list, TDynArray<double>& values) {
    const double r = roundTo6(value);
    int i = -1;
    for (int k = 0; k < values.count && i < 0; ++k)
        if (values[k] == r)
            i = k;
    if (i < 0) {
        values.add(r);
        i = values.count - 1;
    }
    return addIndexRunLength(i, list);
}

bool findOrAddPoint(const TPoint3& value, TRunLengthList& list, TPoint3List& values) {
    return addFoundOrNew(values.find(value, kDecimals), value, list, values);
}

bool findOrAddColor(const TVec4& value, TRunLengthList& list, TFloatColorList& values) {
    return addFoundOrNew(values.find(value, kDecimals), value, list, values);
}

bool findOrAddMatrix(const TMatrix& value, TRunLengthList& list, TMatrixList& values) {
    return addFoundOrNew(values.findMatrix(value, kDecimals), value, list, values);
}

// ---------------------------------------------------------------------------------------------
// TIdListSet

void TIdListSet::begin(int& id) {
    // One offset is added per id, so the id is also the index into stateOffsets. This must happen
    // before the state's first entry goes into stateMap.
    id = nextId++;
    stateOffsets.add(stateMap.count);
}

// Numbers, integers and colour codes share this table. Exact comparison suffices for values that
// findOrAddNumber has already rounded.
int TIdListSet::numberIndex(double value) {
    for (int k = 0; k < numbers.count; ++k)
        if (numbers[k] == value)
            return k;
    numbers.add(value);
    return numbers.count - 1;
}

template <class Map>
void TIdListSet::addMapped(int& id, const TRunLengthList& list, int count, Map map) {
    begin(id);
    for (int i = 0; i < list.count; ++i) {
        const int e = list[i];
        // With local values 10 and 20 and a shared table holding only 20, the list [0,-3,1]
        // becomes [1,-3,0]: 10 is appended at index 1 and 20 is found at 0.
        stateMap.add(e < 0 ? e : e < count ? map(e) : 0);
    }
}

void TIdListSet::add(int& id, const TRunLengthList& list) {
    begin(id);
    for (int i = 0; i < list.count; ++i)
        stateMap.add(list[i]);
}

void TIdListSet::addColorCodeStates(int& id, const TRunLengthList& list, const TDynList<const TLDrawColor*>& colours) {
    addMapped(id, list, colours.count, [&](int e) {
        const TLDrawColor* c = colours[e];
        // A missing colour is recorded as code 16, the same fallback that writeMaterialStateArray
        // uses.
        return numberIndex(c ? double(c->code()) : 16.0);
    });
}

void TIdListSet::addColorStates(int& id, const TRunLengthList& list, const TFloatColorList& values) {
    addMapped(id, list, values.count(), [&](int e) {
        if (!values[e])
            return 0;
        int k = colours.find(*values[e], kDecimals);
        if (k < 0)
            k = colours.add(*values[e]);
        return k;
    });
}

void TIdListSet::addIntStates(int& id, const TRunLengthList& list, const TDynArray<int>& ints) {
    addMapped(id, list, ints.count, [&](int e) { return numberIndex(double(ints[e])); });
}

void TIdListSet::addMaterialStates(int& id, const TRunLengthList& list, const TDynList<const TLDrawColor*>& values) {
    addMapped(id, list, values.count, [&](int e) { return materials.addUnique(values[e]); });
}

void TIdListSet::addMatrixStates(int& id, const TRunLengthList& list, const TMatrixList& values) {
    addMapped(id, list, values.count(), [&](int e) { return matrices.findOrAdd(*values[e], kDecimals); });
}

void TIdListSet::addNumberStates(int& id, const TRunLengthList& list, const TDynArray<double>& values) {
    addMapped(id, list, values.count, [&](int e) { return numberIndex(values[e]); });
}

void TIdListSet::addVectorStates(int& id, const TRunLengthList& list, const TPoint3List& values) {
    addMapped(id, list, values.count(), [&](int e) { return values[e] ? points.findOrAdd(*values[e], kDecimals) : 0; });
}
