// Bases of the own metas that name a part file: the plain reference and the placed one
// (matrix and colour, so that the meta stands in for a type 1 line).
#pragma once

#include "foundation/TBoundVolume.h"
#include "foundation/TLogManager.h"
#include "foundation/TMatrix.h"
#include "ldraw/meta/TGenContentMetaLine.h"
#include "ldraw/model/TSubFileRef.h"

// The reference of such a meta; the meta writes the name the bound part is reached by.
class TPartRef : public TSubFileRef {
public:
    using TSubFileRef::TSubFileRef;
    using TSubFileRef::nameToWrite;
};

class TPartRefMetaLineBase : public TGenContentMetaLine {
public:
    TPartRefMetaLineBase(TLDFile* file, const TString& text, TLDSubFile* subFile, TLDMetaID metaID)
        : TGenContentMetaLine(file, text, subFile, metaID), partRef(this) {}

    void onNotify(const TLDDocNotice& notice) override { partRef.onNotify(notice); }
    bool refersToSubFile() const override { return true; }
    TLDSubFile* getRefSubFile() const override { return partRef.boundSubFile(); }
    void setRefSubFile(TLDSubFile* subFile) override { partRef.setSubFile(subFile, false); }
    void setRefNameQuiet(const TString& name) override { partRef.setNameOnly(&name); }
    void getRefName(TString& out) const override { out = partRef.writtenName(); }
    void reresolveRef(TLogSink* log) override { partRef.setName(partRef.writtenName(), log, true); }
    void setRefName(const TString& name) override { partRef.setName(name, nullLogSink(), false); }
    void refreshRef() override { reresolveRef(nullLogSink()); }
    // The referenced part's box under the line's matrix (times the given one); true without a part.
    bool getTransformedBounds(TBoundBox& out, const TMatrix* matrix) override;
    // The part name under partKey; written as the bound part is reached, so that it takes
    // the letter case of the file found. Reading only stores the name.
    void parseProperty(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) override;
    // Whether subFile allows this meta's part: a path part for the path metas, a spring part for
    // the spring ones; otherwise false with "Part usage not allowed in this kind of subfile." in
    // reason when given.
    bool checkPartUsage(const TLDSubFile* subFile, TString* reason) const;

    TPartRef partRef;
    TString partKey;  // set by the derived class
};

class TPlacedPartRefMetaLineBase : public TPartRefMetaLineBase {
public:
    TPlacedPartRefMetaLineBase(TLDFile* file, const TString& text, TLDSubFile* subFile, TLDMetaID metaID)
        : TPartRefMetaLineBase(file, text, subFile, metaID) {
        partKey = TString("part");
    }

    bool hasBounds() const override { return true; }
    void invalidateBounds() override { boundsStale = true; }
    // Brought up to date when stale; answers whether they are valid (a missing part has none).
    bool getBounds(const TBoundBox*& out) override;
    bool boundsPending() const override { return boundsStale; }
    bool isObject() const override { return true; }
    bool hasMatrix() const override { return true; }
    const TMatrix* getMatrix() const override { return &posOri; }
    void setMatrix(const TMatrix& matrix) override;
    bool hasColor() const override { return true; }
    // For code 16 the library's current main colour.
    TLDrawColor* getColor() const override;
    // No colour gives code 16; unless quiet the line is marked changed.
    void setColor(TLDrawColor* color, bool quiet) override;
    // "color", "posOri" (full matrix, 3 decimals), then the part name.
    void parseProperty(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) override;

    // bounds = the part's box with its corners under posOri; stays stale while the part's are.
    void updateBounds();
    void markGeometryChanged() {
        boundsStale = true;
        notifyChanged(false);
    }

    int colorCode() const { return colorCode_; }
    TBoundBox bounds;
    bool boundsStale = true;

protected:
    TMatrix* matrixField() override { return &posOri; }

private:
    TMatrix posOri;
    int colorCode_ = 16;
    TLDrawColor* color_ = nullptr;  // not owned; none for 16
};
