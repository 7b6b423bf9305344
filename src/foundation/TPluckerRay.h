// Infinite pick lines in Plücker coordinates, and the geometric functions shared by the
// editing views, manipulators, path and spring code and quad checks.
#pragma once

#include "foundation/TMatrix.h"
#include "foundation/TVector.h"

// The line through two points P and Q. Crossing tests are sign tests without division;
// reversing P and Q negates all six values, which no test can tell apart.
class TPluckerRay {
public:
    double L[6] = {0, 0, 0, 0, 0, 0};

    TPluckerRay() = default;
    TPluckerRay(const TPoint3& p, const TPoint3& q) { setLine(p, q); }
    void setLine(const TPoint3& p, const TPoint3& q);
    void setLine(const TVec3& p, const TVec3& q) { setLine(TPoint3(p), TPoint3(q)); }

    // Orientation of the edge a -> b relative to the line; 0 when the line meets the edge's line.
    double side(const TVec3& a, const TVec3& b) const;
    // True when the three (side > 0) flags are equal (a zero counts as not positive).
    bool crossesTriangle(const TVec3& c0, const TVec3& c1, const TVec3& c2) const;
    // True when all four edge sides have the same strict sign (convex quads).
    bool crossesQuad(const TVec3& c0, const TVec3& c1, const TVec3& c2, const TVec3& c3) const;
    // Strict crossing; hit = the point where the line meets the triangle's plane.
    bool hitTriangle(const TVec3& c0, const TVec3& c1, const TVec3& c2, TVec3& hit) const;
    // Triangles (c0, c1, c2) then (c0, c2, c3); a line exactly through the diagonal c0-c2 misses both.
    bool hitQuad(const TVec3& c0, const TVec3& c1, const TVec3& c2, const TVec3& c3, TVec3& hit) const;
    // As hitTriangle, but a line through an edge or corner counts (all sides >= 0 or all <= 0,
    // not all zero).
    bool hitTriangleInclusive(const TVec3& c0, const TVec3& c1, const TVec3& c2, TVec3& hit) const;
    bool hitQuadInclusive(const TVec3& c0, const TVec3& c1, const TVec3& c2, const TVec3& c3, TVec3& hit) const;
};

// What the bounding volumes need of a pick-ray hit tester: its current pick line in the local
// coordinates of the object being tested, the sphere pre-test and the quad test that records hits.
class THitTesterBase {
public:
    virtual ~THitTesterBase() = default;
    virtual const TPluckerRay& currentRay() const = 0;
    virtual bool passesSphere(const TVec3& centre, double radius) const = 0;
    // Non-zero when the quad registered a hit; value and extra are the caller's, passed through.
    virtual int testQuad(const TVec3& c0, const TVec3& c1, const TVec3& c2, const TVec3& c3, int value, int extra) = 0;
};

// True when the infinite line o + s d meets or touches the sphere (either direction along the
// line; a zero d always answers true).
bool linePassesSphere(const TVec3& o, const TVec3& d, const TVec3& centre, double radius);

// Parameter t where the line o + t d meets the plane through p with normal n
// (infinite or NaN when the line is parallel to the plane).
double rayPlaneParam(const TPoint3& o, const TPoint3& d, const TPoint3& p, const TPoint3& n);
// hit = o + t d; true when t >= 0. A line parallel to the plane has no hit: false, hit = o.
bool rayPlaneIntersect(const TPoint3& o, const TPoint3& d, const TPoint3& p, const TPoint3& n, TPoint3& hit);
// Distance of p from the line o + t d (d a unit vector) and the parameter of its foot.
void pointLineDistance(const TPoint3& o, const TPoint3& d, const TPoint3& p, double& distance, double& param);
// Distance between the infinite lines o1 + s d1 and o2 + t d2.
double lineLineDistance(const TVec3& o1, const TVec3& d1, const TVec3& o2, const TVec3& d2);
// Closest approach of the line o + s d and the segment p + t (q - p), unclamped.
void lineSegmentParams(const TVec3& o, const TVec3& d, const TVec3& p, const TVec3& q, TVec3& segVec,
                       double& segParam, double& lineParam);
// True when the line passes within maxDist of the segment; point = the segment point (onSegment)
// or the midpoint between the two closest points; segParam is unclamped.
bool rayNearSegment(const TVec3& o, const TVec3& d, const TVec3& p, const TVec3& q, double maxDist, bool onSegment,
                    TVec3& point, TVec3& segVec, double& segParam);
// The normals of the triangles (c0, c1, c3) and (c1, c2, c3) agree within tol.
bool isQuadPlanar(const TVec3& c0, const TVec3& c1, const TVec3& c2, const TVec3& c3, double tol);
// False when the quad folds over (bow-tie); nonFlat when it is bent noticeably.
bool quadFlatness(const TVec3& c0, const TVec3& c1, const TVec3& c2, const TVec3& c3, bool& nonFlat);
// Number of index pairs i < j of points within 0.0001 of each other, and the smaller index of the
// first such pair (-1 when none).
void findDuplicatePoints(const TVec3* points, int count, int& pairs, int& first);
// Whether angle x lies strictly inside the arc from -> to (radians), turning counter-clockwise
// unless clockwise. x is not reduced modulo 2 pi.
bool angleInRange(double x, double from, double to, bool clockwise);
// Fraction (0, 1) of x along the arc; outside it -1 on the start side, 1 otherwise.
double angleArcFraction(double x, double from, double to, bool clockwise);

// What viewPlanePoint needs of a view: its model-view matrix and the pick plane of a screen position
// (the plane containing the pick line and the screen X axis when useXAxis, else the Y axis).
class TViewPickSource {
public:
    virtual ~TViewPickSource() = default;
    virtual TMatrix modelViewMatrix() const = 0;
    virtual void pickPlane(int x, int y, bool useXAxis, TPoint3& point, TPoint3& normal) const = 0;
};

// Distance along the handle axis dir (local to m) at which the pick plane of the screen position
// meets it; 0 when the hit lies behind and forwardOnly, or when there is no hit.
double viewPlanePoint(int x, int y, const TMatrix& m, const TPoint3& dir, const TViewPickSource& view,
                      bool forwardOnly);
// The tip of a handle of the given length along offset, turned by angle degrees about axis at pivot,
// under inner and outer transforms; pivotOut is the pivot through outer.
void rotatedHandlePoint(const TPoint3& pivot, const TPoint3& offset, const TPoint3& axis, double length,
                        double angleDeg, const TMatrix& inner, const TMatrix& outer, TVec3& pivotOut, TVec3& tip);
