/*
 * Reads, writes and checks the metas that describe a spring, and derives colours and mesh keys
 * from them. The parseProperty methods use the same keys in both directions, with the reading flag
 * telling which, and repair bad values on reading only. A section holds just its winding count and
 * proportion; colour, resolutions and diameters live in the TSpringGenMetaLine of the same
 * subfile, so getColor, setColor and buildMeshKey all look it up through settingsMeta. Limits on
 * points and anchors count only lines before the GENERATED meta.
 */
#include "ldraw/meta/TSpringMetas.h"

#include <algorithm>
#include <cmath>

#include "foundation/TLogManager.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

// Parsed lines of the metaID in the subfile's describing part (before the GENERATED meta).
std::vector<const TLDLineBase*> springDescribingMetas(const TLDSubFile* subFile, TLDMetaID id) {
    // Holds pointers to the subfile's own lines in file order, not copies, so use the result
    // before the lines change. A null subfile gives an empty list.
    std::vector<const TLDLineBase*> out;
    for (int i = 0; subFile && i < subFile->lineCount(); ++i) {
        const TLDLineBase* line = subFile->lineAt(i);
        // Unparsed lines are dropped before the GENERATED test, so a GENERATED line that did not
        // parse does not end the describing part.
        if (!line || line->getTextState() != tsParsed)
            continue;
        if (line->getMetaID() == metaGenerated)
            break;
        if (line->getMetaID() == id)
            out.push_back(line);
    }
    return out;
}

bool allowedOnce(const TLDSubFile* subFile, TString* error, TLDMetaID id, const char* message) {
    if (!checkSpringSubFile(subFile, error))
        return false;
    // None or one present passes, two or more refuse. With two parsed metas of this id before
    // GENERATED the message is set, even if a caller passes no error string to receive it.
    if (springDescribingMetas(subFile, id).size() < 2)
        return true;
    if (error)
        *error = TString(message);
    return false;
}

TString autoText(double v) {
    TString t(v, 6);
    return t;
}

}  // namespace

// ---------------------------------------------------------------- SPRING_POINT


void TSpringPointMetaLine::parseProperty(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) {
    ioGroupAndPlacement(store, reading, log, forFile, group);
}

std::unique_ptr<TLDLineBase> TSpringPointMetaLine::newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const {
    (void)plain;
    return parsedLine<TSpringPointMetaLine>(file, subFile);
}

bool TSpringPointMetaLine::isAllowedInSubFile(const TLDSubFile* subFile, TString* error) const {
    return allowedOnce(subFile, error, metaSpringPoint, "Maximum number of spring points present.");
}

void TSpringPointMetaLine::getDirectionTo(const TGenPointMetaLineBase& other, TPoint3& direction,
                                          double& distance) const {
    const TPoint3 a = posOri.pos(), b = other.posOri.pos();
    direction = TPoint3{b.x - a.x, b.y - a.y, b.z - a.z};
    // From (0,0,0) to (0,3,4) the distance is 5 and the direction becomes (0, 0.6, 0.8). Points in
    // the same place skip the division and leave a zero vector with distance 0, so callers must be
    // ready for a direction without length.
    distance = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    if (distance != 0)
        direction = TPoint3{direction.x / distance, direction.y / distance, direction.z / distance};
}

// ---------------------------------------------------------------- SPRING_ANCHOR


std::unique_ptr<TLDLineBase> TSpringAnchorMetaLine::newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const {
    (void)plain;
    return parsedLine<TSpringAnchorMetaLine>(file, subFile);
}

bool TSpringAnchorMetaLine::isAllowedInSubFile(const TLDSubFile* subFile, TString* error) const {
    return allowedOnce(subFile, error, metaSpringAnchor, "Maximum number of spring anchors present.");
}

// ---------------------------------------------------------------- SPRING_CAP


void TSpringCapMetaLine::parseProperty(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) {
    ioEnumKept(store, reading, "group", group, genEndGroupKeys, gegUnknown);
    TPlacedPartRefMetaLineBase::parseProperty(store, reading, log, forFile);
    store.ioBool(reading, TString("inlineRef"), inlineRef, inlineRef);
    // Tested after the base class has read its keys, so a line it has already turned down is not
    // checked for its group as well.
    if (reading && textState == tsParsed)
        refuseUnknownGroup(group, log);
}

std::unique_ptr<TLDLineBase> TSpringCapMetaLine::newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const {
    (void)plain;
    return parsedLine<TSpringCapMetaLine>(file, subFile);
}

