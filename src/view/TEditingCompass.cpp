/*
 * Draws and drives the compass in a corner of the editing pane, small until the pointer touches
 * its axes and large while the pointer stays inside. prepare() comes first: it fixes size,
 * projection, label and button rectangles and plane quads, which hit testing, dragging and
 * render3D() then share. mouseEvent() decides about expanding, turns a position into a hot id, and
 * either runs an action or starts a drag; later moves compute a new look-at point from the state
 * kept at the press. View data and resulting changes pass through the host interface. Perspective
 * views use 3D quads, orthographic ones a cube and flat buttons.
 */
#include "view/TEditingCompass.h"

#include <algorithm>
#include <cmath>

#include "foundation/TBoundVolume.h"
#include "gui/TMenuBarManager.h"
#include "render/TGuiMouseEvent.h"
#include "render/THitTester.h"
#include "render/TRenderColors.h"
#include "view/TManipulatorBase.h"

namespace {

// The in-plane axes (i, j) of an editing plane: Z and Y for YZ, X and Z for XZ, X and Y for XY.
void planeAxes(TEditPlane plane, int& i, int& j) {
    // A value outside the three cases leaves i and j untouched, which is why callers preset them
    // to 0 and 2, the XZ axes.
    switch (plane) {
        case TEditPlane::yz: i = 2; j = 1; break;
        case TEditPlane::xz: i = 0; j = 2; break;
        case TEditPlane::xy: i = 0; j = 1; break;
    }
}

// Builds a vector with a on axis i, b on axis j and zero on the third: onAxes(2, 1, 4, -2) gives
// (0, -2, 4). The indices must differ, or b overwrites a.
TVec3 onAxes(int i, int j, double a, double b) {
    float v[3] = {0, 0, 0};
    v[i] = float(a);
    v[j] = float(b);
    return TVec3(v[0], v[1], v[2]);
}

// Indexed by hot id minus hotAutoPlane, so the order must follow the hot ids. The last three
// belong to the YZ, XZ and XY selectors, in that order.
const char* const kActions[10] = {
    "editWin_flipAutoPlane", "editWin_flipPartSnap",   "editWin_flipStepRot", "editWin_toggleRotCtrl",
    "editSes_toggleGridAbs", "editWin_toggleKbIntMode", "editWin_flipPerspective", "editWin_planeSetSides",
    "editWin_planeSetTop",   "editWin_planeSetFront",
};

}  // namespace

TEditingCompass::TEditingCompass(TCompassHost* host) : host_(host) {
    for (bool& v : labelVisible_)
        v = true;
    subscribe(nkEditAreaRect);
}

// A change of the edit area collapses an expanded compass. setExpanded() only updates state, so
// the redraw has to be requested from the host here.
void TEditingCompass::onNotify(TAppNotification* msg) {
    if (msg->kind() != nkEditAreaRect || !expanded_)
        return;
    setExpanded(false);
    if (host_)
        host_->compassRedraw();
}

// Edge length of the square. An 800 x 600 pane gives 780 / 3.5 = 223 collapsed, capped to 175, and
// 780 / 2.5 = 312 expanded, capped to 300. The minimum of 100 or 200 is applied last, so it wins
// over the fit to the pane: 300 x 200 expanded yields 112 and ends at 200.
int TEditingCompass::compassSize(int width, int height, bool expanded) {
    const int s = std::min(width - 20, height - 20);
    const double share = (width - 20) / (expanded ? 2.5 : 3.5);
    int size = int(std::lround(share));
    size = std::min(size, std::min(s, expanded ? 300 : 175));
    return std::max(size, expanded ? 200 : 100);
}

// Corners run (p0,q0), (p0,q1), (p1,q1), (p1,q0), and the normal follows from that winding.
// Swapping p0 with p1, or q0 with q1, flips it.
TEditingCompass::Quad TEditingCompass::makeQuad(double p0, double q0, double p1, double q1, int i, int j) {
    Quad q;
    q.c[0] = onAxes(i, j, p0, q0);
    q.c[1] = onAxes(i, j, p0, q1);
    q.c[2] = onAxes(i, j, p1, q1);
    q.c[3] = onAxes(i, j, p1, q0);
    q.normal = (q.c[1] - q.c[0]).cross(q.c[2] - q.c[0]);
    // A quad without area has a zero cross product, which cannot be normalized and stays zero.
    if (!q.normal.isZero(1e-12))
        q.normal.normalize();
    return q;
}

