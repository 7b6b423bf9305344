/*
 * Measures and scales the snap shapes, and gathers the snap points of a subfile and everything it
 * references. collectSnapInfos starts a recursive walk that multiplies the placement matrices on
 * the way down, gives each reference a list of its own and merges that list into its parent's. The
 * lists enforce the limits on points, include nesting and include work. Sizes are integers in
 * hundredths of a unit and are clamped after sums and scaling.
 */
#include "ldraw/meta/TSnapInfo.h"

#include <algorithm>
#include <cmath>

#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/meta/TSnapMetaLine.h"
#include "ldraw/meta/TSnapText.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"

const char* const snapKindNames[5] = {"CYL", "CLP", "SPH", "FGR", "GEN"};

namespace {

int scaled(int v, double f) { return clampHundredths(v * f); }

// The radius factor of a female section shape.
double femaleFactor(int shape) { return shape == ssAxle ? 0.6666 : 1.0; }

}  // namespace

// The box lies in the snap's own frame with Y along the axis, and its square cross-section is
// sized by the widest radius.
void TAxialSnapInfo::getBounds(TBoundBox& box) const {
    const float r = float(getMaxRadius() / 100.0);
    box.clear();
    box.setBox(TVec3(-r, float(getBottomLDU()), -r), TVec3(r, float(getTopLDU()), r));
}

std::unique_ptr<TSnapInfo> TCylSnapInfo::clone(const TMatrix& at) const { return clonePlaced(*this, at); }

// Code 0 closes one end chosen by gender, A for male and B for female, so male must be set before
// the call. Codes without a case, 2 among them, leave both ends open.
void TCylSnapInfo::setCaps(int capsCode) {
    switch (capsCode) {
    case 0: capA = male; capB = !male; break;
    case 1: capA = capB = true; break;
    case 3: capA = true; capB = false; break;
    case 4: capA = false; capB = true; break;
    default: capA = capB = false; break;
    }
}

// A lock section has no shape of its own and borrows that of the neighbour it points to. If that
// neighbour is missing or is itself a lock section, the answer is ssRound, so lookups never chain.
// The index is not checked and must be valid.
int TCylSnapInfo::effectiveShape(int index) const {
    const int n = int(sections.size());
    const int shape = sections[size_t(index)].shape;
    if (shape == ssLockNext)
        return index + 1 < n && !isLockShape(sections[size_t(index + 1)].shape) ? sections[size_t(index + 1)].shape
                                                                                 : int(ssRound);
    if (shape == ssLockPrev)
        return index > 0 && !isLockShape(sections[size_t(index - 1)].shape) ? sections[size_t(index - 1)].shape
                                                                             : int(ssRound);
    return shape;
}

void TCylSnapInfo::derive() {
    totalLength = 0;
    minRadius = maxRadius = 0;
    // Lets the first radius replace the initial 0, which would otherwise always win as the
    // minimum.
    bool first = true;
    auto take = [&](int r) {
        minRadius = first ? r : std::min(minRadius, r);
        maxRadius = first ? r : std::max(maxRadius, r);
        first = false;
    };
    long long total = 0;
    for (size_t i = 0; i < sections.size(); ++i) {
        total += sections[i].length;
        take(sections[i].radius);
        // A female section also counts with its reduced radius: an axle hole of radius 600
        // contributes 600 and trunc(399.96) = 399, which widens the range downwards.
        if (!male)
            take(int(std::trunc(sections[i].radius * femaleFactor(effectiveShape(int(i))))));
    }
    totalLength = clampHundredths(double(total));
}

void TCylSnapInfo::applyScale(bool scaleY, bool scaleR, double factorY, double factorR) {
    for (TCylSection& s : sections) {
        if (scaleY)
            s.length = scaled(s.length, factorY);
        if (scaleR)
            s.radius = scaled(s.radius, factorR);
    }
    // Summed again from the scaled sections, so the total agrees with them even where one was
    // clamped. The radius limits are scaled directly instead, so derive must have run before.
    long long total = 0;
    for (const TCylSection& s : sections)
        total += s.length;
    totalLength = clampHundredths(double(total));
    if (scaleR) {
        minRadius = scaled(minRadius, factorR);
        maxRadius = scaled(maxRadius, factorR);
    }
}

std::unique_ptr<TSnapInfo> TClipSnapInfo::clone(const TMatrix& at) const { return clonePlaced(*this, at); }

void TClipSnapInfo::applyScale(bool scaleY, bool scaleR, double factorY, double factorR) {
    if (scaleY)
        length = scaled(length, factorY);
    if (scaleR)
        radius = scaled(radius, factorR);
}

