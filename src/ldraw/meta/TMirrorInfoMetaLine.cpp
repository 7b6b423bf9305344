/*
 * Stores how a part behaves when mirrored, and computes the mirrored placement and the part to put
 * in its place. The text properties fill a record with a base flip axis, a counterpart rule and
 * corrections of position and orientation. Applying the record turns the placement first, then
 * reflects its position, and finally looks up the counterpart, each step under its own switch.
 * Edits go through change objects or assign, which replaces the whole record and renews dependent
 * users when inheritability changes.
 */
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/meta/TMirrorInfoMetaLine.h"

#include <iterator>
#include <string>

#include "foundation/TLogManager.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/meta/TLDVocabulary.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

const TString baseFlipKey("baseFlip");
const TString counterPartKey("counterPart");
const TString posCorKey("posCor");
const TString oriCorKey("oriCor");
const TString inheritableKey("inheritable");

// These values index counterPartKindKeys and are compared as plain 1 and 2 in findCounterpart, so
// the numbering must stay in step.
const int counterSelf = 0;
const int counterAuto = 1;
const int counterStatic = 2;

}  // namespace

// Copies the line's record first, then sets the owner, falling back to the line's own subfile.
// findCounterpart needs that owner to derive a name in the automatic case.
TMirrorInfo::TMirrorInfo(const TMirrorInfoMetaLine& meta, TLDSubFile* owner) : TMirrorInfo(meta.mirrorInfo) {
    this->owner = owner ? owner : meta.getSubFile();
}

void TMirrorInfo::parseProperty(TIniValueIO& store, bool reading, TLogSink* log, int decimals) {
    const int axisCount = int(std::size(axisKeys));
    if (reading) {
        // baseFlip counts from 1, so 1, 2 and 3 stand for the X, Y and Z flips in apply. An
        // unknown name falls back to 1.
        if (!store.ioEnumName(true, baseFlipKey, baseFlip, axisKeys, axisCount, 1)) {
            if (logWanted(log, logLevelWarning))
                logMessage(log, logLevelWarning, "Unknown baseFlip value, ignoring property.");
            baseFlip = 1;
        }
        counterPartName.clear();
        const TString value = store.getValue(counterPartKey, TString());
        if (value.isEmpty()) {
            counterPartKind = counterAuto;
        } else if (value.findFirstOf(u".") >= 0) {
            counterPartKind = counterStatic;
            counterPartName = value;
        } else if (value.equals(TString(counterPartKindKeys[counterAuto]), true)) {
            counterPartKind = counterAuto;
        } else {
            // A static counterpart needs a file name: the bare word means the part itself.
            counterPartKind = counterSelf;
            if (!value.equals(TString(counterPartKindKeys[counterSelf]), true) &&
                !value.equals(TString(counterPartKindKeys[counterStatic]), true)) {
                // The unknown word is kept although the kind is self: writing prefers the name
                // over the keyword, so the text survives a round trip, while findCounterpart
                // ignores it for this kind.
                counterPartName = value;
                if (logWanted(log, logLevelWarning))
                    logMessage(log, logLevelWarning, "Unknown counterPart value \"%s\", ignoring property.",
                               value.toUtf8().c_str());
            }
        }
    } else {
        store.ioEnumName(false, baseFlipKey, baseFlip, axisKeys, axisCount, 1);
        TString value = counterPartName;
        // Automatic is the default on reading, so it is expressed by leaving the key out. The
        // range check guards the array access that follows.
        if (value.isEmpty() && counterPartKind != counterAuto && counterPartKind >= 0 &&
            counterPartKind < int(std::size(counterPartKindKeys)))
            value = TString(counterPartKindKeys[counterPartKind]);
        if (value.isEmpty())
            store.remove(counterPartKey);
        else
            store.setValue(counterPartKey, value);
    }
    store.ioPoint3(reading, posCorKey, posCor, TPoint3(), decimals);
    store.ioRotation(reading, oriCorKey, oriCor, TMatrix(), decimals);
    store.ioBool(reading, inheritableKey, inheritable, false);
}

std::unique_ptr<TLDLineBase> TMirrorInfoMetaLine::newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const {
    (void)plain;
    return std::make_unique<TMirrorInfoMetaLine>(file, TString(), subFile);
}


void TMirrorInfoMetaLine::parseProperty(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) {
    mirrorInfo.parseProperty(store, reading, log, getDecimals(forFile));
}

bool TMirrorInfoMetaLine::showPropsDialog(TEditManagerSession* session) {
    return ldservices::runLineDialog("runMirrorInfoMetaDlg", this, session, TString("Mirror info properties"));
}

std::unique_ptr<TLDAssignPartChange> TMirrorInfoMetaLine::makeAssignPartChange(TLDSubFile* part,
                                                                             TEditManagerSession* session) {
    (void)session;
    // A part is accepted when it lives in this line's file, or when it is the main subfile of its
    // own file; subfiles inside other files are refused.
    if (!part || (part->file() != getFile() && (!part->file() || part->file()->mainSubFile() != part)))
        return nullptr;
    // The new record starts as a copy, so flip and corrections are kept and only the counterpart
    // changes. The line itself is not modified here; the returned change carries both the old and
    // the new record.
    TMirrorInfo record(*this, nullptr);
    record.counterPartKind = counterStatic;
    record.counterPartName = TLDSubFile::getRefNameFrom(part, getSubFile());
    return std::make_unique<TMirrorInfoChange>(this, TMirrorInfo(*this, nullptr), record);
}

