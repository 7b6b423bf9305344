// Worker results taken in on the GUI thread, and the set of subfiles changed by an edit.
#include <algorithm>

#include "foundation/TLogManager.h"
#include "foundation/TStopRequest.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/model/TGeneratorBase.h"
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"

void TLDrawManager::postResult(TLDSubFile* subFile, TLDResultKind kind, int value) {
    std::lock_guard<std::mutex> lock(resultMutex_);
    for (const TLDResult& r : results_)
        if (r.subFile == subFile && r.kind == kind)
            return;  // the first record's value stays
    results_.push_back(TLDResult{subFile, nullptr, nullptr, kind, value});
}

void TLDrawManager::postSimpleResult(TLDResultKind kind) {
    if (!initialised())
        return;
    std::lock_guard<std::mutex> lock(resultMutex_);
    for (const TLDResult& r : results_)
        if (r.kind == kind)
            return;
    results_.push_back(TLDResult{nullptr, nullptr, nullptr, kind, 0});
}

void TLDrawManager::postInventoryResult(TLDHeaderJob* item, TLDResultKind kind) {
    std::lock_guard<std::mutex> lock(resultMutex_);
    results_.push_back(TLDResult{nullptr, item, nullptr, kind, 0});
}

void TLDrawManager::postPartBinResult(TLDGroupJob* group, TLDResultKind kind) {
    std::lock_guard<std::mutex> lock(resultMutex_);
    results_.push_back(TLDResult{nullptr, nullptr, group, kind, 0});
}

bool TLDrawManager::processResults() {
    // The records are taken over whole and handled with the lock released, so that workers
    // finishing meanwhile, and handlers that post, add to the next pass.
    std::vector<TLDResult> taken;
    {
        std::lock_guard<std::mutex> lock(resultMutex_);
        taken.swap(results_);
    }
    renewFolderChecks(false);
    bool progressed = false;
    bool colorsChanged = false;
    bool headersDone = false;
    bool groupsDone = false;
    std::vector<TLDFile*> announce;
    // Render lists that met a subfile of a result build what it reaches again.
    auto tellTaken = [](TLDSubFile* s) {
        TLDChange change;
        change.kind = ckResultTaken;
        change.file = s ? s->file() : nullptr;
        change.subFile = s;
        ldservices::tellRender(change);
    };
    for (const TLDResult& r : taken) {
        switch (r.kind) {
        case rkFileLoaded: {
            TLDFile* file = r.subFile ? r.subFile->file() : nullptr;
            if (!file)
                break;
            file->markChanged();
            for (TLDSubFile* s : file->subFiles())
                tellTaken(s);
            if (!file->noSessionOnLoad())
                announce.push_back(file);
            progressed = true;
            break;
        }
        case rkPrepRequest:
            if (r.subFile && r.subFile->startPrep()) {
                tellTaken(r.subFile);
                pool_.queuePrep(r.subFile);
                progressed = true;
            }
            break;
        case rkPrepared:
            if (r.subFile) {
                r.subFile->setPrepResult(r.value != 0);
                tellTaken(r.subFile);
                // A generated part edited while it was prepared is prepared again.
                if (r.subFile->generator() && r.subFile->generator()->prepOutdated()) {
                    r.subFile->resetRenderState();
                    requestPrep(r.subFile);
                }
            }
            progressed = true;
            break;
        case rkColorsChanged:
            colorsChanged = true;
            break;
        case rkHeaderLoaded:
        case rkHeaderBatchDone:
            if (r.item)
                r.item->headerDone();
            headersDone = headersDone || r.kind == rkHeaderBatchDone;
            break;
        case rkGroupSynced:
        case rkGroupBatchDone:
            if (r.group)
                r.group->finishSync();
            groupsDone = groupsDone || r.kind == rkGroupBatchDone;
            break;
        }
    }
    if (colorsChanged)
        tellTaken(nullptr);  // colours of every list may have changed
    if (colorsChanged && links_.bins)
        links_.bins->refreshColorGroups();
    if (groupsDone && links_.bins)
        links_.bins->finishGroupSync();
    if (links_.editor)
        for (TLDFile* file : announce)
            links_.editor->fileLoaded(file);
    // A scan cut by a stop request is not finished: no cache of half-read headers, no part
    // bin sync on them.
    if (headersDone && links_.inventories && !zstop::requested())
        links_.inventories->saveInventories();
    // Without a worker the jobs queued meanwhile run here.
    pool_.runQueuedHere();
    return progressed;
}

bool TLDrawManager::mayWaitForPool(const char* operation) {
    if (!registryLock_.heldByThisThread())
        return true;
    // A loading worker may be blocked on the lock this thread holds: the wait would never end.
    logShouldNotHappen(operation);
    return false;
}

void TLDrawManager::waitForPool(const char* operation, const std::function<void()>& wait) {
    if (!mayWaitForPool(operation))
        return;
    // Held preparations would never end the wait: who waits for them lets them run.
    if (preparationsHeld_)
        pool_.resumePrep();
    wait();
    if (preparationsHeld_)
        pool_.pausePrep(nullptr);
}

void TLDrawManager::waitIdle() {
    waitForPool("TLDrawManager::waitIdle", [this] { pool_.waitIdle(); });
}

void TLDrawManager::waitPrepIdle() {
    waitForPool("TLDrawManager::waitPrepIdle", [this] { pool_.waitPrepIdle(false); });
}

void TLDrawManager::pausePrep(TLDSubFile* subFile) {
    if (mayWaitForPool("TLDrawManager::pausePrep"))
        pool_.pausePrep(subFile);
}

void TLDrawManager::resumePrep() {
    if (!preparationsHeld_)
        pool_.resumePrep();
}

void TLDrawManager::holdPreparations(bool hold) {
    if (hold == preparationsHeld_)
        return;
    if (hold) {
        pausePrep(nullptr);
        preparationsHeld_ = true;
    } else {
        preparationsHeld_ = false;
        pool_.resumePrep();
    }
}

bool TLDrawManager::prepareNow(TLDSubFile* subFile) {
    if (!subFile)
        return false;
    if (subFile->loadState() == lsInPrep && mayWaitForPool("TLDrawManager::prepareNow")) {
        pool_.pausePrep(subFile);  // a queued job runs first; a running one is waited for
        if (!preparationsHeld_)
            pool_.resumePrep();
    } else if (subFile->loadState() == lsNeedsPrep && subFile->startPrep()) {
        subFile->setPrepResult(prepData(subFile));
        TLDChange change;
        change.kind = ckResultTaken;
        change.file = subFile->file();
        change.subFile = subFile;
        ldservices::tellRender(change);
    }
    return subFile->renderData() != nullptr;
}

void TLDrawManager::waitLoadsIdle() {
    if (!mayWaitForPool("TLDrawManager::waitLoadsIdle"))
        return;
    pool_.waitLoadsIdle();
    processResults();
}

void TLDrawManager::markSubFileChanged(TLDSubFile* subFile) {
    if (!subFile)
        return;
    if (!changedSubFiles_)
        changedSubFiles_ = std::make_unique<std::vector<TLDSubFile*>>();
    if (std::find(changedSubFiles_->begin(), changedSubFiles_->end(), subFile) == changedSubFiles_->end())
        changedSubFiles_->push_back(subFile);
}

void TLDrawManager::flushChangedSubFiles() {
    if (!changedSubFiles_)
        return;
    std::unique_ptr<std::vector<TLDSubFile*>> pending = std::move(changedSubFiles_);
    if (links_.editor)
        for (TLDSubFile* s : *pending)
            links_.editor->refreshSubFile(s);
}
