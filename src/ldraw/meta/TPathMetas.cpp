/*
 * Reads, checks and writes the metas that describe a path part, and answers where they may be
 * placed. Each parseProperty uses the same store calls in both directions; after reading it either
 * turns the line down through textState or puts values out of range right. The fields are the
 * input of the path generator: a point raises its dirty flags when they change, and a skin asks
 * its generator for a refresh. Point values from a dialog arrive through applyProps, which clamps
 * and compares them before anything is written.
 */
#include "ldraw/meta/TPathMetas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/TLogManager.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/model/TGeneratorBase.h"
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

// A corrected line is written anew at the next save.
void markCorrected(TLDLineBase& line) {
    // A line without a file gets the changed state set directly instead of going through
    // markChanged.
    if (line.getFile())
        line.markChanged();
    else
        line.restoreChangeState(csChanged);
}

}  // namespace

// Compares without regard to letter case and returns the position in the key table, which serves
// as the group kind. The table's order therefore has to match the kind constants. A null, empty or
// unknown name gives gakNone.
int anchorGroupKindOf(const char* name) {
    if (!name || !*name)
        return gakNone;
    for (int i = 0; i < tableSize(genAnchorGroupKindKeys); ++i) {
        const char* a = genAnchorGroupKindKeys[i];
        const char* b = name;
        // The casts keep tolower defined for bytes above 127, which a signed char would pass on as
        // negative numbers.
        while (*a && *b && std::tolower((unsigned char)*a) == std::tolower((unsigned char)*b)) {
            ++a;
            ++b;
        }
        // Both strings have to be used up, so a name that is merely the beginning of a key, or the
        // reverse, does not match.
        if (!*a && !*b)
            return i;
    }
    return gakNone;
}

// ---------------------------------------------------------------- PATH_POINT


void TPathPointMetaLine::parseProperty(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) {
    const int p = metaPrecision(*this, forFile);
    // The fallback is pptUnknown and not the present value as for cirDir, so a missing type is
    // noticed by the check at the end instead of keeping the old one.
    ioEnumKept(store, reading, "type", type, pathPointTypeKeys, pptUnknown);
    store.ioMatrix(reading, TString("posOri"), posOri, posOri, false, p);
    store.ioDouble(reading, TString("prevCPDist"), prevCPDist, prevCPDist, p);
    store.ioDouble(reading, TString("nextCPDist"), nextCPDist, nextCPDist, p);
    store.ioDouble(reading, TString("cirR"), cirR, cirR, p);
    ioEnumKept(store, reading, "cirDir", cirDir, circleDirKeys, cirDir);
    store.ioDouble(reading, TString("prevYRoll"), prevYRoll, prevYRoll, p);
    store.ioDouble(reading, TString("nextYRoll"), nextYRoll, nextYRoll, p);
    if (!reading)
        return;
    // The values were stored without setMatrix or applyProps, so the flags those would raise are
    // raised here.
    dirty = true;
    boundsDirty = true;
    if (type == pptUnknown) {
        logIf(log, logLevelWarning, "%s", "Point type unknown or not supported, meta will be ignored.");
        textState = tsUnsupported;
    }
}

TLDLineKind TPathPointMetaLine::getLineKind() const {
    switch (type) {
    case pptBezier: return lkPathPointBezier;
    case pptCircle: return lkPathPointCircle;
    default: return lkNone;
    }
}

void TPathPointMetaLine::getDescription(TString& out) const {
    out = TString(type == pptCircle ? "Path circle point meta." : "Path bezier point meta.");
}

std::unique_ptr<TLDLineBase> TPathPointMetaLine::newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const {
    (void)plain;
    auto point = std::make_unique<TPathPointMetaLine>(file, TString(), subFile);
    // A circle point yields another circle point; every other type, pptUnknown included, yields a
    // bezier point, so the new line has a type that can be drawn and saved.
    point->type = type == pptCircle ? pptCircle : pptBezier;
    // No text is parsed for the new point, so its state is set by hand.
    point->textState = tsParsed;
    return point;
}