void TMirrorInfoMetaLine::assign(const TMirrorInfo& record) {
    // Compared before the assignment, since afterwards the two would be equal.
    const bool inheritableChanged = record.inheritable != mirrorInfo.inheritable;
    {
        // The inner block ends the write before renewMirrorUsers runs, so the users are renewed
        // from the finished record.
        TLDLineWrite write(*this, ckContent);
        mirrorInfo = record;
        markChanged();
    }
    if (inheritableChanged)
        if (TLDSubFile* own = getSubFile())
            own->renewMirrorUsers();
}

// ---------------------------------------------------------------- mirroring a placement

namespace {

// The rotation of a flip (scale -1) along one axis (0 X, 1 Y, 2 Z).
TMatrix flipAlong(int axis) {
    TMatrix f;
    f.m[axis][axis] = -1;
    return f;
}

TMatrix rotationPart(const TMatrix& m) {
    TMatrix r;
    m.rotationOnly(r);
    return r;
}

// p placed by the rotation and translation of m (row vectors, as LDraw placements compose).
TPoint3 placedPoint(const TPoint3& p, const TMatrix& m) {
    return {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
            p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
            p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
}

double component(const TPoint3& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

bool isOrigin(const TPoint3& p) { return p.x == 0 && p.y == 0 && p.z == 0; }

// "left" for "right" and back, when exactly one of them occurs; false when not.
bool swapSide(std::string& name) {
    // Searches for lower-case words only, so the caller lowers the name first. "wing_left.dat"
    // becomes "wing_right.dat"; a name with both words or neither is left alone.
    const size_t left = name.find("left"), right = name.find("right");
    if ((left == std::string::npos) == (right == std::string::npos))
        return false;
    if (left != std::string::npos)
        name.replace(left, 4, "right");
    else
        name.replace(right, 5, "left");
    return true;
}

}  // namespace

// Returns false with the matrix untouched when the axis is outside 1..3 or no switch is set. True
// does not promise a counterpart: the pointer stays null when none is found or asked for.
bool TMirrorInfo::apply(const TLDMirrorParams& params, TMatrix& matrix, TLDSubFile* from, TLDSubFile*& counterpart,
                        const TPoint3* centre) const {
    counterpart = nullptr;
    const bool rotate = params.switches[0], position = params.switches[1], substitute = params.switches[2];
    if (params.axis < 1 || params.axis > 3 || !(rotate || position || substitute))
        return false;
    const int axis = params.axis - 1;
    // Taken before the matrix changes, because both the centre correction and the reflection below
    // need the original location.
    const TPoint3 pivot = placedPoint(posCor, matrix);
    if (rotate) {
        TMatrix r = rotationPart(matrix);
        // With row vectors the left factor acts first, so the correction turns the part in its own
        // space before the placement's rotation.
        if (!oriCor.isIdentity(true))
            r = rotationPart(oriCor) * r;
        const TPoint3 pos = matrix.pos();
        if (baseFlip >= 1 && baseFlip <= 3) {
            // Two flips cancel each other's handedness, so a proper rotation stays one instead of
            // turning into a mirror image. From the identity, base flip X and mirror axis Y give
            // diag(-1, -1, 1), a half turn about Z.
            r = flipAlong(baseFlip - 1) * r * flipAlong(axis);
            matrix = r;
            matrix.setPos(pos);
            // The part's centre stays where it was placed.
            if (!isOrigin(posCor)) {
                const TPoint3 moved = placedPoint(posCor, matrix);
                // Adds the drift of the centre back. For posCor (10, 0, 0) and that half turn at
                // the origin, the centre moves to -10, so the position becomes 20 and the centre
                // is at 10 again.
                matrix.setPos({pos.x + pivot.x - moved.x, pos.y + pivot.y - moved.y, pos.z + pivot.z - moved.z});
            }
        } else {
            matrix = r;
            matrix.setPos(pos);
            if (!isOrigin(posCor)) {
                const TPoint3 shift = placedPoint(posCor, r);
                matrix.setPos({pos.x + shift.x, pos.y + shift.y, pos.z + shift.z});
            }
        }
    }
    if (position && centre) {
        const double p = component(pivot, axis);
        // Reflects the pivot in the plane through the centre: a pivot at 30 and a centre at 50
        // shift the placement by 40, which brings the pivot to 70. Row 3 of the matrix holds the
        // translation.
        matrix.m[3][axis] += 2 * (component(*centre, axis) - p);
    }
    if (substitute)
        counterpart = findCounterpart(from);
    return true;
}

TLDSubFile* TMirrorInfo::findCounterpart(TLDSubFile* from) const {
    TLDLibraryLink* lib = ldservices::library();
    if (!lib)
        return nullptr;
    TString name;
    bool allowMissing = false;
    // Only the automatic kind derives a name, by swapping sides in the owner's file name; without
    // an owner or a single side word there is no counterpart.
    if (counterPartKind == 1 && owner) {
        std::string lower = owner->subFileName().toUtf8();
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        if (!swapSide(lower))
            return nullptr;
        name = TString(lower, true);
    } else if (counterPartKind == 2 && !counterPartName.isEmpty()) {
        name = counterPartName;
        // Missing files are allowed only for a name given explicitly; a derived name is merely a
        // guess.
        allowMissing = true;
    } else {
        return nullptr;
    }
    TString found;
    return lib->getSubFile(name, TString(), from, found, allowMissing, false);
}