// Quads 0-3 are the move squares in the corners of the current plane, 4-6 the plane selectors.
// Both orders are fixed: hitTest() and render3D() derive hot ids, colours and textures from the
// index. The quads are in grid coordinates, so users still apply the grid orientation.
void TEditingCompass::buildQuads() {
    int i = 0, j = 2;
    planeAxes(host_->compassEditPlane(), i, j);
    // All four squares go up in p and down in q, which gives them the same winding and hence the
    // same normal direction.
    quads3D_[0] = makeQuad(-4, 4, -2, 2, i, j);
    quads3D_[1] = makeQuad(2, -2, 4, -4, i, j);
    quads3D_[2] = makeQuad(2, 4, 4, 2, i, j);
    quads3D_[3] = makeQuad(-4, -2, -2, -4, i, j);
    // The plane selectors: diamonds on the axes of their own plane.
    const int selAxes[3][2] = {{1, 2}, {0, 2}, {0, 1}};
    // makeQuad() builds only axis-parallel rectangles, so the diamond corners are set one by one.
    // They are constants with area, so the normal needs no zero check.
    for (int k = 0; k < 3; ++k) {
        Quad& q = quads3D_[4 + k];
        const int a = selAxes[k][0], b = selAxes[k][1];
        q.c[0] = onAxes(a, b, 0, 2);
        q.c[1] = onAxes(a, b, 2, 0);
        q.c[2] = onAxes(a, b, 0, -2);
        q.c[3] = onAxes(a, b, -2, 0);
        q.normal = (q.c[1] - q.c[0]).cross(q.c[2] - q.c[0]);
        q.normal.normalize();
    }
}

// Only the rotation of the view is used, so panning the scene leaves the compass in place. The
// distance 25.5 is the middle of the depth range 17 to 34 and leaves 8.5 on either side: enough
// for the axes of length 8 and for the grid corners at (6, 6), about 8.49 from the centre.
TMatrix TEditingCompass::modelView() {
    TMatrix m = host_->compassPerspective() ? host_->compassViewRotation() : host_->compassOrthoOrientation();
    m.setPos(TPoint3(0, 0, 0));
    m.translate(0, 0, -25.5);
    return m;
}

// Must run before hit testing, picking or drawing, and again whenever pane size, expansion, view
// kind or editing plane changes, since its results are cached in members.
void TEditingCompass::prepare(int width, int height) {
    paneW_ = std::max(width, 1);
    paneH_ = std::max(height, 1);
    size_ = compassSize(width, height, expanded_);
    const bool perspective = host_->compassPerspective();

    const TFrustum frustum(-6.12f, 6.12f, -6.12f, 6.12f, 17, 34);
    TMatrix projection;
    frustum.getPerspectiveMatrix(projection);
    projection_.setProjection(projection);
    projection_.setFrustum(frustum.left, frustum.right, frustum.bottom, frustum.top);
    projection_.setDepthRange(frustum.zNear, frustum.zFar);
    projection_.setViewport(0, 0, size_, size_);
    projection_.setModelView(modelView());

    // Cleared rectangles tell hitTest() that there are no flat buttons; only the expanded
    // orthographic compass fills them in.
    for (TRect& r : buttonRects_)
        r = TRect();
    if (expanded_ && !perspective) {
        int iw = 0, ih = 0;
        host_->compassButtonImageSize(iw, ih);
        // Insets from the square's edges: a size of 300 gives m = 30 and n = 60. The four buttons
        // take the same order as quads 0-3: top left, bottom right, top right, bottom left.
        const int m = int(std::lround(size_ * 0.1)), n = int(std::lround(size_ * 0.2));
        buttonRects_[0] = TRect(m, n, iw, ih);
        buttonRects_[1] = TRect(size_ - iw - m, size_ - ih - n, iw, ih);
        buttonRects_[2] = TRect(size_ - iw - m, n, iw, ih);
        buttonRects_[3] = TRect(m, size_ - ih - n, iw, ih);
    }
    buildQuads();

    // Labels, laid out from the top-left corner.
    const int lineH = host_->compassFontHeight();
    int w[kLabelCount];
    for (int i = 0; i < kLabelCount; ++i) {
        w[i] = host_->compassTextWidth(host_->compassLabelText(i));
        // Label 7 shows in perspective only. It still gets a rectangle below, so hitTest() has to
        // consult this flag.
        labelVisible_[i] = i != 7 || perspective;
    }
    // Some positions build on earlier ones: 1 needs 0, 2 needs 1, 5 needs 4 and 9 needs 10, so the
    // calls cannot be reordered freely.
    auto place = [&](int i, int x, int y) { labelRects_[i] = TRect(x, y, w[i], lineH); };
    place(0, 10, 10);
    place(1, labelRects_[0].x + w[0] + 5, 10);
    place(2, labelRects_[1].x + w[1] + 5, 10);
    place(3, size_ - 10 - w[3], 10);
    place(8, 10, lineH + 15);
    place(6, size_ - 10 - w[6], lineH + 15);
    const int bottom = size_ - 10 - lineH;
    place(4, 10, bottom);
    place(5, labelRects_[4].x + w[4] + 5, bottom);
    place(10, size_ - 10 - w[10], bottom);
    place(9, labelRects_[10].x - 5 - w[9], bottom);
    place(7, size_ - 10 - w[7], size_ - 2 * lineH - 15);
}

