/*
 * Builds the triangles and outline points of a box-shaped guide marker from six lengths, and
 * handles its text properties, picking, rectangle selection and handle dragging. The lengths and
 * the placement matrix are the source data; mesh, bounds and drawing are derived from them and
 * refreshed on demand through three dirty flags. A drag runs as press, moves and release: press
 * records the starting lengths, each move computes new ones from that record and stores them
 * through setLength, and release ends the drag. The mesh stays in the marker's own space, so hit
 * and frustum tests push the placement before using it, while the bounds already include it.
 */
#include "ldraw/meta/TMarkerMetaLine.h"

#include <algorithm>
#include <cmath>

#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

const TString posOriKey("posOri");
const TString lengthsKey("lengths");
const TString isTempKey("isTemp");
const TString markerMetaLineNameKey("name");
// Serves both as the reset value before reading and as the default handed to the store for the
// lengths key.
const int defaultLengths[6] = {30, 30, 30, 30, 30, 30};

TVec3 axisVec(int axis) {
    return TVec3(axis == 0 ? 1.f : 0.f, axis == 1 ? 1.f : 0.f, axis == 2 ? 1.f : 0.f);
}

// The direction of a unit vector along an axis: 0..5.
TVec3 dirVec(int direction) { return axisVec(direction / 2) * (direction % 2 ? 1.f : -1.f); }

// The normal follows from the order of the corners, so swapping two of them turns it round.
TMarkerTri tri(const TVec3& a, const TVec3& b, const TVec3& c) {
    TMarkerTri t{{a, b, c}, {}};
    t.normal.setTriNormal(a, b, c);
    return t;
}

// For the flat frame, where all triangles of a plane share one normal whatever their corner order.
TMarkerTri tri(const TVec3& a, const TVec3& b, const TVec3& c, const TVec3& normal) {
    return TMarkerTri{{a, b, c}, normal};
}

}  // namespace

TPoint3 markerAxisDirection(int direction) {
    if (direction < 0 || direction > 5)
        return TPoint3();
    return TPoint3(dirVec(direction));
}

// Edge ids come in pairs per direction, matching the index 2 * d + k used in build: 6107 gives 7 /
// 2 = 3, which is +Y. The pair's parity is lost here, so dragHandle reads it from the id itself.
int markerHandleDirection(int id) {
    if (id >= markerFaceHandleId && id < markerFaceHandleId + 6)
        return id - markerFaceHandleId;
    if (id >= markerEdgeHandleId && id < markerEdgeHandleId + 12)
        return (id - markerEdgeHandleId) / 2;
    return -1;
}

// ---- mesh ----

