/*
 * Turns the text of LDraw edge, triangle, quad and conditional lines into a colour and points, and
 * those fields back into text. Each parseLine first marks the line malformed, reads it through
 * readPoints and sets tsParsed only once the shape proves usable. Conditional lines and quads with
 * a repairable defect are corrected in memory and raised from csUnchanged to csTouched.
 * settleCorrections then checks that the correction survives rounding to the decimals of a save,
 * and otherwise falls back on keepReadText. buildLineText writes the corrected shape, which can
 * have another line type than the one read.
 */
#include "ldraw/model/TLDGeometryLines.h"

#include <charconv>
#include <cmath>
#include <string>
#include <type_traits>

#include "foundation/TLogManager.h"
#include "foundation/TPluckerRay.h"
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/model/TLDLineParser.h"
#include "ldraw/model/TLDReadNumbers.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

constexpr double samePointTolerance = 0.0001;
// 2^128 - 2^103: from here on a double rounds to an infinite float.
constexpr double floatOverflow = 0x1.ffffffp127;

bool same(const TVec3& a, const TVec3& b) { return a.sameAs(b, samePointTolerance); }

// A coordinate with at most `decimals` decimals, but no more than the float needs to read back
// unchanged, so that 24.2 stays 24.2 rather than showing the float's 24.200001. A value that
// is not finite is written as 0, as every number text is.
void appendCoord(TString& out, float v, int decimals) {
    if (!std::isfinite(v))
        v = 0.0f;
    char buf[64];
    // Without a precision, to_chars gives the fewest digits that read back as the same float, and
    // fixed rules out an exponent.
    std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (r.ec == std::errc()) {
        std::string shortest(buf, r.ptr);
        size_t dot = shortest.find('.');
        // With 3 decimals allowed, "24.2" has 4 - 2 - 1 = 1 and is taken as it stands, while
        // "0.123456" has 6 and goes on to be rounded by appendFloat. A whole number has no dot and
        // always passes.
        if (dot == std::string::npos || int(shortest.size() - dot - 1) <= decimals) {
            // Negative zero is finite, so it gets this far and would otherwise be written with its
            // sign.
            if (shortest == "-0")
                shortest = "0";
            out += TString(shortest);
            return;
        }
    }
    out.appendFloat(double(v), decimals, true, true);
}

void appendVec(TString& out, const TVec3& p, int decimals) {
    appendCoord(out, p.x, decimals);
    out += u' ';
    appendCoord(out, p.y, decimals);
    out += u' ';
    appendCoord(out, p.z, decimals);
}

// A point rounded as a save writes it and the next load reads it back.
TVec3 asRounded(const TVec3& p, int decimals) {
    // The rounding goes through appendCoord and back through the parser rather than through
    // arithmetic, so the result carries the very digits a save would write.
    const float in[3] = {p.x, p.y, p.z};
    float out[3];
    for (int i = 0; i < 3; ++i) {
        TString text;
        appendCoord(text, in[i], decimals);
        double value = 0;
        text.parseDouble(value, 0);
        out[i] = float(value);
    }
    return TVec3(out[0], out[1], out[2]);
}

// A point as a save writes it (read as it was when not edited) and the next load reads it back.
TVec3 asWritten(const TVec3& p, const TLDReadNumbers& read, int decimals) {
    // A point still found among the numbers read is written with its old digits, so it must not be
    // rounded here; only a changed point loses decimals.
    return read.findPoint(p, -1) >= 0 ? p : asRounded(p, decimals);
}

// The colour as read when it was not edited, else in decimal.
void appendColour(TString& out, const TLDReadNumbers& read, uint32_t colour) {
    if (!read.appendColour(out, colour))
        out += TString(static_cast<unsigned long>(colour));
}

bool hasDuplicates(const TVec3* points, int count) {
    int pairs = 0, first = -1;
    findDuplicatePoints(points, count, pairs, first);
    return pairs > 0;
}

// Candidate quad orders, tried until one is not twisted.
const int quadOrders[6][4] = {{0, 1, 2, 3}, {0, 2, 1, 3}, {0, 3, 2, 1}, {0, 1, 3, 2}, {0, 2, 3, 1}, {0, 3, 1, 2}};

