/*
 * Reads, writes, edits and draws the cylinder, clip, finger and generic snap metas. For each,
 * parseProperty moves values between the key store and the fields, and a line it cannot use is
 * recorded in textState. createSnapInfos turns the fields into snap infos with sizes converted by
 * snapHundredths, and adds them to a list. createPropsObj and assignProps exchange the same fields
 * with the property objects, partly as text that runs through the same parsers as a file line.
 * emitPreview draws straight from the fields, stacking sections and fingers downwards along Y.
 */
#include "ldraw/meta/TSnapShapeMetas.h"

#include <cmath>

#include "foundation/TLogManager.h"
#include "ldraw/meta/TSnapPropsObj.h"
#include "ldraw/meta/TSnapText.h"

// The position in each of these tables is the value stored in the fields, so reordering a table
// changes the meaning of caps, shapes and bounding kinds. A search that finds nothing yields 5,
// the table size.
const char* const snapCapsNames[5] = {"one", "two", "none", "A", "B"};
const char* const snapShapeNames[5] = {"R", "A", "S", "L_", "_L"};
const char* const snapBoundNames[5] = {"pnt", "box", "cube", "cyl", "sph"};

namespace {

// The indexes are the values of matchKind and placementKind, so "size" is 2 and "free" is 1.
const char* const matchNames[3] = {"group", "shape", "size"};
const char* const placementNames[2] = {"abs", "free"};

// The index of a word in a table ignoring case, else count.
int findWordNoCase(const TString& word, const char* const* names, int count) {
    for (int i = 0; i < count; ++i)
        if (word.equals(TString(names[i]), true))
            return i;
    return count;
}

void ioDoubleText(TIniValueIO& store, bool reading, const char* key, double& v, double def) {
    if (reading) {
        const TString text = store.getValue(TString(key), TString());
        // A missing key gives the default, but a key with a bad or non-positive number does not;
        // callers that need a positive value check it themselves.
        v = text.isEmpty() ? def : snapNumber(text);
    } else {
        store.setValue(TString(key), TString(snapNumberText(v)));
    }
}

// A flag written only when it differs from its default.
void ioFlag(TIniValueIO& store, bool reading, const char* key, bool& v, bool def) {
    if (reading)
        v = store.getBool(TString(key), def);
    else
        store.setValue(TString(key), v == def ? TString() : TString(v ? "true" : "false"));
}

}  // namespace

// ---- SNAP_CYL

std::unique_ptr<TLDLineBase> TSnapCylMetaLine::newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const {
    (void)plain;
    return std::make_unique<TSnapCylMetaLine>(file, TString(), subFile);
}

void TSnapCylMetaLine::setDefaultSecs() {
    // One entry in shapes goes with two in sizes: the radius at 2 * i and the length at 2 * i + 1.
    // Code that changes one vector must keep the other in step.
    shapes.assign(1, ssRound);
    sizes = {6, 4};
}

void TSnapCylMetaLine::parseSecs(const TString& text, TLogSink* log) {
    // Splits the text into triples: "R 8 4 A 6 20" gives shapes 0 and 1 and sizes 8, 4, 6, 20. An
    // empty text is accepted with a warning and the default section, while a bad section sets
    // textState.
    shapes.clear();
    sizes.clear();
    const std::vector<TString> tokens = snapTokens(text);
    if (tokens.empty()) {
        if (logWanted(log, logLevelWarning))
            logMessage(log, logLevelWarning, "Line has no section information, using default dummy values.");
        setDefaultSecs();
        return;
    }
    for (size_t i = 0; i < tokens.size(); i += 3) {
        // An unknown word is stored as 5 and refused further down, after all sections have been
        // read.
        shapes.push_back(findWordNoCase(tokens[i], snapShapeNames, 5));
        // A missing radius or length reads 0, which the checks below refuse.
        sizes.push_back(i + 1 < tokens.size() ? snapNumber(tokens[i + 1]) : 0);
        sizes.push_back(i + 2 < tokens.size() ? snapNumber(tokens[i + 2]) : 0);
    }
    const int n = int(shapes.size());
    // Sets the state and logs, but leaves shapes and sizes as read. They may still hold the
    // unknown shape value 5.
    auto fail = [&](TLDTextState state, const char* message) {
        textState = state;
        if (logWanted(log, logLevelError))
            logMessage(log, logLevelError, "%s", message);
    };
    // The loop tests the shape of the section after the current one, so the first section needs
    // this test of its own.
    if (shapes[0] == 5)
        return fail(tsUnsupported, "Unknown shape in secs parameter, skipping line.");
    for (int i = 0; i < n; ++i) {
        const int s = shapes[size_t(i)];
        // A "L_" section needs a plain section right after it, so it is refused at the end or
        // before another lock: "R 6 4 L_ 6 4" fails here at i = 1.
        if (s == ssLockNext && (i + 1 >= n || isLockShape(shapes[size_t(i + 1)])))
            return fail(tsMalformed, "The lock 'sample next' shape needs a succeeding normal shaped section, will "
                                     "not use line.");
        // The mirror case: "_L" looks back, so it is refused as the first section or after another
        // lock.
        if (s == ssLockPrev && (i == 0 || isLockShape(shapes[size_t(i - 1)])))
            return fail(tsMalformed, "The lock 'sample previous' shape needs a preceding normal shaped section, "
                                     "will not use line.");
        // The negated comparison refuses NaN along with zero and negative sizes.
        if (!(sizes[size_t(2 * i)] > 0) || !(sizes[size_t(2 * i + 1)] > 0))
            return fail(tsUnsupported, "Invalid radius or length information in secs parameter, will not use line.");
        if (i + 1 < n && shapes[size_t(i + 1)] == 5)
            return fail(tsUnsupported, "Unknown shape in secs parameter, skipping line.");
    }
}

