#include "ldraw/library/TLDThreadPool.h"

#include <malloc.h>

#include <algorithm>
#include <exception>

#include "foundation/TLogManager.h"
#include "foundation/TStopRequest.h"
#include "foundation/platform/Processors.h"
#include "ldraw/model/TLDFile.h"

namespace {

template <class T>
bool removeItem(std::vector<T*>& list, T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

template <class T>
T* popBack(std::vector<T*>& list) {
    T* item = list.back();
    list.pop_back();
    return item;
}

}  // namespace

// ---------------------------------------------------------------- worker thread

void TLDThread::operator()() const {
    TLDFile* file;
    TLDSubFile* subFile;
    TLDHeaderJob* item;
    TLDGroupJob* group;
    while (pool_->nextJob(file, subFile, item, group))
        pool_->runJob(file, subFile, item, group);
}

void TLDThreadPool::runJob(TLDFile* file, TLDSubFile* subFile, TLDHeaderJob* item, TLDGroupJob* group) {
    // A job that fails is still reported, so that nobody waits for it forever.
    auto guarded = [](auto&& work) {
        try {
            return work();
        } catch (const std::exception& e) {
            logMessage(defaultLog(), logLevelError, "A background job failed: %s", e.what());
        } catch (...) {
            logMessage(defaultLog(), logLevelError, "%s", "A background job failed.");
        }
        return false;
    };
    if (file) {
        guarded([&] { owner_->loadFile(file); return true; });
        loadDone(file);
    } else if (subFile) {
        const bool ok = guarded([&] { return owner_->prepData(subFile); });
        prepDone(subFile, ok);
    } else if (item) {
        guarded([&] { item->loadHeader(); return true; });
        headerDone(item);
    } else if (group) {
        guarded([&] { group->syncContent(); return true; });
        groupDone(group);
    } else {
        logShouldNotHappen("TLDThread::operator()() -> bogus work given to thread!");
    }
}

// ---------------------------------------------------------------- life cycle

TLDThreadPool::TLDThreadPool(TLDPoolOwner* owner) : owner_(owner) {}

TLDThreadPool::~TLDThreadPool() { stop(); }

int TLDThreadPool::workerCount(int configured, unsigned hardware) {
    if (configured != 0)
        return configured;
    if (hardware == 0)
        return 2;
    return std::max(2, int(hardware * 3 / 2));
}

void TLDThreadPool::start(int configuredCount) { start(configuredCount, unsigned(zplat::usableProcessors())); }

void TLDThreadPool::start(int configuredCount, unsigned hardware) {
    stop();
#if defined(__GLIBC__)
    // An arena of its own would keep each worker's high-water of reading buffers resident for
    // good; the lines the workers make come from the line pool, so two arenas serve them all.
    // A part prepared again (a flexible part at every edit) gets mesh arrays of some megabytes:
    // kept in the heap instead of fresh mappings, they are not faulted in page by page each time.
    static std::once_flag arenas;
    std::call_once(arenas, [] {
        mallopt(M_ARENA_MAX, 2);
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
    });
#endif
    TLogWriter log(logLevelProgress, TLogWriter::closeDone, "Threads initialization");
    const int count = workerCount(configuredCount, hardware);
    logIf(&log, logLevelProgress, "System reports %i hardware processing units, starting %i threads.",
          hardware == 0 ? 1 : int(hardware), count);
    // Workers that start early wait for the lock until every worker is made.
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = true;
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<std::thread> thread = startWorker(i);
        if (!thread) {
            logIf(&log, logLevelError, "Thread %i failed to start.", i);
            continue;
        }
        logIf(&log, logLevelProgress, "Thread %i started successfully.", i);
        workers_.push_back({i, std::move(thread)});
    }
}

std::unique_ptr<std::thread> TLDThreadPool::startWorker(int index) {
    try {
        return std::make_unique<std::thread>(TLDThread(this, index));
    } catch (...) {
        return nullptr;
    }
}

void TLDThreadPool::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!running_)
            return;
    }
    TLogWriter log(logLevelProgress, TLogWriter::closeDone, "Threads deinitialization");
    {
        std::lock_guard<std::mutex> lock(mutex_);
        running_ = false;
    }
    wake_.notify_all();
    // Only this thread changes the worker list; a job still running may queue further jobs,
    // which are dropped below.
    for (Worker& w : workers_) {
        logIf(&log, logLevelProgress, "Waiting on thread %i to end....", w.index);
        w.thread->join();
        logIf(&log, logLevelProgress, "Thread %i ended.", w.index);
    }
    logIf(&log, logLevelProgress, "%s", "All threads ended.");
    std::lock_guard<std::mutex> lock(mutex_);
    workers_.clear();
    loadQueue_.clear();
    runningLoads_.clear();
    prepQueue_.clear();
    runningPreps_.clear();
    headerQueue_.clear();
    runningHeaders_ = 0;
    runningGroups_ = 0;
    prepRestricted_ = false;
    prioritySubFile_ = nullptr;
}

