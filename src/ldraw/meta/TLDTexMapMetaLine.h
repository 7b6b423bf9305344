// The texture mapping line "0 !TEXMAP START|NEXT <method> <points> [angles] <texture>
// [GLOSSMAP <glossmap>]", "0 !TEXMAP FALLBACK" and "0 !TEXMAP END". Which geometry a line
// governs, and the order of its variants, is checked by the subfile's analysis and render
// preparation; the line makes the projection they apply.
#pragma once

#include <memory>

#include "foundation/TMatrix.h"
#include "ldraw/meta/TTexmapProjection.h"
#include "ldraw/model/TLDLineBase.h"

class TLDTexMapMetaLine : public TLDMetaLineBase {
public:
    enum TVariant : int { tvStart = 0, tvEnd = 1, tvNext = 2, tvFallback = 3, tvUnknown = 4 };
    enum TMethod : int { tmPlanar = 0, tmCylindrical = 1, tmSpherical = 2, tmUnknown = 3 };

    TLDTexMapMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile)
        : TLDMetaLineBase(file, text, subFile, metaTexMap) {
        reset();
    }

    // Given the text behind "!TEXMAP". An unknown variant or projection keeps the line as read,
    // with a warning; a word behind the texture name other than GLOSSMAP is kept with a warning.
    void parseLine(const TString& text, TLogSink* log) override;
    void buildLineText(TString& out, bool forFile) const override;
    // An empty line of the END variant.
    std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const override;
    void writeSourceRuns(TTextRunWriter& writer) const override;
    // Only in part level subfiles.
    bool isAllowedInSubFile(const TLDSubFile* subFile, TString* error) const override;

    // Where the library finds the texture and the gloss map now; empty where not found.
    struct TLocatedFiles {
        TString texture;
        TString gloss;
    };
    TLocatedFiles locateFiles() const;

    // The projection of a START or NEXT line under the accumulated reference matrix; none for
    // an unknown projection or when its texture can not be had. Locates the texture file into a
    // value of its own and writes nothing of the line, so preparation workers may call it.
    std::unique_ptr<TTexmapProjection> createProjection(const TMatrix& matrix) const;

    TVariant variant = tvEnd;
    TMethod projection = tmPlanar;
    TString textureName;  // as written
    TString glossName;
    TString extraText;  // unrecognised text behind the texture name, written back
    TPoint3 p1, p2, p3;
    double angle1 = 0;
    double angle2 = 0;

private:
    void reset();
    // The words behind "!TEXMAP" as rebuilt.
    TString variantText(int decimals) const;
};