// What reading makes of four points: the quad state, the point a degenerate quad drops and
// the order (into quadOrders) a usable quad is taken in, -1 when every order is twisted.
struct TQuadForm {
    TLDQuadState state = qsUnusable;
    int removed = -1;
    int order = -1;
};

// Duplicates are looked for before flatness: two or more equal pairs leave no usable shape, and
// exactly one pair leaves a triangle. In the triangle case order stays -1, so the index in removed
// keeps pointing into the points as they were passed.
TQuadForm classifyQuad(const TVec3* p) {
    TQuadForm form;
    int pairs = 0, first = -1;
    findDuplicatePoints(p, 4, pairs, first);
    if (pairs >= 2)
        return form;
    if (pairs == 1) {
        form.state = qsDegenerate;
        form.removed = first;
        return form;
    }
    // Starts as true so that a quad for which no order is accepted ends up as qsNonFlat with order
    // -1, to be split into triangles in the order it was read.
    bool nonFlat = true;
    // Point 0 stays first and the six entries are all the arrangements of the other three; the
    // first accepted one wins, so a good quad keeps its order. Corners (0,0), (1,0), (0,1), (1,1)
    // cross in the first three orders and come right with k = 3, which swaps the last two.
    for (int k = 0; k < 6; ++k) {
        const int* o = quadOrders[k];
        bool nf = false;
        if (quadFlatness(p[o[0]], p[o[1]], p[o[2]], p[o[3]], nf)) {
            form.order = k;
            nonFlat = nf;
            break;
        }
    }
    // Non-flat outranks twisted: a quad that is both is still reordered by applyForm, but is then
    // written as two triangles.
    form.state = nonFlat ? qsNonFlat : form.order == 0 ? qsFlat : qsTwisted;
    return form;
}

// Colour of an edge or conditional line made from generated geometry.
uint32_t computedEdgeColour(const TLineSegmentRecord& r) {
    if (r.hasColor) {
        if (r.kind == 2 || r.kind == 3) {
            // The fraction is cut off, not rounded: 0.5 gives 127.5 and so 0x7F.
            auto byte = [](float c) { return uint32_t(int(c * 255.0f)) & 0xFFu; };
            // LDraw direct colours carry the RGB value in the low 24 bits, with 0x2 in front for
            // opaque and 0x3 for transparent. Red 1, green 0.5, blue 0 and alpha 1 make 0x2FF7F00.
            uint32_t base = r.alpha < 1.0f ? 0x3000000u : 0x2000000u;
            return base | (byte(r.red) << 16) | (byte(r.green) << 8) | byte(r.blue);
        }
        return uint32_t(r.colorCode);
    }
    // Without a colour of its own the segment gets one of LDraw's relative colours: 24, the edge
    // colour, for kinds 2 and 3, and 16, the main colour, for the rest.
    return (r.kind == 2 || r.kind == 3) ? 24u : 16u;
}

}  // namespace

// ---------------------------------------------------------------- TLDPointLine

TLDPointLine::TLDPointLine(TLDFile* file, const TString& text, TLDLineCategory category, TLDSubFile* subFile,
                           int lineType, int pointCount)
    : TLDLineBase(file, text, category, subFile), pointCount(int8_t(pointCount)), lineType(int8_t(lineType)) {}

// Takes the first token as the colour, so the text must come without its line type. Colour and
// points are overwritten even when the result is false; callers must then leave the line
// malformed. The arrays hold 12 numbers, which limits pointCount to 4.
bool TLDPointLine::readPoints(const TString& text, TLogSink* log) {
    TLDTokenReader reader(text);
    colour = reader.readUInt(0);
    double values[12];
    reader.readDoubles(values, pointCount * 3, 0);
    bool finite = true;
    float coords[12];
    for (int k = 0; k < pointCount * 3; ++k) {
        // A NaN fails this comparison as well and lands in the other branch. The test is made on
        // the double, before the cast could turn a large value into infinity.
        if (std::fabs(values[k]) < floatOverflow) {
            coords[k] = float(values[k]);
        } else {
            // The points stay finite even on a line that is rejected.
            coords[k] = 0.0f;
            finite = false;
        }
    }
    for (int i = 0; i < pointCount; ++i)
        points[i] = TVec3(coords[3 * i], coords[3 * i + 1], coords[3 * i + 2]);
    if (!finite)
        logIf(log, logLevelError, "Number out of range detected, line will not be used.");
    return finite;
}