bool TLDThreadPool::isRunning() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return running_;
}

int TLDThreadPool::workerCountStarted() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return int(workers_.size());
}

// ---------------------------------------------------------------- queueing

void TLDThreadPool::queueFileLoad(TLDFile* file) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (noWorkersLocked()) {
            runningLoads_.push_back(file);
        } else {
            loadQueue_.push_back(file);
            file = nullptr;
        }
    }
    if (file)
        runJob(file, nullptr, nullptr, nullptr);  // no worker: loaded here and now
    else
        wake_.notify_all();
}

void TLDThreadPool::queuePrep(TLDSubFile* subFile) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        prepQueue_.push_back(subFile);
    }
    wake_.notify_all();
}

template <class Job>
bool TLDThreadPool::queueBatchJob(Job* job, std::vector<Job*>& queue, bool& open, const int& running) {
    if (job) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            open = true;
            queue.push_back(job);
        }
        wake_.notify_all();
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    open = false;
    return queue.empty() && running == 0;
}

void TLDThreadPool::queueHeaderLoads(TLDHeaderJob* item) {
    if (queueBatchJob(item, headerQueue_, headerBatchOpen_, runningHeaders_))
        owner_->postInventoryResult(nullptr, rkHeaderBatchDone);
}

void TLDThreadPool::queuePartBinGroup(TLDGroupJob* group) {
    if (queueBatchJob(group, groupQueue_, groupBatchOpen_, runningGroups_))
        owner_->postPartBinResult(nullptr, rkGroupBatchDone);
}

void TLDThreadPool::resetHeaderJobs() {
    std::lock_guard<std::mutex> lock(mutex_);
    headerQueue_.clear();
    runningHeaders_ = 0;
    headerBatchOpen_ = false;
}

void TLDThreadPool::dropQueuedHeaderJobs() {
    std::lock_guard<std::mutex> lock(mutex_);
    headerQueue_.clear();
    headerBatchOpen_ = false;
}

void TLDThreadPool::pausePrep(TLDSubFile* subFile) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        prepRestricted_ = true;
        const bool queued = subFile && std::find(prepQueue_.begin(), prepQueue_.end(), subFile) != prepQueue_.end();
        prioritySubFile_ = queued ? subFile : nullptr;
    }
    wake_.notify_all();
    waitWhile([this] { return !runningPreps_.empty() || prioritySubFile_ != nullptr; }, true);
}

void TLDThreadPool::resumePrep() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        prepRestricted_ = false;
    }
    wake_.notify_all();
}

// ---------------------------------------------------------------- waiting

bool TLDThreadPool::busyLocked() const {
    return runningHeaders_ > 0 || runningGroups_ > 0 || postingResults_ > 0 || !loadQueue_.empty() || !runningLoads_.empty() ||
           !prepQueue_.empty() || !runningPreps_.empty() || !headerQueue_.empty();
}

bool TLDThreadPool::isBusy() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return busyLocked();
}

template <class Condition>
void TLDThreadPool::waitWhile(Condition busy, bool processAfterWake) {
    std::unique_lock<std::mutex> lock(mutex_);
    dropOnStopLocked();
    while (busy()) {
        if (noWorkersLocked()) {
            lock.unlock();
            const bool ran = runQueuedHere();
            owner_->processResults();
            lock.lock();
            if (!ran && busy()) {
                // Nothing left that this thread could run: waiting would never end.
                logShouldNotHappen("TLDThreadPool::waitWhile");
                return;
            }
            continue;
        }
        wake_.wait(lock);
        dropOnStopLocked();
        if (processAfterWake) {
            lock.unlock();
            owner_->processResults();
            lock.lock();
        }
    }
}

void TLDThreadPool::waitIdle() {
    owner_->processResults();
    waitWhile([this] { return busyLocked(); }, true);
    // The last job may have posted its result after the wake-up that found the pool idle.
    owner_->processResults();
}

void TLDThreadPool::waitLoadsIdle() {
    waitWhile([this] { return !loadQueue_.empty() || !runningLoads_.empty(); }, true);
}

void TLDThreadPool::waitPrepIdle(bool drain) {
    owner_->processResults();
    waitWhile([this] { return !prepQueue_.empty() || !runningPreps_.empty(); }, drain);
    if (drain)
        owner_->processResults();
}

void TLDThreadPool::waitGroupsIdle() {
    owner_->processResults();
    waitWhile([this] { return !groupQueue_.empty() || runningGroups_ > 0 || postingResults_ > 0; }, true);
    owner_->processResults();
}

