#include "ldraw/model/TClipboardOptions.h"

#include "foundation/TIniValueIO.h"
#include "foundation/TMatrix.h"
#include "ldraw/meta/TLDVocabulary.h"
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

void TClipboardOptions::resetCopy() {
    for (int e = ceCopyMoveMainLine; e < cePasteIgnoreWrkOri; ++e)
        entries[e] = TClipOption{true, ccNever};
}

void TClipboardOptions::resetPaste() {
    for (int e = cePasteIgnoreWrkOri; e < ceCount; ++e)
        entries[e] = TClipOption{true, e == cePasteIgnoreWrkOri ? ccAlways : ccNever};
}

namespace {

// Stored order; the copy side's invisible-line entry lives for the running program only.
struct StoredKey {
    const char* key;
    TClipEntry entry;
};
const StoredKey storedKeys[] = {
    {"copyMoveMainLine", ceCopyMoveMainLine}, {"copyCorPos", ceCopyCorPos},
    {"copyCorOri", ceCopyCorOri},             {"copyStripSteps", ceCopyStripSteps},
    {"pasteStripNonVis", cePasteStripNonVis}, {"pasteIgnoreWrkOri", cePasteIgnoreWrkOri},
    {"pasteCorPos", cePasteCorPos},           {"pasteCorOri", cePasteCorOri},
    {"pasteStripSteps", cePasteStripSteps},
};

}  // namespace

void TClipboardOptions::configIO(TIniValueIO& store, bool load) {
    const TString valueKey("value");
    for (const StoredKey& k : storedKeys) {
        int& choice = entries[k.entry].choice;
        const TString key(k.key);
        TIniValueIO props;
        if (load) {
            props.fromBracketText(store.getValue(key, TString()));
            if (!props.hasKey(valueKey))
                continue;
            const int kept = choice;
            if (!props.ioEnumName(true, valueKey, choice, yesNoAlwaysNeverKeys, 4, kept) || choice < 0 || choice > 3)
                choice = kept;
        } else {
            int value = choice;
            props.ioEnumName(false, valueKey, value, yesNoAlwaysNeverKeys, 4, value);
            store.setValue(key, props.toBracketText());
        }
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
