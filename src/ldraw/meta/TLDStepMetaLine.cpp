/*
 * Translates step lines between their text and a TRotStepInfo. The kind in info decides
 * everything: rotStepNone is a plain STEP, the values above it up to rotStepEnd are ROTSTEP forms,
 * and rotStepEnd has no angles. The constructor sets a first kind from the keyword, parseLine
 * relies on it and then refines it, and building and colouring read the result.
 */
#include "ldraw/meta/TLDStepMetaLine.h"

#include "foundation/TLogManager.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/meta/TLDVocabulary.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"

void TLDStepMetaLine::parseLine(const TString& text, TLogSink* log) {
    (void)log;
    // Set first because a plain STEP and "END" both return early.
    textState = tsParsed;
    if (info.kind == rotStepNone)
        return;
    int next = 0;
    // Tested before the angles, or "END" would be taken for an unreadable first angle.
    if (text.wordAt(0, next).equals(TString(rotStepKindKeys[rotStepEnd]), true)) {
        info.kind = rotStepEnd;
        return;
    }
    info.parse(text);
    info.clamp();
    // The scan starts again from the front and skips by words, so an unreadable angle still takes
    // up its place. In "0 90 0 ADD" three passes skip the angles and the fourth word is "ADD".
    next = 0;
    for (int i = 0; i < 3; ++i)
        text.wordAt(next, next);  // behind the third angle
    const int kind = findInTable(text.wordAt(next, next), rotStepKindKeys, rotStepRel, true);
    // The range test also turns a match on the rotStepNone entry into REL, so a ROTSTEP line never
    // becomes a plain STEP by parsing.
    info.kind = kind > rotStepNone && kind <= rotStepEnd ? kind : rotStepRel;
}

void TLDStepMetaLine::buildLineText(TString& out, bool forFile) const {
    (void)forFile;
    if (info.kind <= rotStepNone) {
        out = TString("0 STEP");
        return;
    }
    // Must come before the table access at the end, which a kind above rotStepEnd would overrun.
    // The line is still written as a step.
    if (info.kind > rotStepEnd) {
        logShouldNotHappen("TLDStepMetaLine::buildLineText");
        out = TString("0 STEP");
        return;
    }
    out = TString("0 ROTSTEP ");
    if (info.kind != rotStepEnd) {
        for (double a : {info.x, info.y, info.z}) {
            out.appendFloat(a, 6, true, true);
            // The blank behind each angle also separates the last one from the type word.
            out += u' ';
        }
    }
    out += rotStepKindKeys[info.kind];
}

std::unique_ptr<TLDStepMetaLine> TLDStepMetaLine::newOfKind(TLDLineKind lineKind, TLDFile* file, TLDSubFile* subFile) {
    if (lineKind != lkStep && lineKind != lkRotStep)
        return nullptr;
    return std::make_unique<TLDStepMetaLine>(file, TString(), subFile, lineKind == lkRotStep);
}

std::unique_ptr<TLDLineBase> TLDStepMetaLine::newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const {
    // The constructor asks for a rotated step, the opposite of plain, hence the negation.
    return std::make_unique<TLDStepMetaLine>(file, TString(), subFile, !plain);
}

void TLDStepMetaLine::writeSourceRuns(TTextRunWriter& writer) const {
    // A kind beyond rotStepEnd is shown as a plain STEP, as buildLineText writes it, and never
    // reaches the key table.
    const bool rot = info.kind > rotStepNone && info.kind <= rotStepEnd;
    if (!writer.addRun(TString("0"), "LDrawHL_lineType") || !writer.advance(1) ||
        !writer.addRun(keywordText(rot ? kwRotStep : kwStep), "LDrawHL_step") || !rot)
        return;
    if (info.kind == rotStepEnd) {
        if (writer.advance(1))
            writer.addRun(TString(rotStepKindKeys[rotStepEnd]), "LDrawHL_metaParam");
        return;
    }
    for (double a : {info.x, info.y, info.z})
        if (!writer.advance(1) || !writer.addRun(TString(a, 2, true, true), "LDrawHL_pos"))
            return;
    if (writer.advance(1))
        writer.addRun(TString(rotStepKindKeys[info.kind]), "LDrawHL_metaValue");
}

void TLDStepMetaLine::getDescription(TString& out) const {
    // The step number comes from the subfile's step list, so without a loaded subfile only the
    // general wording is possible.
    if (!getSubFile() || getSubFile()->loadState() == lsMissing) {
        out = TString(isRotStep() ? "Rotated building step meta." : "Building step meta.");
        return;
    }
    out.clear();
    out += "Step meta indicating the end of building step ";
    // Looked up from the line's current index at each call rather than kept in the line.
    out.appendInt(getSubFile()->stepList().stepOfLine(getIndex()));
    out += ".";
}

bool TLDStepMetaLine::isAllowedInSubFile(const TLDSubFile* subFile, TString* error) const {
    if (!subFile || !subFile->generator())
        return true;
    if (error)
        *error = TString(u"Step meta's aren\u2019t allowed in this kind of subfile.");
    return false;
}

bool TLDStepMetaLine::passesFilter(const TLDLineFilter& filter, TLDFilterCase filterCase) const {
    // Bit value 2 alone does not let a step through: mask 2 leaves 0 and hides it, mask 3 leaves 1
    // and shows it. A step filter that is off passes every step line.
    if (filterCase == fcFirst)
        return !filter.firstStepOn || (filter.firstStepMask & ~2u) != 0;
    return !filter.secondStepOn || (filter.secondStepMask & ~2u) != 0;
}

bool TLDStepMetaLine::showPropsDialog(TEditManagerSession* session) {
    // The dialog is chosen by this string, which the compiler cannot check when either side is
    // renamed.
    return ldservices::runLineDialog("runStepMetaDlg", this, session);
}
