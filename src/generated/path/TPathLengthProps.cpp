/*
 * Carries the four values of a length option between its line and the settings page, compares two
 * sets of them, and words them for display.
 */
#include "generated/path/TPathLengthProps.h"

#include "ldraw/meta/TPathMetas.h"

void TPathLengthProps::assignFromMeta(const TPathLengthMetaLine& line) {
    lenTarget = line.lenTarget;
    lenMargin = line.lenMargin;
    partName = line.partName;
    partDescr = line.partDescr;
}

void TPathLengthProps::applyTo(TPathLengthMetaLine& line) const {
    line.lenTarget = lenTarget;
    line.lenMargin = lenMargin;
    line.partName = partName;
    line.partDescr = partDescr;
}

bool TPathLengthProps::operator==(const TPathLengthProps& o) const {
    return lenTarget == o.lenTarget && lenMargin == o.lenMargin && partName.equals(o.partName) &&
           partDescr.equals(o.partDescr);
}

TString TPathLengthProps::getLengthText() const {
    TString out = lenTarget.getText(-1, false, true, true);
    // A margin of 0 is left out whatever its unit. When the target yields no text, the margin
    // stands alone, without the separator.
    if (lenMargin.value != 0) {
        const TString margin = lenMargin.getText(-1, false, true, true);
        out = out.isEmpty() ? margin : TString(TString(out, TString(" ~ ")), margin);
    }
    return out;
}

TString TPathLengthProps::getPartText() const {
    // Either text stands alone when the other is empty, so the separator appears only between two
    // texts.
    if (partDescr.isEmpty())
        return partName;
    return partName.isEmpty() ? partDescr : TString(TString(partName, TString(" / ")), partDescr);
}
