// Places dragged parts against the parts around them: the dragged snap points and the snap
// points of the placed parts are gathered (and kept until the content, the selection or the
// dragged subfile changes), probe volumes are built along the pointer ray and every pair is
// tried; the best pair gives the placement of the dragged frame. Placed parts outside the probe
// around all dragged points are skipped by their bounding spheres, their points by their boxes,
// each box placed once per search for all dragged points.
//
// Threads: GUI thread only.
#pragma once

#include <memory>
#include <vector>

#include "app/TNotifyHub.h"
#include "foundation/TMatrix.h"
#include "ldraw/meta/TSnapMatch.h"

class TLDLineBase;
class TLDSubFile;
class TLDSubFileRenderHelper;
class TSnapInfoList;

// A placed part that may receive the dragged parts.
struct TSnapCandidate {
    const TLDLineBase* part = nullptr;     // the reference placing it (null in hand-made scenes)
    const TSnapInfoList* points = nullptr;  // its subfile's snap points
    TMatrix model;                          // its placement in model space
    bool hasSphere = false;                 // bounds known: centre and radius are valid
    TPoint3 centre;                         // model space
    double radius = 0;
};

// A dragged part: its subfile and its placement in the dragged frame.
struct TSnapDraggedPart {
    TLDSubFile* subFile = nullptr;
    TMatrix matrix;
};

// What the snapper needs of its editing view and session.
class TSnapViewLink {
public:
    virtual ~TSnapViewLink() = default;
    // Brings the camera matrices up to date when they are stale.
    virtual void refreshCamera() {}
    // The pointer ray at the last pointer position, view space; false when there is none.
    virtual bool pointerRay(TPoint3& nearView, TPoint3& farView) const = 0;
    virtual TMatrix viewMatrix() const = 0;  // the model-view matrix
    virtual int snapMode() const = 0;        // 0 "none": slides are not rounded
    virtual double slideStep() const = 0;    // LDU
    // Change counters: the placed parts, and the selection.
    virtual int contentCounter() const = 0;
    virtual int selectionCounter() const = 0;
    // The placed parts in their order (selected ones left out when forSelection).
    virtual void candidates(std::vector<TSnapCandidate>& out, bool forSelection) const = 0;
    // The dragged parts: the selected references (with their model-space matrices), or the
    // working part with the identity; subFile receives the subfile they come from.
    virtual void draggedParts(bool fromSelection, std::vector<TSnapDraggedPart>& out, TLDSubFile*& subFile) const = 0;
    // The snap points of a subfile (its prepared list by default); null when it has none.
    virtual const TSnapInfoList* snapPointsOf(const TLDSubFile* subFile) const;
    // The lines of a subfile through which a dragged subfile without snap points passes on
    // (shown, visible at the current step); all lines by default.
    virtual bool passesOn(const TLDSubFile* subFile, const TLDLineBase* line) const;
};

// The placed parts of a render helper's lists with snap points, for a view link: its items
// whose subfile has snap points and that are shown (selected ones left out when excludeSelected).
void snapCandidatesOf(const TLDSubFileRenderHelper& helper, bool excludeSelected, std::vector<TSnapCandidate>& out);

class TPartSnapper : public TNotifyClient {
public:
    explicit TPartSnapper(TSnapViewLink& view);
    ~TPartSnapper() override;

    // Lists are rebuilt on the next search after a reference change or a session switch.
    void onNotify(TAppNotification* msg) override;

    // The placement of the dragged frame along the pointer ray: true with frame receiving it;
    // false (frame unchanged) when no pair matches. dragMatrix orients the dragged frame;
    // fromSelection drags the session's selection, else the working part.
    bool findSnap(const TMatrix& dragMatrix, TMatrix& frame, bool fromSelection);

    // Figures of the last search.
    int candidateCount() const { return int(candidates_.size()); }
    int candidatePointCount() const;
    int draggedCount() const { return int(dragged_.size()); }
    int listBuilds() const { return listBuilds_; }
    const TSnapInfo* lastCandidate() const { return lastCandidate_; }
    const TLDLineBase* lastCandidatePart() const { return lastCandidatePart_; }
    int lastDraggedEntry() const { return lastDraggedEntry_; }

private:
    struct DraggedEntry {
        const TSnapInfo* point = nullptr;
        TMatrix frame;  // the dragged part in the dragged frame
        TMatrix snap;   // the snap point's placement x frame
    };

    // A candidate snap point's bounds in its own space, as centre and half extents.
    struct PointBox {
        TPoint3 centre, half;
        bool valid = false;
    };

    // frame: the dragged frame of a selection drag (the dragged list follows it).
    bool update(bool fromSelection, const TMatrix& frame);
    // Candidate c's point boxes, made on its first search that reaches its points.
    const PointBox* pointBoxesOf(size_t c);
    void collectDragged(TLDSubFile* subFile, const TMatrix& matrix, std::vector<const TLDSubFile*>& path);
    void clearLast();

    TSnapViewLink& view_;
    int contentCounter_ = -1;
    int selectionCounter_ = -1;
    bool candidatesForSelection_ = false;
    bool draggedForSelection_ = false;
    TLDSubFile* draggedSubFile_ = nullptr;
    TMatrix draggedFrame_;
    bool draggedValid_ = false;
    std::vector<TSnapCandidate> candidates_;
    // The candidates' point boxes; boxStart_[c] is candidate c's first, or -1 before they are made.
    std::vector<PointBox> pointBoxes_;
    std::vector<long long> boxStart_;
    std::vector<DraggedEntry> dragged_;
    std::vector<TSnapProbe> probes_;
    TSnapProbe unionProbe_;
    int listBuilds_ = 0;
    const TSnapInfo* lastCandidate_ = nullptr;
    const TLDLineBase* lastCandidatePart_ = nullptr;
    int lastDraggedEntry_ = -1;
};
