/*
 * Draws the pin, finds the handle under the pointer and turns presses and drags into a new mode,
 * length or rotation angle. Points are kept in pin space and cached; rendering, hit testing,
 * rotation updates and length drags first call ensureGeometry, which rebuilds them when the
 * length, the camera distance or the rotation stepping calls for it. Drawing and picking share the
 * same point arrays, index tables and selCenterRotation matrix, so what is seen and what is hit
 * coincide. Handle ids given out by prepHotList are the ones pressHandle, render and the query
 * methods interpret. A rotation drag needs beginRotation first, since updateRotation measures from
 * its start segment.
 */
#include "view/TEditingPin.h"

#include <algorithm>
#include <cmath>

#include "edit/TEditFrame.h"
#include "foundation/TLogManager.h"
#include "render/TGuiMouseEvent.h"
#include "render/THitTester.h"
#include "render/TRenderColors.h"

// Each row holds the four side faces of one button box, as indices into the rings of four head
// points above and below it. Neighbouring boxes share a ring, so there are no faces between them.
// The hit test reaches box i at offset 16 * i.
const uint8_t TEditingPin::kButtonQuads[48] = {
    2, 6, 7, 3, 3, 7, 4, 0, 0, 4, 5, 1, 1, 5, 6, 2,  //
    6, 10, 11, 7, 7, 11, 8, 4, 4, 8, 9, 5, 5, 9, 10, 6,  //
    10, 14, 15, 11, 11, 15, 12, 8, 8, 12, 13, 9, 9, 13, 14, 10};
const uint8_t TEditingPin::kTipTriangles[12] = {0, 16, 3, 3, 16, 2, 2, 16, 1, 1, 16, 0};
// The order of the groups is fixed by prepHotList, which tests them by position: 10 triangles from
// index 0, 10 from index 30 and 8 from index 60. Reordering them here would give the arms the
// wrong handle ids.
const uint8_t TEditingPin::kCrossTriangleIndex[84] = {
    // the arrow along the second axis
    1, 2, 3, 1, 3, 27, 1, 27, 28, 3, 4, 26, 3, 26, 27, 18, 13, 17, 18, 12, 13, 13, 14, 15, 16, 17, 15, 17, 13, 15,
    // the arrow along the first axis
    22, 23, 24, 22, 24, 20, 22, 20, 21, 24, 25, 19, 24, 19, 20, 5, 6, 10, 5, 10, 11, 6, 7, 8, 6, 8, 10, 10, 8, 9,
    // the centre octagon
    0, 5, 11, 0, 11, 12, 0, 12, 18, 0, 18, 19, 0, 19, 25, 0, 25, 26, 0, 26, 4, 0, 4, 5};

namespace {

// The wheel never gets more segments than this (a tiny rotation step would ask for millions).
constexpr int kMaxWheelSegments = 36000;
constexpr double kPinDegToRad = 3.14159265358979323846 / 180.0;

TVec4 pinColour(const char* key) { return renderColors().color(key); }

// Both bounds are included. With hi below lo nothing matches, which is how a wheel of zero
// segments yields no wheel id.
bool pinInRange(int id, int lo, int hi) { return id >= lo && id <= hi; }

}  // namespace

TEditingPin::TEditingPin(TManipulatorHost* host) : TManipulatorBase(host) {}

// The minimum is applied before the comparison, so asking for 20 on a pin of length 50 changes
// nothing. A real change just marks the geometry; the points move at the next ensureGeometry.
void TEditingPin::setLength(int length) {
    length = std::max(length, kMinLength);
    if (length != length_) {
        length_ = length;
        dirty_ = true;
    }
}

// Keeps segmentCount_ equal to the size of both point arrays, which the loops over the wheel rely
// on for their indexing. After growing, the new points hold no usable positions until buildWheel
// fills them.
void TEditingPin::setWheelSize(int n) {
    if (n <= 0) {
        segmentCount_ = 0;
        wheelRim_.clear();
        wheelRim_.shrink_to_fit();
        wheelFar_.clear();
        wheelFar_.shrink_to_fit();
        return;
    }
    segmentCount_ = n;
    wheelRim_.resize(size_t(n));
    wheelFar_.resize(size_t(n));
}