TString TSnapCylMetaLine::buildSecsText() const {
    std::string out;
    for (size_t i = 0; i < shapes.size(); ++i) {
        if (i > 0)
            out += "   ";
        // A shape index outside the table is written as "R", which keeps the lookup in range for
        // sections that parseSecs refused.
        out += shapes[i] >= 0 && shapes[i] < 5 ? snapShapeNames[shapes[i]] : "R";
        out += ' ' + snapNumberText(sizes[2 * i]) + ' ' + snapNumberText(sizes[2 * i + 1]);
    }
    return TString(out);
}

void TSnapCylMetaLine::parseProperty(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) {
    if (reading)
        invalidatePreview();
    ioCoreKeys(store, reading);
    // A refused gender ends the reading here, leaving the fields below at their former values.
    if (!ioGender(store, reading, log, "gender", gender))
        return;
    const TString capsKey("caps");
    if (reading) {
        const TString word = store.getValue(capsKey, TString());
        // A missing caps key means index 0, "one".
        caps = word.isEmpty() ? 0 : findWordNoCase(word, snapCapsNames, 5);
        if (caps == 5) {
            // Put back in range before refusing, because writing indexes snapCapsNames with caps.
            caps = 0;
            return refuse(tsUnsupported, log, logLevelError, "Unknown caps, skipping line.");
        }
        parseSecs(store.getValue(TString("secs"), TString()), log);
    } else {
        store.setValue(capsKey, TString(snapCapsNames[caps]));
        store.setValue(TString("secs"), buildSecsText());
    }
    ioFlag(store, reading, "center", center, false);
    ioFlag(store, reading, "slide", slide, false);
    ioCommonKeys(store, reading, log, forFile);
    // An unsupported line stops here, whereas one marked malformed still gets its grid read.
    if (reading && textState == tsUnsupported)
        return;
    grid.ioGridKey(store, reading, log, TString("grid"));
    // A repeating grid and scaling exclude each other. This runs after all keys, so it overrides a
    // scale mode that was read; TSnapCylProps::fixUp keeps the same rule for edited values.
    if (grid.repeats())
        scaleMode = smNone;
}

// Builds one complete info for the grid's minimum corner and clones it for the other cells, so
// sections, derived values and scaling are worked out once.
void TSnapCylMetaLine::createSnapInfos(TSnapInfoList& list, const TMatrix& matrix) {
    const TSnapPlacement at = evaluatePlacement(matrix);
    if (!at.accepted)
        return;
    double x, y, z;
    grid.getMinCorner(x, y, z);
    // The frame of the corner cell, which serves as the base for all the others.
    const TMatrix first = snapCellMatrix(TPoint3(x, y, z), at.matrix);
    auto info = newSnapInfo<TCylSnapInfo>(first);
    info->male = gender == 0;
    info->setCaps(caps);
    info->center = center;
    info->slide = slide;
    for (size_t i = 0; i < shapes.size(); ++i)
        info->sections.push_back({shapes[i], snapHundredths(sizes[2 * i]), snapHundredths(sizes[2 * i + 1])});
    // derive needs the finished sections, and scaling works on the derived info. Both have to be
    // done before cloning, or the other cells would miss them.
    info->derive();
    info->applyScale(at.scaleY, at.scaleR, at.factorY, at.factorR);
    // Cloned before the move below, after which info is empty and the list owns the object.
    const std::unique_ptr<TSnapInfo> proto = info->clone(first);
    // If the list does not take the first cell, the remaining ones are not tried.
    if (!list.add(std::move(info)))
        return;
    const TPoint3 origin(x, y, z);
    bool firstCell = true;
    grid.forEachCell([&](const TPoint3& offset) {
        // The first cell visited is the corner already added above, so it is skipped; adding it
        // again would double its points.
        if (firstCell) {
            firstCell = false;
            return;
        }
        // first already contains the corner offset, so it is subtracted here. With cells at x -10
        // and 10, the second one lies 20 from the first, not 10.
        if (!list.isFull())
            list.add(proto->clone(snapCellMatrix(offset - origin, first)));
    });
}