void TLDPointLine::parseLine(const TString& text, TLogSink* log) {
    // Set before reading, so that a line parsed again does not keep tsParsed from an earlier
    // success.
    textState = tsMalformed;
    if (readPoints(text, log))
        textState = tsParsed;
}

TString TLDPointLine::pointsText(const TVec3* pts, int count) const {
    TString t;
    int decimals = fileDecimals();
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            t += u' ';
        t += u'[';
        appendVec(t, pts[i], decimals);
        t += u']';
    }
    return t;
}

void TLDPointLine::appendPoints(TString& out, const TVec3* pts, int count, int decimals) const {
    const TString raw = getRawText();
    // The look-up is described by the type and number count of the line as read, not by count,
    // which is smaller when a corrected line writes fewer points.
    const TLDReadNumbers read(raw, lineType, pointCount * 3);
    for (int i = 0; i < count; ++i) {
        out += u' ';
        read.appendPoint(out, pts[i], i, decimals, appendCoord);
    }
}

// Builds the line from its fields alone, with each float in its shortest exact form and no limit
// on decimals, unlike buildLineText. The text is appended to out, and only after every number
// fitted into the buffer; on false, out is as it was.
bool TLDPointLine::implyText(TString& out) const {
    char buf[16 + 12 * 48];
    char* p = buf;
    char* const end = buf + sizeof buf;
    auto number = [&p, end](auto value, bool space) {
        if (space) {
            if (p == end)
                return false;
            *p++ = ' ';
        }
        // lineType is an int8_t, for which to_chars has an integer overload, so type 2 comes out
        // as the digit and not as a character code.
        const std::to_chars_result r = [&] {
            if constexpr (std::is_floating_point_v<decltype(value)>)
                return std::to_chars(p, end, value, std::chars_format::fixed);
            else
                return std::to_chars(p, end, value);
        }();
        p = r.ptr;
        return r.ec == std::errc();
    };
    if (!number(lineType, false) || !number(colour, true))
        return false;
    for (int i = 0; i < pointCount; ++i)
        if (!number(points[i].x, true) || !number(points[i].y, true) || !number(points[i].z, true))
            return false;
    std::u16string& s = out.str();
    const size_t at = s.size();
    s.resize(at + size_t(p - buf));
    // The buffer holds nothing but digits, signs, dots and blanks, so each byte widens to one
    // UTF-16 unit.
    for (size_t i = 0; i < size_t(p - buf); ++i)
        s[at + i] = char16_t(static_cast<unsigned char>(buf[i]));
    return true;
}

// The counterpart of implyText: compares a stored text token by token with the fields instead of
// building a second string. An edge line must have 2 + 3 * 2 = 8 tokens; the 14 slots are what a
// line with four points needs.
bool TLDPointLine::impliesText(const TPackedString& packed) const {
    std::string_view text;
    std::string_view tokens[14];
    int count = 0;
    if (!packed.narrowView(text) || !splitSingleBlanks(text, tokens, 14, count) || count != 2 + 3 * pointCount ||
        !isIntegerText(tokens[0], lineType) || !isIntegerText(tokens[1], colour))
        return false;
    for (int i = 0; i < pointCount; ++i)
        if (!isShortestText(tokens[2 + 3 * i], points[i].x) || !isShortestText(tokens[3 + 3 * i], points[i].y) ||
            !isShortestText(tokens[4 + 3 * i], points[i].z))
            return false;
    return true;
}

void TLDPointLine::buildLineText(TString& out, bool forFile) const {
    out = TString(long(lineType));
    out += u' ';
    const TString raw = getRawText();
    // The colour needs no coordinates from the text read, hence the number count of 0.
    appendColour(out, TLDReadNumbers(raw, lineType, 0), colour);
    appendPoints(out, points, pointCount, getDecimals(forFile));
}