void TMarkerMesh::build(const int lengths[6]) {
    // Plane p holds the axes u and v; its loop runs +u, +v, -u, -v, ten points an arm: the inner
    // corner, the shaft end, the barb and the arrow tip at the face.
    static const int planeAxes[3][3] = {{1, 2, 0}, {2, 0, 1}, {0, 1, 2}};  // u, v, normal axis
    // Each pair is an offset along the arm, counted from its length, and an offset across it. With
    // a length of 30, {-8, -2} lies 22 out and 2 to the side, and {0, 0} is the tip at 30. Nine
    // points plus the inner corner make ten an arm, which fills loopPoints exactly; a change here
    // must keep that sum.
    static const float armPoints[9][2] = {{-8, -2}, {-8, -6}, {-6, -6}, {-2, -2}, {0, 0},
                                          {-2, 2},  {-6, 6},  {-8, 6},  {-8, 2}};
    for (int p = 0; p < 3; ++p) {
        const TVec3 u = axisVec(planeAxes[p][0]);
        const TVec3 v = axisVec(planeAxes[p][1]);
        const TVec3 arms[4] = {u, v, -u, -v};
        // Maps each arm to its index in lengths: 2 * axis + 1 for the positive side, 2 * axis for
        // the negative. For p = 0 the arms Y, Z, -Y, -Z read lengths 3, 5, 2 and 4.
        const int armDirs[4] = {2 * planeAxes[p][0] + 1, 2 * planeAxes[p][1] + 1, 2 * planeAxes[p][0],
                                2 * planeAxes[p][1]};
        TVec3* out = outline + p * loopPoints;
        TMarkerTri* cross = frame + p * 10;
        // The frame's normals: (-1, 0, 0), (0, 1, 0), (0, 0, -1) for the planes X, Y and Z = 0.
        const TVec3 normal = axisVec(planeAxes[p][2]) * (p == 1 ? 1.f : -1.f);
        // Two triangles cover the central 4 by 4 square; with two more for each of the four shafts
        // they use up the ten slots of this plane.
        cross[0] = tri(u * 2 + v * 2, -u * 2 + v * 2, -u * 2 - v * 2, normal);
        cross[1] = tri(u * 2 + v * 2, -u * 2 - v * 2, u * 2 - v * 2, normal);
        for (int arm = 0; arm < 4; ++arm) {
            const TVec3 a = arms[arm];
            const TVec3 b = arms[(arm + 1) % 4];  // a turned a quarter towards the next arm
            const float len = float(lengths[armDirs[arm]]);
            *out++ = a * 2 - b * 2;
            for (const auto& pt : armPoints)
                *out++ = a * (len + pt[0]) + b * pt[1];
            // The shaft runs from the central square to 8 short of the face, where the arrow head
            // begins. The minimum of 18 in setLength leaves it at least 8 long.
            const TVec3 s0 = a * 2 - b * 2, s1 = a * (len - 8) - b * 2, s2 = a * (len - 8) + b * 2,
                        s3 = a * 2 + b * 2;
            cross[2 + 2 * arm] = tri(s0, s1, s2, normal);
            cross[3 + 2 * arm] = tri(s0, s2, s3, normal);
        }
    }
    for (int d = 0; d < 6; ++d) {
        const int axis = d / 2;
        const TVec3 a = dirVec(d);
        const TVec3 b = axisVec((axis + 1) % 3);
        const TVec3 c = axisVec((axis + 2) % 3);
        const float len = float(lengths[d]);
        // Face handle: a pyramid from the face towards the origin.
        const TVec3 tip = a * len;
        const TVec3 base = a * (len - 8);
        // The corners go round the base square in order, so neighbours q[k] and q[(k + 1) % 4]
        // share a side with the tip.
        const TVec3 q[4] = {base + b * 6 + c * 6, base - b * 6 + c * 6, base - b * 6 - c * 6, base + b * 6 - c * 6};
        for (int k = 0; k < 4; ++k)
            faceHandles[d][k] = tri(tip, q[k], q[(k + 1) % 4]);
        faceHandles[d][4] = tri(q[0], q[2], q[1]);
        faceHandles[d][5] = tri(q[0], q[3], q[2]);
        // Edge handles: a small tetrahedron beside the shaft, towards b (even) and c (odd).
        for (int k = 0; k < 2; ++k) {
            const TVec3 side = k == 0 ? b : c;
            const TVec3 up = k == 0 ? c : b;
            // The handle sits 12 back from the face and 6 off the shaft's axis, so it moves along
            // with the face when the length changes.
            const TVec3 centre = a * (len - 12) + side * 6;
            const TVec3 v0 = centre + a * 2, v1 = centre - a * 2 + side * 2, v2 = centre - a * 2 - side * 2,
                        v3 = centre + up * 2;
            TMarkerTri* t = edgeHandles[2 * d + k];
            t[0] = tri(v0, v1, v2);
            t[1] = tri(v0, v3, v1);
            t[2] = tri(v1, v3, v2);
            t[3] = tri(v2, v3, v0);
        }
    }
}

// ---- the line ----

TMarkerMetaLine::TMarkerMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile)
    : TZarvoMetaLine(file, text, subFile, metaMarker, false) {
    // The lengths still hold their initial 30s here, so this mesh fits only the defaults; code
    // that sets lengths directly afterwards has to raise meshDirty.
    mesh_.build(lengths);
    meshDirty = false;
}