// Takes a position relative to the square with y counted upwards, while labels and buttons are
// laid out downwards: at size 300, y = 290 becomes 10, the top label row. Labels are tested first
// and win over whatever lies beneath; a hidden label's area counts as empty.
int TEditingCompass::hitTest(int x, int y) {
    const int yDown = size_ - y;
    for (int i = 0; i < kLabelCount; ++i)
        if (labelRects_[i].contains(x, yDown))
            return labelVisible_[i] ? i + 1 : hotNone;
    if (host_->compassPerspective()) {
        THitTester tester(x, y, projection_);
        TMatrix grid = host_->compassGridOrientation();
        grid.setPos(TPoint3(0, 0, 0));
        tester.pushMatrix(grid, false);
        for (int k = 0; k < kQuadCount; ++k) {
            const Quad& q = quads3D_[k];
            // The number passed on is k + 1 and comes back from hitSub(): 1-4 are move squares,
            // 5-7 plane selectors.
            tester.testQuad(q.c[0], q.c[1], q.c[2], q.c[3], 1, nullptr, k + 1);
        }
        tester.popMatrix();
        if (!tester.hasHit())
            return hotNone;
        const int k = tester.hitSub();
        if (k <= 4)
            return hotMoveGrid0 + k - 1;
        const int id = hotPlaneYZ + k - 5;
        // The selector of the plane already in use counts as empty space, so a left press on it
        // starts a rotation or pan instead of running an action.
        return id == hotPlaneYZ + int(host_->compassEditPlane()) ? hotNone : id;
    }
    for (int i = 0; i < 4; ++i)
        if (buttonRects_[i].w > 0 && buttonRects_[i].contains(x, yDown))
            return hotMoveGrid0 + i;
    return hotNone;
}

// Tests against the projection left by prepare(), so it fits only while the compass is prepared in
// its collapsed size.
bool TEditingCompass::pickCollapsed(int cx, int cy) {
    // The axes drawing of the grid: two strips per axis, one in each plane through it.
    THitTester tester(cx, cy, projection_);
    TMatrix grid = host_->compassGridOrientation();
    grid.setPos(TPoint3(0, 0, 0));
    tester.pushMatrix(grid, false);
    // The strips cover the arrows as addAxes() draws them at length 8, whose heads reach 0.2 * 8 =
    // 1.6 to each side. A strip seen edge-on offers nothing to hit; the second one in the other
    // plane then still does.
    const double len = 8, half = 0.2 * len;
    bool hit = false;
    for (int a = 0; a < 3 && !hit; ++a)
        for (int b = 0; b < 3 && !hit; ++b) {
            if (a == b)
                continue;
            const Quad q = makeQuad(-len, half, len, -half, a, b);
            hit = tester.testQuad(q.c[0], q.c[1], q.c[2], q.c[3], 1, nullptr, 1) != 0;
        }
    tester.popMatrix();
    return hit;
}