void TPathPointMetaLine::setMatrix(const TMatrix& matrix) {
    TGenPointMetaLineBase::setMatrix(matrix);
    // The base stores the placement but does not know this class's flag, which setIndex and
    // applyProps raise as well.
    dirty = true;
}

bool TPathPointMetaLine::applyProps(const Props& props, bool force) {
    Props v = props;
    // The clamping is done on a copy and before the comparison. With a stored distance of 1, an
    // entered 0.5 becomes 1, nothing differs, and the line is not marked changed. As the limit is
    // the first argument of std::max, a NaN distance or radius ends up at the limit too.
    v.prevCPDist = std::max(1.0, v.prevCPDist);
    v.nextCPDist = std::max(1.0, v.nextCPDist);
    v.cirR = std::max(2.0, v.cirR);
    v.prevYRoll = std::clamp(v.prevYRoll, -360.0, 360.0);
    v.nextYRoll = std::clamp(v.nextYRoll, -360.0, 360.0);
    if (samePathPointProps(v, pathPointPropsOf(*this)) && !force)
        return false;
    {
        // The block ends the write before the notices below go out, when all the values are in
        // place.
        TLDLineWrite write(*this, ckContent);
        type = v.type;
        prevCPDist = v.prevCPDist;
        nextCPDist = v.nextCPDist;
        cirR = v.cirR;
        prevYRoll = v.prevYRoll;
        nextYRoll = v.nextYRoll;
        cirDir = v.cirDir;
        dirty = true;
        boundsDirty = true;
    }
    // A forced call stores the values silently, even equal ones: no change mark and no notice,
    // which are then left to the caller. A line without a file is silent as well.
    if (!force && getFile()) {
        markChanged();
        notifyChanged(false);
    }
    return true;
}

// ---------------------------------------------------------------- PATH_CAP


void TPathCapMetaLine::parseProperty(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) {
    ioEnumKept(store, reading, "group", group, genEndGroupKeys, gegUnknown);
    TPlacedPartRefMetaLineBase::parseProperty(store, reading, log, forFile);
    store.ioUnitValue(reading, TString("extraLen"), extraLen, extraLen, metaPrecision(*this, forFile));
    store.ioBool(reading, TString("inlineRef"), inlineRef, inlineRef);
    // The group is judged only while the line still counts as parsed, so a state set earlier for
    // another reason is not overwritten.
    if (reading && textState == tsParsed)
        refuseUnknownGroup(group, log);
}

std::unique_ptr<TLDLineBase> TPathCapMetaLine::newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const {
    (void)plain;
    return parsedLine<TPathCapMetaLine>(file, subFile);
}

// ---------------------------------------------------------------- PATH_ANCHOR


void TPathAnchorMetaLine::parseProperty(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) {
    ioGroupAndPlacement(store, reading, log, forFile, group);
}

std::unique_ptr<TLDLineBase> TPathAnchorMetaLine::newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const {
    (void)plain;
    return parsedLine<TPathAnchorMetaLine>(file, subFile);
}

// ---------------------------------------------------------------- PATH_LENGTH


void TPathLengthMetaLine::parseProperty(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) {
    const int p = metaPrecision(*this, forFile);
    store.ioUnitValue(reading, TString("lenTarget"), lenTarget, lenTarget, p);
    store.ioUnitValue(reading, TString("lenMargin"), lenMargin, lenMargin, p);
    store.ioString(reading, TString("partName"), partName, partName);
    store.ioString(reading, TString("partDescr"), partDescr, partDescr);
    // Checked after all keys are read, because the margin can only be judged against the final
    // target. Writing never alters the values.
    if (reading && validate()) {
        logIf(log, logLevelWarning, "One or more length parameters have been auto corrected.");
        markCorrected(*this);
    }
}

