#include "ldraw/model/TLDStepList.h"

#include <algorithm>

#include "ldraw/meta/TLDStepMetaLine.h"
#include "ldraw/model/TLDHeaderInfo.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDServices.h"

void TLDStepList::refresh() {
    if (owner)
        owner->refresh();
}

int TLDStepList::count() {
    refresh();
    return lines.count;
}

int TLDStepList::stepOfLine(int index) {
    refresh();
    if (index < 0)
        return 1;
    int before = 0;
    for (const TLDLineBase* line : lines) {
        if (line->index >= index)
            break;
        ++before;
    }
    return before + 1;
}

void TLDStepList::collectSteps(const std::vector<TLDLineBase*>& from, std::vector<int>& out, int maxStep) {
    refresh();
    const int n = lines.count;
    if (maxStep <= 0 || maxStep > n)
        maxStep = n + 1;
    for (const TLDLineBase* line : from) {
        int step = !line || line->index < 0 ? 1 : stepOfLine(line->index);
        if (step <= maxStep && std::find(out.begin(), out.end(), step) == out.end())
            out.push_back(step);
    }
}

TLDLineBase* TLDStepList::getStep(int step) {
    refresh();
    return step >= 1 && step <= lines.count ? lines[step - 1] : nullptr;
}

TLDLineBase* TLDStepList::getPrevStep(int step) {
    refresh();
    const int n = lines.count;
    if (step < 1 || step > n)
        step = n + 1;  // the open last step
    return step >= 2 ? lines[step - 2] : nullptr;
}

int TLDStepList::stepEndIndex(int step) {
    const TLDLineBase* line = getStep(step);
    return line ? line->index : -1;
}

int TLDStepList::stepStartIndex(int step) {
    const TLDLineBase* line = getPrevStep(step);
    return line ? line->index : -1;
}

void TLDStepList::accumulate(int n, TMatrix& out, bool flipYZ) const {
    const TMatrix base = ldservices::editSettings().defStepRotOri;
    out = base;
    for (int i = 0; i < n && i < lines.count; ++i) {
        if (auto* step = dynamic_cast<const TLDStepMetaLine*>(lines[i]))
            step->rotStep().apply(out, base);
    }
    if (flipYZ)
        out.scale(1, -1, -1);
}

void TLDStepList::rotationUpTo(const TLDLineBase* stepLine, TMatrix& out, bool inclusive, bool flipYZ) {
    refresh();
    int n = lines.count;
    const int at = lines.indexOf(const_cast<TLDLineBase*>(stepLine));
    if (at >= 0)
        n = inclusive ? at + 1 : at;
    accumulate(n, out, flipYZ);
}

void TLDStepList::rotationBefore(int step, TMatrix& out, bool flipYZ) {
    refresh();
    const int n = lines.count;
    accumulate(step <= 0 || step > n ? n : step - 1, out, flipYZ);
}
