/*
 * Parses, prints and converts lengths in LDU, millimetres and percent. Conversions multiply by an
 * entry of unitFactors, and checkedUnit guards the index because unit is a public field that can
 * hold any int. A percentage becomes a real length only in toLdu and toLduOf, which are given
 * something to apply it to.
 */
#include "foundation/TUnitValue.h"

#include <algorithm>
#include <cmath>

// The 1.0 factors of the percent row and column carry the number over unchanged, so 50 % converts
// to 50 LDU here.
const double unitFactors[unitCount][unitCount] = {
    // to:  LDU   mm    %
    {1.0, 0.4, 1.0},  // from LDU
    {2.5, 1.0, 1.0},  // from mm
    {1.0, 1.0, 1.0},  // from %
};

void TUnitValue::fromText(const TString& text, const TUnitValue& reference) {
    unit = checkedUnit(unit);
    TString t = text.trimmed(true, true);
    if (t.isEmpty()) {
        value = reference.value * unitFactors[checkedUnit(reference.unit)][unit];
        return;
    }
    // The number ends at the first other character: "2.5mm" splits at index 3 into "2.5" and "mm".
    const int p = t.findFirstNotOf(u"0123456789-.,", 0);
    if (p >= 0) {
        const TString suffix = t.mid(p, -1, 0).trimmed(true, true);
        const int u = suffix.indexInList(unitSuffixes, unitCount, unitLdu, true);
        unit = checkedUnit(u);  // an unknown suffix ("cm") reads as LDU
        t = t.mid(0, p, 0);
    } else {
        // A bare number is LDU, whatever unit this value had before.
        unit = unitLdu;
    }
    value = t.toDouble(0.0);
}

TString TUnitValue::getText(int precision, bool neutral, bool trimZeros, bool withSuffix) const {
    TString s(value, precision, neutral, trimZeros);
    if (withSuffix)
        s += TString(unitSuffixes[checkedUnit(unit)], false);
    return s;
}

TString TUnitValue::toText(int target, int precision, bool neutral, bool trimZeros, bool withSuffix) const {
    target = checkedUnit(target);
    TString s(value * unitFactors[checkedUnit(unit)][target], precision, neutral, trimZeros);
    if (withSuffix && !unitSuffixes[target].empty()) {
        s += TString(" ", false);
        s += TString(unitSuffixes[target], false);
    }
    return s;
}

double TUnitValue::toLdu(const TUnitValue& reference) const {
    // 50 % of a 10 mm reference is 10 * 2.5 * 50 / 100 = 12.5 LDU.
    if (unit == unitPercent)
        return reference.value * unitFactors[checkedUnit(reference.unit)][unitLdu] * value / 100.0;
    return value * unitFactors[checkedUnit(unit)][unitLdu];
}

double TUnitValue::toLduOf(double lengthLdu) const {
    if (unit == unitPercent)
        return lengthLdu * value / 100.0;
    return value * unitFactors[checkedUnit(unit)][unitLdu];
}

bool TUnitValue::raise(double n) {
    if (n > value) {
        value = n;
        return true;
    }
    return false;
}

void TUnitValue::raiseTo(const TUnitValue& other) {
    const int u = checkedUnit(unit);
    const double otherLdu = other.value * unitFactors[checkedUnit(other.unit)][unitLdu];
    const double thisLdu = value * unitFactors[u][unitLdu];
    if (otherLdu > thisLdu)
        value = otherLdu * unitFactors[unitLdu][u];
}

int TUnitValue::toWholeMm() const {
    double mm = std::round(value * unitFactors[checkedUnit(unit)][unitLdu] / 2.5);
    // Only NaN differs from itself; clamp would let it through to the int cast, which is undefined
    // for it.
    if (!(mm == mm))
        return 0;
    return static_cast<int>(std::clamp(mm, -2147483648.0, 2147483647.0));
}