// The order matters: the target is settled first, then the margin is measured against it. A target
// of 50% becomes 0 LDU; a margin of 3 LDU is then larger than the target and is set to 0 too.
bool TPathLengthMetaLine::validate() {
    bool corrected = false;
    // A target has no length that a percentage could refer to; targetLdu passes an empty unit
    // value as the base.
    if (lenTarget.unit == unitPercent) {
        lenTarget = TUnitValue(0, unitLdu);
        corrected = true;
    }
    if (lenTarget.value < 0) {
        lenTarget.value = 0;
        corrected = true;
    }
    if (marginLdu() > targetLdu()) {
        // Only the number is cleared; the margin keeps its unit.
        lenMargin.value = 0;
        corrected = true;
    }
    return corrected;
}

TString TPathLengthMetaLine::caption() const {
    // A target of 0 stands for every length. As validate turns percentages and negative targets
    // into 0, a line corrected that way is also named "All lengths".
    TString out = lenTarget.value == 0 ? TString("All lengths") : lenTarget.toText(lenTarget.unit, 2, true, true, true);
    if (!partName.isEmpty()) {
        out += " (";
        out += partName;
        out += ")";
    }
    return out;
}

std::unique_ptr<TLDLineBase> TPathLengthMetaLine::newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const {
    (void)plain;
    return parsedLine<TPathLengthMetaLine>(file, subFile);
}

// ---------------------------------------------------------------- path settings

void TPathGenMetaLine::parseProperty(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) {
    TContentMetaLine::parseProperty(store, reading, log, forFile);
    // The base has to run first, since it reads contentType and may change textState. When
    // writing, textState is not asked, so the path keys are written whatever it says.
    if ((reading && textState != tsParsed) || contentType != ckPath)
        return;  // the keys of path parts only
    store.ioBool(reading, TString("looped"), looped, looped);
    ioEnumKept(store, reading, "displayKind", displayKind, pathLenDisplayKindKeys, displayKind);
    store.ioDouble(reading, TString("curveStep"), curveStep, curveStep, metaPrecision(*this, forFile));
    store.ioInt(reading, TString("displayLenCor"), displayLenCor, displayLenCor);
    // Written as a negated comparison so that a NaN, for which every comparison is false, becomes
    // 0 as well.
    if (reading && !(curveStep >= 0))
        curveStep = 0;
}

// ---------------------------------------------------------------- PATH_SKIN


void TZRVPathSkinMetaLine::parseProperty(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) {
    const int p = metaPrecision(*this, forFile);
    store.ioColor(reading, TString("donCol"), donCol, donCol);
    store.ioMatrix(reading, TString("donOri"), donOri, donOri, false, p);
    TPartRefMetaLineBase::parseProperty(store, reading, log, forFile);
    store.ioUnitValue(reading, TString("donYSize"), donYSize, donYSize, p);
    ioEnumKept(store, reading, "donCen", donCen, skinDonorCenKeys, donCen);
    store.ioUnitValue(reading, TString("donCenYOfs"), donCenYOfs, donCenYOfs, p);
    ioEnumKept(store, reading, "donFinScale", donFinScale, skinDonorFinScaleKeys, donFinScale);
    ioEnumKept(store, reading, "donPlace", donPlace, skinDonorPlaceKeys, donPlace);
    store.ioDouble(reading, TString("donYAlign"), donYAlign, donYAlign, p);
    store.ioBool(reading, TString("donInline"), donInline, donInline);
    store.ioUnitValue(reading, TString("segSize"), segSize, segSize, p);
    store.ioUnitValue(reading, TString("segSizeTol"), segSizeTol, segSizeTol, p);
    store.ioInt(reading, TString("segsCnt"), segsCnt, segsCnt);
    store.ioInt(reading, TString("segsGrp"), segsGrp, segsGrp);
    store.ioInt(reading, TString("segsMaxMerge"), segsMaxMerge, segsMaxMerge);
    store.ioDouble(reading, TString("segsMrgAng"), segsMrgAng, segsMrgAng, p);
    store.ioDouble(reading, TString("segsMrgRollAng"), segsMrgRollAng, segsMrgRollAng, p);
    ioEnumKept(store, reading, "segsEdgeDelKind", segsEdgeDelKind, skinEdgeDelKindKeys, segsEdgeDelKind);
    if (!reading)
        return;
    if (donPlace == sdpRefsDyn) {
        logIf(log, logLevelWarning,
              "The \"dynamic\" placement type is no longer supported, will use static placement instead.");
        // Unlike an unknown placement, this one has a replacement, so the line stays in use and
        // goes on to the value check below.
        donPlace = sdpRefsStat;
        markCorrected(*this);
    } else if (donPlace == sdpUnknown) {
        {
            logIf(log, logLevelWarning, "%s", "Placement type unknown or not supported, meta will be ignored.");
            textState = tsUnsupported;
        }
        // A line that is ignored leaves here with its values as read: they are not corrected and
        // the line is not marked changed.
        return;
    }
    // The result is the reverse of TPathLengthMetaLine::validate: here false means that something
    // was corrected.
    if (!correctValues()) {
        logIf(log, logLevelWarning, "One or more scale parameters have been auto corrected.");
        markCorrected(*this);
    }
}

