// The loading pool with a fake owner: job order, waits, restriction, batches, start and stop.
// Jobs block on gates the test opens, so every ordering below is forced, not timed.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "foundation/TStopRequest.h"
#include "ldraw/library/TLDThreadPool.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDSubFile.h"
#include "support/LogCapture.h"

namespace {

using namespace std::chrono_literals;

// A latch a job waits on until the test opens it.
class Gate {
public:
    void open() {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        cv_.notify_all();
    }
    void pass() {
        std::unique_lock<std::mutex> lock(mutex_);
        cv_.wait(lock, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool open_ = false;
};

struct Result {
    const void* subject;
    TLDResultKind kind;
    int value;
};

// Records what the pool reports and what its jobs run; jobs can be held at a gate.
class FakeOwner : public TLDPoolOwner {
public:
    void postResult(TLDSubFile* subFile, TLDResultKind kind, int value) override { add({subFile, kind, value}); }
    void postInventoryResult(TLDHeaderJob* item, TLDResultKind kind) override { add({item, kind, 0}); }
    void postPartBinResult(TLDGroupJob* group, TLDResultKind kind) override {
        if (group && group == postHeldFor_) {
            run("posting");
            postGate_.pass();
        }
        add({group, kind, 0});
    }
    // Posting a result of that subject blocks until releasePosting (it counts as a run).
    void holdPostingOf(const void* subject) { postHeldFor_ = subject; }
    void releasePosting() { postGate_.open(); }
    bool processResults() override {
        std::lock_guard<std::mutex> lock(mutex_);
        ++processed;
        return false;
    }
    void loadFile(TLDFile* file) override {
        run("load " + file->name().toUtf8());
        hold(file);
    }
    bool prepData(TLDSubFile* subFile) override {
        run("prep " + subFile->file()->name().toUtf8());
        hold(subFile->file());
        if (subFile->file()->name().toUtf8() == "throws")
            throw std::runtime_error("no memory for the mesh");
        return subFile->file()->name().toUtf8() != "fails";
    }

    void workerIdle() override {
        std::lock_guard<std::mutex> lock(mutex_);
        idleThreads.push_back(std::this_thread::get_id());
        changed_.notify_all();
    }
    // Waits until at least n idle notices arrived (false after 10 s).
    bool waitIdleNotices(size_t n) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, 10s, [&] { return idleThreads.size() >= n; });
    }
    std::vector<std::thread::id> idleNow() {
        std::lock_guard<std::mutex> lock(mutex_);
        return idleThreads;
    }

    // The next job on a held object blocks until release.
    void holdAt(const void* object) {
        std::lock_guard<std::mutex> lock(mutex_);
        gates_[object] = std::make_unique<Gate>();
    }
    void release(const void* object) {
        Gate* gate;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            gate = gates_.at(object).get();
        }
        gate->open();
    }
    void hold(const void* object) {
        Gate* gate = nullptr;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto it = gates_.find(object);
            if (it != gates_.end())
                gate = it->second.get();
        }
        if (gate)
            gate->pass();
    }
    void run(const std::string& what) {
        std::lock_guard<std::mutex> lock(mutex_);
        ran.push_back(what);
        threads.push_back(std::this_thread::get_id());
        changed_.notify_all();
    }
    void add(const Result& r) {
        std::lock_guard<std::mutex> lock(mutex_);
        results.push_back(r);
        changed_.notify_all();
    }
    // Waits until at least n jobs started / n results arrived (false after 10 s).
    bool waitRan(size_t n) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, 10s, [&] { return ran.size() >= n; });
    }
    bool waitResults(size_t n) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, 10s, [&] { return results.size() >= n; });
    }
    // True when nothing more started within a short while.
    bool staysAt(size_t n) {
        std::unique_lock<std::mutex> lock(mutex_);
        return !changed_.wait_for(lock, 100ms, [&] { return ran.size() > n; });
    }
    std::vector<std::string> ranNow() {
        std::lock_guard<std::mutex> lock(mutex_);
        return ran;
    }
    std::vector<Result> resultsNow() {
        std::lock_guard<std::mutex> lock(mutex_);
        return results;
    }

    int processed = 0;
    std::vector<std::string> ran;
    std::vector<std::thread::id> threads;
    std::vector<Result> results;
    std::vector<std::thread::id> idleThreads;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<const void*, std::unique_ptr<Gate>> gates_;
    const void* postHeldFor_ = nullptr;  // set before the pool runs
    Gate postGate_;
};