// Splits the rotation step into drawn segments of at most 2.5 degrees, so that coarse steps still
// give a round wheel. A step of 15 gives d = 6, segments of 2.5 degrees and 144 of them; a step of
// 1 stays whole and gives 360.
void TEditingPin::buildWheel(double step, int frequency) {
    if (frequency <= 0)
        frequency = 1;
    // Stored before the early return, so that an unusable step also counts as built and does not
    // cause a rebuild on each call.
    builtStepFreq_ = step * frequency;
    wheelUsable_ = step > 0 && std::isfinite(step);
    if (!wheelUsable_) {
        wheelStep_ = 0;
        colourBlock_ = 1;
        setWheelSize(0);
        return;
    }
    int d = 1;
    // The small subtraction keeps rounding noise in the division from adding a part: 5 / 2.5 must
    // give 2, not 3. The lower bound of 2 covers steps so slightly above 2.5 that the subtraction
    // would bring them back to 1.
    if (step > 2.5)
        d = std::max(2, int(std::ceil(step / 2.5 - 1e-9)));
    wheelStep_ = step / d;
    // A colour block spans frequency whole steps, counted in segments. With a step of 5 and a
    // frequency of 9, d is 2 and a block has 18 segments, or 45 degrees.
    colourBlock_ = frequency * d;
    const double want = std::round(360.0 / wheelStep_);
    int n = want > kMaxWheelSegments ? kMaxWheelSegments : std::max(1, int(want));
    setWheelSize(n);
    const float r = float(30 * scale_);
    for (int i = 0; i < n; ++i) {
        const double a = i * wheelStep_ * kPinDegToRad;
        const float sa = float(std::sin(a)), ca = float(std::cos(a));
        // Angle 0 lies on +z and grows towards +x.
        wheelRim_[size_t(i)] = TVec3(sa * r, wheelCentre_.y, ca * r);
        // The same directions at a huge radius, used by updateRotation so that a drag goes on
        // following the pointer outside the drawn rim.
        wheelFar_[size_t(i)] = TVec3(sa * 100000.0f, wheelCentre_.y, ca * 100000.0f);
    }
}

// Recomputes the points from the current length, camera distance and stepping. The wheel centre
// must be set before buildWheel and the cross points, because both take their height from it.
void TEditingPin::prepGeometry() {
    const double d = host_->manipCameraDistance();
    lastDistance_ = d;
    // The pin grows with the camera distance between two limits: up to 600 the scale is 1, at 1500
    // it is 2.5, and from 3000 on it stays 5.
    scale_ = std::clamp(d / 20 / 30, 1.0, 5.0);
    const double s = scale_;
    const double len = length_;
    static const float corner[4][2] = {{3, 3}, {-3, 3}, {-3, -3}, {3, -3}};
    // Four square rings, 6 units apart, bound the three buttons. At length 76 and scale 1 they lie
    // at y = -72, -66, -60 and -54, with the tip at -76 and the lower point at -50.
    for (int k = 0; k < 4; ++k) {
        const float y = float(-(len - 4 - 6 * k) * s);
        for (int j = 0; j < 4; ++j)
            headPoints_[4 * k + j] = TVec3(float(corner[j][0] * s), y, float(corner[j][1] * s));
    }
    headPoints_[16] = TVec3(0, float(-len * s), 0);
    headPoints_[17] = TVec3(0, float(-(len - 26) * s), 0);
    headBottom_ = -(len - 22) * s;
    wheelCentre_ = headPoints_[17];

    double step = 0;
    int frequency = 1;
    host_->manipRotationStepping(step, frequency);
    buildWheel(step, frequency);

    // The cross measures are cut to whole units after scaling: at scale 1.25 the arm length 37.5
    // becomes 37. getRadius cuts its value the same way for the cross modes.
    const float a = float(std::trunc(30 * s)), b = float(std::trunc(23 * s)), c = float(std::trunc(10 * s));
    const float d4 = float(std::trunc(4 * s)), e = float(std::trunc(8 * s));
    // Point 0 is the centre; points 1 to 28 run round the outline in order, which lets
    // prepMoveHotList describe outlines as runs of indices.
    const float xz[kCrossPoints][2] = {{0, 0},   {0, a},   {c, b},   {d4, b},  {d4, e},   {e, d4},   {b, d4},  {b, c},
                                       {a, 0},   {b, -c},  {b, -d4}, {e, -d4}, {d4, -e},  {d4, -b},  {c, -b},  {0, -a},
                                       {-c, -b}, {-d4, -b}, {-d4, -e}, {-e, -d4}, {-b, -d4}, {-b, -c}, {-a, 0}, {-b, c},
                                       {-b, d4}, {-e, d4}, {-d4, e}, {-d4, b}, {-c, b}};
    for (int i = 0; i < kCrossPoints; ++i)
        crossPoints_[i] = TVec3(xz[i][0], wheelCentre_.y, xz[i][1]);
    dirty_ = false;
}