// The checks go by priority: a busy view collapses the compass even during a drag, and a running
// drag keeps it open even when the pointer leaves the square. Opening takes a hit on the axes with
// no button held, whereas staying open takes only a position inside the square, so it does not
// flicker between the two.
bool TEditingCompass::wantedExpanded(int x, int y, bool buttonHeld) {
    if (host_->compassViewBusy())
        return false;
    if (dragMode_ != dmNone)
        return true;
    if (expanded_)
        return insideSquare(x, y);
    if (!insideSquare(x, y) || buttonHeld)
        return false;
    // The size must be the collapsed one for picking to match the projection. The 10 is the margin
    // between the pane's corner and the square.
    const int collapsedSize = compassSize(paneW_, paneH_, false);
    if (size_ != collapsedSize || x >= 10 + collapsedSize || y >= 10 + collapsedSize)
        return false;
    return pickCollapsed(x - 10, y - 10);
}

// The size changes with the state, so a drag or hot id from the old layout is dropped and
// everything is prepared anew. Redrawing is left to the caller.
void TEditingCompass::setExpanded(bool on) {
    if (on == expanded_)
        return;
    expanded_ = on;
    endDrag();
    hotId_ = hotNone;
    prepare(paneW_, paneH_);
}

// Finds where the pointer meets the editing plane through the compass centre, in grid coordinates.
// Putting the grid rotation into the model-view makes the plane's normal a plain axis. Returns
// false when there is no such point.
bool TEditingCompass::gridPlanePoint(int cx, int cy, TPoint3& out) {
    TMatrix grid = host_->compassGridOrientation();
    grid.setPos(TPoint3(0, 0, 0));
    TGLProjection inGrid = projection_;
    inGrid.setModelView(grid * projection_.modelView());
    TPoint3 normal(0, 0, 0);
    // The plane's integer value is the index of its normal axis: 0 is YZ with normal X, 1 is XZ
    // with Y, 2 is XY with Z.
    const int axis = int(host_->compassEditPlane());
    (axis == 0 ? normal.x : axis == 1 ? normal.y : normal.z) = 1;
    return pointerOnPlane(inGrid, cx, cy, TPoint3(0, 0, 0), normal, out);
}

// dx and dy count from the press, not from the last move, and are added to the look-at point saved
// then, so steps do not accumulate. A vertical drag ignores dx, a horizontal one dy.
TPoint3 TEditingCompass::orthoDragLookAt(int dx, int dy, int paneWidth) const {
    if (dragMode_ == dmVertical)
        dx = 0;
    else
        dx = -dx;
    if (dragMode_ == dmHorizontal)
        dy = 0;
    // Scales compass pixels up to the pane: 1200 / 300 = 4 turns a 10 pixel drag into 40. Zero
    // before the first prepare(), which avoids a division by zero.
    const int r = size_ > 0 ? paneWidth / size_ : 0;
    TPoint3 v(double(dx) * r, double(dy) * r, 0);
    TMatrix t = host_->compassOrthoOrientation();
    // The transposed rotation is the inverse, taking the offset from view axes back to those the
    // look-at point uses.
    t.transposeRot();
    v.rotateBy(t);
    return dragLookAt_ + v;
}

