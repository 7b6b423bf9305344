/*
 * Samples curve sections into one polyline, lays skin segments along it, and draws them or writes
 * them out. addSection spaces the points and records a frame at each section's end; getPointAt and
 * calcSegmentFrame read these back by distance. calcNativeLength picks the segment counts,
 * scaleSegments stretches them within limits, placeSegments creates, merges and orients the
 * segments, and cutSegmentsToBudget drops a tail that costs too much. They build on each other in
 * that order through the lengths and lists kept in the path. prepSkinMeshes then fills render
 * meshes, while writeSegmentBlocks emits LDraw lines.
 */
#include "generated/path/TPath.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/TLogManager.h"
#include "foundation/TStopRequest.h"
#include "generated/TContentGenerator.h"
#include "generated/TGenPolySet.h"
#include "generated/path/TPathSkin.h"
#include "ldraw/meta/TPathMetas.h"
#include "render/TRenderMesh.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

double angleBetween(const TPoint3& a, const TPoint3& b) {
    const double la = a.length(), lb = b.length();
    // A vector without length has no direction; it counts as not bent, which lets the merging in
    // placeSegments go on.
    if (la <= 0 || lb <= 0)
        return 0;
    // Rounding can push the quotient of parallel vectors just past 1, where acos would give NaN.
    return std::acos(std::clamp(a.dot(b) / (la * lb), -1.0, 1.0));
}

TPoint3 rotated(const TPoint3& v, const TPoint3& axis, double angle) {
    TMatrix r;
    r.setRotation(angle, axis.x, axis.y, axis.z, false);
    TPoint3 out = v;
    out.rotateBy(r);
    return out;
}

}  // namespace

// Blends orientation only: a quaternion holds no position, so none is carried over from either
// frame.
TMatrix slerpFrames(const TMatrix& a, const TMatrix& b, double t) {
    TQuaternion qa, qb, q;
    qa.setFromMatrix(a);
    qb.setFromMatrix(b);
    q.slerp(qa, qb, t);
    TMatrix out;
    out.setFromQuat(q);
    return out;
}

// ---------------------------------------------------------------- sections

void TBezierSection::generate() {
    points.clear();
    const size_t n = controls.size();
    if (n == 0)
        return;
    points.push_back(controls[0]);
    if (n == 1)
        return;
    // De Casteljau's scheme for any number of controls: neighbours are blended at t until one
    // point is left. Controls at 0, 10 and 20 with t = 0.5 give 5 and 15, then 10. The blending
    // overwrites level, so it is refilled from the controls for each t.
    std::vector<TPoint3> level(n);
    for (int k = 1; k < stepCount; ++k) {
        const double t = double(k) / stepCount;
        level = controls;
        for (size_t count = n; count > 1; --count)
            for (size_t i = 0; i + 1 < count; ++i)
                level[i] = level[i] + (level[i + 1] - level[i]) * t;
        points.push_back(level[0]);
    }
    points.push_back(controls[n - 1]);
}

void TCircleSection::generate() {
    points.clear();
    double sweep;
    if (!reverse) {
        // An end not above the start wraps through the full circle: from 270 to 90 degrees the
        // sweep is 360 - 180 = 180. Equal angles therefore give a whole turn, not an empty arc.
        sweep = endAngle > startAngle ? endAngle - startAngle : 2 * kPi - (startAngle - endAngle);
    } else {
        const double s = startAngle > endAngle ? startAngle - endAngle : 2 * kPi - (endAngle - startAngle);
        sweep = -s;
    }
    // Two intervals per degree: a sweep of 90 degrees gives n = 180 and 181 points, the last
    // exactly at the end angle.
    double n = std::floor(2 * std::fabs(sweep) * 180 / kPi);
    // Below half a degree the floor is 0. Using 0.5 avoids dividing by zero in i / n and lets the
    // loop run once, for the start point.
    if (n < 0.5)
        n = 0.5;
    const TPoint3 start = reference * radius;
    for (int i = 0; i <= n; ++i)
        points.push_back(rotated(start, axis, startAngle + (i / n) * sweep));
}

