// The GENERATED meta, which separates the describing metas of a flexible part from the
// generated block behind it (or names the master of a generated sub part), and the bases of
// the describing metas.
#pragma once

#include "foundation/TBoundVolume.h"
#include "foundation/TMatrix.h"
#include "ldraw/meta/TGenContentMetaLine.h"
#include "ldraw/meta/TZarvoMetaLine.h"

// The refusal of an edit that would change generated content or where it starts.
extern const char* const kGeneratedRefusal;

// "0 !ZARVO GENERATED [generator=...] [master=...]".
class TGeneratedMetaLine : public TZarvoMetaLine {
public:
    TGeneratedMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile)
        : TZarvoMetaLine(file, text, subFile, metaGenerated, false) {}

    // "generator" (always this program's version, ignored when read), then "master".
    void parseProperty(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) override;
    std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const override;
    bool allowedInShadowContent() const override { return false; }
    bool isSceneItem() const override { return false; }
    // Written by the generator only: where the first one stands the generated content starts,
    // so a line of this kind from an insertion would turn the lines below it into content.
    bool isAllowedInSubFile(const TLDSubFile* subFile, TString* error) const override;
    bool limitedInSubFile() const override { return true; }
    // A renamed subfile or file: the generated block (which holds sub part and master names) is
    // to be written anew.
    void onNotify(const TLDDocNotice& notice) override;

    TString master;
};

// The point-like describing metas: a placement shown as a small cross.
class TGenPointMetaLineBase : public TGenContentMetaLine {
public:
    TGenPointMetaLineBase(TLDFile* file, const TString& text, TLDSubFile* subFile, TLDMetaID metaID)
        : TGenContentMetaLine(file, text, subFile, metaID) {}

    bool isObject() const override { return true; }
    bool hasMatrix() const override { return true; }
    const TMatrix* getMatrix() const override { return &posOri; }
    void setMatrix(const TMatrix& matrix) override;
    bool hasBounds() const override { return true; }
    void invalidateBounds() override { boundsDirty = true; }
    bool getBounds(const TBoundBox*& out) override;
    bool boundsPending() const override { return boundsDirty; }

    // Half sizes of the cross.
    virtual double crossHalfX() const { return 5; }
    virtual double crossHalfY() const { return 5; }
    virtual double crossHalfZ() const { return 5; }
    // The six end points of the cross's three lines, in the meta's own space.
    void crossPoints(TPoint3 out[6]) const;

    TMatrix posOri;
    TBoundBox bounds;
    bool boundsDirty = true;

protected:
    // The "group" and "posOri" properties; an unknown group leaves the line unsupported.
    void ioGroupAndPlacement(TIniValueIO& store, bool reading, TLogSink* log, bool forFile, int& group);
    TMatrix* matrixField() override { return &posOri; }
};
