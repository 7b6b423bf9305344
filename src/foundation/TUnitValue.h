// A length that remembers the unit it was entered in: LDraw units, millimetres or a percentage
// of some reference length. 1 LDU is 0.4 mm.
#pragma once

#include "foundation/TString.h"

enum TLengthUnit : int {
    unitLdu = 0,
    unitMm = 1,
    unitPercent = 2,
    unitCount = 3,
};

// unitFactors[from][to]: a number in unit "from" times the factor gives the number in unit "to".
extern const double unitFactors[unitCount][unitCount];

class TUnitValue {
public:
    int unit = unitLdu;
    double value = 0.0;

    TUnitValue() = default;
    TUnitValue(double value, int unit) : unit(unit), value(value) {}

    // Reads "2.5mm", "50 %", "20", "1,5 MM". An empty text takes the reference converted into this
    // value's unit; a suffix that is no known unit reads as LDU.
    void fromText(const TString& text, const TUnitValue& reference);

    // The number with the unit's suffix appended directly ("2.5mm", "50%", "20"): the stored form.
    TString getText(int precision, bool neutral, bool trimZeros, bool withSuffix) const;
    // The number converted into the target unit, with " " and the target's suffix ("2.5 mm"): the shown form.
    TString toText(int target, int precision, bool neutral, bool trimZeros, bool withSuffix) const;

    // The length in LDU; a percentage is taken of the reference.
    double toLdu(const TUnitValue& reference) const;
    // The length in LDU; a percentage is taken of the given length in LDU.
    double toLduOf(double lengthLdu) const;

    // Raises the number (in this value's unit) to n when n is greater; true when it changed.
    bool raise(double n);
    // Raises this length to the other one (compared in LDU), keeping this unit.
    void raiseTo(const TUnitValue& other);

    // The length in whole millimetres, halves rounded away from zero; a percentage counts as LDU.
    int toWholeMm() const;

    bool operator==(const TUnitValue& o) const { return unit == o.unit && value == o.value; }
    bool operator!=(const TUnitValue& o) const { return !(*this == o); }

    // The unit as a valid table index: anything outside the table counts as LDU.
    static int checkedUnit(int u) { return u >= 0 && u < unitCount ? u : unitLdu; }
};