// Events are left unhandled, for the pane below, only while the compass is collapsed and stays so,
// or when the host shows no context menu.
void TEditingCompass::mouseEvent(TGuiMouseEvent& e, bool& repaint) {
    const int x = e.localX, y = e.localY;
    const bool button = e.leftHeld || e.rightHeld || e.middleHeld;
    const bool want = wantedExpanded(x, y, button);
    // Changing size uses up the event: cached rectangles have just moved, so the same position is
    // not tested again until the next one.
    if (want != expanded_) {
        setExpanded(want);
        repaint = true;
        e.handled = true;
        return;
    }
    if (!expanded_)
        return;
    const int cx = x - 10, cy = y - 10;
    const bool perspective = host_->compassPerspective();
    if (dragMode_ == dmNone) {
        if (e.kind == mouseWheel) {
            host_->compassWheel(e.wheel);
            e.handled = true;
            return;
        }
        if (e.kind == mouseRightDown) {
            e.handled = host_->compassContextMenu();
            return;
        }
        const int hot = hitTest(cx, cy);
        // Hot tracking affects only the highlight. Clicks and hints go by the real hit, so they
        // work with tracking switched off.
        const int shown = host_->compassHotTracking() ? hot : hotNone;
        if (shown != hotId_) {
            hotId_ = shown;
            repaint = true;
        }
        if (hot != hotNone) {
            if (const char* hint = hintOf(hot))
                e.hint = TString(hint);
            if (e.kind == mouseLeftDown) {
                // The comparisons rely on the order of the hot ids: stepping labels first, then
                // those with an action, then the move handles.
                if (hot <= hotRotStep) {
                    host_->compassSteppingMenu();
                } else if (hot <= hotPlaneXY) {
                    host_->compassRunAction(actionOf(hot));
                    repaint = true;
                } else {
                    dragMode_ = hot == hotMoveVertical ? dmVertical : hot == hotMoveHorizontal ? dmHorizontal
                                                                                               : dmGridPlane;
                }
            }
        } else if (e.kind == mouseLeftDown) {
            // On empty space a plain press rotates and Shift pans. In perspective Shift pans along
            // the screen, and Ctrl with Shift along the grid plane.
            if (e.shiftDown) {
                dragMode_ = dmPan;
                screenPan_ = perspective && !e.ctrlDown;
            } else {
                dragMode_ = dmRotate;
                host_->compassRotateBegin(cx, cy);
            }
        }
        if (dragMode_ != dmNone && dragMode_ != dmRotate) {
            // Each later move is computed from this saved point, so the result depends only on
            // where the pointer is now.
            dragLookAt_ = host_->compassLookAt();
            if (!perspective || screenPan_ || !gridPlanePoint(cx, cy, dragStart_))
                dragStart_ = TPoint3(x, y, 0);
            if (dragMode_ != dmPan)
                screenPan_ = false;
        }
        e.cursor = mcHandle;
        e.handled = true;
        return;
    }
    e.handled = true;
    if (dragMode_ == dmRotate) {
        // Whatever arrives other than the left release is passed to the host as a new rotation
        // position.
        if (e.kind == mouseLeftUp)
            endDrag();
        else
            host_->compassRotateTo(cx, cy);
        repaint = true;
        return;
    }
    // A second left press ends the drag just as a release does, so a drag whose release never
    // arrived does not go on.
    if (e.kind == mouseLeftDown || e.kind == mouseLeftUp) {
        endDrag();
        return;
    }
    if (e.kind != mouseMove)
        return;
    // Here, as in the screen pan below, dragStart_ holds pane pixels. In the grid-plane branch it
    // is a point in grid coordinates.
    if (!perspective) {
        host_->compassSetLookAt(orthoDragLookAt(x - int(dragStart_.x), y - int(dragStart_.y), paneW_));
    } else if (screenPan_) {
        // A full sweep across the compass counts as one across the pane: with a pane 900 wide and
        // size 300, 10 pixels become 30.
        const int dx = int((x - dragStart_.x) * paneW_ / std::max(size_, 1));
        const int dy = int((y - dragStart_.y) * paneH_ / std::max(size_, 1));
        host_->compassPanKeepPoint(dragLookAt_, dx, dy);
    } else {
        TPoint3 p;
        // Where the pointer misses the plane, the look-at point simply stays at its last position.
        if (!gridPlanePoint(cx, cy, p))
            return;
        TPoint3 d = p - dragStart_;
        if (dragMode_ == dmVertical || dragMode_ == dmHorizontal) {
            // Vertical drags clear axis i and keep j, horizontal ones the reverse: in the XZ plane
            // a vertical drag keeps only d.z, a horizontal one only d.x. The component along the
            // plane's normal is cleared too, so rounding cannot move the look-at point off the
            // plane.
            int i = 0, j = 2;
            planeAxes(host_->compassEditPlane(), i, j);
            // d is measured in grid coordinates already: keep one in-plane component.
            const int drop = dragMode_ == dmVertical ? i : j;
            (drop == 0 ? d.x : drop == 1 ? d.y : d.z) = 0;
            const int normal = int(host_->compassEditPlane());
            (normal == 0 ? d.x : normal == 1 ? d.y : d.z) = 0;
        }
        TMatrix grid = host_->compassGridOrientation();
        // Must follow the clearing of components, which is meaningful only in grid coordinates;
        // from here on d is in world directions.
        d.rotateBy(grid);
        // Must equal the frustum in prepare(), or the drag no longer keeps pace with the scene.
        const TFrustum compassFrustum(-6.12f, 6.12f, -6.12f, 6.12f, 17, 34);
        // The ratio of the extents converts compass units to scene units. It is negative because
        // the look-at point moves against the pointer, making the scene follow it: with a ratio of
        // 10, a drag of 2 units moves the point by -20.
        const double k = -(host_->compassViewExtent() / compassFrustum.getExtent());
        host_->compassSetLookAt(dragLookAt_ + d * k);
    }
    repaint = true;
}