// ---------------------------------------------------------------- curve

void TPath::reset() {
    length = targetLength = fixedLength = flexibleLength = nativeLength = coveredLength = achievedLength = 0;
    frames.clear();
    frameDistances.clear();
    points.clear();
    segmentGroups.clear();
    segments.clear();
    segmentsCut = false;
    hasEndPoint_ = false;
}

// Distances must not decrease from call to call, because calcSegmentFrame finds its frames by
// binary search.
void TPath::addFrame(const TMatrix& frame, double distance) {
    frames.push_back(frame);
    frameDistances.push_back(distance);
}

// Resamples the section so that point i of the path lies at distance i * step. Only the very last
// point may break this spacing, and hasEndPoint_ says whether it does. With step 1, a straight
// section from 0 to 2.5 gives 0, 1, 2 and the extra end 2.5, so length is (4 - 2) * 1 + 0.5 = 2.5.
void TPath::addSection(TPathSection& section, const TMatrix& endFrame) {
    if (section.dirty) {
        section.points.clear();
        section.generate();
        section.dirty = false;
    }
    const std::vector<TPoint3>& p = section.points;
    const size_t m = p.size();
    if (m < 1)
        return;
    if (points.empty()) {
        points.push_back(p[0]);
        hasEndPoint_ = false;
    } else if (hasEndPoint_) {
        // The extra end of the previous section is off the grid. It is dropped so that this
        // section goes on from the last grid point and the spacing stays even.
        points.pop_back();
        hasEndPoint_ = false;
    }
    TPoint3 cursor = points.back();
    double e = 0;
    if (m > 1) {
        size_t k = 1;
        while (k < m) {
            const TPoint3 toward = p[k] - cursor;
            const double d = toward.length();
            // k stays put while a full step still fits before p[k]; a nearer point is passed over,
            // so dense input does not produce dense output.
            if (d >= step && d > 0) {
                cursor += toward * (step / d);
                points.push_back(cursor);
                continue;
            }
            if (++k == m && d > 1e-9) {  // an end on the step grid is there already
                points.push_back(p[m - 1]);
                hasEndPoint_ = true;
                e = d;
            }
        }
    }
    const size_t n = points.size();
    // This is the length of the whole path so far, not of this section, so the end frame is
    // recorded at its distance from the path's start.
    length = hasEndPoint_ ? double(n - 2) * step + e : double(n - 1) * step;
    targetLength = length;
    addFrame(endFrame, length);
}

TPoint3 TPath::getPointAt(double distance) const {
    if (points.empty())
        return TPoint3(0, 0, 0);
    if (distance < 0)
        return points.front();
    // Distances within 0.01 of the end snap to the last point. The negated comparison also sends
    // NaN here, before it could become an index.
    if (!(distance + 0.01 < length) || points.size() < 2)
        return points.back();
    const double at = distance / step;
    if (!(at < double(points.size() - 1)))
        return points.back();
    const size_t i = size_t(at);
    const double a = double(i) * step;
    // The last interval may be shorter than a step and then ends at length. With step 1 and length
    // 2.5, distance 2.25 lies half-way between points 2 and 3.
    const double b = i + 2 == points.size() ? length : double(i + 1) * step;
    if (b <= a)
        return points[i + 1];
    return points[i] + (points[i + 1] - points[i]) * ((distance - a) / (b - a));
}

