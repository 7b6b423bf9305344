/*
 * Carries the per-part hints between a line's properties, the hints dialog and the in-memory
 * record. Reading and writing share propsIO, so both directions use the same keys and defaults,
 * while setHints is the editing path that also reports the change.
 */
#include "ldraw/meta/TLDHintsMetaLine.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/meta/TLDVocabulary.h"
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

const TString fakeSeamKey("fakeSeam");
const TString binOriKey("binOri");

}  // namespace

void TPartHints::assign(const TLDHintsMetaLine* line) {
    binOri = TMatrix();
    if (line) {
        binOri = line->hints.binOri;
        fakeSeam = line->hints.fakeSeam;
    } else {
        fakeSeam = 0;
    }
}

bool TPartHints::propsIO(TIniValueIO& store, bool reading, int decimals) {
    // The position of the word in defYesNoKeys is the stored value, so reordering that table would
    // change what existing fakeSeam numbers mean.
    ioEnumKept(store, reading, fakeSeamKey, fakeSeam, defYesNoKeys, int(std::size(defYesNoKeys)), 0);
    store.ioRotation(reading, binOriKey, binOri, TMatrix(), decimals);
    return true;
}

std::unique_ptr<TLDLineBase> TLDHintsMetaLine::newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const {
    (void)plain;
    return std::make_unique<TLDHintsMetaLine>(file, TString(), subFile);
}

bool TLDHintsMetaLine::showPropsDialog(TEditManagerSession* session) {
    return ldservices::runLineDialog("runHintsMetaDlg", this, session, TString("Hints properties"));
}


void TLDHintsMetaLine::parseProperty(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) {
    (void)log;
    hints.propsIO(store, reading, getDecimals(forFile));
}

void TLDHintsMetaLine::setHints(const TPartHints& record) {
    TLDLineWrite write(*this, ckHeader);
    // Returning before markChanged keeps an unchanged record from marking the line or its subfile.
    // The rotation is compared rounded, so a deviation within that rounding also counts as equal
    // and is not stored.
    if (record.fakeSeam == hints.fakeSeam && record.binOri.equalsRounded(hints.binOri, 0))
        return;
    hints.fakeSeam = record.fakeSeam;
    hints.binOri = record.binOri;
    markChanged();
    TLDSubFile* s = getSubFile();
    if (s && s->loadState() != lsNeedsPrep)
        s->changed(true, true);
}
