// "!ZARVO MARKER": a named box-shaped guide object placed in a model, moved like a part and
// resized with handles. A permanent marker is saved; a temporary one lives only in memory.
//
// The marker keeps its geometry (TMarkerMesh), its bounds and the state of its handles; the
// render layer draws the mesh and drives picking, selection and handle drags through the small
// interfaces below.
#pragma once

#include <cstdint>

#include "foundation/TBoundVolume.h"
#include "foundation/TMatrix.h"
#include "foundation/TVector.h"
#include "ldraw/meta/TZarvoMetaLine.h"

// Directions 0..5: -X, +X, -Y, +Y, -Z, +Z.
TPoint3 markerAxisDirection(int direction);

// Pick ids of the handles.
constexpr int markerFaceHandleId = 6000;  // + direction
constexpr int markerEdgeHandleId = 6100;  // + j, j = 0..11: even moves both faces of an axis, odd scales all
// The direction a handle id drags along; -1 for an id that is no handle.
int markerHandleDirection(int id);

struct TMarkerTri {
    TVec3 p[3];
    TVec3 normal;
};

// The marker's geometry in its own space, built from the six lengths: three closed outline loops
// of 40 points (planes X = 0, Y = 0, Z = 0, in that order), an arrow from the origin to each face;
// a pyramid face handle at each face; two small edge handles per direction; and the frame, the
// cross of the arrow shafts, ten triangles in each plane.
struct TMarkerMesh {
    static constexpr int loopPoints = 40;
    static constexpr int outlineCount = 3 * loopPoints;

    void build(const int lengths[6]);

    TVec3 outline[outlineCount];
    TMarkerTri faceHandles[6][6];
    TMarkerTri edgeHandles[12][4];
    TMarkerTri frame[30];
};

// The picking code as the marker uses it. Triangles are given in the space of the last pushed
// matrix.
class TMarkerHitTester {
public:
    virtual ~TMarkerHitTester() = default;
    // The tester's bounding test of a box in the current space.
    virtual bool passesBounds(const TBoundBox& box) = 0;
    virtual void pushMatrix(const TMatrix& matrix) = 0;
    virtual void popMatrix() = 0;
    // Registers a hit of the triangle under the pick id; answers whether it hit.
    virtual bool testTriangle(const TVec3& a, const TVec3& b, const TVec3& c, int pickId) = 0;
    // The line is the object on top of the tester's stack (not reached through a reference).
    virtual bool isTopObject(const TLDLineBase* line) const = 0;
};

// The rectangle selection's frustum stack as the marker uses it.
class TMarkerFrustum {
public:
    virtual ~TMarkerFrustum() = default;
    // The view's flag by which a subfile tests its lines one by one instead of its cached points.
    virtual bool testsLinesSingly() const = 0;
    virtual bool sphereInside(const TPoint3& centre, double radius) = 0;
    // True when the box (current space) lies wholly outside.
    virtual bool culls(const TBoundBox& box) = 0;
    virtual void pushMatrix(const TMatrix& matrix) = 0;
    virtual void popMatrix() = 0;
    virtual bool pointInside(const TVec3& point) = 0;
};

// The editing view during a handle drag.
class TMarkerDragView {
public:
    virtual ~TMarkerDragView() = default;
    // Pick id under the mouse (a handle id, 0, or -1 for nothing).
    virtual int hotPickId() const = 0;
    // The point of the line through origin along direction (view space) where the mouse projects.
    virtual TPoint3 mouseOnLine(const TPoint3& origin, const TPoint3& direction) const = 0;
};

struct TMarkerDragEvent {
    static constexpr int press = 1;
    static constexpr int release = 2;
    static constexpr int move = 7;

    int kind = 0;
    bool modifier = false;  // move: all lengths (or both faces) become the dragged length
    bool handled = false;
};

class TMarkerMetaLine : public TZarvoMetaLine {
public:
    static constexpr int minDragLength = 18;

    TMarkerMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile);

    bool isSavable() const override { return !isTemp; }
    std::unique_ptr<TLDLineBase> clone(const TMatrix* matrix, TLDrawColor* color, TLDFile* file,
                                       TLDSubFile* subFile) const override;
    // Temporary for line kind 46, permanent otherwise.
    std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const override;
    bool hasBounds() const override { return true; }
    void invalidateBounds() override { boundsDirty = true; }
    bool continuesHeader(int index, int limit, TLDGeneratorMetas generatorMetas) const override {
        (void)index; (void)limit; (void)generatorMetas; return false; }
    TLDLineKind getLineKind() const override { return isTemp ? lkMarkerTemp : lkMarkerStat; }
    bool isObject() const override { return true; }
    bool hasMarker() const override { return true; }
    bool getBounds(const TBoundBox*& out) override;
    // The six face centres under posOri (times the matrix when given).
    bool getTransformedBounds(TBoundBox& out, const TMatrix* matrix) override;
    void getDescription(TString& out) const override;
    // Refused with "This kind of item is only allowed in models." outside models.
    bool isAllowedInSubFile(const TLDSubFile* subFile, TString* error) const override;
    bool isSubFileRef() const override { return true; }
    bool hasMatrix() const override { return true; }
    const TMatrix* getMatrix() const override { return &posOri; }
    void setMatrix(const TMatrix& matrix) override;
    bool showPropsDialog(TEditManagerSession* session) override;
    void resetRenderData() override { listDirty = true; }
    // "posOri", "lengths", "isTemp" (only in file texts), "name".
    void parseProperty(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) override;

    // A length below 18 becomes 18; answers whether the length changed.
    bool setLength(int direction, int value);
    // One step of a handle drag; changed is set when the marker needs drawing again.
    void dragHandle(TMarkerDragView& view, TMarkerDragEvent& event, const TMatrix& absolute, bool& changed);
    // Picking: handle ids for handles of a marker on top of the stack, 0 for the frame.
    bool hitTest(TMarkerHitTester& tester);
    bool intersectsFrustum(TMarkerFrustum& frustum, const TMatrix* matrix);
    // Stores the outline state the next drawing asks for; answers whether the drawing must be
    // built again (that state changed or the drawing is flagged dirty), clearing the flag.
    bool takeOutlineState(int mode, bool outline);

    const TMarkerMesh& mesh();
    const TBoundBox& bounds();

    TString name;
    bool isTemp = false;
    int lengths[6] = {30, 30, 30, 30, 30, 30};
    int hotHandle = -1;
    int outlineMode = 99;
    int dragHandleId = -1;
    int dragOffset = 0;
    int savedLengths[6] = {30, 30, 30, 30, 30, 30};
    bool meshDirty = true;
    bool listDirty = true;
    bool boundsDirty = true;

protected:
    TMatrix* matrixField() override { return &posOri; }

private:
    void lengthsChanged();

    TMatrix posOri;
    int mouseDistance(TMarkerDragView& view, const TMatrix& absolute, int direction) const;

    TMarkerMesh mesh_;
    TBoundBox bounds_;
};
