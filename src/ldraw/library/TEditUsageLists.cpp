/*
 * Caches the answers about the open sessions' subfiles and usage, one per list kind and set of
 * flags. Each getter turns its flags into an index and asks subFiles or usage for the held answer,
 * which also tells whether it must be filled; if so, the getter walks the sessions' subfiles at
 * once, otherwise it returns the answer as it stands. Marking a list dirty makes all its answers
 * stale but computes nothing until the next question.
 */
#include "ldraw/library/TEditUsageLists.h"

#include <algorithm>

#include "ldraw/model/TLDFile.h"

void TEditUsageLists::markAllDirty() {
    for (int l = 0; l < ulCount; ++l) {
        dirty_[l] = true;
        stale_[l] = allVariants;
    }
    ++version_;
}

// Clears the stale bit before the list is filled, so a caller that gets fill true must fill it
// right away; otherwise the empty list would pass as the answer. The vector is emptied and reused,
// so references given out earlier stay valid but see the new content.
std::vector<TLDSubFile*>& TEditUsageLists::subFiles(TList list, int which, bool& fill) {
    auto& held = lists_[list][which];
    const unsigned bit = 1u << which;
    fill = !held || (stale_[list] & bit) != 0;
    if (!held)
        held = std::make_unique<std::vector<TLDSubFile*>>();
    if (fill)
        held->clear();
    // Clears this answer's bit alone: for which = 2 the bit is 4, and 255 becomes 251, leaving the
    // other seven to be refilled when asked for. dirty_ in contrast falls with the first answer of
    // any variant.
    stale_[list] &= ~bit;
    dirty_[list] = false;
    return *held;
}

TPartUsageList& TEditUsageLists::usage(TList list, int which, bool& fill) {
    auto& held = usages_[list][which];
    const unsigned bit = 1u << which;
    fill = !held || (stale_[list] & bit) != 0;
    if (!held)
        held = std::make_unique<TPartUsageList>();
    if (fill)
        held->clear();
    stale_[list] &= ~bit;
    dirty_[list] = false;
    return *held;
}

void TEditUsageLists::addReached(std::vector<TLDSubFile*>& out, TLDSubFile* subFile, bool includeParts) const {
    if (!subFile)
        return;
    if (std::find(out.begin(), out.end(), subFile) == out.end())
        out.push_back(subFile);
    // Gathered apart and then merged, because out may already hold some of these from an earlier
    // subfile and keeps each once, in order of first appearance.
    std::vector<TLDSubFile*> reached;
    subFile->visitLines(reached, true, 0, !includeParts, 1, true);
    for (TLDSubFile* s : reached)
        if (std::find(out.begin(), out.end(), s) == out.end())
            out.push_back(s);
}

TLDSubFile* TEditUsageLists::currentSubFile(int& stepCount) const {
    stepCount = 0;
    // A missing source counts as no current session; the answer built from that is empty and stays
    // so until the list is marked dirty.
    const int current = source_ ? source_->currentSession() : -1;
    if (current < 0)
        return nullptr;
    stepCount = source_->sessionStepCount(current);
    return source_->sessionSubFile(current);
}

const std::vector<TLDSubFile*>& TEditUsageLists::getUsedSubFiles(bool includeParts) {
    bool fill = false;
    std::vector<TLDSubFile*>& out = subFiles(ulUsed, variant(includeParts), fill);
    if (fill && source_)
        for (int i = 0; i < source_->sessionCount(); ++i)
            addReached(out, source_->sessionSubFile(i), includeParts);
    return out;
}

const std::vector<TLDSubFile*>& TEditUsageLists::getFileSubFiles(bool withUsed, bool includeParts) {
    bool fill = false;
    std::vector<TLDSubFile*>& out = subFiles(ulFile, variant(withUsed, includeParts), fill);
    int steps = 0;
    // An answer that is still good leaves current null, which skips the loop and returns the held
    // list untouched.
    TLDSubFile* current = fill ? currentSubFile(steps) : nullptr;
    if (current)
        for (TLDSubFile* s : current->file()->subFiles()) {
            if (withUsed)
                addReached(out, s, includeParts);
            else if (std::find(out.begin(), out.end(), s) == out.end())
                out.push_back(s);
        }
    return out;
}

const std::vector<TLDSubFile*>& TEditUsageLists::sessionSubFiles(TList list, bool toStep, bool recursive,
                                                                 bool includeParts) {
    bool fill = false;
    // toStep has no part in the index; the two callers pass different list kinds, which keeps
    // their answers apart.
    std::vector<TLDSubFile*>& out = subFiles(list, variant(recursive, includeParts), fill);
    int steps = 0;
    if (TLDSubFile* current = fill ? currentSubFile(steps) : nullptr)
        current->visitLines(out, recursive, toStep ? steps : 0, !includeParts, 1, true);
    return out;
}

const std::vector<TLDSubFile*>& TEditUsageLists::getSessionSubFilesToStep(bool recursive, bool includeParts) {
    return sessionSubFiles(ulSessionToStep, true, recursive, includeParts);
}

const std::vector<TLDSubFile*>& TEditUsageLists::getSessionSubFiles(bool recursive, bool includeParts) {
    return sessionSubFiles(ulSession, false, recursive, includeParts);
}

const TPartUsageList& TEditUsageLists::sessionUsage(TList list, bool toStep, bool recursive, bool includeParts,
                                                   bool checkVisibility) {
    bool fill = false;
    // With recursive and checkVisibility set but not includeParts, the index is 1 + 4 = 5.
    TPartUsageList& out = usage(list, variant(recursive, includeParts, checkVisibility), fill);
    int steps = 0;
    if (TLDSubFile* current = fill ? currentSubFile(steps) : nullptr)
        current->visitLinesEx(out.entries(), nullptr, recursive, toStep ? steps : 0, checkVisibility, !includeParts);
    return out;
}

const TPartUsageList& TEditUsageLists::getSessionUsageToStep(bool recursive, bool includeParts, bool checkVisibility) {
    return sessionUsage(ulSessionUsageToStep, true, recursive, includeParts, checkVisibility);
}

const TPartUsageList& TEditUsageLists::getSessionUsage(bool recursive, bool includeParts, bool checkVisibility) {
    return sessionUsage(ulSessionUsage, false, recursive, includeParts, checkVisibility);
}
