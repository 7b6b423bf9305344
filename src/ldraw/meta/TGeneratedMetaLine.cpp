/*
 * Covers the line that marks where generated content starts, and the placement code shared by the
 * point-like describing metas. The marker cannot be inserted or made by default, and a rename in
 * its own file is passed on to its generator. For the points, boundsDirty ties the cached box to
 * posOri: reading a line sets it, and getBounds computes the box again and clears it.
 */
#include "ldraw/meta/TGeneratedMetaLine.h"

#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/model/TGeneratorBase.h"
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"

const char* const kGeneratedRefusal = "This operation is not supported / allowed on dynamic generated content.";

bool TGeneratedMetaLine::isAllowedInSubFile(const TLDSubFile* subFile, TString* error) const {
    (void)subFile;
    if (error)
        *error = TString(kGeneratedRefusal);
    return false;
}

void TGeneratedMetaLine::parseProperty(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) {
    (void)log;
    (void)forFile;
    // Set on writing and not read back, so a value from an earlier save is replaced.
    if (!reading)
        store.setValue(TString("generator"), TString("Zarvo 1.6d"));
    store.ioString(reading, TString("master"), master, TString());
}

std::unique_ptr<TLDLineBase> TGeneratedMetaLine::newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const {
    (void)plain;
    (void)file;
    (void)subFile;
    return nullptr;
}

void TGeneratedMetaLine::onNotify(const TLDDocNotice& notice) {
    if (notice.kind != dnSubFileRenamed && notice.kind != dnFileRenamed)
        return;
    // The block names only its own file's subfiles: a rename in another file leaves it as it is.
    if (notice.file != getFile())
        return;
    if (TGeneratorBase* generator = getGenerator())
        generator->contentRenamed();
}

void TGenPointMetaLineBase::ioGroupAndPlacement(TIniValueIO& store, bool reading, TLogSink* log, bool forFile,
                                                int& group) {
    ioEnumKept(store, reading, "group", group, genEndGroupKeys, gegUnknown);
    // The present matrix is also passed as the default, so a line without "posOri" keeps the
    // placement it has.
    store.ioMatrix(reading, TString("posOri"), posOri, posOri, false, metaPrecision(*this, forFile));
    if (!reading)
        return;
    boundsDirty = true;
    refuseUnknownGroup(group, log);
}

void TGenPointMetaLineBase::setMatrix(const TMatrix& matrix) { writePlacement(posOri, matrix, boundsDirty, false); }

// The points come in pairs, one pair for each line: 0 and 1 along X, 2 and 3 along Z, 4 and 5
// along Y. With half sizes of 5 the first pair is (-5, 0, 0) and (5, 0, 0).
void TGenPointMetaLineBase::crossPoints(TPoint3 out[6]) const {
    const double sx = crossHalfX(), sy = crossHalfY(), sz = crossHalfZ();
    out[0] = {-sx, 0, 0};
    out[1] = {sx, 0, 0};
    out[2] = {0, 0, -sz};
    out[3] = {0, 0, sz};
    out[4] = {0, -sy, 0};
    out[5] = {0, sy, 0};
}

bool TGenPointMetaLineBase::getBounds(const TBoundBox*& out) {
    if (boundsDirty) {
        // Two opposite corners are enough for the box in the meta's own space, from -5 to 5 on
        // each axis by default; posOri then carries it to the placement. The caller gets a pointer
        // to the member, whose content changes with the next computation.
        TBoundBox box;
        box.clear();
        box.addPoint(TPoint3(-crossHalfX(), -crossHalfY(), -crossHalfZ()));
        box.addPoint(TPoint3(crossHalfX(), crossHalfY(), crossHalfZ()));
        bounds.setTransformedBox(&box, posOri);
        boundsDirty = false;
    }
    out = &bounds;
    return true;
}
