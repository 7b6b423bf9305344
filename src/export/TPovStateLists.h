// Frame state recordings of an animated POV-Ray export and the state tables they become.
//
// A recording is, per property, a list of the distinct values in first-seen order and a
// run-length index list: an entry >= 0 is a value index that holds for one frame, an entry -k
// says that the index before it holds for k more frames. TIdListSet gathers all varying
// properties of one export into shared value tables and one state map.
#pragma once

#include "foundation/TDynArray.h"
#include "foundation/TMatrix.h"
#include "foundation/TPtrArray.h"
#include "foundation/TVector.h"

class TLDrawColor;

using TRunLengthList = TDynArray<int>;

// Files the value index of the next frame; true when a new run started.
bool addIndexRunLength(int index, TRunLengthList& list);
// Each looks the value up in its list (appending it when absent) and files its index.
bool findOrAddIndex(const void* object, TRunLengthList& list, TDynList<const void*>& values);
bool findOrAddInt(int value, TRunLengthList& list, TDynArray<int>& values);
// Stored rounded to six decimals; equal after rounding shares the entry.
bool findOrAddNumber(double value, TRunLengthList& list, TDynArray<double>& values);
bool findOrAddPoint(const TPoint3& value, TRunLengthList& list, TPoint3List& values);
// Red, green and blue compared after rounding; alpha is not compared.
bool findOrAddColor(const TVec4& value, TRunLengthList& list, TFloatColorList& values);
bool findOrAddMatrix(const TMatrix& value, TRunLengthList& list, TMatrixList& values);

// x rounded half away from zero to six decimals.
double roundTo6(double x);

// The state tables of one POV-Ray export. Every add gives the state the next id, records its
// offset in the state map and appends its entries, negative entries unchanged.
class TIdListSet {
public:
    TIdListSet() = default;
    TIdListSet(const TIdListSet&) = delete;
    TIdListSet& operator=(const TIdListSet&) = delete;

    // Entries copied unchanged (flags 0 and 1).
    void add(int& id, const TRunLengthList& list);
    void addColorCodeStates(int& id, const TRunLengthList& list, const TDynList<const TLDrawColor*>& colours);
    void addColorStates(int& id, const TRunLengthList& list, const TFloatColorList& colours);
    void addIntStates(int& id, const TRunLengthList& list, const TDynArray<int>& ints);
    void addMaterialStates(int& id, const TRunLengthList& list, const TDynList<const TLDrawColor*>& colours);
    void addMatrixStates(int& id, const TRunLengthList& list, const TMatrixList& matrices);
    void addNumberStates(int& id, const TRunLengthList& list, const TDynArray<double>& numbers);
    void addVectorStates(int& id, const TRunLengthList& list, const TPoint3List& points);

    TDynArray<double> numbers;
    TPoint3List points;
    TFloatColorList colours;
    TMatrixList matrices;
    TDynList<const TLDrawColor*> materials;
    TDynArray<int> stateMap;
    TDynArray<int> stateOffsets;
    int nextId = 0;

private:
    // Starts a state: its id and offset.
    void begin(int& id);
    int numberIndex(double value);
    // Starts a state from a run-length list: run entries stay, a value index below count goes
    // through map, any other becomes 0.
    template <class Map>
    void addMapped(int& id, const TRunLengthList& list, int count, Map map);
};
