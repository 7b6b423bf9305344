#include "ldraw/meta/TLDStepMetaLine.h"

#include <cmath>

#include "foundation/TLogManager.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/meta/TLDVocabulary.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

constexpr double pi = 3.141592653589793;

double radians(double degrees) { return degrees * pi / 180.0; }
double degrees(double radians) { return radians * 180.0 / pi; }

double clampAngle(double a) {
    if (a < -360.0)
        return -360.0;
    if (a > 360.0)
        return 360.0;
    return a;
}

// Halves away from zero.
double roundTo(double value, double step) { return std::round(value / step) * step; }

}  // namespace

// ---------------------------------------------------------------- TRotStepInfo

void TRotStepInfo::getMatrix(TMatrix& out) const {
    const double sx = std::sin(radians(x)), cx = std::cos(radians(x));
    const double sy = std::sin(radians(y)), cy = std::cos(radians(y));
    const double sz = std::sin(radians(z)), cz = std::cos(radians(z));
    out.setIdentity();
    out.m[0][0] = cy * cz;
    out.m[0][1] = cx * sz + sx * sy * cz;
    out.m[0][2] = sx * sz - cx * sy * cz;
    out.m[1][0] = -cy * sz;
    out.m[1][1] = cx * cz - sx * sy * sz;
    out.m[1][2] = sx * cz + cx * sy * sz;
    out.m[2][0] = sy;
    out.m[2][1] = -sx * cy;
    out.m[2][2] = cx * cy;
}

void TRotStepInfo::apply(TMatrix& current, const TMatrix& base) const {
    TMatrix r;
    switch (kind) {
    case rotStepAbs:
        getMatrix(current);
        break;
    case rotStepRel:
        getMatrix(r);
        current.mul(r, base);
        break;
    case rotStepAdd:
        getMatrix(r);
        current.mul(current, r);
        break;
    case rotStepEnd:
        current = base;
        break;
    default:
        break;
    }
}

void TRotStepInfo::clampAngles() {
    x = clampAngle(x);
    y = clampAngle(y);
    z = clampAngle(z);
}

void TRotStepInfo::anglesFromMatrix(const TMatrix& m, double step) {
    const double ax = -std::atan2(m.m[2][1], m.m[2][2]);
    const double ay = -std::atan2(-m.m[2][0], std::sqrt(m.m[0][0] * m.m[0][0] + m.m[1][0] * m.m[1][0]));
    const double az = -std::atan2(std::sin(-ax) * m.m[0][2] - std::cos(-ax) * m.m[0][1],
                                  std::cos(-ax) * m.m[1][1] - std::sin(-ax) * m.m[1][2]);
    x = degrees(ax);
    y = degrees(ay);
    z = degrees(az);
    if (step > 0.0) {
        x = roundTo(x, step);
        y = roundTo(y, step);
        z = roundTo(z, step);
    }
    clampAngles();
}

bool TRotStepInfo::setFromView(const TMatrix& view, const TMatrix& current, const TMatrix& base, bool makeAbsolute,
                               double step) {
    if (step <= 0.0)
        step = 1.0;
    if (kind != rotStepAbs && kind != rotStepRel && kind != rotStepAdd) {
        if (!makeAbsolute)
            return false;
        kind = rotStepAbs;
    }
    TMatrix m;
    TMatrix inverse;
    switch (kind) {
    case rotStepRel:
        inverse = base;
        inverse.invert();
        m.mul(view, inverse);
        break;
    case rotStepAdd:
        inverse = current;
        inverse.invert();
        m.mul(inverse, view);
        break;
    default:
        m = view;
        break;
    }
    anglesFromMatrix(m, step);
    return true;
}

// ---------------------------------------------------------------- TLDStepMetaLine

void TLDStepMetaLine::parseLine(const TString& text, TLogSink* log) {
    (void)log;
    textState = tsParsed;
    if (info.kind == rotStepNone)
        return;
    int next = 0;
    TString word = text.wordAt(0, next);
    if (word.equals(TString(rotStepKindKeys[rotStepEnd]), true)) {
        info.kind = rotStepEnd;
        return;
    }
    double angles[3];
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            word = text.wordAt(next, next);
        angles[i] = 0.0;
        if (!word.isEmpty())
            word.parseDouble(angles[i], 0.0);
    }
    info.x = angles[0];
    info.y = angles[1];
    info.z = angles[2];
    info.clampAngles();
    const int kind = findInTable(text.wordAt(next, next), rotStepKindKeys, rotStepRel, true);
    info.kind = kind > rotStepNone && kind <= rotStepEnd ? kind : rotStepRel;
}

void TLDStepMetaLine::buildLineText(TString& out, bool forFile) const {
    (void)forFile;
    if (info.kind <= rotStepNone) {
        out = TString("0 STEP");
        return;
    }
    if (info.kind > rotStepEnd) {
        logShouldNotHappen("TLDStepMetaLine::buildLineText");
        out = TString("0 STEP");
        return;
    }
    out = TString("0 ROTSTEP ");
    if (info.kind != rotStepEnd) {
        for (double a : {info.x, info.y, info.z}) {
            out.appendFloat(a, 6, true, true);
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
    return std::make_unique<TLDStepMetaLine>(file, TString(), subFile, !plain);
}

void TLDStepMetaLine::writeSourceRuns(TTextRunWriter& writer) const {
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
    if (!getSubFile() || getSubFile()->loadState() == lsMissing) {
        out = TString(isRotStep() ? "Rotated building step meta." : "Building step meta.");
        return;
    }
    out.clear();
    out += "Step meta indicating the end of building step ";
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
    if (filterCase == fcFirst)
        return !filter.firstStepOn || (filter.firstStepMask & ~2u) != 0;
    return !filter.secondStepOn || (filter.secondStepMask & ~2u) != 0;
}

bool TLDStepMetaLine::showPropsDialog(TEditManagerSession* session) {
    TLDDocUi* ui = ldservices::ui();
    return ui && ui->runLineDialog("runStepMetaDlg", this, session, TString());
}