// Null for ids outside the action range, such as the stepping labels and move handles.
const char* TEditingCompass::actionOf(int hotId) {
    if (hotId < hotAutoPlane || hotId > hotPlaneXY)
        return nullptr;
    return kActions[hotId - hotAutoPlane];
}

const char* TEditingCompass::hintOf(int hotId) {
    switch (hotId) {
        case hotGridX: return "X axis grid stepping.";
        case hotGridY: return "Y axis grid stepping.";
        case hotGridZ: return "Z axis grid stepping.";
        case hotRotStep: return "Rotation stepping.";
        case hotMoveGrid0:
        case hotMoveGrid1: return "Move look-at position using grid plane.";
        case hotMoveVertical: return "Move look-at position vertically using grid plane.";
        case hotMoveHorizontal: return "Move look-at position horizontally using grid plane.";
        default: return nullptr;
    }
}

// ---------------------------------------------------------------- drawing

const char* const TEditingCompass::kTextureNames[10] = {
    "editor_compass_cubeLeft.png",   "editor_compass_cubeRight.png", "editor_compass_cubeTop.png",
    "editor_compass_cubeBottom.png", "editor_compass_cubeFront.png", "editor_compass_cubeBack.png",
    "editor_compass_moveVH.png",     "editor_compass_moveVH.png",    "editor_compass_moveV.png",
    "editor_compass_moveH.png",
};

namespace {

TVec4 guiColour(const char* key) { return renderColors().color(key); }

// A null matrix means no turn. The point is copied first because rotateBy() changes it in place.
TVec3 turned(const TVec3& p, const TMatrix* turn) {
    if (!turn)
        return p;
    TVec3 q = p;
    q.rotateBy(*turn);
    return q;
}

}  // namespace

// Per axis, one line from -length to length and four strokes from around 0.8 * length to the tip,
// two in each plane through the axis, so the arrowhead shows from any side. For length 8 the
// strokes start at 6.4, offset by 1.6. Brightness scales the colour but not its alpha.
void TEditingCompass::addAxes(TManipDrawing& out, double length, float brightness, float width, const TMatrix* turn) {
    static const char* const kAxisColours[3] = {"xAxis", "yAxis", "zAxis"};
    const float l = float(length);
    for (int a = 0; a < 3; ++a) {
        TVec4 c = guiColour(kAxisColours[a]);
        c.x *= brightness;
        c.y *= brightness;
        c.z *= brightness;
        out.begin(TManipDrawing::lines, c, width);
        const TVec3 tip = onAxes(a, (a + 1) % 3, l, 0);
        out.add(turned(onAxes(a, (a + 1) % 3, -l, 0), turn));
        out.add(turned(tip, turn));
        for (int other : {(a + 1) % 3, (a + 2) % 3})
            for (float side : {-0.2f * l, 0.2f * l}) {
                out.add(turned(onAxes(a, other, 0.8 * l, side), turn));
                out.add(turned(tip, turn));
            }
    }
}