bool TSpringCapMetaLine::isAllowedInSubFile(const TLDSubFile* subFile, TString* error) const {
    // Caps have no count limit here, unlike points and anchors.
    return checkPartUsage(subFile, error);
}

// ---------------------------------------------------------------- SPRING_SECTION


void TSpringSectionMetaLine::parseProperty(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) {
    const int p = metaPrecision(*this, forFile);
    store.ioDouble(reading, TString("windingCnt"), windingCnt, windingCnt, p);
    store.ioDouble(reading, TString("proportion"), proportion, proportion, p);
    if (!reading)
        return;
    // Written as a negated test so that NaN is caught along with 0 and negative counts. Infinity
    // passes this test and is cut to the maximum further down.
    if (!(windingCnt > 0))
        windingCnt = 5;
    // Zero is a valid proportion and stays; negative values, NaN and infinity become 1.
    if (!(proportion >= 0) || !std::isfinite(proportion))
        proportion = 1;
    if (windingCnt > kSpringMaxWindings) {
        logIf(log, logLevelWarning, "A section of more than %i windings is wound with %i.", int(kSpringMaxWindings),
              int(kSpringMaxWindings));
        windingCnt = kSpringMaxWindings;
    }
}

std::unique_ptr<TLDLineBase> TSpringSectionMetaLine::newDefault(bool plain, TLDFile* file,
                                                                TLDSubFile* subFile) const {
    (void)plain;
    return parsedLine<TSpringSectionMetaLine>(file, subFile);
}

bool TSpringSectionMetaLine::isAllowedInSubFile(const TLDSubFile* subFile, TString* error) const {
    return checkSpringSubFile(subFile, error);
}

// Finds the first parsed content line that is a spring settings meta, searching the whole subfile
// and not just its describing part. The result is not cached, since lines may come and go, and is
// null without a subfile or such a line, which every caller has to handle.
TSpringGenMetaLine* TSpringSectionMetaLine::settingsMeta() const {
    const TLDSubFile* s = getSubFile();
    for (int i = 0; s && i < s->lineCount(); ++i) {
        TLDLineBase* line = s->lineAt(i);
        if (line && line->getTextState() == tsParsed && line->getMetaID() == metaContent)
            if (auto* settings = dynamic_cast<TSpringGenMetaLine*>(line))
                return settings;
    }
    return nullptr;
}

TLDrawColor* TSpringSectionMetaLine::getColor() const {
    TLDLibraryLink* lib = ldservices::library();
    if (!lib)
        return nullptr;
    const TSpringGenMetaLine* settings = settingsMeta();
    const int code = settings ? settings->settings.wCol : 16;
    // Code 16 stands for the current main colour, so it is resolved at each call instead of being
    // looked up as a fixed colour. A subfile without settings takes this path too.
    return code == 16 ? lib->getCurMainColor() : lib->getColor(code);
}

// The colour is stored in the shared settings meta, so setting it on one section recolours every
// section of the subfile. Without that meta the call does nothing.
void TSpringSectionMetaLine::setColor(TLDrawColor* color, bool quiet) {
    TSpringGenMetaLine* settings = settingsMeta();
    if (!settings)
        return;
    TLDLibraryLink* lib = ldservices::library();
    // Must be created before wCol changes, and it stays alive until the function returns, so the
    // change and markChanged both fall within its scope.
    TLDLineWrite write(*settings, ckColor, quiet);
    // A null colour, or no library to translate it, falls back to 16, the main colour.
    settings->settings.wCol = color && lib ? lib->colorCode(color) : 16;
    if (!quiet)
        settings->markChanged();
}

void TSpringSectionMetaLine::addInfoTexts(TString& out) const {
    out += TString("  NR=") + TString(long(std::abs(genIndex)));
    out += TString("PROP=") + autoText(proportion);
    out += TString(" WND=") + autoText(windingCnt);
}

// Joins the values that shape the mesh into one text, so sections that agree in all of them get
// the same key. A new setting that alters the mesh has to be added here, or differing sections
// would share a key.
void TSpringSectionMetaLine::buildMeshKey(TString& out) const {
    const TSpringGenMetaLine* meta = settingsMeta();
    // Without a settings meta the defaults are used, so the key keeps the same fields in the same
    // order.
    const TSpringSettings s = meta ? meta->settings.effective() : TSpringSettings();
    std::string key = std::to_string(s.wCol);
    // The blank keeps neighbouring values apart; without it 1 and 23 would read the same as 12 and
    // 3.
    auto add = [&](const TString& t) { key += " " + t.toUtf8(); };
    add(TString(long(s.wRes)));
    add(s.wDia.getText(2, true, false, true));
    add(TString(long(s.cRes)));
    add(s.cDia.getText(2, true, false, true));
    add(TString(s.cRoll, 2, true, false));
    add(TString(proportion, 2, true, false));
    add(TString(windingCnt, 2, true, false));
    // Points go in by file order, so moving one or swapping two different ones changes the key.
    for (const TLDLineBase* line : springDescribingMetas(getSubFile(), metaSpringPoint))
        if (auto* p = dynamic_cast<const TSpringPointMetaLine*>(line))
            add(TString(p->posOri, true, true, 3, true, false));
    out = TString(key.c_str());
}

