/*
 * Turns path points into the sections and frames of a curve. derive works out where the curve
 * enters and leaves a point, for a circle by finding tangents to its neighbours. addToPath then
 * reads these stored values and appends bezier legs and circle arcs, with the frame each ends on,
 * to a plan that can be sampled for its length and replayed into a path. A leg reads the exit side
 * of one point and the entry side of the next, so both must be derived first. Circle angles are
 * radians about the axis from circleBasis, counted from its reference direction.
 */
#include "generated/path/TPathPointGeometry.h"

#include <cmath>

#include "ldraw/meta/TPathMetas.h"

namespace {

constexpr double kPointPi = 3.14159265358979323846;

TMatrix rotationOf(const TMatrix& m) {
    TMatrix r;
    m.rotationOnly(r);
    return r;
}

// The last argument marks the angle as radians here; rollRotation passes true because rolls are
// held in degrees.
TMatrix axisRotation(const TPoint3& axis, double angle) {
    TMatrix r;
    r.setRotation(angle, axis.x, axis.y, axis.z, false);
    return r;
}

TPoint3 pointRotated(const TPoint3& v, const TPoint3& axis, double angle) {
    TPoint3 out = v;
    out.rotateBy(axisRotation(axis, angle));
    return out;
}

// The vectors' lengths cancel out in atan2, so neither needs to be normalized, but both should lie
// square to the axis. From (1,0,0) to (0,1,0) about (0,0,1) gives pi/2.
double signedAngle(const TPoint3& from, const TPoint3& to, const TPoint3& axis) {
    return std::atan2(from.cross(to).dot(axis), from.dot(to));
}

// Needs a finite angle, since it steps by whole turns: 3.5 pi becomes 1.5 pi and then -0.5 pi.
// Both pi and -pi stay as they are.
double wrapPi(double a) {
    while (a > kPointPi)
        a -= 2 * kPointPi;
    while (a < -kPointPi)
        a += 2 * kPointPi;
    return a;
}

bool isCircle(const TPathPointMetaLine* p) { return p && p->type == pptCircle; }

TPoint3 inModel(const TPathPointMetaLine& p, const TPoint3& local) {
    TPoint3 out = local;
    out.transform(p.posOri);
    return out;
}

// The arc of a circle point from one angle to another, in model space.
std::unique_ptr<TPathSection> arc(const TPathPointMetaLine& p, double from, double to) {
    auto section = std::make_unique<TCircleSection>();
    bool ccw = false;
    pathpoint::circleBasis(p.cirDir, section->reference, section->axis, ccw);
    section->radius = p.cirR;
    section->startAngle = from;
    section->endAngle = to;
    section->reverse = ccw;
    section->generate();
    for (TPoint3& q : section->points)
        q.transform(p.posOri);
    // The points were generated about the circle's centre and have just been moved into model
    // space. With dirty left set, sample would generate them again and lose that move.
    section->dirty = false;
    return section;
}

// Where angle a lies on the arc from entry to exit in the turning sense, as a fraction; -1
// (nearer the entry) or 2 (nearer the exit) when it lies outside.
double arcPosition(const TPathPointMetaLine& p, double a) {
    TPoint3 ref, axis;
    bool ccw = false;
    pathpoint::circleBasis(p.cirDir, ref, axis, ccw);
    const double entry = p.derived.entryAngle, exit = p.derived.exitAngle;
    // The turn from one angle to another in the circle's own sense, brought into 0 up to but not
    // including 2 pi. With ccw false, from 3 to -3 is -6 + 2 pi, about 0.28.
    auto fwd = [&](double from, double to) {
        double d = ccw ? from - to : to - from;
        while (d < 0)
            d += 2 * kPointPi;
        while (d >= 2 * kPointPi)
            d -= 2 * kPointPi;
        return d;
    };
    double sweep = fwd(entry, exit);
    // Equal entry and exit angles mean a full turn, not an empty arc; this also keeps the division
    // below from dividing by zero.
    if (sweep == 0)
        sweep = 2 * kPointPi;
    // With ccw false, entry -pi/2 and exit pi/2, the sweep is pi. Angle 0 then gives 0.5, while -3
    // pi/4 lies 7 pi/4 ahead, outside the arc and only pi/4 short of the entry, so it gives -1.
    const double o = fwd(entry, a);
    if (o <= sweep)
        return o / sweep;
    return (2 * kPointPi - o) < (o - sweep) ? -1 : 2;
}

bool angleOnArc(const TPathPointMetaLine& p, double a) {
    const double t = arcPosition(p, a);
    return t >= 0 && t <= 1;
}

// A side of a circle point with no tangent: everything at the centre.
void clearCircleSide(TPathPointMetaLine::Derived& d, bool entry) {
    if (entry) {
        d.entryTangent = d.entryControl = d.entryLineStart = TPoint3(0, 0, 0);
        d.entryAngle = 0;
    } else {
        d.exitTangent = d.exitControl = d.exitLineStart = TPoint3(0, 0, 0);
        d.exitAngle = 0;
    }
}

void pointToCircle(const TPathPointMetaLine& c, const TPathPointMetaLine& other, bool entry,
                   TPathPointMetaLine::Derived& d) {
    TMatrix inv = c.posOri;
    inv.invert();
    TPoint3 pos = other.posOri.pos();
    pos.transform(inv);
    const double g = pos.length(), r = c.cirR;
    TPoint3 ref, axis;
    bool ccw = false;
    pathpoint::circleBasis(c.cirDir, ref, axis, ccw);
    // A neighbour inside the circle or on its rim has no tangent to use, and one straight on the
    // axis, found below, has no direction in the circle's plane.
    bool ok = g > r && r >= 0;
    TPoint3 u = pos;
    if (c.cirDir == cdZyCW || c.cirDir == cdZyCCW)
        u.x = 0;
    else
        u.z = 0;
    if (u.length() <= 0)
        ok = false;
    if (!ok) {
        clearCircleSide(d, entry);
        return;
    }
    u.normalize();
    // The tangent point lies pi/2 - alpha away from the direction to the neighbour, on one side
    // for the entry and the other for the exit. With r 20 and g 40, alpha is 30 degrees and the
    // two points lie 60 degrees to either side; the exit reaches its own by starting from -u and
    // adding 120.
    const double alpha = std::asin(r / g);
    double angle;
    if (entry)
        angle = signedAngle(ref, u, axis) + (ccw ? -(kPointPi / 2 - alpha) : (kPointPi / 2 - alpha));
    else
        angle = signedAngle(ref, -u, axis) + (ccw ? -(alpha + kPointPi / 2) : (alpha + kPointPi / 2));
    const TPoint3 tangent = pointRotated(ref * r, axis, angle);
    // The neighbour is laid into the circle's plane at its full distance, so the control point
    // stays in that plane even when the neighbour does not.
    const TPoint3 target = u * g;
    const TPoint3 toward = (target - tangent).normalized();
    if (entry) {
        d.entryTangent = d.entryLineStart = tangent;
        d.entryControl = tangent + toward * c.prevCPDist;
        d.entryAngle = angle;
    } else {
        d.exitTangent = d.exitLineStart = tangent;
        d.exitControl = tangent + toward * c.nextCPDist;
        d.exitAngle = angle;
    }
}

// The belt tangent from circle a (earlier) to circle b (later); fills out with a's exit side
// (storeA) or b's entry side.
void circleToCircle(const TPathPointMetaLine& a, const TPathPointMetaLine& b, bool storeA,
                    TPathPointMetaLine::Derived& out) {
    TPoint3 refA, axisA, refB, axisB;
    bool ccwA = false, ccwB = false;
    pathpoint::circleBasis(a.cirDir, refA, axisA, ccwA);
    pathpoint::circleBasis(b.cirDir, refB, axisB, ccwB);
    TMatrix invA = a.posOri;
    invA.invert();
    // Everything up to the tangent points is worked out in a's space, whichever side is stored, so
    // both circles of a pair arrive at the same tangent line.
    TMatrix bInA = b.posOri * invA;  // b's space into a's
    TPoint3 centreB = bInA.pos();
    TPoint3 axisBinA = axisB;
    axisBinA.rotateBy(bInA);
    const double d = centreB.length(), rA = a.cirR, rB = b.cirR;
    const bool opposite = axisA.dot(axisBinA) < 0;
    const bool sameWay = (ccwA != ccwB) == opposite;
    // Two circles with one centre, or one lying wholly within the other, have no common tangent.
    bool ok = d > 0 && !(rB >= rA + d || rA >= rB + d);
    double D = 0, t = 0;
    if (ok) {
        if (sameWay) {
            // Circles turning the same way take the outer tangent. With rA 30, rB 10 and d 40, s
            // is 30 degrees and D is 120; counted from the side facing away from b, that puts the
            // tangent point 60 degrees off the line to b.
            const double s = std::asin(std::fabs(rA - rB) / d);
            D = t = rB > rA ? kPointPi / 2 - s : kPointPi / 2 + s;
        } else {
            const double q = (rA + rB) / d;
            if (q > 1) {
                ok = false;  // overlapping circles have no crossing tangent
            } else {
                // The crossing tangent touches the circles on opposite sides of the centre line.
                // Radii of 10 and 10 at d 40 give q 0.5, so D is 120 degrees and t is -60.
                D = kPointPi / 2 + std::asin(q);
                t = -(kPointPi / 2 - std::asin(q));
            }
        }
    }
    if (!ok) {
        clearCircleSide(out, !storeA);
        return;
    }
    if (ccwA) {
        D = -D;
        t = -t;
    }
    TPoint3 axisBUsed = axisBinA;
    if (opposite) {
        axisBUsed = -axisBUsed;
        t = -t;
    }
    auto inPlane = [](TPoint3 v, const TPoint3& axis) {
        v -= axis * v.dot(axis);
        return v.normalized();
    };
    const TPoint3 e = centreB.normalized();
    // The centre line is laid into each circle's own plane, so the tangent points stay on their
    // rims even when the circles are tilted against each other.
    const TPoint3 eA = inPlane(e, axisA);
    const TPoint3 eB = inPlane(e, axisBUsed);
    const TPoint3 tanA = pointRotated(-eA * rA, axisA, D);         // a's space, about a's centre
    const TPoint3 tanBinA = pointRotated(-eB * rB, axisBUsed, t);  // a's orientation, about b's centre
    // b's tangent point in b's own space.
    TMatrix rotBack;
    bInA.rotationOnly(rotBack);
    // The inverse of a pure rotation is its transpose, so this turns vectors from a's orientation
    // back into b's.
    rotBack.transposeRot();
    TPoint3 tanB = tanBinA;
    tanB.rotateBy(rotBack);
    if (storeA) {
        const TPoint3 toB = (centreB + tanBinA - tanA).normalized();
        out.exitTangent = out.exitLineStart = tanA;
        out.exitControl = tanA + toB * a.nextCPDist;
        out.exitAngle = signedAngle(refA, tanA, axisA);
    } else {
        TPoint3 aInB = tanA - centreB;  // a's tangent seen from b's centre, a's orientation
        aInB.rotateBy(rotBack);
        const TPoint3 toA = (aInB - tanB).normalized();
        out.entryTangent = out.entryLineStart = tanB;
        out.entryControl = tanB + toA * b.prevCPDist;
        out.entryAngle = signedAngle(refB, tanB, axisB);
    }
}

// An ordinary point sends the curve off along its -y, so a roll about that axis twists the frame
// around the direction of travel.
TMatrix rollRotation(double degrees) {
    TMatrix r;
    r.setRotation(degrees, 0, -1, 0, true);
    return r;
}

// The frame a bezier section arriving at next ends with.
TMatrix arrivalFrame(const TPathPointMetaLine& next) {
    return isCircle(&next) ? pathpoint::getFrame(next, -1) : rotationOf(next.posOri);
}

void addLeg(const TPathPointLink& link, TPathPlan& plan) {
    const TPathPointMetaLine& p = *link.point;
    const TPathPointMetaLine& n = *link.next;
    auto section = std::make_unique<TBezierSection>();
    section->stepCount = 100;
    // The controls are held in the space of their own point, so each pair goes through that
    // point's matrix before they meet in one section.
    section->controls = {inModel(p, p.derived.exitTangent), inModel(p, p.derived.exitControl),
                         inModel(n, n.derived.entryControl), inModel(n, n.derived.entryTangent)};
    plan.addSection(std::move(section), arrivalFrame(n));
    // A leg ends at the circle's entry tangent, so the remaining arc must be added separately.
    // Leaving a point with a negative genIndex forces it, since addFinalArc would otherwise turn
    // down a looped link.
    if (isCircle(&n)) {
        TPathPointLink nextLink;
        nextLink.point = link.next;
        nextLink.looped = link.looped;
        pathpoint::addFinalArc(nextLink, plan, p.genIndex < 0);
    }
}

}  // namespace

