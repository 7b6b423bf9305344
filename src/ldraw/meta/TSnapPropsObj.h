// Property objects of the snap metas: every editable value of one meta, exchanged with the
// property dialogs and kept by undo changes (the values before and after).
#pragma once

#include <memory>

#include "foundation/TString.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/meta/TSnapGridRepeat.h"

class TSnapMetaLineCore;

class TSnapPropsObj {
public:
    virtual ~TSnapPropsObj() = default;
    // Makes the values consistent before they are applied.
    virtual void fixUp() {}
    virtual TLDMetaID getMetaID() const = 0;
};

// The leading part of the metas with a placement.
class TSnapShapeProps : public TSnapPropsObj {
public:
    int scaleMode = 0;
    int mirrorMode = 1;
    TString idText;
    TString groupText;
};

class TSnapClearProps : public TSnapPropsObj {
public:
    TLDMetaID getMetaID() const override { return metaSnapClear; }
    TString idText;
};

class TSnapCylProps : public TSnapShapeProps {
public:
    TLDMetaID getMetaID() const override { return metaSnapCyl; }
    void fixUp() override;
    int gender = 0;
    int caps = 0;
    bool center = false;
    bool slide = false;
    TSnapGridRepeat grid;
    TString secsText;
};

class TSnapClipProps : public TSnapShapeProps {
public:
    TLDMetaID getMetaID() const override { return metaSnapClip; }
    void fixUp() override;
    double radius = 6;
    double length = 8;
    bool center = false;
    bool slide = true;
};

class TSnapFgrProps : public TSnapShapeProps {
public:
    TLDMetaID getMetaID() const override { return metaSnapFgr; }
    void fixUp() override;
    int genderOfs = 0;
    double radius = 6;
    TString seqText;
    bool center = true;
};

class TSnapGenProps : public TSnapShapeProps {
public:
    TLDMetaID getMetaID() const override { return metaSnapGen; }
    void fixUp() override;
    int gender = 0;
    int boundKind = 4;
    int matchKind = 1;
    int placementKind = 0;
    TString boundText;  // the numbers of the bounding, without the kind word
};

class TSnapInclProps : public TSnapPropsObj {
public:
    TLDMetaID getMetaID() const override { return metaSnapIncl; }
    void fixUp() override { grid.validate(nullptr); }
    TString refText;
    TSnapGridRepeat grid;
};

// Completes bounding numbers for their kind ("4" for a missing or non-positive size, "6" and
// "4" for a cylinder's radius and length, "6" for a sphere) and resets a scale mode the kind
// does not support; true when something changed.
bool normalizeBoundingText(int kind, TString& numbers, int& scaleMode);

// fixUp, then the meta takes the values; notify marks the meta changed.
void applySnapMetaProp(TSnapMetaLineCore& meta, TSnapPropsObj& props, bool notify);
