/*
 * Reads a type 1 line into a colour code, a matrix and a reference name, holds them through edits
 * and writes them back as text. parseLine gets the text behind the line type and repairs what it
 * can; settleCorrections then checks that a corrected matrix survives being rounded for the file.
 * buildLineText reuses the tokens of the stored text for numbers not edited, while implyText and
 * impliesText deal with the text that follows from the values alone. Setters open a TLDLineWrite
 * before they touch a field. The placed box is cached and measured again when the target or its
 * generation differs.
 */
#include "ldraw/model/TLDRefLine.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "foundation/TLogManager.h"
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineParser.h"
#include "ldraw/model/TLDReadNumbers.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDrawColorRef.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

bool columnIsZero(const TMatrix& m, int c) { return m.m[0][c] == 0 && m.m[1][c] == 0 && m.m[2][c] == 0; }
bool rowIsZero(const TMatrix& m, int r) { return m.m[r][0] == 0 && m.m[r][1] == 0 && m.m[r][2] == 0; }

enum TMatrixRepair { mrIdentity, mrRepaired, mrFailed };

// What reading does to a rotation whose determinant is 0.
TMatrixRepair repairSingular(TMatrix& matrix) {
    // Handled first, because three zero columns and rows would otherwise end in mrFailed.
    if (matrix.isZero(true)) {
        matrix.set3x3(1, 0, 0, 0, 1, 0, 0, 0, 1);
        return mrIdentity;
    }
    int zeroColumns = 0, zeroRows = 0, column = -1, row = -1;
    for (int i = 0; i < 3; ++i) {
        if (columnIsZero(matrix, i)) {
            ++zeroColumns;
            column = i;
        }
        if (rowIsZero(matrix, i)) {
            ++zeroRows;
            row = i;
        }
    }
    // Just one zero column, or else just one zero row, can be repaired. For a part flattened along
    // y both column 1 and row 1 are zero, and the column goes first. Two equal rows without a zero
    // line, or two zero columns together with two zero rows, are given up and the matrix stays as
    // it was.
    if (zeroColumns == 1)
        matrix.repairColumn(column);
    else if (zeroRows == 1)
        matrix.repairRow(row);
    else
        return mrFailed;
    return mrRepaired;
}

void logRepair(TLogSink* log, TMatrixRepair repair, const TMatrix& before, const TMatrix& after, int decimals) {
    // Asked first, so that no matrix is formatted for a sink that does not want warnings.
    if (!logWanted(log, logLevelWarning))
        return;
    const TString beforeText(before, false, true, decimals, true, true, true);
    switch (repair) {
    case mrIdentity:
        logMessage(log, logLevelWarning, "%s", "Matrix has all zeros, will use identity instead.");
        break;
    case mrRepaired:
        logMessage(log, logLevelWarning, "Invalid matrix detected, corrected from \"%s\" to \"%s\"",
                   beforeText.toNarrow().c_str(),
                   TString(after, false, true, decimals, true, true, true).toNarrow().c_str());
        break;
    default:
        logMessage(log, logLevelWarning,
                   "Invalid matrix \"%s\" detected. It could not be corrected automatically, it might cause "
                   "rendering glitches.",
                   beforeText.toNarrow().c_str());
        break;
    }
}

// The matrix as a save writes it (numbers not edited as read) and the next load reads it back.
TMatrix refLineAsWritten(const TMatrix& m, const TString& readText, int decimals) {
    return writtenMatrix(m, TLDReadNumbers(readText, 1, 12), decimals);
}

