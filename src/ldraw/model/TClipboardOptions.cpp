#include "ldraw/model/TClipboardOptions.h"

#include "foundation/TMatrix.h"
#include "ldraw/model/TLDLineBase.h"

bool TClipboardOptions::needsAnswer() const {
    for (int e = 0; e < ceCount; ++e)
        if (asks(TClipEntry(e)))
            return true;
    return false;
}

void TClipboardOptions::setFresh() {
    for (int e = 0; e < ceCount; ++e) {
        entries[e].applies = true;
        entries[e].choice = e < cePasteIgnoreWrkOri ? ccNoThisTime : e == cePasteIgnoreWrkOri ? ccAlways : ccNever;
    }
}

void TClipboardOptions::evalPaste(const TLDLineBase* anchor, const TMatrix& workMatrix,
                                  const std::vector<TLDLineBase*>& added) {
    for (int e = 0; e < cePasteIgnoreWrkOri; ++e)
        entries[e].applies = false;
    bool hasPos = false;
    bool hasRot = false;
    if (anchor) {
        if (const TMatrix* m = anchor->getMatrix())
            m->getDeviation(hasPos, hasRot, true, 0.0001);
    }
    entries[cePasteIgnoreWrkOri].applies = (hasPos || hasRot) && !workMatrix.nearIdentity(true, 0.0001);
    entries[cePasteCorPos].applies = hasPos;
    entries[cePasteCorOri].applies = hasRot;
    bool steps = false;
    bool invisible = false;
    for (const TLDLineBase* line : added) {
        if (line->getMetaID() == metaStep)
            steps = true;
        else if (isInvisibleItem(*line))
            invisible = true;
    }
    entries[cePasteStripSteps].applies = steps;
    entries[cePasteStripNonVis].applies = invisible;
}

const char* TClipboardOptions::question(TClipEntry e) {
    switch (e) {
    case cePasteIgnoreWrkOri:
        return "There is a non zero work orientation active, ignore this for paste?";
    case cePasteCorPos:
        return "The main part on the clipboard has position information, remove this?";
    case cePasteCorOri:
        return "The main part on the clipboard has rotation information, remove this?";
    case cePasteStripSteps:
        return "There are step instructions on the clipboard, remove these?";
    case cePasteStripNonVis:
        return "There are invisible (non step) items on the clipboard, remove these?";
    default:
        return "";
    }
}

bool isInvisibleItem(const TLDLineBase& line) {
    const TLDLineCategory c = line.getCategory();
    return (c == lcMeta || c == lcFiller) && line.getMetaID() != metaStep && !line.hasMatrix();
}

bool keepOnPaste(const TLDLineBase& line, const TClipboardOptions& options) {
    if (line.getMetaID() == metaStep)
        return !options.isOn(cePasteStripSteps);
    if (isInvisibleItem(line))
        return !options.isOn(cePasteStripNonVis);
    return true;
}