// Lists the dash ends at whole distances between the two limits. From 0.5 to 3.05 the result is
// 0.5, 1, 2, 3; the end at 3.05 is left out because it is less than 0.1 past the last entry.
// Limits that are not finite give an empty list.
std::vector<double> TPath::dashDistances(double fromDistance, double toDistance, int64_t maxDashes, bool* cut) {
    std::vector<double> out;
    if (cut)
        *cut = false;
    if (!std::isfinite(fromDistance) || !std::isfinite(toDistance) || maxDashes < 1)
        return out;
    // n dashes need n + 1 ends.
    const size_t limit = size_t(maxDashes) + 1;
    const double c = std::trunc(fromDistance);
    if (fromDistance - c >= 0.1)
        out.push_back(fromDistance);
    double w = c + 1;
    bool stuck = false;  // beyond 2^53 adding 1 no longer moves on
    while (w < toDistance && out.size() < limit) {
        out.push_back(w);
        stuck = w + 1 == w;
        if (stuck)
            break;
        w += 1;
    }
    const bool last = out.empty() || toDistance - out.back() >= 0.1;
    // A full list counts as cut only if something is left to add: another whole distance, or an
    // end far enough from the last entry.
    if (stuck || (out.size() >= limit && (w < toDistance || last))) {
        if (cut)
            *cut = true;
        return out;
    }
    if (last)
        out.push_back(toDistance);
    return out;
}

int64_t TPath::fallBackLineCount(double fromDistance, double toDistance) {
    if (!std::isfinite(fromDistance) || !std::isfinite(toDistance) || !(toDistance > fromDistance))
        return 1;
    // An upper bound, not the exact count: 0.5 to 3.05 gives 2 + 2 = 4, though three dashes are
    // drawn. The limit is applied while the value is still a double, as a huge one would not fit
    // the integer.
    const double whole = std::floor(toDistance - fromDistance) + 2;
    return whole < double(kMaxFallBackLines) ? int64_t(whole) : kMaxFallBackLines;
}

void TPath::generateFallBackLine(TRenderMesh& mesh, double fromDistance, double toDistance,
                                 const TLDrawColorRef& evenColour, const TLDrawColorRef& oddColour,
                                 TLogSink* log) const {
    if (!mesh.preparing()) {
        logIf(log, logLevelError,
              "Should not happen (%s), this should never happen and is probably caused by e.g. out of sync enum "
              "handling.",
              "TPath::generateFallBackLine");
        return;
    }
    bool cut = false;
    const std::vector<double> d = dashDistances(fromDistance, toDistance, kMaxFallBackLines, &cut);
    if (cut)
        logIf(log, logLevelWarning,
              "The path's fallback line would need more than %i dashes; the rest of it is not drawn.",
              int(kMaxFallBackLines));
    // Each dash joins two neighbouring distances, so fewer than two entries draw nothing. The
    // first dash takes the odd colour.
    for (size_t k = 1; k < d.size(); ++k) {
        if (k % 4096 == 0 && zstop::requested())
            return;  // the program is ending: the mesh is of no use
        mesh.addLine(TVec3(getPointAt(d[k - 1])), TVec3(getPointAt(d[k])), k % 2 ? oddColour : evenColour, false);
    }
}

// ---------------------------------------------------------------- segment groups

void TPathSegmentFitter::addSkin(TPathSkin* skin) {
    // The first skin decides for the whole group: a segment count of 0 means that distribute may
    // choose the counts. The three lists filled below share one index.
    if (skins.empty())
        flexible = skin->meta->segsCnt == 0;
    skins.push_back(skin);
    segLengths.push_back(skin->segmentLength());
    segCounts.push_back(skin->meta->segsCnt);
}

double TPathSegmentFitter::total() const {
    double t = 0;
    for (size_t i = 0; i < skins.size(); ++i)
        t += segCounts[i] * segLengths[i];
    return t;
}

// Gives every skin the same number of whole rounds, then one more segment to each in turn while at
// least 0.55 of it fits. Lengths 10 and 4 over 34 give two rounds (28); the 10 fits again as 34 >=
// 33.5, the 4 does not, and 38 is returned. The result can thus exceed the length asked for, which
// scaling later evens out where the skins allow it.
double TPathSegmentFitter::distribute(double length) {
    if (skins.empty())
        return 0;
    double s = 0;
    for (double l : segLengths)
        s += l;
    const double raw = s > 0 ? length / s : 0;
    // The limit comes before the cast, since a very short segment could give a quotient too large
    // for an int.
    const int n = raw > 0 ? int(std::min(raw, double(TPath::kMaxSegments))) : 0;
    double covered = n * s;
    for (int& count : segCounts)
        count = n;
    for (size_t j = 0; j < skins.size(); ++j) {
        if (!(length >= covered + 0.55 * segLengths[j]))
            break;
        ++segCounts[j];
        covered += segLengths[j];
    }
    return covered;
}