std::unique_ptr<TSnapInfo> TFgrSnapInfo::clone(const TMatrix& at) const { return clonePlaced(*this, at); }

void TFgrSnapInfo::applyScale(bool scaleY, bool scaleR, double factorY, double factorR) {
    (void)scaleY; (void)factorY;  // finger widths never scale
    if (scaleR)
        radius = scaled(radius, factorR);
}

void TFgrSnapInfo::setWidths(std::vector<int> w) {
    widths = std::move(w);
    long long total = 0;
    for (int v : widths)
        total += v;
    totalLength = clampHundredths(double(total));
    innerLength = totalLength;
    // The inner length leaves out the two outer fingers; a single finger keeps the full length.
    if (widths.size() >= 2)
        innerLength = clampHundredths(double(total - widths.front() - widths.back()));
    // Halves 800 until the value divides every width, ending at 1 at the latest. Widths 400, 800,
    // 400 give unit 400, total 1600 and inner length 800. With no widths the unit stays 800.
    unit = 800;
    while (unit > 1) {
        bool divides = true;
        for (int v : widths)
            if (v % unit != 0) {
                divides = false;
                break;
            }
        if (divides)
            break;
        unit /= 2;
    }
}

std::unique_ptr<TSnapInfo> TGenSnapInfo::clone(const TMatrix& at) const { return clonePlaced(*this, at); }

void TGenSnapInfo::getBounds(TBoundBox& box) const {
    // These are half extents, so a stored x of 1000 spans -10 to 10. The 2.5 remains for kinds
    // without a case.
    double x = 2.5, y = 2.5, z = 2.5;
    switch (shape.kind) {
    case 1:
    case 2: x = shape.x / 100.0; y = shape.y / 100.0; z = shape.z / 100.0; break;
    case 3: x = z = shape.r / 100.0; y = shape.y / 100.0; break;
    case 4: x = y = z = shape.r / 100.0; break;
    default: break;
    }
    box.clear();
    box.setBox(TVec3(float(-x), float(-y), float(-z)), TVec3(float(x), float(y), float(z)));
}

void TGenSnapInfo::applyScale(bool scaleY, bool scaleR, double factorY, double factorR) {
    double x = shape.x / 100.0, y = shape.y / 100.0, z = shape.z / 100.0, r = shape.r / 100.0;
    const double fy = scaleY ? factorY : 1.0, fr = scaleR ? factorR : 1.0;
    switch (shape.kind) {
    case 1:
        y *= fy; x *= fr; z *= fr;
        // For this kind r is the half diagonal, so it is recomputed from the scaled sides: 10, 10,
        // 10 gives about 17.32.
        r = std::sqrt(x * x + y * y + z * z);
        break;
    case 2:
    case 4:
        // One size serves all directions here, so only the radius factor applies and factorY is
        // ignored.
        r *= fr; x = y = z = r;
        break;
    case 3:
        y *= fy; r *= fr; x = z = r;
        break;
    default: return;
    }
    shape.x = clampHundredths(std::round(x * 100));
    shape.y = clampHundredths(std::round(y * 100));
    shape.z = clampHundredths(std::round(z * 100));
    shape.r = clampHundredths(std::round(r * 100));
}

bool TSnapInfoList::add(std::unique_ptr<TSnapInfo> info) {
    // The list becomes full on the first refused point, not on reaching maxPoints, and full_ also
    // keeps the warning to one. A refused point is destroyed, since the list took ownership of it.
    if (int(items.size()) >= maxPoints) {
        if (!full_ && logWanted(log_, logLevelWarning))
            logMessage(log_, logLevelWarning, "Subfile has more than %i snap info points, dropping the rest.",
                       maxPoints);
        full_ = true;
        return false;
    }
    items.push_back(std::move(info));
    return true;
}

void TSnapInfoList::appendFrom(TSnapInfoList& other) {
    for (auto& item : other.items)
        if (!add(std::move(item)))
            break;
    other.items.clear();
    // A list that was cut short marks its parent full as well, even if the parent still has room.
    full_ = full_ || other.full_;
}

void TSnapInfoList::removeMatching(int idIndex, int groupIndex) {
    // Two negative indexes mean no filter and remove everything. Otherwise one matching index is
    // enough, and a negative one is ignored.
    if (idIndex < 0 && groupIndex < 0) {
        items.clear();
        return;
    }
    items.erase(std::remove_if(items.begin(), items.end(),
                               [&](const std::unique_ptr<TSnapInfo>& s) {
                                   return (idIndex >= 0 && s->idIndex == idIndex) ||
                                          (groupIndex >= 0 && s->groupIndex == groupIndex);
                               }),
                items.end());
}

