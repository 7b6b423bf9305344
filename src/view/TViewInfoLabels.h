// The info labels of one editing view, filled from its session: the angle readout while the
// selection is rotated by a handle drag, the part info panel with the main selected item's
// position, and the selection info labels (lengths between the selected items' centres and the
// angles where two segments meet). They are rebuilt at each draw of the view, so they follow
// the selection, the camera and every change; option and session-info notifications redraw
// the view. A label under the pointer is the session's hot object (its hint, click and menu);
// the part info panel shows the previewed position while the selection is dragged.
//
// GUI thread only.
#pragma once

#include <memory>
#include <vector>

#include "app/TNotifyHub.h"
#include "foundation/TVector.h"
#include "view/TInfoLabels.h"

class TEditorView;
class TDrawList;
class THotIntObj;

// One label the selection info asks for: text, clipboard text and where it points.
struct TSelInfoValue {
    TPoint3 at;  // world point the label describes
    TString text, clipText;
    bool isAngle = false;
    bool twoPart = false;  // "a/b": the two solutions of a triangle angle
    int colorSel = 0;
};

// The arm of a triangle solution: from a joint to the turned arm's end, in measure space.
struct TSelInfoArm {
    TPoint3 from, to;
    int solution = 1;
};

// Lengths and angles between the centres (point 0 the selection centre, then the items), as the
// view flags ask: vfLengths, vfAngles, vfLoop, and with vfRelative also vfTriangleAngles.
// measure: the same points in the space lengths and angles are measured in (the grid frame with
// the plane normal's component removed when relative); empty: the centres. normalAxis: the
// plane normal's axis in measure space (0 to 2). segments: pairs of centre indexes.
void selInfoValues(const std::vector<TPoint3>& centres, unsigned flags, std::vector<TSelInfoValue>& out,
                   std::vector<std::pair<int, int>>* segments = nullptr, const std::vector<TPoint3>& measure = {},
                   int normalAxis = 2, std::vector<TSelInfoArm>* arms = nullptr);

class TViewInfoLabels : public TInfoLabelHost, public TNotifyClient {
public:
    explicit TViewInfoLabels(TEditorView& view);
    ~TViewInfoLabels() override;

    TButtonBar& bar() { return *bar_; }
    // Fills the labels for the pane (width x height) and records them. Also draws the leader
    // segments between the selection centres.
    void draw(TDrawList& list, int width, int height);
    // The label at the pane position (top-left origin), the part info panel first; null when none.
    TButtonBarItem* itemAt(int x, int y) { return bar_->hitTest(x, y); }
    // The pointer left the pane: a label of this view stops being the session's hot object.
    void pointerLeft();
    // A notification (or none) places the part info panel at the next draw: at the pointer
    // while it is inside the pane, else at the selection centre. An insertion of the working
    // part (selection reason 19, or lines added in tool mode 2) leaves a shown panel where it
    // is. onlyWhenShown: nothing happens to a hidden panel. Draws in between keep the place.
    void updateItemInfoLabel(const TAppNotification* msg, bool onlyWhenShown = false);

    // ---- TInfoLabelHost
    int viewWidth() const override { return width_; }
    int viewHeight() const override { return height_; }
    void redrawView() override;
    int hotItemId() const override;
    bool showsSelectionInfo() const override;
    int toolMode() const override;
    void forgetHotItem(int id) override;
    void copyToClipboard(const TString& text) override;
    TPoint3 currentPosition() const override;
    bool openMainItemProps() override;
    bool canOpenMainItemProps() const override;
    TString partPropsHint() const override;
    int partInfoFontSize() const override;
    void keepClear(std::vector<TRect>& out) const override;
    TGuiContextMenu* editMenu() override;

    void onNotify(TAppNotification* msg) override;

private:
    void fill();
    void fillSelInfo();
    void fillPartInfo();
    void fillAngle();
    // The panel goes to the pointer while it is inside the pane (unless atCentre), else to the
    // selection centre, at the next draw.
    void placeBy(bool atCentre);
    // World point to pane pixels (origin top-left); false behind the eye.
    bool toPane(const TPoint3& world, int& x, int& y) const;
    // The session's hot object (captured first) when it is one of this view's labels.
    THotIntObj* hotLabel() const;

    TEditorView& view_;
    std::unique_ptr<TButtonBar> bar_;
    // Where the part info panel goes at the next draw.
    enum class PartInfoPlace { kept, pointer, centre };
    PartInfoPlace placeDue_ = PartInfoPlace::kept;
    int dueX_ = 0, dueY_ = 0;
    bool placed_ = false;  // the shown panel has its place
    int width_ = 0, height_ = 0;
    std::vector<std::pair<TPoint3, TPoint3>> segments_;
    // The turned arms of the triangle solutions, world points, with their solution.
    std::vector<TSelInfoArm> arms_;
};
