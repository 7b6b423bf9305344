// "0 STEP" and "0 ROTSTEP ..." lines.
#pragma once

#include "ldraw/meta/TRotStepInfo.h"
#include "ldraw/model/TLDLineBase.h"

class TLDStepMetaLine : public TLDMetaLineBase {
public:
    // rotStep: the line was read from "ROTSTEP" (kind ABS until parsed), else plain STEP.
    TLDStepMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile, bool rotStep)
        : TLDMetaLineBase(file, text, subFile, metaStep) {
        info.kind = rotStep ? rotStepAbs : rotStepNone;
    }

    // Given the text behind the keyword. A plain STEP reads nothing; a ROTSTEP reads
    // "END" or three angles (0 when missing or unreadable, clamped into -360..360) and a
    // type word (REL when missing or unknown).
    void parseLine(const TString& text, TLogSink* log) override;
    // "0 STEP", "0 ROTSTEP END" or "0 ROTSTEP <x> <y> <z> ABS|REL|ADD".
    void buildLineText(TString& out, bool forFile) const override;
    // plain: a plain STEP; otherwise a ROTSTEP ABS 0 0 0.
    std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const override;
    void writeSourceRuns(TTextRunWriter& writer) const override;
    TLDLineKind getLineKind() const override { return info.kind <= rotStepNone ? lkStep : lkRotStep; }
    bool endsStep() const override { return true; }
    // "Step meta indicating the end of building step %i." with the line's step number.
    void getDescription(TString& out) const override;
    // Refused in a subfile whose content a generator makes (path and spring parts).
    bool isAllowedInSubFile(const TLDSubFile* subFile, TString* error) const override;
    // The general test, with the filter's step entries in place of its general ones.
    bool passesFilter(const TLDLineFilter& filter, TLDFilterCase filterCase) const override;
    bool showPropsDialog(TEditManagerSession* session) override;

    // lkStep a plain STEP, lkRotStep a ROTSTEP ABS 0 0 0; null for any other kind.
    static std::unique_ptr<TLDStepMetaLine> newOfKind(TLDLineKind lineKind, TLDFile* file, TLDSubFile* subFile);

    bool isRotStep() const { return info.kind > rotStepNone; }
    const TRotStepInfo& rotStep() const { return info; }

    TRotStepInfo info;
};
