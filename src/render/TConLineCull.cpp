/*
 * Tests conditional lines in double precision, with an error bound beside each figure, and writes
 * index pairs for those not certain to be hidden. A clip matrix projects a line's four points, the
 * sides of both controls are compared, and doubt at either step keeps the line. The culler shares
 * these tests among threads: begin, add and run prepare a frame's jobs, workers and the drawing
 * thread claim each job through its atomic state, kept hands out the pairs, and finish waits until
 * no worker is busy. Each writer fills only its own buffer, so the pairs themselves need no lock.
 */
#include "render/TConLineCull.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "foundation/platform/Processors.h"
#include "render/TRenderMesh.h"

TConLineClip TConLineClip::of(const double* modelView, const double* projection) {
    TConLineClip c;
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            double s = 0, a = 0;
            for (int k = 0; k < 4; ++k) {
                s += projection[k * 4 + row] * modelView[col * 4 + k];
                // Magnitudes are summed without their signs, so cancellation stays visible: terms
                // 5 and -5 leave 0 in m but 10 in a, and the rounding error scales with the 10.
                a += std::fabs(projection[k * 4 + row] * modelView[col * 4 + k]);
            }
            c.m[col * 4 + row] = s;
            c.a[col * 4 + row] = a;
        }
    return c;
}

namespace {

// A point on screen (x / w, y / w) and how far the shader's single-precision figure can be from
// it; invalid when w is too near zero or behind the eye for the bound to hold.
struct TConLineScreenPoint {
    double x = 0, y = 0, err = 0;
    bool valid = false;
};

// Far above single precision's relative rounding (6e-8) through the few operations involved.
constexpr double kConLineRelErr = 1e-5;

// Projects a point in doubles and bounds the error from the magnitude sums ax, ay and aw. With x =
// 4, w = 2, ax = 4, aw = 2 and a smaller y, s.x is 2 and err is 1e-5 * (4 + 2 * 2) / 2 = 4e-5.
// Depth is not computed, as the side test is made in the screen plane.
TConLineScreenPoint conLineOnScreen(const TConLineClip& clip, const float* p) {
    const double* m = clip.m;
    const double* a = clip.a;
    const double px = p[0], py = p[1], pz = p[2];
    const double qx = std::fabs(px), qy = std::fabs(py), qz = std::fabs(pz);
    const double x = m[0] * px + m[4] * py + m[8] * pz + m[12];
    const double y = m[1] * px + m[5] * py + m[9] * pz + m[13];
    const double w = m[3] * px + m[7] * py + m[11] * pz + m[15];
    const double ax = a[0] * qx + a[4] * qy + a[8] * qz + a[12];
    const double ay = a[1] * qx + a[5] * qy + a[9] * qz + a[13];
    const double aw = a[3] * qx + a[7] * qy + a[11] * qz + a[15];
    TConLineScreenPoint s;
    // A w that rounding could bring to zero or flip leaves the shader's answer open.
    if (!(w > aw * 1e-2) || !std::isfinite(x) || !std::isfinite(y))
        return s;
    s.x = x / w;
    s.y = y / w;
    // Plain comparisons, not std::fmax (a library call here): a NaN makes err NaN, and the point invalid.
    const double ex = std::fabs(s.x), ey = std::fabs(s.y);
    s.err = kConLineRelErr * ((ax > ay ? ax : ay) + aw * (ex > ey ? ex : ey)) / w;
    s.valid = std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.err);
    return s;
}

// The shader's side of control point c: d.x * (c.y - e1.y) - d.y * (c.x - e1.x); 0 when its
// sign is not certain under the points' error bounds.
double conLineSureSide(const TConLineScreenPoint& e1, const TConLineScreenPoint& e2, const TConLineScreenPoint& c) {
    const double dx = e2.x - e1.x, dy = e2.y - e1.y;
    const double cx = c.x - e1.x, cy = c.y - e1.y;
    const double ed = e1.err + e2.err, ec = e1.err + c.err;
    const double a = dx * cy, b = dy * cx;
    // Each difference may be off by ed or ec, so the products may be off by these terms, plus the
    // rounding of the products themselves. For e1 (0, 0), e2 (1, 0), c (0.5, 0.25) and errors of
    // 1e-5 each, side is 0.25 against a bound of about 3.75e-5, so the sign is certain.
    const double bound = ed * (std::fabs(cx) + std::fabs(cy)) + ec * (std::fabs(dx) + std::fabs(dy)) +
                         2 * ed * ec + kConLineRelErr * (std::fabs(a) + std::fabs(b));
    const double side = a - b;
    return std::fabs(side) > bound ? side : 0.0;
}

}  // namespace

