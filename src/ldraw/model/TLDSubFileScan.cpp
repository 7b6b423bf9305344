/*
 * Decides whether one line meets the criteria held in a TLDSubFileScan. matches turns away a null
 * line and hands the rest to decide, which runs the criteria as a chain that ends at the first
 * failed test: predicates, colour, holding subfile, object list, subfile switches, source kind.
 * The result is flipped once, at the very end, when invert is set, so the single tests need no
 * knowledge of inversion.
 */
#include "ldraw/model/TLDSubFileScan.h"

#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

// The subfile tests of the switches; each rejects a missing subfile.
bool passesSwitches(const TLDSubFileScan& scan, const TLDSubFile* r) {
    // refTarget narrows the missing test to one subfile; without missingOnly it has no effect
    // here.
    if (scan.missingOnly && (!r || r->loadState() != lsMissing || (scan.refTarget && r != scan.refTarget)))
        return false;
    if (scan.partsOnly && (!r || !r->isPartType()))
        return false;
    if (scan.aliasesOnly && (!r || !r->isRedirected() || r->isColourPart()))
        return false;
    if (scan.modelsOnly && (!r || !r->isModelType()))
        return false;
    if (scan.movedOnly && (!r || !r->isMoved()))
        return false;
    if (scan.physicalColourOnly && (!r || !r->isColourPart()))
        return false;
    if (scan.unofficialOnly && (!r || !r->isUnofficialPart()))
        return false;
    if (scan.shortcutOnly && (!r || !r->isShortCut()))
        return false;
    return true;
}

bool decide(const TLDSubFileScan& scan, TLDLineBase* line, const TLDLineBase* object) {
    // A null list skips this test, whereas an empty list accepts no line because accepted then
    // stays false.
    if (scan.predicates) {
        bool accepted = false;
        for (const TLDLinePredicate* p : *scan.predicates)
            if (p && p->accepts(line)) {
                accepted = true;
                break;
            }
        if (!accepted)
            return false;
    }
    if (scan.colors && scan.colors->indexOf(line->getColor()) < 0)
        return false;
    if (scan.onlyInSubFile && scan.onlyInSubFile != line->getSubFile())
        return false;
    // An empty objects list switches the test off. Once it has entries, STEP lines fail even when
    // their object is listed.
    if (scan.objects.count > 0 && (scan.objects.indexOf(object) < 0 || line->getMetaID() == metaStep))
        return false;
    const TLDSubFile* r = line->getRefSubFile();
    if (!passesSwitches(scan, r))
        return false;
    if (scan.sourceKind == skAny)
        return true;
    return r && r->file() && TLDSubFileScan::sourceKindOf(r->file()->locationKind()) == scan.sourceKind;
}

}  // namespace

int TLDSubFileScan::sourceKindOf(TLDLocationKind locationKind) {
    switch (locationKind) {
    case lkOffPrims: case lkOffParts: return skOfficial;
    case lkUnoffPrims: case lkUnoffParts: return skUnofficial;
    case lkUserSource: return skUserFolder;
    case lkDonors: return skDonor;
    default: return skAny;  // found only by a scan for any source
    }
}

bool TLDSubFileScan::matches(TLDLineBase* line, const TLDLineBase* object) const {
    if (!line)
        return false;  // not even an inverted scan takes a missing line
    return decide(*this, line, object) != invert;
}
