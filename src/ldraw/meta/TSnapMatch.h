// Matching two snap points while a part is dragged: the pair test, the ranking of accepted
// pairs along the pointer ray, the slide offset along the candidate's axis, the interval
// rules of axial pairs (clip on cylinder, cylinder in cylinder, finger rows) and the
// placement the winning pair gives the dragged frame. Matrices use row vectors; lengths in
// snap points are hundredths of an LDU.
#pragma once

#include <utility>
#include <vector>

#include "foundation/TBoundVolume.h"
#include "foundation/TMatrix.h"
#include "ldraw/meta/TSnapInfo.h"

// Tables indexed by kind code and by section shape code.
extern const bool snapKindCompatible[5][5];        // [dragged][candidate]
extern const double snapSectionRatio[5][5];        // [male shape][female shape]; 0 never fits
extern const double snapRotationStepTable[5][5];   // [male shape][female shape]; 0 free

// The volume along the pointer ray in which a dragged snap point may find candidates
// (view space; the four plane normals point outwards).
struct TSnapProbe {
    TPoint3 planePoint[4];
    TPoint3 planeNormal[4];
    TPoint3 rayOrigin;
    TPoint3 snapOrigin;  // the dragged snap point with the dragged frame at the near point
    TPoint3 rayDir;      // unit length

    bool containsBox(const TBoundBox& box) const;
    bool containsSphere(const TPoint3& centre, double radius) const;
};

// The probe of a dragged snap point whose placement W (snap matrix × drag matrix) is moved
// along the ray from nearModel to farModel (model space), seen through viewMatrix.
TSnapProbe buildSnapProbe(const TSnapInfo& dragged, const TMatrix& W, const TPoint3& nearModel,
                          const TPoint3& farModel, const TMatrix& viewMatrix);

// The probe of all dragged points together (each with its W): the planes only, no ray data.
TSnapProbe buildUnionSnapProbe(const std::vector<std::pair<const TSnapInfo*, TMatrix>>& points,
                               const TPoint3& nearModel, const TPoint3& farModel, const TMatrix& viewMatrix);

struct TSnapMatchContext {
    // The pair.
    const TSnapInfo* candidate = nullptr;
    const TLDLineBase* candidatePart = nullptr;  // the reference placing the candidate's part
    TMatrix candPartModel;                // the candidate part in model space
    TMatrix candPartView;                 // the candidate part in view space
    const TSnapInfo* dragged = nullptr;
    int draggedEntry = -1;
    TMatrix draggedSnapMatrix;  // the dragged snap point in the dragged frame
    TMatrix dragMatrix;
    TMatrix viewMatrix;
    // The session's snapping: mode 0 "none", else slides go in steps of slideStep LDU.
    int snapMode = 0;
    double slideStep = 0;
    // The previous search's winner: a sliding pair found again ends the search at once.
    const TSnapInfo* lastCandidate = nullptr;
    const TLDLineBase* lastCandidatePart = nullptr;
    int lastDraggedEntry = -1;
    bool continueSearch = true;

    // Results.
    bool hasMatch = false;
    double angle = 0;
    bool flipped = false;
    int slide = 0;
    int extraOffset = 0;
    std::vector<int> intervals;  // pairs [lo, hi] of allowed offsets
    double depth = 0;
    double rankLength = 0;

    // Derived, recomputed behind the flags.
    bool candBoxDirty = true, draggedDirty = true, candDirty = true;
    TBoundBox candBox;
    TMatrix draggedMatrix;
    TMatrix candMatrix;

    // A new pair: intervals cleared, derived values stale.
    void load(const TSnapInfo* cand, const TLDLineBase* part, const TMatrix& partModel, const TMatrix& partView);
    void refreshCandBox();
    void refreshDragged();
    void refreshCandidate();
    bool checkAxisAngle(bool allowFlip);
    void cutInterval(int a, int b);
    bool clampIntervals(int a, int b);
    int snapSlide(bool slideAllowed, int draggedStart, int candStart, int draggedLength, int candLength) const;
};

// The pair (ctx.dragged, ctx.candidate) is accepted and better than best.
bool snapMatches(const TSnapProbe& probe, TSnapMatchContext& ctx, const TSnapMatchContext& best);
// The model-space placement of the dragged frame for an accepted pair.
TMatrix snapPlacement(TSnapMatchContext& ctx);
// The turn step about the axis of a cylinder seated on a cylinder, in degrees; false when free.
bool snapRotationStep(const TSnapMatchContext& ctx, int offset, double& degrees);

// Section fitting.
bool sectionsMatch(int shapeA, int shapeB, int radiusA, int radiusB, bool aIsMale);
bool sectionsFit(int shapeA, int shapeB, int radiusA, int radiusB, bool aIsMale, bool exact);
// Walks K from its first (or last) section: blocked at the first section the given one
// cannot pass, with the length passed until there.
bool passCheck(const TCylSnapInfo& K, int radius, int shape, bool fromEnd, int& depth);
void capRange(const TCylSnapInfo& D, int candLength, bool flipped, int& lo, int& hi);
bool clipRule(TSnapMatchContext& ctx, const TAxialSnapInfo& D, const TAxialSnapInfo& K);
bool singleSectionRule(TSnapMatchContext& ctx, const TCylSnapInfo& D, const TCylSnapInfo& K);
bool multiSectionRule(TSnapMatchContext& ctx, const TCylSnapInfo& D, const TCylSnapInfo& K);
// Finger rows fit: direction 0 (equal rows), +1 (D has two more fingers), -1 (K has).
bool fingersCompatible(const TFgrSnapInfo& D, const TFgrSnapInfo& K, int& direction);
bool fingersRule(TSnapMatchContext& ctx, const TFgrSnapInfo& D, const TFgrSnapInfo& K, int direction);