// Gives the writer the type, the colour and each coordinate as separately styled runs, numbers
// formatted by appendCoord as in the line text. The walk ends as soon as the writer refuses a run
// or an advance.
void TLDPointLine::writeSourceRuns(TTextRunWriter& writer) const {
    if (!writer.addRun(TString(long(lineType)), "LDrawHL_lineType") || !writer.advance(1))
        return;
    if (!writer.addRun(TString(static_cast<unsigned long>(colour)), "LDrawHL_colNr"))
        return;
    static const char* const axisStyles[3] = {"LDrawHL_vecX", "LDrawHL_vecY", "LDrawHL_vecZ"};
    int decimals = fileDecimals();
    for (int i = 0; i < pointCount; ++i) {
        if (i > 0 && !writer.advance(2))
            return;
        const float coords[3] = {points[i].x, points[i].y, points[i].z};
        for (int k = 0; k < 3; ++k) {
            TString number;
            appendCoord(number, coords[k], decimals);
            if (!writer.advance(1) || !writer.addRun(number, axisStyles[k]))
                return;
        }
    }
}

bool TLDPointLine::isAllowedInSubFile(const TLDSubFile* target, TString* error) const {
    // A null target is refused like a subfile that is not at part level. The error text is
    // optional.
    if (target && target->isPartLevel())
        return true;
    if (error)
        *error = TString("This kind of item is only allowed in parts.");
    return false;
}

bool TLDPointLine::showPropsDialog(TEditManagerSession* session) {
    return ldservices::runLineDialog("runLineColorDlg", this, session);
}

void TLDPointLine::getPointCaption(TString& out, int index) const {
    out = TString("Point ");
    out.appendInt(index + 1);
}

// newPoints must hold pointCount entries, all of which are copied. The write scope is opened
// before the first field changes and lasts to the end of the method, so it also spans markChanged
// and the notice to the owning subfile, which may be absent.
void TLDPointLine::setPoints(uint32_t newColour, const TVec3* newPoints) {
    TLDLineWrite write(*this, ckPoints);
    colour = newColour;
    for (int i = 0; i < pointCount; ++i)
        points[i] = newPoints[i];
    markChanged();
    if (TLDSubFile* own = getSubFile())
        own->changed(true, true);
}

// ---------------------------------------------------------------- TLDEdgeLine

TLDEdgeLine::TLDEdgeLine(TLDFile* file, const TString& text, TLDSubFile* subFile)
    : TLDPointLine(file, text, lcEdge, subFile, 2, 2) {}

void TLDEdgeLine::parseLine(const TString& text, TLogSink* log) {
    textState = tsMalformed;
    if (!readPoints(text, log))
        return;
    // Endpoints within the tolerance leave an edge without a direction, and nothing can be
    // repaired, so the line stays malformed.
    if (same(points[0], points[1])) {
        logIf(log, logLevelError, "Duplicate point detected, line will not be used.");
        return;
    }
    textState = tsParsed;
}

std::unique_ptr<TLDLineBase> TLDEdgeLine::newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const {
    (void)plain;
    return std::make_unique<TLDEdgeLine>(file, TString(), subFile);
}

void TLDEdgeLine::setFromSegment(const TLineSegmentRecord& record) {
    // Has to come before the fields change: implyText builds a line's text from these same fields,
    // and after the assignments they no longer describe what was read.
    keepTextAsRead();
    points[0] = record.points[0];
    points[1] = record.points[1];
    colour = computedEdgeColour(record);
    textState = tsParsed;
}

void TLDEdgeLine::getOrientedPoints(TVec3* out, TLDWindingMode mode, int part) const {
    (void)mode;
    (void)part;
    out[0] = points[0];
    out[1] = points[1];
}

// ---------------------------------------------------------------- TCondEdgeLine

TCondEdgeLine::TCondEdgeLine(TLDFile* file, const TString& text, TLDSubFile* subFile)
    : TLDPointLine(file, text, lcCondLine, subFile, 5, 4) {}