class FakeHeader : public TLDHeaderJob {
public:
    FakeHeader(FakeOwner& owner, std::string name) : owner_(owner), name_(std::move(name)) {}
    void loadHeader() override {
        owner_.run("header " + name_);
        owner_.hold(this);
    }
    void headerDone() override {}

private:
    FakeOwner& owner_;
    std::string name_;
};

class FakeGroup : public TLDGroupJob {
public:
    FakeGroup(FakeOwner& owner, std::string name) : owner_(owner), name_(std::move(name)) {}
    void syncContent() override {
        owner_.run("group " + name_);
        owner_.hold(this);
    }
    void finishSync() override {}

private:
    FakeOwner& owner_;
    std::string name_;
};

// A pool whose workers of the given indexes cannot start.
class FailingPool : public TLDThreadPool {
public:
    FailingPool(TLDPoolOwner* owner, std::vector<int> failing) : TLDThreadPool(owner), failing_(std::move(failing)) {}

protected:
    std::unique_ptr<std::thread> startWorker(int index) override {
        for (int f : failing_)
            if (f == index || f < 0)
                return nullptr;
        return TLDThreadPool::startWorker(index);
    }

private:
    std::vector<int> failing_;
};

// Files as job subjects: placeholders, named for the log of the fake owner.
std::unique_ptr<TLDFile> fileNamed(const char* name) { return std::make_unique<TLDFile>(TString(name), dkModel); }

}  // namespace

