// Moving lines out of the subfiles they stand in to the top: each leaves its subfile and a
// copy placed as before goes to the end of the current step of the session's subfile.
#include <algorithm>
#include <memory>

#include "app/TNotifyKinds.h"
#include "edit/TChangeItems.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDRefChain.h"
#include "ldraw/model/TLDSubFile.h"
#include "ldraw/model/TLDrawColorRef.h"

bool TEditManagerSession::moveLinesToTarget(const std::vector<TLDRefChain>& chains,
                                            const std::vector<TLDSubFile*>* oldSubFiles,
                                            const std::vector<TLDSubFile*>* newSubFiles) {
    if (chains.empty() || !subFile_)
        return false;
    const bool rename = oldSubFiles && newSubFiles && oldSubFiles->size() == newSubFiles->size();
    TLDFile* file = subFile_->file();
    const TSelItem* mainItem = selection_->mainItem();
    const TLDLineBase* mainLine = mainItem ? mainItem->last() : nullptr;
    // The copies, made before anything changes.
    std::vector<TLDLineBase*> sources;
    std::vector<std::unique_ptr<TLDLineBase>> copies;
    for (const TLDRefChain& chain : chains) {
        TLDLineBase* line = chain.last();
        if (!line || line->getTextState() != tsParsed || !line->getSubFile() || !line->canDelete() ||
            !line->canDuplicate())
            continue;
        std::unique_ptr<TLDLineBase> copy;
        if (line->hasMatrix()) {
            TMatrix absolute;
            if (!chain.getMatrix(absolute))
                continue;
            TLDrawColor* color = chain.count() > 1 ? chain.resolveColor(line->getColor()) : nullptr;
            copy = line->clone(&absolute, color == line->getColor() ? nullptr : color, file, subFile_);
        } else if (chain.count() == 1) {
            copy = line->duplicate(nullptr, subFile_, nullptr, dmClone);
        }
        if (!copy)
            continue;
        if (rename) {
            const auto at = std::find(oldSubFiles->begin(), oldSubFiles->end(), line->getRefSubFile());
            if (at != oldSubFiles->end())
                copy->setRefSubFile((*newSubFiles)[size_t(at - oldSubFiles->begin())]);
        }
        sources.push_back(line);
        copies.push_back(std::move(copy));
    }
    if (copies.empty())
        return false;
    selection_->clear(srRemovedFew);
    auto compound = std::make_unique<TChangeList>(this, 0);
    auto removals = std::make_unique<TChangeList>(this, nkChangeLineVisible);
    auto additions = std::make_unique<TChangeList>(this, nkChange87);
    std::vector<TLDLineBase*> placed;
    TLDLineBase* newMain = nullptr;
    {
        // The copies enter deleted; the additions bring them in.
        TLDChangeApplyScope quiet(*file);
        int at = subFile_->getStepInsertIndex(getCurStep());
        for (size_t k = 0; k < copies.size(); ++k) {
            TLDLineBase* raw = copies[k].get();
            file->insertLineAt(subFile_, at, std::move(copies[k]));
            if (raw->getSubFile() != subFile_)
                continue;
            at = raw->getIndex() + 1;
            raw->setSuppressed(true, true, true);
            placed.push_back(raw);
            removals->addItem(std::make_unique<TLinePresenceMutation>(sources[k], true));
            additions->addItem(std::make_unique<TLinePresenceMutation>(raw, false));
            if (sources[k] == mainLine)
                newMain = raw;
        }
    }
    compound->addItem(std::make_unique<TChangeGroupRef>(std::move(removals)));
    compound->addItem(std::make_unique<TChangeGroupRef>(std::move(additions)));
    setToolMode(0);
    commitChange(std::move(compound));
    // The main line's copy first, so that it becomes the main item.
    if (newMain) {
        placed.erase(std::find(placed.begin(), placed.end(), newMain));
        placed.insert(placed.begin(), newMain);
    }
    selection_->selectLines(placed, false, 0);
    refreshAfterChange(true);
    return true;
}

bool TEditManagerSession::moveSelectionToTop() {
    selection_->recount();
    if (!subFile_ || selection_->totalLines() == 0 || (intMode_ != imNormal && intMode_ != imNested))
        return false;
    if (subFile_->generator()) {
        showMessage("This operation is not supported / allowed on dynamic generated content.");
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