// Coinciding endpoints or coinciding control points make the line unusable. A control point that
// falls on an endpoint only makes it static: the line is kept and treated as an ordinary edge.
void TCondEdgeLine::parseLine(const TString& text, TLogSink* log) {
    textState = tsMalformed;
    staticLine = false;
    if (!readPoints(text, log))
        return;
    if (same(points[0], points[1])) {
        logIf(log, logLevelError, "Duplicate line point detected, line will not be used.");
        return;
    }
    if (same(points[2], points[3])) {
        logIf(log, logLevelError, "Duplicate control point detected, line will not be used.");
        return;
    }
    // LDraw shows a conditional line while both control points appear on the same side of it. A
    // control point on an endpoint is on the line from every view, so that test has no answer.
    // With endpoints (0,0,0) and (1,0,0) and a first control point (1,0,0), points[2] equals
    // points[1] and the line becomes static.
    if (same(points[2], points[0]) || same(points[2], points[1]) || same(points[3], points[0]) ||
        same(points[3], points[1])) {
        staticLine = true;
        // Only an unchanged line is raised; a stronger change state must not be lowered to
        // csTouched.
        if (changeState == csUnchanged)
            changeState = csTouched;
        if (logWanted(log, logLevelWarning))
            logMessage(log, logLevelWarning, "Shared control/line point detected, degraded to static line \"%s\".",
                       pointsText(points, 2).toAscii('_').c_str());
    }
    textState = tsParsed;
    // Settling depends on the number of decimals a save will use, so it waits when that is not
    // known yet.
    if (staticLine && writtenDecimalsKnown())
        settleCorrections(log);
}

void TCondEdgeLine::settleCorrections(TLogSink* log) {
    if (!staticLine || changeState == csUnchanged || textState != tsParsed)
        return;
    // Written as an edge line, whose points must stay apart once rounded.
    const int decimals = getDecimals(true);
    const TString raw = getRawText();
    const TLDReadNumbers read(raw, lineType, pointCount * 3);
    // Edited endpoints at x = 1.0001 and 1.0004, otherwise equal, are distinct in memory but both
    // become 1 with 3 decimals. The edge line written from them would be rejected as a duplicate
    // on the next load, so the text read is kept instead.
    if (!same(asWritten(points[0], read, decimals), asWritten(points[1], read, decimals)))
        return;
    keepReadText(log, decimals);
}

void TCondEdgeLine::buildLineText(TString& out, bool forFile) const {
    if (!staticLine) {
        TLDPointLine::buildLineText(out, forFile);
        return;
    }
    // A static line goes out as type 2 with its two endpoints, the control points left off. The
    // look-ups below still use lineType, which stays 5, because that is the form of the text read.
    out = TString("2 ");
    const TString raw = getRawText();
    appendColour(out, TLDReadNumbers(raw, lineType, 0), colour);
    appendPoints(out, points, 2, getDecimals(forFile));
}

std::unique_ptr<TLDLineBase> TCondEdgeLine::newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const {
    (void)plain;
    return std::make_unique<TCondEdgeLine>(file, TString(), subFile);
}

void TCondEdgeLine::setFromSegment(const TLineSegmentRecord& record) {
    keepTextAsRead();
    for (int i = 0; i < 4; ++i)
        points[i] = record.points[i];
    colour = computedEdgeColour(record);
    // Cleared because the line may have been static before, and buildLineText would then drop the
    // new control points.
    staticLine = false;
    textState = tsParsed;
}

void TCondEdgeLine::getOrientedPoints(TVec3* out, TLDWindingMode mode, int part) const {
    (void)mode;
    (void)part;
    for (int i = 0; i < 4; ++i)
        out[i] = points[i];
}

void TCondEdgeLine::getPointCaption(TString& out, int index) const {
    if (index < 2) {
        TLDPointLine::getPointCaption(out, index);
        return;
    }
    out = TString("Control point ");
    // Indices 2 and 3 are the control points, numbered from 1 again: index 2 gives "Control point
    // 1".
    out.appendInt(index - 1);
}

// ---------------------------------------------------------------- TLDTriangleLine

