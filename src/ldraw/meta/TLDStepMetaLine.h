// "0 STEP" and "0 ROTSTEP ..." lines, and the rotation a ROTSTEP gives the view.
#pragma once

#include "foundation/TMatrix.h"
#include "ldraw/model/TLDLineBase.h"

// Kinds of a step line; the ROTSTEP type words are rotStepKindKeys.
enum TRotStepKind : int32_t {
    rotStepNone = 0,  // plain STEP
    rotStepAbs = 1,
    rotStepRel = 2,
    rotStepAdd = 3,
    rotStepEnd = 4
};

// The rotation of a step line: three angles in degrees (about X, Y and Z) and how they
// combine with the view orientation built up by the steps before.
struct TRotStepInfo {
    int32_t kind = rotStepNone;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    // Rx(x) * Ry(y) * Rz(z) for column vectors, stored in the row-vector convention.
    void getMatrix(TMatrix& out) const;
    // The orientation after this step: ABS R, REL R * base, ADD current * R, END base;
    // a plain step leaves current as it is.
    void apply(TMatrix& current, const TMatrix& base) const;
    // Each angle into -360..360.
    void clampAngles();
    // The angles whose matrix is the rotation part of m, rounded to whole multiples of
    // step degrees when step is above 0, then clamped.
    void anglesFromMatrix(const TMatrix& m, double step);
    // Takes the angles from a view the way apply would reproduce it: ABS from view,
    // REL from view * base^-1, ADD from current^-1 * view. A plain or END step becomes
    // ABS when makeAbsolute is set, else nothing happens and the answer is false.
    // A step of 0 or less counts as 1.
    bool setFromView(const TMatrix& view, const TMatrix& current, const TMatrix& base, bool makeAbsolute,
                     double step);
};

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
