/*
 * Answers step queries from the ordered list of STEP lines, reading each line's current index when
 * asked rather than storing step ranges. Step k is ended by lines[k - 1], and the lookups and
 * rotation queries all build on that offset. The rotation queries reduce to a number of leading
 * STEP lines, which accumulate applies in order.
 */
#include "ldraw/model/TLDStepList.h"

#include <algorithm>

#include "ldraw/meta/TLDStepMetaLine.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDHeaderInfo.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"

void TLDStepList::checkFresh(const char* reader) const {
    if (owner)
        owner->checkFresh(reader);
}

int TLDStepList::count() const {
    checkFresh("TLDStepList::count");
    return lines.count;
}

int TLDStepList::stepOfLine(int index) const {
    checkFresh("TLDStepList::stepOfLine");
    if (index < 0)
        return 1;
    int before = 0;
    // Relies on the list being in line order. With STEP lines at 4 and 9, index 4 gives step 1,
    // index 5 step 2 and index 12 step 3.
    for (const TLDLineBase* line : lines) {
        if (line->getIndex() >= index)
            break;
        ++before;
    }
    return before + 1;
}

void TLDStepList::collectSteps(const std::vector<TLDLineBase*>& from, std::vector<int>& out, int maxStep) const {
    checkFresh("TLDStepList::collectSteps");
    const int n = lines.count;
    if (maxStep <= 0 || maxStep > n)
        maxStep = n + 1;
    for (const TLDLineBase* line : from) {
        int step = !line || line->getIndex() < 0 ? 1 : stepOfLine(line->getIndex());
        if (step <= maxStep && std::find(out.begin(), out.end(), step) == out.end())
            out.push_back(step);
    }
}

TLDLineBase* TLDStepList::getStep(int step) const {
    checkFresh("TLDStepList::getStep");
    return step >= 1 && step <= lines.count ? lines[step - 1] : nullptr;
}

TLDLineBase* TLDStepList::getPrevStep(int step) const {
    checkFresh("TLDStepList::getPrevStep");
    const int n = lines.count;
    if (step < 1 || step > n)
        step = n + 1;  // the open last step
    return step >= 2 ? lines[step - 2] : nullptr;
}

int TLDStepList::stepEndIndex(int step) const {
    const TLDLineBase* line = getStep(step);
    return line ? line->getIndex() : -1;
}

int TLDStepList::stepStartIndex(int step) const {
    const TLDLineBase* line = getPrevStep(step);
    return line ? line->getIndex() : -1;
}

void TLDStepList::accumulate(int n, TMatrix& out, bool flipYZ) const {
    const TLDSubFile* subFile = owner ? owner->owner : nullptr;
    // A list without owner, subfile or file falls back to default-constructed settings.
    const TMatrix base = subFile && subFile->file() ? subFile->file()->docSettings().edit.defStepRotOri
                                                    : TLDEditSettings().defStepRotOri;
    out = base;
    // The order matters, as each rotation works on the result so far; base stays unchanged because
    // every apply needs it too.
    for (int i = 0; i < n && i < lines.count; ++i) {
        if (auto* step = dynamic_cast<const TLDStepMetaLine*>(lines[i]))
            step->rotStep().apply(out, base);
    }
    if (flipYZ)
        out.scale(1, -1, -1);
}

void TLDStepList::rotationUpTo(const TLDLineBase* stepLine, TMatrix& out, bool inclusive, bool flipYZ) const {
    checkFresh("TLDStepList::rotationUpTo");
    int n = lines.count;
    const int at = lines.indexOf(const_cast<TLDLineBase*>(stepLine));
    // A line not in the list leaves n at the full count, so all rotations apply. For the third
    // STEP line n is 3 when inclusive, else 2.
    if (at >= 0)
        n = inclusive ? at + 1 : at;
    accumulate(n, out, flipYZ);
}

void TLDStepList::rotationBefore(int step, TMatrix& out, bool flipYZ) const {
    checkFresh("TLDStepList::rotationBefore");
    const int n = lines.count;
    accumulate(step <= 0 || step > n ? n : step - 1, out, flipYZ);
}