// Text of the colour and the twelve matrix numbers: those not edited as read, the others with
// decimals, the rotation with more where rounding would make it singular.
void appendRefNumbers(TString& out, int colorCode, const TMatrix& m, const TString& readText, int decimals) {
    const TLDReadNumbers read(readText, 1, 12);
    // The colour as read is kept when it still stands for the same code; otherwise the code is
    // written in decimal.
    if (!read.appendColour(out, uint32_t(colorCode)))
        out.appendInt(colorCode);
    // The order of the file: the position first, although the matrix holds it in its last row.
    for (int c = 0; c < 3; ++c) {
        out += u' ';
        read.appendNumber(out, c, m.m[3][c], decimals);
    }
    // Found once for all nine values, after which kept tokens still go out unrounded.
    const int rotation = rotationDecimals(m, read, decimals);
    // The column is the outer loop, since the text gives m[0][0], m[1][0], m[2][0] before m[0][1].
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) {
            out += u' ';
            read.appendNumber(out, 3 + 3 * c + r, m.m[r][c], rotation);
        }
}

}  // namespace

TLDRefLine::TLDRefLine(TLDFile* file, const TString& text, TLDSubFile* subFile)
    : TLDLineBase(file, text, lcRef, subFile), TSubFileRef(this) {}

void TLDRefLine::parseLine(const TString& text, TLogSink* log) {
    // Holds for an early return; only a line that gets to the end becomes tsParsed.
    textState = tsMalformed;
    TLDTokenReader reader(text);
    colorCode_ = reader.readInt(16);
    double v[12];
    reader.readDoubles(v, 12, 0);
    if (!std::all_of(v, v + 12, [](double d) { return std::isfinite(d); })) {
        // A number beyond the double range: nothing of the line is used, its text stays.
        matrix_ = TMatrix();
        // The name is still taken, so the line can be told by it although its numbers are not
        // used.
        const TString name(TString::trimmed(reader.rest()));
        setNameOnly(&name);
        boundsDirty = true;
        logIf(log, logLevelError, "Number out of range detected, line will not be used.");
        return;
    }
    matrix_.set(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11]);

    if (matrix_.rotDeterminant() == 0) {  // a NaN is not zero and passes
        // Kept for the log, as the repair works in place.
        const TMatrix before = matrix_;
        const TMatrixRepair repair = repairSingular(matrix_);
        if (repair != mrFailed)
            touch(false);
        logRepair(log, repair, before, matrix_, getDecimals(true));
    }

    // The whole rest of the line is the name, so blanks inside it survive.
    TString name(TString::trimmed(reader.rest()));
    if (name.isEmpty()) {
        logIf(log, logLevelWarning, "Reference has no file name.");
    } else if (name.find(u'/') >= 0) {
        name.replaceChar(u'/', u'\\');
        touch(false);
        logIf(log, logLevelWarning, "Reference uses wrong separator(s), corrected.");
    }
    setNameOnly(&name);
    // Corrected before syncColor, so that the colour object is derived from the code that stays.
    if (colorCode_ == 24) {
        colorCode_ = 16;
        touch(false);
        logIf(log, logLevelWarning, "Type 1 line is using color #24, it will be used as if it was #16.");
    }
    syncColor(true);
    boundsDirty = true;
    textState = tsParsed;
    // Whether a correction survives rounding depends on the decimals a save uses; while these are
    // not known the check is not made here.
    if (writtenDecimalsKnown())
        settleCorrections(log);
}

void TLDRefLine::settleCorrections(TLogSink* log) {
    // Only a parsed line that already counts as changed is checked.
    if (changeState == csUnchanged || textState != tsParsed)
        return;
    const int decimals = getDecimals(true);
    const TString raw = getRawText();
    // The prediction already includes the extra rotation decimals, so with the usual counts it is
    // singular only where even 9 decimals fail, as for a value of 1e-10 that is not kept as read.
    const TMatrix rounded = refLineAsWritten(matrix_, raw, decimals);
    // A matrix singular as it stands reads back as it is: no new correction.
    if (rounded.rotDeterminant() != 0 || matrix_.rotDeterminant() == 0)
        return;
    // Rounded, the matrix_ the line is saved with would be repaired again: repair that one.
    TMatrix repaired = rounded;
    const TMatrixRepair repair = repairSingular(repaired);
    // The repaired matrix must itself survive the rounding, or the next load would repair it once
    // more. Until that is shown matrix_ stays untouched.
    if (repair != mrFailed && refLineAsWritten(repaired, raw, decimals).rotDeterminant() != 0) {
        matrix_ = repaired;
        boundsDirty = true;
        logRepair(log, repair, rounded, matrix_, decimals);
        return;
    }
    // Neither the matrix nor its repaired form would read back unrepaired.
    keepReadText(log, decimals);
}