// ---- SNAP_CLP

std::unique_ptr<TLDLineBase> TSnapClipMetaLine::newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const {
    (void)plain;
    return std::make_unique<TSnapClipMetaLine>(file, TString(), subFile);
}

void TSnapClipMetaLine::parseProperty(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) {
    if (reading)
        invalidatePreview();
    ioCoreKeys(store, reading);
    ioDoubleText(store, reading, "radius", radius, 6);
    ioDoubleText(store, reading, "length", length, 8);
    ioFlag(store, reading, "center", center, false);
    // The default is true here, unlike for the cylinder, so a sliding clip writes an empty value
    // and a fixed one writes "false".
    ioFlag(store, reading, "slide", slide, true);
    ioCommonKeys(store, reading, log, forFile);
}

void TSnapClipMetaLine::createSnapInfos(TSnapInfoList& list, const TMatrix& matrix) {
    // A placement that is not accepted contributes no points at all, and the list stays as it was.
    const TSnapPlacement at = evaluatePlacement(matrix);
    if (!at.accepted)
        return;
    auto info = newSnapInfo<TClipSnapInfo>(at.matrix);
    info->center = center;
    info->slide = slide;
    info->radius = snapHundredths(radius);
    info->length = snapHundredths(length);
    // Scaling acts on the radius and length already converted, so it has to follow their
    // assignment.
    info->applyScale(at.scaleY, at.scaleR, at.factorY, at.factorR);
    list.add(std::move(info));
}

// ---- SNAP_FGR

std::unique_ptr<TLDLineBase> TSnapFgrMetaLine::newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const {
    (void)plain;
    return std::make_unique<TSnapFgrMetaLine>(file, TString(), subFile);
}

void TSnapFgrMetaLine::parseProperty(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) {
    if (reading)
        invalidatePreview();
    ioCoreKeys(store, reading);
    if (!ioGender(store, reading, log, "genderOfs", genderOfs))
        return;
    ioFlag(store, reading, "center", center, true);
    const TString seqKey("seq");
    if (reading) {
        // Emptied before the checks, so no widths of the former line survive a refusal.
        seq.clear();
        const std::vector<TString> tokens = snapTokens(store.getValue(seqKey, TString()));
        if (tokens.empty()) {
            if (logWanted(log, logLevelWarning))
                logMessage(log, logLevelWarning, "Seq parameter must at least one value, using default dummy.");
            // The loop below has no tokens to add in this case, so these three widths are the
            // whole sequence.
            seq = {4, 4, 4};
        }
        // Checked before any number is converted, so an overlong line leaves seq empty.
        if (int(tokens.size()) > maxWidths) {
            return refuse(tsUnsupported, log, logLevelError,
                          "The seq parameter holds more than 256 widths, skipping line.");
        }
        for (const TString& t : tokens) {
            const double v = snapNumber(t);
            seq.push_back(v);
            // One bad width refuses the whole line. assignProps is more lenient and skips such
            // widths.
            if (!(v > 0))
                return refuse(tsMalformed, log, logLevelError, "All seq parameters must be >0, skipping line.");
        }
    } else {
        std::string text;
        for (size_t i = 0; i < seq.size(); ++i)
            text += (i ? " " : "") + snapNumberText(seq[i]);
        store.setValue(seqKey, TString(text));
    }
    ioDoubleText(store, reading, "radius", radius, 6);
    // Tested when reading only; writing passes the field through unchanged.
    if (reading && !(radius > 0))
        return refuse(tsMalformed, log, logLevelError, "Radius must be >0, skipping line.");
    ioCommonKeys(store, reading, log, forFile);
}

void TSnapFgrMetaLine::createSnapInfos(TSnapInfoList& list, const TMatrix& matrix) {
    const TSnapPlacement at = evaluatePlacement(matrix);
    if (!at.accepted)
        return;
    auto info = newSnapInfo<TFgrSnapInfo>(at.matrix);
    info->center = center;
    // The info takes the gender of the first finger, and the following fingers alternate from
    // there.
    info->male = genderOfs == 0;
    std::vector<int> widths;
    for (double w : seq)
        widths.push_back(snapHundredths(w));
    info->setWidths(std::move(widths));
    info->radius = snapHundredths(radius);
    // Y scaling is switched off with a factor of 1, so the finger widths keep their size while the
    // radius may scale.
    info->applyScale(false, at.scaleR, 1, at.factorR);
    list.add(std::move(info));
}

// ---- SNAP_GEN

TString TSnapBounding::toText() const {
    // kind indexes the table directly and must be 0 to 4. The numbers follow in the order
    // parseBounding reads them: a cylinder writes its radius before its length, as in "cyl 6 4",
    // and a point writes the word alone.
    std::string out = snapBoundNames[kind];
    auto add = [&](double v) { out += ' ' + snapNumberText(v); };
    switch (kind) {
    case sbBox: add(x); add(y); add(z); break;
    case sbCube: add(x); break;
    case sbCyl: add(r); add(y); break;
    case sbSphere: add(r); break;
    default: break;
    }
    return TString(out);
}