bool TLDThreadPool::runQueuedHere() {
    bool ran = false;
    while (true) {
        TLDFile* file = nullptr;
        TLDSubFile* subFile = nullptr;
        TLDHeaderJob* item = nullptr;
        TLDGroupJob* group = nullptr;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!noWorkersLocked() || !selectLocked(file, subFile, item, group))
                return ran;
        }
        runJob(file, subFile, item, group);
        ran = true;
    }
}

// ---------------------------------------------------------------- worker side

void TLDThreadPool::dropOnStopLocked() {
    // The program is ending: header scans and part bin syncs start no further job; what ran
    // is kept, the rest is left for the next start.
    if (!zstop::requested() || (headerQueue_.empty() && groupQueue_.empty()))
        return;
    headerQueue_.clear();
    groupQueue_.clear();
    headerBatchOpen_ = false;
    groupBatchOpen_ = false;
    wake_.notify_all();
}

bool TLDThreadPool::selectLocked(TLDFile*& file, TLDSubFile*& subFile, TLDHeaderJob*& item, TLDGroupJob*& group) {
    dropOnStopLocked();
    if (!loadQueue_.empty()) {
        file = popBack(loadQueue_);
        runningLoads_.push_back(file);
        return true;
    }
    if (!prepQueue_.empty() && runningLoads_.empty() && (!prepRestricted_ || prioritySubFile_)) {
        if (prioritySubFile_) {
            subFile = prioritySubFile_;
            prioritySubFile_ = nullptr;
            removeItem(prepQueue_, subFile);
        } else {
            subFile = popBack(prepQueue_);
        }
        runningPreps_.push_back(subFile);
        return true;
    }
    if (!headerQueue_.empty()) {
        item = popBack(headerQueue_);
        ++runningHeaders_;
        return true;
    }
    if (!groupQueue_.empty()) {
        group = popBack(groupQueue_);
        ++runningGroups_;
        return true;
    }
    return false;
}

bool TLDThreadPool::nextJob(TLDFile*& file, TLDSubFile*& subFile, TLDHeaderJob*& item, TLDGroupJob*& group) {
    file = nullptr;
    subFile = nullptr;
    item = nullptr;
    group = nullptr;
    bool toldIdle = false;
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        if (!running_)
            return false;
        if (selectLocked(file, subFile, item, group))
            return true;
        if (!toldIdle) {
            toldIdle = true;
            lock.unlock();
            owner_->workerIdle();
            lock.lock();
            continue;
        }
        wake_.wait(lock);
    }
}

void TLDThreadPool::loadDone(TLDFile* file) {
    // The result is posted before the job stops counting as running, so that a wait for the
    // pool to be idle finds every result posted.
    owner_->postResult(file->mainSubFile(), rkFileLoaded, 0);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        removeItem(runningLoads_, file);
    }
    wake_.notify_all();
}

void TLDThreadPool::prepDone(TLDSubFile* subFile, bool ok) {
    // The result is posted before the job stops counting as running, so that a wait for the
    // pool to be idle finds every result posted.
    owner_->postResult(subFile, rkPrepared, ok ? 1 : 0);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        removeItem(runningPreps_, subFile);
    }
    wake_.notify_all();
}

template <class Queue, class Post>
void TLDThreadPool::reportDone(int& running, const bool& open, const Queue& queue, TLDResultKind one,
                               TLDResultKind last, const Post& post) {
    TLDResultKind kind;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        kind = running == 1 && !open && queue.empty() ? last : one;
        ++postingResults_;
    }
    // Posted while the job still counts as running, so that a batch closed meanwhile is never
    // reported done ahead of this result (the job's next run could start before it is taken).
    post(true, kind);
    bool lateEnd;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const int before = running;
        // A job that was running when its kind's jobs were reset no longer counts.
        running = std::max(0, before - 1);
        lateEnd = kind != last && before == 1 && !open && queue.empty();
    }
    // Closed while this result was posted: the batch ends here.
    if (lateEnd)
        post(false, last);
    resultPosted();
}

void TLDThreadPool::headerDone(TLDHeaderJob* item) {
    reportDone(runningHeaders_, headerBatchOpen_, headerQueue_, rkHeaderLoaded, rkHeaderBatchDone,
               [&](bool subject, TLDResultKind kind) { owner_->postInventoryResult(subject ? item : nullptr, kind); });
}

void TLDThreadPool::resultPosted() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        postingResults_ = std::max(0, postingResults_ - 1);
    }
    wake_.notify_all();
}

void TLDThreadPool::groupDone(TLDGroupJob* group) {
    reportDone(runningGroups_, groupBatchOpen_, groupQueue_, rkGroupSynced, rkGroupBatchDone,
               [&](bool subject, TLDResultKind kind) { owner_->postPartBinResult(subject ? group : nullptr, kind); });
}