std::unique_ptr<TLDLineBase> TMarkerMetaLine::clone(const TMatrix* matrix, TLDrawColor* color, TLDFile* toFile,
                                                    TLDSubFile* toSubFile) const {
    (void)color;
    auto copy = std::make_unique<TMarkerMetaLine>(toFile, TString(), toSubFile);
    copy->isTemp = isTemp;
    // A given matrix replaces the placement outright; it is not combined with posOri.
    copy->posOri = matrix ? *matrix : posOri;
    std::copy(lengths, lengths + 6, copy->lengths);
    copy->name = name;
    // The constructor built the copy's mesh for the default lengths and cleared the flag, so
    // without this the copy would show the wrong size.
    copy->meshDirty = true;
    copy->clearText();
    return copy;
}

std::unique_ptr<TLDLineBase> TMarkerMetaLine::newDefault(bool plain, TLDFile* toFile, TLDSubFile* toSubFile) const {
    (void)plain;
    auto made = std::make_unique<TMarkerMetaLine>(toFile, TString(), toSubFile);
    // Only the temporary flag carries over; placement, lengths and name start from their defaults.
    made->isTemp = isTemp;
    return made;
}

const TMarkerMesh& TMarkerMetaLine::mesh() {
    if (meshDirty) {
        mesh_.build(lengths);
        meshDirty = false;
    }
    return mesh_;
}

const TBoundBox& TMarkerMetaLine::bounds() {
    if (boundsDirty) {
        // Even indices hold the distances to the negative sides, hence the minus signs: lengths 30
        // and 40 for X span -30 to 40. The box is then moved by posOri, so setMatrix must
        // invalidate it as well as a length change.
        bounds_.setBox(TVec3(float(-lengths[0]), float(-lengths[2]), float(-lengths[4])),
                       TVec3(float(lengths[1]), float(lengths[3]), float(lengths[5])));
        bounds_.transform(posOri);
        boundsDirty = false;
    }
    return bounds_;
}

bool TMarkerMetaLine::getBounds(const TBoundBox*& out) {
    out = &bounds();
    return true;
}

bool TMarkerMetaLine::getTransformedBounds(TBoundBox& out, const TMatrix* matrix) {
    out.clear();
    // The marker's own placement applies first, then the caller's matrix. The cached bounds_ stays
    // untouched, so a call with a matrix does not disturb bounds().
    const TMatrix m = matrix ? posOri * *matrix : posOri;
    for (int d = 0; d < 6; ++d) {
        TPoint3 p = markerAxisDirection(d) * double(lengths[d]);
        p.transform(m);
        out.addPoint(p);
    }
    return true;
}

void TMarkerMetaLine::getDescription(TString& out) const {
    out = TString(isTemp ? "Zarvo temporary marker meta." : "Zarvo permanent marker meta.");
}

bool TMarkerMetaLine::isAllowedInSubFile(const TLDSubFile* s, TString* error) const {
    if (!s)
        return true;
    const TLDFile* f = s->file();
    // A null subfile has already been accepted above. The path and spring test counts only when
    // the file is known and is not header-only, while a part-level or missing subfile is refused
    // even without a file.
    const bool refused = s->isPartLevel() ||
                         (f && !f->headerOnly() && (s->isPathSubFile() || s->isSpringSubFile())) ||
                         (f && isTemplateLocation(f->locationKind())) || s->loadState() == lsMissing;
    if (refused && error)
        *error = TString("This kind of item is only allowed in models.");
    return !refused;
}

// Placement does not enter the mesh, which is in the marker's own space, so only the bounds flag
// is handed over.
void TMarkerMetaLine::setMatrix(const TMatrix& matrix) { writePlacement(posOri, matrix, boundsDirty, true); }

bool TMarkerMetaLine::showPropsDialog(TEditManagerSession* session) {
    return ldservices::runLineDialog("runMarkerPropsDlg", this, session, TString("Marker/ selection properties"));
}


