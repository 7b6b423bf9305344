/*
 * Runs one drag from press to commit. begin freezes the selection centre and plane axes, update
 * recomputes the whole preview from the start state on each event, so errors don't add up, and
 * finish hands the last preview to the session. A rotation takes its angle from the manipulator,
 * while moves measure the pointer on the drag plane.
 */
#include "view/TManipulatorDrag.h"

#include <cmath>

#include "edit/TEditFrame.h"
#include "edit/TEditManagerSession.h"
#include "render/TGuiMouseEvent.h"

bool TManipulatorDrag::planePoint(int x, int yUp, TPoint3& out) const {
    return pointerOnPlane(host_.manipProjection(), x, yUp, planeOrigin_, axes_.row(1), out);
}

bool TManipulatorDrag::begin(int toolMode, int handleId, int x, int yUp) {
    // Cleared first, so a begin that fails also ends any earlier drag.
    active_ = false;
    if (toolMode != tmMoveDrag && toolMode != tmCentreDrag && toolMode != tmRotateDrag)
        return false;
    if (!host_.manipSelectionCentre(centre_))
        return false;
    bool flipped = false;
    axes_ = host_.manipPlaneRotation(flipped);
    axes_.setPos(TPoint3(0, 0, 0));
    toolMode_ = toolMode;
    moved_ = TPoint3(0, 0, 0);
    transform_.setIdentity();
    // A rotation needs no start point, so it can begin even where the pointer misses the plane.
    if (toolMode != tmRotateDrag) {
        manip_.getMoveAxes(handleId, first_, second_);
        planeOrigin_ = centre_ + axes_.row(1) * manip_.dragPlaneOffset(handleId);
        if (!planePoint(x, yUp, start_))
            return false;
    }
    active_ = true;
    return true;
}

bool TManipulatorDrag::update(const TGuiMouseEvent& e) {
    if (!active_)
        return false;
    TMatrix next;
    TPoint3 moved(0, 0, 0);
    if (toolMode_ == tmRotateDrag) {
        manip_.updateRotation(e);
        const double angle = manip_.getRotation();
        const TPoint3 axis = axes_.row(1);
        // The centre goes to the origin, is rotated about and then put back; without the two
        // shifts the selection would swing around the world origin.
        next.translate(-centre_.x, -centre_.y, -centre_.z);
        if (angle != 0)
            next.preRotate(angle, axis.x, axis.y, axis.z, true);
        next.translate(centre_.x, centre_.y, centre_.z);
    } else {
        TPoint3 p;
        // A miss keeps the last preview, which finish can still commit.
        if (!planePoint(e.localX, e.localY, p))
            return false;
        const TPoint3 d = p - start_;
        const TPoint3 first = axes_.row(0), second = axes_.row(2);
        // Keeps only the allowed parts of the pointer's travel: d = (3, 4, 5) with first = (1, 0,
        // 0) alone allowed gives (3, 0, 0).
        if (first_)
            moved += first * d.dot(first);
        if (second_)
            moved += second * d.dot(second);
        // Whole grid steps of the session's move preset, measured in the grid frame.
        if (TEditManagerSession* session = host_.manipSession()) {
            TEditFrame& frame = session->editFrame();
            TPoint3 local = moved;
            // The steps apply along the grid's own axes, so the move is turned into that frame,
            // snapped and turned back. Without a session it stays unsnapped.
            local.rotateBy(frame.inverseOrientation());
            local = TPoint3(snapToStep(local.x, session->getMoveStep(0)),
                            snapToStep(local.y, session->getMoveStep(1)),
                            snapToStep(local.z, session->getMoveStep(2)));
            local.rotateBy(frame.orientation());
            moved = local;
        }
        next.translate(moved.x, moved.y, moved.z);
    }
    const bool changed = !(moved == moved_) || !next.sameAs(&transform_, true, true, 1e-12);
    moved_ = moved;
    transform_ = next;
    return changed;
}

bool TManipulatorDrag::finish() {
    if (!active_)
        return false;
    // The drag is over whatever follows, even when the session refuses the edit.
    active_ = false;
    TEditManagerSession* session = host_.manipSession();
    if (!session)
        return false;
    if (toolMode_ == tmRotateDrag) {
        if (transform_.isIdentity(false))
            return false;
        if (!session->checkToolEditAllowed(true, true, true))
            return false;
        session->transformSelection(transform_, false);
        return true;
    }
    // Tested before asking for permission, so a drag without effect neither asks nor commits.
    if (moved_.isZero(1e-9))
        return false;
    if (!session->checkToolEditAllowed(true, true, true))
        return false;
    if (toolMode_ == tmCentreDrag)
        session->moveSelectionCenter(moved_, true);
    else
        session->transformSelection(transform_, true);
    return true;
}
