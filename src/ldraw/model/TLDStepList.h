// The building steps of a subfile: its STEP and ROTSTEP lines in line order. With n
// such lines there are n + 1 steps (1-based); each STEP line ends its step and the last
// step is open. The list lives in the subfile's header cache and is rebuilt with it; the
// queries only read it.
#pragma once

#include <vector>

#include "foundation/TDynArray.h"
#include "foundation/TMatrix.h"

class TLDHeaderInfo;
class TLDLineBase;

class TLDStepList {
public:
    explicit TLDStepList(TLDHeaderInfo* owner) : owner(owner) {}
    virtual ~TLDStepList() = default;
    TLDStepList(const TLDStepList&) = delete;
    TLDStepList& operator=(const TLDStepList&) = delete;

    // Number of STEP lines (n).
    int count() const;
    // The step of the line at a subfile index: 1 for a negative index, else 1 + the
    // number of STEP lines in front of it (a STEP line belongs to the step it ends).
    int stepOfLine(int index) const;
    // The steps of the lines (1 for a null line or one without index), each once, in the
    // order met, leaving out steps above maxStep (0 or less, or above n: n + 1).
    void collectSteps(const std::vector<TLDLineBase*>& lines, std::vector<int>& out, int maxStep) const;
    // The STEP line that ends step; null for the open last step (any step outside 1..n).
    TLDLineBase* getStep(int step) const;
    // The STEP line that ends the step before step; null for step 1.
    TLDLineBase* getPrevStep(int step) const;
    // Index of the STEP line ending step; -1 when step is not 1..n.
    int stepEndIndex(int step) const;
    // Index of the STEP line ending the step before step (-1 for step 1); for the open
    // last step the index of the last STEP line, -1 when there is none.
    int stepStartIndex(int step) const;
    // The view orientation at a STEP line: the editing default, then each step's rotation
    // in order up to stepLine (it too when inclusive). With flipYZ scaled by (1, -1, -1).
    void rotationUpTo(const TLDLineBase* stepLine, TMatrix& out, bool inclusive, bool flipYZ) const;
    // The orientation in force during step: the rotations of the STEP lines ending steps
    // 1 to step - 1 (step 0 or less, or above n: all of them).
    void rotationBefore(int step, TMatrix& out, bool flipYZ) const;

    // Filled by the header cache.
    TDynList<TLDLineBase*> lines;

private:
    // Logs a read of a stale list (see TLDHeaderInfo::checkFresh).
    void checkFresh(const char* reader) const;
    // Applies the rotations of lines[0 .. n-1] onto the editing default.
    void accumulate(int n, TMatrix& out, bool flipYZ) const;

    TLDHeaderInfo* owner;  // not owned
};