bool TZRVPathSkinMetaLine::correctValues() {
    bool ok = true;
    if (donYSize.value < 0) {
        // Number and unit are replaced together. Resetting just the number of a size of -5 LDU
        // would give 100 LDU instead of 100%.
        donYSize = TUnitValue(100, unitPercent);
        ok = false;
    }
    if (segSize.value < 0) {
        segSize = TUnitValue(100, unitPercent);
        ok = false;
    }
    if (segSizeTol.value < 0) {
        segSizeTol = TUnitValue(0, unitPercent);
        ok = false;
    }
    if (segsCnt < 0) {
        segsCnt = 0;
        ok = false;
    }
    if (segsGrp < 0) {
        segsGrp = 0;
        ok = false;
    }
    // A negative count goes to 1, the field's default, whereas 0 is let through as it is.
    if (segsMaxMerge < 0) {
        segsMaxMerge = 1;
        ok = false;
    }
    // Negative angles are reset without clearing ok, so on their own they bring neither the
    // warning nor a change mark.
    if (segsMrgAng < 0)
        segsMrgAng = 0;
    if (segsMrgRollAng < 0)
        segsMrgRollAng = 0;
    return ok;
}

TLDrawColor* TZRVPathSkinMetaLine::getColor() const {
    TLDLibraryLink* lib = ldservices::library();
    if (!lib)
        return nullptr;
    // Code 16 is looked up on each call, so the skin follows the library when its main colour
    // changes.
    return donCol == 16 ? lib->getCurMainColor() : lib->getColor(donCol);
}

void TZRVPathSkinMetaLine::setColor(TLDrawColor* color, bool quiet) {
    TLDLineWrite write(*this, ckColor, quiet);
    TLDLibraryLink* lib = ldservices::library();
    // Only the code is kept, with no pointer beside it as in the placed metas. No colour or no
    // library gives 16.
    donCol = color && lib ? lib->colorCode(color) : 16;
    if (!quiet)
        markChanged();
}

std::unique_ptr<TLDLineBase> TZRVPathSkinMetaLine::newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const {
    (void)plain;
    return parsedLine<TZRVPathSkinMetaLine>(file, subFile);
}

// ---------------------------------------------------------------- property records

bool samePathPointProps(const TPathPointProps& a, const TPathPointProps& b) {
    return a.type == b.type && a.prevCPDist == b.prevCPDist && a.nextCPDist == b.nextCPDist && a.cirR == b.cirR &&
           a.cirDir == b.cirDir && a.prevYRoll == b.prevYRoll && a.nextYRoll == b.nextYRoll;
}