TLDTriangleLine::TLDTriangleLine(TLDFile* file, const TString& text, TLDSubFile* subFile)
    : TLDSurfaceLine(file, text, lcTriangle, subFile, 3, 3) {}

void TLDTriangleLine::parseLine(const TString& text, TLogSink* log) {
    textState = tsMalformed;
    winding = wsNone;
    if (!readPoints(text, log))
        return;
    // All three pairs are compared, as any one of them closing up leaves no area.
    if (same(points[0], points[1]) || same(points[0], points[2]) || same(points[1], points[2])) {
        logIf(log, logLevelError, "Duplicate point detected, triangle will not be used.");
        return;
    }
    textState = tsParsed;
}

std::unique_ptr<TLDLineBase> TLDTriangleLine::newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const {
    (void)plain;
    return std::make_unique<TLDTriangleLine>(file, TString(), subFile);
}

void TLDTriangleLine::setFromSegment(const TLineSegmentRecord& record) {
    keepTextAsRead();
    for (int i = 0; i < 3; ++i)
        points[i] = record.points[i];
    colour = uint32_t(record.colorCode);
    winding = wsNone;
    textState = tsParsed;
}

void TLDTriangleLine::getOrientedPoints(TVec3* out, TLDWindingMode requested, int part) const {
    (void)part;
    // The winding stamp and the requested mode decide together. wmKeep turns a wsCW triangle into
    // points 2, 1, 0 and leaves a wsCCW one alone; wmReverse does the opposite. With wsNone, or
    // with wmAsStored, the stored order comes out.
    bool reverse = (requested == wmKeep && winding == wsCW) || (requested == wmReverse && winding == wsCCW);
    for (int i = 0; i < 3; ++i)
        out[i] = points[reverse ? 2 - i : i];
}

// ---------------------------------------------------------------- TLDQuadLine

TLDQuadLine::TLDQuadLine(TLDFile* file, const TString& text, TLDSubFile* subFile)
    : TLDSurfaceLine(file, text, lcQuad, subFile, 4, 4) {}

// Resets what an earlier parse left behind, classifies the points and applies the result. The
// correction is logged after applyForm, since the message shows the points as corrected. A flat
// quad in its own order returns early and keeps its change state.
void TLDQuadLine::parseLine(const TString& text, TLogSink* log) {
    textState = tsMalformed;
    winding = wsNone;
    quadState = qsUnusable;
    removedPoint = -1;
    if (!readPoints(text, log))
        return;

    const TQuadForm form = classifyQuad(points);
    if (form.state == qsUnusable) {
        logIf(log, logLevelError, "Multiple duplicate points detected, quad will not be used.");
        return;
    }
    applyForm(form.state, form.removed, form.order);
    textState = tsParsed;
    if (quadState == qsFlat)
        return;
    if (changeState == csUnchanged)
        changeState = csTouched;
    logCorrection(log);
    if (writtenDecimalsKnown())
        settleCorrections(log);
}

// An order of 0 or -1 leaves the points alone, so only the state and the dropped point are taken
// over. Order 3, for example, swaps the last two points.
void TLDQuadLine::applyForm(TLDQuadState state, int removed, int order) {
    quadState = state;
    removedPoint = int8_t(removed);
    if (order > 0) {
        // Reordered through a copy, as writing in place would overwrite points still to be read.
        TVec3 reordered[4];
        for (int i = 0; i < 4; ++i)
            reordered[i] = points[quadOrders[order][i]];
        for (int i = 0; i < 4; ++i)
            points[i] = reordered[i];
    }
}

