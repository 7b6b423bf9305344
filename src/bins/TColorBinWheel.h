// The views through which a colour bin window shows a group: the abstract group view and the
// colour wheel, the colours of a group as the segments of a tilted, lit 3D ring, one page of
// segments at a time, with the buttons up, previous and next, the page counter and the range
// of colour numbers on the page.
//
// The wheel never calls OpenGL: it records its 3D rectangle in the draw list with itself as the
// painter, and hands the ring (plain arrays, rebuilt when something changed) and its projection
// to the colour bin's scene painter. The projection is computed here and kept for picking, so
// the mouse is hit-tested without a read-back.
#pragma once

#include <memory>

#include "app/TNotifyHub.h"
#include "foundation/TMatrix.h"
#include "foundation/TRect.h"
#include "foundation/TString.h"
#include "render/TDrawList.h"
#include "render/TManipDrawing.h"
#include "render/font/TGLText.h"

class TBinGroupList;
class TBinSortedGroupList;
class TColorBinViewStack;
class TColorBinWindow;
struct TGuiInputEvent;
struct TGuiMouseEvent;

enum TColorBinViewKind : int { cbvMenu = 0, cbvWheel = 1 };

class TColorBinGroupView : public TNotifyClient {
public:
    TColorBinGroupView(TBinGroupList& group, TColorBinViewStack& owner, int viewKind);
    ~TColorBinGroupView() override = default;

    // Kind 43 of this view's group invalidates the window.
    void onNotify(TAppNotification* msg) override;
    virtual void activate() {}
    virtual void deactivate() {}
    virtual void releaseGL() {}
    // Records the view into rect (window coordinates, top-left origin).
    virtual void draw(TDrawList& list, const TRect& rect) {
        (void)list;
        (void)rect;
    }
    // True when a redraw is needed.
    virtual bool mouseLeave() { return false; }
    // (viewX, viewY): the mouse relative to the view's top-left corner.
    virtual void mouseEvent(int viewX, int viewY, TGuiMouseEvent& e, bool& redraw) {
        (void)viewX;
        (void)viewY;
        (void)e;
        (void)redraw;
    }
    virtual void keyEvent(TGuiInputEvent& key) { (void)key; }
    virtual TString getHoverCaption() const { return TString(); }
    virtual bool hasHoverCaption() const { return false; }

    TBinGroupList& group() const { return group_; }
    TColorBinViewStack& owner() const { return owner_; }
    TColorBinWindow& window() const;
    int viewKind() const { return viewKind_; }
    void invalidateWindow() const;

private:
    TBinGroupList& group_;
    TColorBinViewStack& owner_;
    int viewKind_;
};

// Zones of the wheel besides colour indexes 0..
enum TWheelZone : int { wzNone = -1, wzUp = -2, wzPrev = -3, wzNext = -4 };

class TColorWheelView : public TColorBinGroupView, public TDrawPainter3D {
public:
    static constexpr int ringRadius = 150;
    static constexpr int ringHalfHeight = 10;

    TColorWheelView(TBinSortedGroupList& group, TColorBinViewStack& owner);

    int getPageCount() const;
    bool setPage(int p);
    bool stepPage(bool forward, bool toEnd);
    // Clamped to [10, 80]; a change is written to the colour bin's setting.
    bool setTilt(int value, bool relative);
    bool setAngle(double a);
    bool rotateStep(bool left);
    // View coordinates (top-left origin): a button zone, a colour index or -1.
    int hitTest(int viewX, int viewY) const;
    // The status-bar hint of a zone.
    TString zoneHint(int zone) const;

    void draw(TDrawList& list, const TRect& rect) override;
    bool mouseLeave() override;
    void mouseEvent(int viewX, int viewY, TGuiMouseEvent& e, bool& redraw) override;
    void keyEvent(TGuiInputEvent& key) override;
    void releaseGL() override { needsPrepare_ = true; }
    TString getHoverCaption() const override { return hoverCaption_; }
    bool hasHoverCaption() const override { return !hoverCaption_.isEmpty(); }
    void paint3D(const TRect& rect, int viewId) override;

    // Brings the camera, ring colours and buttons up to date for a view of that size.
    void prepare(int width, int height);

    int segmentCount() const { return segmentCount_; }
    int tilt() const { return tilt_; }
    double angle() const { return angle_; }
    int page() const { return page_; }
    int hover() const { return hover_; }
    bool needsPrepare() const { return needsPrepare_; }
    const TRect& buttonRect(int i) const { return buttonRects_[i]; }
    bool buttonVisible(int i) const { return buttonVisible_[i]; }
    const TString& pageText() const { return pageText_.text(); }
    const TString& rangeText() const { return rangeText_.text(); }
    const TMatrix& projection() const { return projection_; }
    const TMatrix& modelView() const { return modelView_; }
    const TManipDrawing& ring() const { return ring_; }
    // The ring's triangles: indices into its vertices, 9 per segment (segment 0 uses rim vertex n).
    const std::vector<int>& indices() const { return indices_; }
    const std::vector<TVec3>& vertices() const { return vertices_; }

private:
    void buildGeometry();
    void change() {
        needsPrepare_ = true;
        invalidateWindow();
    }
    TBinSortedGroupList& sorted() const;

    int segmentCount_;
    int tilt_;
    double angle_ = -60.0;
    int page_ = 0;
    int hover_ = -1;
    TString hoverCaption_;
    bool needsPrepare_ = true;
    bool needsResources_ = true;
    int groupGeneration_ = 0;
    TRect viewRect_;
    std::vector<TVec3> vertices_;  // 2n+1
    std::vector<TVec3> normals_;   // n+1
    std::vector<int> indices_;     // 9n
    TManipDrawing ring_;           // the segments, in the ring's frame (matrix: model-view)
    TManipDrawing outline_;        // the hovered segment's outline
    TRect buttonRects_[3];         // up, previous, next
    bool buttonVisible_[3] = {false, false, false};
    TGLText pageText_, rangeText_;
    int pageTextX_ = 0, textY_ = 0;
    TMatrix projection_;
    TMatrix modelView_;
    int prepW_ = 0, prepH_ = 0;
};