void TEditingPin::ensureGeometry() {
    double step = 0;
    int frequency = 1;
    host_->manipRotationStepping(step, frequency);
    // The same correction as in buildWheel; without it a frequency of 0 would never match the
    // stored product and the geometry would be rebuilt on each call.
    if (frequency <= 0)
        frequency = 1;
    if (dirty_ || host_->manipCameraDistance() != lastDistance_ || step * frequency != builtStepFreq_)
        prepGeometry();
}

// The offset is added to the centre after the rotation has been taken, so it is given in the space
// of the selection centre and not in pin space.
TMatrix TEditingPin::selCenterRotation(const TVec3* offset) {
    TMatrix m = host_->manipPlaneRotation(flipped_);
    TPoint3 centre;
    host_->manipSelectionCentre(centre);
    if (offset)
        centre += TPoint3(*offset);
    m.setPos(centre);
    return m;
}

// Uses the scale of the last geometry build and does not refresh it, so it follows a camera change
// only after ensureGeometry has run.
double TEditingPin::getRadius() const {
    switch (host_->manipKbEditMode()) {
        case TKbEditMode::rotate: return 30 * scale_;
        case TKbEditMode::move:
        case TKbEditMode::cenMode: return std::trunc(30 * scale_);
    }
    return 0;
}

void TEditingPin::prepMoveHotList(int id, std::vector<int>& outline) const {
    // The outline's segments for the move handles of each axis, as runs of first to last.
    static const std::vector<std::pair<int, int>> runsByAxis[3] = {
        {{1, 5}, {11, 19}, {25, 28}}, {{22, 26}, {4, 12}, {18, 21}}, {{1, 28}}};
    outline.clear();
    // The move and centre ids differ by 10, so the remainder gives the same outline for both: 3011
    // and 3021 give axis 1. Ids 3013 to 3019 leave remainders 3 to 9 and are rejected.
    const int which = id - 3010;  // 0 to 2 and 10 to 12
    const int axis = which % 10;
    if (which < 0 || which > 12 || axis > 2) {
        logShouldNotHappen("TEditingPin::prepMoveHotList");
        return;
    }
    for (const auto& [first, last] : runsByAxis[axis])
        for (int i = first; i <= last; ++i)
            outline.push_back(i);
}

