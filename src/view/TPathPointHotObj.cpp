// A path point's handles under the pointer: their hints, the drag along a handle's axis, the
// typed value and the arrow-key nudges.
#include <cmath>
#include <memory>

#include "app/TEnvironmentManager.h"
#include "app/THotKeyGroup.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/TFlexChangeItems.h"
#include "ldraw/model/TLDRefChain.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TGuiInputEvent.h"
#include "render/TGuiMouseEvent.h"
#include "view/TEditorView.h"
#include "view/TLinePathChain.h"
#include "view/TManipulatorBase.h"
#include "view/TMetaHotObjects.h"

namespace {

// The circle handle's axis in the point's frame: (e, f, 0) on XY, (0, f, e) on ZY.
TPoint3 circleAxis(int subId, int cirDir) {
    // The four handles give unit axes a quarter turn apart. On XY, offsets 0 to 3 give -x, -y, +x
    // and +y; on ZY the first number goes to z instead, so offset 0 gives -z.
    static const double kF[4] = {0, -1, 0, 1}, kE[4] = {-1, 0, 1, 0};
    const int i = subId - phCircleFirst;
    const bool zy = cirDir == cdZyCW || cirDir == cdZyCCW;
    return zy ? TPoint3(0, kF[i], kE[i]) : TPoint3(kE[i], kF[i], 0);
}

// A circle point's control line on one side: from the tangent point, towards growing
// distances. False without that side or while its control point sits on the tangent point.
bool controlLine(const TPathPointMetaLine& point, int subId, TPoint3& origin, TPoint3& dir) {
    TPathPointMetaLine::Derived sides;
    if (!pathPointSidesOf(point, sides))
        return false;
    const bool entry = subId == phPrevControl;
    if (entry ? !sides.hasPrev : !sides.hasNext)
        return false;
    const double distance = entry ? point.prevCPDist : point.nextCPDist;
    const TPoint3 tangent = entry ? sides.entryTangent : sides.exitTangent;
    const TPoint3 control = entry ? sides.entryControl : sides.exitControl;
    // The distance is a divisor below, so a value near zero has to be turned away first.
    if (std::fabs(distance) < 1e-9)
        return false;
    // Dividing by the signed distance keeps the axis pointing towards growing values. With the
    // tangent at the origin, a distance of -4 and the control point at (-4, 0, 0), the axis is (1,
    // 0, 0).
    dir = (control - tangent) * (1 / distance);
    origin = tangent;
    // The axis has length 1 only if the control point lies exactly the stored distance from the
    // tangent point. A drag relies on this, since it reads positions along the axis as distances.
    return std::fabs(dir.length() - 1) < 1e-6;
}

}  // namespace

TPathPointHotObj::~TPathPointHotObj() {
    // The key target is a plain pointer, so it must not outlive this object. Another object's
    // registration is left as it is.
    if (pathPointKeyTarget() == this)
        setPathPointKeyTarget(nullptr);
}

TPathPointMetaLine* TPathPointHotObj::point() const { return dynamic_cast<TPathPointMetaLine*>(targetLine()); }

int TPathPointHotObj::pointNumber() const {
    const TPathPointMetaLine* p = point();
    const TLDSubFile* s = p ? p->getSubFile() : nullptr;
    int number = 0;
    // Counts parsed path point metas up to and including this one, which counts even if not
    // parsed. Without a point or a subfile the loop does not run and the number is 0.
    for (int i = 0; s && i < s->lineCount(); ++i) {
        const TLDLineBase* line = s->lineAt(i);
        if ((line->getTextState() == tsParsed && line->getMetaID() == metaPathPoint) || line == p)
            ++number;
        if (line == p)
            return number;
    }
    return number;
}

TMatrix TPathPointHotObj::absoluteMatrix() const {
    TMatrix m;
    const THotPath* path = targetPath();
    if (!path || path->empty() || !session_)
        return m;
    linePathChain(*path).getMatrix(m, session_->subFile());
    return m;
}

void TPathPointHotObj::refresh(bool hotTracking, bool leaving) {
    hotHandle_ = leaving ? -1 : subId();
    if (TPathPointMetaLine* p = point())
        p->hotHandle = hotHandle_;
    if (hotTracking && view_)
        view_->requestRedraw();
}

double TPathPointHotObj::handleValue(int id) const {
    const TPathPointMetaLine* p = point();
    if (!p)
        return 0;
    // Any id other than the two control handles reads the circle radius, so callers must pass a
    // real handle id. withValue makes the same choice for writing, and the two must stay in step.
    return id == phPrevControl ? p->prevCPDist : id == phNextControl ? p->nextCPDist : p->cirR;
}