void TLDQuadLine::logCorrection(TLogSink* log) const {
    if (!logWanted(log, logLevelWarning))
        return;
    switch (quadState) {
    case qsDegenerate: {
        TVec3 tri[3];
        getOrientedPoints(tri, wmAsStored, 0);
        logMessage(log, logLevelWarning, "Duplicate point detected, degraded to triangle \"%s\".",
                   pointsText(tri, 3).toAscii('_').c_str());
        break;
    }
    case qsFlat:  // only when the rounding of the saved text undid a twist
    case qsTwisted:
        logMessage(log, logLevelWarning, "Twisted quad detected, corrected to \"%s\".",
                   pointsText(points, 4).toAscii('_').c_str());
        break;
    case qsNonFlat: {
        // The same split along the diagonal from point 0 to point 2 that getOrientedPoints makes
        // for parts 0 and 1.
        const TVec3 first3[3] = {points[0], points[1], points[2]};
        const TVec3 second3[3] = {points[0], points[2], points[3]};
        logMessage(log, logLevelWarning, "Non flat quad detected, corrected to triangles \"%s\" and \"%s\".",
                   pointsText(first3, 3).toAscii('_').c_str(), pointsText(second3, 3).toAscii('_').c_str());
        break;
    }
    default:
        break;
    }
}

// Tells whether the next load would accept the saved form with no further correction. What is
// tested depends on what buildLineText writes: for triangles, that each has three distinct points;
// for a quad, that it classifies as qsFlat. A twisted quad can pass because its points already
// stand in the corrected order.
bool TLDQuadLine::readsBackAsWritten(int decimals) const {
    const TString raw = getRawText();
    const TLDReadNumbers read(raw, lineType, pointCount * 3);
    TVec3 p[4];
    for (int i = 0; i < 4; ++i)
        p[i] = asWritten(points[i], read, decimals);
    switch (quadState) {
    case qsDegenerate: {
        TVec3 tri[3];
        int n = 0;
        for (int i = 0; i < 4; ++i)
            if (i != removedPoint)
                tri[n++] = p[i];
        return !hasDuplicates(tri, 3);
    }
    case qsNonFlat: {
        const TVec3 first3[3] = {p[0], p[1], p[2]};
        const TVec3 second3[3] = {p[0], p[2], p[3]};
        return !hasDuplicates(first3, 3) && !hasDuplicates(second3, 3);
    }
    case qsFlat:
    case qsTwisted:
        return classifyQuad(p).state == qsFlat;  // written as a quad in this order
    default:
        return true;
    }
}

// Tries three outcomes in turn: the correction as it is, a new one made from the rounded points,
// and at last the text as read. Unchanged lines are left out, as they carry no correction.
void TLDQuadLine::settleCorrections(TLogSink* log) {
    if (changeState == csUnchanged || textState != tsParsed)
        return;
    const int decimals = getDecimals(true);
    if (readsBackAsWritten(decimals))
        return;
    // Rounded, the correction would need another one: take it from the rounded points.
    TVec3 keptPoints[4];
    // Kept for the way back, since the second attempt overwrites the points with their rounded
    // values and may reorder them.
    for (int i = 0; i < 4; ++i)
        keptPoints[i] = points[i];
    const TLDQuadState keptState = quadState;
    const int keptRemoved = removedPoint;
    const TString raw = getRawText();
    const TLDReadNumbers read(raw, lineType, pointCount * 3);
    for (TVec3& p : points)
        p = asWritten(p, read, decimals);
    const TQuadForm form = classifyQuad(points);
    if (form.state != qsUnusable) {
        applyForm(form.state, form.removed, form.order);
        // The new form is checked as well, because it can differ from the first: a twist may be
        // gone after rounding, or two corners may have met.
        if (readsBackAsWritten(decimals)) {
            logCorrection(log);
            return;
        }
    }
    for (int i = 0; i < 4; ++i)
        points[i] = keptPoints[i];
    // Order 0, because the kept points are already in their corrected order and must not be
    // permuted again.
    applyForm(keptState, keptRemoved, 0);
    keepReadText(log, decimals);
}

void TLDQuadLine::buildLineText(TString& out, bool forFile) const {
    if (quadState != qsDegenerate && quadState != qsNonFlat) {
        TLDPointLine::buildLineText(out, forFile);
        return;
    }
    int decimals = getDecimals(forFile);
    TString colourText;
    const TString raw = getRawText();
    appendColour(colourText, TLDReadNumbers(raw, lineType, 0), colour);
    // Written in the stored order: the winding stamp only tells the render walk how to hand
    // the points over, a saved file keeps its own winding.
    TVec3 tri[3];
    getOrientedPoints(tri, wmAsStored, 0);
    out = TString("3 ");
    out += colourText;
    appendPoints(out, tri, 3, decimals);
    if (quadState == qsNonFlat) {
        getOrientedPoints(tri, wmAsStored, 1);
        // One line object gives two file lines here. The separator is fixed as CR LF; writeLines
        // in TLDFileSave.cpp removes the CR when the file's line end is a bare LF.
        out += TString("\r\n3 ");
        out += colourText;
        appendPoints(out, tri, 3, decimals);
    }
}

