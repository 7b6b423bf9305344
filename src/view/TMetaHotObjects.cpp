/*
 * Builds hint texts for marker, path point and flexible-part metas, and turns mouse events on a
 * marker's handles into length changes. A press on a handle makes a TMarkerHandleDrag, which
 * stores the starting lengths, lets the marker's own routine write the live ones and pushes a
 * single change at the release. The pointer reaches that routine through TViewMarkerDragView,
 * which casts a ray through the view's projection. Events on sub-id 0 are left to the ordinary
 * line handling.
 */
#include "view/TMetaHotObjects.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "foundation/TNotifyKinds.h"
#include "edit/TChangeList.h"
#include "edit/TEditManagerSession.h"
#include "edit/TMarkerLengthsChange.h"
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDRefChain.h"
#include "ldraw/model/TLDSubFile.h"
#include "ldraw/library/TLDrawColor.h"
#include "render/TGuiMouseEvent.h"
#include "view/TEditorView.h"
#include "view/TManipulatorBase.h"

namespace {

// Adds the closing bracket itself, so the text passed as before must contain the opening one.
TString numberText(const char* before, int number, const char* middle, double value) {
    TString text(before);
    text.appendInt(number);
    text += TString(middle);
    text.appendFloat(value, 2, true, false);
    text += TString(")");
    return text;
}

}  // namespace

bool markerHandleHint(int subId, TString& text) {
    static const char* const kFaces[6] = {
        "Resize negative x-axis length.", "Resize positive x-axis length.", "Resize negative y-axis length.",
        "Resize positive y-axis length.", "Resize negative z-axis length.", "Resize positive z-axis length.",
    };
    static const char* const kAxes[3] = {"Resize x-axis lengths.", "Resize y-axis lengths.", "Resize z-axis lengths."};
    if (subId >= markerFaceHandleId && subId < markerFaceHandleId + 6) {
        text = TString(kFaces[subId - markerFaceHandleId]);
        return true;
    }
    // Odd offsets resize all lengths, even ones a single axis chosen by j / 4: offsets 0 and 2
    // give x, 4 and 6 give y, 8 and 10 give z. Id 6106 has offset 6 and so reads "Resize y-axis
    // lengths."
    if (subId >= markerEdgeHandleId && subId < markerEdgeHandleId + 12) {
        const int j = subId - markerEdgeHandleId;
        text = TString(j % 2 ? "Resize all lengths." : kAxes[j / 4]);
        return true;
    }
    return false;
}

// Repeating the same handle returns early and leaves dragHandleId alone, so a refresh that changes
// nothing does not break off a drag in progress.
bool markerHotChanged(TMarkerMetaLine& marker, int subId, bool leaving) {
    const int hot = leaving ? -1 : subId;
    if (marker.hotHandle == hot)
        return false;
    marker.hotHandle = hot;
    marker.listDirty = true;
    marker.dragHandleId = -1;
    return true;
}

void markerLineHint(const TMarkerMetaLine& marker, TString& text) { marker.getDescription(text); }

bool pathPointHandleHint(int subId, int pointNumber, double prevDist, double nextDist, double radius,
                         TString& text) {
    if (subId == phPrevControl)
        text = numberText("Prev ctrl point (path point #", pointNumber, ", length=", prevDist);
    else if (subId == phNextControl)
        text = numberText("Next ctrl point (path point #", pointNumber, ", length=", nextDist);
    else if (subId >= phCircleFirst && subId <= phCircleLast)
        text = numberText("Circle ctrl point (path point #", pointNumber, ", radius=", radius);
    else
        return false;
    return true;
}

// Doubles, rounds to a whole number and halves: 1.3 becomes 2.6, then 3, then 1.5. A tie such as
// 0.25 goes to 0.5, and -0.25 to -0.5.
double pathHandleSnap(double value) { return std::round(2 * value) / 2; }

TPoint3 TViewMarkerDragView::mouseOnLine(const TPoint3& origin, const TPoint3& direction) const {
    TPoint3 rayOrigin, rayDir;
    double t = 0;
    // The line's origin is also the answer when no pointer ray can be made, so callers get a point
    // on the line in either case.
    if (!manipPointerRay(projection_, x_, y_, rayOrigin, rayDir) || !nearestOnLine(origin, direction, rayOrigin, rayDir, t))
        return origin;
    return origin + direction * t;
}

