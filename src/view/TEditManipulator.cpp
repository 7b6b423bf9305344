/*
 * Turns the selection's projected rectangle into a frame, four corner triangles and a centre
 * square, and uses that one geometry both to find the handle under the pointer and to draw it. The
 * geometry is cached: prepHotList and render call ensureGeometry first, while hitTest reads the
 * cached members as they are, so a direct caller must bring them up to date itself. A rotation
 * begins in pressHandle, which stores the start angle, and goes on in updateRotation; render then
 * draws the pie from the start angle, rotation and radius these leave behind. Projection,
 * selection and stepping come from the host.
 */
#include "view/TEditManipulator.h"

#include <algorithm>
#include <cmath>

#include "edit/TEditFrame.h"
#include "render/TDrawList.h"
#include "render/TGuiMouseEvent.h"
#include "render/TRenderColors.h"

namespace {

// Multiplied to get degrees from radians and divided by to get back.
constexpr double kManipRadToDeg = 180.0 / 3.14159265358979323846;

TVec4 colour(const char* key) { return renderColors().color(key); }

bool inRange(int id, int lo, int hi) { return id >= lo && id <= hi; }

// The point is inside when it is not on different sides of two edges. This works for either
// winding, and a point exactly on an edge counts as inside.
bool inTriangle(double px, double py, const TVec3* p) {
    auto side = [&](const TVec3& a, const TVec3& b) {
        return (double(b.x) - a.x) * (py - a.y) - (double(b.y) - a.y) * (px - a.x);
    };
    const double d0 = side(p[0], p[1]), d1 = side(p[1], p[2]), d2 = side(p[2], p[0]);
    const bool neg = d0 < 0 || d1 < 0 || d2 < 0;
    const bool pos = d0 > 0 || d1 > 0 || d2 > 0;
    return !(neg && pos);
}

// The edge handles of a rectangle (y up): 1 near the bottom or top edge, 2 near the left or
// right edge, 3 inside, 0 inside the hit area but none of these, -1 outside the hit area.
int rectPart(const TRect& r, int px, int py) {
    // The outer test limits the edge bands: with y0 = 100 and y1 = 132, the bottom band is 98 to
    // 103 and the top band 129 to 135. Where two bands meet the horizontal edge wins, as it is
    // tested first. The result 0 is left for the small areas diagonally outside a corner.
    const int x0 = r.x, y0 = r.y, x1 = r.x + r.w, y1 = r.y + r.h;
    if (!(px >= x0 - 2 && px < x1 + 4 && py >= y0 - 2 && py < y1 + 4))
        return -1;
    if (px >= x0 && px <= x1 && (std::abs(y0 - py) <= 3 || std::abs(y1 - py) <= 3))
        return 1;
    if (py >= y0 && py <= y1 && (std::abs(x0 - px) <= 3 || std::abs(x1 - px) <= 3))
        return 2;
    if (px >= x0 && px < x1 && py >= y0 && py < y1)
        return 3;
    return 0;
}

}  // namespace

TEditManipulator::TEditManipulator(TManipulatorHost* host) : TManipulatorBase(host) {}

// Without a selection centre the outputs stay untouched; prepGeometry relies on this to keep its
// own starting values.
bool TEditManipulator::projectedCentre(double& cx, double& cyUp) {
    TPoint3 centre;
    if (!host_->manipSelectionCentre(centre))
        return false;
    const TGLProjection& projection = host_->manipProjection();
    centre.transform(projection.modelView());
    projection.projectToWindow(centre, false);
    cx = centre.x;
    cyUp = centre.y;
    return std::isfinite(cx) && std::isfinite(cyUp);
}