void TEditingPin::render(TManipDrawing& out, const TVec3* offset) {
    ensureGeometry();
    out.clear();
    // A hot id outside the pin's own range counts as nothing hovered.
    int h = host_->manipHotSubId();
    if (!pinInRange(h, 3000, 3999))
        h = 0;
    out.matrix = selCenterRotation(offset);
    const TKbEditMode mode = host_->manipKbEditMode();

    // See-through as the setting says; automatic: when the pin points at the eye (within 45
    // degrees).
    TPoint3 up(-out.matrix.m[1][0], -out.matrix.m[1][1], -out.matrix.m[1][2]);
    up.rotateBy(host_->manipProjection().modelView());
    const double upLength = up.length();
    const int visMode = host_->manipPinVisMode();
    // Setting 2 forces see-through and 1 forbids it; other values decide by angle. The absolute
    // value makes an axis pointing away from the eye count like one pointing at it, and the length
    // check avoids dividing by zero.
    const bool seeThrough = visMode == 2 || (visMode != 1 && upLength > 0 &&
                                             std::fabs(up.z / upLength) > std::cos(45 * kPinDegToRad));

    const TVec3 p = wheelCentre_;
    out.begin(TManipDrawing::lines, pinColour("editor_pinLine"), 3);
    // Normally the pole itself covers the cross's stroke along y, from 3 to -3. When the cross is
    // hot the pole starts at -3 instead, leaving that stroke to be drawn in the hot colour.
    out.add(TVec3(0, h == idCentreCross ? -3.0f : 3.0f, 0));
    out.add(p);
    if (h == idCentreCross)
        out.begin(TManipDrawing::lines, pinColour("editor_pinCenHot"), 3);
    if (h == idCentreCross) {
        out.add(TVec3(0, -3, 0));
        out.add(TVec3(0, 3, 0));
    }
    // These strokes go into the batch opened last, so they take the hot colour when the cross is
    // hovered and the pole's colour otherwise.
    for (const TVec3& q : {TVec3(-3, 0, 0), TVec3(3, 0, 0), TVec3(0, 0, -3), TVec3(0, 0, 3)})
        out.add(q);

    // The tip and the lower pyramid.
    out.begin(TManipDrawing::triangles, pinColour(h == idTip ? "editor_pinBtnHot" : "editor_pinBtnBar"), 1, true);
    for (int t = 0; t < 4; ++t) {
        const TVec3& a = headPoints_[kTipTriangles[3 * t]];
        const TVec3& b = headPoints_[kTipTriangles[3 * t + 1]];
        const TVec3& c = headPoints_[kTipTriangles[3 * t + 2]];
        TVec3 n;
        n.setTriNormal(a, b, c);
        out.add(a, n);
        out.add(b, n);
        out.add(c, n);
    }
    out.begin(TManipDrawing::triangles, pinColour("editor_pinBtnBar"), 1, true);
    static const int lower[4][3] = {{17, 15, 14}, {17, 12, 15}, {17, 13, 12}, {17, 14, 13}};
    for (auto& tri : lower) {
        TVec3 n;
        n.setTriNormal(headPoints_[tri[0]], headPoints_[tri[1]], headPoints_[tri[2]]);
        for (int k : tri)
            out.add(headPoints_[k], n);
    }

    // The three mode buttons, box 0 moved down by one button per mode.
    static const TVec2 uv[4] = {TVec2(0, 0), TVec2(0, 1), TVec2(1, 1), TVec2(1, 0)};
    for (int i = 0; i < 3; ++i) {
        // Mode values are compared with button positions, and pressHandle casts the other way, so
        // TKbEditMode must keep the order of the button ids. The current mode's colour wins over
        // the hover colour.
        const char* key = int(mode) == i ? "editor_pinBtnCur" : h == idRotateButton + i ? "editor_pinBtnHot"
                                                                                           : "editor_pinBtnBar";
        TManipDrawing::Batch& batch = out.begin(TManipDrawing::triangles, pinColour(key), 1, true);
        batch.texture = i;
        // The shift equals the ring spacing, so moved box 0 lands exactly on box i, the one the
        // hit test uses. Positive y is down because the pin rises along -y.
        const TVec3 shift(0, float(6 * scale_ * i), 0);
        for (int q = 0; q < 4; ++q) {
            const uint8_t* idx = &kButtonQuads[4 * q];
            TVec3 n;
            n.setTriNormal(headPoints_[idx[0]], headPoints_[idx[1]], headPoints_[idx[2]]);
            for (int k : {0, 1, 2, 0, 2, 3})
                out.add(headPoints_[idx[k]] + shift, n, uv[k]);
        }
    }

    // The foot.
    const TVec3 up0(0, 1, 0);
    if (mode == TKbEditMode::move || mode == TKbEditMode::cenMode) {
        TManipDrawing::Batch& batch = out.begin(
            TManipDrawing::triangles, pinColour(mode == TKbEditMode::move ? "editor_pinMoveArrows" : "editor_pinCenMoveArrows"),
            1, true);
        batch.stipple = seeThrough;
        for (uint8_t k : kCrossTriangleIndex)
            out.add(crossPoints_[k], up0);
        if (pinInRange(h, 3010, 3012) || pinInRange(h, 3020, 3022)) {
            std::vector<int> outline;
            prepMoveHotList(h, outline);
            out.begin(TManipDrawing::lineLoop, pinColour("editor_pinMoveLineHot"), 2);
            for (int k : outline)
                out.add(crossPoints_[k]);
        }
    } else if (mode == TKbEditMode::rotate && segmentCount_ > 0) {
        const int n = segmentCount_;
        bool segA = false;
        for (int i = 0; i < n; ++i) {
            // Segment 0 always meets this condition, so a batch is open before the first triangle
            // is added.
            if (i % colourBlock_ == 0) {
                segA = !segA;
                TManipDrawing::Batch& batch = out.begin(
                    TManipDrawing::triangles,
                    pinColour(segA ? "editor_pinRotateWheelSegA" : "editor_pinRotateWheelSegB"), 1, true);
                batch.stipple = seeThrough;
            }
            out.add(wheelCentre_, up0);
            out.add(wheelRim_[size_t(i)], up0);
            out.add(wheelRim_[size_t((i + 1) % n)], up0);
        }
        if (host_->manipRotationDragShown()) {
            std::vector<int> sector;
            sweptSector(sector);
            // A single rim index means no turn yet and gives one line from the centre to the rim;
            // with more, the loop closes the sector through the centre.
            out.begin(sector.size() == 1 ? TManipDrawing::lines : TManipDrawing::lineLoop,
                      pinColour("editor_pinRotateWheelLine"), 2);
            out.add(wheelCentre_);
            for (int k : sector)
                out.add(wheelRim_[size_t(k)]);
        } else if (pinInRange(h, idWheel, idWheel + n - 1)) {
            out.begin(TManipDrawing::lineLoop, pinColour("editor_pinRotateWheelLineHot"), 2);
            for (int i = 0; i < n; ++i)
                out.add(wheelRim_[size_t(i)]);
        }
    }
}

