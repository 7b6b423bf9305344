// Building steps of a subfile: which lines make up a step, where new lines and new STEP
// lines go, and which step inserted content landed in.
#include <algorithm>
#include <memory>

#include "foundation/TLogManager.h"
#include "ldraw/meta/TLDStepMetaLine.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

bool isStepLine(const TLDLineBase* line) { return line->getCategory() == lcMeta && line->getMetaID() == metaStep; }

// Lines of types 1 to 5: what a model is built of.
bool isPlacedContent(const TLDLineBase* line) {
    return line->getCategory() >= lcRef && line->getCategory() <= lcCondLine;
}

}  // namespace

int TLDSubFile::stepCount() const { return stepList().count(); }

TLDLineBase* TLDSubFile::addStepCore(int position, bool byIndex) {
    if (loadState_ <= lsLoading || isMeshLevel()) {
        logShouldNotHappen("TLDSubFile::addStepCore");
        return nullptr;
    }
    int index;
    if (byIndex) {
        index = position;
    } else if (position < 1) {
        index = getEditableCount();  // closes the open last step
    } else if (position == 1) {
        index = getHeaderEnd();
    } else {
        index = stepList().stepStartIndex(position);  // in front of the step's opening line
    }
    if (index < 0)
        return nullptr;
    if (index == 0 && fileLine_)
        index = 1;  // the "FILE" line stays first
    auto owned = std::make_unique<TLDStepMetaLine>(file_, TString(), this, false);
    TLDLineBase* line = owned.get();
    file_->insertLine(std::move(owned), index, true);
    return line;
}

int TLDSubFile::getStepInsertIndex(int step) const {
    int at = stepList().stepEndIndex(step);
    return at >= 0 ? at : getEditableCount();
}

int TLDSubFile::getStepEndIndex(int step) const { return getStepInsertIndex(step); }

int TLDSubFile::getStepStartIndex(int step) const {
    const int n = stepCount();
    if (step < 0)
        step = n + 1;
    if (step == 0 || step > n + 1)
        return getEditableCount();
    const int opening = stepList().stepStartIndex(step);
    if (opening >= 0)
        return opening + 1;
    // Step 1: behind the "FILE" line or the first header line. A part placed on the very
    // first line belongs to the step all the same.
    const int limit = getEditableCount();
    for (int i = 0; i < limit; ++i) {
        const TLDLineBase* line = lineAt(i);
        if (line->getTextState() == tsParsed)
            return isPlacedContent(line) ? i : i + 1;
    }
    return limit;
}

void TLDSubFile::getStepRange(int step, int& start, int& count, bool* open) const {
    start = getStepStartIndex(step);
    const int closing = stepList().stepEndIndex(step);
    const int end = closing >= 0 ? closing : getEditableCount();
    count = std::max(0, end - start);
    if (open)
        *open = closing < 0;
}

void TLDSubFile::collectStepLines(int step, std::vector<TLDLineBase*>& list, bool includeAll) const {
    int start = 0;
    int count = 0;
    getStepRange(step, start, count, nullptr);
    for (int i = start; i < start + count; ++i) {
        TLDLineBase* line = lineAt(i);
        if (!line || line->getTextState() != tsParsed)
            continue;
        if (!includeAll && isStepLine(line))
            return;
        list.push_back(line);
    }
}

void TLDSubFile::resolveInsertStep(const TLDInsertPos& pos, bool append, int& stepOut) const {
    if (stepOut > 0)
        return;
    if (append)
        stepOut = pos.first == 0 ? stepCount() + 1 : pos.first;
    else
        stepOut = stepList().stepOfLine(pos.first);
}

void TLDSubFile::trackInsertedStep(TLDLineBase* line, TLDInsertPos& pos, bool append, int& stepOut) const {
    if (line->getMetaID() != metaStep)
        return;
    if (append) {
        if (pos.first > 0) {
            ++pos.first;
            if (stepOut < pos.first)
                stepOut = pos.first;
        }
    } else {
        ++stepOut;
    }
}
