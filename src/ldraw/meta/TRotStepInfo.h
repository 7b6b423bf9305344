// The rotation record of a STEP or ROTSTEP line: a step kind and three angles in degrees,
// with the maths that turns angles into a view orientation and a view back into angles.
#pragma once

#include <cstdint>

#include "foundation/TMatrix.h"

class TString;

// Kinds of a step line; the ROTSTEP type words are rotStepKindKeys.
enum TRotStepKind : int32_t {
    rotStepNone = 0,  // plain STEP
    rotStepAbs = 1,
    rotStepRel = 2,
    rotStepAdd = 3,
    rotStepEnd = 4
};

struct TRotStepInfo {
    int32_t kind = rotStepNone;
    double x = 0.0;  // about X, degrees
    double y = 0.0;
    double z = 0.0;

    // Rx(x) * Ry(y) * Rz(z) for column vectors, stored in the row-vector convention.
    void getMatrix(TMatrix& out) const;
    // The orientation after this step: ABS R, REL R * base, ADD current * R, END base;
    // a plain step leaves current as it is.
    void apply(TMatrix& current, const TMatrix& base) const;
    // Each angle into -360..360.
    void clamp();
    // x, y and z from the first three words of text, 0 for a word that is no number. Not clamped.
    void parse(const TString& text);
    // The angles whose getMatrix is the rotation part of m; with step above 0 each is rounded
    // to a whole multiple of step (halves away from zero); then clamped.
    void setFromMatrix(const TMatrix& m, double step);
    // The angles that make apply give current for this record's kind: ABS from current,
    // REL from current * second^-1, ADD from first^-1 * current (first: the orientation the
    // steps before built up, second: the base). A plain or END step becomes ABS when
    // allowAbsolute is set; otherwise, and for an unknown kind, nothing changes and the
    // answer is false. A step of 0 counts as 1: whole degrees unless asked otherwise.
    bool setFromMatrices(const TMatrix& current, const TMatrix& first, const TMatrix& second, bool allowAbsolute,
                         double step);
};