bool TViewMarkerFrustum::sphereInside(const TPoint3& centre, double radius) {
    return stack_.vecInside(TVec3(centre), float(radius));
}

bool TMarkerHandleDrag::handle(TMarkerDragView& view, int kind, bool modifier, bool& changed) {
    if (!marker_)
        return false;
    // The starting lengths must be stored before dragHandle below can write new ones. Both
    // arguments are the current lengths; the second is replaced at the commit. A further press
    // during a running drag keeps the first starting lengths.
    if (kind == TMarkerDragEvent::press && !running_)
        pending_ = std::make_unique<TMarkerLengthsMutation>(marker_, marker_->lengths, marker_->lengths);
    TMarkerDragEvent event;
    event.kind = kind;
    event.modifier = modifier;
    {
        // The live lengths are written inside the drag's change group.
        std::optional<TLDChangeGroupScope> scope;
        if (marker_->getFile())
            scope.emplace(*marker_->getFile());
        marker_->dragHandle(view, event, absolute_, changed);
    }
    // A press starts a drag only if the marker handled it and took a handle id above 0. Otherwise
    // the stored lengths are dropped, and a later release commits nothing.
    if (kind == TMarkerDragEvent::press && !running_) {
        running_ = event.handled && marker_->dragHandleId > 0;
        if (!running_)
            pending_.reset();
    }
    // Runs after the change group scope above has closed, so the undo entry is pushed outside the
    // group of the live writes.
    if (kind == TMarkerDragEvent::release && running_) {
        running_ = false;
        commitLengths();
    }
    return event.handled;
}

TMarkerHandleDrag::~TMarkerHandleDrag() = default;

void TMarkerHandleDrag::commitLengths() {
    // Moving the item out leaves pending_ empty, so the early returns below also discard it and a
    // second call does nothing.
    std::unique_ptr<TMarkerLengthsMutation> item = std::move(pending_);
    if (!item)
        return;
    item->setNewLengths(marker_->lengths);
    if (!item->changesAnything() || !session_)
        return;
    // The marker already holds the new lengths from the drag, so the group is pushed as an applied
    // change.
    auto group = std::make_unique<TChangeList>(session_, nkChangePathPoint);
    group->addItem(std::move(item));
    session_->pushAppliedChange(std::move(group));
}

// ---------------------------------------------------------------- TMarkerHotObj

TMarkerHotObj::~TMarkerHotObj() = default;

TMarkerMetaLine* TMarkerHotObj::marker() const { return dynamic_cast<TMarkerMetaLine*>(targetLine()); }

TMatrix TMarkerHotObj::parentMatrix() const {
    TMatrix m;
    const THotPath* path = targetPath();
    // Without a session, or with a path of fewer than two elements, the untouched default matrix
    // is returned because there is no parent to place.
    if (!path || path->size() < 2 || !session_)
        return m;
    TLDRefChain chain;
    // Stops one short of the end to leave out the marker's own element: a path of three elements
    // puts the first two into the chain.
    for (size_t i = 0; i + 1 < path->size(); ++i)
        chain.add((*path)[i]);
    chain.getMatrix(m, session_->subFile());
    return m;
}

void TMarkerHotObj::refresh(bool hotTracking, bool leaving) {
    if (TMarkerMetaLine* m = marker())
        markerHotChanged(*m, subId(), leaving);
    if (hotTracking && view_)
        view_->requestRedraw();
}