bool TPathSegmentFitter::scale(double length) {
    double remainingNative = total();
    double remainingTarget = length;
    bool changed = false;
    for (size_t i = 0; i < skins.size(); ++i) {
        double minimum = 0, maximum = 0;
        if (!skins[i]->getSegmentSizeRange(minimum, maximum))
            continue;
        const int c = segCounts[i];
        if (c <= 0)
            continue;
        const double d = c * segLengths[i];
        const double e = remainingNative <= 0 ? 0 : d / remainingNative * remainingTarget;
        // The share is held within what the skin's segments can take: four segments allowed up to
        // 11 each, asked to fill 50, stop at 44.
        const double f = e < c * minimum ? c * minimum : std::min(e, c * maximum);
        if (std::fabs(d - f) >= 0.01) {
            segLengths[i] = f / c;
            // What was actually reached is subtracted, not what was wanted, so the following skins
            // take up the difference.
            remainingNative -= d;
            remainingTarget -= f;
            changed = true;
        }
    }
    return changed;
}

// Takes one segment from each skin in turn: counts of 3 and 2 give A B A B A. The distance runs on
// from group to group, so each segment starts where the one before ended.
void TPathSegmentFitter::createSegments(TPath& path, double& distance) {
    // A copy is counted down because total() still needs segCounts.
    std::vector<int> left = segCounts;
    for (bool appended = true; appended;) {
        appended = false;
        for (size_t i = 0; i < skins.size(); ++i) {
            if (left[i] <= 0)
                continue;
            if (path.segments.size() >= TPath::kMaxSegments) {
                path.segmentsCut = true;
                return;
            }
            --left[i];
            auto segment = std::make_unique<TPathSegment>();
            segment->skin = skins[i];
            segment->startDistance = distance;
            distance += segLengths[i];
            segment->endDistance = distance;
            path.segments.push_back(std::move(segment));
            appended = true;
        }
    }
}

void TPathSegment::updatePoints(const TPath& path) {
    startPoint = path.getPointAt(startDistance);
    endPoint = path.getPointAt(endDistance);
    direction = endPoint - startPoint;
}

// Expects the segment directly after this one. The points between are given up: the merged segment
// runs straight from the old start to the new end.
void TPathSegment::mergeWith(const TPathSegment& next) {
    endDistance = next.endDistance;
    endPoint = next.endPoint;
    direction = endPoint - startPoint;
}

// ---------------------------------------------------------------- lengths and placement

void TPath::calcNativeLength() {
    fixedLength = flexibleLength = 0;
    int flexibles = 0;
    for (const auto& group : segmentGroups) {
        if (group->flexible)
            ++flexibles;
        else
            fixedLength += group->total();
    }
    for (const auto& group : segmentGroups) {
        if (!group->flexible)
            continue;
        // Each flexible group is offered an equal part of what is still open, so one group's
        // rounding is made up by the next. With 80 open, two groups and segments of 15, the first
        // is offered 40 and takes 45, the second is offered 35 and takes 30.
        flexibleLength += group->distribute((targetLength - fixedLength - flexibleLength) / flexibles);
        --flexibles;
    }
    nativeLength = fixedLength + flexibleLength;
}