std::unique_ptr<TLDLineBase> TSnapGenMetaLine::newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const {
    (void)plain;
    return std::make_unique<TSnapGenMetaLine>(file, TString(), subFile);
}

namespace {

// Reads "kind n n n"; false with the message for a bad text.
bool parseBounding(const TString& text, TSnapBounding& b, TLogSink* log, bool& unknownKind) {
    const std::vector<TString> tokens = snapTokens(text);
    // An empty text counts as an unknown kind. A false result with unknownKind unset therefore
    // means that the text has a first token and just its numbers are bad.
    unknownKind = tokens.empty() || findWordNoCase(tokens[0], snapBoundNames, 5) == 5;
    if (unknownKind)
        return false;
    b.kind = findWordNoCase(tokens[0], snapBoundNames, 5);
    // A missing number reads as 0 and fails the tests below, while surplus numbers are ignored.
    auto num = [&](size_t i) { return i < tokens.size() ? snapNumber(tokens[i]) : 0.0; };
    const double a = num(1), c = num(2), d = num(3);
    bool ok = true;
    // The fields of b are filled even when the result is false, so a caller that wants to keep its
    // old bounding must pass a separate object.
    switch (b.kind) {
    case sbPoint: b.x = b.y = b.z = b.r = 0; break;
    case sbBox:
        ok = a > 0 && c > 0 && d > 0;
        // For a box r is the distance from the centre to a corner: sizes 3, 4 and 12 give 13.
        b.x = a; b.y = c; b.z = d; b.r = std::sqrt(a * a + c * c + d * d);
        break;
    case sbCube: ok = a > 0; b.x = b.y = b.z = b.r = a; break;
    // The radius also fills x and z, so the cylinder has an extent on every axis; y takes the
    // length number.
    case sbCyl: ok = a > 0 && c > 0; b.x = b.z = b.r = a; b.y = c; break;
    default: ok = a > 0; b.x = b.y = b.z = b.r = a; break;
    }
    (void)log;
    return ok;
}

}  // namespace

void TSnapGenMetaLine::parseProperty(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) {
    if (reading)
        invalidatePreview();
    ioCoreKeys(store, reading);
    if (!ioGender(store, reading, log, "gender", gender))
        return;
    const TString boundKey("bounding"), matchKey("match"), placeKey("placement"), radiusKey("radius");
    // Converts the older sphere keyword while reading: the meta gets matching by size, free
    // placement and its radius as the bounding size. The bounding, match and placement keys are
    // not consulted on this path.
    if (reading && sphereKeyword) {
        if (logWanted(log, logLevelWarning))
            logMessage(log, logLevelWarning,
                       "The SNAP_SPH meta has been depreciated, meta will be upgraded to SNAP_GEN.");
        matchKind = 2;
        placementKind = 1;
        double r = 6;
        ioDoubleText(store, true, "radius", r, 6);
        // A bad radius falls back to 6 instead of refusing the line.
        if (!(r > 0))
            r = 6;
        bounding = TSnapBounding();
        bounding.x = bounding.y = bounding.z = bounding.r = r;
        // Its value now lives in bounding, so the key must not stay behind in the store.
        store.remove(radiusKey);
        // Cleared so that the next read takes the normal path through the bounding key.
        sphereKeyword = false;
        touch(false);
    } else if (reading) {
        bool unknownKind = false;
        const TString text = store.getValue(boundKey, TString());
        if (!parseBounding(text, bounding, log, unknownKind)) {
            if (unknownKind)
                return refuse(tsUnsupported, log, logLevelError, "Unknown bounding shape, skipping line.");
            // The message may use the first token without a check, because a known kind implies
            // that there is one.
            textState = tsUnsupported;
            if (logWanted(log, logLevelError))
                logMessage(log, logLevelError, "Invalid bounding specs for a shape of %s, skipping line.",
                           snapTokens(text)[0].toUtf8().c_str());
            return;
        }
        // The last argument is the default for a missing key: 1, "shape", here and 0, "abs", for
        // the placement. An unknown word refuses the line.
        if (!store.ioEnumName(true, matchKey, matchKind, matchNames, 3, 1))
            return refuse(tsUnsupported, log, logLevelWarning, "Unknown match kind, skipping line.");
        if (!store.ioEnumName(true, placeKey, placementKind, placementNames, 2, 0))
            return refuse(tsUnsupported, log, logLevelWarning, "Unknown placement kind, skipping line.");
    } else {
        store.setValue(boundKey, bounding.toText());
        store.setValue(matchKey, TString(matchNames[matchKind]));
        store.setValue(placeKey, TString(placementNames[placementKind]));
    }
    ioCommonKeys(store, reading, log, forFile);
    // Scaling along Y needs a height separate from the other sizes, which box and cylinder have.
    // This must follow the reading of the common keys, and normalizeBoundingText keeps the same
    // rule for edited values.
    if (reading && (scaleMode == smYOnly || scaleMode == smYandR) && bounding.kind != sbBox &&
        bounding.kind != sbCyl) {
        if (logWanted(log, logLevelWarning))
            logMessage(log, logLevelWarning,
                       "Scaling of given type not supported for this kind of snap meta, ignoring property.");
        scaleMode = smNone;
    }
}