int keepShownConLines(const TConLineClip& clip, const float* positions, const int32_t* indices, int lines,
                      uint32_t pointBase, uint32_t* out, TConLinePointCache* cache) {
    // A new stamp for each call makes all cached points stale at once, since the clip or the
    // positions may differ. When the counter wraps to 0 the stamps are cleared, or very old ones
    // could match again; 0 stays reserved for vertices never projected.
    if (cache && ++cache->current == 0) {
        std::fill(cache->stamp.begin(), cache->stamp.end(), 0u);
        cache->current = 1;
    }
    auto onScreen = [&](int32_t vertex) {
        if (!cache)
            return conLineOnScreen(clip, positions + size_t(vertex) * 3);
        const size_t v = size_t(vertex);
        if (v >= cache->stamp.size()) {
            // Grows by half to avoid a resize for each new vertex: vertex 100 makes room for 214.
            // New stamps are 0 and so never equal current. The pointer p is taken only after this,
            // because resizing moves the points.
            cache->stamp.resize(v + v / 2 + 64, 0u);
            cache->points.resize(cache->stamp.size() * 3);
        }
        double* p = &cache->points[v * 3];
        TConLineScreenPoint s;
        if (cache->stamp[v] == cache->current) {
            s.x = p[0];
            s.y = p[1];
            s.err = p[2];
            s.valid = p[2] >= 0;
            return s;
        }
        s = conLineOnScreen(clip, positions + v * 3);
        cache->stamp[v] = cache->current;
        p[0] = s.x;
        p[1] = s.y;
        p[2] = s.valid ? s.err : -1.0;
        return s;
    };
    int kept = 0;
    for (int k = 0; k < lines; ++k) {
        const int32_t* q = indices + size_t(k) * 4;
        const TConLineScreenPoint e1 = onScreen(q[1]);
        const TConLineScreenPoint e2 = onScreen(q[2]);
        const TConLineScreenPoint c1 = onScreen(q[0]);
        const TConLineScreenPoint c2 = onScreen(q[3]);
        // A line starts as shown and is dropped only if all four points are valid and the controls
        // lie on surely opposite sides. An uncertain side comes back as 0, fails both comparisons
        // and keeps the line.
        bool hidden = false;
        if (e1.valid && e2.valid && c1.valid && c2.valid) {
            const double s1 = conLineSureSide(e1, e2, c1);
            const double s2 = conLineSureSide(e1, e2, c2);
            // The shader multiplies the two: a product single precision flushes to zero shows.
            hidden = ((s1 < 0 && s2 > 0) || (s1 > 0 && s2 < 0)) && std::fabs(s1 * s2) > 1e-30;
        }
        if (hidden)
            continue;
        const uint32_t first = pointBase + uint32_t(k) * 4;
        out[kept * 2] = first;
        out[kept * 2 + 1] = first + 1;
        ++kept;
    }
    return kept;
}

int keepShownConLinesOf(const TConLineClip& clip, const TRenderMesh& mesh, int group, uint32_t* out,
                        TConLinePointCache* cache) {
    // Earlier groups take up four points a line, so after groups of 10 and 5 lines the third
    // starts at point 60. A negative count is taken as 0, here and in the call below.
    uint32_t pointBase = 0;
    for (int i = 0; i < group; ++i)
        pointBase += uint32_t(std::max(0, mesh.groups()[size_t(mesh.conLineStart() + i)]->primitiveCount)) * 4;
    const TRenderMeshGroup& g = *mesh.groups()[size_t(mesh.conLineStart() + group)];
    return keepShownConLines(clip, mesh.linePositions().data(), mesh.lineIndices().data() + g.first,
                             std::max(0, g.primitiveCount), pointBase, out, cache);
}

