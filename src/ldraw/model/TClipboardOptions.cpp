/*
 * Decides which conversions a copy or paste of lines performs and works out the matrices for them.
 * evalCopy or evalPaste sets the applies flags from the actual lines and placements; the keep
 * functions then read those flags together with the choices. configIO moves only the choices, so
 * the flags must be evaluated again for each new set of lines. Both sides share one entries array,
 * split at pasteIgnoreWrkOri, and the reset and evaluation loops depend on that split.
 */
#include "ldraw/model/TClipboardOptions.h"

#include "foundation/TIniValueIO.h"
#include "foundation/TMatrix.h"
#include "ldraw/meta/TLDVocabulary.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"

bool TClipboardOptions::needsQuestion() const {
    for (int e = 0; e < ceCount; ++e)
        if (asks(TClipEntry(e)))
            return true;
    return false;
}

void TClipboardOptions::setFresh() {
    for (int e = 0; e < ceCount; ++e) {
        entries[e].applies = true;
        // Entries 0 to 4 get ccNoThisTime, entry 5 ccAlways and entries 6 to 9 ccNever. The copy
        // entries therefore still ask, and needsQuestion stays true until evalPaste has switched
        // their applies flags off.
        entries[e].choice = e < pasteIgnoreWrkOri ? ccNoThisTime : e == pasteIgnoreWrkOri ? ccAlways : ccNever;
    }
}

void TClipboardOptions::resetCopy() {
    for (int e = copyMoveMainLine; e < pasteIgnoreWrkOri; ++e)
        entries[e] = TClipboardQuestion{true, ccNever};
}

void TClipboardOptions::resetPaste() {
    for (int e = pasteIgnoreWrkOri; e < ceCount; ++e)
        entries[e] = TClipboardQuestion{true, e == pasteIgnoreWrkOri ? ccAlways : ccNever};
}

namespace {

// Stored order; the copy side's invisible-line entry lives for the running program only.
struct StoredKey {
    const char* key;
    TClipEntry entry;
};
const StoredKey storedKeys[] = {
    {"copyMoveMainLine", copyMoveMainLine}, {"copyCorPos", copyCorPos},
    {"copyCorOri", copyCorOri},             {"copyStripSteps", copyStripSteps},
    {"pasteStripNonVis", pasteStripNonVis}, {"pasteIgnoreWrkOri", pasteIgnoreWrkOri},
    {"pasteCorPos", pasteCorPos},           {"pasteCorOri", pasteCorOri},
    {"pasteStripSteps", pasteStripSteps},
};

// Whether a line stays when the strip entries given are on.
bool keptUnlessStripped(const TLDLineBase& line, const TClipboardOptions& options, TClipEntry steps,
                        TClipEntry invisible) {
    // At most one strip entry governs a line, because isInvisibleItem rejects step lines. An entry
    // that does not apply strips nothing, since isOn needs both the flag and a yes.
    if (line.getMetaID() == metaStep)
        return !options.isOn(steps);
    if (isInvisibleItem(line))
        return !options.isOn(invisible);
    return true;
}

// The strip entries apply when the lines hold step lines, respectively other invisible items.
void markStrippable(const std::vector<TLDLineBase*>& lines, TClipboardQuestion& steps, TClipboardQuestion& invisible) {
    bool hasSteps = false;
    bool hasInvisible = false;
    for (const TLDLineBase* line : lines) {
        if (line->getMetaID() == metaStep)
            hasSteps = true;
        else if (isInvisibleItem(*line))
            hasInvisible = true;
    }
    steps.applies = hasSteps;
    invisible.applies = hasInvisible;
}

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
            // The name is read straight into the live choice, so a failed lookup or an index
            // outside 0 to 3 has to put the earlier choice back.
            if (!props.ioEnumName(true, valueKey, choice, yesNoAlwaysNeverKeys, 4, kept) || choice < 0 || choice > 3)
                choice = kept;
        } else {
            // Writing goes through a copy because ioEnumName takes the index by reference; saving
            // leaves the choice alone.
            int value = choice;
            props.ioEnumName(false, valueKey, value, yesNoAlwaysNeverKeys, 4, value);
            store.setValue(key, props.toBracketText());
        }
    }
}

void TClipboardOptions::evalPaste(const TLDLineBase* anchor, const TMatrix& workMatrix,
                                  const std::vector<TLDLineBase*>& added) {
    for (int e = 0; e < pasteIgnoreWrkOri; ++e)
        entries[e].applies = false;
    bool hasPos = false;
    bool hasRot = false;
    if (anchor) {
        if (const TMatrix* m = anchor->getMatrix())
            m->getDeviation(hasPos, hasRot, true, 0.0001);
    }
    // The work orientation matters only when the anchor is itself moved or turned and the work
    // matrix is not close to identity. An unrotated anchor at (10, 0, 0) with an identity work
    // matrix raises pasteCorPos but not this entry. Without an anchor both flags are still false,
    // so none of these three entries applies.
    entries[pasteIgnoreWrkOri].applies = (hasPos || hasRot) && !workMatrix.nearIdentity(true, 0.0001);
    entries[pasteCorPos].applies = hasPos;
    entries[pasteCorOri].applies = hasRot;
    markStrippable(added, entries[pasteStripSteps], entries[pasteStripNonVis]);
}