void TPath::scaleSegments(bool& scaled, bool& truncated) {
    scaled = truncated = false;
    if (std::fabs(targetLength - nativeLength) < 0.1) {
        coveredLength = achievedLength = targetLength;
        return;
    }
    double remainingTarget = targetLength, remainingNative = nativeLength, reached = 0;
    for (const auto& group : segmentGroups) {
        const double t = group->total();
        // Groups share the remaining target by their native length. For native lengths 60 and 40
        // and a target of 110, the first is asked for 66; if it stops at 63, the second is asked
        // for 47.
        const double want = remainingNative > 0 ? remainingTarget * t / remainingNative : 0;
        if (group->scale(want)) {
            scaled = true;
            const double now = group->total();
            reached += now;
            remainingTarget -= now;
        } else {
            reached += t;
            remainingTarget -= t;
        }
        remainingNative -= t;
    }
    if (std::fabs(targetLength - reached) < 0.1) {
        coveredLength = achievedLength = targetLength;
    } else {
        // The skins' limits kept the target out of reach. The segments may end short of it or
        // beyond it, but the covered part never counts past the target.
        achievedLength = reached;
        coveredLength = std::min(targetLength, reached);
        truncated = true;
    }
}

// Builds axes for a segment from its direction and the two path frames around its start. The y
// axis points against the direction and is kept exactly; x and z are blended from the frames and
// made square to it. Without path frames the frame is left as it was, though runningDistance still
// moves on.
void TPath::calcSegmentFrame(const TPathSegment& segment, double& runningDistance, TMatrix& frame) const {
    TPoint3 y = -segment.direction;
    y.normalize();
    const double r = runningDistance;
    runningDistance += segment.endDistance - segment.startDistance;
    if (frames.empty())
        return;
    // The first frame from the second on that is not before r (the last when none).
    size_t k = frames.size() - 1;
    // The search starts at the second frame so that a distance of 0 still has a frame on either
    // side.
    if (frames.size() > 1) {
        const auto first = frameDistances.begin() + 1, last = frameDistances.begin() + std::ptrdiff_t(frames.size());
        const auto at = std::lower_bound(first, last, r);
        if (at != last)
            k = size_t(at - frameDistances.begin());
    }
    const TMatrix& f0 = frames[k > 0 ? k - 1 : 0];
    const TMatrix& f1 = frames[k];
    const double d0 = frameDistances[k > 0 ? k - 1 : 0], d1 = frameDistances[k];
    const double w = d1 > d0 ? (r - d0) / (d1 - d0) : 1.0;  // two frames at one distance: the later one
    const TPoint3 x0 = f0.row(0), x1 = f1.row(0), z0 = f0.row(2), z1 = f1.row(2);
    const TPoint3 xi = (x0 * (1 - w) + x1 * w).normalized();
    const TPoint3 zi = (z0 * (1 - w) + z1 * w).normalized();
    // An axis that turns round between the frames has no usable blend. Its weight falls from 2
    // when parallel to 0 when opposed, so for a half turn about x only the x axes decide.
    const double wz = std::fabs(z0.dot(z1) + 1), wx = std::fabs(x0.dot(x1) + 1);
    // The double cross products strip the part along y from the blended z and x; each result then
    // yields the other axis.
    const TPoint3 zp = y.cross(zi).cross(y);
    const TPoint3 xz = y.cross(zp);
    const TPoint3 xp = y.cross(xi.cross(y));
    const TPoint3 zx = xp.cross(y);
    const TPoint3 x = (xz * wz + xp * wx).normalized();
    const TPoint3 z = (zp * wz + zx * wx).normalized();
    for (int c = 0; c < 3; ++c) {
        frame.m[0][c] = c == 0 ? x.x : c == 1 ? x.y : x.z;
        frame.m[1][c] = c == 0 ? y.x : c == 1 ? y.y : y.z;
        frame.m[2][c] = c == 0 ? z.x : c == 1 ? z.y : z.z;
    }
}