void TLDRefLine::buildLineText(TString& out, bool forFile) const {
    out = TString("1 ");
    // Held in a local for the whole call, because the number tokens are views into it.
    const TString raw = getRawText();
    appendRefNumbers(out, colorCode_, matrix_, raw, getDecimals(forFile));
    out += u' ';
    out += nameToWrite();
}

bool TLDRefLine::implyText(TString& out) const {
    // Room for ordinary numbers only: a double such as 1e300 needs 301 digits in fixed notation
    // and makes to_chars fail.
    char buf[16 + 12 * 32];
    char* p = buf;
    char* const end = buf + sizeof buf;
    std::to_chars_result r = std::to_chars(p, end, colorCode_);
    auto number = [&](double value) {
        // After a failed to_chars the remaining numbers are skipped, and false is answered before
        // out is touched.
        if (r.ec != std::errc() || r.ptr == end)
            return;
        *r.ptr = ' ';
        // Without a precision this is the shortest text that reads back as the same double, and
        // fixed notation avoids an exponent: 1e-7 becomes 0.0000001.
        r = std::to_chars(r.ptr + 1, end, value, std::chars_format::fixed);
    };
    for (int c = 0; c < 3; ++c)
        number(matrix_.m[3][c]);
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row)
            number(matrix_.m[row][c]);
    if (r.ec != std::errc())
        return false;
    p = r.ptr;
    std::u16string& s = out.str();
    s += u"1 ";
    for (const char* q = buf; q < p; ++q)
        s += char16_t(static_cast<unsigned char>(*q));
    s += u' ';
    s += writtenName().str();
    return true;
}

bool TLDRefLine::impliesText(const TPackedString& packed) const {
    std::string_view text;
    // The line type, the colour and twelve numbers make 14 tokens; what follows them is the name.
    std::string_view tokens[14];
    std::string_view name;
    int count = 0;
    if (!packed.narrowView(text) || !splitSingleBlanks(text, tokens, 14, count, &name) || tokens[0] != "1" ||
        !isIntegerText(tokens[1], colorCode_))
        return false;
    // The name is compared before the numbers, its length first, so that most other texts are
    // turned down cheaply.
    const std::u16string_view written = writtenName().view();
    if (name.size() != written.size())
        return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (char16_t(static_cast<unsigned char>(name[i])) != written[i])
            return false;
    for (int c = 0; c < 3; ++c)
        if (!isShortestText(tokens[2 + c], matrix_.m[3][c]))
            return false;
    // Same order as in implyText: the rotation fills tokens 5 to 13, the last being 5 + 3 * 2 + 2.
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row)
            if (!isShortestText(tokens[5 + 3 * c + row], matrix_.m[row][c]))
                return false;
    return true;
}