void TSnapGenMetaLine::createSnapInfos(TSnapInfoList& list, const TMatrix& matrix) {
    const TSnapPlacement at = evaluatePlacement(matrix);
    if (!at.accepted)
        return;
    auto info = newSnapInfo<TGenSnapInfo>(at.matrix);
    // The converted sizes go in before applyScale, which then works on the finished shape.
    info->shape = {bounding.kind, snapHundredths(bounding.x), snapHundredths(bounding.y), snapHundredths(bounding.z),
                   snapHundredths(bounding.r)};
    info->matchKind = matchKind;
    info->placementKind = placementKind;
    info->male = gender == 0;
    info->applyScale(at.scaleY, at.scaleR, at.factorY, at.factorR);
    list.add(std::move(info));
}

// ---- property objects

std::unique_ptr<TSnapPropsObj> TSnapCylMetaLine::createPropsObj(bool filled) const {
    // With filled false the object keeps the defaults of its class; the same holds for the other
    // createPropsObj methods.
    auto p = std::make_unique<TSnapCylProps>();
    if (filled) {
        fillCommonProps(*p);
        p->gender = gender;
        p->caps = caps;
        p->center = center;
        p->slide = slide;
        p->grid = grid;
        // Sections travel as text, so the dialog edits the same notation as the file, and
        // assignProps sends it back through parseSecs.
        p->secsText = buildSecsText();
    }
    return p;
}

void TSnapCylMetaLine::assignProps(const TSnapPropsObj& props) {
    const auto* p = dynamic_cast<const TSnapCylProps*>(&props);
    if (!p)
        return;
    setIdText(p->idText);
    setGroupText(p->groupText);
    // Anything but 1 becomes 0, and caps outside 0 to 4 also become 0, since both later select
    // names and shapes.
    gender = p->gender == 1 ? 1 : 0;
    caps = p->caps >= 0 && p->caps < 5 ? p->caps : 0;
    center = p->center;
    slide = p->slide;
    grid = p->grid;
    // Reset before parseSecs, which changes the state on failure but never sets it back to parsed.
    // This lets an edit revive a line that was refused earlier.
    textState = tsParsed;
    // There is no log here, so a refusal shows in textState alone.
    parseSecs(p->secsText, nullptr);
    assignCommonProps(*p);
}

std::unique_ptr<TSnapPropsObj> TSnapClipMetaLine::createPropsObj(bool filled) const {
    auto p = std::make_unique<TSnapClipProps>();
    if (filled) {
        fillCommonProps(*p);
        p->radius = radius;
        p->length = length;
        p->center = center;
        p->slide = slide;
    }
    return p;
}

void TSnapClipMetaLine::assignProps(const TSnapPropsObj& props) {
    const auto* p = dynamic_cast<const TSnapClipProps*>(&props);
    if (!p)
        return;
    setIdText(p->idText);
    setGroupText(p->groupText);
    // Taken over unchecked; applySnapMetaProp has run fixUp before this, and a direct caller has
    // to supply positive values itself.
    radius = p->radius;
    length = p->length;
    center = p->center;
    slide = p->slide;
    assignCommonProps(*p);
}

std::unique_ptr<TSnapPropsObj> TSnapFgrMetaLine::createPropsObj(bool filled) const {
    auto p = std::make_unique<TSnapFgrProps>();
    if (filled) {
        fillCommonProps(*p);
        p->genderOfs = genderOfs;
        p->radius = radius;
        p->center = center;
        std::string text;
        for (size_t i = 0; i < seq.size(); ++i)
            text += (i ? " " : "") + snapNumberText(seq[i]);
        p->seqText = TString(text);
    }
    return p;
}

void TSnapFgrMetaLine::assignProps(const TSnapPropsObj& props) {
    const auto* p = dynamic_cast<const TSnapFgrProps*>(&props);
    if (!p)
        return;
    setIdText(p->idText);
    setGroupText(p->groupText);
    genderOfs = p->genderOfs == 1 ? 1 : 0;
    radius = p->radius;
    center = p->center;
    // Rebuilds the widths without refusing: bad numbers are skipped, those beyond maxWidths are
    // dropped, and an empty result becomes 4, 4, 4. "4 x 8" gives 4 and 8.
    seq.clear();
    for (const TString& t : snapTokens(p->seqText)) {
        const double v = snapNumber(t);
        if (v > 0 && int(seq.size()) < maxWidths)
            seq.push_back(v);
    }
    if (seq.empty())
        seq = {4, 4, 4};
    assignCommonProps(*p);
}