TPathPointProps TPathPointHotObj::withValue(int id, double value) const {
    // Needs a point: the callers test for null before they get here.
    TPathPointProps props = pathPointPropsOf(*point());
    (id == phPrevControl ? props.prevCPDist : id == phNextControl ? props.nextCPDist : props.cirR) = value;
    return props;
}

bool TPathPointHotObj::axisDistance(const TGuiMouseEvent& e, double& d) const {
    if (!view_)
        return false;
    const TGLProjection& projection = view_->camera().projection();
    TPoint3 rayOrigin, rayDir;
    if (!manipPointerRay(projection, e.topX, projection.viewportHeight() - e.topY, rayOrigin, rayDir))
        return false;
    // The ray in the handle's own space, where the axis runs through the origin.
    TMatrix toLocal = dragMatrix_;
    toLocal.invert();
    // Transforms two points of the ray and takes their difference, so the matrix's translation
    // cancels out of the direction.
    TPoint3 a = rayOrigin, b = rayOrigin + rayDir;
    a.transform(toLocal);
    b.transform(toLocal);
    double t = 0;
    if (!nearestOnLine(TPoint3(0, 0, 0), axisDir_, a, b - a, t))
        return false;
    d = t;
    return true;
}

TPathPointPropsMutation* TPathPointHotObj::pending() const {
    // The history owns both pointers and may have dropped them. The last entry is therefore
    // compared with pendingGroup_ by address first, and pendingChange_ is followed only if that
    // matches. After an undo or a newer entry the answer is null, and the drag starts a new change
    // instead of altering an old one.
    if (!pendingChange_ || !session_ || session_->historyCount() == 0 ||
        session_->historyAt(session_->historyCount() - 1) != pendingGroup_ || pendingChange_->owner() != pendingGroup_)
        return nullptr;
    return pendingChange_;
}

void TPathPointHotObj::finishDrag() {
    captured_ = false;
    // The hold is lifted before notifyChange sends the final notice. The pointers are cleared last
    // because pending() needs them to tell whether the group is still in the history.
    if (pending())
        if (auto* group = dynamic_cast<TPathPointChangeList*>(pendingGroup_)) {
            group->holdNotify = false;
            group->notifyChange(true);
        }
    pendingChange_ = nullptr;
    pendingGroup_ = nullptr;
}