void TPath::placeSegments(int& countBefore, int& countAfter) {
    double distance = 0;
    for (const auto& group : segmentGroups)
        group->createSegments(*this, distance);
    countBefore = int(segments.size());

    // Merging nearly straight runs of one skin.
    double r = 0;
    TPoint3 prevDir, prevRoll;
    TPathSkin* current = nullptr;
    double dirLimit = 0, rollLimit = 0;
    int mergeCount = 1;
    bool canMerge = true;
    auto takeLimits = [&](TPathSkin* skin) {
        // Limits below 1 and 5 degrees are raised to those values, so nearly straight runs merge
        // even when the skin sets 0.
        dirLimit = std::max(1.0, skin->meta->segsMrgAng) * kPi / 180;
        rollLimit = std::max(5.0, skin->meta->segsMrgRollAng) * kPi / 180;
    };
    size_t i = 0;
    std::vector<std::unique_ptr<TPathSegment>> kept;
    kept.reserve(segments.size());
    for (size_t s = 0; s < segments.size(); ++s) {
        std::unique_ptr<TPathSegment>& seg = segments[s];
        seg->updatePoints(*this);
        TMatrix scratch;
        calcSegmentFrame(*seg, r, scratch);
        const TPoint3 roll = scratch.column(1);
        if (kept.empty()) {
            prevDir = seg->direction;
            prevRoll = roll;
            current = seg->skin;
            takeLimits(current);
            mergeCount = 1;
            canMerge = true;
            kept.push_back(std::move(seg));
            ++i;
            continue;
        }
        if (seg->skin != current) {
            takeLimits(seg->skin);
            mergeCount = 1;
        } else {
            const int maxMerge = seg->skin->meta->segsMaxMerge;
            // prevDir and prevRoll belong to the first segment of the run, as merging skips their
            // update. Slow bends therefore add up: with a limit of 1 degree and 0.4 per segment,
            // the third still merges at 0.8 and the fourth starts anew at 1.2.
            if (canMerge && (maxMerge == 0 || maxMerge > mergeCount) &&
                angleBetween(seg->direction, prevDir) < dirLimit && angleBetween(roll, prevRoll) < rollLimit) {
                kept.back()->mergeWith(*seg);
                ++mergeCount;
                if (maxMerge >= 1 && mergeCount >= maxMerge) {
                    mergeCount = 1;
                    // The run is full, so the next segment must start a new one, which allows
                    // merging again.
                    canMerge = false;
                }
                continue;
            }
        }
        prevDir = seg->direction;
        prevRoll = roll;
        current = seg->skin;
        canMerge = true;
        kept.push_back(std::move(seg));
        ++i;
    }
    segments = std::move(kept);
    countAfter = int(segments.size());

    // Frames: each segment's own, and the joints half-way between neighbours.
    r = 0;
    // Merging changed the directions, so frames are computed afresh from distance 0. All are
    // needed before the next loop, which blends each with its successor.
    std::vector<TMatrix> own(segments.size());
    for (size_t c = 0; c < segments.size(); ++c)
        calcSegmentFrame(*segments[c], r, own[c]);
    TMatrix previousEnd = frames.empty() ? TMatrix() : frames.front();
    for (size_t c = 0; c < segments.size(); ++c) {
        TPathSegment& seg = *segments[c];
        // Each segment starts with the frame its predecessor ended with, so neighbours meet
        // without a twist.
        seg.startFrame = previousEnd;
        seg.frame = own[c];
        if (c + 1 < segments.size()) {
            seg.endFrame = slerpFrames(own[c], own[c + 1], 0.5);
        } else if (length - 0.1 <= coveredLength) {
            seg.endFrame = frames.empty() ? TMatrix() : frames.back();
        } else {
            // The segments stop before the path does, so the path's last frame would be wrong
            // here. A short probe just past the covered part supplies the orientation at that
            // place.
            TPathSegment probe;
            probe.startDistance = coveredLength;
            probe.endDistance = std::min(length, coveredLength + step);
            probe.updatePoints(*this);
            double pr = coveredLength;
            TMatrix end;
            calcSegmentFrame(probe, pr, end);
            seg.endFrame = end;
        }
        previousEnd = seg.endFrame;
    }
}