void TEditManipulator::prepGeometry() {
    TRect sel;
    int revision = 0;
    if (!host_->manipSelScreenRect(sel, revision))
        sel = TRect();
    // Stored even when the host gave no rectangle, so that ensureGeometry does not rebuild again
    // until the revision changes.
    builtRevision_ = revision;
    frame_ = TRect(sel.x - 5, sel.y - 5, sel.w + 10, sel.h + 10);
    const int X = frame_.x, Y = frame_.y, W = frame_.w, H = frame_.h;
    // Half the shorter side at most, so triangles on the same side cannot overlap, and never above
    // 64: a 90 x 50 selection has a 100 x 60 frame and legs of 30.
    const int a = std::max(0, std::min({W / 2, H / 2, 64}));
    leg_ = a;
    // The first two points are the ends of the slanted side and the third is the frame's corner;
    // render needs this order to draw the slanted side alone.
    auto set = [](Corner& c, int x0, int y0, int x1, int y1, int x2, int y2) {
        c.p[0] = TVec3(float(x0), float(y0), 0);
        c.p[1] = TVec3(float(x1), float(y1), 0);
        c.p[2] = TVec3(float(x2), float(y2), 0);
        c.normal.setTriNormal(c.p[0], c.p[1], c.p[2]);
        if (c.normal.isZero(1e-12))
            c.normal = TVec3(0, 0, 1);
    };
    set(corners_[0], X + a, Y + H, X, Y + H - a, X, Y + H);
    set(corners_[1], X + W, Y + H - a, X + W - a, Y + H, X + W, Y + H);
    set(corners_[2], X + W - a, Y, X + W, Y + a, X + W, Y);
    set(corners_[3], X, Y + a, X + a, Y, X, Y);

    // The frame's middle stands in when the host has no selection centre.
    double cx = X + W / 2.0, cy = Y + H / 2.0;
    projectedCentre(cx, cy);
    centreX_ = cx;
    centreY_ = cy;
    // Half the centre square's side is 15% of the frame's shorter side, at most 16. A shorter side
    // of 200 gives 16, 70 gives 10, and 50 gives 7, which is too small to show unless the centre
    // is a custom one; that is then drawn with 8.
    int q = int(std::min(W, H) * 0.15);
    int half = 0;
    bool big = false;
    if (q > 16) {
        q = 16;
        half = 16;
        big = true;
    } else {
        half = std::max(q, 8);
        big = q > 8;
    }
    const int icx = int(std::lround(cx)), icy = int(std::lround(cy));
    if (host_->manipCustomCentre()) {
        centreShown_ = true;
        centreSquare_ = TRect(icx - half, icy - half, 2 * half, 2 * half);
    } else {
        // The square is set even when it is not shown, because render takes the middle of the
        // rotation pie from it.
        centreShown_ = big;
        centreSquare_ = TRect(icx - q, icy - q, 2 * q, 2 * q);
    }
    dirty_ = false;
}

void TEditManipulator::ensureGeometry() {
    TRect sel;
    int revision = 0;
    host_->manipSelScreenRect(sel, revision);
    if (dirty_ || revision != builtRevision_)
        prepGeometry();
}

// The centre square is tested first, since it normally lies inside the frame and would otherwise
// be taken for a plane move.
int TEditManipulator::hitTest(int px, int py, bool control) {
    if (control)
        return 0;
    if (centreShown_) {
        switch (rectPart(centreSquare_, px, py)) {
            case 1: return idCentreSecond;
            case 2: return idCentreFirst;
            case 3: return idCentrePlane;
            // Just outside a corner of the square no handle is offered; the test does not go on to
            // the frame beneath.
            case 0: return 0;
            default: break;
        }
    }
    switch (rectPart(frame_, px, py)) {
        case 1: return idMoveSecond;
        case 2: return idMoveFirst;
        case 3:
            // Reached only away from the frame's edge bands, so within 3 pixels of an edge a
            // corner triangle yields to the move handle.
            for (int i = 0; i < 4; ++i)
                if (inTriangle(px, py, corners_[i].p))
                    return idCorner + i;
            return idMovePlane;
        default: return 0;
    }
}

bool TEditManipulator::prepHotList(THitTester& tester, const TGuiMouseEvent& e) {
    (void)tester;
    ensureGeometry();
    lastHit_ = hitTest(e.localX, e.localY, e.ctrlDown);
    return lastHit_ != 0;
}

void TEditManipulator::getMoveAxes(int id, bool& first, bool& second) const {
    if (id == idMovePlane || id == idCentrePlane) {
        first = second = true;
    } else {
        first = id == idMoveFirst || id == idCentreFirst;
        second = id == idMoveSecond || id == idCentreSecond;
    }
    // Swaps which axis an edge handle moves: idMoveFirst then answers second only. The plane
    // handles set both, so the swap leaves them alone.
    if (host_->manipPlaneAxisFlat())
        std::swap(first, second);
}

double TEditManipulator::angleAt(int x, int yDown) {
    double cx = 0, cyUp = 0;
    if (!projectedCentre(cx, cyUp))
        return lastAngle_;
    const double cy = host_->manipProjection().viewportHeight() - cyUp;
    const double dx = x - cx, dy = yDown - cy;
    const double r = std::sqrt(dx * dx + dy * dy);
    if (!(r > 0))
        return lastAngle_;
    // The radius follows the pointer in jumps of at least 5 pixels. It asks for the redraw itself,
    // because updateRotation reports no change while the snapped angle stays the same.
    if (std::fabs(r - pieRadius_) >= 5) {
        pieRadius_ = r;
        host_->manipRedraw();
    }
    // The clamp keeps rounding from pushing the ratio outside the range of asin. The result is 0
    // to 90 and the signs of dx and dy choose the quadrant: dx = 10, dy = -10 gives 45, then 180 -
    // 45 = 135; dx = -10, dy = 10 gives 360 - 45 = 315.
    const double l = std::fabs(std::asin(std::clamp(dx / r, -1.0, 1.0))) * kManipRadToDeg;
    double angle = 0;
    if (dy > 0)
        angle = dx >= 0 ? l : 360 - l;
    else
        angle = dx >= 0 ? 180 - l : 180 + l;
    lastAngle_ = angle;
    return angle;
}

