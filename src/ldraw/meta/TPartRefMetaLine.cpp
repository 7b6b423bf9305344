#include "ldraw/meta/TPartRefMetaLine.h"

#include "foundation/TLogManager.h"
#include "ldraw/model/TLDPartMeasure.h"
#include "ldraw/model/TLDServices.h"

void TPartRefMetaLineBase::propsIO(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) {
    (void)log;
    (void)forFile;
    if (reading) {
        TString name = partRef.writtenName();
        store.ioString(true, partKey, name, partRef.writtenName());
        if (name != partRef.writtenName())
            partRef.setNameOnly(&name);
        return;
    }
    TString name = partRef.nameToWrite();
    store.ioString(false, partKey, name, TString());
}

bool TPartRefMetaLineBase::getTransformedBounds(TBoundBox& out, const TMatrix* matrix) {
    TLDSubFile* part = getRefSubFile();
    TLDPartMeasure* measure = ldservices::partMeasure();
    if (!part)
        return true;
    TBoundBox box;
    if (!measure || !measure->partBounds(part, box) || !box.valid)
        return false;
    const TMatrix* own = getMatrix();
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
        boundsStale = false;
        return;
    }
    if (measure->boundsStale(part))
        measure->updateDeps(part);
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

void TPlacedPartRefMetaLineBase::setMatrix(const TMatrix& matrix) {
    posOri = matrix;
    markChanged();
    boundsStale = true;
    notifyChanged(false);
}

TLDrawColor* TPlacedPartRefMetaLineBase::getColor() const {
    if (colorCode != 16)
        return color;
    TLDLibraryLink* lib = ldservices::library();
    return lib ? lib->getCurMainColor() : nullptr;
}

void TPlacedPartRefMetaLineBase::setColor(TLDrawColor* newColor, bool quiet) {
    TLDLibraryLink* lib = ldservices::library();
    colorCode = newColor && lib ? lib->colorCode(newColor) : 16;
    color = colorCode == 16 ? nullptr : newColor;
    if (!quiet)
        markChanged();
}

void TPlacedPartRefMetaLineBase::propsIO(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) {
    if (reading) {
        if (store.hasKey(TString("color"))) {
            store.ioColor(true, TString("color"), colorCode, colorCode);
            TLDLibraryLink* lib = ldservices::library();
            color = colorCode == 16 || !lib ? nullptr : lib->getColor(colorCode);
        }
    } else {
        store.ioColor(false, TString("color"), colorCode, 16);
    }
    store.ioMatrix(reading, TString("posOri"), posOri, posOri, false, 3);
    if (reading)
        boundsStale = true;
    TPartRefMetaLineBase::propsIO(store, reading, log, forFile);
}
