/*
 * Gives metas that name a part file their shared reading and writing, bounds and colour. The plain
 * base works out the part's box on request, while the placed one caches it in bounds and refreshes
 * it from getBounds when boundsStale is set. The box comes from the part measure service and
 * colours come from the library link; both may be absent, and each method has an answer for that.
 */
#include "ldraw/meta/TPartRefMetaLine.h"

#include "foundation/TLogManager.h"
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/model/TLDPartMeasure.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"

void TPartRefMetaLineBase::parseProperty(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) {
    (void)log;
    (void)forFile;
    if (reading) {
        TString name = partRef.writtenName();
        store.ioString(true, partKey, name, partRef.writtenName());
        // Without the key, name keeps the present one, and the reference is then not touched.
        if (name != partRef.writtenName())
            partRef.setNameOnly(&name);
        return;
    }
    TString name = partRef.nameToWrite();
    store.ioString(false, partKey, name, TString());
}

bool TPartRefMetaLineBase::checkPartUsage(const TLDSubFile* subFile, TString* reason) const {
    return getMetaID() == metaSpringCap ? checkSpringSubFile(subFile, reason) : checkPathSubFile(subFile, reason);
}

bool TPartRefMetaLineBase::getTransformedBounds(TBoundBox& out, const TMatrix* matrix) {
    TLDSubFile* part = getRefSubFile();
    TLDPartMeasure* measure = ldservices::partMeasure();
    // No part counts as success and leaves out as it was, so the caller has to pass in a box that
    // is usable as it stands.
    if (!part)
        return true;
    TBoundBox box;
    if (!measure || !measure->partBounds(part, box) || !box.valid)
        return false;
    const TMatrix* own = getMatrix();
    // The line's own matrix is the left factor and the given one the right; swapping them would
    // place the box elsewhere.
    TMatrix m = own ? *own : TMatrix();
    if (matrix)
        m = m * *matrix;
    out.setTransformedBox(&box, m);
    return true;
}

void TPlacedPartRefMetaLineBase::updateBounds() {
    TLDSubFile* part = getRefSubFile();
    TLDPartMeasure* measure = ldservices::partMeasure();
    bounds.clear();
    if (!part || !measure) {
        // With nothing to measure, the empty box is the final answer. Clearing the flag keeps
        // getBounds from trying again until the line is invalidated.
        boundsStale = false;
        return;
    }
    if (measure->boundsStale(part))
        measure->updateDeps(part);
    // Asked again because the part can still be stale after updateDeps. The box taken below is
    // then provisional, and the next getBounds call measures anew.
    boundsStale = measure->boundsStale(part);
    TBoundBox box;
    if (!measure->partBounds(part, box) || !box.valid)
        return;
    bounds = box;
    bounds.transform(posOri);
}

bool TPlacedPartRefMetaLineBase::getBounds(const TBoundBox*& out) {
    if (boundsStale)
        updateBounds();
    out = &bounds;
    return bounds.valid;
}

void TPlacedPartRefMetaLineBase::setMatrix(const TMatrix& matrix) { writePlacement(posOri, matrix, boundsStale, false); }

TLDrawColor* TPlacedPartRefMetaLineBase::getColor() const {
    if (colorCode_ != 16)
        return color_;
    TLDLibraryLink* lib = ldservices::library();
    return lib ? lib->getCurMainColor() : nullptr;
}

void TPlacedPartRefMetaLineBase::setColor(TLDrawColor* newColor, bool quiet) {
    TLDLineWrite write(*this, ckColor, quiet);
    TLDLibraryLink* lib = ldservices::library();
    // A missing library gives 16 as well, and color_ is then dropped, so code and pointer agree.
    colorCode_ = newColor && lib ? lib->colorCode(newColor) : 16;
    color_ = colorCode_ == 16 ? nullptr : newColor;
    if (!quiet)
        markChanged();
}

void TPlacedPartRefMetaLineBase::parseProperty(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) {
    if (reading) {
        if (store.hasKey(TString("color"))) {
            store.ioColor(true, TString("color"), colorCode_, colorCode_);
            TLDLibraryLink* lib = ldservices::library();
            // getColor returns this pointer directly for codes other than 16, so it has to follow
            // the code just read.
            color_ = colorCode_ == 16 || !lib ? nullptr : lib->getColor(colorCode_);
        }
    } else {
        store.ioColor(false, TString("color"), colorCode_, 16);
    }
    store.ioMatrix(reading, TString("posOri"), posOri, posOri, false, 3);
    // posOri was filled directly and not through setMatrix, so the cached box is marked stale
    // here.
    if (reading)
        boundsStale = true;
    TPartRefMetaLineBase::parseProperty(store, reading, log, forFile);
}
