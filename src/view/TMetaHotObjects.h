// What the hot objects of meta lines need beyond the line hot object: the hint texts of the
// marker, flexible-part and snap metas by kind and sub-id, the marker's handle drag wired to an
// editing view (TMarkerDragView over the view's projection and pointer), the rectangle
// selection's frustum stack as the marker sees it (TMarkerFrustum), and the handle drag of a
// marker committed as one undo entry.
//
// The hot-object classes (TMarkerHotObj and the flexible-part kinds) call these; the session
// captures the marker object on the press and drops it on the release.
#pragma once

#include <memory>

#include "foundation/TMatrix.h"
#include "foundation/TString.h"
#include "ldraw/meta/TMarkerMetaLine.h"
#include "render/TGLProjection.h"
#include "render/TPathHandleDrawing.h"
#include "edit/TMarkerLengthsChange.h"
#include "ldraw/meta/TPathMetas.h"
#include "view/TFrustumStack.h"
#include "view/TEditWindowActions.h"
#include "view/THotObjects.h"

class TEditManagerSession;
class TPathPointPropsMutation;
class TChangeList;
struct TGuiMouseEvent;

// The hint of a marker handle (6000-6005, 6100-6111); false (text unchanged) for other ids.
bool markerHandleHint(int subId, TString& text);
// Sub-id 0 of a marker: its description (the caller appends the line description).
void markerLineHint(const TMarkerMetaLine& marker, TString& text);
// The marker's hot handle while its hot object changes: none when leaving, else the sub-id;
// a change flags the marker for drawing and clears its handle drag. Answers whether it changed.
bool markerHotChanged(TMarkerMetaLine& marker, int subId, bool leaving);
// Path point handles: "Prev ctrl point (path point #%i, length=%.2f)" and the others;
// false for ids outside the path handles (TPathHandleId).
bool pathPointHandleHint(int subId, int pointNumber, double prevDist, double nextDist, double radius,
                         TString& text);
// Values of path-point handle drags move in steps of 0.5 (halves away from zero).
double pathHandleSnap(double value);

// The editing view during a marker handle drag: the pointer (view pixels, y up) against the
// view's projection; positions in world coordinates.
class TViewMarkerDragView : public TMarkerDragView {
public:
    explicit TViewMarkerDragView(const TGLProjection& projection) : projection_(projection) {}
    void setPointer(double x, double yUp, int hotPickId) { x_ = x; y_ = yUp; hot_ = hotPickId; }
    int hotPickId() const override { return hot_; }
    // The point of the line nearest to the pointer's ray (the line's own point when the ray
    // runs parallel to it).
    TPoint3 mouseOnLine(const TPoint3& origin, const TPoint3& direction) const override;

private:
    const TGLProjection& projection_;
    double x_ = 0, y_ = 0;
    int hot_ = -1;
};

// The rectangle selection's volume as the marker tests it.
class TViewMarkerFrustum : public TMarkerFrustum {
public:
    TViewMarkerFrustum(TFrustumStack& stack, bool linesSingly) : stack_(stack), singly_(linesSingly) {}
    bool testsLinesSingly() const override { return singly_; }
    bool sphereInside(const TPoint3& centre, double radius) override;
    bool culls(const TBoundBox& box) override { return stack_.boxOutside(box, true); }
    void pushMatrix(const TMatrix& matrix) override { stack_.push(matrix); }
    void popMatrix() override { stack_.pop(false); }
    bool pointInside(const TVec3& point) override { return stack_.vecInside(point, 0); }

private:
    TFrustumStack& stack_;
    bool singly_;
};

// A marker handle drag: press, moves and release go to the marker's own routine; the release
// commits the lengths the drag left as one undo entry (the marker shows the live lengths while
// the drag runs). A drag that ends where it started commits nothing.
class TMarkerHandleDrag {
public:
    TMarkerHandleDrag(TEditManagerSession* session, TMarkerMetaLine* marker, const TMatrix& absolute)
        : session_(session), marker_(marker), absolute_(absolute) {}
    ~TMarkerHandleDrag();
    // kind: TMarkerDragEvent kinds; answers whether the event was handled; changed: redraw.
    bool handle(TMarkerDragView& view, int kind, bool modifier, bool& changed);
    bool running() const { return running_; }

private:
    void commitLengths();

    TEditManagerSession* session_;
    TMarkerMetaLine* marker_;
    TMatrix absolute_;
    std::unique_ptr<TMarkerLengthsMutation> pending_;
    bool running_ = false;
};