std::unique_ptr<TSnapPropsObj> TSnapGenMetaLine::createPropsObj(bool filled) const {
    auto p = std::make_unique<TSnapGenProps>();
    if (filled) {
        fillCommonProps(*p);
        p->gender = gender;
        p->boundKind = bounding.kind;
        p->matchKind = matchKind;
        p->placementKind = placementKind;
        const TString text = bounding.toText();
        // Cuts off the kind word, which the object holds as boundKind: "cyl 6 4" leaves "6 4", and
        // "pnt" has no blank and leaves an empty text.
        const int blank = text.findFirstOf(u" ");
        p->boundText = blank < 0 ? TString() : text.mid(blank + 1);
    }
    return p;
}

void TSnapGenMetaLine::assignProps(const TSnapPropsObj& props) {
    const auto* p = dynamic_cast<const TSnapGenProps*>(&props);
    if (!p)
        return;
    setIdText(p->idText);
    setGroupText(p->groupText);
    gender = p->gender == 1 ? 1 : 0;
    // Puts the kind word back in front of the numbers so that parseBounding can read them; a kind
    // out of range is taken as a sphere.
    TString text(snapBoundNames[p->boundKind >= 0 && p->boundKind < 5 ? p->boundKind : int(sbSphere)]);
    text += u' ';
    text += p->boundText;
    bool unknownKind = false;
    // Parsed into a local object, because parseBounding also writes to it on failure. With bad
    // numbers the meta keeps its former bounding.
    TSnapBounding read;
    if (parseBounding(text, read, nullptr, unknownKind))
        bounding = read;
    matchKind = p->matchKind >= 0 && p->matchKind < 3 ? p->matchKind : 1;
    placementKind = p->placementKind == 1 ? 1 : 0;
    assignCommonProps(*p);
}

// ---- previews ----

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Point j of n on a circle of radius r in the XZ plane at height y, starting at +Z.
TVec3 circlePoint(int j, int n, double r, double y) {
    // j may reach or pass n, since the angle simply wraps around; loops use j + 1 to close the
    // circle. With n 16, j 4 is 90 degrees and lies on +X.
    const double a = kTwoPi * j / n;
    return TVec3(float(r * std::sin(a)), float(y), float(r * std::cos(a)));
}

// Two lines across the axis at (x, y, z), along X and along Z, of half size h.
void previewCross(TSnapPreviewSink& sink, bool firstGroup, const TVec3& at, float h, const TVec3& colour) {
    sink.line(firstGroup, at + TVec3(-h, 0, 0), at + TVec3(h, 0, 0), colour);
    sink.line(firstGroup, at + TVec3(0, 0, -h), at + TVec3(0, 0, h), colour);
}

// The closed outline of a cylinder section shape in the XZ plane at y 0.
std::vector<TVec3> sectionOutline(int shape, double r) {
    std::vector<TVec3> pts;
    // q is half the width of an axle arm: a radius of 8 gives arms 4 wide.
    const float R = float(r), q = float(r / 4);
    switch (shape) {
    case 1: {  // axle: a plus of 12 corners
        // The corners run around the outline in order, because callers join each point to the next
        // and the last to the first.
        const float xz[12][2] = {{-R, q}, {-q, q}, {-q, R}, {q, R},   {q, q},   {R, q},
                                 {R, -q}, {q, -q}, {q, -R}, {-q, -R}, {-q, -q}, {-R, -q}};
        for (const auto& c : xz)
            pts.emplace_back(c[0], 0.0f, c[1]);
        break;
    }
    case 2:  // square
        pts = {TVec3(-R, 0, R), TVec3(R, 0, R), TVec3(R, 0, -R), TVec3(-R, 0, -R)};
        break;
    default:
        for (int j = 0; j < 16; ++j)
            pts.push_back(circlePoint(j, 16, r, 0));
        break;
    }
    return pts;
}

}  // namespace

