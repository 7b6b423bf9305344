// What a document reports of its writes to those watching them. Every write to a file's state
// (a line placed or taken out, a line's matrix, colour, points, reference, text or content)
// goes through a setter of the line or the file, which tells the hooks twice: before the write,
// while the old value is still readable, and after it. The record says what was written.
//
// Two audiences:
// - The file's own hook (TLDFile::setChangeHook): the edit session of the file, which keeps
//   change items with their own old and new values for undo. It hears nothing while a change
//   group applies or reverts (TLDChangeApplyScope), and in checked builds a write to a file
//   with an edit session outside an open change group (TLDChangeGroupScope) is reported as
//   "Should not happen".
// - The render hook (ldservices::setRenderHook): render invalidation, process-wide. It hears
//   the writes to ready files made on the thread that installed it (the GUI thread), and the
//   library's own events (results taken in, render data reset, files closed).
//
// Hooks are called on the thread that writes; with none installed a file works alone.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class TLDFile;
class TLDLineBase;
class TLDSubFile;

enum TLDChangeKind : int32_t {
    // Writes to lines and files; the edit sessions record these.
    ckInserted = 0,   // a line was placed (line, subFile, from = its index)
    ckDetached = 1,   // the lines from .. to of subFile are taken out (after: detached holds them)
    ckContent = 2,    // a line's fields changed in a way no other kind names
    ckText = 3,       // a line's text was parsed again
    ckHeader = 4,     // a header value of the subfile (its header lines) changed
    ckMatrix = 5,     // a line's placement
    ckColor = 6,      // a line's colour
    ckPoints = 7,     // a geometry line's points (and colour code)
    ckRefName = 8,    // the subfile a reference line names or binds to
    ckFileState = 9,  // the file itself (name, structure) without a single line
    // What only render invalidation hears (never told to a file's hook).
    ckRenderReset = 20,  // subFile let go of its render data (its mesh is gone)
    ckResultTaken = 21,  // the library took a result in for subFile (loaded, prepared, bound)
    ckSubFileGone = 22,  // subFile is about to be deleted (its file closes)
    ckAllGone = 23,      // every file is about to be deleted
};

// One write as the hooks hear it.
struct TLDChange {
    TLDChangeKind kind = ckContent;
    TLDFile* file = nullptr;
    TLDSubFile* subFile = nullptr;  // where the line stands, or the subfile concerned
    TLDLineBase* line = nullptr;    // null for a write not tied to one line
    int from = -1;                  // subfile indexes of an insertion or detach
    int to = -1;
    // Not an edit to undo: a tracked (interactive, not yet committed) placement, or a quiet
    // write that leaves the line unchanged for saving (a binding cached).
    bool preview = false;
    // After a detach: the lines taken out, in file order; they may be deleted right after.
    const std::vector<std::unique_ptr<TLDLineBase>>* detached = nullptr;
};

class TLDChangeHook {
public:
    virtual ~TLDChangeHook() = default;
    // Before the write: every value is still the old one.
    virtual void beforeChange(const TLDChange& change) = 0;
    // After the write: the new values are in place.
    virtual void afterChange(const TLDChange& change) = 0;
};

// Tells the hooks of the line's file before the write (constructor) and after it (destructor).
// Nothing is told for a line that stands in no subfile (a copy being built, a line taken out).
class TLDLineWrite {
public:
    TLDLineWrite(TLDLineBase& line, TLDChangeKind kind, bool preview = false);
    ~TLDLineWrite();
    TLDLineWrite(const TLDLineWrite&) = delete;
    TLDLineWrite& operator=(const TLDLineWrite&) = delete;

private:
    TLDChange change_;
    bool told_ = false;
};

// A change group of the file's edit session is open while this lives: writes to the file are
// expected (see the check above). Nests.
class TLDChangeGroupScope {
public:
    explicit TLDChangeGroupScope(TLDFile& file);
    ~TLDChangeGroupScope();
    TLDChangeGroupScope(const TLDChangeGroupScope&) = delete;
    TLDChangeGroupScope& operator=(const TLDChangeGroupScope&) = delete;

private:
    TLDFile& file_;
};

// A change group applies or reverts its items while this lives: the file's hook hears nothing
// (the render hook still does). Counts as an open change group. Nests.
class TLDChangeApplyScope {
public:
    explicit TLDChangeApplyScope(TLDFile& file);
    ~TLDChangeApplyScope();
    TLDChangeApplyScope(const TLDChangeApplyScope&) = delete;
    TLDChangeApplyScope& operator=(const TLDChangeApplyScope&) = delete;

private:
    TLDFile& file_;
};
