// The edit rectangle of orthographic views: a frame 5 pixels outside the selection's projected
// bounds, whose edges move the selection along one in-plane axis, whose inside moves it on the
// editing plane and whose four corner triangles rotate it about the plane normal; a small square
// at the projected selection centre moves the centre. Window pixels with y up throughout, except
// angleAt, which takes the pointer with y down.
#pragma once

#include "view/TManipulatorBase.h"

class TEditManipulator : public TManipulatorBase {
public:
    enum HandleId : int {
        idMoveSecond = 4010,  // near the top or bottom edge
        idMoveFirst = 4011,   // near the left or right edge
        idMovePlane = 4012,
        idCentreSecond = 4020,
        idCentreFirst = 4021,
        idCentrePlane = 4022,
        idCorner = 4500,  // + 0 top left, 1 top right, 2 bottom right, 3 bottom left
    };
    struct Corner {
        TVec3 p[3];
        TVec3 normal{0, 0, 1};
    };

    explicit TEditManipulator(TManipulatorHost* host);

    // ---- TManipulatorBase
    void prepGeometry() override;
    void render(TManipDrawing& out, const TVec3* offset) override;
    // The test is in pixels at the event's pointer: true on a hit, whose id lastHit() gives
    // (the hit tester is not used).
    bool prepHotList(THitTester& tester, const TGuiMouseEvent& e) override;
    int lastHit() const { return lastHit_; }
    void getMoveAxes(int id, bool& first, bool& second) const override;
    double getRotation() const override { return rotation_; }
    bool updateRotation(const TGuiMouseEvent& e) override;
    void getHintText(int id, TString& text) const override;
    void getCursor(int id, int& cursor) const override;
    TManipPress pressHandle(int id, const TGuiMouseEvent& e) override;
    TKbEditMode editPropsMode(int id) const override;
    double dragPlaneOffset(int) const override { return 0; }

    // Rectangles here are in window pixels with y up: (x, y) is the lower left corner.
    // The handle at (px, py) (window pixels, y up); 0 for none. control: no handle is offered.
    int hitTest(int px, int py, bool control);
    // The pointer's angle (degrees, 0 straight below the projected centre, 90 right of it);
    // with the pointer on the centre the previous angle stays.
    double angleAt(int x, int yDown);
    // Draws into a draw list (viewport pixels, top-left origin) of a pane height high.
    void renderToList(class TDrawList& list, int paneHeight);

    const TRect& frame() const { return frame_; }
    const TRect& centreSquare() const { return centreSquare_; }
    bool centreShown() const { return centreShown_; }
    const Corner& corner(int i) const { return corners_[i]; }
    int cornerLeg() const { return leg_; }
    double pieRadius() const { return pieRadius_; }
    double startAngle() const { return startAngle_; }
    void ensureGeometry();

private:
    bool projectedCentre(double& cx, double& cyUp);

    int builtRevision_ = -1;
    TRect frame_, centreSquare_;
    Corner corners_[4];
    int leg_ = 0;
    double startAngle_ = 0, rotation_ = 0, pieRadius_ = 0, lastAngle_ = 0;
    bool centreShown_ = false;
    int lastHit_ = 0;
    double centreX_ = 0, centreY_ = 0;  // y up
};