void TMarkerMetaLine::parseProperty(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) {
    (void)log;
    // Old values are cleared first so that keys absent from the text do not leave the previous
    // state behind.
    if (reading) {
        isTemp = false;
        name.clear();
        std::copy(defaultLengths, defaultLengths + 6, lengths);
    }
    store.ioMatrix(reading, posOriKey, posOri, TMatrix(), false, getDecimals(forFile));
    store.ioIntArray(reading, lengthsKey, lengths, 6, defaultLengths, " ");
    if (reading || forFile)
        store.ioBool(reading, isTempKey, isTemp, false);
    else
        store.remove(isTempKey);
    store.ioString(reading, markerMetaLineNameKey, name, TString());
    // Reading may change both lengths and placement, so every derived item is stale.
    if (reading) {
        meshDirty = true;
        listDirty = true;
        boundsDirty = true;
    }
}

// Each flag has its own consumer that clears it: mesh(), takeOutlineState() and bounds(). All
// three must be raised together, or one of them would keep showing the old size.
void TMarkerMetaLine::lengthsChanged() {
    meshDirty = true;
    listDirty = true;
    boundsDirty = true;
}

bool TMarkerMetaLine::setLength(int direction, int value) {
    TLDLineWrite write(*this, ckContent);
    if (direction < 0 || direction > 5)
        return false;
    // Clamping comes before the comparison, so asking for 5 when the length is already 18 counts
    // as no change and sends no notification.
    value = std::max(value, minDragLength);
    if (lengths[direction] == value)
        return false;
    lengths[direction] = value;
    lengthsChanged();
    markChanged();
    notifyChanged(true);
    return true;
}

// Finds how far out along a direction the mouse is, in the marker's own units. The axis is carried
// into view space, the mouse is projected onto it, and the point is brought back by the inverse
// matrix and measured against the axis. For -X, a point at x = -45.7 gives 45; a mouse on the
// opposite side gives a negative number.
int TMarkerMetaLine::mouseDistance(TMarkerDragView& view, const TMatrix& absolute, int direction) const {
    const TMatrix m = posOri * absolute;
    TPoint3 dir = markerAxisDirection(direction);
    dir.rotateBy(m);
    TPoint3 onLine = view.mouseOnLine(m.pos(), dir);
    TMatrix back = m;
    back.invert();
    onLine.transform(back);
    const double g = onLine.dot(markerAxisDirection(direction));
    // A NaN or infinite result cannot be converted to int, and the clamp below keeps finite values
    // within int range for the same reason.
    if (!std::isfinite(g))
        return 0;
    return int(std::clamp(std::trunc(g), -1e9, 1e9));
}

void TMarkerMetaLine::dragHandle(TMarkerDragView& view, TMarkerDragEvent& event, const TMatrix& absolute,
                                 bool& changed) {
    // The highlighted handle follows the mouse on every event, while dragHandleId stays fixed from
    // press to release, so a drag goes on when the mouse slips off its handle.
    const int hot = view.hotPickId();
    if (hot != hotHandle) {
        hotHandle = hot;
        listDirty = true;
        changed = true;
    }
    switch (event.kind) {
    case TMarkerDragEvent::press: {
        const int d = hotHandle > 0 ? markerHandleDirection(hotHandle) : -1;
        if (d < 0)
            return;
        // Keeps the length from jumping at the first move: with length 30 and the mouse at 26 the
        // offset is 4, so moving to 36 gives 40.
        dragOffset = lengths[d] - mouseDistance(view, absolute, d);
        std::copy(lengths, lengths + 6, savedLengths);
        dragHandleId = hotHandle;
        event.handled = true;
        return;
    }
    case TMarkerDragEvent::move: {
        const int d = markerHandleDirection(dragHandleId);
        if (d < 0)
            return;
        const int c = mouseDistance(view, absolute, d) + dragOffset;
        // Growth is measured from the lengths at press, not from the current ones, so successive
        // moves do not add up. If the dragged length goes from 30 to 40, a saved 50 becomes 60, or
        // 40 with the modifier.
        const int grow = c - savedLengths[d];
        bool any = false;
        if (dragHandleId < markerEdgeHandleId) {
            any = setLength(d, c);
        } else if ((dragHandleId - markerEdgeHandleId) % 2) {
            for (int i = 0; i < 6; ++i)
                any = setLength(i, event.modifier ? c : savedLengths[i] + grow) || any;
        } else {
            // Clearing and setting the lowest bit gives both sides of the axis: d = 3 yields 2 and
            // 3.
            for (int i = d & ~1; i <= (d | 1); ++i)
                any = setLength(i, event.modifier ? c : savedLengths[i] + grow) || any;
        }
        if (any)
            changed = true;
        event.handled = true;
        return;
    }
    case TMarkerDragEvent::release:
        event.handled = true;
        // With -1 here markerHandleDirection finds no handle, so later moves are ignored until the
        // next press.
        dragHandleId = -1;
        return;
    default:
        return;
    }
}