void TEditingPin::sweptSector(std::vector<int>& rim) const {
    rim.clear();
    const int n = segmentCount_;
    if (n <= 0)
        return;
    int k = startIndex_, j = currentIndex_;
    // A negative turn runs from the current segment to the start, so swapping lets the loop below
    // count upwards in both cases. With 144 segments, start 0 and current 138, it yields 138 to
    // 143.
    if (rotation_ < 0)
        std::swap(k, j);
    k = ((k % n) + n) % n;
    j = ((j % n) + n) % n;
    if (j == k) {
        rim.push_back(j);
        return;
    }
    for (int i = k; i != j; i = (i + 1) % n)
        rim.push_back(i);
}

bool TEditingPin::prepHotList(THitTester& tester, const TGuiMouseEvent& e) {
    (void)e;
    ensureGeometry();
    tester.pushMatrix(selCenterRotation(), true);
    tester.testTriangles(headPoints_, kHeadPoints, kTipTriangles, 0, 4, manipPinKind, nullptr, idTip);
    for (int i = 0; i < 3; ++i)
        tester.testQuadsBytes(headPoints_, kHeadPoints, kButtonQuads, size_t(16 * i), 4, manipPinKind, nullptr,
                              idRotateButton + i);
    const TKbEditMode mode = host_->manipKbEditMode();
    if (mode == TKbEditMode::move || mode == TKbEditMode::cenMode) {
        const int base = mode == TKbEditMode::move ? idMoveSecond : idCentreSecond;
        // The tests stop at the first part that is hit, so the foot offers one handle at a time,
        // and the centre octagon is tried after both arms.
        if (!tester.testTriangles(crossPoints_, kCrossPoints, kCrossTriangleIndex, 0, 10, manipPinKind, nullptr, base) &&
            !tester.testTriangles(crossPoints_, kCrossPoints, kCrossTriangleIndex, 30, 10, manipPinKind, nullptr,
                                  base + 1))
            tester.testTriangles(crossPoints_, kCrossPoints, kCrossTriangleIndex, 60, 8, manipPinKind, nullptr,
                                 base + 2);
    } else if (mode == TKbEditMode::rotate) {
        const int n = segmentCount_;
        for (int i = 0; i < n; ++i)
            if (tester.testTriangle(wheelCentre_, wheelRim_[size_t(i)], wheelRim_[size_t((i + 1) % n)], manipPinKind,
                                    nullptr, idWheel + i))
                break;
    }
    centreHandle_.pick(tester, manipPinKind, idCentreCross);
    tester.popMatrix();
    return false;
}