// ---------------------------------------------------------------- workers

struct TConLineCuller::TShared {
    // Guards jobs, generation, busy and stop. The job states and next are atomics, so claiming
    // work needs no lock.
    std::mutex mutex;
    std::condition_variable wake, idle;
    std::vector<std::thread> threads;
    std::unique_ptr<std::atomic<int>[]> state;  // a job's: 0 free, 1 taken, 2 done, 3 dropped
    size_t stateSize = 0;
    std::atomic<int> next{0};
    int jobs = 0;
    // Goes up with each run that uses workers; a worker compares it with the last value it saw, so
    // it enters each run at most once.
    int64_t generation = 0;
    int busy = 0;
    bool stop = false;
};

namespace {

enum : int { kConJobFree = 0, kConJobTaken = 1, kConJobDone = 2, kConJobDropped = 3 };

}  // namespace

TConLineCuller::TConLineCuller(int workers)
    : workerCount_(std::max(0, workers)), writers_(size_t(std::max(0, workers)) + 1),
      shared_(std::make_unique<TShared>()) {}

// Finishing first leaves no worker inside compute while members are destroyed. Stop is set under
// the mutex so that a worker about to sleep cannot miss it, and each thread must be joined because
// destroying a joinable std::thread ends the program.
TConLineCuller::~TConLineCuller() {
    finish();
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->stop = true;
    }
    shared_->wake.notify_all();
    for (std::thread& t : shared_->threads)
        t.join();
}

int TConLineCuller::defaultWorkers() {
    const int processors = zplat::usableProcessors();
    return processors >= 6 ? 2 : processors >= 3 ? 1 : 0;
}

void TConLineCuller::begin() {
    // Workers read jobs_ and groupKept_ without a lock, so they must be idle before these are
    // cleared.
    finish();
    jobs_.clear();
    groupKept_.clear();
    lines_ = 0;
}

// Call between begin and run: growing the vectors would move them under running workers. Only the
// mesh's address is kept, so the mesh must live until finish. Jobs with 2 and 3 groups get
// groupFirst 0 and 2.
void TConLineCuller::add(const TRenderListItem* key, const TRenderMesh& mesh, const TConLineClip& clip) {
    TJob job;
    job.key = key;
    job.mesh = &mesh;
    job.clip = clip;
    job.groupFirst = int(groupKept_.size());
    for (int i = 0; i < mesh.conLineGroups(); ++i) {
        groupKept_.push_back(0);
        lines_ += size_t(std::max(0, mesh.groups()[size_t(mesh.conLineStart() + i)]->primitiveCount));
    }
    jobs_.push_back(job);
}

void TConLineCuller::run() {
    TShared& s = *shared_;
    // Room for every line in each buffer: a writer never grows its buffer while pairs in it
    // are read. Pages never written are never touched.
    for (TWriter& w : writers_) {
        if (w.capacity < lines_ * 2) {
            // Two indices a line plus some slack, so small growth between frames needs no new
            // buffer: 1000 lines give 2250 entries. Any one writer may end up with all the jobs,
            // hence the full size for each.
            w.capacity = lines_ * 2 + lines_ / 4;
            w.pairs.reset(new uint32_t[w.capacity]);
        }
        w.used = 0;
    }
    if (s.stateSize < jobs_.size()) {
        s.stateSize = jobs_.size() + jobs_.size() / 4 + 16;
        s.state.reset(new std::atomic<int>[s.stateSize]);
    }
    for (size_t k = 0; k < jobs_.size(); ++k)
        s.state[k].store(kConJobFree, std::memory_order_relaxed);
    // Set even without workers, because kept answers only while running and then computes the jobs
    // itself.
    running_ = true;
    if (workerCount_ == 0 || jobs_.empty())
        return;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        while (int(s.threads.size()) < workerCount_) {
            // Writer 0 belongs to the drawing thread, so the first worker gets 1. Threads are
            // started once and sleep between runs.
            const int writer = int(s.threads.size()) + 1;
            s.threads.emplace_back([this, writer] { workerLoop(writer); });
        }
        // Changed together under the mutex, so a worker that sees the new generation also sees its
        // job count and the states stored above.
        s.next.store(0);
        s.jobs = int(jobs_.size());
        ++s.generation;
    }
    s.wake.notify_all();
}

