// Moving lines out of the subfiles they stand in to the top: each leaves its subfile and a
// copy placed as before goes to the end of the current step of the session's subfile.
#include <algorithm>
#include <memory>

#include "foundation/TNotifyKinds.h"
#include "edit/TChangeItems.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditPlacing.h"
#include "edit/TEditSelection.h"
#include "edit/TEditSubmodels.h"
#include "ldraw/meta/TGeneratedMetaLine.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDGeometryLines.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDRefChain.h"
#include "ldraw/model/TLDSubFile.h"
#include "ldraw/model/TLDrawColorRef.h"

bool TEditManagerSession::moveLinesToTarget(const std::vector<TLDRefChain>& chains,
                                            const std::vector<TLDSubFile*>* oldSubFiles,
                                            const std::vector<TLDSubFile*>* newSubFiles, bool replaceEverywhere) {
    if (chains.empty() || !subFile_)
        return false;
    const bool rename = oldSubFiles && newSubFiles && oldSubFiles->size() == newSubFiles->size();
    // In nested mode the lines go to the nest destination, placed in its space.
    std::vector<TLDLineBase*> destChain;
    TLDSubFile* dest = getInsertTarget(destChain);
    TMatrix toDest;
    if (!destChain.empty() && !nestingMatrix(destChain, dest, toDest))
        return false;
    TLDFile* file = dest->file();
    const TSelItem* mainItem = selection_->mainItem();
    const TLDLineBase* mainLine = mainItem ? mainItem->last() : nullptr;
    // The renamed subfile for a line's reference, or null.
    auto renamed = [&](const TLDLineBase* line) -> TLDSubFile* {
        if (!rename)
            return nullptr;
        const auto at = std::find(oldSubFiles->begin(), oldSubFiles->end(), line->getRefSubFile());
        return at != oldSubFiles->end() ? (*newSubFiles)[size_t(at - oldSubFiles->begin())] : nullptr;
    };
    // The copies, made before anything changes; an entry that cannot be copied has none.
    std::vector<TLDLineBase*> sources;
    std::vector<std::unique_ptr<TLDLineBase>> copies;
    bool work = false;
    for (const TLDRefChain& chain : chains) {
        TLDLineBase* line = chain.last();
        std::unique_ptr<TLDLineBase> copy;
        if (line && line->getTextState() == tsParsed && line->getSubFile() && line->canDelete() &&
            line->canDuplicate()) {
            if (line->hasMatrix() || line->hasPoints())
                copy = editplace::placedClone(chain, dest, toDest);
            else if (chain.count() == 1 && dest == subFile_)
                copy = line->duplicate(nullptr, dest, nullptr, dmClone);
        }
        TLDSubFile* to = line ? renamed(line) : nullptr;
        if (copy && to)
            copy->setRefSubFile(to);
        // A line that stays is still renamed.
        work = work || copy || (to && line->getTextState() == tsParsed);
        sources.push_back(line);
        copies.push_back(std::move(copy));
    }
    if (!work)
        return false;
    selection_->clear(srRemovedFew);
    auto compound = std::make_unique<TChangeList>(this, 0);
    auto removals = std::make_unique<TChangeList>(this, nkChangeLinesDeleted);
    auto additions = std::make_unique<TChangeList>(this, nkChangeLinesAdded);
    auto refs = std::make_unique<TChangeList>(this, nkChangeReference);
    const std::vector<TLDLineBase*> aligned = editplace::insertAligned(
        *file, dest, dest == subFile_ ? subFile_->getStepInsertIndex(getCurStep()) : dest->lineCount(), copies,
        sources, true, nullptr);
    std::vector<TLDLineBase*> placed;
    const TLDLineBase* newMain = nullptr;
    for (size_t k = 0; k < aligned.size(); ++k) {
        TLDLineBase* line = sources[k];
        if (aligned[k]) {
            removals->addItem(std::make_unique<TLinePresenceMutation>(line, true));
            additions->addItem(std::make_unique<TLinePresenceMutation>(aligned[k], false));
            placed.push_back(aligned[k]);
            if (line == mainLine)
                newMain = aligned[k];
        } else if (TLDSubFile* to = line && line->getTextState() == tsParsed ? renamed(line) : nullptr) {
            refs->addItem(std::make_unique<TRefTargetMutation>(line, line->getRefSubFile(), to));
        }
    }
    editplace::mainFirst(placed, newMain);
    compound->addItem(std::make_unique<TChangeGroupRef>(std::move(removals)));
    compound->addItem(std::make_unique<TChangeGroupRef>(std::move(additions)));
    if (rename && replaceEverywhere) {
        // Every other reference of the file to a renamed subfile follows.
        std::vector<TLDLineBase*> others;
        file->collectRefsTo(*oldSubFiles, others);
        for (TLDLineBase* line : others) {
            if (line->getTextState() != tsParsed ||
                std::find(sources.begin(), sources.end(), line) != sources.end() ||
                std::find(newSubFiles->begin(), newSubFiles->end(), line->getSubFile()) != newSubFiles->end())
                continue;
            if (TLDSubFile* to = renamed(line))
                refs->addItem(std::make_unique<TRefTargetMutation>(line, line->getRefSubFile(), to));
        }
    }
    if (refs->count() > 0)
        compound->addItem(std::make_unique<TChangeGroupRef>(std::move(refs)));
    setToolMode(tmNone);
    // A STEP line brought to the end of the current step opens the next one, where the lines
    // after it land.
    const int curStep = dest == subFile_ ? getCurStep() : 0;
    const auto steps = std::count_if(placed.begin(), placed.end(),
                                     [](const TLDLineBase* line) { return line->getMetaID() == metaStep; });
    commitChange(std::move(compound));
    if (curStep > 0 && steps > 0)
        setCurStep(curStep + int(steps), false);
    // Lines that could not be copied stay where they are, and selected.
    selectThrough(placed, destChain, 0, &chains);
    refreshAfterChange(true);
    return true;
}

bool TEditManagerSession::moveSelectionToTop() {
    // Only nested editing has a current level other than the session's subfile.
    if (intMode_ != imNested || !nestInsertSubFile_ || !selectionInReach())
        return false;
    if (nestInsertSubFile_->generator() || subFile_->generator()) {
        showMessage(kGeneratedRefusal);
        return false;
    }
    std::vector<const TSelItem*> paths;
    selection_->collectPaths(paths);
    std::vector<TLDRefChain> chains;
    for (const TSelItem* item : paths) {
        TLDLineBase* line = item->last();
        if (line && line->getSubFile() && !line->getSubFile()->generator())
            chains.push_back(*item);
    }
    if (chains.empty() || !moveLinesToTarget(chains, nullptr, nullptr)) {
        showMessage("None of the selected items can be used combined with this action, nothing done.");
        return false;
    }
    return true;
}