// Ids that are not move or centre handles, such as the tip or a wheel segment, get neither axis.
void TEditingPin::getMoveAxes(int id, bool& first, bool& second) const {
    if (id == idMovePlane || id == idCentrePlane || id == idCentreCross) {
        first = second = true;
        return;
    }
    first = id == idMoveFirst || id == idCentreFirst;
    second = id == idMoveSecond || id == idCentreSecond;
}

void TEditingPin::beginRotation(int segment) {
    rotation_ = 0;
    startIndex_ = currentIndex_ = segment >= 0 && segment < segmentCount_ ? segment : 0;
}

// Finds the segment under the pointer, turns its distance from the start segment into an angle and
// snaps that to the rotation step. Returns true only when the snapped angle differs from the
// current one, so small pointer moves within a step report no change.
bool TEditingPin::updateRotation(const TGuiMouseEvent& e) {
    ensureGeometry();
    const int n = segmentCount_;
    if (n <= 0 || !wheelUsable_)
        return false;
    THitTester tester(e.localX, e.localY, host_->manipProjection());
    tester.pushMatrix(selCenterRotation(), true);
    const TPluckerRay& ray = tester.currentRay();
    int i = 0;
    for (; i < n; ++i)
        if (ray.crossesTriangle(wheelCentre_, wheelFar_[size_t(i)], wheelFar_[size_t((i + 1) % n)]))
            break;
    tester.popMatrix();
    // A pointer beside the wheel's plane (seen edge-on) keeps the angle.
    if (i == n)
        return false;
    double step = 0;
    int frequency = 1;
    host_->manipRotationStepping(step, frequency);
    if (step <= 0)
        return false;
    const double angle = normaliseAngle(snapToStep(wheelStep_ * (i - startIndex_), step));
    if (angle == rotation_)
        return false;
    // The index is derived from the snapped angle, not from the segment hit, so the drawn sector
    // ends on a step. Starting at 10 with segments of 2.5 degrees, an angle of 30 gives 22.
    const int idx = startIndex_ + int(std::lround(angle / wheelStep_));
    // The remainder of a negative number is negative in C++, hence the second step: -6 of 144
    // segments becomes 138.
    currentIndex_ = ((idx % n) + n) % n;
    rotation_ = angle;
    return true;
}

