/*
 * Tests whether a dragged snap point fits a candidate snap point under the pointer's ray, and
 * turns an accepted pair into the matrix that places the dragged object. A probe holds four planes
 * and a ray in view space; it is built before any pair is tested. For a pair the context is loaded
 * first, then snapMatches filters by kind, group, size, position and angle and leaves depth, slide
 * and the permitted offsets in the context. snapPlacement then reads that same context, so it
 * needs one that snapMatches has just accepted. Offsets are hundredths, measured from the
 * candidate's start towards its end.
 */
#include "ldraw/meta/TSnapMatch.h"

#include <algorithm>
#include <cmath>

// Indexed by TSnapKind, dragged kind first. A cylinder pairs with cylinders and clips, but a clip
// pairs with cylinders alone; clipRule relies on that when it casts the two points.
const bool snapKindCompatible[5][5] = {
    {true, true, false, false, false},  {true, false, false, false, false}, {false, false, true, false, false},
    {false, false, false, true, false}, {false, false, false, false, true},
};

// Row is the male shape, column the female one. The value times the female radius is the male
// radius that fits: 0 refuses the pair, and 1.0 makes the callers treat the radii as directly
// comparable. The table is not symmetric: a square shaft is refused by a round hole, while a round
// shaft is accepted by a square one.
const double snapSectionRatio[5][5] = {
    {1.0, 0.6666, 1.0, 1.0, 1.0}, {1.0, 1.0, 1.0, 1.0, 1.0}, {0.0, 0.0, 1.0, 1.0, 1.0},
    {1.0, 1.0, 1.0, 1.0, 1.0},    {1.0, 1.0, 1.0, 1.0, 1.0},
};

// Degrees, with the same male and female indexing as the ratio table. 0 leaves the rotation about
// the axis free; an axle in an axle hole settles on quarter turns.
const double snapRotationStepTable[5][5] = {
    {0, 0, 0, 0, 0}, {0, 90, 90, 0, 0}, {0, 0, 90, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0},
};

namespace {

const double pi = 3.14159265358979323846;
// Angles between the two limits are refused. A flipped axis may therefore be up to 61.2 degrees
// away from exactly opposite.
const double maxUnflippedAngle = 1.0367255756846319;   // 59.4 degrees
const double minFlippedAngle = 2.073451151369263723;   // 118.8 degrees

// An unknown shape number counts as round, which keeps the table lookups within bounds.
int shapeIndex(int shape) { return shape >= 0 && shape < 5 ? shape : 0; }

double ratioOf(int maleShape, int femaleShape) {
    return snapSectionRatio[shapeIndex(maleShape)][shapeIndex(femaleShape)];
}

// Halves go away from zero on both sides, so 2.5 gives 3 and -2.5 gives -3.
int roundHalfAway(double v) { return int(std::llround(v)); }

TPoint3 transformed(TPoint3 p, const TMatrix& m) {
    p.transform(m);
    return p;
}

TPoint3 rotated(TPoint3 p, const TMatrix& m) {
    p.rotateBy(m);
    return p;
}

// A right-handed turn by angle (radians) about a unit axis, for row vectors.
TMatrix axisRotation(const TPoint3& axis, double angle) {
    const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    const double x = axis.x, y = axis.y, z = axis.z;
    const double r[3][3] = {{t * x * x + c, t * x * y - s * z, t * x * z + s * y},
                            {t * x * y + s * z, t * y * y + c, t * y * z - s * x},
                            {t * x * z - s * y, t * y * z + s * x, t * z * z + c}};
    TMatrix m;
    // The array holds the form for column vectors; it is stored transposed because points are row
    // vectors here.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m.m[i][j] = r[j][i];
    return m;
}

TMatrix translation(const TPoint3& p) {
    TMatrix m;
    m.setPos(p);
    return m;
}

void boxCorners(const TBoundBox& box, TPoint3 out[8]) {
    // Bits 0, 1 and 2 of the index choose the maximum of x, y and z, so corner 5 has the largest x
    // and z and the smallest y.
    for (int i = 0; i < 8; ++i)
        out[i] = TPoint3((i & 1) ? box.extMax().x : box.extMin().x, (i & 2) ? box.extMax().y : box.extMin().y,
                         (i & 4) ? box.extMax().z : box.extMin().z);
}

// The result is aligned to the axes of the target space, so for a turned box it is larger than the
// box itself. Tests against it can let too much through but do not lose a part of the box.
TBoundBox transformedBox(const TBoundBox& box, const TMatrix& m) {
    TPoint3 c[8];
    boxCorners(box, c);
    TBoundBox out;
    for (TPoint3& p : c)
        out.addPoint(transformed(p, m));
    return out;
}

// Intervals are a flat list of low and high values, two entries to a pair. An empty range is
// dropped here, while lo equal to hi stays as a single permitted offset.
void addInterval(std::vector<int>& v, int lo, int hi) {
    if (lo <= hi) {
        v.push_back(lo);
        v.push_back(hi);
    }
}

// The accepted pair replaces the best one only when nearer along the ray; within 0.001 the
// shorter candidate wins, on equal length the later pair.
bool ranksBetter(const TSnapMatchContext& ctx, const TSnapMatchContext& best) {
    // Until a first pair has been accepted, the depth and length in best mean nothing and must not
    // be compared.
    if (!best.hasMatch)
        return true;
    const double diff = best.depth - ctx.depth;
    if (diff < -0.001)
        return false;
    if (diff < 0.001 && ctx.rankLength > best.rankLength)
        return false;
    return true;
}

// Sections of a cylinder in walking order.
std::vector<TCylSection> sectionsInOrder(const TCylSnapInfo& c, bool reversed) {
    std::vector<TCylSection> s = c.sections;
    if (reversed)
        std::reverse(s.begin(), s.end());
    return s;
}

// The radius a lock section takes from its neighbour (its own when it has none).
int lendingRadius(const std::vector<TCylSection>& s, size_t i) {
    // The neighbour is looked up one step away in the given order. A lock next to another lock
    // gets that lock's own radius, not one from further on.
    if (s[i].shape == ssLockNext && i + 1 < s.size())
        return s[i + 1].radius;
    if (s[i].shape == ssLockPrev && i > 0)
        return s[i - 1].radius;
    return s[i].radius;
}

}  // namespace