TEST(TLDThreadPool, WorkerCountFollowsTheHardwareUnlessConfigured) {
    const struct {
        int configured;
        unsigned hardware;
        int workers;
    } cases[] = {{0, 1, 2}, {0, 2, 3}, {0, 4, 6}, {0, 8, 12}, {0, 0, 2}, {3, 16, 3}, {3, 0, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(TLDThreadPool::workerCount(c.configured, c.hardware), c.workers)
            << c.configured << " configured, " << c.hardware << " hardware";
}

TEST(TLDThreadPool, ThreadsStartAndStopWithTheirMessages) {
    FakeOwner owner;
    zarvo_test::LogCapture log;
    {
        TLDThreadPool never(&owner);
        never.stop();
    }
    EXPECT_EQ(log.count(), 0) << log.dump();

    FailingPool pool(&owner, {1});
    pool.start(3, 4);
    EXPECT_EQ(pool.workerCountStarted(), 2);
    EXPECT_TRUE(log.has(logLevelProgress, "System reports 4 hardware processing units, starting 3 threads."))
        << log.dump();
    EXPECT_TRUE(log.has(logLevelProgress, "Thread 0 started successfully.")) << log.dump();
    EXPECT_TRUE(log.hasError("Thread 1 failed to start.")) << log.dump();
    EXPECT_TRUE(log.has(logLevelProgress, "Thread 2 started successfully.")) << log.dump();
    pool.stop();
    EXPECT_FALSE(pool.isRunning());
    for (const char* line : {"Waiting on thread 0 to end....", "Thread 0 ended.", "Waiting on thread 2 to end....",
                             "Thread 2 ended.", "All threads ended."})
        EXPECT_TRUE(log.has(logLevelProgress, line)) << line << "\n" << log.dump();
    EXPECT_FALSE(log.contains("thread 1 to end")) << log.dump();
}

// With a load running and a preparation queued, an idle worker takes a header job; the
// preparation waits for the load. Queued loads are taken last in, first out.
TEST(TLDThreadPool, ThreadsTakeLoadsFirstAndHoldPreparationsBackWhileOneRuns) {
    FakeOwner owner;
    auto big = fileNamed("big.ldr");
    auto part = fileNamed("part.dat");
    FakeHeader header(owner, "h");
    owner.holdAt(big.get());
    TLDThreadPool pool(&owner);
    pool.start(2, 1);
    pool.queueFileLoad(big.get());
    ASSERT_TRUE(owner.waitRan(1));
    pool.queuePrep(part->mainSubFile());
    pool.queueHeaderLoads(&header);
    ASSERT_TRUE(owner.waitRan(2));
    EXPECT_EQ(owner.ranNow()[1], "header h");
    EXPECT_TRUE(owner.staysAt(2));  // the preparation waits while the load runs
    EXPECT_TRUE(pool.isBusy());
    owner.release(big.get());
    ASSERT_TRUE(owner.waitRan(3));
    EXPECT_EQ(owner.ranNow()[2], "prep part.dat");
    pool.queueHeaderLoads(nullptr);
    pool.waitIdle();
    EXPECT_FALSE(pool.isBusy());
    EXPECT_GT(owner.processed, 0);

    // Every worker busy: of two loads queued one after the other, the second goes first.
    FakeHeader blockA(owner, "a"), blockB(owner, "b");
    owner.holdAt(&blockA);
    owner.holdAt(&blockB);
    pool.queueHeaderLoads(&blockA);
    pool.queueHeaderLoads(&blockB);
    ASSERT_TRUE(owner.waitRan(5));
    auto first = fileNamed("first.ldr");
    auto second = fileNamed("second.ldr");
    pool.queueFileLoad(first.get());
    pool.queueFileLoad(second.get());
    owner.release(&blockA);
    ASSERT_TRUE(owner.waitRan(6));
    EXPECT_EQ(owner.ranNow()[5], "load second.ldr");
    owner.release(&blockB);
    pool.queueHeaderLoads(nullptr);
    pool.waitIdle();
    EXPECT_EQ(owner.ranNow().back(), "load first.ldr");
}

TEST(TLDThreadPool, ThreadResultsArePostedOncePerJob) {
    FakeOwner owner;
    auto model = fileNamed("m.ldr");
    auto good = fileNamed("good");
    auto bad = fileNamed("fails");
    TLDThreadPool pool(&owner);
    pool.start(2, 1);
    pool.queueFileLoad(model.get());
    pool.waitLoadsIdle();
    pool.queuePrep(good->mainSubFile());
    pool.queuePrep(bad->mainSubFile());
    pool.waitPrepIdle(true);
    std::map<const void*, int> values;
    for (const Result& r : owner.resultsNow()) {
        if (r.subject == model->mainSubFile())
            EXPECT_EQ(r.kind, rkFileLoaded);
        else
            EXPECT_EQ(r.kind, rkPrepared);
        EXPECT_TRUE(values.emplace(r.subject, r.value).second);
    }
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[good->mainSubFile()], 1);
    EXPECT_EQ(values[bad->mainSubFile()], 0);  // a failed preparation is reported too
}

// A worker that runs out of jobs tells the owner once, on its own thread, then waits quietly.
TEST(TLDThreadPool, ThreadOutOfJobsTellsTheOwnerOnceBeforeWaiting) {
    FakeOwner owner;
    auto a = fileNamed("a.dat");
    auto b = fileNamed("b.dat");
    TLDThreadPool pool(&owner);
    pool.start(1, 1);
    ASSERT_TRUE(owner.waitIdleNotices(1));  // started with nothing to do
    owner.holdAt(a.get());
    pool.queuePrep(a->mainSubFile());
    pool.queuePrep(b->mainSubFile());
    ASSERT_TRUE(owner.waitRan(1));
    EXPECT_EQ(owner.idleNow().size(), 1u);  // a job still queued behind the running one
    owner.release(a.get());
    pool.waitPrepIdle(true);
    ASSERT_TRUE(owner.waitIdleNotices(2));
    std::this_thread::sleep_for(100ms);
    const std::vector<std::thread::id> idle = owner.idleNow();
    ASSERT_EQ(idle.size(), 2u);  // one notice for both jobs, none while waiting
    EXPECT_EQ(owner.ranNow().size(), 2u);
    EXPECT_EQ(idle[1], owner.threads[1]);
    EXPECT_NE(idle[1], std::this_thread::get_id());
}

TEST(TLDThreadPool, ThreadPausePrepServesThePriorityFirstAndHoldsTheRest) {
    FakeOwner owner;
    auto a = fileNamed("a"), b = fileNamed("b"), c = fileNamed("c");
    TLDThreadPool pool(&owner);
    pool.start(1, 1);
    pool.pausePrep(a->mainSubFile());  // not queued: no priority, returns at once, restricted
    for (TLDFile* f : {a.get(), b.get(), c.get()})
        pool.queuePrep(f->mainSubFile());
    EXPECT_TRUE(owner.staysAt(0));  // restricted: nothing starts
    pool.pausePrep(a->mainSubFile());  // queued: prepared now, although queued first
    EXPECT_EQ(owner.ranNow(), std::vector<std::string>{"prep a"});
    EXPECT_TRUE(owner.staysAt(1));  // b and c still wait
    pool.resumePrep();
    pool.waitPrepIdle(false);
    EXPECT_EQ(owner.ranNow(), (std::vector<std::string>{"prep a", "prep c", "prep b"}));
}

TEST(TLDThreadPool, ThreadBatchesEndWithOneCompleteResult) {
    FakeOwner owner;
    TLDThreadPool pool(&owner);
    pool.start(2, 1);
    pool.queueHeaderLoads(nullptr);  // an empty batch is complete at once
    pool.queuePartBinGroup(nullptr);
    ASSERT_EQ(owner.resultsNow().size(), 2u);
    EXPECT_EQ(owner.resultsNow()[0].kind, rkHeaderBatchDone);
    EXPECT_EQ(owner.resultsNow()[0].subject, nullptr);
    EXPECT_EQ(owner.resultsNow()[1].kind, rkGroupBatchDone);

    FakeHeader first(owner, "1"), second(owner, "2");
    owner.holdAt(&first);
    owner.holdAt(&second);
    pool.queueHeaderLoads(&first);
    pool.queueHeaderLoads(&second);
    ASSERT_TRUE(owner.waitRan(2));
    pool.queueHeaderLoads(nullptr);  // closed while both run
    EXPECT_EQ(owner.resultsNow().size(), 2u);
    owner.release(&first);
    ASSERT_TRUE(owner.waitResults(3));
    owner.release(&second);
    ASSERT_TRUE(owner.waitResults(4));
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (pool.isBusy() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(1ms);
    // The batch ends once: with second's own result, or with a result of no subject after it when
    // first's thread had not left its job yet as second's result was posted.
    const std::vector<Result> results = owner.resultsNow();
    EXPECT_EQ(results[2].subject, &first);
    EXPECT_EQ(results[2].kind, rkHeaderLoaded);
    EXPECT_EQ(results[3].subject, &second);
    const bool ownEnd = results[3].kind == rkHeaderBatchDone;
    ASSERT_EQ(results.size(), ownEnd ? 4u : 5u);
    if (!ownEnd) {
        EXPECT_EQ(results[3].kind, rkHeaderLoaded);
        EXPECT_EQ(results[4].subject, nullptr);
        EXPECT_EQ(results[4].kind, rkHeaderBatchDone);
    }

    // A running group job makes the pool busy (one that is only queued does not, below).
    FakeGroup running(owner, "running");
    owner.holdAt(&running);
    pool.queuePartBinGroup(&running);
    ASSERT_TRUE(owner.waitRan(3));
    EXPECT_TRUE(pool.isBusy());
    owner.release(&running);
    pool.queuePartBinGroup(nullptr);
    pool.waitIdle();
    EXPECT_FALSE(pool.isBusy());
}

// A batch closed while its last job's result is being posted ends after that result, never
// ahead of it (the job could otherwise run again before its result is taken).
TEST(TLDThreadPool, ThreadBatchClosedWhileAResultIsPostedEndsAfterIt) {
    FakeOwner owner;
    FakeGroup group(owner, "g");
    owner.holdPostingOf(&group);
    TLDThreadPool pool(&owner);
    pool.start(1, 1);
    pool.queuePartBinGroup(&group);
    ASSERT_TRUE(owner.waitRan(2));  // the job ran and its result is being posted
    pool.queuePartBinGroup(nullptr);
    EXPECT_TRUE(owner.resultsNow().empty()) << "the batch was reported done ahead of the job's result";
    owner.releasePosting();
    ASSERT_TRUE(owner.waitResults(2));
    pool.waitIdle();
    const std::vector<Result> results = owner.resultsNow();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].subject, &group);
    EXPECT_EQ(results[0].kind, rkGroupSynced);
    EXPECT_EQ(results[1].subject, nullptr);
    EXPECT_EQ(results[1].kind, rkGroupBatchDone);
}