bool TPath::cutSegmentsToBudget() {
    int64_t primitives = 0;
    for (size_t i = 0; i < segments.size(); ++i) {
        const TPathSkin* skin = segments[i]->skin;
        const TRenderMesh* donor = skin->state == TPathSkin::dsReady ? skin->donorMesh.get() : nullptr;
        const int64_t own = donor ? int64_t(donor->triangleCount()) + donor->quadCount() + donor->lineCount() +
                                        donor->conLineCount()
                                  : 0;
        // A segment counts with its donor's primitives, but at least with the fixed minimum, so
        // cheap or unready skins use up the budget too.
        primitives += std::max<int64_t>(kSegmentPrimitives, own);
        if (primitives > kMaxSkinPrimitives) {
            // The segment that exceeds the budget goes as well, along with all after it, and
            // coveredLength moves back to the end of the last one kept.
            segments.resize(i);
            segmentsCut = true;
            coveredLength = segments.empty() ? 0 : segments.back()->endDistance;
            return true;
        }
    }
    return false;
}

// The pointers stay owned by the path and dangle once reset() drops the groups.
void TPath::listSegmentGroups(std::vector<TPathSegmentFitter*>& list) const {
    list.clear();
    for (const auto& group : segmentGroups)
        list.push_back(group.get());
}

bool TPath::prepSkinMeshes(TRenderMesh* mesh, TLDSubFile* owner, const TRenderMeshSettings& settings,
                           const std::function<const TLDrawColor*(int)>& colourOf, bool& certified, TLogSink* log) {
    std::vector<TPathSkin*> own;  // skins that fill a mesh of their own
    for (const auto& group : segmentGroups)
        for (TPathSkin* skin : group->skins) {
            skin->releaseSkinMesh();
            if (skin->state != TPathSkin::dsReady || skin->segmentCount == 0)
                continue;
            ++skin->meta->meshRevision;  // a new shape: exporters name it anew
            // Only ready skins with segments have a say, and the flag is never set back to true.
            certified = certified && skin->donorCertified;
            if (skin->meta->donPlace == sdpDeform) {
                skin->beginMesh(skin->segmentCount, owner, settings, log);
                own.push_back(skin);
            }
        }
    for (size_t i = 0; i < segments.size(); ++i) {
        if (i % 64 == 0 && zstop::requested())
            return false;  // the program is ending: the mesh is of no use
        TPathSegment& seg = *segments[i];
        if (seg.skin->state == TPathSkin::dsReady)
            seg.skin->addSegment(*this, i, mesh, nullptr, log);
        else if (mesh)
            mesh->addLine(TVec3(seg.startPoint), TVec3(seg.endPoint), TLDrawColorRef(i % 2 ? 15 : 1), false);
    }
    for (TPathSkin* skin : own)
        if (skin->skinMesh && skin->finishBent() && mesh)
            mesh->addInstance(skin->skinMesh.get(), TMatrix(), colourOf(skin->meta->donCol), false);
    return true;
}

void TPath::writeSegmentBlocks(TContentGenerator& out, int colourCode, bool onlyThisColour, TLogSink* log) {
    if (segments.empty())
        return;
    out.addComment(TString("Segments"));
    TGenPolySet poly;
    for (size_t i = 0; i < segments.size(); ++i) {
        TPathSegment& seg = *segments[i];
        if (seg.skin->state != TPathSkin::dsReady || (onlyThisColour && seg.skin->meta->donCol != colourCode))
            continue;
        poly.clear();
        // With no mesh and a polygon set given, the segment is gathered for writing; the set is
        // emptied each time so that no segment repeats the one before.
        seg.skin->addSegment(*this, i, nullptr, &poly, log);
        if (!poly.subfiles.empty()) {
            for (size_t r = 0; r < poly.subfiles.size(); ++r)
                out.addRefLine(poly.colours[r], poly.matrices[r], poly.names[r], poly.inverts[r]);
        } else if (!poly.polygons.empty()) {
            // The number counts all segments of the path from 1, so segments skipped for their
            // colour or skin leave gaps in the numbering.
            out.addComment(TString((" Segment " + std::to_string(i + 1) +
                                    ", this block is (recursively) generated from \"" +
                                    seg.skin->meta->partRef.writtenName().toUtf8() + "\"")
                                       .c_str()));
            out.addPolySetLines(poly);
            out.addEmptyLine();
        }
    }
}