// ---------------------------------------------------------------- settings

bool TSpringSettings::clampValues() {
    bool cut = false;
    for (int* r : {&wRes, &wResLD, &cRes, &cResLD}) {
        // Raising a low resolution to 4 is silent; only a cut at the upper limit is reported
        // through the return value.
        if (*r <= 3)
            *r = 4;
        if (*r > kSpringMaxResolution) {
            *r = kSpringMaxResolution;
            cut = true;
        }
    }
    // A percentage keeps its number and becomes LDU, so 50% turns into 50 LDU. This comes first so
    // that the raise to the minimum does not meet a percent unit.
    for (TUnitValue* d : {&wDia, &cDia}) {
        if (d->unit == unitPercent)
            *d = TUnitValue(d->value, unitLdu);
        // Raised to 1 LDU in its own unit (0.2mm becomes 0.4mm).
        if (std::isfinite(d->value))
            d->raiseTo(TUnitValue(1, unitLdu));
        else
            *d = TUnitValue(1, unitLdu);
    }
    // A NaN here would also make operator== report a difference between identical settings.
    if (!std::isfinite(cRoll))
        cRoll = 0;
    return cut;
}

bool TSpringSettings::operator==(const TSpringSettings& o) const {
    return wCol == o.wCol && wRes == o.wRes && wResLD == o.wResLD && wDia == o.wDia && cRes == o.cRes &&
           cResLD == o.cResLD && cDia == o.cDia && cRoll == o.cRoll && sepMesh == o.sepMesh;
}

// The result tells the caller whether anything really changed, so equal settings can be skipped.
bool TSpringSettings::assignIfChanged(const TSpringSettings& other) {
    if (*this == other)
        return false;
    *this = other;
    return true;
}

void TSpringGenMetaLine::parseProperty(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) {
    TPathGenMetaLine::parseProperty(store, reading, log, forFile);
    // The base call comes first because its outcome decides here: a line that failed to parse gets
    // no spring keys read. When writing, only the content type counts.
    if ((reading && textState != tsParsed) || contentType != ckSpring)
        return;  // the keys of spring parts only
    const int p = metaPrecision(*this, forFile);
    TSpringSettings& s = settings;
    store.ioInt(reading, TString("cRes"), s.cRes, s.cRes);
    store.ioInt(reading, TString("cResLD"), s.cResLD, s.cResLD);
    store.ioUnitValue(reading, TString("cDia"), s.cDia, s.cDia, p);
    store.ioDouble(reading, TString("cRoll"), s.cRoll, s.cRoll, p);
    store.ioInt(reading, TString("wRes"), s.wRes, s.wRes);
    store.ioInt(reading, TString("wResLD"), s.wResLD, s.wResLD);
    store.ioUnitValue(reading, TString("wDia"), s.wDia, s.wDia, p);
    store.ioColor(reading, TString("wCol"), s.wCol, s.wCol);
    store.ioBool(reading, TString("sepMesh"), s.sepMesh, s.sepMesh);
    // Clamping must wait until all keys are read. It is skipped on writing, so values set
    // elsewhere are written as they stand.
    if (reading && s.clampValues())
        logIf(log, logLevelWarning, "A resolution above %i is drawn and written with %i.", kSpringMaxResolution,
              kSpringMaxResolution);
}

bool TSpringPointMetaLine::showPropsDialog(TEditManagerSession* session) {
    // The dialog is chosen by a string, so a misspelt name would not show up when compiling.
    return runGenMetaDialog("runAnchorPropsDlg", this, session);
}

bool TSpringCapMetaLine::showPropsDialog(TEditManagerSession* session) {
    return runGenMetaDialog("runPathCapPropsDlg", this, session);
}

bool TSpringSectionMetaLine::showPropsDialog(TEditManagerSession* session) {
    return runGenMetaDialog("runSpringSectionDlg", this, session);
}
