// A manipulator drag of a view (tool modes 4 move, 5 centre, 6 rotate): the pointer on the
// drag plane (the editing plane through the selection centre, shifted by the handle's offset
// along the normal) gives a move along the allowed in-plane axes, snapped to the grid steps; a
// rotation takes the manipulator's snapped angle about the plane normal through the centre.
// Nothing changes in the document while it runs: the view shows the preview transform; finish
// commits it as one undo entry through the session; cancel leaves nothing.
#pragma once

#include "foundation/TMatrix.h"
#include "foundation/TVector.h"
#include "view/TManipulatorBase.h"

class TManipulatorDrag {
public:
    TManipulatorDrag(TManipulatorHost& host, TManipulatorBase& manipulator) : host_(host), manip_(manipulator) {}

    // After the manipulator's pressHandle (which sets up a rotation's start angle). False
    // (nothing starts) without a selection centre or when the pointer misses the plane.
    bool begin(int toolMode, int handleId, int x, int yUp);
    // The preview from the pointer; true when it changed.
    bool update(const TGuiMouseEvent& e);
    // Commits (one entry) when the drag changed anything; answers whether it committed.
    bool finish();
    void cancel() { active_ = false; }

    bool active() const { return active_; }
    int toolMode() const { return toolMode_; }
    // The world transform the selection takes (move and rotate drags).
    const TMatrix& transform() const { return transform_; }
    // The world vector the drag moved by (move and centre drags).
    const TPoint3& moved() const { return moved_; }

private:
    bool planePoint(int x, int yUp, TPoint3& out) const;

    TManipulatorHost& host_;
    TManipulatorBase& manip_;
    bool active_ = false;
    int toolMode_ = 0;
    bool first_ = false, second_ = false;
    TPoint3 centre_, planeOrigin_, start_, moved_;
    TMatrix axes_;  // rows: first, normal, second
    TMatrix transform_;
};