TEST(TLDThreadPool, GroupJobOnlyQueuedIsNotBusy) {
    FakeOwner owner;
    FakeGroup group(owner, "g");
    TLDThreadPool pool(&owner);  // not started: nothing takes the job
    pool.queuePartBinGroup(&group);
    EXPECT_FALSE(pool.isBusy());
}

TEST(TLDThreadPool, ThreadStopLetsARunningJobFinish) {
    FakeOwner owner;
    auto big = fileNamed("big.ldr");
    owner.holdAt(big.get());
    TLDThreadPool pool(&owner);
    pool.start(2, 1);
    pool.queueFileLoad(big.get());
    ASSERT_TRUE(owner.waitRan(1));
    std::thread releaser([&] {
        std::this_thread::sleep_for(50ms);
        owner.release(big.get());
    });
    pool.stop();  // the other worker was waiting and ends; the load finishes and is reported
    releaser.join();
    ASSERT_EQ(owner.resultsNow().size(), 1u);
    EXPECT_EQ(owner.resultsNow()[0].kind, rkFileLoaded);
    EXPECT_EQ(owner.ranNow().size(), 1u);
}

// A stop request: the header scan and the part bin sync start no further job, the running one
// finishes and a wait for the pool ends with it; file loads still run.
TEST(TLDThreadPool, AStopRequestDropsTheQueuedHeaderAndGroupJobs) {
    FakeOwner owner;
    FakeHeader a(owner, "a"), b(owner, "b"), c(owner, "c");
    FakeGroup g(owner, "g");
    auto file = fileNamed("m.ldr");
    owner.holdAt(&a);
    TLDThreadPool pool(&owner);
    pool.start(1, 1);
    pool.queueHeaderLoads(&a);
    ASSERT_TRUE(owner.waitRan(1));
    pool.queueHeaderLoads(&b);
    pool.queueHeaderLoads(&c);
    pool.queueHeaderLoads(nullptr);
    pool.queuePartBinGroup(&g);
    pool.queuePartBinGroup(nullptr);
    zstop::request();
    owner.release(&a);
    pool.waitIdle();
    pool.queueFileLoad(file.get());
    pool.waitIdle();
    zstop::clearForTests();
    pool.stop();
    EXPECT_EQ(owner.ranNow(), (std::vector<std::string>{"header a", "load m.ldr"}));
}

