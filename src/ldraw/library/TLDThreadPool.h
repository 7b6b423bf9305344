// The library manager's pool of worker threads: file loads, subfile render preparation,
// inventory header reads and part bin group synchronisation. The workers start in
// TLDrawManager::init, with the thread count of the settings then ("defThreadCount"; a later
// change takes effect at the next start), and end when the manager goes. Besides them only the
// animation clock (app/TAnimationTicker) runs a thread of its own.
//
// Queues are stacks: the job queued last is taken first. Loads go before everything else and
// hold back the start of preparations; header and group jobs may run beside loads. The pool
// owns none of the objects it queues. Results reach the GUI thread only through the owner's
// result list, posted after the pool lock is released and before the waiters are woken.
//
// Threads: the GUI thread queues, waits, restricts, starts and stops; workers take jobs
// (nextJob) and report them. One plain mutex guards every field; one condition variable
// carries every wait, and every change of a queue or count wakes all waiters. Lock order: the
// owner's result lock may be held while the pool lock is taken, never the other way round; so
// the waits process results with the pool lock released, and nobody may wait for the pool
// while holding a lock that a running job takes (the manager's file-registry lock).
//
// Without a single worker (none could start, or the pool was never started) nothing waits
// forever: file loads run on the calling thread as they are queued, and the other jobs run on
// the waiting thread inside the waits and when the owner takes its results in (runQueuedHere).
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "ldraw/library/TLDJobs.h"

class TLDThreadPool;

// The body of a worker thread: takes jobs from the pool until the pool stops.
class TLDThread {
public:
    TLDThread(TLDThreadPool* pool, int index) : pool_(pool), index_(index) {}
    void operator()() const;
    int index() const { return index_; }

private:
    TLDThreadPool* pool_;
    int index_;
};

class TLDThreadPool {
public:
    explicit TLDThreadPool(TLDPoolOwner* owner);
    virtual ~TLDThreadPool();  // stops the workers
    TLDThreadPool(const TLDThreadPool&) = delete;
    TLDThreadPool& operator=(const TLDThreadPool&) = delete;

    // The number of workers for a configured count (0: automatic) and the hardware threads the
    // platform reports (0: unknown).
    static int workerCount(int configured, unsigned hardware);

    // ---- GUI thread ----
    // Stops a running pool, then starts the workers (configured count 0: by the hardware).
    void start(int configuredCount);
    void start(int configuredCount, unsigned hardware);
    // Tells the workers to end after their current job and joins them; nothing unless running.
    void stop();
    bool isRunning() const;
    int workerCountStarted() const;

    void queueFileLoad(TLDFile* file);
    void queuePrep(TLDSubFile* subFile);
    // With an item: opens a batch (if needed) and queues it. Without: closes the batch; when
    // nothing of it is queued or running, the batch-complete result is posted at once.
    void queueHeaderLoads(TLDHeaderJob* item);
    void queuePartBinGroup(TLDGroupJob* group);
    void resetHeaderJobs();
    // Drops the queued header jobs and closes their batch; running ones still count, so a wait
    // for the pool outlasts them (the items they fill stay valid until then).
    void dropQueuedHeaderJobs();
    // Restricts preparation to the given subfile (when queued) and waits until no preparation
    // runs and that subfile is done; the restriction holds until resumePrep.
    void pausePrep(TLDSubFile* subFile);
    void resumePrep();
    // Header or group jobs running, or loads, preparations or header jobs queued or running.
    bool isBusy() const;
    // Wait, taking results in, until not busy / no load / no preparation queued or running.
    void waitIdle();
    void waitLoadsIdle();
    void waitPrepIdle(bool drain);
    // Wait, taking results in, until no part-bin job is queued or running: they read the
    // inventories, which must not be rebuilt meanwhile.
    void waitGroupsIdle();
    // Runs, on this thread, the jobs that wait while no worker runs; false when there are
    // workers or nothing was queued. The owner calls it after taking its results in.
    bool runQueuedHere();

    // ---- worker threads ----
    // Blocks until a job is there (exactly one output set, true) or the pool stops (false).
    // Finding none, the worker tells the owner once (workerIdle) before it waits.
    bool nextJob(TLDFile*& file, TLDSubFile*& subFile, TLDHeaderJob*& item, TLDGroupJob*& group);
    void loadDone(TLDFile* file);
    void prepDone(TLDSubFile* subFile, bool ok);
    void headerDone(TLDHeaderJob* item);
    void groupDone(TLDGroupJob* group);
    TLDPoolOwner* owner() const { return owner_; }

protected:
    // Starts one worker; null when the thread cannot be made. Never throws.
    virtual std::unique_ptr<std::thread> startWorker(int index);

private:
    bool busyLocked() const;
    // Ends the count of a header or group result that is now posted.
    void resultPosted();
    // Posts a finished job's result (kind one, or last when it ends a closed batch) and stops
    // counting it as running; post(subject, kind) sends it, without the subject for a batch
    // closed while the result was posted.
    template <class Queue, class Post>
    void reportDone(int& running, const bool& open, const Queue& queue, TLDResultKind one, TLDResultKind last,
                    const Post& post);
    bool noWorkersLocked() const { return workers_.empty(); }
    // Queues a job of a batch and opens the batch; a null job closes it. True when the batch was
    // closed with nothing queued or running.
    template <class Job>
    bool queueBatchJob(Job* job, std::vector<Job*>& queue, bool& open, const int& running);
    // The next job by the selection rules; false when none may start now.
    bool selectLocked(TLDFile*& file, TLDSubFile*& subFile, TLDHeaderJob*& item, TLDGroupJob*& group);
    // On a stop request the queued header and part bin group jobs are dropped.
    void dropOnStopLocked();
    // Runs one job and reports it.
    void runJob(TLDFile* file, TLDSubFile* subFile, TLDHeaderJob* item, TLDGroupJob* group);
    friend class TLDThread;

    struct Worker {
        int index;
        std::unique_ptr<std::thread> thread;
    };
    // Waits while the condition holds, processing results after each wake-up (and, without
    // workers, running the waiting jobs here).
    template <class Condition>
    void waitWhile(Condition busy, bool processAfterWake);

    TLDPoolOwner* owner_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool running_ = false;
    std::vector<Worker> workers_;
    std::vector<TLDFile*> loadQueue_;
    std::vector<TLDFile*> runningLoads_;
    std::vector<TLDSubFile*> prepQueue_;
    std::vector<TLDSubFile*> runningPreps_;
    std::vector<TLDHeaderJob*> headerQueue_;
    bool headerBatchOpen_ = false;
    int runningHeaders_ = 0;
    bool prepRestricted_ = false;
    TLDSubFile* prioritySubFile_ = nullptr;
    std::vector<TLDGroupJob*> groupQueue_;
    bool groupBatchOpen_ = false;
    int runningGroups_ = 0;
    // Header and group jobs that stopped counting as running but have not posted their result yet.
    int postingResults_ = 0;
};
