// The editing pin of perspective views: a flag pole standing on the editing plane at the
// selection centre. Its head of three buttons picks the keyboard edit mode, the tip pyramid
// changes its length, its foot is a rotation wheel (rotate mode) or a four-armed cross (move and
// centre modes), and a small cross at the origin moves the centre. Pin space: x and z the
// editing plane's first and second in-plane axes, y its normal; the pin rises along -y.
#pragma once

#include <vector>

#include "view/TManipulatorBase.h"
#include "view/TPinCross.h"

class TEditingPin : public TManipulatorBase {
public:
    enum HandleId : int {
        idTip = 3000,
        idRotateButton = 3001,
        idMoveButton = 3002,
        idCentreButton = 3003,
        idMoveSecond = 3010,
        idMoveFirst = 3011,
        idMovePlane = 3012,
        idCentreSecond = 3020,
        idCentreFirst = 3021,
        idCentrePlane = 3022,
        idCentreCross = 3023,
        idWheel = 3100,  // + segment
    };
    static constexpr int kInitialLength = 76;
    static constexpr int kMinLength = 50;
    static constexpr int kHeadPoints = 18;
    static constexpr int kCrossPoints = 29;
    static constexpr int kCrossTriangles = 28;

    explicit TEditingPin(TManipulatorHost* host);

    // ---- TManipulatorBase
    void prepGeometry() override;
    void render(TManipDrawing& out, const TVec3* offset) override;
    bool prepHotList(THitTester& tester, const TGuiMouseEvent& e) override;
    void getMoveAxes(int id, bool& first, bool& second) const override;
    double getRotation() const override { return rotation_; }
    bool updateRotation(const TGuiMouseEvent& e) override;
    void getHintText(int id, TString& text) const override;
    void getCursor(int id, int& cursor) const override;
    TManipPress pressHandle(int id, const TGuiMouseEvent& e) override;
    TKbEditMode editPropsMode(int id) const override;
    double dragPlaneOffset(int id) const override;

    // The foot's reach in the editing plane (the view widens its depth range by it).
    double getRadius() const;
    // The outline of a hovered move handle as cross point indices; an id outside the three move
    // pairs logs "Should not happen" and leaves it empty.
    void prepMoveHotList(int id, std::vector<int>& outline) const;
    // n <= 0 frees the wheel.
    void setWheelSize(int n);
    // A length drag: the pointer projected onto the pin axis gives the new length (at least 50);
    // true when it changed.
    bool dragLength(const TGuiMouseEvent& e);
    // The swept sector of a running rotation: the rim indices from K up to (not including) J,
    // or the single index J when the drag has not turned.
    void sweptSector(std::vector<int>& rimIndices) const;
    // The selection-centre rotation: the plane rotation placed at the selection centre.
    TMatrix selCenterRotation(const TVec3* offset = nullptr);

    // ---- state
    int length() const { return length_; }
    void setLength(int length);
    double scale() const { return scale_; }
    int segmentCount() const { return segmentCount_; }
    double wheelStep() const { return wheelStep_; }
    int colourBlock() const { return colourBlock_; }
    // False when the rotation step is 0 or less: the wheel is not built and offers nothing.
    bool wheelUsable() const { return wheelUsable_; }
    double headBottom() const { return headBottom_; }
    bool flipped() const { return flipped_; }
    int startIndex() const { return startIndex_; }
    int currentIndex() const { return currentIndex_; }
    const TVec3& headPoint(int i) const { return headPoints_[i]; }
    const TVec3& crossPoint(int i) const { return crossPoints_[i]; }
    const TVec3& rimPoint(int i) const { return wheelRim_[size_t(i)]; }
    const TVec3& wheelCentre() const { return wheelCentre_; }
    // Starts a rotation drag on wheel segment i (any other index: 0).
    void beginRotation(int segment);

    // Button quads [2,6,7,3] [3,7,4,0] [0,4,5,1] [1,5,6,2] + 4 box, tip triangles, cross triangles.
    static const uint8_t kButtonQuads[48];
    static const uint8_t kTipTriangles[12];
    static const uint8_t kCrossTriangleIndex[84];

private:
    void ensureGeometry();
    void buildWheel(double step, int frequency);

    int length_ = kInitialLength;
    double scale_ = 1;
    double lastDistance_ = -1;
    TPinCross centreHandle_{3.0, 1.0};
    TVec3 headPoints_[kHeadPoints];
    TVec3 wheelCentre_;
    std::vector<TVec3> wheelRim_, wheelFar_;
    int segmentCount_ = 0;
    int colourBlock_ = 1;
    double wheelStep_ = 0;
    double builtStepFreq_ = -1;
    bool wheelUsable_ = false;
    int startIndex_ = 0, currentIndex_ = 0;
    double rotation_ = 0;
    double headBottom_ = 0;
    TVec3 crossPoints_[kCrossPoints];
    bool flipped_ = false;
};