// Without a worker nothing waits forever: loads run on the calling thread, the other jobs
// on the waiting thread.
TEST(TLDThreadPool, ThreadlessPoolRunsJobsOnTheCallingThread) {
    FakeOwner owner;
    zarvo_test::LogCapture log;
    auto file = fileNamed("m.ldr");
    auto part = fileNamed("p.dat");
    auto broken = fileNamed("throws");
    FakeHeader header(owner, "h");
    FailingPool pool(&owner, {-1});
    pool.start(2, 1);
    EXPECT_EQ(pool.workerCountStarted(), 0);
    pool.queueFileLoad(file.get());
    ASSERT_EQ(owner.ranNow().size(), 1u);  // loaded before the call returned
    pool.queuePrep(part->mainSubFile());
    pool.queuePrep(broken->mainSubFile());
    pool.queueHeaderLoads(&header);
    pool.queueHeaderLoads(nullptr);
    EXPECT_TRUE(pool.isBusy());
    pool.waitIdle();
    EXPECT_FALSE(pool.isBusy());
    EXPECT_EQ(owner.ranNow().size(), 4u);
    for (std::thread::id id : owner.threads)
        EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_TRUE(log.hasError("A background job failed: no memory for the mesh")) << log.dump();
    int failed = 0;
    for (const Result& r : owner.resultsNow())
        failed += r.kind == rkPrepared && r.value == 0;
    EXPECT_EQ(failed, 1);  // the job that threw is reported as failed
}