// Kind 6: a marker meta. Sub-id 0 is the marker itself (selection clicks and drags as any line);
// the handles (6000-6005, 6100-6111) resize its lengths by dragging, one undo entry per drag.
class TMarkerHotObj : public TLineHotObj {
public:
    using TLineHotObj::TLineHotObj;
    ~TMarkerHotObj() override;
    int kind() const override { return hkMarker; }
    void refresh(bool hotTracking, bool leaving) override;
    void handleMouse(TGuiMouseEvent& e) override;
    void getHintText(TGuiMouseEvent& e) override;
    TMarkerMetaLine* marker() const;

private:
    // The placement of the space the marker sits in (its own posOri left out).
    TMatrix parentMatrix() const;

    std::unique_ptr<TMarkerHandleDrag> drag_;
    TMarkerMetaLine* dragMarker_ = nullptr;
};

// Kind 7: a path point. Sub-id 0 is the point itself (as any line); its control handles
// (phPrevControl, phNextControl) and circle handles (phCircleFirst to phCircleLast) are
// dragged along their axes in steps of 0.5 LDU as one undo entry, set by a typed value on a
// middle click and nudged with the arrow keys of the "Control points" group. The point's meta
// clamps the values.
class TPathPointHotObj : public TLineHotObj, public TPathPointKeyTarget {
public:
    using TLineHotObj::TLineHotObj;
    ~TPathPointHotObj() override;
    int kind() const override { return hkPathPoint; }
    void refresh(bool hotTracking, bool leaving) override;
    void handleMouse(TGuiMouseEvent& e) override;
    void getHintText(TGuiMouseEvent& e) override;
    void handleKey(TGuiInputEvent& key) override;
    // A handle's value typed in ("Distance" or "Radius"); true for handle ids whatever the answer.
    bool editProps();
    // The session's middle-click routing: editProps.
    bool editProperties() override { return editProps(); }
    // The hot handle's value changed by 0.5 (or -0.5) as one undo entry; false without a handle.
    bool nudgeControl(bool decrease);
    bool stepControlPointSize(bool horizontal, bool decrease) override {
        (void)horizontal;
        return nudgeControl(decrease);
    }
    TPathPointMetaLine* point() const;
    // The point's number among the path's points (1 for the first).
    int pointNumber() const;
    int hotHandle() const { return hotHandle_; }
    bool captured() const { return captured_; }
    static bool isHandle(int subId) {
        return subId == phPrevControl || subId == phNextControl || (subId >= phCircleFirst && subId <= phCircleLast);
    }

private:
    // The placement of the point through the line path.
    TMatrix absoluteMatrix() const;
    // The pointer's distance along the drag axis; false when the ray runs along it.
    bool axisDistance(const TGuiMouseEvent& e, double& d) const;
    double handleValue(int subId) const;
    TPathPointProps withValue(int subId, double value) const;
    // The live group of the running drag, or null once the history no longer holds it.
    TPathPointPropsMutation* pending() const;
    void finishDrag();

    int hotHandle_ = -1;
    bool captured_ = false;
    int dragHandle_ = 0;
    double startValue_ = 0, grabOffset_ = 0;
    TPoint3 axisOrigin_, axisDir_;
    TMatrix dragMatrix_;
    TPathPointPropsMutation* pendingChange_ = nullptr;  // owned by the history
    TChangeList* pendingGroup_ = nullptr;               // owned by the history
};

// The hint-only kinds of flexible-part metas: 9 path cap, 10 path anchor, 11 path skin,
// 13 spring point, 14 spring section, 15 spring cap, 16 spring anchor. Clicks and drags behave
// as on any line.
class TFlexMetaHotObj : public TLineHotObj {
public:
    TFlexMetaHotObj(int kind, TEditManagerSession* session, TEditorView* view, std::unique_ptr<THotPath> path,
                    int subId)
        : TLineHotObj(session, view, std::move(path), subId), kind_(kind) {}
    int kind() const override { return kind_; }
    void getHintText(TGuiMouseEvent& e) override;
    // Whether the kind is one of these.
    static bool handles(int kind);

private:
    // The referenced subfile and the colour, without the placement.
    void lineInfo(TString& text) const;

    int kind_;
};

// "Start" or "End" by the meta's group (start when it names none).
const char* flexMetaEndCaption(const TLDLineBase* line);