std::unique_ptr<TLDLineBase> TLDRefLine::clone(const TMatrix* m, TLDrawColor* color, TLDFile* targetFile,
                                               TLDSubFile* target) const {
    auto copy = std::make_unique<TLDRefLine>(targetFile, TString(), target);
    TLDSubFile* bound = boundSubFile();
    // A main subfile of a file is shared by the copy, which is bound to the same object. Any other
    // bound subfile is looked up by name at the end, so that the copy can find its counterpart
    // from the target's side.
    bool keep = bound && bound->file() && bound->file()->mainSubFile() == bound;
    copy->setWritten(writtenName());
    if (keep) {
        copy->setBound(bound);
        copy->setWritten(copy->nameToWrite());
    }
    TLDLibraryLink* lib = ldservices::library();
    // A given colour replaces the line's own; with no library to ask for its code, the old code
    // stays beside the new object.
    if (color) {
        copy->colorObj_ = color;
        copy->colorCode_ = lib ? lib->colorCode(color) : colorCode_;
    } else {
        copy->colorObj_ = colorObj_;
        copy->colorCode_ = colorCode_;
    }
    copy->matrix_ = m ? *m : matrix_;
    copy->texMapOnly = texMapOnly;
    copy->boundsDirty = true;
    // The copy keeps no read text, so its numbers are written from matrix_ and not from the tokens
    // of the source line.
    copy->rawText.clear();
    copy->textState = tsParsed;
    copy->markChanged();
    // Done last, when the copy is otherwise complete. The subfile's present name goes before the
    // written one, which serves only when the subfile has no name. A reference that is not bound
    // keeps just its written name.
    if (bound && !keep)
        copy->setName(bound->subFileName().isEmpty() ? writtenName() : bound->subFileName(), defaultLog(), true);
    return copy;
}

std::unique_ptr<TLDLineBase> TLDRefLine::newDefault(bool plain, TLDFile* targetFile, TLDSubFile* target) const {
    (void)plain;
    return std::make_unique<TLDRefLine>(targetFile, TString(), target);
}

bool TLDRefLine::isAllowedInSubFile(const TLDSubFile* target, TString* error) const {
    // A part passes before the other tests, so neither its location nor its load state matters.
    if (!target || target->isPart())
        return true;
    bool templateFile = target->file() && isTemplateLocation(target->file()->locationKind());
    if (target->isMeshLevel() || templateFile || target->loadState() == lsMissing) {
        if (error)
            *error = TString("This kind of item is only allowed in parts and models.");
        return false;
    }
    return true;
}

void TLDRefLine::setRefSubFile(TLDSubFile* target) { setSubFile(target, false); }

void TLDRefLine::setRefNameQuiet(const TString& name) { setNameOnly(&name); }

// Resolves the stored spelling again and reports to log; refreshRef does the same silently.
void TLDRefLine::reresolveRef(TLogSink* log) { setName(writtenName(), log, true); }

void TLDRefLine::refreshRef() { reresolveRef(nullLogSink()); }

void TLDRefLine::setRefName(const TString& name) { setName(name, nullLogSink(), false); }

void TLDRefLine::setMatrix(const TMatrix& m) {
    // Must exist before the field changes, and stays open until the holder has been told.
    TLDLineWrite write(*this, ckMatrix);
    matrix_ = m;
    markChanged();
    boundsDirty = true;
    // A line that lies in no subfile has nobody to tell.
    if (TLDSubFile* own = getSubFile())
        own->changed(true, true);
}

bool TLDRefLine::showPropsDialog(TEditManagerSession* session) {
    return ldservices::runLineDialog("runRefPropsDlg", this, session);
}

bool TLDRefLine::isInPartSession() const {
    const TLDSubFile* holder = getSubFile();
    return holder && holder->getSessionDocKind() == dkPart;
}

void TLDRefLine::setRefData(int code, const TMatrix& m, TLDSubFile* target) {
    TLDLineWrite write(*this, ckContent);
    colorCode_ = code;
    matrix_ = m;
    // Bound first, as in clone, so that the name asked for next is that of the new target.
    setBound(target);
    setWritten(nameToWrite());
}

void TLDRefLine::setRefDataByName(int code, const TMatrix& m, const TString& name) {
    TLDLineWrite write(*this, ckContent);
    colorCode_ = code;
    matrix_ = m;
    setNameOnly(&name);
}