TPathPointProps pathPointPropsOf(const TPathPointMetaLine& line) {
    // The values are matched by position, so their order has to follow the declaration of
    // TPathPointProps, where cirDir comes last. Two swapped doubles would still compile.
    return TPathPointProps{line.type, line.prevCPDist, line.nextCPDist, line.cirR, line.prevYRoll, line.nextYRoll,
                           line.cirDir};
}

// ---------------------------------------------------------------- where they may go

bool TPathPointMetaLine::isAllowedInSubFile(const TLDSubFile* subFile, TString* error) const {
    return checkPathSubFile(subFile, error);
}

bool TPathCapMetaLine::isAllowedInSubFile(const TLDSubFile* subFile, TString* error) const {
    // This line's ID is metaPathCap, so checkPartUsage ends in the path check and not in the
    // spring one.
    return checkPartUsage(subFile, error);
}

bool TPathLengthMetaLine::isAllowedInSubFile(const TLDSubFile* subFile, TString* error) const {
    return checkPathSubFile(subFile, error);
}

bool TZRVPathSkinMetaLine::isAllowedInSubFile(const TLDSubFile* subFile, TString* error) const {
    return checkPartUsage(subFile, error);
}

bool TPathAnchorMetaLine::isAllowedInSubFile(const TLDSubFile* subFile, TString* error) const {
    if (!checkPathSubFile(subFile, error))
        return false;
    // The anchors of the describing part (before the GENERATED meta) in the parsed state.
    int anchors = 0;
    for (int i = 0; i < subFile->lineCount(); ++i) {
        const TLDLineBase* line = subFile->lineAt(i);
        // The line itself is left out, so an anchor already in the subfile does not count against
        // itself. Lines that are not parsed are passed over too, which means that a GENERATED meta
        // in such a state does not end the count.
        if (!line || line == this || line->getTextState() != tsParsed)
            continue;
        if (line->getMetaID() == metaGenerated)
            break;
        if (line->getMetaID() == metaPathAnchor)
            ++anchors;
    }
    // Counts the others only: with none or one of them this anchor is allowed, and with two it
    // would be the third.
    if (anchors < 2)
        return true;
    if (error)
        *error = TString("Maximum number of path anchors present.");
    return false;
}

bool runGenMetaDialog(const char* runner, TLDLineBase* line, TEditManagerSession* session) {
    return ldservices::runLineDialog(runner, line, session);
}

bool TPathPointMetaLine::showPropsDialog(TEditManagerSession* session) {
    return runGenMetaDialog("runPathPointPropsDlg", this, session);
}

bool TPathCapMetaLine::showPropsDialog(TEditManagerSession* session) {
    return runGenMetaDialog("runPathCapPropsDlg", this, session);
}

bool TPathAnchorMetaLine::showPropsDialog(TEditManagerSession* session) {
    return runGenMetaDialog("runAnchorPropsDlg", this, session);
}

bool TZRVPathSkinMetaLine::showPropsDialog(TEditManagerSession* session) {
    return runGenMetaDialog("runPathSkinPropsDlg", this, session);
}

void TZRVPathSkinMetaLine::addInfoTexts(TString& out) const {
    // For a genIndex of -3, a segsGrp of 1 and 12 shown segments the text added is "
    // NR=3GRP=1CNT=12"; the sign of the index is dropped.
    out += TString(" NR=") + TString(long(std::abs(genIndex)));
    out += TString("GRP=") + TString(long(segsGrp));
    // Read from an atomic that the path generator sets, so the number is that of its last
    // preparation and not computed here.
    out += TString("CNT=") + TString(long(shownSegments.load()));
}

void TZRVPathSkinMetaLine::invalidateDonor() {
    // A skin without a generator has nothing to refresh and the call does nothing.
    // invalidateBounds leads here too, so a donor whose bounds become invalid also reaches the
    // generator.
    if (TGeneratorBase* generator = getGenerator())
        generator->refresh(false);
}