// The caller must have claimed the job, which makes it the only writer of these fields. Groups are
// packed one after another: starting at used 40, groups keeping 3 and 5 lines leave offset 40 and
// used 56.
void TConLineCuller::compute(int job, int writer) {
    TJob& j = jobs_[size_t(job)];
    TWriter& w = writers_[size_t(writer)];
    j.writer = writer;
    j.offset = w.used;
    for (int i = 0; i < j.mesh->conLineGroups(); ++i) {
        const int kept = keepShownConLinesOf(j.clip, *j.mesh, i, w.pairs.get() + w.used, &w.points);
        groupKept_[size_t(j.groupFirst + i)] = kept;
        w.used += size_t(kept) * 2;
    }
}

void TConLineCuller::workerLoop(int writer) {
    TShared& s = *shared_;
    int64_t seen = 0;
    for (;;) {
        int jobs = 0;
        {
            std::unique_lock<std::mutex> lock(s.mutex);
            s.wake.wait(lock, [&] { return s.stop || s.generation != seen; });
            if (s.stop)
                return;
            seen = s.generation;
            jobs = s.jobs;
            // Raised under the same lock that reads jobs, so finish either waits for this worker
            // or has already left it a count of 0.
            ++s.busy;
        }
        for (int k = s.next.fetch_add(1); k < jobs; k = s.next.fetch_add(1)) {
            int expected = kConJobFree;
            // The drawing thread may have claimed this job already, or finish dropped it; then the
            // worker moves on.
            if (!s.state[k].compare_exchange_strong(expected, kConJobTaken, std::memory_order_acquire))
                continue;
            compute(k, writer);
            // Release pairs with the acquire load in take: whoever sees the job done also sees its
            // offset, counts and pairs.
            s.state[k].store(kConJobDone, std::memory_order_release);
        }
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            --s.busy;
        }
        s.idle.notify_all();
    }
}

void TConLineCuller::take(int job) {
    TShared& s = *shared_;
    int expected = kConJobFree;
    if (s.state[job].compare_exchange_strong(expected, kConJobTaken, std::memory_order_acquire)) {
        compute(job, 0);
        s.state[job].store(kConJobDone, std::memory_order_release);
        return;
    }
    // Waits only for a worker already computing this job. A dropped job would never become done,
    // but kept returns before this point once finish has cleared running_, so both must be called
    // from the same thread.
    while (s.state[job].load(std::memory_order_acquire) != kConJobDone)
        std::this_thread::yield();
}

// Bad indices, or a call outside run and finish, give a null pointer and 0 lines. The pairs stay
// in the writer's buffer, which the next run reuses, so they must be used before then. With job
// offset 40 and 3 lines kept in group 0, group 1 starts at 46.
TConLineCuller::TKept TConLineCuller::kept(int job, int group) {
    TKept k;
    if (!running_ || job < 0 || job >= int(jobs_.size()) || group < 0 || group >= jobs_[size_t(job)].mesh->conLineGroups())
        return k;
    take(job);
    const TJob& j = jobs_[size_t(job)];
    size_t offset = j.offset;
    for (int i = 0; i < group; ++i)
        offset += size_t(groupKept_[size_t(j.groupFirst + i)]) * 2;
    k.indices = writers_[size_t(j.writer)].pairs.get() + offset;
    k.lines = groupKept_[size_t(j.groupFirst + group)];
    return k;
}

void TConLineCuller::finish() {
    if (!running_)
        return;
    running_ = false;
    TShared& s = *shared_;
    for (size_t k = 0; k < jobs_.size(); ++k) {
        int expected = kConJobFree;
        // Only free jobs change to dropped; those being computed run to their end, and the wait
        // below covers them.
        s.state[k].compare_exchange_strong(expected, kConJobDropped);
    }
    // A worker waking late finds nothing to do.
    std::unique_lock<std::mutex> lock(s.mutex);
    s.jobs = 0;
    s.idle.wait(lock, [&] { return s.busy == 0; });
}