namespace pathpoint {

// Both turning senses of a plane share one axis, so the sense lies only in ccw and callers must
// apply it themselves. Angle 0 lies on opposite sides for the two senses. Values without a case of
// their own use the default.
void circleBasis(int cirDir, TPoint3& reference, TPoint3& axis, bool& ccw) {
    switch (cirDir) {
    case cdXyCCW:
        reference = {1, 0, 0};
        axis = {0, 0, 1};
        ccw = true;
        break;
    case cdZyCW:
        reference = {0, 0, -1};
        axis = {1, 0, 0};
        ccw = false;
        break;
    case cdZyCCW:
        reference = {0, 0, 1};
        axis = {1, 0, 0};
        ccw = true;
        break;
    default:
        reference = {-1, 0, 0};
        axis = {0, 0, 1};
        ccw = false;
        break;
    }
}

TPathPointMetaLine::Derived derive(const TPathPointMetaLine& point, const TPathPointMetaLine* prev,
                                   const TPathPointMetaLine* next) {
    TPathPointMetaLine::Derived d = TPathPointMetaLine::Derived();
    d.hasPrev = prev != nullptr;
    d.hasNext = next != nullptr;
    if (point.type != pptCircle) {
        // An ordinary point's tangents follow its own y axis whatever its neighbours are; only the
        // control distances vary.
        d.entryLineStart = {0, 15, 0};
        d.entryControl = {0, point.prevCPDist, 0};
        d.exitLineStart = {0, -15, 0};
        d.exitControl = {0, -point.nextCPDist, 0};
    } else {
        if (prev) {
            // Both calls pass the circles in path order and use the flag to say which one wants
            // its side, because the tangent depends on which circle comes first.
            if (isCircle(prev))
                circleToCircle(*prev, point, false, d);
            else
                pointToCircle(point, *prev, true, d);
        }
        if (next) {
            if (isCircle(next))
                circleToCircle(point, *next, true, d);
            else
                pointToCircle(point, *next, false, d);
        }
        // The sums in pointToCircle can pass pi, and later code compares these angles directly
        // with 0 and with each other, where a whole turn too much would look like a real
        // difference.
        d.entryAngle = wrapPi(d.entryAngle);
        d.exitAngle = wrapPi(d.exitAngle);
        const double h = point.cirR + 15;
        if (point.cirDir == cdZyCW || point.cirDir == cdZyCCW) {
            d.circleHandles[0] = {0, 0, -h};
            d.circleHandles[1] = {0, -h, 0};
            d.circleHandles[2] = {0, 0, h};
            d.circleHandles[3] = {0, h, 0};
        } else {
            d.circleHandles[0] = {-h, 0, 0};
            d.circleHandles[1] = {0, -h, 0};
            d.circleHandles[2] = {h, 0, 0};
            d.circleHandles[3] = {0, h, 0};
        }
    }
    return d;
}

// Stores the result and clears dirty, while derive changes neither point nor neighbours and so
// also suits callers that only read.
void updateDerived(TPathPointMetaLine& point, TPathPointMetaLine* prev, TPathPointMetaLine* next) {
    point.derived = derive(point, prev, next);
    point.dirty = false;
}

TMatrix getFrame(const TPathPointMetaLine& point, int side) {
    const TMatrix pos = rotationOf(point.posOri);
    if (point.type != pptCircle)
        return pos;
    TPoint3 ref, axis;
    bool ccw = false;
    circleBasis(point.cirDir, ref, axis, ccw);
    // The product applies from left to right: the roll about the direction of travel, the turn to
    // the tangent's angle, then the point's own orientation.
    if (side < 0)
        return rollRotation(point.prevYRoll) * axisRotation(axis, point.derived.entryAngle) * pos;
    if (side > 0)
        return rollRotation(point.nextYRoll) * axisRotation(axis, point.derived.exitAngle) * pos;
    // Side 0 is the frame at angle 0, blended between the rolls by how far along the arc that
    // angle lies. An arc from -pi/2 to pi/2 gives t 0.5 with ccw false, halfway between the rolls;
    // an angle off the arc takes the roll of the nearer end.
    double t = arcPosition(point, 0);
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    return slerpFrames(rollRotation(point.prevYRoll), rollRotation(point.nextYRoll), t) * pos;
}

void addFinalArc(const TPathPointLink& link, TPathPlan& plan, bool force) {
    const TPathPointMetaLine& p = *link.point;
    if (!force && (link.looped || p.genIndex >= 0))
        return;
    // Ends at angle 0 when the arc passes it, else at the exit. addToPath starts a first circle by
    // the same rule, so a loop closes where it began.
    const bool toZero = angleOnArc(p, 0);
    const double end = toZero ? 0 : p.derived.exitAngle;
    // An arc this short would add a section with practically no length.
    if (std::fabs(end - p.derived.entryAngle) < 0.001)
        return;
    TPoint3 ref, axis;
    bool ccw = false;
    circleBasis(p.cirDir, ref, axis, ccw);
    plan.addSection(arc(p, p.derived.entryAngle, end), toZero ? getFrame(p, 0) : getFrame(p, 1));
}

void addToPath(const TPathPointLink& link, TPathPlan& plan) {
    const TPathPointMetaLine& p = *link.point;
    // The sign of genIndex does not matter here; 1 and -1 both mark the first point, which has to
    // supply the start frame.
    const bool first = std::abs(p.genIndex) == 1;
    if (p.type != pptCircle) {
        if (first)
            plan.addStartFrame(rotationOf(p.posOri));
        if (link.next)
            addLeg(link, plan);
        return;
    }
    TPoint3 ref, axis;
    bool ccw = false;
    circleBasis(p.cirDir, ref, axis, ccw);
    const TMatrix pos = rotationOf(p.posOri);
    // A single circle looped onto itself has no tangents to neighbours, so it runs the full turn
    // from angle 0. Two halves give the middle a frame of its own, with half the change of roll.
    if (p.genIndex == -1 && link.looped) {
        const TMatrix r0 = rollRotation(p.prevYRoll) * pos;
        const TMatrix rMid =
            slerpFrames(rollRotation(p.prevYRoll), rollRotation(p.nextYRoll), 0.5) * axisRotation(axis, kPointPi) * pos;
        const TMatrix r2 = rollRotation(p.nextYRoll) * pos;
        plan.addStartFrame(r0);
        plan.addSection(arc(p, 0, kPointPi), rMid);
        plan.addSection(arc(p, kPointPi, 2 * kPointPi), r2);
        return;
    }
    if (first) {
        const double exit = p.derived.exitAngle;
        // Starts at the exit when the arc to it would be empty or when the incoming arc does not
        // pass angle 0; addFinalArc then ends a loop at that same exit.
        if (std::fabs(exit) < 0.001 || (link.prev && !angleOnArc(p, 0))) {
            plan.addStartFrame(getFrame(p, 1));
        } else {
            plan.addStartFrame(getFrame(p, 0));
            plan.addSection(arc(p, 0, exit), getFrame(p, 1));
        }
    } else if (link.prev) {
        plan.addSection(arc(p, p.derived.entryAngle, p.derived.exitAngle), getFrame(p, 1));
    }
    if (link.next)
        addLeg(link, plan);
}

}  // namespace pathpoint

// The length is the sum of the chords between sampled points, so (0,0,0), (3,4,0), (3,4,5) gives
// 10. Arcs come with their points ready, and only sections marked dirty are generated. Items
// without a section are bare start frames and add nothing.
double TPathPlan::sample() {
    double total = 0;
    for (TItem& item : items) {
        if (!item.section)
            continue;
        if (item.section->dirty) {
            item.section->points.clear();
            item.section->generate();
            item.section->dirty = false;
        }
        const std::vector<TPoint3>& p = item.section->points;
        for (size_t i = 1; i < p.size(); ++i)
            total += (p[i] - p[i - 1]).length();
    }
    return total;
}

// Keeps the plan's order, since each frame belongs to the end of its section. Sections are passed
// by reference and stay owned by the plan.
void TPathPlan::replay(TPath& path) {
    for (TItem& item : items) {
        if (item.section)
            path.addSection(*item.section, item.frame);
        else
            path.addFrame(item.frame, 0);
    }
}
