// How path points shape the curve: the tangents and control points each point derives from its
// neighbours, its frames, and the curve sections it appends.
#pragma once

#include <memory>
#include <vector>

#include "foundation/TMatrix.h"
#include "generated/path/TPath.h"
#include "ldraw/meta/TPathMetas.h"

// The curve as the points give it, before it is resampled: frames at distance 0 and sections.
struct TPathPlan {
    struct TItem {
        std::unique_ptr<TPathSection> section;  // null: a frame at distance 0
        TMatrix frame;
    };
    std::vector<TItem> items;

    void addStartFrame(const TMatrix& frame) { items.push_back({nullptr, frame}); }
    void addSection(std::unique_ptr<TPathSection> section, const TMatrix& endFrame) {
        items.push_back({std::move(section), endFrame});
    }
    // Samples every section into model space; answers the length of all sampled polylines.
    double sample();
    void replay(TPath& path);
};

// A point with its place in the path.
struct TPathPointLink {
    TPathPointMetaLine* point = nullptr;
    TPathPointMetaLine* prev = nullptr;
    TPathPointMetaLine* next = nullptr;
    bool looped = false;
};

namespace pathpoint {

void circleBasis(int cirDir, TPoint3& reference, TPoint3& axis, bool& ccw);
// The point's derived geometry from its neighbours; changes nothing.
TPathPointMetaLine::Derived derive(const TPathPointMetaLine& point, const TPathPointMetaLine* prev,
                                   const TPathPointMetaLine* next);
// Recomputes the point's derived geometry from its neighbours.
void updateDerived(TPathPointMetaLine& point, TPathPointMetaLine* prev, TPathPointMetaLine* next);
// The frame at the entry (side < 0), the exit (side > 0) or angle 0 (side 0) of a circle point;
// rotation only.
TMatrix getFrame(const TPathPointMetaLine& point, int side);
// Appends the point's part of the curve.
void addToPath(const TPathPointLink& link, TPathPlan& plan);
void addFinalArc(const TPathPointLink& link, TPathPlan& plan, bool force);

}  // namespace pathpoint