bool TMarkerMetaLine::hitTest(TMarkerHitTester& tester) {
    // bounds() already includes posOri, so this test must come before the matrix is pushed.
    if (!tester.passesBounds(bounds()))
        return false;
    const TMarkerMesh& m = mesh();
    // A marker reached through a reference reports its handles under id 0, so they can be picked
    // but not dragged.
    const bool ownHandles = tester.isTopObject(this);
    tester.pushMatrix(posOri);
    bool handleHit = false;
    for (int d = 0; d < 6; ++d)
        for (const TMarkerTri& t : m.faceHandles[d])
            handleHit = tester.testTriangle(t.p[0], t.p[1], t.p[2], ownHandles ? markerFaceHandleId + d : 0) ||
                        handleHit;
    for (int j = 0; j < 12; ++j)
        for (const TMarkerTri& t : m.edgeHandles[j])
            handleHit = tester.testTriangle(t.p[0], t.p[1], t.p[2], ownHandles ? markerEdgeHandleId + j : 0) ||
                        handleHit;
    bool frameHit = false;
    for (const TMarkerTri& t : m.frame)
        frameHit = tester.testTriangle(t.p[0], t.p[1], t.p[2], 0) || frameHit;
    tester.popMatrix();
    return frameHit || handleHit;
}

bool TMarkerMetaLine::intersectsFrustum(TMarkerFrustum& frustum, const TMatrix* matrix) {
    if (frustum.testsLinesSingly())
        return false;
    const TBoundBox& box = bounds();
    TPoint3 origin = posOri.pos();
    if (matrix)
        origin.transform(*matrix);
    if (!frustum.sphereInside(origin, box.extDiameter() / 2))
        return false;
    if (matrix)
        frustum.pushMatrix(*matrix);
    bool inside = false;
    // The box is in the space of the caller's matrix and the outline points are in the marker's
    // own, so the box is checked before posOri is pushed. One outline point inside is enough to
    // select the marker.
    if (!frustum.culls(box)) {
        const TMarkerMesh& m = mesh();
        frustum.pushMatrix(posOri);
        for (const TVec3& p : m.outline)
            if (frustum.pointInside(p)) {
                inside = true;
                // Leaves only the loop, not the method, so that both pushed matrices are popped
                // again.
                break;
            }
        frustum.popMatrix();
    }
    if (matrix)
        frustum.popMatrix();
    return inside;
}

// With outline off the mode counts as 0. Going from off to mode 2 answers true once; the same call
// repeated answers false unless listDirty was raised in between. The flag is cleared here, so the
// caller must rebuild when told to.
bool TMarkerMetaLine::takeOutlineState(int mode, bool outline) {
    const int wanted = outline ? mode : 0;
    const bool stateChanged = wanted != outlineMode;
    outlineMode = wanted;
    const bool rebuild = stateChanged || listDirty;
    listDirty = false;
    return rebuild;
}