bool TEditManipulator::updateRotation(const TGuiMouseEvent& e) {
    double step = 0;
    int frequency = 1;
    host_->manipRotationStepping(step, frequency);
    if (step <= 0)
        return false;
    const int yDown = host_->manipProjection().viewportHeight() - e.localY;
    // The turn since the press is snapped, not the pointer's absolute angle, so a drag starts from
    // zero wherever the corner was grabbed. The event's y points up and is flipped for angleAt.
    const double angle = normaliseAngle(snapToStep(angleAt(e.localX, yDown) - startAngle_, step));
    if (angle == rotation_)
        return false;
    rotation_ = angle;
    return true;
}

// An id outside 4000 to 4999 leaves the text as it was. The rotate hint is the fallback within
// that range, which covers the four corner ids.
void TEditManipulator::getHintText(int id, TString& text) const {
    if (!inRange(id, 4000, 4999))
        return;
    const char* hint = "Rotate selection.";
    if (id == idMoveSecond || id == idMoveFirst)
        hint = "Move selection in one dimension.";
    else if (id == idMovePlane)
        hint = "Move selection on current editing plane.";
    else if (id == idCentreSecond || id == idCentreFirst)
        hint = "Move selection center in one dimension.";
    else if (id == idCentrePlane)
        hint = "Move selection center on current editing plane.";
    text = TString(hint);
}

void TEditManipulator::getCursor(int id, int& cursor) const {
    if (!inRange(id, 4000, 4999))
        return;
    if (id == idMoveSecond || id == idCentreSecond)
        cursor = mcSizeVertical;
    else if (id == idMoveFirst || id == idCentreFirst)
        cursor = mcSizeHorizontal;
    else if (id == idMovePlane || id == idCentrePlane)
        cursor = mcHandle;
    else
        cursor = mcRotate;
}

TManipPress TEditManipulator::pressHandle(int id, const TGuiMouseEvent& e) {
    TManipPress press;
    if (id == 0)
        return press;
    press.action = TManipPress::startDrag;
    press.handled = true;
    // The range tests here, in editPropsMode and in render rely on the numeric order of HandleId;
    // a new move or centre handle must be numbered inside its group.
    if (inRange(id, idMoveSecond, idMovePlane)) {
        press.toolMode = tmMoveDrag;
    } else if (inRange(id, idCentreSecond, idCentrePlane)) {
        press.toolMode = tmCentreDrag;
    } else {
        // Must be cleared before angleAt, which then takes the pointer's distance as the new
        // radius if it is 5 or more.
        pieRadius_ = 0;
        startAngle_ = angleAt(e.localX, host_->manipProjection().viewportHeight() - e.localY);
        rotation_ = 0;
        press.toolMode = tmRotateDrag;
    }
    return press;
}

// With no handle, as for id 0, the host's current mode stays in force.
TKbEditMode TEditManipulator::editPropsMode(int id) const {
    if (inRange(id, idMoveSecond, idMovePlane))
        return TKbEditMode::move;
    if (inRange(id, idCentreSecond, idCentrePlane))
        return TKbEditMode::cenMode;
    if (id >= idCorner)
        return TKbEditMode::rotate;
    return host_->manipKbEditMode();
}