void TLDRefLine::setColorObj(TLDrawColor* color, bool quiet) {
    TLDLibraryLink* lib = ldservices::library();
    // No colour means the current main colour here, whereas setRefColor keeps null and ends with
    // code 16.
    if (!color && lib)
        color = lib->getCurMainColor();
    TLDLineWrite write(*this, ckColor, quiet);
    colorObj_ = color;
    colorCode_ = (color && lib) ? lib->colorCode(color) : 16;
    // A quiet change sets the colour without marking the line as changed.
    if (!quiet)
        markChanged();
}

void TLDRefLine::setRefColor(TLDrawColor* color) {
    TLDLineWrite write(*this, ckColor);
    colorObj_ = color;
    syncColor(false);
}

// Makes the code and the object agree again: after reading, the code decides; after an edit, the
// object does. No object, or no library to ask, gives 16.
void TLDRefLine::syncColor(bool fromCode) {
    TLDLibraryLink* lib = ldservices::library();
    if (fromCode) {
        TLDrawColorRef ref(colorCode_);
        ref.resolve();  // 16 and 24 inherit: no colour object
        colorObj_ = ref.color;
    } else {
        colorCode_ = (colorObj_ && lib) ? lib->colorCode(colorObj_) : 16;
    }
}

void TLDRefLine::writeSourceText(TTextRunWriter& writer, int mode) const {
    // The writer can end the output after any run or gap by answering false.
    if (!writer.addRun(TString("1"), "LDrawHL_lineType") || !writer.advance(1))
        return;
    if (!writer.addRun(TString(long(colorCode_)), "LDrawHL_colNr") || !writer.advance(2))
        return;
    // Mode 1 leaves out the matrix. Otherwise the numbers come from matrix_ with the file's
    // decimals, without the kept tokens and extra rotation decimals of buildLineText.
    if (mode != 1) {
        int decimals = fileDecimals();
        if (!writer.addRun(ldrawMatrixText(matrix_, decimals, mtPosition), "LDrawHL_pos") || !writer.advance(2))
            return;
        if (!writer.addRun(ldrawMatrixText(matrix_, decimals, mtRotation), "LDrawHL_ori") ||
            !writer.advance(1))
            return;
    }
    TString name;
    getRefName(name);
    writer.addRun(name, "LDrawHL_str");
}

bool TLDRefLine::getBounds(const TBoundBox*& out) {
    const TLDSubFile* target = boundSubFile();
    // The box holds for one target at one generation. A null bounds_ is tested before it is read,
    // and a target that calls its own bounds stale forces a new measurement too.
    if (boundsDirty || !bounds_ || target != bounds_->of ||
        (target && (target->boundsStale() || target->boundsGeneration() != bounds_->generation)))
        refreshBounds();
    // The box belongs to this line and is set even when the answer is false; it may then be
    // incomplete, and the next call measures again.
    out = &bounds_->box;
    return !boundsDirty;
}

void TLDRefLine::refreshBounds() {
    TLDSubFile* target = boundSubFile();
    if (!bounds_)
        bounds_ = std::make_unique<TMeasured>();
    bounds_->box.clear();
    bounds_->of = target;
    if (!target) {
        // Nothing placed: no box (the origin is not part of the model).
        bounds_->generation = 0;
        boundsDirty = false;
        return;
    }
    const bool complete = target->addPlacedBounds(bounds_->box, matrix_);
    // Read after the measuring, so that a generation which moves on meanwhile is the one noted.
    bounds_->generation = target->boundsGeneration();
    // Stays dirty until the target could be measured completely.
    boundsDirty = !complete || target->boundsStale();
}

// A missing target counts as a leaf like a part; a reference that is not bound is neither leaf nor
// alias.
bool TLDRefLine::isRefLeaf() const {
    const TLDSubFile* target = boundSubFile();
    return target && (target->isPartLevel() || target->loadState() == lsMissing);
}

bool TLDRefLine::isRefAlias() const {
    const TLDSubFile* target = boundSubFile();
    return target && target->isRedirected();
}
