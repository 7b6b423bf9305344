// One length option of a path part as the "Path" page edits it: the target and margin, and the
// part name and description used when the path's length matches.
#pragma once

#include "foundation/TString.h"
#include "foundation/TUnitValue.h"

class TPathLengthMetaLine;

struct TPathLengthProps {
    TUnitValue lenTarget{0, unitLdu};
    TUnitValue lenMargin{0, unitLdu};
    TString partName;
    TString partDescr;

    void assignFromMeta(const TPathLengthMetaLine& line);
    // Copies the values into the line (not marked changed).
    void applyTo(TPathLengthMetaLine& line) const;
    // Unit and number of both lengths, both texts with case.
    bool operator==(const TPathLengthProps& o) const;
    bool operator!=(const TPathLengthProps& o) const { return !(*this == o); }
    // "200 ~ 5%": the target, and " ~ " with the margin when the margin is not 0.
    TString getLengthText() const;
    // "3L / Hose": the name, and " / " with the description when there is one.
    TString getPartText() const;
};
