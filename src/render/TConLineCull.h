// The processor's side of the conditional-line test: which conditional lines of a mesh group
// may show under a clip matrix, so that the lines the vertex shader would hide anyway are not
// submitted. Conservative: a line is left out only when the shader's own test, in single
// precision, is sure to hide it too; every other line is kept, so the picture stays the same.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// The clip matrix of a draw, in OpenGL's column-major order (element [column * 4 + row]):
// modelView then projection, as the fixed-function pipeline combines them.
struct TConLineClip {
    double m[16];
    // The same product of the entries' magnitudes: bounds the rounding of single precision.
    double a[16];
    // projection * modelView, both column-major.
    static TConLineClip of(const double* modelView, const double* projection);
};

// The lines of one group: positions (x, y, z per line vertex) and 4 indices a line in the
// mesh's order (control 1, end 1, end 2, control 2), lines of them. The drawn vertices of line k
// are pointBase + 4k (end 1) and pointBase + 4k + 1 (end 2): those pairs are written to out (room
// for 2 * lines) for the lines that may show, in their order. Answers how many lines were kept.
// The screen points of one call's line vertices, each projected once (the lines share their
// ends and controls); kept from call to call so that its arrays are made once.
struct TConLinePointCache {
    std::vector<double> points;   // x, y and error bound per vertex; a negative bound: invalid
    std::vector<uint32_t> stamp;  // the call that projected the vertex
    uint32_t current = 0;
};

int keepShownConLines(const TConLineClip& clip, const float* positions, const int32_t* indices, int lines,
                      uint32_t pointBase, uint32_t* out, TConLinePointCache* cache = nullptr);

class TRenderMesh;
struct TRenderListItem;

// The same for the mesh's conditional-line group of that index (0: its first), in the vertex
// method's layout (four points a line, groups in order); out has room for 2 * its lines.
int keepShownConLinesOf(const TConLineClip& clip, const TRenderMesh& mesh, int group, uint32_t* out,
                        TConLinePointCache* cache = nullptr);

// A frame's conditional-line tests on worker threads, run while the frame's faces and edges are
// drawn. The drawing thread adds one job an item in drawing order (begin, add..., run), takes
// each job's kept lines when it draws them (computing a job no worker has taken yet itself) and
// ends the frame with finish, after which the workers hold nothing of it. Buffers are kept
// from frame to frame.
class TConLineCuller {
public:
    // workers: threads started on the first run; 0 tests every job on the drawing thread.
    explicit TConLineCuller(int workers);
    ~TConLineCuller();
    TConLineCuller(const TConLineCuller&) = delete;
    TConLineCuller& operator=(const TConLineCuller&) = delete;

    void begin();
    // The conditional-line groups of mesh under clip; key names the item (see jobKey).
    void add(const TRenderListItem* key, const TRenderMesh& mesh, const TConLineClip& clip);
    void run();
    int jobCount() const { return int(jobs_.size()); }
    const TRenderListItem* jobKey(int job) const { return jobs_[size_t(job)].key; }

    // The drawn index pairs kept of the job's group (0: the mesh's first conditional-line group).
    struct TKept {
        const uint32_t* indices = nullptr;
        int lines = 0;
    };
    TKept kept(int job, int group);
    void finish();

    // The worker count for this machine: none with fewer than three processors.
    static int defaultWorkers();

private:
    struct TJob {
        const TRenderListItem* key = nullptr;
        const TRenderMesh* mesh = nullptr;
        TConLineClip clip;
        int groupFirst = 0;  // in groupKept_
        int writer = 0;      // whose buffer holds the pairs
        size_t offset = 0;   // where its pairs start there
    };
    struct TWriter {
        std::unique_ptr<uint32_t[]> pairs;
        size_t capacity = 0, used = 0;
        TConLinePointCache points;
    };
    struct TShared;
    void compute(int job, int writer);
    void take(int job);
    void workerLoop(int writer);

    int workerCount_;
    std::vector<TJob> jobs_;
    std::vector<int32_t> groupKept_;  // kept lines of each job's groups
    std::vector<TWriter> writers_;    // 0: the drawing thread's; 1 on: the workers'
    size_t lines_ = 0;                // conditional lines of the frame's jobs
    std::unique_ptr<TShared> shared_;
    bool running_ = false;
};