void TPathPointHotObj::handleMouse(TGuiMouseEvent& e) {
    TPathPointMetaLine* p = point();
    const int id = subId();
    // Once captured, the drag keeps receiving events here whatever the sub-id; without a capture
    // only handle ids do.
    if (!p || !view_ || (!isHandle(id) && !captured_)) {
        TLineHotObj::handleMouse(e);
        return;
    }
    resetClickState();
    switch (e.kind) {
        case mouseLeftDown: {
            if (captured_ || !session_)
                return;
            if (!session_->checkEditAllowed(false, false, false))
                return;
            // A circle point's side without a control line to drag along.
            TPoint3 origin, dir;
            // Tests the ids by order: the control handles must stay below phCircleFirst. For a
            // circle point controlLine also fills origin and dir, which are used further down.
            if (id < phCircleFirst && p->type == pptCircle && !controlLine(*p, id, origin, dir))
                return;
            session_->setCurrentHotObject(this);
            captured_ = true;
            pendingChange_ = nullptr;
            pendingGroup_ = nullptr;
            dragHandle_ = id;
            // Placement and axis are fixed at the press, so the edits of the drag do not shift the
            // line it is measured along.
            dragMatrix_ = absoluteMatrix();
            double d = 0;
            if (id >= phCircleFirst) {
                axisDir_ = circleAxis(id, p->cirDir);
                axisDistance(e, d);
                grabOffset_ = pathHandleSnap(d - 15);
            } else {
                // A bezier point's control points lie on its Y axis: the previous one above. A
                // circle point's run from that side's tangent point towards its control point.
                axisOrigin_ = TPoint3(0, 0, 0);
                axisDir_ = TPoint3(0, id == phPrevControl ? 1 : -1, 0);
                if (p->type == pptCircle) {
                    axisOrigin_ = origin;
                    axisDir_ = dir;
                }
                // Moves the frame's origin to the start of the axis, because axisDistance measures
                // along a line through (0, 0, 0).
                dragMatrix_.preTranslate(axisOrigin_.x, axisOrigin_.y, axisOrigin_.z);
                axisDistance(e, d);
                grabOffset_ = pathHandleSnap(d);
            }
            startValue_ = handleValue(id);
            e.handled = true;
            return;
        }
        case mouseMove: {
            if (!captured_)
                return;
            e.handled = true;
            double d = 0;
            if (!axisDistance(e, d))
                return;
            // Must subtract the same 15 as the press did, so that it cancels out. A circle handle
            // grabbed at 22.3 has an offset of 7.5; at 24.1 the snapped value is 9, so a radius of
            // 10 becomes 11.5. The change moves in steps of 0.5 while an uneven starting value
            // keeps its fraction.
            const double snapped = dragHandle_ >= phCircleFirst ? pathHandleSnap(d - 15) : pathHandleSnap(d);
            const double value = startValue_ + snapped - grabOffset_;
            const TPathPointProps props = withValue(dragHandle_, value);
            // Later moves rewrite the drag's one entry, so the whole drag is undone at once. Moves
            // within the same step ask for equal values and are skipped.
            if (TPathPointPropsMutation* item = pending()) {
                if (item->newProps().prevCPDist == props.prevCPDist && item->newProps().nextCPDist == props.nextCPDist &&
                    item->newProps().cirR == props.cirR)
                    return;
                item->setNewProps(props);
                item->reapply();
            } else {
                if (value == startValue_)
                    return;  // nothing moved yet
                // The entry is made at the first real movement, so a plain click on a handle
                // leaves nothing in the history. If no change comes back, pending() stays null and
                // the next move tries again.
                pendingChange_ = session_->applyAnimationChange(p, props, true);
                pendingGroup_ = pendingChange_ ? pendingChange_->owner() : nullptr;
            }
            view_->requestRedraw();
            return;
        }
        case mouseLeftUp:
            if (!captured_)
                return;
            // Ends the drag before the session lets go of this object. The object has to survive
            // retireCurrentHotObject, as view_ is still read after it.
            finishDrag();
            if (session_ && session_->currentHotObject() == this)
                session_->retireCurrentHotObject();
            view_->requestRedraw();
            e.handled = true;
            return;
        case mouseMiddleDown:
            e.handled = editProps();
            return;
        default: return;
    }
}

void TPathPointHotObj::getHintText(TGuiMouseEvent& e) {
    e.cursor = 6;
    const int id = subId();
    TPathPointMetaLine* p = point();
    if (!p)
        return;
    if (id == 0) {
        e.hint = TString("Path point #");
        e.hint.appendInt(pointNumber());
        describeLine(e.hint, true);
        return;
    }
    // The result is not needed: for an id that is no handle the hint simply stays unchanged.
    pathPointHandleHint(id, pointNumber(), p->prevCPDist, p->nextCPDist, p->cirR, e.hint);
}

bool TPathPointHotObj::editProps() {
    const int id = subId();
    TPathPointMetaLine* p = point();
    if (!isHandle(id) || !p)
        return false;
    TEnvironmentManager* env = environmentManager();
    double value = handleValue(id);
    // A cancelled input still returns true, so the middle click counts as handled and is not
    // passed on.
    if (!env || !env->inputNumber(value, TString(id < phCircleFirst ? "Distance" : "Radius"), TString("Input")))
        return true;
    if (session_ && session_->checkEditAllowed(false, false, false))
        session_->applyAnimationChange(p, withValue(id, value), false);
    return true;
}

bool TPathPointHotObj::nudgeControl(bool decrease) {
    const int id = subId();
    TPathPointMetaLine* p = point();
    if (!isHandle(id) || !p || !session_ || !session_->checkEditAllowed(false, false, false))
        return false;
    // Adds the step without snapping: 10.2 goes to 10.7 or 9.7. Each call passes false where a
    // drag passes true and keeps no pointer to the change.
    session_->applyAnimationChange(p, withValue(id, handleValue(id) + (decrease ? -0.5 : 0.5)), false);
    return true;
}

void TPathPointHotObj::handleKey(TGuiInputEvent& key) {
    // Keys are ignored during a drag, since a nudge would put its own entry on top of the drag's
    // and pending() would no longer find it.
    if (!isHandle(subId()) || captured_)
        return;
    TEditManager* manager = editManager();
    THotKeyGroup* group = manager ? manager->contextOfKind(hkcPathPoint) : nullptr;
    if (!group)
        return;
    // Registered only while the group handles the key, so its actions can reach this object
    // through stepControlPointSize and no later key finds it by accident.
    setPathPointKeyTarget(this);
    group->handleKey(key);
    setPathPointKeyTarget(nullptr);
}