// Finds the cube face towards the viewer from the third column of the orientation. The result is a
// row of the faces table in render3D(): 0 and 1 for +X and -X, 2 and 3 for -Y and +Y, 4 and 5 for
// -Z and +Z. int() cuts off fractions, so the orientation must be axis-aligned with entries of
// exactly 0, 1 or -1.
int TEditingCompass::lookedAtFace() const {
    const TMatrix o = host_->compassOrthoOrientation();
    const int x = int(o.m[0][2]), y = int(o.m[1][2]), z = int(o.m[2][2]);
    if (x != 0)
        return x > 0 ? 0 : 1;
    if (y != 0)
        return y > 0 ? 3 : 2;
    if (z != 0)
        return z > 0 ? 5 : 4;
    return 0;
}

// Rebuilds the whole drawing from the current host state. In perspective the model-view is that of
// the world, so grid parts are turned by the grid; in orthographic views it is that of the grid,
// so the absolute axes are turned by its inverse instead.
void TEditingCompass::render3D(TManipDrawing& out) {
    out.clear();
    const bool perspective = host_->compassPerspective();
    TMatrix grid = host_->compassGridOrientation();
    grid.setPos(TPoint3(0, 0, 0));
    const bool relative = !grid.isIdentity(true);
    const TMatrix* gridTurn = relative ? &grid : nullptr;
    TMatrix inverseGrid = grid;
    inverseGrid.transposeRot();
    int i = 0, j = 2;
    planeAxes(host_->compassEditPlane(), i, j);
    const TVec4 gridColour = guiColour(relative ? "editor_compassGridRel" : "editor_compassGridAbs");

    if (perspective) {
        // The absolute axes are shorter and dimmer, to stand apart from the grid's own. They are
        // drawn only if the grid is turned, as both would coincide otherwise.
        if (relative && host_->compassShowAbsolute())
            addAxes(out, 7, 0.6f, 2, nullptr);
        addAxes(out, 8, 1, 3, gridTurn);
        out.begin(TManipDrawing::lines, gridColour, 1);
        // No line at 0, where the axes themselves run.
        for (float k : {-6.f, -4.f, -2.f, 2.f, 4.f, 6.f}) {
            out.add(turned(onAxes(i, j, -6, k), gridTurn));
            out.add(turned(onAxes(i, j, 6, k), gridTurn));
            out.add(turned(onAxes(i, j, k, -6), gridTurn));
            out.add(turned(onAxes(i, j, k, 6), gridTurn));
        }
        const int current = int(host_->compassEditPlane());
        for (int k = 0; k < 3; ++k) {
            const int id = hotPlaneYZ + k;
            const char* key = hotId_ == id ? "editor_compassPlaneSelHot"
                              : k == current ? "editor_compassPlaneSelCur"
                                             : "editor_compassPlaneSelNor";
            const Quad& q = quads3D_[4 + k];
            out.begin(TManipDrawing::triangles, guiColour(key), 1, true);
            // Splits the quad into triangles 0-1-2 and 0-2-3, keeping its winding.
            for (int c : {0, 1, 2, 0, 2, 3})
                out.add(turned(q.c[c], &grid), turned(q.normal, &grid));
        }
        if (expanded_) {
            static const TVec2 uv[4] = {TVec2(0, 0), TVec2(0, 1), TVec2(1, 1), TVec2(1, 0)};
            for (int k = 0; k < 4; ++k) {
                const Quad& q = quads3D_[k];
                TManipDrawing::Batch& b = out.begin(
                    TManipDrawing::triangles,
                    guiColour(hotId_ == hotMoveGrid0 + k ? "editor_compassMoveBtnHot" : "editor_compassMoveBtnNor"),
                    1, true);
                // Index into kTextureNames: 0-5 are the cube faces, 6-9 the move squares in quad
                // order, so 8 is the vertical handle and 9 the horizontal one.
                b.texture = 6 + k;
                for (int c : {0, 1, 2, 0, 2, 3})
                    out.add(turned(q.c[c], &grid), turned(q.normal, &grid), uv[c]);
            }
        }
        return;
    }
    if (relative && host_->compassShowAbsolute())
        addAxes(out, 7, 0.6f, 2, &inverseGrid);
    if (expanded_) {
        addAxes(out, 8, 1, 3, nullptr);
        // The cube: corners 0-3 at min z, 4-7 the same at max z.
        const TVec3 corner[8] = {{4, 4, -4}, {-4, 4, -4}, {-4, -4, -4}, {4, -4, -4},
                                 {4, 4, 4},  {-4, 4, 4},  {-4, -4, 4},  {4, -4, 4}};
        // Row order is shared with lookedAtFace() and the first six textures. Within a row, the
        // corner order pairs with uv by position, so changing one alone turns or mirrors the
        // picture.
        static const int faces[6][4] = {{4, 0, 3, 7}, {1, 5, 6, 2}, {3, 2, 6, 7},
                                        {4, 5, 1, 0}, {0, 1, 2, 3}, {5, 4, 7, 6}};
        static const TVec2 uv[4] = {TVec2(1, 1), TVec2(0, 1), TVec2(0, 0), TVec2(1, 0)};
        const int looked = lookedAtFace();
        for (int f = 0; f < 6; ++f) {
            TManipDrawing::Batch& b = out.begin(
                TManipDrawing::triangles,
                guiColour(f == looked ? "editor_compassOrthoCubeCur" : "editor_compassOrthoCubeNor"), 1, true);
            b.texture = f;
            TVec3 n;
            n.setTriNormal(corner[faces[f][0]], corner[faces[f][1]], corner[faces[f][2]]);
            for (int c : {0, 1, 2, 0, 2, 3})
                out.add(corner[faces[f][c]], n, uv[c]);
        }
        return;
    }
    // Collapsed: the flat sign, turned back so that it lies flat under the compass model-view.
    TMatrix back = host_->compassOrthoOrientation();
    back.setPos(TPoint3(0, 0, 0));
    back.transposeRot();
    static const char* const kAxisColours[3] = {"xAxis", "yAxis", "zAxis"};
    int horizontal = 0, vertical = 1;
    bool rightwards = true, upwards = true;
    // The host tells which axis runs across the screen and which runs up, and their directions.
    // These pick the line colours and the side on which the arrow tips lie; the clamp below keeps
    // the indices inside the colour table.
    host_->compassScreenAxes(horizontal, rightwards, vertical, upwards);
    const float ch = rightwards ? 1.5f : -1.5f, cv = upwards ? 1.5f : -1.5f;
    out.begin(TManipDrawing::lines, guiColour(kAxisColours[std::clamp(horizontal, 0, 2)]), 3);
    for (const TVec3& p : {TVec3(-7.5f, -7.5f, 0), TVec3(7.5f, -7.5f, 0), TVec3(0, -6, 0), TVec3(ch, -7.5f, 0),
                           TVec3(ch, -7.5f, 0), TVec3(0, -9, 0)})
        out.add(turned(p, &back));
    out.begin(TManipDrawing::lines, guiColour(kAxisColours[std::clamp(vertical, 0, 2)]), 3);
    for (const TVec3& p : {TVec3(-7.5f, -7.5f, 0), TVec3(-7.5f, 7.5f, 0), TVec3(-9, 0, 0), TVec3(-7.5f, cv, 0),
                           TVec3(-7.5f, cv, 0), TVec3(-6, 0, 0)})
        out.add(turned(p, &back));
    out.begin(TManipDrawing::lines, gridColour, 1);
    // Together with the axis lines at -7.5 these form two by two equal cells, each 2.8125 wide:
    // -7.5, -4.6875, -1.875.
    for (float v : {-4.6875f, -1.875f}) {
        out.add(turned(TVec3(v, -7.5f, 0), &back));
        out.add(turned(TVec3(v, -1.875f, 0), &back));
        out.add(turned(TVec3(-7.5f, v, 0), &back));
        out.add(turned(TVec3(-1.875f, v, 0), &back));
    }
}

// Null while there is no menu bar manager, so callers have to check.
TGuiContextMenu* TEditingCompass::getContextMenu() {
    TMenuBarManager* menus = menuBarManager();
    return menus ? menus->popupMenu(pkCompass) : nullptr;
}