void TSnapCylMetaLine::emitPreview(TSnapPreviewSink& sink) const {
    const int n = int(shapes.size());
    // Guards the indexing below, where each section reads two sizes.
    if (n == 0 || sizes.size() < size_t(2 * n))
        return;
    auto radius = [&](int i) { return sizes[size_t(2 * i)]; };
    auto length = [&](int i) { return sizes[size_t(2 * i + 1)]; };
    double total = 0;
    for (int i = 0; i < n; ++i)
        total += length(i);
    // The stack runs down from y 0, so centring lifts it by half its length: a total of 24 then
    // spans 12 to -12.
    const double lift = center ? total / 2 : 0;
    const bool male = gender == 0;
    // A single cap (0) sits at the start of a male stack and at the far end of a female one. 1
    // caps both ends, 3 the start and 4 the far end.
    const bool capStart = caps == 1 || caps == 3 || (caps == 0 && male);
    const bool capFar = caps == 1 || caps == 4 || (caps == 0 && !male);
    // A male stack (or one capped at its start) on an odd grid hides the axes' negative halves.
    const bool positiveOnly =
        !center && (male || caps == 1 || caps == 3) && grid.count[0] % 2 == 1 && grid.count[2] % 2 == 1;
    sink.addAxes(4, 0, 4, positiveOnly);

    const TVec3 ring = sink.colour(male ? "snap_cylMaleRing" : "snap_cylFemaleRing");
    const TVec3 plainBody = sink.colour(male ? "snap_cylMaleBody" : "snap_cylFemaleBody");
    const TVec3 lockBody = sink.colour("snap_cylLockBody");
    const TVec3 stat = sink.colour("snap_static");
    auto body = [&](int i) { return shapes[size_t(i)] == 3 || shapes[size_t(i)] == 4 ? lockBody : plainBody; };
    // A lock shape takes the outline of its nearest plain neighbour (next for "L_", previous for "_L").
    auto outlineShape = [&](int i) {
        // Steps in the lock's direction past further lock shapes until a plain one turns up. If
        // there is none, the result is 0, a round outline.
        const int dir = shapes[size_t(i)] == 3 ? 1 : shapes[size_t(i)] == 4 ? -1 : 0;
        for (int j = i + dir; dir != 0 && j >= 0 && j < n; j += dir)
            if (shapes[size_t(j)] != 3 && shapes[size_t(j)] != 4)
                return shapes[size_t(j)];
        return dir == 0 ? shapes[size_t(i)] : 0;
    };
    // The cross shows whether an end is capped: 1.25 times the radius when capped, so 10 for a
    // radius of 8, the plain radius for an open male end, and none for an open female end.
    auto endCross = [&](bool capped, double r) { return float(capped ? 1.25 * r : male ? r : 0); };

    // Section i's outline at height y in every grid cell, with body lines up by bodyHeight when
    // a body colour is given, and a cross at each cell's centre when cross is above 0.
    auto drawSection = [&](int i, bool firstGroup, double y, const TVec3& colour, float cross, double bodyHeight,
                           const TVec3* bodyColour) {
        const std::vector<TVec3> outline = sectionOutline(outlineShape(i), radius(i));
        const size_t m = outline.size();
        grid.forEachCellWhile([&](const TPoint3& cell) {
            const TVec3 at(float(cell.x), float(cell.y + lift + y), float(cell.z));
            for (size_t k = 0; k < m; ++k) {
                const TVec3 a = at + outline[k], b = at + outline[(k + 1) % m];
                sink.line(firstGroup, a, b, colour);
                if (bodyColour)
                    sink.line(firstGroup, a, a + TVec3(0, float(bodyHeight), 0), *bodyColour);
            }
            if (cross > 0)
                previewCross(sink, firstGroup, at, cross, colour);
            // Checked once per cell, after the whole outline, so a large grid stops soon after the
            // sink has filled up.
            if (sink.full()) {
                sink.cut = true;  // the remaining cells would add nothing
                return false;
            }
            return true;
        });
    };

    double y = 0;
    // Each pass draws the joint at the top of section i. Sections of length 4 and 10 have their
    // joints at 0 and -4, and the far end at -14 is left to the lines after the loop.
    for (int i = 0; i < n; ++i) {
        if (i == 0) {
            drawSection(0, true, y, stat, endCross(capStart, radius(0)), 0, nullptr);
        } else {
            // Both outlines are drawn at a joint, as the two sections may differ in radius or
            // shape. The finished section also gets its body lines, which reach up by its length
            // to its own top.
            drawSection(i, false, y, ring, 0, 0, nullptr);
            const TVec3 b = body(i - 1);
            drawSection(i - 1, false, y, ring, 0, length(i - 1), &b);
        }
        y -= length(i);
    }
    const TVec3 b = body(n - 1);
    // y now stands at the bottom of the stack, so this closes the last section with its ring, its
    // body lines and the far end's cross.
    drawSection(n - 1, false, y, ring, endCross(capFar, radius(n - 1)), length(n - 1), &b);
}

void TSnapClipMetaLine::emitPreview(TSnapPreviewSink& sink) const {
    sink.addAxes(3, 0, 3, false);
    // The clip hangs down from y 0 unless it is centred: a length of 8 then spans 4 to -4.
    const double top = center ? length / 2 : 0, bottom = top - length;
    // 12 segments of 22.5 degrees from 225 through 360 to 135: open towards -Z.
    auto arc = [&](int i, double y) { return circlePoint(i + 10, 16, radius, y); };
    const TVec3 stat = sink.colour("snap_static"), ring = sink.colour("snap_clipRing"),
                body = sink.colour("snap_clipBody");
    for (int i = 0; i < 12; ++i)
        sink.line(true, arc(i, top), arc(i + 1, top), stat);
    for (int i = 0; i < 12; ++i)
        sink.line(false, arc(i, bottom), arc(i + 1, bottom), ring);
    // Runs to 12 inclusive, since 12 segments have 13 end points on an open arc.
    for (int i = 0; i <= 12; ++i)
        sink.line(false, arc(i, top), arc(i, bottom), body);
}

