// "0 BFC ..." lines: certification, clip state, vertex winding and inversion of the
// next reference. One class serves the four kinds; the metaID tells them apart and is
// decided by the parse (0 while the line is not recognised).
#pragma once

#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/model/TLDLineBase.h"

// Certify states (metaBfcCertify); same numbering as bfcCertifyCaptions.
enum TBfcCertifyState : int32_t {
    bfcCertifyNotSpecified = 0,
    bfcNoCertify = 1,
    bfcCertifyCCW = 2,
    bfcCertifyCW = 3
};

// Clip states (metaBfcClip).
enum TBfcClipState : int32_t {
    bfcNoClip = 0,
    bfcClip = 1,
    bfcClipCW = 2,
    bfcClipCCW = 3
};

class TLDBFCMetaLine : public TLDMetaLineBase {
public:
    TLDBFCMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile)
        : TLDMetaLineBase(file, text, subFile, metaUnknown) {}

    // Given the text behind "BFC": decides the kind and its value. "CERTIFY INVERTNEXT"
    // becomes INVERTNEXT (touched, so the next save writes it right); an unknown first
    // word leaves metaUnknown and tsRefused.
    void parseLine(const TString& text, TLogSink* log) override;
    // "0 BFC" and the sub-keywords; an unrecognised line keeps the words it was read with.
    void buildLineText(TString& out, bool forFile) const override;
    // A new line of this line's kind with default values; none for an unrecognised line.
    std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const override;
    void writeSourceRuns(TTextRunWriter& writer) const override;
    TLDLineKind getLineKind() const override;
    void getDescription(TString& out) const override;
    // Only part level subfiles take BFC lines.
    bool isAllowedInSubFile(const TLDSubFile* subFile, TString* error) const override;
    // "0 !: 0 BFC INVERTNEXT" may stand inside a TEXMAP block.
    bool isTexMapContent() const override { return metaID == metaBfcInvertNext; }

    // Three keyword ids, the first always "BFC", unused ones kwNone.
    void getLineKeywords(TLDKeywordId ids[3]) const;
    // Certify: no certify; clip: CLIP CCW; winding: CCW.
    void setDefaults();
    // The four BFC line kinds (lkBFCCertify to lkBFCInvert); null for any other.
    static std::unique_ptr<TLDBFCMetaLine> newOfKind(TLDLineKind lineKind, TLDFile* file, TLDSubFile* subFile);

    bool isCertify() const { return metaID == metaBfcCertify; }
    bool isClip() const { return metaID == metaBfcClip; }
    bool isWinding() const { return metaID == metaBfcWinding; }
    bool isInvertNext() const { return metaID == metaBfcInvertNext; }
    // Winding lines only: true for CCW.
    bool isCCW() const { return bfcState != 0; }

    // Certify: TBfcCertifyState; clip: TBfcClipState; winding: nonzero for CCW.
    int32_t bfcState = 0;

private:
    TString unknownText;  // the words behind "BFC" of an unrecognised line
};