// Ids outside the pin's range leave the text untouched. The initial hint serves the ids without a
// case of their own, which include the wheel segments.
void TEditingPin::getHintText(int id, TString& text) const {
    if (!pinInRange(id, 3000, 3999))
        return;
    const char* hint = "Rotate selection.";
    switch (id) {
        case idTip: hint = "Change pin length."; break;
        case idRotateButton: hint = "Rotate selection mode."; break;
        case idMoveButton: hint = "Move selection mode."; break;
        case idCentreButton: hint = "Change selection center mode."; break;
        case idMoveSecond:
        case idMoveFirst: hint = "Move selection in one dimension."; break;
        case idMovePlane: hint = "Move selection on current editing plane."; break;
        case idCentreSecond:
        case idCentreFirst: hint = "Move selection center in one dimension."; break;
        case idCentrePlane:
        case idCentreCross: hint = "Move selection center on current editing plane."; break;
        default: break;
    }
    text = TString(hint);
}

void TEditingPin::getCursor(int id, int& cursor) const {
    if (pinInRange(id, 3000, 3999))
        cursor = mcHandle;
}

TManipPress TEditingPin::pressHandle(int id, const TGuiMouseEvent& e) {
    (void)e;
    TManipPress press;
    press.handled = true;
    if (id == idTip) {
        press.action = TManipPress::resizePin;
    } else if (pinInRange(id, idRotateButton, idCentreButton)) {
        press.action = TManipPress::setMode;
        press.mode = TKbEditMode(id - idRotateButton);
        // The host is told only about a real change; pressing the button of the current mode still
        // counts as handled.
        if (host_->manipKbEditMode() != press.mode)
            host_->manipSetKbEditMode(press.mode);
    } else if (pinInRange(id, idMoveSecond, idMovePlane)) {
        press.action = TManipPress::startDrag;
        press.toolMode = tmMoveDrag;
    } else if (pinInRange(id, idCentreSecond, idCentreCross)) {
        press.action = TManipPress::startDrag;
        press.toolMode = tmCentreDrag;
    } else {
        // An id that is no current wheel segment is passed as -1, which beginRotation turns into
        // segment 0.
        beginRotation(pinInRange(id, idWheel, idWheel + segmentCount_ - 1) ? id - idWheel : -1);
        press.action = TManipPress::startDrag;
        press.toolMode = tmRotateDrag;
    }
    return press;
}

TKbEditMode TEditingPin::editPropsMode(int id) const {
    switch (id) {
        case idRotateButton: return TKbEditMode::rotate;
        case idMoveButton: return TKbEditMode::move;
        case idCentreButton:
        case idCentreCross: return TKbEditMode::cenMode;
        default: return host_->manipKbEditMode();
    }
}

// The centre cross sits at the pin's origin, so its offset is zero. Other handles use the bottom
// of the head: -54 at length 76 and scale 1, with the sign reversed when flipped_ is set.
double TEditingPin::dragPlaneOffset(int id) const {
    if (id == idCentreCross)
        return 0;
    return flipped_ ? -headBottom_ : headBottom_;
}

bool TEditingPin::dragLength(const TGuiMouseEvent& e) {
    ensureGeometry();
    const TMatrix m = selCenterRotation();
    const TPoint3 origin = m.pos();
    const TPoint3 upAxis = -m.row(1);
    TPoint3 rayOrigin, rayDir;
    double t = 0;
    if (!manipPointerRay(host_->manipProjection(), e.localX, e.localY, rayOrigin, rayDir) ||
        !nearestOnLine(origin, upAxis, rayOrigin, rayDir, t))
        return false;
    const double distance = std::fabs(t) * upAxis.length();
    // Dividing by the scale returns to the unscaled units of length_: a distance of 181 at scale 2
    // gives 90.
    double c = std::trunc(distance / scale_);
    // Written as a negated comparison so that a distance that is not a number also falls back to
    // the minimum. The upper limit below keeps the conversion to int in range.
    if (!(c >= kMinLength))
        c = kMinLength;
    if (c > 1e6)
        c = 1e6;
    if (int(c) == length_)
        return false;
    length_ = int(c);
    dirty_ = true;
    host_->manipRedraw();
    return true;
}