bool TSnapInfoList::collectFromMeta(TLDLineBase* line, const TMatrix& matrix) {
    if (!line || line->getTextState() != tsParsed)
        return false;
    const TLDMetaID id = line->getMetaID();
    // Relies on the snap meta ids being contiguous from metaSnapClear to metaSnapIncl in the enum.
    if (id < metaSnapClear || id > metaSnapIncl)
        return false;
    auto* meta = dynamic_cast<TSnapMetaLineCore*>(line);
    if (!meta)
        return false;
    meta->createSnapInfos(*this, matrix);
    return true;
}

void TSnapInfoList::report(TLogSink* sink) const {
    if (!logWanted(sink, logLevelInfo))
        return;
    if (items.empty())
        logMessage(sink, logLevelInfo, "Subfile has no snap info.");
    else
        logMessage(sink, logLevelInfo, "Subfile has %i snap info points.", int(items.size()));
}

bool TSnapInfoList::enterInclude(const TSnapInclMetaLine* meta) {
    // Exceeding the depth limit is reported as a circular reference too. Call leaveInclude only
    // after an answer of true, because a refused meta was not pushed.
    if (int(includePath_.size()) >= maxIncludeDepth ||
        std::find(includePath_.begin(), includePath_.end(), meta) != includePath_.end()) {
        if (logWanted(log_, logLevelError))
            logMessage(log_, logLevelError, "Circular reference detected in SNAP_INCL usage.");
        return false;
    }
    includePath_.push_back(meta);
    return true;
}

bool TSnapInfoList::spendIncludeWork(long long lines) {
    // Once the budget is exceeded, later calls fail silently, so the error appears once.
    // walkSubFile shares the tally with each nested list, so references do not start afresh.
    if (work_->spent)
        return false;
    work_->used += lines;
    if (work_->used <= includeWorkBudget)
        return true;
    work_->spent = true;
    if (logWanted(log_, logLevelError))
        logMessage(log_, logLevelError, "SNAP_INCL usage needs more than %lld steps, the rest is skipped.",
                   includeWorkBudget);
    return false;
}

void TSnapInfoList::leaveInclude(const TSnapInclMetaLine* meta) {
    if (!includePath_.empty() && includePath_.back() == meta)
        includePath_.pop_back();
}

namespace {

// Reference nesting deeper than this is not followed (a library holds a few levels).
const int maxRefDepth = 64;

void walkSubFile(TLDSubFile* subFile, const TMatrix& matrix, TSnapInfoList& list,
                 std::vector<const TLDSubFile*>& path) {
    // path holds only the subfiles currently being walked, so a cycle is cut, while a part
    // referenced twice side by side is collected twice.
    if (int(path.size()) >= maxRefDepth || std::find(path.begin(), path.end(), subFile) != path.end())
        return;
    path.push_back(subFile);
    for (int i = 0; i < subFile->lineCount() && !list.isFull(); ++i) {
        TLDLineBase* line = subFile->lineAt(i);
        if (!line)
            continue;
        if (line->isSubFileRef()) {
            TLDSubFile* ref = line->getRefSubFile();
            const TMatrix* m = line->getMatrix();
            if (!ref || !m)
                continue;
            // With a list of its own, a meta inside the reference can only affect points gathered
            // within that reference.
            TSnapInfoList sub(ref);
            sub.setLogSink(list.logSink());
            sub.shareWork(list);
            // The reference's own matrix comes first and the parent's second, as row vectors
            // require.
            walkSubFile(ref, *m * matrix, sub, path);
            list.appendFrom(sub);
        } else {
            list.collectFromMeta(line, matrix);
        }
    }
    path.pop_back();
}

}  // namespace

std::unique_ptr<TSnapInfoList> collectSnapInfos(TLDSubFile* subFile, TLogSink* log) {
    if (!subFile)
        return nullptr;
    auto list = std::make_unique<TSnapInfoList>(subFile);
    list->setLogSink(log);
    std::vector<const TLDSubFile*> path;
    walkSubFile(subFile, TMatrix(), *list, path);
    // Reporting comes before the sink is detached and before an empty list turns into null, so an
    // empty result is still logged. Callers must expect null both for no subfile and for no
    // points.
    list->report(list->logSink());
    list->resetLogSink();
    if (list->count() == 0)
        return nullptr;
    return list;
}