void TClipboardOptions::evalCopy(const std::vector<TLDLineBase*>& lines, const TLDLineBase* main) {
    for (int e = pasteIgnoreWrkOri; e < ceCount; ++e)
        entries[e].applies = false;
    // Generated content keeps its own line order.
    const TLDSubFile* owner = main ? main->getSubFile() : nullptr;
    const bool movable = owner && !owner->generator();
    const TLDLineBase* first = nullptr;
    for (const TLDLineBase* line : lines)
        if (line->isMovable()) {
            first = line;
            break;
        }
    // Applies when main is not already the first movable line copied: for movable lines B, C it
    // applies with main C but not with main B. If no line is movable, the owner test alone
    // decides; a null main has no owner and so turns the entry off.
    entries[copyMoveMainLine].applies = (!first || first != main) && movable;
    bool hasPos = false;
    bool hasRot = false;
    if (const TMatrix* m = main ? main->getMatrix() : nullptr)
        m->getDeviation(hasPos, hasRot, true, 0.0001);
    entries[copyCorPos].applies = hasPos;
    entries[copyCorOri].applies = hasRot;
    markStrippable(lines, entries[copyStripSteps], entries[copyStripNonVis]);
}

const char* TClipboardOptions::question(TClipEntry e) {
    switch (e) {
    case pasteIgnoreWrkOri:
        return "There is a non zero work orientation active, ignore this for paste?";
    case pasteCorPos:
        return "The main part on the clipboard has position information, remove this?";
    case pasteCorOri:
        return "The main part on the clipboard has rotation information, remove this?";
    case pasteStripSteps:
        return "There are step instructions on the clipboard, remove these?";
    case pasteStripNonVis:
        return "There are invisible (non step) items on the clipboard, remove these?";
    default:
        return "";
    }
}

bool isInvisibleItem(const TLDLineBase& line) {
    const TLDLineCategory c = line.getCategory();
    // The matrix test keeps placed metas out: a meta or filler line with a matrix is not stripped
    // as invisible.
    return (c == lcMeta || c == lcFiller) && line.getMetaID() != metaStep && !line.hasMatrix();
}

bool keepOnCopy(const TLDLineBase& line, const TClipboardOptions& options) {
    return keptUnlessStripped(line, options, copyStripSteps, copyStripNonVis);
}

// main and the extras must not refer to out, which is reset before they are read. pos and ori are
// changed for the caller too, so a following resetMainMatrix should get them as left here.
bool calcCorrection(const TMatrix* main, bool& pos, bool& ori, TMatrix& out, const TMatrix* extra1,
                    const TMatrix* extra2) {
    if (!main)
        pos = ori = false;
    out.setIdentity();
    if (!pos && !ori) {
        if (extra1 && extra2)
            out.mul(*extra1, *extra2);
        else if (extra1 || extra2)
            out = extra1 ? *extra1 : *extra2;
        return extra1 || extra2;
    }
    // Row vectors: the left factor applies first.
    const TPoint3 a = main->pos();
    // Brings the main position to the origin first, so that the transposed rotation turns the
    // content about it. With ori alone the position is added back: for main at (10, 0, 0), a point
    // there goes to the origin, is unmoved by the turn and returns to (10, 0, 0). The transpose
    // undoes the rotation only while the axes are perpendicular and of unit length.
    out.translate(-a.x, -a.y, -a.z);
    if (ori) {
        TMatrix r;
        r.setRotFrom(*main);
        r.transposeRot();
        out.mul(out, r);
        if (!pos)
            out.translate(a.x, a.y, a.z);
    }
    if (extra1)
        out.mul(out, *extra1);
    if (extra2)
        out.mul(out, *extra2);
    return true;
}

// Clears the corrected parts directly instead of multiplying by the matrix from calcCorrection, so
// they come out exact. The extras follow in the same order as there, which keeps the main line in
// step with the rest of the content.
void resetMainMatrix(TMatrix& m, bool pos, bool ori, const TMatrix* extra1, const TMatrix* extra2) {
    if (pos && ori)
        m.setIdentity();
    else if (ori)
        m.resetRotation();
    else if (pos)
        m.setPos(TPoint3{0, 0, 0});
    if (extra1)
        m.mul(m, *extra1);
    if (extra2)
        m.mul(m, *extra2);
}

bool keepOnPaste(const TLDLineBase& line, const TClipboardOptions& options) {
    return keptUnlessStripped(line, options, pasteStripSteps, pasteStripNonVis);
}