std::unique_ptr<TLDLineBase> TLDQuadLine::clone(const TMatrix* matrix, TLDrawColor* color, TLDFile* file,
                                                TLDSubFile* subFile) const {
    // The text of a non-flat quad is two triangle lines, which do not describe a single quad, so
    // this branch copies the fields instead. The state is copied with the points and not
    // classified again.
    if (quadState != qsNonFlat)
        return TLDLineBase::clone(matrix, color, file, subFile);
    auto copy = std::make_unique<TLDQuadLine>(file, TString(), subFile);
    copy->colour = colour;
    for (int i = 0; i < 4; ++i)
        copy->points[i] = points[i];
    copy->quadState = quadState;
    copy->removedPoint = removedPoint;
    copy->texMapOnly = texMapOnly;
    copy->clearText();
    return copy;
}

std::unique_ptr<TLDLineBase> TLDQuadLine::newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const {
    (void)plain;
    return std::make_unique<TLDQuadLine>(file, TString(), subFile);
}

void TLDQuadLine::setFromSegment(const TLineSegmentRecord& record) {
    keepTextAsRead();
    for (int i = 0; i < 4; ++i)
        points[i] = record.points[i];
    colour = uint32_t(record.colorCode);
    winding = wsNone;
    // The record's points are taken as a flat quad in the order given, without classifyQuad, and
    // any earlier split or dropped point is forgotten.
    quadState = qsFlat;
    removedPoint = -1;
    textState = tsParsed;
}

// Writes three points for a degenerate or non-flat quad and four otherwise, so out needs room for
// four unless the caller knows the state. Only a non-flat quad looks at part: 0 gives points 0, 1,
// 2 and any other value 0, 2, 3.
void TLDQuadLine::getOrientedPoints(TVec3* out, TLDWindingMode requested, int part) const {
    bool reverse = (requested == wmKeep && winding == wsCW) || (requested == wmReverse && winding == wsCCW);
    TVec3 picked[4];
    int n = 0;
    switch (quadState) {
    case qsDegenerate:
        for (int i = 0; i < 4; ++i)
            if (i != removedPoint)
                picked[n++] = points[i];
        break;
    case qsNonFlat:
        picked[0] = points[0];
        picked[1] = points[part == 0 ? 1 : 2];
        picked[2] = points[part == 0 ? 2 : 3];
        n = 3;
        break;
    default:
        for (int i = 0; i < 4; ++i)
            picked[i] = points[i];
        n = 4;
        break;
    }
    // Reversed after picking, so each triangle of a split quad flips by itself: 0, 2, 3 becomes 3,
    // 2, 0.
    for (int i = 0; i < n; ++i)
        out[i] = picked[reverse ? n - 1 - i : i];
}

// A quad in one piece counts as two triangles, just like a split one; a degenerate quad has one
// left, and an unusable one none.
int TLDQuadLine::getTriangleCount() const {
    switch (quadState) {
    case qsFlat:
    case qsTwisted:
    case qsNonFlat:
        return 2;
    case qsDegenerate:
        return 1;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------- TLDEmptyLine

void TLDEmptyLine::buildLineText(TString& out, bool forFile) const {
    (void)forFile;
    rawText.copyTo(out);
    if (!texMapOnly)
        return;
    // The reader works on a copy because out is replaced by the remainder.
    const TString raw = out;
    TLDTokenReader reader(raw);
    // The two tokens are taken in order, and the second only if the first matched. "0 !: 3 16 ..."
    // is cut down to the part after "!:"; a text without that prefix stays whole.
    if (reader.next() == u"0" && reader.next() == u"!:")
        out = TString(reader.rest());
}