void TMarkerHotObj::handleMouse(TGuiMouseEvent& e) {
    TMarkerMetaLine* m = marker();
    if (subId() == 0 || !m || !view_) {
        TLineHotObj::handleMouse(e);
        return;
    }
    resetClickState();
    if (e.kind != mouseLeftDown && e.kind != mouseLeftUp && e.kind != mouseMove)
        return;
    // A running drag is kept between events because it owns the starting lengths. A new one is
    // made for another marker or for a press while nothing runs, which also takes the parent
    // placement afresh.
    if (!drag_ || dragMarker_ != m || (e.kind == mouseLeftDown && !drag_->running())) {
        drag_ = std::make_unique<TMarkerHandleDrag>(session_, m, parentMatrix());
        dragMarker_ = m;
    }
    const TGLProjection& projection = view_->camera().projection();
    TViewMarkerDragView dragView(projection);
    // Mouse y counts down from the top while the drag view wants it counting up: in a viewport 600
    // high, topY 100 becomes 500.
    dragView.setPointer(e.topX, projection.viewportHeight() - e.topY, subId());
    bool redraw = false;
    // The mouse kind is passed on unchanged as a TMarkerDragEvent kind, so the values for press,
    // move and release must stay equal in both sets.
    e.handled = drag_->handle(dragView, e.kind, e.shiftDown, redraw);
    // The capture follows handled events only, and the release gives it up only if this object
    // still holds it, so another object's capture is left alone.
    if (e.handled && session_) {
        if (e.kind == mouseLeftDown)
            session_->setCurrentHotObject(this);
        else if (e.kind == mouseLeftUp && session_->currentHotObject() == this)
            session_->retireCurrentHotObject();
    }
    if (redraw || e.kind == mouseLeftUp)
        view_->requestRedraw();
}

void TMarkerHotObj::getHintText(TGuiMouseEvent& e) {
    e.cursor = 6;
    if (subId() != 0) {
        markerHandleHint(subId(), e.hint);
        return;
    }
    e.hint = TString();
    if (TMarkerMetaLine* m = marker())
        markerLineHint(*m, e.hint);
    describeLine(e.hint, true);
}

// ---------------------------------------------------------------- flexible-part metas

const char* flexMetaEndCaption(const TLDLineBase* line) {
    TString text;
    if (line)
        line->getText(text, true, false);
    // Looks for the group in the line's text form, so a change to how that text is written would
    // turn each "End" into "Start". A null line has empty text and gives "Start" too.
    const std::string s = text.toUtf8();
    return s.find("group=end]") != std::string::npos ? "End" : "Start";
}

bool TFlexMetaHotObj::handles(int kind) {
    return kind == hkPathCap || kind == hkPathAnchor || kind == hkPathSkin || kind == hkSpringPoint ||
           kind == hkSpringSection || kind == hkSpringCap || kind == hkSpringAnchor;
}

void TFlexMetaHotObj::lineInfo(TString& text) const {
    const TLDLineBase* line = targetLine();
    if (!line)
        return;
    if (TLDSubFile* sub = line->getRefSubFile(); sub && session_)
        sub->getStatusCaption(session_->subFile(), text);
    appendColorInfo(*line, text);
}

void TFlexMetaHotObj::getHintText(TGuiMouseEvent& e) {
    e.cursor = 6;
    if (kind_ == hkPathSkin || kind_ == hkSpringSection) {
        // The skin's or section's number among its part's metas of that kind.
        const TLDLineBase* line = targetLine();
        const TLDSubFile* s = line ? line->getSubFile() : nullptr;
        int number = 0;
        for (int i = 0; s && i < s->lineCount(); ++i) {
            const TLDLineBase* l = s->lineAt(i);
            if ((l->getTextState() == tsParsed && int(l->getMetaID()) == (line ? int(line->getMetaID()) : 0)) ||
                l == line)
                ++number;
            if (l == line)
                break;
        }
        TString info;
        lineInfo(info);
        e.hint = TString(kind_ == hkPathSkin ? "Path skin section #" : "Spring section #");
        e.hint.appendInt(number);
        e.hint += TString(kind_ == hkPathSkin ? " using : " : " in ");
        e.hint += info;
        return;
    }
    const char* end = flexMetaEndCaption(targetLine());
    if (kind_ == hkPathCap || kind_ == hkSpringCap) {
        TString description;
        // The caption is added only when there is something to follow it; otherwise the hint is
        // whatever describeLine left, without a dangling "cap using : ".
        if (describeLine(description, true) && !description.isEmpty())
            e.hint = TString(end) + TString(" cap using : ") + description;
        else
            e.hint = description;
        return;
    }
    // For anchors and spring points a non-zero sub-id leaves the event's hint as it came in.
    if (subId() != 0)
        return;
    const char* what = kind_ == hkPathAnchor ? " path anchor" : kind_ == hkSpringPoint ? " spring point" : " spring anchor";
    e.hint = TString(end) + TString(what);
    describeLine(e.hint, true);
}