// ---- probe

bool TSnapProbe::containsBox(const TBoundBox& box) const {
    // Refuses the box only when all eight corners lie on or beyond the same plane. A box near an
    // edge where two planes meet can pass although it lies outside, so this is a coarse filter
    // before the exact tests.
    TPoint3 c[8];
    boxCorners(box, c);
    for (int p = 0; p < 4; ++p) {
        bool allOutside = true;
        for (const TPoint3& corner : c)
            if ((corner - planePoint[p]).dot(planeNormal[p]) < 0) {
                allOutside = false;
                break;
            }
        if (allOutside)
            return false;
    }
    return true;
}

// The comparison with radius is a distance only while the plane normals have unit length. A sphere
// that just touches a plane from outside still passes.
bool TSnapProbe::containsSphere(const TPoint3& centre, double radius) const {
    for (int p = 0; p < 4; ++p)
        if ((centre - planePoint[p]).dot(planeNormal[p]) > radius)
            return false;
    return true;
}

namespace {

// Picks, among the corners of the points' boxes placed at the near and at the far end of the
// ray, those with the smallest X, largest X, smallest Y and largest Y (view space).
void pickCorners(const TSnapInfo& point, const TMatrix& W, const TMatrix& nearShift, const TMatrix& farShift,
                 bool first, TPoint3 nearPick[4], TPoint3 farPick[4]) {
    TBoundBox local;
    point.getBounds(local);
    TPoint3 corners[8];
    boxCorners(local, corners);
    // Row vectors apply the leftmost factor first: the point is placed by W, moved to the near or
    // far end of the ray, then taken to view space.
    const TMatrix nearFrame = W * nearShift, farFrame = W * farShift;
    for (int which = 0; which < 2; ++which) {
        const TMatrix& frame = which == 0 ? nearFrame : farFrame;
        TPoint3* pick = which == 0 ? nearPick : farPick;
        for (int i = 0; i < 8; ++i) {
            const TPoint3 p = transformed(corners[i], frame);
            // The very first corner seeds all four picks, since there is nothing to compare with
            // yet. For later points first is false, so the picks carry on from the earlier points
            // and end up enclosing them together.
            const bool none = first && i == 0;
            if (none || p.x < pick[0].x) pick[0] = p;
            if (none || p.x > pick[1].x) pick[1] = p;
            if (none || p.y < pick[2].y) pick[2] = p;
            if (none || p.y > pick[3].y) pick[3] = p;
        }
    }
}

// Each plane runs through a near pick, the matching far pick and a helper point beside the near
// one: along Y for the two X extremes, along X for the two Y extremes. The opposite signs within a
// pair turn the two normals opposite ways; the containment tests take a negative distance as
// inside.
void setPlanes(TSnapProbe& probe, const TPoint3 nearPick[4], const TPoint3 farPick[4]) {
    const TPoint3 offsets[4] = {{0, -10, 0}, {0, 10, 0}, {10, 0, 0}, {-10, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        probe.planePoint[i] = nearPick[i];
        probe.planeNormal[i].setTriNormal(nearPick[i], farPick[i], nearPick[i] + offsets[i]);
    }
}

}  // namespace

TSnapProbe buildSnapProbe(const TSnapInfo& dragged, const TMatrix& W, const TPoint3& nearModel,
                          const TPoint3& farModel, const TMatrix& viewMatrix) {
    TSnapProbe probe;
    const TMatrix nearShift = translation(nearModel) * viewMatrix, farShift = translation(farModel) * viewMatrix;
    TPoint3 nearPick[4], farPick[4];
    pickCorners(dragged, W, nearShift, farShift, true, nearPick, farPick);
    setPlanes(probe, nearPick, farPick);
    probe.rayOrigin = transformed(nearModel, viewMatrix);
    probe.rayDir = (transformed(farModel, viewMatrix) - probe.rayOrigin).normalized();
    // This is where the dragged snap point's origin sits with the drag at the near end. Moving it
    // along rayDir traces the path that the pair tests compare with a candidate.
    probe.snapOrigin = (W * nearShift).pos();
    return probe;
}

// Fills in the planes only. The ray and snapOrigin keep their defaults, so the result serves
// containsBox and containsSphere but not snapMatches. Without points the probe is returned as
// constructed.
TSnapProbe buildUnionSnapProbe(const std::vector<std::pair<const TSnapInfo*, TMatrix>>& points,
                               const TPoint3& nearModel, const TPoint3& farModel, const TMatrix& viewMatrix) {
    TSnapProbe probe;
    if (points.empty())
        return probe;
    const TMatrix nearShift = translation(nearModel) * viewMatrix, farShift = translation(farModel) * viewMatrix;
    TPoint3 nearPick[4], farPick[4];
    for (size_t i = 0; i < points.size(); ++i)
        pickCorners(*points[i].first, points[i].second, nearShift, farShift, i == 0, nearPick, farPick);
    setPlanes(probe, nearPick, farPick);
    return probe;
}

// ---- context

void TSnapMatchContext::load(const TSnapInfo* cand, const TLDLineBase* part, const TMatrix& partModel,
                             const TMatrix& partView) {
    candidate = cand;
    candidatePart = part;
    candPartModel = partModel;
    candPartView = partView;
    // Clears what belongs to the previous candidate. Depth, rankLength, slide and angle are not
    // reset and hold old values until the pair test writes them.
    intervals.clear();
    extraOffset = 0;
    flipped = false;
    // Box and matrices are computed on first use, so a pair refused by kind or group costs no
    // matrix work. Whoever changes dragMatrix or draggedSnapMatrix after loading must set
    // draggedDirty again.
    candBoxDirty = draggedDirty = candDirty = true;
}

void TSnapMatchContext::refreshCandBox() {
    TBoundBox local;
    candidate->getBounds(local);
    candBox = transformedBox(local, candidate->placement * candPartView);
    candBoxDirty = false;
}

void TSnapMatchContext::refreshDragged() {
    draggedMatrix = draggedSnapMatrix * dragMatrix;
    draggedDirty = false;
}

// Model space, unlike candBox, which is in view space.
void TSnapMatchContext::refreshCandidate() {
    candMatrix = candidate->placement * candPartModel;
    candDirty = false;
}

bool TSnapMatchContext::checkAxisAngle(bool allowFlip) {
    if (draggedDirty)
        refreshDragged();
    if (candDirty)
        refreshCandidate();
    const TPoint3 vD = rotated(TPoint3(0, 1, 0), draggedMatrix).normalized();
    const TPoint3 vC = rotated(TPoint3(0, 1, 0), candMatrix).normalized();
    const double x = vD.dot(vC);
    flipped = false;
    // Rounding can push the dot product of two unit vectors slightly past 1, where acos would
    // return NaN; the same is caught below -1.
    if (x > 1) {
        angle = 0;
        return true;
    }
    double a = x < -1 ? pi : std::acos(x);
    if (a <= maxUnflippedAngle) {
        angle = a;
        return true;
    }
    if (!allowFlip || a < minFlippedAngle)
        return false;
    flipped = true;
    angle = a == pi ? 0 : -(pi - a);
    return true;
}

// Takes the offsets between a and b out of the pairs. Cutting 40..60 from 0..100 leaves 0..40 in
// place and adds 60..100 at the end of the list, so the pairs are not kept in ascending order.
void TSnapMatchContext::cutInterval(int a, int b) {
    const size_t n = intervals.size();
    std::vector<int> kept;
    std::vector<int> appended;
    for (size_t i = 0; i + 1 < n; i += 2) {
        const int lo = intervals[i], hi = intervals[i + 1];
        if (lo > hi || hi < a || lo > b) {
            kept.push_back(lo), kept.push_back(hi);
        } else if (lo < a && hi > b) {
            kept.push_back(lo), kept.push_back(a);
            appended.push_back(b), appended.push_back(hi);
        } else if (lo < a) {
            kept.push_back(lo), kept.push_back(a);
        } else if (hi > b) {
            kept.push_back(b), kept.push_back(hi);
        } else if (lo == a && hi == b) {
            // A pair that is exactly the cut shrinks to its two ends as single offsets: 40..60 cut
            // by 40..60 leaves 40..40 and 60..60. A pair strictly inside the cut, such as 45..55,
            // matches no branch and disappears.
            kept.push_back(a), kept.push_back(a);
            appended.push_back(b), appended.push_back(b);
        } else if (lo == a) {
            kept.push_back(a), kept.push_back(a);
        } else if (hi == b) {
            kept.push_back(b), kept.push_back(b);
        }
    }
    kept.insert(kept.end(), appended.begin(), appended.end());
    intervals.swap(kept);
}

// Intersects the pairs with a..b and drops those left empty: 0..100 clamped to -50..30 becomes
// 0..30. False means that no offset remains and the pair cannot be joined.
bool TSnapMatchContext::clampIntervals(int a, int b) {
    std::vector<int> kept;
    for (size_t i = 0; i + 1 < intervals.size(); i += 2) {
        const int lo = std::max(a, intervals[i]), hi = std::min(b, intervals[i + 1]);
        if (hi >= lo)
            kept.push_back(lo), kept.push_back(hi);
    }
    intervals.swap(kept);
    return !intervals.empty();
}

// Turns the raw slide into the final offset: first the step grid or an end position, then the
// permitted intervals, and extraOffset last.
int TSnapMatchContext::snapSlide(bool slideAllowed, int draggedStart, int candStart, int draggedLength,
                                 int candLength) const {
    // Finger rows leave the intervals empty, so their offset is extraOffset alone and the
    // pointer's slide plays no part.
    if (intervals.size() < 2)
        return extraOffset;
    int f = slide;
    if (slideAllowed) {
        const int g = roundHalfAway(slideStep * 100);
        // The grid is counted between the slide starts of both points, not from offset 0. With
        // equal starts and a step of 4, g is 400 and a slide of 530 becomes 400, while 600 becomes
        // 800.
        if (snapMode != 0 && g > 0)
            f = roundHalfAway(double(f + draggedStart - candStart) / g) * g + candStart - draggedStart;
    } else {
        // Without sliding only two offsets are considered: 0, with the starts flush, and e, with
        // the ends flush. For lengths 2000 and 800 e is 1200, so a slide of 700 goes to 1200. A
        // tie goes to e.
        const int e = candLength - draggedLength;
        f = std::abs(slide) < std::abs(slide - e) ? 0 : e;
    }
    bool inside = false;
    for (size_t i = 0; i + 1 < intervals.size() && !inside; i += 2)
        inside = intervals[i] <= f && f <= intervals[i + 1];
    // An offset outside all pairs moves to the nearest pair end, the first found on a tie. This
    // takes precedence over the step grid, so the result may lie between two steps.
    if (!inside) {
        int nearest = intervals[0];
        long bestDist = -1;
        for (size_t i = 0; i + 1 < intervals.size(); i += 2) {
            for (int end : {intervals[i], intervals[i + 1]}) {
                const long d = std::labs(long(end) - f);
                if (bestDist < 0 || d < bestDist) {
                    bestDist = d;
                    nearest = end;
                }
            }
        }
        f = nearest;
    }
    return f + extraOffset;
}

// ---- section fitting

bool sectionsMatch(int shapeA, int shapeB, int radiusA, int radiusB, bool aIsMale) {
    // This is the strict test that finds sections belonging together. At ratio 1 the radii must be
    // equal; otherwise the scaled female radius is truncated and may differ by 4. With ratio
    // 0.6666 a female radius of 600 gives 399, so male radii 395 to 403 match.
    const int maleShape = aIsMale ? shapeA : shapeB, femaleShape = aIsMale ? shapeB : shapeA;
    const int maleR = aIsMale ? radiusA : radiusB, femaleR = aIsMale ? radiusB : radiusA;
    const double q = ratioOf(maleShape, femaleShape);
    if (q == 0)
        return false;
    if (q == 1.0)
        return radiusA == radiusB;
    return std::abs(int(std::trunc(q * femaleR)) - maleR) <= 4;
}

bool sectionsFit(int shapeA, int shapeB, int radiusA, int radiusB, bool aIsMale, bool exact) {
    const int maleShape = aIsMale ? shapeA : shapeB, femaleShape = aIsMale ? shapeB : shapeA;
    const int maleR = aIsMale ? radiusA : radiusB, femaleR = aIsMale ? radiusB : radiusA;
    const double q = ratioOf(maleShape, femaleShape);
    if (q <= 0)
        return false;
    // At ratio 1 the radii are not looked at, so the caller has to compare them, as passCheck does
    // with its roomy test.
    if (q == 1.0)
        return true;
    const double v = q * femaleR;
    // For a female radius of 600 and ratio 0.6666 v is 399.96. The exact form accepts a male
    // radius of 400 only; the other form also accepts any thinner shaft.
    return exact ? std::fabs(v - maleR) < 0.1 : maleR <= v + 0.1;
}

// Pushes one section of the other point into K from the chosen end. True means it is blocked, with
// depth the length passed before the blocking section; false means it goes right through. If K has
// a wide section of 400 followed by a narrow one, a thick shaft is blocked at depth 400 from the
// front.
bool passCheck(const TCylSnapInfo& K, int radius, int shape, bool fromEnd, int& depth) {
    depth = 0;
    const std::vector<TCylSection>& s = K.sections;
    for (size_t n = 0; n < s.size(); ++n) {
        const size_t i = fromEnd ? s.size() - 1 - n : n;
        const int kRadius = lendingRadius(s, i);
        const bool roomy = K.male ? radius >= kRadius : kRadius >= radius;
        if (!roomy || !sectionsFit(s[i].shape, shape, kRadius, radius, K.male, false))
            return true;
        depth += s[i].length;
    }
    return false;
}

// The offsets D's own caps permit, with D covering offset to offset + L and the candidate 0 to a.
// With both ends capped D must enclose the candidate: L 2000 and a 800 give -1200..0. If D is
// shorter the range comes back with hi below lo, which callers must test before clamping.
void capRange(const TCylSnapInfo& D, int candLength, bool flipped, int& lo, int& hi) {
    const int L = D.totalLength, a = candLength;
    if (D.capA && D.capB) {
        lo = a - L;
        hi = L >= a ? 0 : lo - 1;
    } else if (D.capA) {
        lo = flipped ? a - L : -L;
        hi = flipped ? a : 0;
    } else if (D.capB) {
        lo = flipped ? -L : a - L;
        hi = flipped ? 0 : a;
    } else {
        lo = -99999;
        hi = 99999;
    }
}

bool clipRule(TSnapMatchContext& ctx, const TAxialSnapInfo& D, const TAxialSnapInfo& K) {
    const bool clipDragged = D.kind == skClip;
    const auto& clip = static_cast<const TClipSnapInfo&>(clipDragged ? D : K);
    const auto& cyl = static_cast<const TCylSnapInfo&>(clipDragged ? K : D);
    // Only a dragged cylinder is reversed by a flip. As the candidate it sets the direction itself
    // and keeps its own order.
    const std::vector<TCylSection> s = sectionsInOrder(cyl, !clipDragged && ctx.flipped);
    const int g = clip.length;
    const bool nearCap = ctx.flipped ? cyl.capB : cyl.capA, farCap = ctx.flipped ? cyl.capA : cyl.capB;
    bool any = false;
    int sum = 0;
    for (size_t i = 0; i < s.size(); sum += s[i].length, ++i) {
        const int b = s[i].length;
        const bool first = i == 0, last = i + 1 == s.size();
        // The cylinder is the male side here, because a clip reports female and axialMatches has
        // refused equal genders. A square section has ratio 0 in a round clip and is skipped.
        const double q = ratioOf(s[i].shape, ssRound);
        if (s[i].radius != clip.radius || isLockShape(s[i].shape) || !(q > 0))
            continue;
        if (q != 1.0 && std::fabs(q * clip.radius - s[i].radius) >= 0.1)
            continue;
        if (b < g && !((first && !cyl.capA) || (last && !cyl.capB)))
            continue;
        any = true;
        int a, h;
        // The clip has to lie within the section, except that it may slide off an uncapped outer
        // end. For a clip of 800 on a single section of 2000, a dragged clip gets 0..1200 with
        // caps and -800..2000 without. When the cylinder is dragged instead, the offsets mirror:
        // -1200..0 with caps.
        if (clipDragged) {
            a = first && !cyl.capA ? sum - g : sum;
            h = last && !cyl.capB ? sum + b : sum + b - g;
        } else {
            a = last && !farCap ? -sum - b : g - b - sum;
            h = first && !nearCap ? g : -sum;
        }
        addInterval(ctx.intervals, a, h);
    }
    return any;
}

bool singleSectionRule(TSnapMatchContext& ctx, const TCylSnapInfo& D, const TCylSnapInfo& K) {
    const TCylSection& d = D.sections[0];
    const TCylSection& k = K.sections[0];
    // At ratio 1 this does not compare the radii; axialMatches has already refused points whose
    // radius ranges do not overlap.
    if (!sectionsFit(d.shape, k.shape, d.radius, k.radius, D.male, true))
        return false;
    // F is the cap at D's far end as seen along the candidate, O the one at its near end; a flip
    // swaps them.
    const bool F = ctx.flipped ? D.capA : D.capB, O = ctx.flipped ? D.capB : D.capA;
    int lo, hi;
    // D enters through the candidate's start with its far end first, so both must be open. A
    // capped candidate end stops D there: lengths 2000 and 800 give -800..1200. Otherwise the only
    // way in is through the candidate's end, which needs O and K.capB open.
    if (!F && !K.capA) {
        lo = -D.totalLength;
        hi = K.capB ? K.totalLength - D.totalLength : K.totalLength;
    } else {
        if (O || K.capB)
            return false;
        lo = K.capA ? 0 : -D.totalLength;
        hi = K.totalLength;
    }
    ctx.intervals.clear();
    addInterval(ctx.intervals, lo, hi);
    int lo2, hi2;
    capRange(D, K.totalLength, ctx.flipped, lo2, hi2);
    return hi2 >= lo2 && ctx.clampIntervals(lo2, hi2);
}

namespace {

// One pass of D's sections into K from one end; false when it adds nothing.
void insertionPass(TSnapMatchContext& ctx, const TCylSnapInfo& D, const TCylSnapInfo& K, bool front) {
    const int LD = D.totalLength, LK = K.totalLength;
    int lo, hi;
    if (front) {
        lo = -LD;
        hi = K.capB ? LK - LD : LK;
    } else {
        lo = K.capA ? 0 : -LD;
        hi = LK;
    }
    // Front: D enters with its far end first; back: with its start first.
    const bool reversed = front ? !ctx.flipped : ctx.flipped;
    const std::vector<TCylSection> s = sectionsInOrder(D, reversed);
    bool passedAny = false, firstBlockedDeep = false;
    int walked = 0;
    for (size_t i = 0; i < s.size(); walked += s[i].length, ++i) {
        int depth = 0;
        // passCheck walks K from the end at which D enters, so depth is measured from that entry.
        const bool blocked = passCheck(K, lendingRadius(s, i), s[i].shape, !front, depth);
        if (!blocked) {
            passedAny = true;
            continue;
        }
        // If the leading section is blocked at once, nothing of D gets in from this end and no
        // interval may be added.
        if (i == 0) {
            if (depth <= 0)
                return;
            firstBlockedDeep = true;
        }
        // A section's leading edge may reach no deeper than depth, which limits the whole of D.
        // From the front, with LD 2000, 800 already walked and depth 400, the offset can be at
        // most 400 - 2000 + 800 = -800.
        if (front)
            hi = std::min(hi, depth - LD + walked);
        else
            lo = std::max(lo, LK - depth - walked);
    }
    if (lo > hi || !(passedAny || firstBlockedDeep))
        return;
    // Every pair of matching sections gives the offsets at which they overlap or touch.
    const std::vector<TCylSection> d = sectionsInOrder(D, ctx.flipped);
    int c = 0;
    for (const TCylSection& k : K.sections) {
        int sPos = 0;
        for (const TCylSection& j : d) {
            // c and sPos are the starts of the two sections within their own points. A candidate
            // section from 400 to 1600 and a dragged one of 800 at its start overlap or touch for
            // -400..1600, then cut down to lo..hi.
            if (sectionsMatch(j.shape, k.shape, j.radius, k.radius, D.male))
                addInterval(ctx.intervals, std::max(lo, c - sPos - j.length), std::min(hi, c + k.length - sPos));
            sPos += j.length;
        }
        c += k.length;
    }
}

// Removes the offsets at which a lock section would overlap a section of the other snap point
// whose radius lies on the wrong side of it.
void lockCuts(TSnapMatchContext& ctx, const TCylSnapInfo& D, const TCylSnapInfo& K) {
    const std::vector<TCylSection> d = sectionsInOrder(D, ctx.flipped);
    int s = 0;
    for (const TCylSection& lock : d) {
        if (isLockShape(lock.shape)) {
            int c = 0;
            for (const TCylSection& k : K.sections) {
                // A male lock is stopped by a narrower hole, a female lock by a thicker shaft. A
                // lock of 200 at D's start and an offending section from 800 to 1200 cut the
                // offsets 600..1200.
                if (D.male ? k.radius < lock.radius : k.radius > lock.radius)
                    ctx.cutInterval(c - s - lock.length, c + k.length - s);
                c += k.length;
            }
        }
        s += lock.length;
    }
    // The same test with the roles exchanged: the candidate's locks against D's sections.
    s = 0;
    for (const TCylSection& lock : K.sections) {
        if (isLockShape(lock.shape)) {
            int t = 0;
            for (const TCylSection& j : d) {
                if (K.male ? j.radius < lock.radius : j.radius > lock.radius)
                    ctx.cutInterval(s - t - j.length, s + lock.length - t);
                t += j.length;
            }
        }
        s += lock.length;
    }
}

}  // namespace

bool multiSectionRule(TSnapMatchContext& ctx, const TCylSnapInfo& D, const TCylSnapInfo& K) {
    // At least one pair of sections must belong together before any insertion is tried; merely
    // fitting through is not enough to join.
    bool opened = false;
    for (const TCylSection& i : D.sections)
        for (const TCylSection& k : K.sections)
            opened = opened || sectionsMatch(i.shape, k.shape, i.radius, k.radius, D.male);
    if (!opened)
        return false;
    ctx.intervals.clear();
    const bool F = ctx.flipped ? D.capA : D.capB, O = ctx.flipped ? D.capB : D.capA;
    if (F && O)
        return false;
    // A capped far end of D, or a capped start of K, leaves only the way in through K's end. With
    // both ways open both passes run and may add overlapping pairs; that does not matter, since
    // snapSlide searches the whole list.
    if (F) {
        if (!K.capB)
            insertionPass(ctx, D, K, false);
    } else if (K.capA) {
        if (O)
            return false;
        if (!K.capB)
            insertionPass(ctx, D, K, false);
    } else {
        insertionPass(ctx, D, K, true);
        if (!O && !K.capB)
            insertionPass(ctx, D, K, false);
    }
    if (ctx.intervals.empty())
        return false;
    lockCuts(ctx, D, K);
    if (ctx.intervals.empty())
        return false;
    int lo2, hi2;
    capRange(D, K.totalLength, ctx.flipped, lo2, hi2);
    return hi2 >= lo2 && ctx.clampIntervals(lo2, hi2);
}

// Rows of opposite gender interlock over the same total length. Rows of the same gender fit when
// one encloses the other: it has two more widths and its inner length equals the other's total.
// Direction is then 1 if the dragged row is the outer one, -1 if the candidate is.
bool fingersCompatible(const TFgrSnapInfo& D, const TFgrSnapInfo& K, int& direction) {
    if (D.radius != K.radius)
        return false;
    if (D.male != K.male) {
        direction = 0;
        return D.totalLength == K.totalLength;
    }
    const int nd = int(D.widths.size()), nk = int(K.widths.size());
    if (nd == nk + 2 && K.totalLength == D.innerLength) {
        direction = 1;
        return true;
    }
    if (nk == nd + 2 && K.innerLength == D.totalLength) {
        direction = -1;
        return true;
    }
    return false;
}

namespace {

// Cells of a finger row, valued alternately 1 and 0 per finger; false when a width does not
// fill whole cells or the row does not fill the span.
bool fillCells(const std::vector<int>& widths, size_t from, size_t to, bool startValue, int unit,
               std::vector<char>& cells) {
    cells.clear();
    bool value = startValue;
    for (size_t i = from; i < to; ++i) {
        // Widths 400, 800, 400 with unit 400 and a start value of 1 become the cells 1, 0, 0, 1.
        // The unit must be positive, which fingersRule checks first.
        if (widths[i] % unit != 0)
            return false;
        cells.insert(cells.end(), size_t(widths[i] / unit), char(value ? 1 : 0));
        value = !value;
    }
    return true;
}

}  // namespace

bool fingersRule(TSnapMatchContext& ctx, const TFgrSnapInfo& D, const TFgrSnapInfo& K, int direction) {
    // The finer of the two units is the common grid on which both rows are compared.
    const int u = std::min(D.unit, K.unit);
    const int span = direction == 0 ? D.totalLength : direction > 0 ? K.totalLength : D.totalLength;
    if (u <= 0 || span <= 0 || span % u != 0)
        return false;
    std::vector<char> rowD, rowK;
    bool ok;
    if (direction == 0) {
        ok = fillCells(D.widths, 0, D.widths.size(), D.male, u, rowD) &&
             fillCells(K.widths, 0, K.widths.size(), K.male, u, rowK);
    } else if (direction > 0) {
        // The outer row's first and last widths are left out, as they lie beyond the inner row.
        // fingersCompatible has made sure that there are at least two of them.
        ok = fillCells(D.widths, 1, D.widths.size() - 1, D.male, u, rowD) &&
             fillCells(K.widths, 0, K.widths.size(), !K.male, u, rowK);
    } else {
        ok = fillCells(K.widths, 1, K.widths.size() - 1, K.male, u, rowK) &&
             fillCells(D.widths, 0, D.widths.size(), !D.male, u, rowD);
    }
    const size_t n = size_t(span / u);
    if (!ok || rowD.size() != n || rowK.size() != n)
        return false;
    // No cell may be set in both rows. For opposite genders with three widths of 400 each, 1, 0, 1
    // against 0, 1, 0 passes.
    for (size_t i = 0; i < n; ++i)
        if (rowD[i] && rowK[i])
            return false;
    // When one row encloses the other, their starts differ by the outer row's end finger: positive
    // when the candidate is outside, negative when the dragged row is. The intervals stay empty,
    // so snapSlide returns just this value.
    if (direction == 0)
        ctx.extraOffset = 0;
    else if (direction < 0)
        ctx.extraOffset = ctx.flipped ? K.widths.back() : K.widths.front();
    else
        ctx.extraOffset = -(ctx.flipped ? D.widths.back() : D.widths.front());
    return true;
}

// ---- the pair test

namespace {

bool axialMatches(const TSnapProbe& probe, TSnapMatchContext& ctx, const TSnapMatchContext& best) {
    const auto& D = static_cast<const TAxialSnapInfo&>(*ctx.dragged);
    const auto& K = static_cast<const TAxialSnapInfo&>(*ctx.candidate);
    if (!snapKindCompatible[D.kind][K.kind] || D.groupIndex != K.groupIndex)
        return false;
    int direction = 0;
    if (K.kind == skFgr) {
        if (D.kind != skFgr ||
            !fingersCompatible(static_cast<const TFgrSnapInfo&>(D), static_cast<const TFgrSnapInfo&>(K), direction))
            return false;
    } else if (D.isMale() == K.isMale() || K.getMaxRadius() < D.getMinRadius() ||
               D.getMaxRadius() < K.getMinRadius()) {
        return false;
    }
    // The box and angle tests come after the plain comparisons because they need the matrices;
    // checkAxisAngle also sets flipped, which the slide and the section rules below read.
    if (ctx.candBoxDirty)
        ctx.refreshCandBox();
    if (!probe.containsBox(ctx.candBox) || !ctx.checkAxisAngle(true))
        return false;
    // The candidate's axis against the line of the dragged snap point along the ray.
    const TMatrix toView = ctx.candMatrix * ctx.viewMatrix;
    const TPoint3 A = transformed(TPoint3(0, K.getTopLDU(), 0), toView);
    const TPoint3 B = transformed(TPoint3(0, K.getBottomLDU(), 0), toView);
    const TPoint3 u = probe.rayDir, v = B - A, w0 = probe.snapOrigin - A;
    // Closest points of two lines: the snap origin moving along the ray by s, and the candidate's
    // axis, where t is 0 at its top and 1 at its bottom. t is not limited to that range; the
    // offset is limited later by the intervals.
    const double a = u.dot(u), b = u.dot(v), c = v.dot(v), d = u.dot(w0), e = v.dot(w0);
    const double denom = a * c - b * b;
    double s, t;
    double depth;
    // The lines are nearly parallel and the division would blow up, so the origin is projected
    // onto the axis instead. An axis of zero length gives t 0.
    if (denom < 1e-6) {
        s = 0;
        t = c > 0 ? w0.dot(v) / c : 0;
        // Looking along the axis: ranked by where the ray passes the candidate's top, so that
        // of two parts behind each other the nearer one still wins.
        depth = a > 0 ? -d / a : 0;
    } else {
        s = (b * e - c * d) / denom;
        t = (a * e - b * d) / denom;
        depth = s;
    }
    if (s < 0)
        return false;
    const TPoint3 gap = (probe.snapOrigin + u * s) - (A + v * t);
    // The ray may miss the axis by the candidate's largest radius plus 5, which lets the point
    // catch slightly before it is reached.
    if (gap.length() > K.getMaxRadiusLDU() + 5)
        return false;
    ctx.depth = depth;
    ctx.rankLength = K.getLengthLDU();
    // A pair that can slide and was the last one joined skips the ranking and ends the search.
    // Otherwise another candidate could take over while the user slides along this one.
    const bool sticky = (D.canSlide() || K.canSlide()) && ctx.candidate == ctx.lastCandidate &&
                        ctx.candidatePart == ctx.lastCandidatePart && ctx.draggedEntry == ctx.lastDraggedEntry;
    if (sticky)
        ctx.continueSearch = false;
    else if (!ranksBetter(ctx, best))
        return false;
    // t tells where D's origin meets the candidate, while slide counts from D's start, so the
    // distance between them is added. A centred D of 800 at t 0.5 on a candidate of 2000 gives
    // -400 + 1000 = 600, which puts it in the middle.
    const int start = D.center ? -(D.getLength() / 2) : ctx.flipped ? -D.getLength() : 0;
    ctx.slide = int(std::trunc(start + K.getLength() * t));
    ctx.intervals.clear();
    ctx.extraOffset = 0;
    if (K.kind == skFgr)
        return fingersRule(ctx, static_cast<const TFgrSnapInfo&>(D), static_cast<const TFgrSnapInfo&>(K), direction);
    if (K.kind == skClip || D.kind == skClip)
        return clipRule(ctx, D, K);
    const auto& cd = static_cast<const TCylSnapInfo&>(D);
    const auto& ck = static_cast<const TCylSnapInfo&>(K);
    // The rules below read sections[0], so points without sections must be refused first.
    if (cd.sections.empty() || ck.sections.empty())
        return false;
    if (cd.sections.size() == 1 && ck.sections.size() == 1)
        return singleSectionRule(ctx, cd, ck);
    return multiSectionRule(ctx, cd, ck);
}

// The dragged point's matchKind alone decides how closely the shapes must agree. There is no axis
// test, so any orientation is accepted.
bool genericMatches(const TSnapProbe& probe, TSnapMatchContext& ctx, const TSnapMatchContext& best) {
    const auto& D = static_cast<const TGenSnapInfo&>(*ctx.dragged);
    if (ctx.candidate->kind != skGen)
        return false;
    const auto& K = static_cast<const TGenSnapInfo&>(*ctx.candidate);
    if (D.male == K.male || D.groupIndex != K.groupIndex)
        return false;
    if (D.matchKind == 1 && D.shape.kind != K.shape.kind)
        return false;
    if (D.matchKind == 2 && (D.shape.kind != K.shape.kind || D.shape.x != K.shape.x || D.shape.y != K.shape.y ||
                             D.shape.z != K.shape.z || D.shape.r != K.shape.r))
        return false;
    if (ctx.candBoxDirty)
        ctx.refreshCandBox();
    // The line through the probe origin against the box's faces (slabs).
    double tmin = -1e300, tmax = 1e300;
    const double o[3] = {probe.snapOrigin.x, probe.snapOrigin.y, probe.snapOrigin.z};
    const double dir[3] = {probe.rayDir.x, probe.rayDir.y, probe.rayDir.z};
    const double lo[3] = {ctx.candBox.extMin().x, ctx.candBox.extMin().y, ctx.candBox.extMin().z};
    const double hi[3] = {ctx.candBox.extMax().x, ctx.candBox.extMax().y, ctx.candBox.extMax().z};
    for (int i = 0; i < 3; ++i) {
        // The line runs parallel to this pair of faces and dividing would fail; it either lies
        // between them all along or misses the box.
        if (std::fabs(dir[i]) < 1e-12) {
            if (o[i] < lo[i] || o[i] > hi[i])
                return false;
            continue;
        }
        double t1 = (lo[i] - o[i]) / dir[i], t2 = (hi[i] - o[i]) / dir[i];
        if (t1 > t2)
            std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
    }
    if (tmin > tmax)
        return false;
    // The whole line counts, not just the part ahead of the origin, hence the absolute values.
    // With tmin -3 and tmax 5 the depth is 3.
    ctx.depth = std::min(std::fabs(tmin), std::fabs(tmax));
    // The length comes from the dragged point, so for one dragged point all candidates tie on it
    // and the later pair wins at equal depth.
    ctx.rankLength = double(D.shape.r);
    if (ctx.draggedDirty)
        ctx.refreshDragged();
    if (ctx.candDirty)
        ctx.refreshCandidate();
    return ranksBetter(ctx, best);
}

}  // namespace

// ctx is written to even when the pair is refused, so its depth, slide and intervals count only
// after a true result. A dragged point that is neither axial nor skGen matches nothing.
bool snapMatches(const TSnapProbe& probe, TSnapMatchContext& ctx, const TSnapMatchContext& best) {
    if (!ctx.dragged || !ctx.candidate)
        return false;
    if (ctx.dragged->isAxial())
        return ctx.candidate->isAxial() && axialMatches(probe, ctx, best);
    if (ctx.dragged->kind == skGen)
        return genericMatches(probe, ctx, best);
    return false;
}

bool snapRotationStep(const TSnapMatchContext& ctx, int offset, double& degrees) {
    if (ctx.dragged->kind != skCyl || ctx.candidate->kind != skCyl)
        return false;
    const auto& D = static_cast<const TCylSnapInfo&>(*ctx.dragged);
    const auto& K = static_cast<const TCylSnapInfo&>(*ctx.candidate);
    if (D.sections.empty() || K.sections.empty())
        return false;
    // Walks both section lists side by side from their starts, D shifted by offset; the first
    // pairing with a non-zero step decides. False leaves degrees untouched and means that the
    // rotation stays free.
    const std::vector<TCylSection> d = sectionsInOrder(D, ctx.flipped);
    size_t i = 0, k = 0;
    int dEnd = offset + d[0].length, kEnd = K.sections[0].length;
    for (;;) {
        const int maleShape = D.male ? d[i].shape : K.sections[k].shape;
        const int femaleShape = D.male ? K.sections[k].shape : d[i].shape;
        const double step = snapRotationStepTable[shapeIndex(maleShape)][shapeIndex(femaleShape)];
        if (step != 0) {
            degrees = step;
            return true;
        }
        // The list whose section ends first moves on, and both do when the ends coincide. At
        // offset 0, lengths 800, 800 against 400, 1200 give the pairings 0-0, 0-1 and 1-1. The
        // walk stops when neither list can move.
        const int m = std::min(dEnd, kEnd);
        bool moved = false;
        if (dEnd == m && i + 1 < d.size()) {
            dEnd += d[++i].length;
            moved = true;
        }
        if (kEnd == m && k + 1 < K.sections.size()) {
            kEnd += K.sections[++k].length;
            moved = true;
        }
        if (!moved || m >= offset + D.totalLength)
            return false;
    }
}

TMatrix snapPlacement(TSnapMatchContext& ctx) {
    if (ctx.draggedDirty)
        ctx.refreshDragged();
    if (ctx.candDirty)
        ctx.refreshCandidate();
    const TPoint3 P = ctx.draggedSnapMatrix.pos();
    if (!ctx.dragged->isAxial()) {
        const auto& D = static_cast<const TGenSnapInfo&>(*ctx.dragged);
        // Undoing the snap point's own matrix before applying the candidate's makes the two frames
        // coincide, rotation included.
        if (D.placementKind == 0 || D.shape.kind == 0) {
            TMatrix inv = ctx.draggedSnapMatrix;
            inv.invert();
            return inv * ctx.candMatrix;
        }
        // Keeps the orientation of the drag and moves only the snap point's origin. It lands on
        // the candidate exactly only while dragMatrix has no position of its own.
        return translation(-P) * ctx.dragMatrix * translation(ctx.candMatrix.pos());
    }
    const auto& D = static_cast<const TAxialSnapInfo&>(*ctx.dragged);
    const auto& K = static_cast<const TAxialSnapInfo&>(*ctx.candidate);
    // Height of D's origin in the candidate's frame at offset 0, with the starts flush. Heights
    // fall as offsets grow, so o is subtracted below: a candidate of 2000 starting at 0 and a
    // centred D of 800 give a = -400, and o = 600 puts the origin at -10 LDU, the candidate's
    // middle.
    const int a = K.getTop() + (ctx.flipped ? D.getBottom() : -D.getTop());
    const int o = ctx.snapSlide(D.canSlide() || K.canSlide(), D.getSlideStart(ctx.flipped), K.getSlideStart(false),
                                D.getLength(), K.getLength());
    const TPoint3 target = transformed(TPoint3(0, (a - o) / 100.0, 0), ctx.candMatrix);
    // The snap point's origin is moved to zero first, so the turns below pivot about it; the shift
    // to target has to come last.
    TMatrix out = translation(-P) * ctx.dragMatrix;
    // Axis alignment.
    const TPoint3 vD = rotated(TPoint3(0, ctx.flipped ? -1 : 1, 0), ctx.draggedMatrix).normalized();
    const TPoint3 vC = rotated(TPoint3(0, 1, 0), ctx.candMatrix).normalized();
    TPoint3 axis = vD.cross(vC);
    // atan2 stays accurate for nearly parallel axes, where acos of the dot product loses
    // precision.
    const double turn = std::atan2(axis.length(), vD.dot(vC));
    if (turn != 0) {
        if (axis.length() < 1e-12) {  // opposite axes: any perpendicular axis turns them
            // The helper axis is chosen so that it is not close to parallel to vD; the cross
            // product would otherwise be nearly zero and could not be normalized.
            axis = std::fabs(vD.x) < 0.9 ? vD.cross(TPoint3(1, 0, 0)) : vD.cross(TPoint3(0, 0, 1));
        }
        out = out * axisRotation(axis.normalized(), turn);
    }
    // Rotation step about the axis.
    double step = 0;
    if (snapRotationStep(ctx, o, step)) {
        const TPoint3 gX = rotated(TPoint3(1, 0, 0), ctx.draggedSnapMatrix * out).normalized();
        const TPoint3 cX = rotated(TPoint3(1, 0, 0), ctx.candMatrix).normalized();
        // The angle is measured and later applied about this same axis, so its sign is consistent
        // whichever way the axis points.
        const TPoint3 n = rotated(TPoint3(0, -1, 0), ctx.candMatrix).normalized();
        const double h = std::atan2(gX.cross(cX).dot(n), gX.dot(cX)) * 180 / pi;
        if (std::fabs(std::fmod(h, step)) > 0.001) {
            // Turns only by what separates h from the nearest multiple of the step. With h 100 and
            // step 90 the part turns by 10 and stays a quarter turn from the candidate, close to
            // how the user held it.
            const double rest = h - std::round(h / step) * step;
            out = out * axisRotation(n, rest * pi / 180);
        }
    }
    return out * translation(target);
}