void TSnapFgrMetaLine::emitPreview(TSnapPreviewSink& sink) const {
    double total = 0;
    for (double w : seq)
        total += w;
    // The fingers are stacked downwards from here, in the order of seq.
    const double top = center ? total / 2 : 0;
    sink.addAxes(3, 0, 3, !center);
    const TVec3 stat = sink.colour("snap_static"), ring = sink.colour("snap_fgrRing"),
                body = sink.colour("snap_fgrBody");
    for (int j = 0; j < 16; ++j)
        sink.line(true, circlePoint(j, 16, radius, top), circlePoint(j + 1, 16, radius, top), stat);
    // The first finger has genderOfs, the others alternate.
    auto male = [&](size_t f) { return (f % 2 == 0) == (genderOfs == 0); };
    for (int j = 0; j < 16; ++j) {
        // Every segment of the circle walks all fingers from the top again, so y has to restart
        // here.
        double y = top;
        for (size_t f = 0; f < seq.size(); ++f) {
            const double bottom = y - seq[f];
            // Male fingers get body lines and female ones appear as gaps between rings. With
            // genderOfs 0 and three widths, the first and third are drawn solid.
            if (male(f))
                sink.line(false, circlePoint(j, 16, radius, y), circlePoint(j, 16, radius, bottom), body);
            sink.line(false, circlePoint(j, 16, radius, bottom), circlePoint(j + 1, 16, radius, bottom), ring);
            y = bottom;
        }
    }
    const float r = float(radius);
    previewCross(sink, true, TVec3(0, float(top), 0), r, stat);
    double y = top;
    // Subtracts before drawing, so the crosses mark the bottom of each finger; the top one was
    // drawn above.
    for (double w : seq) {
        y -= w;
        previewCross(sink, false, TVec3(0, float(y), 0), r, ring);
    }
}

void TSnapGenMetaLine::emitPreview(TSnapPreviewSink& sink) const {
    sink.addAxes(3, 3, 3, false);
    const TVec3 body = sink.colour(gender == 0 ? "snap_genMaleBody" : "snap_genFemaleBody");
    const TSnapBounding& b = bounding;
    // A prism over a closed outline in the XZ plane: bottom, top and vertical edges.
    auto prism = [&](const std::vector<TVec3>& outline, float h) {
        const size_t m = outline.size();
        for (size_t j = 0; j < m; ++j) {
            // Pairs each point with the one before it; for j 0 the modulo gives the last point,
            // which closes the outline.
            const TVec3& p = outline[(j + m - 1) % m];
            const TVec3& q = outline[j];
            sink.line(false, p + TVec3(0, -h, 0), q + TVec3(0, -h, 0), body);
            sink.line(false, p + TVec3(0, h, 0), q + TVec3(0, h, 0), body);
            sink.line(false, q + TVec3(0, -h, 0), q + TVec3(0, h, 0), body);
        }
    };
    switch (b.kind) {
    case sbBox:
    case sbCube: {
        const float x = float(b.x), z = float(b.z);
        // The sizes are half extents, because the prism reaches from -h to h: "box 4 6 8" is drawn
        // 8 wide, 12 high and 16 deep.
        prism({TVec3(-x, 0, -z), TVec3(-x, 0, z), TVec3(x, 0, z), TVec3(x, 0, -z)}, float(b.y));
        break;
    }
    case sbCyl: {
        std::vector<TVec3> circle;
        for (int j = 0; j < 16; ++j)
            circle.push_back(circlePoint(j, 16, b.r, 0));
        // b.y again counts in both directions, so the drawn cylinder is twice that height.
        prism(circle, float(b.y));
        break;
    }
    case sbSphere: {
        for (int k = 1; k <= 14; ++k) {
            // a is the angle from +Y, which gives each ring its height and its radius: k 8 is 90
            // degrees, the equator, with y 0 and the full radius.
            const double a = kTwoPi * k / 32, y = b.r * std::cos(a), rr = b.r * std::sin(a);
            for (int j = 0; j < 16; ++j)
                sink.line(false, circlePoint(j, 16, rr, y), circlePoint(j + 1, 16, rr, y), body);
        }
        // Small crosses of half size 1 mark the two poles, whatever the radius.
        for (float y : {float(b.r), float(-b.r)})
            previewCross(sink, false, TVec3(0, y, 0), 1, body);
        break;
    }
    // A point has no extent, so the axes added at the start are its whole preview.
    default:
        break;
    }
}