void TEditManipulator::render(TManipDrawing& out, const TVec3* offset) {
    (void)offset;
    ensureGeometry();
    out.clear();
    int h = host_->manipHotSubId();
    // A hot id outside this manipulator's range counts as none, so nothing is highlighted for it.
    if (!inRange(h, 4000, 4999))
        h = 0;
    const TVec3 up(0, 0, 1);
    // During a rotation drag the pie replaces the frame, the corners and the centre square.
    if (host_->manipRotationDragShown()) {
        const float mx = float(centreSquare_.x + centreSquare_.w / 2.0);
        const float my = float(centreSquare_.y + centreSquare_.h / 2.0);
        out.begin(TManipDrawing::lineLoop, colour("editor_rectRotatePie"), 2);
        out.add(TVec3(mx, my, 0));
        // One arc point per degree, the last held to the exact angle: a rotation of -30.5 takes 31
        // steps and ends 30.5 below the start angle. The loop closes through the middle point
        // added first.
        const int steps = int(std::ceil(std::fabs(rotation_)));
        const double dir = rotation_ < 0 ? -1 : 1;
        for (int k = 0; k <= steps; ++k) {
            const double t = startAngle_ + dir * std::min(double(k), std::fabs(rotation_));
            const double a = t / kManipRadToDeg;
            // Angle 0 points straight down, hence the minus before the cosine with y up.
            out.add(TVec3(float(mx + pieRadius_ * std::sin(a)), float(my - pieRadius_ * std::cos(a)), 0));
        }
        return;
    }
    // Only the hot corner is filled, and it goes first so that the frame lines are drawn after it.
    if (h >= idCorner && h < idCorner + 4) {
        const Corner& c = corners_[h - idCorner];
        out.begin(TManipDrawing::triangles, colour("editor_rectRotateBtnHot"));
        for (const TVec3& p : c.p)
            out.add(p, c.normal);
    }
    const char* frameKey = inRange(h, idMoveSecond, idMovePlane) ? "editor_rectFrameHot" : "editor_rectFrameNor";
    const float x0 = float(frame_.x), y0 = float(frame_.y), x1 = float(frame_.x + frame_.w),
                y1 = float(frame_.y + frame_.h);
    out.begin(TManipDrawing::lineLoop, colour(frameKey), 2);
    for (const TVec3& p : {TVec3(x0, y0, 0), TVec3(x1, y0, 0), TVec3(x1, y1, 0), TVec3(x0, y1, 0)})
        out.add(p, up);
    out.begin(TManipDrawing::lines, colour(frameKey), 2);
    // Only the slanted sides are needed, as the other two lie on the frame.
    for (const Corner& c : corners_) {
        out.add(c.p[0], up);
        out.add(c.p[1], up);
    }
    if (centreShown_) {
        const char* key = inRange(h, idCentreSecond, idCentrePlane) ? "editor_rectSelCenFrameHot"
                                                                     : "editor_rectSelCenFrameNor";
        const TRect& s = centreSquare_;
        out.begin(TManipDrawing::lineLoop, colour(key), 2);
        for (const TVec3& p : {TVec3(float(s.x), float(s.y), 0), TVec3(float(s.x + s.w), float(s.y), 0),
                               TVec3(float(s.x + s.w), float(s.y + s.h), 0), TVec3(float(s.x), float(s.y + s.h), 0)})
            out.add(p, up);
        // The cross arms reach 80% of half the square, in whole pixels: a width of 32 gives 12.
        const float z = std::trunc(float(s.w / 2) * 0.8f);
        const float cx = float(s.x + s.w / 2), cy = float(s.y + s.h / 2);
        out.begin(TManipDrawing::lines, colour("editor_rectSelCen"), 2);
        for (const TVec3& p : {TVec3(cx - z, cy, 0), TVec3(cx + z, cy, 0), TVec3(cx, cy - z, 0), TVec3(cx, cy + z, 0)})
            out.add(p, up);
    }
}

void TEditManipulator::renderToList(TDrawList& list, int paneHeight) {
    TManipDrawing drawing;
    render(drawing, nullptr);
    auto toColor = [](const TVec4& c) {
        auto byte = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
        TDrawColor d;
        d.r = byte(c.x);
        d.g = byte(c.y);
        d.b = byte(c.z);
        d.a = byte(c.w);
        return d;
    };
    // Flips y for the list's top-left origin: in a pane 600 high, y = 100 becomes 500.
    const float h = float(paneHeight);
    for (const TManipDrawing::Batch& b : drawing.batches) {
        const TDrawColor c = toColor(b.colour);
        const TVec3* p = drawing.points.data() + b.first;
        auto line = [&](const TVec3& u, const TVec3& v) { list.addLine(u.x, h - u.y, v.x, h - v.y, c, b.lineWidth); };
        if (b.prim == TManipDrawing::triangles) {
            for (int i = 0; i + 2 < b.count; i += 3)
                list.addTriangle(p[i].x, h - p[i].y, p[i + 1].x, h - p[i + 1].y, p[i + 2].x, h - p[i + 2].y, c);
        } else if (b.prim == TManipDrawing::lines) {
            for (int i = 0; i + 1 < b.count; i += 2)
                line(p[i], p[i + 1]);
        } else {
            // The modulo joins the last point to the first to close the loop; a single point draws
            // nothing.
            for (int i = 0; b.count > 1 && i < b.count; ++i)
                line(p[i], p[(i + 1) % b.count]);
        }
    }
}
